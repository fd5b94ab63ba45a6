#include "storage/NotebookPreload.h"

#include <system_error>
#include <utility>

namespace orrelin {

T_PreloadedNotebook::T_PreloadedNotebook() = default;

void T_PreloadedNotebook::OnBodiesRead(T_BodyStore::FinishedHandler handler)
{
    relay_->Connect(std::move(handler));
}

void T_PreloadedNotebook::Relay::Report(const std::string& problem)
{
    const std::lock_guard lock(mutex_);
    if (handler_)
        handler_(problem);
    else
        report_ = problem;
}

void T_PreloadedNotebook::Relay::Connect(T_BodyStore::FinishedHandler handler)
{
    const std::lock_guard lock(mutex_);
    handler_ = std::move(handler);
    if (report_ && handler_) {
        handler_(*report_);
        report_.reset();
    }
}

T_NotebookPreload::T_NotebookPreload(std::string fileName, const TSysOptions& options, std::string rootTitle)
    : fileName_(std::move(fileName)), options_(options), rootTitle_(std::move(rootTitle))
{
    try {
        thread_ = std::jthread([this] { Read(); });
    } catch (const std::system_error&) {
        // No thread to spare: the page reads the file itself, as it would without this.
        loaded_.reset();
    }
}

T_NotebookPreload::~T_NotebookPreload() = default;

void T_NotebookPreload::Read()
{
    T_PreloadedNotebook& notebook = *loaded_;
    notebook.LoadedStatus = win::GetFileStatus(fileName_);
    if (!notebook.LoadedStatus)
        return;  // no regular file: the page tells the user what it is
    T_NoteFile& file = notebook.File;
    file.OnNodeRead = [&notebook](T_TreeNode&) { ++notebook.NodesRead; };
    file.OnBodiesRead = [relay = notebook.relay_](const std::string& problem) { relay->Report(problem); };
    file.HoldAttachmentArea = true;
    // The root is made as a new page makes it: a rich-text node, expanded.
    notebook.defaults_.DefaultDocType = T_TreeNode::kDocRtf;
    notebook.nodes_.SetNodeFactory(T_TreeNode::Factory(notebook.defaults_));
    vcl::TTreeNode* root = notebook.nodes_.AddChild(nullptr, rootTitle_);
    root->SetExpanded(true);
    try {
        notebook.Result = file.LoadFromFile(fileName_, static_cast<T_TreeNode*>(root), options_, false);
    } catch (...) {
        notebook.Error = std::current_exception();
    }
}

std::unique_ptr<T_PreloadedNotebook> T_NotebookPreload::Take(const std::string& fileName, const TSysOptions& options,
                                                             const std::string& rootTitle)
{
    if (thread_.joinable())
        thread_.join();
    if (!loaded_ || fileName != fileName_ || options.ToBits() != options_.ToBits() || rootTitle != rootTitle_)
        return nullptr;
    std::unique_ptr<T_PreloadedNotebook> loaded = std::move(loaded_);
    // An enciphered notebook stops at its password, which only the page can ask for.
    if (!loaded->LoadedStatus || loaded->Result == kLoadCancelled)
        return nullptr;
    const std::optional<win::FileStatus> status = win::GetFileStatus(fileName);
    if (!status || !win::SameFileState(*status, *loaded->LoadedStatus))
        return nullptr;
    return loaded;
}

} // namespace orrelin
