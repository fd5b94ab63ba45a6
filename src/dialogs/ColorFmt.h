#pragma once
// "定型色付け編集 for RichEdit": edits the rules of each colour format (keywords, brackets, line
// comments, web addresses and their fonts) on a working copy of the caller's list; the caller's
// list takes the copy only on OK. The name editor (TfrmColorFmtTitle) adds, deletes, renames
// and reorders the formats of the copy.

#include "dialogs/ModalForm.h"
#include "editors/ColorFmt.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class QWidget;

namespace orrelin {

class TfrmColorFmt : public T_ModalForm {
public:
    explicit TfrmColorFmt(QWidget* owner = nullptr);

    // Copies `list` (formats, Ids and NextId), shows the format at `index` and runs the dialog;
    // on OK the format on display is stored and `list` replaced by the copy. The modal result.
    int Execute(T_ColorFmtList& list, int index);

    // The format on display: -1 for none.
    int ShownIndex() const { return index_; }

    // Stores the format on display, then shows the one at `index` (-1: none).
    void cmbTitleChange();
    void spbTitleEditClick();
    void spbStrongSortClick();
    void spbBracketAddClick();
    void spbBracketEditClick();
    void spbBracketDelClick();
    // The font buttons: the font of the control that belongs to the button.
    void ChooseFont(T_Font& font, QWidget& control);
    // The format on display written back from the controls.
    void StoreFormat();

    QLabel* lblTitle;
    QComboBox* cmbTitle;
    QToolButton* spbTitleEdit;
    QWidget* pnlClient;
    QLabel* lblNone;
    QTabWidget* PageControl1;
    QPlainTextEdit* memoStrong;
    QToolButton* spbStrong;
    QToolButton* spbStrongSort;
    QCheckBox* chkStrongCase;
    QListWidget* lstBracket;
    QToolButton* spbBracketAdd;
    QToolButton* spbBracketEdit;
    QToolButton* spbBracketDel;
    QLabel* pnlBracketFont;
    QLineEdit* edtLineCmt1;
    QLineEdit* edtLineCmt2;
    QLabel* lblUrl;
    QToolButton* spbUrl;
    QToolButton* spbLineCmt1;
    QToolButton* spbLineCmt2;
    QPushButton* btnOk;
    QPushButton* btnCancel;

private:
    void ShowFormat(int index);
    void FillTitles();
    void FillBrackets();
    void UpdateBracketButtons();

    T_ColorFmtList work_;
    int index_ = -1;
    // The fonts and brackets of the format on display, as the controls show them.
    T_Font strongFont_;
    T_Font urlFont_;
    T_Font cmt1Font_;
    T_Font cmt2Font_;
    T_BracketList brackets_;
    bool filling_ = false;
};

} // namespace orrelin
