#include "pages/AttachRules.h"

#include "platform/vcl/FileNames.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/Codepage932.h"
#include "platform/win/Exception.h"
#include "platform/win/FileDescriptors.h"

namespace orrelin {

using namespace win::literals;

namespace {

bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

} // namespace

bool IsBareAttachmentName(std::string_view name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    for (size_t pos = 0; pos < name.size(); ++pos) {
        const auto c = static_cast<unsigned char>(name[pos]);
        // A lead byte hides the next byte only when that byte can end a double-byte character:
        // "\x81/" holds a separator, "\x95\\" (a kanji whose trail byte is 0x5C) does not.
        if (win::IsDBCSLeadByte(c) && pos + 1 < name.size() &&
            win::IsDBCSTrailByte(static_cast<unsigned char>(name[pos + 1]))) {
            ++pos;
            continue;
        }
        if (c == '/' || c == '\\' || IsControl(c))
            return false;
    }
    return true;
}

void CheckAttachmentName(std::string_view name)
{
    if (IsBareAttachmentName(name))
        return;
    // Control bytes would garble the message box; they show as "?".
    std::string shown(name);
    for (char& c : shown)
        if (IsControl(static_cast<unsigned char>(c)))
            c = '?';
    throw vcl::Exception("添付ファイル名 \""_sj + shown + "\" はファイル名として使えません。"_sj);
}

std::string AddFileSuffix(std::string_view path, std::string_view suffix)
{
    std::string result(path);
    if (suffix.empty())
        return result;
    const size_t slash = result.find_last_of('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = result.find_last_of('.');
    const size_t at = dot == std::string::npos || dot < nameStart ? result.size() : dot;
    result.insert(at, suffix);
    return result;
}

int32_t NextAttachmentNumber(int32_t& counter, const std::function<bool(int32_t)>& taken)
{
    for (int attempt = 0; attempt <= 0xFFF; ++attempt) {
        counter = (counter + 1) & 0xFFF;
        if (!taken || !taken(counter))
            return counter;
    }
    throw vcl::Exception("添付ファイルが多すぎます。"_sj);
}

TRunnableKind RunnableKind(std::string_view name, std::string_view head, unsigned mode)
{
    // The opener knows a desktop entry by its name or by the first bytes the shared MIME
    // database looks for, whichever it trusts more.
    constexpr std::string_view kDesktopSuffix = ".desktop";
    if (name.size() >= kDesktopSuffix.size() &&
        vcl::SameText(name.substr(name.size() - kDesktopSuffix.size()), kDesktopSuffix))
        return TRunnableKind::DesktopEntry;
    if (head.starts_with("\xEF\xBB\xBF"))
        head.remove_prefix(3);
    for (const std::string_view magic :
         {"[Desktop Entry]", "[Desktop Action", "[KDE Desktop Entry]", "# Config File", "# KDE Config File"}) {
        if (head.starts_with(magic))
            return TRunnableKind::DesktopEntry;
    }
    if (head.starts_with("\x7F" "ELF") || head.starts_with("MZ"))
        return TRunnableKind::Program;
    if (mode & 0111)
        return TRunnableKind::RunBit;
    return TRunnableKind::None;
}

TRunnableKind RunnableFileKind(const std::string& path)
{
    const auto file = win::ReadOnlyFile::OpenIfExists(path);
    if (!file)
        return TRunnableKind::None;
    char head[64];
    const size_t count = file->ReadUpTo(0, sizeof head, head);
    return RunnableKind(vcl::ExtractFileName(path), std::string_view(head, count), file->Mode());
}

} // namespace orrelin
