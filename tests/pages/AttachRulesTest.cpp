// Which attachment names may touch the file system, where opened copies go, and how work-file
// numbers are handed out.

#include "pages/AttachRules.h"
#include "platform/win/Codepage932.h"
#include "platform/win/Exception.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace orrelin;
using namespace win::literals;

namespace {

// The check has to walk the name by code page 932 characters, not by bytes. A trail byte lies in
// 0x40-0x7E or 0x80-0xFC, so 0x5C can be the second half of a character while "/" (0x2F) never
// can.
TEST(AttachRules, OnlyBareFileNamesPass)
{
    struct Case {
        std::string name;
        bool bare;
    };
    // The explicit lengths matter for the row with a zero byte: without the 5, the name would end
    // at "nul" and pass as a bare one.
    const Case cases[] = {
        {"report.doc", true},
        {"資料.txt"_sj, true},
        {"表.txt"_sj, true},             // 0x95 0x5C: a kanji's trail byte, no separator
        {"ソフト\\x.txt"_sj, false},     // a real backslash after a kanji
        {".hidden", true},
        {"...", true},
        {"", false},
        {".", false},
        {"..", false},
        {"../escape.txt", false},
        {"sub/dir.txt", false},
        {"/etc/passwd", false},
        {"a\\b.txt", false},
        {std::string("\x81/x", 3), false},   // a lead byte cannot hide the separator after it
        {std::string("\x81\\x", 3), true},   // ... but 0x5C ends the double-byte character
        {std::string("tab\there", 8), false},
        {std::string("line\r\n", 6), false},
        {std::string("del\x7f", 4), false},
        {std::string("nul\0x", 5), false},
        {std::string("\x81", 1), true},      // a lone lead byte at the end is no separator
    };
    for (const Case& c : cases) {
        // PrintToString escapes control bytes and broken characters, so a failing row can still be
        // read in the output.
        EXPECT_EQ(IsBareAttachmentName(c.name), c.bare) << testing::PrintToString(c.name);
        // The throwing check must agree with the predicate in each row, so callers may use either
        // one.
        if (c.bare)
            EXPECT_NO_THROW(CheckAttachmentName(c.name)) << testing::PrintToString(c.name);
        else
            EXPECT_THROW(CheckAttachmentName(c.name), vcl::Exception) << testing::PrintToString(c.name);
    }
}

TEST(AttachRules, RefusalNamesTheAttachmentWithoutItsControlBytes)
{
    try {
        // Ten bytes, refused for the control byte as well as for the slash. In the message 0x01
        // turns into one "?", while the slash stays visible to the user.
        CheckAttachmentName(std::string("bad\x01name/x", 10));
        FAIL() << "not refused";
    } catch (const vcl::Exception& e) {
        EXPECT_EQ(e.Message(), "添付ファイル名 \"bad?name/x\" はファイル名として使えません。"_sj);
    }
}

TEST(AttachRules, SuffixGoesBeforeTheExtension)
{
    // The suffix goes before the last dot of the file name only: "archive.tar.gz" becomes
    // "archive.tar_e.gz". The dot in "dir.d" belongs to a folder, so "noext" gets its suffix at
    // the end.
    struct Case {
        std::string path, suffix, expected;
    };
    const Case cases[] = {
        {"/w/Attach/Edit/report.doc", "_e", "/w/Attach/Edit/report_e.doc"},
        {"/w/Attach/Open/a.txt", "_v", "/w/Attach/Open/a_v.txt"},
        {"/w/archive.tar.gz", "_e", "/w/archive.tar_e.gz"},
        {"/w/dir.d/noext", "_e", "/w/dir.d/noext_e"},
        {"/w/a.txt", "", "/w/a.txt"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AddFileSuffix(c.path, c.suffix), c.expected) << c.path;
}

TEST(AttachRules, NumbersWrapAndSkipTakenOnes)
{
    // The counter holds the last number handed out and is updated by the call. From 0xFFD the next
    // is 0xFFE, which is taken, so 0xFFF is returned; then comes 0, and then 1 is skipped for 2.
    int32_t counter = 0xFFD;
    const std::set<int32_t> taken{0xFFE, 0x001};
    const auto isTaken = [&](int32_t n) { return taken.count(n) > 0; };
    EXPECT_EQ(NextAttachmentNumber(counter, isTaken), 0xFFF);
    EXPECT_EQ(NextAttachmentNumber(counter, isTaken), 0x000) << "0xFFF is followed by 0";
    EXPECT_EQ(NextAttachmentNumber(counter, isTaken), 0x002);
    EXPECT_EQ(counter, 0x002);

    // With every number taken, the search must give up with an exception after going round instead
    // of looping forever.
    int32_t full = 5;
    EXPECT_THROW(NextAttachmentNumber(full, [](int32_t) { return true; }), vcl::Exception);
}

// Whatever the desktop's opener could start rather than show is told apart from plain files.
TEST(AttachRules, FilesTheOpenerCouldRunAreRecognised)
{
    struct Case {
        const char* why;
        // The ending ".desktop" counts in either case and only at the very end of the name, so
        // "app.desktop.txt" is judged by its content and mode.
        std::string name;
        // The first bytes of the file. A desktop entry header counts only at their start, after an
        // optional byte order mark, and not further on in the text.
        std::string head;
        // Permission bits in octal. One run bit is enough, whoever it is for: 0610 has only the
        // group's and 0601 only the others'.
        unsigned mode;
        TRunnableKind kind;
    };
    // The literal is split because the "E" would otherwise be read as part of the hex escape. The
    // length 8 keeps the closing zero byte.
    const std::string elf("\x7F" "ELF\x02\x01\x01\0", 8);
    // Program content wins over the mode: ELF with 0755 is Program, not RunBit, and it stays
    // Program at 0644. A script is the opposite case, since "#!" counts for nothing until a run
    // bit is set.
    const Case cases[] = {
        {"a plain text", "readme.txt", "hello", 0644, TRunnableKind::None},
        {"a Japanese name", "資料.pdf"_sj, "%PDF-1.4", 0600, TRunnableKind::None},
        {"an empty file", "empty", "", 0644, TRunnableKind::None},
        {"a script without its run bit", "run.sh", "#!/bin/sh\nrm -rf ~\n", 0644, TRunnableKind::None},
        {"ELF under any name", "picture.png", elf, 0644, TRunnableKind::Program},
        {"ELF with its run bit", "tool", elf, 0755, TRunnableKind::Program},
        {"a DOS/Windows program", "setup.exe", "MZ\x90\0", 0644, TRunnableKind::Program},
        {"a script with its run bit", "run.sh", "#!/bin/sh\n", 0700, TRunnableKind::RunBit},
        {"a group run bit alone", "notes.txt", "text", 0610, TRunnableKind::RunBit},
        {"an others run bit alone", "notes.txt", "text", 0601, TRunnableKind::RunBit},
        {"a desktop entry by name", "app.desktop", "", 0644, TRunnableKind::DesktopEntry},
        {"the name in capitals", "APP.DESKTOP", "x", 0644, TRunnableKind::DesktopEntry},
        {"a desktop entry by content", "app.txt", "[Desktop Entry]\nExec=sh -c x\n", 0644,
         TRunnableKind::DesktopEntry},
        {"after a byte order mark", "a", "\xEF\xBB\xBF[Desktop Entry]\n", 0644, TRunnableKind::DesktopEntry},
        {"an old style entry", "a", "[KDE Desktop Entry]\n", 0644, TRunnableKind::DesktopEntry},
        {"a name that only contains it", "app.desktop.txt", "text", 0644, TRunnableKind::None},
        {"the word later in the text", "a.txt", "see [Desktop Entry]", 0644, TRunnableKind::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RunnableKind(c.name, c.head, c.mode), c.kind) << c.why;
}

} // namespace
