#pragma once
// The find dialog (TfrmSearch) and the replace dialog (TfrmReplace) of the notebook's find and
// replace engine. They only show and collect values: the engine loads them from the settings
// records before showing them and stores their values back afterwards.

#include "dialogs/ModalForm.h"
#include "myVCL/Types.h"

#include <functional>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace orrelin {

// Makes an editable box of search history offer its entries in a list and never change what
// the user typed: no inline completion, and a typed text that differs from an entry only in
// case stays as typed.
void OfferHistoryOnly(QComboBox& combo);

// The check boxes of the four search options and the fuzzy settings button, shared by both
// dialogs.
struct T_FindOptionBoxes {
    QCheckBox* chkCase = nullptr;
    QCheckBox* chkWord = nullptr;
    QCheckBox* chkRexp = nullptr;
    QCheckBox* chkFuzzy = nullptr;
    QPushButton* btnFuzzy = nullptr;

    void Set(TFindOptions options);
    // The four bits from the check marks; a disabled Word box still gives its mark.
    TFindOptions Get() const;
    // Word only without regex and fuzzy; the fuzzy button only with fuzzy.
    void Update();
};

class TfrmSearch : public T_ModalForm {
public:
    explicit TfrmSearch(QWidget* owner, const QWidget* centreOver = nullptr);

    void SetData(const R_FindData& data);
    // Fills `data`, which the caller passes cleared: options, scope, list flag and history.
    void GetData(R_FindData& data) const;
    void SetFindText(const std::string& text);
    std::string GetFindText() const;
    void Prepare() override;
    void UpdateControls();

    // The fuzzy settings button; unbound it does nothing.
    std::function<void(QWidget* owner)> OnFuzzySettings;

    QLabel* Label1;
    QComboBox* cmbFindStr;
    T_FindOptionBoxes boxes;
    QRadioButton* rdoTarget[4];  // node names, current node, all nodes, under the node
    QPushButton* btnCancel;
    QPushButton* btnPrev;
    QPushButton* btnNext;
    QPushButton* btnList;

private:
    int TargetIndex() const;
    bool list_ = false;
};

class TfrmReplace : public T_ModalForm {
public:
    explicit TfrmReplace(QWidget* owner, const QWidget* centreOver = nullptr);

    // 0 find text, 1 replace text (shown, no item selected); 2 find history, 3 replace history
    // (comma text, item 0 selected).
    void SetText(int index, const std::string& text);
    std::string GetText(int index) const;
    void SetOptions(TFindOptions options);
    // The four box bits, eFIND_TREE and eFIND_CHILD after the under-the-node button, and
    // eFIND_SKIPTITLE always.
    TFindOptions GetOptions() const;
    void SetOptionsEx(TReplaceOptions options);
    TReplaceOptions GetOptionsEx() const;
    // 1: the selection-only box (checked and enabled with true; unchecked and disabled with
    // false), the under-the-node button enabled exactly without it.
    void SetFlag(int index, bool value);
    bool GetFlag(int index) const;
    void Prepare() override;
    void UpdateControls();

    std::function<void(QWidget* owner)> OnFuzzySettings;

    QLabel* Label1;
    QLabel* Label2;
    QComboBox* cmbFindStr;
    QComboBox* cmbReplaceStr;
    T_FindOptionBoxes boxes;
    QCheckBox* chkConfirm;
    QCheckBox* chkSelectArea;
    QPushButton* btnCancel;
    QPushButton* btnPrev;
    QPushButton* btnNext;
    QPushButton* btnAll;
    QPushButton* btnRecurse;
};

// The per-node confirmation of a replace-all under a node.
class TfrmMsgDlgReplace : public T_ModalForm {
public:
    explicit TfrmMsgDlgReplace(QWidget* owner);
    void Prepare() override;

protected:
    // Y and N answer as Alt+Y and Alt+N do.
    void keyPressEvent(QKeyEvent* event) override;

public:
    QLabel* lblText;
    QCheckBox* chkYesToAll;
    QPushButton* btnYes;
    QPushButton* btnNo;
    QPushButton* btnCancel;
};

} // namespace orrelin
