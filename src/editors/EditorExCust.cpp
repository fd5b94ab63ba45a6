/*
 * Runs a modal settings dialog over a private copy of a list of editor definitions and hands that
 * copy back through a callback. Execute copies the list in; SelectDefinition writes the controls
 * into the entry being left, then fills them from the new one. User changes reach ctrlChange,
 * partly through binder objects, and enable the Apply button, which doubles as the flag for unsent
 * edits. Apply saves the controls and calls OnApply. The counter loading_ is above zero while code
 * fills the controls, so that this is neither saved nor taken for an edit.
 */
#include "editors/EditorExCust.h"

#include "editors/EditorExCustTitle.h"
#include "editors/EditorExCustTools.h"
#include "myVCL/ui/ColorPicker.h"
#include "myVCL/ui/SysUtils.h"
#include "platform/vcl/Guard.h"
#include "platform/vcl/ui/ControlKeys.h"
#include "platform/vcl/ui/Label.h"
#include "platform/win/Codepage932.h"
#include "platform/win/Exception.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>
#include <array>
#include <optional>

namespace orrelin {

using namespace win::literals;

namespace {

using win::Q;
using win::S;

// The page shown when the dialog last closed, for the next opening in this run of the program.
QString& RememberedPage()
{
    // Empty until the first Execute ends. Execute tests for that before it searches the tree, so
    // the first opening stays on the first page.
    static QString caption;
    return caption;
}

// The open-file dialog of the help file, shown through the prompter.
class HelpFileDialog : public vcl::TModalDialog {
public:
    HelpFileDialog(QWidget* parent, const QString& current) : dialog_(parent)
    {
        // ExistingFile makes the dialog refuse a name that is not on disk, so an accepted result
        // names a real file.
        dialog_.setFileMode(QFileDialog::ExistingFile);
        dialog_.setDirectory(QFileInfo(current).absolutePath());
        dialog_.selectFile(current);
        CenterCommonDialog(dialog_);
    }
    // The prompter speaks in vcl modal results, so the QDialog code is translated here; anything
    // but Accepted counts as a cancel.
    int ShowModal() override { return dialog_.exec() == QDialog::Accepted ? vcl::mrOk : vcl::mrCancel; }
    std::string Caption() const override { return S(dialog_.windowTitle()); }
    // value(0) yields an empty string when nothing is selected, where indexing the list directly
    // would fail.
    QString File() const { return dialog_.selectedFiles().value(0); }

private:
    QFileDialog dialog_;
};

} // namespace

// Holds loading_ up for the length of a block and lowers it on any exit, an exception included. A
// counter is used and not a bool because the scopes nest: Execute opens one (1), SelectDefinition
// opens another inside it (2), and the inner end must leave the outer one in force (1).
class TfrmEditorExCust::LoadingScope {
public:
    explicit LoadingScope(TfrmEditorExCust& form) : form_(form) { ++form_.loading_; }
    ~LoadingScope() { --form_.loading_; }
    // A copy would lower the counter a second time for a single raise, so copying is ruled out.
    LoadingScope(const LoadingScope&) = delete;
    LoadingScope& operator=(const LoadingScope&) = delete;

private:
    TfrmEditorExCust& form_;
};

T_RadioGroup::T_RadioGroup(const std::string& caption, const std::vector<std::string>& items, QWidget* parent)
    : QGroupBox(Q(caption), parent), group_(new QButtonGroup(this))
{
    auto* layout = new QVBoxLayout(this);
    // Button ids count up from 0 in caption order. ItemIndex and SetItemIndex depend on this, and
    // callers turn the number straight into a setting, so reordering captions changes what is
    // stored.
    int id = 0;
    for (const std::string& item : items) {
        auto* button = new QRadioButton(Q(item), this);
        group_->addButton(button, id++);
        layout->addWidget(button);
    }
    // idClicked reports clicks and not setChecked, so SetItemIndex can be used while loading
    // without running OnClick.
    connect(group_, &QButtonGroup::idClicked, this, vcl::GuardedSlot([this] {
        if (OnClick)
            OnClick();
    }));
    vcl::TabStopOnChecked(group_->buttons());
}

// Returns -1 while no button is checked. SaveControls guards against that with std::max, and
// ctrlChange checks the range itself.
int T_RadioGroup::ItemIndex() const { return group_->checkedId(); }

// An index without a button is ignored and leaves the present choice as it was, so -1 does not
// clear the group.
void T_RadioGroup::SetItemIndex(int index)
{
    if (QAbstractButton* button = group_->button(index))
        button->setChecked(true);
}

QAbstractButton* T_RadioGroup::Button(int index) const { return group_->button(index); }

namespace {

// What the colour box calls each named colour: the constant names ("clBtnFace") are the
// settings file's, not words a user reads.
constexpr std::pair<vcl::TColor, const char*> kColorBoxNames[] = {
    {vcl::clBlack, "黒"},
    {vcl::clMaroon, "栗色"},
    {vcl::clGreen, "緑"},
    {vcl::clOlive, "オリーブ"},
    {vcl::clNavy, "紺"},
    {vcl::clPurple, "紫"},
    {vcl::clTeal, "青緑"},
    {vcl::clGray, "灰色"},
    {vcl::clSilver, "銀色"},
    {vcl::clRed, "赤"},
    {vcl::clLime, "ライム"},
    {vcl::clYellow, "黄"},
    {vcl::clBlue, "青"},
    {vcl::clFuchsia, "赤紫"},
    {vcl::clAqua, "水色"},
    {vcl::clWhite, "白"},
    {vcl::clMoneyGreen, "マネーグリーン"},
    {vcl::clSkyBlue, "空色"},
    {vcl::clCream, "クリーム"},
    {vcl::clMedGray, "中間の灰色"},
    {vcl::clActiveBorder, "アクティブな枠"},
    {vcl::clActiveCaption, "アクティブなタイトル"},
    {vcl::clAppWorkSpace, "作業領域"},
    {vcl::clBackground, "デスクトップ"},
    {vcl::clBtnFace, "ボタンの表面"},
    {vcl::clBtnHighlight, "ボタンの明るい縁"},
    {vcl::clBtnShadow, "ボタンの影"},
    {vcl::clBtnText, "ボタンの文字"},
    {vcl::clCaptionText, "タイトルの文字"},
    {vcl::clDefault, "既定"},
    {vcl::clGradientActiveCaption, "アクティブなタイトルのグラデーション"},
    {vcl::clGradientInactiveCaption, "非アクティブなタイトルのグラデーション"},
    {vcl::clGrayText, "無効な文字"},
    {vcl::clHighlight, "選択範囲"},
    {vcl::clHighlightText, "選択範囲の文字"},
    {vcl::clHotLight, "ホットトラック"},
    {vcl::clInactiveBorder, "非アクティブな枠"},
    {vcl::clInactiveCaption, "非アクティブなタイトル"},
    {vcl::clInactiveCaptionText, "非アクティブなタイトルの文字"},
    {vcl::clInfoBk, "ヒントの背景"},
    {vcl::clInfoText, "ヒントの文字"},
    {vcl::clMenu, "メニュー"},
    {vcl::clMenuBar, "メニューバー"},
    {vcl::clMenuHighlight, "メニューの選択"},
    {vcl::clMenuText, "メニューの文字"},
    {vcl::clNone, "なし"},
    {vcl::clScrollBar, "スクロールバー"},
    {vcl::cl3DDkShadow, "立体の濃い影"},
    {vcl::cl3DLight, "立体の明るい面"},
    {vcl::clWindow, "ウィンドウの背景"},
    {vcl::clWindowFrame, "ウィンドウの枠"},
    {vcl::clWindowText, "ウィンドウの文字"},
};

// The colour's name in the box; a colour without one by its value, as the settings write it.
QString ColorBoxName(vcl::TColor color)
{
    for (const auto& [value, name] : kColorBoxNames)
        if (value == color)
            return QString::fromUtf8(name);
    return Q(vcl::ColorToString(color));
}

} // namespace

T_ColorBox::T_ColorBox(QWidget* parent) : QComboBox(parent)
{
    // Each entry carries its colour as item data. Selected and SetSelected work on that data, so
    // the displayed names can change without touching what is saved.
    for (const vcl::TColorIdent& ident : vcl::GetColorValues())
        addItem(ColorSwatch(ident.Value, 10), ColorBoxName(ident.Value), QVariant::fromValue(ident.Value));
    // currentIndexChanged also fires when SetSelected moves the index from code. The form
    // therefore needs its loading_ counter to tell loading from a user's choice.
    connect(this, &QComboBox::currentIndexChanged, this, vcl::GuardedSlot([this] {
        if (OnChange)
            OnChange();
    }));
}

vcl::TColor T_ColorBox::Selected() const { return currentData().value<vcl::TColor>(); }

// Selects a colour even if the box does not list it. Such a colour is appended and stays, so a
// second call finds it by its data: with 50 entries the new one gets index 50, and count() - 1
// after the append gives exactly that.
void T_ColorBox::SetSelected(vcl::TColor color)
{
    int index = findData(QVariant::fromValue(color));
    if (index < 0) {
        addItem(ColorSwatch(color, 10), ColorBoxName(color), QVariant::fromValue(color));
        index = count() - 1;
    }
    setCurrentIndex(index);
}

// The order of the steps matters: the binders and signal connections take pointers to widgets that
// BuildPages creates. The tree's first item is chosen last, when its handler is already connected,
// so that this choice also brings up the matching page.
TfrmEditorExCust::TfrmEditorExCust(QWidget* parent) : QDialog(parent), list_(std::make_unique<T_PropList>())
{
    setWindowTitle(Q("エディタ環境設定"_sj));
    setModal(true);
    BuildPages();
    BindBinders();
    BindChanges();
    tvwTree->expandAll();
    tvwTree->setCurrentItem(tvwTree->topLevelItem(0));
}

TfrmEditorExCust::~TfrmEditorExCust() = default;

// The caption is stored on the page as a property because it is the only link between a tree node
// and its page. ShowPage compares the two texts, so a page whose caption differs from its node's
// can't be reached from the tree.
QWidget* TfrmEditorExCust::MakePage(const std::string& caption)
{
    auto* page = new QWidget(pgcPages);
    page->setProperty("caption", Q(caption));
    pgcPages->addWidget(page);
    return page;
}

// Creates the widgets and layouts but connects nothing and loads no values. A new page needs both
// a tree node and a MakePage call with the same caption, and captions must stay unique, since the
// node's text is also what gets remembered between openings.
void TfrmEditorExCust::BuildPages()
{
    tvwTree = new QTreeWidget(this);
    tvwTree->setHeaderHidden(true);
    // A null parent makes a top-level node. The item is returned so that it can serve as the
    // parent of another.
    const auto node = [this](QTreeWidgetItem* parent, const std::string& caption) {
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tvwTree);
        item->setText(0, Q(caption));
        return item;
    };
    node(nullptr, "ファイル種別"_sj);
    node(nullptr, "基本"_sj);
    QTreeWidgetItem* view = node(nullptr, "表示"_sj);
    // The child captions are ordinary UTF-8 literals, while node expects Shift-JIS text for Q,
    // hence the conversion.
    for (const char* child : {"フォント", "カラー", "ルーラ", "行番号", "特殊文字"})
        node(view, win::Utf8ToSjis(child));
    // The inner call runs first and its item becomes the parent of the outer one, which puts the
    // second caption below the first.
    node(node(nullptr, "折り返し"_sj), "禁則処理"_sj);
    node(node(nullptr, "強調表示"_sj), "コメント・文字列"_sj);

