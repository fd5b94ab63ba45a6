#pragma once
// The node tree of one open notebook: the base tree view with the notebook's own nodes and their
// defaults, multi-selection with commands on the whole selection, the icon filter (a marker after
// collapsed nodes that counts the nodes below with a chosen icon), drawing of glyphs, markers and
// selection colours, copying of nodes with their attachments, and lookup by title or path.
//
// The rules themselves (lookup, the moves of a selection, the icon filter, the colours, copying)
// are free functions over nodes in storage/TreeViewExRules.h, so that they run without any window.

#include "myVCL/ui/TreeView.h"
#include "storage/TreeNode.h"
#include "storage/TreeViewExRules.h"

#include <QPixmap>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orrelin {

class T_TreeViewEx;

// A picture drawn right of a node's title; a null picture is no glyph.
struct T_NodeGlyph {
    QPixmap Picture;
    bool Transparent = true;
};

// The glyph drawn right of a title, or nullptr.
const QPixmap* ChooseNodeGlyph(bool readOnly, bool hasAttachments, const T_NodeGlyph& readOnlyGlyph,
                               const T_NodeGlyph& attachGlyph, const T_NodeGlyph& readOnlyAttachGlyph);

// A list of nodes taken from a tree's selection (the page's copy and cut buffers); it does not
// own them. The tree tells it of every node it deletes, so that the list never hands out a node
// that is gone; once its last node goes (or the tree itself) it belongs to no tree.
class T_TreeNodeList {
public:
    T_TreeNodeList() = default;
    ~T_TreeNodeList();
    T_TreeNodeList(const T_TreeNodeList&) = delete;
    T_TreeNodeList& operator=(const T_TreeNodeList&) = delete;

    // The current node when fewer than two nodes are selected, else every selected node in
    // sibling order; each one's cut look := `cut`.
    void AssignSelection(T_TreeViewEx& tree, bool cut);
    void Clear();
    int Count() const { return static_cast<int>(nodes_.size()); }
    T_TreeNode* GetItem(int index) const { return nodes_.at(static_cast<size_t>(index)); }
    const std::vector<T_TreeNode*>& Nodes() const { return nodes_; }
    T_TreeViewEx* TreeView() const { return tree_; }
    bool HasAncestorOf(const vcl::TTreeNode* node) const;
    bool AnyHasChildren() const;
    // Takes `node` out of the list (its cut look stays as it is); the last node gone, the list
    // belongs to no tree.
    void RemoveNode(const vcl::TTreeNode* node) { NodeDeleted(node); }
    // True when the list's nodes went with their tree (its notebook closed), until the list is
    // cleared or given nodes again.
    bool Lost() const { return lost_; }

private:
    friend class T_TreeViewEx;
    void NodeDeleted(const vcl::TTreeNode* node);

    std::vector<T_TreeNode*> nodes_;
    T_TreeViewEx* tree_ = nullptr;
    bool lost_ = false;
};

class T_TreeViewEx : public T_TreeView {
    Q_OBJECT

public:
    explicit T_TreeViewEx(QWidget* parent = nullptr);
    ~T_TreeViewEx() override;

    static T_TreeNode* AsNode(vcl::TTreeNode* node) { return static_cast<T_TreeNode*>(node); }

    // What new nodes get.
    const T_NewNodeDefaults& Defaults() const { return defaults_; }
    const std::string& DefaultExt() const { return defaults_.DefaultExt; }
    void SetDefaultExt(std::string ext) { defaults_.DefaultExt = std::move(ext); }
    int DefaultIcon() const { return defaults_.DefaultIcon; }
    void SetDefaultIcon(int icon) { defaults_.DefaultIcon = icon; }
    uint8_t DefaultDocType() const { return defaults_.DefaultDocType; }
    void SetDefaultDocType(uint8_t docType) { defaults_.DefaultDocType = docType; }

    bool IconCountMode = true;
    int IconFilter = -1;  // icon number 0-11, -1 off; RecountIconFilter after a change
    vcl::TColor InactiveSelectionColor = vcl::clBtnFace;
    bool NewTitleIsDateFormat = false;
    std::string NewTitle;  // title of new nodes, or their date/time format
    T_NodeGlyph ReadOnlyGlyph;
    T_NodeGlyph AttachGlyph;
    T_NodeGlyph ReadOnlyAttachGlyph;
    // The TreeForeColor setting: the colour that stands for window text in titles.
    vcl::TColor TreeForeColor = vcl::clWindowText;
    std::function<void(T_TreeViewEx*, T_TreeNode* source, T_TreeNode* copy)> OnCopyAttachments;
    std::function<void(T_TreeViewEx*, QObject* source, int x, int y, T_TreeNode* target, bool targetWasExpanded)>
        OnNodeDropped;

