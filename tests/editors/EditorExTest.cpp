// The plain-text editor control, offscreen: row marks through edits, scrolling, keys, links.
#include "editors/EditorEx.h"
#include "platform/win/Codepage932.h"
#include "platform/win/Files.h"
#include "support/MouseMove.h"
#include "support/ScriptedPrompter.h"

#include <QApplication>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace orrelin;
using namespace win::literals;

// Rows are named line0, line1 and so on, so a test can tell from a row's text where it came from.
// The last row has no line end: the text for 10 has exactly 10 lines, with no empty one after
// them.
std::string NumberedLines(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            text += "\r\n";
        text += "line" + std::to_string(i);
    }
    return text;
}

// Reduces marks to their line numbers, in list order, so a comparison also checks that the list
// stays sorted and free of duplicates.
std::vector<int> Lines(const T_RowMarkList& marks)
{
    std::vector<int> lines;
    for (const T_RowMark& m : marks)
        lines.push_back(m.Line);
    return lines;
}

// The text of a mark doesn't matter to the shifting, so every mark gets the same one. The lines
// must be given in ascending order, as the editor keeps them.
T_RowMarkList Marks(std::initializer_list<int> lines)
{
    T_RowMarkList marks;
    for (int line : lines)
        marks.push_back({line, "x"});
    return marks;
}

// One edit as ShiftRowMarks sees it: delta is the change in the number of lines, newCount the
// number after it, and ref the line it happened at. addAtRef says whether a mark on ref itself
// moves too. deletedLine and deletedCount give the lines a deleted selection touched, with -1 and
// 0 when there was none.
struct ShiftCase {
    const char* name;
    std::initializer_list<int> before;
    int delta, newCount, ref;
    bool addAtRef;
    int deletedLine, deletedCount;
    std::vector<int> after;
};

TEST(EditorExRowMarks, ShiftFollowsInsertionsAndDeletions)
{
    const ShiftCase cases[] = {
        {"two lines inserted above", {5}, 2, 12, 1, false, -1, 0, {7}},
        {"lines added at the mark, caret not at column 0", {5}, 1, 11, 5, false, -1, 0, {5}},
        {"Enter at column 0 of the mark", {5}, 1, 11, 5, true, -1, 0, {6}},
        {"mark above the change stays", {2, 5}, 3, 13, 4, false, -1, 0, {2, 8}},
        {"selection over lines 3 to 6 deleted", {2, 5, 8}, -3, 7, 3, false, 3, 4, {2, 3, 5}},
        {"two marks end on one line", {3, 5, 6}, -3, 7, 3, false, 3, 4, {3}},
        {"a mark that would go negative takes the line count", {1}, -5, 4, 0, false, -1, 0, {4}},
    };
    for (const ShiftCase& c : cases) {
        T_RowMarkList marks = Marks(c.before);
        ShiftRowMarks(marks, c.delta, c.newCount, c.ref, c.addAtRef, c.deletedLine, c.deletedCount);
        EXPECT_EQ(Lines(marks), c.after) << c.name;
    }
}

// A scheme that makes every "http://..." run a link (21) and every "...@..." run a mail token (22).
class LinkColorizer : public ted::TColorizer {
public:
    // Empty because every row is split by itself: nothing is carried over from one row to the
    // next.
    void UpdateRowAttribute(int, const ted::TRowSource&, ted::TRowAttributeData&) override {}
    void Tokenize(std::string_view text, const ted::TRowAttributeData&,
                  const std::function<void(const ted::TToken&)>& sink) override
    {
        // Cuts the row at single blanks and reports only the two link kinds, so ordinary words
        // produce no token. The address prefix is tried first, so an address that contains an at
        // sign would still be kind 21.
        size_t i = 0;
        while (i < text.size()) {
            size_t end = text.find(' ', i);
            if (end == std::string_view::npos)
                end = text.size();
            const std::string_view word = text.substr(i, end - i);
            int kind = 0;
            if (word.starts_with("http://"))
                kind = 21;
            else if (word.find('@') != std::string_view::npos)
                kind = 22;
            if (kind != 0)
                sink(ted::TToken{static_cast<int>(i), static_cast<int>(word.size()), kind, false, {}});
            // Steps over the blank. After the last word end equals the size, so this goes one past
            // it and ends the loop.
            i = end + 1;
        }
    }
};

