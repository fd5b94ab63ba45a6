#pragma once
// "お気に入りの追加": adds a document (the current notebook, usually) to a folder of the
// favourites. The dialog works on a copy of the favourites; the caller's tree changes only when
// the dialog ends with OK.

#include "dialogs/ModalForm.h"
#include "myVCL/Favo.h"

#include <string>

class QLabel;
class QLineEdit;

namespace vcl {
class TTreeNode;
class TTreeView;
} // namespace vcl

namespace orrelin {

class TfrmFavoAdd : public T_ModalForm {
public:
    explicit TfrmFavoAdd(QWidget* owner = nullptr);
    ~TfrmFavoAdd() override;

    // Shows the dialog for a document titled `title` (editable) naming `fileName`; the modal
    // result. `tree` takes the copy back only on OK.
    int Execute(T_FavoTree& tree, const std::string& title, const std::string& fileName);

    void Prepare() override;

    QLabel* lblTitle;
    QLineEdit* edtTitle;
    QLabel* lblTree;
    vcl::TTreeView* tvwTree;
    QPushButton* btnFolder;
    QPushButton* btnOk;
    QPushButton* btnCancel;

private:
    T_FavoNode* SelectedFolder() const;
    void btnFolderClick();
    void btnOkClick();

    T_FavoTree tree_;
    std::string fileName_;
    bool changed_ = false;
};

} // namespace orrelin
