#pragma once
// "設定名編集": adds, deletes, renames and reorders the colour formats of the list it is given,
// and exchanges single formats with other users as ".qfm" files (the XML declaration line and
// one "colorfmt" element).

#include "dialogs/ModalForm.h"

#include <memory>
#include <string>

class QListWidget;
class QPushButton;
class QToolButton;

namespace orrelin {

class T_ColorFmt;
class T_ColorFmtList;

class TfrmColorFmtTitle : public T_ModalForm {
public:
    explicit TfrmColorFmtTitle(QWidget* owner = nullptr);

    // Works directly on `list`, `index` selected: vcl::mrOk when anything changed, else
    // vcl::mrCancel.
    int Execute(T_ColorFmtList& list, int index);

    void UpdateButtons();
    void btnAddClick();
    void btnDelClick();
    void btnRenameClick();
    void spbUpClick();
    void spbDownClick();
    void spbLoadClick();
    void spbSaveClick();
    // Appends the format of the ".qfm" file and selects it; raises vcl::Exception for a file
    // whose document element is not "colorfmt" (and for XML errors). A format that cannot be
    // read is not added.
    void LoadFormatFile(const std::string& fileName);
    // Writes the selected format as a ".qfm" file (atomically).
    void SaveFormatFile(const std::string& fileName);

    QListWidget* ListBox1;
    QToolButton* spbUp;
    QToolButton* spbDown;
    QToolButton* spbLoad;
    QToolButton* spbSave;
    QPushButton* btnAdd;
    QPushButton* btnDel;
    QPushButton* btnRename;
    QPushButton* btnClose;

private:
    void MoveSelected(int by);
    void AppendAndSelect(std::unique_ptr<T_ColorFmt> format);

    T_ColorFmtList* list_ = nullptr;
    bool modified_ = false;
};

} // namespace orrelin
