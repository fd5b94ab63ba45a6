#pragma once
// The base tree view of the notebook's node tree: a history of visited nodes, the current node
// that follows the selection, one cut node, moving nodes by dragging with an insert mark and
// automatic scrolling and expanding, an icon menu, clean-up of captions typed in place, two lock
// counters and sixteen numbered tree commands with an availability test for each. Node data is
// opaque here.

#include "platform/vcl/Classes.h"
#include "platform/vcl/ui/TreeView.h"

#include <any>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class QMenu;

namespace orrelin {

// The tree commands of ExecuteCommand and CanExecuteCommand.
enum TTreeCommand : uint8_t {
    eTREE_NEW = 0,        // new sibling right after the node
    eTREE_NEWCHILD = 1,   // new child of the node
    eTREE_COPY = 2,       // copy in the caption editor
    eTREE_CUT = 3,        // cut in the caption editor, else mark the node cut
    eTREE_DELETE = 4,     // Delete key in the caption editor, else delete the node
    eTREE_DOWN = 5,       // below the next sibling
    eTREE_LEVELUP = 6,    // next sibling of the parent
    eTREE_NEXT = 7,       // select the next node in tree order
    eTREE_PREV = 8,       // select the previous node in tree order
    eTREE_PASTE = 9,      // paste in the caption editor, else the cut node becomes the last child
    eTREE_LEVELDOWN = 10, // last child of the previous sibling
    eTREE_EDIT = 11,      // select and edit the caption
    eTREE_SELECTALL = 12, // select the whole caption in the editor
    eTREE_SORT = 13,      // sort the children by caption
    eTREE_SORTALL = 14,   // sort the whole subtree by caption
    eTREE_UP = 15,        // above the previous sibling
};

// A caption typed in place: CR LF pairs removed, TABs made blanks, trailing blanks and control
// characters trimmed.
std::string CleanCaption(std::string_view text);
// What the user is told when a node's title would become empty.
std::string EmptyTitleMessage();

// Where a drop at `y` on a row (top, height) goes: 0 before the node, 1 into it, 2 after it.
// Without the insert mark every drop goes before.
uint8_t DropPositionOf(int y, int rowTop, int rowHeight, bool useInsertMark);

class T_TreeView : public vcl::TTreeView {
    Q_OBJECT

public:
    static constexpr int kMaxHistory = 9;

    explicit T_TreeView(QWidget* parent = nullptr);
    ~T_TreeView() override;

    // Visited nodes, oldest first: each entry is the node's caption with the node as its object
    // (vcl::TTreeNode*). Duplicates() == dupAccept keeps entries with equal captions.
    vcl::TStringList& History() { return history_; }
    const vcl::TStringList& History() const { return history_; }
    int HistoryIndex() const { return historyIndex_; }
    vcl::TTreeNode* HistoryNode(int index) const;

    vcl::TTreeNode* CurrentNode() const { return currentNode_; }
    vcl::TTreeNode* CutNode() const { return cutNode_; }
    int ChangeLockCount() const { return changeLockCount_; }
    int SavedChangeDelay() const { return savedChangeDelay_; }
    int HistoryLockCount() const { return historyLockCount_; }
    uint8_t DropPosition() const { return dropPosition_; }
    vcl::TTimer& ExpandTimer() { return expandTimer_; }
    const vcl::TTimer& ExpandTimer() const { return expandTimer_; }
    const vcl::TTimer& ScrollTimer() const { return scrollTimer_; }
    int ScrollTag() const { return scrollTag_; }  // -1 scroll up, 1 down

    bool AddChildLast = false;  // new children go after the existing ones
    QMenu* IconMenu = nullptr;  // its actions carry image indexes as data
    bool UseInsertMark = false;
    bool EditNewNode = true;
    std::string NewNodeCaption;  // "(新規)"
    bool OwnsNodeData = false;   // a deleted node's Data is released
    std::function<void(T_TreeView*)> OnModified;

