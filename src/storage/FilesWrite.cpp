// Writing notebooks: every record is built and checked before a byte is written, then the file goes
// out through one buffer; the page's save replaces the old file only once the new one is complete.

#include "platform/vcl/Format.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/Codepage932.h"
#include "platform/win/Files.h"
#include "storage/AscCrypt.h"
#include "storage/Files.h"
#include "storage/FilesDetail.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <stdexcept>

namespace orrelin {

using namespace win::literals;
using files::HeaderLines;

namespace {

// A value that stays on its line: a CR or LF would start a line of its own (and could pass for
// another key), so each becomes a blank.
void AppendOneLine(std::string& out, std::string_view value)
{
    // Only the part appended here is scanned, so the CR LF ends of lines already in `out` stay as
    // they are.
    const size_t start = out.size();
    out.append(value);
    for (size_t i = start; i < out.size(); ++i)
        if (out[i] == '\r' || out[i] == '\n')
            out[i] = ' ';
}

// Only the value is flattened to one line; the key goes out as given. HeaderLines splits at the
// first "=", so a key must hold neither "=" nor a line break, while a value may hold further "="
// signs.
void AppendKey(std::string& out, std::string_view key, std::string_view value)
{
    out.append(key);
    out.push_back('=');
    AppendOneLine(out, value);
    out.append("\r\n");
}

void AppendKey(std::string& out, std::string_view key, int64_t value)
{
    AppendKey(out, key, std::to_string(value));
}

// Each byte as two characters '0' + high nibble, '0' + low nibble.
std::string EncodeUserIcon(std::string_view bytes)
{
    // The digits run past '9' instead of turning to letters: 0xAF becomes ":?" and 0x0D becomes
    // "0=". The characters stay between '0' and '?', so AppendOneLine finds no CR or LF to change.
    std::string text(2 * bytes.size(), '\0');
    for (size_t i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        text[2 * i] = static_cast<char>('0' + (b >> 4));
        text[2 * i + 1] = static_cast<char>('0' + (b & 0x0F));
    }
    return text;
}

// The readers take 24 bits of a length word: a longer record would be read back wrong and break
// every record after it.
void CheckRecord(uint64_t size, const std::function<std::string()>& what)
{
    // The size may equal the limit. `what` is called only on failure, so the names in the message
    // cost nothing for the records that fit.
    if (size > kMaxRecordSize)
        throw vcl::Exception(what() + "が大きすぎるため保存できません。"_sj + "\r\n" +
                             "1つのレコードは16,777,215バイトまでです。"_sj);
}

// 17000000 -> "17,000,000".
std::string GroupedDigits(uint64_t value)
{
    std::string digits = std::to_string(value);
    // Commas go in from the right, so the positions still to come do not shift: "17000000" has i =
    // 8 and gets one at 5, then i = 5 and one at 2, and i = 2 ends the loop. Three digits or fewer
    // get none.
    for (size_t i = digits.size(); i > 3; i -= 3)
        digits.insert(i - 3, 1, ',');
    return digits;
}

} // namespace

// The same limit as CheckRecord, but with the file's name and its size in the message. A size
// equal to the limit passes.
void CheckAttachmentSize(std::string_view fileName, uint64_t size)
{
    if (size > kMaxRecordSize)
        throw vcl::Exception("添付ファイルサイズが大きすぎます。"_sj + "\r\n" + std::string(fileName) + "（"_sj +
                             GroupedDigits(size) + " バイト）"_sj + "\r\n" +
                             "添付できるのは1ファイル16,777,215バイトまでです。"_sj);
}

// One save of a notebook, in three steps that must run in this order: Plan fills the header and
// the record lists, Write sends them to a sink, Handover leaves the pending changes for
// CommitSave. Plan appends to its lists and does not clear them, so an object serves one save
// only. The tree must not change between Plan and Write.
class T_NoteFile::Writer {
public:
    Writer(T_NoteFile& file, const TSysOptions& options, const std::string& workFolder, const std::string& sourceFile,
           T_TreeNode* root)
        : file_(file), options_(options), workFolder_(workFolder), sourceFile_(sourceFile), root_(root)
    {
        if (!root)
            throw std::invalid_argument("T_NoteFile: no root node to write");
    }

