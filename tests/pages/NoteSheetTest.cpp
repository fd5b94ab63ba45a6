// The node tab: a node shown in the editor of its doctype, typed into, stored back, and its
// accessors by index.
#include "NoteFixture.h"

#include "editors/EditEx.h"
#include "editors/RichEditEx.h"
#include "platform/teditor/Editor.h"
#include "platform/vcl/Screen.h"
#include "platform/win/Codepage932.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QBuffer>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QTextDocument>
#include <QAbstractTextDocumentLayout>

#include <stdexcept>

namespace {

using namespace orrelin;
using namespace win::literals;
using testsupport::NoteFixture;

// The width counts code page bytes of the title as given, and the cut comes before the ampersands
// are doubled. "a&bcdefgh" at width 5 becomes "a&bcd", then "a&&bcd", then gets its dots; doubling
// first would leave one letter less. The doubled ampersand keeps Qt from reading a single one in a
// tab caption as a shortcut mark.
TEST(NoteCaptionTest, CutsLongTitlesAtCharacterBoundaries)
{
    const std::string kanji = "漢字"_sj;  // 4 bytes
    // With the two characters behind "abcd" the title has 8 bytes. Width 5 falls between the bytes
    // of the first one, so the cut moves back to 4; width 6 ends right behind it and keeps it
    // whole.
    struct Case {
        std::string title;
        int width;
        bool ellipsis;
        std::string caption;
    } cases[] = {
        {"abcdef", 6, false, "abcdef"},            // exactly the width: not cut
        {"abcdefg", 6, false, "abcdef"},
        {"abcdefg", 6, true, "abcdef..."},
        {"abcdefg", 4, true, "abcdefg"},           // 4 or less: never cut
        {"abcdefg", 0, false, "abcdefg"},
        {"abcd" + kanji, 5, false, "abcd"},        // no half of a double-byte character
        {"abcd" + kanji, 6, true, "abcd" + "漢"_sj + "..."},
        {"a&b", 0, false, "a&&b"},
        {"a&bcdefgh", 5, true, "a&&bcd..."},
    };
    // The rows have no names, so a failure prints the title and the width to tell which one it
    // was.
    for (const Case& c : cases)
        EXPECT_EQ(NoteCaption(c.title, c.width, c.ellipsis), c.caption) << c.title << " / " << c.width;
}

// Lines are parted by CR LF; the last one ends with a line break only where the text had one.
TEST(NormalizeTextBodyTest, PartsLinesWithCrLfAndKeepsTheLastLineAsTyped)
{
    // With `cut` set, blanks and tabs go from the end of the lines first and empty lines go from
    // the end of the text after that. In "a  \r\nb\t\r\n\r\n  \r\n" the last two lines are then
    // both empty and drop out, while the break behind "b" stays. A body of blank lines alone ends
    // up empty.
    struct Case {
        std::string body;
        bool cut;
        std::string stored;
    } cases[] = {
        {"a\rb", false, "a\r\nb"},
        {"a\nb\r\n", false, "a\r\nb\r\n"},
        {"", false, ""},
        {"one", false, "one"},
        {"one\r\ntwo", false, "one\r\ntwo"},
        {"a\r", false, "a\r\n"},
        {"a\n\n", false, "a\r\n\r\n"},
        {"a  \r\n\r\n\t\r\n", false, "a  \r\n\r\n\t\r\n"},
        {"a  \r\nb\t\r\n\r\n  \r\n", true, "a\r\nb\r\n"},
        {"a  \r\nb\t", true, "a\r\nb"},
        {"  \r\n\r\n", true, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NormalizeTextBody(c.body, c.cut), c.stored) << c.body;
}

// The image number is a sum: a plain-text tab shows 1, a locked rich one 2 and a read-only plain
// one 5 in the tests below, so read-only adds 4.
TEST(NoteTabImageTest, AddsUpTheTabsState)
{
    EXPECT_EQ(NoteTabImage(false, false, false, false), 0);
    EXPECT_EQ(NoteTabImage(true, true, false, false), 3);
    // A plain sum of the four would be 15; the 8 drops out once the 4 for read-only is in.
    EXPECT_EQ(NoteTabImage(true, true, true, true), 7);  // read-only outweighs the edited attachment
    // The 8 shows when read-only is not set.
    EXPECT_EQ(NoteTabImage(false, false, false, true), 8);
}

TEST(CountTextOfTest, CountsCharactersBytesLinesAndRows)
{
    // The count is given as characters, bytes, lines and rows, and line breaks count neither as
    // characters nor as bytes. A row takes 20 of the single-byte letters: 41 of them fill two rows
    // and start a third, and lines of 20 and 21 take 1 + 2 rows. An empty line still takes a row,
    // but a break at the very end opens no further line, so the text with the two kanji has 2
    // lines and not 3.
    struct Case {
        std::string text;
        R_TextCount count;
    } cases[] = {
        {"", {0, 0, 0, 0}},
        {std::string(41, 'x'), {41, 41, 1, 3}},
        {"xxxxxxxxxxxxxxxxxxxx\r\nyyyyyyyyyyyyyyyyyyyyy", {41, 41, 2, 3}},  // 20 and 21
        {"漢字a"_sj + "\r\n\r\n", {3, 5, 2, 2}},
        {"a\rb\nc", {3, 3, 3, 3}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CountTextOf(c.text), c.count) << c.text;
}

// The caret line is 16 high and the window 200 by 200. Below the caret at y 484 it ends at 484 +
// 16 + 200 = 700, the bottom of the work area, and still fits; at 485 it would end at 701, so it
// goes above, to 485 - 200 = 285. Sideways it is shifted rather than flipped: from x 801 it would
// end at 1001, so it moves back to 800.
TEST(InputSupportPosTest, BelowTheCaretLineWhereItFitsElseAboveAndNeverPastTheRightEdge)
{
    const vcl::TRect work = vcl::Bounds(0, 0, 1000, 700);
    struct Case {
        const char* name;
        QPoint caret;
        QPoint expected;
    };
    const Case cases[] = {
        {"room everywhere", {100, 100}, {100, 116}},
        {"just fits below the caret line", {100, 484}, {100, 500}},
        {"too low: above the caret", {100, 485}, {100, 285}},
        {"just fits at the right", {800, 100}, {800, 116}},
        {"too far right: against the edge", {801, 100}, {800, 116}},
        {"bottom right corner", {990, 690}, {800, 490}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(InputSupportPos(c.caret, 16, QSize(200, 200), work), c.expected) << c.name;
}

// GoogleTest builds a new fixture object for each test, so options, nodes and tabs set up in one
// test do not reach the next. Inside a test the loops share one control, which is why several of
// them reset the modified state at the end of a round.
class NoteSheetTest : public NoteFixture {};

TEST_F(NoteSheetTest, RichAndPlainNodesOpenWithTextCaretAndMarks)
{
    // Caret and marks are put back only under these two options; tests further down show the same
    // saved values being passed over without them.
    SetOptions({TSysOption::eSYS_SAVECARETATTR, TSysOption::eSYS_KEEPLINEMARK});
    T_TreeNode* rich = AddRich("rich");
    // Positions count from 0, and TabState comes back as the length of the selection: 2 and 3
    // select "rst" in "first".
    rich->CaretData.SelStart = 2;
    rich->CaretData.TabState = 3;
    T_TreeNode* plain = AddPlain("plain");
    // "beta" starts at 7, since "alpha" has 5 characters and its line break counts as two.
    plain->CaretData.SelStart = 7;
    plain->CaretData.TabState = 4;
    plain->LineMarks = {0, 2};

    ASSERT_EQ(control->ShowNodeActive(rich), 0);
    T_NoteSheet& richTab = Sheet(0);
    // An unlocked tab would be taken over by the next node, and there would be no second tab to
    // compare with.
    richTab.SetFlag(T_NoteSheet::kFlagLocked, true);
    EXPECT_EQ(richTab.Caption(), "rich");
    EXPECT_TRUE(richTab.RichEditor().isVisible());
    EXPECT_FALSE(richTab.PlainEditor().isVisible());
    EXPECT_EQ(richTab.GetText(), "first\r\nsecond");
    EXPECT_EQ(richTab.GetInt(T_NoteSheet::kIntSelStart), 2);
    EXPECT_EQ(richTab.GetInt(T_NoteSheet::kIntSelLength), 3);
    EXPECT_EQ(richTab.GetStr(T_NoteSheet::kStrSelText), "rst");

    // Every tab is locked: the plain node gets a new tab in front.
    ASSERT_EQ(control->ShowNodeActive(plain), 0);
    ASSERT_EQ(control->PageCount(), 2);
    T_NoteSheet& plainTab = Sheet(0);
    // The new tab goes in at index 0 and pushes the old one to 1. It is the same sheet object as
    // before, so the reference taken above still holds.
    EXPECT_EQ(&Sheet(1), &richTab);
    EXPECT_EQ(control->GetActiveSheet(), &plainTab);
    EXPECT_TRUE(plainTab.PlainEditor().isVisible());
    EXPECT_FALSE(plainTab.RichEditor().isVisible());
    EXPECT_EQ(plainTab.GetText(), "alpha\r\nbeta\r\ngamma\r\n");
    EXPECT_EQ(plainTab.GetStr(T_NoteSheet::kStrSelText), "beta");
    EXPECT_EQ(EditorMarks(plainTab), (std::vector<int>{0, 2}));
    // Plain text gives 1 and the lock gives 2, as in the sum that NoteTabImage builds.
    EXPECT_EQ(plainTab.ImageIndex(), 1);
    EXPECT_EQ(richTab.ImageIndex(), 2);
    // Filling an editor with a node's text, caret and marks must not count as an edit, or merely
    // looking at a node would mark the page as changed.
    EXPECT_FALSE(plainTab.Modified());
    EXPECT_EQ(page.modifiedNotices, 0);
}

// Long nodes of both doctypes, as the tab shows them one after another.
struct LongNode {
    const char* name;
    uint8_t docType;
};
// The tests loop over this table twice, one loop inside the other, to go through the four ways of
// switching between the two doctypes.
const LongNode kLongNodes[] = {{"rich", T_TreeNode::kDocRtf}, {"plain", T_TreeNode::kDocTxt}};

// A body of `lines` lines that wrap in a narrow window; `text` gets the text the editor holds.
std::string LongBody(uint8_t docType, int lines, const std::string& tag, std::string& text)
{
    // Callers pass the same string for two bodies in a row, so it must hold the text of the latest
    // call and nothing of the one before.
    text.clear();
    // The text goes into the RTF as raw code page 932 bytes. The font's charset 128 is the
    // Japanese one and tells the reader to take those bytes in pairs where they form a double-byte
    // character.
    std::string rtf = "{\\rtf1{\\fonttbl{\\f0\\fcharset128 G;}}\\f0 ";
    for (int i = 0; i < lines; ++i) {
        const std::string line = tag + " " + std::to_string(i) + " 折り返すほど長い一行、日本語の文 and some words"_sj;
        // Breaks stand between lines, so 300 lines get 299 of them. The end of the text is then
        // the end of the last line and not an empty line below it, which the checks on the caret's
        // row depend on.
        if (i > 0) {
            text += "\r\n";
            rtf += "\\par ";
        }
        text += line;
        rtf += line;
    }
    // The plain body is the text itself; the RTF needs its outer group closed.
    return docType == T_TreeNode::kDocRtf ? rtf + "}" : text;
}

// Where the shown editor puts the caret, and whether that point is in its window.
bool CaretInView(T_NoteSheet& tab, int64_t pos)
{
    // Each editor has its own call for the point of a position. The result is compared with the
    // viewport's own rectangle, so it has to be in viewport coordinates. Only that one point is
    // tested, not the full height of the caret's line.
    if (tab.Node()->DocType == T_TreeNode::kDocRtf) {
        T_RichEditEx& rich = tab.RichEditor();
        return rich.viewport()->rect().contains(rich.PosFromChar(static_cast<int>(pos)));
    }
    T_EditEx& plain = tab.PlainEditor();
    return plain.viewport()->rect().contains(plain.PointFromPos(pos));
}

// The text of the caret's row (its line as the window wraps it) up to the caret.
std::string CaretRowText(T_NoteSheet& tab, int64_t pos)
{
    // The editor finds the row that holds the position and then the position where that row
    // starts; the text between the two is the row up to the caret. The plain editor below does the
    // same with its own row calls.
    if (tab.Node()->DocType == T_TreeNode::kDocRtf) {
        T_RichEditEx& rich = tab.RichEditor();
        return rich.GetTextRange(rich.LineIndex(rich.LineFromChar(static_cast<int>(pos))), static_cast<int>(pos));
    }
    T_EditEx& plain = tab.PlainEditor();
    const int64_t start = plain.RowStart(plain.RowOfPos(pos));
    return plain.TextRange(start, pos - start);
}

// The caret stands at the end of `line`: its row holds the end of that line.
void ExpectCaretAtTheEndOf(T_NoteSheet& tab, int64_t pos, const std::string& line, const std::string& name)
{
    // The line may wrap, so the row can be just its tail, and how long that tail is depends on the
    // window and the font. The check therefore asks whether the line ends with the row.
    const std::string row = CaretRowText(tab, pos);
    // An empty string is the tail of any line, so without this check a caret on an empty row would
    // pass.
    EXPECT_FALSE(row.empty()) << name;
    // The sizes are compared first because the subtraction is unsigned: a row longer than the line
    // would wrap round to a huge start, and `compare` throws on a start past the end.
    EXPECT_TRUE(line.size() >= row.size() && line.compare(line.size() - row.size(), row.size(), row) == 0)
        << name << ": " << row;
}

// The caret left at the end of a long node is there again, in view, when the tab comes back to
// the node from a long node of the other or the same doctype.
TEST_F(NoteSheetTest, ACaretLeftAtTheEndOfALongNodeComesBackInView)
{
    SetOptions({TSysOption::eSYS_SAVECARETATTR});
    // With wrapping on, the height of the rich text depends on the width it is laid out in, so the
    // place of its last line is not known before the layout.
    control->SetRichWordWrap(true);
    for (const LongNode& other : kLongNodes) {
        for (const LongNode& shown : kLongNodes) {
            const std::string name = std::string(shown.name) + " via " + other.name;
            std::string text;
            T_TreeNode* away = AddNode("away", other.docType, LongBody(other.docType, 300, "away", text));
            // This has to be the second of the two calls, because `text` keeps what the latest one
            // wrote and `end` is taken from it.
            T_TreeNode* node = AddNode("node", shown.docType, LongBody(shown.docType, 300, "last", text));
            // The size in bytes serves as the caret position for both editors: a kanji counts as
            // two and a line break as two in the rich editor as well.
            const auto end = static_cast<int64_t>(text.size());
            control->ShowNodeActive(node);
            // Delivers the events that the switch left in the queue, so that the next step meets
            // the editor as the user would after it.
            QCoreApplication::sendPostedEvents();
            // The caret goes to the end by the key a user would press, through the editor's own
            // handling and not through SetSelection.
            QTest::keyClick(control->GetActiveSheet()->GetEditorControl(), Qt::Key_End, Qt::ControlModifier);
            QCoreApplication::sendPostedEvents();
            // Leaving the node puts its caret into the node's saved data, and coming back reads it
            // from there.
            control->ShowNodeActive(away);
            QCoreApplication::sendPostedEvents();
            control->ShowNodeActive(node);
            QCoreApplication::sendPostedEvents();

            T_NoteSheet& tab = *control->GetActiveSheet();
            // Stops here if the tab shows another node, since the checks below would then compare
            // the wrong text.
            ASSERT_EQ(tab.Node(), node) << name;
            EXPECT_EQ(tab.GetInt(T_NoteSheet::kIntSelStart), end) << name;
            EXPECT_TRUE(CaretInView(tab, end)) << name;
            // Lines are numbered from 0, so the last of 300 is 299.
            ExpectCaretAtTheEndOf(tab, end, "last 299 折り返すほど長い一行、日本語の文 and some words"_sj, name);
        }
    }
}

// After a switch from a long node, Ctrl+End in the new one shows its last line.
TEST_F(NoteSheetTest, CtrlEndAfterASwitchShowsTheLastLine)
{
    control->SetRichWordWrap(true);
    for (const LongNode& before : kLongNodes) {
        for (const LongNode& shown : kLongNodes) {
            const std::string name = std::string(before.name) + " then " + shown.name;
            std::string text;
            T_TreeNode* first = AddNode("first", before.docType, LongBody(before.docType, 300, "first", text));
            // The second node has 200 lines after one of 300, so a scroll range or layout kept
            // from the first would not match it. `text` again holds the later body, the one whose
            // end is checked.
            T_TreeNode* node = AddNode("node", shown.docType, LongBody(shown.docType, 200, "last", text));
            control->ShowNodeActive(first);
            QCoreApplication::sendPostedEvents();
            control->ShowNodeActive(node);
            QCoreApplication::sendPostedEvents();

            T_NoteSheet& tab = *control->GetActiveSheet();
            ASSERT_EQ(tab.Node(), node) << name;
            QWidget* editor = tab.GetEditorControl();
            // The caret option is not set here: the key alone has to bring the caret to the end
            // and the last line into view.
            QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
            QCoreApplication::sendPostedEvents();
            const auto end = static_cast<int64_t>(text.size());
            EXPECT_EQ(tab.GetInt(T_NoteSheet::kIntSelStart), end) << name;
            EXPECT_TRUE(CaretInView(tab, end)) << name;
            ExpectCaretAtTheEndOf(tab, end, "last 199 折り返すほど長い一行、日本語の文 and some words"_sj, name);
        }
    }
}

// The editors lay out a long text as far as the window shows it first and the rest while the
// user looks: once that is done, the scroll bar spans the whole text.
TEST_F(NoteSheetTest, TheScrollBarSpansTheWholeTextOnceLaidOut)
{
    control->SetRichWordWrap(true);
    for (const LongNode& shown : kLongNodes) {
        std::string text;
        // The short node comes first, so the range has to grow from that of 20 lines to that of
        // 600.
        T_TreeNode* first = AddNode("first", shown.docType, LongBody(shown.docType, 20, "first", text));
        T_TreeNode* node = AddNode("node", shown.docType, LongBody(shown.docType, 600, "last", text));
        control->ShowNodeActive(first);
        QCoreApplication::sendPostedEvents();
        control->ShowNodeActive(node);
        T_NoteSheet& tab = *control->GetActiveSheet();
        // Both editors are scroll areas, so one pointer type reaches the scroll bar of either.
        auto* area = static_cast<QAbstractScrollArea*>(tab.GetEditorControl());
        QScrollBar* bar = area->verticalScrollBar();
        // The range grows while the rest is laid out; it is done when it stays as it is.
        int last = -1;
        // The loop ends after four readings in a row that equal the one before, or after 200
        // rounds of 50 ms, about 10 seconds. `last` starts at -1, which the bar's maximum does not
        // have, so the first reading cannot count as stable.
        for (int round = 0, stable = 0; round < 200 && stable < 4; ++round) {
            stable = bar->maximum() == last ? stable + 1 : 0;
            last = bar->maximum();
            // qWait keeps the event loop running, and the rest of the layout is done there; a
            // plain sleep would hold it up and the range would look finished too early.
            QTest::qWait(50);
        }
        if (tab.Node()->DocType == T_TreeNode::kDocRtf) {
            const QTextDocument* doc = tab.RichEditor().document();
            // The rich editor scrolls in pixels: the farthest position plus one page is the height
            // of the document, rounded because the layout gives a fraction.
            EXPECT_EQ(bar->maximum() + bar->pageStep(), qRound(doc->documentLayout()->documentSize().height())) << shown.name;
        } else {
            // The plain editor scrolls in rows, and its last row can go up to the top of the
            // window. The maximum is therefore the index of that row, with no page taken off.
            EXPECT_EQ(bar->maximum(), tab.PlainEditor().RowCount() - 1) << shown.name;
        }
        // A floor for both units: 600 lines make at least 600 rows, the last with index 599, and
        // many more pixels. It catches a layout that stopped early with bar and document in
        // agreement.
        EXPECT_GE(bar->maximum(), 599) << shown.name;
    }
}

// The node carries a saved selection of "beta", but no option asks for it, so the editor opens
// with the caret at 0 and nothing selected.
TEST_F(NoteSheetTest, WithoutSavedCaretTheEditorStartsAtTheTop)
{
    T_TreeNode* plain = AddPlain("plain");
    plain->CaretData.SelStart = 7;
    plain->CaretData.TabState = 4;
    control->ShowNodeActive(plain);
    EXPECT_EQ(Sheet(0).GetInt(T_NoteSheet::kIntSelStart), 0);
    EXPECT_EQ(Sheet(0).GetInt(T_NoteSheet::kIntSelLength), 0);
}

TEST_F(NoteSheetTest, TypingChangesTheNodeOnlyWhenStored)
{
    T_TreeNode* plain = AddPlain("plain", "a\rb");
    // An older date, so that the store has to change it; the day these tests run on is 2026/04/01.
    plain->NodeDate.Dates[R_NodeDate::kUpdated] = "2026/03/01";
    control->ShowNodeActive(plain);
    T_NoteSheet& tab = Sheet(0);
    T_EditEx& editor = tab.PlainEditor();
    editor.setFocus();
    // End goes to the end of the first line only, so the letters land behind "a".
    QTest::keyClick(&editor, Qt::Key_End);
    QTest::keyClicks(&editor, "xy");
    EXPECT_TRUE(tab.Modified());
    EXPECT_EQ(page.modifiedNotices, 1);
    QTest::keyClicks(&editor, "z");
    EXPECT_EQ(page.modifiedNotices, 1);  // the first change only
    // The node still has its lone CR: neither showing nor typing writes to the body.
    EXPECT_EQ(plain->Body.Text(), "a\rb");

    tab.StoreText(false);
    EXPECT_EQ(plain->Body.Text(), "axyz\r\nb");  // lines parted by CR LF, none added after the last
    EXPECT_EQ(plain->NodeDate.Dates[R_NodeDate::kUpdated], "2026/04/01");
    EXPECT_FALSE(tab.Modified());
    // The caret stands behind "axyz". The store saves it in the node although no option is set
    // here; the option governs whether it is put back.
    EXPECT_EQ(plain->CaretData.SelStart, 4);
}

TEST_F(NoteSheetTest, TypingIntoARichNodeStoresItsRtf)
{
    T_TreeNode* rich = AddRich("rich");
    control->ShowNodeActive(rich);
    T_NoteSheet& tab = Sheet(0);
    T_RichEditEx& editor = tab.RichEditor();
    editor.setFocus();
    QTest::keyClicks(&editor, "Q");
    EXPECT_TRUE(tab.Modified());
    // Until the store, the node keeps the RTF it came with, byte for byte.
    EXPECT_EQ(rich->Body.Text(), testsupport::kRichBody);
    tab.StoreText(false);
    // The store writes RTF produced by the editor, which need not match the original markup, so
    // the test looks for the header and the typed text instead of comparing the whole body.
    EXPECT_NE(rich->Body.Text().find("{\\rtf1"), std::string::npos);
    EXPECT_NE(rich->Body.Text().find("Qfirst"), std::string::npos);
    EXPECT_EQ(rich->CaretData.SelStart, 1);
}

TEST_F(NoteSheetTest, StoringOnTheSameDayRewritesOnLaterDaysOnlyChanges)
{
    T_TreeNode* plain = AddPlain("plain", "same\r\n");
    control->ShowNodeActive(plain);
    T_NoteSheet& tab = Sheet(0);

    // A later day and an unchanged text: body and date stay.
    plain->NodeDate.Dates[R_NodeDate::kUpdated] = "2026/03/01";
    // Marks the tab modified without an edit, so the store runs but finds the text equal to the
    // body.
    tab.SetModified(true);
    tab.StoreText(false);
    EXPECT_EQ(plain->NodeDate.Dates[R_NodeDate::kUpdated], "2026/03/01");
    EXPECT_EQ(plain->Body.Text(), "same\r\n");

    // The same day: the body is written without touching the date.
    plain->NodeDate.Dates[R_NodeDate::kUpdated] = "2026/04/01";
    // Changes the body behind the tab's back. The editor still holds "same", so finding that in
    // the node again proves that the store wrote it.
    plain->Body = "old";
    tab.SetModified(true);
    tab.StoreText(false);
    EXPECT_EQ(plain->Body.Text(), "same\r\n");
    EXPECT_EQ(plain->NodeDate.Dates[R_NodeDate::kUpdated], "2026/04/01");
}

TEST_F(NoteSheetTest, SetNodeWithTheShownNodeChangesNothing)
{
    T_TreeNode* plain = AddPlain("plain");
    control->ShowNodeActive(plain);
    T_NoteSheet& tab = Sheet(0);
    // Selects the last two letters of "alpha"; the typed "k" replaces them and leaves the caret at
    // 4. Loading the node again would lose the letter, the caret and the modified state.
    tab.SetSelection(3, 2);
    QTest::keyClicks(&tab.PlainEditor(), "k");
    tab.SetNode(plain);
    EXPECT_EQ(tab.GetInt(T_NoteSheet::kIntSelStart), 4);
    EXPECT_TRUE(tab.Modified());
}

TEST_F(NoteSheetTest, AccessorsByIndex)
{
    T_TreeNode* nodesOfBothKinds[] = {AddRich("rich"), AddPlain("plain")};
    for (T_TreeNode* node : nodesOfBothKinds) {
        SCOPED_TRACE(node->Text());
        control->ShowNodeActive(node);
        T_NoteSheet& tab = *control->GetActiveSheet();
        ASSERT_EQ(tab.Node(), node);

        // The start is set before the length, and the length then counts from that start: 1 and 3
        // select the second to the fourth character.
        tab.SetInt(T_NoteSheet::kIntSelStart, 1);
        tab.SetInt(T_NoteSheet::kIntSelLength, 3);
        EXPECT_EQ(tab.GetInt(T_NoteSheet::kIntSelStart), 1);
        EXPECT_EQ(tab.GetInt(T_NoteSheet::kIntSelLength), 3);
        const std::string text = tab.GetText();
        EXPECT_EQ(tab.GetStr(T_NoteSheet::kStrSelText), text.substr(1, 3));
        // Setting the selected text replaces the selection, so "first" becomes "fZZt" and "alpha"
        // becomes "aZZa". It counts as an edit.
        tab.SetStr(T_NoteSheet::kStrSelText, "ZZ");
        EXPECT_EQ(tab.GetText(), text.substr(0, 1) + "ZZ" + text.substr(4));
        EXPECT_TRUE(tab.Modified());

        EXPECT_FALSE(tab.GetFlag(T_NoteSheet::kFlagOverwrite));
        QTest::keyClick(tab.GetEditorControl(), Qt::Key_Insert);
        EXPECT_TRUE(tab.GetFlag(T_NoteSheet::kFlagOverwrite));
        // The second press goes back to insert mode, so the next node starts in the mode that the
        // check above expects.
        QTest::keyClick(tab.GetEditorControl(), Qt::Key_Insert);

        tab.SetFlag(T_NoteSheet::kFlagReadOnly, true);
        EXPECT_TRUE(tab.GetFlag(T_NoteSheet::kFlagReadOnly));
        const std::string before = tab.GetText();
        QTest::keyClicks(tab.GetEditorControl(), "r");
        EXPECT_EQ(tab.GetText(), before);  // the user cannot type into a read-only tab
        tab.SetFlag(T_NoteSheet::kFlagReadOnly, false);
        EXPECT_FALSE(tab.GetFlag(T_NoteSheet::kFlagReadOnly));

        EXPECT_FALSE(tab.GetFlag(T_NoteSheet::kFlagBrowserShowing));
        // An index that stands for nothing answers with false, 0 or an empty string and does not
        // fail.
        EXPECT_FALSE(tab.GetFlag(42));
        EXPECT_EQ(tab.GetInt(42), 0);
        EXPECT_EQ(tab.GetStr(42), "");
        // Stores the edit so that the next round starts from an unmodified tab.
        tab.StoreText(false);
    }
}

TEST_F(NoteSheetTest, SelectedWordAndMultiLineSelection)
{
    control->ShowNodeActive(AddPlain("a", "one two\r\nthree\r\n"));
    T_NoteSheet& tab = Sheet(0);
    // A caret without a selection takes the word it stands at.
    tab.SetSelection(4, 0);
    EXPECT_EQ(tab.GetSelectedWord(), "two");
    EXPECT_FALSE(tab.HasMultiLineSelection());
    tab.SetSelection(3, 4);
    EXPECT_EQ(tab.GetSelectedWord(), "two");  // trimmed
    // Six positions from 4: "two", the two of the line break and the "t" of "three". The count
    // takes in the selection alone, 3 + 1 characters on 2 lines.
    tab.SetSelection(4, 6);
    EXPECT_TRUE(tab.HasMultiLineSelection());
    EXPECT_EQ(tab.CountText(), (R_TextCount{4, 4, 2, 2}));  // "two", "t"
}

TEST_F(NoteSheetTest, ChangingTheDocTypeKeepsTheTextAsPlainText)
{
    // The body looks like RTF but belongs to a plain node. On the change of type it must go into
    // the rich editor as literal text; read as RTF it would lose its braces and the control word.
    T_TreeNode* node = AddPlain("p", "{\\rtf1 looks like rtf}\r\nline\r\n");
    // Plain-text nodes use images 12 above those of rich ones, so 15 turns into 3 on the change to
    // RTF and back into 15 afterwards.
    node->SetImageIndex(12 + 3);
    node->LineMarks = {1};
    control->ShowNodeActive(node);
    T_NoteSheet& tab = Sheet(0);

    tab.SetDocType(T_TreeNode::kDocRtf);
    EXPECT_EQ(node->DocType, T_TreeNode::kDocRtf);
    EXPECT_EQ(node->ImageIndex(), 3);
    EXPECT_EQ(node->SelectedIndex(), 3);
    // Line marks belong to the plain editor, so the change to rich text drops them from the node.
    EXPECT_TRUE(node->LineMarks.empty());
    EXPECT_TRUE(tab.RichEditor().isVisible());
    EXPECT_EQ(tab.GetText(), "{\\rtf1 looks like rtf}\r\nline\r\n");
    // The change of type counts as an edit, with one notice, although the text stays the same.
    EXPECT_TRUE(tab.Modified());
    EXPECT_EQ(page.modifiedNotices, 1);

    tab.SetDocType(T_TreeNode::kDocTxt);
    EXPECT_EQ(node->ImageIndex(), 15);
    EXPECT_TRUE(tab.PlainEditor().isVisible());
    EXPECT_EQ(tab.GetText(), "{\\rtf1 looks like rtf}\r\nline\r\n");
    tab.StoreText(false);
    EXPECT_EQ(node->Body.Text(), "{\\rtf1 looks like rtf}\r\nline\r\n");
}

TEST_F(NoteSheetTest, CaretPositionCountsLogicalLinesWhenTheLeftBarDoes)
{
    control->ShowNodeActive(AddRich("rich"));
    Sheet(0).SetSelection(10, 0);  // "sec|ond"
    EXPECT_EQ(Sheet(0).GetCaretPos(), QPoint(3, 1));

    control->ShowNodeActive(AddPlain("plain", "top\r\n" + std::string(25, 'x') + "\r\n"));
    T_NoteSheet& tab = Sheet(0);
    T_EditEx& editor = tab.PlainEditor();
    // A copy of the settings: changes to it reach the editor only through SetProp, which is why it
    // is called again after the mode changes below.
    ted::TEditorProp prop = editor.Prop();
    prop.WordWrap = true;
    prop.WrapOption.WrapByte = 10;
    prop.Leftbar.ShowNumberMode = ted::TNumberMode::nmLine;
    editor.SetProp(prop);
    tab.SetSelection(5 + 15, 0);  // the sixth byte of the second wrapped row of line 1
    ASSERT_EQ(editor.Row(), 2);
    EXPECT_EQ(tab.GetCaretPos(), QPoint(15, 1));
    prop.Leftbar.ShowNumberMode = ted::TNumberMode::nmRow;
    editor.SetProp(prop);
    EXPECT_EQ(tab.GetCaretPos(), QPoint(5, 2));
    tab.ScrollToCaret();
    // Scrolling must leave no update level open behind it.
    EXPECT_EQ(tab.UpdateCount(), 0);
}

TEST_F(NoteSheetTest, ReloadShowsTheBodyWithTheModifiedStateOfTheLastStore)
{
    T_TreeNode* node = AddPlain("p");
    control->ShowNodeActive(node);
    T_NoteSheet& tab = Sheet(0);
    QTest::keyClicks(&tab.PlainEditor(), "x");
    tab.StoreText(false);
    // The store clears the modified state but remembers that there was one. ReloadText puts that
    // remembered state back, so the tab counts as modified again although the text has just come
    // from the node.
    ASSERT_TRUE(tab.ModifiedAtStore());
    node->Body = "replaced\r\n";
    tab.ReloadText();
    EXPECT_EQ(tab.GetText(), "replaced\r\n");
    EXPECT_TRUE(tab.Modified());
    EXPECT_EQ(tab.UpdateCount(), 0);
}

TEST_F(NoteSheetTest, TheDatePlaceShowsAsTheFlagsAsk)
{
    // A flag looks at its own value only: the progress flag with progress 0 hides the place even
    // though a due date is set, and with no flag nothing shows it, whatever the node holds.
    struct Case {
        uint8_t flags;
        int progress;
        const char* due;
        const char* completed;
        bool shown;
    } cases[] = {
        {0, 50, "2026/05/01", "2026/05/02", false},
        {T_NoteSheet::kDateOnProgress, 50, "", "", true},
        {T_NoteSheet::kDateOnProgress, 0, "2026/05/01", "", false},
        {T_NoteSheet::kDateOnDeadline, 0, "2026/05/01", "", true},
        {T_NoteSheet::kDateOnCompleted, 0, "", "2026/05/02", true},
    };
    for (const Case& c : cases) {
        // A new node for each row, so that ShowNodeActive has to switch nodes and work out the
        // place again.
        T_TreeNode* node = AddPlain("d");
        node->NodeDate.Progress = c.progress;
        node->NodeDate.Dates[R_NodeDate::kDue] = c.due;
        node->NodeDate.Dates[R_NodeDate::kCompleted] = c.completed;
        control->SetDatePanelFlags(c.flags);
        control->ShowNodeActive(node);
        EXPECT_EQ(Sheet(0).DateContainer().isVisible(), c.shown) << int(c.flags) << " " << c.progress;
    }
    control->SetDatePanelVisible(true);
    EXPECT_TRUE(Sheet(0).DateContainer().isVisible());
}

TEST_F(NoteSheetTest, ATabWithoutANodeAnswersNothing)
{
    // The tab that is there before a node has been shown. Setters and the store do nothing on it
    // and getters give empty answers; GetEditor gives null, so callers have to check it.
    T_NoteSheet& tab = Sheet(0);
    ASSERT_EQ(tab.Node(), nullptr);
    tab.SetInt(T_NoteSheet::kIntSelStart, 3);
    tab.SetStr(T_NoteSheet::kStrSelText, "x");
    EXPECT_FALSE(tab.GetFlag(T_NoteSheet::kFlagOverwrite));
    EXPECT_EQ(tab.GetInt(T_NoteSheet::kIntSelStart), 0);
    EXPECT_EQ(tab.GetStr(T_NoteSheet::kStrSelText), "");
    EXPECT_EQ(tab.GetEditor(), nullptr);
    EXPECT_EQ(tab.GetText(), "");
    tab.StoreText(true);
    EXPECT_FALSE(tab.Modified());
}

TEST_F(NoteSheetTest, HtmlAndWikiNodesShowInThePlainEditor)
{
    // With the browser view off, and for extensions that are not exactly html, wiki or mht;
    // the browser view itself is shown by the web tests.
    struct Case {
        const char* ext;
        bool browserView;
    };
    // "HTML" and "Wiki" have the view on but differ in case from the names that count; the
    // lower-case ones match but have the view off. Both conditions must hold for the browser to
    // show.
    for (const Case& c : {Case{"HTML", true}, Case{"Wiki", true}, Case{"html", false}, Case{"wiki", false}, Case{"mht", false}}) {
        control->SetBrowserView(c.browserView);
        T_TreeNode* node = AddPlain(c.ext, "<p>x</p>\r\n");
        node->Ext = c.ext;
        control->ShowNodeActive(node);
        T_NoteSheet& tab = *control->GetActiveSheet();
        EXPECT_TRUE(tab.PlainEditor().isVisible()) << c.ext;
        // The plain editor gets a file name made of a dot and the extension alone.
        EXPECT_EQ(tab.PlainEditor().FileName(), std::string(".") + c.ext);
        EXPECT_FALSE(tab.GetFlag(T_NoteSheet::kFlagBrowserShowing));
        // The pane is not even created: the loop uses one control throughout, and a pane made in
        // an earlier round would show up here.
        EXPECT_EQ(tab.BrowserPane(), nullptr);
    }
}

TEST_F(NoteSheetTest, ReadOnlyComesFromTheTreeOrTheNode)
{
    T_TreeNode* plain = AddPlain("plain");
    plain->ReadOnly = true;
    control->ShowNodeActive(plain);
    EXPECT_TRUE(Sheet(0).GetFlag(T_NoteSheet::kFlagReadOnly));
    // 1 for plain text and 4 for read-only.
    EXPECT_EQ(Sheet(0).ImageIndex(), 5);

    // This node does not set its own mark, so the read-only state has to come from the tree.
    page.treeReadOnly = true;
    T_TreeNode* other = AddPlain("other");
    control->ShowNodeActive(other);
    EXPECT_TRUE(Sheet(0).GetFlag(T_NoteSheet::kFlagReadOnly));
}

TEST_F(NoteSheetTest, CaptionsFollowThePagesWidthLimit)
{
    // The page's limits are set before the node is shown. The first 6 bytes of the title are "R&D
    // no"; the ampersand is doubled after the cut and does not count towards the width.
    page.maxEditTabWidth = 6;
    page.maxEditTabEllipse = true;
    control->ShowNodeActive(AddRich("R&D notes"));
    EXPECT_EQ(Sheet(0).Caption(), "R&&D no...");
}

// The editor's row marks are cleared before a node's marks are put back: marks the user set in
// the node shown before never survive into the next one.
TEST_F(NoteSheetTest, RestoredRowMarksAreExactlyTheNodesMarks)
{
    SetOptions({TSysOption::eSYS_KEEPLINEMARK});
    T_TreeNode* first = AddPlain("first");
    T_TreeNode* second = AddPlain("second", "one\r\ntwo\r\nthree\r\nfour\r\n");
    second->LineMarks = {3};
    control->ShowNodeActive(first);
    T_NoteSheet& tab = Sheet(0);
    // Set in the editor and not in the node, as a user would do it; they reach the node when the
    // tab moves on to the next one.
    tab.PlainEditor().SetRowMark(1, true);
    tab.PlainEditor().SetRowMark(2, true);

    control->ShowNodeActive(second);  // the same, unlocked tab takes it
    ASSERT_EQ(tab.Node(), second);
    EXPECT_EQ(EditorMarks(tab), (std::vector<int>{3}));
    EXPECT_EQ(first->LineMarks, (std::vector<int32_t>{1, 2}));  // stored on leaving

    control->ShowNodeActive(first);
    EXPECT_EQ(EditorMarks(tab), (std::vector<int>{1, 2}));

    // Without keeping line marks the next node shows none.
    SetOptions({});
    control->ShowNodeActive(second);
    EXPECT_TRUE(EditorMarks(tab).empty());
}

TEST_F(NoteSheetTest, AnUpdateLevelIsReleasedWhenTheWorkThrows)
{
    control->ShowNodeActive(AddPlain("plain"));
    T_NoteSheet& tab = Sheet(0);
    try {
        // The constructor raises the update level and the destructor lowers it. The object lives
        // inside the try block, so unwinding destroys it before the handler runs; a level left
        // open would keep back later change notices.
        T_SheetUpdate update(tab);
        EXPECT_EQ(tab.UpdateCount(), 1);
        throw std::runtime_error("fails");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(tab.UpdateCount(), 0);
    QTest::keyClicks(&tab.PlainEditor(), "x");
    EXPECT_TRUE(tab.Modified());  // change notices flow again
}

// What a tab writes into a stream: the selection unless the whole text is asked for, RTF only
// for a rich-text node and only when asked, always from the start of the stream.
TEST_F(NoteSheetTest, WriteToStreamWritesTheSelectionOrTheWholeText)
{
    // Start and length are the selection made before the write; `positionAtStart` says whether the
    // stream stands at 0 afterwards. An empty selection gives the whole text, as in the row with 2
    // and 0.
    struct Case {
        const char* name;
        bool rich;
        int64_t selStart, selLength;
        bool asRtf, whole;
        std::string expected;  // for RTF: how the text starts
        bool positionAtStart;
    };
    const Case cases[] = {
        {"plain selection", false, 7, 4, false, false, "beta", true},
        {"plain selection, whole", false, 7, 4, false, true, "alpha\r\nbeta\r\ngamma\r\n", true},
        {"plain without selection", false, 2, 0, false, false, "alpha\r\nbeta\r\ngamma\r\n", true},
        {"plain as RTF stays plain", false, 7, 4, true, false, "beta", true},
        {"rich selection as text", true, 2, 3, false, false, "rst", true},
        {"rich without selection as text", true, 0, 0, false, false, "first\r\nsecond", true},
        {"rich selection as RTF", true, 2, 3, true, false, "{\\rtf", false},
        {"rich whole as RTF", true, 2, 3, true, true, "{\\rtf", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        T_TreeNode* node = c.rich ? AddRich(c.name) : AddPlain(c.name);
        control->ShowNodeActive(node);
        T_NoteSheet& tab = *control->GetActiveSheet();
        tab.SetSelection(c.selStart, c.selLength);
        QBuffer stream;
        stream.open(QIODevice::ReadWrite);
        // Leaves old bytes in the stream and its position behind them, so text written without
        // going back to the start would not be found at the front.
        stream.write("left over from before, longer than any text written here ...");
        tab.WriteToStream(stream, c.asRtf, c.whole);
        // Compares as many bytes as the row expects: old bytes may follow the text, and for RTF
        // only the opening is given.
        const std::string written = stream.data().left(static_cast<qsizetype>(c.expected.size())).toStdString();
        EXPECT_EQ(written, c.expected);
        // After the RTF of a selection the stream is not at its start, so whoever reads it next
        // has to seek first; in the other rows it can be read at once.
        EXPECT_EQ(stream.pos() == 0, c.positionAtStart);
        if (c.rich && c.asRtf) {
            // The RTF holds the text asked for, and only that.
            const std::string rtf = stream.data().toStdString();
            // "rst" is the selection and also part of "first", so it is found both ways; "second"
            // lies outside the selection and may appear only when the whole text was asked for.
            EXPECT_NE(rtf.find("rst"), std::string::npos);
            EXPECT_EQ(rtf.find("second") != std::string::npos, c.whole);
        }
    }
}

TEST_F(NoteSheetTest, ReplaceFromStreamReplacesAndSelectsWhatItRead)
{
    // Plain text read in gets a line break at its end if it has none. "abc" over "two" gives "one
    // abc", that new break and the one already there, and the selection covers the 5 positions of
    // "abc" with its break. Without a selection the whole text is replaced and the caret goes to
    // 0.
    struct Case {
        const char* name;
        bool rich;
        std::string body;  // plain nodes only
        int64_t selStart, selLength;
        bool asRtf;
        std::string input;
        std::string text;  // the editor's text afterwards
        int64_t newStart, newLength;
        bool modified;
    };
    // RTF is taken as it is, with no break added: "N" over "first" leaves a selection of length 1.
    // An empty stream leaves text, selection and modified state alone instead of deleting the
    // selection.
    const Case cases[] = {
        {"into an empty plain node", false, "", 0, 0, false, "abc", "abc\r\n", 0, 0, true},
        {"over a plain selection", false, "one two\r\n", 4, 3, false, "abc", "one abc\r\n\r\n", 4, 5, true},
        {"lines end with CR LF", false, "x\r\n", 0, 0, false, "a\rb\nc", "a\r\nb\r\nc\r\n", 0, 0, true},
        {"an empty stream changes nothing", false, "keep\r\n", 0, 2, false, "", "keep\r\n", 0, 2, false},
        {"over a rich selection as text", true, "", 2, 3, false, "XY", "fiXY\r\n\r\nsecond", 2, 4, true},
        {"rich as RTF, whole", true, "", 0, 0, true, "{\\rtf1\\ansi new\\par}", "new\r\n", 0, 0, true},
        {"rich as RTF, selection", true, "", 0, 5, true, "{\\rtf1\\ansi N}", "N\r\nsecond", 0, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        T_TreeNode* node = c.rich ? AddRich(c.name) : AddPlain(c.name, c.body);
        control->ShowNodeActive(node);
        T_NoteSheet& tab = *control->GetActiveSheet();
        tab.SetSelection(c.selStart, c.selLength);
        QBuffer stream;
        stream.setData(QByteArray::fromStdString(c.input));
        stream.open(QIODevice::ReadOnly);
        tab.ReplaceFromStream(stream, c.asRtf);
        EXPECT_EQ(tab.GetText(), c.text);
        EXPECT_EQ(tab.GetInt(T_NoteSheet::kIntSelStart), c.newStart);
        EXPECT_EQ(tab.GetInt(T_NoteSheet::kIntSelLength), c.newLength);
        EXPECT_EQ(tab.Modified(), c.modified);
        // The rows share one control, so the modified state is cleared for the next row to show
        // its own result.
        control->SetModified(false);
    }
}

TEST_F(NoteSheetTest, LetterConversionMarksTheTabModifiedOnlyWhenItChangedSomething)
{
    TLetterConvOptions nothing;
    // The page index picks the group of conversions to run, and with none of that group switched
    // on the call goes through without changing a letter. `upper` is the same with one option
    // added.
    nothing.ActivePageIndex = 1;
    TLetterConvOptions upper = nothing;
    upper.LrgSmls.Include(TLrgSmlOption::eLRGSML_HAN);
    for (const bool rich : {false, true}) {
        SCOPED_TRACE(rich ? "rich" : "plain");
        control->ShowNodeActive(rich ? AddRich("r") : AddPlain("p"));
        T_NoteSheet& tab = *control->GetActiveSheet();
        tab.SetSelection(0, 3);
        tab.ConvertLetters(nothing);
        EXPECT_FALSE(tab.Modified());
        // The counter runs on through both rounds, so the check compares with its value just
        // before the conversion.
        const int notices = page.modifiedNotices;
        tab.ConvertLetters(upper);
        EXPECT_TRUE(tab.Modified());
        EXPECT_EQ(page.modifiedNotices, notices + 1);
        EXPECT_EQ(tab.GetText().substr(0, 3), rich ? "FIR" : "ALP");
        tab.StoreText(false);
        control->SetModified(false);
    }
}

// The tab conversion is the plain editor's: a rich-text node keeps its tabs and stays unmodified.
TEST_F(NoteSheetTest, LetterConversionOfTabsIsForPlainTextOnly)
{
    TLetterConvOptions tabs;
    tabs.ActivePageIndex = 2;
    tabs.Tab2Spc = true;
    for (const bool rich : {false, true}) {
        SCOPED_TRACE(rich ? "rich" : "plain");
        control->ShowNodeActive(rich ? AddRich("r") : AddPlain("p"));
        T_NoteSheet& tab = *control->GetActiveSheet();
        // Both editors offer the same text interface, so the tab character can be put in the same
        // way for either.
        T_TextEditor& editor = rich ? tab.RichEditor().TextInterface() : tab.PlainEditor().TextInterface();
        editor.SetText("a\tb");
        // Cleared after the text is set, so that what is checked below comes from the conversion
        // alone.
        control->SetModified(false);
        tab.SetSelection(0, 3);
        tab.ConvertLetters(tabs);
        // The plain text loses its tab and counts as modified; for the rich one neither happens.
        // Both checks turn on the same condition.
        EXPECT_EQ(tab.Modified(), !rich);
        EXPECT_EQ(tab.GetText().find('\t') == std::string::npos, !rich);
        tab.StoreText(false);
        control->SetModified(false);
    }
}

// The place of the attachment list shows for a node with attachments only; when it goes while
// it holds the focus, the focus goes back to the editor.
TEST_F(NoteSheetTest, TheAttachmentPlaceShowsForNodesWithAttachments)
{
    T_TreeNode* attached = AddPlain("attached");
    attached->AddAttachment("a.txt", 1);
    T_TreeNode* bare = AddPlain("bare");
    window.activateWindow();
    // Qt gives a widget the focus only in an active window, so without this wait the focus checks
    // could fail for reasons outside the tab.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    control->ShowNodeActive(attached);
    T_NoteSheet& tab = Sheet(0);
    EXPECT_TRUE(tab.AttachContainer().isVisible());

    // The container is the parent and deletes the field. It gives the place something that can
    // hold the focus.
    auto* item = new QLineEdit(&tab.AttachContainer());
    tab.AttachContainer().layout()->addWidget(item);
    item->show();
    item->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(item->hasFocus());

    // The place is hidden with the focused field inside it. The tab has to hand the focus to the
    // editor itself, or typing would go nowhere.
    control->ShowNodeActive(bare);
    EXPECT_FALSE(tab.AttachContainer().isVisible());
    EXPECT_TRUE(tab.PlainEditor().hasFocus());

    // With the list hidden for the browser view it stays hidden for attached nodes too.
    SetOptions({TSysOption::eSYS_WEBATTACHHIDE});
    control->ShowNodeActive(attached);
    // The option alone hides nothing; the browser view flag has to be set too, and clearing the
    // flag brings the list back.
    EXPECT_TRUE(tab.AttachContainer().isVisible());
    tab.SetFlag(T_NoteSheet::kFlagBrowserView, true);
    EXPECT_FALSE(tab.AttachContainer().isVisible());
    tab.SetFlag(T_NoteSheet::kFlagBrowserView, false);
    EXPECT_TRUE(tab.AttachContainer().isVisible());
}

// A right click in either editor opens the menu the page handed in, naming that editor.
TEST_F(NoteSheetTest, EditorsOpenTheMenusThePageHandsIn)
{
    QMenu plainMenu;
    QMenu richMenu;
    plainMenu.addAction("plain");
    richMenu.addAction("rich");
    control->SetPopupMenu(T_NoteControl::kPopupPlainEditor, &plainMenu);
    control->SetPopupMenu(T_NoteControl::kPopupRichEditor, &richMenu);
    T_TreeNode* plain = AddPlain("plain");
    T_TreeNode* rich = AddRich("rich");
    struct Case {
        T_TreeNode* node;
        QMenu* menu;
        QMenu* other;
    };
    for (const Case& c : {Case{plain, &plainMenu, &richMenu}, Case{rich, &richMenu, &plainMenu}}) {
        control->ShowNodeActive(c.node);
        QWidget* editor = control->GetActiveSheet()->GetEditorControl();
        auto* area = qobject_cast<QAbstractScrollArea*>(editor);
        ASSERT_NE(area, nullptr);
        const QPoint at(20, 10);
        // The event goes to the viewport, where a scroll area receives its mouse and menu events,
        // with the same point given in the viewport and on the screen.
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, area->viewport()->mapToGlobal(at));
        // sendEvent returns once the event has been handled, so the menu has to open without
        // waiting for a choice; one that blocked would keep the checks below from being reached.
        QApplication::sendEvent(area->viewport(), &event);
        EXPECT_TRUE(c.menu->isVisible());
        EXPECT_FALSE(c.other->isVisible());
        // The menu carries the editor it was opened from in this property, so its actions can tell
        // which one they are meant for.
        EXPECT_EQ(c.menu->property("PopupComponent").value<QObject*>(), editor);
        // Closed so that the next round starts with both menus hidden; otherwise its check on the
        // other menu would fail.
        c.menu->close();
    }
}

// The list goes to the caret of the shown editor, which keeps the focus until it is unlocked.
TEST_F(NoteSheetTest, TheInputAssistListOpensAtTheCaretAndHoldsTheFocus)
{
    // A fixed, large screen leaves room below the caret, so the list is not moved above it
    // whatever the real display is.
    vcl::TFixedScreen screen(1, vcl::Bounds(0, 0, 4000, 3000), vcl::Bounds(0, 0, 4000, 3000));
    vcl::TScreenScope scope(screen);
    for (const bool rich : {false, true}) {
        SCOPED_TRACE(rich ? "rich" : "plain");
        control->ShowNodeActive(rich ? AddRich("r") : AddPlain("p"));
        T_NoteSheet& tab = *control->GetActiveSheet();
        // "first" and "alpha" both have 5 letters, so with the line break position 7 starts the
        // second line in either editor.
        tab.SetSelection(7, 0);  // the start of the second line in both
        QWidget list;
        list.resize(120, 80);
        tab.ShowInputSupport(list);
        EXPECT_TRUE(list.isVisible());
        QWidget& editor = *tab.GetEditorControl();
        // The lock is a counter in the editor: showing the list raises it to 1, and UnlockFocus
        // brings it back to 0.
        const int locks = rich ? tab.RichEditor().KillFocusLock() : tab.PlainEditor().KillFocusLock();
        EXPECT_EQ(locks, 1);
        // The top of the text area in screen coordinates, the ones a top-level list is placed in.
        const QPoint firstLine = static_cast<QAbstractScrollArea&>(editor).viewport()->mapToGlobal(QPoint(0, 0));
        EXPECT_GT(list.y(), firstLine.y());  // under the second line, so below the first
        tab.UnlockFocus();
        EXPECT_EQ(rich ? tab.RichEditor().KillFocusLock() : tab.PlainEditor().KillFocusLock(), 0);
    }
}

} // namespace
