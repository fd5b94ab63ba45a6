#pragma once
// The options dialog "オプション設定": one place for most of the settings store — the option
// members, plain settings of section Main and a few others, and the tree and rich-editor view
// settings the file-tab control keeps. A tree of page names at the left chooses the page shown at
// the right. LoadControls fills every control from the settings, SaveControls writes them back
// (on OK only); OptionControls.cpp holds that map, this file the dialog's structure and its
// interactive controls.

#include "dialogs/ModalForm.h"
#include "myVCL/Types.h"
#include "storage/OptionNames.h"

#include <QIcon>

#include <array>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace vcl {
class TUpDown;
}

namespace orrelin {

class T_ColorBox;
class T_ColorDropButton;
class T_IniFile;
class T_RadioGroup;

class TfrmOption : public T_ModalForm {
public:
    // What the built-in node icons look like and which image of a user-icon bitmap stands for
    // icon-menu position i.
    struct R_IconSource {
        std::array<QIcon, 8> SysIcons;
        std::array<int, 8> BitmapIndexes{0, 1, 2, 3, 4, 5, 6, 7};
    };

    explicit TfrmOption(QWidget* owner);
    ~TfrmOption() override;

    // The active notebook's eight icon names (the built-in names when none is open).
    void SetIconNames(const std::array<std::string, 8>& names) { iconNames_ = names; }
    void SetIconSource(const R_IconSource& source) { iconSource_ = source; }

    // Fills the controls, shows the dialog and writes the controls back on OK: the modal result.
    int Execute(T_IniFile& settings, T_TreeInit& tree, T_RichInit& rich);
    // The page to start on (before Execute) and the one shown when the dialog closed.
    void SelectPageByName(const std::string& name);
    std::string GetSelectedPageName() const;

    void LoadControls();
    void SaveControls();
    void SetSysOption(TSysOption member, bool on);

    void Prepare() override;
    void done(int result) override;

    // Enabled states of the favourite-folder buttons and the rich undo box.
    void UpdateEnabled();
    // Loads the user-icon bitmap named in the edit into the icon-name list; raises
    // "ビットマップサイズが不正です。" for a file that is no 384 x 16 bitmap.
    void LoadUserIcon();
    // True while an icon name is being edited in place.
    bool EditingIconName() const;
    void SelectNodeColor(int index);

    // Structure.
    QTreeWidget* TreeView1;
    QTabWidget* PageControl1;
    QTabWidget* pageBasic;
    QPushButton* btnOk;
    QPushButton* btnCancel;

