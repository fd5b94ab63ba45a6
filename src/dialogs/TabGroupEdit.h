#pragma once
// "タブグループ編集": one tab group against the files open now. The left list holds the group's
// files (the ticked one is the tab activated after opening; at most one is ticked), the right
// list the other open files. The dialog works on copies and copies the group back on OK.

#include "dialogs/ModalForm.h"
#include "myVCL/TabGroup.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QStatusBar;
class QToolButton;

namespace orrelin {

class TfrmTabGroupEdit : public T_ModalForm {
public:
    explicit TfrmTabGroupEdit(QWidget* owner = nullptr);

    int Execute(T_TabGroup& group, const T_TabGroup& openFiles);

    void Prepare() override;

    QLineEdit* edtTitle;
    QListWidget* lstGroup1;
    // What the tick boxes of lstGroup1 choose, under it.
    QLabel* lblTicked;
    QListWidget* lstGroup2;
    QToolButton* spbAdd;
    QToolButton* spbDelete;
    QToolButton* spbUp;
    QToolButton* spbDown;
    QCheckBox* chkReadOnly;
    QCheckBox* chkReadFile;
    QPushButton* btnOk;
    QPushButton* btnCancel;
    QStatusBar* sbrStatus;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Fills both lists from the copies and selects those rows (clamped).
    void FillLists(int row1, int row2);
    // What a tick box of the group's files chooses, as its label reads.
    static QString TickedMeaning();
    void Refresh();
    void ItemTicked(int row);
    void spbAddClick();
    void spbDeleteClick();
    void Exchange(int delta);
    void btnOkClick();
    T_TabItem* SelectedItem() const;

    T_TabGroup group_;
    T_TabGroup others_;
    int checked_ = -1;  // the ticked row of the group's files
    QListWidget* focusedList_ = nullptr;
    bool filling_ = false;
};

} // namespace orrelin
