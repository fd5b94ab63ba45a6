/*
 * Reads one notebook record by record and hands the wanted nodes to OnNode as plain text.
 * SearchFile and SearchBytes reset the outcome, then let a Reader check the leading mark, parse
 * the header, settle the password and loop over the nodes. After the header, the records come in
 * pairs, a node's header lines and then its body. The return value says only whether the search
 * goes on; what became of the file is left in the outcome and message.
 */
#include "grep/QonReader.h"

#include "myVCL/Rtf2text.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/Codepage932.h"
#include "platform/win/Exception.h"
#include "platform/win/FileDescriptors.h"
#include "storage/AscCrypt.h"
#include "storage/Files.h"
#include "storage/FilesDetail.h"

#include <algorithm>
#include <optional>

namespace orrelin::grep {

using namespace win::literals;

namespace {

const std::string& PasswordSkippedMessage()
{
    static const std::string text = "パスワードが入力されなかったため、読み込みませんでした。"_sj;
    return text;
}

} // namespace

// Walks the records of one notebook and hands its nodes to the owner.
class T_QonFile::Reader {
public:
    Reader(T_QonFile& owner, files::RecordReader& records) : owner_(owner), records_(records) {}

    bool Run()
    {
        // A file without the mark is no error: it gets no message, and true lets the search go on
        // to the next one.
        if (!records_.Skip(kNoteFileMagic)) {
            owner_.outcome_ = TOutcome::NotNotebook;
            return true;
        }
        files::HeaderLines header;
        const std::string headerText(records_.Next());
        header.Parse(headerText);
        const std::string verifier(header.Value("password"));
        if (!verifier.empty()) {
            // SkipPassword is tested first, so once it is set neither the default password is
            // tried nor the user asked.
            if (owner_.Settings->SkipPassword || !owner_.CheckPassword(verifier, std::string(header.Value("password.hint")))) {
                owner_.Fail(TOutcome::PasswordSkipped, PasswordSkippedMessage());
                return true;
            }
            // The cipher exists only for an enciphered notebook; ReadNodes decides by its presence
            // whether to decrypt titles and bodies.
            cipher_.emplace();
            cipher_->SetKey(verifier);
        }
        return ReadNodes();
    }

private:
    bool ReadNodes()
    {
        files::HeaderLines lines;
        std::string headerText;
        // One node item for the whole file: its strings keep their memory from node to node.
        R_NodeItem node;
        for (;;) {
            headerText.assign(records_.Next());
            // An empty header record marks the end of the nodes.
            if (headerText.empty())
                return true;
            lines.Parse(headerText);
            node.Title = lines.Value("text");
            if (cipher_)
                node.Title = cipher_->Decrypt(node.Title);
            const std::string_view level = lines.Value("level");
            // A missing or unreadable level becomes -1. Such a node leaves the kept names alone
            // and gets the same path as the node before it.
            const int depth = level.empty() ? -1 : vcl::StrToIntDef(level, -1);
            // Done before the document type is looked at: a node that is filtered out can still be
            // the ancestor of one that is wanted.
            if (depth > 0)
                KeepName(depth, node.Title);
            node.Path = path_;
            const TDocType type = lines.Value("doctype") == "TXT" ? TDocType::eDOC_TXT : TDocType::eDOC_RTF;
            // The body has to be taken even for a node that is passed over, or the next round
            // would parse it as header lines.
            const std::string_view body = records_.Next();
            if (!owner_.Settings->DocTypes.Contains(type) || !owner_.OnNode)
                continue;
            const bool rich = type == TDocType::eDOC_RTF;
            if (cipher_) {
                std::string text = cipher_->Decrypt(body);
                if (rich)
                    SetText(node, text);
                else
                    node.Text = std::move(text);
            } else if (rich) {
                SetText(node, body);
            } else {
                node.Text.assign(body);
            }
            bool stop = false;
            owner_.OnNode(owner_, node, stop);
            if (stop)
                return false;
        }
    }

