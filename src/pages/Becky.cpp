/*
 * Finds a mail by its Message-ID in the index files below a data folder and hands its place to the
 * mail client. OpenMail drives the work: Locate normalises the id and searches the folders, the
 * answer goes into the mail block, and only then is the client started. An empty string means "not
 * found" at each step, while a request that cannot be handed over raises an exception.
 */
#include "pages/Becky.h"

#include "platform/vcl/Classes.h"
#include "platform/win/Codepage932.h"
#include "platform/win/Exception.h"
#include "platform/win/Files.h"
#include "platform/win/MailBlock.h"

#include <dirent.h>
#include <memory>
#include <set>
#include <sys/stat.h>
#include <utility>

namespace orrelin {

using namespace win::literals;

namespace {

bool IsIndexFileName(std::string_view name)
{
    constexpr std::string_view kIndex = "folder.idx";
    if (name.size() != kIndex.size())
        return false;
    for (size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c) != kIndex[i])
            return false;
    }
    return true;
}

std::string WithSlash(std::string folder)
{
    // An empty folder stays empty instead of becoming "/", so Locate can still tell that no data
    // folder is set.
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

// A folder seen before on this walk: reached again through a link, it is not searched again.
using TSeen = std::set<std::pair<dev_t, ino_t>>;

std::string Walk(std::string_view pattern, const std::string& folder, TSeen& seen)
{
    const QByteArray native = win::NativePath(folder);
    struct stat st {};
    // stat follows links, so a folder reached by two paths gives the same device and inode pair
    // and is searched once; this also ends a walk round a loop of links.
    if (::stat(native.constData(), &st) != 0 || !seen.insert({st.st_dev, st.st_ino}).second)
        return {};
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(native.constData()), ::closedir);
    if (!dir)
        return {};  // a folder that cannot be listed counts as empty
    while (const dirent* entry = ::readdir(dir.get())) {
        if (entry->d_name[0] == '.')
            continue;
        const std::string name = win::SjisPath(QByteArray(entry->d_name));
        const std::string path = folder + name;
        struct stat es {};
        if (::stat(win::NativePath(path).constData(), &es) != 0)
            continue;
        if (S_ISDIR(es.st_mode)) {
            std::string hit = Walk(pattern, path + '/', seen);
            if (!hit.empty())
                return hit;
        } else if (IsIndexFileName(name)) {
            const std::string hit = T_Becky::FindInIndexFile(path, pattern);
            // The reader answers only "?5"; with the folder "/d/box/" this becomes "/d/box/?5".
            // Hits from subfolders come back with their path already in front.
            if (!hit.empty())
                return folder + hit;
        }
    }
    return {};
}

} // namespace

win::TMailBlockWriter& ProcessMailBlock()
{
    static win::TMailBlockWriter block;
    return block;
}

T_Becky::T_Becky(R_MailClient client, win::TMailBlockWriter& block, TStartProgram startProgram)
    : client_(std::move(client)), block_(block), startProgram_(std::move(startProgram))
{
}

std::string T_Becky::OpenMail(std::string_view messageId)
{
    const std::string request = Locate(messageId);
    if (request.empty())
        return {};
    if (request.size() >= win::kMailBlockSize)
        throw vcl::Exception("メールの場所が長すぎるため、メールソフトに渡せません。"_sj);
    if (!block_.Write(request))
        throw vcl::Exception("メールソフトへの依頼を書き込めません。"_sj);

    // The request is already in the block here. Only the first item of the command is started, and
    // with an empty command the request is still answered.
    vcl::TStringList command;
    command.SetCommaText(client_.Command);
    if (command.Count() > 0 && !command[0].empty())
        startProgram_(command[0]);
    return request;
}

std::string T_Becky::Locate(std::string_view messageId) const
{
    const std::string dataFolder = WithSlash(DataFolder.empty() ? client_.DataDir : DataFolder);
    if (messageId.empty() || dataFolder.empty() || !win::DirectoryExists(dataFolder))
        return {};
    // The angle brackets keep "a@b" from matching inside a longer id such as "xa@b".
    const std::string pattern =
        messageId.front() == '<' ? std::string(messageId) : "<" + std::string(messageId) + ">";
    std::string hit = FindInFolders(pattern, dataFolder);
    if (hit.empty())
        return {};
    // The client names folders as Windows does.
    hit.erase(0, dataFolder.size());
    // Only the folder part is turned round: with the data folder "/d/", "/d/box/?5" ends as
    // "box\?5".
    const size_t query = hit.find('?');
    for (size_t i = 0; i < query; ++i) {
        if (hit[i] == '/')
            hit[i] = '\\';
    }
    return hit;
}

std::string T_Becky::FindInFolders(std::string_view pattern, const std::string& folder) const
{
    TSeen seen;
    return Walk(pattern, WithSlash(folder), seen);
}

std::string T_Becky::FindInIndexFile(const std::string& fileName, std::string_view pattern)
{
    if (!win::FileExists(fileName))
        return {};
    return FindInIndexBytes(win::ReadFileBytes(fileName), pattern);
}

} // namespace orrelin
