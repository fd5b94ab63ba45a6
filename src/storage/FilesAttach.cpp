// The attachment area of notebooks (walked, or indexed once for many look-ups), the sinks of the
// writer, and the work folder.

#include "platform/vcl/Classes.h"
#include "platform/vcl/Format.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/Codepage932.h"
#include "platform/win/FileCopy.h"
#include "platform/win/Files.h"
#include "platform/win/PrivateFolders.h"
#include "storage/Files.h"
#include "storage/FilesDetail.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace orrelin {

using namespace win::literals;

namespace files {

// Folds only the 26 ASCII letters, whatever the locale, and compares every other byte as it
// stands. Equal lengths are settled first, so the loop may index both texts by the size of one.
bool SameAscii(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x + 32);
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y + 32);
        if (x != y)
            return false;
    }
    return true;
}

// A quick filter for name look-ups: the length shifted up by 8 bits, with the lower-cased first
// byte below it, so "name" and "NAME" both give 0x46E. The folding has to agree with SameAscii, or
// a name it takes as equal would be passed over. Different names can share a key ("name" and
// "node" do), so a hit still needs the full comparison.
uint32_t HeaderLines::NameKey(std::string_view name)
{
    if (name.empty())
        return 0;
    char first = name[0];
    if (first >= 'A' && first <= 'Z')
        first = static_cast<char>(first + 32);
    return static_cast<uint32_t>(name.size()) << 8 | static_cast<unsigned char>(first);
}

// Accepts "\r\n", a lone "\r" and a lone "\n" as line ends. "a\r\n\r\nb" gives three lines, the
// middle one empty, while a line end at the very end of the text adds no empty line after it.
void HeaderLines::Parse(std::string_view text)
{
    lines_.clear();
    textEmpty_ = text.empty();
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        const size_t start = i;
        while (i < n && text[i] != '\r' && text[i] != '\n')
            ++i;
        Line line;
        line.text = text.substr(start, i - start);
        // The first "=" divides the line, so a value may hold more of them: "a=b=c" is the name
        // "a" with the value "b=c". A line without one keeps hasName false and can be found only
        // as a whole line.
        const size_t equals = line.text.find('=');
        if (equals != std::string_view::npos) {
            line.name = line.text.substr(0, equals);
            line.value = line.text.substr(equals + 1);
            line.hasName = true;
            line.nameKey = NameKey(line.name);
        }
        lines_.push_back(line);
        if (i < n && text[i] == '\r')
            ++i;
        if (i < n && text[i] == '\n')
            ++i;
    }
}

// The first line of that name wins. A missing name and an empty value both come back empty; Has
// tells them apart.
std::string_view HeaderLines::Value(std::string_view name) const
{
    const uint32_t key = NameKey(name);
    for (const Line& line : lines_)
        if (line.hasName && line.nameKey == key && SameAscii(line.name, name))
            return line.value;
    return {};
}

bool HeaderLines::Has(std::string_view name) const
{
    const uint32_t key = NameKey(name);
    return std::any_of(lines_.begin(), lines_.end(), [&](const Line& line) {
        return line.hasName && line.nameKey == key && SameAscii(line.name, name);
    });
}

// Compares the whole line, name, "=" and value together, so case is ignored in the value as well.
bool HeaderLines::HasLine(std::string_view text) const
{
    return std::any_of(lines_.begin(), lines_.end(), [&](const Line& line) { return SameAscii(line.text, text); });
}

// Reads and copies signal a source that is too short by returning false; the callers that cannot
// go on without the bytes turn that into this one exception.
void FailTruncated()
{
    throw vcl::Exception("ファイルが壊れています。データが途中で終わっています。"_sj);
}

// An empty result means that the four bytes could not be read. The walks take it as the end of the
// records, not as an error to raise.
std::optional<uint32_t> ByteSource::WordAt(int64_t offset) const
{
    char word[4];
    if (!read(offset, 4, word))
        return std::nullopt;
    return Le32(word);
}

// The reader captures the view, not the characters, so the bytes must outlive the source and stay
// where they are.
ByteSource ByteSource::Of(std::string_view bytes)
{
    ByteSource source;
    source.size = static_cast<int64_t>(bytes.size());
    source.read = [bytes](int64_t offset, size_t count, char* out) {
        // The offset is checked before it is subtracted, so the remainder cannot wrap, and
        // comparing the remainder avoids adding offset and count. With 10 bytes, a read of 4 at
        // offset 8 fails because 2 are left; a read of 0 at offset 10 succeeds.
        if (offset < 0 || static_cast<uint64_t>(offset) > bytes.size() || bytes.size() - static_cast<size_t>(offset) < count)
            return false;
        std::memcpy(out, bytes.data() + offset, count);
        return true;
    };
    return source;
}

