#pragma once
// The notebook file (".qon"): a 9-byte magic, then records of a little-endian 32-bit length word
// followed by that many bytes: the header text, a header and a body record per node in pre-order,
// and, when any node has attachments, a zero word and a header and a data record per attachment.
//
// A T_NoteFile lives for one load or one save. The notebook page copies its settings into it
// before a save and out of it after a load. Reading and writing work on the headless node
// container (vcl::TTreeNodes with T_TreeNode::Factory installed), never on a widget.
//
// Readers of the tree section and of the attachment walk take only the low 24 bits of a length
// word, so no record may reach 16 MiB; the writer refuses such a record before it writes anything.

#include "myVCL/Types.h"
#include "platform/win/PrivateFolders.h"
#include "storage/Export.h"
#include "storage/LoadedArea.h"
#include "storage/TreeNode.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vcl {
class TStringList;
}

namespace win {
class ReadOnlyFile;
}

namespace orrelin {

inline constexpr std::string_view kNoteFileMagic{"Orrelin3\0", 9};
inline constexpr int32_t kNoteFileVersion = 787;  // "313" in the header
// The largest record the readers can take back: they mask length words to 24 bits.
inline constexpr uint32_t kMaxRecordSize = 0xFFFFFF;
// Attachment numbers are looked up by their low 12 bits.
inline constexpr int kMaxAttachments = 0xFFF;

// An attachment's bytes are one record of the notebook file, so kMaxRecordSize bounds them too.
// Raises vcl::Exception naming `fileName` and the limit in words when `size` is more. Every way
// of adding an attachment asks this before it takes the bytes in, so that no attachment that
// could not be saved ever joins a notebook.
void CheckAttachmentSize(std::string_view fileName, uint64_t size);

// Results of LoadFromFile.
enum : int { kLoadOk = 0, kLoadNotNotebook = -1, kLoadCancelled = -2 };

class T_NoteFile;

// Asked while reading an enciphered notebook: `password` holds the empty text on the first call and
// the rejected password on later calls; the handler sets it to the typed password, or to the empty
// text to give up.
using TPasswordEvent = std::function<void(T_NoteFile& sender, const std::string& hint, std::string& password)>;
// Told of every node the reader fills, the node it reads into first, once the node's fields and
// body are in place (the tree view brings its icon filter counts up to date from here).
using TNodeReadEvent = std::function<void(T_TreeNode& node)>;

class T_NoteFile {
public:
    T_NoteFile();

    int32_t AttachCount = 0;     // attachments counted by the last load or save
    std::string DefaultExt;      // "defaultext"
    int32_t DefaultIcon = 0;     // "DefaultIcon"; the reader gives 2 when it is missing
    int32_t DrawIconNum = -1;    // "DrawIconNum": icon number of the tree's icon filter, -1 off
    int32_t Version = 0;         // 787 after a save
    uint8_t IconMenuVisible = 0xFF;        // bit i-1: user icon menu entry i is shown
    std::array<std::string, 8> IconNames;  // [i-1]: name of user icon i
    bool IsDateTimeFormat = false;  // NewNodeName is a date/time format
    bool KeepTreeAlignTop = false;
    int32_t KeepTreeHeight = 0;
    int32_t KeepTreeWidth = 0;
    uint8_t MarkSave = 0;   // 0 follow eSYS_SAVE_MARK, 1 always, 2 never
    uint8_t NewEditor = 0;  // 0 follow eSYS_DEFAULT_RTF, 1 rich text, 2 plain text
    std::string NewNodeName;
    std::string NodeViewColumn;
    int32_t NodeViewHeight = 0;
    bool NotifyLimitOut = false;
    int32_t LimitOutCount = 0;    // nodes found overdue while reading
    bool NotifyLimitToday = false;
    int32_t LimitTodayCount = 0;  // nodes found due today while reading
    std::string Verifier;         // PasswordHash of the password; empty: not enciphered
    std::string PasswordHint;
    T_FontData RichFont;
    bool TitleIsFirstLine = false;
    std::string Today;            // "yyyy/mm/dd", taken at creation
    std::string UserIcon;         // the user icon bitmap as a BMP file image; empty: none
    uint8_t VisibleDateEx = 0;
    uint8_t VisibleListEx = 0;
    bool WordWrap = false;        // the reader sets it unless "wordwrap" is "0"

