/*
 * Fills a tree view with commands under their categories and once more under a last group that
 * holds them all, and takes single commands out or puts them back. AddGroups comes first: it sets
 * lists_ and fixed_, which Order and Reinsert use to find a command's place. The nodes carry an
 * R_CommandNode in Data, which links them to their action. An action can have two nodes, so Hide
 * and Reinsert deal with several at once.
 */
#include "dialogs/CommandTree.h"

#include "platform/vcl/Menus.h"
#include "platform/vcl/ui/Actions.h"
#include "platform/vcl/ui/TreeView.h"

#include <QPainter>
#include <QPixmap>

#include <algorithm>

namespace orrelin {

const R_CommandNode* CommandNodeOf(const vcl::TTreeNode* node)
{
    // The pointer form of any_cast gives null for empty or foreign data instead of throwing. The
    // result points into the node and is valid only while the node keeps that data.
    return node ? std::any_cast<R_CommandNode>(&node->Data) : nullptr;
}

vcl::TAction* CommandActionOf(const vcl::TTreeNode* node)
{
    const R_CommandNode* data = CommandNodeOf(node);
    return data ? data->action : nullptr;
}

QIcon SeparatorIcon(bool vertical)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    const auto line = [&painter, vertical](int at) {
        if (vertical)
            painter.drawLine(at, 1, at, 14);
        else
            painter.drawLine(1, at, 14, at);
    };
    painter.setPen(QColor(128, 128, 128));
    // Grey at 7 and white at 8 lie side by side and look like an engraved groove. The line runs
    // from 1 to 14, which leaves one pixel free at each end of the 16.
    line(7);
    painter.setPen(Qt::white);
    line(8);
    return QIcon(pixmap);
}

std::vector<vcl::TActionList*> OfferedLists(const vcl::TActionManager& manager, bool includeLinked)
{
    // The manager is itself an action list and comes first, so its commands sort before those of
    // the linked lists.
    std::vector<vcl::TActionList*> lists{const_cast<vcl::TActionManager*>(&manager)};
    if (includeLinked)
        lists.insert(lists.end(), manager.LinkedActionLists.begin(), manager.LinkedActionLists.end());
    return lists;
}

vcl::TTreeNode* T_CommandTree::AddEntry(vcl::TTreeNode* parent, const std::string& text, int image, R_CommandNode data)
{
    vcl::TTreeNode* node = view_.Items().AddChild(parent, text);
    node->SetImageIndex(image);
    // The same picture is used for the selected state; groups replace it afterwards with the open
    // one.
    node->SetSelectedIndex(image);
    node->Data = std::move(data);
    return node;
}

vcl::TTreeNode* T_CommandTree::AddAction(vcl::TTreeNode* group, vcl::TTreeNode* before, vcl::TAction* action)
{
    vcl::TTreeNodes& items = view_.Items();
    vcl::TTreeNode* node = before ? items.Insert(before, {}) : items.AddChild(group, {});
    // -1 means no picture and must not be shifted, or it would name a real one. With an offset of
    // 10, image 3 becomes 13 and -1 stays -1.
    const int image = action->ImageIndex() < 0 ? -1 : action->ImageIndex() + ImageOffset;
    node->SetText(vcl::StripHotkey(action->Caption()));
    node->SetImageIndex(image);
    node->SetSelectedIndex(image);
    node->Data = R_CommandNode{R_CommandNode::Command, action, {}};
    return node;
}

