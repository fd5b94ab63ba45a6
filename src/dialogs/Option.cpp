/*
 * Lets the user edit the program's settings in one modal dialog, with a tree of page names beside
 * a page control whose tabs are hidden. Tree items and pages are tied only by equal caption text,
 * which ShowPageOf compares. While the pages are built, Sys, Flag, Text and Number note which
 * control stands for which settings member. Execute receives the settings, keeps pointers to them,
 * fills the controls, runs the dialog and calls SaveControls only after OK.
 */
#include "dialogs/Option.h"

#include "dialogs/OptionMap.h"
#include "editors/EditorExCust.h"
#include "myVCL/ui/BrowseDlg.h"
#include "myVCL/ui/ColorPicker.h"
#include "myVCL/ui/FontDialog.h"
#include "myVCL/ui/SysUtils.h"
#include "platform/vcl/Guard.h"
#include "platform/vcl/ui/Label.h"
#include "platform/vcl/ui/UpDown.h"
#include "platform/win/Codepage932.h"
#include "storage/IniFile.h"
#include "storage/ui/FileDlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QAbstractItemDelegate>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <stdexcept>

namespace orrelin {

using namespace win::literals;

namespace {

// Opens `button`'s colour picker when the watched widget's accelerator is pressed.
class TOpenPickerOnShortcut final : public QObject {
public:
    // The parent owns the filter, while the button is only watched. Giving the watched widget as
    // the parent makes both end together.
    TOpenPickerOnShortcut(T_ColorDropButton* button, QObject* parent) : QObject(parent), button_(button) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Qt delivers an accelerator as a Shortcut event; other events take their normal way. The
        // pointer turns null when the button is destroyed, and with no button or a disabled one
        // the accelerator is left to the widget itself.
        if (event->type() != QEvent::Shortcut || !button_ || !button_->isEnabled())
            return QObject::eventFilter(watched, event);
        button_->OpenPicker();
        // Reporting the event as handled keeps the group box from moving the focus as well.
        return true;
    }

private:
    QPointer<T_ColorDropButton> button_;
};

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

using win::Q;

// The cast is unchecked, so this may be called only for pages made by NewPage, which gives them a
// QVBoxLayout.
QVBoxLayout* PageLayout(QWidget* page) { return static_cast<QVBoxLayout*>(page->layout()); }

// A page of `pages` whose rows stack from the top.
QWidget* NewPage(QTabWidget& pages, const char* caption)
{
    auto* page = new QWidget(&pages);
    auto* layout = new QVBoxLayout(page);
    layout->setAlignment(Qt::AlignTop);
    pages.addTab(page, U(caption));
    return page;
}

QToolButton* Button(QWidget* parent, const char* caption)
{
    auto* button = new QToolButton(parent);
    button->setText(U(caption));
    return button;
}

// `widget` at the end of the page's last row.
void AddToLastRow(QWidget* page, QWidget* widget)
{
    // The last item of the page must be a row, as Text, Number and Row leave behind. For a plain
    // widget such as a check box or a hint label the item's layout() is null, so this has to be
    // called straight after the row is made and before a hint is added below it.
    QVBoxLayout* layout = PageLayout(page);
    static_cast<QHBoxLayout*>(layout->itemAt(layout->count() - 1)->layout())->addWidget(widget);
}

// A label with its hot key leading to `buddy`, in a row of its own with what follows it.
QHBoxLayout* Row(QWidget* page, const char* caption, QWidget* buddy)
{
    auto* row = new QHBoxLayout;
    auto* label = new vcl::TLabel(U(caption), page);
    label->setBuddy(buddy);
    row->addWidget(label);
    // The buddy is item 1 of the row and takes the spare width. Number relies on that position
    // when it takes the stretch away again.
    row->addWidget(buddy, 1);
    PageLayout(page)->addLayout(row);
    return row;
}

// The names and the colours below are paired by position, and ResetNodeColors reads both with the
// row number. An entry added to one needs its partner in the other.
constexpr std::array<const char*, 16> kNodeColorDefaultNames = {
    "標準", "茶色", "緑", "オリーブ", "紺", "紫", "青緑", "灰色", "銀色", "赤", "ライム", "黄色", "青", "赤紫", "水色", "白"};
// A TColor holds its bytes as blue, green, red from the high end: 0x0000FF is red and 0xFF0000 is
// blue. The first entry is the system's window text colour instead of a fixed value, and its row
// cannot be edited in the dialog.
constexpr std::array<vcl::TColor, 16> kNodeColorDefaults = {
    vcl::clWindowText, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0x808080,
    0xC0C0C0,          0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};

} // namespace

