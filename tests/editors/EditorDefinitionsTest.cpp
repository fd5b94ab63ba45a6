// Editor definitions: mask matching, choice of a definition, the ".edt" file and its faults.
#include "editors/EditorExData.h"

#include "platform/vcl/Format.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/Codepage932.h"
#include "platform/win/Files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>
#include <string>
#include <vector>

namespace {

using namespace orrelin;
using namespace win::literals;

// Checks the definition list from mask matching up to the saved file. The mask cases call
// MatchesMask directly, the choice tests give file names to a T_PropList, and the file tests pass
// lists through GetXml, LoadFromXml, LoadFromFile and SaveToFile. FillRich, built on
// PrepareStartupDefinitions, supplies the varied list that the round trips compare. The tests on
// disk share a directory that SetUp empties beforehand. There a load comes before the save: it
// gives the list its path, and LoadIncomplete then tells whether the old file has to be kept as a
// backup.
struct MaskCase {
    const char* name;
    const char* mask;
    bool matches;
};

class MaskMatch : public testing::TestWithParam<MaskCase> {};

TEST_P(MaskMatch, FollowsWildcardsSetsAndIgnoresCase)
{
    const MaskCase& c = GetParam();
    // The name and mask go into the message by hand, because gtest prints a struct without a
    // printer as raw bytes.
    EXPECT_EQ(MatchesMask(c.name, c.mask), c.matches) << c.name << " ~ " << c.mask;
}

// A star may stand for nothing (".txt" fits "*.txt"), a question mark takes exactly one character
// (".h" but not ".hh"), and an empty mask fits an empty name but not ".txt". The unclosed set in
// "*.[pas" gives a plain mismatch, not an exception. The long row of a's has no c at its end: a
// matcher that retries every star at every position would need a huge number of steps before it
// could answer false.
INSTANTIATE_TEST_SUITE_P(
    Cases, MaskMatch,
    testing::Values(MaskCase{".txt", "*.txt", true}, MaskCase{".TXT", "*.txt", true},
                    MaskCase{".txt", "*.tx", false}, MaskCase{".txt2", "*.txt", false},
                    MaskCase{".c", "*.c", true}, MaskCase{".cpp", "*.c", false},
                    MaskCase{".cpp", "*.c*", true}, MaskCase{".h", "*.?", true}, MaskCase{".hh", "*.?", false},
                    MaskCase{".pas", "*.[a-q]as", true}, MaskCase{".Pas", "*.[a-q]as", true},
                    MaskCase{".ras", "*.[a-q]as", false}, MaskCase{".ras", "*.[!a-q]as", true},
                    MaskCase{".pas", "*.[!a-q]as", false}, MaskCase{".pas", "*.[xyp]as", true},
                    MaskCase{".pas", "*.[pas", false}, MaskCase{"", "*", true}, MaskCase{"", "", true},
                    MaskCase{".txt", "", false}, MaskCase{"a.b.c", "*.*.c", true},
                    MaskCase{"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaab", "*a*a*a*a*a*a*a*a*c", false},
                    MaskCase{".my file", "*.my file", true}));

TEST(MaskMatchDbcs, DoubleByteCharacterIsOneCharacter)
{
    const std::string name = ".表"_sj;  // second byte of 表 is "\"
    EXPECT_TRUE(MatchesMask(name, ".?"));
    EXPECT_FALSE(MatchesMask(name, ".??"));
    EXPECT_TRUE(MatchesMask(name, "*"_sj + "表"_sj));
}

// A list with item 0 and one definition per given mask text.
void AddDefinitions(T_PropList& list, const std::vector<std::string>& masks)
{
    for (const std::string& m : masks) {
        T_PropItem& item = list.Add();
        // Count already includes the new item, so the number is the item's index: "def0" in an
        // empty list, "def1" after a startup definition.
        item.Title = "def" + std::to_string(list.Count() - 1);
        item.SetFileMasks(m);
    }
}

// IndexForEditor and FindByFileName differ in two ways. The editor passes over the masks of item 0
// and falls back to index 0 when nothing else matches; Find compares the masks of item 0 too, and
// matches them against the name as given, folder included.
TEST(DefinitionChoice, EditorSkipsItemZeroMasksWhileFindHonoursThem)
{
    T_PropList list;
    // These become items 0 to 3. "*.h" stands in both 1 and 2 to show that the lower index wins,
    // and "read?e" fits README because case is ignored.
    AddDefinitions(list, {"*.txt", "*.c,*.h", "*.h", "read?e"});
    struct Case {
        const char* fileName;
        int editorIndex;
        int findIndex;
    } cases[] = {
        {".txt", 0, 0},          // item 0 claims it for Find only
        {".c", 1, 1},
        {".h", 1, 1},            // the first match wins
        {"/some/dir/.C", 1, 1},
        {"/some/dir/README", 3, 0},  // the editor matches the file-name part only
        {".zzz", 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(list.IndexForEditor(c.fileName), c.editorIndex) << c.fileName;
        // Addresses are compared, so the test also requires FindByFileName to return the list's
        // own item and not a copy with equal contents.
        EXPECT_EQ(&list.FindByFileName(c.fileName), &list.GetItem(c.findIndex)) << c.fileName;
    }
}

// Both lookups fall back to item 0, which an empty list does not have, so they have to raise
// before touching it.
TEST(DefinitionChoice, EmptyListRaisesInsteadOfCrashing)
{
    T_PropList list;
    EXPECT_THROW(list.IndexForEditor(".txt"), vcl::Exception);
    EXPECT_THROW(list.FindByFileName(".txt"), vcl::Exception);
}

TEST(Definitions, SwitchingKindBackRestoresTheSpareFountain)
{
    T_PropItem item;
    item.Fountain.Commenter = "#";
    item.Fountain.Color("Str").Color = vcl::clRed;
    // The edited Editor fountain is put among the spares here, and the Cpp one starts with its
    // default masks, since the masks belong to the fountain and change with the kind.
    item.SetFountainClass(T_FountainKind::Cpp);
    EXPECT_EQ(item.Fountain.Kind, T_FountainKind::Cpp);
    EXPECT_EQ(item.GetFileMasks(), "*.c,*.cpp,*.cxx,*.h,*.hpp");
    item.SetFountainClass(T_FountainKind::Editor);
    EXPECT_EQ(item.Fountain.Commenter, "#");
    EXPECT_EQ(item.Fountain.Color("Str").Color, vcl::clRed);
    // Switching back takes the Editor fountain out of the spares and puts the Cpp one in. The
    // count therefore stays at one however often the kind goes back and forth between these two.
    ASSERT_EQ(item.SpareFountains.size(), 1u);
    EXPECT_EQ(item.SpareFountains[0].Kind, T_FountainKind::Cpp);
}

TEST(Definitions, PerlDefaultsHaveSortedReservedWords)
{
    const T_FountainData perl = DefaultFountain(T_FountainKind::Perl);
    // The language's keywords with the scheme's own additions, sorted, each once.
    for (const char* word : {"and", "last", "loop", "my", "next", "not", "or", "sub", "foreach"})
        EXPECT_EQ(std::count(perl.ReserveWordList.begin(), perl.ReserveWordList.end(), word), 1) << word;
    // The order ignores case, as CompareText does. Equal neighbours would pass this check, so the
    // counts above are what rule out duplicates of the listed words.
    EXPECT_TRUE(std::is_sorted(perl.ReserveWordList.begin(), perl.ReserveWordList.end(),
                               [](const std::string& a, const std::string& b) { return vcl::CompareText(a, b) < 0; }));
    EXPECT_EQ(perl.Reserve.Color, vcl::clBlue);
    EXPECT_EQ(perl.Color("DoubleQuotation").Color, vcl::clMaroon);
}

TEST(Definitions, AssignCopiesIdsAndKeepsNextIdAbove)
{
    T_PropList list;
    PrepareStartupDefinitions(list);
    AddDefinitions(list, {"*.c", "*.pl"});
    list.GetItem(2).SetFountainClass(T_FountainKind::Perl);
    // Deleting from the middle leaves a gap, so an id can no longer be taken for a position.
    // Assign has to copy the ids themselves and not number the items afresh.
    list.Delete(1);
    T_PropList copy;
    copy.Assign(list);
    ASSERT_EQ(copy.Count(), 2);
    for (int i = 0; i < list.Count(); ++i)
        EXPECT_EQ(copy.IndexOfId(list.GetItem(i).Id), i);
    EXPECT_EQ(copy.GetItem(1).Fountain, list.GetItem(1).Fountain);
    EXPECT_EQ(copy.FileName(), list.FileName());
    // An id handed out by the copy must be unknown to the source list too. If Assign left the
    // copy's counter behind, the new definition could share an id with an assigned one and
    // IndexOfId would find the wrong item.
    const int32_t fresh = copy.Add().Id;
    EXPECT_EQ(list.IndexOfId(fresh), -1);
    // The copy held two items, so the added one is at index 2.
    EXPECT_EQ(copy.IndexOfId(fresh), 2);
}

TEST(Definitions, StartupMakesTheStandardDefinitionAndSelMoveOff)
{
    T_PropList list;
    PrepareStartupDefinitions(list);
    ASSERT_EQ(list.Count(), 1);
    // The values below are those that PrepareStartupDefinitions gives item 0 when it starts from
    // an empty list.
    const T_PropItem& item = list.First();
    EXPECT_EQ(item.Title, "標準"_sj);
    EXPECT_FALSE(item.Prop.Leftbar.Visible);
    EXPECT_EQ(item.Prop.Margin.Line, 4);
    EXPECT_FALSE(item.Prop.Marks.Underline.Visible);
    EXPECT_FALSE(item.Prop.Caret.SelMove);
    EXPECT_EQ(item.Prop.Caret.TabSpaceCount, 4);
}

// A list with every kind, awkward masks, brackets, Japanese and markup characters.
void FillRich(T_PropList& list)
{
    PrepareStartupDefinitions(list);
    // The startup definition already holds index 0, so counting from 1 makes item k the one with
    // kind k. The later GetItem(1) and GetItem(6) rely on this, and the cast relies on the kinds
    // being numbered without gaps.
    for (int k = 1; k < kFountainKindCount; ++k) {
        T_PropItem& item = list.Add();
        item.Title = "定義 <"_sj + std::to_string(k) + "> & \"q\"";
        item.HelpFile = "/help/ヘルプ"_sj + std::to_string(k) + ".chm";
        item.SetFountainClass(static_cast<T_FountainKind>(k));
    }
    T_PropItem& cpp = list.GetItem(1);
    // The quotes let a mask contain a space or a comma. "*.my file" is put before "*.a,b" on
    // purpose, so that the sorting done by a load becomes visible.
    cpp.SetFileMasks("\"*.my file\",\"*.a,b\",*.zz");
    cpp.Fountain.Brackets.push_back({"/*", "*/", {vcl::clWindow, vcl::clGreen, {}}});
    // These brackets contain markup characters and a colour given as a plain number, so writing
    // them needs escaping and a form for colours other than the named ones.
    cpp.Fountain.Brackets.push_back({"<!--", "-->", {vcl::clYellow, static_cast<vcl::TColor>(0x123456), {}}});
    cpp.Fountain.Brackets.back().ItemColor.Style.Include(vcl::TFontStyle::fsBold);
    cpp.Fountain.Brackets.back().ItemColor.Style.Include(vcl::TFontStyle::fsStrikeOut);
    cpp.Fountain.ReserveWordList = {"<tag>", "if", "予約"_sj, "while"};
    cpp.Fountain.CaseSensitive = true;
    cpp.Fountain.Color("PreProcessor").Style.Include(vcl::TFontStyle::fsItalic);
    T_PropItem& plain = list.First();
    plain.Fountain.Commenter = "<!-- & -->";
    plain.Fountain.Mail = false;
    plain.Fountain.Reserve.Color = vcl::clRed;
    list.GetItem(6).Fountain.HereHtml = true;
}

TEST(DefinitionFile, WriteReadWriteGivesTheSameBytesAndValues)
{
    T_PropList list;
    FillRich(list);
    // This text is not compared with the second one: the masks of item 1 are still in the order
    // given, and the load sorts them.
    const std::string first = list.GetXml();
    T_PropList read;
    read.LoadFromXml(first);
    ASSERT_EQ(read.Count(), list.Count());
    EXPECT_FALSE(read.LoadIncomplete());
    // Masks come back sorted; from then on the text is stable.
    const std::string second = read.GetXml();
    T_PropList reread;
    reread.LoadFromXml(second);
    EXPECT_EQ(reread.GetXml(), second);
    for (int i = 0; i < list.Count(); ++i) {
        const T_PropItem& a = list.GetItem(i);
        const T_PropItem& b = read.GetItem(i);
        EXPECT_EQ(b.Title, a.Title);
        EXPECT_EQ(b.HelpFile, a.HelpFile);
        EXPECT_EQ(b.Prop, a.Prop);
        // The expected value is a copy of the written fountain, changed for the two differences a
        // round trip is allowed to make: the order of the masks and, for the Editor kind, the
        // "Reserve" colour entry.
        T_FountainData expected = a.Fountain;
        std::sort(expected.FileExtList.begin(), expected.FileExtList.end());
        if (expected.Kind == T_FountainKind::Editor)
            expected.Color("Reserve") = b.Fountain.Color("Reserve");  // written, not read back
        EXPECT_EQ(b.Fountain, expected) << i;
    }
    // The Reserve member does come back for the plain kind, unlike the Color("Reserve") entry that
    // the loop left out of its comparison.
    EXPECT_EQ(read.First().Fountain.Reserve.Color, vcl::clRed);
    EXPECT_EQ(read.GetItem(1).GetFileMasks(), "\"*.a,b\",\"*.my file\",*.zz");
    EXPECT_TRUE(read.GetItem(1).MatchesFileName(".my file"));
    EXPECT_NE(first.find("fountain=\"THTMLFountain\""), std::string::npos);
    EXPECT_NE(first.find("\r\n\r\n</item>\r\n"), std::string::npos);
    // Looks at every line feed in the text. The test at > 0 comes first so that a line feed at the
    // very start is reported and not followed by a read before the string.
    for (size_t at = first.find('\n'); at != std::string::npos; at = first.find('\n', at + 1))
        ASSERT_TRUE(at > 0 && first[at - 1] == '\r') << "bare line feed at " << at;
}

// A root element of another name raises. The right root with another version, or with none, loads
// no items and does not raise, but marks the load as incomplete.
TEST(DefinitionFile, WrongRootRaisesAndOtherVersionLoadsNothing)
{
    T_PropList list;
    try {
        list.LoadFromXml("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<Props version=\"1.1\"></Props>\r\n");
        FAIL() << "no error";
    } catch (const vcl::Exception& e) {
        EXPECT_EQ(std::string(e.what()), "XML 内容が異常です。"_sj);
    }
    EXPECT_EQ(list.Count(), 0);
    for (const char* root : {"<Properties version=\"1.0\"><item title=\"a\"/></Properties>",
                             "<Properties><item title=\"a\"/></Properties>"}) {
        EXPECT_NO_THROW(list.LoadFromXml(root));
        EXPECT_EQ(list.Count(), 0);
        EXPECT_TRUE(list.LoadIncomplete());
    }
    // The same list was marked incomplete by the load before, so this also shows that a new load
    // resets the mark and that empty text counts as complete.
    list.LoadFromXml("");
    EXPECT_FALSE(list.LoadIncomplete());
}

TEST(DefinitionFile, FountainNamesIgnoreCaseAndUnknownStaysPlain)
{
    T_PropList list;
    std::vector<std::pair<int, int>> progress;
    list.OnLoadProgress = [&](int i, int n) { progress.emplace_back(i, n); };
    list.LoadFromXml("<Properties version=\"1.1\"><item fountain=\"tcppFOUNTAIN\"/><x/>"
                     "<item fountain=\"TLispFountain\"/></Properties>");
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.GetItem(0).Fountain.Kind, T_FountainKind::Cpp);
    EXPECT_EQ(list.GetItem(1).Fountain.Kind, T_FountainKind::Editor);
    // The total counts the three child elements of the root, including the <x/> that gives no
    // item. Four calls arrive, from 0 of 3 to 3 of 3.
    EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{0, 3}, {1, 3}, {2, 3}, {3, 3}}));
}