// The reader keeps a reference to the file, which must neither go nor move while the source is in
// use. The size is taken once, here.
ByteSource ByteSource::Of(const win::ReadOnlyFile& file)
{
    ByteSource source;
    source.size = file.Size();
    source.read = [&file](int64_t offset, size_t count, char* out) { return file.ReadAt(offset, count, out); };
    return source;
}

// Steps from length word to length word without reading the records themselves. With a header text
// of 5 bytes the first node's word is at 9 + 4 + 5 = 18. The result is -1 when the magic differs
// or the bytes end before a zero word is met in the place of a node header.
int64_t FindAttachmentArea(const ByteSource& bytes)
{
    if (bytes.size <= 8)
        return -1;
    char magic[9];
    if (!bytes.read(0, kNoteFileMagic.size(), magic) || std::string_view(magic, 9) != kNoteFileMagic)
        return -1;
    int64_t pos = static_cast<int64_t>(kNoteFileMagic.size());
    const auto header = bytes.WordAt(pos);
    if (!header)
        return -1;
    pos += 4 + (*header & kLengthMask);
    for (;;) {
        const auto nodeHeader = bytes.WordAt(pos);
        if (!nodeHeader)
            return -1;
        pos += 4;
        // Only a zero in the place of a node header ends the node records. An empty body also has
        // a zero word, but it is read below as the second half of its pair and the walk goes on.
        if ((*nodeHeader & kLengthMask) == 0)
            return pos;
        // A length that leads past the end needs no check of its own: the next word cannot be read
        // there, and the search ends with -1.
        pos += *nodeHeader & kLengthMask;
        const auto body = bytes.WordAt(pos);
        if (!body)
            return -1;
        pos += 4 + (*body & kLengthMask);
    }
}

namespace {

// Walks the attachment records from `pos`, handing each one whose header is all there to `visit`
// until it returns true. The walk ends at the end of the bytes, at a zero length word, at a header
// that runs past the end, and after a record without its data length word; it returns true for
// the last two and for stray bytes too few for a length word: the area is cut short.
template <typename Visit>
bool WalkRecords(const ByteSource& bytes, int64_t pos, Visit&& visit)
{
    // Both objects are reused for each record, so a visitor that wants to keep a record has to
    // copy it.
    HeaderLines header;
    AttachmentRecord record;
    for (;;) {
        const auto headerLength = bytes.WordAt(pos);
        if (!headerLength)
            return pos != bytes.size;
        if ((*headerLength & kLengthMask) == 0)
            return false;
        const uint32_t h = *headerLength & kLengthMask;
        // Checked before the buffer grows, so a damaged length word cannot ask for more memory
        // than the source has bytes. The subtraction cannot go negative, because the word at `pos`
        // has just been read.
        if (bytes.size - (pos + 4) < static_cast<int64_t>(h))
            return true;
        record.header.resize(h);
        if (!bytes.read(pos + 4, h, record.header.data()))
            return true;
        header.Parse(record.header);
        const auto dataLength = bytes.WordAt(pos + 4 + h);
        record.position = pos;
        // The two length words account for the 8. For a record at 100 with a header of 50 bytes,
        // the header starts at 104, the data length word at 154 and the data at 158.
        record.dataOffset = pos + 8 + h;
        record.dataLength = dataLength.value_or(0);
        // A record with missing or shortened data is still handed to the visitor, marked as
        // incomplete, so that callers can tell a damaged attachment from one that is not there.
        record.complete = dataLength && record.dataOffset + static_cast<int64_t>(record.dataLength) <= bytes.size;
        if (visit(record, header))
            return false;
        if (!dataLength)
            return true;
        // Data cut short shows on the next round. If the data starts at 158 with a length of 60 in
        // a source of 200 bytes, `pos` becomes 218, no word can be read there, and since 218 is
        // not 200 the area counts as cut short.
        pos = record.dataOffset + (*dataLength & kLengthMask);
    }
}

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

} // namespace