    // Builds every header and checks every record, so that a notebook that could not be read back
    // fails here, before any file is touched.
    void Plan()
    {
        // The notebook's own setting wins: 1 saves the marks and 2 leaves them out, whatever the
        // options say. Other values leave the choice to eSYS_SAVE_MARK.
        if (file_.MarkSave == 1)
            saveMarks_ = true;
        else if (file_.MarkSave == 2)
            saveMarks_ = false;
        else
            saveMarks_ = options_.Contains(TSysOption::eSYS_SAVE_MARK);
        // The cipher has to exist before the node headers are built, since BuildNodeHeader
        // encrypts the titles with it. An empty Verifier leaves it unset, and titles and bodies
        // are written plain.
        if (!file_.Verifier.empty()) {
            cipher_.emplace();
            cipher_->SetKey(file_.Verifier);
        }
        BuildFileHeader();
        CheckRecord(fileHeader_.size(), [] { return "ファイルの設定"_sj; });
        size_t attachments = 0;
        files::ForEachInPreOrder(root_, [&](T_TreeNode* node, int depth) {
            NodeRecord record{node, BuildNodeHeader(*node, depth)};
            CheckRecord(record.header.size(), [&] { return "ノード「"_sj + node->Text() + "」の情報"_sj; });
            // The body is read here if its notebook left it in its file: the file written may be
            // that one, and no body is lost when it is written in place.
            CheckRecord(uint64_t{node->Body.Text().size()} * (cipher_ ? 2 : 1),
                        [&] { return "ノード「"_sj + node->Text() + "」の本文"_sj; });
            attachments += node->Attachments.size();
            nodes_.push_back(std::move(record));
        });
        // Attachments are looked up by the low 12 bits of their number, so 4,095 (FFF) is the last
        // that stays distinct; 4,096 would be looked up as 000.
        if (attachments > static_cast<size_t>(kMaxAttachments))
            throw vcl::Exception("添付ファイルが多すぎるため保存できません。"_sj + "\r\n" +
                                 "1つのファイルに添付できるのは4,095個までです。"_sj);
        // Numbers are given afresh from 1 in file order, whatever the attachments had before. If
        // the first node has two and the third has one, they get 1 and 2, then 3.
        int32_t number = 0;
        for (const NodeRecord& record : nodes_)
            for (size_t i = 0; i < record.node->Attachments.size(); ++i)
                PlanAttachment(record.node, i, ++number);
    }

    void Write(files::Sink& sink)
    {
        sink.Write(kNoteFileMagic);
        WriteRecord(sink, fileHeader_);
        // Node records go out in pairs, header then body. A walk over them stops at a zero header
        // length, which no node produces because "level", "text" and other keys are always
        // written; an empty body is just a zero length word inside its pair.
        for (const NodeRecord& record : nodes_) {
            WriteRecord(sink, record.header);
            // The length word counts the encrypted bytes. Plan reckoned with two bytes for each
            // byte of the body, so a body of 8,388,607 bytes still passes there and one of
            // 8,388,608 does not.
            if (cipher_)
                WriteRecord(sink, cipher_->Encrypt(record.node->Body.Text()));
            else
                WriteRecord(sink, record.node->Body.Text());
        }
        file_.Version = kNoteFileVersion;
        // Set ahead of the early return, so that a notebook without attachments gets 0. Such a
        // file ends after its last body, with no zero word and no attachment area.
        file_.AttachCount = static_cast<int32_t>(attachments_.size());
        if (attachments_.empty())
            return;
        // This word stands where the next node header's length would be: it ends the node pairs
        // and opens the attachment area.
        WriteLength(sink, 0);
        for (const AttachRecord& a : attachments_) {
            WriteRecord(sink, a.header);
            // The length goes out on its own because the data is copied from file to file and is
            // never held as one string here.
            WriteLength(sink, a.dataLength);
            if (a.workFile) {
                const win::ReadOnlyFile work(a.workName);
                // The length word already written holds the size Plan found. Data of another size
                // would shift the start of every record after it, so the save fails instead.
                if (work.Size() != static_cast<int64_t>(a.dataLength))
                    throw vcl::Exception("添付ファイル「"_sj + a.displayName + "」の作業ファイルが保存中に変わりました。"_sj);
                sink.CopyFrom(work, 0, a.dataLength);
            } else {
                // `source_` is open here: Plan lets an attachment outside the work files through
                // only after FindInSource has found it there, and the offset belongs to that same
                // open file.
                sink.CopyFrom(*source_, a.dataOffset, a.dataLength);
            }
        }
    }

