// Rows, lengths and column conversions of the editor's layout, with fixed advances: ASCII and
// half-width katakana 10 pixels, every other character 20.
#include "platform/teditor/EditorProp.h"
#include "platform/teditor/TextLayout.h"
#include "platform/win/Codepage932.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using ted::TTextLayout;

class CellMetrics final : public ted::TCharMetrics {
public:
    double Advance(char32_t c) override { return ted::SjisLength(c) * 10.0; }
};

// Lines held as UTF-8, split at CR LF.
class Lines final : public ted::TLineSource {
public:
    explicit Lines(std::vector<std::string> lines, std::vector<std::string> styles = {})
        : lines_(std::move(lines)), styles_(std::move(styles))
    {
    }
    std::string_view LineUtf8(int line) const override { return lines_[line]; }
    std::string_view LineStyles(int line) const override
    {
        return line < static_cast<int>(styles_.size()) ? std::string_view(styles_[line]) : std::string_view();
    }
    int EolLength(int line) const override { return line + 1 < static_cast<int>(lines_.size()) ? 2 : 0; }
    std::vector<std::string>& Items() { return lines_; }
    int Count() const { return static_cast<int>(lines_.size()); }

private:
    std::vector<std::string> lines_;
    std::vector<std::string> styles_;
};

std::string U8(const char* s) { return s; }

struct WrapCase {
    const char* name;
    std::string text;  // one line, UTF-8
    int wrapCells;     // wrap width in cells (10 px each) plus half a cell
    std::vector<std::string> rows;
    std::string styles = {};  // one style per UTF-8 byte; empty: all one style
};

class LayoutWrap : public testing::TestWithParam<WrapCase> {};

