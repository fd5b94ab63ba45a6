// The engine's host resolver rules: no host of this machine or a private network resolves, the
// relay's name only at the relays' ports, whatever other rules the engine is given.
#include "platform/browser/HostRules.h"
#include "platform/browser/RequestRules.h"
#include "platform/browser/WebSchemes.h"
#include "support/HostResolverRules.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <optional>

using namespace web;

namespace {

TEST(PageHostRules, ResolveNoHostOfThisMachineOrAPrivateNetworkAndTheRelayOnlyAtItsPorts)
{
    const QString relay = QLatin1String(kRelayHost);
    const QStringList rules = PageHostRules({40001, 40002});
    // Three outcomes are told apart: a null pointer for a host that no rule matches, a refusal,
    // and the loopback address the relay is mapped to.
    const char* none = nullptr;
    const char* refused = "~NOTFOUND";
    const char* mapped = "127.0.0.1";
    struct Case {
        QString host;  // as the engine writes it
        // Matters for the relay, whose rules name a port. The other hosts are refused or left
        // alone at whatever port the row gives.
        int port;
        const char* resolved;
    };
    const Case cases[] = {
        {relay, 40001, mapped},
        {relay, 40002, mapped},
        {relay, 40003, refused},
        {relay, 80, refused},
        {relay + QLatin1Char('.'), 40001, refused},
        {QLatin1String("a.") + relay, 40001, refused},
        // IPv4, as the engine writes every form of it (one number, octal, hexadecimal).
        {"127.0.0.1", 80, refused},        {"127.255.255.254", 8080, refused}, {"0.0.0.0", 80, refused},
        {"0.1.2.3", 80, refused},          {"10.0.0.1", 80, refused},          {"10.255.255.255", 80, refused},
        {"172.16.0.1", 80, refused},       {"172.31.255.255", 80, refused},    {"192.168.0.1", 80, refused},
        {"192.168.255.255", 80, refused},  {"169.254.169.254", 80, refused},   {"100.64.0.1", 80, refused},
        {"100.100.100.100", 80, refused},  {"100.127.255.255", 80, refused},
        {"100.63.255.255", 80, none},      {"100.128.0.1", 80, none},
        {"172.15.255.255", 80, none},      {"172.32.0.1", 80, none},           {"192.169.0.1", 80, none},
        {"169.255.0.1", 80, none},         {"11.0.0.1", 80, none},             {"9.255.255.255", 80, none},
        {"1.0.0.127", 80, none},           {"8.8.8.8", 80, none},              {"128.0.0.1", 80, none},
        // IPv6 in its shortest form, and IPv4 written as IPv6.
        {"::1", 80, refused},              {"::", 80, refused},                {"fc00::1", 80, refused},
        {"fd12:3456::1", 80, refused},     {"fcff::1", 80, refused},           {"fe80::1", 80, refused},
        {"febf:ffff::1", 80, refused},
        {"::2", 80, none},                 {"fc::1", 80, none},                {"fe00::1", 80, none},
        {"fec0::1", 80, none},             {"fb00::1", 80, none},              {"2001:db8::1", 80, none},
        {"ff02::1", 80, none},
        {"::ffff:7f00:1", 80, refused},    {"::ffff:0:0", 80, refused},        {"::ffff:a:1", 80, refused},
        {"::ffff:ff:1", 80, refused},      {"::ffff:a00:1", 80, refused},      {"::ffff:aff:ffff", 80, refused},
        {"::ffff:ac10:1", 80, refused},    {"::ffff:ac1f:ffff", 80, refused},  {"::ffff:c0a8:101", 80, refused},
        {"::ffff:a9fe:a9fe", 80, refused}, {"::ffff:6440:1", 80, refused},    {"::ffff:647f:ffff", 80, refused},
        {"::ffff:643f:ffff", 80, none},    {"::ffff:6480:1", 80, none},
        {"::ffff:100:1", 80, none},        {"::ffff:b00:1", 80, none},         {"::ffff:ac20:1", 80, none},
        {"::ffff:c0a9:1", 80, none},       {"::ffff:808:808", 80, none},
        // Names.
        {"localhost", 80, refused},        {"a.localhost", 80, refused},       {"localhost.", 80, refused},
        {"example.com", 80, none},         {"localhost.example.com", 80, none}, {"notlocalhost", 80, none},
    };
    for (const Case& c : cases) {
        const std::optional<QString> resolved = testsupport::ResolveByHostRules(rules, c.host, c.port);
        // An empty optional and a null expectation both become "(no rule)", so a host without a
        // rule is compared as text like the others, and no null pointer reaches the string
        // comparison.
        EXPECT_EQ(resolved.value_or(QStringLiteral("(no rule)")).toStdString(), c.resolved ? c.resolved : "(no rule)")
            << c.host.toStdString() << ":" << c.port;
        // The same hosts that a page's request is refused for.
        if (c.resolved != mapped) {
            // IsLocalNetworkHost sees no port. It has to call the relay local because of the row
            // with port 40003, so the mapped rows, with the same name, can't take part. The
            // pointers are compared, not the text, which works because the rows hold copies of the
            // variables above.
            EXPECT_EQ(IsLocalNetworkHost(c.host), c.resolved == refused) << c.host.toStdString();
        }
    }
}

TEST(WithHostRules, PutsTheRulesBeforeThoseTheSwitchesNameAndKeepsTheOtherSwitches)
{
    const QStringList rules = {QStringLiteral("MAP a.test:1 127.0.0.1"), QStringLiteral("MAP b.test ~NOTFOUND")};
    // The rules joined with ", " into one switch. It has no quotes here because the results are
    // compared after splitting.
    const QString ours = QStringLiteral("--host-resolver-rules=MAP a.test:1 127.0.0.1, MAP b.test ~NOTFOUND");
    struct Case {
        const char* flags;
        QStringList switches;  // as the engine reads the result
    };
    // Rules already in the flags are taken out of their switches and appended after ours in their
    // old order, and the merged switch comes last. An empty rules switch leaves no trailing comma.
    // Tripled quotes stand for one literal quote, so the user agent has to keep its inner quotes
    // when the flags are put together again.
    const Case cases[] = {
        {"", {ours}},
        {"--disable-gpu", {"--disable-gpu", ours}},
        {"--disable-gpu --host-resolver-rules=\"MAP collector.test 127.0.0.1\" --js-flags=\"--expose-gc --a\"",
         {"--disable-gpu", "--js-flags=--expose-gc --a", ours + ", MAP collector.test 127.0.0.1"}},
        {"--host-resolver-rules=\"MAP x.test 127.0.0.1\" --host-resolver-rules=\"MAP y.test 127.0.0.1\"",
         {ours + ", MAP x.test 127.0.0.1, MAP y.test 127.0.0.1"}},
        {"--host-resolver-rules= --user-agent=\"a \"\"\"quoted\"\"\" word\"", {"--user-agent=a \"quoted\" word", ours}},
        // A switch with a line break in it is one switch, and names no rules of its own.
        {"\"--lang=x\n--host-resolver-rules=MAP\" --a=\"b\vc\"", {"--lang=x\n--host-resolver-rules=MAP", "--a=b\vc", ours}},
    };
    for (const Case& c : cases) {
        // Splitting the result undoes the quoting, so the test checks the switches that come out
        // and not the particular way they were quoted.
        const QStringList switches = QProcess::splitCommand(QString::fromLatin1(WithHostRules(c.flags, rules)));
        // Joined into one string, so a failure shows the whole list, and a missing, extra or
        // reordered switch is caught by one comparison.
        EXPECT_EQ(switches.join(QLatin1String(" | ")).toStdString(), c.switches.join(QLatin1String(" | ")).toStdString()) << c.flags;
    }
}

} // namespace
