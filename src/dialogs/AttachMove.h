#pragma once
// The attachment move dialog: the node, among the nodes open in node tabs of all open
// notebooks, that receives the selected attachments of the shown node, and whether they are
// moved (OK) or copied (Yes). The caller describes the open notebooks (T_AttachMoveFiles) and
// does the moving.

#include "dialogs/ModalForm.h"
#include "dialogs/NodeChoices.h"
#include "platform/vcl/ImgList.h"

#include <optional>

class QLabel;

namespace vcl {
class TTreeView;
}

namespace orrelin {

class TfrmAttachMove : public T_ModalForm {
public:
    // Centred over `mainForm` each time it shows.
    explicit TfrmAttachMove(QWidget* mainForm = nullptr);
    ~TfrmAttachMove() override;

    // Shows the notebooks of `files` with their node tabs; the attachments come from
    // `sourceNode` of notebook `sourceFileIndex`. Unless cancelled, `destFileIndex` and
    // `destNode` name the node chosen. The modal result: vcl::mrOk move, vcl::mrYes copy,
    // vcl::mrCancel.
    int Execute(const T_AttachMoveFiles& files, int sourceFileIndex, T_TreeNode*& destNode, int& destFileIndex,
                T_TreeNode* sourceNode);

    // Updates the buttons; the tree stays as Execute built it.
    void Prepare() override;
    bool MoveAllowed() const { return moveAllowed_; }
    // The selected item as notebook and node tab; none when nothing is selected.
    std::optional<R_AttachMovePick> SelectedPick() const;

    QLabel* pnlHint;  // "移動元/先ノードを同時に開いて下さい", shown while the tree is hidden
    vcl::TTreeView* TreeView1;
    QWidget* pnlBottom;
    QPushButton* btnMove;
    QPushButton* btnCopy;
    QPushButton* btnClose;

    // Images of the tree: a notebook, a read-only notebook, a node tab, a node tab of a read-only
    // notebook.
    enum : int { kImageFile = 0, kImageReadOnlyFile = 1, kImageTab = 2, kImageReadOnlyTab = 3 };

private:
    void BuildTree();
    void UpdateButtons();

    vcl::TCustomImageList images_;
    T_AttachMoveFiles files_;
    T_TreeNode* sourceNode_ = nullptr;
    bool moveAllowed_ = false;
};

} // namespace orrelin