    // What CommitSave applies once the file is in place.
    void Handover()
    {
        // Cleared first, so that a second write without a CommitSave in between replaces the
        // pending changes and does not add to them.
        file_.pendingNumbers_.clear();
        file_.pendingWorkFiles_.clear();
        for (const AttachRecord& a : attachments_) {
            file_.pendingNumbers_.push_back({a.node, a.index, a.oldNumber, a.newNumber});
            if (a.workFile)
                file_.pendingWorkFiles_.push_back(a.workName);
        }
    }

private:
    // The body is not kept here; Write takes it from the node again.
    struct NodeRecord {
        T_TreeNode* node;
        std::string header;
    };
    // `workFile` tells where the data comes from: `workName` when true, `dataOffset` in the source
    // file when false. `dataLength` holds for both.
    struct AttachRecord {
        T_TreeNode* node;
        size_t index;  // in the node's list
        int32_t oldNumber;
        int32_t newNumber;
        std::string displayName;
        std::string header;
        bool workFile = false;
        std::string workName;
        int64_t dataOffset = 0;
        uint32_t dataLength = 0;
    };

    static void WriteLength(files::Sink& sink, uint32_t length)
    {
        std::string word;
        files::AppendLe32(word, length);
        sink.Write(word);
    }

    // The narrowing to 32 bits is not tested here; it relies on the size checks made in Plan.
    static void WriteRecord(files::Sink& sink, std::string_view bytes)
    {
        WriteLength(sink, static_cast<uint32_t>(bytes.size()));
        sink.Write(bytes);
    }

    // Many settings are written only when they differ from a fixed value, such as 2 for
    // DefaultIcon or -1 for DrawIconNum. A missing key therefore stands for that value, and
    // changing one of these comparisons changes what existing files mean.
    void BuildFileHeader()
    {
        const T_NoteFile& f = file_;
        std::string& h = fileHeader_;
        AppendKey(h, "version", vcl::IntToHex(kNoteFileVersion, 1));
        if (!f.DefaultExt.empty())
            AppendKey(h, "defaultext", f.DefaultExt);
        if (f.DefaultIcon != 2)
            AppendKey(h, "DefaultIcon", f.DefaultIcon);
        if (f.DrawIconNum != -1)
            AppendKey(h, "DrawIconNum", f.DrawIconNum);
        if (f.IsDateTimeFormat)
            AppendKey(h, "isdatetimeformat", "1");
        if (f.MarkSave != 0)
            AppendKey(h, "MarkSave", f.MarkSave);
        if (!f.NewNodeName.empty())
            AppendKey(h, "newnodename", f.NewNodeName);
        if (f.NewEditor != 0)
            AppendKey(h, "neweditor", f.NewEditor);
        if (!f.NodeViewColumn.empty())
            AppendKey(h, "NodeViewColumn", f.NodeViewColumn);
        AppendKey(h, "NodeViewHeight", f.NodeViewHeight);
        if (f.NotifyLimitOut)
            AppendKey(h, "NotifyLimitOut", "1");
        if (f.NotifyLimitToday)
            AppendKey(h, "NotifyLimitToday", "1");
        if (!f.Verifier.empty())
            AppendKey(h, "password", f.Verifier);
        if (!f.PasswordHint.empty())
            AppendKey(h, "password.hint", f.PasswordHint);
        AppendKey(h, "rich.font.charset", f.RichFont.FontCharset);
        if (!f.RichFont.FontName.empty())
            AppendKey(h, "rich.font.name", f.RichFont.FontName);
        AppendKey(h, "rich.font.size", f.RichFont.FontSize);
        if (f.TitleIsFirstLine)
            AppendKey(h, "TitleIsFirstLine", "1");
        if (f.VisibleDateEx != 0)
            AppendKey(h, "VisibleDateEx", f.VisibleDateEx);
        if (f.VisibleListEx != 0)
            AppendKey(h, "VisibleListEx", f.VisibleListEx);
        // Written only when switched off, as are the IconMenuVisible keys below: here a missing
        // key means on.
        if (!f.WordWrap)
            AppendKey(h, "wordwrap", "0");
        // Icon i has bit i - 1: for icon 3 the mask is 4, and if that bit is clear the line
        // "IconMenuVisible3=0" is written.
        for (int i = 1; i <= 8; ++i)
            if (!(f.IconMenuVisible & (1u << (i - 1))))
                AppendKey(h, "IconMenuVisible" + std::to_string(i), "0");
        // All eight names are written, empty ones too; key number i takes the entry at index i -
        // 1.
        for (int i = 1; i <= 8; ++i)
            AppendKey(h, "IconName" + std::to_string(i), f.IconNames[static_cast<size_t>(i - 1)]);
        // The icon's raw bytes may include CR and LF, which AppendOneLine would turn into blanks,
        // so they are encoded first.
        if (!f.UserIcon.empty())
            AppendKey(h, "UserIconBitmap", EncodeUserIcon(f.UserIcon));
    }

