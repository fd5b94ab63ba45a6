#pragma once
// Pieces shared by the notebook reader, the writer and the attachment routines (Files.cpp,
// FilesWrite.cpp, FilesAttach.cpp); not for other units. The files themselves are opened, mapped
// and written through the platform layer (platform/win/FileDescriptors.h).

#include "platform/win/Digest.h"
#include "platform/win/FileDescriptors.h"
#include "storage/LoadedArea.h"
#include "storage/TreeNode.h"

#include <QByteArray>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orrelin::files {

// The nodes of `root`'s subtree in pre-order with their depth below `root`, without recursion.
template <typename Visit>
void ForEachInPreOrder(T_TreeNode* root, Visit&& visit)
{
    vcl::TTreeNode* node = root;
    int depth = 0;
    while (node) {
        visit(static_cast<T_TreeNode*>(node), depth);
        if (vcl::TTreeNode* child = node->GetFirstChild()) {
            node = child;
            ++depth;
            continue;
        }
        while (node != root && !node->GetNextSibling()) {
            node = node->Parent();
            --depth;
        }
        node = node != root ? node->GetNextSibling() : nullptr;
    }
}

inline constexpr uint32_t kLengthMask = 0xFFFFFF;  // what the walking readers take of a length word

// The node header keys of the four dates: stem + ".DateStr", in the order of R_NodeDate::Dates.
inline constexpr std::string_view kDateStr = ".DateStr";
inline constexpr std::array<std::string_view, 4> kDateStems = {"BEGIN", "CHANGE", "END", "LIMIT"};

// "アイコン-&" and the number: the name of a user icon that has none of its own.
std::string DefaultIconName(int number);

inline uint32_t Le32(const char* p)
{
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24;
}

inline void AppendLe32(std::string& out, uint32_t value)
{
    const char bytes[4] = {static_cast<char>(value), static_cast<char>(value >> 8), static_cast<char>(value >> 16),
                           static_cast<char>(value >> 24)};
    out.append(bytes, 4);
}

// The lines of a record's header text, split at CR LF, CR or LF, each as name "=" value.
class HeaderLines {
public:
    struct Line {
        std::string_view text;
        std::string_view name;   // before the first "="; empty without one
        std::string_view value;  // after the first "="
        bool hasName = false;
        uint32_t nameKey = 0;    // NameKey(name): a look-up compares names only where it matches
    };
    // The name's length and first letter in lower case: equal for names equal without regard to
    // ASCII case, and different for most names that differ.
    static uint32_t NameKey(std::string_view name);

    void Parse(std::string_view text);
    bool TextEmpty() const { return textEmpty_; }
    const std::vector<Line>& Items() const { return lines_; }
    // The value of the first line whose name equals `name` without regard to ASCII case; empty
    // when there is none (as the string list's Values gives it).
    std::string_view Value(std::string_view name) const;
    bool Has(std::string_view name) const;
    // True when some line equals `line` without regard to ASCII case.
    bool HasLine(std::string_view line) const;

private:
    std::vector<Line> lines_;
    bool textEmpty_ = true;
};

bool SameAscii(std::string_view a, std::string_view b);

// The records of a notebook in file order (a little-endian length word, masked to 24 bits, then
// that many bytes), from bytes in memory or from a file read one window at a time: a load from a
// file then never holds the whole file, and touches no more fresh memory than the nodes need.
// A view handed out stays valid until the next call.
class RecordReader {
public:
    static constexpr size_t kWindow = size_t{256} << 10;

    explicit RecordReader(std::string_view bytes) : bytes_(bytes), fileOffset_(static_cast<int64_t>(bytes.size())) {}
    // `window`: the bytes read at a time; a larger record widens it for as long as it needs.
    explicit RecordReader(const win::ReadOnlyFile& file, size_t window = kWindow) : file_(&file), window_(window) {}
    // The same through `buffer`, whose memory stays the caller's for the next file: a reader of
    // many files then allocates its window once.
    RecordReader(const win::ReadOnlyFile& file, std::string& buffer, size_t window = kWindow)
        : file_(&file), window_(window), buffer_(&buffer)
    {
    }
    RecordReader(const RecordReader&) = delete;
    RecordReader& operator=(const RecordReader&) = delete;

    // Steps over `magic` when the bytes start with it; false (nothing taken) when they do not.
    bool Skip(std::string_view magic);
    // The next record: empty at the end of the bytes or for a zero length word. A length word or
    // record cut short by the end raises (FailTruncated).
    std::string_view Next();
    // The offset of the next byte to be taken, in the file or in the bytes.
    int64_t Offset() const { return fileOffset_ - static_cast<int64_t>(bytes_.size() - pos_); }

    // From the first read of the file on, every byte read goes into `digest` as it is read.
    void DigestReads(win::Sha256Stream& digest) { digest_ = &digest; }
    // Reads the file on from where the records left it to its end, into the digest alone; with
    // `area`, also into the area, from its start on (which lies no earlier than the bytes still
    // held of the last read).
    void DigestRest(T_LoadedArea* area = nullptr);

private:
    // Whether `count` bytes lie from pos_ on, reading on in the file when they do not yet.
    bool Fill(size_t count);

