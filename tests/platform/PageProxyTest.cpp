// The proxy switches the engine is given for the pages: the user's proxy, from the switches or the
// environment, and never one for the relay's name or for this machine and the private networks by
// number; a proxy of this machine or a private network under a name of the program's own.
#include "platform/browser/HostRules.h"
#include "platform/browser/PageProxy.h"
#include "platform/browser/RequestRules.h"
#include "platform/browser/WebSchemes.h"
#include "support/HostResolverRules.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace web;

namespace {

QProcessEnvironment Environment(const std::vector<std::pair<const char*, const char*>>& variables)
{
    QProcessEnvironment environment;
    for (const auto& [name, value] : variables)
        environment.insert(QLatin1String(name), QString::fromUtf8(value));
    return environment;
}

// The hosts the engine is told to reach straight after the user's: the relay's name, "localhost"
// and the networks of this machine and the private networks.
const QString kOwnBypass = QStringLiteral(
    "orrelin-relay.invalid;localhost;*.localhost;0.0.0.0/8;127.0.0.0/8;10.0.0.0/8;172.16.0.0/12;192.168.0.0/16;169.254.0.0/16;"
    "100.64.0.0/10;::1/128;::/128;fc00::/7;fe80::/10");

QString Named(int n)
{
    return QStringLiteral("proxy-%1.%2").arg(n).arg(QLatin1String(kRelayHost));
}

TEST(PageProxy, GivesTheEngineTheUsersProxyAndReachesTheRelayAndThisMachineStraight)
{
    const QString p1 = Named(1);
    const QString p2 = Named(2);
    struct Case {
        const char* what;
        const char* flags;
        std::vector<std::pair<const char*, const char*>> environment;
        QStringList switches;  // as the engine reads them; the last, the bypass list, without kOwnBypass
        QStringList hostRules;
    };
    const Case cases[] = {
        {"nothing set: no proxy at all, whatever the desktop says", "--disable-gpu", {}, {"--disable-gpu", "--no-proxy-server"}, {}},
        {"a proxy elsewhere, by name", "", {{"http_proxy", "http://proxy.example:3128"}},
         {"--proxy-server=http=http://proxy.example:3128", "--proxy-bypass-list="}, {}},
        {"all_proxy serves what has no proxy of its own; a password is left out", "",
         {{"all_proxy", "socks5h://127.0.0.1:1080/"}, {"https_proxy", "https://user:secret@10.0.0.5"}},
         {"--proxy-server=http=socks5://" + p1 + ":1080;https=https://" + p2 + ":443", "--proxy-bypass-list="},
         {"MAP " + p1 + ":1080 127.0.0.1", "MAP " + p2 + ":443 10.0.0.5"}},
        {"one proxy of this machine for both, in upper case, by IPv6", "",
         {{"HTTP_PROXY", "[::1]:8080"}, {"HTTPS_PROXY", "http://[::1]:8080"}},
         {"--proxy-server=http=http://" + p1 + ":8080;https=http://" + p1 + ":8080", "--proxy-bypass-list="}, {"MAP " + p1 + ":8080 [::1]"}},
        {"localhost, and the default port", "", {{"http_proxy", "localhost"}, {"https_proxy", "socks://192.168.1.9"}},
         {"--proxy-server=http=http://" + p1 + ":80;https=socks5://" + p2 + ":1080", "--proxy-bypass-list="},
         {"MAP " + p1 + ":80 localhost", "MAP " + p2 + ":1080 192.168.1.9"}},
        {"the lower case comes first; what names no proxy is none", "",
         {{"http_proxy", "ftp://proxy.example"}, {"HTTP_PROXY", "http://other.example"}, {"https_proxy", "http://a b"}},
         {"--no-proxy-server"}, {}},
        {"no_proxy: a name with those below it, numbers and networks as they stand", "",
         {{"http_proxy", "proxy.example:3128"}, {"no_proxy", "example.com, .corp.test;*.mail.test 10.0.0.0/8,192.168.1.1:8080,::1,<local>"}},
         {"--proxy-server=http=http://proxy.example:3128",
          "--proxy-bypass-list=example.com;*.example.com;corp.test;*.corp.test;mail.test;*.mail.test;10.0.0.0/8;192.168.1.1:8080;[::1];<local>;"},
         {}},
        {"no bypass takes the program's name of a proxy", "",
         {{"all_proxy", "127.0.0.1:3128"}, {"NO_PROXY", "*.invalid,*relay*,a.test"}},
         {"--proxy-server=http=http://" + p1 + ":3128;https=http://" + p1 + ":3128", "--proxy-bypass-list=invalid;a.test;*.a.test;"},
         {"MAP " + p1 + ":3128 127.0.0.1"}},
        {"no_proxy=* reaches everything straight", "", {{"http_proxy", "127.0.0.1:3128"}, {"no_proxy", "*"}}, {"--no-proxy-server"}, {}},
        {"the engine's switches come before the environment; other switches stay",
         "--disable-gpu --proxy-server=\"http=127.0.0.1:3128;socks=10.1.1.1\" -proxy-bypass-list=a.test,*.b.test --lang=ja",
         {{"http_proxy", "http://proxy.example:3128"}},
         {"--disable-gpu", "--lang=ja", "--proxy-server=http=http://" + p1 + ":3128;socks=socks4://" + p2 + ":1080",
          "--proxy-bypass-list=a.test;*.b.test;"},
         {"MAP " + p1 + ":3128 127.0.0.1", "MAP " + p2 + ":1080 10.1.1.1"}},
        {"a proxy for all in the switch ends its rules", "--proxy-server=proxy.example:8080;https=other.example", {},
         {"--proxy-server=http://proxy.example:8080", "--proxy-bypass-list="}, {}},
        {"a proxy script is not used", "--proxy-pac-url=http://wpad/proxy.pac --proxy-auto-detect", {{"http_proxy", "proxy.example"}},
         {"--proxy-server=http=http://proxy.example:80", "--proxy-bypass-list="}, {}},
        {"no proxy in the switches is no proxy", "-no-proxy-server --proxy-server=127.0.0.1:3128", {{"http_proxy", "proxy.example"}},
         {"--no-proxy-server"}, {}},
        {"only direct is no proxy", "--proxy-server=direct://", {}, {"--no-proxy-server"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const R_PageProxy proxy = PageProxy(c.flags, Environment(c.environment));
        QStringList switches = QProcess::splitCommand(QString::fromLocal8Bit(proxy.Flags));
        if (!switches.isEmpty() && switches.last().startsWith(QLatin1String("--proxy-bypass-list="))) {
            ASSERT_TRUE(switches.last().endsWith(kOwnBypass)) << switches.last().toStdString();
            switches.last().chop(kOwnBypass.size());
        }
        EXPECT_EQ(switches.join(QLatin1String(" | ")).toStdString(), c.switches.join(QLatin1String(" | ")).toStdString());
        EXPECT_EQ(proxy.HostRules.join(QLatin1String(" | ")).toStdString(), c.hostRules.join(QLatin1String(" | ")).toStdString());
        EXPECT_FALSE(proxy.Flags.contains("secret"));
    }
}

// The program's name of a proxy leads the engine to that proxy at its port alone, before the rules
// that refuse this machine and the private networks; a page's request for it is refused.
TEST(PageProxy, TheProxysNameLeadsToTheProxyAloneAndNoPageReachesIt)
{
    const R_PageProxy proxy = PageProxy("", Environment({{"http_proxy", "http://127.0.0.1:3128"}, {"https_proxy", "[fd00::7]:8443"}}));
    const QStringList rules = proxy.HostRules + PageHostRules({40001});
    const QString p1 = Named(1);
    const QString p2 = Named(2);
    struct Case {
        QString host;
        int port;
        const char* resolved;
    };
    const Case cases[] = {
        {p1, 3128, "127.0.0.1"}, {p2, 8443, "[fd00::7]"},   {p1, 80, "~NOTFOUND"},          {p2, 3128, "~NOTFOUND"},
        {"127.0.0.1", 3128, "~NOTFOUND"}, {"fd00::7", 8443, "~NOTFOUND"}, {QLatin1String(kRelayHost), 40001, "127.0.0.1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(testsupport::ResolveByHostRules(rules, c.host, c.port).value_or(QStringLiteral("(no rule)")).toStdString(), c.resolved)
            << c.host.toStdString() << ":" << c.port;
    }
    for (const QString& name : {p1, p2})
        EXPECT_TRUE(IsLocalNetworkHost(name)) << name.toStdString();
}

} // namespace
