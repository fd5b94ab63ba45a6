#pragma once
// The file-type association dialog "関連付け設定": the extensions the user has dealt with, each
// ticked while it is associated with this program. OK takes away the associations of extensions
// removed or unticked, writes those of the ticked ones and tells the desktop.

#include "dialogs/ModalForm.h"

#include <string>
#include <vector>

class QGroupBox;
class QListWidget;
class QPushButton;

namespace win {
class TFileAssociation;
}

namespace orrelin {

class TfrmRelation : public T_ModalForm {
public:
    // `association` outlives the dialog.
    explicit TfrmRelation(win::TFileAssociation& association, QWidget* mainForm = nullptr);

    // `extensions`: comma text. On OK the associations are updated and `out` is the dialog's list
    // as comma text; otherwise `out` is `extensions` unchanged. The modal result.
    int Execute(const std::string& extensions, std::string& out);

    QGroupBox* grpExt;
    QListWidget* ListBox1;
    QPushButton* btnAdd;
    QPushButton* btnDel;
    QPushButton* btnClear;
    QPushButton* btnOk;
    QPushButton* btnCancel;

private:
    void Fill(const std::vector<std::string>& extensions);
    void btnAddClick();
    void btnDelClick();
    void btnClearClick();
    void UpdateButtons();
    int IndexOf(const std::string& ext) const;
    void Apply(const std::vector<std::string>& before);
    std::string ListText() const;

    win::TFileAssociation& association_;
};

} // namespace orrelin