    std::string BuildNodeHeader(const T_TreeNode& node, int depth) const
    {
        std::string h;
        h.reserve(256 + node.Text().size() * 2);
        const size_t count = node.Attachments.size();
        if (count > 0) {
            AppendKey(h, "AttachFileCount", static_cast<int64_t>(count));
            for (size_t i = 0; i < count; ++i)
                AppendKey(h, "AttachFile." + std::to_string(i + 1), node.Attachments[i].FileName);
        }
        // The depth below the root, which has 0. Together with the pre-order of the records it is
        // enough to give the tree's shape: 0, 1, 2, 1 is a root, a child, that child's child and a
        // second child of the root.
        AppendKey(h, "level", depth);
        // With a cipher the title is encrypted before AppendOneLine sees it, so line breaks in it
        // become part of the encrypted value; without one they turn into blanks.
        AppendKey(h, "text", cipher_ ? cipher_->Encrypt(node.Text()) : node.Text());
        AppendKey(h, "imageindex", node.ImageIndex());
        // Marks depend on the choice made at the start of Plan; checks are written regardless of
        // it.
        if ((node.Mark & T_TreeNode::kMarkMarked) && saveMarks_)
            AppendKey(h, "mark", "1");
        if (node.Mark & T_TreeNode::kMarkChecked)
            AppendKey(h, "check", "1");
        if (!node.Ext.empty())
            AppendKey(h, "ext", node.Ext);
        AppendKey(h, "doctype", node.DocType == T_TreeNode::kDocTxt ? "TXT" : "RTF");
        if (node.EditColor != vcl::clWindow)
            AppendKey(h, "EditColor", vcl::ColorToString(node.EditColor));
        if (node.FontColor != vcl::clWindowText)
            AppendKey(h, "FontColor", vcl::ColorToString(node.FontColor));
        if (node.KeepIndex != -1)
            AppendKey(h, "KeepIndex", node.KeepIndex);
        // The three KeepTree values belong to the notebook, not the node, yet they are repeated in
        // the header of every node.
        if (file_.KeepTreeAlignTop)
            AppendKey(h, "KeepTreeAlignTop", "1");
        if (file_.KeepTreeHeight != 0)
            AppendKey(h, "KeepTreeHeight", file_.KeepTreeHeight);
        if (file_.KeepTreeWidth != 0)
            AppendKey(h, "KeepTreeWidth", file_.KeepTreeWidth);
        if (node.ReadOnly && options_.Contains(TSysOption::eSYS_SAVENODEREADONLY))
            AppendKey(h, "ReadOnly", "1");
        if (node.StateFlags & T_TreeNode::kStateFixedTab)
            AppendKey(h, "FixedTab", "1");
        if (node.StateFlags & T_TreeNode::kStateSelected)
            AppendKey(h, "Selected", "1");
        if (node.StateFlags & T_TreeNode::kStateExpanded)
            AppendKey(h, "expanded", "1");
        // The line numbers are joined by commas in list order: 3 and 10 give "LineMark=3,10".
        if (options_.Contains(TSysOption::eSYS_SAVELINEMARK) && !node.LineMarks.empty()) {
            std::string marks;
            for (size_t i = 0; i < node.LineMarks.size(); ++i) {
                if (i)
                    marks.push_back(',');
                marks += std::to_string(node.LineMarks[i]);
            }
            AppendKey(h, "LineMark", marks);
        }
        if (node.NodeDate.Progress != 0)
            AppendKey(h, "NodeProgress", node.NodeDate.Progress);
        // Stems and dates are matched by index, so both arrays must keep the same order: index 2
        // gives "END.DateStr". An empty date gets no line.
        for (size_t d = 0; d < files::kDateStems.size(); ++d)
            if (!node.NodeDate.Dates[d].empty())
                AppendKey(h, std::string(files::kDateStems[d]) + std::string(files::kDateStr), node.NodeDate.Dates[d]);
        if (node.CaretData.TopRow > 0)
            AppendKey(h, "TopRow", node.CaretData.TopRow);
        if (node.CaretData.SelStart > 0)
            AppendKey(h, "SelStart", node.CaretData.SelStart);
        return h;
    }

