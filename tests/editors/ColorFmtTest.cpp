// Colour formats: the ".fmt" file written and read back, tolerant reading, its errors, and the
// ranges a format colours.
#include "editors/ColorFmt.h"

#include "platform/vcl/SysUtils.h"
#include "platform/win/Codepage932.h"
#include "platform/win/Files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace orrelin;
using namespace win::literals;
using vcl::TFontStyle;

// Ends each given line with CRLF, the last one too, so Lines({"a", "b"}) is "a\r\nb\r\n" and an
// empty string gives a blank line. It builds file bodies as well as the expected keyword text,
// whose last line ends the same way.
std::string Lines(std::initializer_list<std::string_view> lines)
{
    std::string text;
    for (std::string_view line : lines)
        text.append(line).append("\r\n");
    return text;
}

// The body goes straight between the root tags, so it must bring its own final CRLF, as Lines
// gives it. Saved text is compared with kGolden byte for byte, so the declaration and root line
// here have to match what SaveToXml writes.
std::string Wrap(std::string_view body)
{
    return Lines({"<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>", "<ColorFmts>"}) + std::string(body) +
           Lines({"</ColorFmts>"});
}

// One format with a bracket, both comments, keywords and a styled URL font.
const std::string kGolden = Wrap(Lines({
    "<colorfmt title=\"C &amp; &quot;C++&quot;\">",
    "<brackets>",
    "<bracket leftstr=\"&lt;\" rightstr=\"&gt;\">",
    "<font color=\"clRed\" name=\"Sans\" size=\"10\" bold=\"1\" italic=\"0\" underline=\"0\" strikeout=\"0\" />",
    "</bracket>",
    "",
    "</brackets>",
    "",
    "<linecmt1 str=\"//\">",
    "<font color=\"clGreen\" name=\"ＭＳ ゴシック\" size=\"9\" bold=\"0\" italic=\"0\" underline=\"0\" strikeout=\"0\" />"_sj,
    "</linecmt1>",
    "<linecmt2 str=\"#\">",
    "<font color=\"$00123456\" name=\"ＭＳ ゴシック\" size=\"9\" bold=\"0\" italic=\"1\" underline=\"0\" strikeout=\"0\" />"_sj,
    "</linecmt2>",
    "<strongs>",
    "<font color=\"clBlue\" name=\"ＭＳ ゴシック\" size=\"9\" bold=\"0\" italic=\"0\" underline=\"0\" strikeout=\"0\" />"_sj,
    "<string case=\"1\">a&amp;b",
    "int",
    "integer",
    "",
    "</string>",
    "</strongs>",
    "<url>",
    "<font color=\"clPurple\" name=\"ＭＳ ゴシック\" size=\"9\" bold=\"0\" italic=\"0\" underline=\"1\" strikeout=\"1\" />"_sj,
    "</url>",
    "</colorfmt>",
    "",
}));

// One constant is both the input and the expected output. Checking single fields first tells a
// reading error from a writing error, and the last comparison then covers what the fields do not:
// blank lines, attribute order and escapes.
TEST(ColorFmtFile, GoldenFileReadsIntoTheModelAndWritesBackByteForByte)
{
    T_ColorFmtList list;
    list.LoadFromXml(kGolden);
    ASSERT_EQ(list.Count(), 1);
    const T_ColorFmt& f = list.GetItem(0);
    EXPECT_EQ(f.Title, "C & \"C++\"");
    ASSERT_EQ(f.Brackets.size(), 1u);
    EXPECT_EQ(f.Brackets[0].LeftStr, "<");
    EXPECT_EQ(f.Brackets[0].RightStr, ">");
    EXPECT_EQ(f.Brackets[0].Font.Color, vcl::clRed);
    EXPECT_EQ(f.Brackets[0].Font.Name, "Sans");
    EXPECT_EQ(f.Brackets[0].Font.Size, 10);
    EXPECT_TRUE(f.Brackets[0].Font.Style.Contains(TFontStyle::fsBold));
    EXPECT_EQ(f.LineCmt2, "#");
    // A colour can be a name such as clRed or a number after a dollar sign; "$00123456" is read as
    // hexadecimal.
    EXPECT_EQ(f.LineCmt2Font.Color, 0x123456);
    EXPECT_TRUE(f.LineCmt2Font.Style.Contains(TFontStyle::fsItalic));
    EXPECT_TRUE(f.Strongs.CaseSensitive());
    // In the file the first keyword stands on the same line as its opening tag and a blank line
    // comes before the closing tag. The model gives back neither, just one keyword per CRLF-ended
    // line.
    EXPECT_EQ(f.StrongsText(), Lines({"a&b", "int", "integer"}));
    EXPECT_TRUE(f.UrlFont.Style.Contains(TFontStyle::fsStrikeOut));
    EXPECT_EQ(list.SaveToXml(), kGolden);
}

