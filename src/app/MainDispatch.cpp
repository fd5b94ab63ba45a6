// The main window's command families: each has one Execute and one Update handler that tell
// their actions apart by identity. Edit, find, mark, node and format commands go to the page
// control by ordinal; the window keeps the find scope, the node icon and colour, and the few
// format actions that open the window's own dialogs.
#include "app/MainForm.h"

#include "pages/NodeListView.h"
#include "pages/NoteSheet.h"
#include "pages/Page.h"
#include "pages/PageControl.h"
#include "pages/PageRichCommands.h"
#include "platform/vcl/ui/ActiveControl.h"
#include "storage/IniFile.h"
#include "storage/TreeNode.h"
#include "storage/ui/TreeViewEx.h"

#include <QApplication>

namespace orrelin {

namespace {

using F = TActionFamily;

using vcl::AsAction;

// A missing sheet, or one without a node, counts as not showing the type, so callers may pass
// ActiveNoteSheet() untested.
bool ShowsDocType(const T_NoteSheet* sheet, uint8_t docType)
{
    return sheet && sheet->Node() && sheet->Node()->DocType == docType;
}

// The find scopes of the scope radio group, as the find options word holds them.
enum class TFindScope { TitleOnly, Current, AllNodes, ChildNodes };

// Reads the options by precedence: title-only wins whatever else is set, and eFIND_CHILD counts
// only together with eFIND_TREE. For example, TREE and CHILD give ChildNodes, TREE alone gives
// AllNodes, and CHILD alone still gives Current. acFindExecute relies on this when it leaves
// outranked options set.
TFindScope ScopeOf(const TFindOptions& options)
{
    if (options.Contains(TFindOption::eFIND_TITLEONLY))
        return TFindScope::TitleOnly;
    if (!options.Contains(TFindOption::eFIND_TREE))
        return TFindScope::Current;
    return options.Contains(TFindOption::eFIND_CHILD) ? TFindScope::ChildNodes : TFindScope::AllNodes;
}

} // namespace

// Order matters here: a family is bound as a whole first, and single actions are then rebound by
// name. A family bound after its exceptions would put the shared handlers back over them.
void TfrmOrrelin::BindFamilies()
{
    // Wraps two member functions as the family's handlers. The member pointers are captured by
    // value because the lambdas outlive this call; they also hold `this`, so the window must
    // outlive any call of these actions.
    auto bind = [this](F family, void (TfrmOrrelin::*execute)(vcl::TObject*), void (TfrmOrrelin::*update)(vcl::TObject*)) {
        actions_->BindFamily(
            family, [this, execute](vcl::TObject* sender) { (this->*execute)(sender); },
            [this, update](vcl::TObject* sender) { (this->*update)(sender); });
    };
    bind(F::Edit, &TfrmOrrelin::acEditExecute, &TfrmOrrelin::acEditUpdate);
    bind(F::Find, &TfrmOrrelin::acFindExecute, &TfrmOrrelin::acFindUpdate);
    bind(F::Mark, &TfrmOrrelin::acMarkExecute, &TfrmOrrelin::acMarkUpdate);
    bind(F::Node, &TfrmOrrelin::acNodeExecute, &TfrmOrrelin::acNodeUpdate);
    bind(F::Rich, &TfrmOrrelin::acRichExecute, &TfrmOrrelin::acRichUpdate);
    bind(F::File, &TfrmOrrelin::acFileExecute, &TfrmOrrelin::acFileUpdate);
    // These have no update of their own: they stay enabled.
    for (const char* name : {"acNodeCollapseChild", "acNodeExpandChild", "acRichEditorFmt", "acRichColorFmt"})
        (*actions_)[name].OnUpdate = nullptr;
    bind(F::View, &TfrmOrrelin::acViewExecute, &TfrmOrrelin::acViewUpdate);
    bind(F::List, &TfrmOrrelin::acListExecute, &TfrmOrrelin::acListUpdate);
    bind(F::MacroEx, &TfrmOrrelin::acMacroExExecute, &TfrmOrrelin::acMacroExUpdate);
    bind(F::Move, &TfrmOrrelin::acMoveExecute, &TfrmOrrelin::acMoveUpdate);
    BindListCommands();
    // The keystroke family's commands are bound by name (BindKeyCommands); the rest of it is off.
    for (F family : {F::Key})
        actions_->BindFamily(family, {}, [this](vcl::TObject* sender) { LaterFamilyUpdate(sender); });
    BindToolHelpFamilies();
    // Favourites and attachments are the window's own families. Of the tool family only the
    // tab-group editor runs here; it has no update and stays enabled.
    bind(F::Favo, &TfrmOrrelin::acFavoExecute, &TfrmOrrelin::acFavoUpdate);
    bind(F::Attach, &TfrmOrrelin::acAttachExecute, &TfrmOrrelin::acAttachUpdate);
    // Taken after BindToolHelpFamilies, so that this action's own handler stands over whatever the
    // family binding gave it.
    vcl::TAction& tabGroups = (*actions_)["acToolTabGroup"];
    tabGroups.OnExecute = [this](vcl::TObject*) { EditTabGroups(); };
    tabGroups.OnUpdate = nullptr;
    tabGroups.SetEnabled(true);
    BindCustomCommands();
    BindOptionCommand();
    BindToolCommands();
    BindKeyCommands();
    BindPropCommands();
    BindPopupCommands();
    BindMemoCommands();
}

void TfrmOrrelin::LaterFamilyUpdate(vcl::TObject* sender)
{
    // No handler of this family exists yet: the action stays off rather than doing nothing.
    AsAction(sender).SetEnabled(false);
}

// Gives -1 for an object without a definition or for an action of another family. The handlers
// send ordinals from 0 up to the page control and treat a negative one as a command to be told
// apart by name, or as nothing to do.
int TfrmOrrelin::OrdinalOf(const vcl::TObject* sender, TActionFamily family) const
{
    const R_ActionDef* def = actions_->DefOf(sender);
    return def && def->Family == family ? def->Ordinal : -1;
}

// Callers check pages_ and the ordinal first; neither is tested here. A family outside these five
// is ignored, since its commands do not go to the page control this way.
void TfrmOrrelin::ExecutePageCommand(TActionFamily family, int ordinal)
{
    switch (family) {
    case F::Edit: pages_->ExecuteEditCommand(ordinal); break;
    case F::Find: pages_->ExecuteFindCommand(ordinal); break;
    case F::Mark: pages_->ExecuteMarkCommand(ordinal); break;
    case F::Node: pages_->ExecuteNodeCommand(ordinal); break;
    case F::Rich: pages_->ExecuteRichCommand(ordinal); break;
    default: break;
    }
}

// The counterpart of ExecutePageCommand: the same five families must be listed in both, or a
// command would run without its state being kept, or the reverse. The same preconditions hold.
void TfrmOrrelin::UpdatePageAction(TActionFamily family, vcl::TAction& action, int ordinal)
{
    switch (family) {
    case F::Edit: pages_->UpdateEditAction(action, ordinal); break;
    case F::Find: pages_->UpdateFindAction(action, ordinal); break;
    case F::Mark: pages_->UpdateMarkAction(action, ordinal); break;
    case F::Node: pages_->UpdateNodeAction(action, ordinal); break;
    case F::Rich: pages_->UpdateRichAction(action, ordinal); break;
    default: break;
    }
}

// The focused widget may be a child inside the editor control, so descendants count as well. With
// no editor or no focus the answer is false.
bool TfrmOrrelin::EditorHasFocus(const T_NoteSheet& sheet) const
{
    QWidget* editor = sheet.GetEditorControl();
    QWidget* focus = vcl::ScreenActiveControl();
    return editor && focus && (focus == editor || editor->isAncestorOf(focus));
}

// Edit --------------------------------------------------------------------------------------------

void TfrmOrrelin::acEditExecute(vcl::TObject* sender)
{
    if (!pages_)
        return;
    const int ordinal = OrdinalOf(sender, F::Edit);
    if (ordinal >= 0)
        ExecutePageCommand(F::Edit, ordinal);
}

void TfrmOrrelin::acEditUpdate(vcl::TObject* sender)
{
    if (!pages_)
        return;
    const int ordinal = OrdinalOf(sender, F::Edit);
    if (ordinal >= 0)
        UpdatePageAction(F::Edit, AsAction(sender), ordinal);
    // acEditInputSupport has handlers of its own (MainPopups.cpp).
}

// Find --------------------------------------------------------------------------------------------

void TfrmOrrelin::acFindExecute(vcl::TObject* sender)
{
    if (!pages_)
        return;
    const int ordinal = OrdinalOf(sender, F::Find);
    if (ordinal >= 0) {
        ExecutePageCommand(F::Find, ordinal);
        return;
    }
    // A reference into the settings, not a copy: a scope chosen here is at once the one
    // acFindUpdate shows.
    TFindOptions& options = settings_->FindData.FindOptions;
    const std::string& name = AsAction(sender).Name();
    if (name == "acFindTitleOnly") {
        // The tree and child options stay as they were, since title-only outranks them in ScopeOf.
        options.Include(TFindOption::eFIND_TITLEONLY);
    } else if (name == "acFindCurrent") {
        // eFIND_CHILD may stay set; without eFIND_TREE it has no effect on the scope.
        options.Exclude(TFindOption::eFIND_TITLEONLY).Exclude(TFindOption::eFIND_TREE);
    } else if (name == "acFindAllNode") {
        // The child option has to go as well, or ScopeOf would still answer ChildNodes. Coming
        // from TREE and CHILD, the three exclusions leave none of them and the next line sets TREE
        // alone, which reads as AllNodes.
        options.Exclude(TFindOption::eFIND_TITLEONLY).Exclude(TFindOption::eFIND_TREE).Exclude(TFindOption::eFIND_CHILD);
        options.Include(TFindOption::eFIND_TREE);
    } else if (name == "acFindChildNode") {
        // Title-only must be cleared first of all, as it would hide the other two options.
        options.Exclude(TFindOption::eFIND_TITLEONLY);
        options.Include(TFindOption::eFIND_TREE).Include(TFindOption::eFIND_CHILD);
    } else if (name == "acFindGrep") {
        StartGrep();
    } else if (name == "acFindPage") {
        FindPage();
    }
}

void TfrmOrrelin::acFindUpdate(vcl::TObject* sender)
{
    if (!pages_)
        return;
    vcl::TAction& action = AsAction(sender);
    const int ordinal = OrdinalOf(sender, F::Find);
    if (ordinal >= 0) {
        // The page control sets the state first and the notepad test follows, so that the notepad
        // has the last word and can turn off what was just enabled.
        UpdatePageAction(F::Find, action, ordinal);
        // Typing in the notepad is no search in the notebook.
        if (MemoHasFocus())
            action.SetEnabled(false);
        return;
    }
    // The four scope actions are checked against this one value, so exactly one of them matches
    // and they behave as a radio group.
    const TFindScope scope = ScopeOf(settings_->FindData.FindOptions);
    const std::string& name = action.Name();
    if (name == "acFindTitleOnly") {
        action.SetChecked(scope == TFindScope::TitleOnly);
    } else if (name == "acFindCurrent") {
        action.SetChecked(scope == TFindScope::Current);
    } else if (name == "acFindAllNode") {
        action.SetChecked(scope == TFindScope::AllNodes);
    } else if (name == "acFindChildNode") {
        action.SetChecked(scope == TFindScope::ChildNodes);
        action.SetEnabled(action.Checked());
    } else if (name == "acFindGrep") {
        action.SetEnabled(true);
    } else if (name == "acFindPage") {
        action.SetEnabled(ActivePage() != nullptr);
    }
}

// Mark --------------------------------------------------------------------------------------------

void TfrmOrrelin::acMarkExecute(vcl::TObject* sender)
{
    if (!pages_)
        return;
    const int ordinal = OrdinalOf(sender, F::Mark);
    if (ordinal >= 0)
        ExecutePageCommand(F::Mark, ordinal);
}

void TfrmOrrelin::acMarkUpdate(vcl::TObject* sender)
{
    if (!pages_)
        return;
    const int ordinal = OrdinalOf(sender, F::Mark);
    if (ordinal >= 0)
        UpdatePageAction(F::Mark, AsAction(sender), ordinal);
}

// Node --------------------------------------------------------------------------------------------

namespace {
// Must agree with the ordinal the action table gives this node command; a reordered table would
// make acNodeExecute refresh the font bar after the wrong one.
constexpr int kNodeReadOnlyOrdinal = 10;
} // namespace

void TfrmOrrelin::acNodeExecute(vcl::TObject* sender)
{
    if (!pages_)
        return;
    vcl::TAction& action = AsAction(sender);
    const int ordinal = OrdinalOf(sender, F::Node);
    if (ordinal >= 0) {
        ExecutePageCommand(F::Node, ordinal);
        if (ordinal == kNodeReadOnlyOrdinal) {
            // Fetched after the command has run, so the font bar follows the sheet as it is now.
            // Without a sheet, ShowsDocType gives false and the bar goes off.
            const T_NoteSheet* sheet = ActiveNoteSheet();
            EnableFontBar(ShowsDocType(sheet, T_TreeNode::kDocRtf));
        }
        return;
    }
    TfraPage* page = ActivePage();
    if (!page)
        return;
    const std::string& name = action.Name();
    if (name == "acNodeIcon") {
        page->SetNodeIcon(NodeIconOfImageIndex(action.ImageIndex()));
    } else if (name == "acNodeIconDrop" || name == "acNodeColorDrop") {
        DropNodeMenu(name == "acNodeIconDrop");
    } else if (name == "acNodeColor") {
        // The index and the colour list are separate settings and may disagree. With 8 colours, 0
        // to 7 are accepted; -1, 8 or an empty list leaves the nodes alone.
        const int index = settings_->NodeColorIndex;
        if (index < 0 || index >= static_cast<int>(settings_->NodeTextColors.size()))
            return;
        const vcl::TColor color = settings_->NodeTextColors[static_cast<size_t>(index)];
        T_NodeListView* list = page->List();
        // The list and the tree have selections of their own; the colour goes to the list's nodes
        // when the list has the focus, otherwise to the tree's.
        if (list && list->hasFocus()) {
            for (T_TreeNode* node : list->SelectedNodes())
                node->FontColor = color;
            // The colours were written straight into the nodes, so the page does not learn of it
            // by itself: it has to be marked modified, and the tree, which shows the same nodes,
            // redrawn.
            page->SetState(TfraPage::kStateModified, true);
            page->Tree()->viewport()->update();
        } else {
            page->Tree()->SetSelectionFontColor(color);
        }
        // Done for both branches, because a colour set through the tree can belong to a node the
        // list is showing.
        if (list)
            list->viewport()->update();
    }
}

void TfrmOrrelin::acNodeUpdate(vcl::TObject* sender)
{
    if (!pages_)
        return;
    vcl::TAction& action = AsAction(sender);
    const int ordinal = OrdinalOf(sender, F::Node);
    if (ordinal >= 0) {
        UpdatePageAction(F::Node, action, ordinal);
        return;
    }
    const TfraPage* page = ActivePage();
    // False without a page as well, so the icon and colour actions are off when no notebook is
    // open. The icon actions also need the page to have tree images to choose from.
    const bool writable = page && !page->GetState(TfraPage::kStateReadOnly);
    const std::string& name = action.Name();
    if (name == "acNodeIcon" || name == "acNodeIconDrop")
        action.SetEnabled(writable && page->GetTreeImages());
    else if (name == "acNodeColor" || name == "acNodeColorDrop")
        action.SetEnabled(writable);
}

// Format ------------------------------------------------------------------------------------------

namespace {
// Must agree with the action table too: acRichExecute marks the notebook modified after this
// ordinal.
constexpr int kRichLinkOrdinal = 12;
}

void TfrmOrrelin::acRichExecute(vcl::TObject* sender)
{
    vcl::TAction& action = AsAction(sender);
    const std::string& name = action.Name();
    // The colour formats are the window's own, with or without a notebook.
    if (name == "acRichColorFmt") {
        EditColorFmts();
        return;
    }
    if (!pages_)
        return;
    // Tested by name before the ordinal, because this command opens the page control's format
    // settings and does not act on the text in view.
    if (name == "acRichEditorFmt") {
        pages_->EditPlainTextFormats();
        return;
    }
    const int ordinal = OrdinalOf(sender, F::Rich);
    if (ordinal >= 0) {
        ExecutePageCommand(F::Rich, ordinal);
        if (ordinal == kRichLinkOrdinal) {
            // Set whatever came of the command, as ExecutePageCommand returns no result to test.
            action.SetChecked(true);
            if (TfraPage* page = ActivePage())
                page->SetState(TfraPage::kStateModified, true);
        }
    }
    // acRichColorDrop has handlers of its own (MainPopups.cpp).
}

void TfrmOrrelin::acRichUpdate(vcl::TObject* sender)
{
    if (!pages_)
        return;
    vcl::TAction& action = AsAction(sender);
    const std::string& name = action.Name();
    const T_NoteSheet* sheet = ActiveNoteSheet();
    if (name == "acRichExt") {
        const TfraPage* page = ActivePage();
        // The last test requires the sheet's node to be the one selected in the tree; while the
        // two differ, the action is off, so it cannot be used on one node with another selected. A
        // missing page or sheet ends the chain before it is used.
        action.SetEnabled(page && sheet && !sheet->GetFlag(2) && ShowsDocType(sheet, T_TreeNode::kDocTxt)
                          && sheet->Node() == page->Tree()->Selected());
        return;
    }
    const int ordinal = OrdinalOf(sender, F::Rich);
    if (ordinal >= 0) {
        // Flag 9 lets the page control decide without the focus test; otherwise the focus must be
        // in the sheet's editor. With the focus in the tree, for example, the format actions go
        // off while the toggles still reflect the text.
        if (sheet && (sheet->GetFlag(9) || EditorHasFocus(*sheet))) {
            UpdatePageAction(F::Rich, action, ordinal);
        } else {
            action.SetEnabled(false);
            // The toggles still show the format of the node in view.
            ShowRichFormat(*pages_, action, ordinal);
        }
        return;
    }
    // acRichColorFmt is bound by name (MainColorFmt.cpp); acRichColorDrop has handlers of its own
    // (MainPopups.cpp).
    action.SetEnabled(false);
}

} // namespace orrelin
