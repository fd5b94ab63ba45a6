// The macro host's routines and objects on the active node tab's editor, the open notebook
// files and the program.
#include "app/macro/MacroEditor.h"

#include "app/MainForm.h"
#include "app/macro/Macro.h"
#include "editors/EditEx.h"
#include "editors/RichEditEx.h"
#include "editors/TextEditor.h"
#include "pages/NodeItemList.h"
#include "pages/NodeListView.h"
#include "pages/NoteSheet.h"
#include "pages/Page.h"
#include "pages/PageControl.h"
#include "platform/vcl/Clipboard.h"
#include "platform/vcl/Format.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/Codepage932.h"
#include "storage/TreeNode.h"
#include "storage/ui/TreeViewEx.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QCoreApplication>
#include <QGuiApplication>

#include <algorithm>
#include <limits>
#include <set>

#ifndef ORRELIN_VERSION
// A build that does not define the version still compiles. AppVersion is then 0, because an empty
// text has one part and not three.
#define ORRELIN_VERSION ""
#endif

namespace orrelin {

using namespace win::literals;

namespace {

// Positions in this file count a line break as these two bytes, which is where the steps of 2 in
// the line arithmetic come from.
constexpr const char* kCrLf = "\r\n";
// Typed as int64_t so that a handler returning it beside an int64_t zero has one deduced return
// type.
constexpr int64_t kTrue = -1;

int64_t Bool(bool value) { return value ? kTrue : 0; }

// Only the full pair counts, not a lone CR or LF. The size test comes first because the offset
// would wrap around for a shorter text.
bool EndsWithBreak(const std::string& text) { return text.size() >= 2 && text.compare(text.size() - 2, 2, kCrLf) == 0; }

// The active node tab; the editor rows fail without one.
T_NoteSheet& Sheet(T_Macro& host)
{
    // The group checks of the dispatch ask for a notebook, not for an open node tab, so a missing
    // tab has to be caught here. The run then stops with error 3 and this text as its detail.
    T_NoteSheet* sheet = host.ActiveSheet();
    if (!sheet)
        throw EMacroArgument("編集中のノードがありません。"_sj);
    return *sheet;
}

// Every document type other than RTF takes the plain-text path in the rows below.
bool IsRich(T_NoteSheet& sheet) { return sheet.Node()->DocType == T_TreeNode::kDocRtf; }

// The active notebook; the dispatch has checked that there is one.
TfraPage& Page(T_Macro& host) { return *host.ActivePage(); }

// The editor's text was replaced by a routine: the node tab stores it, the notebook is modified.
void MarkChanged(T_Macro& host, T_NoteSheet& sheet)
{
    // The sheet's flag concerns the node's text, the page's flag the whole notebook; the latter is
    // what scripts read as Modified.
    sheet.SetModified(true);
    Page(host).SetState(TfraPage::kStateModified, true);
}

// Valid numbers run from 0 to LineCount() - 1. With three lines, 2 passes and 3 raises, so a row
// that accepts the position after the last line must handle it before calling this.
void CheckLine(const T_TextEditor& editor, int line)
{
    if (line < 0 || line >= editor.LineCount())
        throw EMacroArgument(vcl::Format("Line=%d", {line}));
}

// Works through the selection, so whatever the script had selected before is lost. `end` is a
// position while SetSelection takes a length; equal positions select nothing and make this a pure
// insertion.
void ReplaceRange(T_TextEditor& editor, TextPos start, TextPos end, std::string_view text)
{
    editor.SetSelection(start, end - start);
    editor.ReplaceSel(text);
}

// The lines of the editor as scripts number them: for a rich-text node the host's line list
// reloaded from the editor, for a plain-text node the editor's lines.
int ScriptLineCount(T_Macro& host, T_NoteSheet& sheet)
{
    // The list is reloaded at every call, because the script may have changed the editor since the
    // last one.
    if (IsRich(sheet)) {
        host.LoadTextLines();
        return host.TextLines.Count();
    }
    return host.ActiveEditor().LineCount();
}

// Raises for a line out of range in both kinds of node. For rich text each call reloads the whole
// line list, so a loop over many lines repeats that work for each of them.
std::string ScriptLine(T_Macro& host, T_NoteSheet& sheet, int line)
{
    if (IsRich(sheet)) {
        host.LoadTextLines();
        // The bound is the count of the reloaded list, the same one ScriptLineCount reports, and
        // not the editor's own line count.
        if (line < 0 || line >= host.TextLines.Count())
            throw EMacroArgument(vcl::Format("Line=%d", {line}));
        return host.TextLines[line];
    }
    T_TextEditor& editor = host.ActiveEditor();
    CheckLine(editor, line);
    return editor.LineText(line);
}

void AddLine(T_TextEditor& editor, const std::string& text, bool rich)
{
    // The current text is needed only to see whether its last line is still open; the new line
    // then goes in at the end as an empty range, leaving the existing text untouched.
    const std::string line = MacroAppendedLine(editor.Text(), text, rich);
    const TextPos end = editor.TextLength();
    ReplaceRange(editor, end, end, line);
}

} // namespace

// Pure pieces -----------------------------------------------------------------------------------------

int64_t MacroAppVersion(const std::string& productVersion)
{
    // Starts with one empty part, and each dot opens another, so "1.2.3" gives three parts and an
    // empty text gives one.
    std::vector<std::string> parts(1);
    for (const char ch : productVersion) {
        if (ch == '.')
            parts.emplace_back();
        else
            parts.back() += ch;
    }
    if (parts.size() != 3)
        return 0;
    int64_t value = 0;
    // Each step shifts the earlier parts up by one byte: 1.2.3 gives 1, then 258, then 66051. A
    // part that is not a number counts as 0. The results sort like the versions as long as the
    // second and third parts stay below 256.
    for (const std::string& part : parts)
        value = value * 256 + vcl::StrToIntDef(part, 0);
    return value;
}

std::vector<int> MacroNodeNumbers(const std::string& text, int count)
{
    vcl::TStringList lines;
    lines.SetText(text);
    std::vector<int> numbers;
    std::set<int> taken;
    for (int i = 0; i < lines.Count(); ++i) {
        const int64_t number = vcl::StrToInt64Def(lines[i], -1);
        // The order of the tests matters: the 64-bit value is compared with the range before it is
        // narrowed to int, and only a number in range is entered in the set.
        if (number >= 0 && number < count && taken.insert(static_cast<int>(number)).second)
            numbers.push_back(static_cast<int>(number));
    }
    return numbers;
}

// Builds only the piece to add, not the whole text. After "a", the text "b" becomes a break
// followed by "b"; after "a" with its break, or in an empty text, it stays "b". With closeLine a
// break follows in each case.
std::string MacroAppendedLine(const std::string& current, std::string text, bool closeLine)
{
    // Removes one break at most, so a text ending in two breaks still brings an empty line with
    // it.
    if (EndsWithBreak(text))
        text.resize(text.size() - 2);
    // An open last line must be ended first, or the new text would run on in it. An empty document
    // gets no break, as that would leave an empty first line.
    if (!current.empty() && !EndsWithBreak(current))
        text.insert(0, kCrLf);
    // Added after the trimming above, so the piece ends in the same way whether or not the script
    // supplied a break.
    if (closeLine)
        text += kCrLf;
    return text;
}

// Editor -------------------------------------------------------------------------------------------------

void RegisterMacroEditorFamily(T_MacroVocabulary& v)
{
    using G = TMacroGroup;

    // The access without a handler at the end means that there is no way to write this object.
    v.IntObject("LineCount",
                "編集中のノードの行数です。リッチテキストでは改行で区切られた行（段落）の数、プレーンテキストではエディタの行数です。",
                true,
                {G::Notebook, [](T_MacroCall& c, int64_t& value) { value = ScriptLineCount(c.Host, Sheet(c.Host)); }},
                {});
    v.StrObject("PlainText",
                "編集中のノードの本文をプレーンテキストで読み書きします。代入すると本文全体が置き換わり（リッチテキストの書式は消えます）、ノートブックは変更ありになります。",
                false,
                {G::Notebook, [](T_MacroCall& c, std::string& value) {
                     // Called only for its check: without a node tab the read fails here, with
                     // that message as the detail.
                     Sheet(c.Host);
                     value = c.Host.ActiveEditor().Text();
                 }},
                {G::Writable, [](T_MacroCall& c, std::string& value) {
                     // The sheet is fetched before the text is replaced, so a missing node tab
                     // stops the assignment before anything has changed.
                     T_NoteSheet& sheet = Sheet(c.Host);
                     c.Host.ActiveEditor().SetText(value);
                     MarkChanged(c.Host, sheet);
                 }});
    v.StrObject("RichText",
                "編集中のノードの本文を読み書きします。リッチテキストのノードでは RTF の文字列（代入は RTF でもプレーンテキストでも可）、プレーンテキストのノードでは本文そのものです。",
                false,
                {G::Notebook, [](T_MacroCall& c, std::string& value) {
                     T_NoteSheet& sheet = Sheet(c.Host);
                     // The two kinds of node need different sources: a rich-text node gives its
                     // RTF source, a plain-text node the same text as PlainText.
                     value = IsRich(sheet) ? sheet.RichEditor().GetRtfText() : c.Host.ActiveEditor().Text();
                 }},
                {G::Writable, [](T_MacroCall& c, std::string& value) {
                     T_NoteSheet& sheet = Sheet(c.Host);
                     if (IsRich(sheet))
                         sheet.RichEditor().SetRtfText(value);
                     else
                         c.Host.ActiveEditor().SetText(value);
                     // Reached from both branches, so the change is recorded for either kind of
                     // node.
                     MarkChanged(c.Host, sheet);
                 }});
    v.IntObject("RowCount",
                "編集中のノードの表示行数です（折り返された行は別の行に数えます）。",
                true,
                {G::Notebook, [](T_MacroCall& c, int64_t& value) {
                     Sheet(c.Host);
                     value = c.Host.ActiveEditor().RowCount();
                 }},
                {});
    // Writing needs only the Notebook group, because moving the selection leaves the text as it
    // is; SelStart follows the same rule.
    v.IntObject("SelLength",
                "編集中のノードの選択範囲の長さです（バイト数、改行は 2 バイト）。編集禁止のノートブックでも代入できます。",
                false,
                {G::Notebook, [](T_MacroCall& c, int64_t& value) { value = Sheet(c.Host).GetInt(T_NoteSheet::kIntSelLength); }},
                {G::Notebook, [](T_MacroCall& c, int64_t& value) { Sheet(c.Host).SetInt(T_NoteSheet::kIntSelLength, value); }});
    v.IntObject("SelStart",
                "編集中のノードの選択範囲の開始位置（キャレット）です。先頭が 0 のバイト位置で、改行は 2 バイトと数えます。",
                false,
                {G::Notebook, [](T_MacroCall& c, int64_t& value) { value = Sheet(c.Host).GetInt(T_NoteSheet::kIntSelStart); }},
                {G::Notebook, [](T_MacroCall& c, int64_t& value) { Sheet(c.Host).SetInt(T_NoteSheet::kIntSelStart, value); }});
    // Unlike the position and the length of the selection, an assignment here changes the text, so
    // it needs a writable notebook.
    v.StrObject("SelText",
                "選択されている文字列です。代入すると選択範囲がその文字列に置き換わります。",
                false,
                {G::Notebook, [](T_MacroCall& c, std::string& value) { value = Sheet(c.Host).GetStr(T_NoteSheet::kStrSelText); }},
                {G::Writable, [](T_MacroCall& c, std::string& value) { Sheet(c.Host).SetStr(T_NoteSheet::kStrSelText, value); }});
    // TabSpace has no write handler: an assignment only keeps the stored value.
    v.IntObject("TabSpace",
                "プレーンテキストのノードではタブ幅（桁数）、リッチテキストでは 8 です。代入してもエディタは変わりません。",
                false,
                {G::Notebook, [](T_MacroCall& c, int64_t& value) {
                     T_NoteSheet& sheet = Sheet(c.Host);
                     value = IsRich(sheet) ? 8 : sheet.PlainEditor().Prop().Caret.TabSpaceCount;
                 }},
                {});
    // The setting belongs to the page and not to a node tab, so both directions work without an
    // open node. Any non-zero value switches wrapping on and reads back as -1.
    v.IntObject("WordWrap",
                "ノートブックのリッチテキストを折り返して表示しているとき -1、していないとき 0 です。代入で切り替えます（0 以外で折り返し）。",
                false,
                {G::Notebook, [](T_MacroCall& c, int64_t& value) { value = Bool(Page(c.Host).GetState(TfraPage::kStateRichWordWrap)); }},
                {G::Notebook, [](T_MacroCall& c, int64_t& value) { Page(c.Host).SetState(TfraPage::kStateRichWordWrap, value != 0); }});
    v.IntObject("WrapByte",
                "プレーンテキストのノードの折り返し桁（バイト数）です。リッチテキストでは 0 で、代入しても変わりません。",
                false,
                {G::Notebook, [](T_MacroCall& c, int64_t& value) {
                     T_NoteSheet& sheet = Sheet(c.Host);
                     value = IsRich(sheet) ? 0 : sheet.PlainEditor().WrapByte();
                 }},
                {G::Notebook, [](T_MacroCall& c, int64_t& value) {
                     T_NoteSheet& sheet = Sheet(c.Host);
                     // A rich-text node ignores the assignment without an error. For plain text
                     // the value is clamped, since script integers have 64 bits and the editor
                     // takes an int: -5 becomes 0 and 5000000000 becomes 2147483647.
                     if (!IsRich(sheet))
                         sheet.PlainEditor().SetWrapByte(
                             static_cast<int>(std::clamp<int64_t>(value, 0, std::numeric_limits<int>::max())));
                 }});

    v.Proc("procedure AddLine(Text: String);",
           "Text を編集中のノードの最後の行として追加します。Text の末尾の改行は取り除かれます。",
           G::Writable, [](T_MacroCall& c) {
        // The kind of node decides whether the new line is closed with a break: yes for rich text,
        // no for plain text.
        AddLine(c.Host.ActiveEditor(), c.Str(0), IsRich(Sheet(c.Host)));
    });
    v.Proc("procedure BeginUpdate;",
           "EndUpdate までツリーとエディタの再描画を止め、多くの変更を速く行います。入れ子にでき、止めたままの再描画はマクロの終わりに必ず再開します。",
           G::Notebook, [](T_MacroCall& c) { c.Host.BeginUpdate(); });
    v.Proc("procedure CopyToClipboard;",
           "エディタの選択範囲をクリップボードにコピーします。",
           G::Notebook, [](T_MacroCall& c) { c.Host.ActiveEditor().CopyToClipboard(); });
    // Cutting removes text and so needs a writable notebook, while copying is content with an open
    // one.
    v.Proc("procedure CutToClipboard;",
           "エディタの選択範囲を切り取ってクリップボードに置きます。",
           G::Writable, [](T_MacroCall& c) { c.Host.ActiveEditor().CutToClipboard(); });
    v.Proc("procedure DeleteLine(Line: Integer);",
           "行番号 Line（先頭が 0）の行を削除します。範囲外の番号は引数異常です。",
           G::Writable, [](T_MacroCall& c) {
        T_TextEditor& editor = c.Host.ActiveEditor();
        const int line = c.Int(0);
        // The check has to come before the range arithmetic below, which relies on an existing
        // line.
        CheckLine(editor, line);
        const int count = editor.LineCount();
        if (count == 1)
            ReplaceRange(editor, 0, editor.TextLength(), "");
        else if (line < count - 1)
            ReplaceRange(editor, editor.LineStart(line), editor.LineStart(line + 1), "");
        else  // the last line goes with the line break before it
            ReplaceRange(editor, editor.LineStart(line) - 2, editor.TextLength(), "");
    });
    v.Proc("procedure EndUpdate;",
           "対応する BeginUpdate で止めた再描画を再開します。BeginUpdate がなければ何もしません。",
           G::Notebook, [](T_MacroCall& c) { c.Host.EndUpdate(); });
    // Uses the same numbering as LineCount, so a loop from 0 to LineCount - 1 reaches every line
    // in both kinds of node.
    v.StrFunc("function GetLine(Line: Integer): String;",
              "行番号 Line（先頭が 0）の行の文字列を改行なしで返します。範囲外の番号は引数異常です。",
              G::Notebook,
              [](T_MacroCall& c) { return ScriptLine(c.Host, Sheet(c.Host), c.Int(0)); });
    v.StrFunc("function GetRowLine(Row: Integer): String;",
              "表示行番号 Row（先頭が 0、折り返された行は別の行）の文字列を返します。",
              G::Notebook, [](T_MacroCall& c) {
        T_TextEditor& editor = c.Host.ActiveEditor();
        const int row = c.Int(0);
        // Has its own test because CheckLine compares with the number of lines, and wrapping can
        // make more rows than lines.
        if (row < 0 || row >= editor.RowCount())
            throw EMacroArgument(vcl::Format("Row=%d", {row}));
        return editor.RowText(row);
    });
    v.Proc("procedure InsertLine(Line: Integer; Text: String);",
           "行番号 Line（先頭が 0）の行の前に Text を 1 行として挿入します。Line が行数と同じなら末尾に追加します。",
           G::Writable, [](T_MacroCall& c) {
        T_TextEditor& editor = c.Host.ActiveEditor();
        const int line = c.Int(0);
        // The position just after the last line is valid here but refused by CheckLine, so it is
        // handled first. This path closes the added line with a break in either kind of node.
        if (line == editor.LineCount()) {
            AddLine(editor, c.Str(1), true);
            return;
        }
        CheckLine(editor, line);
        const TextPos start = editor.LineStart(line);
        ReplaceRange(editor, start, start, c.Str(1) + kCrLf);
    });
    v.Proc("procedure PasteFromClipboard;",
           "クリップボードの内容をエディタのキャレット位置に貼り付けます。",
           G::Writable, [](T_MacroCall& c) { c.Host.ActiveEditor().PasteFromClipboard(); });
    v.Proc("procedure ScrollCaret;",
           "キャレットが見えるようにエディタをスクロールします。",
           G::Notebook, [](T_MacroCall& c) {
        T_TextEditor& editor = c.Host.ActiveEditor();
        // Only a rich-text editor that is visible asks for the keyboard focus, and it does so
        // before the scrolling. A plain-text editor is scrolled without touching the focus.
        if (IsRich(Sheet(c.Host)) && editor.Control().isVisible())
            editor.Control().setFocus();
        editor.ScrollCaret(T_ScrollMode::IntoView);
    });
    v.Proc("procedure SetCaretLineTop(Line: Integer);",
           "キャレットを行番号 Line（先頭が 0）の行頭に移します。範囲外の番号では何もしません。",
           G::Notebook, [](T_MacroCall& c) {
        T_NoteSheet& sheet = Sheet(c.Host);
        const int line = c.Int(0);
        const int count = ScriptLineCount(c.Host, sheet);
        // An invalid number is ignored here, while GetLine and SetLine raise an error for it.
        if (line < 0 || line >= count)
            return;
        int64_t start = 0;
        for (int i = 0; i < line; ++i)
            start += static_cast<int64_t>(ScriptLine(c.Host, sheet, i).size()) + 2;
        // Goes through the same sheet property as SelStart, so a script can read the new position
        // back there.
        sheet.SetInt(T_NoteSheet::kIntSelStart, start);
    });
    v.Proc("procedure SetLine(Line: Integer; Text: String);",
           "行番号 Line（先頭が 0）の行を Text で置き換えます。",
           G::Writable, [](T_MacroCall& c) {
        T_TextEditor& editor = c.Host.ActiveEditor();
        const int line = c.Int(0);
        CheckLine(editor, line);
        const TextPos start = editor.LineStart(line);
        ReplaceRange(editor, start, start + static_cast<TextPos>(editor.LineText(line).size()), c.Str(1));
    });
}

// File tabs ------------------------------------------------------------------------------------------------

void RegisterMacroFileTabFamily(T_MacroVocabulary& v)
{
    using G = TMacroGroup;

    v.StrObject("DefaultExt",
                "新しいプレーンテキストのノードに付くテキスト拡張子（例: txt）です。代入するとノートブックは変更ありになります。",
                false,
                {G::Notebook, [](T_MacroCall& c, std::string& value) { value = c.Host.ActiveTree()->DefaultExt(); }},
                {G::Writable, [](T_MacroCall& c, std::string& value) {
                     T_TreeViewEx& tree = *c.Host.ActiveTree();
                     // The comparison ignores case, so assigning "TXT" over "txt" neither changes
                     // the extension nor marks the notebook as modified.
                     if (vcl::SameText(tree.DefaultExt(), value))
                         return;
                     tree.SetDefaultExt(value);
                     Page(c.Host).SetState(TfraPage::kStateModified, true);
                 }});
    v.StrObject("FileName",
                "アクティブなノートブックのファイル名（フルパス）です。まだ保存していないノートブックでは空文字列です。",
                true, {G::Notebook, [](T_MacroCall& c, std::string& value) { value = Page(c.Host).FileName; }}, {});
    v.IntObject("FileTabCount",
                "開いているノートブック（ファイルタブ）の数です。ノートブックがなくても読めます。",
                true,
                {G::None, [](T_MacroCall& c, int64_t& value) {
                     T_PageControl* pages = c.Host.Window().Pages();
                     // Needs no notebook, so the page control is tested as well; without one the
                     // count is 0.
                     value = pages ? pages->PageCount() : 0;
                 }},
                {});
    v.IntObject("Modified",
                "アクティブなノートブックに保存していない変更があれば -1、なければ 0 です。",
                true,
                {G::Notebook, [](T_MacroCall& c, int64_t& value) { value = Bool(Page(c.Host).GetState(TfraPage::kStateModified)); }},
                {});
    // Reports the ban on saving, which is kept apart from the ban on editing that ReadOnly
    // reports. A notebook can have one without the other.
    v.IntObject("ReadFile",
                "アクティブなノートブックが保存禁止（編集 → 禁止設定 → 保存禁止、または書き込めないファイル）なら -1、そうでなければ 0 です。保存禁止のとき FileTabSaveToFile は何も書かずに 0 を返します。",
                true,
                {G::Notebook, [](T_MacroCall& c, int64_t& value) { value = Bool(Page(c.Host).SaveProhibited); }}, {});
    v.IntObject("ReadOnly",
                "アクティブなノートブックが編集禁止なら -1、そうでなければ 0 です。編集禁止のとき、ノートブックを変える手続きは「編集禁止です。」で止まります。",
                true,
                {G::Notebook, [](T_MacroCall& c, int64_t& value) { value = Bool(Page(c.Host).GetState(TfraPage::kStateReadOnly)); }},
                {});

    // Force is read as a 64-bit number, so a large value counts as non-zero instead of raising the
    // error for values beyond 32 bits. Afterwards the script may have another active notebook or
    // none, and the next routine is checked against that.
    v.IntFunc("function FileTabCloseFile(Force: Integer): Integer;",
              "アクティブなノートブックを閉じます。Force が 0 以外なら確認も保存もせずに閉じ、0 なら変更があるとき保存するか尋ねます。閉じたら -1、取り消されたら 0 を返します。",
              G::Notebook, [](T_MacroCall& c) {
        // Forced: closed as at exit, without asking and without saving.
        return Bool(c.Host.Window().ClosePages(TfrmOrrelin::kCloseActive, c.Int64(0) != 0));
    });
    v.IntFunc("function FileTabOpenFile(FileName: String): Integer;",
              "FileName のノートブックを開いてアクティブにします（開いていればそのタブに切り替えます）。開けたら -1、開けなかったら 0 を返します。",
              G::None, [](T_MacroCall& c) {
        const std::string fileName = c.Str(0);
        c.Host.Window().OpenFileSpec(fileName, false, false);
        // Events still pending from the opening are handled before the result is examined.
        QCoreApplication::processEvents();
        TfraPage* page = c.Host.ActivePage();
        // Success is judged by the outcome: the notebook active now must carry exactly the file
        // name the script passed, otherwise the answer is 0.
        if (!page || page->FileName != fileName)
            return int64_t{0};
        // The new tree joins those whose multi-selection is off, and it gets its own state back
        // when the run ends.
        c.Host.SuspendMultiSelect(page->Tree());
        return kTrue;
    });
    v.IntFunc("function FileTabSaveToFile(FileName: String): Integer;",
              "アクティブなノートブックを保存します。FileName が空なら上書き保存、空でなければその名前で保存します。保存できたら -1、できなかったら 0 を返します。保存禁止のノートブック（ReadFile が -1）では何も書かずに 0 を返します。メニューの「名前を付けて保存」は保存禁止のノートブックも書き出せますが、このマクロは書き出しません。",
              G::Notebook, [](T_MacroCall& c) {
        TfraPage& page = Page(c.Host);
        // Tested before SavePage is reached, so it holds both for plain saving and for saving
        // under another name.
        if (page.SaveProhibited)
            return int64_t{0};
        T_PageControl& pages = *c.Host.Window().Pages();
        const std::string& fileName = c.Str(0);
        // The flag tells SavePage whether a name was given: an empty name saves the notebook under
        // the one it has.
        return Bool(c.Host.Window().SavePage(pages.GetActivePageIndex(), !fileName.empty(), fileName));
    });
}

// Application ----------------------------------------------------------------------------------------------

void RegisterMacroApplicationFamily(T_MacroVocabulary& v)
{
    using G = TMacroGroup;

    // The window handle is read when asked: the host is made before the window is shown.
    v.IntObject("AppHandle",
                "メイン ウィンドウのウィンドウ ID です。",
                true,
                {G::None, [](T_MacroCall& c, int64_t& value) { value = static_cast<int64_t>(c.Host.Window().winId()); }},
                {});
    // Computed once, when the rows are registered; the interpreter then answers reads itself
    // without calling the host.
    v.IntConst("AppVersion",
               "プログラムのバージョン a.b.c を a×65536 + b×256 + c で表した数です（三つの部分でないときは 0）。",
               MacroAppVersion(ORRELIN_VERSION));
    v.StrObject("ClipboardAsText",
                "クリップボードの文字列です（改行は CR LF）。代入するとその文字列をクリップボードに置きます。",
                false,
                {G::None, [](T_MacroCall&, std::string& value) {
                     // Asks for plain text only, so other clipboard formats are not considered.
                     const vcl::TClipboardContents clipboard = vcl::ReadClipboard({QStringLiteral("text/plain")});
                     // Scripts work with Shift_JIS strings and CR LF breaks, so the clipboard's
                     // Unicode text is converted first and its line ends are unified after that.
                     // The write below converts the other way.
                     value = win::CrLfLineEnds(win::Utf8ToSjis(clipboard->text().toStdString()));
                 }},
                {G::None, [](T_MacroCall&, std::string& value) {
                     QGuiApplication::clipboard()->setText(win::SjisToDesktopText(value));
                 }});
    v.StrObject("ExeName",
                "プログラム ファイルのフルパスです。",
                true,
                {G::None, [](T_MacroCall&, std::string& value) {
                     value = win::Utf8ToSjis(QCoreApplication::applicationFilePath().toStdString());
                 }},
                {});
    v.IntConst("MacroVersion",
               "マクロ機能の版数（269）です。",
               269);
    v.IntObject("TreeVisible",
                "アクティブなノートブックのツリーが表示されていれば -1 です。代入で表示（0 以外）と非表示（0）を切り替えます。",
                false,
                {G::Notebook, [](T_MacroCall& c, int64_t& value) { value = Bool(Page(c.Host).GetState(TfraPage::kStateTreeVisible)); }},
                {G::Notebook, [](T_MacroCall& c, int64_t& value) { Page(c.Host).SetState(TfraPage::kStateTreeVisible, value != 0); }});
    v.StrObject("ViewNodeNumList",
                "ノード一覧に並んでいるノードのノード番号を 1 行に 1 つずつ（各行は CR LF で終わる）返します。代入すると、その番号のノードだけを（範囲外と重複を除いて）ノード一覧に表示します。",
                false,
                {G::Notebook, [](T_MacroCall& c, std::string& value) {
                     // The handler receives the stored value, and the loop below appends to it, so
                     // it has to be emptied first. Without a list the script reads an empty
                     // string.
                     value.clear();
                     T_NodeListView* list = Page(c.Host).List();
                     if (!list)
                         return;
                     // Writes each number with its own break, the last one too: nodes 2 and 5 give
                     // "2", a break, "5", a break. A script can assign this text back unchanged.
                     for (T_TreeNode* node : list->Items().Nodes)
                         value += std::to_string(node->AbsoluteIndex()) + kCrLf;
                 }},
                {G::Writable, [](T_MacroCall& c, std::string& value) {
                     TfraPage& page = Page(c.Host);
                     T_TreeViewEx* tree = page.Tree();
                     if (!tree || !page.List())
                         return;
                     // A reference to the list's own rows, not a copy: clearing and filling it
                     // changes the list directly.
                     std::vector<T_TreeNode*>& rows = page.List()->Items().Nodes;
                     rows.clear();
                     // Filtering by the tree's count beforehand matters because NodeByIndex raises
                     // for a number without a node, which would stop the run with the list cleared
                     // and only partly filled.
                     for (const int number : MacroNodeNumbers(value, tree->Items().Count()))
                         rows.push_back(T_TreeViewEx::AsNode(c.Host.NodeByIndex(number)));
                     // Comes last because the call is given no nodes itself; the rows must already
                     // be in place when the list is shown.
                     page.ShowList(kListGiven, false, -1);
                 }});

    v.Proc("procedure Beep;",
           "警告音を鳴らします。",
           G::None, [](T_MacroCall&) { QApplication::beep(); });
    v.Proc("procedure StatusMsg(Msg: String);",
           "Msg をステータス バーに表示します。",
           G::None, [](T_MacroCall& c) {
        // Without a listener the text is dropped; calling an empty std::function would throw.
        if (c.Host.OnStatus)
            c.Host.OnStatus(c.Str(0));
    });
}

} // namespace orrelin
