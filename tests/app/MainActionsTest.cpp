// The main window's actions as the program's command reference lists them: every action with its
// caption, menu title, command ordinal and default key, independent of how the registry is built.
#include "app/MainActions.h"

#include "platform/vcl/ui/ActionBars.h"
#include "platform/win/Codepage932.h"

#include <QKeySequence>
#include <QMenu>

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using orrelin::TActionFamily;
using win::literals::operator""_sj;

// One row of the reference table. The table drives three tests: the field-by-field check, the
// comparison of the name sets and the walk through the menus. Text is kept as UTF-8, as typed in
// this source, so captions and categories are converted to Shift-JIS before they are compared with
// what an action returns. A new action needs a row here as well as its registry entry, or
// HoldsNoActionBeyondTheReference fails.
struct Expected {
    // Serves twice: as the lookup key for the action and, through its prefix, as the source of the
    // expected family in FamilyByName.
    const char* name;
    // The ampersand marks the accelerator. An empty caption is a real expectation, not a gap:
    // acListExIcon1 to acListExIcon8 must have none in a newly made T_MainActions.
    const char* caption;
    // Empty for the acAttach rows, which belong under no title of the main menu. The category need
    // not follow the name: acNodePrev is a node command by its prefix but is listed under 移動(&M).
    const char* category;
    // Counts from 0 within the family, not within the category: acNodePrev has 17, following
    // acNodeUp with 16, although their menu titles differ. Numbers may have gaps, as the acRich
    // rows go from 3 to 5, so an ordinal can't be derived from a row's position.
    int ordinal;  // -1: handled by the window
    // Spelled the way QKeySequence writes its portable text, because the comparison is between
    // strings: "Del" matches where "Delete" would not. Empty means no default key.
    const char* keys;
};

