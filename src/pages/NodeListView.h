#pragma once
// The node list of a page: the nodes of the tree shown as rows of a list view, kept in step with
// the tree's selected node. Each row carries its node as data.
//
// So far the list knows one mode, the siblings of the tree's node (mode 0); the other modes, the
// task columns and the column layout grow here.

#include "myVCL/ui/ListView.h"

#include <array>
#include <string>
#include <vector>

namespace vcl {
class TTreeNode;
}

namespace orrelin {

class T_TreeNode;
class T_TreeViewEx;

class T_NodeListView : public T_ListView {
    Q_OBJECT

public:
    enum : int { kModeSiblings = 0 };

    explicit T_NodeListView(QWidget* parent = nullptr);
    ~T_NodeListView() override;

    T_TreeViewEx* TreeView() const noexcept { return tree_; }
    void SetTreeView(T_TreeViewEx* tree) { tree_ = tree; }
    int Mode() const noexcept { return mode_; }

    // Names of the eight choosable icons, as the icon column shows them.
    std::array<std::string, 8> IconNames;

    // Shows `node` among its siblings (rebuilding the rows when its parent differs from the one
    // shown) and selects its row without raising the row-selection notice; nullptr empties the
    // list.
    void SyncToNode(T_TreeNode* node);
    // The row of `node` leaves the list; a node not shown is ignored.
    void RemoveNode(const T_TreeNode* node);
    // The node of a row, nullptr outside the rows.
    T_TreeNode* NodeAt(int index) const;
    // The node of the focused row when it is selected too, else nullptr.
    T_TreeNode* SelectedNode() const;
    int IndexOfNode(const T_TreeNode* node) const;
    // Redraws every row / one row (the nodes' titles or icons changed).
    void RefreshRows();
    void RefreshRow(int index);

    // A character key typed in the list (Enter as '\r', Backspace as '\b'); the handler may clear
    // it to 0 to consume it.
    std::function<void(T_NodeListView*, char& key)> OnKeyPress;

    void Clear() override;
    bool OwnerDataFetch(vcl::TListItem& item) const override;
    int OwnerDataFind(int start, const std::string& caption, const void* data, bool byData) const override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Rebuild(vcl::TTreeNode* parent, T_TreeNode* any);

    T_TreeViewEx* tree_ = nullptr;
    int mode_ = kModeSiblings;
    std::vector<T_TreeNode*> nodes_;
    const vcl::TTreeNode* parent_ = nullptr;  // whose children are shown
    bool showingTopLevel_ = false;            // the top-level nodes are shown (parent_ nullptr)
};

} // namespace orrelin
