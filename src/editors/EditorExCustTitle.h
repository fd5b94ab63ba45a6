#pragma once
// The definition list dialog "定義名編集": adds, copies, renames, deletes and reorders the editor
// definitions of the list it is given (the settings dialog's working copy). The standard
// definition (item 0) keeps its name and its place.
//
// The dialog and its name prompt are shown through the prompter (vcl::RunModal), so a test fills
// them and presses their buttons.

#include "platform/vcl/Prompter.h"

#include <QDialog>

#include <string>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace orrelin {

class T_PropList;

// The one-line prompt for a definition name: the window caption, "新しい定義名：" and an edit.
class T_DefinitionNamePrompt : public QDialog, public vcl::TModalDialog {
public:
    T_DefinitionNamePrompt(const std::string& caption, const std::string& name, QWidget* parent = nullptr);

    int ShowModal() override;
    std::string Caption() const override;
    // The edit's text (code page 932).
    std::string Name() const;

    QLabel* lblPrompt;
    QLineEdit* edtName;
    QPushButton* btnOk;
    QPushButton* btnCancel;
};

class TfrmEditorExCustTitle : public QDialog, public vcl::TModalDialog {
public:
    explicit TfrmEditorExCustTitle(QWidget* parent = nullptr);

    // Lists the titles of `list`, selects `index` and shows the dialog: vcl::mrOk when anything
    // changed, else vcl::mrCancel, whichever way it was closed.
    int Execute(T_PropList& list, int index);

    int ShowModal() override;
    std::string Caption() const override;

    // Enables the buttons by the selected line.
    void lstTitleClick();
    void btnAddCopyClick(bool copy);
    void btnRenameClick();
    void btnDeleteClick();
    void btnUpClick();
    void btnDownClick();

    bool Changed() const noexcept { return changed_; }

    QListWidget* lstTitle;
    QPushButton* btnAdd;
    QPushButton* btnCopy;
    QPushButton* btnRename;
    QPushButton* btnDelete;
    QPushButton* btnUp;
    QPushButton* btnDown;
    QPushButton* btnClose;

private:
    void MoveSelected(int by);

    T_PropList* list_ = nullptr;
    bool changed_ = false;
};

} // namespace orrelin
