// Reading notebooks: records taken one after another from the bytes or from the file read a
// window at a time, the node records walked on a stack of our own.

#include "storage/Files.h"

#include "platform/vcl/Classes.h"
#include "platform/vcl/DateTime.h"
#include "platform/vcl/Format.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/Codepage932.h"
#include "platform/win/Exception.h"
#include "storage/AscCrypt.h"
#include "storage/FilesDetail.h"
#include "storage/FilesXml.h"
#include "storage/NodeBody.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <stdexcept>

namespace orrelin {

using namespace win::literals;
using files::HeaderLines;

namespace {

int32_t IntOr(std::string_view text, int32_t fallback)
{
    return text.empty() ? fallback : vcl::StrToIntDef(text, fallback);
}

vcl::TColor ColorOr(std::string_view text, vcl::TColor fallback)
{
    if (text.empty())
        return fallback;
    try {
        return vcl::StringToColor(text);
    } catch (const vcl::EConvertError&) {
        return fallback;
    }
}

std::string DecodeUserIcon(std::string_view text)
{
    std::string bytes(text.size() / 2, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(((text[2 * i] & 0x0F) << 4) | (text[2 * i + 1] & 0x0F));
    return bytes;
}

} // namespace

std::string files::DefaultIconName(int number)
{
    return "アイコン-&"_sj + std::to_string(number);
}

T_NoteFile::T_NoteFile() : Today(vcl::FormatDateTime("yyyy/mm/dd", vcl::Date()))
{
    for (int i = 0; i < 8; ++i)
        IconNames[static_cast<size_t>(i)] = files::DefaultIconName(i + 1);
}

std::string T_NoteFile::AttachmentWorkFileName(const std::string& folder, int32_t number)
{
    std::string name = folder;
    if (name.empty() || name.back() != '/')
        name.push_back('/');
    return name + "A" + vcl::IntToHex(number & R_Attach::kNumberMask, 3);
}

namespace {

// A double-byte character at `i`: a lead byte followed by a byte that can end one. A lead byte
// before any other byte stands alone, and that byte is judged on its own.
bool PairAt(std::string_view text, size_t i)
{
    return i + 1 < text.size() && win::IsDBCSLeadByte(text[i]) &&
           win::IsDBCSTrailByte(static_cast<unsigned char>(text[i + 1]));
}

} // namespace

std::string BareAttachmentName(std::string_view name)
{
    // The second byte of a double-byte character may equal "\" (0x5C); only a real separator counts.
    size_t start = 0;
    for (size_t i = 0; i < name.size(); ++i) {
        if (PairAt(name, i)) {
            ++i;
            continue;
        }
        if (name[i] == '/' || name[i] == '\\')
            start = i + 1;
    }
    std::string bare;
    bare.reserve(name.size() - start);
    bool loneLead = false;  // `bare` ends with a lead byte that begins no character
    for (size_t i = start; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        const bool pair = PairAt(name, i);
        if (!pair && (c < 0x20 || c == 0x7F))
            continue;
        // With the control bytes between them gone, a lone lead byte would make one character
        // of the byte that now follows it; it goes, so the name reads as it was judged.
        if (loneLead && win::IsDBCSTrailByte(c))
            bare.pop_back();
        bare.push_back(name[i]);
        if (pair)
            bare.push_back(name[++i]);
        loneLead = !pair && win::IsDBCSLeadByte(c);
    }
    if (bare.empty() || bare == "." || bare == "..")
        return "添付ファイル"_sj;
    return bare;
}

// ---------------------------------------------------------------------------------------------
// Reading

bool files::RecordReader::Skip(std::string_view magic)
{
    if (!Fill(magic.size()) || bytes_.substr(pos_, magic.size()) != magic)
        return false;
    pos_ += magic.size();
    return true;
}

std::string_view files::RecordReader::Next()
{
    if (!Fill(1))
        return {};
    if (!Fill(4))
        FailTruncated();
    const uint32_t length = Le32(bytes_.data() + pos_) & kLengthMask;
    pos_ += 4;
    if (!Fill(length))
        FailTruncated();
    const std::string_view record = bytes_.substr(pos_, length);
    pos_ += length;
    return record;
}

bool files::RecordReader::Fill(size_t count)
{
    const size_t held = bytes_.size() - pos_;
    if (held >= count)
        return true;
    if (!file_)
        return false;
    // What is left of the window moves to the front, and the rest of the window is read behind
    // it. A record larger than the window widens it for the rest of the load.
    std::string& buffer = *buffer_;
    const size_t size = std::max({window_, count, buffer.size()});
    if (buffer.size() < size) {
        std::string grown(size, '\0');
        if (held > 0)
            std::memcpy(grown.data(), bytes_.data() + pos_, held);
        buffer.swap(grown);
    } else if (held > 0) {
        std::memmove(buffer.data(), bytes_.data() + pos_, held);
    }
    const size_t read = file_->ReadUpTo(fileOffset_, size - held, buffer.data() + held);
    if (digest_)
        digest_->Add(std::string_view(buffer.data() + held, read));
    fileOffset_ += static_cast<int64_t>(read);
    bytes_ = std::string_view(buffer.data(), held + read);
    pos_ = 0;
    return bytes_.size() >= count;
}

void files::RecordReader::DigestRest(T_LoadedArea* area)
{
    if (!file_ || !digest_)
        return;
    if (area) {
        // What was read of the file ahead of the records is in the digest already.
        const int64_t held = fileOffset_ - static_cast<int64_t>(bytes_.size());
        if (area->Start() < held || area->Start() > fileOffset_)
            throw std::logic_error("RecordReader::DigestRest: the area starts outside the bytes held");
        area->Add(bytes_.substr(static_cast<size_t>(area->Start() - held)));
    }
    std::string piece(window_, '\0');
    while (const size_t read = file_->ReadUpTo(fileOffset_, piece.size(), piece.data())) {
        digest_->Add(std::string_view(piece.data(), read));
        if (area)
            area->Add(std::string_view(piece.data(), read));
        fileOffset_ += static_cast<int64_t>(read);
    }
    if (area)
        area->Finish();
}

class T_NoteFile::Reader {
public:
    // With `bodies`, the bodies of a notebook that is not enciphered are left in the file.
    Reader(T_NoteFile& file, files::RecordReader& records, T_TreeNode* root, const TSysOptions& options, bool rootOnly,
           std::shared_ptr<T_BodyStore> bodies = nullptr)
        : file_(file), records_(records), root_(root), options_(options), rootOnly_(rootOnly), bodies_(std::move(bodies))
    {
    }