    pgcPages = new QStackedWidget(this);
    auto* titleStrip = new QWidget(this);
    auto* titleImage = new vcl::TLabel(Q("エディタ環境名"_sj), titleStrip);
    titleImage->setAlignment(Qt::AlignCenter);
    titleImage->setStyleSheet(QStringLiteral(
        "color: white; background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #000032, stop:1 #0000ff);"));
    cmbTitle = new QComboBox(titleStrip);
    btnTitle = new QPushButton(Q("編集..."_sj), titleStrip);
    auto* titleLayout = new QHBoxLayout(titleStrip);
    titleLayout->setContentsMargins(0, 0, 0, 0);
    titleLayout->addWidget(titleImage);
    titleLayout->addWidget(cmbTitle, 1);
    titleLayout->addWidget(btnTitle);

    // Boxes made here are also collected in checkBoxes_, from which BindChanges connects them. A
    // box created directly with new would not enable Apply when clicked.
    const auto check = [this](const std::string& caption, QWidget* parent) {
        auto* box = new QCheckBox(Q(caption), parent);
        checkBoxes_.push_back(box);
        return box;
    };
    // The range also limits what can be loaded, because setValue clamps to it. With a range of 1
    // to 9999, a stored 0 is shown as 1 and is written back as 1 by the next save.
    const auto spin = [](QWidget* parent, int low, int high) {
        auto* box = new QSpinBox(parent);
        box->setRange(low, high);
        return box;
    };