    std::string_view bytes_;  // all the bytes, or the part of buffer_ read so far
    size_t pos_ = 0;
    const win::ReadOnlyFile* file_ = nullptr;
    size_t window_ = kWindow;
    std::string ownBuffer_;
    std::string* buffer_ = &ownBuffer_;
    int64_t fileOffset_ = 0;  // where the next read of the file starts
    win::Sha256Stream* digest_ = nullptr;
};

[[noreturn]] void FailTruncated();

// Bytes of a notebook read by position: a file or a buffer.
struct ByteSource {
    int64_t size = 0;
    // Reads exactly `count` bytes at `offset`; false when the bytes are not all there.
    std::function<bool(int64_t offset, size_t count, char* out)> read;

    std::optional<uint32_t> WordAt(int64_t offset) const;
    static ByteSource Of(std::string_view bytes);
    static ByteSource Of(const win::ReadOnlyFile& file);
};

// The offset just after the zero word that opens the attachment area, or -1: the walk skips the
// magic and the header, then node records in pairs (header, body) until a zero header length.
int64_t FindAttachmentArea(const ByteSource& bytes);

// One attachment record found by walking the attachment area.
struct AttachmentRecord {
    int64_t position = 0;      // of the header's length word
    std::string header;
    int64_t dataOffset = 0;    // of the data bytes
    uint32_t dataLength = 0;   // all 32 bits of the data length word
    bool complete = false;     // the data length word and all the data are in the file
};

// The first record of the attachment area whose header holds every line of `lines`
// (nullptr: the area's start, returned with position only).
std::optional<AttachmentRecord> FindRecordIn(const ByteSource& bytes, const std::vector<std::string>* lines);
std::vector<std::string> AttachmentLines(int32_t number);
std::string AttachmentName(int32_t number);  // at least three upper-case hexadecimal digits

// A file's times and Windows-style attributes for an attachment header.
struct FileStamp {
    std::string creation, lastAccess, lastWrite;  // "yyyy/mm/dd hh:nn:ss", UTC
    uint32_t attributes = 0x20;
};
std::optional<FileStamp> StampOf(const std::string& fileName, int64_t* size);
// "yyyy/mm/dd hh:nn:ss" as seconds since 1970 (UTC), nullopt when it is no such time.
std::optional<int64_t> ParseStampTime(std::string_view text);

// The attachment records of an attachment area, walked once and then found by number: the record
// found for a number is the one FindRecordIn finds with AttachmentLines (the first record holding
// the lines "type=Attach" and "name=" with the number's low 12 bits as three hexadecimal digits).
class AttachmentIndex {
public:
    // `areaStart`: where a load of the same bytes found the area (T_NoteFile::AttachmentAreaStart);
    // taken when a zero word stands before it, else the area is searched as with -1.
    explicit AttachmentIndex(const ByteSource& bytes, int64_t areaStart = -1);
    int64_t AreaStart() const { return area_; }  // -1: the file has no attachment area
    const AttachmentRecord* Find(int32_t number) const;
    // The walk ended inside a record (a header or a data length word running past the end),
    // not at the end of the bytes or at a zero length word.
    bool CutShort() const { return cutShort_; }

private:
    int64_t area_ = -1;
    bool cutShort_ = false;
    std::vector<AttachmentRecord> records_;
    std::vector<int32_t> slots_;  // by number: index into records_, -1 none
};

// T_AttachmentArea::Damage over an index.
std::string AttachmentDamage(const AttachmentIndex& index, T_TreeNode* root);

// Where the writer puts a notebook: a file through one buffer, or memory.
class Sink {
public:
    virtual ~Sink() = default;
    virtual void Write(std::string_view bytes) = 0;
    // Appends `length` bytes of `file` from `offset`; raises when they are not all there.
    virtual void CopyFrom(const win::ReadOnlyFile& file, int64_t offset, uint64_t length) = 0;
};

class StringSink final : public Sink {
public:
    void Write(std::string_view bytes) override { out.append(bytes); }
    void CopyFrom(const win::ReadOnlyFile& file, int64_t offset, uint64_t length) override;
    std::string out;
};

class FileOutput final : public Sink {
public:
    explicit FileOutput(win::FileSink& file) : file_(file) {}
    void Write(std::string_view bytes) override { file_.Write(bytes); }
    void CopyFrom(const win::ReadOnlyFile& file, int64_t offset, uint64_t length) override;

private:
    win::FileSink& file_;
};

// Copies `length` bytes of `file` at `offset` into a new file `dest` (any old file of that name is
// removed first), created with `mode`.
void CopyToNewFile(const win::ReadOnlyFile& file, int64_t offset, uint64_t length, const std::string& dest, unsigned mode);

} // namespace orrelin::files