    int Run()
    {
        file_.AttachCount = 0;
        file_.LimitOutCount = 0;
        file_.LimitTodayCount = 0;
        file_.Damage.clear();
        file_.AttachmentAreaStart = -1;
        if (!records_.Skip(kNoteFileMagic))
            return kLoadNotNotebook;
        // A notebook always has header keys; the magic alone is not a notebook.
        if (!ParseHeader())
            return kLoadNotNotebook;
        ReadFileHeader();
        // Asking for a password that cannot match would only make the user doubt his password.
        if (!file_.Verifier.empty() && !IsPasswordHash(file_.Verifier))
            throw vcl::Exception("パスワードの照合情報が壊れています。このファイルは開けません。"_sj);
        if (!file_.Verifier.empty() && file_.KeepCipherText)
            keepCipher_ = true;
        else if (!file_.Verifier.empty() && !AskPassword())
            return kLoadCancelled;
        if (cipher_ || keepCipher_)
            bodies_.reset();
        ParseHeader();
        if (!ReadTree())
            return kLoadNotNotebook;
        // The writer always writes the root, and the tree ends only at the end of the file or at
        // the zero word before the attachments: anything else is damage.
        if (nodesRead_ == 0)
            NoteDamage("ノードの記録がありません。"_sj);
        else if (!rootOnly_ && !lines_.TextEmpty())
            NoteDamage(vcl::Format("%d 番目のノードの階層が壊れています。それ以降のノードは読み込めませんでした。"_sj,
                                   {nodesRead_ + 1}));
        if (selected_ >= 0 && selected_ < root_->Owner()->Count())
            if (auto* node = dynamic_cast<T_TreeNode*>(root_->Owner()->Item(selected_)))
                node->StateFlags |= T_TreeNode::kStateSelected;
        return kLoadOk;
    }

private:
    // The next record as the header lines; false when it is empty. The lines keep a copy of
    // it, since the reader's views last only until its next record.
    bool ParseHeader()
    {
        const int64_t start = records_.Offset();
        header_.assign(records_.Next());
        lines_.Parse(header_);
        // Past a zero length word, not at the end of the bytes, lies the attachment area.
        const bool zeroWord = header_.empty() && records_.Offset() == start + 4;
        file_.AttachmentAreaStart = zeroWord ? records_.Offset() : -1;
        return !header_.empty();
    }

