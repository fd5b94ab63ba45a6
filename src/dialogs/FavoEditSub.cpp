/*
 * Edits one favourite's title and, for a document, its file name, with a file picker behind the
 * "..." button. The caller fills the fields with SetItem, which also settles whether the item is a
 * folder, and reads the result back through Title and FileName. The texts live only in the two
 * line edits as QString and are converted from and to code page 932 on the way in and out. A
 * change in either field runs UpdateOk, so the OK button follows what the fields hold.
 */
#include "dialogs/FavoEditSub.h"

#include "myVCL/ui/SysUtils.h"
#include "platform/vcl/FileNames.h"
#include "platform/vcl/Guard.h"
#include "platform/vcl/ui/Label.h"
#include "platform/win/Codepage932.h"
#include "platform/win/SystemInfo.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace orrelin {

using namespace win::literals;

TFavoFileDialog::TFavoFileDialog(QWidget* owner, const std::string& current) : dialog_(owner)
{
    dialog_.setWindowTitle(win::SjisToQString("お気に入りファイルの選択"_sj));
    dialog_.setNameFilter(win::SjisToQString("すべてのファイル(*)"_sj));
    dialog_.setFileMode(QFileDialog::ExistingFile);
    dialog_.setAcceptMode(QFileDialog::AcceptOpen);
    dialog_.setSizeGripEnabled(true);
    // Without a current file the dialog starts in the directory part of the module's own path.
    if (current.empty()) {
        dialog_.setDirectory(win::SjisToQString(vcl::ExtractFileDir(win::GetModuleFileName())));
    } else {
        const QString file = win::SjisToQString(current);
        // absolutePath drops the last part of the path: for C:\docs\a.txt the dialog opens C:\docs
        // and a.txt is preselected.
        dialog_.setDirectory(QFileInfo(file).absolutePath());
        dialog_.selectFile(file);
    }
    CenterCommonDialog(dialog_, owner);
}

int TFavoFileDialog::ShowModal() { return dialog_.exec() == QDialog::Accepted ? vcl::mrOk : vcl::mrCancel; }

std::string TFavoFileDialog::Caption() const { return win::QStringToSjis(dialog_.windowTitle()); }

// value(0) gives an empty QString when nothing is selected, so an empty list needs no check here.
std::string TFavoFileDialog::FileName() const { return win::QStringToSjis(dialog_.selectedFiles().value(0)); }

TfrmFavoEditSub::TfrmFavoEditSub(QWidget* owner) : T_ModalForm(owner, "お気に入りの編集"_sj, nullptr)
{
    lblTitle = new vcl::TLabel(win::SjisToQString("表示名(&N)："_sj), this);
    edtTitle = new QLineEdit(this);
    lblTitle->setBuddy(edtTitle);
    lblFileName = new vcl::TLabel(win::SjisToQString("ファイル名(&F)："_sj), this);
    edtFileName = new QLineEdit(this);
    lblFileName->setBuddy(edtFileName);
    spbFileName = new QToolButton(this);
    spbFileName->setText("...");
    // Gives btnOk and btnCancel their buttons; UpdateOk uses btnOk, so this must come before
    // anything that can trigger it.
    auto* buttons = MakeOkCancelRow(btnOk, btnCancel);

    auto* grid = new QGridLayout;
    grid->addWidget(lblTitle, 0, 0);
    grid->addWidget(edtTitle, 0, 1, 1, 2);
    grid->addWidget(lblFileName, 1, 0);
    grid->addWidget(edtFileName, 1, 1);
    grid->addWidget(spbFileName, 1, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    edtFileName->setMinimumWidth(300);
    FixSize();

    connect(edtTitle, &QLineEdit::textChanged, this, vcl::GuardedSlot([this] { UpdateOk(); }));
    connect(edtFileName, &QLineEdit::textChanged, this, vcl::GuardedSlot([this] { UpdateOk(); }));
    connect(spbFileName, &QToolButton::clicked, this, vcl::GuardedSlot([this] { Browse(); }));
}

void TfrmFavoEditSub::SetItem(const std::string& title, const std::string& fileName, bool isFolder)
{
    // Set before the texts, because setText can emit textChanged, and the UpdateOk run by that
    // signal reads isFolder_.
    isFolder_ = isFolder;
    edtTitle->setText(win::SjisToQString(title));
    // A folder's fileName argument is ignored, and FileName() then returns an empty string.
    edtFileName->setText(isFolder ? QString() : win::SjisToQString(fileName));
    edtFileName->setEnabled(!isFolder);
    lblFileName->setEnabled(!isFolder);
    spbFileName->setEnabled(!isFolder);
    // Needed although the signals call it too: if both texts stay the same and only the kind of
    // item changes, no textChanged arrives.
    UpdateOk();
}

std::string TfrmFavoEditSub::Title() const { return win::QStringToSjis(edtTitle->text()); }

std::string TfrmFavoEditSub::FileName() const { return win::QStringToSjis(edtFileName->text()); }

void TfrmFavoEditSub::Prepare()
{
    UpdateOk();
    edtTitle->setFocus();
}

void TfrmFavoEditSub::UpdateOk()
{
    // A title with an empty file name is enough for a folder but not for a document. Only
    // emptiness is tested, so a single blank counts as filled.
    btnOk->setEnabled(!edtTitle->text().isEmpty() && (isFolder_ || !edtFileName->text().isEmpty()));
}

void TfrmFavoEditSub::Browse()
{
    // Starts from what the field holds now, including text typed since SetItem.
    TFavoFileDialog dialog(this, FileName());
    if (vcl::RunModal(dialog) == vcl::mrOk) {
        const std::string file = dialog.FileName();
        if (!file.empty())
            edtFileName->setText(win::SjisToQString(file));
    }
}

} // namespace orrelin
