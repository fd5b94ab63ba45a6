#pragma once
// The rich export dialog: pick a named format, edit it level by level (number style, title
// template, indents, fonts), keep the formats in their ".rxf" file, and write the tree or the
// subtree under the selected node as one RTF file in front of the progress dialog. The names
// dialog adds, copies, renames, deletes and moves the formats.

#include "platform/vcl/Prompter.h"
#include "storage/RichExport.h"
#include "storage/TreeNode.h"

#include <QDialog>

#include <functional>
#include <string>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QSpinBox;
class QTabBar;
class QToolButton;

namespace richedit {
class TRichEdit;
}

namespace orrelin {

class TfrmExportProgress;

class TfrmRichExport : public QDialog, public vcl::TModalDialog {
public:
    explicit TfrmRichExport(QWidget* owner = nullptr);

    // Loads the formats from `formatFile` (raises "ファイル内容が異常です。" for a file of another
    // kind, before anything is shown), shows the first and runs the dialog: its modal result.
    int Execute(const std::string& formatFile, T_TreeNode* startNode);

    // The file written last, or proposed (code page 932).
    std::string OutputFileName;
    // The notebook's file (code page 932; empty for an untitled one): with no file written yet,
    // the save dialog proposes a name after it, or after the start node when only its subtree goes.
    std::string NoteFileName;
    // The progress dialog the export runs in; without one the dialog makes its own.
    std::function<TfrmExportProgress&()> ProgressDialog;
    // Told the file (code page 932) once the output is written whole; the dialog stays open.
    std::function<void(const std::string& fileName)> OnWritten;

    int ShowModal() override;
    std::string Caption() const override;
    void reject() override;

    // What is shown, written back into the formats.
    void StoreItem();
    void StoreFormat();
    // Writes the shown format's output of the tree (or of the start node's subtree) into
    // OutputFileName: false when cancelled.
    bool ExportTree(TfrmExportProgress& progress);

    T_RichFormatList Formats;
    T_RichFormat* CurrentFormat = nullptr;
    T_FormatItem* CurrentItem = nullptr;
    R_FontInfo FormatFont;
    T_TreeNode* StartNode = nullptr;

    QComboBox* cmbFormatName;
    QPushButton* btnFormatName;
    QTabBar* tbsPage;
    QComboBox* cmbFormatNum;
    QSpinBox* edtTitleIndent;
    QSpinBox* edtTextIndent;
    richedit::TRichEdit* richEdit;
    QPushButton* btnFont;
    QToolButton* spbParam;
    QMenu* pmnParam;
    QCheckBox* chkNewPage;
    QCheckBox* chkNoRoot;
    QGroupBox* gruUserDef;
    QLineEdit* edtUserDefYes;
    QLineEdit* edtUserDefNo;
    QLabel* lblDefaultFont;
    QPushButton* btnDefaultFont;
    QPushButton* btnSave;
    QPushButton* btnCancel;
    QCheckBox* chkCurrentNode;
    QPushButton* btnApply;

private:
    void ShowFormat(T_RichFormat& format);
    void ShowItem(T_FormatItem& item);
    void ShowDefaultFont();
    void RefillNames(int formatId);
    void ctrlChange();
    void tbsPageChange(int index);
    void cmbFormatNameChange(int index);
    void btnFormatNameClick();
    void btnDefaultFontClick();
    void btnFontClick();
    void pmnParamsClick(const QString& caption);
    bool btnApplyClick();
    void btnCancelClick();
    void btnSaveClick();
    std::string ChooseOutputFile();
    void ToggleEffect(uint32_t effect);

    int updateCount_ = 0;
    int shownTab_ = 0;
    TfrmExportProgress* ownProgress_ = nullptr;
};

class TfrmRichExportTitle : public QDialog, public vcl::TModalDialog {
public:
    explicit TfrmRichExportTitle(QWidget* owner = nullptr);

    // Edits a copy of `list` with `index` selected: OK only when the user confirmed and changed
    // something; `list` then holds the copy.
    int Execute(T_RichFormatList& list, int index);

    int ShowModal() override;
    std::string Caption() const override;

    QListWidget* lstTitle;
    QPushButton* btnOk;
    QPushButton* btnCancel;
    QPushButton* btnAdd;
    QPushButton* btnCopy;
    QPushButton* btnRename;
    QPushButton* btnDelete;
    QToolButton* spbMoveUp;
    QToolButton* spbMoveDown;

    const T_RichFormatList& Working() const noexcept { return working_; }

private:
    void UpdateButtons();
    // The name typed in the input prompt, trimmed; empty when cancelled or blank.
    std::string AskName(const std::string& caption, const std::string& start);
    void Append(std::unique_ptr<T_RichFormat> format, const std::string& name);
    void btnAddClick();
    void btnCopyClick();
    void btnRenameClick();
    void btnDeleteClick();
    void spbMovesClick(int step);

    T_RichFormatList working_;
    bool changed_ = false;
};

} // namespace orrelin
