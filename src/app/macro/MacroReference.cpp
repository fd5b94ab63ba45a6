/*
 * Builds the three HTML pages of the macro help and the name lists for its index, all as plain
 * strings. The prototypes of the host vocabulary and of the interpreter's built-ins are cut into
 * tokens, split into parts by SplitPrototype and laid out by RoutineTable. The index lists go
 * through the same split, so a line that declares no routine is missing from both. A vocabulary is
 * registered anew for each call that needs one, so calls share nothing but constant tables. Text
 * from declarations passes through HelpHtmlEscaped, while literals written here are already
 * markup.
 */
#include "app/macro/MacroReference.h"

#include "app/macro/Macro.h"
#include "macro/PPALanguage.h"
#include "platform/win/Codepage932.h"

#include <cctype>
#include <string_view>

namespace orrelin {

namespace {

// Head writes this into each page, so a page needs no style sheet file beside it. The classes
// needs and help are the ones RoutineTable gives its cells: a condition stays on one line and a
// description is not squeezed narrow.
constexpr char kStyle[] =
    "<style>body{font-family:sans-serif;margin:1em 1.5em}h1{font-size:1.4em}h2{font-size:1.15em;margin-top:1.2em}"
    "td,th{border:1px solid #aaa;padding:2px 6px;vertical-align:top}table{border-collapse:collapse}"
    "td.needs{white-space:nowrap}td.help{min-width:18em}code,pre{font-family:monospace}</style>";

// Leaves the body open: the page function appends its content and closes body and html itself. The
// title goes in twice without escaping, so it must be a literal free of markup characters.
std::string Head(const char* title)
{
    return std::string("<!DOCTYPE html><html lang=\"ja\"><head><meta charset=\"utf-8\"><title>") + title + "</title>" + kStyle +
           "</head><body><h1>" + title + "</h1>\n";
}

// The tokens of a prototype: words and single punctuation characters.
std::vector<std::string> Tokens(const std::string& text)
{
    std::vector<std::string> tokens;
    // The header has no increment because each branch moves i itself, past a space, a whole word
    // or one punctuation byte. A new branch must do the same or the loop never ends.
    for (size_t i = 0; i < text.size();) {
        // The ctype functions need an unsigned char value; a plain char above 0x7F may be
        // negative, which is undefined for them.
        const auto c = static_cast<unsigned char>(text[i]);
        if (std::isspace(c)) {
            // A $ counts only at the start of a word: $1001 is one token, but a $ after a letter
            // begins the next one.
            ++i;
        } else if (std::isalnum(c) || c == '_' || c == '$') {
            size_t end = i + 1;
            while (end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '_'))
                ++end;
            tokens.push_back(text.substr(i, end - i));
            i = end;
        } else {
            tokens.emplace_back(1, text[i++]);
        }
    }
    return tokens;
}

// The length test comes first, so a word that merely starts with b does not match and the loop can
// index both texts. Case is folded byte by byte, which suits the ASCII keywords it is called with.
bool SameWord(const std::string& a, const char* b)
{
    const std::string_view w(b);
    if (a.size() != w.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(w[i])))
            return false;
    return true;
}

std::string TypeText(const std::string& type) { return type.empty() ? "—" : "<code>" + HelpHtmlEscaped(type) + "</code>"; }

// What a routine needs before it runs, as the host checks it.
const char* GroupText(TMacroGroup group)
{
    // The last three labels are explained in the list of rules in MacroReferenceHtml, so wording
    // changed here has to change there as well. A value outside these cases falls through to the
    // empty text.
    switch (group) {
    case TMacroGroup::None:
        return "なし";
    case TMacroGroup::Notebook:
        return "ノートブック";
    case TMacroGroup::Writable:
        return "編集可";
    case TMacroGroup::NonRoot:
        return "編集可・ルート以外";
    }
    return "";
}

