#pragma once
// "お気に入りの整理": organises the whole favourites tree in a tree view of its own (folders and
// documents; a document's node carries its file name). Nodes are moved with the arrow buttons or
// by dragging, renamed in place or through "お気に入りの編集", sorted and deleted. The caller's
// tree is rebuilt from the view only when something changed; then the result is OK however the
// dialog was closed.

#include "dialogs/ModalForm.h"
#include "platform/vcl/Timer.h"
#include "platform/vcl/ui/Controls.h"

#include <string>

class QAction;
class QLabel;
class QToolButton;

namespace vcl {
class TTreeNode;
class TTreeView;
} // namespace vcl

namespace orrelin {

class T_FavoTree;

class TfrmFavoEdit : public T_ModalForm {
public:
    explicit TfrmFavoEdit(QWidget* owner = nullptr);
    ~TfrmFavoEdit() override;

    int Execute(T_FavoTree& tree);

    void Prepare() override;
    void reject() override;

    bool Changed() const { return changed_; }
    // A document's node (it carries a file name) rather than a folder's or the root's.
    static bool IsDocument(const vcl::TTreeNode* node);
    // The file name a document's node carries (trimmed); empty for a folder.
    static std::string NodeFileName(const vcl::TTreeNode* node);

    vcl::TTreeView* tvwTree;
    QToolButton* spbUp;
    QToolButton* spbDown;
    QAction* acCancel;
    QAction* acCreate;
    QAction* acDelete;
    QAction* acEdit;
    QAction* acSort;
    QPushButton* btnCancel;
    QPushButton* btnCreate;
    QPushButton* btnDelete;
    QPushButton* btnEdit;
    QPushButton* btnSort;
    QLabel* pnlFileName;
    vcl::TTimer tmrExpand;

private:
    class TreeView;
    friend class TreeView;

    void UpdateActions();
    void ShowFileName();
    void MarkChanged();
    void acCreateExecute();
    void acDeleteExecute();
    void acEditExecute();
    void acSortExecute();
    void spbUpClick();
    void spbDownClick();
    // Where spbDown takes the last child of a folder: before the node shown after it and its
    // subtree; nullptr when none follows.
    static vcl::TTreeNode* NodeAfter(const vcl::TTreeNode* node);
    bool CanMoveDown(const vcl::TTreeNode* node) const;

    // The drag protocol of the tree.
    void TreeDragOver(QObject* source, int x, int y, vcl::TDragState state, bool& accept);
    void TreeDragDrop(QObject* source, int x, int y);
    void TreeEndDrag();
    vcl::TTreeNode* DropTargetAt(QObject* source, int x, int y) const;

    bool changed_ = false;
    vcl::TTreeNode* hover_ = nullptr;  // the node the expand timer runs for
};

} // namespace orrelin