    // Works out the header and the place of the data for one attachment without copying the data.
    // The attachment keeps its old number for now; the new one goes only into the header and the
    // record.
    void PlanAttachment(T_TreeNode* node, size_t index, int32_t number)
    {
        const R_Attach& attach = node->Attachments[index];
        // The values follow the order in which AttachRecord declares its members, so a member
        // added or moved there must be matched here.
        AttachRecord a{node, index, attach.Number, number, attach.FileName, {}, false, {}, 0, 0};
        const std::string name = files::AttachmentName(number);
        // Attaching refuses what is too large, but a work file can still grow behind the
        // program's back: the user is told which attachment stands in the way, and where.
        const auto what = [&] { return "ノード「"_sj + node->Text() + "」の添付ファイル「"_sj + attach.FileName + "」"_sj; };
        if ((attach.Number & R_Attach::kStateMask) == R_Attach::kInWorkFile) {
            a.workFile = true;
            a.workName = AttachmentWorkFileName(workFolder_, attach.Number);
            int64_t size = 0;
            const auto stamp = files::StampOf(a.workName, &size);
            if (!stamp)
                throw vcl::Exception(what() + "の作業ファイルが見つかりません。"_sj + "\r\n" + a.workName);
            // Checked while the size still has 64 bits; the cast below would cut a size of 4 GiB
            // or more to a small number.
            CheckRecord(static_cast<uint64_t>(size), what);
            a.dataLength = static_cast<uint32_t>(size);
            // AttachmentIndex finds a record by its "type=Attach" line and its "name" line, so
            // both have to be in a header made here.
            AppendKey(a.header, "type", "Attach");
            AppendKey(a.header, "name", name);
            AppendKey(a.header, "FileName", attach.FileName);
            AppendKey(a.header, "FileAttributes", "0x" + vcl::IntToHex(stamp->attributes, 1));
            AppendKey(a.header, "CreationTime", stamp->creation);
            AppendKey(a.header, "LastAccessTime", stamp->lastAccess);
            AppendKey(a.header, "LastWriteTime", stamp->lastWrite);
        } else {
            const files::AttachmentRecord* found = FindInSource(attach.Number);
            if (!found)
                throw vcl::Exception(what() + "のデータが見つかりません。"_sj +
                                     (sourceFile_.empty() ? std::string() : "\r\n" + sourceFile_));
            // The source's length word is kept with all 32 bits. One beyond the limit is reported
            // as too large, even if the data is cut short as well.
            CheckRecord(found->dataLength, what);
            if (!found->complete)
                files::FailTruncated();
            a.dataOffset = found->dataOffset;
            a.dataLength = found->dataLength;
            // Apart from the name, the lines of the old header are carried over, so the file name,
            // times and attributes stay as first stored.
            a.header = RenameHeader(found->header, name);
        }
        CheckRecord(a.header.size(), [&] { return what() + "の情報"_sj; });
        attachments_.push_back(std::move(a));
    }

    // The header with the value of its first "name" line replaced; the line keeps its place.
    static std::string RenameHeader(std::string_view header, std::string_view name)
    {
        // Each line is written back with CR LF, whichever line end it had: "name=002" ended by a
        // lone LF becomes "name=005" with CR LF when the new name is 005.
        HeaderLines lines;
        lines.Parse(header);
        std::string out;
        out.reserve(header.size() + 8);
        bool renamed = false;
        for (const auto& line : lines.Items()) {
            // A line that reads just "name" without "=" does not count, and a second "name=" line
            // is kept unchanged.
            if (!renamed && line.hasName && files::SameAscii(line.name, "name")) {
                out.append("name=").append(name);
                renamed = true;
            } else {
                out.append(line.text);
            }
            out.append("\r\n");
        }
        // Without a "name" line the record could not be found by its number, so one is added at
        // the end.
        if (!renamed)
            out.append("name=").append(name).append("\r\n");
        return out;
    }