    // 基本 / その １, その 2
    QCheckBox* chkCaptionExt;
    QCheckBox* chkConfirmOtherClose;
    QCheckBox* chkSaveMark;
    QCheckBox* chkSaveKeepNode;
    QCheckBox* chkLoadKeepNode;
    QCheckBox* chkKeepFixedTab;
    QCheckBox* chkFileReload;
    QCheckBox* chkAlwaysCanSave;
    QCheckBox* chkTabRightSelect;
    QCheckBox* chkVisibleList;
    QCheckBox* chkImeModeOn;
    QCheckBox* chkSaveCaretAttr;
    QCheckBox* chkCopyPathFile;
    QCheckBox* chkUseBrowser;
    QCheckBox* chkWebAttachHide;
    QCheckBox* chkAutoSaveExit;
    QCheckBox* chkToolCmdTimerVisible;
    // 拡張-1
    QCheckBox* chkTaskTray;
    QCheckBox* chkHideTrayStart;
    T_RadioGroup* grpTaskBar;
    T_ColorDropButton* btnTreeForeColor;
    T_ColorDropButton* btnTreeBackColor;
    QLineEdit* edtWikiImgAttr;
    // 拡張-2
    QLineEdit* edtPasteWait;
    vcl::TUpDown* udPasteWait;
    QLineEdit* edtAppCaption;
    T_RadioGroup* grpCopyTemplateIcon;
    QLineEdit* edtNewBrowser;
    QToolButton* spbNewBrowser;
    // 検索・置換
    QCheckBox* chkFindToken;
    QCheckBox* chkConfirmReplaceAll;
    QCheckBox* chkCenterRow;
    QCheckBox* chkFindListAutoSelect;
    QCheckBox* chkBrowserSelectAll;
    QLineEdit* edtBrowserSelectColor;
    // ファイル, バックアップ
    QLineEdit* edtPassword;
    QLineEdit* edtUserFilter;
    QCheckBox* chkShareOpen;
    QLineEdit* edtDefaultExt;
    QLineEdit* edtAutoSave;
    vcl::TUpDown* udAutoSave;
    QLineEdit* edtFileTabMax;
    vcl::TUpDown* udFileTabMax;
    QCheckBox* chkBackupOne;
    QLineEdit* edtBackupCount;
    vcl::TUpDown* udBackupCount;
    QLineEdit* edtBackupDir;
    QToolButton* spbBackupDir;
    // ユーザー定義アイコン
    QLineEdit* edtNewFileUserIcon;
    QToolButton* spbNewFileUserIcon;
    QListWidget* lvwNewFileIconName;
    QToolButton* spbNewFileIconNameEdit;
    QToolButton* spbNewFileIconNameImport;
    QToolButton* spbNewFileIconNameInit;
    // 添付ファイル
    QCheckBox* chkAttachOpenReadOnly;
    QCheckBox* chkAttachEditWarning;
    QLineEdit* edtAttachOpenAction;
    QLineEdit* edtAttachEditAction;
    QLineEdit* edtAttachOpenFileSuffix;
    QLineEdit* edtAttachEditFileSuffix;
    // クリッピング
    QCheckBox* chkAutoClipIsHtml;
    QPlainTextEdit* memoClipEditFormat;
    // メニュー, ディレクトリ
    T_RadioGroup* grpMenuStyle;
    QComboBox* cmbMenuFontSize;
    QLineEdit* edtHelpUser;
    QToolButton* spbHelpUser;
    QLineEdit* edtMruMaxCaptionLen;
    vcl::TUpDown* udMruMaxCaptionLen;
    QComboBox* cmbFavoDir;
    QToolButton* spbFavoDirAdd;
    QToolButton* spbFavoDirDel;
    QToolButton* spbFavoDirUp;
    QToolButton* spbFavoDirDown;
    QToolButton* spbFavoDirBrowse;
    // 擬似マクロ, 月文字列, 曜日文字列
    QLineEdit* edtFormatDateTime;
    QTableWidget* vleLongMonthNames;
    QTableWidget* vleShortMonthNames;
    QTableWidget* vleShortDayNames;
    QTableWidget* vleLongDayNames;
    // ツールバー
    std::array<QLineEdit*, 4> edtToolBar{};
    QCheckBox* chkToolBarUnFloat;
    // ツリー
    QLabel* pnlTreeFont;
    QToolButton* SpeedButton1;
    T_RadioGroup* grpTreeIcon;
    T_ColorBox* cmbInactiveBkColor;
    T_ColorBox* cmbInsertMarkColor;
    QCheckBox* chkKeepTreeWidth;
    QCheckBox* chkTreeDoubleBuffered;
    QLineEdit* edtTreeExpandTImer;
    vcl::TUpDown* udTreeExpandTImer;
    // ノード
    QCheckBox* chkAutoExpand;
    QCheckBox* chkPasteNodePrev;
    QCheckBox* chkPasteNodeSelect;
    QCheckBox* chkConfirmPastePos;
    QCheckBox* chkConfirmPaste;
    QCheckBox* chkTreeImages;
    QCheckBox* chkSaveNodeReadOnly;
    QCheckBox* chkAttachBmp;
    QCheckBox* chkNodeEdit2Edit;
    QCheckBox* chkAddChildLast;
    QCheckBox* chkNodeHistNoDuplicates;
    // 日付
    std::array<QCheckBox*, 6> chkDatePanel{};  // icon, progress, created, updated, deadline, completed
    QCheckBox* chkDateVisibleFlagProgress;
    QCheckBox* chkDateVisibleFlagLimit;
    QCheckBox* chkDateVisibleFlagEnd;
    QLineEdit* edtNodeDateTimeFormat;
    QCheckBox* chkVisibleDate;
    // 文字色
    QListWidget* lvwNodeColor;
    T_ColorDropButton* btnNodeTextColor;
    QLineEdit* edtNodeTextColorName;
    QToolButton* btnNodeTextColorName;
    QToolButton* spbNodeTextColorReset;
    // エディタ
    QCheckBox* chkDefaultRtf;
    QCheckBox* chkNotesMultiLine;
    T_RadioGroup* grpLinkCtrlClick;
    QCheckBox* chkAutoURL;
    QLineEdit* edtUrlCharsEx;
    QToolButton* spbUrlCharsEx;
    QCheckBox* chkNodeLinkGt3;
    QCheckBox* chkMsdnIsIe;
    QLineEdit* edtMaxEditTabWidth;
    vcl::TUpDown* udMaxEditTabWidth;
    QCheckBox* chkMaxEditTabEllipse;
    QCheckBox* chkAutoCutLineEnd;
    // テキストエディタ
    QCheckBox* chkScrollHalf;
    QCheckBox* chkKeepLineMark;
    QCheckBox* chkSaveLineMark;
    QCheckBox* chkEditorNoClickMark;
    QCheckBox* chkHtml2AbsolutePath;
    QLineEdit* edtEditUndoMax;
    vcl::TUpDown* udEditUndoMax;
    QLineEdit* edtPopupImgMinHeight;
    QLineEdit* edtPopupImgMinWidth;
    QLineEdit* edtPopupImgMaxHeight;
    QLineEdit* edtPopupImgMaxWidth;
    QLineEdit* edtPopupImgExts;
    // リッチエディタ, 特殊記号, 余白
    QLineEdit* edtIndentLeft;
    vcl::TUpDown* udLeftIndent;
    QLineEdit* edtIndentRight;
    vcl::TUpDown* udRightIndent;
    QLabel* pnlRichFont;
    QPushButton* btnRichFont;
    QCheckBox* chkCaretPosTab;
    QCheckBox* chkUnderlineIsNoLink;
    QCheckBox* chkRichUndo;
    QCheckBox* chkRichUndoAttr;
    T_RadioGroup* grpRichNewTabSize;
    std::array<QCheckBox*, 4> chkMark{};   // by TEditMark: EOF, 改行, タブ, 全角空白
    std::array<T_ColorBox*, 4> cmbMarkColor{};
    std::array<QLineEdit*, 4> edtRichBorder{};  // left, top, right, bottom
    std::array<vcl::TUpDown*, 4> udRichBorder{};
    // メモ
    QCheckBox* chkSaveMemo;
    QLineEdit* edtMemoCount;
    vcl::TUpDown* udMemoCount;

private:
    struct SysCheck {
        QCheckBox* box;
        TSysOption member;
    };
    struct BoolCheck {
        QCheckBox* box;
        bool T_IniFile::*field;
    };
    struct TextEdit {
        QLineEdit* edit;
        std::string T_IniFile::*field;
        bool trimmed;
    };
    struct NumberEdit {
        vcl::TUpDown* upDown;
        int32_t T_IniFile::*field;
    };

