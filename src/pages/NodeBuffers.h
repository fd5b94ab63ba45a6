#pragma once
// The node copy and cut buffers shared by every open notebook (T_NodeBuffers): Edit copy and cut
// in a tree fill them, Edit paste puts their nodes into any open notebook, the same or another.
// A copy makes new nodes; a cut moves nodes inside one tree or, across notebooks, copies them
// and deletes the originals. The buffers stay valid while nodes and trees go: the trees tell
// them of every node they delete, and a closed notebook's buffer is dropped at the next paste.
//
// The buffers reach the open notebooks through T_NodeBufferPages, which the file-tab control
// implements. The attachment move command, which takes attachments of the shown node to a node
// shown in another node tab of any open notebook, lives here too: it needs the same view of the
// open notebooks and the same way of carrying attachment bytes from one notebook to another.

#include "storage/ui/TreeViewEx.h"

#include <functional>
#include <vector>

namespace orrelin {

class TfraPage;
class TfrmAttachMove;
class TfrmPastePos;

// What the buffers need of the file-tab control.
class T_NodeBufferPages {
public:
    virtual ~T_NodeBufferPages() = default;

    // Every open notebook, in tab order.
    virtual std::vector<TfraPage*> OpenPages() const = 0;
    // The notebook of the active tab; nullptr without one.
    virtual TfraPage* ActivePage() const = 0;
    // The open notebook whose node tree `tree` is; nullptr when it is closed (or none is given).
    virtual TfraPage* PageOfTree(const T_TreeViewEx* tree) const;
    // Makes `page`'s tab the active one.
    virtual void ActivatePage(TfraPage& page) = 0;

    // The find engine forgets the node a search started from (nullptr) or its current node when
    // that is `node` or lies below it. Unbound: there is no find engine to tell.
    std::function<void(T_TreeNode* node)> ForgetFindNode;
};

class T_NodeBuffers {
public:
    // `pastePos` is the program's paste-position dialog: its choices count even while it is not
    // shown; `attachMove` is its attachment move dialog. All outlive the buffers.
    T_NodeBuffers(T_NodeBufferPages& pages, TfrmPastePos& pastePos, TfrmAttachMove& attachMove);
    ~T_NodeBuffers();
    T_NodeBuffers(const T_NodeBuffers&) = delete;
    T_NodeBuffers& operator=(const T_NodeBuffers&) = delete;

    // Binds the page's node-deletion, tree-escape and attachment-copy notices to the buffers.
    void BindPage(TfraPage& page);

    // Edit copy and cut in `page`'s tree: both buffers are emptied first, then one takes the
    // tree's current node or its selected nodes in sibling order; cut nodes look cut.
    void CopyNodes(TfraPage& page);
    void CutNodes(TfraPage& page);

    // Empties both buffers; nodes still in an open tree lose their cut look.
    void ClearBuffers();
    // nullptr: cancels a pending copy or cut and tells the find engine to forget its start node.
    // Otherwise `node` and the nodes below it leave both buffers (losing their cut look) and the
    // find engine forgets its current node when it is one of them.
    void ForgetNode(T_TreeNode* node);

    // Edit paste in a tree onto `target`: asks for the position (the paste dialog with
    // eSYS_CONFIRM_PASTEPOS, else a yes/no question and the first or last child by
    // eSYS_PASTENODE_PREV), then pastes the cut buffer when it holds nodes, else the copy buffer.
    // Nodes that went with their notebook are not pasted: the user is told why.
    void PasteNodes(T_TreeNode* target);
    // Position: kPasteBefore .. kPasteLastChild (dialogs/NodeChoices.h). `select` selects the
    // pasted nodes also when the paste dialog's select box is off. A target missing or not in an
    // open notebook, or whose tree is editing a title, raises vcl::Exception ("Assertion
    // failure"). An empty buffer (its notebook closed meanwhile) pastes nothing.
    void PasteCopiedNodes(T_TreeNode* target, int position, bool select);
    void PasteCutNodes(T_TreeNode* target, int position, bool select);

    int GetCopiedCount() const { return copied_.Count(); }
    int GetCutCount() const { return cut_.Count(); }
    // True while the nodes last copied or cut went with their notebook, which was closed: Edit
    // paste then says why it pastes nothing, once.
    bool NodesLost() const { return copied_.Lost() || cut_.Lost(); }

    // Gives `copy` (a node just made in an open notebook's tree) the attachments of `source` (a
    // node of an open notebook, the same or another): their bytes go into work files of the
    // copy's notebook, which is marked modified. Write failures raise vcl::Exception; the
    // attachments carried until then stay with the copy.
    void CopyAttachmentsAcross(T_TreeNode* source, T_TreeNode* copy);
    // The attachment move command: the move dialog chooses a node shown in a node tab of any
    // open notebook, and the selected attachments of the active notebook's active node tab are
    // copied there or moved (copied, then deleted here). A question then offers to switch to the
    // receiving node tab. Nothing happens without an active notebook showing a node.
    void MoveAttachments();

private:
    void NodeDeleted(T_TreeNode* node);
    void Forget(T_TreeNode* node, bool deleting);
    void AttachmentsCopied(TfraPage& target, T_TreeNode* source, T_TreeNode* copy);
    TfraPage* PageOfNode(const T_TreeNode* node) const;
    TfraPage& TargetPage(T_TreeNode* target) const;
    void MoveWithinTree(TfraPage& page, T_TreeNode* target, int position, bool select);
    void MoveAcrossTrees(TfraPage& source, TfraPage& page, T_TreeNode* target, int position, bool select);
    // Copies the nodes of `buffer` to `target` as the position says; the copies in buffer order.
    std::vector<T_TreeNode*> CopyNodesTo(T_TreeViewEx& tree, const std::vector<T_TreeNode*>& nodes,
                                         T_TreeNode* target, int position, bool withChildren, bool selectEach);

    T_NodeBufferPages& pages_;
    TfrmPastePos& pastePos_;
    TfrmAttachMove& attachMove_;
    T_TreeNodeList copied_;
    T_TreeNodeList cut_;
};

} // namespace orrelin
