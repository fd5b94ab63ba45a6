#include "dialogs/OpenWith.h"

#include "platform/vcl/Guard.h"
#include "platform/vcl/ui/Label.h"
#include "platform/win/Codepage932.h"
#include "storage/ui/FileDlg.h"

#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace orrelin {

using namespace win::literals;

namespace {

// An icon of the entry: a file when its Icon names a path, else one of the icon theme's.
QIcon EntryIcon(const QString& icon)
{
    if (icon.isEmpty())
        return {};
    return QDir::isAbsolutePath(icon) ? QIcon(icon) : QIcon::fromTheme(icon);
}

} // namespace

TfrmOpenWith::TfrmOpenWith(QWidget* mainForm, const QString& file, std::vector<win::TDesktopApplication> applications)
    : T_ModalForm(mainForm, "プログラムから開く"_sj, mainForm), applications_(std::move(applications))
{
    // The name as the file system has it, also where code page 932 cannot hold it; an '&' in it
    // is no mnemonic.
    QString name = QFileInfo(file).fileName();
    name.replace(QLatin1Char('&'), QStringLiteral("&&"));
    Label1 = new vcl::TLabel(win::SjisToQString("%1 を開くプログラムを選んでください(&P)："_sj).arg(name), this);
    lstApps = new QListWidget(this);
    Label1->setBuddy(lstApps);
    for (const win::TDesktopApplication& app : applications_)
        new QListWidgetItem(EntryIcon(app.Icon), app.Name, lstApps);
    btnOther = new QPushButton(win::SjisToQString("その他のプログラム(&O)..."_sj), this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(lstApps, 1);
    layout->addLayout(MakeOkCancelRow(btnOk, btnCancel, btnOther));
    resize(420, 360);

    btnOk->setEnabled(false);
    connect(lstApps, &QListWidget::currentRowChanged, this,
            vcl::GuardedSlot([this](int row) { btnOk->setEnabled(row >= 0); }));
    connect(lstApps, &QListWidget::itemActivated, this, vcl::GuardedSlot([this] { done(vcl::mrOk); }));
    connect(btnOther, &QPushButton::clicked, this, vcl::GuardedSlot([this] { ChooseProgram(); }));
    if (lstApps->count() > 0)
        lstApps->setCurrentRow(0);
}

const win::TDesktopApplication* TfrmOpenWith::Application() const
{
    const int row = lstApps->currentRow();
    return row >= 0 && row < static_cast<int>(applications_.size()) ? &applications_[static_cast<size_t>(row)]
                                                                    : nullptr;
}

void TfrmOpenWith::ChooseProgram()
{
    T_OpenDialog dialog(this);
    dialog.OldStyle = true;
    dialog.Title = "プログラムの選択"_sj;
    dialog.InitialDir = "/usr/bin";
    if (!dialog.Execute() || dialog.Dialog().selectedFiles().isEmpty())
        return;
    program_ = dialog.Dialog().selectedFiles().front();
    // The pick is the answer, whether or not a listed application is chosen as well.
    QDialog::done(vcl::mrOk);
}

} // namespace orrelin