// clang-format off
const Expected kExpected[] = {
    {"acEditAttach", "ファイル添付(&F)...", "編集(&E)", 0, ""},
    {"acEditAutoMakeNode", "クリップボードからノード作成(&N)...", "編集(&E)", 1, ""},
    {"acEditClearFmt", "書式をクリア(&C)", "編集(&E)", 2, ""},
    {"acEditClearNodes", "配下ノードテキストクリア(&W)", "編集(&E)", 3, ""},
    {"acEditConcat", "ノード結合(&P)...", "編集(&E)", 4, ""},
    {"acEditCopy", "コピー(&C)", "編集(&E)", 5, "Ctrl+C"},
    {"acEditCopyStruct", "配下ノード構成をクリップボードにコピー(&T)", "編集(&E)", 6, ""},
    {"acEditCut", "切り取り(&T)", "編集(&E)", 7, "Ctrl+X"},
    {"acEditDelete", "削除(&D)", "編集(&E)", 8, "Del"},
    {"acEditLetterConv", "文字変換(&L)...", "編集(&E)", 9, ""},
    {"acEditLinkExec", "exec: <実行>", "編集(&E)", 10, ""},
    {"acEditLinkFile", "file: <エクスプローラ>", "編集(&E)", 11, ""},
    {"acEditLinkOpen", "open: <関連付けで開く>", "編集(&E)", 12, ""},
    {"acEditLinkNode", "node: <ノード選択>", "編集(&E)", 13, ""},
    {"acEditNodeLink", "<node:> リンク挿入(&N)", "編集(&E)", 14, ""},
    {"acEditPaste", "貼り付け(&P)", "編集(&E)", 15, "Ctrl+V"},
    {"acEditPasteText", "テキストのみ貼り付け(&T)", "編集(&E)", 16, ""},
    {"acEditPasteFmt", "書式のみ貼付け(&F)...", "編集(&E)", 17, ""},
    {"acEditReadFile", "保存禁止(&S)", "編集(&E)", 18, ""},
    {"acEditReadOnly", "編集禁止(&W)", "編集(&E)", 19, ""},
    {"acEditRedo", "やり直す(&R)", "編集(&E)", 20, "Ctrl+Y"},
    {"acEditRtf2Txt", "RTF→TXT モード(&H)", "編集(&E)", 21, ""},
    {"acEditSelectAll", "すべて選択(&A)", "編集(&E)", 22, "Ctrl+A"},
    {"acEditSelectWord", "単語選択(&W)", "編集(&E)", 23, ""},
    {"acEditSplit", "ノード分割(&B)...", "編集(&E)", 24, ""},
    {"acEditTxt2Rtf", "TXT→RTF モード(&J)", "編集(&E)", 25, ""},
    {"acEditUndo", "元に戻す(&U)", "編集(&E)", 26, "Ctrl+Z"},
    {"acEditInputSupport", "入力支援(&S)", "編集(&E)", -1, "Ctrl+J"},
    {"acEditAutoClip", "クリッピング", "編集(&E)", -1, ""},

    {"acFindFirst", "検索(&F)...", "検索(&S)", 0, "Ctrl+F"},
    {"acFindNext", "次検索(&N)", "検索(&S)", 1, "F3"},
    {"acFindPrev", "前検索(&P)", "検索(&S)", 2, "Shift+F3"},
    {"acFindReplace", "置換(&R)...", "検索(&S)", 3, "Ctrl+H"},
    {"acFindToken", "取込(&T)", "検索(&S)", 4, ""},
    {"acFindTitleOnly", "ノード名のみ(&T)", "検索(&S)", -1, ""},
    {"acFindCurrent", "現在ノードのみ(&N)", "検索(&S)", -1, ""},
    {"acFindAllNode", "全ノード(&A)", "検索(&S)", -1, ""},
    {"acFindChildNode", "配下ノード(&C)", "検索(&S)", -1, ""},
    {"acFindGrep", "Grep 起動(&G)...", "検索(&S)", -1, ""},
    {"acFindPage", "ページ検索(&S)...", "検索(&S)", -1, ""},

    {"acMarkAttach", "添付ファイルノードにマーク(&A)", "マーク(&N)", 0, ""},
    {"acMarkClearEdit", "エディタマーククリア(&C)", "マーク(&N)", 1, ""},
    {"acMarkNext", "下のノードマークへ(&N)", "マーク(&N)", 2, "Ctrl+Down"},
    {"acMarkNextEdit", "下のエディタマークへ(&D)", "マーク(&N)", 3, ""},
    {"acMarkPrev", "上のノードマークへ(&P)", "マーク(&N)", 4, "Ctrl+Up"},
    {"acMarkPrevEdit", "上のエディタマークへ(&U)", "マーク(&N)", 5, ""},
    {"acMarkSet", "ノードマーク設定/解除(&M)", "マーク(&N)", 6, "F6"},
    {"acMarkSetEdit", "エディタマーク設定/解除(&S)", "マーク(&N)", 7, ""},

    {"acNodeAdd", "ノード追加(&A)", "ノード(&N)", 0, ""},
    {"acNodeAddChild", "子ノード追加(&C)", "ノード(&N)", 1, ""},
    {"acNodeCheck", "チェック(&K)", "ノード(&N)", 2, ""},
    {"acNodeCollapseChild", "配下ノードを１階層閉じる(&C)", "ノード(&N)", 3, ""},
    {"acNodeCopyTitle", "ノード名をコピー(&C)", "ノード(&N)", 4, ""},
    {"acNodeCopyPath", "ノード名をフルパスコピー(&F)", "ノード(&N)", 5, ""},
    {"acNodeDown", "ノードを下へ(&D)", "ノード(&N)", 6, ""},
    {"acNodeExpandChild", "配下ノードを１階層開く(&O)", "ノード(&N)", 7, ""},
    {"acNodeLeft", "ノードを左へ(&L)", "ノード(&N)", 8, ""},
    {"acNodeLoadKeepNode", "ノード状態を復元(&L)", "ノード(&N)", 9, ""},
    {"acNodeReadOnly", "ノード編集禁止(&R)", "ノード(&N)", 10, ""},
    {"acNodeRename", "名前の変更(&M)", "ノード(&N)", 11, "F2"},
    {"acNodeRight", "ノードを右へ(&R)", "ノード(&N)", 12, ""},
    {"acNodeSaveKeepNode", "ノード状態を記録(&N)", "ノード(&N)", 13, ""},
    {"acNodeSort", "ノードをソート(&S)...", "ノード(&N)", 14, ""},
    {"acNodeTextIsFirst", "配下ノード名をテキスト１行目で置換(&F)...", "ノード(&N)", 15, ""},
    {"acNodeUp", "ノードを上へ(&U)", "ノード(&N)", 16, ""},
    {"acNodePrev", "上ノード選択(&P)", "移動(&M)", 17, ""},
    {"acNodeNext", "下ノード選択(&N)", "移動(&M)", 18, ""},
    {"acNodeIcon", "アイコンの変更(&I)", "ノード(&N)", -1, ""},
    {"acNodeIconDrop", "アイコン選択(&J)...", "ノード(&N)", -1, ""},
    {"acNodeColor", "ノード文字の色(&L)", "ノード(&N)", -1, ""},
    {"acNodeColorDrop", "ノード文字の色選択(&Q)...", "ノード(&N)", -1, ""},

    {"acRichBold", "太字(&B)", "書式(&G)", 0, "Ctrl+B"},
    {"acRichBullets", "箇条書き(&B)", "書式(&G)", 1, ""},
    {"acRichAlignCenter", "中央に置く(&M)", "書式(&G)", 2, ""},
    {"acRichColor", "色付け(&C)", "書式(&G)", 3, ""},
    {"acRichEditColor", "背景色付け(&B)", "書式(&G)", 5, ""},
    {"acRichFont", "フォント(&F)...", "書式(&G)", 6, ""},
    {"acRichItalic", "斜体(&I)", "書式(&G)", 7, "Ctrl+I"},
    {"acRichLarger", "文字を大きく(&G)", "書式(&G)", 8, ""},
    {"acRichAlignLeft", "左揃え(&L)", "書式(&G)", 9, ""},
    {"acRichIndentLeft", "左インデント(&Q)", "書式(&G)", 10, ""},
    {"acRichUnindentLeft", "左インデント解除(&Y)", "書式(&G)", 11, ""},
    {"acRichLink", "ノードリンク設定(&N)", "書式(&G)", 12, ""},
    {"acRichParagraph", "段落の設定(&P)...", "書式(&G)", 13, ""},
    {"acRichAlignRight", "右揃え(&R)", "書式(&G)", 14, ""},
    {"acRichIndentRight", "右インデント(&O)", "書式(&G)", 15, ""},
    {"acRichUnindentRight", "右インデント解除(&P)", "書式(&G)", 16, ""},
    {"acRichSmaller", "文字を小さく(&M)", "書式(&G)", 17, ""},
    {"acRichStrikeOut", "打ち消し線(&S)", "書式(&G)", 18, ""},
    {"acRichTabSet", "タブ幅設定(&T)...", "書式(&G)", 19, ""},
    {"acRichUnderline", "下線(&U)", "書式(&G)", 20, "Ctrl+U"},
    {"acRichExt", "テキスト拡張子(&E)...", "書式(&G)", 21, ""},
    {"acRichColorFmt", "リッチテキスト定型色付け編集(&F)...", "書式(&G)", -1, ""},
    {"acRichEditorFmt", "プレーンテキスト書式設定(&T)...", "書式(&G)", -1, ""},
    {"acRichColorDrop", "色付け選択...", "書式(&G)", -1, ""},

    {"acFileClose", "現在のページを閉じる(&C)", "ファイル(&F)", -1, ""},
    {"acFileCloseAll", "すべてのページを閉じる(&K)", "ファイル(&F)", -1, ""},
    {"acFileCloseOther", "他のページを閉じる(&B)", "ファイル(&F)", -1, ""},
    {"acFileCloseRight", "右のページを閉じる(&D)", "ファイル(&F)", -1, ""},
    {"acFileExport", "テキスト エクスポート(&E)...", "ファイル(&F)", -1, ""},
    {"acFileImport", "テキスト インポート(&I)...", "ファイル(&F)", -1, ""},
    {"acFileNew", "新規作成(&N)...", "ファイル(&F)", -1, "Ctrl+N"},
    {"acFileOpen", "開く(&O)...", "ファイル(&F)", -1, "Ctrl+O"},
    {"acFileOpenDrop", "開く選択...", "ファイル(&F)", -1, ""},
    {"acFileProp", "ファイル プロパティ(&P)...", "ファイル(&F)", -1, ""},
    {"acFileReload", "再読込(&G)...", "ファイル(&F)", -1, ""},
    {"acFileRichExport", "リッチテキストに全体を出力(&T)...", "ファイル(&F)", -1, ""},
    {"acFileRtf2Htm", "RTFをHtmlで保存(&H)...", "ファイル(&F)", -1, ""},
    {"acFileSave", "上書き保存(&S)", "ファイル(&F)", -1, "Ctrl+S"},
    {"acFileSaveAll", "すべて保存(&W)", "ファイル(&F)", -1, ""},
    {"acFileSaveAs", "名前を付けて保存(&A)", "ファイル(&F)", -1, ""},
    // Trusting the active notebook, or no longer trusting it: its pages' scripts and exec: links.
    {"acFileTrust", "このノートを信頼する(&U)", "ファイル(&F)", -1, ""},
    {"acFileExit", "終了(&X)", "ファイル(&F)", -1, ""},
    {"acFavoAdd", "お気に入りに追加(&A)...", "お気に入り(&O)", -1, ""},
    {"acFavoEdit", "お気に入りの整理(&C)...", "お気に入り(&O)", -1, ""},
    {"acFavoJoin", "テンプレートを適用(&J)", "お気に入り(&O)", -1, ""},
    {"acAttachEdit", "編集(&E)", "", -1, ""},
    {"acAttachEditAs", "プログラムで編集(&B)...", "", -1, ""},
    {"acAttachMove", "移動/コピー(&M)...", "", -1, ""},
    {"acAttachOpen", "開く(&O)", "", -1, ""},
    {"acAttachRename", "名前の変更(&R)...", "", -1, ""},
    {"acAttachSaveAs", "名前を付けて保存(&A)...", "", -1, ""},

    {"acViewStandard", "標準のボタン(&S)", "表示(&V)", -1, ""},
    {"acViewEdit", "編集のボタン(&E)", "表示(&V)", -1, ""},
    {"acViewRich", "書式のボタン(&R)", "表示(&V)", -1, ""},
    {"acViewNode", "ノードのボタン(&N)", "表示(&V)", -1, ""},
    {"acViewColorFmt", "定型色付け(&T)", "表示(&V)", -1, ""},
    {"acViewFont", "フォント選択(&F)", "表示(&V)", -1, ""},
    {"acViewFontBar", "リッチフォント選択へ移動", "表示(&V)", -1, ""},
    {"acViewStatusBar", "ステータス バー(&S)", "表示(&V)", -1, ""},
    {"acViewMemo", "メモ(&M)", "表示(&V)", -1, ""},
    {"acViewFolder", "フォルダ(&F)", "表示(&V)", -1, ""},
    {"acViewTreeAlign", "ツリー位置変更(&A)", "表示(&V)", -1, ""},
    {"acViewExchangeTreeWidth", "ツリー幅入替(&H)", "表示(&V)", -1, ""},
    {"acViewExpands", "配下ノード全開閉(&B)", "表示(&V)", -1, ""},
    {"acViewCollapse", "編集ノード以外を畳む(&C)", "表示(&V)", -1, ""},
    {"acViewWordWrap", "リッチ折り返し(&W)", "表示(&V)", -1, ""},
    {"acViewRichMark", "リッチ特殊文字(&R)", "表示(&V)", -1, ""},
    {"acViewNodeDate", "ノード日付(&D)", "表示(&V)", -1, ""},
    {"acViewBrowser", "ブラウザ表示(&I)", "表示(&V)", -1, ""},
    {"acViewPopupImg", "リンク画像自動ポップアップ(&P)", "表示(&V)", -1, ""},
    {"acViewStayOnTop", "常に手前に表示(&T)", "表示(&V)", -1, ""},
    {"acViewLock", "エディタタブを固定(&L)", "表示(&V)", -1, ""},
    {"acViewLockOpen", "固定タブで開く(&Q)", "表示(&V)", -1, ""},
    {"acViewClose", "エディタタブを閉じる(&C)", "表示(&V)", -1, ""},
    {"acViewCloseOther", "他のエディタタブを閉じる(&O)", "表示(&V)", -1, ""},
    {"acViewCloseRight", "右のエディタタブを閉じる(&R)", "表示(&V)", -1, ""},
    {"acViewNextFile", "次のファイルへ(&N)", "表示(&V)", -1, ""},
    {"acViewPrevFile", "前のファイルへ(&P)", "表示(&V)", -1, ""},
    {"acViewNextEditTab", "次のエディタタブ(&N)", "表示(&V)", -1, ""},
    {"acViewPrevEditTab", "前のエディタタブ(&P)", "表示(&V)", -1, ""},
    {"acViewFileTabMenu", "ファイルタブポップアップ(&F)", "表示(&V)", -1, ""},
    {"acViewEditTabMenu", "エディタタブポップアップ(&E)", "表示(&V)", -1, ""},
    {"acViewFocus", "ツリーへ移動(&F)", "表示(&V)", -1, ""},
    {"acViewFocusList", "一覧へ移動(&L)", "表示(&V)", -1, ""},
    {"acViewFocusMemo", "メモへ移動(&M)", "表示(&V)", -1, ""},
    {"acViewCust", "ユーザー設定(&C)...", "表示(&V)", -1, ""},

    {"acToolChangeExt", "拡張子一括変更(&C)...", "ツール(&T)", -1, ""},
    {"acToolCmd1", "外部ツール &1", "ツール(&T)", -1, ""},
    {"acToolCmd2", "外部ツール &2", "ツール(&T)", -1, ""},
    {"acToolCmd3", "外部ツール &3", "ツール(&T)", -1, ""},
    {"acToolCmdEdit", "外部ツール編集(&C)...", "ツール(&T)", -1, ""},
    {"acToolCrypt", "暗号化(&L)...", "ツール(&T)", -1, ""},
    {"acToolKeyBind", "キー割当(&B)...", "ツール(&T)", -1, ""},
    {"acToolLoadExit", "終了時の状態を復元(&E)", "ツール(&T)", -1, ""},
    {"acToolMac1", "マクロ &1", "ツール(&T)", -1, ""},
    {"acToolMac2", "マクロ &2", "ツール(&T)", -1, ""},
    {"acToolMac3", "マクロ &3", "ツール(&T)", -1, ""},
    {"acToolMacButton", "マクロ メニュー(&M)", "ツール(&T)", -1, ""},
    {"acToolOption", "オプション(&O)...", "ツール(&T)", -1, ""},
    {"acToolPasteWindow", "直前の窓に貼付(&P)", "ツール(&T)", -1, ""},
    {"acToolPopupCust", "エディタ右クリックメニュー設定(&P)...", "ツール(&T)", -1, ""},
    {"acToolRelation", "関連付け(&R)...", "ツール(&T)", -1, ""},
    {"acToolTabGroup", "タブグループ編集(&T)...", "ツール(&T)", -1, ""},
    {"acToolTitleDialog", "ノード編集にダイアログ使用(&D)", "ツール(&T)", -1, ""},
    {"acHelpAbout", "バージョン情報(&A)...", "ヘルプ(&H)", -1, ""},
    {"acHelpContents", "目次(&C)", "ヘルプ(&H)", -1, ""},
    {"acHelpEdit", "エディタヘルプ(&E)", "ヘルプ(&H)", -1, ""},
    {"acHelpMacro", "マクロヘルプ(&M)", "ヘルプ(&H)", -1, ""},
    {"acHelpPpa", "PPAヘルプ(&P)", "ヘルプ(&H)", -1, ""},
    {"acHelpUser", "外部ヘルプ(&U)", "ヘルプ(&H)", -1, "F1"},

    {"acListVisible", "リスト表示(&L)", "一覧(&L)", -1, ""},
    {"acListColDetail", "詳細設定(&C)...", "一覧(&L)", -1, ""},
    {"acListExNode", "兄弟ノード一覧(&B)", "一覧(&L)", -1, ""},
    {"acListNode", "兄弟ノード(&B)", "一覧(&L)", -1, ""},
    {"acListExAttach", "添付ノード一覧(&A)", "一覧(&L)", -1, ""},
    {"acListAttach", "添付ノード(&A)", "一覧(&L)", -1, ""},
    {"acListExChecks", "チェック(&K)", "一覧(&L)", -1, ""},
    {"acListChecks", "チェック(&K)", "一覧(&L)", -1, ""},
    {"acListExLimit", "期限切れ一覧(&O)", "一覧(&L)", -1, ""},
    {"acListLimit", "期限切れ(&O)", "一覧(&L)", -1, ""},
    {"acListExMarks", "マーク一覧(&M)", "一覧(&L)", -1, ""},
    {"acListMarks", "マーク(&M)", "一覧(&L)", -1, ""},
    {"acListExNoend", "未完了一覧(&E)", "一覧(&L)", -1, ""},
    {"acListNoend", "未完了(&E)", "一覧(&L)", -1, ""},
    {"acListExToday", "期限当日一覧(&T)", "一覧(&L)", -1, ""},
    {"acListToday", "期限当日(&T)", "一覧(&L)", -1, ""},
    {"acListExIcon1", "", "一覧(&L)", -1, ""},
    {"acListExIcon2", "", "一覧(&L)", -1, ""},
    {"acListExIcon3", "", "一覧(&L)", -1, ""},
    {"acListExIcon4", "", "一覧(&L)", -1, ""},
    {"acListExIcon5", "", "一覧(&L)", -1, ""},
    {"acListExIcon6", "", "一覧(&L)", -1, ""},
    {"acListExIcon7", "", "一覧(&L)", -1, ""},
    {"acListExIcon8", "", "一覧(&L)", -1, ""},
    {"acListExRoot", "抽出はルートから(&R)", "一覧(&L)", -1, ""},
    {"acMovePrev", "前に戻る(&P)", "移動(&M)", -1, "Alt+Left"},
    {"acMoveNext", "次へ進む(&N)", "移動(&M)", -1, "Alt+Right"},
    {"acMoveNode", "リンクノードへ移動(&M)", "移動(&M)", -1, ""},
    {"acKeyLoad", "キー操作読込(&L)...", "キー操作(&K)", -1, ""},
    {"acKeyPlay", "キー操作再生(&P)", "キー操作(&K)", -1, "Shift+F8"},
    {"acKeyRec", "キー操作記録開始(&R)", "キー操作(&K)", -1, "Shift+F6"},
    {"acKeySave", "キー操作保存(&S)...", "キー操作(&K)", -1, ""},
    {"acKeyStop", "キー操作記録停止(&T)", "キー操作(&K)", -1, "Shift+F7"},
    {"acMacExCountLetter", "文字数を数える(&F)", "擬似マクロ(&M)", -1, ""},
    {"acMacExNow", "現在日時(&T)", "擬似マクロ(&M)", -1, ""},
    {"acMacExCalendar", "カレンダー入力(&C)...", "擬似マクロ(&M)", -1, ""},
};
// clang-format on

