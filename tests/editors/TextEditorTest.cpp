// The rich-text and the plain-text editor answer the text interface alike: one table of cases
// runs against both, so that what find and replace, link following and macros see of the two
// cannot drift apart.
#include "editors/EditEx.h"
#include "editors/RichEditEx.h"
#include "platform/win/Codepage932.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

namespace {

using namespace orrelin;
using namespace win::literals;

// Each test body here is written once against the shared text interface and runs for both editors,
// which are described by two structs of static functions: the widget type, how to prepare it,
// switch wrapping, hear of changes, undo and redo. The fixture builds the widget inside a shown
// page and hands the tests its text interface. The tests load code page 932 text, drive the
// interface with byte positions and compare the answers with tables or with lines that small
// helpers work out independently. Where the editors differ, a flag or a function of the struct
// absorbs it, so the test bodies never name a concrete widget.
struct RichEditor {
    using Widget = T_RichEditEx;
    // Without tab stops the rich editor's tabs are 8 characters wide.
    static void Prepare(Widget&) {}
    static void SetWrap(Widget& widget, bool on) { widget.SetWordWrap(on); }
    // The editor's change notice and its undo and redo, as the node tab meets them. A batch's
    // changes are told once, when it ends.
    static constexpr bool kOneNoticePerBatch = true;
    static void OnChange(Widget& widget, std::function<void()> handler) { widget.OnChange = std::move(handler); }
    static void Undo(Widget& widget) { widget.Undo(); }
    static void Redo(Widget& widget) { widget.Redo(); }
};

struct PlainEditor {
    using Widget = T_EditEx;
    // The column and row tests share one set of expected numbers, so the plain editor's tab width
    // is set to the 8 characters the rich editor has by default.
    static void Prepare(Widget& widget)
    {
        widget.ChangeProp([](ted::TEditorProp& p) { p.Caret.TabSpaceCount = 8; });
    }
    static void SetWrap(Widget& widget, bool on)
    {
        widget.ChangeProp([on](ted::TEditorProp& p) {
            p.WordWrap = on;
            // Written whether wrapping goes on or off; WordWrap alone tells the two calls apart.
            p.WrapOption.WrapByte = 20;
        });
    }
    // Each change is told as it happens.
    static constexpr bool kOneNoticePerBatch = false;
    static void OnChange(Widget& widget, std::function<void()> handler) { widget.OnChange = std::move(handler); }
    static void Undo(Widget& widget) { widget.Undo(); }
    static void Redo(Widget& widget) { widget.Redo(); }
};

class EditorNames {
public:
    // GoogleTest calls this for each type in the list and puts the result into the test's name.
    // Everything but RichEditor is called Plain, so a third struct would need a branch of its own.
    template <typename T>
    static std::string GetName(int)
    {
        return std::is_same_v<T, RichEditor> ? "Rich" : "Plain";
    }
};

// Offsets where a character of code page 932 text begins, the end included.
std::vector<TextPos> CharacterStarts(const std::string& text)
{
    std::vector<TextPos> starts;
    // A lead byte takes its trail byte along, so the loop never stops inside a two-byte character.
    // A lead byte that ends the text has no partner and counts as one byte, which keeps the step
    // from running past the end.
    for (size_t i = 0; i < text.size(); i += (win::IsDBCSLeadByte(text[i]) && i + 1 < text.size()) ? 2 : 1)
        starts.push_back(static_cast<TextPos>(i));
    // The end is a valid caret position too; empty text therefore gives the single offset 0.
    starts.push_back(static_cast<TextPos>(text.size()));
    return starts;
}

// The lines of a text with CR LF breaks, and where each starts.
struct SplitText {
    std::vector<std::string> lines;
    // Runs parallel to lines: starts[i] is the byte offset of lines[i] in the whole text.
    std::vector<TextPos> starts;
};

// Only CR LF pairs separate lines here, so callers pass text whose lone breaks are already
// converted.
SplitText Split(const std::string& text)
{
    SplitText split;
    size_t begin = 0;
    for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", begin)) {
        split.lines.push_back(text.substr(begin, at - begin));
        split.starts.push_back(static_cast<TextPos>(begin));
        begin = at + 2;
    }
    // What follows the last break is a line even when it is empty: "a\r\n" gives the lines "a" and
    // "" with starts 0 and 3, and empty text gives one empty line.
    split.lines.push_back(text.substr(begin));
    split.starts.push_back(static_cast<TextPos>(begin));
    return split;
}

