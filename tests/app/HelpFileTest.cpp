// The help file the build makes beside the program: the help window finds its contents, its
// index and every page they name, and the macro reference lists everything a script can use.
#include "app/macro/Macro.h"
#include "app/macro/MacroReference.h"
#include "macro/PPALanguage.h"
#include "platform/browser/ChmFile.h"

#include <gtest/gtest.h>

#include <string>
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
        html += c == '<' ? "&lt;" : c == '>' ? "&gt;" : c == '&' ? "&amp;" : std::string(1, c);
    return html;
}

TEST(ProgramHelpFile, ListsItsPagesAndHoldsEachOne)
{
    if (!web::TChmLibrary::Load())
        GTEST_SKIP() << "the CHM library is not installed";
    const std::unique_ptr<web::TChmFile> file = HelpFile();
    ASSERT_NE(file, nullptr) << ORRELIN_HELP_FILE;
    const std::vector<std::string> titles = {"OrrelinⅢ ヘルプ", "ウィンドウ", "メニュー", "キー", "ファイル形式と制限",
                                             "マクロ リファレンス", "マクロ言語"};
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
    auto expectRoutine = [](const std::string& page, const std::string& prototype) {
        const R_PrototypeParts parts = SplitPrototype(prototype);
        ASSERT_FALSE(parts.Name.empty()) << prototype;
        const size_t row = page.find("<a id=\"" + parts.Name + "\">");
        ASSERT_NE(row, std::string::npos) << prototype;
        const std::string line = page.substr(row, page.find("</tr>", row) - row);
        for (const auto& [name, type] : parts.Parameters)
            EXPECT_NE(line.find(name + ": <code>" + type + "</code>"), std::string::npos) << prototype;
        if (parts.Function)
            EXPECT_NE(line.find("<code>" + parts.Result + "</code>"), std::string::npos) << prototype;
    };
    for (const std::string& prototype : vocabulary.Prototypes())
        expectRoutine(reference, prototype);
    for (const T_MacroVocabulary::R_Symbol& symbol : vocabulary.Symbols())
        EXPECT_NE(reference.find("<code>" + symbol.Name + "</code>"), std::string::npos) << symbol.Name;
    for (const char* prototype : PPABuiltInPrototypes())
        expectRoutine(language, prototype);
    for (const auto& constructs : {PPAStatements(), PPAOperators()})
        for (const R_PPAConstruct& c : constructs)
            EXPECT_NE(language.find("<code>" + HtmlText(c.Syntax) + "</code>"), std::string::npos) << c.Syntax;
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