// The family by the naming rule "ac" + family + command; the two actions without handlers have
// none.
TActionFamily FamilyByName(const std::string& name)
{
    // No prefix here is the beginning of another, so a name matches one entry at most and the
    // order of the entries doesn't matter. A prefix added later that extends an existing one, or
    // shortens it, would make the order count, since the first match wins.
    static const std::pair<const char*, TActionFamily> kPrefixes[] = {
        {"acEdit", TActionFamily::Edit},  {"acFind", TActionFamily::Find}, {"acMark", TActionFamily::Mark},
        {"acNode", TActionFamily::Node},  {"acRich", TActionFamily::Rich}, {"acFile", TActionFamily::File},
        {"acFavo", TActionFamily::Favo},  {"acAttach", TActionFamily::Attach}, {"acView", TActionFamily::View},
        {"acTool", TActionFamily::Tool},  {"acHelp", TActionFamily::Help}, {"acKey", TActionFamily::Key},
        {"acList", TActionFamily::List},  {"acMacEx", TActionFamily::MacroEx}, {"acMove", TActionFamily::Move},
    };
    // Must come before the prefix search: acFileExit would otherwise match "acFile" and come out
    // as File, and acEditAutoClip would come out as Edit.
    if (name == "acFileExit" || name == "acEditAutoClip")
        return TActionFamily::None;
    // Searching backwards from position 0 can match at the very start only, which makes rfind a
    // "starts with" test. For example acListExIcon3 matches "acList" at 0 and gives List, while a
    // prefix found further inside a name would not count.
    for (const auto& [prefix, family] : kPrefixes)
        if (name.rfind(prefix, 0) == 0)
            return family;
    // A name with an unlisted prefix ends here as well, so an action of a new family fails the
    // Family comparison until its prefix is added above.
    return TActionFamily::None;
}

