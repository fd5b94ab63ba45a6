#pragma once
// "外部ツール編集": the values of one external tool (title, program, argument line, working
// folder, work file) and its ten options. OK stays disabled while the title is empty or "-".

#include "dialogs/ModalForm.h"
#include "myVCL/ToolCmd.h"

#include <array>
#include <string>

class QCheckBox;
class QLineEdit;
class QMenu;
class QToolButton;

namespace orrelin {

class TfrmToolCmdEdit : public T_ModalForm {
public:
    explicit TfrmToolCmdEdit(QWidget* owner = nullptr);

    // Index 1 title, 2 program, 3 argument line, 4 working folder, 5 work file; any other index
    // does nothing or gives an empty text.
    void SetText(int index, const std::string& text);
    std::string GetText(int index) const;
    void SetOptions(TCmdOptions options);
    TCmdOptions GetOptions() const;

    void Prepare() override;

    QLineEdit* edtTitle;
    QLineEdit* edtExec;
    QLineEdit* edtParam;
    QLineEdit* edtWork;
    QLineEdit* edtWorkFile;
    QToolButton* btnExec;
    QToolButton* btnParam;
    QToolButton* btnWork;
    QToolButton* btnWorkFile;
    // The option boxes in bit order.
    std::array<QCheckBox*, 10> chkOptions{};
    QMenu* pmnParam;
    QPushButton* btnOk;
    QPushButton* btnCancel;

private:
    QLineEdit* Edit(int index) const;
    void UpdateOk();
    void ChooseProgram();
    void ChooseFolder();
    void ChooseWorkFile();
    void InsertParam(const QString& code);
};

// The values of a tool into the editor and back.
void ToolToEditor(const T_ToolCmd& tool, TfrmToolCmdEdit& editor);
void EditorToTool(const TfrmToolCmdEdit& editor, T_ToolCmd& tool);

} // namespace orrelin