class EditorExTest : public testing::Test {
protected:
    void SetUp() override
    {
        editor = std::make_unique<T_EditorEx>();
        editor->resize(600, 300);
        editor->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
    }
    void Load(const std::string& text)
    {
        // Processing events after the change lets work that was posted along with it finish before
        // the test goes on.
        editor->SetText(text);
        QApplication::processEvents();
    }
    // Keys go to the editor itself, while wheel and mouse events go to its viewport, the child
    // widget that shows the text.
    void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::keyClick(editor.get(), static_cast<Qt::Key>(key), mods);
    }
    // One notch is 120 units in Qt. A positive count turns the wheel up, towards the start of the
    // text, and a negative one down.
    void Wheel(int notches)
    {
        const QPoint at(100, 50);
        QWheelEvent event(at, editor->viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(editor->viewport(), &event);
    }

    std::unique_ptr<T_EditorEx> editor;
};

TEST_F(EditorExTest, CreationDefaults)
{
    EXPECT_EQ(editor->WheelCount(), 1);
    EXPECT_EQ(editor->HorzExtent(), 1000);
    EXPECT_TRUE(editor->FillRowEnd());
    EXPECT_TRUE(editor->WriteBom());
    // -1 stands for no deletion in progress, the same value ShiftCase uses.
    EXPECT_EQ(editor->DeletedLine(), -1);
    EXPECT_EQ(editor->VisibleMode(), T_eVisibleMode::eVM_NORMAL);
    EXPECT_EQ(editor->Prop().ScrollBars, ted::TScrollStyle::ssBoth);
}

TEST_F(EditorExTest, SetRowMarkKeepsSortedEntriesWithExpandedText)
{
    Load("a\tb\r\nline1\r\nline2\r\nline3");
    // Has to come before the marks are set: with tabs of 4, the tab after the a fills columns 1 to
    // 3, so the mark's text is an a, three blanks and a b.
    editor->SetTabSpaceCount(4);
    editor->SetRowMark(2, true);
    editor->SetRowMark(0, true);
    editor->SetRowMark(2, true);   // again: still one entry
    editor->SetRowMark(99, true);  // past the text: ignored
    editor->SetRowMark(-1, true);
    // Set in the order 2, 0, 2, but kept in ascending order with one entry for each line. The two
    // line numbers outside the text left nothing behind.
    ASSERT_EQ(Lines(editor->RowMarks()), (std::vector<int>{0, 2}));
    EXPECT_EQ(editor->RowMarks()[0].Text, "a   b");
    EXPECT_TRUE(editor->IsRowMarked(2));
    editor->SetRowMark(2, false);
    EXPECT_FALSE(editor->IsRowMarked(2));
}

TEST_F(EditorExTest, MarksFollowTypedEdits)
{
    Load(NumberedLines(10));
    editor->SetRowMark(5, true);
    // Two lines inserted above the mark, the caret on an earlier line.
    editor->SetSelStart(editor->LineStart(1));
    editor->SetSelText("new\r\nnew\r\n");
    EXPECT_EQ(Lines(editor->RowMarks()), (std::vector<int>{7}));

    // Enter at column 0 of the marked line takes the mark down with the line.
    editor->SetSelStart(editor->LineStart(7));
    Key(Qt::Key_Return);
    EXPECT_EQ(Lines(editor->RowMarks()), (std::vector<int>{8}));
    // The mark is judged by its text as well as by its number: the row that was line5 at the start
    // is still the marked one.
    EXPECT_EQ(editor->LineText(8), "line5");

    // Enter in the middle of the marked line leaves the mark where it is.
    editor->SetSelStart(editor->LineStart(8) + 2);
    Key(Qt::Key_Return);
    EXPECT_EQ(Lines(editor->RowMarks()), (std::vector<int>{8}));
}