// Goes from the reference to the registry: each row must be found and agree in all its fields. An
// additional action in the registry goes unnoticed here; the next test covers that direction.
TEST(MainActions, EveryActionHasItsCaptionCategoryFamilyOrdinalAndKey)
{
    orrelin::T_MainActions actions;
    for (const Expected& e : kExpected) {
        // The same expectations run for each row, so the trace adds the action's name to a failure
        // that would otherwise show just the values.
        SCOPED_TRACE(e.name);
        vcl::TAction* action = actions.Find(e.name);
        // Stops the whole test rather than this row, because the lines below dereference the
        // pointer. After a missing action the remaining rows are not checked in that run.
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->Caption(), win::Utf8ToSjis(e.caption));
        EXPECT_EQ(action->Category(), win::Utf8ToSjis(e.category));
        // The action stores its key as a VCL shortcut value, which is turned into a QKeySequence
        // and then into text. An action without a key gives an empty string and so matches the
        // empty column.
        EXPECT_EQ(vcl::ShortCutToKeySequence(action->ShortCut()).toString().toStdString(), e.keys);
        // Ordinal and family are read from the registry's definition, reached from the action
        // itself, so this also checks that the action leads back to the right definition.
        const orrelin::R_ActionDef* def = actions.DefOf(action);
        ASSERT_NE(def, nullptr);
        EXPECT_EQ(def->Ordinal, e.ordinal);
        EXPECT_EQ(def->Family, FamilyByName(e.name));
    }
}

