#pragma once
// "タブグループ管理": the list of tab groups. The dialog works on a copy of the list and copies it
// back on OK. A new group is a copy of the files open now; "編集(&E)..." edits a group against
// them (TfrmTabGroupEdit).

#include "dialogs/ModalForm.h"
#include "myVCL/TabGroup.h"

class QListWidget;
class QToolButton;

namespace orrelin {

class TfrmTabGroup : public T_ModalForm {
public:
    explicit TfrmTabGroup(QWidget* owner = nullptr);

    // `openFiles` (the files open now, in tab order) must be given.
    int Execute(T_TabGroupList& list, const T_TabGroup* openFiles);

    void Prepare() override;
    const T_TabGroupList& Groups() const { return list_; }

    QListWidget* ListBox1;
    QToolButton* spbUp;
    QToolButton* spbDown;
    QPushButton* btnAdd;
    QPushButton* btnUpdate;
    QPushButton* btnDelete;
    QPushButton* btnOk;
    QPushButton* btnCancel;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillList(int selected);
    void UpdateButtons();
    void btnAddClick();
    void btnUpdateClick();
    void btnDeleteClick();
    void MoveSelected(int delta);

    T_TabGroupList list_;
    const T_TabGroup* openFiles_ = nullptr;
};

} // namespace orrelin