TEST_F(EditorExTest, DeletingASelectionMergesItsMarks)
{
    Load(NumberedLines(10));
    for (int line : {3, 5, 8})
        editor->SetRowMark(line, true);
    // From inside line 3 to inside line 6.
    const int64_t from = editor->LineStart(3) + 2;
    editor->SetSelection(from, editor->LineStart(6) + 2 - from);
    Key(Qt::Key_Delete);
    EXPECT_EQ(editor->LineCount(), 7);
    EXPECT_EQ(Lines(editor->RowMarks()), (std::vector<int>{3, 5}));
    // The deletion is no longer remembered, and the line count the editor last saw agrees with the
    // real one. Leftovers in either would make the next edit shift the marks wrongly.
    EXPECT_EQ(editor->DeletedLine(), -1);
    EXPECT_EQ(editor->LineCountSeen(), 7);
}

// Joining two lines keeps a mark with the text it was on, by either key.
TEST_F(EditorExTest, JoiningLinesKeepsMarksWithTheirText)
{
    struct Case {
        const char* name;
        int mark;
        bool backspace;  // at the start of line 6; else Delete at the end of line 5
        int after;
    };
    const Case cases[] = {
        {"Backspace, mark on the joined line", 6, true, 5},
        {"Delete, mark on the joined line", 6, false, 5},
        {"Backspace, mark on the line above", 5, true, 5},
        {"Delete, mark below", 8, false, 7},
    };
    for (const Case& c : cases) {
        Load(NumberedLines(10));
        // The same editor serves all the cases, so marks of the case before must go, or they would
        // turn up in this one's result.
        editor->ClearRowMarks();
        editor->SetRowMark(c.mark, true);
        if (c.backspace) {
            editor->SetSelStart(editor->LineStart(6));
            Key(Qt::Key_Backspace);
        } else {
            // Five characters is the length of line5, so this is the end of the row, just before
            // its line end.
            editor->SetSelStart(editor->LineStart(5) + 5);
            Key(Qt::Key_Delete);
        }
        // Makes sure that the key really joined the rows before the marks are judged.
        ASSERT_EQ(editor->LineText(5), "line5line6") << c.name;
        EXPECT_EQ(Lines(editor->RowMarks()), (std::vector<int>{c.after})) << c.name;
    }
}

TEST_F(EditorExTest, JumpRowMarkMovesBetweenMarks)
{
    Load(NumberedLines(100));
    editor->SetVisibleMode(T_eVisibleMode::eVM_CENTER);
    editor->SetRowMark(10, true);
    editor->SetRowMark(60, true);
    editor->SetSelStart(0);
    // A positive argument searches downwards from the caret's line, a negative one upwards. The
    // caret moves to the mark, so each jump starts where the last one ended.
    ASSERT_TRUE(editor->JumpRowMark(1));
    EXPECT_EQ(editor->LineOfPos(editor->CaretPos()), 10);
    ASSERT_TRUE(editor->JumpRowMark(1));
    EXPECT_EQ(editor->LineOfPos(editor->CaretPos()), 60);
    const int top = editor->TopRow();
    // With the check after it, this says that row 60 lies inside the window, without fixing where.
    EXPECT_LE(top, 60);
    EXPECT_GT(top + editor->VisibleRows(), 60);
    // The search doesn't wrap round. A failed jump returns false, and the jump back to 10 below
    // shows that the caret was still at the last mark.
    EXPECT_FALSE(editor->JumpRowMark(1));
    ASSERT_TRUE(editor->JumpRowMark(-1));
    EXPECT_EQ(editor->LineOfPos(editor->CaretPos()), 10);
    EXPECT_FALSE(editor->JumpRowMark(-1));
}

TEST_F(EditorExTest, LineToRowBounds)
{
    Load("");
    editor->SetText("");
    Load(NumberedLines(5));
    // A line before the text maps to row 0. The line just past the end gives the row count, and
    // one further out gives the row count plus one and no more, so results stay within 0 to rows +
    // 1.
    const int rows = editor->RowCount();
    EXPECT_EQ(editor->LineToRow(-3), 0);
    EXPECT_EQ(editor->LineToRow(2), 2);
    EXPECT_EQ(editor->LineToRow(5), rows);
    EXPECT_EQ(editor->LineToRow(9), rows + 1);
}