// Compares the names as sets in both directions, so a registry entry without a row fails just as a
// row without an entry does. It reads the table of definitions directly and needs no
// T_MainActions.
TEST(MainActions, HoldsNoActionBeyondTheReference)
{
    std::set<std::string> expected;
    for (const Expected& e : kExpected)
        expected.insert(e.name);
    std::set<std::string> made;
    // The insertion reports false for a name already present. Without this check a doubled
    // definition would vanish in the set, and the comparison below would still succeed.
    for (const orrelin::R_ActionDef& def : orrelin::MainActionTable())
        EXPECT_TRUE(made.insert(def.Name).second) << "twice: " << def.Name;
    EXPECT_EQ(made, expected);
}

// One action stands for each of the three lists. acListExRoot and acListMarks share the category
// 一覧(&L) and the prefix acList, yet live in different lists, so neither the category nor the
// family tells which list an action is in.
TEST(MainActions, PopupOnlyActionsLiveInTheirOwnListsLinkedToTheManager)
{
    orrelin::T_MainActions actions;
    EXPECT_EQ(actions["acAttachOpen"].ActionList(), &actions.Attach());
    EXPECT_EQ(actions["acListExRoot"].ActionList(), &actions.ListEx());
    EXPECT_EQ(actions["acListMarks"].ActionList(), &actions.Menu());
    // Compares addresses and order: the Attach list has to be linked before the ListEx list, and
    // no further list may be linked.
    EXPECT_EQ(actions.Menu().LinkedActionLists, (std::vector<vcl::TActionList*>{&actions.Attach(), &actions.ListEx()}));
}