// One routine of a table: its prototype, what it does and, for the host's routines, what it
// needs (nullptr for the built-in ones, which need nothing).
struct R_RoutineRow {
    std::string Prototype;
    std::string Help;
    // Not owned: it points at one of GroupText's literals. The rows of one table must all have it
    // or all lack it.
    const char* Needs = nullptr;
};

// A table of routines: name, parameters, result, what it needs, what it does.
std::string RoutineTable(const std::vector<R_RoutineRow>& rows)
{
    // The first row decides for the whole table. If it has a condition, a later null Needs would
    // be joined to a string as a null pointer, which is undefined.
    const bool needs = !rows.empty() && rows.front().Needs;
    std::string html = std::string("<table>\n<tr><th>名前</th><th>引数</th><th>戻り値</th>") + (needs ? "<th>条件</th>" : "") +
                       "<th>働き</th></tr>\n";
    for (const R_RoutineRow& row : rows) {
        const R_PrototypeParts parts = SplitPrototype(row.Prototype);
        if (parts.Name.empty())
            continue;
        std::string parameters;
        for (const auto& [name, type] : parts.Parameters)
            parameters += (parameters.empty() ? "" : ", ") + HelpHtmlEscaped(name) + ": <code>" + HelpHtmlEscaped(type) + "</code>";
        // The name is also the id of the row's anchor, so it should be unique on the page,
        // including the symbols that MacroReferenceHtml gives ids in the same way.
        html += "<tr><td><a id=\"" + HelpHtmlEscaped(parts.Name) + "\"></a><code>" + HelpHtmlEscaped(parts.Name) + "</code></td><td>" +
                (parameters.empty() ? "なし" : parameters) + "</td><td>" +
                (parts.Function ? TypeText(parts.Result) : std::string("なし（手続き）")) + "</td>" +
                (needs ? std::string("<td class=\"needs\">") + row.Needs + "</td>" : std::string()) + "<td class=\"help\">" +
                HelpHtmlEscaped(row.Help) + "</td></tr>\n";
    }
    return html + "</table>\n";
}

std::string ConstructTable(std::span<const R_PPAConstruct> constructs)
{
    std::string html = "<table>\n<tr><th>書き方</th><th>働き</th><th>例</th><th>例の出力</th></tr>\n";
    for (const R_PPAConstruct& c : constructs) {
        // Escaping has to come before the line breaks go in; the other way round the break tags
        // would be escaped and show as text. The inserted tag holds no newline, so the search can
        // resume at the same spot and still end.
        std::string output = HelpHtmlEscaped(c.Output);
        for (size_t at = output.find('\n'); at != std::string::npos; at = output.find('\n', at))
            output.replace(at, 1, "<br>");
        html += std::string("<tr><td><code>") + HelpHtmlEscaped(c.Syntax) + "</code></td><td>" + HelpHtmlEscaped(c.Meaning) + "</td><td><code>" +
                HelpHtmlEscaped(c.Example) + "</code></td><td><code>" + output + "</code></td></tr>\n";
    }
    return html + "</table>\n";
}

std::vector<R_RoutineRow> BuiltInRows()
{
    std::vector<R_RoutineRow> rows;
    // Needs stays null here, which makes RoutineTable leave out the condition column.
    for (const R_PPABuiltIn& builtIn : PPABuiltIns())
        rows.push_back({builtIn.Prototype, builtIn.Meaning});
    return rows;
}

std::vector<std::string> BuiltInPrototypes()
{
    std::vector<std::string> prototypes;
    for (const R_PPABuiltIn& builtIn : PPABuiltIns())
        prototypes.emplace_back(builtIn.Prototype);
    return prototypes;
}

// Only the descriptions are read from this vocabulary. The handlers registered with them are not
// called from here, so building help needs no open notebook.
T_MacroVocabulary HostVocabulary()
{
    T_MacroVocabulary vocabulary;
    RegisterMacroVocabulary(vocabulary);
    return vocabulary;
}

