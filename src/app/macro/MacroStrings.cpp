// The macro host's routines on strings and the text list, files and settings files, and dates.
// The dialogs are in MacroDialogs.cpp.
#include "app/macro/Macro.h"
#include "app/macro/MacroText.h"

#include "myVCL/LetterConvText.h"
#include "platform/vcl/DateTime.h"
#include "platform/vcl/FileNames.h"
#include "platform/vcl/Format.h"
#include "platform/vcl/IniFiles.h"
#include "platform/vcl/StrUtils.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/Codepage932.h"
#include "platform/win/Files.h"

#include <QDir>

#include <algorithm>
#include <cmath>

namespace orrelin {

using namespace win::literals;

namespace {

constexpr TMacroGroup kNone = TMacroGroup::None;

// The first byte of a Quote argument; an empty one is refused.
char QuoteOf(T_MacroCall& call, int i)
{
    const std::string& quote = call.Str(i);
    if (quote.empty())
        throw EMacroArgument(call.Name + ": Quote=''");
    return quote[0];
}

int TabWidth(T_MacroCall& call, int i) { return std::clamp(call.Int(i), 2, 16); }

} // namespace

void RegisterMacroStringFamily(T_MacroVocabulary& v)
{
    v.StrObject("FollowStr", false, {}, {}, "、。，．・？！゛゜ヽヾゝゞ々ー）］｝」』!),.:;?]}｡｣､･ｰﾞﾟ"_sj);
    v.StrObject("LeadStr", false, {}, {}, "（［｛「『([{｢"_sj);
    v.StrObject(
        "TextList", false, {kNone, [](T_MacroCall& call, std::string& value) { value = call.Host.TextList.Text(); }},
        {kNone, [](T_MacroCall& call, std::string& value) { call.Host.TextList.SetText(value); }});

    v.Proc("procedure AddTextList(Text: String);", kNone,
           [](T_MacroCall& call) { call.Host.TextList.Add(call.Str(0)); });
    v.IntFunc("function ByteType(Text: String; Index: Integer): Integer;", kNone,
              [](T_MacroCall& call) -> int64_t { return MacroByteType(call.Str(0), call.Int64(1)); });
    v.StrFunc("function Chr(X: Integer): String;", kNone,
              [](T_MacroCall& call) { return std::string(1, static_cast<char>(call.Int64(0) & 0xFF)); });
    v.StrFunc("function ChangeFileExt(FileName, Extension: String): String;", kNone,
              [](T_MacroCall& call) { return vcl::ChangeFileExt(call.Str(0), call.Str(1)); });
    v.Proc("procedure ClearTextList;", kNone, [](T_MacroCall& call) { call.Host.TextList.Clear(); });
    v.IntFunc("function CompareText(S1, S2: String): Integer;", kNone,
              [](T_MacroCall& call) -> int64_t { return vcl::AnsiCompareText(call.Str(0), call.Str(1)); });
    v.Proc("procedure DeleteTextList(Index: Integer);", kNone,
           [](T_MacroCall& call) { call.Host.TextList.Delete(call.Int(0)); });
    v.StrFunc("function DequotedStr(Text: String; Quote: String): String;", kNone,
              [](T_MacroCall& call) { return vcl::AnsiDequotedStr(call.Str(0), QuoteOf(call, 1)); });
    v.StrFunc("function ExcludeTrailingPathDelimiter(S: String): String;", kNone, [](T_MacroCall& call) {
        std::string path = call.Str(0);
        if (!path.empty() && path.back() == '/')
            path.pop_back();
        return path;
    });
    v.StrFunc("function ExtractFileDir(FileName: String): String;", kNone,
              [](T_MacroCall& call) { return vcl::ExtractFileDir(call.Str(0)); });
    v.StrFunc("function ExtractFileExt(FileName: String): String;", kNone,
              [](T_MacroCall& call) { return vcl::ExtractFileExt(call.Str(0)); });
    v.StrFunc("function ExtractFileName(FileName: String): String;", kNone,
              [](T_MacroCall& call) { return vcl::ExtractFileName(call.Str(0)); });
    v.StrFunc("function FillStr(Ch: String; Count: Integer): String;", kNone, [](T_MacroCall& call) {
        const std::string& ch = call.Str(0);
        const int count = call.Int(1);
        std::string out;
        if (count <= 0 || ch.empty())
            return out;
        out.reserve(ch.size() * static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
            out += ch;
        return out;
    });
    v.StrFunc("function FormatCurr(Format: String; Value: Integer): String;", kNone, [](T_MacroCall& call) {
        return vcl::FormatCurr(call.Str(0), static_cast<double>(call.Int64(1)));
    });
    v.StrFunc("function GetTextList(Index: Integer): String;", kNone,
              [](T_MacroCall& call) { return call.Host.TextList.Strings(call.Int(0)); });
    v.IntFunc("function GetTextListCount: Integer;", kNone,
              [](T_MacroCall& call) -> int64_t { return call.Host.TextList.Count(); });
    v.StrFunc("function GetTextListText: String;", kNone, [](T_MacroCall& call) { return call.Host.TextList.Text(); });
    v.StrFunc("function IncludeTrailingPathDelimiter(S: String): String;", kNone,
              [](T_MacroCall& call) { return vcl::IncludeTrailingPathDelimiter(call.Str(0)); });
    v.StrFunc("function IntToHex(Value: Integer; Digits: Integer): String;", kNone,
              [](T_MacroCall& call) { return vcl::IntToHex(call.Int(0), call.Int(1)); });
    v.Proc("procedure InsertTextList(Index: Integer; Text: String);", kNone,
           [](T_MacroCall& call) { call.Host.TextList.Insert(call.Int(0), call.Str(1)); });
    v.StrFunc("function LastChar(Text: String): String;", kNone, [](T_MacroCall& call) { return LastCharOf(call.Str(0)); });
    v.StrFunc("function MergeStr(Text, LeadStr, FollowStr: String): String;", kNone,
              [](T_MacroCall& call) { return MergeStr(call.Str(0), call.Str(1), call.Str(2)); });
    v.StrFunc("function MergeStrEx(Text, LeadStr, FollowStr: String): String;", kNone,
              [](T_MacroCall& call) { return MergeStrEx(call.Str(0), call.Str(1), call.Str(2)); });
    v.StrFunc("function QuotedStr(Text: String; Quote: String): String;", kNone,
              [](T_MacroCall& call) { return vcl::AnsiQuotedStr(call.Str(0), QuoteOf(call, 1)); });
    v.StrFunc("function ReplaceStr(Text, Old, New: String): String;", kNone,
              [](T_MacroCall& call) { return vcl::StringReplace(call.Str(0), call.Str(1), call.Str(2), false); });
    v.StrFunc("function ReplaceText(Text, Old, New: String): String;", kNone,
              [](T_MacroCall& call) { return vcl::StringReplace(call.Str(0), call.Str(1), call.Str(2), true); });
    v.Proc("procedure SortTextList;", TMacroGroup::Writable, [](T_MacroCall& call) { call.Host.TextList.Sort(); });
    v.Proc("procedure SortTextListEx(Mode: Integer);", TMacroGroup::Writable, [](T_MacroCall& call) {
        vcl::TStringList& list = call.Host.TextList;
        if (call.Int64(0) >= 0) {
            list.Sort();
            return;
        }
        list.CustomSort([](const vcl::TStringList& l, int a, int b) { return l.CompareStrings(l[b], l[a]); });
    });
    v.StrFunc("function SpcToTab(Text: String; Tabs: Integer): String;", kNone,
              [](T_MacroCall& call) { return SpacesToTabs(call.Str(0), 0, TabWidth(call, 1)); });
    v.Proc("procedure SplitText(Text: String; Delimiter: String);", kNone,
           [](T_MacroCall& call) { SplitDelimitedText(call.Host.TextList, call.Str(0), call.Str(1)); });
    v.StrFunc("function TabToSpc(Text: String; Tabs: Integer): String;", kNone,
              [](T_MacroCall& call) { return TabsToSpaces(call.Str(0), 0, TabWidth(call, 1)); });
    v.StrFunc("function WrapText(Text: String; WrapByte, WordWrap: Integer): String;", kNone, [](T_MacroCall& call) {
        TPoorPascal& pp = call.Host.Interpreter();
        return WrapText(call.Str(0), call.Int(1), call.Int64(2) != 0, pp.GetStrVar("LeadStr"), pp.GetStrVar("FollowStr"));
    });
}

// Files ---------------------------------------------------------------------------------------------

namespace {

// Reads from a settings file only when it exists, as the system's settings functions do.
template <typename T, typename Read>
T ReadIni(const std::string& fileName, T fallback, Read read)
{
    if (!win::FileExists(fileName))
        return fallback;
    vcl::TMemIniFile ini(fileName);
    return read(ini);
}

template <typename Write>
void WriteIni(const std::string& fileName, Write write)
{
    if (fileName.empty())
        throw EMacroArgument("FileName=''");
    vcl::TMemIniFile ini(fileName);
    write(ini);
    ini.UpdateFile();
}

int64_t IniReadInteger(T_MacroCall& call)
{
    const int32_t fallback = call.Int(3);
    return ReadIni<int64_t>(call.Str(0), fallback, [&](vcl::TMemIniFile& ini) {
        return ini.ReadInteger(call.Str(1), call.Str(2), fallback);
    });
}

void IniWriteInteger(T_MacroCall& call)
{
    const int32_t value = call.Int(3);
    WriteIni(call.Str(0), [&](vcl::TMemIniFile& ini) { ini.WriteInteger(call.Str(1), call.Str(2), value); });
}

} // namespace

void RegisterMacroFileFamily(T_MacroVocabulary& v)
{
    v.IntFunc("function DirectoryExists(Dir: String): Integer;", kNone,
              [](T_MacroCall& call) { return MacroFlag(win::DirectoryExists(call.Str(0))); });
    v.IntFunc("function FileExists(FileName: String): Integer;", kNone,
              [](T_MacroCall& call) { return MacroFlag(win::FileExists(call.Str(0))); });
    v.IntFunc("function FileIsReadOnly(FileName: String): Integer;", kNone, [](T_MacroCall& call) {
        const auto info = win::GetFileInfo(call.Str(0));
        return MacroFlag(info && info->readOnly);
    });
    v.IntFunc("function FileSetReadOnly(FileName: String; ReadOnly: Integer): Integer;", kNone, [](T_MacroCall& call) {
        const std::string& fileName = call.Str(0);
        const bool readOnly = call.Int64(1) != 0;
        if (!win::GetFileInfo(fileName))
            return MacroFlag(false);
        if (readOnly)
            win::SetReadOnly(fileName);
        else
            win::SetWritable(fileName);
        const auto info = win::GetFileInfo(fileName);
        return MacroFlag(info && info->readOnly == readOnly);
    });
    v.IntFunc("function ForceDirectories(Dir: String): Integer;", kNone, [](T_MacroCall& call) {
        const std::string& dir = call.Str(0);
        return MacroFlag(!dir.empty() && QDir().mkpath(QString::fromUtf8(win::NativePath(dir))));
    });
    v.IntFunc("function IniReadBool(FileName, Section, Entry: String; Default: Integer): Integer;", kNone,
              IniReadInteger);
    v.IntFunc("function IniReadInteger(FileName, Section, Entry: String; Default: Integer): Integer;", kNone,
              IniReadInteger);
    v.StrFunc("function IniReadString(FileName, Section, Entry: String; Default: String): String;", kNone,
              [](T_MacroCall& call) {
                  return ReadIni<std::string>(call.Str(0), call.Str(3), [&](vcl::TMemIniFile& ini) {
                      return ini.ReadString(call.Str(1), call.Str(2), call.Str(3));
                  });
              });
    v.Proc("procedure IniWriteBool(FileName, Section, Entry: String; Value: Integer);", kNone, IniWriteInteger);
    v.Proc("procedure IniWriteInteger(FileName, Section, Entry: String; Value: Integer);", kNone, IniWriteInteger);
    v.Proc("procedure IniWriteString(FileName, Section, Entry: String; Value: String);", kNone, [](T_MacroCall& call) {
        WriteIni(call.Str(0), [&](vcl::TMemIniFile& ini) { ini.WriteString(call.Str(1), call.Str(2), call.Str(3)); });
    });
    v.StrFunc("function TextLoadFromFile(FileName: String): String;", kNone, [](T_MacroCall& call) {
        const std::string& fileName = call.Str(0);
        if (!win::FileExists(fileName))
            return std::string();
        vcl::TStringList lines;
        lines.LoadFromFile(fileName);
        return lines.Text();
    });
    v.Proc("procedure TextSaveToFile(FileName: String; Text: String);", kNone, [](T_MacroCall& call) {
        vcl::TStringList lines;
        lines.SetText(call.Str(1));
        lines.SaveToFile(call.Str(0));
    });
}

// Dates ---------------------------------------------------------------------------------------------

namespace {

// A date text read as the variant conversion reads it: a date, a time or both.
std::optional<vcl::TDateTime> ReadDate(const std::string& text) { return vcl::TryStrToDateTime(text); }

// The same where an unreadable text fails the routine.
vcl::TDateTime DateArg(T_MacroCall& call, int i) { return vcl::StrToDateTime(call.Str(i)); }

int64_t DatePart(T_MacroCall& call, int vcl::TDateParts::*part)
{
    const auto value = ReadDate(call.Str(0));
    return value ? vcl::DecodeDate(*value).*part : 0;
}

} // namespace

void RegisterMacroDateFamily(T_MacroVocabulary& v)
{
    v.IntFunc("function DaysBetween(Date1, Date2: String): Integer;", kNone, [](T_MacroCall& call) -> int64_t {
        // Half a millisecond absorbs the rounding of two times a whole number of days apart.
        const double span = std::fabs(DateArg(call, 0) - DateArg(call, 1));
        return static_cast<int64_t>(std::floor(span + 0.5 / 86400000.0));
    });
    v.IntFunc("function DayOf(Date: String): Integer;", kNone,
              [](T_MacroCall& call) { return DatePart(call, &vcl::TDateParts::Day); });
    v.StrFunc("function FormatDateTime(Format: String; DateTime: String): String;", kNone,
              [](T_MacroCall& call) { return vcl::FormatDateTime(call.Str(0), DateArg(call, 1)); });
    v.StrFunc("function IncDay(Format, Date: String; NumberOfDays: Integer): String;", kNone, [](T_MacroCall& call) {
        const vcl::TDateTime value = DateArg(call, 1) + call.Int(2);
        if (vcl::DecodeDate(value).Year == 0)
            throw EMacroArgument(vcl::Format("NumberOfDays=%d", {call.Int(2)}));
        return vcl::FormatDateTime(call.Str(0), value);
    });
    v.StrFunc("function IncMonth(Format, Date: String; NumberOfMonths: Integer): String;", kNone,
              [](T_MacroCall& call) {
                  return vcl::FormatDateTime(call.Str(0), vcl::IncMonth(DateArg(call, 1), call.Int(2)));
              });
    v.IntFunc("function IsLeapYear(Year: Integer): Integer;", kNone, [](T_MacroCall& call) {
        const int64_t year = call.Int64(0);
        if (year < 0 || year > 65535)
            throw EMacroArgument(vcl::Format("Year=%d", {year}));
        return MacroFlag(vcl::IsLeapYear(static_cast<int>(year)));
    });
    v.IntFunc("function IsToday(Date: String): Integer;", kNone, [](T_MacroCall& call) {
        const auto value = ReadDate(call.Str(0));
        return MacroFlag(value && std::floor(*value) == std::floor(vcl::Date()));
    });
    v.IntFunc("function MonthOf(Date: String): Integer;", kNone,
              [](T_MacroCall& call) { return DatePart(call, &vcl::TDateParts::Month); });
    v.StrFunc("function Now(Format: String): String;", kNone,
              [](T_MacroCall& call) { return vcl::FormatDateTime(call.Str(0), vcl::Now()); });
    v.IntFunc("function YearOf(Date: String): Integer;", kNone,
              [](T_MacroCall& call) { return DatePart(call, &vcl::TDateParts::Year); });
}

} // namespace orrelin