// The images run from 11 to 17 for the first seven actions, which is n + 10, but the eighth has 20
// and not 18. By the rule in the test's name, those are the orders 2 to 8 and then 11.
TEST(MainActions, ListExtractionByIconCarriesTheIconOrderPlusNine)
{
    orrelin::T_MainActions actions;
    const int expected[8] = {11, 12, 13, 14, 15, 16, 17, 20};
    // Action names count from 1 and the array from 0, hence n - 1: acListExIcon8 is compared with
    // expected[7], which is 20.
    for (int n = 1; n <= 8; ++n)
        EXPECT_EQ(actions["acListExIcon" + std::to_string(n)].ImageIndex(), expected[n - 1]) << n;
}

// Two ranges of image indexes, starting at 125 and 140, give the same icons: 136 - 125 and 151 -
// 140 are both 11.
TEST(MainActions, NodeIconImageIndexGivesIconInBothRanges)
{
    // The pairs 139 and 140 lie on either side of the border: 139 is still icon 14 of the first
    // range, while 140 starts again at 0.
    const std::pair<int, int> cases[] = {{125, 0}, {140, 0}, {136, 11}, {151, 11}, {127, 2}, {139, 14}};
    for (const auto& [image, icon] : cases)
        EXPECT_EQ(orrelin::NodeIconOfImageIndex(image), icon) << image;
}