    // The plain text of a rich body, converted through the owner's buffer.
    void SetText(R_NodeItem& node, std::string_view rtf)
    {
        // The buffer only grows, and it is given the size of the rich source, which must be enough
        // for the converted text. The call returns the length that counts.
        std::string& scratch = owner_.textBuffer_;
        if (scratch.size() < rtf.size())
            scratch.resize(rtf.size());
        node.Text.assign(scratch.data(), RtfToText(rtf, scratch.data()));
    }

    // Keeps `title` as the name of level `depth` and sets the path of its ancestors. A level
    // deeper than one below the previous node names ancestors the file never gave: it is taken
    // as one below the deepest kept name.
    void KeepName(int depth, const std::string& title)
    {
        // With names A, B, C kept, level 2 titled D keeps one name: the path is "\A" and the names
        // become A, D. Level 7 after that wants six names but finds two, so the path is "\A\D".
        // The caller passes only levels above 0, so the subtraction cannot wrap.
        const size_t wanted = static_cast<size_t>(std::min(depth, kMaxDepth)) - 1;
        const size_t keep = std::min(wanted, names_.size());
        names_.resize(keep);
        path_.clear();
        for (const std::string& name : names_) {
            path_ += '\\';
            path_ += name;
        }
        names_.push_back(title);
    }

    T_QonFile& owner_;
    files::RecordReader& records_;
    std::optional<T_AscCrypt> cipher_;
    std::vector<std::string> names_;  // names_[k]: the name kept for level k + 1
    std::string path_;                // of the current node
};

void T_QonFile::Fail(TOutcome outcome, std::string message)
{
    outcome_ = outcome;
    message_ = std::move(message);
}

// Tries the default password silently, then asks until the answer is right or empty. Without an
// OnPassword handler a wrong default means the file is skipped.
bool T_QonFile::CheckPassword(const std::string& verifier, const std::string& hint)
{
    if (!Settings->DefaultPassword.empty() && PasswordHash(Settings->DefaultPassword) == verifier)
        return true;
    if (!OnPassword)
        return false;
    // The flag is false for the first question and true for each repeat, so the handler can tell
    // that its last answer was wrong.
    for (passwordRejected_ = false;; passwordRejected_ = true) {
        bool skipAll = false;
        std::string password;
        OnPassword(*this, FileName, skipAll, password, hint);
        // Written to the shared settings before the password is looked at, so it holds for later
        // files even when a password came with it.
        if (skipAll)
            Settings->SkipPassword = true;
        if (password.empty())
            return false;
        // The result is kept in a variable so that the typed password is wiped whether it was
        // right or wrong.
        const bool right = PasswordHash(password) == verifier;
        WipeSecret(password);
        if (right)
            return true;
    }
}

// FileName is not set here: OnPassword is given whatever the field already holds.
bool T_QonFile::SearchBytes(std::string_view bytes, R_FileData& settings)
{
    Settings = &settings;
    outcome_ = TOutcome::Read;
    message_.clear();
    try {
        files::RecordReader records(bytes);
        Reader reader(*this, records);
        return reader.Run();
    } catch (const std::exception& e) {
        // An exception becomes an outcome, so one damaged file does not end the search. Nodes
        // handed over before it stay handed over, and an exception thrown by a handler ends up
        // here too.
        Fail(TOutcome::Failed, e.what());
        return true;
    }
}

bool T_QonFile::SearchFile(const std::string& fileName, R_FileData& settings)
{
    FileName = fileName;
    Settings = &settings;
    outcome_ = TOutcome::Read;
    message_.clear();
    try {
        std::optional<win::ReadOnlyFile> file = win::ReadOnlyFile::OpenIfExists(fileName);
        if (!file) {
            outcome_ = TOutcome::Missing;
            return true;
        }
        // The records read through a buffer that belongs to the object, so one T_QonFile cannot
        // read two files at once.
        files::RecordReader records(*file, readBuffer_);
        Reader reader(*this, records);
        return reader.Run();
    } catch (const std::exception& e) {
        Fail(TOutcome::Failed, e.what());
        return true;
    }
}

} // namespace orrelin::grep
