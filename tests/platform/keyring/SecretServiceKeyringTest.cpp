#include "platform/keyring/SecretServiceKeyring.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// The desktop keyring is reached over the session bus. Here there is none (the bus address names
// nothing), which is how a machine without a keyring looks: every call must come back at once
// with NotAvailable, and nothing may be kept anywhere else instead.
class SecretServiceKeyringTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/orrelin-test-bus", 1);
        static int argc = 1;
        static char name[] = "test_keyring";
        static char* argv[] = {name, nullptr};
        static QCoreApplication app(argc, argv);
    }
};

TEST_F(SecretServiceKeyringTest, WithoutAKeyringEveryCallIsNotAvailable)
{
    win::TSecretServiceKeyring keyring(10000);
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(keyring.Write("Orrelin-test", "Password3:/tmp/x.ini", "pw"), win::TKeyringResult::NotAvailable);
    std::string secret = "stale";
    EXPECT_EQ(keyring.Read("Orrelin-test", "Password3:/tmp/x.ini", secret), win::TKeyringResult::NotAvailable);
    EXPECT_EQ(secret, "");
    EXPECT_EQ(keyring.Delete("Orrelin-test", "Password3:/tmp/x.ini"), win::TKeyringResult::NotAvailable);
    EXPECT_LT(timer.elapsed(), 10000);
}

} // namespace