TEST(DefinitionFile, EmptyBracketsAndBlankKeywordsAreDropped)
{
    T_PropList list;
    list.LoadFromXml(
        "<Properties version=\"1.1\"><item fountain=\"TCppFountain\"><Fountain>"
        "<Bracket bkcolor=\"clWindow\" color=\"clGreen\" style=\"\" left=\"\" right=\"\" />"
        "<Bracket bkcolor=\"clWindow\" color=\"clGreen\" style=\"\" left=\"\" right=\"*/\" />"
        "<Bracket bkcolor=\"clWindow\" color=\"clGreen\" style=\"\" left=\"(\" right=\"\" />"
        "<Reserve bkcolor=\"clWindow\" color=\"clBlue\" style=\"\" case=\"0\">if\r\n\r\n   \r\nfor</Reserve>"
        "</Fountain></item></Properties>");
    ASSERT_EQ(list.Count(), 1);
    const T_FountainData& f = list.First().Fountain;
    // The left part decides: the two pairs with an empty left are dropped, while "(" with an empty
    // right stays. The dialog is stricter and drops that kind of pair too.
    ASSERT_EQ(f.Brackets.size(), 1u);
    EXPECT_EQ(f.Brackets[0].LeftBracket, "(");
    // An empty line and a line of spaces both disappear, and the remaining words keep their order.
    EXPECT_EQ(f.ReserveWordList, (std::vector<std::string>{"if", "for"}));
    EXPECT_FALSE(f.CaseSensitive);

    // Definitions edited in memory are cleaned the same way before they reach a colourer.
    T_FountainData edited = DefaultFountain(T_FountainKind::Java);
    edited.Brackets = {{"", "x", {}}, {"\"", "\"", {}}};
    edited.ReserveWordList = {"", " ", "class"};
    RemoveEmptySearchStrings(edited);
    ASSERT_EQ(edited.Brackets.size(), 1u);
    EXPECT_EQ(edited.Brackets[0].LeftBracket, "\"");
    EXPECT_EQ(edited.ReserveWordList, (std::vector<std::string>{"class"}));
}