    void ReadBody(T_TreeNode& node)
    {
        const std::string_view body = records_.Next();
        if (bodies_) {
            node.Body = T_NodeBody(bodies_, bodies_->Add(records_.Offset() - static_cast<int64_t>(body.size()), body));
            return;
        }
        node.Body = cipher_ || keepCipher_ ? Decipher(body, "本文"_sj) : std::string(body);
    }

    void ReadFileHeader()
    {
        T_NoteFile& f = file_;
        f.Version = vcl::StrToIntDef("$" + std::string(lines_.Value("version")), 0);
        f.DefaultExt = lines_.Value("defaultext");
        f.DefaultIcon = IntOr(lines_.Value("DefaultIcon"), 2);
        f.DrawIconNum = IntOr(lines_.Value("DrawIconNum"), -1);
        f.IsDateTimeFormat = lines_.Value("isdatetimeformat") == "1";
        f.MarkSave = static_cast<uint8_t>(IntOr(lines_.Value("MarkSave"), 0));
        f.NewNodeName = lines_.Value("newnodename");
        f.NewEditor = static_cast<uint8_t>(IntOr(lines_.Value("neweditor"), 0));
        f.NodeViewColumn = lines_.Value("NodeViewColumn");
        f.NodeViewHeight = IntOr(lines_.Value("NodeViewHeight"), 0);
        f.NotifyLimitOut = lines_.Value("NotifyLimitOut") == "1";
        f.NotifyLimitToday = lines_.Value("NotifyLimitToday") == "1";
        f.Verifier = lines_.Value("password");
        f.PasswordHint = lines_.Value("password.hint");
        const int32_t charset = IntOr(lines_.Value("rich.font.charset"), 128);
        f.RichFont.FontCharset = charset >= 0 && charset <= 255 ? static_cast<uint8_t>(charset) : 128;
        const std::string_view fontName = lines_.Value("rich.font.name");
        f.RichFont.FontName = fontName.empty() ? MsGothicFontName() : std::string(fontName);
        f.RichFont.FontSize = IntOr(lines_.Value("rich.font.size"), 9);
        f.VisibleDateEx = static_cast<uint8_t>(IntOr(lines_.Value("VisibleDateEx"), 0));
        f.VisibleListEx = static_cast<uint8_t>(IntOr(lines_.Value("VisibleListEx"), 0));
        f.WordWrap = lines_.Value("wordwrap") != "0";
        f.IconMenuVisible = 0xFF;
        for (int i = 1; i <= 8; ++i) {
            const std::string number = std::to_string(i);
            if (lines_.Value("IconMenuVisible" + number) == "0")
                f.IconMenuVisible &= static_cast<uint8_t>(~(1u << (i - 1)));
            const std::string_view name = lines_.Value("IconName" + number);
            f.IconNames[static_cast<size_t>(i - 1)] = name.empty() ? files::DefaultIconName(i) : std::string(name);
        }
        const std::string_view icon = lines_.Value("UserIconBitmap");
        f.UserIcon = icon.empty() ? std::string() : DecodeUserIcon(icon);
        if (lines_.Has("selectednode"))
            selected_ = vcl::StrToIntDef(lines_.Value("selectednode"), 0);
    }

