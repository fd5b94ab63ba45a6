// Any bytes, read as a string and as a file in each of the four encodings, must either give a
// document or raise the system's exception; the document is then walked the way readers do.

#include "myVCL/XMLTools.h"
#include "myVCL/skParser.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace orrelin;

void Walk(TDomDocument& document)
{
    std::vector<TDomNode*> stack{&document};
    while (!stack.empty()) {
        TDomNode* node = stack.back();
        stack.pop_back();
        (void)GetAttributeLines(*node);
        (void)GetNodeText(*node);
        (void)FindChildElement(*node, "#text");
        if (const TDomNodeList* children = node->GetChildNodes())
            for (int i = 0; i < children->GetLength(); ++i)
                stack.push_back(children->Item(i));
    }
    (void)document.GetXml(2);
    TDomNodeList elements;
    document.GetElementsByTagName(u"*", elements);
    auto copy = document.CloneNode(true);
    if (TDomElement* root = copy->GetDocumentElement())
        root->Free();
    // Makes the children of every attribute; the count must not change by it.
    const size_t count = document.AllNodesCount();
    if (document.AllNodes().size() != count)
        __builtin_trap();
}

void Parse(TXMLParser& parser, std::string text)
{
    try {
        parser.LoadFromString(std::move(text));
        auto document = parser.CreateDocument();
        (void)parser.Tokens();
        Walk(*document);
    } catch (const vcl::Exception&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    TXMLParser parser;
    Parse(parser, std::string(bytes));
    for (uint8_t encoding = encShiftJIS; encoding <= encUTF16BE; ++encoding) {
        TStringListWS lines;
        lines.Encoding = encoding;
        lines.LoadFromBytes(bytes);
        Parse(parser, lines.Text());
    }
    try {
        parser.LoadFromBytes(bytes);
        (void)parser.CreateDocument();
    } catch (const vcl::Exception&) {
    }
    return 0;
}