TEST_F(EditorExTest, WheelAndPageDownLeaveNoEmptySpace)
{
    Load(NumberedLines(100));
    const int visible = editor->VisibleRows();
    ASSERT_GT(visible, 2);
    // The highest row that may stand at the top. With 20 visible rows it is 81: rows 81 to 99 fill
    // 19 of them and one stays blank under the text.
    const int limit = 100 - visible + 1;
    editor->SetWheelCount(7);
    Wheel(-1);
    EXPECT_EQ(editor->TopRow(), 7);
    // At 7 rows a notch this asks for 210 more rows, far beyond the text, so only the limit can
    // stop it.
    for (int i = 0; i < 30; ++i)
        Wheel(-1);
    EXPECT_EQ(editor->TopRow(), limit);
    Wheel(2);
    // Two notches up from the limit are exactly 14 rows, so the notches spent at the bottom
    // weren't saved up.
    EXPECT_EQ(editor->TopRow(), limit - 14);

    editor->SetTopRow(0);
    editor->SetSelStart(0);
    for (int i = 0; i < 10; ++i)
        Key(Qt::Key_PageDown);
    EXPECT_EQ(editor->TopRow(), limit);  // the last row second from the bottom
}

// Half-page scrolling moves the view and the caret by half a window, column kept, and stops at
// both ends; a whole page moves further.
TEST_F(EditorExTest, PageKeysMoveHalfAWindowWhenAsked)
{
    Load(NumberedLines(100));
    // Half of the rows in the window, rounded down but never less than one. With 20 visible rows
    // it is 10.
    const int half = std::max(1, editor->VisibleRows() / 2);
    ASSERT_GT(editor->VisibleRows(), 3);
    // 1 asks for half a window for each key press; 2, set further down, for a whole one.
    editor->SetPageScrollRange(1);
    editor->SetRowCol(2, 1);
    Key(Qt::Key_PageDown);
    EXPECT_EQ(editor->TopRow(), half);
    // View and caret move by the same number of rows, so the caret keeps its place in the window.
    // With a half of 10, the top goes from 0 to 10 and the caret from 2 to 12.
    EXPECT_EQ(editor->Row(), 2 + half);
    EXPECT_EQ(editor->Col(), 1);
    Key(Qt::Key_PageUp);
    EXPECT_EQ(editor->TopRow(), 0);
    EXPECT_EQ(editor->Row(), 2);
    // The view is already at the top and can't move, but the key still takes the caret on to the
    // first row.
    Key(Qt::Key_PageUp);
    EXPECT_EQ(editor->TopRow(), 0);
    EXPECT_EQ(editor->Row(), 0);
    for (int i = 0; i < 100; ++i)
        Key(Qt::Key_PageDown);
    EXPECT_EQ(editor->TopRow(), editor->LastTopRow());
    // The view stops at its last allowed top row, while the caret goes right to the last row of
    // the text.
    EXPECT_EQ(editor->Row(), editor->RowCount() - 1);

    editor->SetPageScrollRange(2);
    editor->SetTopRow(0);
    editor->SetRowCol(2, 1);
    Key(Qt::Key_PageDown);
    EXPECT_GT(editor->Row(), 2 + half);
}

TEST_F(EditorExTest, ScrollBarPageDownStopsAtTheLastRows)
{
    Load(NumberedLines(100));
    const int limit = editor->LastTopRow();
    // With this on, the caret travels with the view when the scroll bar is used, which the row
    // check below relies on.
    editor->ChangeProp([](ted::TEditorProp& p) { p.Caret.LockScroll = true; });
    editor->SetSelStart(editor->LineStart(2));
    // Runs the scroll bar's own page step, the one a click beside its handle makes, so this path
    // is tested apart from the Page Down key.
    editor->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    QApplication::processEvents();
    const int step = editor->VisibleRows();
    EXPECT_EQ(editor->TopRow(), step);
    EXPECT_EQ(editor->Row(), 2 + step);  // the caret keeps its place in the window
    for (int i = 0; i < 10; ++i) {
        editor->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
        QApplication::processEvents();
    }
    EXPECT_EQ(editor->TopRow(), limit);
}