TEST(MainActions, HintIsTheCaptionWithoutAcceleratorAndEllipsis)
{
    // Each pair covers one rule. A parenthesised accelerator goes completely, together with the
    // ellipsis; a bare ampersand goes but its character stays, so "&1" leaves "1"; a doubled
    // ampersand stands for one literal "&"; a caption with neither, or an empty one, comes back
    // unchanged.
    const std::pair<std::string, std::string> cases[] = {
        {"開く(&O)..."_sj, "開く"_sj},
        {"外部ツール &1"_sj, "外部ツール 1"_sj},
        {"exec: <実行>"_sj, "exec: <実行>"_sj},
        {"R&&D"_sj, "R&D"_sj},
        {"", ""},
    };
    for (const auto& [caption, hint] : cases)
        EXPECT_EQ(orrelin::HintFromCaption(caption), hint) << caption;
}

// Builds the real menu bar and looks up each action under the title its row names, then checks the
// titles on the bar itself.
TEST(MainActions, MenusHoldEveryMenuActionUnderItsTitle)
{
    orrelin::T_MainActions actions;
    // Declared after the actions whose list it is given, so it is destroyed before them. The bar
    // has to exist before BuildMainMenu, which fills it.
    vcl::TActionMainMenuBar bar(&actions.Menu());
    actions.BuildMainMenu(bar);
    for (const Expected& e : kExpected) {
        vcl::TAction& action = actions[e.name];
        // Actions in the popup lists have no place in the main menu. Without this skip the
        // acAttach rows would be looked up under an empty title.
        if (action.ActionList() != &actions.Menu())
            continue;
        SCOPED_TRACE(e.name);
        // The title need not be on the bar: 一覧(&L), the category of acListMarks, is not among the
        // titles expected at the end, so the lookup has to reach menus below the top level.
        vcl::TActionClient* title = orrelin::T_MainActions::FindMenu(bar.ActionClient(), e.category);
        ASSERT_NE(title, nullptr);
        // Directly, or in a submenu that groups the title's commands.
        EXPECT_NE(orrelin::T_MainActions::FindActionItem(*title, &action), nullptr);
    }
    // The bar shows the top-level titles in their order.
    QStringList titles;
    for (QAction* item : bar.actions())
        titles << item->text();
    // The whole list is compared, so an additional, missing or moved title fails. Titles are
    // compared with their accelerators, as the bar's Qt actions hold them.
    EXPECT_EQ(titles, QStringList({"ファイル(&F)", "編集(&E)", "ノード(&N)", "検索(&S)", "表示(&V)", "お気に入り(&O)",
                                   "書式(&G)", "ツール(&T)", "ヘルプ(&H)"}));
}

} // namespace
