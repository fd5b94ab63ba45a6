/*
 * Collects the options of a text import and the file to read. Execute works on export_, a copy of
 * the caller's record, and fills the mark fields from it. The import button opens the file dialog
 * on top of this one and accepts only once a file is chosen, at which point name and code are
 * already in export_. Execute then adds the marks and the node kind and writes the whole record
 * back.
 */
#include "storage/ui/Import.h"

#include "myVCL/ui/SysUtils.h"
#include "platform/vcl/FileNames.h"
#include "platform/vcl/Guard.h"
#include "platform/vcl/ui/Label.h"
#include "platform/win/Codepage932.h"
#include "storage/ui/Export.h"
#include "storage/ui/FileDlg.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace orrelin {

using namespace win::literals;

namespace {

using win::Q;

} // namespace

TfrmImport::TfrmImport(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmImport"));
    setWindowTitle(Q("テキスト インポート"_sj));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* column = new QVBoxLayout(this);

    const QFont gothic(Q("ＭＳ ゴシック"_sj));
    auto* marks = new QGridLayout;
    auto* lblNodeMark = new vcl::TLabel(Q("ノード開始マーク文字列(&M)："_sj), this);
    edtNodeMark = new QLineEdit(this);
    edtNodeMark->setFont(gothic);
    lblNodeMark->setBuddy(edtNodeMark);
    auto* lblNestMark = new vcl::TLabel(Q("ネスト判定文字(&N)："_sj), this);
    edtNestMark = new QLineEdit(this);
    edtNestMark->setFont(gothic);
    // The limit also applies to text set by the program, so a longer stored mark is cut to its
    // first character.
    edtNestMark->setMaxLength(1);
    lblNestMark->setBuddy(edtNestMark);
    marks->addWidget(lblNodeMark, 0, 0, 1, 2);
    marks->addWidget(edtNodeMark, 1, 0);
    marks->addWidget(new vcl::TLabel(Q("(省略可: // や ■など)"_sj), this), 1, 1);
    marks->addWidget(lblNestMark, 2, 0, 1, 2);
    marks->addWidget(edtNestMark, 3, 0);
    marks->addWidget(new vcl::TLabel(Q("(半角１文字指定 : 通常はドット '.')"_sj), this), 3, 1);
    column->addLayout(marks);
    // The handler uses btnOk, which is created further down; this works because nothing changes
    // the text before the constructor ends.
    QObject::connect(edtNestMark, &QLineEdit::textChanged, this, vcl::GuardedSlot([this] { UpdateOkButton(); }));

    auto* node = new QGroupBox(Q("作成ノード(&D)："_sj), this);
    auto* grid = new QGridLayout(node);
    const std::string items[] = {"自動"_sj, "プレーンテキスト"_sj, "リッチテキスト"_sj};
    for (int i = 0; i < 3; ++i) {
        grpNode[i] = new QRadioButton(Q(items[i]), node);
        // Two buttons to a row: items 0 and 1 fill row 0, item 2 begins row 1.
        grid->addWidget(grpNode[i], i / 2, i % 2);
    }
    // Execute does not load the stored node kind, so a new dialog starts at automatic and a reused
    // one keeps its last choice.
    grpNode[0]->setChecked(true);
    column->addWidget(node);

    auto* buttons = new QHBoxLayout;
    btnOk = new QPushButton(Q("インポート(&I)..."_sj), this);
    btnCancel = new QPushButton(Q("キャンセル"_sj), this);
    btnOk->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    column->addLayout(buttons);
    QObject::connect(btnOk, &QPushButton::clicked, this, vcl::GuardedSlot([this] { btnOkClick(); }));
    QObject::connect(btnCancel, &QPushButton::clicked, this, vcl::GuardedSlot([this] { reject(); }));
    resize(245, 197);
    CenterCommonDialog(*this, owner);
}

void TfrmImport::UpdateOkButton() { btnOk->setEnabled(!edtNestMark->text().isEmpty()); }

int TfrmImport::Execute(R_Export& store)
{
    export_ = store;
    edtNodeMark->setText(Q(export_.NodeMark));
    edtNestMark->setText(Q(export_.NestMark));
    // Setting a text that is already there sends no textChanged. With an empty stored mark in a
    // new dialog the handler would not run, and the button would stay enabled.
    UpdateOkButton();
    // A window remembers which child last had the focus; a reused dialog would otherwise open on
    // the control used last time.
    if (QWidget* focused = focusWidget())
        focused->clearFocus();
    const int result = vcl::RunModal(*this);
    // After a cancel neither the edited marks nor the node kind reach `store`.
    if (result != vcl::mrCancel) {
        export_.NodeMark = win::QStringToSjis(edtNodeMark->text());
        export_.NestMark = win::QStringToSjis(edtNestMark->text());
        export_.NodeType = grpNode[1]->isChecked()   ? TNodeType::eNODE_TXT
                           : grpNode[2]->isChecked() ? TNodeType::eNODE_RTF
                                                     : TNodeType::eNODE_AUTO;
        store = export_;
    }
    return result;
}

int TfrmImport::ShowModal() { return exec() == QDialog::Accepted ? vcl::mrOk : vcl::mrCancel; }

std::string TfrmImport::Caption() const { return win::QStringToSjis(windowTitle()); }

void TfrmImport::btnOkClick()
{
    // Repeats the button's own condition, so an empty nesting mark cannot get through by another
    // route.
    if (edtNestMark->text().isEmpty())
        return;
    // Cancelling the file dialog returns here with this dialog still open and its entries kept.
    if (!ChooseImportFile().empty())
        done(QDialog::Accepted);
}

// Returns the chosen name, or an empty string on cancel, in which case export_ is unchanged. The
// last import's file and folder are proposed.
std::string TfrmImport::ChooseImportFile()
{
    T_OpenDialog dialog(this);
    dialog.CodeItems = OpenCodeNames();
    dialog.CodeIndex = export_.OpenFileCode;
    dialog.FileName = export_.FileName;
    dialog.InitialDir = vcl::ExtractFileDir(export_.FileName);
    dialog.Filter = "テキストファイル(*.txt)|*.txt|MeDoc(*.pdb,*.prc)|*.pdb;*.prc|リッチテキスト(*.rtf)|*.rtf|すべてのファイル(*.*)|*.*"_sj;
    // T_OpenDialog starts with a default line-end list; emptying it makes Prepare hide that box.
    dialog.ReturnItems.clear();
    if (!dialog.Execute())
        return {};
    export_.FileName = dialog.FileName;
    // Only 0 to 6 are stored. A value such as -1 for no selection would turn into 255 in the
    // unsigned byte, so anything outside the range becomes 0.
    export_.OpenFileCode = static_cast<uint8_t>(dialog.CodeIndex >= 0 && dialog.CodeIndex <= 6 ? dialog.CodeIndex : 0);
    return dialog.FileName;
}

} // namespace orrelin