    // Building (Option.cpp).
    QWidget* AddPage(const char* caption);
    QCheckBox* Sys(QWidget* page, const char* caption, TSysOption member);
    QCheckBox* Flag(QWidget* page, const char* caption, bool T_IniFile::*field);
    QLineEdit* Text(QWidget* page, const char* caption, std::string T_IniFile::*field, bool trimmed = false);
    vcl::TUpDown* Number(QWidget* page, const char* caption, const char* unit, int min, int max, QLineEdit*& edit,
                         int32_t T_IniFile::*field = nullptr, int step = 1);
    void BuildBasicPages();
    void BuildFilePages();
    void BuildMenuPages();
    void BuildTreePages();
    void BuildEditorPages();
    void BuildTree();
    void BindInteractions();
    void ShowPageOf(const QTreeWidgetItem* item);
    QTreeWidgetItem* FindNode(const std::string& name) const;

    // Interactive controls (Option.cpp).
    void AddFavoDirFromText();
    void MoveFavoDir(int delta);
    void BrowseFolder(QLineEdit* edit);
    void BrowseFile(QLineEdit* edit, const char* filter);
    void ChooseUserIcon();
    void ShowIcons(const std::vector<QIcon>* bitmapIcons);
    void ChooseFont(QLabel* panel, T_FontData& font, const char* format);
    void NodeColorChosen(vcl::TColor color);
    void ResetNodeColors();
    void SetNodeColorItem(int index, vcl::TColor color, const std::string& name);

    T_IniFile* settings_ = nullptr;
    T_TreeInit* tree_ = nullptr;
    T_RichInit* rich_ = nullptr;
    T_FontData treeFont_;
    T_FontData richFont_;
    std::array<std::string, 8> iconNames_;
    R_IconSource iconSource_;
    std::string startPage_;
    std::vector<SysCheck> sysChecks_;
    std::vector<BoolCheck> boolChecks_;
    std::vector<TextEdit> textEdits_;
    std::vector<NumberEdit> numberEdits_;
};

} // namespace orrelin
