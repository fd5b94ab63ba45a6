#pragma once
// "外部ツール": the list of external tools. The dialog works on a copy of the list, made and
// copied back through a "ToolCmd" section of an in-memory settings file, so that what it hands
// back is exactly what the settings would keep. Tools are added and edited in TfrmToolCmdEdit.

#include "dialogs/ModalForm.h"
#include "myVCL/ToolCmd.h"

class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace orrelin {

class TfrmToolCmd : public T_ModalForm {
public:
    explicit TfrmToolCmd(QWidget* owner = nullptr);

    // The modal result; on OK the working list is copied back into `tools`.
    int Execute(T_ToolCmdList& tools);

    void Prepare() override;
    const T_ToolCmdList& Tools() const { return tools_; }

    // The images a row shows: the state image (1 listed in the main menu, 0 not) and the image
    // (2 listed in the popup menu, 0 not); -1 both for a separator.
    int RowStateImage(int row) const;
    int RowImage(int row) const;

    QTreeWidget* lvwTools;
    QToolBar* tbrTools;
    QAction* acEditAdd;
    QAction* acEditEdit;
    QAction* acEditDelete;
    QAction* acMoveUp;
    QAction* acMoveDown;
    QPushButton* btnOk;
    QPushButton* btnCancel;

    // The editor the add and edit commands open; tests reach it through the prompter.
    void AddTool();
    void EditTool();
    void DeleteTool();
    void MoveTool(int delta);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowRow(int row);
    void FillRows(int selected);
    void UpdateActions();
    int SelectedRow() const;
    void SelectRow(int row);

    T_ToolCmdList tools_;
};

// Copies `from` into `to` through a "ToolCmd" section of an in-memory settings file.
void CopyToolCmds(const T_ToolCmdList& from, T_ToolCmdList& to);

} // namespace orrelin