class DefinitionFileOnDisk : public testing::Test {
protected:
    void SetUp() override
    {
        // The process id and the test name keep test programs running at the same time out of each
        // other's directories.
        dir_ = std::filesystem::temp_directory_path() /
               ("orrelin-edt-" + std::to_string(::getpid()) + "-" +
                testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an interrupted run with the same process id may have left, since an old
        // ".bak" would change the backup names the tests expect.
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        file_ = (dir_ / "Orrelin.edt").string();
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::filesystem::path dir_;
    std::string file_;
};

TEST_F(DefinitionFileOnDisk, SaveAndLoadRoundTripWithoutBackup)
{
    T_PropList list;
    list.LoadFromFile(file_);  // missing: empty, nothing to protect
    EXPECT_EQ(list.Count(), 0);
    EXPECT_FALSE(list.LoadIncomplete());
    FillRich(list);
    list.LoadFromXml(list.GetXml());  // masks sorted as a load leaves them
    // An empty result means that no backup was made. The path is the one given to LoadFromFile,
    // kept although the file was missing and although LoadFromXml ran in between.
    EXPECT_EQ(list.SaveToFile(), "");
    const std::string bytes = win::ReadFileBytes(file_);
    EXPECT_EQ(bytes, list.GetXml());
    T_PropList read;
    read.LoadFromFile(file_);
    EXPECT_EQ(read.Count(), list.Count());
    EXPECT_EQ(read.SaveToFile(), "");
    EXPECT_EQ(win::ReadFileBytes(file_), bytes);
    EXPECT_FALSE(std::filesystem::exists(file_ + ".bak"));
}

TEST_F(DefinitionFileOnDisk, IncompleteLoadIsNeverOverwrittenBySave)
{
    struct Case {
        const char* what;
        std::string content;
        bool raises;
        // Items read before the failure stay in the list. With the bad colour that is "a" and the
        // "b" being read, so two, while "c" is never reached; the broken XML fails before any item
        // is made.
        int itemsKept;
    } cases[] = {
        {"other version", "<Properties version=\"2.0\"><item title=\"a\"/></Properties>", false, 0},
        {"bad colour",
         "<Properties version=\"1.1\"><item title=\"a\"/><item title=\"b\"><Fountain>"
         "<Reserve bkcolor=\"clNoSuch\" color=\"clBlue\" style=\"\" case=\"1\">x</Reserve>"
         "</Fountain></item><item title=\"c\"/></Properties>",
         true, 2},
        {"broken XML", "<Properties version=\"1.1\"><item title=\"a\">", true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs an empty directory, or the backup of the case before would hold the name
        // ".bak".
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        win::WriteFileAtomic(file_, c.content);
        T_PropList live;
        if (c.raises)
            EXPECT_THROW(live.LoadFromFile(file_), std::exception);
        else
            EXPECT_NO_THROW(live.LoadFromFile(file_));
        EXPECT_EQ(live.Count(), c.itemsKept);
        EXPECT_TRUE(live.LoadIncomplete());
        EXPECT_FALSE(live.LoadProblem().empty());
        PrepareStartupDefinitions(live);

        // The settings dialog works on a copy and puts it back with Assign before saving.
        T_PropList dialog;
        // Both Assign calls have to carry the incomplete mark and the file name along. If either
        // were lost, the save below would replace the unread definitions without a backup, or
        // would not know where to write.
        dialog.Assign(live);
        live.Assign(dialog);
        const std::string backup = live.SaveToFile();
        EXPECT_EQ(backup, file_ + ".bak");
        EXPECT_EQ(win::ReadFileBytes(backup), c.content);
        // After the save the file holds what the list holds, so the mark is cleared and the next
        // save needs no backup.
        EXPECT_FALSE(live.LoadIncomplete());
        T_PropList again;
        again.LoadFromFile(file_);
        EXPECT_EQ(again.Count(), live.Count());

        // A second incomplete load keeps the first backup and takes the next free name.
        win::WriteFileAtomic(file_, c.content);
        T_PropList second;
        // The case with another version does not raise and the other two do; here just the mark
        // left behind by the load matters.
        try {
            second.LoadFromFile(file_);
        } catch (const std::exception&) {
        }
        PrepareStartupDefinitions(second);
        EXPECT_EQ(second.SaveToFile(), file_ + ".bak1");
        EXPECT_EQ(win::ReadFileBytes(backup), c.content);
    }
}

// The file that could not be read whole is kept under a backup name without being taken away
// first: a save that fails after the backup (here a folder in the temporary file's place) leaves
// the old definitions under the file's own name too.
// The definitions file keeps its permission bits when saved: after a complete load without a
// backup, after an incomplete one with the old file kept aside (which keeps them as well).
TEST_F(DefinitionFileOnDisk, SaveKeepsTheFilesMode)
{
    T_PropList complete;
    FillRich(complete);
    const std::string good = complete.GetXml();
    const std::string otherVersion = "<Properties version=\"2.0\"><item title=\"a\"/></Properties>";
    for (const mode_t mode : {mode_t{0600}, mode_t{0640}})
        for (const std::string* content : {&good, &otherVersion}) {
            // Compares addresses, not contents: the loop runs over pointers to these two strings.
            const bool backup = content == &otherVersion;
            SCOPED_TRACE(testing::Message() << std::oct << mode << (backup ? " with backup" : " without backup"));
            std::filesystem::remove_all(dir_);
            std::filesystem::create_directories(dir_);
            win::WriteFileAtomic(file_, *content);
            // The mode is set after writing, so that it does not depend on what WriteFileAtomic or
            // the umask gives a new file.
            ASSERT_EQ(::chmod(file_.c_str(), mode), 0);
            T_PropList list;
            list.LoadFromFile(file_);
            ASSERT_EQ(list.LoadIncomplete(), backup);
            const std::string kept = list.SaveToFile();
            EXPECT_EQ(kept.empty(), !backup);
            struct stat st {};
            ASSERT_EQ(::stat(file_.c_str(), &st), 0);
            // The mask 07777 removes the file type from st_mode and leaves the permission bits
            // together with the set-id and sticky bits.
            EXPECT_EQ(st.st_mode & 07777, mode);
            if (backup) {
                ASSERT_EQ(::stat(kept.c_str(), &st), 0);
                EXPECT_EQ(st.st_mode & 07777, mode);
                EXPECT_EQ(win::ReadFileBytes(kept), otherVersion);
            }
        }
}

TEST_F(DefinitionFileOnDisk, FailedSaveAfterAnIncompleteLoadKeepsTheFile)
{
    const std::string broken = "<Properties version=\"1.1\"><item title=\"a\">";
    win::WriteFileAtomic(file_, broken);
    T_PropList list;
    EXPECT_THROW(list.LoadFromFile(file_), std::exception);
    ASSERT_TRUE(list.LoadIncomplete());
    // Ties the test to the temporary name, the file's own name with ".$$$" added. Under another
    // name the folder would not be in the way and the save would succeed.
    std::filesystem::create_directory(file_ + ".$$$");
    EXPECT_THROW(list.SaveToFile(), vcl::Exception);
    EXPECT_EQ(win::ReadFileBytes(file_), broken);
    EXPECT_EQ(win::ReadFileBytes(file_ + ".bak"), broken);
}

// The other saves follow a LoadFromFile, which sets the path. This list never had one.
TEST_F(DefinitionFileOnDisk, SaveWithoutFileNameRaises)
{
    T_PropList list;
    PrepareStartupDefinitions(list);
    EXPECT_THROW(list.SaveToFile(), vcl::Exception);
}

} // namespace