// A null `lines` asks for the start of the area, and then only the position of the result is
// filled in. An empty list is something else: every record satisfies it, so it finds the first
// one.
std::optional<AttachmentRecord> FindRecordIn(const ByteSource& bytes, const std::vector<std::string>* lines)
{
    const int64_t area = FindAttachmentArea(bytes);
    if (area < 0)
        return std::nullopt;
    AttachmentRecord found;
    found.position = area;
    if (!lines)
        return found;
    bool matched = false;
    WalkRecords(bytes, area, [&](const AttachmentRecord& record, const HeaderLines& header) {
        // Set anew for each record, but a match ends the walk at once, so after the walk it tells
        // whether `found` holds a record.
        matched = std::all_of(lines->begin(), lines->end(), [&](const std::string& line) { return header.HasLine(line); });
        if (matched)
            found = record;
        return matched;
    });
    return matched ? std::optional(found) : std::nullopt;
}

// `slots_` has one entry for every possible masked number and holds the place of its record in
// `records_`, or -1. One walk fills it, after which a look-up is a plain array access.
AttachmentIndex::AttachmentIndex(const ByteSource& bytes, int64_t areaStart) : slots_(R_Attach::kNumberMask + 1, -1)
{
    // Searching walks every node record; a load has just found the area.
    const bool known = areaStart >= 4 && bytes.WordAt(areaStart - 4) == uint32_t{0};
    area_ = known ? areaStart : FindAttachmentArea(bytes);
    if (area_ < 0)
        return;
    cutShort_ = WalkRecords(bytes, area_, [&](const AttachmentRecord& record, const HeaderLines& header) {
        // Returning false keeps the walk going. Records of another type are passed over, and the
        // walk has to reach the end for `cutShort_` to speak for the whole area.
        if (!header.HasLine("type=Attach"))
            return false;
        bool used = false;
        for (const auto& line : header.Items()) {
            const std::string_view digits = line.value;
            // Exactly three hexadecimal digits of either case are accepted, which keeps the value
            // within the table: "00A" is slot 10, and "FFF" is the last one.
            if (!line.hasName || !SameAscii(line.name, "name") || digits.size() != 3 ||
                !std::all_of(digits.begin(), digits.end(), IsHexDigit))
                continue;
            int32_t& slot = slots_[std::stoul(std::string(digits), nullptr, 16)];
            // The first record of a number wins, as it does in FindRecordIn, which stops at the
            // first match. The slot takes the place the record will have once it is appended
            // below, so several name lines in one header share a single entry.
            if (slot < 0) {
                slot = static_cast<int32_t>(records_.size());
                used = true;
            }
        }
        if (used)
            records_.push_back(record);
        return false;
    });
}

// Masking drops the state bits, so a node's attachment number can be passed as it is. The pointer
// leads into the index and must not outlive it.
const AttachmentRecord* AttachmentIndex::Find(int32_t number) const
{
    const int32_t slot = slots_[static_cast<size_t>(number & R_Attach::kNumberMask)];
    return slot < 0 ? nullptr : &records_[static_cast<size_t>(slot)];
}

std::string AttachmentDamage(const AttachmentIndex& index, T_TreeNode* root)
{
    std::string damage;
    ForEachInPreOrder(root, [&](T_TreeNode* node, int) {
        for (const R_Attach& attach : node->Attachments) {
            // Only the first damage is reported. The callback has no way to stop the walk over the
            // nodes, so the remaining calls return at once.
            if (!damage.empty())
                return;
            if ((attach.Number & R_Attach::kStateMask) == R_Attach::kInWorkFile)
                continue;
            const AttachmentRecord* record = index.Find(attach.Number);
            if (!record)
                damage = "ノード「"_sj + node->Text() + "」の添付ファイル「"_sj + attach.FileName +
                         "」のデータが見つかりません。"_sj;
            else if (!record->complete)
                damage = "ノード「"_sj + node->Text() + "」の添付ファイル「"_sj + attach.FileName +
                         "」のデータが途中で終わっています。"_sj;
        }
    });
    // Reported only when no attachment of the tree is affected, since a message that names the
    // node and the file says more.
    if (damage.empty() && index.CutShort())
        damage = "添付ファイルの記録が途中で終わっています。"_sj;
    return damage;
}

// Three is the least number of digits, not a limit: 10 gives "00A", but a number with state bits
// would come out longer. Callers mask it first.
std::string AttachmentName(int32_t number)
{
    return vcl::IntToHex(number, 3);
}

