#pragma once
// The letter conversion settings dialog: which conversion the edit command applies to the
// selection (full/half width, upper/lower case, or tabs/blanks) and its options. The file-tab
// control makes one on first use and keeps it; the options record is the caller's.

#include "dialogs/ModalForm.h"
#include "myVCL/LetterConvText.h"

class QCheckBox;
class QGroupBox;
class QRadioButton;
class QTabWidget;

namespace orrelin {

class TfrmLetterConv : public T_ModalForm {
public:
    // Centred over its owner's window (the main window) each time it shows.
    explicit TfrmLetterConv(QWidget* owner = nullptr);

    // Shows the dialog preset from `options`; without the tab page when `noTabs` (a rich-text
    // node), a stored tab mode then opening on the width page. The record takes the controls
    // back whatever the answer, so a cancelled dialog keeps the user's choices. Answers the
    // modal result.
    int Execute(TLetterConvOptions& options, bool noTabs);

    // The record as the controls show it.
    TLetterConvOptions GetOptions() const;
    void SetOptions(const TLetterConvOptions& options);
    // The execute button: on the width page at least one width kind, on the case page at least
    // one case kind; the tab page always.
    void UpdateExecButton();

    enum : int { kPageZenHan = 0, kPageLrgSml = 1, kPageTabSpc = 2 };

    QTabWidget* PageControl;
    QGroupBox* grpZenHan;
    QRadioButton* rdoHan2Zen;  // 半→全角
    QRadioButton* rdoZen2Han;  // 全→半角
    QCheckBox* chkFigure;
    QCheckBox* chkAlpha;
    QCheckBox* chkSymbol;
    QCheckBox* chkSpace;
    QCheckBox* chkKana;
    QCheckBox* chkPeriod;
    QGroupBox* grpLrgSml;
    QRadioButton* rdoSml2Lrg;  // 小→大文字
    QRadioButton* rdoLrg2Sml;  // 大→小文字
    QCheckBox* chkHan;
    QCheckBox* chkZen;
    // The tab page; out of the page control while the dialog runs for a rich-text node.
    QWidget* tabTabSpc;
    QGroupBox* grpTabSpc;
    QRadioButton* rdoSpc2Tab;  // 空白→TAB
    QRadioButton* rdoTab2Spc;  // TAB→空白
    QPushButton* btnExec;
    QPushButton* btnClose;
};

} // namespace orrelin