// The checks run on a copy read from saved text, so a default that was wrong in a fresh format,
// lost in writing or misread would fail here alike.
TEST(ColorFmtFile, NewFormatHasTheDefaultFontsAndSurvivesTheFile)
{
    T_ColorFmtList list;
    // A title is needed because a format with an empty one is refused on reading, as the
    // EmptyTitle case shows. It is assigned after Add, so Add has to give access to the format
    // held in the list, not to a copy.
    list.Add(std::make_unique<T_ColorFmt>()).Title = "新規"_sj;
    T_ColorFmtList copy;
    copy.LoadFromXml(list.SaveToXml());
    ASSERT_EQ(copy.Count(), 1);
    const T_ColorFmt& f = copy.GetItem(0);
    EXPECT_EQ(f.Title, "新規"_sj);
    EXPECT_EQ(f.LineCmt1Font.Color, vcl::clGreen);
    EXPECT_EQ(f.StrongFont.Color, vcl::clBlue);
    EXPECT_EQ(f.UrlFont.Color, vcl::clPurple);
    EXPECT_EQ(f.UrlFont.Name, "ＭＳ ゴシック"_sj);
    EXPECT_EQ(f.UrlFont.Size, 9);
    EXPECT_FALSE(f.Strongs.CaseSensitive());
    EXPECT_EQ(f.Strongs.Count(), 0);
}

TEST(ColorFmtFile, ReadingIsTolerant)
{
    // Unknown elements are skipped, several font elements add their styles, a size that is no
    // number is 9, a flag other than "1" is off, blank keyword lines are dropped, keywords come
    // sorted without duplicates ignoring case.
    T_ColorFmtList list;
    list.LoadFromXml(Wrap(Lines({
        "<other />",
        "<colorfmt title=\"x\"><unknown a=\"b\" />",
        "<url><font color=\"clRed\" bold=\"1\" size=\"big\" /><font color=\"clLime\" italic=\"yes\" underline=\"1\" /></url>",
        "<strongs><string case=\"0\">",
        "  zeta",
        "",
        "Alpha",
        "ZETA",
        "",
        "</string></strongs>",
        "</colorfmt>",
    })));
    ASSERT_EQ(list.Count(), 1);
    const T_ColorFmt& f = list.GetItem(0);
    // The later font element wins for the colour, clLime over clRed, while styles add up: bold
    // stays from the first element and underline comes from the second.
    EXPECT_EQ(f.UrlFont.Color, vcl::clLime);
    EXPECT_EQ(f.UrlFont.Size, 9);
    EXPECT_TRUE(f.UrlFont.Style.Contains(TFontStyle::fsBold));
    EXPECT_TRUE(f.UrlFont.Style.Contains(TFontStyle::fsUnderline));
    EXPECT_FALSE(f.UrlFont.Style.Contains(TFontStyle::fsItalic));
    // Blanks before a keyword are cut off before sorting, and of "zeta" and "ZETA" the spelling
    // that came first stays.
    EXPECT_EQ(f.StrongsText(), Lines({"Alpha", "zeta"}));
    EXPECT_TRUE(f.Brackets.empty());
}

struct BadFile {
    const char* name;
    std::string text;
    std::string message;  // empty: any error
};

class ColorFmtBadFile : public testing::TestWithParam<BadFile> {};

