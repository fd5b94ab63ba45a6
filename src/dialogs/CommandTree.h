#pragma once
// The tree of commands the customisation dialogs offer: a few fixed entries, one group per
// action category and a group of all commands, each command node carrying its action. With the
// "hide what is placed" option a command leaves every group when it is placed and comes back,
// in the order of its action list, when its last placement goes.

#include <QIcon>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace vcl {
class TAction;
class TActionList;
class TActionManager;
class TTreeNode;
class TTreeView;
} // namespace vcl

namespace orrelin {

// What a node of a customisation tree stands for. A command whose action is gone keeps its name.
struct R_CommandNode {
    enum Kind { Separator, Submenu, Command, Group } kind = Group;
    vcl::TAction* action = nullptr;
    std::string name;
};

const R_CommandNode* CommandNodeOf(const vcl::TTreeNode* node);
vcl::TAction* CommandActionOf(const vcl::TTreeNode* node);

// The picture of a separator entry: a grooved line across (or, `vertical`, down) 16 pixels.
QIcon SeparatorIcon(bool vertical);

// The manager's actions, then (when included) those of its linked lists, in order.
std::vector<vcl::TActionList*> OfferedLists(const vcl::TActionManager& manager, bool includeLinked);

class T_CommandTree {
public:
    explicit T_CommandTree(vcl::TTreeView& view) : view_(view) {}

    // Images of the groups, and what a command's image index is shifted by in the view's images.
    int GroupImage = -1;
    int GroupOpenImage = -1;
    int ImageOffset = 0;

    // A node below `parent` (top level for nullptr) showing `image` selected or not.
    vcl::TTreeNode* AddEntry(vcl::TTreeNode* parent, const std::string& text, int image, R_CommandNode data);
    // After the fixed entries already in the tree: a group per category of the offered actions
    // (matched ignoring hot keys, made on first need; actions without a category are in the
    // all-group only), each with the actions not hidden, then the all-group `allCaption`.
    void AddGroups(std::vector<vcl::TActionList*> lists, const std::string& allCaption,
                   const std::function<bool(const vcl::TAction&)>& offered,
                   const std::function<bool(const vcl::TAction&)>& hidden);
    bool Holds(const vcl::TAction* action) const;
    // Takes every node of the action out; the first entry is selected when the selection went.
    void Hide(const vcl::TAction* action);
    // Puts the action back under its category and the all-group, each before the first sibling
    // that comes later in the action lists; the copy in the group holding the selection is
    // selected.
    void Reinsert(vcl::TAction* action);

private:
    vcl::TTreeNode* AddAction(vcl::TTreeNode* group, vcl::TTreeNode* before, vcl::TAction* action);
    std::pair<int, int> Order(const vcl::TAction* action) const;

    vcl::TTreeView& view_;
    std::vector<vcl::TActionList*> lists_;
    int fixed_ = 0;  // top-level entries before the groups
};

} // namespace orrelin