    int MultiSelectLock() const { return multiSelectLock_; }
    int UpdateCount() const { return updateCount_; }

    void BeginUpdate();
    void EndUpdate();
    T_TreeNode* GetSavedSelection() const;
    void RestoreNodeStates();
    T_TreeNode* ValidNode(const vcl::TTreeNode* node) const;
    static std::string CleanTitle(std::string_view text);
    void TitlesFromText(vcl::TTreeNode* node);
    void ToggleExpandAll(vcl::TTreeNode* node = nullptr);
    void PopupAtSelection();
    void SetNodeImage(T_TreeNode* node, int index);
    // The notebook reader tells of every matching node it adds.
    void IconMatchChanged(T_TreeNode* node);
    void RecountIconFilter();

    // On every selected node when two or more are selected, else on the current node.
    std::vector<T_TreeNode*> ActedNodes() const;
    void ToggleReadOnly(bool fireModified);
    void ToggleSelectionCheck();
    void ToggleNodeCheck(T_TreeNode* node);
    void SetSelectionFontColor(vcl::TColor color);

    T_TreeNode* CopyNode(T_TreeNode* target, T_TreeNode* source, bool withChildren, uint8_t mode, bool select);
    T_TreeNode* FindNode(std::string_view name, vcl::TTreeNode* start, bool byPath) const;
    // The selected nodes in sibling order.
    std::vector<vcl::TTreeNode*> SortedSelection() const;

    void ClearSelection(bool keepPrimary = false) override;
    void SelectNode(vcl::TTreeNode* node) override;
    void ExecuteCommand(uint8_t command, vcl::TTreeNode* node = nullptr) override;
    void Added(vcl::TTreeNode* node) override;
    bool CanCollapse(vcl::TTreeNode* node) override;
    void Change(vcl::TTreeNode* node) override;
    void DoContextPopup(QPoint pos, bool& handled) override;
    void DoEndDrag(QObject* target, int x, int y) override;
    void DragOver(QObject* source, int x, int y, vcl::TDragState state, bool& accept) override;
    void DragDrop(QObject* source, int x, int y) override;
    void CustomDrawItem(vcl::TTreeNode* node, vcl::TTreeItemDraw& draw) override;
    void Delete(vcl::TTreeNode* node) override;

private:
    friend class T_TreeNodeList;
    void AddNodeList(T_TreeNodeList* list);
    void RemoveNodeList(const T_TreeNodeList* list);

    void BeginMultiSelectLock();
    void EndMultiSelectLock();
    void MoveSelection(uint8_t command);
    void DeleteSelection();

    T_NewNodeDefaults defaults_;
    // The node lists taken from this tree that still hold nodes.
    std::vector<T_TreeNodeList*> nodeLists_;
    int multiSelectLock_ = 0;
    int updateCount_ = 0;
};

// Holds the tree's repainting back (BeginUpdate) for as long as it lives, exceptions included.
class T_TreeUpdate {
public:
    explicit T_TreeUpdate(T_TreeViewEx& tree) : tree_(tree) { tree_.BeginUpdate(); }
    ~T_TreeUpdate() { tree_.EndUpdate(); }
    T_TreeUpdate(const T_TreeUpdate&) = delete;
    T_TreeUpdate& operator=(const T_TreeUpdate&) = delete;

private:
    T_TreeViewEx& tree_;
};

// The tree's kind of new nodes set for as long as it lives, exceptions included.
class T_DefaultDocType {
public:
    T_DefaultDocType(T_TreeViewEx& tree, uint8_t docType) : tree_(tree), saved_(tree.DefaultDocType())
    {
        tree_.SetDefaultDocType(docType);
    }
    ~T_DefaultDocType() { tree_.SetDefaultDocType(saved_); }
    T_DefaultDocType(const T_DefaultDocType&) = delete;
    T_DefaultDocType& operator=(const T_DefaultDocType&) = delete;

private:
    T_TreeViewEx& tree_;
    uint8_t saved_;
};

// The node a command works on: the current node (the one the tree last moved to), or the
// selected one before the tree has moved.
inline T_TreeNode* CurrentOf(const T_TreeViewEx& tree)
{
    return T_TreeViewEx::AsNode(tree.CurrentNode() ? tree.CurrentNode() : tree.Selected());
}

} // namespace orrelin
