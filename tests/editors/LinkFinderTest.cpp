/*
 * Checks how FindLinkAt delimits the link that covers a byte position in a line of Shift_JIS text.
 * LinkAt turns the start and length it reports into the link's text, or into nothing when no link
 * is found, and the tests compare that result. The table cases run through one parameterised test
 * in three groups: links in angle brackets, bare links and links behind ">>> ". Whether ">>> "
 * links count and which characters a bare link may contain are settings outside the tests, so
 * tests that depend on them set them before calling the finder.
 */
#include "editors/LinkFinder.h"

#include "editors/heFountain.h"
#include "platform/win/Codepage932.h"
#include "support/LinkSettings.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

using namespace win::literals;

namespace orrelin {
namespace {

// The link text FindLinkAt delimits, or nothing.
std::optional<std::string> LinkAt(const std::string& line, int32_t position)
{
    // Starting at -1 lets the range checks below catch a call that reports a link without filling
    // in both values.
    int32_t start = -1, length = -1;
    if (!FindLinkAt(line, position, start, length))
        return std::nullopt;
    EXPECT_GE(start, 0);
    EXPECT_GE(length, 0);
    EXPECT_LE(static_cast<size_t>(start) + static_cast<size_t>(length), line.size());
    return line.substr(static_cast<size_t>(start), static_cast<size_t>(length));
}

// The guard is a member, so it lives exactly as long as one test: the framework builds a new
// fixture object for each.
class LinkFinderTest : public ::testing::Test {
private:
    testsupport::LinkSettingsGuard m_LinkSettings;
};

// The position is a byte offset. No link and an empty link are different results: ">>> " with
// nothing behind it is found and yields "".
struct FindCase {
    std::string line;
    int32_t position;
    std::optional<std::string> link;
    bool gt3 = true;
};

// The test framework finds this by argument-dependent lookup, so it must stay in the namespace of
// FindCase. The line is converted to UTF-8 to be readable in failure messages.
void PrintTo(const FindCase& c, std::ostream* os)
{
    *os << "\"" << win::SjisToUtf8(c.line) << "\" at " << c.position << (c.gt3 ? "" : " (>>> off)");
}

class FindLink : public LinkFinderTest, public ::testing::WithParamInterface<FindCase> {};

TEST_P(FindLink, DelimitsTheLinkUnderThePosition)
{
    // Set for every case, also when true, so that no case depends on the one run before it.
    NodeLinkGt3Enabled = GetParam().gt3;
    EXPECT_EQ(LinkAt(GetParam().line, GetParam().position), GetParam().link);
}

// The closing bracket is at 4 + 1 + 5 + 6 + 1 + 6 = 23: "<", "node:", three double-byte
// characters, "/" and three more.
const std::string kNodeLine = "see <node:ツリー/ノード> here"_sj;  // "<" at 4, ">" at 23

// Both brackets belong to the link when the position is tested, but not to its text. Without a ">"
// the link runs to a tab or the end of the line, blanks included. Prefixes match in lower case
// only.
INSTANTIATE_TEST_SUITE_P(
    Bracketed, FindLink,
    ::testing::Values(
        FindCase{kNodeLine, 4, "node:ツリー/ノード"_sj},
        FindCase{kNodeLine, 12, "node:ツリー/ノード"_sj},
        FindCase{kNodeLine, 23, "node:ツリー/ノード"_sj},  // on ">", the caret right after the text
        FindCase{kNodeLine, 24, std::nullopt},
        FindCase{kNodeLine, 2, std::nullopt},
        FindCase{"<node:abc def", 3, "node:abc def"},
        FindCase{"<node:abc\tdef", 3, "node:abc"},
        FindCase{"<node:>", 0, "node:"},
        FindCase{"<becky:m> <exec:p> <file:f> <open:o>", 11, "exec:p"},
        FindCase{"<becky:m> <exec:p> <file:f> <open:o>", 20, "file:f"},
        FindCase{"<becky:m> <exec:p> <file:f> <open:o>", 35, "open:o"},
        FindCase{"<https://x.jp/a b>", 1, "https://x.jp/a b"},
        FindCase{"<ftp://x>", 0, "ftp://x"},
        FindCase{"<ms-help://h>", 0, "ms-help://h"},
        FindCase{"<NODE:x>", 1, std::nullopt}));

// A bare link also covers the position just behind it: the first one has 17 bytes, so 17 still
// finds it and 18 does not. The address after mailto: stops at "@", which is not among the default
// URL characters.
INSTANTIATE_TEST_SUITE_P(
    Bare, FindLink,
    ::testing::Values(
        FindCase{"http://a.jp/b?c=1 next", 0, "http://a.jp/b?c=1"},
        FindCase{"http://a.jp/b?c=1 next", 17, "http://a.jp/b?c=1"},
        FindCase{"http://a.jp/b?c=1 next", 18, std::nullopt},
        FindCase{"go https://x.jp", 0, std::nullopt},
        FindCase{"go https://x.jp", 3, "https://x.jp"},
        FindCase{"ftp://f/g", 4, "ftp://f/g"},
        FindCase{"ms-help://x", 2, "ms-help://x"},
        FindCase{"mailto:user@example.jp", 3, "mailto:user"},
        FindCase{"HTTP://x", 0, std::nullopt},
        FindCase{"", 0, std::nullopt},
        FindCase{"http://a", -1, std::nullopt},
        FindCase{"http://a", 100, std::nullopt},
        // A trail byte that reads "h" starts no link.
        FindCase{"栄ttp://a"_sj, 1, std::nullopt},
        FindCase{"栄http://a"_sj, 2, "http://a"}));

// The marker belongs to the covered range, and the link text runs to a tab or the end of the line.
// With the setting off, the text starts with the marker itself and goes on only over URL
// characters, so a blank or a double-byte character ends it.
INSTANTIATE_TEST_SUITE_P(
    LineLink, FindLink,
    ::testing::Values(
        FindCase{">>> タイトル"_sj, 0, "タイトル"_sj},
        FindCase{"x >>> タイトル\ty"_sj, 3, "タイトル"_sj},
        FindCase{"x >>> タイトル\ty"_sj, 15, std::nullopt},
        FindCase{">>> ", 2, ""},
        FindCase{">>> ", 10, std::nullopt},
        FindCase{">>> abc def", 0, ">>> abc", false},
        FindCase{">>> タイトル"_sj, 0, ">>> "_sj, false},
        FindCase{">>> abc", 6, ">>> abc", false}));

TEST_F(LinkFinderTest, BareLinksRunOverUrlCharsAsTheSettingLeavesThem)
{
    SetUrlCharsEx(std::string(kDefaultUrlCharsEx) + "@");
    EXPECT_EQ(LinkAt("mailto:user@example.jp x", 0), "mailto:user@example.jp");
    // With no extra characters "/" ends the run, and only the matched prefix is left.
    SetUrlCharsEx("");
    EXPECT_EQ(LinkAt("http://a.jp", 0), "http:");
}

// The finder and the tokenizer's recogniser differ; both behaviours stand.
TEST_F(LinkFinderTest, DiffersFromTheTokenizerWhereItShould)
{
    EXPECT_EQ(LinkAt("<https://x.jp/>", 0), "https://x.jp/");  // the tokenizer sees "<" and a bare link
    EXPECT_EQ(LinkAt("<ftp://x>", 0), "ftp://x");
    EXPECT_EQ(LinkAt("mailto:a", 0), "mailto:a");             // no link for the tokenizer
    NodeLinkGt3Enabled = false;
    EXPECT_EQ(LinkAt(">>> node", 0), ">>> node");             // plain text for the tokenizer
}

TEST_F(LinkFinderTest, FirstCoveringPrefixWins)
{
    // "<http:" is tried before the bare "http:" it contains.
    EXPECT_EQ(LinkAt("<http://a b>", 3), "http://a b");
    // A link that ends before the position gives way to the next one that covers it.
    EXPECT_EQ(LinkAt("http://a <node:b>", 10), "node:b");
}

} // namespace
} // namespace orrelin