// The line of a position: a position on either byte of a line break belongs to the line the
// break ends.
int ExpectedLine(const SplitText& split, TextPos position)
{
    int line = 0;
    while (line + 1 < static_cast<int>(split.starts.size()) && split.starts[line + 1] <= position)
        ++line;
    return line;
}

// GoogleTest makes a fresh fixture for every test, so no text, selection or undo history passes
// from one test to the next. Cases looped over inside one test do share the editor.
template <typename T>
class TextEditorTest : public testing::Test {
protected:
    void SetUp() override
    {
        page.resize(400, 300);
        auto* layout = new QVBoxLayout(&page);
        // The page is the parent and deletes the widget; the fixture only keeps the pointer.
        widget = new typename T::Widget(&page);
        layout->addWidget(widget);
        T::Prepare(*widget);
        page.show();
        // Rows, wrapping and scrolling depend on a laid-out window, so the tests wait until the
        // page is really on screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
        editor = &widget->TextInterface();
        ASSERT_EQ(&editor->Control(), widget);
    }

    void Load(const std::string& text)
    {
        // Replaces the whole text, then lets pending events run so that layout work queued by the
        // change is done before a test asks about rows.
        editor->SetText(text);
        QApplication::processEvents();
    }

    QWidget page;
    typename T::Widget* widget = nullptr;
    T_TextEditor* editor = nullptr;  // the widget's own
};

using Editors = testing::Types<RichEditor, PlainEditor>;
// Every TYPED_TEST below is instantiated once for each struct in Editors, with TypeParam standing
// for that struct. The fixture is a dependent base class there, which is why its members are
// reached through this.
TYPED_TEST_SUITE(TextEditorTest, Editors, EditorNames);

