// The macro host's string, file, dialog and date routines: the text work on its own, then small
// scripts run by the host of a running main window.
#include "MainWindowFixture.h"

#include "app/macro/Macro.h"
#include "app/macro/MacroText.h"
#include "myVCL/ui/BrowseDlg.h"
#include "myVCL/ui/InputQueryEx.h"
#include "pages/PageEditCommands.h"
#include "platform/vcl/IniFiles.h"
#include "platform/win/Clock.h"
#include "platform/win/Codepage932.h"
#include "platform/win/Files.h"
#include "storage/ui/FileDlg.h"
#include "support/FileBytes.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace orrelin;
using win::literals::operator""_sj;

namespace {

// Checks the script host's helper routines twice: first as plain functions, then by running
// one-line scripts in a host tied to a main window. Expectations are written in UTF-8 with a bar
// for a line break, while the code under test works on Shift-JIS bytes, so text is converted on
// the way in and back on the way out. A script's value travels through the host's text list, and a
// failed run comes back as a string starting with "!", so good and bad calls can share one table.
// The host lives as long as one test, so its text list and its lead and follow sets carry over
// between runs there.
std::string Sj(const std::string& utf8) { return win::Utf8ToSjis(utf8); }
std::string U8(const std::string& sjis) { return win::SjisToUtf8(sjis); }

// Marks in this set may not begin a line, and those in kLead may not end one. WrapText and
// MergeStr take both as Shift-JIS, where most of these marks are two bytes, so a search must
// compare whole characters.
const std::string kFollow = Sj("、。，．・？！゛゜ヽヾゝゞ々ー）］｝」』!),.:;?]}｡｣､･ｰﾞﾟ");
const std::string kLead = Sj("（［｛「『([{｢");

// Texts are written with "|" for CR LF.
std::string Lines(std::string text)
{
    // The bars are replaced while the text is still UTF-8, where the byte 0x7C can only be a bar.
    // In Shift-JIS it can also be the second byte of a character, as in "ポ" (0x83 0x7C).
    std::string out;
    for (char c : text)
        out += c == '|' ? std::string("\r\n") : std::string(1, c);
    return Sj(out);
}
std::string Bars(const std::string& sjis)
{
    // Converts before searching, the reverse order of Lines. Only a full CR LF pair becomes a bar,
    // so a lone CR or LF stays in the result and makes the comparison fail.
    std::string out = U8(sjis);
    for (size_t at; (at = out.find("\r\n")) != std::string::npos;)
        out.replace(at, 2, "|");
    return out;
}

} // namespace

// The text work --------------------------------------------------------------------------------------

