// The main window's side of the notepad: the dock panel between the pages and the status bar,
// the notepad made and placed from the settings, its texts and dock state kept at exit, and the
// view commands that show, hide and focus it.
#include "app/MainForm.h"

#include "dialogs/Memo.h"
#include "editors/RichEditEx.h"
#include "myVCL/ui/Docking.h"
#include "pages/NoteSheet.h"
#include "pages/Page.h"
#include "platform/vcl/ui/TreeView.h"
#include "storage/IniFile.h"
#include "storage/ui/TreeViewEx.h"

#include <QLayout>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace orrelin {

namespace {

// What the shown dock panel leaves free below the pages' top edge, besides the splitter.
constexpr int kMemoPanelMargin = 32;

using vcl::AsAction;

} // namespace

// Puts the pages, the splitter and the dock panel into one column that becomes the central widget.
// InitMemo passes splMemo_ and pnlMemo_ to the dock, so this has to run before it.
void TfrmOrrelin::CreateMemoPanel()
{
    auto* body = new QWidget(this);
    body->setObjectName(QStringLiteral("pnlBody"));
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Takes the present central widget out without deleting it; setCentralWidget below would
    // delete one that is still set.
    takeCentralWidget();
    layout->addWidget(pnlPages_, 1);
    splMemo_ = new T_DockSplitter(body);
    splMemo_->setObjectName(QStringLiteral("splMemo"));
    layout->addWidget(splMemo_);
    pnlMemo_ = new QWidget(body);
    pnlMemo_->setObjectName(QStringLiteral("pnlMemo"));
    layout->addWidget(pnlMemo_);
    splMemo_->SetPanes(pnlPages_, pnlMemo_);
    // The panel and its splitter start closed, so the pages fill the column until the dock applies
    // the stored state.
    pnlMemo_->setFixedHeight(0);
    pnlMemo_->hide();
    splMemo_->hide();
    setCentralWidget(body);
}

// The order matters: the form exists before the dock that moves it, and the dock is initialised
// from the settings that SaveMemoDockState wrote.
void TfrmOrrelin::InitMemo()
{
    frmMemo_ = new TfrmMemo(this);
    frmMemo_->OnDockToggle = [this] { MemoDockToggle(); };
    frmMemo_->SetMoveCommand((*actions_)["acViewFocusMemo"].QtAction());
    memoDock_ = new T_DockVert(this);
    memoDock_->ExtraRoom = [this] {
        // The window may not have been laid out yet (the notepad is placed before it shows).
        if (layout())
            layout()->activate();
        // Room to leave, in window coordinates: pages that begin 90 pixels below the window's top
        // give 90 + 32 = 122.
        return pnlPages_->mapTo(this, QPoint(0, 0)).y() + kMemoPanelMargin;
    };
    const T_IniFile& settings = *settings_;
    memoDock_->Init(frmMemo_, pnlMemo_, settings.DockFormVisible, settings.DockFormBounds, settings.DockHeight,
                    settings.Docking, splMemo_);
    memoDock_->SetDragHandle(frmMemo_->PageControl()->tabBar());
    frmMemo_->SetStayOnTop(settings.DockFormTopMost);
    frmMemo_->SetMemoCount(settings.MemoCount);
    // With the save option off no text is read, but the form still gets its base name, because
    // SaveMemoTexts calls SaveToFile without one.
    const std::string baseName = settings_->CompanionFileName(".memo");
    if (settings.SysOptions.Contains(TSysOption::eSYS_SAVEMEMO))
        frmMemo_->LoadFromFile(baseName);
    else
        frmMemo_->MemoBaseName = baseName;
}

void TfrmOrrelin::LayoutMemoPanel(int mode)
{
    if (memoDock_)
        memoDock_->SetState(mode);
}

void TfrmOrrelin::MemoDockToggle()
{
    if (memoDock_)
        memoDock_->SetDocked(!memoDock_->GetDocked());
}

