// What a notebook's page may ask for: nothing of the user's machine or network, and no script
// read of the notebook's pages, nodes or folder.
#include "platform/browser/RequestRules.h"

#include <gtest/gtest.h>

using namespace web;

namespace {

TEST(IsLocalNetworkHost, KnowsTheMachineAndThePrivateNetworks)
{
    struct Case {
        const char* host;
        bool local;
    };
    const Case cases[] = {
        {"127.0.0.1", true},        {"127.8.9.10", true},      {"localhost", true},
        {"LocalHost.", true},       {"a.localhost", true},     {"0.0.0.0", true},
        {"10.1.2.3", true},         {"172.16.0.1", true},      {"172.31.255.255", true},
        {"192.168.1.1", true},      {"169.254.169.254", true}, {"::1", true},
        {"[::1]", true},            {"::", true},              {"fc00::1", true},
        {"fd12:3456::1", true},     {"fe80::1", true},         {"::ffff:127.0.0.1", true},
        {"::ffff:192.168.0.1", true}, {"", true},
        {"100.64.0.1", true},       {"100.127.255.255", true}, {"::ffff:100.100.1.1", true},
        {"100.63.255.255", false},  {"100.128.0.1", false},
        {"172.15.255.255", false},  {"172.32.0.1", false},     {"192.169.0.1", false},
        {"11.0.0.1", false},        {"8.8.8.8", false},        {"2001:db8::1", false},
        {"example.com", false},     {"localhost.example.com", false}, {"::ffff:8.8.8.8", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsLocalNetworkHost(QString::fromLatin1(c.host)), c.local) << c.host;
}

TEST(RefusePageRequest, ShowsWhatAPageNamesAndLetsNoScriptRead)
{
    using P = TRequestPurpose;
    struct Case {
        const char* url;
        P purpose;
        bool refused;
    };
    const Case cases[] = {
        // Web addresses: pictures and pages of the web, nothing of the local network.
        {"https://example.com/a.png", P::Display, false},
        {"https://example.com/", P::Page, false},
        {"http://example.com/x", P::Read, false},
        {"http://127.0.0.1:8080/", P::Display, true},
        {"http://192.168.0.1/admin", P::Page, true},
        {"https://[::1]/", P::Frame, true},
        {"ws://localhost:9000/", P::Read, true},
        {"ftp://10.0.0.2/file", P::Display, true},
        // A written page is the pane's own page and nothing else's to read or frame.
        {"qon://doc/3", P::Page, false},
        {"qon://doc/3", P::Frame, true},
        {"qon://doc/3", P::Read, true},
        {"qon://app/wiki.css", P::Display, false},
        // The notebook's nodes and folder files are shown, never read by a script.
        {"node:/A/b.png", P::Display, false},
        {"node:/A", P::Frame, false},
        {"node:/A", P::Read, true},
        {"qon-folder:/a.png", P::Display, false},
        {"qon-folder:/page.html", P::Page, false},
        {"qon-folder:/a.txt", P::Read, true},
        // Only script and style files run or apply; any other file would give its text away.
        {"qon-folder:/lib/app.js", P::Script, false},
        {"qon-folder:/m.MJS", P::Script, false},
        {"qon-folder:/notes.txt", P::Script, true},
        {"node:/A/secret", P::Script, true},
        {"qon-folder:/look.css", P::Style, false},
        {"node:/A/look.css", P::Style, false},
        {"qon-folder:/notes.txt", P::Style, true},
        {"https://example.com/x.txt", P::Script, false},
        {"data:text/plain,x", P::Read, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RefusePageRequest(QUrl(QString::fromLatin1(c.url)), c.purpose), c.refused) << c.url;
}

} // namespace
