// The help file the build makes beside the program: the help window finds its contents, its
// index and every page they name, and the macro reference lists everything a script can use.
#include "app/MainActions.h"
#include "app/MenuHelp.h"
#include "app/macro/Macro.h"
#include "app/macro/MacroReference.h"
#include "macro/PPALanguage.h"
#include "platform/browser/ChmFile.h"
#include "platform/vcl/DateTime.h"
#include "platform/win/Codepage932.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace orrelin;

std::unique_ptr<web::TChmFile> HelpFile()
{
    if (!web::TChmLibrary::Load())
        return nullptr;
    return web::TChmFile::Open(ORRELIN_HELP_FILE);
}

std::string Page(const web::TChmFile& file, const std::string& path)
{
    const std::optional<std::string> page = file.Read(path);
    return page ? *page : std::string();
}

// A text as a page writes it.
std::string HtmlText(const std::string& text)
{
    std::string html;
    for (char c : text)
        html += c == '<' ? "&lt;" : c == '>' ? "&gt;" : c == '&' ? "&amp;" : c == '"' ? "&quot;" : std::string(1, c);
    return html;
}

TEST(ProgramHelpFile, ListsItsPagesAndHoldsEachOne)
{
    if (!web::TChmLibrary::Load())
        GTEST_SKIP() << "the CHM library is not installed";
    const std::unique_ptr<web::TChmFile> file = HelpFile();
    ASSERT_NE(file, nullptr) << ORRELIN_HELP_FILE;
    const std::vector<std::string> titles = {"OrrelinⅢ ヘルプ", "ウィンドウ",   "メニュー",         "キー", "ファイル形式と制限",
                                             "マクロ リファレンス", "マクロ言語", "マクロの置き場所"};
    const std::vector<web::THelpLink> contents = file->Contents();
    ASSERT_EQ(contents.size(), titles.size());
    for (size_t i = 0; i < titles.size(); ++i) {
        SCOPED_TRACE(titles[i]);
        EXPECT_EQ(contents[i].Name, titles[i]);
        const std::optional<std::string> page = file->Read(contents[i].Local);
        ASSERT_TRUE(page.has_value()) << contents[i].Local;
        EXPECT_NE(page->find("<h1>" + titles[i] + "</h1>"), std::string::npos);
    }
    // Each page once, and each routine of the reference by its name.
    EXPECT_EQ(file->Index().size(), titles.size() + MacroReferenceNames().size() + MacroLanguageNames().size());
}

// A menu caption as a page names it: without its hot key and the dots of a command that asks.
std::string NamedCaption(std::string caption)
{
    if (const size_t hotKey = caption.find("(&"); hotKey != std::string::npos)
        caption.erase(hotKey, caption.find(')', hotKey) + 1 - hotKey);
    if (caption.ends_with("..."))
        caption.resize(caption.size() - 3);
    std::erase(caption, '&');
    return caption;
}

// The way to an action through the menu bar as a page writes it: "menu → submenu → command".
std::string MenuPath(const std::string& action)
{
    std::string path;
    for (const R_ActionDef& def : MainActionTable())
        if (def.Name == action)
            path = NamedCaption(def.Caption);
    std::string item = action;
    for (bool found = true; found;) {
        found = false;
        for (const R_MenuEntry& entry : MainMenuLayout())
            if (entry.Item == item && *entry.Menu) {
                item = entry.Menu;
                path = NamedCaption(item) + " → " + path;
                found = true;
                break;
            }
    }
    return path;
}

// The keys page sends the reader to the key bindings by the menu the program has.
TEST(ProgramHelpFile, TheKeysPageNamesTheMenuOfTheKeyBindings)
{
    if (!web::TChmLibrary::Load())
        GTEST_SKIP() << "the CHM library is not installed";
    const std::unique_ptr<web::TChmFile> file = HelpFile();
    ASSERT_NE(file, nullptr) << ORRELIN_HELP_FILE;
    std::string keys;
    for (const web::THelpLink& link : file->Contents())
        if (link.Name == "キー")
            keys = Page(*file, link.Local);
    ASSERT_FALSE(keys.empty());
    const std::string path = MenuPath("acToolKeyBind");
    EXPECT_EQ(path, "ツール → カスタマイズ → キー割当");
    EXPECT_NE(keys.find(path), std::string::npos) << path;
}

