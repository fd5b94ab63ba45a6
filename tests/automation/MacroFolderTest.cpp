// The macro folder as the macro menus list it, from a folder tree made for each test, and the
// function-key slots that macro captions bind.
#include "automation/MacroFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace orrelin;
namespace fs = std::filesystem;

class MacroFolderTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The process id and the test name keep test processes running side by side out of each
        // other's trees.
        root = fs::temp_directory_path() / ("macro-test-" + std::to_string(::getpid()) + "-" +
                                            testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that was killed may have left a folder of the same name; its files would show up
        // in the listings.
        fs::remove_all(root);
        fs::create_directories(root);
    }
    void TearDown() override { fs::remove_all(root); }
    void Touch(const std::string& relative)
    {
        const fs::path path = root / relative;
        fs::create_directories(path.parent_path());
        std::ofstream(path) << "x";
    }
    // One line per entry, indented by level: "[folder]" or "caption = path below the root".
    std::vector<std::string> Listing(const R_MacroFolder& folder, const std::string& indent = {}) const
    {
        std::vector<std::string> lines;
        for (const R_MacroFolder& sub : folder.Folders) {
            lines.push_back(indent + "[" + sub.Caption + "]");
            // The lines of a subfolder come straight after its heading, in the order the folder
            // holds them, so comparing listings also checks the sorting.
            for (std::string& line : Listing(sub, indent + "  "))
                lines.push_back(std::move(line));
        }
        for (const R_MacroScript& script : folder.Scripts)
            lines.push_back(indent + script.Caption + " = " + fs::relative(script.FileName, root).string());
        return lines;
    }

    fs::path root;
};

TEST_F(MacroFolderTest, ListsFoldersFirstThenScriptsEachByNameIgnoringCase)
{
    // Extensions match in either case, and a .qpa script gets " (*)" after its caption. Files and
    // folders starting with "$" or "." are left out. A folder stays only if a script lies
    // somewhere below it: "deep" is kept for inner/w.QPA, while "alpha2" and "deep/empty" vanish.
    for (const char* name : {"b.PPA", "A.qpa", "c.Ppa", "notes.txt", "$hidden.ppa", ".dot.ppa", "zeta/x.ppa",
                             "Alpha/y.PPA", "alpha2/only.txt", "$sys/s.ppa", ".git/g.ppa", "deep/inner/w.QPA",
                             "deep/empty/readme.txt"})
        Touch(name);
    const std::vector<std::string> expected = {
        "[Alpha]", "  y = Alpha/y.PPA",
        "[deep]",  "  [inner]", "    w (*) = deep/inner/w.QPA",
        "[zeta]",  "  x = zeta/x.ppa",
        "A (*) = A.qpa", "b = b.PPA", "c = c.Ppa",
    };
    EXPECT_EQ(Listing(ScanMacroFolder(root.string())), expected);
}

TEST_F(MacroFolderTest, MissingFolderOrFolderWithoutScriptsGivesNothing)
{
    EXPECT_TRUE(ScanMacroFolder((root / "missing").string()).Empty());
    EXPECT_TRUE(ScanMacroFolder("").Empty());
    // The folder "docs" exists but is pruned for lack of scripts, which leaves the root empty too.
    Touch("docs/readme.txt");
    EXPECT_TRUE(ScanMacroFolder(root.string()).Empty());
}

TEST_F(MacroFolderTest, LinkBackUpTheTreeEnds)
{
    Touch("a.ppa");
    // The link leads back to the root, so a scan that simply followed it would go through
    // loop/loop/loop and find a.ppa again at each level.
    fs::create_directory_symlink(root, root / "loop");
    const R_MacroFolder tree = ScanMacroFolder(root.string());
    EXPECT_EQ(tree.Scripts.size(), 1u);
    // A folder already on the way down is not entered again.
    EXPECT_TRUE(tree.Folders.empty());
}

TEST(MacroKeySlotTest, CaptionsBindSlotsOneToTwentyFour)
{
    struct Case {
        const char* caption;
        int slot;
    };
    // A slot needs F in either case, exactly two digits from 01 to 24, a blank, and some text
    // after it. "F05 " therefore gives 0, as do "F5 tidy" with one digit and "F25 x" past the last
    // slot.
    const Case cases[] = {
        {"F05 tidy", 5}, {"f12 x", 12}, {"F13 x", 13}, {"F24 x", 24}, {"F25 x", 0}, {"F00 x", 0},
        {"F30 x", 0},    {"F5 tidy", 0}, {"F05x", 0},  {"F05 ", 0},   {"F05", 0},   {"G05 x", 0},
        {"F0a x", 0},    {"", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MacroKeySlot(c.caption), c.slot) << '"' << c.caption << '"';
}

} // namespace
