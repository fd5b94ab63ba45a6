/*
 * Works out from tree nodes and lists of notebooks what the paste, split, join and attachment move
 * dialogs may offer. Each function takes its input by value or const reference and returns a plain
 * result, so the rules can be tried without showing a dialog. The join candidates are pointers
 * into the caller's tree and own nothing.
 */
#include "dialogs/NodeChoices.h"

#include "platform/win/Codepage932.h"

#include <algorithm>
#include <functional>

namespace orrelin {

using namespace win::literals;

// Bit 7 is dropped before the limit applies: 0x82 gives 2, while 0x05 is cut down to 3.
int PastePositionItem(uint8_t value) { return std::min<int>(value & 0x7F, kPasteLastChild); }

bool CanSplitAt(int selStart, int textLength) { return selStart < textLength; }

R_SplitChoices SplitChoices(const T_TreeNode& node)
{
    R_SplitChoices choices;
    if (node.Level() == 0) {
        choices.BrotherEnabled = false;
        choices.Child = true;
    }
    return choices;
}

R_ConcatCandidates ConcatCandidates(const T_TreeNode& node)
{
    R_ConcatCandidates c;
    if (node.Level() > 0)
        c.Brother = static_cast<T_TreeNode*>(node.GetNextSibling());
    c.Child = static_cast<T_TreeNode*>(node.GetFirstChild());
    if (!c.Brother && !c.Child) {
        c.Error = "結合可能なノードが存在しません。"_sj;
        return c;
    }
    struct Rule {
        std::function<bool(const T_TreeNode&)> unfit;
        std::string error;
    };
    std::vector<Rule> rules = {
        {[](const T_TreeNode& n) { return n.ReadOnly; }, "編集可能なノードが存在しません。"_sj},
        {[](const T_TreeNode& n) { return n.HasChildren(); }, "子ノードを持つノードは結合できません。"_sj},
    };
    // Plain text takes no rich text; a rich-text node takes plain text as it is.
    if (node.DocType == T_TreeNode::kDocTxt)
        rules.push_back({[&node](const T_TreeNode& n) { return n.DocType != node.DocType; },
                         "このノードにリッチテキストは結合できません。"_sj});
    // The rule that removes the last candidate supplies the message. With a read-only sibling and
    // an editable child that has children, the first rule drops the sibling, the second drops the
    // child, and the user reads the second message.
    for (const Rule& rule : rules) {
        if (c.Brother && rule.unfit(*c.Brother))
            c.Brother = nullptr;
        if (c.Child && rule.unfit(*c.Child))
            c.Child = nullptr;
        if (!c.Brother && !c.Child) {
            c.Error = rule.error;
            break;
        }
    }
    return c;
}

bool AttachMoveTreeHidden(const T_AttachMoveFiles& files) { return files.size() == 1 && files[0].Tabs.size() == 1; }

R_AttachMoveButtons AttachMoveButtons(const T_AttachMoveFiles& files, const std::optional<R_AttachMovePick>& selected,
                                      const T_TreeNode* sourceNode, bool moveAllowed)
{
    R_AttachMoveButtons buttons;
    if (AttachMoveTreeHidden(files) || !selected)
        return buttons;
    if (selected->File < 0 || selected->File >= static_cast<int>(files.size()))
        return buttons;
    const R_AttachMoveFile& file = files[static_cast<size_t>(selected->File)];
    if (selected->Tab < 0 || selected->Tab >= static_cast<int>(file.Tabs.size()))
        return buttons;
    // The source is recognised by node pointer, so the tabs must refer to the same node objects as
    // sourceNode.
    if (file.ReadOnly || file.Tabs[static_cast<size_t>(selected->Tab)].Node == sourceNode)
        return buttons;
    buttons.Copy = true;
    buttons.Move = moveAllowed;
    return buttons;
}

} // namespace orrelin
