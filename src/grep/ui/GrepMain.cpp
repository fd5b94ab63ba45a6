/*
 * Builds the tool's main window around the result page and holds the settings object that the
 * window, the page and the search dialog share. The constructor wires the actions first, then
 * loads the settings and applies them to the menu, the window and the page. Searching and opening
 * a hit are left to the page, which reports back through its callbacks. Option and line count
 * changes go into the settings object at once, while closeEvent adds the current layout and writes
 * the settings out.
 */
#include "grep/ui/GrepMain.h"

#include "grep/ui/GrepDialog.h"
#include "grep/ui/GrepPage.h"
#include "grep/ui/Utf8Text.h"
#include "myVCL/ui/InstanceWindow.h"
#include "myVCL/SysUtils.h"
#include "platform/vcl/Guard.h"
#include "platform/vcl/Prompter.h"
#include "platform/vcl/ui/Label.h"
#include "platform/win/Codepage932.h"
#include "platform/win/NewInstance.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QCoreApplication>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenuBar>
#include <QMetaObject>
#include <QPointer>
#include <QStatusBar>
#include <QToolBar>
#include <QTreeView>

namespace orrelin::grep {

namespace {

// PlaceWindow falls back to this size when the stored bounds are not larger than the minimum size.
constexpr int kDesignedWidth = 640;
constexpr int kDesignedHeight = 420;

} // namespace

QString TfrmGrepMain::AppTitle() { return Q("OrrelinⅢ専用 Grep ツール"); }

// Built into the tool from the notebook program's icons/orrelin.png.
QIcon TfrmGrepMain::AppIcon() { return QIcon(QStringLiteral(":/icons/orrelin.png")); }

TfrmGrepMain::TfrmGrepMain(std::unique_ptr<T_GrepIniFile> settings, QWidget* parent)
    : QMainWindow(parent), settings_(std::move(settings))
{
    // StartFirstSearch reads this function only after its dialog has been cancelled, so it can be
    // replaced any time before that.
    OnFirstSearchCancelled = [] { QCoreApplication::quit(); };
    setWindowTitle(AppTitle());
    setWindowIcon(AppIcon());
    setMinimumSize(320, 200);
    // The page takes the settings object by reference and reads no values while it is built, so it
    // can be created before Load() runs further down.
    page_ = new TfraPage(*settings_, this);
    setCentralWidget(page_);
    sbrStatus = new vcl::TLabel(this);
    statusBar()->addWidget(sbrStatus, 1);
    page_->OnOpen = [this] { FindOrrelin(); };
    page_->OnStatus = [this](const QString& text) { sbrStatus->setText(text); };
    // Runs after OK but before the search itself, so the list is already on screen while hits
    // arrive. A window that is already visible is left alone.
    page_->OnSearchAccepted = [this] {
        if (!isVisible())
            show();
    };
    // The run's modal windows have closed: the results come to the front for the user who asked
    // for them. The window manager gets the time of the user's last input with the request, so
    // a user who has gone on working in another window keeps it.
    page_->OnSearchDone = [this] { BringWindowForward(*this); };

    acFileExit = new QAction(Q("終了(&X)"), this);
    acFindGrep = new QAction(Q("Grep 検索(&F)..."), this);
    acFindGrep->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    acFindOrrelin = new QAction(Q("OrrelinⅢで開く(&N)..."), this);
    acSetAutoClose = new QAction(Q("Orrelinを開いた後自分を閉じる(&A)"), this);
    acSetStayOnTop = new QAction(Q("常に手前に表示(&T)"), this);
    acSetFullPath = new QAction(Q("ファイル名をフルパス表示(&F)"), this);
    acSetFullNode = new QAction(Q("ノード名をフルパス表示(&N)"), this);
    acViewLines1 = new QAction(Q("&1 １行"), this);
    acViewLines3 = new QAction(Q("&3 ３行"), this);
    acHelpAbout = new QAction(Q("バージョン情報(&A)..."), this);
    for (QAction* a : {acSetAutoClose, acSetStayOnTop, acSetFullPath, acSetFullNode, acViewLines1, acViewLines3})
        a->setCheckable(true);
    // An action group is exclusive by default: ticking one line count unticks the other.
    auto* lines = new QActionGroup(this);
    lines->addAction(acViewLines1);
    lines->addAction(acViewLines3);

    QMenu* file = menuBar()->addMenu(Q("ファイル(&F)"));
    file->addAction(acFileExit);
    QMenu* find = menuBar()->addMenu(Q("検索(&S)"));
    find->addAction(acFindGrep);
    find->addSeparator();
    find->addAction(acFindOrrelin);
    QMenu* set = menuBar()->addMenu(Q("設定(&T)"));
    set->addAction(acSetAutoClose);
    set->addAction(acSetStayOnTop);
    set->addSeparator();
    set->addAction(acSetFullPath);
    set->addAction(acSetFullNode);
    set->addSeparator();
    QMenu* count = set->addMenu(Q("ビューに表示する行数(&C)"));
    count->addAction(acViewLines1);
    count->addAction(acViewLines3);
    QMenu* help = menuBar()->addMenu(Q("ヘルプ(&H)"));
    help->addAction(acHelpAbout);

    QToolBar* bar = addToolBar(QStringLiteral("tbrStandard"));
    bar->setObjectName(QStringLiteral("tbrStandard"));
    bar->addAction(acFindGrep);
    bar->addSeparator();
    bar->addAction(acFindOrrelin);
    bar->addSeparator();
    bar->addAction(acSetFullPath);
    bar->addAction(acSetFullNode);

    connect(acFileExit, &QAction::triggered, this, &QWidget::close);
    connect(acFindGrep, &QAction::triggered, this, vcl::GuardedSlot([this] { FindGrep(); }));
    connect(acFindOrrelin, &QAction::triggered, this, vcl::GuardedSlot([this] { FindOrrelin(); }));
    // The options listen to toggled, which setChecked() also sends when it changes the state. The
    // line counts below listen to triggered, which setChecked() never sends.
    connect(acSetAutoClose, &QAction::toggled, this,
            vcl::GuardedSlot([this](bool on) { ToggleOption(TGrepSysOption::eSYS_AUTOCLOSE, on); }));
    connect(acSetStayOnTop, &QAction::toggled, this, vcl::GuardedSlot([this](bool on) {
        ToggleOption(TGrepSysOption::eSYS_STAYONTOP, on);
        ApplyStayOnTop();
    }));
    connect(acSetFullPath, &QAction::toggled, this,
            vcl::GuardedSlot([this](bool on) { ToggleOption(TGrepSysOption::eSYS_FULLPATH, on); }));
    connect(acSetFullNode, &QAction::toggled, this,
            vcl::GuardedSlot([this](bool on) { ToggleOption(TGrepSysOption::eSYS_FULLNODE, on); }));
    connect(acViewLines1, &QAction::triggered, this, vcl::GuardedSlot([this] { SetViewLineCount(1); }));
    connect(acViewLines3, &QAction::triggered, this, vcl::GuardedSlot([this] { SetViewLineCount(3); }));
    connect(acHelpAbout, &QAction::triggered, this, vcl::GuardedSlot([] {
        vcl::MessageDlg(win::QStringToSjis(AppTitle()), vcl::mtInformation, {vcl::mbOK});
    }));
    // The selection model belongs to the model the page has set on its list. Setting another model
    // there would create a new selection model and leave this connection on the old one.
    connect(page_->lvwList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            vcl::GuardedSlot([this] { UpdateActions(); }));

    settings_->Load();
    // A copy, because each setChecked() that changes a tick runs ToggleOption, which writes to
    // SysOpts while the other options are still being read.
    const TGrepSysOptions o = settings_->SysOpts;
    acSetAutoClose->setChecked(o.Contains(TGrepSysOption::eSYS_AUTOCLOSE));
    acSetStayOnTop->setChecked(o.Contains(TGrepSysOption::eSYS_STAYONTOP));
    acSetFullPath->setChecked(o.Contains(TGrepSysOption::eSYS_FULLPATH));
    acSetFullNode->setChecked(o.Contains(TGrepSysOption::eSYS_FULLNODE));
    (settings_->ViewLineCount == 3 ? acViewLines3 : acViewLines1)->setChecked(true);
    PlaceWindow();
    page_->SetColumnWidths(settings_->ColWidths);
    // The window is still hidden here, so the page only remembers the height and applies it once
    // it is visible.
    page_->SetViewHeight(settings_->ViewHeight);
    // The tick set above sends no triggered signal, so the page must be given its line count here.
    page_->SetViewLineCount(settings_->ViewLineCount);
    ApplyStayOnTop();
    UpdateActions();
}

TfrmGrepMain::~TfrmGrepMain() = default;

// Restores the stored bounds only when both sides exceed the minimum, otherwise centres the
// designed size. With a minimum of 320 by 200, stored bounds of 800 by 200 fail because the height
// is not greater than 200, and the window opens at 640 by 420. The minimum size must therefore be
// set before this call.
void TfrmGrepMain::PlaceWindow()
{
    const vcl::TRect& stored = settings_->MainBounds;
    if (stored.Width() > minimumWidth() && stored.Height() > minimumHeight()) {
        const vcl::TRect fitted = FitRectToScreen(stored);
        setGeometry(fitted.Left, fitted.Top, fitted.Width(), fitted.Height());
        return;
    }
    const vcl::TPoint at = CalcCenteredPos(std::nullopt, kDesignedWidth, kDesignedHeight);
    setGeometry(at.X, at.Y, kDesignedWidth, kDesignedHeight);
}

// Qt hides a window whose flags change, so the visibility is read beforehand and restored
// afterwards. A window that has not been shown yet stays hidden, and an unchanged flag returns
// early to spare a visible window the flicker.
void TfrmGrepMain::ApplyStayOnTop()
{
    const bool on = settings_->SysOpts.Contains(TGrepSysOption::eSYS_STAYONTOP);
    if (on == windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        return;
    const bool visible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, on);
    if (visible)
        show();
}

// Changes the shared settings in memory only; closeEvent saves them. The rows look up their
// options whenever they are drawn, so a repaint is enough to switch between short and full names.
void TfrmGrepMain::ToggleOption(TGrepSysOption option, bool on)
{
    if (on)
        settings_->SysOpts.Include(option);
    else
        settings_->SysOpts.Exclude(option);
    page_->Refresh();
}

void TfrmGrepMain::SetViewLineCount(int lines)
{
    settings_->ViewLineCount = lines;
    page_->SetViewLineCount(lines);
}

void TfrmGrepMain::BringForward()
{
    // The search dialog or the run's window while one is up; the main window shows only once a
    // search dialog has been closed with OK.
    if (QWidget* modal = QApplication::activeModalWidget())
        BringWindowForward(*modal);
    else if (isVisible())
        BringWindowForward(*this);
}

void BindGrepInstance(win::TInstanceReceiver& receiver, TfrmGrepMain& window)
{
    BindInstanceWindow(receiver, window);
    // The receiver may outlive the window. The QPointer turns null when the window is destroyed,
    // and a later call then does nothing.
    receiver.OnBringForward = [target = QPointer<TfrmGrepMain>(&window)] {
        if (target)
            target->BringForward();
    };
    // A later start hands over no file to open: it only brings the tool forward.
    receiver.OnOpenParams = [](const win::THandOverParams&) {};
}

// SelectedIndex() is -1 without a selected row, so row 0 counts as a selection.
void TfrmGrepMain::UpdateActions() { acFindOrrelin->setEnabled(page_->SelectedIndex() >= 0); }

// Takes the search text from the settings, where the dialog stores it on OK, so this is called
// only after an accepted search. Searching for abc puts "abc" in quotes before the application
// title.
void TfrmGrepMain::SetCaption()
{
    setWindowTitle(QLatin1Char('"') + win::SjisToQString(settings_->FindData.FindStr) + QStringLiteral("\" - ") +
                   AppTitle());
}

// Queued, so the modal dialog opens from the running event loop and not inside the caller. The
// folder is captured by value because the caller's string may be gone by then.
void TfrmGrepMain::StartFirstSearch(const std::string& folder)
{
    QMetaObject::invokeMethod(this, vcl::GuardedSlot([this, folder] {
        // SearchDialog() creates the dialog on first use and returns the same one afterwards, so
        // the folder set here is what RunSearch() finds.
        page_->SearchDialog()->StartFolder = folder;
        if (page_->RunSearch() != QDialog::Accepted) {
            close();
            // The window never showed, so its closing does not end the event loop by itself.
            if (OnFirstSearchCancelled)
                OnFirstSearchCancelled();
            return;
        }
        SetCaption();
        UpdateActions();
    }), Qt::QueuedConnection);
}

void TfrmGrepMain::FindGrep()
{
    if (page_->RunSearch() == QDialog::Accepted)
        SetCaption();
    // Needed after a cancelled dialog too only as a plain refresh; after an accepted one the old
    // rows and their selection are gone.
    UpdateActions();
}

// The window closes only when the page reports a successful start, so after an error message the
// hits remain available.
void TfrmGrepMain::FindOrrelin()
{
    if (page_->OpenHitInNotebook() && settings_->SysOpts.Contains(TGrepSysOption::eSYS_AUTOCLOSE))
        close();
}

// Collects the layout before saving. A window that was never shown has no bounds worth keeping, so
// the stored ones stay, and the page likewise returns its remembered preview height.
void TfrmGrepMain::closeEvent(QCloseEvent* event)
{
    settings_->ColWidths = page_->ColumnWidthsText();
    settings_->ViewHeight = page_->ViewHeight();
    const QRect frame = geometry();
    // QRect::right() is left + width - 1, while the stored rectangle has an exclusive right edge.
    // A window at 100 with a width of 640 has right() 739 and is stored as 100 to 740; bottom
    // works the same way.
    if (isVisible())
        settings_->MainBounds = {frame.left(), frame.top(), frame.right() + 1, frame.bottom() + 1};
    try {
        settings_->Save();
    } catch (const std::exception&) {
        // A settings file that cannot be written must not keep the tool open.
    }
    event->accept();
}

} // namespace orrelin::grep