void T_CommandTree::AddGroups(std::vector<vcl::TActionList*> lists, const std::string& allCaption,
                              const std::function<bool(const vcl::TAction&)>& offered,
                              const std::function<bool(const vcl::TAction&)>& hidden)
{
    lists_ = std::move(lists);
    vcl::TTreeNodes& items = view_.Items();
    // Top-level nodes that are already there are not categories. With two of them the search for
    // categories starts at 2.
    fixed_ = items.TopCount();
    std::vector<vcl::TAction*> shown;
    for (const vcl::TActionList* list : lists_) {
        for (int i = 0; i < list->Count(); ++i) {
            vcl::TAction* action = list->Actions(i);
            if (!offered(*action))
                continue;
            vcl::TTreeNode* category = nullptr;
            if (!action->Category().empty()) {
                for (int t = fixed_; t < items.TopCount() && !category; ++t)
                    if (vcl::AnsiSameCaption(items.TopItem(t)->Text(), action->Category()))
                        category = items.TopItem(t);
                if (!category) {
                    // The category is created before the test for hidden commands, so it exists
                    // even when all its commands are hidden and Reinsert can find it later.
                    category = AddEntry(nullptr, vcl::StripHotkey(action->Category()), GroupImage, {});
                    category->SetSelectedIndex(GroupOpenImage);
                }
            }
            if (hidden(*action))
                continue;
            if (category)
                AddAction(category, nullptr, action);
            // Commands without a category are collected here too; the last group is the only place
            // where they appear.
            shown.push_back(action);
        }
    }
    // Must stay the last top-level node: Reinsert recognises this group by its position.
    vcl::TTreeNode* all = AddEntry(nullptr, allCaption, GroupImage, {});
    all->SetSelectedIndex(GroupOpenImage);
    for (vcl::TAction* action : shown)
        AddAction(all, nullptr, action);
}

bool T_CommandTree::Holds(const vcl::TAction* action) const
{
    for (const vcl::TTreeNode* node = view_.Items().GetFirstNode(); node; node = node->GetNext())
        if (node->Parent() && CommandActionOf(node) == action)
            return true;
    return false;
}

void T_CommandTree::Hide(const vcl::TAction* action)
{
    vcl::TTreeNodes& items = view_.Items();
    // The nodes are collected first, because deleting one during the walk would take away the node
    // that GetNext starts from.
    std::vector<vcl::TTreeNode*> gone;
    for (vcl::TTreeNode* node = items.GetFirstNode(); node; node = node->GetNext())
        if (node->Parent() && CommandActionOf(node) == action)
            gone.push_back(node);
    // Determined before the deletion, while the selected node can still be compared with the
    // collected ones.
    const bool selectionGoes = std::find(gone.begin(), gone.end(), view_.Selected()) != gone.end();
    for (vcl::TTreeNode* node : gone)
        node->Delete();
    if (selectionGoes)
        view_.SetSelected(items.GetFirstNode());
}

std::pair<int, int> T_CommandTree::Order(const vcl::TAction* action) const
{
    // Pairs compare by list first and by index second: {0, 2} comes before {1, 0}. An action from
    // none of the lists sorts behind all that are.
    for (size_t i = 0; i < lists_.size(); ++i)
        if (action->ActionList() == lists_[i])
            return {static_cast<int>(i), action->Index()};
    return {static_cast<int>(lists_.size()), 0};
}

void T_CommandTree::Reinsert(vcl::TAction* action)
{
    if (Holds(action))
        return;
    vcl::TTreeNodes& items = view_.Items();
    std::vector<vcl::TTreeNode*> groups;
    // The bound t + 1 leaves out the last group, even if its caption equals the category; it is
    // added separately below.
    if (!action->Category().empty())
        for (int t = fixed_; t + 1 < items.TopCount(); ++t)
            if (vcl::AnsiSameCaption(items.TopItem(t)->Text(), action->Category()))
                groups.push_back(items.TopItem(t));
    if (items.TopCount() > fixed_)
        groups.push_back(items.TopItem(items.TopCount() - 1));
    const std::pair<int, int> order = Order(action);
    const vcl::TTreeNode* selected = view_.Selected();
    vcl::TTreeNode* toSelect = nullptr;
    for (vcl::TTreeNode* group : groups) {
        vcl::TTreeNode* before = nullptr;
        for (int i = 0; i < group->Count() && !before; ++i) {
            const vcl::TAction* other = CommandActionOf(group->Item(i));
            // Looks for the first command that belongs after the new one. Among {0, 1} and {0, 4},
            // {0, 3} goes before the second; if none is found, `before` stays null and the node is
            // appended.
            if (other && Order(other) > order)
                before = group->Item(i);
        }
        const bool expanded = group->Expanded();
        vcl::TTreeNode* node = AddAction(group, before, action);
        // Puts back the state from before the insertion, so a closed group does not open by
        // itself.
        group->SetExpanded(expanded);
        // The new node is selected only in the group where the user already is; with the selection
        // elsewhere nothing moves.
        if (selected && (selected == group || selected->HasAsParent(group)))
            toSelect = node;
    }
    if (toSelect) {
        view_.MakeVisible(toSelect);
        view_.SetSelected(toSelect);
    }
}

} // namespace orrelin
