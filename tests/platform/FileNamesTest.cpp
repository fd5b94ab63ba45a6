#include "platform/vcl/FileNames.h"

#include <QDir>

#include <gtest/gtest.h>

TEST(FileNames, Parts)
{
    const struct { const char* name; const char* path; const char* dir; const char* file; const char* ext; } cases[] = {
        {"/home/u/note.qon", "/home/u/", "/home/u", "note.qon", ".qon"},
        {"/home/u.d/note", "/home/u.d/", "/home/u.d", "note", ""},
        {"note.tar.gz", "", "", "note.tar.gz", ".gz"},
        {"/note", "/", "/", "note", ""},
        {"/home/u/", "/home/u/", "/home/u", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(vcl::ExtractFilePath(c.name), c.path) << c.name;
        EXPECT_EQ(vcl::ExtractFileDir(c.name), c.dir) << c.name;
        EXPECT_EQ(vcl::ExtractFileName(c.name), c.file) << c.name;
        EXPECT_EQ(vcl::ExtractFileExt(c.name), c.ext) << c.name;
    }
    EXPECT_EQ(vcl::ChangeFileExt("/a/Orrelin.ini", ".tab"), "/a/Orrelin.tab");
    EXPECT_EQ(vcl::ChangeFileExt("/a.b/Orrelin", ".tab"), "/a.b/Orrelin.tab");
    EXPECT_EQ(vcl::IncludeTrailingPathDelimiter("/a"), "/a/");
    EXPECT_EQ(vcl::IncludeTrailingPathDelimiter("/a/"), "/a/");
}

TEST(FileNames, ExpandAndCompare)
{
    const std::string cwd = QDir::currentPath().toStdString();
    EXPECT_EQ(vcl::ExpandFileName("x/../y.qon"), cwd + "/y.qon");
    EXPECT_EQ(vcl::ExpandFileName("/a/./b//c"), "/a/b/c");
    EXPECT_TRUE(vcl::SameFileName("/a/b/../c.qon", "/a/c.qon"));
    EXPECT_FALSE(vcl::SameFileName("/a/C.qon", "/a/c.qon"));
}
