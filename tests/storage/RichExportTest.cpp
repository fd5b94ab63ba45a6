/*
 * Checks how level numbers become text and how export formats are loaded, saved and copied.
 * LoadFromFile gives a list its path and SaveToFile writes back to it; the tests then judge the
 * raw bytes or load them into a second list. A failed load blocks saving until a later load
 * succeeds, and Assign passes that block on to the copy.
 */
#include "storage/RichExport.h"

#include "platform/win/Codepage932.h"
#include "platform/win/Exception.h"
#include "platform/win/Files.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

namespace orrelin {
namespace {

using namespace win::literals;

// The style is a plain uint8_t, so a value outside the known styles can be tried too: 99 falls
// back to ordinary digits.
struct NumberCase {
    uint8_t style;
    int number;
    std::string text;
};

TEST(RichExportNumbers, EveryStyle)
{
    // Letters end at 26; 27 comes out in digits of the style's own width, half-width for eNUM_HANL
    // and full-width for eNUM_ZENL. Roman numerals end at 20: 20 gives ⅩⅩ, but 21 gives a single
    // full-width space.
    const NumberCase cases[] = {
        {eNUM_HAN1, 12, "12"},
        {eNUM_ZEN1, 12, "１２"_sj},
        {eNUM_HANL, 1, "A"},
        {eNUM_HANL, 26, "Z"},
        {eNUM_ZENL, 2, "Ｂ"_sj},
        {eNUM_HANS, 26, "z"},
        {eNUM_ZENS, 1, "ａ"_sj},
        // Past the alphabet the number is written in digits, never as the bytes after "Z".
        {eNUM_HANL, 27, "27"},
        {eNUM_HANS, 300, "300"},
        {eNUM_ZENL, 27, "２７"_sj},
        {eNUM_ZENS, 100, "１００"_sj},
        {eNUM_ROMANL, 1, "Ⅰ"_sj},
        {eNUM_ROMANL, 12, "ⅩⅡ"_sj},
        {eNUM_ROMANL, 20, "ⅩⅩ"_sj},
        {eNUM_ROMANL, 21, "　"_sj},
        {eNUM_ROMANS, 3, "ⅲ"_sj},
        {eNUM_ROMANS, 11, "ⅹⅰ"_sj},
        {99, 5, "5"},
    };
    // The cast makes a failure message show the style as a number; a uint8_t would be streamed as
    // a character.
    for (const NumberCase& c : cases)
        EXPECT_EQ(FormatLevelNumber(c.style, c.number), c.text) << int(c.style) << " " << c.number;
}

class RichFormatFile : public ::testing::Test {
protected:
    std::string Path(const char* name) const { return win::QStringToSjis(QDir(dir_.path()).filePath(name)); }
    // Hidden files are included, so a temporary file left by a save would show up.
    QStringList Entries() const { return QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden); }