// Names come out in declaration order, unsorted and with repeats kept.
std::vector<std::string> NamesOf(const std::vector<std::string>& prototypes)
{
    std::vector<std::string> names;
    for (const std::string& prototype : prototypes)
        if (std::string name = SplitPrototype(prototype).Name; !name.empty())
            names.push_back(std::move(name));
    return names;
}

// The outputs are written by hand, not computed, so a change in the formatter must be carried over
// here. For example, ggee年 gives 平成20年 because 2008 - 1988 = 20. Quotes stand as typed, since the
// page escapes them.
constexpr R_DateFormatToken kDateFormats[] = {
    {"yyyy  yy", "西暦の年（4 桁、下 2 桁）", "yyyy/yy", "2008/08"},
    {"m  mm", "月（0 を補わない、2 桁）", "m/mm", "1/01"},
    {"mmm  mmmm", "月の短い名前と長い名前", "mmm/mmmm", "1/1月"},
    {"d  dd", "日（0 を補わない、2 桁）", "d/dd", "31/31"},
    {"ddd  dddd", "曜日の短い名前と長い名前", "ddd dddd", "木 木曜日"},
    {"aaa  aaaa", "ddd と dddd と同じ曜日の名前", "(aaa)", "(木)"},
    {"ddddd  dddddd", "短い日付（yyyy/mm/dd）と長い日付", "dddddd", "2008年1月31日"},
    {"g  gg  e  ee", "元号とその年（ee は 2 桁）", "ggee年", "平成20年"},
    {"h  hh", "時（0 を補わない、2 桁）", "h:hh", "13:13"},
    {"n  nn", "分（0 を補わない、2 桁）。時の直後の m と mm も分です", "hh:nn hh:mm", "13:05 13:05"},
    {"s  ss", "秒（0 を補わない、2 桁）", "s/ss", "9/09"},
    {"z  zzz", "ミリ秒（0 を補わない、3 桁）", "ss.zzz", "09.007"},
    {"t  tt", "短い時刻（h:mm）と長い時刻（h:mm:ss）", "tt", "13:05:09"},
    {"ampm  am/pm  a/p", "12 時間制にして、午前・午後（ampm）または書いたとおりの am/pm、a/p を付けます", "h:nn am/pm ampm h時",
     "1:05 pm 午後 1時"},
    {"c", "短い日付と長い時刻（0 時ちょうどなら日付だけ）。Format が空のときもこれです", "c", "2008/01/31 13:05:09"},
    {"/  :", "日付と時刻の区切り", "yyyy/mm/dd hh:nn:ss", "2008/01/31 13:05:09"},
    {"'…'  \"…\"", "囲んだ文字はそのまま出ます", "yyyy'y'mm\"m\"", "2008y01m"},
};

} // namespace

// The span views an array with static lifetime, so a caller may keep it.
std::span<const R_DateFormatToken> MacroDateFormats() { return kDateFormats; }

// Walks the tokens once with a single index. For function
// Copy(S:String;Start,Length:Integer):String;Index $1001; it takes the keyword and Copy, gathers
// names until a colon gives them a type, and reads String after the closing parenthesis. What
// follows the result is not looked at. Nothing is validated: a line that breaks off yields the
// parts found so far.
R_PrototypeParts SplitPrototype(const std::string& prototype)
{
    const std::vector<std::string> t = Tokens(prototype);
    R_PrototypeParts parts;
    size_t i = 0;
    // Reading past the end gives an empty token, so the steps below need no length checks. The
    // empty string is static because a reference to it is returned.
    auto at = [&](size_t k) -> const std::string& {
        static const std::string kNone;
        return k < t.size() ? t[k] : kNone;
    };
    if (SameWord(at(i), "function"))
        parts.Function = true;
    else if (!SameWord(at(i), "procedure"))
        return {};
    ++i;
    parts.Name = at(i++);
    if (at(i) == "(") {
        ++i;
        std::vector<std::string> names;
        // The length test ends the loop when the closing parenthesis is missing; at(i) would
        // otherwise stay empty and be added as a name forever.
        while (i < t.size() && at(i) != ")") {
            // Names wait until their colon: in Start,Length:Integer both are held and both get
            // Integer. Clearing the list keeps them from being paired again with the next type. A
            // type is taken to be one token, hence the step of two.
            if (at(i) == ":") {
                for (const std::string& name : names)
                    parts.Parameters.emplace_back(name, at(i + 1));
                names.clear();
                i += 2;
            } else if (at(i) == "," || at(i) == ";") {
                ++i;
            } else {
                names.push_back(at(i++));
            }
        }
        ++i;
    }
    if (parts.Function && at(i) == ":")
        parts.Result = at(i + 1);
    return parts;
}

