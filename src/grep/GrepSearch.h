#pragma once
// One grep run without any window: the folder walk, the reading of every matching notebook and
// the search of each node's name and text for the terms, collecting the hits in a stable order
// (files in walk order, nodes in file order, hits by position), whatever number of threads reads
// the files. Files that cannot be read are counted and listed with the reason. The run can be
// cancelled from any thread at any moment; the hits found so far stay.

#include "grep/FolderWalk.h"
#include "grep/GrepFind.h"
#include "grep/GrepTypes.h"
#include "grep/QonReader.h"
#include "storage/IniFile.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orrelin::grep {

// A notebook with hits, shared by all of them.
struct T_HitFile {
    std::string FileName;       // full path of the notebook
    std::string ShortFileName;  // the file name without its folder
};

// A node with hits, shared by all of them.
struct T_HitNode {
    std::shared_ptr<const T_HitFile> File;
    std::string Path;  // the names of the node's ancestors, each after "\"
    std::string Title;
    std::string Text;
};

// One hit. A run finds many hits in one node and many nodes in one file, so each hit refers to
// its node's record instead of holding copies of the names and the text.
struct T_FindItem {
    std::shared_ptr<const T_HitNode> Node;
    std::string FoundText;  // the matched text, or "<ノード名>" for a hit in the node name
    int64_t SelStart = 0;   // 0-based byte position in the node text (in the name for a name hit)
    int64_t SelLength = 0;  // bytes; 0 for a name hit
    bool NameHit = false;
    int64_t Position() const { return SelStart; }

    const std::string& FileName() const { return Node->File->FileName; }
    const std::string& ShortFileName() const { return Node->File->ShortFileName; }
    const std::string& NodePath() const { return Node->Path; }
    const std::string& NodeTitle() const { return Node->Title; }
    const std::string& NodeText() const { return Node->Text; }
};

// The text shown for a hit in the node name.
const std::string& NodeNameHitText();

// What a result list that shows `count` lines per hit shows of it: for one line the found text;
// for more, the line of the node text that holds the hit, from a few characters before the hit
// on, and the lines after it, up to `count` lines joined by LF (tabs as blanks). A name hit
// shows its found text alone.
std::string HitLines(const T_FindItem& hit, int count);

// A file or folder that was not searched, and why.
struct T_SkippedFile {
    std::string FileName;
    std::string Message;
};

struct T_GrepRequest {
    R_FindData Find;
    R_FileData File;
    R_Fuzzy Fuzzy;
};

class T_GrepSearch {
public:
    // `threads`: how many threads read files; 0 for the number the machine offers (at most 8),
    // 1 to read every file on the calling thread.
    explicit T_GrepSearch(T_GrepRequest request, int threads = 0);
    ~T_GrepSearch();
    T_GrepSearch(const T_GrepSearch&) = delete;
    T_GrepSearch& operator=(const T_GrepSearch&) = delete;

    // Called on the thread that runs Run, in the order of the hits, as they are confirmed.
    std::function<void(const T_FindItem& hit)> OnHit;
    // Called from a reading thread before each file.
    std::function<void(const std::string& fileName)> OnFile;
    // Asks for a password; called from a reading thread, one question at a time, and never again
    // in this run once the user chose to skip all passwords.
    TPasswordEvent OnPassword;

    // Sets up the terms. A malformed regular expression raises ERegExpParser with the engine's
    // message here, before anything is read; Run must then not be called.
    void Prepare();
    // The whole run; false when it was cancelled.
    bool Run();
    // Ends the run as soon as possible; callable from any thread.
    void Cancel() { cancel_.store(true); }
    bool Cancelled() const { return cancel_.load(); }

    const std::vector<T_FindItem>& Hits() const { return hits_; }
    const std::vector<T_SkippedFile>& Skipped() const { return skipped_; }
    int FilesRead() const { return filesRead_; }
    // The file data as the run left it: SkipPassword set when the user chose to skip all.
    const R_FileData& FileData() const { return request_.File; }

private:
    struct TSlot;
    struct TWorker;
    void SearchOne(TWorker& worker, TSlot& slot);
    void Finish(TSlot& slot);

    T_GrepRequest request_;
    int threads_;
    std::atomic<bool> cancel_{false};
    std::atomic<bool> skipAllPasswords_{false};
    std::unique_ptr<T_GrepTerms> prepared_;
    std::vector<T_FindItem> hits_;
    std::vector<T_SkippedFile> skipped_;
    int filesRead_ = 0;
};

} // namespace orrelin::grep
