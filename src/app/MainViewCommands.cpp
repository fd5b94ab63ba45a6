// The view family of the main window: the bands, panes and bars it shows and hides, the focus
// moves between tree, editor and node list, switching file tabs and node tabs, the tab popups,
// and the view settings it toggles. The notepad's own commands (acViewMemo, acViewFocusMemo) are
// bound by name with the notepad and override what is bound here.

#include "app/FontBar.h"
#include "app/MainForm.h"

#include "editors/TextEditor.h"
#include "myVCL/ui/FontNameComboBox.h"
#include "myVCL/ui/TreeView.h"
#include "pages/NodeListView.h"
#include "pages/NoteControl.h"
#include "pages/NoteSheet.h"
#include "pages/Page.h"
#include "pages/PageControl.h"
#include "platform/vcl/ui/ActiveControl.h"
#include "storage/IniFile.h"
#include "storage/ui/TreeViewEx.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

#include <unordered_map>

namespace orrelin {

namespace {

using vcl::AsAction;

// The view commands, told apart by name; the table order is the order the handler tests them.
enum class TView {
    // A new command needs an entry here, its action name in ViewCommandOf, and a case in
    // acViewExecute; a bar needs its band in BandOf instead of the case.
    Browser, Close, Collapse, ColorFmt, CloseOther, CloseRight, Cust, Edit, EditTabMenu,
    ExchangeTreeWidth, Expands, Font, FontBar, FileTabMenu, Focus, FocusList, FocusMemo, Folder,
    Lock, LockOpen, Memo, NextEditTab, NextFile, Node, NodeDate, PopupImg, PrevEditTab, PrevFile,
    Rich, RichMark, Standard, StatusBar, StayOnTop, TreeAlign, WordWrap, Unknown,
};

// Turns an action's name into a value the handlers can switch on. A name that is not in the table
// gives Unknown, which acViewExecute lets fall through its default cases without effect.
TView ViewCommandOf(const std::string& name)
{
    // Static, so the table is built on the first call only; the update handler calls this for each
    // action it refreshes.
    static const std::unordered_map<std::string, TView> commands = {
        {"acViewBrowser", TView::Browser}, {"acViewClose", TView::Close}, {"acViewCollapse", TView::Collapse},
        {"acViewColorFmt", TView::ColorFmt}, {"acViewCloseOther", TView::CloseOther},
        {"acViewCloseRight", TView::CloseRight}, {"acViewCust", TView::Cust}, {"acViewEdit", TView::Edit},
        {"acViewEditTabMenu", TView::EditTabMenu}, {"acViewExchangeTreeWidth", TView::ExchangeTreeWidth},
        {"acViewExpands", TView::Expands}, {"acViewFont", TView::Font}, {"acViewFontBar", TView::FontBar},
        {"acViewFileTabMenu", TView::FileTabMenu}, {"acViewFocus", TView::Focus},
        {"acViewFocusList", TView::FocusList}, {"acViewFocusMemo", TView::FocusMemo},
        {"acViewFolder", TView::Folder}, {"acViewLock", TView::Lock}, {"acViewLockOpen", TView::LockOpen},
        {"acViewMemo", TView::Memo}, {"acViewNextEditTab", TView::NextEditTab},
        {"acViewNextFile", TView::NextFile}, {"acViewNode", TView::Node}, {"acViewNodeDate", TView::NodeDate},
        {"acViewPopupImg", TView::PopupImg}, {"acViewPrevEditTab", TView::PrevEditTab},
        {"acViewPrevFile", TView::PrevFile}, {"acViewRich", TView::Rich}, {"acViewRichMark", TView::RichMark},
        {"acViewStandard", TView::Standard}, {"acViewStatusBar", TView::StatusBar},
        {"acViewStayOnTop", TView::StayOnTop}, {"acViewTreeAlign", TView::TreeAlign},
        {"acViewWordWrap", TView::WordWrap},
    };
    const auto it = commands.find(name);
    return it == commands.end() ? TView::Unknown : it->second;
}

// The band each bar command shows and hides.
const char* BandOf(TView command)
{
    // The names must match those in bands_. nullptr tells both handlers that the command is not a
    // bar and goes on to their switches.
    switch (command) {
    case TView::Standard: return "tbrStandard";
    case TView::Edit: return "tbrEdit";
    case TView::Rich: return "tbrRich";
    case TView::Node: return "tbrNode";
    case TView::ColorFmt: return "pnlColorFmt";
    case TView::Font: return "pnlFont";
    default: return nullptr;
    }
}

// Accepts nullptr, so callers can pass a control they have not tested. isVisible is false too
// while a parent is hidden.
bool CanTakeFocus(const QWidget* control)
{
    return control && control->isVisible() && control->isEnabled();
}

// The editor of the tab gets the focus and shows its caret.
void FocusEditor(T_NoteSheet& sheet)
{
    QWidget* control = sheet.GetEditorControl();
    if (!CanTakeFocus(control))
        return;
    control->setFocus();
    // A tab whose control is not a text editor gets the focus alone.
    if (T_TextEditor* editor = sheet.GetEditor())
        editor->ScrollCaret(T_ScrollMode::IntoView);
}

bool FocusIsTree()
{
    // The focus may sit in a child widget of the tree, so the parents are searched up to the
    // window.
    for (QWidget* w = vcl::ScreenActiveControl(); w; w = w->parentWidget())
        if (dynamic_cast<T_TreeView*>(w))
            return true;
    return false;
}

// While the browser view switches, the bars take no input; they come back however it ends.
class BarsDisabled {
public:
    // The constructor disables the bars and the action, the destructor enables them again, so an
    // early return or an exception in the guarded scope cannot leave them off.
    BarsDisabled(std::vector<QWidget*> bars, vcl::TAction& action) : bars_(std::move(bars)), action_(action)
    {
        for (QWidget* bar : bars_)
            bar->setEnabled(false);
        action_.SetEnabled(false);
    }
    ~BarsDisabled()
    {
        action_.SetEnabled(true);
        for (QWidget* bar : bars_)
            bar->setEnabled(true);
    }
    // A copy would enable the bars when it is destroyed, while the first object still guards them.
    BarsDisabled(const BarsDisabled&) = delete;
    BarsDisabled& operator=(const BarsDisabled&) = delete;

private:
    // The bars are not owned; they and the action must outlive this object.
    std::vector<QWidget*> bars_;
    vcl::TAction& action_;
};

} // namespace

// Runs a view command in three steps: bars are switched through bands_, then come the commands
// that work without a notebook, then those that need an active page. Each of the first two steps
// returns when it has handled the command, so a new command belongs in the step whose needs it
// shares.
void TfrmOrrelin::acViewExecute(vcl::TObject* sender)
{
    vcl::TAction& action = AsAction(sender);
    const TView command = ViewCommandOf(action.Name());
    if (const char* bandName = BandOf(command)) {
        for (const Band& band : bands_) {
            if (band.name != bandName || !band.bar)
                continue;
            // isHidden tells whether the bar itself was hidden. isVisible would also be false
            // while the window is hidden, and the toggle would then go the wrong way.
            const bool show = band.bar->isHidden();
            if (show && command == TView::Font && popups_ && FontBar() && !FontBar()->FontNameCombo) {
                // The font list is made only when the font bar is first shown, and the new control
                // is then given the enabled state the bar already has.
                FontBar()->CreateFontNameCombo(settings_->FontComboBox);
                EnableFontBar(fontBarEnabled_);
            }
            if (show && command == TView::Font)
                UpdateStatus(6);
            band.bar->setVisible(show);
        }
        // Also reached when no band of that name exists, so a bar command never gets to the
        // switches below.
        return;
    }

    // Commands that need no notebook.
    switch (command) {
    // Does nothing until the font bar has been shown once, as its font list does not exist before
    // that.
    case TView::FontBar:
        if (T_FontBar* bar = FontBar(); bar && bar->FontNameCombo)
            bar->FontNameCombo->setFocus();
        return;
    case TView::StatusBar: {
        const bool show = sbrStatus_->isHidden();
        sbrStatus_->setVisible(show);
        return;
    }
    case TView::RichMark:
        // The setting changes even without a page control; the pages are told only when there is
        // one.
        settings_->RichMarkVisible = !settings_->RichMarkVisible;
        if (pages_)
            pages_->SetRichMarkVisible(settings_->RichMarkVisible);
        return;
    case TView::PopupImg: {
        // The action's own check mark is the state that is flipped here; pages and settings follow
        // it.
        const bool on = !action.Checked();
        action.SetChecked(on);
        if (pages_)
            pages_->SetNodeLinkPopupImg(on);
        settings_->NodeLinkPopupImg = on;
        return;
    }
    case TView::StayOnTop:
        if (settings_->SysOptions.Contains(TSysOption::eSYS_STAYONTOP))
            settings_->SysOptions.Exclude(TSysOption::eSYS_STAYONTOP);
        else
            settings_->SysOptions.Include(TSysOption::eSYS_STAYONTOP);
        // Runs after the option has changed, so that the window follows the new state.
        ApplyStayOnTop();
        return;
    case TView::TreeAlign:
        if (pages_)
            pages_->SetTreeAlignTop(!pages_->GetTreeAlignTop());
        return;
    case TView::Cust:
        CustomiseToolBars();
        return;
    case TView::Memo:
    case TView::FocusMemo:
        // The notepad binds these itself.
        return;
    default:
        break;
    }

    // An active page also means that pages_ exists, so the cases below use it without a test.
    TfraPage* page = ActivePage();
    if (!page)
        return;
    T_NoteControl* notes = page->Notes();
    // May be null while the page has no node tab open.
    T_NoteSheet* sheet = ActiveNoteSheet();
    const int pageCount = pages_->PageCount();
    switch (command) {
    case TView::Browser:
        ViewBrowserToggle();
        break;
    case TView::Folder:
        page->SetState(TfraPage::kStateTreeVisible, !page->GetState(TfraPage::kStateTreeVisible));
        break;
    case TView::ExchangeTreeWidth:
        page->ExchangeTreeWidth();
        break;
    case TView::Expands: {
        // Qt keeps override cursors on a stack, so each set needs its own restore.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        page->Tree()->ToggleExpandAll(page->Tree()->Selected());
        QApplication::restoreOverrideCursor();
        break;
    }
    case TView::Collapse:
        QApplication::setOverrideCursor(Qt::WaitCursor);
        page->CollapseOthers();
        QApplication::restoreOverrideCursor();
        break;
    case TView::WordWrap:
        // The page keeps the flag for its file and passes it to its node tabs.
        page->SetState(TfraPage::kStateRichWordWrap, !page->GetState(TfraPage::kStateRichWordWrap));
        break;
    case TView::NodeDate:
        notes->SetDatePanelVisible(!notes->DatePanelVisible());
        break;
    case TView::Lock:
        if (sheet)
            sheet->SetFlag(T_NoteSheet::kFlagLocked, !sheet->Locked());
        break;
    case TView::LockOpen:
        page->OpenLocked();
        break;
    case TView::Close:
        notes->DeletePage(notes->GetActiveSheetIndex());
        break;
    case TView::CloseOther:
        notes->CloseOtherSheets();
        break;
    case TView::CloseRight:
        notes->CloseRightSheets();
        break;
    // Both file commands wrap around: with three files, next goes from index 2 to (2 + 1) % 3 = 0,
    // and previous goes from 0 to 2.
    case TView::NextFile:
        if (pageCount > 0)
            pages_->SetActivePageIndex((pages_->GetActivePageIndex() + 1) % pageCount);
        break;
    case TView::PrevFile:
        if (pageCount > 0) {
            const int index = pages_->GetActivePageIndex();
            pages_->SetActivePageIndex(index > 0 ? index - 1 : pageCount - 1);
        }
        break;
    case TView::NextEditTab:
        ViewSelectEditTab(1);
        break;
    case TView::PrevEditTab:
        ViewSelectEditTab(-1);
        break;
    case TView::FileTabMenu:
        ViewTabMenu(true);
        break;
    case TView::EditTabMenu:
        ViewTabMenu(false);
        break;
    case TView::Focus:
        ViewFocusTree();
        break;
    case TView::FocusList:
        ViewFocusList();
        break;
    default:
        break;
    }
}

// Sets check marks and enabled states in the same order as acViewExecute: bars, commands without a
// notebook, commands of the page, and last those that need a node tab. Each step returns for what
// it has handled.
void TfrmOrrelin::acViewUpdate(vcl::TObject* sender)
{
    vcl::TAction& action = AsAction(sender);
    const TView command = ViewCommandOf(action.Name());
    if (const char* bandName = BandOf(command)) {
        for (const Band& band : bands_)
            if (band.name == bandName && band.bar)
                action.SetChecked(!band.bar->isHidden());
        action.SetEnabled(true);
        return;
    }
    switch (command) {
    case TView::StatusBar:
        action.SetChecked(!sbrStatus_->isHidden());
        action.SetEnabled(true);
        return;
    case TView::RichMark:
        action.SetChecked(settings_->RichMarkVisible);
        action.SetEnabled(true);
        return;
    // On only while acViewExecute could really move the focus there: the bar is shown and its font
    // list exists and is enabled.
    case TView::FontBar: {
        const T_FontBar* bar = FontBar();
        action.SetEnabled(bar && !bar->Band().isHidden() && bar->FontNameCombo && bar->FontNameCombo->isEnabled());
        return;
    }
    case TView::Cust:
    case TView::PopupImg:
    case TView::StayOnTop:
        // Their check marks are set where they change.
        action.SetEnabled(true);
        return;
    case TView::Memo:
    case TView::FocusMemo:
        // Off until the notepad binds them.
        action.SetEnabled(false);
        return;
    default:
        break;
    }

    const TfraPage* page = ActivePage();
    // The check mark is cleared as well, so that it does not stay behind from the page that was
    // closed.
    if (!page) {
        action.SetEnabled(false);
        action.SetChecked(false);
        return;
    }
    const T_NoteControl* notes = page->Notes();
    const bool treeVisible = page->GetState(TfraPage::kStateTreeVisible);
    switch (command) {
    case TView::Browser:
        action.SetChecked(notes->BrowserView());
        action.SetEnabled(true);
        return;
    // Needs a second tab, so the last one cannot be closed from here.
    case TView::Close:
    case TView::CloseOther:
        action.SetEnabled(notes->PageCount() > 1);
        return;
    // Needs a tab to the right: with three tabs it is on at index 0 and 1 and off at 2.
    case TView::CloseRight:
        action.SetEnabled(notes->GetActiveSheetIndex() < notes->PageCount() - 1);
        return;
    case TView::ExchangeTreeWidth:
    case TView::Expands:
        action.SetEnabled(treeVisible);
        return;
    case TView::Folder:
        action.SetChecked(treeVisible);
        action.SetEnabled(true);
        return;
    case TView::NextFile:
    case TView::PrevFile:
        action.SetEnabled(pages_->PageCount() > 1);
        return;
    case TView::TreeAlign:
        action.SetChecked(pages_->GetTreeAlignTop());
        action.SetEnabled(true);
        return;
    default:
        break;
    }

    // What is left needs an active node tab, even where the command itself works on the page or
    // the tree.
    const T_NoteSheet* sheet = ActiveNoteSheet();
    if (!sheet) {
        action.SetEnabled(false);
        action.SetChecked(false);
        return;
    }
    switch (command) {
    case TView::Lock:
        action.SetChecked(sheet->Locked());
        action.SetEnabled(true);
        break;
    case TView::NextEditTab:
    case TView::PrevEditTab:
        action.SetEnabled(notes->PageCount() > 1);
        break;
    case TView::NodeDate:
        action.SetChecked(notes->DatePanelVisible());
        action.SetEnabled(true);
        break;
    // The check mark shows the page's flag whatever the node is, but the command is on only for a
    // rich-text node.
    case TView::WordWrap:
        action.SetChecked(page->GetState(TfraPage::kStateRichWordWrap));
        action.SetEnabled(sheet->Node() && sheet->Node()->DocType == T_TreeNode::kDocRtf);
        break;
    // Off while the node list is hidden, although ViewFocusList would show it.
    case TView::FocusList:
        action.SetEnabled(page->GetState(TfraPage::kStateListVisible));
        break;
    default:
        // acViewCollapse, acViewEditTabMenu, acViewFileTabMenu, acViewFocus, acViewLockOpen.
        action.SetEnabled(true);
        break;
    }
}

void TfrmOrrelin::ViewBrowserToggle()
{
    TfraPage* page = ActivePage();
    if (!page)
        return;
    // The bars to lock are the menu bar object and the bands that have a widget.
    std::vector<QWidget*> bars{ammBar_};
    for (const Band& band : bands_)
        if (band.bar)
            bars.push_back(band.bar);
    // Has to be a named variable: it lives to the end of the method, so the bars come back on
    // every return below.
    BarsDisabled disabled(std::move(bars), (*actions_)["acViewBrowser"]);
    T_NoteControl* notes = page->Notes();
    notes->SetBrowserView(!notes->BrowserView());
    UpdateStatus(0);
    // Switching the view can take the focused widget away. If the focus is still inside this
    // window it is left alone; otherwise it goes to the editor, or to the tree when the editor
    // cannot take it and the tree is shown.
    QWidget* focus = QApplication::focusWidget();
    if (focus && isAncestorOf(focus))
        return;
    T_NoteSheet* sheet = ActiveNoteSheet();
    if (!sheet)
        return;
    if (QWidget* editor = sheet->GetEditorControl(); CanTakeFocus(editor))
        editor->setFocus();
    else if (page->GetState(TfraPage::kStateTreeVisible))
        page->Tree()->setFocus();
}

// Works as a toggle: from the tree it goes back to the editor, from anywhere else to the tree.
void TfrmOrrelin::ViewFocusTree()
{
    TfraPage* page = ActivePage();
    if (!page)
        return;
    if (FocusIsTree()) {
        if (T_NoteSheet* sheet = ActiveNoteSheet())
            FocusEditor(*sheet);
        return;
    }
    // The tree is shown first, as a hidden widget cannot take the focus at once.
    page->SetState(TfraPage::kStateTreeVisible, true);
    page->Tree()->setFocus();
    page->Tree()->MakeNodeVisible(false);
}

void TfrmOrrelin::ViewFocusList()
{
    TfraPage* page = ActivePage();
    if (!page)
        return;
    QWidget* list = page->List();
    QWidget* focus = QApplication::focusWidget();
    // The second press goes back to the editor. The list counts as focused also when one of its
    // child widgets has the focus.
    if (list && focus && (focus == list || list->isAncestorOf(focus))) {
        if (T_NoteSheet* sheet = ActiveNoteSheet())
            FocusEditor(*sheet);
        return;
    }
    // As with the tree, the list is shown before it is given the focus.
    page->SetState(TfraPage::kStateListVisible, true);
    if (list)
        list->setFocus();
}

void TfrmOrrelin::ViewSelectEditTab(int step)
{
    TfraPage* page = ActivePage();
    if (!page)
        return;
    const T_NoteControl* notes = page->Notes();
    const int count = notes->PageCount();
    if (count == 0)
        return;
    // count is added because % gives a negative result for a negative number in C++: from index 0
    // of 4 with step -1 it is (0 - 1 + 4) % 4 = 3. A step of 1 from index 3 gives 0.
    const int index = (notes->GetActiveSheetIndex() + step + count) % count;
    // The move is made by selecting the tab's node in the tree, so tree and tabs stay together; a
    // tab without a node is not moved to.
    if (T_TreeNode* node = notes->GetSheet(index)->Node())
        page->Tree()->SelectNode(node);
}

// Opens the popup menu of the active file tab or node tab from the keyboard or a menu, where no
// mouse position says which tab is meant.
void TfrmOrrelin::ViewTabMenu(bool fileTabs)
{
    TfraPage* page = ActivePage();
    if (!page)
        return;
    vcl::TPageControl* tabs = fileTabs ? static_cast<vcl::TPageControl*>(pages_) : page->Notes();
    QMenu* menu = fileTabs ? pmnPages_.Menu() : page->NotesMenu();
    const int index = tabs->ActivePageIndex();
    // No menu, or no active tab to place it at.
    if (!menu || index < 0)
        return;
    const vcl::TRect rect = tabs->TabRect(index);
    // The menu opens 12 pixels inside the tab's top left corner: a tab at 100, 0 gives 112, 12,
    // which is then turned into screen coordinates.
    const QPoint at = tabs->mapToGlobal(QPoint(rect.Left + 12, rect.Top + 12));
    if (fileTabs)
        pmnPages_.Popup(at.x(), at.y());
    else
        menu->popup(at);
}

} // namespace orrelin