std::string MacroReferenceHtml()
{
    const T_MacroVocabulary vocabulary = HostVocabulary();
    std::string html = Head("マクロ リファレンス");
    html += "<p>マクロ（ツール → マクロ）から使えるノートブックとエディタの手続き・関数、オブジェクト、定数の一覧です。"
            "文、演算子、組み込みの手続き・関数は <a href=\"" +
            std::string(kMacroLanguagePage) + "\">マクロ言語</a>、マクロ ファイルを置く場所は <a href=\"" +
            std::string(kMacroFolderPage) + "\">マクロの置き場所</a> にあります。</p>\n";
    // These rules are kept by other code and only restated here, such as -1 for true and string
    // positions counted from 1. Nothing ties the two together, so a change there must be repeated
    // in this text.
    html += "<h2>番号と値の決まり</h2>\n<ul>\n"
            "<li>ノード番号（引数 Index など）は、アクティブなノートブックのツリーを上から順に数えた位置です。ルートが 0 で、"
            "最後のノードは NodeCount - 1 です。ノードを追加・削除すると、その後ろのノードの番号は変わります。</li>\n"
            "<li>行番号（Line、Row）、テキスト リストの番号、添付ファイルの番号は 0 から数えます。</li>\n"
            "<li>文字列の中の位置（Copy、Delete、Insert、Pos、ByteType）は 1 から数えるバイト位置です。2 バイト文字は 2 バイトです。</li>\n"
            "<li>選択位置（SelStart、SelLength）は 0 から数えるバイト位置で、改行は 2 バイト（CR LF）です。</li>\n"
            "<li>真偽値は整数で、真は -1、偽は 0 です。-1 か 0 を返す関数では、0 は「できなかった」「見つからなかった」"
            "「当てはまらない」ことを表します。引数に真偽値を渡すときは 0 以外が真です。</li>\n"
            "<li>「条件」は手続き・関数が動くために必要なものです。「ノートブック」はアクティブなノートブック、"
            "「編集可」は編集禁止でないアクティブなノートブック、「ルート以外」はルートでない選択ノードです。"
            "アクティブなノートブックがなければ「対象ページが見つかりません。」、"
            "編集禁止なら「編集禁止です。」、ルートが選択されていれば「ルートノードへの操作は無効です。」でマクロが止まります。</li>\n"
            "<li>使えない引数や失敗は「引数異常」で止まり、2 行目に理由が出ます。例: <code>SelectNode(9)</code> は"
            "「引数異常(SELECTNODE)」と <code>Vect(0-7)=9</code>。</li>\n"
            "<li>どこにもない名前を呼ぶと「変数または関数は定義されていません[名前]」で止まります。"
            "登録されていても使えない名前（読み出しのないオブジェクトなど）は「内部エラー」です。</li>\n"
            "<li>実行中に Esc を押すと、中止するか尋ねられます。</li>\n"
            "</ul>\n";
    std::vector<R_RoutineRow> rows;
    for (const std::string& prototype : vocabulary.Prototypes()) {
        // A prototype whose name finds no routine still gets a row, with empty help and the label
        // for no condition.
        const T_MacroVocabulary::R_Routine* routine = vocabulary.Routine(T_MacroVocabulary::NameOfPrototype(prototype));
        rows.push_back({prototype, routine ? routine->Help : std::string(), GroupText(routine ? routine->Group : TMacroGroup::None)});
    }
    html += "<h2>手続きと関数</h2>\n" + RoutineTable(rows);
    // Objects and constants come mixed in one symbol list, so both tables are filled in one pass
    // and appended afterwards.
    std::string objects = "<table>\n<tr><th>名前</th><th>型</th><th>書き込み</th><th>働き</th></tr>\n";
    std::string constants = "<table>\n<tr><th>名前</th><th>値</th><th>働き</th></tr>\n";
    for (const T_MacroVocabulary::R_Symbol& symbol : vocabulary.Symbols()) {
        // A constant has a fixed value to print, while an object's value depends on the running
        // program, so its row shows type and access instead.
        if (symbol.Constant) {
            constants += "<tr><td><a id=\"" + HelpHtmlEscaped(symbol.Name) + "\"></a><code>" + HelpHtmlEscaped(symbol.Name) + "</code></td><td>" +
                         std::to_string(symbol.IntValue) + "</td><td>" + HelpHtmlEscaped(symbol.Help) + "</td></tr>\n";
            continue;
        }
        objects += "<tr><td><a id=\"" + HelpHtmlEscaped(symbol.Name) + "\"></a><code>" + HelpHtmlEscaped(symbol.Name) + "</code></td><td><code>" +
                   (symbol.IsString ? "String" : "Integer") + "</code></td><td>" + (symbol.ReadOnly ? "読み取り専用" : "可") +
                   "</td><td>" + HelpHtmlEscaped(symbol.Help) + "</td></tr>\n";
    }
    html += "<h2>オブジェクト</h2>\n<p>変数のように読み書きでき、読み書きのたびにプログラムの状態を取得・変更します。"
            "選択ノードと編集中のノードは、アクティブなノートブックのものです。</p>\n" +
            objects + "</table>\n";
    html += "<h2>定数</h2>\n" + constants + "</table>\n";
    // The help texts of Now and FormatDateTime point to this section by its heading, so the
    // heading must keep the same wording.
    html += "<h2><a id=\"DateFormat\"></a>日付と時刻の書式</h2>\n"
            "<p>Now、FormatDateTime、IncDay、IncMonth の Format に書く文字です。大文字と小文字は区別しません。"
            "ほかの文字はそのまま出ます（2 バイト文字も）。文字を書式として読ませたくないときは ' または \" で囲みます。"
            "例の出力は 2008/01/31（木曜日）13:05:09.007 のときのものです。</p>\n"
            "<table>\n<tr><th>文字</th><th>意味</th><th>例</th><th>例の出力</th></tr>\n";
    for (const R_DateFormatToken& token : MacroDateFormats())
        html += std::string("<tr><td><code>") + HelpHtmlEscaped(token.Letters) + "</code></td><td>" + HelpHtmlEscaped(token.Meaning) +
                "</td><td><code>" + HelpHtmlEscaped(token.Example) + "</code></td><td><code>" + HelpHtmlEscaped(token.Output) +
                "</code></td></tr>\n";
    html += "</table>\n";
    return html + "</body></html>\n";
}

