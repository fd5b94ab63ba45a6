// Writes the large synthetic notebook (10,000 nodes, about 50 MB, with attachments) to the file
// named by its argument, for the start-up benchmark that opens it in the real program. The root
// gets a rich-text body of its own, so that the first node shown has text to paint.
// With --html it writes instead a notebook of one HTML node (about 10 KB of text), which the
// program shows in its browser pane at start: what the first page costs. With --siblings the
// 10,000 nodes are all children of the root, for the node list of their siblings.
//
//   make_big_notebook [--html | --siblings] OUT.qon

#include "NotebookGenerator.h"

#include "storage/Files.h"
#include "storage/TreeNode.h"

#include <cstdio>
#include <exception>
#include <string>

int main(int argc, char* argv[])
{
    using namespace orrelin;
    const std::string option = argc == 3 ? argv[1] : "";
    const bool html = option == "--html";
    const bool siblings = option == "--siblings";
    if (argc != 2 && !html && !siblings) {
        std::fprintf(stderr, "usage: %s [--html | --siblings] OUT.qon\n", argv[0]);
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
            root->Body = bench::BareParagraphs(bench::JapaneseText(11, 10000));
        } else {
            root->DocType = T_TreeNode::kDocRtf;
            root->Body = bench::RichTextBody(7, 4000);
            bench::NotebookShape shape = bench::kLargeNotebook;
            if (siblings)
                shape.maxDepth = 0;
            bench::GenerateNotebook(root, shape, work.Path());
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
