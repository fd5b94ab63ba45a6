// The macro host's routines and objects on the nodes of the active notebook: titles, bodies,
// types, extensions, icons, colours, marks and checks, read-only flags, dates, progress,
// attachments, selection, structure and the node count. Changes go through the notebook's own
// operations, so that its modified state, node tabs and tree stay in step.
#include "app/macro/MacroNodes.h"

#include "app/MainForm.h"
#include "myVCL/Rtf2text.h"
#include "pages/NodeListView.h"
#include "pages/NoteControl.h"
#include "pages/NoteSheet.h"
#include "pages/Page.h"
#include "platform/vcl/DateTime.h"
#include "platform/vcl/Format.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/Codepage932.h"
#include "storage/IniFile.h"
#include "storage/Rtf2Htm.h"
#include "storage/TreeNode.h"
#include "storage/ui/TreeViewEx.h"

#include <optional>

namespace orrelin {

using namespace win::literals;

// Turns a tree image index into the icon number that scripts use. The images lie in sets of
// kIconCount, so the remainder is the place within a set, whichever set the image belongs to.
// Places 0 and 1 have no script number and give -1.
int MacroIconNumberOf(int imageIndex)
{
    // The reverse of kOffsets in MacroIconOffsetOf, so a change to one table needs the same change
    // in the other. Place 11 gives number 7 and place 9 gives number 8, as the last three places
    // are out of sequence.
    static constexpr int kIcons[T_TreeNode::kIconCount] = {-1, -1, 0, 1, 2, 3, 4, 5, 6, 8, 9, 7};
    const int mod = imageIndex % T_TreeNode::kIconCount;
    // In C++ the remainder takes the sign of the dividend, so a negative image index would
    // otherwise read before the table. A negative multiple of kIconCount leaves 0, which also
    // gives -1.
    return mod < 0 ? -1 : kIcons[mod];
}

// Gives the place within an icon set for a script's icon number. The number must be 0 to 9, as the
// table is read without a check; IconArgument tests the range before it calls this.
int MacroIconOffsetOf(int iconNumber)
{
    // Number 7 gives place 11, and kIcons[11] is 7 again; number 8 gives place 9, and kIcons[9] is
    // 8.
    static constexpr int kOffsets[10] = {2, 3, 4, 5, 6, 7, 8, 11, 9, 10};
    return kOffsets[iconNumber];
}

// The gate to the active notebook for the handlers below. A page without a tree counts as no page,
// so a caller may use Tree() on the result without testing it; otherwise the macro gets an
// argument error.
TfraPage& MacroPage(T_MacroCall& call)
{
    TfraPage* page = call.Host.ActivePage();
    if (!page || !page->Tree())
        throw EMacroArgument("対象ページが見つかりません。"_sj);
    return *page;
}

// Relies on MacroPage having thrown when there is no tree, so the dereference needs no test of its
// own.
T_TreeViewEx& MacroTree(T_MacroCall& call) { return *MacroPage(call).Tree(); }

// Gives a node or throws, so the handlers chain calls on the result without a null test. Handlers
// that accept an empty selection, such as FindMark and SelectRelative, read Selected() from the
// tree instead.
T_TreeNode* MacroSelected(T_MacroCall& call)
{
    vcl::TTreeNode* node = MacroTree(call).Selected();
    if (!node)
        throw EMacroArgument("Selected=nil");
    return T_TreeViewEx::AsNode(node);
}

// Finds the node whose number stands at position `argument` of the call. Positions count from 0,
// which is why handlers that take Index first read their second value with Int64(1) or Str(1).
T_TreeNode* MacroNodeArg(T_MacroCall& call, int argument)
{
    return T_TreeViewEx::AsNode(call.Host.NodeByIndex(call.Int(argument)));
}

// A node the macro changed: the notebook is modified, and the node list shows the node anew.
void MacroMarkModified(T_MacroCall& call)
{
    // Looks up the page again and throws if there is none. Node tabs are not touched here; a
    // handler whose change shows in a tab updates it separately, mostly through ForSheetsOf.
    TfraPage& page = MacroPage(call);
    page.SetState(TfraPage::kStateModified, true);
    if (T_NodeListView* list = page.List())
        list->RefreshRows();
}

namespace {

using G = TMacroGroup;
using IntAccess = R_MacroAccess<TMacroIntAccess>;
using StrAccess = R_MacroAccess<TMacroStrAccess>;

// Scripts see 2 for plain text and 1 for any other stored type, so the values of the DocType
// constants themselves do not reach a macro.
int64_t DocTypeNumber(const T_TreeNode& node) { return node.DocType == T_TreeNode::kDocTxt ? 2 : 1; }

// Every node tab of the active notebook that shows `node`.
template <typename Visit>
void ForSheetsOf(T_MacroCall& call, const T_TreeNode* node, Visit&& visit)
{
    // A page may have no tab control, and then there is nothing to visit.
    T_NoteControl* notes = MacroPage(call).Notes();
    if (!notes)
        return;
    // The page count is read again on each pass and the tabs are visited by position, so `visit`
    // should not close or reorder tabs, or some would be passed over.
    for (int i = 0; i < notes->PageCount(); ++i) {
        T_NoteSheet* sheet = notes->GetSheet(i);
        if (sheet && sheet->Node() == node)
            visit(*sheet);
    }
}

// Redraws the tree and the node list without touching the modified state. MacroMarkModified sets
// that state and refreshes the list but not the tree, so handlers whose change also shows in the
// tree call both.
void Repaint(T_MacroCall& call)
{
    MacroTree(call).viewport()->update();
    if (T_NodeListView* list = MacroPage(call).List())
        list->RefreshRows();
}

// Mark bits ------------------------------------------------------------------------------------------

void SetMarkBit(T_MacroCall& call, T_TreeNode* node, uint8_t bit, bool on)
{
    // The bit operations are done in int, hence the cast back to uint8_t. Only `bit` changes:
    // setting one bit on a node that carries the other keeps both. The modified state is left to
    // the caller, because a check counts as a change to the notebook and a mark does not.
    node->SetMark(static_cast<uint8_t>(on ? (node->Mark | bit) : (node->Mark & ~bit)));
    if (T_NoteControl* notes = MacroPage(call).Notes())
        notes->RefreshIconOf(node);
    Repaint(call);
}

// Walks the whole tree from the first node in display order and counts on every call, as no
// running total is kept.
int64_t MarkCount(T_MacroCall& call)
{
    int64_t count = 0;
    for (vcl::TTreeNode* n = MacroTree(call).Items().GetFirstNode(); n; n = n->GetNext())
        count += (T_TreeViewEx::AsNode(n)->Mark & T_TreeNode::kMarkMarked) != 0;
    return count;
}

// Clears marks in the whole tree or in the selected branch, leaving the check bits as they are.
// Like SetMarkBit, it does not set the modified state.
void ClearMarks(T_MacroCall& call)
{
    T_TreeViewEx& tree = MacroTree(call);
    // The selection is asked for only when the mode is 0, so clearing the whole tree also works
    // with nothing selected, while clearing a branch then throws.
    vcl::TTreeNode* top = call.Int64(0) != 0 ? tree.Items().GetFirstNode() : MacroSelected(call);
    const bool whole = call.Int64(0) != 0;
    // GetNext goes down the tree in display order, where a node's descendants follow it without a
    // gap. The first node that is not below `top` therefore ends the branch, and the rest of the
    // tree need not be walked.
    for (vcl::TTreeNode* n = top; n && (whole || n == top || n->HasAsParent(top)); n = n->GetNext()) {
        T_TreeNode* node = T_TreeViewEx::AsNode(n);
        if (node->Mark & T_TreeNode::kMarkMarked)
            node->SetMark(static_cast<uint8_t>(node->Mark & ~T_TreeNode::kMarkMarked));
    }
    // Tab icons are refreshed once after the loop and not per node, unlike in SetMarkBit, which
    // changes a single node.
    if (T_NoteControl* notes = MacroPage(call).Notes())
        notes->RefreshIcons();
    Repaint(call);
}

// Selects the next (forward) or previous marked node after the selected one; -1 when found.
int64_t FindMark(T_MacroCall& call, bool forward)
{
    T_TreeViewEx& tree = MacroTree(call);
    vcl::TTreeNodes& items = tree.Items();
    const int count = items.Count();
    vcl::TTreeNode* selected = tree.Selected();
    // With no selection the position is -1, which makes the forward step count below come out as
    // the whole tree and the backward one as no more than 0.
    const int at = selected ? selected->AbsoluteIndex() : -1;
    const bool cyclic = call.Int64(0) != 0;
    // The number of nodes to look at. With 5 nodes and number 3 selected, a forward search takes 5
    // - 3 - 1 = 1 step and a backward one 3 steps. A cyclic search takes 5 and visits 4, 0, 1, 2,
    // 3, so it ends on the selected node itself and reports it if it is the only marked one.
    const int steps = cyclic ? count : (forward ? count - at - 1 : at);
    vcl::TTreeNode* node = selected;
    for (int i = 0; i < steps; ++i) {
        node = node ? (forward ? node->GetNext() : node->GetPrev()) : nullptr;
        // Reached past either end of the tree in a cyclic search, or on the first step when
        // nothing is selected. An empty tree gives no steps, so Item(count - 1) is not called with
        // -1.
        if (!node)
            node = forward ? items.GetFirstNode() : items.Item(count - 1);
        if (T_TreeViewEx::AsNode(node)->Mark & T_TreeNode::kMarkMarked) {
            tree.SelectNode(node);
            return -1;
        }
    }
    return 0;
}

// Selection and expansion ----------------------------------------------------------------------------

int64_t SelectRelative(T_MacroCall& call)
{
    // Checked as a 64-bit value before anything else, so an unsuitable number is an argument error
    // even when the tree has no selection.
    const int64_t vect = call.Int64(0);
    if (vect < 0 || vect > 7)
        throw EMacroArgument(vcl::Format("Vect(0-7)=%d", {vect}));
    T_TreeViewEx& tree = MacroTree(call);
    vcl::TTreeNode* from = tree.Selected();
    vcl::TTreeNode* to = nullptr;
    // The one direction that needs no starting node, so a macro can use it to get a selection when
    // there is none.
    if (vect == 0) {
        to = tree.Items().GetFirstNode();
    } else if (from) {
        // The range test above leaves only 7 for the default branch. A missing relative, such as
        // the parent of the root, leaves `to` null and the selection unchanged.
        switch (vect) {
        case 1: to = from->Parent(); break;
        case 2: to = from->GetPrev(); break;
        case 3: to = from->GetNext(); break;
        case 4: to = from->GetPrevSibling(); break;
        case 5: to = from->GetNextSibling(); break;
        case 6: to = from->GetFirstChild(); break;
        default: to = from->GetLastChild(); break;
        }
    }
    if (!to)
        return 0;
    tree.SelectNode(to);
    return -1;
}

// Opens or closes the selected node and, if asked, its whole branch. The selection is fetched
// before the T_TreeUpdate object is made, so a missing selection throws before the update starts.
void SetExpandedBelow(T_MacroCall& call, bool expanded)
{
    T_TreeNode* top = MacroSelected(call);
    const bool recurse = call.Int64(0) != 0;
    // Lives until the function returns, so it spans all the expansion changes below, the one to
    // `top` included.
    T_TreeUpdate update(MacroTree(call));
    if (recurse) {
        // Uses the same walk as ClearMarks: descendants follow `top` directly, so the loop stops
        // at the first node outside the branch. Nodes without children are skipped.
        for (vcl::TTreeNode* n = top->GetNext(); n && n->HasAsParent(top); n = n->GetNext())
            if (n->HasChildren())
                n->SetExpanded(expanded);
    }
    // The selected node comes last, after its descendants, and is set even when it has no
    // children.
    top->SetExpanded(expanded);
}

// Node fields ------------------------------------------------------------------------------------------

int ColorNumberOf(T_MacroCall& call, const T_TreeNode& node)
{
    const auto& colors = call.Host.Window().Settings().NodeTextColors;
    for (size_t i = 0; i < colors.size(); ++i)
        if (colors[i] == node.FontColor)
            return static_cast<int>(i);
    return 0;
}

void SetColorNumber(T_MacroCall& call, T_TreeNode* node, int64_t value)
{
    // Numbers from 16 up wrap round: 17 gives 1. A negative remainder is refused, as -3 % 16 stays
    // -3 in C++. The result is used directly as an index, so the settings must hold at least 16
    // colours.
    const int64_t number = value % 16;
    if (number < 0)
        throw EMacroArgument(vcl::Format("Value(0-15)=%d", {value}));
    node->FontColor = call.Host.Window().Settings().NodeTextColors[static_cast<size_t>(number)];
    MacroMarkModified(call);
    Repaint(call);
}

// The image index `index` for `node`, with its tabs and the tree following.
void SetImage(T_MacroCall& call, T_TreeNode* node, int index)
{
    // `index` is a full image index, set included, and not a script's icon number; the callers
    // convert that first with IconArgument.
    TfraPage& page = MacroPage(call);
    page.Tree()->SetNodeImage(node, index);
    if (page.Notes())
        page.Notes()->RefreshIconOf(node);
    MacroMarkModified(call);
    Repaint(call);
}

// Checks a script's icon number while it is still 64 bits wide, so the narrowing to int cannot
// turn a huge value into a valid one. The result is a place within a set: 0 gives 2 and 7 gives
// 11.
int IconArgument(int64_t value)
{
    if (value < 0 || value > 9)
        throw EMacroArgument(vcl::Format("Value(0-9)=%d", {value}));
    return MacroIconOffsetOf(static_cast<int>(value));
}

void SetTitle(T_MacroCall& call, T_TreeNode* node, const std::string& value)
{
    // The root keeps its title. Writing NodeTitle is registered with the NonRoot group, but
    // SetNodeTitle can name node 0, so this test makes that call do nothing.
    if (node->Level() == 0)
        return;
    // The node and its tabs get the same trimmed text, so a tab caption does not differ from the
    // tree by trailing blanks.
    const std::string title = vcl::TrimRight(value);
    node->SetText(title);
    MacroMarkModified(call);
    ForSheetsOf(call, node, [&](T_NoteSheet& sheet) { sheet.SetCaption(title); });
}

void SetReadOnlyFlag(T_MacroCall& call, T_TreeNode* node, bool on)
{
    // Setting the flag to the value it already has must not mark the notebook as modified.
    if (node->ReadOnly == on)
        return;
    node->ReadOnly = on;
    TfraPage& page = MacroPage(call);
    if (page.Notes())
        page.Notes()->UpdateReadOnly();
    MacroMarkModified(call);
    Repaint(call);
}

// Replaces the body of a plain text node. Rich text nodes are passed over without an error, since
// their body holds RTF, and an equal text returns early so that neither the notebook nor its tabs
// become modified.
void SetPlainText(T_MacroCall& call)
{
    T_TreeNode* node = MacroNodeArg(call);
    const std::string& value = call.Str(1);
    if (node->DocType != T_TreeNode::kDocTxt || node->Body == value)
        return;
    node->Body = value;
    MacroMarkModified(call);
    // The tabs are handled after the new body is in the node. Each is marked modified after its
    // reload, so the reload comes before the flag and cannot undo it.
    ForSheetsOf(call, node, [](T_NoteSheet& sheet) {
        sheet.ReloadText();
        sheet.SetModified(true);
    });
}

void SetProgress(T_MacroCall& call)
{
    T_TreeNode* node = MacroNodeArg(call);
    // Evaluated from left to right, with integer division cutting to tens: 47 gives 4, then 40,
    // and 40 % 100 stays 40, while 100 gives 0. For -25 the result is -20, which the next test
    // raises to 0. The stored value is therefore a multiple of ten from 0 to 90.
    int64_t percent = call.Int64(1) / 10 * 10 % 100;
    if (percent < 0)
        percent = 0;
    node->NodeDate.Progress = static_cast<int32_t>(percent);
    MacroMarkModified(call);
    ForSheetsOf(call, node, [](T_NoteSheet& sheet) { sheet.LoadDatePanel(); });
}

// Date `which` of node Index from the user's short date; a text that is no date leaves the
// created and updated dates alone and clears the deadline and completed dates.
void SetDate(T_MacroCall& call, int which)
{
    T_TreeNode* node = MacroNodeArg(call);
    const std::optional<vcl::TDateTime> date = vcl::TryStrToDate(call.Str(1));
    // Returns before anything is changed, so a date that cannot be read does not mark the notebook
    // as modified.
    if (!date && (which == R_NodeDate::kCreated || which == R_NodeDate::kUpdated))
        return;
    // Without a readable date only the deadline and completed dates get here, and they become an
    // empty text. The getters made by dateOf return this stored text unchanged, so a macro sees a
    // cleared date as an empty string.
    node->NodeDate.Dates[static_cast<size_t>(which)] = date ? vcl::FormatDateTime("yyyy/mm/dd", *date) : std::string();
    MacroMarkModified(call);
    ForSheetsOf(call, node, [](T_NoteSheet& sheet) { sheet.LoadDatePanel(); });
}

// Only rich text bodies go through the RTF conversion; a plain text that happens to contain RTF
// codes is returned as it stands.
std::string PlainTextOf(const T_TreeNode& node)
{
    return node.DocType == T_TreeNode::kDocRtf ? RtfToText(node.Body.Text()) : node.Body.Text();
}

std::string PathOf(T_MacroCall& call)
{
    T_TreeNode* node = MacroNodeArg(call);
    const std::string& delimiter = call.Str(1);
    // The size is in bytes and GetParentPath takes one char, so a single character that is encoded
    // in several bytes is refused as well. An empty delimiter means a backslash.
    if (delimiter.size() > 1)
        throw EMacroArgument(std::string());
    return node->GetParentPath(delimiter.empty() ? '\\' : delimiter[0]);
}

void ClearAttachments(T_MacroCall& call)
{
    T_TreeNode* node = MacroNodeArg(call);
    // A node with nothing attached is left alone, so the call does not mark the notebook as
    // modified.
    if (node->Attachments.empty())
        return;
    // Deletes by the attachment's Number and not by its position. The loop ends only because each
    // call takes its entry out of the list, so DeleteAttachment must keep doing that.
    while (!node->Attachments.empty())
        node->DeleteAttachment(node->Attachments.back().Number);
    MacroMarkModified(call);
    ForSheetsOf(call, node, [](T_NoteSheet& sheet) { sheet.FillAttachList(); });
    Repaint(call);
}

std::string AttachmentName(T_MacroCall& call)
{
    T_TreeNode* node = MacroNodeArg(call);
    const int64_t index = call.Int64(1);
    // An index equal to the number of attachments is already out of range, so a node with none
    // refuses every index.
    if (index < 0 || index >= static_cast<int64_t>(node->Attachments.size()))
        throw EMacroArgument(vcl::Format("AttachIndex=%d", {index}));
    return node->Attachments[static_cast<size_t>(index)].FileName;
}

std::string IconName(T_MacroCall& call)
{
    const int64_t index = call.Int64(0);
    // Only numbers 0 to 7 have a name, a smaller range than the 0 to 9 that IconArgument accepts.
    if (index < 0 || index > 7)
        throw EMacroArgument(vcl::Format("ImageIndex(0-7)=%d", {index}));
    return MacroPage(call).GetFileProp()->IconNames[static_cast<size_t>(index)];
}

// The node of the active node tab, or nullptr.
T_TreeNode* TabNode(T_MacroCall& call)
{
    T_NoteSheet* sheet = call.Host.ActiveSheet();
    // Null stands for two cases, no active tab and a tab without a node, and the NodeExt handlers
    // treat both alike.
    return sheet ? sheet->Node() : nullptr;
}

void RegisterObjects(T_MacroVocabulary& v)
{
    // Wraps a getter that returns a number into the form the vocabulary takes, which writes
    // through `value`. The getter is captured by copy because the handler is called after this
    // function has returned and its locals are gone. Objects a macro may only read pass an empty
    // write access.
    const auto intRead = [](auto get) {
        return IntAccess{G::Notebook, [get](T_MacroCall& call, int64_t& value) { value = get(call); }};
    };
    v.IntObject("ChildNodeCount",
                "選択ノードの子ノードの数です。",
                true, intRead([](T_MacroCall& c) { return int64_t{MacroSelected(c)->Count()}; }), {});
    v.IntObject("NodeAbsoluteIndex",
                "選択ノードのノード番号（ツリーを上から数えた位置、ルートが 0）です。",
                true,
                intRead([](T_MacroCall& c) { return int64_t{MacroSelected(c)->AbsoluteIndex()}; }), {});
    v.IntObject(
        "NodeCheck",
        "選択ノードにチェックが付いていれば -1、なければ 0 です。代入で付け外しします（0 以外で付ける）。編集禁止のノートブックでも代入できます。",
        false,
        intRead([](T_MacroCall& c) { return MacroFlag(MacroSelected(c)->Mark & T_TreeNode::kMarkChecked); }),
        {G::Notebook, [](T_MacroCall& c, int64_t& value) {
             // SetMarkBit does not set the modified state, so the check handler does it as a
             // second step. The write is registered with the Notebook group and not with Writable,
             // which is what lets it work in a read-only notebook.
             SetMarkBit(c, MacroSelected(c), T_TreeNode::kMarkChecked, value != 0);
             MacroMarkModified(c);
         }});
    v.IntObject("NodeColorNum",
                "選択ノードの文字色の番号（0～15、下の ColorNum で始まる定数）です。代入すると文字色が変わります。",
                false, intRead([](T_MacroCall& c) { return int64_t{ColorNumberOf(c, *MacroSelected(c))}; }),
                {G::Notebook, [](T_MacroCall& c, int64_t& value) { SetColorNumber(c, MacroSelected(c), value); }});
    v.IntObject("NodeCount",
                "アクティブなノートブックのノードの数（ルートを含む）です。ノード番号は 0 から NodeCount - 1 までです。",
                true, intRead([](T_MacroCall& c) { return int64_t{MacroTree(c).Items().Count()}; }), {});
    v.IntObject("NodeEditDialog",
                "予約された名前です。読むと「内部エラー」になり、代入しても何も起きません。",
                false, {}, {});
    v.StrObject("NodeExt",
                "編集中のノードのテキスト拡張子（プレーンテキストの色付けを決めます）です。代入で変更します。",
                false,
                {G::Notebook,
                 [](T_MacroCall& c, std::string& value) {
                     // Reads the node of the active tab, while the neighbouring objects use the
                     // tree selection; the two can be different nodes. Without a tab the text is
                     // empty.
                     const T_TreeNode* node = TabNode(c);
                     value = node ? node->Ext : std::string();
                 }},
                {G::Writable, [](T_MacroCall& c, std::string& value) {
                     T_TreeNode* node = TabNode(c);
                     // AnsiSameText ignores case, so writing "TXT" over "txt" changes nothing. The
                     // SetNodeExt routine calls MacroSetNodeExt without this comparison.
                     if (node && !vcl::AnsiSameText(node->Ext, value))
                         MacroSetNodeExt(c, node, value);
                 }});
    v.IntObject("NodeImageIndex",
                "選択ノードのアイコン番号（0～9、番号のないアイコンでは -1）です。代入すると、同じアイコン セットのその番号のアイコンになります。",
                false,
                intRead([](T_MacroCall& c) { return int64_t{MacroIconNumberOf(MacroSelected(c)->ImageIndex())}; }),
                {G::Writable, [](T_MacroCall& c, int64_t& value) {
                     T_TreeNode* node = MacroSelected(c);
                     // Dividing and multiplying by kIconCount gives the first image of the node's
                     // current set. With sets of 12, image 17 gives 12, and writing 7 then sets
                     // image 12 + 11 = 23, so the node stays in its set.
                     const int set = node->ImageIndex() / T_TreeNode::kIconCount * T_TreeNode::kIconCount;
                     SetImage(c, node, set + IconArgument(value));
                 }});
    v.IntObject("NodeLevel",
                "選択ノードの深さ（ルートが 0、その子が 1）です。",
                true, intRead([](T_MacroCall& c) { return int64_t{MacroSelected(c)->Level()}; }), {});
    v.IntObject(
        "NodeMark",
        "選択ノードにマークが付いていれば -1、なければ 0 です。代入で付け外しします。マークは変更として数えません。",
        false,
        intRead([](T_MacroCall& c) { return MacroFlag(MacroSelected(c)->Mark & T_TreeNode::kMarkMarked); }),
        {G::Notebook,
         [](T_MacroCall& c, int64_t& value) { SetMarkBit(c, MacroSelected(c), T_TreeNode::kMarkMarked, value != 0); }});
    v.IntObject("NodeMarkCount",
                "マークの付いたノードの数です。",
                true, intRead([](T_MacroCall& c) { return MarkCount(c); }), {});
    v.IntObject("NodeReadOnly",
                "選択ノードが編集禁止なら -1、そうでなければ 0 です。代入で切り替えます。",
                false, intRead([](T_MacroCall& c) { return MacroFlag(MacroSelected(c)->ReadOnly); }),
                {G::Writable, [](T_MacroCall& c, int64_t& value) {
                     // The page offers a toggle and not a setter, so the wanted state is compared
                     // first; otherwise writing the same value twice would switch the flag back.
                     if ((value != 0) != MacroSelected(c)->ReadOnly)
                         MacroPage(c).ToggleNodeReadOnly();
                 }});
    v.StrObject("NodeTitle",
                "選択ノードの名前です。代入すると名前が変わります（末尾の空白は除かれます。ルートが選択されているときは「ルートノードへの操作は無効です。」）。",
                false,
                {G::Notebook, [](T_MacroCall& c, std::string& value) { value = MacroSelected(c)->Text(); }},
                {G::NonRoot, [](T_MacroCall& c, std::string& value) { SetTitle(c, MacroSelected(c), value); }});
    v.IntObject("NodeType",
                "選択ノードの種類です。リッチテキストなら RichNode（1）、プレーンテキストなら PlainNode（2）です。",
                true, intRead([](T_MacroCall& c) { return DocTypeNumber(*MacroSelected(c)); }), {});
}

void RegisterRoutines(T_MacroVocabulary& v)
{
    // Functions of node Index that read one field.
    const auto nodeInt = [&v](const char* prototype, const char* help, auto get) {
        // Looks the node up at each call and hands it to `get`, so a getter deals only with a
        // valid node. `get` is copied into the handler, which outlives this function. Index must
        // be the first parameter of the prototype, because MacroNodeArg is used with its default
        // position.
        v.IntFunc(prototype, help, G::Notebook, [get](T_MacroCall& c) -> int64_t { return get(*MacroNodeArg(c)); });
    };
    const auto nodeStr = [&v](const char* prototype, const char* help, auto get) {
        v.StrFunc(prototype, help, G::Notebook, [get](T_MacroCall& c) -> std::string { return get(*MacroNodeArg(c)); });
    };
    // Fixes the date slot at registration and gives back a getter for nodeStr, so the four date
    // functions share one body. The date is returned as a copy.
    const auto dateOf = [](int which) { return [which](const T_TreeNode& n) { return n.NodeDate.Dates[static_cast<size_t>(which)]; }; };

    v.Proc("procedure AddChildNode(DocType: Integer);",
           "選択ノードの最後の子として新しいノードを追加し、選択します。DocType は RichNode（1）か PlainNode（2）で、ほかの値ではツリーの既定の種類です。ルートが選択されているときは何もしません。",
           G::Writable, [](T_MacroCall& c) { MacroAddNode(c, true); });
    v.Proc("procedure AddNode(DocType: Integer);",
           "選択ノードの次の兄弟として新しいノードを追加し、選択します。DocType は AddChildNode と同じです。",
           G::NonRoot, [](T_MacroCall& c) { MacroAddNode(c, false); });
    v.Proc("procedure ClearNodeAttach(Index: Integer);",
           "ノード番号 Index のノードの添付ファイルをすべて削除します。",
           G::None, ClearAttachments);
    v.Proc("procedure ClearNodeMark(Mode: Integer);",
           "マークを外します。Mode が 0 以外ならツリー全体、0 なら選択ノードとその配下です。",
           G::Notebook, ClearMarks);
    v.Proc("procedure CollapseNode(Recurse: Integer);",
           "選択ノードを閉じます。Recurse が 0 以外なら配下のノードもすべて閉じます。",
           G::Notebook, [](T_MacroCall& c) { SetExpandedBelow(c, false); });
    v.Proc("procedure CopyNode;",
           "選択ノードを配下ごとコピーします。PasteNode で貼り付けます。",
           G::NonRoot, [](T_MacroCall& c) { MacroCopyNodes(c, false); });
    v.Proc("procedure CutNode;",
           "選択ノードを配下ごと切り取ります。PasteNode で移動先に貼り付けます。",
           G::NonRoot, [](T_MacroCall& c) { MacroCopyNodes(c, true); });
    v.Proc("procedure DeleteNode;",
           "選択ノードを配下ごと削除します。",
           G::NonRoot, MacroDeleteNode);
    v.Proc("procedure ExpandNode(Recurse: Integer);",
           "選択ノードを開きます。Recurse が 0 以外なら配下のノードもすべて開きます。",
           G::Notebook, [](T_MacroCall& c) { SetExpandedBelow(c, true); });
    v.StrFunc("function GetIconName(ImageIndex: Integer): String;",
              "アイコン番号 ImageIndex（0～7）のアイコン名（ファイル プロパティで付けた名前）を返します。ほかの番号は引数異常です。",
              G::Notebook, IconName);
    nodeInt("function GetNodeAttachCount(Index: Integer): Integer;", "ノード番号 Index のノードの添付ファイルの数を返します。",
            [](const T_TreeNode& n) { return static_cast<int64_t>(n.Attachments.size()); });
    v.StrFunc("function GetNodeAttachFile(Index: Integer; AttachIndex: Integer): String;",
              "ノード番号 Index のノードの AttachIndex 番目（先頭が 0）の添付ファイルの名前を返します。範囲外は引数異常です。",
              G::Notebook, AttachmentName);
    nodeInt("function GetNodeCheck(Index: Integer): Integer;", "ノード番号 Index のノードにチェックが付いていれば -1、なければ 0 を返します。",
            [](const T_TreeNode& n) { return MacroFlag(n.Mark & T_TreeNode::kMarkChecked); });
    // Registered directly and not through nodeInt, because the colour number also needs the call,
    // to reach the palette in the settings.
    v.IntFunc("function GetNodeColorNum(Index: Integer): Integer;",
              "ノード番号 Index のノードの文字色の番号（0～15）を返します。",
              G::Notebook,
              [](T_MacroCall& c) -> int64_t { return ColorNumberOf(c, *MacroNodeArg(c)); });
    nodeStr("function GetNodeDateComplete(Index: Integer): String;",
            "ノード番号 Index のノードの完了日（yyyy/mm/dd、ないときは空）を返します。",
            dateOf(R_NodeDate::kCompleted));
    nodeStr("function GetNodeDateCreate(Index: Integer): String;",
            "ノード番号 Index のノードの作成日（yyyy/mm/dd、ないときは空）を返します。",
            dateOf(R_NodeDate::kCreated));
    nodeStr("function GetNodeDateLimit(Index: Integer): String;",
            "ノード番号 Index のノードの期日（yyyy/mm/dd、ないときは空）を返します。",
            dateOf(R_NodeDate::kDue));
    nodeStr("function GetNodeDateUpdate(Index: Integer): String;",
            "ノード番号 Index のノードの更新日（yyyy/mm/dd、ないときは空）を返します。",
            dateOf(R_NodeDate::kUpdated));
    nodeStr("function GetNodeExt(Index: Integer): String;",
            "ノード番号 Index のノードのテキスト拡張子を返します。",
            [](const T_TreeNode& n) { return n.Ext; });
    nodeStr("function GetNodeHtml(Index: Integer): String;",
            "ノード番号 Index のノードの本文を HTML 文書に変換して返します。",
            [](const T_TreeNode& n) { return T_Rtf2Htm().Convert(n.Body.Text()); });
    nodeInt("function GetNodeImageIndex(Index: Integer): Integer;", "ノード番号 Index のノードのアイコン番号（0～9、番号のないアイコンでは -1）を返します。",
            [](const T_TreeNode& n) { return int64_t{MacroIconNumberOf(n.ImageIndex())}; });
    nodeInt("function GetNodeIndex(Index: Integer): Integer;",
            "ノード番号 Index のノードが兄弟の中で何番目か（先頭が 0）を返します。",
            [](const T_TreeNode& n) { return int64_t{n.Index()}; });
    nodeInt("function GetNodeLevel(Index: Integer): Integer;",
            "ノード番号 Index のノードの深さ（ルートが 0）を返します。",
            [](const T_TreeNode& n) { return int64_t{n.Level()}; });
    nodeInt("function GetNodeMark(Index: Integer): Integer;", "ノード番号 Index のノードにマークが付いていれば -1、なければ 0 を返します。",
            [](const T_TreeNode& n) { return MacroFlag(n.Mark & T_TreeNode::kMarkMarked); });
    v.StrFunc("function GetNodePath(Index: Integer; Delimiter: String): String;",
              "ノード番号 Index のノードの親たち（ルートを除く）の名前を Delimiter（1 文字、空なら \\）でつないで返します。ノード自身の名前は含みません。",
              G::Notebook, PathOf);
    nodeStr("function GetNodePlainText(Index: Integer): String;",
            "ノード番号 Index のノードの本文をプレーンテキストで返します。",
            PlainTextOf);
    nodeInt("function GetNodeProgress(Index: Integer): Integer;", "ノード番号 Index のノードの進捗率（0～90 の 10 刻み）を返します。",
            [](const T_TreeNode& n) { return int64_t{n.NodeDate.Progress}; });
    nodeInt("function GetNodeReadOnly(Index: Integer): Integer;",
            "ノード番号 Index のノードが編集禁止なら -1、そうでなければ 0 を返します。",
            [](const T_TreeNode& n) { return MacroFlag(n.ReadOnly); });
    nodeStr("function GetNodeRichText(Index: Integer): String;",
            "ノード番号 Index のノードの本文を保存されている形（リッチテキストなら RTF、プレーンテキストならそのまま）で返します。",
            [](const T_TreeNode& n) { return n.Body.Text(); });
    nodeStr("function GetNodeTitle(Index: Integer): String;",
            "ノード番号 Index のノードの名前を返します。",
            [](const T_TreeNode& n) { return n.Text(); });
    nodeInt("function GetNodeType(Index: Integer): Integer;",
            "ノード番号 Index のノードの種類（RichNode 1、PlainNode 2）を返します。",
            DocTypeNumber);
    v.IntFunc("function NextNodeMark(Cyclic: Integer): Integer;",
              "選択ノードより下にあるマーク付きのノードを選択し、見つかれば -1、なければ 0 を返します。Cyclic が 0 以外なら最後から先頭に戻って探します。",
              G::Notebook,
              [](T_MacroCall& c) { return FindMark(c, true); });
    v.Proc("procedure NodeMakeVisible;",
           "選択ノードが見えるように親ノードを開いてスクロールします。",
           G::Notebook, [](T_MacroCall& c) { MacroTree(c).MakeVisible(MacroSelected(c)); });
    v.Proc("procedure PasteNode(Position: Integer);",
           "CutNode で切り取ったノードを移し、なければ CopyNode でコピーしたノードを貼り付けます。Position は選択ノードに対する位置で、0 前、1 後、2 最初の子、3 最後の子です。ほかの値は引数異常です。",
           G::Writable, MacroPasteNodes);
    v.IntFunc("function PrevNodeMark(Cyclic: Integer): Integer;",
              "選択ノードより上にあるマーク付きのノードを選択し、見つかれば -1、なければ 0 を返します。Cyclic が 0 以外なら先頭から最後に戻って探します。",
              G::Notebook,
              [](T_MacroCall& c) { return FindMark(c, false); });
    v.IntFunc("function SelectNode(Vect: Integer): Integer;",
              "選択ノードから見た別のノードを選択します。Vect は 0 ルート、1 親、2 一つ上のノード、3 一つ下のノード（ツリーを上から数えた順）、4 前の兄弟、5 次の兄弟、6 最初の子、7 最後の子です。選択できたら -1、そのノードがなければ 0 を返します。0～7 以外の Vect は引数異常です。",
              G::Notebook, SelectRelative);
    v.Proc("procedure SetNodeCheck(Index: Integer; Value: Integer);",
           "ノード番号 Index のノードのチェックを、Value が 0 以外なら付け、0 なら外します。",
           G::Writable, [](T_MacroCall& c) {
        // The same two steps as writing NodeCheck, but on a node given by number and registered
        // with the Writable group.
        SetMarkBit(c, MacroNodeArg(c), T_TreeNode::kMarkChecked, c.Int64(1) != 0);
        MacroMarkModified(c);
    });
    v.Proc("procedure SetNodeColorNum(Index: Integer; Value: Integer);",
           "ノード番号 Index のノードの文字色を番号 Value（0～15）にします。",
           G::Writable,
           [](T_MacroCall& c) { SetColorNumber(c, MacroNodeArg(c), c.Int64(1)); });
    v.Proc("procedure SetNodeDateComplete(Index: Integer; Date: String);",
           "ノード番号 Index のノードの完了日を Date（例: 2008/01/31）にします。日付として読めなければ完了日を消します。",
           G::Writable,
           [](T_MacroCall& c) { SetDate(c, R_NodeDate::kCompleted); });
    v.Proc("procedure SetNodeDateCreate(Index: Integer; Date: String);",
           "ノード番号 Index のノードの作成日を Date（例: 2008/01/31）にします。日付として読めなければ何もしません。",
           G::Writable,
           [](T_MacroCall& c) { SetDate(c, R_NodeDate::kCreated); });
    v.Proc("procedure SetNodeDateLimit(Index: Integer; Date: String);",
           "ノード番号 Index のノードの期日を Date（例: 2008/01/31）にします。日付として読めなければ期日を消します。",
           G::Writable,
           [](T_MacroCall& c) { SetDate(c, R_NodeDate::kDue); });
    v.Proc("procedure SetNodeDateUpdate(Index: Integer; Date: String);",
           "ノード番号 Index のノードの更新日を Date（例: 2008/01/31）にします。日付として読めなければ何もしません。",
           G::Writable,
           [](T_MacroCall& c) { SetDate(c, R_NodeDate::kUpdated); });
    v.Proc("procedure SetNodeExt(Index: Integer; Value: String);",
           "ノード番号 Index のノードのテキスト拡張子を Value にします。",
           G::Writable,
           [](T_MacroCall& c) { MacroSetNodeExt(c, MacroNodeArg(c), c.Str(1)); });
    v.Proc("procedure SetNodeImageIndex(Index: Integer; Value: Integer);",
           "ノード番号 Index のノードのアイコンを番号 Value（0～9）のアイコンにします。ほかの値は引数異常です。",
           G::Writable, [](T_MacroCall& c) {
        T_TreeNode* node = MacroNodeArg(c);
        // No set start is added here, unlike when NodeImageIndex is written, so the node gets an
        // image from the first set, places 2 to 11, whatever set it had before.
        SetImage(c, node, IconArgument(c.Int64(1)));
    });
    v.Proc("procedure SetNodeMark(Index: Integer; Value: Integer);",
           "ノード番号 Index のノードのマークを、Value が 0 以外なら付け、0 なら外します。",
           G::Writable,
           [](T_MacroCall& c) { SetMarkBit(c, MacroNodeArg(c), T_TreeNode::kMarkMarked, c.Int64(1) != 0); });
    v.Proc("procedure SetNodePlainText(Index: Integer; Value: String);",
           "プレーンテキストのノード番号 Index のノードの本文を Value に置き換えます。リッチテキストのノードは変わりません。",
           G::Writable, SetPlainText);
    v.Proc("procedure SetNodeProgress(Index: Integer; Percent: Integer);",
           "ノード番号 Index のノードの進捗率を Percent にします（10 刻みに切り捨て、100 以上と負の数は 0）。",
           G::Writable, SetProgress);
    v.Proc("procedure SetNodeReadOnly(Index: Integer; Value: Integer);",
           "ノード番号 Index のノードを、Value が 0 以外なら編集禁止にし、0 なら解除します。",
           G::Writable,
           [](T_MacroCall& c) { SetReadOnlyFlag(c, MacroNodeArg(c), c.Int64(1) != 0); });
    v.Proc("procedure SetNodeTitle(Index: Integer; Value: String);",
           "ノード番号 Index のノードの名前を Value にします（末尾の空白は除かれます）。ルート（0）の名前は変わりません。",
           G::Writable,
           [](T_MacroCall& c) { SetTitle(c, MacroNodeArg(c), c.Str(1)); });
    v.Proc("procedure SortNode(Recurse: Integer);",
           "選択ノードの子ノードを名前の順に並べ替えます。Recurse が 0 以外なら配下のすべての階層を並べ替えます。",
           G::Writable, MacroSortNode);
}

} // namespace

// Connects the handlers above to the vocabulary. They have internal linkage, so other source files
// reach them only through the names registered here.
void RegisterMacroNodeFamily(T_MacroVocabulary& vocabulary)
{
    RegisterObjects(vocabulary);
    RegisterRoutines(vocabulary);
}

} // namespace orrelin