    bool AskPassword()
    {
        std::string password;
        for (;;) {
            if (file_.OnPassword)
                file_.OnPassword(file_, file_.PasswordHint, password);
            if (password.empty())
                return false;
            if (PasswordHash(password) == file_.Verifier)
                break;
        }
        WipeSecret(password);
        cipher_.emplace();
        cipher_->SetKey(file_.Verifier);
        return true;
    }

    // The attachment names of the current header, "AttachFile.1" onwards, in one pass over its
    // lines: a count larger than the lines can hold is cut to them, and no number beyond the
    // 4,095 the format can address is handed out.
    void ReadAttachments(T_TreeNode& node)
    {
        const int32_t count = IntOr(lines_.Value("AttachFileCount"), 0);
        if (count <= 0)
            return;
        const size_t n = std::min<size_t>(static_cast<size_t>(count), lines_.Items().size());
        std::vector<std::optional<std::string_view>> names(n);
        constexpr std::string_view kPrefix = "AttachFile.";
        for (const auto& line : lines_.Items()) {
            if (!line.hasName || line.name.size() <= kPrefix.size() ||
                !files::SameAscii(line.name.substr(0, kPrefix.size()), kPrefix))
                continue;
            const std::string_view digits = line.name.substr(kPrefix.size());
            const auto k = vcl::TryStrToInt(digits);
            if (!k || *k < 1 || static_cast<size_t>(*k) > n || std::to_string(*k) != digits)
                continue;
            auto& slot = names[static_cast<size_t>(*k - 1)];
            if (!slot)
                slot = line.value;
        }
        for (size_t k = 0; k < n && file_.AttachCount < kMaxAttachments; ++k) {
            R_Attach attach;
            attach.FileName = BareAttachmentName(names[k].value_or(std::string_view()));
            attach.Number = ++file_.AttachCount;
            node.Attachments.push_back(std::move(attach));
        }
        node.SortAttachments();
    }

    // The node's keys; returns whether the node is to be expanded once its children are read.
    bool ReadNodeKeys(T_TreeNode& node)
    {
        ReadAttachments(node);
        const int image = IntOr(lines_.Value("imageindex"), 2);
        node.SetImageIndex(image);
        node.SetSelectedIndex(image);
        uint8_t mark = 0;
        if (!lines_.Value("mark").empty() || !lines_.Value("overlayindex").empty())
            mark |= T_TreeNode::kMarkMarked;
        if (!lines_.Value("check").empty())
            mark |= T_TreeNode::kMarkChecked;
        node.SetMark(mark);
        node.Ext = lines_.Value("ext");
        node.DocType = lines_.Value("doctype") == "TXT" ? T_TreeNode::kDocTxt : T_TreeNode::kDocRtf;
        node.EditColor = ColorOr(lines_.Value("EditColor"), vcl::clWindow);
        node.FontColor = ColorOr(lines_.Value("FontColor"), vcl::clWindowText);
        node.KeepIndex = IntOr(lines_.Value("KeepIndex"), -1);
        file_.KeepTreeAlignTop = lines_.Value("KeepTreeAlignTop") == "1";
        file_.KeepTreeHeight = IntOr(lines_.Value("KeepTreeHeight"), 0);
        file_.KeepTreeWidth = IntOr(lines_.Value("KeepTreeWidth"), 0);
        node.ReadOnly = !lines_.Value("ReadOnly").empty();
        uint8_t state = 0;
        if (!lines_.Value("FixedTab").empty())
            state |= T_TreeNode::kStateFixedTab;
        if (!lines_.Value("Selected").empty())
            state |= T_TreeNode::kStateSelected;
        const bool expanded = !lines_.Value("expanded").empty();
        if (expanded)
            state |= T_TreeNode::kStateExpanded;
        node.StateFlags = state;
        if (options_.Contains(TSysOption::eSYS_SAVELINEMARK)) {
            node.LineMarks.clear();
            const std::string_view marks = lines_.Value("LineMark");
            if (!marks.empty()) {
                vcl::TStringList items;
                items.SetCommaText(marks);
                node.LineMarks.reserve(static_cast<size_t>(items.Count()));
                for (int i = 0; i < items.Count(); ++i)
                    node.LineMarks.push_back(vcl::StrToIntDef(items.Strings(i), -1));
            }
        }
        R_NodeDate& date = node.NodeDate;
        date.Progress = IntOr(lines_.Value("NodeProgress"), 0);
        for (size_t d = 0; d < files::kDateStems.size(); ++d) {
            const std::string_view value = lines_.Value(std::string(files::kDateStems[d]) + std::string(files::kDateStr));
            const bool defaultToday = d == R_NodeDate::kCreated || d == R_NodeDate::kUpdated;
            date.Dates[d] = value.empty() && defaultToday ? file_.Today : std::string(value);
        }
        node.CaretData = R_CaretData{0, IntOr(lines_.Value("SelStart"), 0), IntOr(lines_.Value("TopRow"), 0)};
        CountDueDate(node);
        return options_.Contains(TSysOption::eSYS_KEEPNODE) && expanded;
    }