    // What the last load found damaged, where the format lets the reader tell: no node at all, a
    // tree whose records end before the file does, a node level it had to repair, enciphered text
    // that is no cipher text. The nodes read stay; empty when nothing was found.
    std::string Damage;

    // The SHA-256 (hexadecimal) of the file as the last LoadFromFile or LoadXmlFile read it,
    // taken of the very bytes it read; empty when the load did not get through.
    std::string LoadDigest;

    // Where the last load found the attachment area (just after the zero word that ends the node
    // records), or -1 when the records did not end there.
    int64_t AttachmentAreaStart = -1;

    // When set, LoadFromFile keeps the attachment area as it read it (LoadedArea.h) in
    // LoadedArea: the file stays open there, and what is read of an attachment later is checked
    // against the bytes the load took. Nothing is kept for a load that did not get through, or
    // whose node records did not end at the area.
    bool HoldAttachmentArea = false;
    std::shared_ptr<T_LoadedArea> LoadedArea;

    // When set, LoadFromFile reads an enciphered notebook without asking for its password: the
    // titles and bodies stay as the file holds them, checked as cipher text all the same, so that
    // Damage tells what a read with the password would. For a check of the file, not for showing it.
    bool KeepCipherText = false;

    TPasswordEvent OnPassword;
    TNodeReadEvent OnNodeRead;
    // When set, LoadFromFile leaves the bodies of a notebook file of kBodiesInFileFrom bytes or
    // more that is not enciphered in the file (T_BodyStore): its nodes read them when first asked,
    // and a reader thread fetches the others meanwhile. The handler is called on that thread once
    // it is through, with what could not be read. A smaller file is read whole at once: its copy
    // costs next to nothing, and nothing of it stays to be read.
    T_BodyStore::FinishedHandler OnBodiesRead;
    static constexpr int64_t kBodiesInFileFrom = int64_t{1} << 20;
    // Progress of ExportNodes and ImportNodes, and the token that stops them.
    TExportProgressEvent OnImportEvent;
    const T_CancelToken* CancelToken = nullptr;

    // Hierarchical text of `node` and its subtree into options.FileName (T_Export::Export), with
    // `richFont` for rich-text bodies. False when cancelled.
    bool ExportNodes(const R_Export& options, T_TreeNode* node, const T_FontData& richFont);
    // The nodes of options.FileName as new top-level nodes of `tree` (T_Export::Import); the file
    // object's Version becomes the current one. False when cancelled.
    bool ImportNodes(const R_Export& options, vcl::TTreeNodes& tree, bool* lossy = nullptr);

    // Reads the notebook `fileName` into `node` (which keeps its title) and below it.
    // kLoadOk, kLoadNotNotebook (not this format, or broken tree records) or kLoadCancelled (no
    // password given); nodes read so far stay in both failure cases. Files that cannot be opened,
    // records that run past the end and a password verifier no password gives raise
    // vcl::Exception. With `rootOnly` the reader stops
    // after the first node. Of `options` it reads eSYS_KEEPNODE and eSYS_SAVELINEMARK.
    int LoadFromFile(const std::string& fileName, T_TreeNode* node, const TSysOptions& options, bool rootOnly);
    int LoadFromBytes(std::string_view bytes, T_TreeNode* node, const TSysOptions& options, bool rootOnly);
    // The older XML notebooks (FilesXml.h), read into `root` with the same result codes.
    int LoadXmlFile(const std::string& fileName, T_TreeNode* root);

