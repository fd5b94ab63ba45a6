/*
 * Turns the main menu's layout, its action table and a set of hand-written notes into one HTML
 * page. Building a T_MenuPage indexes all three in maps and checks that each note belongs to an
 * entry of the layout. Html() then walks the menu bar's titles, and Rows() goes down through the
 * submenus, adding to one string as it goes. The maps are not changed after construction, so the
 * references and pointers the lookups hand out stay valid while the page is written.
 */
#include "app/MenuHelp.h"

#include "app/MainActions.h"
#include "app/macro/MacroReference.h"
#include "platform/vcl/ShortCuts.h"

#include <map>
#include <set>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace orrelin {

namespace {

// What a caption or a title cannot say: the entry (an action's name or a menu's title, UTF-8)
// and its note (UTF-8 HTML).
struct R_MenuNote {
    const char* Entry;
    const char* Note;
};

// Already HTML, so it goes into a note as it stands; notes are not escaped when the page is
// written.
const std::string kMacroFolderLink = std::string("<a href=\"") + kMacroFolderPage + "\">マクロの置き場所</a>";

std::vector<R_MenuNote> Notes()
{
    // Static because the returned table keeps a bare pointer to its text; a local string would
    // leave that pointer dangling once the function returns.
    static const std::string macros = "<code>macro</code> フォルダのマクロが並びます（ノードを表示しているときだけ出ます）。" +
                                      kMacroFolderLink + " を参照してください。";
    return {
        {"ファイル(&F)",
         "「開く選択」の後の「開き直す」サブメニューに、最近使ったノートブックとフォルダが並びます。"
         "印刷のコマンドはありません。印刷するときは、テキスト エクスポートか「リッチテキストに全体を出力」で書き出したファイルを"
         "ほかのプログラムで印刷します。"},
        {"acFileSaveAs", "保存禁止のノートブックも、別の名前で書き出せます（マクロの FileTabSaveToFile は保存禁止のノートブックを書き出しません）。"},
        {"acFileImport", "テキスト ファイル 1 つから新しいノートブックを作ります。"},
        {"acEditInputSupport",
         "お気に入りの「テンプレート」フォルダの中の「入力支援」フォルダに登録したノートファイルを、キャレットの位置に一覧で出し、"
         "選んだものを挿入します。エディタにフォーカスがあるときに使えます。フォルダがないか空のときは、作り方を知らせます。"},
        {"お気に入り(&O)", "コマンドの後に、登録したお気に入りが並びます。"},
        {"acFavoJoin", "お気に入りの「テンプレート」フォルダに登録したノートファイルが並び、選んだものを選択ノードの下に挿入します。"},
        {"移動(&M)", "コマンドの後に、移動してきたノードの履歴が並びます。"},
        {"ファイルタブ", "開いているノートブックが並び、選ぶとそのタブに切り替えます。"},
        {"リッチテキスト", "定型色付けの書式が並び、選ぶと選択範囲に適用します。"},
        {"外部ツール(&X)", "「外部ツール編集」で登録したツールが並びます。"},
        {"マクロ(&A)", macros.c_str()},
        {"acToolMacButton", "マクロの一覧をツール バーのボタンの下に出します。"},
        {"タブグループ(&G)", "コマンドの後に、登録したタブグループが並びます。"},
        {"acHelpMacro", "このヘルプの「マクロ リファレンス」を開きます。"},
        {"acHelpPpa", "このヘルプの「マクロ言語」を開きます。"},
    };
}

// The caption as the menu shows it: the access key's "&" left out ("&&" is one "&").
std::string MenuText(std::string_view caption)
{
    std::string text;
    for (size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&') {
            // Looking one character ahead tells a doubled "&" from an access key: "A&&B" becomes
            // "A&B", "(&F)" becomes "(F)", and a lone "&" at the end is dropped.
            if (i + 1 < caption.size() && caption[i + 1] == '&')
                text += caption[++i];
            continue;
        }
        text += caption[i];
    }
    return text;
}

class T_MenuPage {
public:
    T_MenuPage()
    {
        // The map holds pointers to the table's own entries, so the table has to outlive this
        // object. On a repeated name the first entry stays.
        for (const R_ActionDef& def : MainActionTable())
            actions_.emplace(def.Name, &def);
        // Items are grouped under their parent menu in layout order, which is the order of the
        // rows on the page.
        for (const R_MenuEntry& entry : MainMenuLayout())
            children_[entry.Menu].push_back(entry.Item);
        // Each note is checked before it is stored, so an Entry missing from the layout stops the
        // build of the page with an exception.
        for (const R_MenuNote& note : Notes()) {
            if (!InLayout(note.Entry))
                throw std::logic_error(std::string("menu help: no menu entry ") + note.Entry);
            notes_.emplace(note.Entry, note.Note);
        }
    }

