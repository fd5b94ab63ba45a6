// Makes the program's own help file at build time: the pages of this folder, the menu page (made
// from the program's menu layout) and the macro reference (made from what the macro interpreter
// and the program declare), their contents and index, in the compiled help format the help
// window reads.
//     orrelin_make_help OUTPUT.chm PAGES_FOLDER
#include "app/MenuHelp.h"
#include "app/macro/MacroReference.h"
#include "platform/browser/ChmWriter.h"

#include <exception>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// The pages in the order of the contents, with their titles; index.html is the start page. All
// but the menu page are files of the pages folder.
const std::vector<std::pair<std::string, std::string>> kPages = {
    {"index.html", "OrrelinⅢ ヘルプ"},
    {"windows.html", "ウィンドウ"},
    {orrelin::kMenuHelpPage, "メニュー"},
    {"keys.html", "キー"},
    {"limits.html", "ファイル形式と制限"},
};

std::string Slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return in ? bytes.str() : std::string();
}

std::string Entry(const std::string& name, const std::string& page)
{
    return "<li><object type=\"text/sitemap\"><param name=\"Name\" value=\"" + name + "\"><param name=\"Local\" value=\"" +
           page + "\"></object>\n";
}

std::string MenuPage()
{
    try {
        return orrelin::MenuHelpHtml();
    } catch (const std::exception& e) {
        std::cerr << "orrelin_make_help: " << e.what() << "\n";
        return {};
    }
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 3) {
        std::cerr << "usage: orrelin_make_help OUTPUT.chm PAGES_FOLDER\n";
        return 2;
    }
    const std::string folder = std::string(argv[2]) + "/";
    web::TChmWriter writer;
    std::string contents = "<html><body><ul>\n";
    std::string index = "<html><body><ul>\n";
    for (const auto& [page, title] : kPages) {
        const std::string html = page == orrelin::kMenuHelpPage ? MenuPage() : Slurp(folder + page);
        if (html.empty()) {
            std::cerr << "orrelin_make_help: cannot read " << folder << page << "\n";
            return 1;
        }
        writer.Add("/" + page, html);
        contents += Entry(title, page);
        index += Entry(title, page);
    }
    // The macro reference: its pages, and each routine in the index, so that a look-up of a
    // routine's name from the macro editor finds it.
    const std::pair<std::string, std::string> macroPages[] = {
        {orrelin::kMacroReferencePage, orrelin::MacroReferenceHtml()},
        {orrelin::kMacroLanguagePage, orrelin::MacroLanguageHtml()},
        {orrelin::kMacroFolderPage, orrelin::MacroFolderHtml()},
    };
    const std::pair<std::string, std::string> macroTitles[] = {
        {orrelin::kMacroReferencePage, "マクロ リファレンス"},
        {orrelin::kMacroLanguagePage, "マクロ言語"},
        {orrelin::kMacroFolderPage, "マクロの置き場所"},
    };
    for (size_t i = 0; i < std::size(macroPages); ++i) {
        writer.Add("/" + macroPages[i].first, macroPages[i].second);
        contents += Entry(macroTitles[i].second, macroTitles[i].first);
        index += Entry(macroTitles[i].second, macroTitles[i].first);
    }
    for (const std::string& name : orrelin::MacroReferenceNames())
        index += Entry(name, std::string(orrelin::kMacroReferencePage) + "#" + name);
    for (const std::string& name : orrelin::MacroLanguageNames())
        index += Entry(name, std::string(orrelin::kMacroLanguagePage) + "#" + name);
    contents += "</ul></body></html>\n";
    index += "</ul></body></html>\n";
    writer.Add("/contents.hhc", contents).Add("/index.hhk", index).System("contents.hhc", "index.hhk", "index.html");
    if (!writer.Save(argv[1])) {
        std::cerr << "orrelin_make_help: cannot write " << argv[1] << "\n";
        return 1;
    }
    return 0;
}