// The list is filled from kGolden before the bad text is loaded, so a count of 0 proves that the
// failed load dropped the earlier format too. In the NoTitle case it also proves that the valid
// format "a", read before the bad one, is not kept.
TEST_P(ColorFmtBadFile, RaisesAndLeavesTheListEmpty)
{
    T_ColorFmtList list;
    list.LoadFromXml(kGolden);
    try {
        list.LoadFromXml(GetParam().text);
        // FAIL returns from the test at once, so the count below is checked only after an error
        // was raised.
        FAIL() << "no error";
    } catch (const vcl::Exception& e) {
        if (!GetParam().message.empty()) {
            EXPECT_EQ(std::string(e.what()), GetParam().message);
        }
    }
    EXPECT_EQ(list.Count(), 0);
}

// The name field becomes the suffix of the test name, and GoogleTest accepts only letters, digits
// and underscores there. It must also differ from case to case.
INSTANTIATE_TEST_SUITE_P(
    Cases, ColorFmtBadFile,
    testing::Values(
        BadFile{"WrongRoot", Lines({"<colorfmt title=\"x\"></colorfmt>"}), "ファイル内容が異常です。"_sj},
        BadFile{"NoTitle", Wrap(Lines({"<colorfmt title=\"a\"></colorfmt>", "<colorfmt></colorfmt>"})),
                "データ内容が異常です。"_sj},
        BadFile{"EmptyTitle", Wrap(Lines({"<colorfmt title=\"\"></colorfmt>"})), "データ内容が異常です。"_sj},
        BadFile{"BadColour", Wrap(Lines({"<colorfmt title=\"a\"><url><font color=\"clNoSuch\" /></url></colorfmt>"})), ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A single format's ".qfm" file: written and read back alike; a file of another kind refused;
// a format that cannot be read left out.
TEST(ColorFmtSingleFile, ReadsBackWhatItWrites)
{
    T_ColorFmtList list;
    list.LoadFromXml(kGolden);
    const std::string text = ColorFmtFileText(list.GetItem(0));
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test. The declaration is followed directly by the colorfmt element, without the ColorFmts
    // root of a list file.
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<colorfmt ", 0), 0u);
    const std::unique_ptr<T_ColorFmt> read = ReadColorFmtFile(text);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetXml(), list.GetItem(0).GetXml());
}

// Two kinds of failure are kept apart. A wrong root element means another kind of file and raises;
// a colorfmt root whose content cannot be read gives a null pointer, although the same content
// raises when a whole list is loaded.
TEST(ColorFmtSingleFile, OtherFilesAreRefusedAndUnreadableFormatsLeftOut)
{
    const std::string header = "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n";
    struct Case {
        const char* name;
        std::string text;
        bool raises;
    };
    const Case cases[] = {
        {"a whole .fmt file", kGolden, true},
        {"another element", header + Lines({"<format title=\"x\"></format>"}), true},
        {"no title", header + Lines({"<colorfmt></colorfmt>"}), false},
        {"a colour that is no colour", header + Lines({"<colorfmt title=\"a\"><url><font color=\"clNoSuch\" /></url></colorfmt>"}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.raises) {
            try {
                ReadColorFmtFile(c.text);
                // Unlike FAIL, this records the failure and lets the loop go on to the remaining
                // cases.
                ADD_FAILURE() << "no error";
            } catch (const vcl::Exception& e) {
                EXPECT_EQ(std::string(e.what()), "ファイル内容が異常です。"_sj);
            }
        } else {
            EXPECT_EQ(ReadColorFmtFile(c.text), nullptr);
        }
    }
}

// Each load replaces the formats but does not restart the numbering: the second load of two
// formats gives 3 and 4. An id remembered from before a reload therefore cannot point to a
// different format afterwards.
TEST(ColorFmtFile, IdsKeepGrowingOverLoads)
{
    const std::string two = Wrap(Lines({"<colorfmt title=\"a\"></colorfmt>", "<colorfmt title=\"b\"></colorfmt>"}));
    T_ColorFmtList list;
    list.LoadFromXml(two);
    list.LoadFromXml(two);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.GetItem(0).Id, 3);
    EXPECT_EQ(list.GetItem(1).Id, 4);
    EXPECT_EQ(list.IndexOfId(4), 1);
}

class ColorFmtFileOnDisk : public testing::Test {
protected:
    void SetUp() override
    {
        // The process id and the test name make the folder unique, so tests running side by side
        // do not touch each other's files.
        dir = std::filesystem::temp_directory_path() /
              ("colorfmt-" + std::to_string(::getpid()) + "-" +
               testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
        // Only the path is built here; the file itself is not created, which the missing-file test
        // relies on.
        file = (dir / "notes.fmt").string();
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::filesystem::path dir;
    std::string file;
};

TEST_F(ColorFmtFileOnDisk, MissingFileGivesNoFormatsAndSavedFileReadsBack)
{
    T_ColorFmtList list;
    list.LoadFromFile(file);
    EXPECT_EQ(list.Count(), 0);
    list.LoadFromXml(kGolden);
    // SaveToFile returns the path of the copy it kept aside, or an empty string when there was
    // nothing to keep.
    EXPECT_EQ(list.SaveToFile(file), "");
    EXPECT_EQ(win::ReadFileBytes(file), kGolden);
    T_ColorFmtList again;
    again.LoadFromFile(file);
    EXPECT_EQ(again.SaveToXml(), kGolden);
}

// The failed load is remembered by the list, and the next save uses that to copy the unreadable
// file before replacing it. The second save finds a file this list wrote itself, so it returns no
// backup path.
TEST_F(ColorFmtFileOnDisk, UnreadableFileIsKeptAsideBeforeItIsOverwritten)
{
    const std::string broken = Wrap(Lines({"<colorfmt title=\"a\"><url><font color=\"oops\" /></url></colorfmt>"}));
    win::WriteFileAtomic(file, broken);
    T_ColorFmtList list;
    EXPECT_THROW(list.LoadFromFile(file), vcl::Exception);
    EXPECT_TRUE(list.LoadFailed());
    list.Add(std::make_unique<T_ColorFmt>()).Title = "new";
    const std::string backup = list.SaveToFile(file);
    ASSERT_FALSE(backup.empty());
    EXPECT_EQ(win::ReadFileBytes(backup), broken);
    T_ColorFmtList saved;
    saved.LoadFromFile(file);
    EXPECT_EQ(saved.Count(), 1);
    EXPECT_EQ(list.SaveToFile(file), "") << "kept aside once";
}

TEST(ColorFmtFile, AssignCopiesFormatsIdsAndNextId)
{
    T_ColorFmtList source;
    source.LoadFromXml(kGolden);
    // Loading a second time moves the ids on, so a copy that numbered its formats afresh would
    // differ from the source.
    source.LoadFromXml(kGolden);
    T_ColorFmtList copy;
    copy.Assign(source);
    EXPECT_EQ(copy.SaveToXml(), kGolden);
    EXPECT_EQ(copy.GetItem(0).Id, source.GetItem(0).Id);
    EXPECT_EQ(copy.NextId(), source.NextId());
}

// The ranges a format colours, written as the coloured texts, each prefixed by the font's tag.
struct RangeCase {
    const char* name;
    std::string text;
    int start;
    // In bytes, like the start; a negative value stands for the size of the whole text.
    int length;
    std::vector<std::string> coloured;
};

class ColorFmtRangesTest : public testing::TestWithParam<RangeCase> {
protected:
    // The order of the brackets matters: Tag names them b0 to b3 by index, and the expected texts
    // use those names. Keywords ignore case here, since nothing switches case sensitivity on, so
    // "Int" is coloured as well.
    static T_ColorFmt Format()
    {
        T_ColorFmt f;
        f.Title = "t";
        f.LineCmt1 = "//";
        f.LineCmt2 = "#";
        f.Brackets.push_back({"\"", "\"", {}});
        f.Brackets.push_back({"/*", "*/", {}});
        f.Brackets.push_back({"「"_sj, "」"_sj, {}});
        f.Brackets.push_back({"\\", "\\", {}});
        f.SetStrongsText(Lines({"int", "integer", "定義"_sj}));
        return f;
    }
    // Compares addresses, not font values, because several fonts of the format can be equal. The
    // ranges point into the format they were made from, so the same object must be passed here and
    // must still exist.
    static std::string Tag(const T_ColorFmt& f, const T_Font* font)
    {
        if (font == &f.LineCmt1Font) return "c1:";
        if (font == &f.LineCmt2Font) return "c2:";
        if (font == &f.StrongFont) return "k:";
        if (font == &f.UrlFont) return "u:";
        for (size_t i = 0; i < f.Brackets.size(); ++i)
            if (font == &f.Brackets[i].Font) return "b" + std::to_string(i) + ":";
        return "?:";
    }
};

TEST_P(ColorFmtRangesTest, ColoursTheExpectedTexts)
{
    const T_ColorFmt f = Format();
    const RangeCase& c = GetParam();
    const int length = c.length < 0 ? static_cast<int>(c.text.size()) : c.length;
    std::vector<std::string> got;
    for (const T_ColorRange& r : ColorFmtRanges(f, c.text, c.start, length))
        got.push_back(Tag(f, r.Font) + c.text.substr(static_cast<size_t>(r.Start), static_cast<size_t>(r.Length)));
    EXPECT_EQ(got, c.coloured);
}

// In OpenBracketRunsToTheEndOfTheText only the 3 bytes "a /" are scanned, yet the range reaches
// the end of the text: a bracket that starts inside the scanned part is followed beyond it.
// RangeCutAtTheEnd shows the opposite limit, a length of 100 cut down to the text.
INSTANTIATE_TEST_SUITE_P(
    Cases, ColorFmtRangesTest,
    testing::Values(
        RangeCase{"CommentRunsOverItsLineBreaks", "a // x\r\n\r\nb # y", 0, -1, {"c1:// x\r\n\r\n", "c2:# y"}},
        RangeCase{"SlashesOfAnAddressStartNoComment", "see http://a.jp/x // c", 0, -1, {"u:http://a.jp/x", "c1:// c"}},
        RangeCase{"LetterBeforeSchemeStillNoComment", "xhttp://a.jp/ ok", 0, -1, {}},
        RangeCase{"WholeWordsOnly", "integer int print 3int int_ Int", 0, -1,
                  {"k:integer", "k:int", "k:int", "k:Int"}},
        RangeCase{"BracketsBothEndsIncluded", "x \"a // b\" /* c */ y", 0, -1, {"b0:\"a // b\"", "b1:/* c */"}},
        RangeCase{"OpenBracketRunsToTheEndOfTheText", "a /* b\r\nc", 0, 3, {"b1:/* b\r\nc"}},
        RangeCase{"DoubleByteBracketAndKeyword", "あ「テスト」定義です"_sj, 0, -1, {"b2:「テスト」"_sj, "k:定義"_sj}},
        // The second byte of 表 is a backslash, which opens no bracket.
        RangeCase{"TrailByteIsNoStart", "表int \\x\\"_sj, 0, -1, {"k:int", "b3:\\x\\"}},
        RangeCase{"OnlyTheRangeIsScanned", "int int int", 4, 3, {"k:int"}},
        RangeCase{"RangeCutAtTheEnd", "x int", 2, 100, {"k:int"}},
        RangeCase{"SchemesAndAddressBytes", "mailto:a@b.jp, ftp://x/~y?z=[1]", 0, -1,
                  {"u:mailto:a@b.jp", "u:ftp://x/~y?z=[1]"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ColorFmtRanges, EmptyRulesColourOnlyBracketsAndAddresses)
{
    T_ColorFmt f;
    f.Brackets.push_back({"(", ")", {}});
    // A bracket with an empty left string must never open, or it would match at any position. The
    // line comments are left empty as well, so "//" starts no comment, and without keywords "int"
    // stays plain.
    f.Brackets.push_back({"", ")", {}});
    const std::string text = "int // (a) http://x";
    std::vector<std::string> got;
    for (const T_ColorRange& r : ColorFmtRanges(f, text, 0, static_cast<int>(text.size())))
        got.push_back(text.substr(static_cast<size_t>(r.Start), static_cast<size_t>(r.Length)));
    EXPECT_EQ(got, (std::vector<std::string>{"(a)", "http://x"}));
}

} // namespace