    // Saving has two steps, so that nothing of the tree or the work folder changes before the new
    // file is safely in place:
    //  - WriteToFile / WriteToBytes write the notebook of `root` and its subtree. Attachments whose
    //    number carries R_Attach::kInWorkFile come from their work file in `workFolder`, the others
    //    from the notebook `sourceFile`. Every record is checked before the file is created, and a
    //    record the readers could not take back raises vcl::Exception. The tree is not changed.
    //  - CommitSave then gives every attachment its new number and deletes the work files written.
    // SaveToFile does both. Of `options` the writer reads eSYS_SAVE_MARK, eSYS_SAVENODEREADONLY and
    // eSYS_SAVELINEMARK. `flushToDisk` makes WriteToFile sync the file before it returns. A file
    // that WriteToFile created or emptied is removed when writing fails; one it could not open
    // (a symbolic link, a file this user may not write) stays as it was.
    void SaveToFile(const std::string& fileName, const TSysOptions& options, const std::string& workFolder,
                    const std::string& sourceFile, T_TreeNode* root);
    void WriteToFile(const std::string& fileName, const TSysOptions& options, const std::string& workFolder,
                     const std::string& sourceFile, T_TreeNode* root, bool flushToDisk = false);
    std::string WriteToBytes(const TSysOptions& options, const std::string& workFolder,
                             const std::string& sourceFile, T_TreeNode* root);
    void CommitSave();

    // Replaces the user icon bitmap (a BMP file image; empty releases it).
    void SetUserIcon(std::string_view bmp) { UserIcon = std::string(bmp); }

    // The position of the first attachment record of `fileName` whose header holds every line
    // of `lines` (compared without regard to case); with `lines` nullptr, the start of the
    // attachment area. -1 when the file is missing, has no attachment area or nothing matches.
    // These look-ups open the file and walk its attachment area on every call; for more than one
    // attachment of a file, T_AttachmentArea walks it once.
    static int64_t FindRecord(const std::string& fileName, const vcl::TStringList* lines);
    static int64_t FindAttachment(const std::string& fileName, int32_t number);
    // Writes the data of attachment `number` of `fileName` into `destFile`, which is replaced in
    // one step (a failed write leaves the file that was there), and gives it the stored times
    // and read-only state; raises vcl::Exception when the record is not there.
    static void ExtractAttachment(const std::string& fileName, const std::string& destFile, int32_t number);
    // Appends the data of attachment `number` to `out`; raises vcl::Exception when it is not there.
    static void AttachmentToStream(const std::string& fileName, std::string& out, int32_t number);
    // `folder` + "/A" + the number's low 12 bits as three upper-case hexadecimal digits.
    static std::string AttachmentWorkFileName(const std::string& folder, int32_t number);
    // The offset just after the zero word that opens the attachment area, or -1.
    static int64_t SkipToAttachmentArea(std::string_view bytes);

private:
    struct PendingNumber {
        T_TreeNode* node;
        size_t index;
        int32_t oldNumber;
        int32_t newNumber;
    };
    class Writer;
    class Reader;
    friend void SaveNotebookFileFrom(T_NoteFile&, const std::string&, const std::string&, const TSysOptions&,
                                     const std::string&, T_TreeNode*, const std::function<void()>&);

    std::vector<PendingNumber> pendingNumbers_;
    std::vector<std::string> pendingWorkFiles_;
};

// An attachment's display name as it may touch the file system: the part after the last "/" or
// "\", control characters removed; "", "." and ".." become "添付ファイル". A lead byte pairs only
// with a byte that can end a double-byte character; what is left reads the same way again.
std::string BareAttachmentName(std::string_view name);

// A private folder for the attachment work files of one notebook page: created with mode 0700 under
// $XDG_RUNTIME_DIR (else the temporary folder) with an unpredictable name, and removed with its
// content when the object goes. The process holds a lock on it while it lives, so that the
// folders of processes that ended without their shut-down can be told apart and swept.
class T_WorkFolder {
public:
    T_WorkFolder();
    T_WorkFolder(const T_WorkFolder&) = delete;
    T_WorkFolder& operator=(const T_WorkFolder&) = delete;

    const std::string& Path() const { return folder_.Path(); }  // code page 932, no trailing "/"