std::vector<std::string> AttachmentLines(int32_t number)
{
    return {"type=Attach", "name=" + AttachmentName(number & R_Attach::kNumberMask)};
}

namespace {

// Formats in UTC, so 0 gives "1970/01/01 00:00:00". A time that cannot be broken down gives an
// empty text, which ParseStampTime rejects.
std::string FormatStamp(int64_t seconds)
{
    const time_t t = static_cast<time_t>(seconds);
    struct tm parts {};
    if (!::gmtime_r(&t, &parts))
        return {};
    char text[64];
    std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d:%02d", parts.tm_year + 1900, parts.tm_mon + 1,
                  parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec);
    return text;
}

} // namespace

// `size` is optional and stays untouched when there is no information on the file.
std::optional<FileStamp> StampOf(const std::string& fileName, int64_t* size)
{
    const auto info = win::GetFileInfo(fileName);
    if (!info)
        return std::nullopt;
    if (size)
        *size = info->size;
    FileStamp stamp;
    stamp.creation = FormatStamp(info->creationTime);
    stamp.lastAccess = FormatStamp(info->lastAccessTime);
    stamp.lastWrite = FormatStamp(info->lastWriteTime);
    stamp.attributes = 0x20;  // archive
    // The same bit that ExtractRecord tests to make an extracted file read-only again.
    if (info->readOnly)
        stamp.attributes |= 0x01;
    return stamp;
}

// The counterpart of FormatStamp, though it does not insist on leading zeros: "2024/3/5 7:08:09"
// is accepted. Anything before, between or after the six fields other than their separators gives
// an empty result.
std::optional<int64_t> ParseStampTime(std::string_view text)
{
    int parts[6];
    // The entry at `p` must follow field `p`; the zero after the seconds stands for no separator.
    const char separators[6] = {'/', '/', ' ', ':', ':', '\0'};
    size_t i = 0;
    for (int p = 0; p < 6; ++p) {
        const size_t start = i;
        int value = 0;
        // Stopping after four digits keeps the value at 9999 or less, so it cannot overflow. A
        // fifth digit is then met where a separator or the end is due, and the text is rejected.
        while (i < text.size() && text[i] >= '0' && text[i] <= '9' && i - start < 4)
            value = value * 10 + (text[i++] - '0');
        if (i == start)
            return std::nullopt;
        parts[p] = value;
        if (separators[p] != '\0') {
            if (i >= text.size() || text[i] != separators[p])
                return std::nullopt;
            ++i;
        }
    }
    if (i != text.size() || parts[0] < 1601 || parts[1] < 1 || parts[1] > 12 || parts[2] < 1 || parts[2] > 31 ||
        parts[3] > 23 || parts[4] > 59 || parts[5] > 59)
        return std::nullopt;
    struct tm t {};
    t.tm_year = parts[0] - 1900;
    t.tm_mon = parts[1] - 1;
    t.tm_mday = parts[2];
    t.tm_hour = parts[3];
    t.tm_min = parts[4];
    t.tm_sec = parts[5];
    // Reads the fields as UTC, as FormatStamp wrote them; a conversion by local time would shift
    // each restored time by the zone's offset.
    return static_cast<int64_t>(::timegm(&t));
}

void StringSink::CopyFrom(const win::ReadOnlyFile& file, int64_t offset, uint64_t length)
{
    const size_t start = out.size();
    // Checked before the string grows, so a false length costs no memory. An offset past the end
    // makes the difference negative, and without the 0 as a floor it would turn into a huge
    // unsigned number.
    if (length > static_cast<uint64_t>(std::max<int64_t>(0, file.Size() - offset)))
        FailTruncated();
    out.resize(start + length);
    if (!file.ReadAt(offset, length, out.data() + start))
        FailTruncated();
}

void FileOutput::CopyFrom(const win::ReadOnlyFile& file, int64_t offset, uint64_t length)
{
    if (!file_.CopyFrom(file, offset, length))
        FailTruncated();
}

void CopyToNewFile(const win::ReadOnlyFile& file, int64_t offset, uint64_t length, const std::string& dest, unsigned mode)
{
    if (!win::CopyToNewFile(file, offset, length, dest, mode))
        FailTruncated();
}

} // namespace files

// ---------------------------------------------------------------------------------------------

int64_t T_NoteFile::SkipToAttachmentArea(std::string_view bytes)
{
    return files::FindAttachmentArea(files::ByteSource::Of(bytes));
}