    // ファイル種別
    {
        QWidget* page = MakePage("ファイル種別"_sj);
        // The button order has to follow the values of T_FountainKind, since LoadControls casts
        // the kind to an index and ctrlChange casts the index back.
        rdgKind = new T_RadioGroup("ファイル種別(&K)"_sj,
                                   {"通常"_sj, "C/C++", "Delphi", "HTML", "Java", "JSP", "Perl"}, page);
        grpFileMask = new QGroupBox(Q("ファイルマスク(&M)"_sj), page);
        cmbFileMask = new QComboBox(grpFileMask);
        cmbFileMask->setEditable(true);
        // With NoInsert, pressing Enter in the edit field does not add the text to the list. Masks
        // enter and leave through btnFileMaskClick, which also reports the change.
        cmbFileMask->setInsertPolicy(QComboBox::NoInsert);
        btnMaskAdd = new QPushButton(Q("追加"_sj), grpFileMask);
        btnMaskDelete = new QPushButton(Q("削除"_sj), grpFileMask);
        pnlFileMask = new vcl::TLabel(Q("*.txt などのマスクパターンを指定"_sj), page);
        auto* maskLayout = new QHBoxLayout(grpFileMask);
        maskLayout->addWidget(cmbFileMask, 1);
        maskLayout->addWidget(btnMaskAdd);
        maskLayout->addWidget(btnMaskDelete);
        lblHelpFile = new vcl::TLabel(Q("外部ヘルプ(&H)："_sj), page);
        edtHelpFile = new QLineEdit(page);
        lblHelpFile->setBuddy(edtHelpFile);
        spbHelpFile = new QToolButton(page);
        spbHelpFile->setText(QStringLiteral("..."));
        auto* help = new QHBoxLayout;
        help->addWidget(lblHelpFile);
        help->addWidget(edtHelpFile, 1);
        help->addWidget(spbHelpFile);
        auto* layout = new QVBoxLayout(page);
        layout->addWidget(rdgKind);
        layout->addWidget(grpFileMask);
        layout->addWidget(pnlFileMask);
        layout->addLayout(help);
        layout->addStretch();
    }
    // 基本
    {
        QWidget* page = MakePage("基本"_sj);
        auto* layout = new QVBoxLayout(page);
        chkAutoIndent = check("オートインデント(&O)"_sj, page);
        chkTabIndent = check("タブ文字を使用(&I)"_sj, page);
        chkPrevSpaceIndent = check("直前のインデントを使用(&P)"_sj, page);
        chkBackSpaceUnIndent = check("バックスペースアンインデント(&B)"_sj, page);
        chkFreeCaret = check("フリーカーソルモード(&F))"_sj, page);
        chkNextLine = check("行頭・行末から左右キーで次の行へ移動(&N)"_sj, page);
        chkRowSelect = check("左端クリックで行選択(&L)"_sj, page);
        chkSelMove = check("ドラッグ＆ドロップ編集モード(&D)"_sj, page);
        chkSoftTab = check("タブをスペースに変換(&S)"_sj, page);
        chkHitSelect = check("検索結果を選択状態にする(&H)"_sj, page);
        for (QCheckBox* box : {chkAutoIndent, chkTabIndent, chkPrevSpaceIndent, chkBackSpaceUnIndent, chkFreeCaret,
                               chkNextLine, chkRowSelect, chkSelMove, chkSoftTab, chkHitSelect})
            layout->addWidget(box);
        layout->addStretch();
    }
    // 表示
    {
        QWidget* page = MakePage("表示"_sj);
        auto* margins = new QGroupBox(Q("余白の設定(&M)"_sj), page);
        auto* marginLayout = new QFormLayout(margins);
        spnMarginLeft = spin(margins, 0, 32767);
        spnMarginTop = spin(margins, 0, 32767);
        spnMarginLine = spin(margins, 0, 32767);
        spnMarginCharacter = spin(margins, 0, 32767);
        // The labels are created without a parent; the form layout, already installed on the group
        // box, gives them one when the row is added.
        marginLayout->addRow(new vcl::TLabel(Q("左："_sj)), spnMarginLeft);
        marginLayout->addRow(new vcl::TLabel(Q("上："_sj)), spnMarginTop);
        marginLayout->addRow(new vcl::TLabel(Q("行間："_sj)), spnMarginLine);
        marginLayout->addRow(new vcl::TLabel(Q("文字間："_sj)), spnMarginCharacter);
        // The captions match the formula 2 * index + 2 in SaveControls; another step or order here
        // would store the wrong count.
        rdgTabCount = new T_RadioGroup("タブ文字数(&T)"_sj, {"2", "4", "6", "8"}, page);
        auto* scroll = new QGroupBox(Q("スクロールバー(&B)"_sj), page);
        chkScrollHorz = check("水平"_sj, scroll);
        chkScrollVert = check("垂直"_sj, scroll);
        auto* scrollLayout = new QVBoxLayout(scroll);
        scrollLayout->addWidget(chkScrollHorz);
        scrollLayout->addWidget(chkScrollVert);
        rdgCaretStyle = new T_RadioGroup("カーソル形状(&C)"_sj, {"｜"_sj, "＿"_sj}, page);
        auto* layout = new QGridLayout(page);
        layout->addWidget(margins, 0, 0);
        layout->addWidget(rdgTabCount, 0, 1);
        layout->addWidget(scroll, 1, 0);
        layout->addWidget(rdgCaretStyle, 1, 1);
        layout->setRowStretch(2, 1);
    }
    // フォント
    {
        QWidget* page = MakePage("フォント"_sj);
        lstFont = new QListWidget(page);
        QStringList families;
        // Offers fixed-pitch families alone and leaves out names starting with '@', which Windows
        // uses for the vertical-writing variant of a font. A definition may therefore name a font
        // that is not in this list.
        for (const QString& family : QFontDatabase::families()) {
            if (QFontDatabase::isFixedPitch(family) && !family.startsWith(QLatin1Char('@')))
                families << family;
        }
        families.sort();
        lstFont->addItems(families);
        cmbFontSize = new QComboBox(page);
        // Being editable, the box can hold any text. SaveControls and RefreshFontSample each parse
        // it and ignore what is not a number.
        cmbFontSize->setEditable(true);
        cmbFontSize->addItems({"8", "9", "10", "11", "12", "14"});
        pnlFontSample = new vcl::TLabel(Q("AB ab あぁ アァ 亜宇 123"_sj), page);
        pnlFontSample->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        pnlFontSample->setAlignment(Qt::AlignCenter);
        pnlFontSample->setMinimumHeight(48);
        auto* layout = new QGridLayout(page);
        layout->addWidget(lstFont, 0, 0, 2, 1);
        layout->addWidget(cmbFontSize, 0, 1, Qt::AlignTop);
        layout->addWidget(pnlFontSample, 2, 0, 1, 2);
    }
    // カラー
    {
        QWidget* page = MakePage("カラー"_sj);
        lstColors = new QListWidget(page);
        cmbColorFore = new T_ColorBox(page);
        cmbColorBack = new T_ColorBox(page);
        lblColorBack = new vcl::TLabel(Q("背景色(&B)："_sj), page);
        lblColorBack->setBuddy(cmbColorBack);
        auto* lblFore = new vcl::TLabel(Q("文字色(&C)："_sj), page);
        lblFore->setBuddy(cmbColorFore);
        btnUnifyBack = new QPushButton(Q("背景色の統一"_sj), page);
        grpColorStyle = new QGroupBox(Q("スタイル(&S)"_sj), page);
        chkColorBold = check("太字"_sj, grpColorStyle);
        chkColorItalic = check("斜体"_sj, grpColorStyle);
        chkColorUnderline = check("下線"_sj, grpColorStyle);
        auto* styleLayout = new QHBoxLayout(grpColorStyle);
        styleLayout->addWidget(chkColorBold);
        styleLayout->addWidget(chkColorItalic);
        styleLayout->addWidget(chkColorUnderline);
        pnlColorSample = new vcl::TLabel(Q("AB ab あぁ アァ 亜宇 123"_sj), page);
        pnlColorSample->setAutoFillBackground(true);
        pnlColorSample->setAlignment(Qt::AlignCenter);
        pnlColorSample->setMinimumHeight(40);
        auto* layout = new QGridLayout(page);
        layout->addWidget(lstColors, 0, 0, 6, 1);
        layout->addWidget(lblFore, 0, 1);
        layout->addWidget(cmbColorFore, 0, 2);
        layout->addWidget(lblColorBack, 1, 1);
        layout->addWidget(cmbColorBack, 1, 2);
        layout->addWidget(btnUnifyBack, 2, 2);
        layout->addWidget(grpColorStyle, 3, 1, 1, 2);
        layout->addWidget(pnlColorSample, 4, 1, 1, 2);
    }
    // ルーラ
    {
        QWidget* page = MakePage("ルーラ"_sj);
        cmbRulerFore = new T_ColorBox(page);
        cmbRulerBack = new T_ColorBox(page);
        cmbRulerMark = new T_ColorBox(page);
        // Index 0 stands for 8 and index 1 for 10, as the formula 8 + 2 * index in SaveControls
        // assumes.
        rdgGauge = new T_RadioGroup("目盛り間隔"_sj, {"8", "10"}, page);
        chkRulerVisible = check("ルーラーを表示"_sj, page);
        auto* layout = new QFormLayout(page);
        layout->addRow(new vcl::TLabel(Q("前景色："_sj)), cmbRulerFore);
        layout->addRow(new vcl::TLabel(Q("背景色："_sj)), cmbRulerBack);
        layout->addRow(new vcl::TLabel(Q("マーク色："_sj)), cmbRulerMark);
        layout->addRow(rdgGauge);
        layout->addRow(chkRulerVisible);
    }
    // 行番号
    {
        QWidget* page = MakePage("行番号"_sj);
        cmbLeftbarFore = new T_ColorBox(page);
        cmbLeftbarBack = new T_ColorBox(page);
        chkNumberRow = check("表示上（折り返し）の改行までを１行とする(&L)"_sj, page);
        chkLeftbarVisible = check("行番号を表示"_sj, page);
        auto* layout = new QFormLayout(page);
        layout->addRow(new vcl::TLabel(Q("前景色："_sj)), cmbLeftbarFore);
        layout->addRow(new vcl::TLabel(Q("背景色："_sj)), cmbLeftbarBack);
        layout->addRow(chkNumberRow);
        layout->addRow(chkLeftbarVisible);
    }
    // 特殊文字
    {
        QWidget* page = MakePage("特殊文字"_sj);
        auto* group = new QGroupBox(Q("特殊文字の表示(&L)"_sj), page);
        chkMarkRet = check("改行"_sj, group);
        chkMarkTab = check("タブ"_sj, group);
        chkMarkEof = check("[EOF]", group);
        chkMarkUnderline = check("アンダーライン"_sj, group);
        chkMarkWrap = check("折り返しマーク"_sj, group);
        chkMarkSpace = check("半角空白"_sj, group);
        chkMarkDBSpace = check("全角空白"_sj, group);
        auto* groupLayout = new QVBoxLayout(group);
        for (QCheckBox* box : {chkMarkRet, chkMarkTab, chkMarkEof, chkMarkUnderline, chkMarkWrap, chkMarkSpace,
                               chkMarkDBSpace})
            groupLayout->addWidget(box);
        auto* layout = new QVBoxLayout(page);
        layout->addWidget(group);
        layout->addStretch();
    }
    // 折り返し
    {
        QWidget* page = MakePage("折り返し"_sj);
        chkWordWrap = check("折り返す"_sj, page);
        lblWrapByte = new vcl::TLabel(Q("折り返し文字数："_sj), page);
        spnWrapByte = spin(page, 1, 9999);
        lblWrapByte->setBuddy(spnWrapByte);
        chkWordBreak = check("英文ワードラップ"_sj, page);
        chkWrapLine = check("折り返し線を表示する"_sj, page);
        chkAutoWrap = check("折り返し幅自動調整"_sj, page);
        auto* width = new QHBoxLayout;
        width->addWidget(lblWrapByte);
        width->addWidget(spnWrapByte);
        width->addStretch();
        auto* layout = new QVBoxLayout(page);
        layout->addWidget(chkWordWrap);
        layout->addLayout(width);
        layout->addWidget(chkWordBreak);
        layout->addWidget(chkWrapLine);
        layout->addWidget(chkAutoWrap);
        layout->addStretch();
    }
    // 禁則処理
    {
        QWidget* page = MakePage("禁則処理"_sj);
        auto* group = new QGroupBox(Q("禁則処理の方法"_sj), page);
        chkFollowPunctuation = check("句読点のぶら下げ"_sj, group);
        chkFollowRetMark = check("改行文字のぶら下げ"_sj, group);
        chkLeading = check("追い出し"_sj, group);
        auto* groupLayout = new QVBoxLayout(group);
        groupLayout->addWidget(chkFollowPunctuation);
        groupLayout->addWidget(chkFollowRetMark);
        groupLayout->addWidget(chkLeading);
        edtFollowStr = new QLineEdit(page);
        edtLeadStr = new QLineEdit(page);
        edtPunctuationStr = new QLineEdit(page);
        auto* layout = new QFormLayout(page);
        layout->addRow(group);
        layout->addRow(new vcl::TLabel(Q("行頭禁則文字："_sj)), edtFollowStr);
        layout->addRow(new vcl::TLabel(Q("行末禁則文字："_sj)), edtLeadStr);
        layout->addRow(new vcl::TLabel(Q("句読点文字："_sj)), edtPunctuationStr);
    }
    // 強調表示
    {
        QWidget* page = MakePage("強調表示"_sj);
        chkReserveCase = check("大小文字区別(&C)"_sj, page);
        memReserve = new QPlainTextEdit(page);
        btnReserveSort = new QPushButton(Q("ソート(&S)"_sj), page);
        auto* layout = new QGridLayout(page);
        layout->addWidget(chkReserveCase, 0, 0);
        layout->addWidget(memReserve, 1, 0);
        layout->addWidget(btnReserveSort, 1, 1, Qt::AlignTop);
    }
    // コメント・文字列
    {
        QWidget* page = MakePage("コメント・文字列"_sj);
        auto* group = new QGroupBox(Q("囲み文字列"_sj), page);
        grdBrackets = new QTableWidget(0, 2, group);
        grdBrackets->setHorizontalHeaderLabels({Q("開始(左)"_sj), Q("終了(右)"_sj)});
        grdBrackets->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
        grdBrackets->setSelectionBehavior(QAbstractItemView::SelectRows);
        grdBrackets->setSelectionMode(QAbstractItemView::SingleSelection);
        cmbBracketFore = new T_ColorBox(group);
        cmbBracketBack = new T_ColorBox(group);
        chkBracketBold = check("太字"_sj, group);
        chkBracketItalic = check("斜体"_sj, group);
        chkBracketUnderline = check("下線"_sj, group);
        auto* groupLayout = new QGridLayout(group);
        groupLayout->addWidget(grdBrackets, 0, 0, 5, 1);
        groupLayout->addWidget(new vcl::TLabel(Q("文字色："_sj), group), 0, 1);
        groupLayout->addWidget(cmbBracketFore, 0, 2);
        groupLayout->addWidget(new vcl::TLabel(Q("背景色："_sj), group), 1, 1);
        groupLayout->addWidget(cmbBracketBack, 1, 2);
        groupLayout->addWidget(chkBracketBold, 2, 2);
        groupLayout->addWidget(chkBracketItalic, 3, 2);
        groupLayout->addWidget(chkBracketUnderline, 4, 2);
        pnlQuote = new QWidget(page);
        edtQuotation = new QLineEdit(pnlQuote);
        edtCommenter = new QLineEdit(pnlQuote);
        auto* quoteLayout = new QFormLayout(pnlQuote);
        quoteLayout->addRow(new vcl::TLabel(Q("文字列を囲む引用符文字："_sj)), edtQuotation);
        quoteLayout->addRow(new vcl::TLabel(Q("コメント行の開始文字列："_sj)), edtCommenter);
        auto* layout = new QVBoxLayout(page);
        layout->addWidget(group, 1);
        layout->addWidget(pnlQuote);
    }