    // The record of attachment `number` in the source file, through an index of the source's
    // attachment area made on first use: one walk instead of one per attachment.
    const files::AttachmentRecord* FindInSource(int32_t number)
    {
        // No source file, or one that does not exist, gives nullptr just like an unknown number;
        // PlanAttachment turns each of these into its error.
        if (sourceFile_.empty())
            return nullptr;
        if (!source_) {
            auto opened = win::ReadOnlyFile::OpenIfExists(sourceFile_);
            if (!opened)
                return nullptr;
            // The file moves into the member first and the index is then built on it there, not on
            // `opened`, which has been moved from. It stays open because Write copies the data
            // from it.
            source_.emplace(std::move(*opened));
            sourceIndex_.emplace(files::ByteSource::Of(*source_));
        }
        return sourceIndex_->Find(number);
    }

    T_NoteFile& file_;
    TSysOptions options_;
    // The folder and the source name are references to the caller's strings, which must outlive
    // the writer; the options are a copy.
    const std::string& workFolder_;
    const std::string& sourceFile_;
    T_TreeNode* root_;
    bool saveMarks_ = false;
    std::optional<T_AscCrypt> cipher_;
    std::string fileHeader_;
    std::vector<NodeRecord> nodes_;
    std::vector<AttachRecord> attachments_;
    std::optional<win::ReadOnlyFile> source_;
    std::optional<files::AttachmentIndex> sourceIndex_;
};

// The nodes keep their old attachment numbers and the work files remain until CommitSave is
// called, so the bytes can be dropped without losing anything.
std::string T_NoteFile::WriteToBytes(const TSysOptions& options, const std::string& workFolder,
                                     const std::string& sourceFile, T_TreeNode* root)
{
    Writer writer(*this, options, workFolder, sourceFile, root);
    writer.Plan();
    files::StringSink sink;
    writer.Write(sink);
    writer.Handover();
    // `out` is a member of a local object, so without the move the whole notebook would be copied.
    return std::move(sink.out);
}

void T_NoteFile::SaveToFile(const std::string& fileName, const TSysOptions& options, const std::string& workFolder,
                            const std::string& sourceFile, T_TreeNode* root)
{
    WriteToFile(fileName, options, workFolder, sourceFile, root);
    CommitSave();
}

// Must run only when the written notebook is in place, since the work files it deletes held the
// attachments' data until then. The lists are emptied at the end, so a further call does nothing.
void T_NoteFile::CommitSave()
{
    // By position: a new number may equal the old number of another attachment.
    for (const PendingNumber& pending : pendingNumbers_) {
        auto& list = pending.node->Attachments;
        // The list may have changed since the write: an entry that is gone or has another number
        // is left alone. When old numbers 2 and 1 become 1 and 2, both read 1 after the first
        // step, and only the position tells them apart.
        if (pending.index < list.size() && list[pending.index].Number == pending.oldNumber)
            list[pending.index].Number = pending.newNumber;
    }
    for (const std::string& work : pendingWorkFiles_)
        win::DeleteFile(work);
    pendingNumbers_.clear();
    pendingWorkFiles_.clear();
}

std::string PrepareAttachmentSource(const std::string& currentFile, const std::string& workFolder)
{
    // Tested before the file is looked for, so a missing folder raises even when there is no
    // notebook to read.
    if (workFolder.empty())
        throw std::invalid_argument("PrepareAttachmentSource: no work folder");
    const auto file = win::ReadOnlyFile::OpenIfExists(currentFile);
    if (!file)
        return {};
    return PrepareAttachmentSource(*file, workFolder);
}

// Makes a small notebook in the work folder that holds only the attachment area of `file`, and
// returns its name. The result is empty when the file has no such area, and then nothing is
// written.
std::string PrepareAttachmentSource(const win::ReadOnlyFile& file, const std::string& workFolder)
{
    if (workFolder.empty())
        throw std::invalid_argument("PrepareAttachmentSource: no work folder");
    const int64_t area = files::FindAttachmentArea(files::ByteSource::Of(file));
    if (area < 0)
        return {};
    // The name is fixed, so a work folder holds one such copy at a time.
    const std::string dest = workFolder + "/dataFile";
    try {
        // Mode 0600 lets only the owner read and write the copy.
        win::FileSink sink(dest, win::NativePath(dest), 0600, false);
        std::string head(kNoteFileMagic);
        // The first zero word is an empty file header, the second the zero node header length that
        // opens the attachment area. FindAttachmentArea can so walk the copy like a notebook
        // without nodes.
        files::AppendLe32(head, 0);
        files::AppendLe32(head, 0);
        sink.Write(head);
        // Everything from the area's start to the end of the file is copied unparsed, so the
        // records keep their numbers.
        files::FileOutput(sink).CopyFrom(file, area, static_cast<uint64_t>(file.Size() - area));
        sink.Finish(false);
    } catch (...) {
        // The sink belongs to the try block and is already destroyed here, so the unfinished copy
        // is no longer held open by it when it is deleted.
        win::DeleteFile(dest);
        throw;
    }
    return dest;
}

// True when at least one attachment has its data in the notebook file and not in a work file. The
// walk has no early end and visits the whole tree; a null root gives false.
bool AttachmentsInFile(T_TreeNode* root)
{
    bool needed = false;
    files::ForEachInPreOrder(root, [&](T_TreeNode* node, int) {
        for (const R_Attach& a : node->Attachments)
            if ((a.Number & R_Attach::kStateMask) != R_Attach::kInWorkFile)
                needed = true;
    });
    return needed;
}

// Writes into `fileName` itself, unlike SaveNotebookFileFrom, and leaves CommitSave to the caller.
void T_NoteFile::WriteToFile(const std::string& fileName, const TSysOptions& options, const std::string& workFolder,
                             const std::string& sourceFile, T_TreeNode* root, bool flushToDisk)
{
    if (fileName.empty())
        throw std::invalid_argument("T_NoteFile::WriteToFile: no file name");
    Writer writer(*this, options, workFolder, sourceFile, root);
    // Runs before the file is opened, so a notebook that fails the checks leaves an existing file
    // as it was.
    writer.Plan();
    // Opened outside the clean-up: a file that could not be opened (a link, a file this user may
    // not write, something that is no file) was neither made nor emptied here and must stay.
    win::FileSink sink(fileName, win::NativePath(fileName), 0666, false);
    try {
        files::FileOutput out(sink);
        writer.Write(out);
        sink.Finish(flushToDisk);
    } catch (...) {
        win::DeleteFile(fileName);
        throw;
    }
    // Reached only after Finish has succeeded; a failed write leaves the pending lists as they
    // were.
    writer.Handover();
}

void SaveNotebookFile(T_NoteFile& noteFile, const std::string& fileName, const std::string& currentFile,
                      const TSysOptions& options, const std::string& workFolder, T_TreeNode* root,
                      const std::function<void()>& beforeReplace)
{
    if (fileName.empty())
        throw std::invalid_argument("SaveNotebookFile: no file name");
    // The copy is made only when some attachment needs it, so a notebook whose attachments all lie
    // in work files does not have its current file read here.
    const std::string source = AttachmentsInFile(root) ? PrepareAttachmentSource(currentFile, workFolder) : std::string();
    SaveNotebookFileFrom(noteFile, fileName, source, options, workFolder, root, beforeReplace);
}

// Takes over `source` and deletes it on success and on failure alike, so it must be a copy made
// for this save, never a notebook that is to be kept. It may be empty when no attachment needs it.
void SaveNotebookFileFrom(T_NoteFile& noteFile, const std::string& fileName, const std::string& source,
                          const TSysOptions& options, const std::string& workFolder, T_TreeNode* root,
                          const std::function<void()>& beforeReplace)
{
    const auto removeSource = [&] {
        if (!source.empty())
            win::DeleteFile(source);
    };
    try {
        // The writer lives inside the try block, so it and the source file it holds open are gone
        // before removeSource runs, on either way out.
        T_NoteFile::Writer writer(noteFile, options, workFolder, source, root);
        writer.Plan();
        // Made after Plan, so a notebook that fails the checks does not get as far as a
        // replacement file.
        win::FileReplacement replacement(fileName);
        files::FileOutput out(replacement.Sink());
        writer.Write(out);
        replacement.Commit(beforeReplace);
        writer.Handover();
    } catch (...) {
        removeSource();
        throw;
    }
    // Numbers change and work files go only now that the new file has replaced the old one. After
    // a failure above, the nodes still have their old numbers and the work files are still there
    // for another try.
    noteFile.CommitSave();
    removeSource();
}

} // namespace orrelin