int64_t T_NoteFile::FindRecord(const std::string& fileName, const vcl::TStringList* lines)
{
    const auto file = win::ReadOnlyFile::OpenIfExists(fileName);
    if (!file)
        return -1;
    std::vector<std::string> wanted;
    if (lines)
        for (int i = 0; i < lines->Count(); ++i)
            wanted.push_back(lines->Strings(i));
    // The null pointer is passed on as such, because it asks for the start of the area while an
    // empty list asks for the first record.
    const auto record = files::FindRecordIn(files::ByteSource::Of(*file), lines ? &wanted : nullptr);
    return record ? record->position : -1;
}

int64_t T_NoteFile::FindAttachment(const std::string& fileName, int32_t number)
{
    vcl::TStringList lines;
    for (const std::string& line : files::AttachmentLines(number))
        lines.Add(line);
    return FindRecord(fileName, &lines);
}

namespace {

// The record of attachment `number` in `file`, checked; raises when it is not there whole.
const files::AttachmentRecord& Checked(const files::AttachmentRecord* record, const win::ReadOnlyFile& file,
                                       int32_t number)
{
    // A record that is not there is reported with the file and the masked number; one that is
    // there but cut short raises the general message about truncated data.
    if (!record)
        throw vcl::Exception("添付ファイルが見つかりません。"_sj + "\r\n" + file.Name() + " (" +
                             files::AttachmentName(number & R_Attach::kNumberMask) + ")");
    if (!record->complete)
        files::FailTruncated();
    return *record;
}

// The notebook `fileName` opened with the record of one attachment in it. One look-up walks the
// area only as far as the record: cheaper than the index a T_AttachmentArea makes for many.
struct OneAttachment {
    // Opening the file raises on failure, but a record that is not found does not: that is left to
    // Record, which has to be given the same number for its message. The reference Record returns
    // is valid as long as this object.
    OneAttachment(const std::string& fileName, int32_t number) : file(fileName)
    {
        const auto lines = files::AttachmentLines(number);
        found = files::FindRecordIn(files::ByteSource::Of(file), &lines);
    }
    // Raises when the record is not there whole.
    const files::AttachmentRecord& Record(int32_t number) const
    {
        return Checked(found ? &*found : nullptr, file, number);
    }

    win::ReadOnlyFile file;
    std::optional<files::AttachmentRecord> found;
};

void ExtractRecord(const win::ReadOnlyFile& file, const files::AttachmentRecord& record, const std::string& destFile)
{
    // Replaced in one step: a write that fails half-way leaves the file that was there.
    if (!win::ReplaceFileFrom(file, record.dataOffset, record.dataLength, destFile))
        files::FailTruncated();

    // Content comes first, then the times, then the read-only state, so that writing the data does
    // not disturb the times. A stamp that is missing or malformed is passed on as an empty value.
    files::HeaderLines header;
    header.Parse(record.header);
    // The creation time cannot be set here; the file keeps the time it was made.
    win::SetFileTimes(destFile, files::ParseStampTime(header.Value("LastAccessTime")),
                      files::ParseStampTime(header.Value("LastWriteTime")));
    // Bit 0 decides: 33 makes the file read-only, 32 does not. A missing or unreadable value
    // counts as 0.
    if (vcl::StrToIntDef(header.Value("FileAttributes"), 0) & 0x01)
        win::SetReadOnly(destFile);
}

void AppendRecord(const win::ReadOnlyFile& file, const files::AttachmentRecord& record, std::string& out)
{
    // The caller's string is moved into the sink and back, so the data is added behind what it
    // already holds without copying that part.
    files::StringSink sink;
    sink.out = std::move(out);
    sink.CopyFrom(file, record.dataOffset, record.dataLength);
    out = std::move(sink.out);
}

} // namespace

void T_NoteFile::ExtractAttachment(const std::string& fileName, const std::string& destFile, int32_t number)
{
    const OneAttachment one(fileName, number);
    ExtractRecord(one.file, one.Record(number), destFile);
}

void T_NoteFile::AttachmentToStream(const std::string& fileName, std::string& out, int32_t number)
{
    const OneAttachment one(fileName, number);
    AppendRecord(one.file, one.Record(number), out);
}

// ---------------------------------------------------------------------------------------------

struct T_AttachmentArea::Data {
    // The index is built by reading through `file`, so `file` must stay declared before it:
    // members are initialised in the order of their declaration.
    Data(const std::string& fileName, int64_t areaStart) : file(fileName), index(files::ByteSource::Of(file), areaStart) {}
    win::ReadOnlyFile file;
    files::AttachmentIndex index;

