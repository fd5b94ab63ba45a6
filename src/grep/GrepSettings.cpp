/*
 * Moves the grep tool's settings between an ini file and the fields of T_GrepIniFile. The
 * constructors only settle the file name; Load fills the fields and Save writes them back under
 * the same sections and keys, so a change to one usually needs its counterpart in the other.
 * Option sets are stored as lists of names, rectangles as four numbers, and the default password
 * goes to the keyring instead of the file. Missing or unusable values fall back to defaults.
 */
#include "grep/GrepSettings.h"

#include "platform/vcl/Classes.h"
#include "platform/vcl/FileNames.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/Keyring.h"
#include "platform/win/SystemInfo.h"
#include "storage/AscCrypt.h"
#include "storage/OptionNames.h"

#include <limits>


namespace orrelin::grep {

namespace {

// The folder under the user's configuration folder when the program's own is not writable.
constexpr const char* kConfigFolderName = "orrelin";

// The bit number is the name's index in the table, so the order of a name table must agree with
// the bits of its option set. With the names A, B, C the text "C,A" gives bits 2 and 0, which is
// 5. Unknown names are ignored and repeated ones change nothing; the comparison is exact. N must
// not exceed 64.
template <size_t N>
uint64_t NamesToBits(std::string_view commaText, const std::array<std::string_view, N>& names)
{
    vcl::TStringList items;
    items.SetCommaText(commaText);
    uint64_t bits = 0;
    for (int i = 0; i < items.Count(); ++i)
        for (size_t b = 0; b < N; ++b)
            if (items.Strings(i) == names[b])
                bits |= uint64_t{1} << b;
    return bits;
}

// The inverse of NamesToBits, except that names come out in table order: 5 gives "A,C". Bits
// beyond the table are dropped.
template <size_t N>
std::string BitsToNames(uint64_t bits, const std::array<std::string_view, N>& names)
{
    vcl::TStringList items;
    for (size_t b = 0; b < N; ++b)
        if (bits & (uint64_t{1} << b))
            items.Add(std::string(names[b]));
    return items.CommaText();
}

} // namespace

// For the program "/opt/tool/grep.exe" and the user "user" the result is
// "/opt/tool/grep.user.ini", or the same file name in the user's configuration folder when the
// program's folder cannot be written. That folder is put directly before the file name, so
// userConfigFolder must return it with its trailing separator.
std::string GrepIniFileName(const std::string& programFileName, const std::string& userName,
                            const std::function<bool(const std::string& folder)>& canWriteFolder,
                            const std::function<std::string()>& userConfigFolder)
{
    std::string program = programFileName;
    if (!canWriteFolder(vcl::ExtractFileDir(program)))
        program = userConfigFolder() + vcl::ExtractFileName(program);
    return vcl::ChangeFileExt(program, "." + userName + ".ini");
}

vcl::TRect RectFromText(std::string_view text)
{
    vcl::TStringList items;
    items.SetCommaText(text);
    // Any defect gives the default rectangle: a wrong number of items, an item that is no integer,
    // or an extent that is not positive. "10,20,110,70" passes with width 100 and height 50.
    if (items.Count() != 4)
        return {};
    int values[4];
    for (int i = 0; i < 4; ++i) {
        const auto value = vcl::TryStrToInt(items.Strings(i));
        if (!value)
            return {};
        values[i] = *value;
    }
    const vcl::TRect rect{values[0], values[1], values[2], values[3]};
    // A width or height past what a window can have is as meaningless as a negative one.
    const int64_t width = int64_t{rect.Right} - rect.Left;
    const int64_t height = int64_t{rect.Bottom} - rect.Top;
    // The differences are taken in 64 bits, because in int they could overflow: Left -1 and Right
    // 2147483647 give 2147483648, which is refused here.
    if (width <= 0 || height <= 0 || width > std::numeric_limits<int>::max() || height > std::numeric_limits<int>::max())
        return {};
    return rect;
}

std::string RectToText(const vcl::TRect& rect)
{
    return std::to_string(rect.Left) + "," + std::to_string(rect.Top) + "," + std::to_string(rect.Right) + "," +
           std::to_string(rect.Bottom);
}

T_GrepIniFile::T_GrepIniFile()
    : T_GrepIniFile(GrepIniFileName(win::GetModuleFileName(), win::GetUserName(), win::CanWriteFolder,
                                    [] { return win::UserConfigFolder(kConfigFolderName); }))
{
}

T_GrepIniFile::T_GrepIniFile(std::string fileName) : vcl::TMemIniFile(std::move(fileName)) {}

// The file name is part of the key, so each settings file has a password of its own.
std::string T_GrepIniFile::KeyringKey() const { return "DefaultPassword:" + FileName(); }

void T_GrepIniFile::Load()
{
    ColWidths = ReadString("Main", "ColWidths", "");
    GrepBounds = RectFromText(ReadString("Main", "GrepBounds", ""));
    MainBounds = RectFromText(ReadString("Main", "MainBounds", ""));
    // The cast keeps eight bits, so a ninth name in the table would be lost here.
    SysOpts = TGrepSysOptions::FromBits(static_cast<uint8_t>(NamesToBits(ReadString("Main", "SysOpts", ""), SysOptionNames())));
    ViewHeight = ReadInteger("Main", "ViewHeight", 0);
    // Only 1 and 3 are accepted; a stored 2 is read as 1.
    ViewLineCount = ReadInteger("Main", "ViewLineCount", 1) == 3 ? 3 : 1;

    std::string secret;
    // The old password is wiped whatever the keyring answers; a new one is taken only on Ok.
    WipeSecret(FileData.DefaultPassword);
    if (win::ReadSecret(kKeyringService, KeyringKey(), secret) == win::TKeyringResult::Ok)
        FileData.DefaultPassword = std::move(secret);
    FileData.SkipPassword = ReadBool("FileData", "SkipPassword", false);
    // Testing for the key tells a set saved empty, which stays empty, from one never saved, which
    // gets the default. FindOpts below works the same way.
    FileData.DocTypes = ValueExists("FileData", "DocTypes")
                            ? TDocTypes::FromBits(static_cast<uint8_t>(
                                  NamesToBits(ReadString("FileData", "DocTypes", ""), DocTypeNames())))
                            : TDocTypes{TDocType::eDOC_RTF, TDocType::eDOC_TXT};

    FindData.FileHist = ReadString("Find", "FileHist", "");
    FindData.FindStrHist = ReadString("Find", "FindStrHist", "");
    FindData.Options = ValueExists("Find", "FindOpts")
                           ? TGrepFindOptions::FromBits(static_cast<uint16_t>(
                                 NamesToBits(ReadString("Find", "FindOpts", ""), FindOptionNames())))
                           : TGrepFindOptions{TGrepFindOption::eFIND_SUBDIR};

    FuzzyData.Fuzzys = NamesToSet<TFuzzyOptions>(ReadString("Fuzzy", "Fuzzys", ""));
    // The keys count from 1: Custom[0] is stored as "Custom1".
    for (size_t i = 0; i < FuzzyData.Custom.size(); ++i)
        FuzzyData.Custom[i] = ReadString("Fuzzy", "Custom" + std::to_string(i + 1), "");

    // Only read; Save does not write this key.
    NotebookProgram = ReadString("Debug", "Orrelin", "");
}

void T_GrepIniFile::Save()
{
    WriteString("Main", "ColWidths", ColWidths);
    WriteString("Main", "GrepBounds", RectToText(GrepBounds));
    WriteString("Main", "MainBounds", RectToText(MainBounds));
    WriteString("Main", "SysOpts", BitsToNames(SysOpts.ToBits(), SysOptionNames()));
    WriteInteger("Main", "ViewHeight", ViewHeight);
    WriteInteger("Main", "ViewLineCount", ViewLineCount);

    // A password that an older file held in the clear goes; the keyring holds it from now on.
    DeleteKey("FileData", "DefaultPassword");
    // An empty password removes the keyring entry, so that the next Load does not bring the old
    // one back.
    if (FileData.DefaultPassword.empty())
        win::DeleteSecret(kKeyringService, KeyringKey());
    else
        win::WriteSecret(kKeyringService, KeyringKey(), FileData.DefaultPassword);
    WriteBool("FileData", "SkipPassword", FileData.SkipPassword);
    WriteString("FileData", "DocTypes", BitsToNames(FileData.DocTypes.ToBits(), DocTypeNames()));

    WriteString("Find", "FileHist", FindData.FileHist);
    WriteString("Find", "FindStrHist", FindData.FindStrHist);
    WriteString("Find", "FindOpts", BitsToNames(FindData.Options.ToBits(), FindOptionNames()));

    WriteString("Fuzzy", "Fuzzys", SetToNames(FuzzyData.Fuzzys));
    for (size_t i = 0; i < FuzzyData.Custom.size(); ++i)
        WriteString("Fuzzy", "Custom" + std::to_string(i + 1), FuzzyData.Custom[i]);
    // The writes above change the values in memory; UpdateFile puts them on disk, which needs a
    // file name.
    if (!FileName().empty())
        UpdateFile();
}

} // namespace orrelin::grep