// The macro help and the PPA help open these pages. They name every routine the program
// registers and every built-in one with its parameters and result, every object and constant,
// and every statement and operator of the language.
TEST(ProgramHelpFile, TheMacroReferenceNamesEverythingAScriptCanUse)
{
    if (!web::TChmLibrary::Load())
        GTEST_SKIP() << "the CHM library is not installed";
    const std::unique_ptr<web::TChmFile> file = HelpFile();
    ASSERT_NE(file, nullptr) << ORRELIN_HELP_FILE;
    const std::string reference = Page(*file, std::string("/") + kMacroReferencePage);
    const std::string language = Page(*file, std::string("/") + kMacroLanguagePage);
    ASSERT_FALSE(reference.empty());
    ASSERT_FALSE(language.empty());

    T_MacroVocabulary vocabulary;
    RegisterMacroVocabulary(vocabulary);
    ASSERT_GT(vocabulary.Prototypes().size(), 100u);
    // Each row gives the parameters and the result as the interpreter checks them, and one
    // sentence of what the routine does.
    auto expectRoutine = [](const std::string& page, const std::string& prototype, const std::string& help) {
        const R_PrototypeParts parts = SplitPrototype(prototype);
        ASSERT_FALSE(parts.Name.empty()) << prototype;
        const size_t row = page.find("<a id=\"" + parts.Name + "\">");
        ASSERT_NE(row, std::string::npos) << prototype;
        const std::string line = page.substr(row, page.find("</tr>", row) - row);
        for (const auto& [name, type] : parts.Parameters) {
            EXPECT_NE(line.find(name + ": <code>" + type + "</code>"), std::string::npos) << prototype;
        }
        if (parts.Function) {
            EXPECT_NE(line.find("<code>" + parts.Result + "</code>"), std::string::npos) << prototype;
        }
        EXPECT_FALSE(help.empty()) << prototype;
        EXPECT_NE(line.find(">" + HtmlText(help) + "</td>"), std::string::npos) << prototype;
    };
    for (const std::string& prototype : vocabulary.Prototypes()) {
        const T_MacroVocabulary::R_Routine* routine = vocabulary.Routine(T_MacroVocabulary::NameOfPrototype(prototype));
        ASSERT_NE(routine, nullptr) << prototype;
        expectRoutine(reference, prototype, routine->Help);
    }
    for (const T_MacroVocabulary::R_Symbol& symbol : vocabulary.Symbols()) {
        const size_t row = reference.find("<a id=\"" + symbol.Name + "\"></a><code>" + symbol.Name + "</code>");
        ASSERT_NE(row, std::string::npos) << symbol.Name;
        EXPECT_FALSE(symbol.Help.empty()) << symbol.Name;
        EXPECT_NE(reference.substr(row, reference.find("</tr>", row) - row).find("<td>" + HtmlText(symbol.Help) + "</td>"),
                  std::string::npos)
            << symbol.Name;
    }
    for (const R_PPABuiltIn& builtIn : PPABuiltIns())
        expectRoutine(language, builtIn.Prototype, builtIn.Meaning);
    for (const auto& constructs : {PPAStatements(), PPAOperators()})
        for (const R_PPAConstruct& c : constructs)
            EXPECT_NE(language.find("<code>" + HtmlText(c.Syntax) + "</code>"), std::string::npos) << c.Syntax;

    // Where macro files go, which extensions they need and how the menu lists them.
    const std::string folder = Page(*file, std::string("/") + kMacroFolderPage);
    for (const char* told : {"<code>macro</code>", "<code>.PPA</code>", "<code>.QPA</code>", "ツール → マクロ", "$XDG_CONFIG_HOME"})
        EXPECT_NE(folder.find(told), std::string::npos) << told;
}