    // For the program's start-up: removes the work folders this user's processes left behind when
    // they ended without their shut-down (a crash, a kill, a power cut), in both places work
    // folders are made. Folders of living processes, of other users and anything not made as a
    // work folder stay. Returns how many were removed.
    static int SweepAbandoned();

private:
    win::PrivateFolder folder_;
};

// The attachments of one notebook file (or of the page's "dataFile") for many look-ups in a row:
// the file is opened and its attachment area walked once, then each attachment is found by its
// number with the results of the static look-ups of T_NoteFile.
class T_AttachmentArea {
public:
    // Raises vcl::Exception when the file cannot be opened. `areaStart`: where a load of the file
    // found the area (T_NoteFile::AttachmentAreaStart), which spares searching it; -1 searches.
    explicit T_AttachmentArea(const std::string& fileName, int64_t areaStart = -1);
    ~T_AttachmentArea();
    T_AttachmentArea(const T_AttachmentArea&) = delete;
    T_AttachmentArea& operator=(const T_AttachmentArea&) = delete;

    int64_t Start() const;                // as T_NoteFile::FindRecord with no lines
    int64_t Find(int32_t number) const;   // as T_NoteFile::FindAttachment
    void ToStream(std::string& out, int32_t number) const;  // as AttachmentToStream
    void Extract(int32_t number, const std::string& destFile) const;  // as ExtractAttachment
    // What is wrong with the stored attachments of `root`'s subtree (those not in a work file):
    // one without its record, one whose data the file cuts short, an area that ends inside a
    // record. Empty when every one is there whole.
    std::string Damage(T_TreeNode* root) const;

private:
    struct Data;
    std::unique_ptr<Data> data_;
};

// The page's save of a notebook: when some attachment still lies in `currentFile`, copies that
// file's attachment area into "dataFile" in `workFolder` (the magic, two zero words, then the area);
// writes the notebook through a win::FileReplacement of `fileName` (a fresh `fileName` + ".$$$",
// synced, then renamed over the file; a link is replaced at its target, the old file's
// permissions carry over); then commits the save and deletes "dataFile".
// On failure the ".$$$" file and "dataFile" are removed, the old file, the tree and the work files
// stay as they were, and the exception is passed on. `beforeReplace`, when given, runs once the
// new file is written and synced, before it takes the file's name (the page makes its backups there); an
// exception from it fails the save in the same way.
void SaveNotebookFile(T_NoteFile& noteFile, const std::string& fileName, const std::string& currentFile,
                      const TSysOptions& options, const std::string& workFolder, T_TreeNode* root,
                      const std::function<void()>& beforeReplace = {});

// As SaveNotebookFile, with the attachments still in the notebook file taken from
// `attachmentSource`, a "dataFile" that PrepareAttachmentSource made (empty: there is none). That
// file is deleted when the save ends, whichever way.
void SaveNotebookFileFrom(T_NoteFile& noteFile, const std::string& fileName, const std::string& attachmentSource,
                          const TSysOptions& options, const std::string& workFolder, T_TreeNode* root,
                          const std::function<void()>& beforeReplace = {});

// Whether an attachment of the tree below `root` (itself included) still lies in the notebook
// file it was read from, rather than in a work file.
bool AttachmentsInFile(T_TreeNode* root);

// An attachment of a node that still lies in the notebook file, by the node and its number.
struct R_MissingAttachment {
    T_TreeNode* node;
    int32_t number;
    std::string fileName;  // as the node lists it
};
// The attachments of the tree below `root` (itself included) that still lie in the notebook file
// but are not whole in `attachmentSource` (a "dataFile"; empty: none is there), in tree order.
std::vector<R_MissingAttachment> MissingAttachments(const std::string& attachmentSource, T_TreeNode* root);

// Prepares "dataFile" in `workFolder` from the notebook `currentFile` and returns its name; empty
// when `currentFile` does not exist or has no attachment area.
std::string PrepareAttachmentSource(const std::string& currentFile, const std::string& workFolder);
// The same from the notebook `file` holds open, read through that descriptor.
std::string PrepareAttachmentSource(const win::ReadOnlyFile& file, const std::string& workFolder);

// Copies the bytes of `attach` (from its work file in `sourceWorkFolder`, else from the notebook
// `sourceFile`) into the work file of `newNumber` in `destWorkFolder`, for a node copied into
// another notebook page.
void CopyAttachmentToWorkFile(const R_Attach& attach, const std::string& sourceFile, const std::string& sourceWorkFolder,
                              const std::string& destWorkFolder, int32_t newNumber);

} // namespace orrelin