// Made of literals apart from the page links: neither the menu nor the file system is asked. The
// rules for folders, extensions and function keys must therefore be kept in step by hand, such as
// F13 standing for Shift+F1 (13 - 12 = 1).
std::string MacroFolderHtml()
{
    std::string html = Head("マクロの置き場所");
    html += "<p>マクロはテキスト ファイルに書き、設定ファイルと同じフォルダの中の <code>macro</code> フォルダに置きます。"
            "設定ファイルは、プログラムのフォルダに書き込めるときはプログラムと同じフォルダに、書き込めないときは "
            "<code>$XDG_CONFIG_HOME/orrelin/</code>（ふつうは <code>~/.config/orrelin/</code>）にあります。"
            "<code>macro</code> フォルダはなければ自分で作ります。</p>\n"
            "<h2>拡張子</h2>\n<table>\n<tr><th>拡張子</th><th>実行のしかた</th></tr>\n"
            "<tr><td><code>.PPA</code></td><td>実行する前に「マクロ \"名前\" を実行しますか？」と尋ねます。</td></tr>\n"
            "<tr><td><code>.QPA</code></td><td>尋ねずにすぐ実行します。メニューでは名前の後ろに (*) が付きます。</td></tr>\n"
            "</table>\n<p>拡張子の大文字と小文字は区別しません。ほかの拡張子のファイルは一覧に出ません。"
            "文字コードは Shift_JIS です。</p>\n"
            "<h2>メニューへの並び方</h2>\n<ul>\n"
            "<li>ツール → マクロ（ノードを表示しているときに出ます）と、ツール バーのマクロ ボタンの一覧は、開くたびに "
            "<code>macro</code> フォルダを読み直して作られます。ファイルを置いたり消したりしたら、メニューを開き直すだけで反映されます。</li>\n"
            "<li>サブフォルダはサブメニューになり、各階層でフォルダが先、その後にファイルが、それぞれ名前の順（大文字と小文字を区別しない）に並びます。"
            "マクロ ファイルのないフォルダは出ません。</li>\n"
            "<li>名前が <code>$</code> または <code>.</code> で始まるファイルとフォルダは一覧に出ません。</li>\n"
            "<li>メニューに出る名前は、ファイル名から拡張子を除いたものです。</li>\n"
            "<li>マクロは、ノートブックのノードを表示しているときに実行できます。</li>\n"
            "<li>ツール → マクロ 1～3 は、一覧の最初の三つのマクロを実行します。</li>\n"
            "<li>ファイル名が <code>F01 </code> から <code>F24 </code> のように F、2 桁の番号、空白で始まるマクロは、"
            "ファンクション キーで実行できます（F01～F12 は F1～F12、F13～F24 は Shift+F1～Shift+F12）。</li>\n"
            "</ul>\n"
            "<p>マクロの書き方は <a href=\"" +
            std::string(kMacroLanguagePage) + "\">マクロ言語</a>、使える手続き・関数は <a href=\"" + std::string(kMacroReferencePage) +
            "\">マクロ リファレンス</a> にあります。</p>\n";
    return html + "</body></html>\n";
}

