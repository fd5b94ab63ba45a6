/*
 * Runs the notepad window: tabbed rich-text editors with a shared popup, a common word-wrap
 * setting and one file per tab. The constructor makes the actions first, then the popup that shows
 * them, then the first tab, and each step needs the one before. Editing commands look up the
 * active editor when they run, so one set of actions serves all tabs. Docking is only requested
 * through OnDockToggle; when its parent changes, the window reapplies its stay-on-top flag.
 */
#include "dialogs/Memo.h"

#include "editors/RichEditEx.h"
#include "platform/vcl/Clipboard.h"
#include "platform/vcl/Guard.h"
#include "platform/vcl/Prompter.h"
#include "platform/vcl/ui/ActiveControl.h"
#include "platform/win/Codepage932.h"
#include "platform/win/Files.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>
#include <exception>

namespace orrelin {

using win::literals::operator""_sj;

namespace {

// Uses the character itself as the virtual-key code, which fits capital letters and digits only:
// 'Z' is 0x5A in both.
constexpr vcl::TShortCut Ctrl(char key) { return vcl::ShortCut(static_cast<uint8_t>(key), vcl::scCtrl); }
constexpr vcl::TShortCut kDel = 0x2E;

struct R_MemoAction {
    const char* Name;
    const char* Caption;
    vcl::TShortCut ShortCut;
};

// The notepad's own commands; they act on the active tab's editor.
constexpr R_MemoAction kActions[] = {
    {"acEditUndo", "元に戻す(&U)", Ctrl('Z')},
    {"acEditRedo", "やり直し(&R)", Ctrl('Y')},
    {"acEditCut", "切り取り(&T)", Ctrl('X')},
    {"acEditCopy", "コピー(&C)", Ctrl('C')},
    {"acEditPaste", "貼り付け(&P)", Ctrl('V')},
    {"acEditDelete", "削除(&D)", kDel},
    {"acEditSelectAll", "すべて選択(&A)", Ctrl('A')},
    {"acEditWrap", "折り返し(&W)", vcl::scNone},
};

// The editors' popup as designed: action names, "-" a separator, "" the owner's move command.
constexpr const char* kEditorPopup[] = {
    "acEditUndo", "acEditRedo", "-", "acEditCopy", "acEditCut", "acEditPaste", "-", "acEditDelete", "-",
    "acEditWrap", "-", "acEditSelectAll", "",
};

bool IsRedoKey(const QKeyEvent& key)
{
    // The keypad bit only tells where a key sits, so it is masked out. Another extra modifier
    // makes the test fail, as with Ctrl+Shift+Y.
    return key.key() == Qt::Key_Y && (key.modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
}

} // namespace

TfrmMemo::TfrmMemo(QWidget* mainForm) : QWidget(mainForm, Qt::Tool)
{
    setObjectName(QStringLiteral("frmMemo"));
    setWindowTitle(win::SjisToQString("メモ帳"_sj));
    resize(400, 200);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* panelLayout = new QVBoxLayout(Panel1);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    PageControl1 = new QTabWidget(Panel1);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setDocumentMode(true);
    panelLayout->addWidget(PageControl1);
    layout->addWidget(Panel1);

    pmnPages = new QMenu(this);
    mnuDock = pmnPages->addAction(win::SjisToQString("ドッキング(&D)"_sj));
    mnuDock->setCheckable(true);
    mnuStayOnTop = pmnPages->addAction(win::SjisToQString("常に手前に表示(&T)"_sj));
    mnuStayOnTop->setCheckable(true);
    connect(pmnPages, &QMenu::aboutToShow, this, vcl::GuardedSlot([this] { pmnPagesPopup(); }));
    connect(mnuDock, &QAction::triggered, this, vcl::GuardedSlot([this] { ToggleDock(); }));
    // Toggles from stayOnTop_ and not from the item's check mark, which Qt has already flipped by
    // the time triggered arrives.
    connect(mnuStayOnTop, &QAction::triggered, this, vcl::GuardedSlot([this] { SetStayOnTop(!stayOnTop_); }));
    PageControl1->tabBar()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(PageControl1->tabBar(), &QWidget::customContextMenuRequested, this,
            vcl::GuardedSlot([this](const QPoint& pos) { pmnPages->popup(PageControl1->tabBar()->mapToGlobal(pos)); }));
    // The window manager owns the caption, so its double click cannot be had: a double click on
    // the tab strip docks and floats instead.
    connect(PageControl1, &QTabWidget::tabBarDoubleClicked, this, vcl::GuardedSlot([this](int) { ToggleDock(); }));

    CreateActions();
    pmnMemo = new QMenu(this);
    // Runs the OnUpdate handlers just before the popup shows, so its entries match the active
    // tab's selection and undo state and the clipboard.
    connect(pmnMemo, &QMenu::aboutToShow, this, vcl::GuardedSlot([this] { ActionManager1.UpdateActions(); }));
    BuildEditorPopup();
    SetMemoCount(1);
}

TfrmMemo::~TfrmMemo() = default;

std::string TfrmMemo::TabFileName(const std::string& baseName, int number)
{
    return baseName + "." + std::to_string(number);
}

void TfrmMemo::CreateActions()
{
    for (const R_MemoAction& def : kActions) {
        vcl::TAction* action = ActionManager1.Add(def.Name);
        action->SetCaption(win::Utf8ToSjis(def.Caption));
        action->SetShortCut(def.ShortCut);
    }
    // Wires one action to the active editor. The editor is looked up at each call, not captured,
    // because the user changes tabs and SetMemoCount deletes editors; without an editor the
    // command does nothing and shows disabled.
    auto editorDo = [this](const char* name, std::function<void(T_RichEditEx&)> execute,
                           std::function<bool(T_RichEditEx&)> enabled) {
        vcl::TAction* action = ActionManager1.Find(name);
        action->OnExecute = [this, execute](vcl::TObject*) {
            if (T_RichEditEx* editor = GetActiveEditor())
                execute(*editor);
        };
        action->OnUpdate = [this, enabled](vcl::TObject* sender) {
            T_RichEditEx* editor = GetActiveEditor();
            static_cast<vcl::TAction*>(sender)->SetEnabled(editor && enabled(*editor));
        };
    };
    auto always = [](T_RichEditEx&) { return true; };
    auto selected = [](T_RichEditEx& e) { return e.SelLength() > 0; };
    editorDo("acEditUndo", [](T_RichEditEx& e) { e.Undo(); }, [](T_RichEditEx& e) { return e.CanUndo(); });
    editorDo("acEditRedo", [](T_RichEditEx& e) { e.Redo(); }, [](T_RichEditEx& e) { return e.CanRedo(); });
    editorDo("acEditCut", [](T_RichEditEx& e) { e.CutToClipboard(); }, selected);
    editorDo("acEditCopy", [](T_RichEditEx& e) { e.CopyToClipboard(); }, selected);
    editorDo("acEditPaste", [](T_RichEditEx& e) { e.PasteFromClipboard(); }, [](T_RichEditEx&) {
        // Not known yet: the paste reads it with the clipboard's bound.
        const std::optional<QStringList> formats = vcl::ClipboardFormats();
        return !formats || formats->contains(QStringLiteral("text/plain")) || formats->contains(QStringLiteral("text/rtf"));
    });
    editorDo("acEditDelete", [](T_RichEditEx& e) { e.ClearSelection(); }, selected);
    editorDo("acEditSelectAll", [](T_RichEditEx& e) { e.SelectAll(); }, always);
    vcl::TAction* wrap = ActionManager1.Find("acEditWrap");
    wrap->OnExecute = [this](vcl::TObject*) { SetWordWrap(!wordWrap_); };
    wrap->OnUpdate = [this](vcl::TObject* sender) { static_cast<vcl::TAction*>(sender)->SetChecked(wordWrap_); };
}

// Can run again after the move command changes: it empties the popup and refills it from
// kEditorPopup. Each name there must also be in kActions, since the result of Find is used
// unchecked.
void TfrmMemo::BuildEditorPopup()
{
    pmnMemo->clear();
    for (const char* name : kEditorPopup) {
        if (name[0] == '-') {
            pmnMemo->addSeparator();
        } else if (name[0] == '\0') {
            if (moveCommand_)
                pmnMemo->addAction(moveCommand_);
        } else {
            pmnMemo->addAction(ActionManager1.Find(name)->QtAction());
        }
    }
}

void TfrmMemo::SetMoveCommand(QAction* action)
{
    moveCommand_ = action;
    BuildEditorPopup();
}

T_RichEditEx* TfrmMemo::AddTab()
{
    auto* editor = new T_RichEditEx(PageControl1);
    // The editor counts as a tab only after addTab, so count() + 1 is its own number here: the
    // first one becomes Memo1.
    editor->setObjectName(QStringLiteral("Memo%1").arg(PageControl1->count() + 1));
    editor->SetWantTabs(true);
    editor->SetWantReturns(true);
    editor->SetPopupMenu(pmnMemo);
    // Sends the editor's events through eventFilter, which the Ctrl+Y handling depends on.
    editor->installEventFilter(this);
    const std::string caption = "メモ "_sj + std::to_string(PageControl1->count() + 1);
    PageControl1->addTab(editor, win::SjisToQString(caption));
    return editor;
}

void TfrmMemo::SetMemoCount(int count)
{
    // Counts out of range are pulled in, 0 to 1 and 9 to 5, so at least one tab stays.
    count = std::clamp(count, 1, kMaxMemoCount);
    if (count == GetMemoCount())
        return;
    while (GetMemoCount() < count)
        AddTab();
    while (GetMemoCount() > count) {
        // removeTab only takes the page out, so the widget is fetched first and deleted here, its
        // text with it. The tab's file is not touched: after going from 3 tabs to 2, loading and
        // saving pass over file 3.
        QWidget* last = PageControl1->widget(PageControl1->count() - 1);
        PageControl1->removeTab(PageControl1->count() - 1);
        delete last;
    }
    SetWordWrap(wordWrap_);
}

int TfrmMemo::GetMemoCount() const
{
    return PageControl1->count();
}

T_RichEditEx* TfrmMemo::GetActiveEditor() const
{
    return qobject_cast<T_RichEditEx*>(PageControl1->currentWidget());
}

T_RichEditEx* TfrmMemo::Editor(int index) const
{
    return qobject_cast<T_RichEditEx*>(PageControl1->widget(index));
}

void TfrmMemo::SetWordWrap(bool on)
{
    wordWrap_ = on;
    ActionManager1.Find("acEditWrap")->SetChecked(on);
    for (int i = 0; i < GetMemoCount(); ++i) {
        T_RichEditEx* editor = Editor(i);
        editor->SetOption(2, on);
        editor->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        editor->setHorizontalScrollBarPolicy(on ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    }
}

void TfrmMemo::LoadFromFile(const std::string& baseName)
{
    MemoBaseName = baseName;
    for (int i = 0; i < GetMemoCount(); ++i) {
        const std::string fileName = TabFileName(MemoBaseName, i + 1);
        if (!win::FileExists(fileName))
            continue;
        try {
            // The file is read before the editor is touched, so a read error leaves the old text.
            // The catch sits inside the loop to let the other tabs load.
            Editor(i)->SetRtfText(win::ReadFileBytes(fileName));
        } catch (const std::exception& e) {
            vcl::ShowException(e);
        }
    }
}

bool TfrmMemo::SaveToFile(const std::string& baseName)
{
    if (!baseName.empty())
        MemoBaseName = baseName;
    bool saved = true;
    for (int i = 0; i < GetMemoCount(); ++i) {
        try {
            win::WriteFileAtomic(TabFileName(MemoBaseName, i + 1), Editor(i)->GetRtfText());
        } catch (const std::exception&) {
            // No message is shown, unlike when loading; the false result is all the caller gets.
            // Tabs that could be written keep their new files, so a failed save may be a partial
            // one.
            saved = false;
        }
    }
    return saved;
}

void TfrmMemo::ToggleDock()
{
    if (OnDockToggle)
        OnDockToggle();
}

void TfrmMemo::SetStayOnTop(bool on)
{
    stayOnTop_ = on;
    ApplyWindowFlags();
}

void TfrmMemo::ApplyWindowFlags()
{
    // While docked the widget is no window and the flag waits; changeEvent comes back here once it
    // floats. An equal flag returns too, because setting it again would hide the window for
    // nothing.
    if (!isWindow() || windowFlags().testFlag(Qt::WindowStaysOnTopHint) == stayOnTop_)
        return;
    // Read before the flag changes, since setWindowFlag hides the window and it must then be shown
    // again; one that was hidden stays hidden.
    const bool shown = !isHidden();
    setWindowFlag(Qt::WindowStaysOnTopHint, stayOnTop_);
    if (shown)
        show();
}

bool TfrmMemo::EditorHasFocus() const
{
    const QWidget* focus = vcl::ScreenActiveControl();
    for (int i = 0; focus && i < GetMemoCount(); ++i) {
        const T_RichEditEx* editor = Editor(i);
        if (focus == editor || editor->isAncestorOf(focus))
            return true;
    }
    return false;
}

void TfrmMemo::pmnPagesPopup()
{
    // Qt flips a checkable item on each click, whether or not the owner then docks the window, so
    // both marks are set from the real state at each opening.
    mnuDock->setChecked(Docked());
    mnuStayOnTop->setChecked(stayOnTop_);
}

bool TfrmMemo::eventFilter(QObject* watched, QEvent* event)
{
    // Ctrl+Y is the notepad's redo even while it sits docked in a window whose own redo has the
    // same key: the editor claims the key before the window's shortcuts see it.
    if (event->type() == QEvent::ShortcutOverride && IsRedoKey(*static_cast<QKeyEvent*>(event))) {
        // Accepting the override makes Qt deliver the key as an ordinary KeyPress instead of
        // firing a shortcut; the branch below then runs the redo.
        event->accept();
        return true;
    }
    if (event->type() == QEvent::KeyPress && IsRedoKey(*static_cast<QKeyEvent*>(event))) {
        ActionManager1.Find("acEditRedo")->Execute();
        // Returning true keeps the key from the editor, which could otherwise act on it a second
        // time.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Qt sends ParentChange on docking as well; ApplyWindowFlags then returns early, because the
// widget is no longer a window.
void TfrmMemo::changeEvent(QEvent* event)
{
    // Floating again after being docked: the window takes its stay-on-top state back.
    if (event->type() == QEvent::ParentChange)
        ApplyWindowFlags();
    QWidget::changeEvent(event);
}

} // namespace orrelin
