#include "app/GrepToolStart.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace orrelin {
namespace {

TEST(GrepToolStartTest, TheConfiguredPathWinsElseTheToolBesideTheProgram)
{
    struct Case {
        std::string configured;
        std::string ownFolder;
        std::string path;
    };
    const Case cases[] = {
        {"", "/opt/orrelin", "/opt/orrelin/OrrelinGrep"},
        {"", "/opt/orrelin/", "/opt/orrelin/OrrelinGrep"},
        {"/elsewhere/grep tool", "/opt/orrelin", "/elsewhere/grep tool"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GrepToolPath(c.configured, c.ownFolder), c.path);
}

TEST(GrepToolStartTest, WithoutASettingTheToolLiesBesideThisProgram)
{
    const std::string own = QCoreApplication::applicationDirPath().toStdString();
    EXPECT_EQ(GrepToolProgram(""), own + "/OrrelinGrep");
    EXPECT_EQ(GrepToolProgram("/x/grep"), "/x/grep");
}

} // namespace
} // namespace orrelin
