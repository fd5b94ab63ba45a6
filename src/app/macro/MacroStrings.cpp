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

// The group without conditions. In this code only SortTextList and SortTextListEx ask for another
// one, Writable.
constexpr TMacroGroup kNone = TMacroGroup::None;

// The first byte of a Quote argument; an empty one is refused.
char QuoteOf(T_MacroCall& call, int i)
{
    // Only one byte is used, so a longer Quote is cut to its start and a two-byte character to its
    // first byte.
    const std::string& quote = call.Str(i);
    // Without this test quote[0] would be the terminating NUL, which would then be used as the
    // quote.
    if (quote.empty())
        throw EMacroArgument(call.Name + ": Quote=''");
    return quote[0];
}

// A width out of range is pulled in, not refused: 0 gives 2 and 40 gives 16. The lower bound also
// keeps zero and negative widths away from the tab conversions.
int TabWidth(T_MacroCall& call, int i) { return std::clamp(call.Int(i), 2, 16); }

} // namespace

// Each row ties together a prototype, its help text and a handler. Handlers fetch arguments by
// position from 0, so the order of parameters in a prototype and the indexes in its handler must
// change together. They capture nothing; what has to last between calls, above all the text list,
// lives in call.Host. Prototype and help also appear in the macro reference, so an edit here
// changes that page.
void RegisterMacroStringFamily(T_MacroVocabulary& v)
{
    // No read or write step is given, only a starting value. WrapText fetches the current value
    // from the interpreter by this name, so renaming the row means changing the name there too.
    v.StrObject("FollowStr",
                "行頭に来てはいけない文字（句読点や閉じ括弧）を並べた文字列で、WrapText が使います。代入で変えられますが、読み出すことはできません（「内部エラー」）。",
                false, {}, {}, "、。，．・？！゛゜ヽヾゝゞ々ー）］｝」』!),.:;?]}｡｣､･ｰﾞﾟ"_sj);
    v.StrObject("LeadStr",
                "行末に来てはいけない文字（開き括弧）を並べた文字列で、WrapText が使います。代入で変えられますが、読み出すことはできません（「内部エラー」）。",
                false, {}, {}, "（［｛「『([{｢"_sj);
    // Reads and writes the same list that AddTextList, SplitText and the other list routines use.
    // A text read back can differ from the one assigned: if it had no line end after its last
    // line, it now has one.
    v.StrObject(
        "TextList",
        "テキスト リスト全体を、各項目の後に CR LF を付けた文字列で読み書きします。代入すると行ごとに項目に分けます。テキスト リストはマクロが終わっても残ります。",
        false, {kNone, [](T_MacroCall& call, std::string& value) { value = call.Host.TextList.Text(); }},
        {kNone, [](T_MacroCall& call, std::string& value) { call.Host.TextList.SetText(value); }});

    v.Proc("procedure AddTextList(Text: String);",
           "テキスト リストの末尾に Text を追加します。",
           kNone,
           [](T_MacroCall& call) { call.Host.TextList.Add(call.Str(0)); });
    v.IntFunc("function ByteType(Text: String; Index: Integer): Integer;",
              "Text の Index バイト目（先頭が 1）の種類を返します。0 は 1 バイト文字、1 は 2 バイト文字の 1 バイト目、2 は 2 バイト目です。範囲外は 0 です。",
              kNone,
              [](T_MacroCall& call) -> int64_t { return MacroByteType(call.Str(0), call.Int64(1)); });
    // The mask keeps the low byte: 321 is 0x141 and gives 0x41, the letter A, while -1 gives 0xFF.
    // The result is one byte long even for 0, and a two-byte character takes two calls joined
    // together.
    v.StrFunc("function Chr(X: Integer): String;",
              "文字コード X（下位 8 ビット）の 1 バイトの文字を返します。",
              kNone,
              [](T_MacroCall& call) { return std::string(1, static_cast<char>(call.Int64(0) & 0xFF)); });
    v.StrFunc("function ChangeFileExt(FileName, Extension: String): String;",
              "FileName の拡張子を Extension（. を含めて指定）に置き換えて返します。",
              kNone,
              [](T_MacroCall& call) { return vcl::ChangeFileExt(call.Str(0), call.Str(1)); });
    v.Proc("procedure ClearTextList;",
           "テキスト リストを空にします。",
           kNone, [](T_MacroCall& call) { call.Host.TextList.Clear(); });
    v.IntFunc("function CompareText(S1, S2: String): Integer;",
              "S1 と S2 を大文字と小文字を区別せずに比べ、S1 が小さければ負、等しければ 0、大きければ正の数を返します。",
              kNone,
              [](T_MacroCall& call) -> int64_t { return vcl::AnsiCompareText(call.Str(0), call.Str(1)); });
    // The handler makes no range check of its own; the error the help text promises has to come
    // from the list. GetTextList and InsertTextList rely on it in the same way.
    v.Proc("procedure DeleteTextList(Index: Integer);",
           "テキスト リストの Index 番目（先頭が 0）の項目を削除します。範囲外は引数異常です。",
           kNone,
           [](T_MacroCall& call) { call.Host.TextList.Delete(call.Int(0)); });
    // QuoteOf runs whatever Text holds, so an empty Quote stops the macro even when Text is not
    // quoted. With ' as the quote, 'a''b' gives a'b.
    v.StrFunc("function DequotedStr(Text: String; Quote: String): String;",
              "Text が Quote の最初の文字で始まっていれば、その引用符を外し、二重にした引用符を一つに戻して返します。そうでなければ Text をそのまま返します。",
              kNone,
              [](T_MacroCall& call) { return vcl::AnsiDequotedStr(call.Str(0), QuoteOf(call, 1)); });
    v.StrFunc("function ExcludeTrailingPathDelimiter(S: String): String;",
              "S の末尾のパス区切り（/）を取り除いて返します。",
              kNone, [](T_MacroCall& call) {
        std::string path = call.Str(0);
        // Takes off one delimiter at most: /a/b/ gives /a/b, /a// gives /a/, and a lone / becomes
        // empty. The empty test must come first because back() on an empty string is undefined.
        if (!path.empty() && path.back() == '/')
            path.pop_back();
        return path;
    });
    // This routine and the next two take a name apart: /a/b.txt gives /a here, then .txt and
    // b.txt. The dot stays with the extension, so that result can go straight into ChangeFileExt.
    v.StrFunc("function ExtractFileDir(FileName: String): String;",
              "FileName のフォルダの部分（末尾の / なし）を返します。",
              kNone,
              [](T_MacroCall& call) { return vcl::ExtractFileDir(call.Str(0)); });
    v.StrFunc("function ExtractFileExt(FileName: String): String;",
              "FileName の拡張子を . を含めて返します。拡張子がなければ空です。",
              kNone,
              [](T_MacroCall& call) { return vcl::ExtractFileExt(call.Str(0)); });
    v.StrFunc("function ExtractFileName(FileName: String): String;",
              "FileName のファイル名の部分（最後の / より後）を返します。",
              kNone,
              [](T_MacroCall& call) { return vcl::ExtractFileName(call.Str(0)); });
    v.StrFunc("function FillStr(Ch: String; Count: Integer): String;",
              "Ch を Count 回繰り返した文字列を返します。Count が 0 以下なら空です。",
              kNone, [](T_MacroCall& call) {
        const std::string& ch = call.Str(0);
        const int count = call.Int(1);
        std::string out;
        // Must come before the cast below, where a negative count would turn into an enormous
        // size.
        if (count <= 0 || ch.empty())
            return out;
        // The size is in bytes, since Ch may be longer than one: a two-byte character repeated 3
        // times needs 6. Multiplying as size_t keeps the product from overflowing an int.
        out.reserve(ch.size() * static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
            out += ch;
        return out;
    });
    v.StrFunc("function FormatCurr(Format: String; Value: Integer): String;",
              "Value を通貨の書式 Format（例: #,##0）で整形して返します。",
              kNone, [](T_MacroCall& call) {
        // A double holds whole numbers exactly up to 2 to the 53rd power; larger values may be
        // rounded. With #,##0 the value 1234567 gives 1,234,567.
        return vcl::FormatCurr(call.Str(0), static_cast<double>(call.Int64(1)));
    });
    v.StrFunc("function GetTextList(Index: Integer): String;",
              "テキスト リストの Index 番目（先頭が 0）の項目を返します。範囲外は引数異常です。",
              kNone,
              [](T_MacroCall& call) { return call.Host.TextList.Strings(call.Int(0)); });
    v.IntFunc("function GetTextListCount: Integer;",
              "テキスト リストの項目の数を返します。",
              kNone,
              [](T_MacroCall& call) -> int64_t { return call.Host.TextList.Count(); });
    v.StrFunc("function GetTextListText: String;",
              "テキスト リストのすべての項目を、各項目の後に CR LF を付けて返します。",
              kNone, [](T_MacroCall& call) { return call.Host.TextList.Text(); });
    v.StrFunc("function IncludeTrailingPathDelimiter(S: String): String;",
              "S の末尾にパス区切り（/）がなければ付けて返します。",
              kNone,
              [](T_MacroCall& call) { return vcl::IncludeTrailingPathDelimiter(call.Str(0)); });
    // Digits is a minimum, not a limit: 255 with 4 digits gives 00FF, and 4096 with 2 digits still
    // gives 1000.
    v.StrFunc("function IntToHex(Value: Integer; Digits: Integer): String;",
              "Value を 16 進数（大文字）にし、少なくとも Digits 桁になるよう 0 を補って返します。",
              kNone,
              [](T_MacroCall& call) { return vcl::IntToHex(call.Int(0), call.Int(1)); });
    v.Proc("procedure InsertTextList(Index: Integer; Text: String);",
           "テキスト リストの Index 番目（先頭が 0）の前に Text を挿入します。Index が項目の数なら末尾に追加します。",
           kNone,
           [](T_MacroCall& call) { call.Host.TextList.Insert(call.Int(0), call.Str(1)); });
    v.StrFunc("function LastChar(Text: String): String;",
              "Text の最後の文字（2 バイト文字なら 2 バイト）を返します。",
              kNone, [](T_MacroCall& call) { return LastCharOf(call.Str(0)); });
    // LeadStr and FollowStr are plain arguments here. The script variables of the same names,
    // which WrapText uses, have no effect on this routine or on MergeStrEx.
    v.StrFunc("function MergeStr(Text, LeadStr, FollowStr: String): String;",
              "折り返された行をつないで段落に戻します。前の行が FollowStr の文字で終わるとき、または行が LeadStr の文字で始まるときは改行を残します。",
              kNone,
              [](T_MacroCall& call) { return MergeStr(call.Str(0), call.Str(1), call.Str(2)); });
    v.StrFunc("function MergeStrEx(Text, LeadStr, FollowStr: String): String;",
              "MergeStr と同じですが、LeadStr と FollowStr を正規表現として使います。",
              kNone,
              [](T_MacroCall& call) { return MergeStrEx(call.Str(0), call.Str(1), call.Str(2)); });
    v.StrFunc("function QuotedStr(Text: String; Quote: String): String;",
              "Text を Quote の最初の文字で囲み、中の同じ文字を二重にして返します。",
              kNone,
              [](T_MacroCall& call) { return vcl::AnsiQuotedStr(call.Str(0), QuoteOf(call, 1)); });
    // The last argument is the ignore-case flag, the one difference from ReplaceText.
    v.StrFunc("function ReplaceStr(Text, Old, New: String): String;",
              "Text の中の Old をすべて New に置き換えて返します（大文字と小文字を区別します）。",
              kNone,
              [](T_MacroCall& call) { return vcl::StringReplace(call.Str(0), call.Str(1), call.Str(2), false); });
    v.StrFunc("function ReplaceText(Text, Old, New: String): String;",
              "Text の中の Old をすべて New に置き換えて返します（大文字と小文字を区別しません）。",
              kNone,
              [](T_MacroCall& call) { return vcl::StringReplace(call.Str(0), call.Str(1), call.Str(2), true); });
    v.Proc("procedure SortTextList;",
           "テキスト リストを大文字と小文字を区別せずに昇順に並べ替えます。",
           TMacroGroup::Writable, [](T_MacroCall& call) { call.Host.TextList.Sort(); });
    v.Proc("procedure SortTextListEx(Mode: Integer);",
           "テキスト リストを並べ替えます。Mode が負なら降順、そうでなければ昇順です。",
           TMacroGroup::Writable, [](T_MacroCall& call) {
        vcl::TStringList& list = call.Host.TextList;
        // Zero counts as ascending, so only a negative Mode reaches the sort below.
        if (call.Int64(0) >= 0) {
            list.Sort();
            return;
        }
        // Swapping the operands gives descending order: item b is compared with item a. The list's
        // own comparison is used, so the rule for equal letters is the list's and is not set here.
        list.CustomSort([](const vcl::TStringList& l, int a, int b) { return l.CompareStrings(l[b], l[a]); });
    });
    v.StrFunc("function SpcToTab(Text: String; Tabs: Integer): String;",
              "Text の空白をタブ幅 Tabs（2～16）のタブに変えて返します。",
              kNone,
              [](T_MacroCall& call) { return SpacesToTabs(call.Str(0), 0, TabWidth(call, 1)); });
    // Returns nothing: the items land in the shared text list, and a script then reads them with
    // GetTextList from 0 to GetTextListCount - 1. Anything the script still needs from the list
    // should be taken out first.
    v.Proc("procedure SplitText(Text: String; Delimiter: String);",
           "Text を Delimiter の最初の文字（空なら ,）で区切ってテキスト リストに入れます。空白も区切りになり、\" で囲んだ部分は一つの項目です。",
           kNone,
           [](T_MacroCall& call) { SplitDelimitedText(call.Host.TextList, call.Str(0), call.Str(1)); });
    v.StrFunc("function TabToSpc(Text: String; Tabs: Integer): String;",
              "Text のタブをタブ幅 Tabs（2～16）の空白に変えて返します。",
              kNone,
              [](T_MacroCall& call) { return TabsToSpaces(call.Str(0), 0, TabWidth(call, 1)); });
    v.StrFunc("function WrapText(Text: String; WrapByte, WordWrap: Integer): String;",
              "Text の各行を WrapByte バイト（8 未満は 8）で折り返して返します。WordWrap が 0 以外なら英単語の途中では折り返しません。LeadStr と FollowStr の禁則に従います。",
              kNone, [](T_MacroCall& call) {
        // The two character sets are fetched at each call, so an assignment to LeadStr or
        // FollowStr in a macro counts from the next WrapText on. The width is passed as given; the
        // minimum of 8 named in the help is not applied at this point.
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
    // With no file, the fallback is returned and no settings object is made. A missing entry in an
    // existing file is a separate case, handled inside read, which is why callers supply the same
    // default in both places.
    if (!win::FileExists(fileName))
        return fallback;
    // Made for one read and then dropped. Each call loads the file again, so a macro sees changes
    // made in the meantime, at the price of a full load for each entry.
    vcl::TMemIniFile ini(fileName);
    return read(ini);
}

// Loads the file, changes it in memory and writes it back, so that the other entries survive.
// Nothing reaches the disk before UpdateFile; if write throws, that step is skipped and the file
// stays as it was.
template <typename Write>
void WriteIni(const std::string& fileName, Write write)
{
    // Refused before anything is loaded, since a change without a file name would have nowhere to
    // go. Reading has no such check and settles for the default when there is no file.
    if (fileName.empty())
        throw EMacroArgument("FileName=''");
    vcl::TMemIniFile ini(fileName);
    write(ini);
    ini.UpdateFile();
}

// Also serves IniReadBool, so a stored 5 comes back as 5 and is not turned into -1. A script
// should test such a value against 0, not compare it with True.
int64_t IniReadInteger(T_MacroCall& call)
{
    const int32_t fallback = call.Int(3);
    return ReadIni<int64_t>(call.Str(0), fallback, [&](vcl::TMemIniFile& ini) {
        return ini.ReadInteger(call.Str(1), call.Str(2), fallback);
    });
}

void IniWriteInteger(T_MacroCall& call)
{
    // Taken before WriteIni starts, so an error in fetching the number comes before the file is
    // loaded. IniWriteBool shares this handler, which is why True is stored as -1.
    const int32_t value = call.Int(3);
    WriteIni(call.Str(0), [&](vcl::TMemIniFile& ini) { ini.WriteInteger(call.Str(1), call.Str(2), value); });
}

} // namespace

// Handlers answer yes or no through MacroFlag, which gives scripts their -1 and 0. No settings
// object or line list outlives its call, so a macro has nothing to close and each call starts from
// the file as it is on disk.
void RegisterMacroFileFamily(T_MacroVocabulary& v)
{
    v.IntFunc("function DirectoryExists(Dir: String): Integer;",
              "フォルダ Dir があれば -1、なければ 0 を返します。",
              kNone,
              [](T_MacroCall& call) { return MacroFlag(win::DirectoryExists(call.Str(0))); });
    v.IntFunc("function FileExists(FileName: String): Integer;",
              "ファイル FileName があれば -1、なければ 0 を返します。",
              kNone,
              [](T_MacroCall& call) { return MacroFlag(win::FileExists(call.Str(0))); });
    v.IntFunc("function FileIsReadOnly(FileName: String): Integer;",
              "ファイル FileName が読み取り専用（書き込みの許可がない）なら -1、そうでなければ 0 を返します。",
              kNone, [](T_MacroCall& call) {
        const auto info = win::GetFileInfo(call.Str(0));
        // The test of info guards the access after it. A file that cannot be looked up therefore
        // gives 0, the same as a writable one; a script that must tell them apart has to ask
        // FileExists first.
        return MacroFlag(info && info->readOnly);
    });
    v.IntFunc("function FileSetReadOnly(FileName: String; ReadOnly: Integer): Integer;",
              "ReadOnly が 0 以外ならファイル FileName を読み取り専用にし、0 なら書き込めるようにします。成功すれば -1、失敗すれば 0 を返します。",
              kNone, [](T_MacroCall& call) {
        const std::string& fileName = call.Str(0);
        const bool readOnly = call.Int64(1) != 0;
        // A file that cannot be looked up counts as a failure before its permissions are touched.
        if (!win::GetFileInfo(fileName))
            return MacroFlag(false);
        if (readOnly)
            win::SetReadOnly(fileName);
        else
            win::SetWritable(fileName);
        // Success is judged by looking at the file again, not by a result of the change. Asking
        // for the state a file already has gives -1, and a change that did not take effect gives
        // 0.
        const auto info = win::GetFileInfo(fileName);
        return MacroFlag(info && info->readOnly == readOnly);
    });
    v.IntFunc("function ForceDirectories(Dir: String): Integer;",
              "フォルダ Dir を途中のフォルダも含めて作ります。成功すれば -1、失敗すれば 0 を返します。",
              kNone, [](T_MacroCall& call) {
        const std::string& dir = call.Str(0);
        // QDir's mkpath also succeeds when the folder is already there, so -1 means that the
        // folder now exists, not that it was created. An empty name is refused before Qt sees it.
        return MacroFlag(!dir.empty() && QDir().mkpath(QString::fromUtf8(win::NativePath(dir))));
    });
    v.IntFunc("function IniReadBool(FileName, Section, Entry: String; Default: Integer): Integer;",
              "IniReadInteger と同じです（書かれている整数をそのまま返します）。",
              kNone,
              IniReadInteger);
    v.IntFunc("function IniReadInteger(FileName, Section, Entry: String; Default: Integer): Integer;",
              "設定ファイル FileName の [Section] の Entry を整数として読みます。ファイルや項目がないとき、数でないときは Default を返します。",
              kNone,
              IniReadInteger);
    v.StrFunc("function IniReadString(FileName, Section, Entry: String; Default: String): String;",
              "設定ファイル FileName の [Section] の Entry を文字列として読みます。ファイルや項目がないときは Default を返します。",
              kNone,
              [](T_MacroCall& call) {
                  return ReadIni<std::string>(call.Str(0), call.Str(3), [&](vcl::TMemIniFile& ini) {
                      return ini.ReadString(call.Str(1), call.Str(2), call.Str(3));
                  });
              });
    v.Proc("procedure IniWriteBool(FileName, Section, Entry: String; Value: Integer);",
           "IniWriteInteger と同じです（True は -1 として書かれます）。",
           kNone, IniWriteInteger);
    v.Proc("procedure IniWriteInteger(FileName, Section, Entry: String; Value: Integer);",
           "設定ファイル FileName の [Section] の Entry に整数 Value を書きます。ファイルがなければ作ります。",
           kNone, IniWriteInteger);
    v.Proc("procedure IniWriteString(FileName, Section, Entry: String; Value: String);",
           "設定ファイル FileName の [Section] の Entry に文字列 Value を書きます。ファイルがなければ作ります。",
           kNone, [](T_MacroCall& call) {
        WriteIni(call.Str(0), [&](vcl::TMemIniFile& ini) { ini.WriteString(call.Str(1), call.Str(2), call.Str(3)); });
    });
    v.StrFunc("function TextLoadFromFile(FileName: String): String;",
              "テキスト ファイル FileName の内容を、各行の後に CR LF を付けて返します。ファイルがなければ空です。",
              kNone, [](T_MacroCall& call) {
        const std::string& fileName = call.Str(0);
        // A missing file gives the same empty text as an empty file; FileExists tells the two
        // apart.
        if (!win::FileExists(fileName))
            return std::string();
        // Going through a string list makes line ends uniform: the 3 bytes a LF b come back as the
        // 6 bytes a CR LF b CR LF.
        vcl::TStringList lines;
        lines.LoadFromFile(fileName);
        return lines.Text();
    });
    v.Proc("procedure TextSaveToFile(FileName: String; Text: String);",
           "Text を、各行が CR LF で終わるテキスト ファイル FileName に書きます（あれば置き換えます）。",
           kNone, [](T_MacroCall& call) {
        // The text is split into lines and written out again, so the file need not match Text byte
        // for byte: a last line without an end gets one. This suits text, not binary data.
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

// The member pointer names the field to pick, so YearOf, MonthOf and DayOf share this code: with
// Day, 2008/01/31 gives 31. Unreadable text gives 0, which is no valid month or day, so a script
// can test for it.
int64_t DatePart(T_MacroCall& call, int vcl::TDateParts::*part)
{
    const auto value = ReadDate(call.Str(0));
    return value ? vcl::DecodeDate(*value).*part : 0;
}

} // namespace

// Date texts are read in two ways. YearOf, MonthOf, DayOf and IsToday use ReadDate and answer 0
// for a text they cannot read, while the routines that calculate or format use DateArg, which
// stops the macro. A new row has to choose between them. The values count days, with the time of
// day as the fraction, which the arithmetic below relies on.
void RegisterMacroDateFamily(T_MacroVocabulary& v)
{
    v.IntFunc("function DaysBetween(Date1, Date2: String): Integer;",
              "日付 Date1 と Date2 の間の日数（端数は切り捨て、負にはならない）を返します。日付として読めなければ引数異常です。",
              kNone, [](T_MacroCall& call) -> int64_t {
        // Half a millisecond absorbs the rounding of two times a whole number of days apart.
        const double span = std::fabs(DateArg(call, 0) - DateArg(call, 1));
        // A day has 86400000 milliseconds, so the added term is half of one. From 2008/01/31 12:00
        // to 2008/02/02 11:00 is 47 hours, about 1.958 days, which gives 1; a span that rounding
        // left at 1.9999999999 still gives 2.
        return static_cast<int64_t>(std::floor(span + 0.5 / 86400000.0));
    });
    v.IntFunc("function DayOf(Date: String): Integer;",
              "日付 Date の日（1～31）を返します。日付として読めなければ 0 です。",
              kNone,
              [](T_MacroCall& call) { return DatePart(call, &vcl::TDateParts::Day); });
    v.StrFunc("function FormatDateTime(Format: String; DateTime: String): String;",
              "日時 DateTime（例: 2008/01/31 12:30）を書式 Format（下の「日付と時刻の書式」）で整形して返します。読めない日時は引数異常です。",
              kNone,
              [](T_MacroCall& call) { return vcl::FormatDateTime(call.Str(0), DateArg(call, 1)); });
    v.StrFunc("function IncDay(Format, Date: String; NumberOfDays: Integer): String;",
              "日付 Date に NumberOfDays 日を足した日付を、書式 Format で返します（負の数で前に戻ります）。",
              kNone, [](T_MacroCall& call) {
        // Adding an integer moves whole days and keeps the time: 2008/01/31 12:30 plus 1 is
        // 2008/02/01 12:30.
        const vcl::TDateTime value = DateArg(call, 1) + call.Int(2);
        // A decoded year of 0 is taken to mean that the sum has left the range of dates. The
        // message names the step because DateArg has already accepted the date itself.
        if (vcl::DecodeDate(value).Year == 0)
            throw EMacroArgument(vcl::Format("NumberOfDays=%d", {call.Int(2)}));
        return vcl::FormatDateTime(call.Str(0), value);
    });
    v.StrFunc("function IncMonth(Format, Date: String; NumberOfMonths: Integer): String;",
              "日付 Date に NumberOfMonths か月を足した日付を、書式 Format で返します。日は移った月の日数までに切り詰めます。",
              kNone,
              [](T_MacroCall& call) {
                  // Cutting the day to the length of the month makes steps add up differently:
                  // 2008/01/31 plus 1 gives 2008/02/29, and 1 more gives 2008/03/29, while plus 2
                  // at once gives 2008/03/31.
                  return vcl::FormatDateTime(call.Str(0), vcl::IncMonth(DateArg(call, 1), call.Int(2)));
              });
    v.IntFunc("function IsLeapYear(Year: Integer): Integer;",
              "Year がうるう年なら -1、そうでなければ 0 を返します。",
              kNone, [](T_MacroCall& call) {
        // Fetched as 64 bits so that the range test sees the whole number; after it, the cast to
        // int below cannot lose anything.
        const int64_t year = call.Int64(0);
        if (year < 0 || year > 65535)
            throw EMacroArgument(vcl::Format("Year=%d", {year}));
        return MacroFlag(vcl::IsLeapYear(static_cast<int>(year)));
    });
    v.IntFunc("function IsToday(Date: String): Integer;",
              "日付 Date が今日なら -1、そうでないとき、読めないときは 0 を返します。",
              kNone, [](T_MacroCall& call) {
        const auto value = ReadDate(call.Str(0));
        // Dropping the fraction on both sides compares days alone, so any time today matches. The
        // test of value comes first because an unreadable text leaves nothing to dereference.
        return MacroFlag(value && std::floor(*value) == std::floor(vcl::Date()));
    });
    v.IntFunc("function MonthOf(Date: String): Integer;",
              "日付 Date の月（1～12）を返します。日付として読めなければ 0 です。",
              kNone,
              [](T_MacroCall& call) { return DatePart(call, &vcl::TDateParts::Month); });
    // The clock is read at each call, so a macro that asks for the date and the time separately
    // can straddle midnight; one Format with both avoids that. An empty Format is passed on as it
    // is.
    v.StrFunc("function Now(Format: String): String;",
              "現在の日時を書式 Format（下の「日付と時刻の書式」、例: yyyy/mm/dd hh:nn）で整形して返します。Format が空なら c（日付と時刻）です。",
              kNone,
              [](T_MacroCall& call) { return vcl::FormatDateTime(call.Str(0), vcl::Now()); });
    v.IntFunc("function YearOf(Date: String): Integer;",
              "日付 Date の年を返します。日付として読めなければ 0 です。",
              kNone,
              [](T_MacroCall& call) { return DatePart(call, &vcl::TDateParts::Year); });
}

} // namespace orrelin
