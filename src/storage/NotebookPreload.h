#pragma once
// The notebook the program was started with, read on a thread of its own while the main window
// is still being built. Reading a large notebook takes a while, and building the window takes a
// while; done side by side, the notebook's nodes are in memory by the time its page exists, and
// the page takes them over instead of reading the file.

#include "myVCL/Types.h"
#include "platform/vcl/TreeNodes.h"
#include "platform/win/Files.h"
#include "storage/Files.h"
#include "storage/NodeBody.h"
#include "storage/TreeNode.h"

#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace orrelin {

// A finished read, as a page's own load would have left it.
class T_PreloadedNotebook {
public:
    T_PreloadedNotebook();
    T_PreloadedNotebook(const T_PreloadedNotebook&) = delete;
    T_PreloadedNotebook& operator=(const T_PreloadedNotebook&) = delete;

    T_NoteFile File;                              // the header, and what the load found
    int Result = kLoadOk;                         // what LoadFromFile returned, when it returned
    std::exception_ptr Error;                     // what it raised instead
    int NodesRead = 0;
    std::optional<win::FileStatus> LoadedStatus;  // the file before it was read

    // The root and everything below it. The nodes do not depend on the tree's defaults for new
    // nodes: the reader sets every field those give.
    vcl::TTreeNodes& Nodes() { return nodes_; }

    // Where the bodies left in the file report once their reader thread is through (see
    // T_NoteFile::OnBodiesRead): to `handler`, and at once when the report came first.
    void OnBodiesRead(T_BodyStore::FinishedHandler handler);

private:
    // Holds a report until there is somebody to take it; shared with the body store's thread.
    class Relay {
    public:
        void Report(const std::string& problem);
        void Connect(T_BodyStore::FinishedHandler handler);

    private:
        std::mutex mutex_;
        T_BodyStore::FinishedHandler handler_;
        std::optional<std::string> report_;
    };

    friend class T_NotebookPreload;
    T_NewNodeDefaults defaults_;  // outlives the node factory that refers to it
    vcl::TTreeNodes nodes_;
    std::shared_ptr<Relay> relay_ = std::make_shared<Relay>();
};

class T_NotebookPreload {
public:
    // Starts reading the notebook `fileName` (a full name) with `options`, into a root titled
    // `rootTitle`, as a new page's load reads it.
    T_NotebookPreload(std::string fileName, const TSysOptions& options, std::string rootTitle);
    ~T_NotebookPreload();  // waits for the read
    T_NotebookPreload(const T_NotebookPreload&) = delete;
    T_NotebookPreload& operator=(const T_NotebookPreload&) = delete;

    const std::string& FileName() const { return fileName_; }

    // Waits for the read, then hands it over once: when it is of the file `fileName`, read with
    // `options` into a root titled `rootTitle`, needed no password (a page asks for it) and the
    // file is still as it was read. Otherwise nullptr, and the caller reads the file itself; a
    // take for another file, other options or another title leaves the read for a later take.
    std::unique_ptr<T_PreloadedNotebook> Take(const std::string& fileName, const TSysOptions& options,
                                              const std::string& rootTitle);

private:
    void Read();

    const std::string fileName_;
    const TSysOptions options_;
    const std::string rootTitle_;
    std::unique_ptr<T_PreloadedNotebook> loaded_ = std::make_unique<T_PreloadedNotebook>();
    std::jthread thread_;
};

} // namespace orrelin