// Every example of the date and time formats the reference shows is what the formatting writes
// for the date the page names.
TEST(MacroReference, EveryDateFormatExampleWritesWhatItShows)
{
    const vcl::TFormatSettings settings;
    const vcl::TDateTime when = vcl::EncodeDate(2008, 1, 31) + vcl::EncodeTime(13, 5, 9, 7);
    ASSERT_FALSE(MacroDateFormats().empty());
    for (const R_DateFormatToken& token : MacroDateFormats())
        EXPECT_EQ(win::SjisToUtf8(vcl::FormatDateTime(win::Utf8ToSjis(token.Example), when, settings)), token.Output)
            << token.Letters << ": " << token.Example;
}

// The menu page is the program's own menu bar: its menus in order, each with every command and
// submenu it holds, in order, and the help file holds that page.
TEST(MenuHelp, ListsTheMenuBarAsTheProgramBuildsIt)
{
    const std::string html = MenuHelpHtml();
    // The caption as the menu shows it, written into the page.
    auto shown = [](std::string caption) {
        std::string text;
        for (size_t i = 0; i < caption.size(); ++i)
            if (caption[i] != '&')
                text += caption[i];
        return HtmlText(text);
    };
    std::map<std::string, std::string> captions;
    for (const R_ActionDef& def : MainActionTable())
        captions[def.Name] = def.Caption;
    std::map<std::string, std::vector<std::string>> children;
    for (const R_MenuEntry& entry : MainMenuLayout())
        if (std::string_view(entry.Item) != "-" && !(IsActionName(entry.Item) && HiddenInMenu(entry.Item)))
            children[entry.Menu].push_back(entry.Item);
    // What the bar shows, menu by menu, each submenu followed by its entries: found in this order.
    std::vector<std::string> expected;
    std::function<void(const std::string&)> addEntries = [&](const std::string& menu) {
        for (const std::string& item : children[menu]) {
            expected.push_back(">" + (IsActionName(item) ? shown(captions.at(item)) : shown(item) + " ▸") + "</td>");
            if (!IsActionName(item))
                addEntries(item);
        }
    };
    for (const std::string& title : children[""]) {
        expected.push_back("<h2>" + shown(title) + "</h2>");
        addEntries(title);
    }
    ASSERT_GT(expected.size(), 150u);
    size_t at = 0;
    for (const std::string& text : expected) {
        const size_t found = html.find(text, at);
        ASSERT_NE(found, std::string::npos) << text << " after offset " << at;
        at = found + text.size();
    }
    if (!web::TChmLibrary::Load())
        GTEST_SKIP() << "the CHM library is not installed";
    const std::unique_ptr<web::TChmFile> file = HelpFile();
    ASSERT_NE(file, nullptr) << ORRELIN_HELP_FILE;
    EXPECT_EQ(Page(*file, std::string("/") + kMenuHelpPage), html);
}

// A prototype in its parts, as the reference shows it.
TEST(MacroReference, SplitsAPrototypeIntoNameParametersAndResult)
{
    struct Case {
        const char* prototype;
        bool function;
        const char* name;
        std::vector<std::pair<std::string, std::string>> parameters;
        const char* result;
    };
    const Case cases[] = {
        {"function Copy(S:String;Start,Length:Integer):String;Index $1001;", true, "Copy",
         {{"S", "String"}, {"Start", "Integer"}, {"Length", "Integer"}}, "String"},
        {"procedure Pause;Index $0003;", false, "Pause", {}, ""},
        {"function Pos(Substr:String;S:String): Integer;Index $2005;", true, "Pos", {{"Substr", "String"}, {"S", "String"}}, "Integer"},
        {"function GetNodeTitle(Index: Integer): String;", true, "GetNodeTitle", {{"Index", "Integer"}}, "String"},
        {"procedure StatusMsg(Text: String);", false, "StatusMsg", {{"Text", "String"}}, ""},
        {"var x: Integer;", false, "", {}, ""},
    };
    for (const Case& c : cases) {
        const R_PrototypeParts parts = SplitPrototype(c.prototype);
        EXPECT_EQ(parts.Function, c.function) << c.prototype;
        EXPECT_EQ(parts.Name, c.name) << c.prototype;
        EXPECT_EQ(parts.Parameters, c.parameters) << c.prototype;
        EXPECT_EQ(parts.Result, c.result) << c.prototype;
    }
}

} // namespace