TfrmOption::TfrmOption(QWidget* owner) : T_ModalForm(owner, "オプション設定"_sj, owner)
{
    TreeView1 = new QTreeWidget(this);
    TreeView1->setHeaderHidden(true);
    TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeView1->setMinimumWidth(150);
    PageControl1 = new QTabWidget(this);
    // Only the bar is hidden. The tab captions stay in use, because ShowPageOf finds a page by
    // them.
    PageControl1->tabBar()->hide();

    // The order of these calls is the order of the pages, and the first one must put the basic
    // page at index 0, which Execute shows before it looks for the start page.
    BuildBasicPages();
    BuildFilePages();
    BuildMenuPages();
    BuildTreePages();
    BuildEditorPages();
    BuildTree();

    auto* buttons = MakeOkCancelRow(btnOk, btnCancel);
    // Clicking them must leave an icon name's editor open: OK and Cancel first end that edit.
    btnOk->setFocusPolicy(Qt::NoFocus);
    btnCancel->setFocusPolicy(Qt::NoFocus);
    auto* body = new QHBoxLayout;
    body->addWidget(TreeView1);
    body->addWidget(PageControl1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addLayout(buttons);
    // The signals are connected last, since the Build methods create the controls that are
    // connected here.
    BindInteractions();
}

TfrmOption::~TfrmOption() = default;

// Building -------------------------------------------------------------------------------------------

QWidget* TfrmOption::AddPage(const char* caption) { return NewPage(*PageControl1, caption); }

// Adds a check box for a system option and records the pair in sysChecks_. A check box created
// without this helper or Flag is in neither list and needs code of its own to carry its value.
QCheckBox* TfrmOption::Sys(QWidget* page, const char* caption, TSysOption member)
{
    auto* box = new QCheckBox(U(caption), page);
    PageLayout(page)->addWidget(box);
    sysChecks_.push_back({box, member});
    return box;
}

// The pointer to member names the field without needing a settings object, which arrives only with
// Execute.
QCheckBox* TfrmOption::Flag(QWidget* page, const char* caption, bool T_IniFile::*field)
{
    auto* box = new QCheckBox(U(caption), page);
    PageLayout(page)->addWidget(box);
    boolChecks_.push_back({box, field});
    return box;
}

QLineEdit* TfrmOption::Text(QWidget* page, const char* caption, std::string T_IniFile::*field, bool trimmed)
{
    auto* edit = new QLineEdit(page);
    Row(page, caption, edit);
    // A null field keeps the edit out of textEdits_. The default extension and the four popup
    // image sizes are made this way, so whoever adds such an edit must also carry its value to and
    // from the settings.
    if (field)
        textEdits_.push_back({edit, field, trimmed});
    return edit;
}

vcl::TUpDown* TfrmOption::Number(QWidget* page, const char* caption, const char* unit, int min, int max,
                                 QLineEdit*& edit, int32_t T_IniFile::*field, int step)
{
    // The caller's pointer is set here, before it is used below; `edit` is a reference to the
    // member, so the member is valid once this returns.
    edit = new QLineEdit(page);
    edit->setMaximumWidth(70);
    auto* upDown = new vcl::TUpDown(page);
    upDown->SetRange(min, max);
    upDown->Increment = step;
    upDown->SetAssociate(edit);
    QHBoxLayout* row = Row(page, caption, edit);
    // Row gave the edit all the spare width. With the stretch back at 0 the edit stays narrow and
    // the arrows and the unit sit right beside it, while the stretch added at the end takes up the
    // rest of the row.
    row->setStretch(1, 0);
    row->addWidget(upDown);
    // Both a null and an empty unit leave the label out.
    if (unit && *unit)
        row->addWidget(new vcl::TLabel(U(unit), page));
    row->addStretch();
    if (field)
        numberEdits_.push_back({upDown, field});
    return upDown;
}

void TfrmOption::BuildBasicPages()
{
    using O = TSysOption;
    QWidget* basic = AddPage("基本");
    // These inner tabs belong to pageBasic and not to PageControl1, so they have no items in the
    // tree. The user reaches them by their own visible tab bar, and Execute goes back to the first
    // one each time.
    pageBasic = new QTabWidget(basic);
    PageLayout(basic)->addWidget(pageBasic);
    QWidget* one = NewPage(*pageBasic, "その １");
    chkCaptionExt = Sys(one, "各タブにファイル拡張子を表示する(&E)", O::eSYS_CAPTIONEXT);
    chkConfirmOtherClose = Sys(one, "「他ページを閉じる」時に確認する。(&C)", O::eSYS_CONFIRM_OTHER_CLOSE);
    chkSaveMark = Sys(one, "保存時にマーク情報も記録する(&S)", O::eSYS_SAVE_MARK);
    chkSaveKeepNode = Sys(one, "保存時にノード状態も保存する(&N)", O::eSYS_SAVEKEEPNODE);
    chkLoadKeepNode = Sys(one, "読込時にノード状態を復元(&K)", O::eSYS_KEEPNODE);
    chkKeepFixedTab = Sys(one, "ノード復元時に固定タブも復元(&L)", O::eSYS_KEEPFIXEDTAB);
    chkFileReload = Sys(one, "前回終了時のファイルを読み込む(&R)", O::eSYS_FILERELOAD);
    chkAlwaysCanSave = Flag(one, "上書き保存を常に有効にする(&A)", &T_IniFile::AlwaysCanSave);
    chkTabRightSelect = Sys(one, "マウス右クリックでタブを切り替える(&T)", O::eSYS_TABRIGHTSELECT);
    chkVisibleList = Sys(one, "リストバーをデフォルトで表示する(&D)", O::eSYS_VISIBLELIST);
    chkImeModeOn = Flag(one, "起動時に日本語入力モードにする(&J)", &T_IniFile::ImeModeOn);
    QWidget* two = NewPage(*pageBasic, "その 2");
    chkSaveCaretAttr = Sys(two, "ノードのキャレット位置を保持する(&V)", O::eSYS_SAVECARETATTR);
    chkCopyPathFile = Sys(two, "ノード名フルパスコピー時にファイル名を付与(&F)", O::eSYS_COPYPATHFILE);
    chkUseBrowser = Flag(two, "ファイルロード時にブラウザモード有効(&B)", &T_IniFile::UseBrowser);
    chkWebAttachHide = Sys(two, "ブラウザ表示ノードの添付を表示しない(&T)", O::eSYS_WEBATTACHHIDE);
    chkAutoSaveExit = Flag(two, "終了時に自動保存する(&A)", &T_IniFile::AutoSaveExit);
    chkToolCmdTimerVisible = Flag(two, "外部ツール起動中にタイマーを表示する(&E)", &T_IniFile::ToolCmdTimerVisible);

    QWidget* ext1 = AddPage("拡張-1");
    chkTaskTray = Sys(ext1, "タスクトレイに格納(&R)", O::eSYS_TASKTRAY);
    chkHideTrayStart = Sys(ext1, "起動時に表示しない(&H)", O::eSYS_HIDETRAYSTART);
    grpTaskBar = new T_RadioGroup("タスクバーへの表示(&T)："_sj,
                                  {"常に表示しない"_sj, "開いている時のみ表示する"_sj, "最小化時も表示する"_sj,
                                   "常に表示する (閉じた時も)"_sj},
                                  ext1);
    PageLayout(ext1)->addWidget(grpTaskBar);
    auto* colours = new QGroupBox(U("ツリー/一覧の色(&C)："), ext1);
    auto* colourRow = new QHBoxLayout(colours);
    btnTreeForeColor = NewColorDropButton(colours, "文字"_sj, vcl::clWindowText);
    btnTreeBackColor = NewColorDropButton(colours, "背景"_sj, vcl::clWindow);
    colourRow->addWidget(btnTreeForeColor);
    colourRow->addWidget(btnTreeBackColor);
    colourRow->addStretch();
    // The colour buttons take no focus, which the group's accelerator would give its first
    // control: the accelerator opens the first colour's picker instead.
    colours->installEventFilter(new TOpenPickerOnShortcut(btnTreeForeColor, colours));
    PageLayout(ext1)->addWidget(colours);
    edtWikiImgAttr = Text(ext1, "Wiki  の <IMG> タグに追加する属性(&I)：", &T_IniFile::WikiImgAttr);

    QWidget* ext2 = AddPage("拡張-2");
    udPasteWait = Number(ext2, "直前の窓への貼り付け時のウェイト(&W)：", "ms", 0, 1000, edtPasteWait, &T_IniFile::PasteWait);
    edtAppCaption = Text(ext2, "アプリケーションタイトル(&T)：", &T_IniFile::AppCaption, true);
    PageLayout(ext2)->addWidget(new vcl::TLabel(U("(タスクバーの表示変更は要再起動)"), ext2));
    grpCopyTemplateIcon = new T_RadioGroup("テンプレート挿入時のユーザー定義アイコン(&I)："_sj,
                                           {"何もしない"_sj, "常にコピーする"_sj, "コピーするか問い合わせる"_sj}, ext2);
    PageLayout(ext2)->addWidget(grpCopyTemplateIcon);
    edtNewBrowser = Text(ext2, "ブラウザ右クリックの ”新しいウィンドで開く\" ブラウザ：", &T_IniFile::NewBrowser, true);
    spbNewBrowser = Button(ext2, "...");
    // The browse button joins the row of the edit made just above, so nothing may be added to the
    // page between the two.
    AddToLastRow(ext2, spbNewBrowser);

    QWidget* find = AddPage("検索・置換");
    chkFindToken = Sys(find, "検索時にカーソル位置の単語を取込む(&W)", O::eSYS_FINDTOKEN);
    chkConfirmReplaceAll = Sys(find, "「全て置換」後に確定するか問合せる(&A)", O::eSYS_CONFIRM_REPLACEALL);
    chkCenterRow = Sys(find, "検索行を常に画面中央に表示(&F)", O::eSYS_CENTERROW);
    chkFindListAutoSelect = Sys(find, "検索一覧は行選択でノードを選択(&S)", O::eSYS_FINDLISTAUTOSELECT);
    chkBrowserSelectAll = Flag(find, "ブラウザ検索はすべての検出文字を反転する(&B)", &T_IniFile::BrowserSelectAll);
    edtBrowserSelectColor = Text(find, "ブラウザ検索文字列反転色(&R)：", &T_IniFile::BrowserSelectColor, true);
}

void TfrmOption::BuildFilePages()
{
    using O = TSysOption;
    QWidget* file = AddPage("ファイル");
    edtPassword = Text(file, "暗号化ファイルの読出しパスワード(&P)：", &T_IniFile::Password3);
    edtPassword->setEchoMode(QLineEdit::Password);
    edtUserFilter = Text(file, "ユーザー定義ファイルフィルタ(&F)：", &T_IniFile::UserFilter);
    PageLayout(file)->addWidget(new vcl::TLabel(U("(例: *.qon;*.txt)"), file));
    chkShareOpen = Sys(file, "書込排他制御を行う(&W)", O::eSYS_SHAREOPEN);
    // The edit has no settings field of its own, hence the null; it is therefore not recorded in
    // textEdits_.
    edtDefaultExt = Text(file, "Qon文書のデフォルト拡張子(&E)：", nullptr);
    edtDefaultExt->setMaxLength(3);
    PageLayout(file)->addWidget(new vcl::TLabel(U("(ドット不要、3文字まで)"), file));
    udAutoSave = Number(file, "自動保存間隔(&A)：", "分 (0=なし)", 0, 100, edtAutoSave, &T_IniFile::AutoSave);
    udFileTabMax = Number(file, "タブ最大文字数(&T):", "(0=制限なし)", 0, 100, edtFileTabMax, &T_IniFile::FileTabMax);

    QWidget* backup = AddPage("バックアップ");
    chkBackupOne = Sys(backup, "バックアップは最初の保存時に１回だけ作成(&B)", O::eSYS_BACKUPONE);
    udBackupCount = Number(backup, "バックアップファイル数(&N)：", "(0～9)", 0, 9, edtBackupCount, &T_IniFile::BackupCount);
    edtBackupDir = Text(backup, "バックアップファイル格納ディレクトリ(&D)：", &T_IniFile::BackupDir);
    spbBackupDir = Button(backup, "...");
    AddToLastRow(backup, spbBackupDir);

    QWidget* icons = AddPage("ユーザー定義アイコン");
    edtNewFileUserIcon = Text(icons, "新規ファイルに登録するユーザー定義アイコン(&I)：", &T_IniFile::NewFileUserIcon);
    spbNewFileUserIcon = Button(icons, "...");
    AddToLastRow(icons, spbNewFileUserIcon);
    PageLayout(icons)->addWidget(new vcl::TLabel(U("(文書にアイコン登録済みなら何もしません)"), icons));
    lvwNewFileIconName = new QListWidget(icons);
    // With the list's own triggers off, a double click opens no editor. A name is edited only
    // through editItem, which the edit button calls and F2 reaches by clicking that button.
    lvwNewFileIconName->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto* nameLabel = new vcl::TLabel(U("新規ファイルに適用するアイコン名(&N)："), icons);
    nameLabel->setBuddy(lvwNewFileIconName);
    PageLayout(icons)->addWidget(nameLabel);
    PageLayout(icons)->addWidget(lvwNewFileIconName);
    auto* nameButtons = new QHBoxLayout;
    spbNewFileIconNameEdit = Button(icons, "編集(F2)");
    spbNewFileIconNameImport = Button(icons, "現在のページから取込");
    spbNewFileIconNameInit = Button(icons, "初期化");
    nameButtons->addWidget(spbNewFileIconNameEdit);
    nameButtons->addWidget(spbNewFileIconNameImport);
    nameButtons->addWidget(spbNewFileIconNameInit);
    nameButtons->addStretch();
    PageLayout(icons)->addLayout(nameButtons);
    // F2 anywhere on the page edits the selected name, as the button does.
    auto* f2 = new QShortcut(QKeySequence(Qt::Key_F2), icons);
    // The shortcut works only while the focus is on this page or a control in it, so F2 keeps its
    // meaning on the other pages.
    f2->setContext(Qt::WidgetWithChildrenShortcut);
    // Going through click() and not through editItem directly means that F2 does nothing while the
    // button is disabled.
    connect(f2, &QShortcut::activated, spbNewFileIconNameEdit, &QToolButton::click);

    QWidget* attach = AddPage("添付ファイル");
    chkAttachOpenReadOnly = Sys(attach, "「開く」 時は読取専用(&R)", O::eSYS_ATTACHOPENREADONLY);
    chkAttachEditWarning = Sys(attach, "同じファイルを再度編集時に警告を出す(&W)", O::eSYS_ATTACHEDITWARNING);
    // A group's caption takes the focus to the group's first field.
    auto* actionsLabel = new vcl::TLabel(U("アクション(&A)： <view, open, edit 等>"), attach);
    PageLayout(attach)->addWidget(actionsLabel);
    edtAttachOpenAction = Text(attach, "開く(&O)：", &T_IniFile::AttachOpenAction);
    edtAttachEditAction = Text(attach, "編集(&E)：", &T_IniFile::AttachEditAction);
    // The label is created first so that it stands above the rows, but its buddy can be set only
    // now that the edit exists.
    actionsLabel->setBuddy(edtAttachOpenAction);
    auto* suffixesLabel = new vcl::TLabel(U("ファイルサフィックス(&S)： <省略可>"), attach);
    PageLayout(attach)->addWidget(suffixesLabel);
    edtAttachOpenFileSuffix = Text(attach, "開く(&P)：", &T_IniFile::AttachOpenFileSuffix);
    edtAttachEditFileSuffix = Text(attach, "編集(&T)：", &T_IniFile::AttachEditFileSuffix);
    suffixesLabel->setBuddy(edtAttachOpenFileSuffix);

    QWidget* clip = AddPage("クリッピング");
    chkAutoClipIsHtml = Flag(clip, "HTML のクリップは Html で取得する(&H)", &T_IniFile::AutoClipIsHtml);
    memoClipEditFormat = new QPlainTextEdit(clip);
    // By the legend below the box, %B alone means the body of the page with nothing around it.
    memoClipEditFormat->setPlainText(QStringLiteral("%B"));
    auto* formatLabel = new vcl::TLabel(U("HTMLをテキストで取得時の書式(&F)： <IE系のみ>"), clip);
    formatLabel->setBuddy(memoClipEditFormat);
    PageLayout(clip)->addWidget(formatLabel);
    PageLayout(clip)->addWidget(memoClipEditFormat);
    PageLayout(clip)->addWidget(new vcl::TLabel(U("%H=TITLE, %U=URL, %D=日付, %T=時刻, %B=本文"), clip));
    PageLayout(clip)->addWidget(new vcl::TLabel(U("ホットキー割当：　→ [ツール]-[キー割当]-[編集]-[クリッピング]"), clip));
}

void TfrmOption::BuildMenuPages()
{
    QWidget* menu = AddPage("メニュー");
    grpMenuStyle = new T_RadioGroup("メニュー形式(&M)："_sj, {"クラシック"_sj, "XP 風"_sj}, menu);
    PageLayout(menu)->addWidget(grpMenuStyle);
    cmbMenuFontSize = new QComboBox(menu);
    // The list holds only common sizes; being editable, the box accepts others too.
    cmbMenuFontSize->setEditable(true);
    for (const char* size : {"8", "9", "10", "11", "12", "14", "16"})
        cmbMenuFontSize->addItem(QString::fromLatin1(size));
    Row(menu, "メニューフォントサイズ(&S)：", cmbMenuFontSize)->addWidget(new vcl::TLabel(QStringLiteral("pt"), menu));
    edtHelpUser = Text(menu, "外部ヘルプ(&H)：", &T_IniFile::UserHelp);
    spbHelpUser = Button(menu, "...");
    AddToLastRow(menu, spbHelpUser);
    udMruMaxCaptionLen = Number(menu, "ファイル履歴最大表示文字数(&R)：", "", 10, 256, edtMruMaxCaptionLen,
                                &T_IniFile::MruMaxCaptionLen);

    QWidget* dirs = AddPage("ディレクトリ");
    cmbFavoDir = new QComboBox(dirs);
    cmbFavoDir->setEditable(true);
    // Enter in the box must not insert the typed text by itself. New entries go through
    // AddFavoDirFromText, where option::AddFavoDir can turn them down.
    cmbFavoDir->setInsertPolicy(QComboBox::NoInsert);
    QHBoxLayout* dirRow = Row(dirs, "良く使うディレクトリ(&D)：", cmbFavoDir);
    spbFavoDirBrowse = Button(dirs, "...");
    dirRow->addWidget(spbFavoDirBrowse);
    auto* dirButtons = new QHBoxLayout;
    spbFavoDirAdd = Button(dirs, "追加");
    spbFavoDirDel = Button(dirs, "削除");
    spbFavoDirUp = Button(dirs, "↑");
    spbFavoDirDown = Button(dirs, "↓");
    for (QToolButton* button : {spbFavoDirAdd, spbFavoDirDel, spbFavoDirUp, spbFavoDirDown})
        dirButtons->addWidget(button);
    dirButtons->addStretch();
    PageLayout(dirs)->addLayout(dirButtons);

    QWidget* macro = AddPage("擬似マクロ");
    edtFormatDateTime = Text(macro, "挿入日時書式(&D)：", &T_IniFile::FormatDateTime);
    edtFormatDateTime->setText(QStringLiteral("yyyy/mm/dd(ddd) hh:nn"));
    PageLayout(macro)->addWidget(new vcl::TLabel(U("y=年 m=月 d=日 ddd=曜 h=時 n=分 s=秒"), macro));

    // Builds a table with one column whose row headers are the keys, and puts a label above it.
    // The row number is the position in `keys`, so months count from 0 for January and days from 0
    // for Sunday.
    auto valueList = [](QWidget* page, const char* caption, const std::vector<QString>& keys) {
        auto* table = new QTableWidget(static_cast<int>(keys.size()), 1, page);
        table->horizontalHeader()->hide();
        table->horizontalHeader()->setStretchLastSection(true);
        for (size_t i = 0; i < keys.size(); ++i) {
            table->setVerticalHeaderItem(static_cast<int>(i), new QTableWidgetItem(keys[i]));
            // Giving each row an empty item up front means that item(row, 0) is not null even
            // where nothing was typed.
            table->setItem(static_cast<int>(i), 0, new QTableWidgetItem);
        }
        auto* label = new vcl::TLabel(U(caption), page);
        label->setBuddy(table);
        PageLayout(page)->addWidget(label);
        PageLayout(page)->addWidget(table);
        return table;
    };
    std::vector<QString> months;
    // The number is padded to two places with a blank, so that 1 and 12 line up in the headers.
    for (int m = 1; m <= 12; ++m)
        months.push_back(QStringLiteral("%1").arg(m, 2) + U("月"));
    std::vector<QString> days;
    for (const char* day : {"日", "月", "火", "水", "木", "金", "土"})
        days.push_back(U(day));
    QWidget* monthPage = AddPage("月文字列");
    vleLongMonthNames = valueList(monthPage, "mmmm 文字列(&N)：", months);
    vleShortMonthNames = valueList(monthPage, "mmm文字列(&M)：", months);
    QWidget* dayPage = AddPage("曜日文字列");
    vleShortDayNames = valueList(dayPage, "ddd 文字列(&E)：", days);
    vleLongDayNames = valueList(dayPage, "dddd 文字列(&F)：", days);

    QWidget* bars = AddPage("ツールバー");
    auto* barsLabel = new vcl::TLabel(U("ツールバーの名称(&N)："), bars);
    PageLayout(bars)->addWidget(barsLabel);
    static constexpr const char* kBarLabels[4] = {"&1：", "&2：", "&3：", "&4："};
    // The loop follows the size of edtToolBar, so kBarLabels needs at least as many entries as
    // that array.
    for (size_t i = 0; i < edtToolBar.size(); ++i) {
        edtToolBar[i] = new QLineEdit(bars);
        Row(bars, kBarLabels[i], edtToolBar[i]);
    }
    barsLabel->setBuddy(edtToolBar[0]);
    chkToolBarUnFloat = Sys(bars, "ツールバーは常にドッキング状態(&D)", TSysOption::eSYS_TOOLBAR_UNFLOAT);
}

void TfrmOption::BuildTreePages()
{
    using O = TSysOption;
    QWidget* tree = AddPage("ツリー");
    pnlTreeFont = new vcl::TLabel(tree);
    pnlTreeFont->setFrameShape(QFrame::Panel);
    pnlTreeFont->setFrameShadow(QFrame::Sunken);
    SpeedButton1 = Button(tree, "…");
    // Row returns the layout it made, which lets the font button join the same line after the
    // stretched panel.
    Row(tree, "ツリーのフォント：", pnlTreeFont)->addWidget(SpeedButton1);
    grpTreeIcon = new T_RadioGroup("ツリーアイコンサイズ(&I)："_sj, {"14x14", "16x16", "16x18"}, tree);
    PageLayout(tree)->addWidget(grpTreeIcon);
    cmbInactiveBkColor = new T_ColorBox(tree);
    Row(tree, "非フォーカス時の選択ノードの背景(&B)：", cmbInactiveBkColor);
    cmbInsertMarkColor = new T_ColorBox(tree);
    Row(tree, "挿入位置マークの色(&M)：", cmbInsertMarkColor);
    chkKeepTreeWidth = Sys(tree, "ツリー幅をページ個別に保持(&W)", O::eSYS_KEEPTREEWIDTH);
    chkTreeDoubleBuffered = Sys(tree, "描画ちらつき防止(&D) <メモリに余裕のある場合>", O::eSYS_TREEDOUBLEBUFFERED);
    udTreeExpandTImer = Number(tree, "ドラッグ時のノード展開待ち時間(&T)：", "ms", 0, 5000, edtTreeExpandTImer,
                               &T_IniFile::TreeExpandTimer, 100);

    QWidget* node = AddPage("ノード");
    chkAutoExpand = Sys(node, "ノード選択時に自動的に開く(&A)", O::eSYS_AUTOEXPAND);
    chkPasteNodePrev = Sys(node, "ノード貼付は先頭に(&T)", O::eSYS_PASTENODE_PREV);
    chkPasteNodeSelect = Sys(node, "貼付け後、貼り付けたノードを選択する(&S)", O::eSYS_PASTENODE_SELECT);
    chkConfirmPastePos = Sys(node, "ノード貼付け位置を選択する(&V)", O::eSYS_CONFIRM_PASTEPOS);
    chkConfirmPaste = Sys(node, "ページ間ノード貼付け時に確認する(&P)", O::eSYS_CONFIRM_PASTE);
    // This box is not made with Sys or Flag, so it is not recorded in either list.
    chkTreeImages = new QCheckBox(U("ノードにアイコンを表示する(&I)"), node);
    PageLayout(node)->addWidget(chkTreeImages);
    chkSaveNodeReadOnly = Sys(node, "ノードの編集禁止状態を保存する(&R)", O::eSYS_SAVENODEREADONLY);
    chkAttachBmp = Sys(node, "ファイル添付有イメージを表示する(&F)", O::eSYS_ATTACHBMP);
    chkNodeEdit2Edit = Sys(node, "ノード編集後エディタにフォーカス移動(&E)", O::eSYS_NODEEDIT2EDIT);
    chkAddChildLast = Sys(node, "『子ノード追加』 は最後に追加(&L)", O::eSYS_ADDCHILDLAST);
    chkNodeHistNoDuplicates = Sys(node, "ノード移動履歴は重複しない(&H)", O::eSYS_NODEHISTNODUPLICATES);

    QWidget* date = AddPage("日付");
    auto* panels = new QGroupBox(U("表示パネル(&P)："), date);
    auto* panelGrid = new QGridLayout(panels);
    static constexpr const char* kPanelCaptions[6] = {"アイコン(&I)", "進捗率(&R)", "作成日(&B)", "更新日(&U)", "期日(&L)", "完了日(&E)"};
    for (size_t i = 0; i < chkDatePanel.size(); ++i) {
        chkDatePanel[i] = new QCheckBox(U(kPanelCaptions[i]), panels);
        // The panels fill rows of three: index 2 ends the first row at row 0, column 2, and index
        // 4 lands at row 1, column 1.
        panelGrid->addWidget(chkDatePanel[i], static_cast<int>(i / 3), static_cast<int>(i % 3));
    }
    PageLayout(date)->addWidget(panels);
    auto* flags = new QGroupBox(U("設定済時は常にパネルを表示(&V)："), date);
    auto* flagRow = new QHBoxLayout(flags);
    chkDateVisibleFlagProgress = new QCheckBox(U("進捗率(&G)"), flags);
    chkDateVisibleFlagLimit = new QCheckBox(U("期日(&M)"), flags);
    chkDateVisibleFlagEnd = new QCheckBox(U("完了日(&C)"), flags);
    for (QCheckBox* box : {chkDateVisibleFlagProgress, chkDateVisibleFlagLimit, chkDateVisibleFlagEnd})
        flagRow->addWidget(box);
    PageLayout(date)->addWidget(flags);
    edtNodeDateTimeFormat = Text(date, "日付書式(&F)：", &T_IniFile::DateTimeFormat);
    chkVisibleDate = Sys(date, "デフォルトで表示する(&D)", O::eSYS_VISIBLEDATE);

    QWidget* colours = AddPage("文字色");
    lvwNodeColor = new QListWidget(colours);
    PageLayout(colours)->addWidget(lvwNodeColor);
    auto* colourRow = new QHBoxLayout;
    // Choosing a colour here changes the selected row of lvwNodeColor; the handler is attached in
    // BindInteractions.
    btnNodeTextColor = NewColorDropButton(colours, "文字"_sj, vcl::clWindowText);
    edtNodeTextColorName = new QLineEdit(colours);
    btnNodeTextColorName = Button(colours, "更新");
    spbNodeTextColorReset = Button(colours, "全リセット");
    colourRow->addWidget(btnNodeTextColor);
    colourRow->addWidget(edtNodeTextColorName, 1);
    colourRow->addWidget(btnNodeTextColorName);
    colourRow->addWidget(spbNodeTextColorReset);
    PageLayout(colours)->addLayout(colourRow);
}

void TfrmOption::BuildEditorPages()
{
    using O = TSysOption;
    QWidget* editor = AddPage("エディタ");
    chkDefaultRtf = Sys(editor, "初期エディタはリッチエディタ(&R)", O::eSYS_DEFAULT_RTF);
    chkNotesMultiLine = Sys(editor, "エディタページタブは複数行表示(&E)", O::eSYS_NOTES_MULTILINE);
    grpLinkCtrlClick = new T_RadioGroup("リンクジャンプ方法(&L)："_sj, {"ダブルクリック"_sj, "Ctrl＋クリック"_sj}, editor);
    PageLayout(editor)->addWidget(grpLinkCtrlClick);
    chkAutoURL = Sys(editor, "URLを自動認識する(&A)", O::eSYS_AUTOURL);
    edtUrlCharsEx = Text(editor, "URL認識文字列(&U)： <英数字以外(漢字不可)>", &T_IniFile::UrlCharsEx);
    spbUrlCharsEx = Button(editor, "初期値");
    AddToLastRow(editor, spbUrlCharsEx);
    chkNodeLinkGt3 = Flag(editor, "'>>> ' から行末までをノード名リンクとする(&G)", &T_IniFile::NodeLinkGt3);
    chkMsdnIsIe = Sys(editor, "'ms-help:' リンクを IE で開く(&M)", O::eSYS_MSDNISIE);
    udMaxEditTabWidth = Number(editor, "エディタタブ最大バイト数(&T)：", "(0=制限なし)", 0, 100, edtMaxEditTabWidth,
                               &T_IniFile::MaxEditTabWidth, 10);
    chkMaxEditTabEllipse = Flag(editor, "切り詰め時、末尾に'...'を付与", &T_IniFile::MaxEditTabEllipse);
    chkAutoCutLineEnd = Sys(editor, "行末/テキスト末尾空白自動削除(&S)", O::eSYS_AUTOCUT_LINEEND);

    QWidget* text = AddPage("テキストエディタ");
    chkScrollHalf = Sys(text, "半ページスクロール(&H)", O::eSYS_SCROLL_HALF);
    chkKeepLineMark = Sys(text, "ノードを移動しても行マークを保持(&K)", O::eSYS_KEEPLINEMARK);
    chkSaveLineMark = Sys(text, "行マークをファイルに保存する(&S)", O::eSYS_SAVELINEMARK);
    chkEditorNoClickMark = Sys(text, "行番号をクリックしても行マークしない(&M)", O::eSYS_EDITORNOCLICKMARK);
    chkHtml2AbsolutePath = Flag(text, "HTML貼り付け時に参照を絶対パスに変換(&P)", &T_IniFile::Html2AbsolutePath);
    udEditUndoMax = Number(text, "Undo回数(&U)：", "(64～1000)", 64, 1000, edtEditUndoMax, &T_IniFile::EditUndoMax);
    PageLayout(text)->addWidget(new vcl::TLabel(U("画像ポップアップ"), text));
    // The image sizes are plain edits without a range or arrows, so nothing here limits them to
    // numbers.
    edtPopupImgMinHeight = Text(text, "最小高：", nullptr);
    edtPopupImgMinWidth = Text(text, "最小幅：", nullptr);
    edtPopupImgMaxHeight = Text(text, "最大高：", nullptr);
    edtPopupImgMaxWidth = Text(text, "最大幅：", nullptr);
    edtPopupImgExts = Text(text, "適用拡張子:", &T_IniFile::NodeLinkPopupImgExts, true);

    QWidget* rich = AddPage("リッチエディタ");
    udLeftIndent = Number(rich, "左インデント幅(&L)：", "ピクセル", 4, 999, edtIndentLeft);
    udRightIndent = Number(rich, "右インデント幅(&R)：", "ピクセル", 4, 999, edtIndentRight);
    btnRichFont = new QPushButton(U("新規ファイルのフォント(&F)..."), rich);
    pnlRichFont = new vcl::TLabel(rich);
    pnlRichFont->setFrameShape(QFrame::Panel);
    pnlRichFont->setFrameShadow(QFrame::Sunken);
    auto* fontRow = new QHBoxLayout;
    fontRow->addWidget(btnRichFont);
    fontRow->addWidget(pnlRichFont, 1);
    PageLayout(rich)->addLayout(fontRow);
    // Made directly and not with Sys or Flag, so neither list records it.
    chkCaretPosTab = new QCheckBox(U("ステータスバーの桁表示は TAB を考慮(&T)"), rich);
    PageLayout(rich)->addWidget(chkCaretPosTab);
    chkUnderlineIsNoLink = Sys(rich, "下線文字列を擬似ノードリンクと見なさない(&K)", O::eSYS_RTFUNDERLINENOLINK);
    chkRichUndo = Sys(rich, "多重 Undo を使用する(&U)", O::eSYS_RICHUNDO);
    chkRichUndoAttr = Sys(rich, "属性のみの変更も対象にする(&A)", O::eSYS_RICHUNDOATTR);
    grpRichNewTabSize = new T_RadioGroup("新規ノードのタブサイズ(&S)："_sj, {"2", "4", "8"}, rich);
    PageLayout(rich)->addWidget(grpRichNewTabSize);

    QWidget* marks = AddPage("特殊記号");
    PageLayout(marks)->addWidget(new vcl::TLabel(U("(表示)"), marks));
    // By TEditMark (EOF, line end, tab, double-byte blank), shown in the order tab, blank, line end, EOF.
    static constexpr std::pair<TEditMark, const char*> kMarks[4] = {{TEditMark::eMARK_TAB, "タブ(&T)"},
                                                                     {TEditMark::eMARK_ZENSPC, "全角空白(&Z)"},
                                                                     {TEditMark::eMARK_CR, "改行(&R)"},
                                                                     {TEditMark::eMARK_EOF, "EOF(&E)"}};
    for (const auto& [mark, caption] : kMarks) {
        // Indexing by the mark's own value and not by the position in the loop lets the rows be
        // shown in another order while chkMark and cmbMarkColor stay addressable by TEditMark.
        const auto i = static_cast<size_t>(mark);
        chkMark[i] = new QCheckBox(U(caption), marks);
        cmbMarkColor[i] = new T_ColorBox(marks);
        auto* row = new QHBoxLayout;
        row->addWidget(chkMark[i]);
        row->addWidget(cmbMarkColor[i]);
        row->addStretch();
        PageLayout(marks)->addLayout(row);
    }

    QWidget* margins = AddPage("余白");
    static constexpr const char* kBorderCaptions[4] = {"左余白(&L)：", "上余白(&U)：", "右余白(&R)：", "下余白(&D)："};
    // The index runs left, top, right, bottom, as in the captions, for both the edits and their
    // arrows.
    for (size_t i = 0; i < edtRichBorder.size(); ++i)
        udRichBorder[i] = Number(margins, kBorderCaptions[i], "ピクセル", 0, 100, edtRichBorder[i]);

    QWidget* memo = AddPage("メモ");
    chkSaveMemo = Sys(memo, "メモ内容を保存する(&M)", O::eSYS_SAVEMEMO);
    udMemoCount = Number(memo, "メモの数(&N)：", "(1～5)", 1, 5, edtMemoCount, &T_IniFile::MemoCount);
}

// Fills the tree from a flat table in which the depth alone tells who belongs to whom.
void TfrmOption::BuildTree()
{
    struct Node {
        const char* caption;
        int depth;
    };
    // Each caption must equal the one given to AddPage character for character, otherwise choosing
    // the item leaves the old page showing. Items follow their parent directly, and a depth may
    // exceed the one before it by one at most.
    static constexpr Node kNodes[] = {
        {"基本", 0},        {"拡張-1", 1},      {"拡張-2", 1},           {"検索・置換", 1}, {"ファイル", 1},
        {"バックアップ", 2}, {"ユーザー定義アイコン", 2}, {"添付ファイル", 1}, {"クリッピング", 1}, {"メニュー", 0},
        {"ディレクトリ", 1}, {"擬似マクロ", 1},   {"月文字列", 2},         {"曜日文字列", 2}, {"ツールバー", 0},
        {"ツリー", 0},      {"ノード", 1},       {"日付", 2},             {"文字色", 1},     {"エディタ", 0},
        {"テキストエディタ", 1}, {"リッチエディタ", 1}, {"特殊記号", 2},     {"余白", 2},       {"メモ", 1},
    };
    // Holds the latest item at each depth, so three entries allow the depths 0 to 2. The backup
    // item at depth 2 goes under the file item in parents[1]; the attachment item that comes later
    // at depth 1 goes under the basic item in parents[0].
    std::array<QTreeWidgetItem*, 3> parents{};
    for (const Node& node : kNodes) {
        auto* item = node.depth == 0 ? new QTreeWidgetItem(TreeView1) : new QTreeWidgetItem(parents[static_cast<size_t>(node.depth - 1)]);
        item->setText(0, U(node.caption));
        parents[static_cast<size_t>(node.depth)] = item;
    }
}

// Flow -----------------------------------------------------------------------------------------------

int TfrmOption::Execute(T_IniFile& settings, T_TreeInit& tree, T_RichInit& rich)
{
    // Only the addresses are kept, so the three objects must live as long as the dialog runs.
    // ChooseUserIcon reads through settings_ and so needs this call to have begun.
    settings_ = &settings;
    tree_ = &tree;
    rich_ = &rich;
    PageControl1->setCurrentIndex(0);
    pageBasic->setCurrentIndex(0);
    LoadControls();
    for (int i = 0; i < TreeView1->topLevelItemCount(); ++i)
        TreeView1->topLevelItem(i)->setExpanded(true);
    // The enabled states depend on the loaded directories and check boxes, so they are worked out
    // after LoadControls.
    UpdateEnabled();
    QTreeWidgetItem* start = FindNode(startPage_);
    // An empty start name, or one that matches no item, falls back to the first item of the tree.
    if (!start)
        start = TreeView1->topLevelItem(0);
    TreeView1->setCurrentItem(start);
    TreeView1->scrollToItem(start);
    // The signal alone would not do: when the dialog runs again with the same item still current,
    // currentItemChanged is not sent, yet the page control was set back to page 0 above.
    ShowPageOf(start);
    const int result = vcl::RunModal(*this);
    if (result == vcl::mrOk)
        SaveControls();
    return result;
}

void TfrmOption::Prepare()
{
    TreeView1->setFocus();
}

void TfrmOption::done(int result)
{
    // OK, Cancel and Esc all arrive here. While a name is being edited they act on the editor
    // only, so a second press is needed to close the dialog.
    if (EditingIconName()) {
        // The first OK or Cancel only ends the edit of the icon name: the dialog stays.
        QAbstractItemDelegate* delegate = lvwNewFileIconName->itemDelegate();
        // Item editors are children of the viewport. One that was already closed may remain for a
        // while before Qt deletes it, so hidden ones are passed over.
        for (QLineEdit* editor : lvwNewFileIconName->viewport()->findChildren<QLineEdit*>()) {
            if (!editor->isVisible())
                continue;
            // As Enter and Esc in the editor do, but at once rather than queued.
            if (result == vcl::mrOk)
                emit delegate->commitData(editor);
            // This comes after commitData, because closing gives up the editor and with it the
            // text typed. Cancel skips the commit, and the item keeps its old name.
            emit delegate->closeEditor(editor, result == vcl::mrOk ? QAbstractItemDelegate::SubmitModelCache
                                                                  : QAbstractItemDelegate::RevertModelCache);
        }
        return;
    }
    // A directory that was typed but not yet added is taken in on OK, before SaveControls runs in
    // Execute. An entry that option::AddFavoDir refuses does not hold up the closing.
    if (result == vcl::mrOk)
        AddFavoDirFromText();
    T_ModalForm::done(result);
}

// Takes effect at the next Execute, which looks the name up in the tree; an unknown name is not
// reported.
void TfrmOption::SelectPageByName(const std::string& name) { startPage_ = name; }

// Returns the caption of the current item in code page 932, the same form SelectPageByName takes,
// so a caller can keep it and open the dialog on that page again.
std::string TfrmOption::GetSelectedPageName() const
{
    const QTreeWidgetItem* item = TreeView1->currentItem();
    return item ? win::QStringToSjis(item->text(0)) : std::string();
}

QTreeWidgetItem* TfrmOption::FindNode(const std::string& name) const
{
    if (name.empty())
        return nullptr;
    // The search covers all levels and compares whole captions. A partial match would not do, as
    // the file page's caption is also the end of the attachment page's caption.
    const QList<QTreeWidgetItem*> found =
        TreeView1->findItems(Q(name), Qt::MatchExactly | Qt::MatchCaseSensitive | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.front();
}

void TfrmOption::ShowPageOf(const QTreeWidgetItem* item)
{
    // The tree can report that no item is current; the page then stays as it is.
    if (!item)
        return;
    for (int i = 0; i < PageControl1->count(); ++i) {
        if (PageControl1->tabText(i) == item->text(0)) {
            PageControl1->setCurrentIndex(i);
            return;
        }
    }
}

// Tells whether a name editor is open by looking for a visible line edit in the list's viewport.
// done() and the import and initialise buttons depend on it.
bool TfrmOption::EditingIconName() const
{
    for (const QLineEdit* editor : lvwNewFileIconName->viewport()->findChildren<QLineEdit*>())
        if (editor->isVisible())
            return true;
    return false;
}

// Interactive controls -------------------------------------------------------------------------------

void TfrmOption::BindInteractions()
{
    connect(TreeView1, &QTreeWidget::currentItemChanged, this,
            vcl::GuardedSlot([this](QTreeWidgetItem* item) { ShowPageOf(item); }));

    // Both signals are needed: the text decides whether adding is possible, and the index decides
    // about deleting and moving.
    connect(cmbFavoDir, &QComboBox::editTextChanged, this, vcl::GuardedSlot([this] { UpdateEnabled(); }));
    connect(cmbFavoDir, &QComboBox::currentIndexChanged, this, vcl::GuardedSlot([this] { UpdateEnabled(); }));
    connect(spbFavoDirAdd, &QToolButton::clicked, this, vcl::GuardedSlot([this] { AddFavoDirFromText(); }));
    connect(spbFavoDirDel, &QToolButton::clicked, this, vcl::GuardedSlot([this] {
        const int index = cmbFavoDir->currentIndex();
        if (index < 0)
            return;
        cmbFavoDir->removeItem(index);
        // Qt would make a neighbouring entry current after the removal. Clearing the index and the
        // text leaves nothing selected, so the delete button goes grey and a second click cannot
        // remove another directory.
        cmbFavoDir->setCurrentIndex(-1);
        cmbFavoDir->setEditText({});
        UpdateEnabled();
    }));
    connect(spbFavoDirUp, &QToolButton::clicked, this, vcl::GuardedSlot([this] { MoveFavoDir(-1); }));
    connect(spbFavoDirDown, &QToolButton::clicked, this, vcl::GuardedSlot([this] { MoveFavoDir(+1); }));
    connect(spbFavoDirBrowse, &QToolButton::clicked, this, vcl::GuardedSlot([this] {
        T_BrowseDialog browse(this);
        browse.Folder = win::QStringToSjis(cmbFavoDir->currentText());
        if (browse.Execute())
            cmbFavoDir->setEditText(win::SjisToQString(browse.Folder));
    }));
    connect(spbBackupDir, &QToolButton::clicked, this, vcl::GuardedSlot([this] { BrowseFolder(edtBackupDir); }));
    connect(spbHelpUser, &QToolButton::clicked, this,
            vcl::GuardedSlot([this] { BrowseFile(edtHelpUser, "ヘルプファイル(*.hlp,*.chm)|*.hlp;*.chm|すべてのファイル(*.*)|*.*"); }));
    connect(spbNewBrowser, &QToolButton::clicked, this, vcl::GuardedSlot([this] {
        edtNewBrowser->setFocus();
        BrowseFile(edtNewBrowser, "実行ファイル(*.exe)|*.exe|すべてのファイル(*.*)|*.*");
    }));
    connect(spbUrlCharsEx, &QToolButton::clicked, this,
            vcl::GuardedSlot([this] { edtUrlCharsEx->setText(QStringLiteral("#$%&+-./:;=?_~")); }));
    connect(chkRichUndo, &QCheckBox::toggled, this, vcl::GuardedSlot([this] { UpdateEnabled(); }));

    connect(btnRichFont, &QPushButton::clicked, this,
            vcl::GuardedSlot([this] { ChooseFont(pnlRichFont, richFont_, "%1 %2pt"); }));
    connect(SpeedButton1, &QToolButton::clicked, this,
            vcl::GuardedSlot([this] { ChooseFont(pnlTreeFont, treeFont_, " %1 %2pt"); }));

    connect(spbNewFileUserIcon, &QToolButton::clicked, this, vcl::GuardedSlot([this] { ChooseUserIcon(); }));
    // Emptying the field brings the system icons back at once. Other typing loads nothing, since
    // half a path names no bitmap; loading follows a choice in the file dialog.
    connect(edtNewFileUserIcon, &QLineEdit::textChanged, this, vcl::GuardedSlot([this](const QString& text) {
        if (text.isEmpty())
            ShowIcons(nullptr);
    }));
    connect(spbNewFileIconNameEdit, &QToolButton::clicked, this, vcl::GuardedSlot([this] {
        if (QListWidgetItem* item = lvwNewFileIconName->currentItem())
            lvwNewFileIconName->editItem(item);
    }));
    // Borrows the branch of done() that commits an open editor and stays in the dialog. The test
    // is essential, because without an open editor done(mrOk) would accept and close the dialog.
    auto endEdit = [this] {
        if (EditingIconName())
            done(vcl::mrOk);
    };
    connect(spbNewFileIconNameImport, &QToolButton::clicked, this, vcl::GuardedSlot([this, endEdit] {
        // An open editor has to be finished first, or its text could later overwrite the imported
        // name.
        endEdit();
        // Both limits hold: no more rows than the list has, and no index above 7 into iconNames_.
        for (int i = 0; i < lvwNewFileIconName->count() && i < 8; ++i)
            lvwNewFileIconName->item(i)->setText(Q(iconNames_[static_cast<size_t>(i)]));
    }));
    connect(spbNewFileIconNameInit, &QToolButton::clicked, this, vcl::GuardedSlot([this, endEdit] {
        endEdit();
        // Names count from 1, so row 0 becomes the name ending in "&1".
        for (int i = 0; i < lvwNewFileIconName->count(); ++i)
            lvwNewFileIconName->item(i)->setText(U("アイコン-&%1").arg(i + 1));
    }));

    connect(lvwNodeColor, &QListWidget::currentRowChanged, this,
            vcl::GuardedSlot([this](int row) { SelectNodeColor(row); }));
    // The button shows the new colour in either case; NodeColorChosen then decides whether the
    // selected row takes it.
    btnNodeTextColor->OnColorSelected = [this](T_ColorDropButton* sender, vcl::TColor color) {
        ShowColor(*sender, color);
        NodeColorChosen(color);
    };
    connect(btnNodeTextColorName, &QToolButton::clicked, this, vcl::GuardedSlot([this] {
        const int row = lvwNodeColor->currentRow();
        const QString name = edtNodeTextColorName->text().trimmed();
        // Row 0 keeps its name, and -1, when nothing is selected, is refused by the same test. A
        // name of blanks only is empty after trimming and changes nothing.
        if (row > 0 && !name.isEmpty())
            lvwNodeColor->item(row)->setText(name);
    }));
    connect(spbNodeTextColorReset, &QToolButton::clicked, this, vcl::GuardedSlot([this] { ResetNodeColors(); }));
}

void TfrmOption::UpdateEnabled()
{
    // The index is -1 when no entry is selected, which turns off deleting and both moves. With
    // three entries, index 0 cannot go up and index 2 cannot go down.
    const int index = cmbFavoDir->currentIndex();
    spbFavoDirAdd->setEnabled(!cmbFavoDir->currentText().isEmpty());
    spbFavoDirDel->setEnabled(index >= 0);
    spbFavoDirUp->setEnabled(index > 0);
    spbFavoDirDown->setEnabled(index >= 0 && index < cmbFavoDir->count() - 1);
    chkRichUndoAttr->setEnabled(chkRichUndo->isChecked());
}

void TfrmOption::AddFavoDirFromText()
{
    std::vector<std::string> dirs;
    for (int i = 0; i < cmbFavoDir->count(); ++i)
        dirs.push_back(win::QStringToSjis(cmbFavoDir->itemText(i)));
    // AddFavoDir works on a copy of the entries. A negative answer means nothing was added and the
    // combo box stays as it is; otherwise the new entry is the last one of the copy.
    const int added = option::AddFavoDir(dirs, win::QStringToSjis(cmbFavoDir->currentText()));
    if (added < 0)
        return;
    // The text comes from the list and not from the edit field, so the box shows what AddFavoDir
    // stored. Adding at the end keeps the box in step with the list, which the index in `added`
    // relies on.
    cmbFavoDir->addItem(Q(dirs.back()));
    cmbFavoDir->setCurrentIndex(added);
    UpdateEnabled();
}

void TfrmOption::MoveFavoDir(int delta)
{
    const int index = cmbFavoDir->currentIndex();
    const int target = index + delta;
    // Refuses a move with nothing selected and a move past either end, whatever the state of the
    // buttons.
    if (index < 0 || target < 0 || target >= cmbFavoDir->count())
        return;
    const QString text = cmbFavoDir->itemText(index);
    // The target needs no correction after the removal. Moving A down in A, B, C leaves B, C, and
    // inserting at 1 gives B, A, C; moving C up leaves A, B, and inserting at 1 gives A, C, B.
    cmbFavoDir->removeItem(index);
    cmbFavoDir->insertItem(target, text);
    // Removing the entry shifted the selection, so it is set again; repeated clicks then keep
    // moving the same directory.
    cmbFavoDir->setCurrentIndex(target);
    UpdateEnabled();
}

void TfrmOption::BrowseFolder(QLineEdit* edit)
{
    T_BrowseDialog browse(this);
    browse.Folder = win::QStringToSjis(edit->text());
    // A cancelled dialog leaves the field untouched.
    if (browse.Execute())
        edit->setText(win::SjisToQString(browse.Folder));
}

void TfrmOption::BrowseFile(QLineEdit* edit, const char* filter)
{
    T_OpenDialog dialog(this);
    dialog.OldStyle = true;
    // The filter is passed as UTF-8 source text and converted here, so callers hand over plain
    // literals without the _sj suffix.
    dialog.Filter = win::Utf8ToSjis(filter);
    const std::string current = win::QStringToSjis(edit->text());
    dialog.FileName = current;
    dialog.InitialDir = win::QStringToSjis(QFileInfo(edit->text()).absolutePath());
    if (dialog.Execute())
        edit->setText(Q(dialog.FileName));
}

void TfrmOption::ChooseUserIcon()
{
    T_OpenDialog dialog(this);
    dialog.OldStyle = true;
    dialog.Filter = "BMP ファイル(*.bmp)|*.bmp|すべてのファイル(*.*)|*.*"_sj;
    const QString current = edtNewFileUserIcon->text();
    // With a path in the field the dialog opens in that file's directory, and with an empty field
    // in the settings' icon directory.
    dialog.InitialDir = current.isEmpty() ? settings_->UserIconDir : win::QStringToSjis(QFileInfo(current).absolutePath());
    dialog.FileName = win::QStringToSjis(current);
    if (!dialog.Execute())
        return;
    // The field must be set before loading, because LoadUserIcon reads the path from it.
    edtNewFileUserIcon->setText(Q(dialog.FileName));
    try {
        // A bitmap of the wrong size is reported to the user and the dialog goes on. The chosen
        // path stays in the field, and the icons shown stay as they were, since the exception
        // comes before ShowIcons.
        LoadUserIcon();
    } catch (const std::exception& e) {
        vcl::ShowException(e);
    }
}

// Cuts the bitmap named in the field into icons and shows them in the name list. An empty path or
// a missing file is no error and brings back the system icons.
void TfrmOption::LoadUserIcon()
{
    const QString file = edtNewFileUserIcon->text();
    if (file.isEmpty() || !QFileInfo::exists(file)) {
        ShowIcons(nullptr);
        return;
    }
    const QImage bitmap(file);
    // The strip must hold 24 icons of 16 by 16 pixels side by side, and 24 * 16 = 384. A file that
    // cannot be read as an image has width 0 and ends here too.
    if (bitmap.width() != 384 || bitmap.height() != 16)
        throw std::runtime_error("ビットマップサイズが不正です。"_sj);
    // The top-left pixel's colour is transparent in every icon.
    const QImage mask = bitmap.createMaskFromColor(bitmap.pixel(0, 0), Qt::MaskOutColor);
    QImage masked = bitmap.convertToFormat(QImage::Format_ARGB32);
    masked.setAlphaChannel(mask);
    std::vector<QIcon> icons;
    // Icon i starts at x = i * 16, so the last one, 23, covers the columns 368 to 383.
    for (int i = 0; i < 24; ++i)
        icons.emplace_back(QPixmap::fromImage(masked.copy(i * 16, 0, 16, 16)));
    ShowIcons(&icons);
}

// Null stands for no user bitmap and gives each row its system icon. The pointer is used only
// during the call, so a local vector may be passed.
void TfrmOption::ShowIcons(const std::vector<QIcon>* bitmapIcons)
{
    for (int i = 0; i < lvwNewFileIconName->count() && i < 8; ++i) {
        const auto n = static_cast<size_t>(i);
        // Row and bitmap position differ, so BitmapIndexes translates. A row whose index is
        // negative or beyond the bitmap's icons falls back to its system icon.
        const int index = iconSource_.BitmapIndexes[n];
        lvwNewFileIconName->item(i)->setIcon(bitmapIcons && index >= 0 && index < static_cast<int>(bitmapIcons->size())
                                                 ? (*bitmapIcons)[static_cast<size_t>(index)]
                                                 : iconSource_.SysIcons[n]);
    }
}

void TfrmOption::ChooseFont(QLabel* panel, T_FontData& font, const char* format)
{
    // `font` is the dialog's own member, handed over for changing; the panel is written again only
    // when the choice was accepted.
    if (ChooseFontData(this, font))
        panel->setText(QString::fromLatin1(format).arg(Q(font.FontName)).arg(font.FontSize));
}

// Sets a row's text, stored colour and swatch together. The colour under Qt::UserRole is the value
// that SelectNodeColor reads back, while the swatch only shows it. The row must already exist.
void TfrmOption::SetNodeColorItem(int index, vcl::TColor color, const std::string& name)
{
    QListWidgetItem* item = lvwNodeColor->item(index);
    item->setText(Q(name));
    item->setData(Qt::UserRole, QVariant::fromValue(color));
    item->setIcon(ColorSwatch(color, 10));
}

void TfrmOption::SelectNodeColor(int index)
{
    // Row 0, the standard colour, can be looked at but not changed, and -1 means that no row is
    // selected.
    const bool editable = index >= 1 && index < static_cast<int>(kNodeTextColorCount);
    for (QWidget* control : std::initializer_list<QWidget*>{btnNodeTextColor, edtNodeTextColorName, btnNodeTextColorName})
        control->setEnabled(editable);
    // This return comes after the controls are disabled, so an empty selection greys them out
    // without looking for an item at -1.
    if (index < 0)
        return;
    const QListWidgetItem* item = lvwNodeColor->item(index);
    ShowColor(*btnNodeTextColor, item->data(Qt::UserRole).value<vcl::TColor>());
    edtNodeTextColorName->setText(item->text());
}

void TfrmOption::NodeColorChosen(vcl::TColor color)
{
    const int row = lvwNodeColor->currentRow();
    // Covers both the standard colour in row 0 and no selection at all. The row's name is left
    // alone, as a colour and its name are changed separately.
    if (row < 1)
        return;
    QListWidgetItem* item = lvwNodeColor->item(row);
    item->setData(Qt::UserRole, QVariant::fromValue(color));
    item->setIcon(ColorSwatch(color, 10));
}

void TfrmOption::ResetNodeColors()
{
    // The row number indexes the default tables, so the list may hold 16 rows at most.
    for (int i = 0; i < lvwNodeColor->count(); ++i) {
        const auto n = static_cast<size_t>(i);
        SetNodeColorItem(i, kNodeColorDefaults[n], win::Utf8ToSjis(kNodeColorDefaultNames[n]));
    }
    // The current row stays the same during a reset and sends no signal, so the button and the
    // name field are refreshed by hand.
    SelectNodeColor(lvwNodeColor->currentRow());
}

} // namespace orrelin
