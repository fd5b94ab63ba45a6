/*
 * Checks the path helpers on plain strings: splitting a name into its parts, changing its
 * extension, resolving and comparing names, and shortening a path to fit a buffer. The calls need
 * no files on disk and share no state; only the expansion of a relative name depends on the
 * process, through its current folder.
 */
#include "platform/vcl/FileNames.h"

#include <QDir>

#include <gtest/gtest.h>

TEST(FileNames, Parts)
{
    // The path part keeps its closing slash and the dir part drops it, except for the root, where
    // both are "/". An extension starts at the last dot of the file part, so "/home/u.d/note" has
    // none.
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
    // The dot belongs to the folder, so the new extension is appended, not put in place of
    // "b/Orrelin".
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
    // Names differing only in case are different files here.
    EXPECT_FALSE(vcl::SameFileName("/a/C.qon", "/a/c.qon"));
}

TEST(FileNames, PathCompactPathExKeepsTheNameAndShortensTheMiddle)
{
    // The limit counts the closing zero: 16 leaves 15 bytes, and "/note.qon" with the dots takes
    // 12, so 3 bytes of the head stay. As room shrinks, the head goes first, then the separator,
    // then the name's end, and at last the dots themselves.
    const struct { const char* path; size_t max; const char* compact; } cases[] = {
        {"/home/u/note.qon", 17, "/home/u/note.qon"},  // 16 bytes and the zero fit
        {"/home/u/note.qon", 16, "/ho.../note.qon"},
        {"/home/u/note.qon", 13, ".../note.qon"},
        {"/home/u/note.qon", 12, "...note.qon"},   // no room for the separator
        {"/home/u/note.qon", 11, "note.qo..."},
        {"/home/u/averyverylongname.txt", 10, "averyv..."},
        {"noslashatalltoolong", 10, "noslas..."},
        {"/home/u/note.qon", 3, ".."},
        {"/home/u/note.qon", 0, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vcl::PathCompactPathEx(c.path, c.max), c.compact) << c.path << " " << c.max;
}

TEST(FileNames, PathCompactPathExNeverSplitsADoubleByteCharacter)
{
    // "/日本語/x": the head may keep "/" and one double-byte character (2 bytes), not half of one.
    const std::string path = "/\x93\xfa\x96\x7b\x8c\xea/x";
    EXPECT_EQ(vcl::PathCompactPathEx(path, 9), "/\x93\xfa.../x");  // 8 bytes
    EXPECT_EQ(vcl::PathCompactPathEx(path, 8), "/.../x");           // 7: a whole character does not fit
    const std::string name = "/a/\x93\xfa\x96\x7b\x8c\xea\x93\xfa\x96\x7b";  // a name of five characters
    // The dots take 3 of the 8 bytes; of the 5 left, two characters use 4, so the result is 7
    // bytes long.
    EXPECT_EQ(vcl::PathCompactPathEx(name, 9), "\x93\xfa\x96\x7b...");  // 8 allowed: 2 characters, never 2.5
}