std::string MacroLanguageHtml()
{
    std::string html = Head("マクロ言語");
    html += "<p>マクロは Pascal に似た小さな言語で書きます。大文字と小文字は区別しません。ノートブックを操作する手続き・関数は <a href=\"" +
            std::string(kMacroReferencePage) + "\">マクロ リファレンス</a>、ファイルの置き場所は <a href=\"" +
            std::string(kMacroFolderPage) + "\">マクロの置き場所</a> にあります。例の <code>Say</code> は説明のための出力先です。</p>\n";
    html += "<h2>文</h2>\n" + ConstructTable(PPAStatements());
    // The sentence before the table says that higher rows bind more tightly, so the order of
    // PPAOperators carries meaning and must not be changed for looks.
    html += "<h2>演算子と定数</h2>\n<p>上にあるものほど強く結び付きます。式の型は最初の値で決まります。</p>\n" + ConstructTable(PPAOperators());
    html += "<h2>組み込みの手続きと関数</h2>\n" + RoutineTable(BuiltInRows());
    return html + "</body></html>\n";
}

// The temporary vocabulary lives to the end of the full expression, by which time NamesOf has made
// its own strings.
std::vector<std::string> MacroReferenceNames() { return NamesOf(HostVocabulary().Prototypes()); }

std::vector<std::string> MacroLanguageNames() { return NamesOf(BuiltInPrototypes()); }

// Works in a single pass, so the ampersand of an entity just written is not escaped again; calling
// it twice on a text would do that. Bytes above 0x7F pass unchanged, which keeps UTF-8 intact. The
// apostrophe is left alone, so an attribute holding the result must use double quotes.
std::string HelpHtmlEscaped(std::string_view text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

} // namespace orrelin