TEST_F(EditorExTest, ShowRowModes)
{
    Load(NumberedLines(100));
    const int visible = editor->VisibleRows();
    editor->SetTopRow(10);
    editor->ShowRow(12, T_eVisibleMode::eVM_CENTER);  // in view: no scrolling
    EXPECT_EQ(editor->TopRow(), 10);
    editor->ShowRow(12, T_eVisibleMode::eVM_FORCE);
    // The forced mode centres the row even when it is already in view. With 20 visible rows, 12 -
    // 10 = 2 goes to the top; the floor of 0 is for windows taller than 24 rows.
    EXPECT_EQ(editor->TopRow(), std::max(12 - visible / 2, 0));
    editor->ShowRow(50, T_eVisibleMode::eVM_CENTER);
    EXPECT_EQ(editor->TopRow(), 50 - visible / 2);
    editor->ShowRow(99, T_eVisibleMode::eVM_FORCE);  // centring would show empty space
    EXPECT_EQ(editor->TopRow(), editor->LastTopRow());
    editor->ShowRow(5, T_eVisibleMode::eVM_NORMAL);
    // The normal mode scrolls no further than needed: a row above the window becomes its first
    // row, and a row below becomes its last. With 20 visible rows, row 80 needs 80 - 20 + 1 = 61
    // at the top.
    EXPECT_EQ(editor->TopRow(), 5);
    editor->ShowRow(80, T_eVisibleMode::eVM_NORMAL);
    EXPECT_EQ(editor->TopRow(), 80 - visible + 1);
}

TEST_F(EditorExTest, ShowRowScrollsHorizontallyInStepsOfSixteen)
{
    // Wrapping has to be off, or the 200 characters would be broken into several rows and there
    // would be nothing to scroll sideways.
    editor->SetWordWrap(false);
    // The first difference is what the frame and scroll bar take. The left margin and twenty
    // characters are added to it, with 2 pixels to spare, so about twenty columns are visible
    // whatever the font.
    editor->resize(editor->width() - editor->ClientWidth() + editor->LeftMargin() + 20 * editor->CharWidth() + 2, 300);
    QApplication::processEvents();
    Load(std::string(200, 'x'));
    editor->SetLeftCol(0);
    editor->SetSelStart(37);
    // Moving the caret may have scrolled the view by itself, so the left column goes back to 0 and
    // ShowRow has the work to do.
    editor->SetLeftCol(0);
    const int cols = editor->VisibleCols();
    ASSERT_LE(cols, 37);
    editor->ShowRow(0, T_eVisibleMode::eVM_NORMAL);
    // The caret's column, 37, is rounded down to a multiple of 16, which gives 32, and the window
    // must reach the end of that step, 48. With 20 columns the left one is 28, so 28 to 47 are in
    // view.
    EXPECT_EQ(editor->LeftCol(), 32 + 16 - cols);
    editor->SetSelStart(3);
    editor->SetLeftCol(40);
    editor->ShowRow(0, T_eVisibleMode::eVM_NORMAL);
    // To the left the same rounding gives the left column directly: column 3 rounds down to 0.
    EXPECT_EQ(editor->LeftCol(), 0);
}

TEST_F(EditorExTest, AutoWrapFollowsResize)
{
    editor->SetAutoWrap(true);
    // Ten characters of room would give a wrap width of 9, so the minimum of 16 takes over.
    editor->resize(editor->width() - editor->ClientWidth() + editor->LeftMargin() + 10 * editor->CharWidth(), 300);
    QApplication::processEvents();
    EXPECT_EQ(editor->WrapByte(), 16);
    editor->resize(900, 300);
    QApplication::processEvents();
    // No property is applied between the resize and this check: the control follows its window by
    // itself and agrees with what AutoWrapByte works out.
    EXPECT_EQ(editor->WrapByte(), AutoWrapByte(*editor));
    EXPECT_GT(editor->WrapByte(), 16);
}