    std::string Html() const
    {
        std::string html =
            "<!DOCTYPE html><html lang=\"ja\"><head><meta charset=\"utf-8\"><title>メニュー</title>"
            "<style>body{font-family:sans-serif;margin:1em 1.5em}h1{font-size:1.4em}h2{font-size:1.15em;margin-top:1.2em}"
            "td,th{border:1px solid #aaa;padding:2px 6px;vertical-align:top}table{border-collapse:collapse}"
            "td.sub{font-weight:bold}</style></head><body><h1>メニュー</h1>\n"
            "<p>メニュー バーのメニューとコマンドです。キーは既定のショートカット キーで、ツール → カスタマイズ → キー割当で変えられます。"
            "括弧の中の文字は、Alt キーと一緒に押してメニューを開くアクセス キーです。"
            "使えないときに灰色になるコマンドは、ノートブックが開いていない、編集禁止、ノードを表示していないなど、"
            "働く相手がないときです。</p>\n";
        // The menu bar's titles are the entries whose parent menu is the empty string.
        for (const std::string& title : Children("")) {
            html += "<h2>" + HelpHtmlEscaped(MenuText(title)) + "</h2>\n";
            // The title is escaped but the note is not, because notes are HTML: a literal "<" or
            // "&" in a note must be written as an entity there.
            if (const std::string* note = NoteOf(title))
                html += "<p>" + *note + "</p>\n";
            html += "<table>\n<tr><th>コマンド</th><th>キー</th><th>説明</th></tr>\n";
            Rows(title, 0, html);
            html += "</table>\n";
        }
        html += "<p>ノード タブ、ツリー、ノード一覧、添付ファイル一覧、ツール バーの右クリック メニューには、"
                "このうちのコマンドがその場に合わせて並びます。</p>\n";
        return html + "</body></html>\n";
    }

private:
    bool InLayout(std::string_view entry) const
    {
        // Compares with the Item of each layout entry, so a note can name an action, a submenu or
        // a menu bar title alike.
        for (const R_MenuEntry& e : MainMenuLayout())
            if (entry == e.Item)
                return true;
        return false;
    }

    const std::vector<std::string>& Children(const std::string& menu) const
    {
        // A reference is returned, so the empty list for a menu without items must outlive the
        // call.
        static const std::vector<std::string> kNone;
        const auto it = children_.find(menu);
        return it == children_.end() ? kNone : it->second;
    }

    // Null means the entry has no note. The pointer leads into notes_ and must not be kept longer
    // than the page object.
    const std::string* NoteOf(const std::string& entry) const
    {
        const auto it = notes_.find(entry);
        return it == notes_.end() ? nullptr : &it->second;
    }

    // Adds one table row for each visible item of `menu` and calls itself for submenus. It ends
    // only because no menu of the layout contains itself; a cycle there would recurse without end.
    void Rows(const std::string& menu, int depth, std::string& html) const
    {
        // Top-level rows keep the style sheet's padding. Depth 1 gives 0.4 + 1.5 = 1.9em and depth
        // 2 gives 3.4em.
        const std::string indent = depth > 0 ? " style=\"padding-left:" + std::to_string(0.4 + 1.5 * depth) + "em\"" : "";
        for (const std::string& item : Children(menu)) {
            // Separators and actions hidden in the menu get no row. IsActionName is asked first,
            // so HiddenInMenu sees action names only.
            if (item == "-" || (IsActionName(item) && HiddenInMenu(item)))
                continue;
            const std::string* note = NoteOf(item);
            const std::string noteCell = "<td>" + (note ? *note : std::string()) + "</td>";
            // An item that is not an action name is taken as a submenu title: it gets a row of its
            // own with an empty key cell, and its items follow directly below, one level deeper.
            if (!IsActionName(item)) {
                html += "<tr><td class=\"sub\"" + indent + ">" + HelpHtmlEscaped(MenuText(item)) + " ▸</td><td></td>" + noteCell + "</tr>\n";
                Rows(item, depth + 1, html);
                continue;
            }
            // at() throws std::out_of_range when the layout names an action the table does not
            // have, so such a mismatch does not pass silently.
            const R_ActionDef& def = *actions_.at(item);
            // A ShortCut of 0 means no default key and leaves the cell empty.
            const std::string key = def.ShortCut ? vcl::ShortCutToText(def.ShortCut) : std::string();
            html += "<tr><td" + indent + ">" + HelpHtmlEscaped(MenuText(def.Caption)) + "</td><td>" + HelpHtmlEscaped(key) + "</td>" + noteCell +
                    "</tr>\n";
        }
    }

    std::map<std::string, const R_ActionDef*> actions_;
    std::map<std::string, std::vector<std::string>> children_;
    std::map<std::string, std::string> notes_;
};

} // namespace

std::string MenuHelpHtml() { return T_MenuPage().Html(); }

} // namespace orrelin
