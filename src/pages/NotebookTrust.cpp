#include "pages/NotebookTrust.h"

#include "platform/win/Codepage932.h"
#include "platform/win/Digest.h"
#include "platform/win/Exception.h"
#include "platform/win/Files.h"
#include "storage/IniFile.h"

#include <optional>
#include <string_view>

namespace orrelin {
namespace {

using namespace win::literals;

// One line for each trusted file: the digest, a tab, the file's name. A name cannot hold a line
// break here: such a file is never recorded, and so never trusted.
constexpr char kTrustSeparator = '\t';

bool TrustRecordable(const std::string& fileName)
{
    return !fileName.empty() && fileName.find_first_of("\r\n") == std::string::npos;
}

// Calls `each(digest, name)` for every line of `record` until it returns false.
template <class Each>
void ForEachTrustLine(std::string_view record, Each each)
{
    while (!record.empty()) {
        const size_t end = record.find('\n');
        const std::string_view line = record.substr(0, end);
        record = end == std::string_view::npos ? std::string_view() : record.substr(end + 1);
        const size_t tab = line.find(kTrustSeparator);
        if (tab != std::string_view::npos && !each(line.substr(0, tab), line.substr(tab + 1)))
            return;
    }
}

} // namespace

T_NotebookTrust::T_NotebookTrust(std::string recordFile) : recordFile_(std::move(recordFile)) {}

std::string T_NotebookTrust::FileDigest(const std::string& fileName)
{
    const std::optional<QByteArray> digest = win::FileSha256(fileName);
    return digest ? digest->toHex().toStdString() : std::string();
}

std::string T_NotebookTrust::RecordFileOf(const T_IniFile& settings)
{
    return settings.FileName().empty() ? std::string() : settings.CompanionFileName(".trust");
}

void T_NotebookTrust::RestrictRecord() const
{
    if (recordFile_.empty())
        return;
    try {
        if (std::optional<win::ReadOnlyFile> record = win::ReadOnlyFile::OpenIfExists(recordFile_))
            record->RestrictToOwner();
    } catch (const std::exception&) {
    }
}

std::string T_NotebookTrust::RecordText() const
{
    if (recordFile_.empty())
        return inMemory_;
    std::optional<win::ReadOnlyFile> record = win::ReadOnlyFile::OpenIfExists(recordFile_);
    if (!record)
        return {};
    // It names the user's notebooks: one that an older version left readable by other accounts
    // is the user's alone from its first reading on, not only from the next change of it.
    record->RestrictToOwner();
    return record->ReadAll();
}

std::string T_NotebookTrust::RecordedDigest(const std::string& fileName) const
{
    std::string record;
    try {
        record = RecordText();
    } catch (const std::exception&) {
        // A record that cannot be read trusts nothing.
        return {};
    }
    std::string digest;
    ForEachTrustLine(record, [&](std::string_view lineDigest, std::string_view name) {
        if (name != fileName)
            return true;
        digest = lineDigest;
        return false;
    });
    return digest;
}

bool T_NotebookTrust::IsTrusted(const std::string& fileName, const std::string& digest) const
{
    if (!TrustRecordable(fileName) || digest.empty())
        return false;
    return RecordedDigest(fileName) == digest;
}

void T_NotebookTrust::Allow(const std::string& fileName, const std::string& readDigest)
{
    const std::string digest = FileDigest(fileName);
    if (digest.empty() || readDigest.empty())
        throw vcl::Exception("ファイルを読み込めないため、このノートを信頼できません。\r\n"_sj + fileName);
    if (digest != readDigest)
        throw vcl::Exception("このノートは開いた後で別のプログラムに書き換えられたため、信頼できません。\r\n"_sj
                             "開き直して内容を確かめてから、信頼してください。\r\n"_sj + fileName);
    Record(fileName, digest);
}

void T_NotebookTrust::Record(const std::string& fileName, const std::string& digest)
{
    if (TrustRecordable(fileName) && !digest.empty())
        Rewrite(fileName, digest);
}

void T_NotebookTrust::Withdraw(const std::string& fileName)
{
    if (TrustRecordable(fileName) && !RecordedDigest(fileName).empty())
        Rewrite(fileName, std::string());
}

void T_NotebookTrust::Rewrite(const std::string& fileName, const std::string& digest)
{
    std::string kept;
    ForEachTrustLine(RecordText(), [&](std::string_view lineDigest, std::string_view name) {
        if (name != fileName) {
            kept.append(lineDigest).append(1, kTrustSeparator).append(name).append(1, '\n');
        }
        return true;
    });
    if (!digest.empty())
        kept.append(digest).append(1, kTrustSeparator).append(fileName).append(1, '\n');
    if (recordFile_.empty()) {
        inMemory_ = std::move(kept);
        return;
    }
    // It names the user's notebooks: no other account reads it, whatever it was made with.
    win::FileReplacement replacement(recordFile_);
    replacement.SetMode(0600);
    replacement.Sink().ExpectSize(kept.size());
    replacement.Sink().Write(kept);
    replacement.Commit();
}

} // namespace orrelin