    btnOk = new QPushButton(QStringLiteral("OK"), this);
    btnOk->setDefault(true);
    btnCancel = new QPushButton(Q("キャンセル"_sj), this);
    btnApply = new QPushButton(Q("適用(&A)"_sj), this);
    // The enabled state is more than a look: Execute reads it after OK to decide whether there are
    // edits still to be applied. It starts off because nothing has been changed yet.
    btnApply->setEnabled(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnApply);

    auto* right = new QVBoxLayout;
    right->addWidget(titleStrip);
    right->addWidget(pgcPages, 1);
    auto* body = new QHBoxLayout;
    body->addWidget(tvwTree);
    body->addLayout(right, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addLayout(buttons);
    tvwTree->setMaximumWidth(160);
}

// Connects three helper objects to the widgets of the colour, bracket and reserved-word controls.
// Each gets raw pointers to widgets made in BuildPages and reports a change through its own
// OnChange.
void TfrmEditorExCust::BindBinders()
{
    custColors_ = std::make_unique<T_CustColors>();
    custColors_->SetListBox(lstColors);
    custColors_->SetColorBox(T_FontColorCust::kForeground, cmbColorFore);
    custColors_->SetColorBox(T_FontColorCust::kBackground, cmbColorBack);
    // The style numbers are 0 for bold, 1 for italic and 2 for underline, and the bracket binder
    // below uses the same ones.
    custColors_->SetStyleCheckBox(0, chkColorBold);
    custColors_->SetStyleCheckBox(1, chkColorItalic);
    custColors_->SetStyleCheckBox(2, chkColorUnderline);
    custColors_->SetBkControls({lblColorBack, btnUnifyBack});
    custColors_->SetStyleControls({grpColorStyle});
    custColors_->SamplePanel = pnlColorSample;
    // The sender passed on matches no branch of ctrlChange, so the only effect is to enable Apply,
    // and that only outside a loading scope. The same holds for the other two binders.
    custColors_->OnChange = [this](T_CustomCust&) { ctrlChange(lstColors); };

    custBrackets_ = std::make_unique<T_CustBrackets>();
    custBrackets_->SetEditor(grdBrackets);
    custBrackets_->SetColorBox(T_FontColorCust::kForeground, cmbBracketFore);
    custBrackets_->SetColorBox(T_FontColorCust::kBackground, cmbBracketBack);
    custBrackets_->SetStyleCheckBox(0, chkBracketBold);
    custBrackets_->SetStyleCheckBox(1, chkBracketItalic);
    custBrackets_->SetStyleCheckBox(2, chkBracketUnderline);
    custBrackets_->OnChange = [this](T_CustomCust&) { ctrlChange(grdBrackets); };

    custReserve_ = std::make_unique<T_CustReserve>();
    custReserve_->SetControl(T_CustReserve::kSortButton, btnReserveSort);
    custReserve_->SetControl(T_CustReserve::kCaseCheckBox, chkReserveCase);
    custReserve_->SetControl(T_CustReserve::kMemo, memReserve);
    custReserve_->OnChange = [this](T_CustomCust&) { ctrlChange(memReserve); };
}

// Points the colour binder at the fields of the shown definition and refills its list. The
// pointers lead straight into the working list, so this has to run again whenever another
// definition is shown or the kind changes; otherwise the binder would go on using the previous
// entry.
void TfrmEditorExCust::ShowColorElements()
{
    T_PropItem& item = Shown();
    custColors_->Fountain = &item.Fountain;
    custColors_->View = &item.Prop.View;
    custColors_->Marks = &item.Prop.Marks;
    custColors_->ExMarks = &item.Prop.ExMarks;
    custColors_->Fill();
}

// Routes the widgets' signals to ctrlChange with the widget itself as sender. Check boxes and
// radio groups report clicks alone, but the spin boxes, line edits, font controls and colour boxes
// also signal when code sets them, which is why loading must happen under a LoadingScope.
void TfrmEditorExCust::BindChanges()
{
    // Builds a handler for one widget. The sender is captured by value, so the handler stays valid
    // after this function has returned.
    const auto change = [this](QObject* sender) { return [this, sender] { ctrlChange(sender); }; };
    // The boxes of the colour page, the bracket grid and the reserved words report through their
    // binders.
    const std::initializer_list<QCheckBox*> bound = {chkColorBold,   chkColorItalic,      chkColorUnderline, chkBracketBold,
                                                     chkBracketItalic, chkBracketUnderline, chkReserveCase};
    // Boxes listed in bound are passed over because their binder already calls ctrlChange;
    // connecting them here too would report each click twice.
    for (QCheckBox* box : checkBoxes_)
        if (std::find(bound.begin(), bound.end(), box) == bound.end())
            connect(box, &QCheckBox::clicked, this, change(box));
    for (T_RadioGroup* group : {rdgKind, rdgTabCount, rdgCaretStyle, rdgGauge})
        group->OnClick = change(group);
    for (QSpinBox* box : {spnMarginLeft, spnMarginTop, spnMarginLine, spnMarginCharacter, spnWrapByte})
        connect(box, &QSpinBox::valueChanged, this, change(box));
    for (QLineEdit* edit : {edtHelpFile, edtFollowStr, edtLeadStr, edtPunctuationStr, edtQuotation, edtCommenter})
        connect(edit, &QLineEdit::textChanged, this, change(edit));
    for (T_ColorBox* box : {cmbRulerFore, cmbRulerBack, cmbRulerMark, cmbLeftbarFore, cmbLeftbarBack})
        box->OnChange = change(box);
    connect(btnUnifyBack, &QPushButton::clicked, this, change(btnUnifyBack));
    connect(lstFont, &QListWidget::currentRowChanged, this, change(lstFont));
    connect(cmbFontSize, &QComboBox::currentTextChanged, this, change(cmbFontSize));
    // activated is sent for a user's choice and not for setCurrentIndex, so FillTitles can rebuild
    // the box without switching definitions.
    connect(cmbTitle, &QComboBox::activated, this, vcl::GuardedSlot([this](int index) { SelectDefinition(index); }));
    connect(btnTitle, &QPushButton::clicked, this, vcl::GuardedSlot([this] { btnTitleClick(); }));
    connect(btnMaskAdd, &QPushButton::clicked, this, vcl::GuardedSlot([this] { btnFileMaskClick(true); }));
    connect(btnMaskDelete, &QPushButton::clicked, this, vcl::GuardedSlot([this] { btnFileMaskClick(false); }));
    connect(spbHelpFile, &QToolButton::clicked, this, vcl::GuardedSlot([this] {
        HelpFileDialog dialog(this, edtHelpFile->text());
        // On a cancel the old path stays. Setting a different text fires textChanged, which
        // enables Apply without further code here.
        if (vcl::RunModal(dialog) == vcl::mrOk)
            edtHelpFile->setText(dialog.File());
    }));
    connect(tvwTree, &QTreeWidget::currentItemChanged, this, vcl::GuardedSlot([this](QTreeWidgetItem* item) {
        // The current item can be null, for instance when the tree loses its current item; there
        // is then no page to show.
        if (!item)
            return;
        // Turning to another page is not an edit, so signals raised on the way must not enable
        // Apply.
        LoadingScope loading(*this);
        ShowPage(item->text(0));
    }));
    connect(btnOk, &QPushButton::clicked, this, vcl::GuardedSlot([this] { done(vcl::mrOk); }));
    connect(btnCancel, &QPushButton::clicked, this, vcl::GuardedSlot([this] { done(vcl::mrCancel); }));
    connect(btnApply, &QPushButton::clicked, this, vcl::GuardedSlot([this] { Apply(); }));
}

// Compares captions exactly. If none matches, the page on view stays.
void TfrmEditorExCust::ShowPage(const QString& caption)
{
    for (int i = 0; i < pgcPages->count(); ++i) {
        if (pgcPages->widget(i)->property("caption").toString() == caption)
            pgcPages->setCurrentIndex(i);
    }
}

// Works on a copy, so the caller's list is unchanged whatever the user does; edits reach the
// caller through OnApply. An index outside the list opens the first definition.
int TfrmEditorExCust::Execute(const T_PropList& list, int index)
{
    list_->Assign(list);
    pgcPages->setCurrentIndex(0);
    std::optional<int32_t> id;
    // The Id is taken from the copy before the title box is filled, because FillTitles looks
    // definitions up by Id and not by position.
    if (index >= 0 && index < list_->Count())
        id = list_->GetItem(index).Id;
    // At least one definition must exist from here on: the argument of value_or below is evaluated
    // even when id is set, so GetItem(0) is always called.
    if (list_->Count() == 0)
        list_->Add().Title = "標準"_sj;
    FillTitles(id.value_or(list_->GetItem(0).Id));
    {
        LoadingScope loading(*this);
        // With no current definition and loading_ raised, SelectDefinition skips its save.
        // Otherwise the controls, still holding defaults or the values of an earlier run, would be
        // written over an entry of the new list.
        current_ = -1;
        SelectDefinition(std::max(cmbTitle->currentIndex(), 0));
    }
    // The search is recursive because some pages are child nodes. Making the found item current is
    // enough, as the tree's handler then shows its page.
    if (!RememberedPage().isEmpty()) {
        const QList<QTreeWidgetItem*> found =
            tvwTree->findItems(RememberedPage(), Qt::MatchExactly | Qt::MatchRecursive);
        if (!found.isEmpty()) {
            tvwTree->setCurrentItem(found.front());
            tvwTree->setFocus();
        }
    }
    const int result = vcl::RunModal(*this);
    // Remembered after OK and after a cancel alike.
    if (QTreeWidgetItem* item = tvwTree->currentItem())
        RememberedPage() = item->text(0);
    // OK applies only what is still pending. After Apply has succeeded and nothing else was
    // changed, the button is off and OnApply is not called a second time.
    if (result == vcl::mrOk && btnApply->isEnabled())
        Apply();
    return result;
}

// Rows are added in list order, so a row number in the box is also an index into list_;
// SelectDefinition relies on this. An Id that is no longer in the list falls back to row 0.
void TfrmEditorExCust::FillTitles(int32_t selectId)
{
    cmbTitle->clear();
    for (int i = 0; i < list_->Count(); ++i)
        cmbTitle->addItem(Q(list_->GetItem(i).Title));
    const int index = list_->IndexOfId(selectId);
    cmbTitle->setCurrentIndex(index >= 0 ? index : 0);
}

// Esc and the window's close button end the dialog with Qt's own reject code and not with
// mrCancel, so whatever is not mrOk is turned into mrCancel.
int TfrmEditorExCust::ShowModal() { return exec() == vcl::mrOk ? vcl::mrOk : vcl::mrCancel; }

std::string TfrmEditorExCust::Caption() const { return S(windowTitle()); }

void TfrmEditorExCust::Apply()
{
    // The save comes first because the handler reads the working list, which lacks the latest
    // control values of the shown definition until then.
    SaveControls();
    if (OnApply) {
        OnApply(*this);
        // Reached only if OnApply returns normally. If it throws, or if no handler is set, the
        // button stays enabled and the edits still count as pending.
        btnApply->setEnabled(false);
    }
}

// Needs a valid current_. The reference leads into the working list, so changes made through it
// are changes to that list.
T_PropItem& TfrmEditorExCust::Shown() { return list_->GetItem(current_); }

// Switches the dialog to another definition. Going from 0 to 2, the controls are first written to
// entry 0, then current_ becomes 2 and entry 2 is loaded.
void TfrmEditorExCust::SelectDefinition(int index)
{
    if (index < 0)
        vcl::AssertionFailure("EditorExCust");
    // Must run before current_ changes, or the old values would land in the new entry, and before
    // the scope below, since SaveControls does nothing while loading_ is above zero. A caller that
    // holds a scope of its own suppresses this save on purpose.
    SaveControls();
    current_ = index;
    LoadingScope loading(*this);
    LoadControls();
    EnableDependents();
    RefreshFontSample();
}

// Greys out settings that depend on another box: the two indent options need auto indent, and the
// wrap width is fixed by hand only while automatic wrapping is off. Disabled controls keep their
// values and are still saved.
void TfrmEditorExCust::EnableDependents()
{
    chkTabIndent->setEnabled(chkAutoIndent->isChecked());
    chkPrevSpaceIndent->setEnabled(chkAutoIndent->isChecked());
    const bool fixedWidth = !chkAutoWrap->isChecked();
    lblWrapByte->setEnabled(fixedWidth);
    spnWrapByte->setEnabled(fixedWidth);
}

// Fills the controls from the shown definition and is the counterpart of SaveControls: a new
// setting needs a line in both, or it is lost or overwritten with a stale control value. The
// caller must hold a LoadingScope, because many of these setters raise change signals.
void TfrmEditorExCust::LoadControls()
{
    T_PropItem& item = Shown();
    const T_EditorExProp& p = item.Prop;
    cmbFileMask->clear();
    for (const std::string& mask : item.Fountain.FileExtList)
        cmbFileMask->addItem(Q(mask));
    // Qt selects the first item added to an empty combo box, so the selection and the edit text
    // are cleared to start with no mask chosen.
    cmbFileMask->setCurrentIndex(-1);
    cmbFileMask->setEditText({});
    // Setting the index does not fire OnClick, so loading a kind does not run the branch of
    // ctrlChange that calls SetFountainClass.
    rdgKind->SetItemIndex(static_cast<int>(item.Fountain.Kind));
    edtHelpFile->setText(Q(item.HelpFile));
    custBrackets_->LoadFromBrackets(item.Fountain.Brackets);
    custReserve_->LoadFromWordList(item.Fountain.ReserveWordList, item.Fountain.CaseSensitive);
    const bool plainKind = item.Fountain.Kind == T_FountainKind::Editor;
    // Quotation and comment text can be edited for the Editor kind alone. SaveControls applies the
    // same test, so the hidden fields are not written back for other kinds.
    pnlQuote->setVisible(plainKind);
    edtQuotation->setText(Q(item.Fountain.Quotation));
    edtCommenter->setText(Q(item.Fountain.Commenter));

    chkAutoIndent->setChecked(p.Caret.AutoIndent);
    chkTabIndent->setChecked(p.Caret.TabIndent);
    chkPrevSpaceIndent->setChecked(p.Caret.PrevSpaceIndent);
    chkBackSpaceUnIndent->setChecked(p.Caret.BackSpaceUnIndent);
    chkFreeCaret->setChecked(p.Caret.FreeCaret);
    chkNextLine->setChecked(p.Caret.NextLine);
    chkRowSelect->setChecked(p.Caret.RowSelect);
    chkSelMove->setChecked(p.Caret.SelMove);
    chkSoftTab->setChecked(p.Caret.SoftTab);
    chkHitSelect->setChecked(p.HitStyle == ted::THitStyle::hsSelect);

    spnMarginLeft->setValue(p.Margin.Left);
    spnMarginTop->setValue(p.Margin.Top);
    spnMarginLine->setValue(p.Margin.Line);
    spnMarginCharacter->setValue(p.Margin.Character);
    // Maps 2, 4, 6 and 8 to buttons 0 to 3. Values between or beyond these still get a button: 5
    // gives 3 / 2 = 1, the button for 4, and 16 gives 7, clamped to 3, the button for 8.
    rdgTabCount->SetItemIndex(std::clamp((p.Caret.TabSpaceCount - 2) / 2, 0, 3));
    // The four scroll bar styles are split into two independent boxes: ssBoth checks both, ssNone
    // neither. SaveControls puts them together again.
    chkScrollHorz->setChecked(p.ScrollBars == ted::TScrollStyle::ssHorizontal || p.ScrollBars == ted::TScrollStyle::ssBoth);
    chkScrollVert->setChecked(p.ScrollBars == ted::TScrollStyle::ssVertical || p.ScrollBars == ted::TScrollStyle::ssBoth);
    rdgCaretStyle->SetItemIndex(p.Caret.Style == ted::TCaretStyle::csBrief ? 1 : 0);

    const QList<QListWidgetItem*> fonts = lstFont->findItems(Q(p.Font.Name), Qt::MatchExactly);
    // A font missing from the list leaves no current row, which SaveControls takes as the sign to
    // keep the stored name.
    lstFont->setCurrentItem(fonts.isEmpty() ? nullptr : fonts.front());
    cmbFontSize->setEditText(QString::number(p.Font.Size));

    cmbRulerFore->SetSelected(p.Ruler.Color);
    cmbRulerBack->SetSelected(p.Ruler.BkColor);
    cmbRulerMark->SetSelected(p.Ruler.MarkColor);
    // A range of 8 selects the first button and any other value the second.
    rdgGauge->SetItemIndex(p.Ruler.GaugeRange == 8 ? 0 : 1);
    chkRulerVisible->setChecked(p.Ruler.Visible);

    cmbLeftbarFore->SetSelected(p.Leftbar.Color);
    cmbLeftbarBack->SetSelected(p.Leftbar.BkColor);
    chkNumberRow->setChecked(p.Leftbar.ShowNumberMode == ted::TNumberMode::nmRow);
    chkLeftbarVisible->setChecked(p.Leftbar.Visible);

    chkMarkRet->setChecked(p.Marks.RetMark.Visible);
    chkMarkTab->setChecked(p.ExMarks.TabMark.Visible);
    chkMarkEof->setChecked(p.Marks.EofMark.Visible);
    chkMarkUnderline->setChecked(p.Marks.Underline.Visible);
    chkMarkWrap->setChecked(p.Marks.WrapMark.Visible);
    chkMarkSpace->setChecked(p.ExMarks.SpaceMark.Visible);
    chkMarkDBSpace->setChecked(p.ExMarks.DBSpaceMark.Visible);

    chkWordWrap->setChecked(p.WordWrap);
    spnWrapByte->setValue(p.WrapOption.WrapByte);
    chkWordBreak->setChecked(p.WrapOption.WordBreak);
    chkWrapLine->setChecked(p.ExMarks.WrapLine.Visible);
    chkAutoWrap->setChecked(p.AutoWrap);

    chkFollowPunctuation->setChecked(p.WrapOption.FollowPunctuation);
    chkFollowRetMark->setChecked(p.WrapOption.FollowRetMark);
    chkLeading->setChecked(p.WrapOption.Leading);
    edtFollowStr->setText(Q(p.WrapOption.FollowStr));
    edtLeadStr->setText(Q(p.WrapOption.LeadStr));
    edtPunctuationStr->setText(Q(p.WrapOption.PunctuationStr));

    ShowColorElements();
    // The first definition shows no mask controls, whatever ShowFileMask says. Both Show flags are
    // read here, so they have to be set before Execute.
    const bool masks = ShowFileMask && current_ != 0;
    grpFileMask->setVisible(masks);
    pnlFileMask->setVisible(masks);
    lblHelpFile->setVisible(ShowHelpFile);
    edtHelpFile->setVisible(ShowHelpFile);
    spbHelpFile->setVisible(ShowHelpFile);
}

// Writes the controls into the shown definition of the working list. It has no lines for the
// colour page's boxes, because that page is handled by custColors_.
void TfrmEditorExCust::SaveControls()
{
    // Does nothing while controls are being filled, when they may be a mix of two definitions, nor
    // when current_ names no entry, as before the first selection or after the list has become
    // shorter.
    if (loading_ > 0 || current_ < 0 || current_ >= list_->Count())
        return;
    T_PropItem& item = Shown();
    T_EditorExProp& p = item.Prop;
    // The list is rebuilt from the box's rows in their order. Text typed into the edit field but
    // not added with the button is not part of it.
    item.Fountain.FileExtList.clear();
    for (int i = 0; i < cmbFileMask->count(); ++i)
        item.Fountain.FileExtList.push_back(S(cmbFileMask->itemText(i)));
    item.HelpFile = S(edtHelpFile->text());
    custBrackets_->SaveToBrackets(item.Fountain.Brackets);
    custReserve_->SaveToWordList(item.Fountain.ReserveWordList, item.Fountain.CaseSensitive);
    // Tests the kind stored in the definition, not the radio button. During a change of kind this
    // is still the old kind, which is the one the two fields belong to.
    if (item.Fountain.Kind == T_FountainKind::Editor) {
        item.Fountain.Commenter = S(edtCommenter->text());
        // An empty edit keeps the quotation character: the file has no way to hold "none".
        const std::string quotation = S(edtQuotation->text());
        if (!quotation.empty())
            item.Fountain.Quotation = quotation.substr(0, 1);
    }

    p.Caret.AutoIndent = chkAutoIndent->isChecked();
    p.Caret.TabIndent = chkTabIndent->isChecked();
    p.Caret.PrevSpaceIndent = chkPrevSpaceIndent->isChecked();
    p.Caret.BackSpaceUnIndent = chkBackSpaceUnIndent->isChecked();
    p.Caret.FreeCaret = chkFreeCaret->isChecked();
    p.Caret.NextLine = chkNextLine->isChecked();
    p.Caret.RowSelect = chkRowSelect->isChecked();
    p.Caret.SelMove = chkSelMove->isChecked();
    p.Caret.SoftTab = chkSoftTab->isChecked();
    p.HitStyle = chkHitSelect->isChecked() ? ted::THitStyle::hsSelect : ted::THitStyle::hsDraw;

    p.Margin.Left = spnMarginLeft->value();
    p.Margin.Top = spnMarginTop->value();
    p.Margin.Line = spnMarginLine->value();
    p.Margin.Character = spnMarginCharacter->value();
    // The reverse of the mapping in LoadControls: button 2 gives 2 * 2 + 2 = 6. With no button
    // checked, -1 is raised to 0 and the result is 2.
    p.Caret.TabSpaceCount = 2 * std::max(rdgTabCount->ItemIndex(), 0) + 2;
    const bool horz = chkScrollHorz->isChecked();
    const bool vert = chkScrollVert->isChecked();
    p.ScrollBars = horz && vert ? ted::TScrollStyle::ssBoth
                   : horz       ? ted::TScrollStyle::ssHorizontal
                   : vert       ? ted::TScrollStyle::ssVertical
                                : ted::TScrollStyle::ssNone;
    p.Caret.Style = rdgCaretStyle->ItemIndex() == 1 ? ted::TCaretStyle::csBrief : ted::TCaretStyle::csDefault;

    // A font that is not listed stays as it is.
    if (const QListWidgetItem* font = lstFont->currentItem())
        p.Font.Name = S(font->text());
    // Text that is not a whole number, such as an empty string or "10.5", and a plain 0 leave the
    // stored size alone; " 10 " is trimmed and gives 10. Negative sizes are accepted here.
    bool isNumber = false;
    const int size = cmbFontSize->currentText().trimmed().toInt(&isNumber);
    if (isNumber && size != 0)
        p.Font.Size = size;

    p.Ruler.Color = cmbRulerFore->Selected();
    p.Ruler.BkColor = cmbRulerBack->Selected();
    p.Ruler.MarkColor = cmbRulerMark->Selected();
    // Button 0 gives 8 and button 1 gives 10; no checked button counts as button 0.
    p.Ruler.GaugeRange = 8 + 2 * std::max(rdgGauge->ItemIndex(), 0);
    p.Ruler.Visible = chkRulerVisible->isChecked();

    p.Leftbar.Color = cmbLeftbarFore->Selected();
    p.Leftbar.BkColor = cmbLeftbarBack->Selected();
    p.Leftbar.ShowNumberMode = chkNumberRow->isChecked() ? ted::TNumberMode::nmRow : ted::TNumberMode::nmLine;
    p.Leftbar.Visible = chkLeftbarVisible->isChecked();

    p.Marks.RetMark.Visible = chkMarkRet->isChecked();
    p.ExMarks.TabMark.Visible = chkMarkTab->isChecked();
    p.Marks.EofMark.Visible = chkMarkEof->isChecked();
    p.Marks.Underline.Visible = chkMarkUnderline->isChecked();
    p.Marks.WrapMark.Visible = chkMarkWrap->isChecked();
    p.ExMarks.SpaceMark.Visible = chkMarkSpace->isChecked();
    p.ExMarks.DBSpaceMark.Visible = chkMarkDBSpace->isChecked();

    p.WordWrap = chkWordWrap->isChecked();
    p.WrapOption.WrapByte = spnWrapByte->value();
    p.WrapOption.WordBreak = chkWordBreak->isChecked();
    p.ExMarks.WrapLine.Visible = chkWrapLine->isChecked();
    p.AutoWrap = chkAutoWrap->isChecked();

    p.WrapOption.FollowPunctuation = chkFollowPunctuation->isChecked();
    p.WrapOption.FollowRetMark = chkFollowRetMark->isChecked();
    p.WrapOption.Leading = chkLeading->isChecked();
    p.WrapOption.FollowStr = S(edtFollowStr->text());
    p.WrapOption.LeadStr = S(edtLeadStr->text());
    p.WrapOption.PunctuationStr = S(edtPunctuationStr->text());

    custColors_->CopyAnkToDbcs();
    // The editor's background follows the first element's.
    if (const ted::TEditorColor* first = custColors_->ElementColor(0))
        p.Color = first->BkColor;
}

// The common end point for user changes. It does the extra work some senders need and then enables
// Apply; senders without a branch just do the latter.
void TfrmEditorExCust::ctrlChange(QObject* sender)
{
    // Choosing another definition or a mask from the list is not an edit. Changes to the masks
    // arrive with the add or delete button as sender.
    if (sender == cmbTitle || sender == cmbFileMask)
        return;
    if (sender == rdgKind) {
        const int kind = rdgKind->ItemIndex();
        if (kind < 0 || kind >= kFountainKindCount)
            vcl::AssertionFailure("EditorExCust");
        // Stores pending edits under the old kind before the definition is changed. Done later,
        // the old brackets, words and masks on screen would be written into the new kind's data.
        SaveControls();
        Shown().SetFountainClass(static_cast<T_FountainKind>(kind));
        // Opened after the save, which it would otherwise block. It ends with this branch, so the
        // test at the bottom sees the counter back at zero and the change of kind enables Apply.
        LoadingScope loading(*this);
        const T_FountainData& fountain = Shown().Fountain;
        cmbFileMask->clear();
        for (const std::string& mask : fountain.FileExtList)
            cmbFileMask->addItem(Q(mask));
        // Only controls fed from Fountain are refreshed here; the remaining pages show settings
        // that this branch leaves alone.
        ShowColorElements();
        custBrackets_->LoadFromBrackets(fountain.Brackets);
        custReserve_->LoadFromWordList(fountain.ReserveWordList, fountain.CaseSensitive);
        pnlQuote->setVisible(fountain.Kind == T_FountainKind::Editor);
        edtQuotation->setText(Q(fountain.Quotation));
        edtCommenter->setText(Q(fountain.Commenter));
    } else if (sender == chkAutoIndent || sender == chkAutoWrap) {
        EnableDependents();
    } else if (sender == btnUnifyBack) {
        // Any answer but yes leaves at once, so a declined question changes no colour and does not
        // enable Apply.
        if (MessageDlgCentered(this, "背景色を全て統一しますか？"_sj, vcl::mtConfirmation, vcl::mbYesNo) != vcl::mrYes)
            return;
        custColors_->UnifyBackground(cmbColorBack->Selected());
    } else if (sender == lstFont || sender == cmbFontSize) {
        RefreshFontSample();
    }
    if (loading_ <= 0)
        btnApply->setEnabled(true);
}

// Adds the typed mask to the list or removes the chosen one. In an editable box the current row
// can stay put while the text is changed, so both branches compare the two before acting.
void TfrmEditorExCust::btnFileMaskClick(bool add)
{
    if (add) {
        const QString text = cmbFileMask->currentText();
        // True when the text differs from the current row, as when "*.log" is typed while "*.txt"
        // is current. Text equal to the current row is not added again; the other rows are not
        // compared.
        const bool typed = cmbFileMask->currentIndex() < 0 || cmbFileMask->itemText(cmbFileMask->currentIndex()) != text;
        if (text.isEmpty() || !typed)
            return;
        cmbFileMask->addItem(text);
        cmbFileMask->setCurrentIndex(-1);
        cmbFileMask->setEditText({});
    } else {
        const int index = cmbFileMask->currentIndex();
        // Deletes only if the field still shows the current row's text. After other text has been
        // typed, a click would otherwise remove a mask the user no longer sees.
        if (index < 0 || cmbFileMask->itemText(index) != cmbFileMask->currentText())
            return;
        cmbFileMask->removeItem(index);
        cmbFileMask->setCurrentIndex(-1);
        cmbFileMask->setEditText({});
    }
    // The early returns above skip this call, so a click that changed nothing does not enable
    // Apply.
    ctrlChange(add ? btnMaskAdd : btnMaskDelete);
}

void TfrmEditorExCust::btnTitleClick()
{
    // Kept as an Id because positions in the list may differ once the title dialog has closed.
    const int32_t shownId = Shown().Id;
    TfrmEditorExCustTitle titles(this);
    if (titles.Execute(*list_, current_) != vcl::mrOk)
        return;
    // Set directly, as the title dialog's changes do not pass through ctrlChange.
    btnApply->setEnabled(true);
    FillTitles(shownId);
    // Keeps SelectDefinition from saving first: current_ still holds the position from before the
    // title dialog, which may now belong to a different definition.
    LoadingScope loading(*this);
    SelectDefinition(std::max(cmbTitle->currentIndex(), 0));
}

// Starts from the sample's present font and replaces just the parts that are known. With no row
// selected the family stays, and with unusable size text the size stays.
void TfrmEditorExCust::RefreshFontSample()
{
    QFont font = pnlFontSample->font();
    if (const QListWidgetItem* item = lstFont->currentItem())
        font.setFamily(item->text());
    bool isNumber = false;
    const int size = cmbFontSize->currentText().trimmed().toInt(&isNumber);
    // Stricter than the test in SaveControls, because setPointSize requires a value above zero.
    if (isNumber && size > 0)
        font.setPointSize(size);
    pnlFontSample->setFont(font);
}

// Runs the dialog for a caller that supplies a callback. The callback can run several times, once
// for each press of Apply with a further time on OK if edits are pending, so the return value of
// Execute is not needed.
void EditPlainTextFormats(const T_PropList& definitions, int index, const std::string& selMoveCaption,
                          const std::function<void(const T_PropList& edited)>& apply, QWidget* parent)
{
    TfrmEditorExCust dialog(parent);
    // The box can't be changed here, but its value is still loaded and saved with the rest, so the
    // stored setting passes through unaltered.
    dialog.chkSelMove->setEnabled(false);
    dialog.chkSelMove->setText(Q(selMoveCaption));
    dialog.ShowHelpFile = true;
    // Capturing apply by reference is sound because Execute blocks until the dialog closes, and
    // dialog itself ends with this function. An empty apply is skipped, yet Apply still turns the
    // button off, since OnApply is set.
    dialog.OnApply = [&apply](TfrmEditorExCust& sender) {
        if (apply)
            apply(sender.WorkingList());
    };
    dialog.Execute(definitions, index);
}

} // namespace orrelin
