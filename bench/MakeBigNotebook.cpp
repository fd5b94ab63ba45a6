// Writes the large synthetic notebook (10,000 nodes, about 50 MB, with attachments) to the file
// named by its argument, for the start-up benchmark that opens it in the real program. The root
// gets a rich-text body of its own, so that the first node shown has text to paint.
// With --html it writes instead a notebook of one HTML node (about 10 KB of text), which the
// program shows in its browser pane at start: what the first page costs.
//
//   make_big_notebook [--html] OUT.qon

#include "NotebookGenerator.h"

#include "storage/Files.h"
#include "storage/Wiki.h"
#include "storage/TreeNode.h"

#include <cstdio>
#include <exception>
#include <string>

namespace {

// A page of paragraphs of Japanese text, as an HTML node holds it (code page 932).
std::string HtmlBody(size_t bytes)
{
    const std::string text = orrelin::bench::JapaneseText(11, bytes);
    std::string html = "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=shift_jis\"></head><body>\r\n";
    for (size_t line = 0; line < text.size();) {
        size_t end = text.find('\n', line);
        if (end == std::string::npos)
            end = text.size();
        html += "<p>" + orrelin::HtmlEscape(std::string_view(text).substr(line, end - line)) + "</p>\r\n";
        line = end + 1;
    }
    return html + "</body></html>";
}

} // namespace

int main(int argc, char* argv[])
{
    using namespace orrelin;
    const bool html = argc == 3 && std::string(argv[1]) == "--html";
    if (argc != 2 && !html) {
        std::fprintf(stderr, "usage: %s [--html] OUT.qon\n", argv[0]);
        return 2;
    }
    try {
        T_NewNodeDefaults defaults;
        vcl::TTreeNodes nodes;
        nodes.SetNodeFactory(T_TreeNode::Factory(defaults));
        auto* root = static_cast<T_TreeNode*>(nodes.AddChild(nullptr, "root"));
        const T_WorkFolder work;
        if (html) {
            root->DocType = T_TreeNode::kDocTxt;
            root->Ext = "html";
            root->Body = HtmlBody(10000);
        } else {
            root->DocType = T_TreeNode::kDocRtf;
            root->Body = bench::RichTextBody(7, 4000);
            bench::GenerateNotebook(root, bench::kLargeNotebook, work.Path());
        }
        const TSysOptions options{TSysOption::eSYS_SAVE_MARK, TSysOption::eSYS_SAVELINEMARK, TSysOption::eSYS_KEEPNODE};
        T_NoteFile file;
        file.WriteToFile(argv[argc - 1], options, work.Path(), "", root);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_big_notebook: %s\n", e.what());
        return 1;
    }
    return 0;
}