TYPED_TEST(TextEditorTest, LinesAndPositionsFollowTheText)
{
    struct Case {
        const char* name;
        std::string text;
        std::string expected;  // as the editor holds it
    };
    // Mixes two-byte characters with one-byte half-width katakana. The second byte of both 表 and ソ
    // equals a backslash in code page 932, so code that looks at single bytes would mistake them
    // for one.
    const std::string japanese = "日本語のテキスト\r\nｶﾅと全角　空白、表ソ\\"_sj;
    const Case cases[] = {
        {"empty", "", ""},
        {"ascii", "abc", "abc"},
        {"japanese", japanese, japanese},
        {"trailing break", "a\r\n", "a\r\n"},
        {"only breaks", "\r\n\r\n", "\r\n\r\n"},
        {"lone breaks", "a\nb\rc\r\n\nd", "a\r\nb\r\nc\r\n\r\nd"},
        {"tabs", "\tx\ty\r\n\t", "\tx\ty\r\n\t"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Leaves a selection in the previous case's text, so the zero caret and selection checked
        // below show that SetText resets them.
        this->editor->SetSelection(1, 1);
        this->Load(c.text);
        T_TextEditor& e = *this->editor;
        EXPECT_EQ(e.Text(), c.expected);
        EXPECT_EQ(e.TextLength(), static_cast<TextPos>(c.expected.size()));
        EXPECT_EQ(e.CaretPos(), 0);
        EXPECT_EQ(e.SelLength(), 0);
        EXPECT_FALSE(e.Modified());

        const SplitText split = Split(c.expected);
        ASSERT_EQ(e.LineCount(), static_cast<int>(split.lines.size()));
        for (int line = 0; line < e.LineCount(); ++line) {
            EXPECT_EQ(e.LineStart(line), split.starts[line]) << line;
            EXPECT_EQ(e.LineText(line), split.lines[line]) << line;
        }
        // A line outside the text has the start -1 and, past the end, an empty text; neither is an
        // error.
        EXPECT_EQ(e.LineStart(-1), -1);
        EXPECT_EQ(e.LineStart(e.LineCount()), -1);
        EXPECT_EQ(e.LineText(e.LineCount()), "");
        // Every byte position, inside characters and line breaks too, and past the end.
        for (TextPos p = 0; p <= e.TextLength() + 2; ++p)
            EXPECT_EQ(e.LineOfPos(p), ExpectedLine(split, std::min(p, e.TextLength()))) << p;
        // Negative positions are taken as the start of the text, as positions past the end are
        // taken as its end.
        EXPECT_EQ(e.LineOfPos(-5), 0);
    }
}

// The end of a selection is start plus length before any clamping: -4 with length 6 ends at 2 and
// selects the first character. An end that falls inside a character or a line break moves back to
// its beginning, so 1 with length 2 covers bytes 1 to 3 and becomes 0 to 2.
TYPED_TEST(TextEditorTest, SelectionsAndReplacementsCountBytes)
{
    struct Case {
        const char* name;
        std::string text;
        TextPos start;
        TextPos length;
        TextPos selStart;  // the selection as the editor takes it
        std::string selText;
        std::string replacement;
        std::string result;
    };
    const std::string text = "日本語\r\nabc\r\n漢字"_sj;  // 6 + 2 + 3 + 2 + 4 = 17 bytes
    const Case cases[] = {
        {"across lines", text, 2, 9, 2, "本語\r\nabc"_sj, "X\r\nＹ"_sj, "日X\r\nＹ\r\n漢字"_sj},
        {"line break alone", text, 6, 2, 6, "\r\n", "", "日本語abc\r\n漢字"_sj},
        {"at the end", text, 17, 0, 17, "", "\r\nend", text + "\r\nend"},
        {"length past the end", text, 13, 1000, 13, "漢字"_sj, "z", "日本語\r\nabc\r\nz"_sj},
        {"start past the end", text, 1000, 3, 17, "", "!", text + "!"},
        {"negative start and length", text, -4, -2, 0, "", "<", "<" + text},
        {"negative start, length into the text", text, -4, 6, 0, "日"_sj, "", "本語\r\nabc\r\n漢字"_sj},
        {"everything", text, 0, 17, 0, text, "", ""},
        {"lone breaks become CR LF", "ab", 1, 0, 1, "", "\n\r", "a\r\n\r\nb"},
        {"empty text", "", 0, 5, 0, "", "新"_sj, "新"_sj},
        {"ends inside characters", text, 1, 2, 0, "日"_sj, "x", "x本語\r\nabc\r\n漢字"_sj},
        {"starts inside a line break", text, 7, 3, 6, "\r\nab"_sj, "", "日本語c\r\n漢字"_sj},
        {"ends inside a line break", text, 4, 3, 4, "語"_sj, "", "日本\r\nabc\r\n漢字"_sj},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        this->Load(c.text);
        T_TextEditor& e = *this->editor;
        e.SetSelection(c.start, c.length);
        EXPECT_EQ(e.SelStart(), c.selStart);
        EXPECT_EQ(e.SelLength(), static_cast<TextPos>(c.selText.size()));
        EXPECT_EQ(e.SelText(), c.selText);
        EXPECT_EQ(e.CaretPos(), c.selStart + static_cast<TextPos>(c.selText.size()));

        e.ReplaceSel(c.replacement);
        EXPECT_EQ(e.Text(), c.result);
        // The inserted length is measured from the result, since lone breaks grow on the way in:
        // "\n\r" put into "ab" gives 6 bytes, 6 - (2 - 0) = 4, and the caret belongs at 1 + 4 = 5.
        const auto inserted = static_cast<TextPos>(e.Text().size() - (c.text.size() - c.selText.size()));
        EXPECT_EQ(e.CaretPos(), c.selStart + inserted);
        EXPECT_EQ(e.SelStart(), c.selStart + inserted);
        EXPECT_EQ(e.SelLength(), 0);
        EXPECT_TRUE(e.Modified());
        EXPECT_EQ(e.LineCount(), static_cast<int>(Split(c.result).lines.size()));
    }
}

// Columns count from 0 in character cells: a two-byte character takes two, and a tab runs to the
// next multiple of 8. In the second line あ and a fill cells 0 to 2, so the tab at byte 8 is in
// column 3 and the z after it in column 8.
TYPED_TEST(TextEditorTest, CaretLineAndColumnCountCellsAndTabStops)
{
    this->Load("a\tb\r\nあa\tz\r\n\t\tx"_sj);
    struct Case {
        TextPos position;
        int line;
        int column;
    };
    const Case cases[] = {
        {0, 0, 0}, {1, 0, 1}, {2, 0, 8},  {3, 0, 9},  {5, 1, 0},   {7, 1, 2},   {8, 1, 3},
        {9, 1, 8}, {10, 1, 9}, {12, 2, 0}, {13, 2, 8}, {14, 2, 16}, {15, 2, 17},
    };
    T_TextEditor& e = *this->editor;
    for (const Case& c : cases) {
        e.SetSelection(c.position, 0);
        EXPECT_EQ(e.CaretLine(), c.line) << c.position;
        EXPECT_EQ(e.CaretColumn(), c.column) << c.position;
    }
    e.SetSelection(12, 2);  // the caret is the end that moved
    EXPECT_EQ(e.CaretColumn(), 16);
}

TYPED_TEST(TextEditorTest, RowsAreLinesWithoutWrapping)
{
    TypeParam::SetWrap(*this->widget, false);
    // The 300 x are wider than the 400 pixel page, so a wrap left on would split that line and
    // break the equal counts.
    this->Load("日本語のテキスト\r\n\r\nabc def\tghi\r\n"_sj + std::string(300, 'x'));
    T_TextEditor& e = *this->editor;
    ASSERT_EQ(e.RowCount(), e.LineCount());
    for (int row = 0; row < e.RowCount(); ++row) {
        EXPECT_EQ(e.RowStart(row), e.LineStart(row));
        EXPECT_EQ(e.RowText(row), e.LineText(row));
    }
    // Only character starts are compared here, unlike the line test, which asks about every byte.
    for (TextPos p : CharacterStarts(e.Text()))
        EXPECT_EQ(e.RowOfPos(p), e.LineOfPos(p)) << p;
    EXPECT_EQ(e.RowStart(e.RowCount()), -1);
    EXPECT_EQ(e.RowText(-1), "");
}

// Wherever each editor wraps, its rows cut every line into pieces that follow one another.
TYPED_TEST(TextEditorTest, WrappedRowsCoverTheirLines)
{
    TypeParam::SetWrap(*this->widget, true);
    std::string longJapanese;
    for (int i = 0; i < 12; ++i)
        longJapanese += "折り返しの試験"_sj;
    std::string words;
    for (int i = 0; i < 30; ++i)
        words += "word" + std::to_string(i) + ' ';
    this->Load(words + "\r\n" + longJapanese + "\r\n\r\nshort\r\n" + std::string(200, 'x'));
    QApplication::processEvents();
    T_TextEditor& e = *this->editor;
    // The text has 5 lines, so at least 9 rows are required. Without this check the test could
    // pass with hardly any wrapping.
    ASSERT_GT(e.RowCount(), e.LineCount() + 3);

    // Runs on across all lines, so a row that is skipped, repeated or left over shows up in a
    // later line or in the final count.
    int row = 0;
    for (int line = 0; line < e.LineCount(); ++line) {
        SCOPED_TRACE(line);
        const TextPos start = e.LineStart(line);
        const std::string text = e.LineText(line);
        ASSERT_EQ(e.RowOfPos(start), row);
        std::string joined;
        // The bound is where the next line would start, the 2 being the CR LF. An empty line still
        // takes one row, because its row start lies below the bound.
        while (row < e.RowCount() && e.RowStart(row) < start + static_cast<TextPos>(text.size()) + 2) {
            ASSERT_EQ(e.RowStart(row), start + static_cast<TextPos>(joined.size())) << row;
            joined += e.RowText(row);
            ++row;
            if (joined.size() == text.size())
                break;
        }
        EXPECT_EQ(joined, text);
        // Every character lies in the row that holds its bytes; the end of a line in its last row.
        for (TextPos offset : CharacterStarts(text)) {
            // The end offset of a line is not inside any row's bytes, so it is checked apart: it
            // must fall in the last row just walked, row - 1.
            const int r = e.RowOfPos(start + offset);
            const TextPos rowStart = e.RowStart(r);
            EXPECT_LE(rowStart, start + offset) << offset;
            if (offset < static_cast<TextPos>(text.size()))
                EXPECT_LT(start + offset, rowStart + static_cast<TextPos>(e.RowText(r).size())) << offset;
            else
                EXPECT_EQ(r, row - 1);
        }
    }
    EXPECT_EQ(row, e.RowCount());
    EXPECT_EQ(e.RowOfPos(e.TextLength() + 10), e.RowCount() - 1);
}

TYPED_TEST(TextEditorTest, ScrollingBringsTheCaretIntoView)
{
    std::string text;
    for (int i = 0; i < 200; ++i)
        text += "line " + std::to_string(i) + "\r\n";
    this->Load(text);
    T_TextEditor& e = *this->editor;
    // At most this many rows fit the 300 pixels of the window.
    constexpr int kMostVisible = 30;

    e.SetTopRow(50);
    QApplication::processEvents();
    EXPECT_EQ(e.TopRow(), 50);

    e.SetSelection(e.LineStart(52), 0);
    e.ScrollCaret(T_ScrollMode::IntoView);  // already in view: stays
    EXPECT_EQ(e.TopRow(), 50);

    // The exact top row depends on font and editor, so only a range is asked for: the caret's row
    // must be on screen, which puts the top between 121 and 150.
    e.SetSelection(e.LineStart(150), 0);
    e.ScrollCaret(T_ScrollMode::IntoView);
    QApplication::processEvents();
    EXPECT_LE(e.TopRow(), 150);
    EXPECT_GT(e.TopRow(), 150 - kMostVisible);

    // Scrolls away first, so that centring has to move the view. The top must then lie between 133
    // and 146: clearly above the caret's row, and about half a window away at most.
    e.SetTopRow(0);
    e.ScrollCaret(T_ScrollMode::Centre);
    QApplication::processEvents();
    EXPECT_LT(e.TopRow(), 150 - 3);
    EXPECT_GT(e.TopRow(), 150 - kMostVisible / 2 - 3);

    e.SetSelection(e.TextLength(), 0);
    e.ScrollCaret(T_ScrollMode::IntoView);
    QApplication::processEvents();
    EXPECT_EQ(e.CaretLine(), 200);
    EXPECT_LE(e.TopRow(), 200);
    EXPECT_GT(e.TopRow(), 200 - kMostVisible);
}

TYPED_TEST(TextEditorTest, ReadOnlyHoldsBackTheUserNotTheProgram)
{
    this->Load("abc");
    T_TextEditor& e = *this->editor;
    e.SetReadOnly(true);
    EXPECT_TRUE(e.ReadOnly());
    e.SetSelection(3, 0);
    QTest::keyClicks(&e.Control(), "xy");
    // Selects a character so that the cut would have something to remove.
    e.SetSelection(0, 1);
    e.CutToClipboard();
    e.PasteFromClipboard();
    EXPECT_EQ(e.Text(), "abc");
    EXPECT_FALSE(e.Modified());

    // From here the program makes the changes: ReplaceSel and SetText work while the editor is
    // read-only, and neither switches that state off.
    e.SetSelection(1, 1);
    e.ReplaceSel("日"_sj);
    EXPECT_EQ(e.Text(), "a日c"_sj);
    EXPECT_TRUE(e.ReadOnly());
    EXPECT_TRUE(e.Modified());
    e.SetModified(false);
    EXPECT_FALSE(e.Modified());
    e.SetText("x語y"_sj);
    EXPECT_EQ(e.Text(), "x語y"_sj);
    EXPECT_TRUE(e.ReadOnly());

    e.SetReadOnly(false);
    EXPECT_FALSE(e.ReadOnly());
    // Byte 3 lies between 語 and y: one byte for x and two for 語.
    e.SetSelection(3, 0);
    QTest::keyClicks(&e.Control(), "z");
    EXPECT_EQ(e.Text(), "x語zy"_sj);
    EXPECT_TRUE(e.Modified());
}

TYPED_TEST(TextEditorTest, ClipboardCarriesJapaneseText)
{
    this->Load("日本語abc"_sj);
    T_TextEditor& e = *this->editor;
    // Six bytes are three characters; the clipboard has to hold them as Unicode, not as code page
    // bytes.
    e.SetSelection(0, 6);
    e.CopyToClipboard();
    EXPECT_EQ(QApplication::clipboard()->text(), QString::fromUtf8("日本語"));
    e.SetSelection(e.TextLength(), 0);
    e.PasteFromClipboard();
    EXPECT_EQ(e.Text(), "日本語abc日本語"_sj);
    e.SetSelection(2, 4);
    e.CutToClipboard();
    EXPECT_EQ(e.Text(), "日abc日本語"_sj);
    EXPECT_EQ(QApplication::clipboard()->text(), QString::fromUtf8("本語"));
}

// The word is taken from the character after the caret. Position 6 in 日本語です is the border between
// kanji and kana and gives です; at the end of a line or of the text nothing follows, so the word is
// empty.
TYPED_TEST(TextEditorTest, CaretWordIsTheRunOfOneKindOfCharacter)
{
    struct Case {
        std::string text;
        TextPos position;
        std::string word;
    };
    const Case cases[] = {
        {"abc def", 1, "abc"},
        {"abc def", 5, "def"},
        {"日本語です"_sj, 2, "日本語"_sj},
        {"日本語です"_sj, 6, "です"_sj},
        {"x\r\ny", 1, ""},  // the end of a line
        {"xy", 2, ""},      // the end of the text
    };
    for (const Case& c : cases) {
        this->Load(c.text);
        this->editor->SetSelection(c.position, 0);
        EXPECT_EQ(this->editor->CaretWord(), c.word) << c.position;
    }
}

TYPED_TEST(TextEditorTest, UpdatesNestAndKeepEveryChange)
{
    this->Load("ab");
    T_TextEditor& e = *this->editor;
    e.BeginUpdate();
    e.BeginUpdate();
    e.SetSelection(1, 0);
    e.ReplaceSel("1");
    e.EndUpdate();
    // The inner EndUpdate has closed only its own level, so this change still belongs to the outer
    // update. Each replacement leaves the caret behind it, which is why the digits line up as 123.
    e.ReplaceSel("2");
    e.EndUpdate();
    e.EndUpdate();  // one too many: nothing happens
    e.ReplaceSel("3");
    EXPECT_EQ(e.Text(), "a123b");
    EXPECT_EQ(e.CaretPos(), 4);
}

// A batch (find and replace's Replace All, a macro) tells the owner that the text changed, and
// one undo takes all of it back, nothing before it; one redo puts it back whole.
TYPED_TEST(TextEditorTest, ABatchNotifiesAndUndoesAsOne)
{
    this->Load("one two one three one");
    T_TextEditor& e = *this->editor;
    e.SetSelection(e.TextLength(), 0);
    e.ReplaceSel("s");  // before the batch, joining the word the batch goes on
    int notices = 0;
    // Set after the first replacement, so the "s" is not counted.
    TypeParam::OnChange(*this->widget, [&notices] { ++notices; });

    e.BeginUpdate();
    e.SetSelection(e.TextLength(), 0);
    e.ReplaceSel("x");
    // Going from the end keeps the remaining offsets valid: each "one" of 3 bytes becomes 2 bytes,
    // so starting at 0 would move the next one from 8 to 7.
    for (const TextPos at : {18, 8, 0}) {  // every "one", from the end
        e.BeginUpdate();
        e.SetSelection(at, 3);
        e.ReplaceSel("一"_sj);
        e.EndUpdate();
    }
    // Taken before the outermost EndUpdate, to show that the inner pairs closed in the loop do not
    // send the notice early.
    const int noticesInBatch = notices;
    e.EndUpdate();
    const std::string replaced = "一 two 一 three 一sx"_sj;
    ASSERT_EQ(e.Text(), replaced);
    if (TypeParam::kOneNoticePerBatch) {
        EXPECT_EQ(noticesInBatch, 0);
        EXPECT_EQ(notices, 1);
    } else {
        EXPECT_GE(notices, 1);
    }

    // One undo has to take back the "x" and all three replacements but keep the "s" typed just
    // before the batch, even though the two insertions touch.
    TypeParam::Undo(*this->widget);
    EXPECT_EQ(e.Text(), "one two one three ones");
    TypeParam::Redo(*this->widget);
    EXPECT_EQ(e.Text(), replaced);
    // The first undo takes back the batch again, the second the "s"; two redos then have to
    // restore both steps in order.
    TypeParam::Undo(*this->widget);
    TypeParam::Undo(*this->widget);
    EXPECT_EQ(e.Text(), "one two one three one");
    TypeParam::Redo(*this->widget);
    TypeParam::Redo(*this->widget);
    EXPECT_EQ(e.Text(), replaced);
}

// Selection moves inside nested updates are not text changes, so ending the batch must send no
// notice at all, whichever way the editor reports its changes.
TYPED_TEST(TextEditorTest, ABatchThatChangesNothingTellsNothing)
{
    this->Load("one two");
    T_TextEditor& e = *this->editor;
    int notices = 0;
    TypeParam::OnChange(*this->widget, [&notices] { ++notices; });
    e.BeginUpdate();
    e.BeginUpdate();
    e.SetSelection(4, 3);
    e.EndUpdate();
    e.SetSelection(0, 0);
    e.EndUpdate();
    EXPECT_EQ(notices, 0);
    EXPECT_EQ(e.Text(), "one two");
}

} // namespace