TEST_F(EditorExTest, InsertReleaseTogglesOverwrite)
{
    int fired = 0;
    editor->OnOverwriteChange = [&] { ++fired; };
    // The mode changes when the key is released, so a release alone is enough to test it.
    QTest::keyRelease(editor.get(), Qt::Key_Insert);
    EXPECT_TRUE(editor->Overwrite());
    QTest::keyRelease(editor.get(), Qt::Key_Insert, Qt::ControlModifier);
    QTest::keyRelease(editor.get(), Qt::Key_Control);  // no modifier stays held for later tests
    EXPECT_TRUE(editor->Overwrite());
    QTest::keyRelease(editor.get(), Qt::Key_Insert);
    EXPECT_FALSE(editor->Overwrite());
    // One call for each real change. The release with Ctrl held changed nothing and made no call.
    EXPECT_EQ(fired, 2);
}

TEST_F(EditorExTest, TabIndentsAndShiftTabUnindentsTheSelection)
{
    Load("a\r\nb\r\nc");
    editor->SetSelection(0, editor->LineStart(2) - 1);
    Key(Qt::Key_Tab);
    EXPECT_EQ(editor->Text(), "\ta\r\n\tb\r\nc");
    // Nothing is selected again in between, so the Tab must have left both rows selected for this
    // key to undo it.
    Key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(editor->Text(), "a\r\nb\r\nc");
    editor->SetSelStart(0);
    Key(Qt::Key_Tab);  // nothing selected: an ordinary tab
    EXPECT_EQ(editor->Text(), "\ta\r\nb\r\nc");
}

TEST_F(EditorExTest, LinksOpenByDoubleClickOrCtrlClick)
{
    editor->SetColorizer(std::make_unique<LinkColorizer>());
    editor->SetUrlView(true);
    Load("see http://example.com/a?b=1 or me@example.jp");
    // Keeps every call in order, so the size tells whether a click opened something and the entry
    // tells what it passed on.
    std::vector<std::pair<std::string, int>> opened;
    editor->OnLinkClick = [&](const std::string& link, int kind) { opened.emplace_back(link, kind); };

    // Position 10 lies inside the address, which covers 4 to 27. The small offset moves the point
    // off the character's corner and into its cell.
    const QPoint onLink = editor->PointFromPos(10) + QPoint(1, 2);
    const QPoint onText = editor->PointFromPos(1) + QPoint(1, 2);
    testsupport::MouseMove(editor->viewport(), onText);
    EXPECT_FALSE(editor->IsLinkCursor());
    testsupport::MouseMove(editor->viewport(), onLink);
    EXPECT_TRUE(editor->IsLinkCursor());

    QTest::mouseDClick(editor->viewport(), Qt::LeftButton, Qt::NoModifier, onLink);
    QApplication::processEvents();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], std::make_pair(std::string("http://example.com/a?b=1"), 21));
    // A double click usually selects the word under it. On a link it opens the link and leaves
    // nothing selected.
    EXPECT_EQ(editor->SelLength(), 0);

    editor->SetSingleClickOpen(true);
    // The mail address starts at position 32, so 36 is inside it, just after the at sign.
    const QPoint onMail = editor->PointFromPos(36) + QPoint(1, 2);
    testsupport::MouseMove(editor->viewport(), onMail);
    QTest::mouseClick(editor->viewport(), Qt::LeftButton, Qt::NoModifier, onMail);
    QApplication::processEvents();
    EXPECT_EQ(opened.size(), 1u);  // single click needs Ctrl
    QTest::mouseClick(editor->viewport(), Qt::LeftButton, Qt::ControlModifier, onMail);
    QApplication::processEvents();
    ASSERT_EQ(opened.size(), 2u);
    // A mail token gets mailto: put in front before it is passed on, while the web address above
    // came through unchanged.
    EXPECT_EQ(opened[1], std::make_pair(std::string("mailto:me@example.jp"), 22));

    // Over the left bar there is no link to open.
    testsupport::MouseMove(editor->viewport(), QPoint(2, onMail.y()));
    EXPECT_FALSE(editor->IsLinkCursor());
    testsupport::MouseMove(editor->viewport(), onMail);
    EXPECT_TRUE(editor->IsLinkCursor());
    // The mouse is still over the address and doesn't move again. Turning the links off has to
    // take the link cursor away by itself.
    editor->SetUrlView(false);
    EXPECT_FALSE(editor->IsLinkCursor());
}

