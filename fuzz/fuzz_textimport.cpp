// Texts of any bytes imported as nodes: every code either decodes or raises the documented
// exception, building the tree never fails, whatever headings, marks and lines come, and the
// tree built is written back as lines again.
#include "platform/win/Exception.h"
#include "storage/Export.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    orrelin::R_Export options;
    options.OpenFileCode = data[0] % 8;  // 7 is no code
    options.NestMark = data[1] % 4 == 0 ? std::string() : std::string(1, static_cast<char>(data[1] % 4 == 1 ? '.' : data[1]));
    options.NodeMark = data[2] % 3 == 0 ? std::string() : data[2] % 3 == 1 ? std::string("//") : std::string(1, '#');
    options.TitleRet = (data[2] & 0x80) != 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 3), size - 3);
    std::string text;
    try {
        text = orrelin::DecodeImportText(bytes, options.OpenFileCode);
    } catch (const vcl::Exception&) {
        if (options.OpenFileCode <= 6)
            std::abort();
        return 0;
    }
    orrelin::T_NewNodeDefaults defaults;
    vcl::TTreeNodes tree;
    tree.SetNodeFactory(orrelin::T_TreeNode::Factory(defaults));
    orrelin::T_Export in;
    in.Options = options;
    // A file of one bare heading mark gives no node; the page tells the user so.
    if (!in.ImportLines(orrelin::SplitTextLines(text), tree))
        std::abort();
    if (tree.Count() == 0)
        return 0;
    orrelin::T_Export out;
    out.Options = options;
    std::vector<std::string> lines;
    if (!out.ExportLines(static_cast<orrelin::T_TreeNode*>(tree.GetFirstNode()), lines))
        std::abort();
    return 0;
}
