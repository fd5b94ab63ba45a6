/*
 * Checks how the grep tool's path and argument list are worked out, with tables of plain strings
 * for the two functions that take all their input and the running binary's own folder for the
 * third.
 */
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
    // A folder ending in a slash must not give a doubled one, and a configured path keeps its
    // space without quoting.
    const Case cases[] = {
        {"", "/opt/orrelin", "/opt/orrelin/OrrelinGrep"},
        {"", "/opt/orrelin/", "/opt/orrelin/OrrelinGrep"},
        {"/elsewhere/grep tool", "/opt/orrelin", "/elsewhere/grep tool"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GrepToolPath(c.configured, c.ownFolder), c.path);
}

// The tool is given the folder of the active notebook; a notebook not saved yet gives none.
TEST(GrepToolStartTest, TheArgumentIsTheActiveNotebooksFolder)
{
    struct Case {
        std::string notebook;
        std::vector<std::string> args;
    };
    // No notebook means an empty list, not one empty argument; a file directly under the root
    // keeps "/" as its folder.
    const Case cases[] = {
        {"", {}},
        {"/home/u/notes/book.qon", {"/home/u/notes"}},
        {"/book.qon", {"/"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GrepToolArguments(c.notebook), c.args) << c.notebook;
}

TEST(GrepToolStartTest, WithoutASettingTheToolLiesBesideThisProgram)
{
    // Qt knows this folder only while an application object exists, so one must be created before
    // the tests run.
    const std::string own = QCoreApplication::applicationDirPath().toStdString();
    EXPECT_EQ(GrepToolProgram(""), own + "/OrrelinGrep");
    EXPECT_EQ(GrepToolProgram("/x/grep"), "/x/grep");
}

} // namespace
} // namespace orrelin
