// Any bytes read as an older XML notebook must give one of the reader's results or raise the
// system's exception, never crash, hang or allocate without bound; the tree read is then walked.
//
// The first byte chooses: bit 0 puts the declaration line in front of the rest (so the fuzzer
// spends its time on the document), bit 1 answers the first password request with "pw" (the
// enciphered paths open for a document whose verifier fits), otherwise the request is cancelled.

#include "myVCL/XMLTools.h"
#include "storage/FilesXml.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

using namespace orrelin;

void Walk(const vcl::TTreeNodes& nodes)
{
    size_t bytes = 0;
    for (vcl::TTreeNode* n = nodes.GetFirstNode(); n; n = n->GetNext()) {
        const auto* node = static_cast<const T_TreeNode*>(n);
        bytes += node->Text().size() + node->Body.Size() + static_cast<size_t>(node->ImageIndex() & 1)
               + static_cast<size_t>(node->Mark);
    }
    if (bytes == SIZE_MAX)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t mode = data[0];
    std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (mode & 1)
        text = WithXmlHeader(text);

    T_NewNodeDefaults defaults;
    vcl::TTreeNodes nodes;
    nodes.SetNodeFactory(T_TreeNode::Factory(defaults));
    auto* root = static_cast<T_TreeNode*>(nodes.AddChild(nullptr, "root"));
    T_NoteFile file;
    if (mode & 2) {
        file.OnPassword = [asked = false](T_NoteFile&, const std::string&, std::string& password) mutable {
            password = asked ? std::string() : std::string("pw");
            asked = true;
        };
    }
    try {
        const int result = LoadXmlBytes(file, text, *root);
        if (result != kLoadOk && result != kLoadNotNotebook && result != kLoadCancelled)
            __builtin_trap();
        if (result == kLoadNotNotebook && nodes.Count() != 1)
            __builtin_trap();
    } catch (const vcl::Exception&) {
    }
    Walk(nodes);
    return 0;
}
