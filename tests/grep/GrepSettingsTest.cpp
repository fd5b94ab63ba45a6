/*
 * Checks how the grep settings are loaded and saved, how rectangles are parsed from text and where
 * the settings file is placed. Fixture tests work on an ini file in a fresh temporary folder,
 * removed again in TearDown. Where a password is stored, a fake keyring stands in for the current
 * one, so a test can inspect what Save put there. The last test needs neither file nor keyring,
 * since it passes its surroundings in as callbacks.
 */
#include "grep/GrepSettings.h"

#include "platform/win/Files.h"
#include "platform/win/Keyring.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace orrelin::grep {
namespace {

namespace fs = std::filesystem;
using enum TGrepFindOption;

// Keeps secrets in memory and is the current keyring for as long as it lives. Instances must end
// in reverse order of creation, as each one puts back the keyring it found.
class FakeKeyring : public win::TKeyring {
public:
    FakeKeyring() : previous_(win::SetKeyring(this)) {}
    ~FakeKeyring() override { win::SetKeyring(previous_); }

    // Keyed by service and key joined with "|"; public so that tests can count the entries.
    std::map<std::string, std::string> secrets;

    // Leaves secret untouched when there is no entry.
    win::TKeyringResult Read(const std::string& service, const std::string& key, std::string& secret) override
    {
        const auto it = secrets.find(service + "|" + key);
        if (it == secrets.end())
            return win::TKeyringResult::NotFound;
        secret = it->second;
        return win::TKeyringResult::Ok;
    }
    win::TKeyringResult Write(const std::string& service, const std::string& key, const std::string& secret) override
    {
        secrets[service + "|" + key] = secret;
        return win::TKeyringResult::Ok;
    }
    win::TKeyringResult Delete(const std::string& service, const std::string& key) override
    {
        // erase gives the number of entries removed, 0 or 1, so deleting an absent key reports
        // NotFound.
        return secrets.erase(service + "|" + key) ? win::TKeyringResult::Ok : win::TKeyringResult::NotFound;
    }

private:
    win::TKeyring* previous_;
};

class GrepSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the real name over the X characters, so this must be a writable array and
        // not a pointer to a literal.
        char name[] = "/tmp/grepsettings-XXXXXX";
        ASSERT_NE(::mkdtemp(name), nullptr);
        folder_ = name;
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::string File() const { return folder_ + "/OrrelinGrep.user.ini"; }
    // A file that does not exist gives an empty string.
    std::string Content() const
    {
        std::ifstream in(File());
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    std::string folder_;
};

TEST_F(GrepSettingsTest, MissingKeysGiveTheDefaults)
{
    // Nothing has created the file yet, so Load finds no key at all.
    T_GrepIniFile ini(File());
    ini.Load();
    EXPECT_EQ(ini.FindData.Options, TGrepFindOptions{eFIND_SUBDIR});
    EXPECT_EQ(ini.FileData.DocTypes, (TDocTypes{TDocType::eDOC_RTF, TDocType::eDOC_TXT}));
    EXPECT_FALSE(ini.FileData.SkipPassword);
    EXPECT_EQ(ini.ViewLineCount, 1);
    EXPECT_EQ(ini.MainBounds, vcl::TRect{});
}

TEST_F(GrepSettingsTest, EverySettingSurvivesASaveAndALoad)
{
    // Outlives both settings objects below, because the password saved by the first must still be
    // there when the second loads.
    FakeKeyring keyring;
    {
        // The inner scope ends this object before the second one loads, so the values checked
        // below come from storage and not from memory.
        T_GrepIniFile ini(File());
        ini.Load();
        ini.FileData.DefaultPassword = "秘密のpw";
        ini.FileData.DocTypes = {TDocType::eDOC_TXT};
        ini.FileData.SkipPassword = true;
        ini.FindData.FileHist = "/a/*.qon,/b/*.qon";
        // The comma and the quotes belong to the value and must come back unchanged.
        ini.FindData.FindStrHist = "apple,\"green pie\"";
        // Leaves out eFIND_SUBDIR, which is set by default, so a Load that merely added stored
        // options to the defaults would fail.
        ini.FindData.Options = {eFIND_WORD, eFIND_PAGE};
        ini.FuzzyData.Fuzzys = {TFuzzyOption::eFUZZY_NOCASE};
        ini.FuzzyData.Custom[2] = "/dic/three.txt";
        ini.ColWidths = "120,130,140";
        ini.GrepBounds = {10, 20, 410, 320};
        ini.MainBounds = {5, 6, 705, 506};
        ini.SysOpts = {TGrepSysOption::eSYS_FULLNODE, TGrepSysOption::eSYS_AUTOCLOSE};
        ini.ViewHeight = 77;
        ini.ViewLineCount = 3;
        ini.Save();
    }
    EXPECT_EQ(Content().find("秘密"), std::string::npos) << "the password must not reach the file";
    T_GrepIniFile ini(File());
    ini.Load();
    EXPECT_EQ(ini.FileData.DefaultPassword, "秘密のpw");
    EXPECT_EQ(ini.FileData.DocTypes, TDocTypes{TDocType::eDOC_TXT});
    EXPECT_TRUE(ini.FileData.SkipPassword);
    EXPECT_EQ(ini.FindData.FileHist, "/a/*.qon,/b/*.qon");
    EXPECT_EQ(ini.FindData.FindStrHist, "apple,\"green pie\"");
    EXPECT_EQ(ini.FindData.Options, (TGrepFindOptions{eFIND_WORD, eFIND_PAGE}));
    EXPECT_EQ(ini.FuzzyData.Fuzzys, TFuzzyOptions{TFuzzyOption::eFUZZY_NOCASE});
    EXPECT_EQ(ini.FuzzyData.Custom[2], "/dic/three.txt");
    EXPECT_EQ(ini.ColWidths, "120,130,140");
    EXPECT_EQ(ini.GrepBounds, (vcl::TRect{10, 20, 410, 320}));
    EXPECT_EQ(ini.MainBounds, (vcl::TRect{5, 6, 705, 506}));
    EXPECT_EQ(ini.SysOpts, (TGrepSysOptions{TGrepSysOption::eSYS_FULLNODE, TGrepSysOption::eSYS_AUTOCLOSE}));
    EXPECT_EQ(ini.ViewHeight, 77);
    EXPECT_EQ(ini.ViewLineCount, 3);
}

TEST_F(GrepSettingsTest, APasswordLeftInAnOldFileIsRemovedAndAnEmptyOneLeavesTheKeyring)
{
    FakeKeyring keyring;
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // Load reads it.
    std::ofstream(File()) << "[FileData]\nDefaultPassword=plain\n";
    T_GrepIniFile ini(File());
    ini.Load();
    EXPECT_TRUE(ini.FileData.DefaultPassword.empty()) << "a password is read from the keyring only";
    ini.FileData.DefaultPassword = "x";
    ini.Save();
    // Save also takes out the key that was already in the file.
    EXPECT_EQ(Content().find("DefaultPassword"), std::string::npos);
    EXPECT_EQ(keyring.secrets.size(), 1u);
    // Saving an empty password deletes the entry; storing an empty secret instead would leave the
    // map at size 1.
    ini.FileData.DefaultPassword.clear();
    ini.Save();
    EXPECT_TRUE(keyring.secrets.empty());
}

TEST_F(GrepSettingsTest, RectanglesThatMakeNoSenseGiveTheDefaultPlacement)
{
    struct Case {
        const char* text;
        vcl::TRect rect;
    };
    // Negative coordinates are valid as long as right lies beyond left and bottom beyond top. The
    // widest case spans 4294967295, more than a signed 32-bit integer holds, so a plain int
    // subtraction would overflow there.
    const Case cases[] = {
        {"10,20,410,320", {10, 20, 410, 320}},
        {"-50,-20,400,300", {-50, -20, 400, 300}},
        {"0,0,0,0", {}},
        {"10,20,5,320", {}},             // right of left
        {"10,20,410,20", {}},            // no height
        {"10,20,x,320", {}},             // not a number
        {"10,20,410", {}},               // too few
        {"1,2,3,4,5", {}},               // too many
        {"-2147483648,0,2147483647,10", {}},  // wider than any width can be
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RectFromText(c.text), c.rect) << c.text;
}

TEST(GrepIniFileNameTest, BesideTheProgramWhenWritableElsePerUserAlwaysWithTheUserName)
{
    // Runs GrepIniFileName with a fixed answer to whether the program's folder can be written. The
    // folder is asked about without a trailing slash, while the per-user folder is supplied with
    // one.
    const auto name = [](bool writable) {
        return GrepIniFileName("/opt/tool/OrrelinGrep", "alice", [&](const std::string& folder) {
            EXPECT_EQ(folder, "/opt/tool");
            return writable;
        }, [] { return std::string("/home/alice/.config/orrelin/"); });
    };
    EXPECT_EQ(name(true), "/opt/tool/OrrelinGrep.alice.ini");
    EXPECT_EQ(name(false), "/home/alice/.config/orrelin/OrrelinGrep.alice.ini");
}

} // namespace
} // namespace orrelin::grep
