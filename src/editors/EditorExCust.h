#pragma once
// The editor settings dialog "エディタ環境設定": the user picks an editor definition by name, sets
// its file kind, file masks and help file, and edits its properties on pages chosen from a tree.
// The dialog edits a working copy of the list it is given and hands that copy to OnApply (on
// "適用(&A)", and on OK when something changed since the last apply); the caller copies it into the
// live list. Cancel applies nothing more.
//
// The dialog, the definition list dialog behind "編集..." and the questions it asks go through the
// prompter (vcl::RunModal, message dialogs), so a test fills them and presses their buttons.

#include "editors/EditorExData.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Prompter.h"

#include <QComboBox>
#include <QDialog>
#include <QGroupBox>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QTableWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace orrelin {

class T_CustBrackets;
class T_CustColors;
class T_CustReserve;

// A group of radio buttons with one chosen item, as the class library's radio group.
class T_RadioGroup : public QGroupBox {
public:
    T_RadioGroup(const std::string& caption, const std::vector<std::string>& items, QWidget* parent);
    int ItemIndex() const;
    void SetItemIndex(int index);
    QAbstractButton* Button(int index) const;
    std::function<void()> OnClick;

private:
    QButtonGroup* group_;
};

// A drop-down list of the named colours; a colour without a name is listed by its value.
class T_ColorBox : public QComboBox {
public:
    explicit T_ColorBox(QWidget* parent);
    vcl::TColor Selected() const;
    void SetSelected(vcl::TColor color);
    std::function<void()> OnChange;
};

class TfrmEditorExCust : public QDialog, public vcl::TModalDialog {
public:
    explicit TfrmEditorExCust(QWidget* parent = nullptr);
    ~TfrmEditorExCust() override;

    // Copies `list`, shows the definition at `index` (the standard one when there is none) and the
    // page shown when the dialog last closed, and runs the dialog: its modal result.
    int Execute(const T_PropList& list, int index);
    // The controls into the shown definition, then OnApply, and "適用(&A)" disabled.
    void Apply();
    // Writes the controls into the shown definition and shows the definition at `index`.
    void SelectDefinition(int index);
    T_PropList& WorkingList() noexcept { return *list_; }
    int CurrentIndex() const noexcept { return current_; }

    int ShowModal() override;
    std::string Caption() const override;

    // Shows the file-mask group for every definition but the standard one.
    bool ShowFileMask = true;
    // Shows the help-file field and its "..." button.
    bool ShowHelpFile = false;
    std::function<void(TfrmEditorExCust& sender)> OnApply;

    // The common change handler of the controls.
    void ctrlChange(QObject* sender);
    void btnTitleClick();
    void btnFileMaskClick(bool add);

    QTreeWidget* tvwTree;
    QStackedWidget* pgcPages;
    QComboBox* cmbTitle;
    QPushButton* btnTitle;
    QPushButton* btnOk;
    QPushButton* btnCancel;
    QPushButton* btnApply;

