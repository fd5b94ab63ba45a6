/*
 * Checks how the plug-in binds to a mail client's functions and how it carries out a mail request
 * left in a named shared block. The fake host functions reach their state through one global
 * pointer, since they are plain functions without a context argument; the fixture aims it at its
 * own FakeClient for the length of a test. Lookup hands these functions to TBeckyAPI, a
 * TMailSelector is built on the bound result, and the tests then compare the recorded calls and
 * whether a request can still be read from the block.
 */
#include "mailplugin/BeckyAPI.h"
#include "mailplugin/MailSelector.h"
#include "platform/win/MailBlock.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

using quirl::TBeckyAPI;
using quirl::WindowId;

// The host functions of a fake client, recording what the plug-in asks of it.
struct FakeClient {
    std::string version = "2.50.00";
    WindowId mainWindow = 0x51;
    bool selectsMail = true;
    bool throws = false;
    std::string current;
    std::vector<std::string> mails;
    std::vector<std::string> folders;
};
FakeClient* client = nullptr;

const char* GetVersion() { return client->version.c_str(); }
void GetWindowHandles(WindowId* main, WindowId* tree, WindowId* list, WindowId* view)
{
    *main = client->mainWindow;
    *tree = *list = *view = 0;
}
void SetCurrentMail(const char* mail)
{
    // Recorded before the throw, so a failing call still counts as an attempt, while current keeps
    // its former value.
    client->mails.emplace_back(mail);
    if (client->throws)
        throw std::runtime_error("host failure");
    client->current = client->selectsMail ? mail : "";
}
const char* GetCurrentMail() { return client->current.c_str(); }
void SetCurrentFolder(const char* folder) { client->folders.emplace_back(folder); }

// Every host function except those in `missing`.
quirl::TSymbolLookup Lookup(std::set<std::string> missing = {})
{
    return [missing = std::move(missing)](const char* name) -> void* {
        const std::string n = name;
        if (missing.count(n))
            return nullptr;
        if (n == "BKA_GetVersion")
            return reinterpret_cast<void*>(&GetVersion);
        if (n == "BKA_GetWindowHandles")
            return reinterpret_cast<void*>(&GetWindowHandles);
        if (n == "BKA_SetCurrentMail")
            return reinterpret_cast<void*>(&SetCurrentMail);
        if (n == "BKA_GetCurrentMail")
            return reinterpret_cast<void*>(&GetCurrentMail);
        if (n == "BKA_SetCurrentFolder")
            return reinterpret_cast<void*>(&SetCurrentFolder);
        // Other names get the address of a dummy int. It is not null, so the function counts as
        // found, but it must not be called.
        static int other;
        return &other;
    };
}

class MailPlugin : public ::testing::Test {
protected:
    FakeClient fake;
    // The process id keeps test programs that run at the same time from sharing a block.
    const std::string blockName = "/orrelin-quirl-test-" + std::to_string(::getpid());
    void SetUp() override { client = &fake; }
    // Tests in one process use the same block name, so the name is removed here; otherwise a
    // request left by one test would be waiting for the next.
    void TearDown() override
    {
        client = nullptr;
        ::shm_unlink(blockName.c_str());
    }
};

TEST_F(MailPlugin, BindingFollowsTheVersionRule)
{
    // Without BKA_SetStatus the expected results follow plain text order against "2.00.05".
    // "2.00.0" is a shorter prefix and sorts before it, so it binds; "2.00.05b" is longer and
    // sorts after it, so it does not.
    struct Case {
        const char* version;
        bool hasSetStatus;
        bool binds;
    } cases[] = {
        {"2.50.00", true, true},       {"2.50.00", false, false},   {"2.00.05", false, true},
        {"2.00.06", false, false},     {"2.00.06", true, true},     {"1.26.03", false, true},
        {"2.00.0", false, true},       {"2.00.05b", false, false},  {"2.00.05b", true, true},
        {"", false, true},             {"2.00.05 BETA", false, false},
    };
    for (const Case& c : cases) {
        fake.version = c.version;
        // A new object for each case, so that pointers bound by an earlier case cannot satisfy the
        // checks below.
        TBeckyAPI api;
        const bool bound = api.BindHostFunctions(c.hasSetStatus ? Lookup() : Lookup({"BKA_SetStatus"}));
        EXPECT_EQ(bound, c.binds) << c.version << (c.hasSetStatus ? " with" : " without") << " BKA_SetStatus";
        EXPECT_EQ(api.Bound(), c.binds);
        EXPECT_EQ(api.SetCurrentMail != nullptr, c.binds);
    }
    EXPECT_TRUE(TBeckyAPI::VersionAllowsNoSetStatus("2.00.05"));
}