// Copies the dock's state into the settings fields that InitMemo reads. It changes the settings
// object only and leaves it untouched when the notepad was not created.
void TfrmOrrelin::SaveMemoDockState()
{
    if (!memoDock_ || !frmMemo_)
        return;
    T_IniFile& settings = *settings_;
    const bool docked = memoDock_->GetDocked();
    settings.DockFormVisible = memoDock_->GetVisible();
    settings.Docking = docked;
    // A docked panel that is open stores its real height, say 180. A docked panel at height 0, or
    // a floating notepad, stores DockedHeight() instead, so the panel's zero is not kept as the
    // height.
    settings.DockHeight = docked && memoDock_->PanelHeight() > 0 ? memoDock_->PanelHeight() : memoDock_->DockedHeight();
    // The floating position and size are stored even while the notepad is docked, so undocking in
    // a later session finds them.
    const vcl::TPoint position = memoDock_->GetFloatPos();
    const QSize size = memoDock_->UndockedSize();
    settings.DockFormBounds = vcl::Bounds(position.X, position.Y, size.width(), size.height());
    settings.DockFormTopMost = frmMemo_->StayOnTop();
}

void TfrmOrrelin::SaveMemoTexts()
{
    if (!frmMemo_ || !settings_->SysOptions.Contains(TSysOption::eSYS_SAVEMEMO))
        return;
    // A failed write ends here, so the caller carries on without the texts having been saved.
    try {
        frmMemo_->SaveToFile();
    } catch (...) {
    }
}

void TfrmOrrelin::ApplyMemoCount()
{
    if (frmMemo_ && frmMemo_->GetMemoCount() != settings_->MemoCount)
        frmMemo_->SetMemoCount(settings_->MemoCount);
}

bool TfrmOrrelin::MemoHasFocus() const
{
    return frmMemo_ && frmMemo_->EditorHasFocus();
}

// The handlers test memoDock_ when they run rather than when they are bound, so the commands may
// be bound before InitMemo.
void TfrmOrrelin::BindMemoCommands()
{
    vcl::TAction& memo = (*actions_)["acViewMemo"];
    memo.OnExecute = [this](vcl::TObject*) {
        if (!memoDock_)
            return;
        memoDock_->SetVisible(!memoDock_->GetVisible());
        // The panel takes room from the pages: the selected node stays in sight.
        if (memoDock_->GetVisible() && memoDock_->GetDocked())
            if (TfraPage* page = ActivePage(); page && page->Tree()->Selected())
                page->Tree()->MakeNodeVisible(false);
    };
    memo.OnUpdate = [this](vcl::TObject* sender) {
        vcl::TAction& action = AsAction(sender);
        action.SetEnabled(true);
        action.SetChecked(memoDock_ && memoDock_->GetVisible());
    };
    vcl::TAction& focus = (*actions_)["acViewFocusMemo"];
    focus.OnExecute = [this](vcl::TObject*) { FocusMemo(); };
    focus.OnUpdate = [this](vcl::TObject* sender) {
        AsAction(sender).SetEnabled(ActiveNoteSheet() && memoDock_ && memoDock_->GetVisible());
    };
}

// Switches back and forth between notepad and main window. Floating, it brings the other window to
// the front; docked, it moves the focus inside the one window.
void TfrmOrrelin::FocusMemo()
{
    if (!memoDock_ || !frmMemo_)
        return;
    if (!memoDock_->GetDocked()) {
        QWidget* front = frmMemo_;
        if (frmMemo_->isActiveWindow()) {
            // For a window that is not active, focusWidget() still names the child that will get
            // the focus on activation.
            memoFromTree_ = qobject_cast<vcl::TTreeView*>(focusWidget()) != nullptr;
            front = this;
        }
        front->raise();
        front->activateWindow();
        return;
    }
    if (!frmMemo_->EditorHasFocus()) {
        // Remembered before the focus moves, since afterwards the tree could no longer be
        // recognised as the place it came from.
        memoFromTree_ = qobject_cast<vcl::TTreeView*>(focusWidget()) != nullptr;
        if (T_RichEditEx* editor = frmMemo_->GetActiveEditor(); editor && editor->isVisible())
            editor->setFocus();
        return;
    }
    TfraPage* page = ActivePage();
    // The focus returns to the tree only if it came from there and the tree is still shown;
    // otherwise the note's editor gets it.
    if (page && memoFromTree_ && page->GetState(TfraPage::kStateTreeVisible) && page->Tree()->isVisible()) {
        page->Tree()->setFocus();
        return;
    }
    if (T_NoteSheet* sheet = ActiveNoteSheet())
        if (QWidget* editor = sheet->GetEditorControl(); editor && editor->isVisible())
            editor->setFocus();
}

} // namespace orrelin