    // ファイル種別
    T_RadioGroup* rdgKind;
    QGroupBox* grpFileMask;
    QComboBox* cmbFileMask;
    QPushButton* btnMaskAdd;
    QPushButton* btnMaskDelete;
    QLabel* pnlFileMask;
    QLabel* lblHelpFile;
    QLineEdit* edtHelpFile;
    QToolButton* spbHelpFile;
    // 基本
    QCheckBox* chkAutoIndent;
    QCheckBox* chkTabIndent;
    QCheckBox* chkPrevSpaceIndent;
    QCheckBox* chkBackSpaceUnIndent;
    QCheckBox* chkFreeCaret;
    QCheckBox* chkNextLine;
    QCheckBox* chkRowSelect;
    QCheckBox* chkSelMove;
    QCheckBox* chkSoftTab;
    QCheckBox* chkHitSelect;
    // 表示
    QSpinBox* spnMarginLeft;
    QSpinBox* spnMarginTop;
    QSpinBox* spnMarginLine;
    QSpinBox* spnMarginCharacter;
    T_RadioGroup* rdgTabCount;
    QCheckBox* chkScrollHorz;
    QCheckBox* chkScrollVert;
    T_RadioGroup* rdgCaretStyle;
    // フォント
    QListWidget* lstFont;
    QComboBox* cmbFontSize;
    QLabel* pnlFontSample;
    // カラー
    QListWidget* lstColors;
    T_ColorBox* cmbColorFore;
    T_ColorBox* cmbColorBack;
    QLabel* lblColorBack;
    QPushButton* btnUnifyBack;
    QGroupBox* grpColorStyle;
    QCheckBox* chkColorBold;
    QCheckBox* chkColorItalic;
    QCheckBox* chkColorUnderline;
    QLabel* pnlColorSample;
    // ルーラ
    T_ColorBox* cmbRulerFore;
    T_ColorBox* cmbRulerBack;
    T_ColorBox* cmbRulerMark;
    T_RadioGroup* rdgGauge;
    QCheckBox* chkRulerVisible;
    // 行番号
    T_ColorBox* cmbLeftbarFore;
    T_ColorBox* cmbLeftbarBack;
    QCheckBox* chkNumberRow;
    QCheckBox* chkLeftbarVisible;
    // 特殊文字
    QCheckBox* chkMarkRet;
    QCheckBox* chkMarkTab;
    QCheckBox* chkMarkEof;
    QCheckBox* chkMarkUnderline;
    QCheckBox* chkMarkWrap;
    QCheckBox* chkMarkSpace;
    QCheckBox* chkMarkDBSpace;
    // 折り返し
    QCheckBox* chkWordWrap;
    QLabel* lblWrapByte;
    QSpinBox* spnWrapByte;
    QCheckBox* chkWordBreak;
    QCheckBox* chkWrapLine;
    QCheckBox* chkAutoWrap;
    // 禁則処理
    QCheckBox* chkFollowPunctuation;
    QCheckBox* chkFollowRetMark;
    QCheckBox* chkLeading;
    QLineEdit* edtFollowStr;
    QLineEdit* edtLeadStr;
    QLineEdit* edtPunctuationStr;
    // 強調表示
    QCheckBox* chkReserveCase;
    QPlainTextEdit* memReserve;
    QPushButton* btnReserveSort;
    // コメント・文字列
    QTableWidget* grdBrackets;
    T_ColorBox* cmbBracketFore;
    T_ColorBox* cmbBracketBack;
    QCheckBox* chkBracketBold;
    QCheckBox* chkBracketItalic;
    QCheckBox* chkBracketUnderline;
    QWidget* pnlQuote;
    QLineEdit* edtQuotation;
    QLineEdit* edtCommenter;

private:
    class LoadingScope;

    QWidget* MakePage(const std::string& caption);
    void BuildPages();
    void BindChanges();
    T_PropItem& Shown();
    void LoadControls();
    void SaveControls();
    void ShowPage(const QString& caption);
    void FillTitles(int32_t selectId);

    // Creates the binders of the colour page, the bracket grid and the reserved words.
    void BindBinders();
    // The shown definition's colours and marks into the colour page's list.
    void ShowColorElements();
    void RefreshFontSample();
    void EnableDependents();

    std::unique_ptr<T_PropList> list_;
    int current_ = -1;
    int loading_ = 0;
    std::unique_ptr<T_CustColors> custColors_;
    std::unique_ptr<T_CustBrackets> custBrackets_;
    std::unique_ptr<T_CustReserve> custReserve_;
    std::vector<QCheckBox*> checkBoxes_;
};

// Opens the editor settings dialog over `definitions` as the file-tab control does: the
// drag-and-drop box disabled and captioned `selMoveCaption`, the help-file field shown, and each
// apply handing the working list to `apply`.
void EditPlainTextFormats(const T_PropList& definitions, int index, const std::string& selMoveCaption,
                          const std::function<void(const T_PropList& edited)>& apply, QWidget* parent = nullptr);

} // namespace orrelin