TEST_F(MailPlugin, AnyMissingFunctionButSetStatusFailsTheBinding)
{
    for (const char* name : TBeckyAPI::HostFunctionNames()) {
        if (std::string(name) == "BKA_SetStatus")
            continue;
        TBeckyAPI api;
        EXPECT_FALSE(api.BindHostFunctions(Lookup({name}))) << name;
        // GetVersion itself can be found in all rounds but its own, so this shows that a failed
        // binding leaves no function half bound.
        EXPECT_EQ(api.GetVersion, nullptr) << name;
    }
    TBeckyAPI none;
    EXPECT_FALSE(none.BindHostFunctions({}));
}

TEST_F(MailPlugin, TheClientsWindowCarriesOutTheRequestOnce)
{
    TBeckyAPI api;
    ASSERT_TRUE(api.BindHostFunctions(Lookup()));
    quirl::TMailSelector selector(api, blockName);
    win::TMailBlockWriter block(blockName);
    ASSERT_TRUE(block.Write("mb\\Inbox\\?42"));

    selector.OnForeground(0x51);  // before BKC_OnStart the main window is unknown
    EXPECT_TRUE(fake.mails.empty());
    selector.OnStart();
    EXPECT_EQ(selector.MainWindow(), 0x51u);
    selector.OnForeground(0x99);
    EXPECT_TRUE(fake.mails.empty());

    // The first activation takes the request out of the block, so the second one finds nothing and
    // mails holds a single entry.
    selector.OnForeground(0x51);
    selector.OnForeground(0x51);
    EXPECT_EQ(fake.mails, std::vector<std::string>{"mb\\Inbox\\?42"});
    EXPECT_TRUE(fake.folders.empty());
    EXPECT_FALSE(win::TMailBlockReader(blockName).Request().has_value());
}

TEST_F(MailPlugin, AMailTheClientCannotSelectSelectsItsFolder)
{
    // The expected folder is the request without its "?7" tail, with the last backslash kept. A
    // bare "?7" leaves an empty folder name, which is still passed to the client.
    struct Case {
        const char* request;
        bool selects;
        bool throws;
        std::vector<std::string> folders;
    } cases[] = {
        {"mb\\Inbox\\Sub\\?7", false, false, {"mb\\Inbox\\Sub\\"}},
        {"mb\\Inbox\\Sub\\?7", true, false, {}},
        {"?7", false, false, {""}},
        {"mb\\?7", false, true, {}},  // the host's failure: nothing more, the request is still taken
    };
    TBeckyAPI api;
    ASSERT_TRUE(api.BindHostFunctions(Lookup()));
    quirl::TMailSelector selector(api, blockName);
    win::TMailBlockWriter block(blockName);
    for (const Case& c : cases) {
        // Assigning over the object clears the recorded calls and keeps its address, so the global
        // pointer stays valid.
        fake = FakeClient{};
        fake.selectsMail = c.selects;
        fake.throws = c.throws;
        ASSERT_TRUE(block.Write(c.request));
        selector.ShowRequestedMail();
        EXPECT_EQ(fake.mails, std::vector<std::string>{c.request}) << c.request;
        EXPECT_EQ(fake.folders, c.folders) << c.request;
        EXPECT_FALSE(win::TMailBlockReader(blockName).Request().has_value()) << c.request;
    }
}

TEST_F(MailPlugin, WithoutARequestNothingHappens)
{
    TBeckyAPI api;
    ASSERT_TRUE(api.BindHostFunctions(Lookup()));
    quirl::TMailSelector selector(api, blockName);
    selector.OnStart();
    selector.OnForeground(0x51);  // no block at all
    win::TMailBlockWriter block(blockName);
    ASSERT_TRUE(block.Write("x\\?1"));
    // The block still exists after this, but it holds no request, unlike the first activation
    // where there was no block.
    win::TMailBlockReader(blockName).Clear();
    selector.OnForeground(0x51);  // a block whose first byte is 0
    EXPECT_TRUE(fake.mails.empty());
}

} // namespace