TEST_P(LayoutWrap, RowsFollowTheEnginesRule)
{
    const WrapCase& c = GetParam();
    CellMetrics metrics;
    TTextLayout layout;
    layout.SetMetrics(&metrics);
    layout.SetGeometry({c.wrapCells * 10.0 + 5, 80});
    const ted::TEditorWrapOption defaults;
    layout.SetBreakRule(ted::TLineBreakRule(defaults.FollowStr, defaults.LeadStr));
    Lines lines({c.text}, {c.styles});
    layout.Rebuild(lines, 1);
    std::vector<std::string> rows;
    for (int r = 0; r < layout.RowCount(); ++r) {
        const auto start = layout.RowStartInLine(r);
        rows.push_back(c.text.substr(start.utf8, layout.RowUtf8Length(r)));
        EXPECT_EQ(layout.RowAttribute(r), r + 1 < layout.RowCount() ? 1 : 0);
    }
    EXPECT_EQ(rows, c.rows);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LayoutWrap,
    testing::Values(
        WrapCase{"AsciiAtColumn", "abcdefghijklmnop", 5, {"abcde", "fghij", "klmno", "p"}},
        WrapCase{"JapaneseTwoCellsEach", U8("あいうえおかきくけこさ"), 10,
                 {U8("あいうえお"), U8("かきくけこ"), U8("さ")}},
        WrapCase{"FullWidthDoesNotStraddle", U8("abcあいう"), 6, {U8("abcあ"), U8("いう")}},
        WrapCase{"BreaksAfterLastBlank", "aaa bbb ccc", 9, {"aaa bbb ", "ccc"}},
        WrapCase{"BlankAtRowEndStays", "abcd efgh", 4, {"abcd", " ", "efgh"}},
        // Japanese text breaks between characters; after the blank the break must lie on a
        // character that fits, a full row needs none.
        WrapCase{"JapaneseBreaksBetweenCharacters", U8("x あいうえおかきく"), 8, {U8("x あい"), U8("うえおか"), U8("きく")}},
        WrapCase{"NoRowStartsWithClosingPunctuation", U8("あいうえ。おかき"), 8, {U8("あいう"), U8("え。おか"), U8("き")}},
        WrapCase{"TabIsABlank", "a\tbcdefghij", 10, {"a\t", "bcdefghij"}},
        // A tab ends at its stop (80 px here): the character after it ends at 90.
        WrapCase{"TabCarriesALineOverTheWidth", "ab\tc", 8, {"ab\t", "c"}},
        WrapCase{"TabKeepsALineWithinTheWidth", "ab\tc", 9, {"ab\tc"}},
        WrapCase{"HalfWidthKanaOneCell", U8("ｱｲｳｴｵｶ"), 5, {U8("ｱｲｳｴｵ"), U8("ｶ")}},
        // The engine keeps one character per row and, when the last one overflows alone, opens an
        // empty row after it.
        WrapCase{"OneCharacterAtLeast", U8("あい"), 1, {U8("あ"), U8("い"), ""}},
        WrapCase{"FitsExactly", "abcde", 5, {"abcde"}},
        // Where the style changes a row may break, as after a blank.
        WrapCase{"StyleChangeIsABreak", "aaaabbbbcc", 6, {"aaaa", "bbbbcc"}, "0000111122"},
        WrapCase{"StyleChangeInJapanese", U8("あいうえお"), 7, {U8("あい"), U8("うえお")},
                 std::string(6, 'a') + std::string(9, 'b')},
        WrapCase{"SameStyleBreaksAtTheColumn", "aaaabbbbcc", 6, {"aaaabb", "bbcc"}, "0000000000"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Layout, PositionsCountCrLfTwiceAndSnapInsideCharacters)
{
    CellMetrics metrics;
    TTextLayout layout;
    layout.SetMetrics(&metrics);
    Lines lines({U8("aあb"), U8("ｱい"), ""});
    layout.Rebuild(lines, 3);
    EXPECT_EQ(layout.LineSjisLength(0), 4);
    EXPECT_EQ(layout.LineSjisStart(1), 6);
    EXPECT_EQ(layout.LineSjisStart(2), 11);
    EXPECT_EQ(layout.TotalSjisLength(), 11);
    EXPECT_EQ(layout.LineOfSjis(5), 0);   // between CR and LF
    EXPECT_EQ(layout.LineOfSjis(6), 1);
    EXPECT_EQ(layout.LineOfSjis(99), 2);
    // "aあb": UTF-8 columns 0,1,4,5 <-> code page 932 columns 0,1,3,4
    const int utf8[] = {0, 1, 2, 3, 4, 5};
    const int sjis[] = {0, 1, 1, 1, 3, 4};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(layout.Utf8ToSjisColumn(lines, 0, utf8[i]), sjis[i]) << i;
    EXPECT_EQ(layout.SjisToUtf8Column(lines, 0, 2), 1);  // the trail byte snaps to the lead
    EXPECT_EQ(layout.SjisToUtf8Column(lines, 0, 3), 4);
    EXPECT_EQ(layout.SjisToUtf8Column(lines, 1, 1), 3);  // after the half-width kana
}

TEST(Layout, RowColumnConversionsUseTheRowStarts)
{
    CellMetrics metrics;
    TTextLayout layout;
    layout.SetMetrics(&metrics);
    layout.SetGeometry({45, 80});  // four cells
    Lines lines({U8("あいうえおか")});
    layout.Rebuild(lines, 1);
    ASSERT_EQ(layout.RowCount(), 3);
    EXPECT_EQ(layout.RowOfColumn(0, 0), 0);
    EXPECT_EQ(layout.RowOfColumn(0, 6), 1);  // the end of a wrapped row starts the next
    EXPECT_EQ(layout.RowOfColumn(0, 18), 2);
    EXPECT_EQ(layout.RowStartInLine(1).sjis, 4);
    EXPECT_EQ(layout.Utf8ToSjisColumn(lines, 0, 15), 10);
    EXPECT_EQ(layout.SjisToUtf8Column(lines, 0, 9), 12);
}

// Edits through ReplaceLines must leave the same layout as laying the text out anew.
TEST(Layout, IncrementalEditsMatchARebuild)
{
    CellMetrics metrics;
    std::mt19937 random(7);
    const std::vector<std::string> pieces = {"", "a", "abc def", U8("日本語のテキスト"), U8("ｱｲｳ x"), "\t\tz",
                                             U8("全角　空白")};
    Lines lines({U8("最初の行")});
    TTextLayout layout;
    layout.SetMetrics(&metrics);
    layout.SetGeometry({75, 40});
    layout.Rebuild(lines, 1);
    for (int step = 0; step < 400; ++step) {
        auto& items = lines.Items();
        const int first = static_cast<int>(random() % items.size());
        const int oldCount = static_cast<int>(random() % std::min<size_t>(3, items.size() - first + 1));
        const int newCount = static_cast<int>(random() % 3) + (items.size() == static_cast<size_t>(oldCount) ? 1 : 0);
        items.erase(items.begin() + first, items.begin() + first + oldCount);
        for (int k = 0; k < newCount; ++k)
            items.insert(items.begin() + first, pieces[random() % pieces.size()] + pieces[random() % pieces.size()]);
        layout.ReplaceLines(lines, first, oldCount, newCount);

        TTextLayout fresh;
        fresh.SetMetrics(&metrics);
        fresh.SetGeometry({75, 40});
        fresh.Rebuild(lines, lines.Count());
        // A position after the edit, asked before anything else counts the line starts.
        const int64_t position = static_cast<int64_t>(random() % (fresh.TotalSjisLength() + 3)) - 1;
        ASSERT_EQ(layout.LineOfSjis(position), fresh.LineOfSjis(position));
        ASSERT_EQ(layout.LineCount(), fresh.LineCount());
        ASSERT_EQ(layout.RowCount(), fresh.RowCount());
        ASSERT_EQ(layout.TotalSjisLength(), fresh.TotalSjisLength());
        for (int r = 0; r < fresh.RowCount(); ++r) {
            ASSERT_EQ(layout.RowLine(r), fresh.RowLine(r));
            ASSERT_EQ(layout.RowStartInLine(r).utf8, fresh.RowStartInLine(r).utf8);
            ASSERT_EQ(layout.RowStartInLine(r).sjis, fresh.RowStartInLine(r).sjis);
        }
        for (int l = 0; l < fresh.LineCount(); ++l)
            ASSERT_EQ(layout.LineSjisStart(l), fresh.LineSjisStart(l));
    }
}

// A text taken with Reset is laid out only as far as it is asked about, and answers as a text
// laid out at once would, also when edits reach lines not laid out yet.
TEST(Layout, LayoutOnDemandMatchesARebuild)
{
    CellMetrics metrics;
    std::mt19937 random(11);
    // The last piece holds ill-formed UTF-8: an overlong form, an encoded surrogate, a cut sequence.
    const std::vector<std::string> pieces = {"", "ab cd", U8("日本語のテキストを折り返す"), U8("ｱｲｳ x"), "\tz",
                                             U8("全角　空白と句読点。"), "x\xE0\x80\x80y\xED\xA0\x80\xE3\x81"};
    std::vector<std::string> items;
    for (int i = 0; i < 300; ++i)
        items.push_back(pieces[random() % pieces.size()] + pieces[random() % pieces.size()]);
    Lines lines(items);
    TTextLayout layout;
    layout.SetMetrics(&metrics);
    layout.SetGeometry({75, 40});
    layout.Reset(lines, lines.Count());

    // The first row needs the first line only.
    EXPECT_EQ(layout.RowLine(0), 0);
    EXPECT_FALSE(layout.Complete());
    EXPECT_EQ(layout.TotalSjisLength() > 0, true);  // lengths need no rows
    EXPECT_FALSE(layout.Complete());

    auto fresh = [&] {
        auto eager = std::make_unique<TTextLayout>();
        eager->SetMetrics(&metrics);
        eager->SetGeometry({75, 40});
        eager->Rebuild(lines, lines.Count());
        return eager;
    };
    for (int step = 0; step < 300; ++step) {
        if (step % 50 == 0)
            layout.Reset(lines, lines.Count());
        const auto expected = fresh();
        const int rows = expected->RowCount();
        // A few questions in random order; each lays out only what it needs.
        for (int q = 0; q < 3; ++q) {
            const int row = static_cast<int>(random() % (rows + 2));
            const int line = static_cast<int>(random() % lines.Count());
            ASSERT_EQ(layout.HasRow(row), expected->HasRow(row));
            ASSERT_EQ(layout.RowLine(row), expected->RowLine(row));
            if (row < rows) {
                ASSERT_EQ(layout.RowStartInLine(row).sjis, expected->RowStartInLine(row).sjis);
                ASSERT_EQ(layout.RowAttribute(row), expected->RowAttribute(row));
            }
            const int64_t position = static_cast<int64_t>(random() % (expected->TotalSjisLength() + 3)) - 1;
            ASSERT_EQ(layout.LineOfSjis(position), expected->LineOfSjis(position));
            ASSERT_EQ(layout.TotalSjisLength(), expected->TotalSjisLength());
            ASSERT_EQ(layout.LineFirstRow(line), expected->LineFirstRow(line));
            const int column = static_cast<int>(random() % (layout.LineUtf8Length(line) + 1));
            ASSERT_EQ(layout.Utf8ToSjisColumn(lines, line, column), expected->Utf8ToSjisColumn(lines, line, column));
            ASSERT_EQ(layout.SjisToUtf8Column(lines, line, column), expected->SjisToUtf8Column(lines, line, column));
            ASSERT_EQ(layout.LineSjisStart(line), expected->LineSjisStart(line));
        }
        // An edit anywhere: before, across or after the lines laid out so far.
        auto& text = lines.Items();
        const int first = static_cast<int>(random() % text.size());
        const int oldCount = static_cast<int>(random() % std::min<size_t>(4, text.size() - first + 1));
        const int newCount = static_cast<int>(random() % 4) + (text.size() == static_cast<size_t>(oldCount) ? 1 : 0);
        text.erase(text.begin() + first, text.begin() + first + oldCount);
        for (int k = 0; k < newCount; ++k)
            text.insert(text.begin() + first, pieces[random() % pieces.size()]);
        layout.ReplaceLines(lines, first, oldCount, newCount);
    }
    const auto expected = fresh();
    EXPECT_TRUE(layout.LayOutMore(std::chrono::seconds(10)));
    ASSERT_EQ(layout.RowCount(), expected->RowCount());
    for (int r = 0; r < expected->RowCount(); ++r)
        ASSERT_EQ(layout.RowStartInLine(r).utf8, expected->RowStartInLine(r).utf8);
}

// The layout steps through a line as the engine does: a well-formed character whole, each byte
// of an ill-formed sequence (an overlong form, an encoded surrogate, a value above U+10FFFF, a cut
// sequence) as a character of its own.
TEST(Layout, DecodesWellFormedCharactersWholeAndIllFormedBytesOneByOne)
{
    const struct {
        std::string utf8;
        int length;
        char32_t codePoint;
    } cases[] = {
        {"a", 1, U'a'},
        {"\xC3\xA9", 2, U'\u00E9'},
        {"\xE3\x81\x82", 3, U'\u3042'},
        {"\xF0\x9F\x98\x80", 4, U'\U0001F600'},
        {"\xC0\x80", 1, 0xFFFD},
        {"\xE0\x80\x80", 1, 0xFFFD},
        {"\xED\xA0\x80", 1, 0xFFFD},
        {"\xF0\x80\x80\x80", 1, 0xFFFD},
        {"\xF4\x90\x80\x80", 1, 0xFFFD},
        {"\xE3\x81", 1, 0xFFFD},
        {"\x80", 1, 0xFFFD},
    };
    for (const auto& c : cases) {
        char32_t codePoint = 0;
        EXPECT_EQ(ted::DecodeUtf8(c.utf8, 0, codePoint), c.length) << testing::PrintToString(c.utf8);
        EXPECT_EQ(codePoint, c.codePoint) << testing::PrintToString(c.utf8);
    }
}

// A walk stops where a position given in code page 932 bytes snaps to: before a character or a
// CR LF it would end inside, at the end of the text.
TEST(Layout, WalkOverSjisBytesStopsWherePositionsSnap)
{
    const struct {
        const char* name;
        std::string utf8;
        int64_t sjis;
        ted::TSjisWalk expected;
    } cases[] = {
        {"ascii", "abcdef", 4, {4, 4, 0}},
        {"nothing", "abc", 0, {0, 0, 0}},
        {"past the end", "abc", 9, {3, 3, 0}},
        {"after a double-byte character", U8("aあb"), 3, {4, 3, 0}},
        {"inside a double-byte character", U8("aあb"), 2, {1, 1, 0}},
        {"half-width katakana", U8("ｱｲ"), 1, {3, 1, 0}},
        {"over a CR LF", "a\r\nb", 4, {4, 4, 1}},
        {"between CR and LF", "a\r\nb", 2, {1, 1, 0}},
        {"lone breaks", "a\rb\nc", 5, {5, 5, 2}},
        {"not in the code page", "\xC3\xA9x", 2, {3, 2, 0}},
        {"ill-formed bytes", "\xE3\x81x", 3, {3, 3, 0}},
    };
    for (const auto& c : cases) {
        const ted::TSjisWalk walk = ted::WalkSjis(c.utf8, c.sjis);
        EXPECT_EQ(walk.utf8, c.expected.utf8) << c.name;
        EXPECT_EQ(walk.sjis, c.expected.sjis) << c.name;
        EXPECT_EQ(walk.lineBreaks, c.expected.lineBreaks) << c.name;
    }
}

TEST(Layout, SjisLengthFollowsTheCodePage)
{
    EXPECT_EQ(ted::SjisLength(U'a'), 1);
    EXPECT_EQ(ted::SjisLength(U'\uFF71'), 1);  // half-width katakana
    EXPECT_EQ(ted::SjisLength(U'\u3042'), 2);
    EXPECT_EQ(ted::SjisLength(U'\u00D7'), 2);  // multiplication sign, a double-byte character
    EXPECT_EQ(ted::SjisLength(U'\u00E9'), 1);  // not in the code page: "?"
    EXPECT_EQ(ted::SjisLength(U'\U0001F600'), 1);
}

} // namespace
