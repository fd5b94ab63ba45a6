/*
 * Holds the main window's commands as constant tables and turns them into live actions and a menu
 * bar. The constructor makes one action per row of kActions and records it by name and by address;
 * BuildMainMenu then walks kMenuLayout and hangs those actions under their titles. BindFamily
 * gives a whole family one handler, which can ask DefOf for the row its sender came from. Action
 * names join the two tables, and title text joins a submenu to its entries, so both must match
 * exactly. Table text is UTF-8 and is converted to code page 932 on its way into an action or
 * item.
 */
#include "app/MainActions.h"

#include "app/CommandImages.h"

#include "platform/vcl/ui/ActionBars.h"
#include "platform/win/Codepage932.h"

#include <stdexcept>

namespace orrelin {

namespace {

using F = TActionFamily;
using H = TActionHolder;
using vcl::scAlt;
using vcl::scCtrl;
using vcl::scNone;
using vcl::scShift;

// Pass a capital letter: the virtual-key code of a letter key is its capital's ASCII code, so
// Ctrl('N') combines 0x4E with the Ctrl flag, while 'n' would give 0x6E, the code of a different
// key.
constexpr vcl::TShortCut Ctrl(char key) { return vcl::ShortCut(static_cast<uint8_t>(key), scCtrl); }
constexpr vcl::TShortCut kDel = 0x2E;
// Function keys count up from F1 at 0x70, so F6 is 0x70 + 5 = 0x75. A row adds a modifier by OR,
// as in kF3 | scShift.
constexpr vcl::TShortCut kF1 = 0x70, kF2 = 0x71, kF3 = 0x72, kF6 = 0x75, kF7 = 0x76, kF8 = 0x77;
// The table uses the arrows only with a modifier, Alt for left and right and Ctrl for up and down;
// bare arrows as shortcuts would take the caret keys away from the editor.
constexpr vcl::TShortCut kLeft = 0x25, kUp = 0x26, kRight = 0x27, kDown = 0x28;

// These titles serve twice: kActions stores them as categories and kMenuLayout names menus by
// them, so editing a constant keeps both in step. The letter after & is the accelerator and must
// be unique among the entries of one menu. The nine top-level titles use F, E, N, S, V, O, G, T
// and H once each.
constexpr const char* kFile = "ファイル(&F)";
constexpr const char* kEdit = "編集(&E)";
// The layout hangs this title inside Edit, where M is otherwise unused; it is not a menu of the
// bar itself.
constexpr const char* kMacroEx = "擬似マクロ(&M)";
constexpr const char* kNode = "ノード(&N)";
constexpr const char* kFind = "検索(&S)";
// Shares the accelerator N with the Node title without a clash, because this submenu lies inside
// the Node menu and the two letters belong to different levels.
constexpr const char* kMark = "マーク(&N)";
constexpr const char* kView = "表示(&V)";
// Only the rows of this category held by H::Menu reach the menu bar. The H::ListEx rows carry the
// same category but go into the list popup's own action list and have no row in kMenuLayout.
constexpr const char* kList = "一覧(&L)";
// Category and family are independent: acNodePrev and acNodeNext have this title as their category
// but belong to the Node family, so BindFamily treats them as node commands.
constexpr const char* kMove = "移動(&M)";
constexpr const char* kFavo = "お気に入り(&O)";
constexpr const char* kRich = "書式(&G)";
constexpr const char* kTool = "ツール(&T)";
// A submenu of Tools. Its R, P and L would repeat the letters of acToolRelation, acToolPasteWindow
// and acToolCrypt if the commands stood in Tools directly.
constexpr const char* kKey = "キー操作(&K)";
constexpr const char* kHelp = "ヘルプ(&H)";

// Image indexes the window fixes itself: the encryption action's lock (the status bar draws the
// same image), the list extraction by icon (9 + the icon order) and the node-icon action (set
// from the settings at start-up). The commands' own pictures are in CommandImages.h.
constexpr int kImageCrypt = img::Lock;
// The counterpart of the subtraction in ListChoiceOf: acListExIcon1 gets the base plus
// kNodeIconOrder[0], and taking the base off again yields that icon number. `n` is one less than
// the digit in the action's name, so 0 to 7 here. As kActions is constexpr, an index past the end
// of the order array stops the build.
constexpr int ListIconImage(int n) { return kListIconImageBase + kNodeIconOrder[n]; }

// clang-format off
constexpr R_ActionDef kActions[] = {
    // File
    {"acFileNew", "新規作成(&N)...", "", img::FileNew, Ctrl('N'), kFile, F::File, -1, H::Menu},
    {"acFileOpen", "開く(&O)...", "", img::FileOpen, Ctrl('O'), kFile, F::File, -1, H::Menu},
    {"acFileOpenDrop", "開く選択...", "", img::FileOpen, scNone, kFile, F::File, -1, H::Menu},
    {"acFileReload", "再読込(&G)...", "", img::FileReload, scNone, kFile, F::File, -1, H::Menu},
    {"acFileClose", "現在のページを閉じる(&C)", "", img::FileClose, scNone, kFile, F::File, -1, H::Menu},
    {"acFileCloseAll", "すべてのページを閉じる(&K)", "", img::FileCloseAll, scNone, kFile, F::File, -1, H::Menu},
    {"acFileCloseOther", "他のページを閉じる(&B)", "", -1, scNone, kFile, F::File, -1, H::Menu},
    {"acFileCloseRight", "右のページを閉じる(&D)", "", -1, scNone, kFile, F::File, -1, H::Menu},
    {"acFileSave", "上書き保存(&S)", "", img::FileSave, Ctrl('S'), kFile, F::File, -1, H::Menu},
    {"acFileSaveAs", "名前を付けて保存(&A)", "", img::FileSaveAs, scNone, kFile, F::File, -1, H::Menu},
    {"acFileSaveAll", "すべて保存(&W)", "", img::FileSaveAll, scNone, kFile, F::File, -1, H::Menu},
    {"acFileExport", "テキスト エクスポート(&E)...", "", img::FileExport, scNone, kFile, F::File, -1, H::Menu},
    {"acFileImport", "テキスト インポート(&I)...", "", img::FileImport, scNone, kFile, F::File, -1, H::Menu},
    {"acFileRichExport", "リッチテキストに全体を出力(&T)...", "", -1, scNone, kFile, F::File, -1, H::Menu},
    {"acFileRtf2Htm", "RTFをHtmlで保存(&H)...", "", -1, scNone, kFile, F::File, -1, H::Menu},
    {"acFileProp", "ファイル プロパティ(&P)...", "", img::FileProp, scNone, kFile, F::File, -1, H::Menu},
    {"acFileTrust", "このノートを信頼する(&U)", "", -1, scNone, kFile, F::File, -1, H::Menu},
    {"acFileExit", "終了(&X)", "", img::FileExit, scNone, kFile, F::None, -1, H::Menu},

    // Edit: ordinals of the page control's edit commands
    {"acEditAttach", "ファイル添付(&F)...", "", img::EditAttach, scNone, kEdit, F::Edit, 0, H::Menu},
    {"acEditAutoMakeNode", "クリップボードからノード作成(&N)...", "", img::EditAutoMakeNode, scNone, kEdit, F::Edit, 1, H::Menu},
    {"acEditClearFmt", "書式をクリア(&C)", "", img::EditClearFmt, scNone, kEdit, F::Edit, 2, H::Menu},
    {"acEditClearNodes", "配下ノードテキストクリア(&W)", "", img::EditClearNodes, scNone, kEdit, F::Edit, 3, H::Menu},
    {"acEditConcat", "ノード結合(&P)...", "", img::EditConcat, scNone, kEdit, F::Edit, 4, H::Menu},
    {"acEditCopy", "コピー(&C)", "", img::EditCopy, Ctrl('C'), kEdit, F::Edit, 5, H::Menu},
    {"acEditCopyStruct", "配下ノード構成をクリップボードにコピー(&T)", "", img::EditCopyStruct, scNone, kEdit, F::Edit, 6, H::Menu},
    {"acEditCut", "切り取り(&T)", "", img::EditCut, Ctrl('X'), kEdit, F::Edit, 7, H::Menu},
    {"acEditDelete", "削除(&D)", "", img::EditDelete, kDel, kEdit, F::Edit, 8, H::Menu},
    {"acEditLetterConv", "文字変換(&L)...", "", img::EditLetterConv, scNone, kEdit, F::Edit, 9, H::Menu},
    {"acEditLinkExec", "exec: <実行>", "", -1, scNone, kEdit, F::Edit, 10, H::Menu},
    {"acEditLinkFile", "file: <エクスプローラ>", "", -1, scNone, kEdit, F::Edit, 11, H::Menu},
    {"acEditLinkOpen", "open: <関連付けで開く>", "", -1, scNone, kEdit, F::Edit, 12, H::Menu},
    {"acEditLinkNode", "node: <ノード選択>", "", -1, scNone, kEdit, F::Edit, 13, H::Menu},
    {"acEditNodeLink", "<node:> リンク挿入(&N)", "", img::EditNodeLink, scNone, kEdit, F::Edit, 14, H::Menu},
    {"acEditPaste", "貼り付け(&P)", "", img::EditPaste, Ctrl('V'), kEdit, F::Edit, 15, H::Menu},
    {"acEditPasteText", "テキストのみ貼り付け(&T)", "", img::EditPasteText, scNone, kEdit, F::Edit, 16, H::Menu},
    {"acEditPasteFmt", "書式のみ貼付け(&F)...", "", img::EditPasteFmt, scNone, kEdit, F::Edit, 17, H::Menu},
    {"acEditReadFile", "保存禁止(&S)", "", img::EditReadFile, scNone, kEdit, F::Edit, 18, H::Menu},
    {"acEditReadOnly", "編集禁止(&W)", "", img::EditReadOnly, scNone, kEdit, F::Edit, 19, H::Menu},
    {"acEditRedo", "やり直す(&R)", "", img::EditRedo, Ctrl('Y'), kEdit, F::Edit, 20, H::Menu},
    {"acEditRtf2Txt", "RTF→TXT モード(&H)", "", -1, scNone, kEdit, F::Edit, 21, H::Menu},
    {"acEditSelectAll", "すべて選択(&A)", "", img::EditSelectAll, Ctrl('A'), kEdit, F::Edit, 22, H::Menu},
    {"acEditSelectWord", "単語選択(&W)", "", img::EditSelectWord, scNone, kEdit, F::Edit, 23, H::Menu},
    {"acEditSplit", "ノード分割(&B)...", "", img::EditSplit, scNone, kEdit, F::Edit, 24, H::Menu},
    {"acEditTxt2Rtf", "TXT→RTF モード(&J)", "", -1, scNone, kEdit, F::Edit, 25, H::Menu},
    {"acEditUndo", "元に戻す(&U)", "", img::EditUndo, Ctrl('Z'), kEdit, F::Edit, 26, H::Menu},
    {"acEditInputSupport", "入力支援(&S)", "", img::EditInputSupport, Ctrl('J'), kEdit, F::Edit, -1, H::Menu},
    {"acEditAutoClip", "クリッピング", "", -1, scNone, kEdit, F::None, -1, H::Menu},

    // Pseudo macros
    {"acMacExCountLetter", "文字数を数える(&F)", "", img::MacExCountLetter, scNone, kMacroEx, F::MacroEx, -1, H::Menu},
    {"acMacExNow", "現在日時(&T)", "", img::MacExNow, scNone, kMacroEx, F::MacroEx, -1, H::Menu},
    {"acMacExCalendar", "カレンダー入力(&C)...", "", img::MacExCalendar, scNone, kMacroEx, F::MacroEx, -1, H::Menu},

    // Node: ordinals of the page control's node commands; icon and colour in the window
    {"acNodeAdd", "ノード追加(&A)", "", img::NodeAdd, scNone, kNode, F::Node, 0, H::Menu},
    {"acNodeAddChild", "子ノード追加(&C)", "", img::NodeAddChild, scNone, kNode, F::Node, 1, H::Menu},
    {"acNodeCheck", "チェック(&K)", "", img::NodeCheck, scNone, kNode, F::Node, 2, H::Menu},
    {"acNodeCollapseChild", "配下ノードを１階層閉じる(&C)", "", img::NodeCollapseChild, scNone, kNode, F::Node, 3, H::Menu},
    {"acNodeCopyTitle", "ノード名をコピー(&C)", "", img::NodeCopyTitle, scNone, kNode, F::Node, 4, H::Menu},
    {"acNodeCopyPath", "ノード名をフルパスコピー(&F)", "", img::NodeCopyPath, scNone, kNode, F::Node, 5, H::Menu},
    {"acNodeDown", "ノードを下へ(&D)", "", img::NodeDown, scNone, kNode, F::Node, 6, H::Menu},
    {"acNodeExpandChild", "配下ノードを１階層開く(&O)", "", img::NodeExpandChild, scNone, kNode, F::Node, 7, H::Menu},
    {"acNodeLeft", "ノードを左へ(&L)", "", img::NodeLeft, scNone, kNode, F::Node, 8, H::Menu},
    {"acNodeLoadKeepNode", "ノード状態を復元(&L)", "", img::NodeLoadKeepNode, scNone, kNode, F::Node, 9, H::Menu},
    {"acNodeReadOnly", "ノード編集禁止(&R)", "", img::NodeReadOnly, scNone, kNode, F::Node, 10, H::Menu},
    {"acNodeRename", "名前の変更(&M)", "", img::NodeRename, kF2, kNode, F::Node, 11, H::Menu},
    {"acNodeRight", "ノードを右へ(&R)", "", img::NodeRight, scNone, kNode, F::Node, 12, H::Menu},
    {"acNodeSaveKeepNode", "ノード状態を記録(&N)", "", img::NodeSaveKeepNode, scNone, kNode, F::Node, 13, H::Menu},
    {"acNodeSort", "ノードをソート(&S)...", "", img::NodeSort, scNone, kNode, F::Node, 14, H::Menu},
    {"acNodeTextIsFirst", "配下ノード名をテキスト１行目で置換(&F)...", "", -1, scNone, kNode, F::Node, 15, H::Menu},
    {"acNodeUp", "ノードを上へ(&U)", "", img::NodeUp, scNone, kNode, F::Node, 16, H::Menu},
    {"acNodePrev", "上ノード選択(&P)", "", img::NodePrev, scNone, kMove, F::Node, 17, H::Menu},
    {"acNodeNext", "下ノード選択(&N)", "", img::NodeNext, scNone, kMove, F::Node, 18, H::Menu},
    {"acNodeIcon", "アイコンの変更(&I)", "", kNodeIconImageBase, scNone, kNode, F::Node, -1, H::Menu},
    {"acNodeIconDrop", "アイコン選択(&J)...", "", -1, scNone, kNode, F::Node, -1, H::Menu},
    {"acNodeColor", "ノード文字の色(&L)", "", img::NodeColour, scNone, kNode, F::Node, -1, H::Menu},
    {"acNodeColorDrop", "ノード文字の色選択(&Q)...", "", img::NodeColour, scNone, kNode, F::Node, -1, H::Menu},

    // Find: ordinals of the page control's find commands; the scope radio group; tools
    {"acFindFirst", "検索(&F)...", "", img::FindFirst, Ctrl('F'), kFind, F::Find, 0, H::Menu},
    {"acFindNext", "次検索(&N)", "", img::FindNext, kF3, kFind, F::Find, 1, H::Menu},
    {"acFindPrev", "前検索(&P)", "", img::FindPrev, kF3 | scShift, kFind, F::Find, 2, H::Menu},
    {"acFindReplace", "置換(&R)...", "", img::FindReplace, Ctrl('H'), kFind, F::Find, 3, H::Menu},
    {"acFindToken", "取込(&T)", "", img::FindToken, scNone, kFind, F::Find, 4, H::Menu},
    {"acFindTitleOnly", "ノード名のみ(&T)", "", -1, scNone, kFind, F::Find, -1, H::Menu},
    {"acFindCurrent", "現在ノードのみ(&N)", "", -1, scNone, kFind, F::Find, -1, H::Menu},
    {"acFindAllNode", "全ノード(&A)", "", -1, scNone, kFind, F::Find, -1, H::Menu},
    {"acFindChildNode", "配下ノード(&C)", "", -1, scNone, kFind, F::Find, -1, H::Menu},
    {"acFindGrep", "Grep 起動(&G)...", "", img::FindGrep, scNone, kFind, F::Find, -1, H::Menu},
    {"acFindPage", "ページ検索(&S)...", "", img::FindPage, scNone, kFind, F::Find, -1, H::Menu},

    // Mark: ordinals of the page control's mark commands
    {"acMarkAttach", "添付ファイルノードにマーク(&A)", "", img::MarkAttach, scNone, kMark, F::Mark, 0, H::Menu},
    {"acMarkClearEdit", "エディタマーククリア(&C)", "", img::MarkClearEdit, scNone, kMark, F::Mark, 1, H::Menu},
    {"acMarkNext", "下のノードマークへ(&N)", "", img::MarkNext, kDown | scCtrl, kMark, F::Mark, 2, H::Menu},
    {"acMarkNextEdit", "下のエディタマークへ(&D)", "", img::MarkNextEdit, scNone, kMark, F::Mark, 3, H::Menu},
    {"acMarkPrev", "上のノードマークへ(&P)", "", img::MarkPrev, kUp | scCtrl, kMark, F::Mark, 4, H::Menu},
    {"acMarkPrevEdit", "上のエディタマークへ(&U)", "", img::MarkPrevEdit, scNone, kMark, F::Mark, 5, H::Menu},
    {"acMarkSet", "ノードマーク設定/解除(&M)", "", img::MarkSet, kF6, kMark, F::Mark, 6, H::Menu},
    {"acMarkSetEdit", "エディタマーク設定/解除(&S)", "", img::MarkSetEdit, scNone, kMark, F::Mark, 7, H::Menu},

    // View
    {"acViewStandard", "標準のボタン(&S)", "", -1, scNone, kView, F::View, -1, H::Menu},
    {"acViewEdit", "編集のボタン(&E)", "", -1, scNone, kView, F::View, -1, H::Menu},
    {"acViewRich", "書式のボタン(&R)", "", -1, scNone, kView, F::View, -1, H::Menu},
    {"acViewNode", "ノードのボタン(&N)", "", -1, scNone, kView, F::View, -1, H::Menu},
    {"acViewColorFmt", "定型色付け(&T)", "", -1, scNone, kView, F::View, -1, H::Menu},
    {"acViewFont", "フォント選択(&F)", "", -1, scNone, kView, F::View, -1, H::Menu},
    {"acViewFontBar", "リッチフォント選択へ移動", "", -1, scNone, kView, F::View, -1, H::Menu},
    {"acViewStatusBar", "ステータス バー(&S)", "", img::ViewStatusBar, scNone, kView, F::View, -1, H::Menu},
    {"acViewMemo", "メモ(&M)", "", img::ViewMemo, scNone, kView, F::View, -1, H::Menu},
    {"acViewFolder", "フォルダ(&F)", "", img::ViewFolder, scNone, kView, F::View, -1, H::Menu},
    {"acViewTreeAlign", "ツリー位置変更(&A)", "", img::ViewTreeAlign, scNone, kView, F::View, -1, H::Menu},
    {"acViewExchangeTreeWidth", "ツリー幅入替(&H)", "", -1, scNone, kView, F::View, -1, H::Menu},
    {"acViewExpands", "配下ノード全開閉(&B)", "", img::ViewExpands, scNone, kView, F::View, -1, H::Menu},
    {"acViewCollapse", "編集ノード以外を畳む(&C)", "", img::ViewCollapse, scNone, kView, F::View, -1, H::Menu},
    {"acViewWordWrap", "リッチ折り返し(&W)", "", img::ViewWordWrap, scNone, kView, F::View, -1, H::Menu},
    {"acViewRichMark", "リッチ特殊文字(&R)", "", img::ViewRichMark, scNone, kView, F::View, -1, H::Menu},
    {"acViewNodeDate", "ノード日付(&D)", "", img::ViewNodeDate, scNone, kView, F::View, -1, H::Menu},
    {"acViewBrowser", "ブラウザ表示(&I)", "", img::ViewBrowser, scNone, kView, F::View, -1, H::Menu},
    {"acViewPopupImg", "リンク画像自動ポップアップ(&P)", "", img::ViewPopupImg, scNone, kView, F::View, -1, H::Menu},
    {"acViewStayOnTop", "常に手前に表示(&T)", "", img::ViewStayOnTop, scNone, kView, F::View, -1, H::Menu},
    {"acViewLock", "エディタタブを固定(&L)", "", img::ViewLock, scNone, kView, F::View, -1, H::Menu},
    {"acViewLockOpen", "固定タブで開く(&Q)", "", -1, scNone, kView, F::View, -1, H::Menu},
    {"acViewClose", "エディタタブを閉じる(&C)", "", img::ViewClose, scNone, kView, F::View, -1, H::Menu},
    {"acViewCloseOther", "他のエディタタブを閉じる(&O)", "", -1, scNone, kView, F::View, -1, H::Menu},
    {"acViewCloseRight", "右のエディタタブを閉じる(&R)", "", -1, scNone, kView, F::View, -1, H::Menu},
    {"acViewNextFile", "次のファイルへ(&N)", "", img::ViewNextFile, scNone, kView, F::View, -1, H::Menu},
    {"acViewPrevFile", "前のファイルへ(&P)", "", img::ViewPrevFile, scNone, kView, F::View, -1, H::Menu},
    {"acViewNextEditTab", "次のエディタタブ(&N)", "", img::ViewNextEditTab, scNone, kView, F::View, -1, H::Menu},
    {"acViewPrevEditTab", "前のエディタタブ(&P)", "", img::ViewPrevEditTab, scNone, kView, F::View, -1, H::Menu},
    {"acViewFileTabMenu", "ファイルタブポップアップ(&F)", "", -1, scNone, kView, F::View, -1, H::Menu},
    {"acViewEditTabMenu", "エディタタブポップアップ(&E)", "", -1, scNone, kView, F::View, -1, H::Menu},
    {"acViewFocus", "ツリーへ移動(&F)", "", -1, scNone, kView, F::View, -1, H::Menu},
    {"acViewFocusList", "一覧へ移動(&L)", "", -1, scNone, kView, F::View, -1, H::Menu},
    {"acViewFocusMemo", "メモへ移動(&M)", "", -1, scNone, kView, F::View, -1, H::Menu},
    {"acViewCust", "ユーザー設定(&C)...", "", img::ViewCust, scNone, kView, F::View, -1, H::Menu},

    // Node list
    {"acListVisible", "リスト表示(&L)", "", img::ListVisible, scNone, kList, F::List, -1, H::Menu},
    {"acListColDetail", "詳細設定(&C)...", "", -1, scNone, kList, F::List, -1, H::Menu},
    {"acListNode", "兄弟ノード(&B)", "", -1, scNone, kList, F::List, -1, H::Menu},
    {"acListAttach", "添付ノード(&A)", "", img::EditAttach, scNone, kList, F::List, -1, H::Menu},
    {"acListChecks", "チェック(&K)", "", img::NodeCheck, scNone, kList, F::List, -1, H::Menu},
    {"acListLimit", "期限切れ(&O)", "", -1, scNone, kList, F::List, -1, H::Menu},
    {"acListMarks", "マーク(&M)", "", img::MarkSet, scNone, kList, F::List, -1, H::Menu},
    {"acListNoend", "未完了(&E)", "", -1, scNone, kList, F::List, -1, H::Menu},
    {"acListToday", "期限当日(&T)", "", -1, scNone, kList, F::List, -1, H::Menu},
    // The list popup's extraction actions; the icon ones take the notebook's icon names as
    // captions when the popup opens.
    {"acListExNode", "兄弟ノード一覧(&B)", "", -1, scNone, kList, F::List, -1, H::ListEx},
    {"acListExAttach", "添付ノード一覧(&A)", "", img::EditAttach, scNone, kList, F::List, -1, H::ListEx},
    {"acListExChecks", "チェック(&K)", "", img::NodeCheck, scNone, kList, F::List, -1, H::ListEx},
    {"acListExLimit", "期限切れ一覧(&O)", "", -1, scNone, kList, F::List, -1, H::ListEx},
    {"acListExMarks", "マーク一覧(&M)", "", img::MarkSet, scNone, kList, F::List, -1, H::ListEx},
    {"acListExNoend", "未完了一覧(&E)", "", -1, scNone, kList, F::List, -1, H::ListEx},
    {"acListExToday", "期限当日一覧(&T)", "", -1, scNone, kList, F::List, -1, H::ListEx},
    {"acListExIcon1", "", "", ListIconImage(0), scNone, kList, F::List, -1, H::ListEx},
    {"acListExIcon2", "", "", ListIconImage(1), scNone, kList, F::List, -1, H::ListEx},
    {"acListExIcon3", "", "", ListIconImage(2), scNone, kList, F::List, -1, H::ListEx},
    {"acListExIcon4", "", "", ListIconImage(3), scNone, kList, F::List, -1, H::ListEx},
    {"acListExIcon5", "", "", ListIconImage(4), scNone, kList, F::List, -1, H::ListEx},
    {"acListExIcon6", "", "", ListIconImage(5), scNone, kList, F::List, -1, H::ListEx},
    {"acListExIcon7", "", "", ListIconImage(6), scNone, kList, F::List, -1, H::ListEx},
    {"acListExIcon8", "", "", ListIconImage(7), scNone, kList, F::List, -1, H::ListEx},
    {"acListExRoot", "抽出はルートから(&R)", "", -1, scNone, kList, F::List, -1, H::ListEx},

    // Move
    {"acMovePrev", "前に戻る(&P)", "", img::MovePrev, kLeft | scAlt, kMove, F::Move, -1, H::Menu},
    {"acMoveNext", "次へ進む(&N)", "", img::MoveNext, kRight | scAlt, kMove, F::Move, -1, H::Menu},
    {"acMoveNode", "リンクノードへ移動(&M)", "", img::MoveNode, scNone, kMove, F::Move, -1, H::Menu},

    // Favourites
    {"acFavoAdd", "お気に入りに追加(&A)...", "", img::FavoAdd, scNone, kFavo, F::Favo, -1, H::Menu},
    {"acFavoEdit", "お気に入りの整理(&C)...", "", img::FavoEdit, scNone, kFavo, F::Favo, -1, H::Menu},
    {"acFavoJoin", "テンプレートを適用(&J)", "", img::FavoJoin, scNone, kFavo, F::Favo, -1, H::Menu},

    // Format: ordinals of the page control's rich-text commands (no action sends 4)
    {"acRichBold", "太字(&B)", "", img::RichBold, Ctrl('B'), kRich, F::Rich, 0, H::Menu},
    {"acRichBullets", "箇条書き(&B)", "", img::RichBullets, scNone, kRich, F::Rich, 1, H::Menu},
    {"acRichAlignCenter", "中央に置く(&M)", "", img::RichAlignCenter, scNone, kRich, F::Rich, 2, H::Menu},
    {"acRichColor", "色付け(&C)", "", img::TextColour, scNone, kRich, F::Rich, 3, H::Menu},
    {"acRichColorFmt", "リッチテキスト定型色付け編集(&F)...", "", img::RichColorFmt, scNone, kRich, F::Rich, -1, H::Menu},
    {"acRichEditColor", "背景色付け(&B)", "", img::BackColour, scNone, kRich, F::Rich, 5, H::Menu},
    {"acRichFont", "フォント(&F)...", "", img::RichFont, scNone, kRich, F::Rich, 6, H::Menu},
    {"acRichItalic", "斜体(&I)", "", img::RichItalic, Ctrl('I'), kRich, F::Rich, 7, H::Menu},
    {"acRichLarger", "文字を大きく(&G)", "", img::RichLarger, scNone, kRich, F::Rich, 8, H::Menu},
    {"acRichAlignLeft", "左揃え(&L)", "", img::RichAlignLeft, scNone, kRich, F::Rich, 9, H::Menu},
    {"acRichIndentLeft", "左インデント(&Q)", "", img::RichIndentLeft, scNone, kRich, F::Rich, 10, H::Menu},
    {"acRichUnindentLeft", "左インデント解除(&Y)", "", img::RichUnindentLeft, scNone, kRich, F::Rich, 11, H::Menu},
    {"acRichLink", "ノードリンク設定(&N)", "", img::RichLink, scNone, kRich, F::Rich, 12, H::Menu},
    {"acRichParagraph", "段落の設定(&P)...", "", img::RichParagraph, scNone, kRich, F::Rich, 13, H::Menu},
    {"acRichAlignRight", "右揃え(&R)", "", img::RichAlignRight, scNone, kRich, F::Rich, 14, H::Menu},
    {"acRichIndentRight", "右インデント(&O)", "", img::RichIndentRight, scNone, kRich, F::Rich, 15, H::Menu},
    {"acRichUnindentRight", "右インデント解除(&P)", "", img::RichUnindentRight, scNone, kRich, F::Rich, 16, H::Menu},
    {"acRichSmaller", "文字を小さく(&M)", "", img::RichSmaller, scNone, kRich, F::Rich, 17, H::Menu},
    {"acRichStrikeOut", "打ち消し線(&S)", "", img::RichStrikeOut, scNone, kRich, F::Rich, 18, H::Menu},
    {"acRichTabSet", "タブ幅設定(&T)...", "", img::RichTabSet, scNone, kRich, F::Rich, 19, H::Menu},
    {"acRichUnderline", "下線(&U)", "", img::RichUnderline, Ctrl('U'), kRich, F::Rich, 20, H::Menu},
    {"acRichExt", "テキスト拡張子(&E)...", "", -1, scNone, kRich, F::Rich, 21, H::Menu},
    {"acRichEditorFmt", "プレーンテキスト書式設定(&T)...", "", img::RichEditorFmt, scNone, kRich, F::Rich, -1, H::Menu},
    {"acRichColorDrop", "色付け選択...", "", img::TextColour, scNone, kRich, F::Rich, -1, H::Menu},

    // Tools
    {"acToolChangeExt", "拡張子一括変更(&C)...", "", -1, scNone, kTool, F::Tool, -1, H::Menu},
    {"acToolCmd1", "外部ツール &1", "", img::Tool, scNone, kTool, F::Tool, -1, H::Menu},
    {"acToolCmd2", "外部ツール &2", "", img::Tool, scNone, kTool, F::Tool, -1, H::Menu},
    {"acToolCmd3", "外部ツール &3", "", img::Tool, scNone, kTool, F::Tool, -1, H::Menu},
    {"acToolCmdEdit", "外部ツール編集(&C)...", "", img::Tool, scNone, kTool, F::Tool, -1, H::Menu},
    {"acToolCrypt", "暗号化(&L)...", "", kImageCrypt, scNone, kTool, F::Tool, -1, H::Menu},
    {"acToolKeyBind", "キー割当(&B)...", "", img::ToolKeyBind, scNone, kTool, F::Tool, -1, H::Menu},
    {"acToolLoadExit", "終了時の状態を復元(&E)", "", -1, scNone, kTool, F::Tool, -1, H::Menu},
    {"acToolMac1", "マクロ &1", "", img::Macro, scNone, kTool, F::Tool, -1, H::Menu},
    {"acToolMac2", "マクロ &2", "", img::Macro, scNone, kTool, F::Tool, -1, H::Menu},
    {"acToolMac3", "マクロ &3", "", img::Macro, scNone, kTool, F::Tool, -1, H::Menu},
    {"acToolMacButton", "マクロ メニュー(&M)", "", img::Macro, scNone, kTool, F::Tool, -1, H::Menu},
    {"acToolOption", "オプション(&O)...", "", img::ToolOption, scNone, kTool, F::Tool, -1, H::Menu},
    {"acToolPasteWindow", "直前の窓に貼付(&P)", "", img::ToolPasteWindow, scNone, kTool, F::Tool, -1, H::Menu},
    {"acToolPopupCust", "エディタ右クリックメニュー設定(&P)...", "", -1, scNone, kTool, F::Tool, -1, H::Menu},
    {"acToolRelation", "関連付け(&R)...", "", img::ToolRelation, scNone, kTool, F::Tool, -1, H::Menu},
    {"acToolTabGroup", "タブグループ編集(&T)...", "", img::TabGroup, scNone, kTool, F::Tool, -1, H::Menu},
    {"acToolTitleDialog", "ノード編集にダイアログ使用(&D)", "", img::ToolTitleDialog, scNone, kTool, F::Tool, -1, H::Menu},

    // Keystroke macros
    {"acKeyRec", "キー操作記録開始(&R)", "", img::KeyRec, kF6 | scShift, kKey, F::Key, -1, H::Menu},
    {"acKeyStop", "キー操作記録停止(&T)", "", img::KeyStop, kF7 | scShift, kKey, F::Key, -1, H::Menu},
    {"acKeyPlay", "キー操作再生(&P)", "", img::KeyPlay, kF8 | scShift, kKey, F::Key, -1, H::Menu},
    {"acKeyLoad", "キー操作読込(&L)...", "", img::KeyLoad, scNone, kKey, F::Key, -1, H::Menu},
    {"acKeySave", "キー操作保存(&S)...", "", img::KeySave, scNone, kKey, F::Key, -1, H::Menu},

    // Help
    {"acHelpUser", "外部ヘルプ(&U)", "", img::HelpUser, kF1, kHelp, F::Help, -1, H::Menu},
    {"acHelpEdit", "エディタヘルプ(&E)", "", img::HelpUser, scNone, kHelp, F::Help, -1, H::Menu},
    {"acHelpContents", "目次(&C)", "", img::HelpContents, scNone, kHelp, F::Help, -1, H::Menu},
    {"acHelpMacro", "マクロヘルプ(&M)", "", img::HelpUser, scNone, kHelp, F::Help, -1, H::Menu},
    {"acHelpPpa", "PPAヘルプ(&P)", "", img::HelpUser, scNone, kHelp, F::Help, -1, H::Menu},
    {"acHelpAbout", "バージョン情報(&A)...", "", img::HelpAbout, scNone, kHelp, F::Help, -1, H::Menu},

    // The attachment list's popup
    {"acAttachOpen", "開く(&O)", "", img::FileOpen, scNone, "", F::Attach, -1, H::Attach},
    {"acAttachEdit", "編集(&E)", "", img::AttachEdit, scNone, "", F::Attach, -1, H::Attach},
    {"acAttachEditAs", "プログラムで編集(&B)...", "", img::AttachEdit, scNone, "", F::Attach, -1, H::Attach},
    {"acAttachMove", "移動/コピー(&M)...", "", img::AttachMove, scNone, "", F::Attach, -1, H::Attach},
    {"acAttachRename", "名前の変更(&R)...", "", img::NodeRename, scNone, "", F::Attach, -1, H::Attach},
    {"acAttachSaveAs", "名前を付けて保存(&A)...", "", img::FileSave, scNone, "", F::Attach, -1, H::Attach},
};

// The submenus that group a title's commands, so that no accelerator repeats within one menu.
constexpr const char* kEditPasteAs = "形式を選択して貼り付け(&E)";
constexpr const char* kEditLinks = "リンク(&K)";
// acEditClearFmt uses C, which in Edit itself already belongs to acEditCopy.
constexpr const char* kEditConvert = "変換(&V)";
// Four of its five entries would clash one level up: N with acEditNodeLink, T with acEditCut, W
// with acEditSelectWord and P with acEditPaste.
constexpr const char* kEditNodes = "ノード操作(&O)";
constexpr const char* kEditProhibit = "禁止設定(&I)";
// L and R are free in here, while in the Node menu they belong to acNodeColor and acNodeReadOnly.
constexpr const char* kNodeMoves = "ノードの移動(&V)";
constexpr const char* kNodeNames = "ノード名のコピー(&P)";
constexpr const char* kNodeChildren = "配下ノード(&B)";
constexpr const char* kNodeStates = "ノード状態(&T)";
// The T and N of the scope choices are taken in the Find menu by acFindToken and acFindNext.
constexpr const char* kFindScope = "検索範囲(&O)";
constexpr const char* kViewBars = "ツール バー(&O)";
constexpr const char* kViewPanes = "パネル(&N)";
constexpr const char* kViewFiles = "ファイル切替(&G)";
// The layout has no row that names this title as its menu, so BuildMainMenu leaves the submenu
// empty. It has no accelerator either.
constexpr const char* kViewFileTabs = "ファイルタブ";
constexpr const char* kViewEditTabs = "エディタタブ(&E)";
// Not to be confused with the action name "acViewFocus", which is one of the entries under this
// title.
constexpr const char* kViewFocus = "フォーカス移動(&U)";
// Its P and N are the very letters of acMovePrev and acMoveNext in the menu around it, so the four
// commands cannot share one level.
constexpr const char* kMoveSelect = "ノード選択(&S)";
constexpr const char* kRichColours = "色(&O)";
// Added without entries by the layout, like the file tab title above. Whatever looks this submenu
// up by FindMenu needs the same UTF-8 text.
constexpr const char* kRichColorFmts = "リッチテキスト";
// M, P, B, T and O are all in use in the Format menu itself, so five of the entries here would
// clash there.
constexpr const char* kRichParagraphs = "段落(&H)";
constexpr const char* kToolCustom = "カスタマイズ(&U)";
// The tool list and the macro folder are the entries of their submenus alone; the commands
// that go with them stand in submenus of their own.
constexpr const char* kToolCmds = "外部ツール(&X)";
// Kept apart from kToolCmds, so whatever lists tools in that submenu does not have to step around
// these fixed entries.
constexpr const char* kToolCmdSlots = "外部ツール コマンド(&N)";
constexpr const char* kToolMacros = "マクロ(&A)";
// The digits 1 to 3 are also the accelerators of the external tool slots, so the two groups need
// separate submenus.
constexpr const char* kToolMacSlots = "マクロ 1～3(&Q)";
constexpr const char* kToolTabGroups = "タブグループ(&G)";

// The menus in the order a user reads them: the usual commands of a desktop editor first (undo,
// redo, cut, copy, paste ...), related commands together.
constexpr R_MenuEntry kMenuLayout[] = {
    {"", kFile}, {"", kEdit}, {"", kNode}, {"", kFind}, {"", kView}, {"", kFavo}, {"", kRich}, {"", kTool},
    {"", kHelp},

    {kFile, "acFileNew"}, {kFile, "acFileOpen"}, {kFile, "acFileOpenDrop"}, {kFile, "acFileReload"}, {kFile, "-"},
    {kFile, "acFileSave"}, {kFile, "acFileSaveAs"}, {kFile, "acFileSaveAll"}, {kFile, "-"},
    {kFile, "acFileClose"}, {kFile, "acFileCloseOther"}, {kFile, "acFileCloseRight"}, {kFile, "acFileCloseAll"},
    {kFile, "-"}, {kFile, "acFileImport"}, {kFile, "acFileExport"}, {kFile, "acFileRichExport"},
    {kFile, "acFileRtf2Htm"}, {kFile, "-"}, {kFile, "acFileProp"}, {kFile, "acFileTrust"}, {kFile, "-"}, {kFile, "acFileExit"},

    {kEdit, "acEditUndo"}, {kEdit, "acEditRedo"}, {kEdit, "-"},
    {kEdit, "acEditCut"}, {kEdit, "acEditCopy"}, {kEdit, "acEditPaste"}, {kEdit, kEditPasteAs},
    {kEditPasteAs, "acEditPasteText"}, {kEditPasteAs, "acEditPasteFmt"},
    {kEdit, "acEditDelete"}, {kEdit, "-"},
    {kEdit, "acEditSelectAll"}, {kEdit, "acEditSelectWord"}, {kEdit, "-"},
    {kEdit, "acEditAttach"}, {kEdit, "acEditNodeLink"}, {kEdit, kEditLinks},
    {kEditLinks, "acEditLinkExec"}, {kEditLinks, "acEditLinkFile"}, {kEditLinks, "acEditLinkOpen"},
    {kEditLinks, "acEditLinkNode"},
    {kEdit, "acEditInputSupport"}, {kEdit, kMacroEx},
    {kMacroEx, "acMacExNow"}, {kMacroEx, "acMacExCalendar"}, {kMacroEx, "acMacExCountLetter"},
    {kEdit, "-"}, {kEdit, kEditConvert},
    {kEditConvert, "acEditLetterConv"}, {kEditConvert, "acEditClearFmt"}, {kEditConvert, "acEditRtf2Txt"},
    {kEditConvert, "acEditTxt2Rtf"},
    {kEdit, kEditNodes},
    {kEditNodes, "acEditAutoMakeNode"}, {kEditNodes, "acEditCopyStruct"}, {kEditNodes, "acEditClearNodes"},
    {kEditNodes, "acEditConcat"}, {kEditNodes, "acEditSplit"},
    {kEdit, kEditProhibit}, {kEditProhibit, "acEditReadOnly"}, {kEditProhibit, "acEditReadFile"},
    {kEdit, "acEditAutoClip"},

    {kNode, "acNodeAdd"}, {kNode, "acNodeAddChild"}, {kNode, "acNodeRename"}, {kNode, "-"}, {kNode, kNodeMoves},
    {kNodeMoves, "acNodeUp"}, {kNodeMoves, "acNodeDown"}, {kNodeMoves, "acNodeLeft"}, {kNodeMoves, "acNodeRight"},
    {kNode, "acNodeSort"}, {kNode, "-"}, {kNode, "acNodeCheck"}, {kNode, kMark},
    {kMark, "acMarkSet"}, {kMark, "acMarkPrev"}, {kMark, "acMarkNext"}, {kMark, "acMarkAttach"}, {kMark, "-"},
    {kMark, "acMarkSetEdit"}, {kMark, "acMarkPrevEdit"}, {kMark, "acMarkNextEdit"}, {kMark, "acMarkClearEdit"},
    {kNode, "acNodeReadOnly"}, {kNode, "-"},
    {kNode, "acNodeIcon"}, {kNode, "acNodeIconDrop"}, {kNode, "acNodeColor"}, {kNode, "acNodeColorDrop"},
    {kNode, "-"}, {kNode, kNodeNames}, {kNodeNames, "acNodeCopyTitle"}, {kNodeNames, "acNodeCopyPath"},
    {kNode, kNodeChildren},
    {kNodeChildren, "acNodeExpandChild"}, {kNodeChildren, "acNodeCollapseChild"}, {kNodeChildren, "acNodeTextIsFirst"},
    {kNode, kNodeStates}, {kNodeStates, "acNodeSaveKeepNode"}, {kNodeStates, "acNodeLoadKeepNode"},

    {kFind, "acFindFirst"}, {kFind, "acFindNext"}, {kFind, "acFindPrev"}, {kFind, "acFindReplace"},
    {kFind, "acFindToken"}, {kFind, kFindScope},
    {kFindScope, "acFindTitleOnly"}, {kFindScope, "acFindCurrent"}, {kFindScope, "acFindAllNode"},
    {kFindScope, "acFindChildNode"},
    {kFind, "-"}, {kFind, "acFindPage"}, {kFind, "acFindGrep"},

    {kView, kViewBars},
    {kViewBars, "acViewStandard"}, {kViewBars, "acViewEdit"}, {kViewBars, "acViewRich"}, {kViewBars, "acViewNode"},
    {kViewBars, "acViewColorFmt"}, {kViewBars, "acViewFont"}, {kViewBars, "-"}, {kViewBars, "acViewCust"},
    {kView, "acViewStatusBar"}, {kView, kViewPanes},
    {kViewPanes, "acViewFolder"}, {kViewPanes, "acViewMemo"}, {kViewPanes, "acViewNodeDate"},
    {kViewPanes, "acViewBrowser"},
    {kView, kList},
    {kList, "acListVisible"}, {kList, "acListColDetail"}, {kList, "-"}, {kList, "acListNode"}, {kList, "acListNoend"},
    {kList, "acListLimit"}, {kList, "acListToday"}, {kList, "acListMarks"}, {kList, "acListChecks"},
    {kList, "acListAttach"},
    {kView, "-"}, {kView, "acViewTreeAlign"}, {kView, "acViewExchangeTreeWidth"}, {kView, "acViewExpands"},
    {kView, "acViewCollapse"}, {kView, "-"}, {kView, "acViewWordWrap"}, {kView, "acViewRichMark"},
    {kView, "acViewPopupImg"}, {kView, "acViewStayOnTop"}, {kView, "-"},
    {kView, kMove}, {kMove, "acMovePrev"}, {kMove, "acMoveNext"}, {kMove, "acMoveNode"}, {kMove, kMoveSelect},
    {kMoveSelect, "acNodePrev"}, {kMoveSelect, "acNodeNext"},
    {kView, kViewFiles},
    {kViewFiles, "acViewNextFile"}, {kViewFiles, "acViewPrevFile"}, {kViewFiles, "acViewFileTabMenu"},
    {kView, kViewFileTabs}, {kView, kViewEditTabs},
    {kViewEditTabs, "acViewLock"}, {kViewEditTabs, "acViewLockOpen"}, {kViewEditTabs, "-"},
    {kViewEditTabs, "acViewNextEditTab"}, {kViewEditTabs, "acViewPrevEditTab"}, {kViewEditTabs, "acViewEditTabMenu"},
    {kViewEditTabs, "-"}, {kViewEditTabs, "acViewClose"}, {kViewEditTabs, "acViewCloseOther"},
    {kViewEditTabs, "acViewCloseRight"},
    {kView, kViewFocus},
    {kViewFocus, "acViewFocus"}, {kViewFocus, "acViewFocusList"}, {kViewFocus, "acViewFocusMemo"},
    {kViewFocus, "acViewFontBar"},

    {kFavo, "acFavoAdd"}, {kFavo, "acFavoEdit"}, {kFavo, "acFavoJoin"},

    {kRich, "acRichFont"}, {kRich, "acRichBold"}, {kRich, "acRichItalic"}, {kRich, "acRichUnderline"},
    {kRich, "acRichStrikeOut"}, {kRich, "-"}, {kRich, "acRichLarger"}, {kRich, "acRichSmaller"}, {kRich, kRichColours},
    {kRichColours, "acRichColor"}, {kRichColours, "acRichEditColor"}, {kRichColours, "acRichColorDrop"},
    {kRichColours, "-"}, {kRichColours, "acRichColorFmt"}, {kRichColours, kRichColorFmts},
    {kRich, "-"}, {kRich, kRichParagraphs},
    {kRichParagraphs, "acRichAlignLeft"}, {kRichParagraphs, "acRichAlignCenter"}, {kRichParagraphs, "acRichAlignRight"},
    {kRichParagraphs, "-"}, {kRichParagraphs, "acRichIndentLeft"}, {kRichParagraphs, "acRichUnindentLeft"},
    {kRichParagraphs, "acRichIndentRight"}, {kRichParagraphs, "acRichUnindentRight"}, {kRichParagraphs, "-"},
    {kRichParagraphs, "acRichBullets"}, {kRichParagraphs, "acRichTabSet"},
    {kRich, "acRichParagraph"}, {kRich, "-"}, {kRich, "acRichLink"}, {kRich, "-"}, {kRich, "acRichEditorFmt"},
    {kRich, "acRichExt"},

    {kTool, "acToolOption"}, {kTool, kToolCustom}, {kToolCustom, "acToolKeyBind"}, {kToolCustom, "acToolPopupCust"},
    {kTool, "acToolRelation"}, {kTool, "-"}, {kTool, kToolCmds}, {kTool, kToolCmdSlots},
    {kToolCmdSlots, "acToolCmdEdit"}, {kToolCmdSlots, "-"}, {kToolCmdSlots, "acToolCmd1"},
    {kToolCmdSlots, "acToolCmd2"}, {kToolCmdSlots, "acToolCmd3"},
    {kTool, "-"}, {kTool, kToolMacros}, {kTool, kToolMacSlots},
    {kToolMacSlots, "acToolMac1"}, {kToolMacSlots, "acToolMac2"}, {kToolMacSlots, "acToolMac3"},
    {kTool, "acToolMacButton"}, {kTool, kKey},
    {kKey, "acKeyRec"}, {kKey, "acKeyStop"}, {kKey, "acKeyPlay"}, {kKey, "-"}, {kKey, "acKeyLoad"}, {kKey, "acKeySave"},
    {kTool, "-"}, {kTool, kToolTabGroups}, {kToolTabGroups, "acToolTabGroup"}, {kTool, "-"},
    {kTool, "acToolChangeExt"}, {kTool, "acToolCrypt"}, {kTool, "acToolPasteWindow"}, {kTool, "acToolTitleDialog"},
    {kTool, "acToolLoadExit"},

    {kHelp, "acHelpContents"}, {kHelp, "acHelpUser"}, {kHelp, "acHelpEdit"}, {kHelp, "acHelpMacro"},
    {kHelp, "acHelpPpa"}, {kHelp, "-"}, {kHelp, "acHelpAbout"},
};

// The clipping hot key's holder has no command: its item stays in the menu unseen.
constexpr const char* kHiddenInMenu[] = {"acEditAutoClip"};
// clang-format on

} // namespace

// The span views an array with static storage, so it stays valid for the whole run and the rows
// keep their addresses, which defs_ relies on too. Captions and categories in the rows are UTF-8,
// unlike the text of the actions made from them.
std::span<const R_ActionDef> MainActionTable() { return kActions; }

// Row order is also build order: the row that adds a title has to stand before the rows that name
// it as their menu.
std::span<const R_MenuEntry> MainMenuLayout() { return kMenuLayout; }

// An exact, case-sensitive comparison. BuildMainMenu asks this for each action it places; a name
// added to the list hides the menu item but leaves the action and its shortcut defined.
bool HiddenInMenu(std::string_view actionName)
{
    for (const char* hidden : kHiddenInMenu)
        if (actionName == hidden)
            return true;
    return false;
}

// Two ranges of the image list map onto icon numbers that both start at 0: the first image of
// either range gives 0, the fourth gives 3. An index below kNodeIconImageBase gives a negative
// number, so pass only indexes of node icons.
int NodeIconOfImageIndex(int imageIndex)
{
    return imageIndex < kUserNodeIconImageBase ? imageIndex - kNodeIconImageBase
                                               : imageIndex - kUserNodeIconImageBase;
}

// Tells the kinds of layout entry apart by spelling alone: "acFileNew" is an action, while "-" and
// the Japanese titles are not, and neither is a bare "ac". It does not check that the action
// exists. A title that began with the Latin letters "ac" would be taken for an action.
bool IsActionName(std::string_view entry) { return entry.size() > 2 && entry.substr(0, 2) == "ac"; }

// Works on code page 932 bytes without splitting a character: a trail byte in that code page is
// 0x40 or higher, so none can equal "&", "(", ")", "." or a blank. The caption "開く(&O)..." loses
// its accelerator, then its dots, and becomes "開く"; an empty caption gives an empty hint.
std::string HintFromCaption(std::string_view caption)
{
    std::string hint(caption);
    // "(&X)" as a whole, then any lone "&"; "&&" stands for one "&".
    const size_t open = hint.rfind("(&");
    // Only a bracket holding exactly one byte after the & is cut out, that is, one whose ")" lies
    // three bytes after the "(". In "(&All)" it lies further on, so the brackets stay and just the
    // & goes, giving "(All)". The bracket need not end the caption, as dots may follow it.
    if (open != std::string::npos && open + 3 < hint.size() + 1 && hint.find(')', open) == open + 3)
        hint.erase(open, 4);
    std::string out;
    for (size_t i = 0; i < hint.size(); ++i) {
        // For "A&&B" the inner step moves on to the second & and copies it, so the pair gives one
        // and the result is "A&B". A single & is dropped, even as the last character: "外部ツール &1"
        // becomes "外部ツール 1".
        if (hint[i] == '&') {
            if (i + 1 < hint.size() && hint[i + 1] == '&')
                out += hint[++i];
            continue;
        }
        out += hint[i];
    }
    // Runs after the bracket is gone, since in "検索(&F)..." the dots follow it. Only the end is
    // trimmed, so blanks inside the text stay.
    while (!out.empty() && (out.back() == '.' || out.back() == ' '))
        out.pop_back();
    return out;
}

// Builds the complete set of actions from the table, without handlers: those come later through
// BindFamily or by assignment to single actions. Once it is done, the private lookups may use
// byName_.at on a table name without checking.
T_MainActions::T_MainActions()
{
    acmMenu_.Name = "acmMenu";
    actAttach_.Name = "actAttach";
    actListEx_.Name = "actListEx";
    // The links are addresses of members of this object, so it has to stay where it was
    // constructed for as long as the menu's list uses them.
    acmMenu_.LinkedActionLists = {&actAttach_, &actListEx_};
    for (const R_ActionDef& def : kActions) {
        // Any holder other than the two popups falls through to the menu's list, so a new holder
        // value would need a case of its own here.
        vcl::TActionList& list = def.Holder == H::Attach ? actAttach_ : def.Holder == H::ListEx ? actListEx_ : acmMenu_;
        vcl::TAction* action = list.Add(def.Name);
        // Converted once and used twice: HintFromCaption below expects the code page 932 bytes,
        // not the table's UTF-8.
        const std::string caption = win::Utf8ToSjis(def.Caption);
        action->SetCaption(caption);
        // Tests the first character, so the table's hint may be empty but not a null pointer. With
        // an empty hint, as all rows have now, the hint comes from the caption.
        action->SetHint(*def.Hint ? win::Utf8ToSjis(def.Hint) : HintFromCaption(caption));
        action->SetImageIndex(def.ImageIndex);
        action->SetShortCut(def.ShortCut);
        action->SetCategory(win::Utf8ToSjis(def.Category));
        // Stores the row's address, not a copy; this works because `def` is a reference into the
        // static table. A loop variable taken by value would leave dangling pointers here.
        defs_.emplace(action, &def);
        // Names must be unique in the table: emplace keeps the first entry for a repeated key, so
        // a second action of that name could not be found by name.
        byName_.emplace(def.Name, action);
    }
}

// The two maps hold plain pointers, and nothing is deleted through them here. Pointers handed out
// by Find or FamilyActions must not be used after this object is gone.
T_MainActions::~T_MainActions() = default;

// Returns null for an unknown name, which suits names that come from outside the program's own
// tables. The comparison is exact, including case.
vcl::TAction* T_MainActions::Find(std::string_view name) const
{
    const auto it = byName_.find(std::string(name));
    return it == byName_.end() ? nullptr : it->second;
}

// For names written in code, where a miss is a programming error: it throws with the name in the
// message instead of handing back null.
vcl::TAction& T_MainActions::operator[](std::string_view name) const
{
    vcl::TAction* action = Find(name);
    if (!action)
        throw std::out_of_range("no main-window action " + std::string(name));
    return *action;
}

// Lets a handler shared by a family find out which command it was called for, for instance to read
// the row's ordinal. The sender is only compared as an address and never dereferenced, so any
// object may be passed; one that is not a table action gives null.
const R_ActionDef* T_MainActions::DefOf(const vcl::TObject* sender) const
{
    const auto it = defs_.find(sender);
    return it == defs_.end() ? nullptr : it->second;
}

// Assigns the same two handlers to each action of the family. An empty handler leaves the present
// one alone, so the function can set execution and update in separate calls but cannot clear
// either. A later call for the same family replaces what an earlier one set, as well as handlers
// given to single actions in between.
void T_MainActions::BindFamily(TActionFamily family, const vcl::TNotifyEvent& execute, const vcl::TNotifyEvent& update)
{
    for (vcl::TAction* action : FamilyActions(family)) {
        if (execute)
            action->OnExecute = execute;
        if (update)
            action->OnUpdate = update;
    }
}

// Collects by the table's family column, in table order, whichever list holds the action.
// acFileExit and acEditAutoClip are marked F::None, so asking for F::File or F::Edit does not
// return them, in spite of their names and categories.
std::vector<vcl::TAction*> T_MainActions::FamilyActions(TActionFamily family) const
{
    std::vector<vcl::TAction*> actions;
    for (const R_ActionDef& def : kActions)
        if (def.Family == family)
            actions.push_back(byName_.at(def.Name));
    return actions;
}

// Each layout row appends one item to the menu it names, so menus keep the order of the rows. The
// menu is searched for afresh on every row, which means no item pointer is held while further
// items are added. Both a missing menu and an unknown action name end in an exception, not in a
// menu with a gap.
void T_MainActions::BuildMainMenu(vcl::TActionMainMenuBar& bar) const
{
    vcl::TActionClient& root = bar.ActionClient();
    // Makes a second call rebuild the bar from nothing. Without it each title would appear twice,
    // and FindMenu would keep adding entries to the old copy.
    root.Items().Clear();
    for (const R_MenuEntry& entry : kMenuLayout) {
        // An empty menu name means the bar itself. Otherwise the search covers only what earlier
        // rows have added: {kEdit, kEditLinks} has to come before {kEditLinks, "acEditLinkExec"}.
        vcl::TActionClient* menu = *entry.Menu ? FindMenu(root, entry.Menu) : &root;
        if (!menu)
            throw std::logic_error(std::string("menu layout: no menu ") + entry.Menu);
        vcl::TActionClient* item = menu->Items().Add();
        // Titles and the separator "-" become items with a caption and no action; that lack of an
        // action is how FindMenu later knows a submenu title.
        if (!IsActionName(entry.Item)) {
            item->SetCaption(win::Utf8ToSjis(entry.Item));
            continue;
        }
        // A misspelt action name in the layout passes IsActionName and is caught here, where at()
        // throws.
        item->SetAction(byName_.at(entry.Item));
        // The item is hidden, not left out, so FindActionItem still finds it.
        if (HiddenInMenu(entry.Item))
            item->SetVisible(false);
    }
    bar.Refresh();
}

// Searches depth first, testing an item before its children, and returns the first match; an
// action placed twice is found only at its first place. The root itself is not tested. Pass a real
// action: null would match the first item without one, such as a menu title.
vcl::TActionClient* T_MainActions::FindActionItem(vcl::TActionClient& root, const vcl::TAction* action)
{
    for (int i = 0; i < root.Items().Count(); ++i) {
        vcl::TActionClient* item = root.Items()[i];
        if (item->Action() == action)
            return item;
        // An item without children has a count of 0, so the recursion ends there with null and the
        // loop goes on to the next sibling.
        if (vcl::TActionClient* inner = FindActionItem(*item, action))
            return inner;
    }
    return nullptr;
}

// Finds a submenu at any depth by its full title, accelerator included. The first match in menu
// order wins, so two submenus with the same title could not be told apart, and entries meant for
// the second would land in the first.
vcl::TActionClient* T_MainActions::FindMenu(vcl::TActionClient& root, std::string_view titleUtf8)
{
    // Item captions are in code page 932, so the title is converted before the comparison.
    const std::string title = win::Utf8ToSjis(titleUtf8);
    for (int i = 0; i < root.Items().Count(); ++i) {
        vcl::TActionClient* item = root.Items()[i];
        // The test for an action keeps a command whose caption happens to equal a title from being
        // taken for the submenu.
        if (!item->Action() && item->Caption() == title)
            return item;
        // Hands on the original UTF-8 text, because the inner call converts it again; passing
        // `title` would convert text that is already in code page 932.
        if (vcl::TActionClient* inner = FindMenu(*item, titleUtf8))
            return inner;
    }
    return nullptr;
}

} // namespace orrelin