    QTemporaryDir dir_;
};

TEST_F(RichFormatFile, WithoutAFileOneStandardFormat)
{
    T_RichFormatList list;
    // A missing file is no error: the list gets one default format instead.
    list.LoadFromFile(Path("none.rxf"));
    ASSERT_EQ(list.Count(), 1);
    const T_RichFormat& format = *list.Items[0];
    EXPECT_EQ(format.Name, "標準"_sj);
    EXPECT_EQ(format.Font.FontName, "ＭＳ ゴシック"_sj);
    EXPECT_EQ(format.Font.FontSize, 9);
    EXPECT_EQ(format.Font.FontCharset, 128);
    EXPECT_EQ(format.Item(0).Title, "");
    EXPECT_EQ(format.Item(1).Title, "%N. %T");
    // %1 and %2 give the numbers of the levels above and %N the level's own, so a third-level node
    // may start with "1-2-3. ".
    EXPECT_EQ(format.Item(3).Title, "%1-%2-%N. %T");
    EXPECT_EQ(format.Item(4).Title, "");
    // Addresses are compared, because a level past the last entry must share entry 9, not get an
    // equal copy.
    EXPECT_EQ(&format.Item(15), &format.Item(9));
}

// What is written reads back the same, texts with markup characters and Japanese included, and
// the file is the format file the dialog expects.
TEST_F(RichFormatFile, SavedFormatsReadBack)
{
    T_RichFormatList list;
    // The file does not exist yet, so this fills in the default format and also sets the path that
    // SaveToFile uses.
    list.LoadFromFile(Path("f.rxf"));
    T_RichFormat& first = *list.Items[0];
    first.NoRoot = true;
    first.UserDefYes = "<有> & \"x\""_sj;
    first.Items[2].FormatNum = eNUM_ROMANS;
    first.Items[2].TitleIndent = 3;
    first.Items[2].TextIndent = -1;
    first.Items[2].NewPage = true;
    // XML parsing normally turns a literal CRLF into LF, so this title shows whether line ends
    // survive the round trip.
    first.Items[9].Title = "{\\rtf1\\ansi {\\b %T}\\par\r\n}";
    T_RichFormat* second = list.Add();
    second->Name = "二つ目"_sj;
    second->Font = {1, "Serif", 12};
    list.SaveToFile();
    const std::string bytes = win::ReadFileBytes(Path("f.rxf"));
    EXPECT_TRUE(bytes.starts_with("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<RichExport>\r\n<RichFormat FontCharset=\"128\""));
    // The title is still the default of level 2, as only the other settings of that level were
    // changed.
    EXPECT_NE(bytes.find("<FormatItem FormatNum=\"eNUM_ROMANS\" NewPage=\"1\" TextIndent=\"-1\" TitleIndent=\"3\">%1-%N. %T</FormatItem>\r\n"),
              std::string::npos);
    EXPECT_EQ(Entries(), QStringList{"f.rxf"});

    T_RichFormatList back;
    back.LoadFromFile(Path("f.rxf"));
    ASSERT_EQ(back.Count(), 2);
    // Equal XML would not reveal a value that is never written, so some fields are also compared
    // directly.
    EXPECT_EQ(back.GetXml(), list.GetXml());
    EXPECT_EQ(back.Items[0]->UserDefYes, "<有> & \"x\""_sj);
    EXPECT_EQ(back.Items[0]->Items[9].Title, first.Items[9].Title);
    EXPECT_EQ(back.Items[1]->Font.FontSize, 12);
}

TEST_F(RichFormatFile, AttributesAreReadWhateverTheirCaseAndBadValuesGiveDefaults)
{
    T_RichFormatList list;
    // The lower-case name still fills Name. The unusable size, charset and empty font name give
    // way to 9, 128 and the default font, the unknown eNUM_NONE becomes eNUM_HAN1, and the Other
    // element is skipped without an error.
    list.LoadFromText("<?xml version=\"1.0\"?><RichExport><RichFormat fontsize=\"x\" FONTNAME=\"\" name=\"n\" "
                      "FontCharset=\"y\"><FormatItem FormatNum=\"eNUM_NONE\" TextIndent=\"z\">t</FormatItem>"
                      "</RichFormat><Other/></RichExport>");
    ASSERT_EQ(list.Count(), 1);
    const T_RichFormat& f = *list.Items[0];
    EXPECT_EQ(f.Font.FontSize, 9);
    EXPECT_EQ(f.Font.FontCharset, 128);
    EXPECT_EQ(f.Font.FontName, "ＭＳ ゴシック"_sj);
    EXPECT_EQ(f.Name, "n");
    EXPECT_EQ(f.Items[0].FormatNum, eNUM_HAN1);
    EXPECT_EQ(f.Items[0].Title, "t");
    EXPECT_EQ(f.Items[1].Title, "%N. %T");  // missing items keep their defaults
}

// A file that cannot be read as formats raises the message, and the next save does not replace
// the user's file with the default format.
TEST_F(RichFormatFile, AFileThatFailedToLoadIsNeverOverwritten)
{
    // A format has ten levels, 0 to 9, so an eleventh FormatItem makes the load fail.
    std::string tooMany = "<?xml version=\"1.0\"?><RichExport><RichFormat>";
    for (int i = 0; i < 11; ++i)
        tooMany += "<FormatItem>t</FormatItem>";
    tooMany += "</RichFormat></RichExport>";
    // The three contents fail in different ways: a wrong root element, too many items, and
    // elements that are not closed.
    for (const std::string& content : {std::string("<?xml version=\"1.0\"?><Other/>"), tooMany,
                                        std::string("<?xml version=\"1.0\"?><RichExport><RichFormat>")}) {
        win::WriteFileAtomic(Path("bad.rxf"), content);
        T_RichFormatList list;
        EXPECT_THROW(list.LoadFromFile(Path("bad.rxf")), vcl::Exception);
        EXPECT_THROW(list.SaveToFile(), vcl::Exception);
        // The copy has the same path, so without the block it could overwrite the file that the
        // original list refuses to touch.
        T_RichFormatList copy;
        copy.Assign(list);
        EXPECT_THROW(copy.SaveToFile(), vcl::Exception);
        EXPECT_EQ(win::ReadFileBytes(Path("bad.rxf")), content);
    }
    // The file still holds the loop's last content, the unclosed XML. For that only a non-empty
    // message is required, while the wrong root element below has a fixed text.
    try {
        T_RichFormatList list;
        list.LoadFromFile(Path("bad.rxf"));
    } catch (const vcl::Exception& e) {
        EXPECT_FALSE(e.Message().empty());
    }
    win::WriteFileAtomic(Path("bad.rxf"), "<?xml version=\"1.0\"?><Other/>");
    T_RichFormatList list;
    try {
        list.LoadFromFile(Path("bad.rxf"));
        FAIL();
    } catch (const vcl::Exception& e) {
        EXPECT_EQ(e.Message(), "ファイル内容が異常です。"_sj);
    }
    // Read again once mended, it saves.
    win::WriteFileAtomic(Path("bad.rxf"), "<?xml version=\"1.0\"?><RichExport/>");
    // The same list object is used again, and a successful load lifts the block. The mended file
    // holds no formats, yet the save writes a RichFormat element, so an empty file also yields a
    // format.
    list.LoadFromFile(Path("bad.rxf"));
    list.SaveToFile();
    EXPECT_NE(win::ReadFileBytes(Path("bad.rxf")).find("<RichFormat "), std::string::npos);
}

TEST(RichFormatList, AssignCopiesFormatsWithTheirIds)
{
    T_RichFormatList list;
    list.FileName = "x.rxf";
    list.Add()->Name = "a";
    list.Add()->Name = "b";
    EXPECT_NE(list.Items[0]->FormatID, list.Items[1]->FormatID);
    T_RichFormatList copy;
    copy.Assign(list);
    EXPECT_EQ(copy.FileName, "x.rxf");
    ASSERT_EQ(copy.Count(), 2);
    // IDs are copied along, so an ID taken from the original finds the same format in the copy; an
    // unknown ID gives -1.
    EXPECT_EQ(copy.IndexOfID(list.Items[1]->FormatID), 1);
    EXPECT_EQ(copy.IndexOfID(-5), -1);
    // The formats are duplicated, not shared, so a change in the copy must not reach the original.
    copy.Items[0]->Name = "changed";
    EXPECT_EQ(list.Items[0]->Name, "a");
}

} // namespace
} // namespace orrelin