TEST_F(EditorExTest, CaretWordByCharacterClass)
{
    struct Case {
        std::string text;
        int caret;
        std::string word;
    };
    // The caret's place counts bytes, two for each Japanese character, so 8 in the sixth text is
    // the first kanji after four hiragana. Where two runs meet, the one after the caret wins: 4 in
    // the first text gives def, and 3 gives the blank. Digits and the underscore belong to a word,
    // and the long vowel mark to the katakana before it.
    const Case cases[] = {
        {"abc def", 1, "abc"},
        {"abc def", 4, "def"},
        {"abc def", 3, " "},
        {"foo_1+x", 2, "foo_1"},
        {"漢字カタカナー漢字"_sj, 4, "カタカナー"_sj},
        {"ひらがな漢字"_sj, 0, "ひらがな"_sj},
        {"ひらがな漢字"_sj, 8, "漢字"_sj},
        {"", 0, ""},
    };
    for (const Case& c : cases) {
        Load(c.text);
        editor->SetSelStart(c.caret);
        EXPECT_EQ(EditorCaretWord(*editor), c.word) << c.caret;
    }
}

TEST_F(EditorExTest, ClearEditorEmptiesAndScrollsHome)
{
    Load(NumberedLines(100));
    // Scrolled away first, so the zeros below show that clearing brings the view home as well as
    // emptying the text.
    editor->SetTopRow(50);
    ClearEditor(*editor);
    EXPECT_EQ(editor->Text(), "");
    EXPECT_EQ(editor->TopRow(), 0);
    EXPECT_EQ(editor->LeftCol(), 0);
}

TEST_F(EditorExTest, SavingOverALossyFileAsksFirst)
{
    const QTemporaryDir folder;  // removed with everything in it, whatever fails
    ASSERT_TRUE(folder.isValid());
    // File names pass through these functions in code page 932, like the text, so Qt's string is
    // converted before it is used.
    const std::string name = win::QStringToSjis(folder.filePath(QStringLiteral("lossy.txt")));
    const std::string original = "caf\xC3\xA9\r\n";  // é has no code page 932 character
    win::WriteFileAtomic(name, original);
    // The encoding is named and not detected, so the file is certain to be read as UTF-8 and its
    // third letter to be lost.
    editor->LoadFromFile(name, kFileCodeUtf8);
    ASSERT_TRUE(editor->File().Lossy);

    testsupport::ScriptedPrompter prompter;
    prompter.Answer(win::IDNO, name).Answer(win::IDYES, "上書き保存しますか？"_sj);
    // Here the control keeps its own T_TextFile, reached through File(), so the load settles what
    // the save asks about and the caller passes nothing on.
    EXPECT_FALSE(editor->SaveToFile());
    EXPECT_EQ(win::ReadFileBytes(name), original);
    EXPECT_TRUE(editor->SaveToFile());
    EXPECT_EQ(win::ReadFileBytes(name), "caf?\r\n");

    // Fatal, because the lines below read the first entry.
    ASSERT_EQ(prompter.Asked().size(), 2u);
    // The system box, over the program's name, a warning with No as the default.
    EXPECT_EQ(prompter.Asked()[0].caption, "");
    EXPECT_EQ(prompter.Asked()[0].flags, win::MB_YESNO | win::MB_ICONWARNING | win::MB_DEFBUTTON2);
    // Once saved, the file holds all the editor shows: no more questions.
    EXPECT_FALSE(editor->File().Lossy);
    // Both scripted answers are used up by now. This save has to go through without a question,
    // since the file no longer holds anything the editor can't show.
    EXPECT_TRUE(editor->SaveToFile());
}

} // namespace
