#pragma once
// The node search dialog (TfrmFindPageEx, "ページ検索"): up to four criteria at once (words, icon
// and marks, a date, progress), each on a page of its own that is switched on or off by a click on
// its tab while it is the active one. On OK the caller runs Search over the page's node list.

#include "automation/NodeSearch.h"
#include "dialogs/ModalForm.h"
#include "myVCL/Types.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QListWidget;
class QRadioButton;
class QSpinBox;
class QTabWidget;

namespace vcl {
class TCustomImageList;
}

namespace orrelin {

class TfrmFindPageEx : public T_ModalForm {
public:
    explicit TfrmFindPageEx(QWidget* owner);

    void SetData(const R_FindPageData& data);
    void GetData(R_FindPageData& data) const;
    // The eight icon names of the notebook, for items 0 to 7 of the icon list; with `images`
    // (the notebook's node icons) items 0 to 7 show icons 2 to 8 and 11, the check item image 1
    // and the mark item image 0.
    void SetIcons(const std::vector<std::string>& names, const vcl::TCustomImageList* images = nullptr);
    bool IsPageOn(int index) const { return pageOn_.at(static_cast<size_t>(index)); }
    void SetPageOn(int index, bool on);
    void Prepare() override;
    // OK with the words as the only criterion and no word in the box says so and keeps the
    // dialog open.
    void done(int result) override;
    void UpdateControls();
    // The criteria as the controls hold them.
    R_NodeCriteria Criteria() const;
    TNodeScope Scope() const;
    // Runs the criteria over the scope (see SearchNodes); false when Esc stopped it.
    bool Search(std::vector<R_NodeMatch>& nodes, T_TreeNode* firstNode, T_TreeNode* selected,
                const T_EscapeProbe& escape = {}, const T_NodeSearchProgress& progress = {});

    QTabWidget* pages;
    QRadioButton* rdoScope[3];  // from the root, under the node, narrow down
    QComboBox* cmbFindStr;
    QRadioButton* rdoAnd;
    QRadioButton* rdoOr;
    QCheckBox* chkNot;
    QCheckBox* chkCase;
    QCheckBox* chkWord;
    QCheckBox* chkRegexp;
    QCheckBox* chkFuzzy;
    QPushButton* btnFuzzy;
    QListWidget* lvwIcon;
    QRadioButton* rdoDateTarget[4];
    QRadioButton* rdoDateUnset;
    QRadioButton* rdoDateSet;
    QDateEdit* dtpDateSet;
    QCheckBox* chkDateBefore;
    QCheckBox* chkDateAfter;
    QCheckBox* chkDateRange;
    QSpinBox* udDateRange;
    QCheckBox* chkProgressPer0;
    QCheckBox* chkProgressPer10;
    QCheckBox* chkProgressPer60;
    QCheckBox* chkProgressPer100;
    QCheckBox* chkProgressLimit;
    QCheckBox* chkProgressComplete;
    QPushButton* btnFind;
    QPushButton* btnCancel;

    std::function<void(QWidget* owner)> OnFuzzySettings;

    // Bits of R_FindPageData::ProgressPers: 0 the 0% box, 10 the 10-50% box, 11 and 12 the others.
    enum : int { kPer0Bit = 0, kPer10Bit = 10, kPer60Bit = 11, kPer100Bit = 12 };

private:
    int DateTarget() const;
    // The words are the only criterion switched on and the box holds no word.
    bool WordsMissing() const;
    std::array<bool, 4> pageOn_{true, false, false, false};
};

} // namespace orrelin
