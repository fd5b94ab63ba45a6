#pragma once
// Following a "becky:" link: the mail locator. A link names a mail of the mail client by its
// Message-ID. The locator finds the mail in the index files ("Folder.idx") of the client's data
// folder, writes "folder\?index" into the mail-selection block (platform/win/MailBlock.h) and
// starts the client, whose plug-in selects that mail when the client's window comes forward.
//
// Index files belong to the client and are read as untrusted bytes: lines end with CR or LF,
// fields are separated by 0x01, and a line names the mail only when the Message-ID stands in its
// seventh field; the line's second field is the mail's index.

#include <functional>
#include <string>
#include <string_view>

namespace win {
class TMailBlockWriter;
}

namespace orrelin {

// The mail client as the notebook program knows it (settings, section MailClient).
struct R_MailClient {
    std::string DataDir;  // the client's data folder
    std::string Command;  // its start command; the first item of the comma text is the program
};

// The process's block: made by the first request and removed when the program ends.
win::TMailBlockWriter& ProcessMailBlock();

class T_Becky {
public:
    // Starts a program (code page 932 path) with no arguments; false when it cannot start.
    using TStartProgram = std::function<bool(const std::string& program)>;

    // `startProgram` starts the client as links start programs (with an argument vector).
    T_Becky(R_MailClient client, win::TMailBlockWriter& block, TStartProgram startProgram);

    // The data folder to search; when empty, the client's data folder of the settings.
    std::string DataFolder;

    // Locates the mail, writes the request and starts the client. Answers the request written,
    // or "" when the mail was not found (nothing is shown then). A request that does not fit the
    // block, or a block that cannot be written, raises vcl::Exception.
    std::string OpenMail(std::string_view messageId);

    // "relative\folder\?index", or "" (no data folder, empty id, not found).
    std::string Locate(std::string_view messageId) const;
    // folder + the mail's folder path + "?" + index, searching `folder` and its subfolders depth
    // first in the order the file system lists them; "" when not found.
    std::string FindInFolders(std::string_view pattern, const std::string& folder) const;
    // "?" + index of the first line of the index file that names the pattern, or "". An index
    // file that cannot be read raises vcl::Exception.
    static std::string FindInIndexFile(const std::string& fileName, std::string_view pattern);
    // The same over the bytes of an index file.
    static std::string FindInIndexBytes(std::string_view bytes, std::string_view pattern);
    // The second field of the line holding a hit at `pos`, when exactly six separators stand
    // before the hit on that line; else "".
    static std::string IndexFieldOfHit(std::string_view buffer, size_t pos);

private:
    R_MailClient client_;
    win::TMailBlockWriter& block_;
    TStartProgram startProgram_;
};

} // namespace orrelin