    void CountDueDate(const T_TreeNode& node)
    {
        if (!file_.NotifyLimitOut && !file_.NotifyLimitToday)
            return;
        const std::string& due = node.NodeDate.Dates[R_NodeDate::kDue];
        if (due.empty() || !node.NodeDate.Dates[R_NodeDate::kCompleted].empty())
            return;
        if (due == file_.Today)
            ++file_.LimitTodayCount;
        else if (due < file_.Today)
            ++file_.LimitOutCount;
    }

    // The first problem found is the one reported.
    void NoteDamage(std::string what)
    {
        if (file_.Damage.empty())
            file_.Damage = std::move(what);
    }

    // Deciphered `text` of the node read next (as it stands without the key); text that no cipher
    // writes is reported.
    std::string Decipher(std::string_view text, std::string_view part)
    {
        if (!T_AscCrypt::IsCipherText(text))
            NoteDamage(vcl::Format("%d 番目のノードの暗号化された%sが壊れています。"_sj, {nodesRead_ + 1, part}));
        return cipher_ ? cipher_->Decrypt(text) : std::string(text);
    }

    T_TreeNode* MakeNode(T_TreeNode* parent)
    {
        if (!parent)
            return root_;
        std::string title(lines_.Value("text"));
        if (cipher_ || keepCipher_)
            title = Decipher(title, "タイトル"_sj);
        vcl::TTreeNode* added = parent->Owner()->AddChild(parent, title);
        auto* node = dynamic_cast<T_TreeNode*>(added);
        if (!node)
            throw std::logic_error("T_NoteFile: the tree's node factory does not make T_TreeNode");
        return node;
    }

    int NextLevel() const
    {
        const std::string_view level = lines_.Value("level");
        return level.empty() ? -1 : vcl::StrToIntDef(level, -1);
    }

    // The node records in pre-order; false for a broken tree (a second root). The records of
    // a node's children are read before its next sibling, on a stack of our own, so that no depth
    // of nesting in a file can exhaust the call stack. Frame k holds the children of frame k-1's
    // node; its nodes lie k levels below the root.
    bool ReadTree()
    {
        struct Frame {
            T_TreeNode* parent;
            T_TreeNode* node = nullptr;
            bool expand = false;
        };
        std::vector<Frame> frames{{nullptr}};
        bool result = true;
        bool startNode = true;
        for (;;) {
            if (startNode) {
                Frame& frame = frames.back();
                const int depth = static_cast<int>(frames.size()) - 1;
                if (lines_.TextEmpty()) {
                    result = true;
                } else {
                    T_TreeNode* node = MakeNode(frame.parent);
                    frame.node = node;
                    frame.expand = ReadNodeKeys(*node);
                    ReadBody(*node);
                    ++nodesRead_;
                    if (file_.OnNodeRead)
                        file_.OnNodeRead(*node);
                    if (rootOnly_) {
                        result = true;
                    } else {
                        ParseHeader();
                        const int level = NextLevel();
                        if (lines_.TextEmpty()) {
                            result = true;
                        } else if (level == 0) {
                            result = false;
                        } else if (level == depth) {
                            continue;
                        } else if (level < depth) {
                            result = true;
                        } else {
                            // A level more than one deeper is taken as a child all the same.
                            if (level > depth + 1)
                                NoteDamage(vcl::Format(
                                    "%d 番目のノードの階層が飛んでいます。一つ上のノードの子として読み込みました。"_sj,
                                    {nodesRead_ + 1}));
                            frames.push_back(Frame{node});
                            continue;
                        }
                    }
                }
            }
            // The frame ends with `result`; its parent frame goes on.
            frames.pop_back();
            if (frames.empty())
                return result;
            if (!result) {
                startNode = false;
                continue;
            }
            Frame& parentFrame = frames.back();
            parentFrame.node->SetExpanded(parentFrame.expand);
            startNode = NextLevel() == static_cast<int>(frames.size()) - 1;
            if (!startNode)
                result = true;
        }
    }

