// The text of what to open read apart: file and node reference, the trailing start and
// length, and the numbered backups that are never opened.
#include "app/OpenTarget.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using orrelin::IsBackupFileName;
using orrelin::SplitFileSpec;
using orrelin::SplitNodeRange;

TEST(FileSpecTest, TheFirstQuestionMarkSplitsFileAndReference)
{
    struct Case {
        std::string target, file, reference;
    };
    const Case cases[] = {
        {"/notes/a.qon", "/notes/a.qon", ""},
        // Without a reference the file part stays as written.
        {" a.qon\t", " a.qon\t", ""},
        // With one, blanks and control characters go from its ends; the reference stays whole.
        {" \t/notes/a.qon \r?Chapter/Section,120,5", "/notes/a.qon", "Chapter/Section,120,5"},
        {"a.qon? spaced title ", "a.qon", " spaced title "},
        {"a.qon?what?now", "a.qon", "what?now"},
        {"?Section", "", "Section"},
        {"a.qon?", "a.qon", ""},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        const orrelin::R_FileSpec split = SplitFileSpec(c.target);
        EXPECT_EQ(split.File, c.file);
        EXPECT_EQ(split.Reference, c.reference);
    }
}

// "?" and "," are legal in file names: a whole name is never split, and any other text is split
// only when no file of that whole name exists.
TEST(FileSpecTest, AFileWhoseNameHoldsAQuestionMarkIsThatFile)
{
    const auto isFile = [](const std::string& name) {
        return name == "/x/a?b.qon" || name == "/x/c,1,2.qon" || name == "/x/d?e,1,2.qon" || name == "/x/book.qon";
    };
    struct Case {
        const char* what;
        std::string target;
        bool wholeName;
        std::string file, reference;
    };
    const Case cases[] = {
        {"an argument naming a file with a question mark", "/x/a?b.qon", false, "/x/a?b.qon", ""},
        {"the same chosen in a dialog", "/x/a?b.qon", true, "/x/a?b.qon", ""},
        {"a file with commas", "/x/c,1,2.qon", false, "/x/c,1,2.qon", ""},
        {"a file with both", "/x/d?e,1,2.qon", false, "/x/d?e,1,2.qon", ""},
        {"a hit in a notebook", "/x/book.qon?A/B,3,4", false, "/x/book.qon", "A/B,3,4"},
        {"a hit in the file with a question mark", "/x/a?b.qon?A,0,1", false, "/x/a?b.qon", "A,0,1"},
        {"a hit with a question mark in its node", "/x/book.qon?What?,0,1", false, "/x/book.qon", "What?,0,1"},
        {"a split naming no file", "/x/a?c.qon", false, "/x/a", "c.qon"},
        {"a dialog name that went away meanwhile", "/x/gone?.qon", true, "/x/gone?.qon", ""},
        {"a new notebook's name", "/x/new.qon", false, "/x/new.qon", ""},
        {"a node of the active notebook", "?Title", false, "", "Title"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const orrelin::R_FileSpec named = orrelin::ResolveFileSpec(c.target, c.wholeName, isFile);
        EXPECT_EQ(named.File, c.file);
        EXPECT_EQ(named.Reference, c.reference);
    }
}

TEST(FileSpecTest, StartAndLengthComeFromTheLastTwoCommas)
{
    struct Case {
        std::string reference;
        std::optional<orrelin::R_NodeRange> range;
    };
    using R = orrelin::R_NodeRange;
    const Case cases[] = {
        {"Chapter/Section,120,5", R{"Chapter/Section", 120, 5}},
        {"a,b,c,7,0", R{"a,b,c", 7, 0}},
        {",1,2", R{"", 1, 2}},
        // A value that is no integer counts as -1.
        {"Node,x,5", R{"Node", -1, 5}},
        {"Node,5,", R{"Node", 5, -1}},
        {"Node,,", R{"Node", -1, -1}},
        {"Node,99999999999,1", R{"Node", -1, 1}},
        // One number only, or none: never split.
        {"Node,5", std::nullopt},
        {",5", std::nullopt},
        {"Node", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reference);
        const std::optional<R> range = SplitNodeRange(c.reference);
        ASSERT_EQ(range.has_value(), c.range.has_value());
        if (!range)
            continue;
        EXPECT_EQ(range->Reference, c.range->Reference);
        EXPECT_EQ(range->Start, c.range->Start);
        EXPECT_EQ(range->Length, c.range->Length);
    }
}

TEST(FileSpecTest, NumberedBackupsAreKnownByTheirExactExtension)
{
    struct Case {
        const char* file;
        bool backup;
    };
    const Case cases[] = {
        {"a.bak1", true},       {"/notes/a.qon.bak3", true}, {"a.bak9", true},
        {"a.BAK3", false},      {"a.Bak3", false},           {"a.bak0", false},
        {"a.bak", false},       {"a.bak10", false},          {"a.bakx", false},
        {"/x.bak3/a.qon", false}, {"a.bak3.qon", false},     {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsBackupFileName(c.file), c.backup) << c.file;
}

} // namespace
