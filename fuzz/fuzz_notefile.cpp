// Any bytes read as a notebook, without a password handler, with one that gives "pw" once (the
// password of the enciphered seed), with the root-only reader and as the check of a work file
// reads it (an enciphered one without its password), must give a result code or raise the
// system's exception. A notebook that did read must write and read back with as many nodes.
// The attachment-area walk runs over the same bytes, and the check of the attachments read
// against it.

#include "storage/AscCrypt.h"
#include "storage/Files.h"
#include "storage/FilesDetail.h"

#include "platform/vcl/SysUtils.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace orrelin;

struct Tree {
    T_NewNodeDefaults defaults;
    vcl::TTreeNodes nodes;
    T_TreeNode* root;
    Tree()
    {
        nodes.SetNodeFactory(T_TreeNode::Factory(defaults));
        root = static_cast<T_TreeNode*>(nodes.AddChild(nullptr, "root"));
    }
};

const TSysOptions kOptions{TSysOption::eSYS_KEEPNODE, TSysOption::eSYS_SAVELINEMARK, TSysOption::eSYS_SAVE_MARK,
                           TSysOption::eSYS_SAVENODEREADONLY};

void GivePasswordOnce(T_NoteFile& file)
{
    auto calls = std::make_shared<int>(0);
    file.OnPassword = [calls](T_NoteFile&, const std::string&, std::string& password) {
        password = (*calls)++ == 0 ? "pw" : "";
    };
}

void WriteAndReadBack(T_NoteFile& file, Tree& tree)
{
    // Attachments would need the notebook they came from; the tree section is what is checked.
    for (vcl::TTreeNode* n = tree.root; n; n = n->GetNext())
        static_cast<T_TreeNode*>(n)->Attachments.clear();
    std::string saved;
    try {
        saved = file.WriteToBytes(kOptions, "", "", tree.root);
    } catch (const vcl::Exception&) {
        return;  // a record the format cannot hold is refused, as it must be
    }
    Tree again;
    T_NoteFile reader;
    GivePasswordOnce(reader);
    if (reader.LoadFromBytes(saved, again.root, kOptions, false) != kLoadOk ||
        again.nodes.Count() != tree.nodes.Count())
        __builtin_trap();
}

void Read(std::string_view bytes, int variant)
{
    Tree tree;
    T_NoteFile file;
    if (variant == 1)
        GivePasswordOnce(file);
    if (variant == 2)
        file.OnPassword = [](T_NoteFile&, const std::string&, std::string& password) {
            password = password.empty() ? "wrong" : "";
        };
    file.KeepCipherText = variant == 3;
    try {
        const int result = file.LoadFromBytes(bytes, tree.root, kOptions, variant == 2);
        if (result == kLoadOk && variant == 1)
            WriteAndReadBack(file, tree);
        // The check a page makes at open, of the attachments read against the area's one walk.
        if (result == kLoadOk && (variant == 0 || variant == 3))
            (void)files::AttachmentDamage(files::AttachmentIndex(files::ByteSource::Of(bytes)), tree.root);
    } catch (const vcl::Exception&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (int variant = 0; variant < 4; ++variant)
        Read(bytes, variant);
    (void)T_NoteFile::SkipToAttachmentArea(bytes);
    const std::vector<std::string> lines = files::AttachmentLines(1);
    (void)files::FindRecordIn(files::ByteSource::Of(bytes), &lines);
    return 0;
}