    const files::AttachmentRecord& Locate(int32_t number) const { return Checked(index.Find(number), file, number); }
};

T_AttachmentArea::T_AttachmentArea(const std::string& fileName, int64_t areaStart)
    : data_(std::make_unique<Data>(fileName, areaStart))
{
}

// Defined here, where Data is complete, because the unique_ptr needs the full type to delete it.
T_AttachmentArea::~T_AttachmentArea() = default;

int64_t T_AttachmentArea::Start() const
{
    return data_->index.AreaStart();
}

// Gives the position of an incomplete record too, whereas ToStream and Extract raise for one.
int64_t T_AttachmentArea::Find(int32_t number) const
{
    const files::AttachmentRecord* record = data_->index.Find(number);
    return record ? record->position : -1;
}

void T_AttachmentArea::ToStream(std::string& out, int32_t number) const
{
    AppendRecord(data_->file, data_->Locate(number), out);
}

void T_AttachmentArea::Extract(int32_t number, const std::string& destFile) const
{
    ExtractRecord(data_->file, data_->Locate(number), destFile);
}

std::string T_AttachmentArea::Damage(T_TreeNode* root) const
{
    return files::AttachmentDamage(data_->index, root);
}

// ---------------------------------------------------------------------------------------------

namespace {

// Shared by the constructor and the sweep: a folder made under another prefix would not be among
// those the sweep looks for.
constexpr std::string_view kWorkFolderPrefix = "orrelin-";

} // namespace

T_WorkFolder::T_WorkFolder() : folder_(win::PrivateFolderBase(), kWorkFolderPrefix) {}

int T_WorkFolder::SweepAbandoned()
{
    return win::SweepPrivateFolders(kWorkFolderPrefix);
}

void CopyAttachmentToWorkFile(const R_Attach& attach, const std::string& sourceFile, const std::string& sourceWorkFolder,
                              const std::string& destWorkFolder, int32_t newNumber)
{
    // The state bits of the old number choose the source; `newNumber` only names the destination.
    // A work file holds nothing but the attachment's bytes and is copied whole, while in a
    // notebook only the data part of the record is taken.
    if ((attach.Number & R_Attach::kStateMask) == R_Attach::kInWorkFile) {
        const win::ReadOnlyFile work(T_NoteFile::AttachmentWorkFileName(sourceWorkFolder, attach.Number));
        files::CopyToNewFile(work, 0, static_cast<uint64_t>(work.Size()),
                             T_NoteFile::AttachmentWorkFileName(destWorkFolder, newNumber), 0600);
        return;
    }
    const OneAttachment one(sourceFile, attach.Number);
    const files::AttachmentRecord& found = one.Record(attach.Number);
    files::CopyToNewFile(one.file, found.dataOffset, found.dataLength,
                         T_NoteFile::AttachmentWorkFileName(destWorkFolder, newNumber), 0600);
}

std::vector<R_MissingAttachment> MissingAttachments(const std::string& attachmentSource, T_TreeNode* root)
{
    std::optional<win::ReadOnlyFile> file;
    std::optional<files::AttachmentIndex> index;
    if (!attachmentSource.empty()) {
        if (auto opened = win::ReadOnlyFile::OpenIfExists(attachmentSource)) {
            // The file is moved to its final place before the index is built, because the byte
            // source refers to it by reference.
            file.emplace(std::move(*opened));
            // No start is given, so the area is searched. In a "dataFile" that takes two steps:
            // the zero word at 9 is an empty header text, the zero word at 13 ends the node
            // records, and the area starts at 17.
            index.emplace(files::ByteSource::Of(*file));
        }
    }
    std::vector<R_MissingAttachment> missing;
    files::ForEachInPreOrder(root, [&](T_TreeNode* node, int) {
        for (const R_Attach& attach : node->Attachments) {
            if ((attach.Number & R_Attach::kStateMask) == R_Attach::kInWorkFile)
                continue;
            // Without a source there is no index, and every attachment that is not in a work file
            // is listed as missing.
            const files::AttachmentRecord* record = index ? index->Find(attach.Number) : nullptr;
            if (!record || !record->complete)
                missing.push_back({node, attach.Number, attach.FileName});
        }
    });
    return missing;
}

} // namespace orrelin
