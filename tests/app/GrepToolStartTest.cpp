#include "app/GrepToolStart.h"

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

TEST(GrepToolStartTest, AMissingToolStartsNothing)
{
    EXPECT_FALSE(StartGrepTool("/nonexistent/folder/OrrelinGrep"));
}

} // namespace
} // namespace orrelin