    virtual bool GetReadOnly() const { return ReadOnly(); }
    virtual void GoHistory(int index);
    virtual void SetCutNode(vcl::TTreeNode* node);
    void SetReadOnly(bool value) override;
    // Makes the node current and selects it at once (no change delay).
    virtual void SelectNode(vcl::TTreeNode* node);
    virtual void DoModified();
    virtual void UpdateDragScroll(int x, int y, vcl::TTreeNode* node);
    // Empties the tree and the history; with a caption, one expanded, selected top-level node.
    virtual void ResetRoot(const std::string& caption, std::any data = {});
    // Empties the tree and the history, and takes the nodes of `nodes` (read elsewhere) in their
    // place. Nothing is selected: the caller shows the node it wants, and the first node is not
    // shown on the way.
    void TakeRoot(vcl::TTreeNodes& nodes);
    // Keeps the node's expanded state.
    virtual void MoveNode(vcl::TTreeNode* node, vcl::TTreeNode* target, vcl::TNodeAttachMode mode);
    virtual void ExecuteCommand(uint8_t command, vcl::TTreeNode* node = nullptr);
    virtual bool IsNodeValid(const vcl::TTreeNode* node) const;
    virtual bool CanExecuteCommand(uint8_t command);

    void BeginHistoryLock();
    void EndHistoryLock();
    void BeginChangeLock();
    void EndChangeLock();
    // Scrolls the node (nullptr: the selected one) into view when it lies wholly outside the
    // client area, or, with `whole`, when it starts left of it.
    void MakeNodeVisible(bool whole, vcl::TTreeNode* node = nullptr);

    // Timer ticks.
    void ExpandTimerTimer();
    void ScrollTimerTimer();

    // The library's notices.
    void Change(vcl::TTreeNode* node) override;
    bool CanCollapse(vcl::TTreeNode* node) override;
    bool CanEdit(vcl::TTreeNode* node) override;
    void Expand(vcl::TTreeNode* node) override;
    void Collapse(vcl::TTreeNode* node) override;
    void Edit(vcl::TTreeNode* node, const std::optional<std::string>& text) override;
    void Delete(vcl::TTreeNode* node) override;
    void KeyPress(char& key) override;
    void DoContextPopup(QPoint pos, bool& handled) override;
    void DoStartDrag() override;
    void DragOver(QObject* source, int x, int y, vcl::TDragState state, bool& accept) override;
    void DragDrop(QObject* source, int x, int y) override;
    void DoEndDrag(QObject* target, int x, int y) override;
    bool UseDragImage() const override { return !UseInsertMark; }

    // Scoped locks; each releases what it took also when an exception passes.
    class ChangeLock {
    public:
        explicit ChangeLock(T_TreeView& tree) : tree_(tree) { tree_.BeginChangeLock(); }
        ~ChangeLock() { tree_.EndChangeLock(); }
        ChangeLock(const ChangeLock&) = delete;
        ChangeLock& operator=(const ChangeLock&) = delete;

    private:
        T_TreeView& tree_;
    };
    class HistoryLock {
    public:
        explicit HistoryLock(T_TreeView& tree) : tree_(tree) { tree_.BeginHistoryLock(); }
        ~HistoryLock() { tree_.EndHistoryLock(); }
        HistoryLock(const HistoryLock&) = delete;
        HistoryLock& operator=(const HistoryLock&) = delete;

    private:
        T_TreeView& tree_;
    };

protected:
    // The node's caption would lie wholly outside the client area (or, with `whole`, start left
    // of it); a node under a collapsed ancestor counts as outside.
    bool CaptionOutside(vcl::TTreeNode* node, bool whole) const;
    // Focuses the tree, selects the new node, shows it, and opens its caption editor when
    // EditNewNode.
    void ShowNewNode(vcl::TTreeNode* node);
    bool CanPasteOn(const vcl::TTreeNode* node) const;

private:
    void RecordHistory(vcl::TTreeNode* node);
    void ForgetHistoryOf(const vcl::TTreeNode* node);
    bool MoveCommand(uint8_t command, vcl::TTreeNode* node);

    vcl::TStringList history_;
    int historyIndex_ = -1;
    vcl::TTreeNode* cutNode_ = nullptr;
    int changeLockCount_ = 0;
    int savedChangeDelay_ = 0;
    vcl::TTimer expandTimer_{1000};
    vcl::TTimer scrollTimer_{100};
    int scrollTag_ = 0;
    vcl::TTreeNode* currentNode_ = nullptr;
    int historyLockCount_ = 0;
    uint8_t dropPosition_ = 0;
};

} // namespace orrelin