TEST(MacroText, WrapText)
{
    struct Case {
        const char* text;
        int wrapByte;
        bool word;
        const char* expected;
    };
    // Widths count Shift-JIS bytes. Text no longer than the width stays whole, so eight letters at
    // 8 are left alone, but once a cut is needed the piece holds at most width - 1 bytes: ten
    // letters give seven and three. Then the marks adjust the cut: "abcde（" fills seven bytes, but
    // the bracket may not end a line and moves down, while "。" is pulled up although the line then
    // has nine bytes.
    const Case cases[] = {
        {"abcdefghij", 8, false, "abcdefg|hij"},
        {"abcde（あいう", 8, false, "abcde|（あいう"},
        {"abcdefg。xyz", 8, false, "abcdefg。|xyz"},
        {"abcdefgh", 8, false, "abcdefgh"},
        // A width below 8 counts as 8.
        {"abcdefghij", 3, false, "abcdefg|hij"},
        // A double-byte character across the width moves whole to the next line.
        {"abcdefgあいう", 8, false, "abcdefg|あいう"},
        {"abcdefgあいう", 9, false, "abcdefg|あいう"},
        // Word mode: the run of letters moves; one that starts the rest and reaches the width is
        // cut after its first byte, again and again.
        {"ab cdefghij", 8, true, "ab |cdefghij"},
        {"abcdefghijk", 8, true, "a|b|c|defghijk"},
        {"abcdefghあいう", 8, true, "a|bcdefgh|あいう"},
        // The letter "x" is no closing mark for being the second byte of "』".
        {"abcdefgxyz", 8, false, "abcdefg|xyz"},
        // Lines wrap one by one; an empty line stays.
        {"abcdefghij||x", 8, false, "abcdefg|hij||x"},
        {"", 8, false, ""},
        // Opening brackets all the way: every piece still takes a whole character.
        {"（（（（（（", 8, false, "（|（|（（（（"},
        // A closing mark at the very end is not split from its bytes.
        {"abcdefg。。", 8, false, "abcdefg。|。"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Bars(WrapText(Lines(c.text), c.wrapByte, c.word, kLead, kFollow)), c.expected)
            << c.text << " " << c.wrapByte;
}

TEST(MacroText, MergeStr)
{
    struct Case {
        const char* text;
        const char* expected;
    };
    // A break goes away unless the line before ends in a follow mark or the next one starts with a
    // lead mark. The last two rows show that spaces between the mark and the break do not hide the
    // mark.
    const Case cases[] = {
        {"これは|テスト。|次", "これはテスト。|次"},
        {"x||y", "x|y"},
        {"A。|C||B", "A。|C||B"},
        {"", ""},
        {"「引用|です」|続き", "「引用です」|続き"},
        {"abc|  「x", "abc|  「x"},
        {"abc。  |x", "abc。  |x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Bars(MergeStr(Lines(c.text), kLead, kFollow)), c.expected) << c.text;
}

TEST(MacroText, MergeStrExMatchesTheLineBeforeAsWritten)
{
    // "。$" looks at the line before in the text, not at what the joining has built.
    EXPECT_EQ(Bars(MergeStrEx(Lines("これは|テスト。|次||終"), Sj("^「"), Sj("。$"))), "これはテスト。|次||終");
    // The first break stays because the next line starts with "「"; the second goes because "「b"
    // does not end in "。" and "c" matches no lead pattern.
    EXPECT_EQ(Bars(MergeStrEx(Lines("a|「b|c"), Sj("^「"), Sj("。$"))), "a|「bc");

    struct Bad {
        const char* lead;
        const char* follow;
        const char* message;
    };
    // Each row breaks one pattern and keeps the other valid, so the message must name the right
    // one.
    for (const Bad& b : {Bad{"(", "x", "MergeStrEx: 開始文字列正規表現誤り"},
                         Bad{"x", "[a", "MergeStrEx: 終了文字列正規表現誤り"}}) {
        try {
            MergeStrEx("a\r\nb", b.lead, b.follow);
            // Without this a call that returned normally would pass unnoticed, as the only check
            // sits in the catch block.
            ADD_FAILURE() << b.lead << " " << b.follow;
        } catch (const EMacroArgument& e) {
            EXPECT_EQ(U8(e.what()), b.message);
        }
    }
}

TEST(MacroText, SplitDelimitedText)
{
    struct Case {
        const char* text;
        const char* delimiter;
        std::vector<std::string> items;
    };
    // With a comma as delimiter a space separates too, so "b c" becomes two items, while quotes
    // keep "d,e" together and a trailing delimiter adds an empty last item. An empty delimiter or
    // a double-byte one such as "、" leaves the text in one piece, and empty text gives no items at
    // all.
    const Case cases[] = {
        {"a,b c,\"d,e\",", ",", {"a", "b", "c", "d,e", ""}},
        {"x;y", "", {"x;y"}},
        {"x;y", ";", {"x", "y"}},
        {"x、y", "、", {"x、y"}},
        {"\"a\"\"b\";c", ";", {"a\"b", "c"}},
        {"", ",", {}},
    };
    for (const Case& c : cases) {
        vcl::TStringList list;
        // The leftover item shows that the split replaces the list's contents; it would turn up in
        // each result if the items were merely appended.
        list.Add("old");
        SplitDelimitedText(list, Sj(c.text), Sj(c.delimiter));
        std::vector<std::string> items;
        for (int i = 0; i < list.Count(); ++i)
            items.push_back(U8(list[i]));
        EXPECT_EQ(items, c.items) << c.text;
    }
}

TEST(MacroText, LastCharAndByteTypeSeeWholeCharacters)
{
    // "ア" is 0x83 0x41 and "ソ" 0x83 0x5C.
    const std::string a = Sj("ア");
    const std::string so = Sj("ソ");
    EXPECT_EQ(LastCharOf("x" + so), so);
    EXPECT_EQ(LastCharOf(so + "x"), "x");
    EXPECT_EQ(LastCharOf(a + a), a);
    EXPECT_EQ(LastCharOf(""), "");

    // Positions count from 1: 0 is a single byte, 1 the first and 2 the second byte of a pair.
    // Indexes 0 and 5 lie outside the four bytes and give 0 as well.
    const std::vector<int> kinds = {0, 0, 1, 2, 0, 0};  // index 0 .. 5 of "x" + "ア" + "y"
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(MacroByteType("x" + a + "y", i), kinds[static_cast<size_t>(i)]) << i;
}

// Scripts -----------------------------------------------------------------------------------------

namespace {

class MacroStringsTest : public testsupport::MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // Reports Escape as not pressed, so a run does not depend on the state of the real
        // keyboard.
        host.EscapeDown = [] { return false; };
    }

    // The value of one String expression (UTF-8 in, UTF-8 out, "|" for CR LF); a failed run gives
    // "!" and the message.
    std::string Eval(const std::string& expression)
    {
        // Drops lines left by earlier runs so that the value is the only item. Eval therefore
        // destroys the list, and tests that check its contents between scripts must use Run.
        host.TextList.Clear();
        const std::string result = Run("AddTextList(" + expression + ");");
        return result.empty() && host.TextList.Count() == 1 ? Bars(host.TextList[0]) : result;
    }
    // Script Booleans come out as numbers here: True reads "-1" and False "0", which is why the
    // tables below expect "-1" for success.
    std::string EvalInt(const std::string& expression) { return Eval("IntToStr(" + expression + ")"); }
    // Runs statements: "" or "!" and the failure's message (CR LF as "|").
    std::string Run(const std::string& statements)
    {
        try {
            // The statements are pasted into the block as they stand, so they must bring their own
            // semicolons. The whole script is converted at once, literals included.
            host.Run(Sj("begin " + statements + " end."));
            return {};
        } catch (const std::exception& e) {
            return "!" + Bars(e.what());
        }
    }
    // A script literal of a path in the test's folder.
    std::string Lit(const std::string& name) { return "'" + Path(name) + "'"; }

    // Saves a notebook with one node to the test's folder and opens it through the window, which
    // gives the sorting commands the page they ask for.
    void OpenWritableNotebook()
    {
        testsupport::TestNotebook book;
        book.Add(book.root, "a", orrelin::T_TreeNode::kDocRtf, "{\\rtf1 a\\par}");
        book.SaveTo(Path("book.qon"));
        OpenNotebook(Path("book.qon"));
    }

    // Built from the base fixture's form, which exists before this member. A fresh fixture per
    // test means that no list or mark set leaks from one test into another.
    T_Macro host{form};
};

struct ExprCase {
    std::string expression;
    std::string expected;
};

// The evaluator is passed in so that one loop serves both Eval and EvalInt. Rows run in order
// against the same host and files, and some tables rely on that.
void ExpectAll(const std::vector<ExprCase>& cases, const std::function<std::string(const std::string&)>& eval)
{
    for (const ExprCase& c : cases)
        EXPECT_EQ(eval(c.expression), c.expected) << c.expression;
}

} // namespace

TEST_F(MacroStringsTest, StringRoutines)
{
    // Several rows pin limits: 65 + 256 wraps to a byte and gives "A", a negative repeat count
    // gives an empty string, and the digit count of IntToHex is only a minimum, so -1 prints all
    // eight digits. DequotedStr uses just the first character of its quote argument and drops what
    // follows the closing quote. SpcToTab fills columns: "b" stands at column 8, so two tabs of 4
    // replace the seven spaces. A tab width of 40 is capped, as the result has far fewer than 39
    // spaces.
    ExpectAll({{"Chr(65 + 256)", "A"},
               {"ChangeFileExt('/d/a.b.txt', '.qon')", "/d/a.b.qon"},
               {"DequotedStr('\"a\"\"b\"c', '\"x')", "a\"b"},
               {"ExcludeTrailingPathDelimiter('/d/e/')", "/d/e"},
               {"IncludeTrailingPathDelimiter('/d/e')", "/d/e/"},
               {"ExtractFileDir('/d/e/f.txt')", "/d/e"},
               {"ExtractFileExt('/d/e/f.txt')", ".txt"},
               {"ExtractFileName('/d/e/f.txt')", "f.txt"},
               {"FillStr('あb', 3)", "あbあbあb"},
               {"FillStr('x', -1)", ""},
               {"FormatCurr('#,##0', 1234567)", "1,234,567"},
               {"IntToHex(255, 4)", "00FF"},
               {"IntToHex(-1, 2)", "FFFFFFFF"},
               {"LastChar('abあ')", "あ"},
               {"QuotedStr('it''s', '''')", "'it''s'"},
               {"ReplaceStr('aAa', 'a', 'b')", "bAb"},
               {"ReplaceText('aAa', 'a', 'b')", "bbb"},
               {"SpcToTab('a       b', 4)", "a\t\tb"},
               {"TabToSpc('a' + #9 + 'b', 1)", "a b"},
               {"TabToSpc('a' + #9 + 'b', 40)", "a               b"},
               {"WrapText('abcdefghij', 8, 0)", "abcdefg|hij"},
               {"MergeStr('これは' + #13#10 + 'テスト。' + #13#10 + '次', LeadStr, FollowStr)", "!内部エラー(LeadStr)"},
               {"MergeStr('これは' + #13#10 + 'テスト。' + #13#10 + '次', '（', '。')", "これはテスト。|次"}},
              [this](const std::string& e) { return Eval(e); });
    // ByteType counts from 1 like MacroByteType: in 'aあ' bytes 2 and 3 are the two halves of "あ",
    // and 4 is past the end.
    ExpectAll({{"ByteType('aあ', 2)", "1"},
               {"ByteType('aあ', 3)", "2"},
               {"ByteType('aあ', 4)", "0"},
               {"CompareText('abc', 'ABC')", "0"},
               {"CompareText('abc', 'abd') < 0", "-1"}},
              [this](const std::string& e) { return EvalInt(e); });
}

TEST_F(MacroStringsTest, BadArgumentsFailWithTheirDetail)
{
    // A message names the routine, then gives the detail on a second line. 4294967296 is 2^32, one
    // more than 32 bits can hold, and must be refused instead of being cut to 0. The number in
    // VALUE(0) is the argument's position counted from zero. GetTextList(0) fails because Eval has
    // just emptied the list.
    ExpectAll({{"QuotedStr('a', '')", "!引数異常(QUOTEDSTR)|QUOTEDSTR: Quote=''"},
               {"DequotedStr('a', '')", "!引数異常(DEQUOTEDSTR)|DEQUOTEDSTR: Quote=''"},
               {"IntToHex(4294967296, 2)", "!引数異常(INTTOHEX)|VALUE(0)=4294967296"},
               {"GetTextList(0)", "!引数異常(GETTEXTLIST)|リストのインデックスが範囲外です (0)"},
               {"MergeStrEx('a', '(', '')", "!引数異常(MERGESTREX)|MergeStrEx: 開始文字列正規表現誤り"}},
              [this](const std::string& e) { return Eval(e); });
}

TEST_F(MacroStringsTest, LeadAndFollowSetsSteerWrapTextAndPersist)
{
    EXPECT_EQ(Eval("WrapText('abcde（あいう', 8, 0)"), "abcde|（あいう");
    // A script changes the sets; the next run still sees them.
    EXPECT_EQ(Run("LeadStr := ''; FollowStr := '';"), "");
    // With empty sets only the width counts: "abcde（" is exactly seven bytes, so the bracket now
    // stays at the line's end, and in the next check "。" starts a line.
    EXPECT_EQ(Eval("WrapText('abcde（あいう', 8, 0)"), "abcde（|あいう");
    EXPECT_EQ(Eval("WrapText('abcdefg。xyz', 8, 0)"), "abcdefg|。xyz");
    // The sets have no reading of their own.
    EXPECT_EQ(Eval("FollowStr"), "!内部エラー(FollowStr)");
}

TEST_F(MacroStringsTest, TheTextListPersistsBetweenRuns)
{
    // Traced: b, c; then x, b, c; then x, b, c, d, since inserting at the index equal to the count
    // appends; deleting index 0 leaves b, c, d.
    EXPECT_EQ(Run("ClearTextList; AddTextList('b'); AddTextList('c'); InsertTextList(0, 'x'); "
                  "InsertTextList(3, 'd'); DeleteTextList(0);"),
              "");
    // The count is taken before the new line is added, so it reads 3 although the list then has
    // four items.
    EXPECT_EQ(Run("AddTextList(IntToStr(GetTextListCount));"), "");
    EXPECT_EQ(Bars(host.TextList.Text()), "b|c|d|3|");
    // The added item is "q" followed by the whole text "p|q|", so one item holds line breaks of
    // its own. Its last break and the one that ends the item give the two bars at the end.
    EXPECT_EQ(Run("TextList := 'p' + #13#10 + 'q'; AddTextList(GetTextList(1) + GetTextListText);"), "");
    EXPECT_EQ(Bars(host.TextList.Text()), "p|q|qp|q||");
    EXPECT_EQ(Run("SplitText('a,b c,\"d,e\",', ','); AddTextList(IntToStr(GetTextListCount));"), "");
    EXPECT_EQ(Bars(host.TextList.Text()), "a|b|c|d,e||5|");

    // With three items, index 3 is already too far for a delete, while an insert may still use it
    // and fails only from 4 on.
    for (const char* bad : {"DeleteTextList(3);", "InsertTextList(4, 'x');", "InsertTextList(-1, 'x');"})
        EXPECT_EQ(Run(std::string("ClearTextList; AddTextList('a'); AddTextList('b'); AddTextList('c'); ") + bad)
                      .rfind("!引数異常", 0),
                  0u)
            << bad;
}

TEST_F(MacroStringsTest, SortingTheTextListNeedsAWritableNotebook)
{
    // The list itself can be set without a notebook; it is the sort command that is refused.
    EXPECT_EQ(Run("TextList := 'b' + #13#10 + 'A' + #13#10 + 'c'; SortTextList;"),
              "!対象ページが見つかりません。(SORTTEXTLIST)");
    OpenWritableNotebook();
    struct Case {
        const char* sort;
        const char* expected;
    };
    // A nonzero flag, here -1 for True, sorts downwards and 0 upwards. The list is filled anew for
    // each case so that no case starts from the order left by the one before.
    for (const Case& c : {Case{"SortTextList;", "A|b|c|"}, Case{"SortTextListEx(-1);", "c|b|A|"},
                          Case{"SortTextListEx(0);", "A|b|c|"}}) {
        EXPECT_EQ(Run(std::string("TextList := 'b' + #13#10 + 'A' + #13#10 + 'c'; ") + c.sort), "") << c.sort;
        EXPECT_EQ(Bars(host.TextList.Text()), c.expected) << c.sort;
    }
}

TEST_F(MacroStringsTest, SettingsFiles)
{
    const std::string ini = Lit("s.ini");
    EXPECT_EQ(EvalInt("IniReadInteger(" + ini + ", 'S', 'n', 7)"), "7");
    EXPECT_EQ(Eval("IniReadString(" + ini + ", 'S', 'n', 'none')"), "none");
    // Reading a missing file yields the defaults and must not create it.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(Path("s.ini"))));

    EXPECT_EQ(Run("IniWriteInteger(" + ini + ", 'S', 'n', 12); IniWriteBool(" + ini + ", 'S', 'b', True); "
                  "IniWriteString(" + ini + ", 'S', 's', 'あいう');"),
              "");
    // Opened only after the script has written, so this object holds those values, and its later
    // UpdateFile keeps them in the file.
    vcl::TMemIniFile file(Path("s.ini"));
    EXPECT_EQ(file.ReadString("S", "b", ""), "-1");
    // Section and key names match whatever their case, and text that is no number falls back to
    // the default.
    ExpectAll({{"IniReadInteger(" + ini + ", 's', 'N', 0)", "12"},
               {"IniReadBool(" + ini + ", 'S', 'b', 0)", "-1"},
               {"IniReadInteger(" + ini + ", 'S', 's', 5)", "5"},
               {"IniReadInteger(" + ini + ", 'S', 'missing', 5)", "5"}},
              [this](const std::string& e) { return EvalInt(e); });
    EXPECT_EQ(Eval("IniReadString(" + ini + ", 'S', 's', '')"), "あいう");

    file.WriteString("S", "one", "1");
    file.WriteString("S", "hex", "$1F");
    // Until this call the two new keys exist only in memory, where the script's own reading of the
    // file cannot see them.
    file.UpdateFile();
    // A stored Boolean comes back as the number in the file: 1 stays 1 and is not turned into -1.
    // The next check reads "$1F" as hexadecimal, 16 + 15 = 31.
    EXPECT_EQ(EvalInt("IniReadBool(" + ini + ", 'S', 'one', 0)"), "1");
    EXPECT_EQ(EvalInt("IniReadInteger(" + ini + ", 'S', 'hex', 0)"), "31");

    EXPECT_EQ(Run("IniWriteInteger(" + ini + ", 'S', 'n', 4294967296);"),
              "!引数異常(INIWRITEINTEGER)|VALUE(3)=4294967296");
    // A file that cannot be written fails the run with the system's reason.
    const std::string failure = Run("IniWriteString('" + Path("no/such/dir/x.ini") + "', 'S', 'n', 'v');");
    // Only the start is compared because the reason after it comes from the system. A rfind
    // limited to position 0 is a "starts with" test.
    EXPECT_EQ(failure.rfind("!引数異常(INIWRITESTRING)|", 0), 0u) << failure;
}

TEST_F(MacroStringsTest, TextFiles)
{
    testsupport::Spit(Path("t.txt"), "a\nb");
    // Loading works line by line: a lone LF becomes CR LF, and the last line gains an ending it
    // did not have in the file. Saving does the same, except that empty text leaves an empty file.
    EXPECT_EQ(Eval("TextLoadFromFile(" + Lit("t.txt") + ")"), "a|b|");
    EXPECT_EQ(Eval("TextLoadFromFile(" + Lit("missing.txt") + ")"), "");
    EXPECT_EQ(Run("TextSaveToFile(" + Lit("u.txt") + ", 'x' + #10 + 'y');"), "");
    EXPECT_EQ(testsupport::Slurp(Path("u.txt")), "x\r\ny\r\n");
    EXPECT_EQ(Run("TextSaveToFile(" + Lit("u.txt") + ", '');"), "");
    EXPECT_EQ(testsupport::Slurp(Path("u.txt")), "");
    const std::string failure = Run("TextSaveToFile(" + Lit("none/u.txt") + ", 'x');");
    EXPECT_EQ(failure.rfind("!引数異常(TEXTSAVETOFILE)|", 0), 0u) << failure;
}

TEST_F(MacroStringsTest, FilesAndFolders)
{
    const std::string deep = Lit("p/q/r");
    // The order of the rows matters: the second creates all three levels and the third sees them.
    // FileExists answers no for a folder.
    ExpectAll({{"DirectoryExists(" + deep + ")", "0"},
               {"ForceDirectories(" + deep + ")", "-1"},
               {"DirectoryExists(" + deep + ")", "-1"},
               {"FileExists(" + deep + ")", "0"},
               {"ForceDirectories('')", "0"}},
              [this](const std::string& e) { return EvalInt(e); });

    testsupport::Spit(Path("f.txt"), "x");
    const std::string f = Lit("f.txt");
    // Each change is read back by the next row, and the file ends up writable again. A missing
    // file gives 0 from both routines and does not stop the script.
    ExpectAll({{"FileExists(" + f + ")", "-1"},
               {"FileIsReadOnly(" + f + ")", "0"},
               {"FileSetReadOnly(" + f + ", 1)", "-1"},
               {"FileIsReadOnly(" + f + ")", "-1"},
               {"FileSetReadOnly(" + f + ", 0)", "-1"},
               {"FileIsReadOnly(" + f + ")", "0"},
               {"FileSetReadOnly(" + Lit("gone.txt") + ", 1)", "0"},
               {"FileIsReadOnly(" + Lit("gone.txt") + ")", "0"}},
              [this](const std::string& e) { return EvalInt(e); });
}

TEST_F(MacroStringsTest, Dates)
{
    // Fixes the current time for Now and IsToday, so the expected values hold on any day.
    win::TFakeClock clock(QDateTime(QDate(2026, 4, 1), QTime(9, 5, 0)));
    // Month steps keep the day where they can and otherwise fall to the month's last: 31 January
    // 2024 plus one month is 29 February, and 31 March 2024 minus 13 months is 28 February 2023.
    ExpectAll({{"FormatDateTime('yyyy/mm/dd hh:nn', '2008/01/31 12:30')", "2008/01/31 12:30"},
               {"IncDay('yyyy/mm/dd', '2008/02/28', 2)", "2008/03/01"},
               {"IncMonth('yyyy/mm/dd', '2024/01/31', 1)", "2024/02/29"},
               {"IncMonth('yyyy/mm/dd', '2024/03/31', -13)", "2023/02/28"},
               {"Now('yyyy/mm/dd hh:nn')", "2026/04/01 09:05"},
               {"FormatDateTime('yyyy', 'abc')", "!引数異常(FORMATDATETIME)|'abc' は正しい日付と時刻ではありません"},
               {"IncDay('yyyy', '2008/02/28', 4000000)", "!引数異常(INCDAY)|NumberOfDays=4000000"}},
              [this](const std::string& e) { return Eval(e); });
    // DaysBetween counts whole days in either order, so 30 and a half days give 30. Bad text makes
    // it fail, whereas DayOf, YearOf and IsToday answer 0. The year 65536 is one more than 16 bits
    // can hold.
    ExpectAll({{"DaysBetween('2008/01/31 12:00', '2008/01/01')", "30"},
               {"DaysBetween('2008/01/01', '2008/01/31 12:00')", "30"},
               {"DaysBetween('abc', '2008/01/01')", "!引数異常(DAYSBETWEEN)|'abc' は正しい日付と時刻ではありません"},
               {"DayOf('2008/01/31')", "31"},
               {"MonthOf('2008/01/31 12:30')", "1"},
               {"YearOf('2008/01/31')", "2008"},
               {"DayOf('abc')", "0"},
               {"YearOf('')", "0"},
               {"IsLeapYear(2000)", "-1"},
               {"IsLeapYear(1900)", "0"},
               {"IsLeapYear(65536)", "!引数異常(ISLEAPYEAR)|Year=65536"},
               {"IsToday('2026/04/01 23:00')", "-1"},
               {"IsToday('2026/04/02')", "0"},
               {"IsToday('abc')", "0"}},
              [this](const std::string& e) { return EvalInt(e); });
}

TEST_F(MacroStringsTest, Dialogs)
{
    // Answers are queued before the script starts because the dialog opens inside Eval. The
    // handler runs with the dialog at hand, so its checks see what the script passed: value 0 is
    // the label and value 1 the input.
    prompter.AnswerDialog<TfrmInputQueryEx>([](TfrmInputQueryEx& d) {
        EXPECT_EQ(d.Caption(), "題"_sj);
        EXPECT_EQ(d.GetValue(0), "名前"_sj);
        EXPECT_EQ(d.GetValue(1), "既定"_sj);
        d.SetValue(1, "入力"_sj);
        return vcl::mrOk;
    });
    EXPECT_EQ(Eval("InputQuery('題', '名前', '既定')"), "入力");
    prompter.AnswerDialog<TfrmInputQueryEx>([](TfrmInputQueryEx& d) {
        // Typed text must not come through when the dialog is cancelled; the script gets an empty
        // string.
        d.SetValue(1, "x");
        return vcl::mrCancel;
    });
    EXPECT_EQ(Eval("InputQuery('題', '名前', '既定')"), "");

    prompter.AnswerDialog<T_BrowseWindow>([this](T_BrowseWindow& d) {
        EXPECT_EQ(d.lblTitle->text(), QString::fromUtf8("選んで"));
        EXPECT_EQ(d.parentWidget(), &form);
        EXPECT_EQ(d.SelectedPath(), dir.path().toStdString());
        // Clicks the real OK button and passes on the dialog's own result, so the button's wiring
        // is covered too.
        QTest::mouseClick(d.btnOk, Qt::LeftButton);
        return d.result();
    });
    EXPECT_EQ(Eval("BrowseFolder('" + dir.path().toStdString() + "', '選んで')"), dir.path().toStdString());

    testsupport::Spit(Path("a.txt"), "x");
    prompter.AnswerDialog<T_OpenDialog>([this](T_OpenDialog& d) {
        EXPECT_EQ(d.Dialog().directory().absolutePath(), dir.path());
        // The script's filter 'Text|*.txt' must arrive in the form that the Qt dialog understands.
        EXPECT_EQ(d.Dialog().nameFilters(), QStringList({QStringLiteral("Text(*.txt)")}));
        EXPECT_FALSE(d.Strip().isVisibleTo(&d.Dialog()));
        d.Dialog().selectFile(QString::fromStdString(Path("a.txt")));
        return vcl::mrOk;
    });
    EXPECT_EQ(Eval("OpenDialog2(" + Lit("") + ", 'Text|*.txt')"), Path("a.txt"));
    prompter.AnswerDialog<T_OpenDialog>([](T_OpenDialog&) { return vcl::mrCancel; });
    EXPECT_EQ(Eval("OpenDialog(" + Lit("") + ")"), "");

    // A read-only file is refused and the dialog comes again.
    testsupport::Spit(Path("ro.txt"), "x");
    win::SetReadOnly(Path("ro.txt"));
    // The name is captured by value because the handler runs later, when choose has already
    // returned.
    auto choose = [this](const char* name) {
        prompter.AnswerDialog<T_SaveDialog>([this, name](T_SaveDialog& d) {
            EXPECT_FALSE(d.Dialog().testOption(QFileDialog::DontConfirmOverwrite));
            d.Dialog().selectFile(QString::fromStdString(Path(name)));
            return vcl::mrOk;
        });
    };
    // The three answers are used up in this order by the single SaveDialog call below: the
    // read-only choice, the message refusing it, then the second dialog with a new name.
    choose("ro.txt");
    prompter.Answer(vcl::mrOk, "読み取り専用"_sj);
    choose("new.txt");
    EXPECT_EQ(Eval("SaveDialog(" + Lit("") + ")"), Path("new.txt"));
    prompter.AnswerDialog<T_SaveDialog>([](T_SaveDialog&) { return vcl::mrCancel; });
    EXPECT_EQ(Eval("SaveDialog2(" + Lit("") + ", 'All|*.*')"), "");

    prompter.Answer(vcl::mrOk, "こんにちは"_sj);
    EXPECT_EQ(Run("ShowMessage('こんにちは');"), "");
    // Nothing may be left in the queue; an answer still waiting would mean that an expected dialog
    // never appeared.
    EXPECT_EQ(prompter.Pending(), 0);
}