    T_NoteFile& file_;
    files::RecordReader& records_;
    T_TreeNode* root_;
    TSysOptions options_;
    bool rootOnly_;
    std::string header_;
    HeaderLines lines_;
    std::shared_ptr<T_BodyStore> bodies_;
    std::optional<T_AscCrypt> cipher_;
    bool keepCipher_ = false;  // enciphered, read without the key (KeepCipherText)
    int selected_ = -1;
    int nodesRead_ = 0;
};

int T_NoteFile::LoadFromBytes(std::string_view bytes, T_TreeNode* node, const TSysOptions& options, bool rootOnly)
{
    if (!node)
        throw std::invalid_argument("T_NoteFile::LoadFromBytes: no node to read into");
    files::RecordReader records(bytes);
    return Reader(*this, records, node, options, rootOnly).Run();
}

int T_NoteFile::LoadFromFile(const std::string& fileName, T_TreeNode* node, const TSysOptions& options, bool rootOnly)
{
    if (!node)
        throw std::invalid_argument("T_NoteFile::LoadFromFile: no node to read into");
    LoadDigest.clear();
    LoadedArea.reset();
    win::ReadOnlyFile file(fileName);
    win::Sha256Stream digest;
    // The digest is of the bytes this load takes, read on to the end of the file once the
    // records are through; so is the attachment area, which starts with the zero word the records
    // have just passed.
    const auto digested = [&](files::RecordReader& records, const win::ReadOnlyFile& read, int result) {
        if (result == kLoadOk) {
            std::shared_ptr<T_LoadedArea> area;
            if (HoldAttachmentArea && AttachmentAreaStart >= 4 && records.Offset() == AttachmentAreaStart)
                area = std::make_shared<T_LoadedArea>(read.Duplicate(), AttachmentAreaStart - 4);
            records.DigestRest(area.get());
            if (const std::optional<win::Sha256Digest> whole = digest.Finish()) {
                LoadDigest = win::HexDigest(*whole);
                LoadedArea = std::move(area);
            }
        }
        return result;
    };
    if (!OnBodiesRead || file.Size() < kBodiesInFileFrom) {
        files::RecordReader records(file);
        records.DigestReads(digest);
        return digested(records, file, Reader(*this, records, node, options, rootOnly).Run());
    }
    auto bodies = std::make_shared<T_BodyStore>(std::move(file));
    files::RecordReader records(bodies->File());
    records.DigestReads(digest);
    // The nodes read keep their bodies' slots whatever becomes of the load.
    int result = kLoadOk;
    try {
        result = digested(records, bodies->File(), Reader(*this, records, node, options, rootOnly, bodies).Run());
    } catch (...) {
        bodies->Start(OnBodiesRead);
        throw;
    }
    bodies->Start(OnBodiesRead);
    return result;
}

int T_NoteFile::LoadXmlFile(const std::string& fileName, T_TreeNode* root)
{
    if (!root)
        throw std::invalid_argument("T_NoteFile::LoadXmlFile: no node to read into");
    return orrelin::LoadXmlFile(*this, fileName, *root);
}

} // namespace orrelin
