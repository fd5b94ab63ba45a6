/*
 * Runs TMemIniFile through parsing, typed reads, edits and saving. The parsing and editing tests
 * stay in memory: Parse feeds text to an object without a file name, and GetStrings shows the
 * lines it would save. The fixture's tests use a temporary directory and compare whole files byte
 * for byte. Edits change the object alone until UpdateFile writes them. A recurring rule is that
 * text is normalised once, so loading and saving again changes nothing.
 */
#include "platform/vcl/IniFiles.h"

#include "platform/win/Codepage932.h"
#include "platform/win/Files.h"
#include "support/StringListItems.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace win::literals;
using vcl::TMemIniFile;
using vcl::TStringList;
using Items = std::vector<std::string>;

namespace {

using testsupport::ItemsOf;

// The empty name means that no file is read. The line list is gone once this returns, so lookups
// on the result rest on what SetStrings took from it.
TMemIniFile Parse(const std::string& text)
{
    TMemIniFile ini("");
    TStringList lines;
    lines.SetText(text);
    ini.SetStrings(lines);
    return ini;
}

class IniFile : public ::testing::Test {
protected:
    // Converted to code page 932 because the file functions and TMemIniFile take their paths in
    // it.
    std::string Path(const std::string& name) const { return win::QStringToSjis(dir_.path()) + "/" + name; }
    // Made anew for each test and removed with its contents afterwards, so file names can repeat
    // between tests.
    QTemporaryDir dir_;
};

TEST(MemIniParse, Lookups)
{
    // Reading with "<default>" tells a missing key from an empty one: "k=" gives "", a bare "k"
    // gives the default. The first of two equal keys wins, and the value starts after the first
    // "=", so "k=a=b=c" gives "a=b=c". A section named twice is one section: z is found in A
    // though it stands under [a]. Spaces inside the brackets belong to the name.
    const struct { std::string text, section, ident, expected; } cases[] = {
        {"[Main]\r\nKey=Value\r\n", "Main", "Key", "Value"},
        {"[Main]\r\n  Key \t=  a b  \r\n", "Main", "Key", "a b"},
        {"  [Main]  \r\nKey=v", "Main", "Key", "v"},
        {"[main]\r\nKEY=v", "MAIN", "key", "v"},
        {"[Main]\r\nk=a=b=c", "Main", "k", "a=b=c"},
        {"[Main]\r\nk=", "Main", "k", ""},
        {"[Main]\r\nk=1\r\nk=2", "Main", "k", "1"},
        {"[Main]\r\n;k=1\r\nk=2", "Main", "k", "2"},
        {"[Main]\r\n;k=1", "Main", ";k", "<default>"},
        {"[Main]\r\nk", "Main", "k", "<default>"},
        {"k=1\r\n[Main]", "", "k", "<default>"},
        {"[A]\r\nx=1\r\n[B]\r\ny=2\r\n[a]\r\nz=3", "A", "z", "3"},
        {"[ A ]\r\nx=1", " A ", "x", "1"},
        {"[ A ]\r\nx=1", "A", "x", "<default>"},
        {"[A]\nx=1\ry=2", "A", "y", "2"},
        {"[A]\r\n[ゾ\r\nk=v"_sj, "A", "k", "v"},  // "ゾ" ends in 0x5D, a "]" that closes nothing
        {"[日本]\r\n名前 = 値\r\n"_sj, "日本"_sj, "名前"_sj, "値"_sj},
        // "ア" is 0x83 0x41 and "ヂ" 0x83 0x61: folding the trail byte would make them equal.
        {"[A]\r\nア=1"_sj, "A", "ヂ"_sj, "<default>"},
    };
    for (const auto& c : cases) {
        const TMemIniFile ini = Parse(c.text);
        // Converted to UTF-8 so that a failing row's Japanese can be read in the test output.
        EXPECT_EQ(ini.ReadString(c.section, c.ident, "<default>"), c.expected) << win::SjisToUtf8(c.text);
    }
}

TEST(MemIniParse, SectionsKeysAndKeptLines)
{
    // Covers what loading drops and keeps: lines before the first section go, comments and plain
    // text stay, and [b] continues [B].
    const TMemIniFile ini = Parse("junk\r\n[B]\r\n; note = kept\r\n x = 1 \r\nplain text\r\n\r\n[A]\r\n[b]\r\nY=2\r\n");
    TStringList list;
    // Has to be gone after ReadSections, which replaces the list's contents and doesn't add to
    // them.
    list.Add("old");
    ini.ReadSections(list);
    EXPECT_EQ(ItemsOf(list), (Items{"B", "A"}));
    ini.ReadSection("b", list);
    EXPECT_EQ(ItemsOf(list), (Items{"x", "Y"}));
    ini.ReadSectionValues("B", list);
    EXPECT_EQ(ItemsOf(list), (Items{"x=1", "Y=2"}));
    ini.GetStrings(list);
    // Blank lines from the input are dropped and one is put after each section, even the empty
    // [A]. The comment keeps the spaces around its "=", while " x = 1 " has become "x=1".
    EXPECT_EQ(ItemsOf(list), (Items{"[B]", "; note = kept", "x=1", "plain text", "Y=2", "", "[A]", ""}));
    ini.ReadSection("none", list);
    // A section that doesn't exist still clears the list, so no keys from the previous call remain
    // in it.
    EXPECT_EQ(list.Count(), 0);
}

TEST(MemIniValues, IntegersAndBooleans)
{
    // 7 is the default given to ReadInteger. Text that isn't a whole number or doesn't fit falls
    // back to it, and ReadBool likewise falls back to its own default, hence the two columns.
    // $FFFFFFFF is taken as a 32-bit pattern and gives -1.
    const struct { std::string value; int32_t integer; bool fromFalse, fromTrue; } cases[] = {
        {"10", 10, true, true},
        {"-5", -5, true, true},
        {"0", 0, false, false},
        {"0x1F", 31, true, true},
        {"0X1f", 31, true, true},
        {"$10", 16, true, true},
        {"$FFFFFFFF", -1, true, true},
        {"abc", 7, false, true},
        {"", 7, false, true},
        {"1.5", 7, false, true},
        {"99999999999", 7, false, true},
        {"0x", 7, false, true},
    };
    for (const auto& c : cases) {
        TMemIniFile ini("");
        ini.WriteString("S", "k", c.value);
        EXPECT_EQ(ini.ReadInteger("S", "k", 7), c.integer) << c.value;
        EXPECT_EQ(ini.ReadBool("S", "k", false), c.fromFalse) << c.value;
        EXPECT_EQ(ini.ReadBool("S", "k", true), c.fromTrue) << c.value;
    }
    TMemIniFile ini("");
    EXPECT_EQ(ini.ReadInteger("S", "missing", -3), -3);
    EXPECT_TRUE(ini.ReadBool("S", "missing", true));
    // Written as a subtraction because 2147483648 doesn't fit an int, so negating it wouldn't give
    // an int either.
    ini.WriteInteger("S", "i", -2147483647 - 1);
    ini.WriteBool("S", "t", true);
    ini.WriteBool("S", "f", false);
    EXPECT_EQ(ini.ReadString("S", "i", ""), "-2147483648");
    EXPECT_EQ(ini.ReadString("S", "t", ""), "1");
    EXPECT_EQ(ini.ReadString("S", "f", ""), "0");
}

TEST(MemIniValues, WritesAreStoredAsARereadWouldGiveThem)
{
    TMemIniFile ini("");
    ini.WriteString("S", "k", "  a b  ");
    EXPECT_EQ(ini.ReadString("S", "k", ""), "a b");
    // Each carriage return and line feed becomes one space, so "\r\n" leaves two. Kept as they
    // are, they would split the value into several lines on the next load. The quotes are part of
    // the value and stay.
    ini.WriteString("S", "k", "\"x\r\ny\"\n,z");
    EXPECT_EQ(ini.ReadString("S", "k", ""), "\"x  y\" ,z");
    // Brackets in a value are harmless because the line begins with the key, so it isn't read as a
    // section heading.
    ini.WriteString("S", "j", "[Main]");
    TStringList lines;
    ini.GetStrings(lines);
    EXPECT_EQ(ItemsOf(lines), (Items{"[S]", "k=\"x  y\" ,z", "j=[Main]", ""}));
}

TEST(MemIniEdit, WriteDeleteAndErase)
{
    TMemIniFile ini = Parse("[Main]\r\na=1\r\n;c\r\nb=2\r\n[Other]\r\nx=1\r\n");
    // The lookup ignores case, but the key takes the new spelling while the heading keeps its own:
    // the result is "A=9" under "[Main]".
    ini.WriteString("MAIN", "A", "9");
    ini.WriteString("Main", "new", "n");
    ini.WriteString("Added", "k", "v");
    ini.DeleteKey("main", "b");
    // Deleting a missing key, or one from a missing section, changes nothing and doesn't create
    // the section.
    ini.DeleteKey("main", "missing");
    ini.DeleteKey("missing", "a");
    TStringList lines;
    ini.GetStrings(lines);
    EXPECT_EQ(ItemsOf(lines), (Items{"[Main]", "A=9", ";c", "new=n", "", "[Other]", "x=1", "", "[Added]", "k=v", ""}));

    ini.EraseSection("other");
    ini.WriteString("Other", "y", "2");  // an erased section comes back at the end
    ini.ReadSections(lines);
    EXPECT_EQ(ItemsOf(lines), (Items{"Main", "Added", "Other"}));
    // The section that came back is a new one; x, from before the erase, must not reappear.
    EXPECT_EQ(ini.ReadString("Other", "x", "gone"), "gone");

    ini.Clear();
    ini.ReadSections(lines);
    EXPECT_EQ(lines.Count(), 0);
}

TEST(MemIniEdit, Existence)
{
    // A section counts as existing once it holds a key: [Empty] and [Note] don't count, though
    // ReadSections would list them. A key with an empty value is enough for both checks.
    const TMemIniFile ini = Parse("[Empty]\r\n[Note]\r\n;only a comment\r\n[Main]\r\nk=\r\n");
    EXPECT_TRUE(ini.SectionExists("main"));
    EXPECT_FALSE(ini.SectionExists("Empty"));
    EXPECT_FALSE(ini.SectionExists("Note"));
    EXPECT_FALSE(ini.SectionExists("none"));
    EXPECT_TRUE(ini.ValueExists("Main", "K"));
    EXPECT_FALSE(ini.ValueExists("Main", "x"));
    EXPECT_FALSE(ini.ValueExists("Note", ";only a comment"));
}

TEST_F(IniFile, WriteBackKeepsUnknownContentByteForByte)
{
    const std::string file = Path("Orrelin.ini");
    // Adjacent literals are joined before the suffix applies, so the one _sj converts the whole
    // text. The lone "\n" after it checks that mixed line ends come out as "\r\n".
    win::WriteFileAtomic(file,
        "; heading, dropped\r\n"
        "[Main]\r\n"
        "Version = 3.0\r\n"
        "; a comment\r\n"
        "AppCaption=メモ帳"_sj
        "\n"
        "[ToolCmd]\r\n"
        "Item.01=exec=a.exe,title=\"x y\"\r\n"
        "\r\n"
        "[Debug]\r\n"
        "OrrelinGrep=1\r\n");
    {
        TMemIniFile ini(file);
        EXPECT_EQ(ini.FileName(), file);
        // Writing the value already there must neither move the key nor add a second one.
        ini.WriteString("Main", "Version", "3.0");
        ini.WriteString("Main", "MainBounds", "0,0,800,600");
        ini.WriteString("Find", "FindHist", "検索"_sj);
        ini.UpdateFile();
    }
    const std::string expected =
        "[Main]\r\n"
        "Version=3.0\r\n"
        "; a comment\r\n"
        "AppCaption=メモ帳\r\n"
        "MainBounds=0,0,800,600\r\n"
        "\r\n"
        "[ToolCmd]\r\n"
        "Item.01=exec=a.exe,title=\"x y\"\r\n"
        "\r\n"
        "[Debug]\r\n"
        "OrrelinGrep=1\r\n"
        "\r\n"
        "[Find]\r\n"
        "FindHist=検索\r\n"
        "\r\n"_sj;
    EXPECT_EQ(win::ReadFileBytes(file), expected);

    // A second load and save has to give the same bytes, which shows that the spacing and blank
    // lines don't grow with each save.
    TMemIniFile again(file);
    again.UpdateFile();
    EXPECT_EQ(win::ReadFileBytes(file), expected);
}

TEST_F(IniFile, EveryWrittenFileRereadsToTheSameBytes)
{
    const std::string file = Path("round.ini");
    TMemIniFile ini(file);
    // Values that could be misread on loading: empty, padded, with "=" or a line break, or looking
    // like a comment or a heading. They alternate between two sections, even positions in A and
    // odd ones in B.
    const std::string values[] = {"", " padded ", "a=b", "x\r\ny", ";not a comment", "[S]", "日本語 ソ"_sj, "\t"};
    for (size_t i = 0; i < std::size(values); ++i)
        ini.WriteString(i % 2 ? "B" : "A", "k" + std::to_string(i), values[i]);
    ini.UpdateFile();
    const std::string first = win::ReadFileBytes(file);
    TMemIniFile reread(file);
    for (size_t i = 0; i < std::size(values); ++i) {
        const std::string section = i % 2 ? "B" : "A", key = "k" + std::to_string(i);
        // Compared with what the first object returns, not with the raw input, since " padded " is
        // already trimmed there. The differing defaults make a key lost from the file show up even
        // where the value is empty.
        EXPECT_EQ(reread.ReadString(section, key, "<default>"), ini.ReadString(section, key, "")) << i;
    }
    reread.UpdateFile();
    EXPECT_EQ(win::ReadFileBytes(file), first);
}

TEST_F(IniFile, MissingFilesRenameAndMemoryOnlyFiles)
{
    // A missing file loads as an empty one, and it isn't created until UpdateFile.
    TMemIniFile ini(Path("none.ini"));
    TStringList sections;
    ini.ReadSections(sections);
    EXPECT_EQ(sections.Count(), 0);
    EXPECT_FALSE(win::FileExists(Path("none.ini")));

    ini.WriteString("A", "k", "v");
    ini.UpdateFile();
    EXPECT_EQ(win::ReadFileBytes(Path("none.ini")), "[A]\r\nk=v\r\n\r\n");

    // With false the contents stay and just the target changes. With true, further down, they are
    // replaced by the named file's: k comes back from none.ini after the Clear, and is gone again
    // once the name is a file that doesn't exist.
    ini.Rename(Path("other.ini"), false);
    EXPECT_EQ(ini.ReadString("A", "k", ""), "v");
    ini.Clear();
    ini.UpdateFile();
    EXPECT_EQ(win::ReadFileBytes(Path("other.ini")), "");

    ini.Rename(Path("none.ini"), true);
    EXPECT_EQ(ini.ReadString("A", "k", ""), "v");
    ini.Rename(Path("gone.ini"), true);
    EXPECT_EQ(ini.ReadString("A", "k", "empty"), "empty");

    TMemIniFile memory("");
    memory.WriteString("A", "k", "v");
    EXPECT_EQ(memory.ReadString("a", "K", ""), "v");
    // Without a file name there is nowhere to save, and that is reported by an exception, not
    // passed over silently.
    EXPECT_THROW(memory.UpdateFile(), vcl::Exception);
}

// Settings may hold what others should not read: a rewritten file keeps its permission bits.
TEST_F(IniFile, UpdateFileKeepsTheFilesMode)
{
    const std::string file = Path("Orrelin.ini");
    // Two modes, so a fixed mode given to every rewritten file couldn't pass both rounds.
    for (const mode_t mode : {mode_t{0600}, mode_t{0640}}) {
        SCOPED_TRACE(testing::Message() << std::oct << mode);
        win::WriteFileAtomic(file, "[Main]\r\nVersion=3.0\r\n");
        const QByteArray native = win::NativePath(file);
        // Set after the file is written and before the object loads it, so the mode checked below
        // has to come through UpdateFile.
        ASSERT_EQ(::chmod(native.constData(), mode), 0);
        TMemIniFile ini(file);
        ini.WriteString("Main", "Version", "3.1");
        ini.UpdateFile();
        struct stat st {};
        ASSERT_EQ(::stat(native.constData(), &st), 0);
        // The mask removes the file type bits that stat returns along with the permissions.
        EXPECT_EQ(st.st_mode & 07777, mode);
        // Read through a fresh object, which shows that the new value reached the disk and the
        // mode wasn't kept by skipping the write.
        EXPECT_EQ(TMemIniFile(file).ReadString("Main", "Version", ""), "3.1");
    }
}

} // namespace
