// The node tab's plain-text editor: links, hover, left-bar marks and cursor, triple click, shell
// popup, and what an input method reads and takes back when it reconverts.
#include "editors/EditEx.h"
#include "platform/teditor/Editor.h"
#include "platform/win/Clock.h"
#include "platform/win/Codepage932.h"
#include "support/MouseMove.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QInputMethodQueryEvent>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using namespace orrelin;

// Every blank-separated word starting with "<" or "http" is a link (21).
class LinkWords : public ted::TColorizer {
public:
    void UpdateRowAttribute(int, const ted::TRowSource&, ted::TRowAttributeData&) override {}
    // Positions and lengths are bytes within the given text: "go <node:abc> or" gives one token at
    // 3 with length 10, angle brackets included. The number 21 is the kind that the link tests
    // later expect in OnLinkClick.
    void Tokenize(std::string_view text, const ted::TRowAttributeData&,
                  const std::function<void(const ted::TToken&)>& sink) override
    {
        size_t i = 0;
        while (i < text.size()) {
            // Searching for a blank byte cannot split a double-byte character, since second bytes
            // in Shift_JIS start at 0x40. Two blanks in a row give an empty word, which matches
            // neither prefix.
            size_t end = text.find(' ', i);
            if (end == std::string_view::npos)
                end = text.size();
            const std::string_view word = text.substr(i, end - i);
            if (word.starts_with("<") || word.starts_with("http"))
                sink(ted::TToken{static_cast<int>(i), static_cast<int>(word.size()), 21, false, {}});
            // Steps over the blank. After the last word this is one past the size, which still
            // ends the loop.
            i = end + 1;
        }
    }
};

// The prefixes file:, open: and exec: are removed, and paths starting with a dot are resolved
// against the folder, whether or not it ends in a slash. An empty result means that the link names
// no file: another scheme, or a prefix with no path after it.
TEST(EditExLinks, LinkFileNameResolvesPrefixesSlashesAndRelativePaths)
{
    struct Case {
        const char* link;
        const char* folder;
        std::string expected;
    };
    const Case cases[] = {
        {"file:///home/u/a.txt", "/n", "/home/u/a.txt"},
        {"open:/tmp/x", "", "/tmp/x"},
        {"exec:./tool.sh", "/n/sub", "/n/sub/tool.sh"},
        {"exec:./tool.sh", "/n/sub/", "/n/sub/tool.sh"},
        {"file:.\\doc\\a.txt", "/n", "/n/doc/a.txt"},
        {"file:../up.txt", "/n/sub", "/n/up.txt"},
        {"http://example.com", "/n", ""},
        {"node:abc", "/n", ""},
        {"file:", "/n", ""},
        {"file:///", "/n", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LinkFileName(c.link, c.folder), c.expected) << c.link << " in " << c.folder;
    // A trail byte 0x5C of a double-byte character is not a separator: "表" is 0x95 0x5C.
    EXPECT_EQ(LinkFileName("file:/a\x95\x5C\\b", ""), "/a\x95\x5C/b");
}

// Position 6 lies in "node:abc" and position 20 in the web address. The angle brackets are not
// part of the result, and a position outside the line, negative or too large, gives an empty text
// instead of an error.
TEST(EditExLinks, LinkTextAtTakesWhatTheFinderDelimits)
{
    const std::string line = "go <node:abc> or https://x.jp/p now";
    EXPECT_EQ(LinkTextAt(line, 6), "node:abc");
    EXPECT_EQ(LinkTextAt(line, 20), "https://x.jp/p");
    EXPECT_EQ(LinkTextAt(line, 1), "");
    EXPECT_EQ(LinkTextAt(line, -1), "");
    EXPECT_EQ(LinkTextAt(line, 1000), "");
}

class EditExTest : public testing::Test {
protected:
    // The editor is a child of the page, which deletes it. The window must be exposed before a
    // test starts, because the tests turn text positions into pixels and send mouse events there,
    // and that needs a finished layout.
    void SetUp() override
    {
        page.resize(600, 300);
        auto* layout = new QVBoxLayout(&page);
        editor = new T_EditEx(&page);
        layout->addWidget(editor);
        editor->SetColorizer(std::make_unique<LinkWords>());
        editor->SetUrlView(true);
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    }
    // Pending events are handled before returning, so that work the editor has queued for the new
    // text is done when a test asks for positions.
    void Load(const std::string& text)
    {
        editor->SetText(text);
        QApplication::processEvents();
    }
    // The small offset puts the point inside the character rather than on its edge, where rounding
    // could pick the neighbour.
    QPoint At(int64_t position) const { return editor->PointFromPos(position) + QPoint(1, 2); }

    QWidget page;
    T_EditEx* editor = nullptr;
};

// OpenLink works from the caret and is tried in a node link, in a web address and in plain text.
// The first two go to different callbacks, so each step also checks that the other callback stayed
// quiet.
TEST_F(EditExTest, OpenLinkHandsNodeLinksOnAndNavigatesWebAddresses)
{
    Load("go <node:abc> or https://x.jp/p");
    std::vector<std::pair<std::string, int>> clicked;
    std::vector<std::string> navigated;
    editor->OnLinkClick = [&](const std::string& link, int kind) { clicked.emplace_back(link, kind); };
    editor->OnNavigate = [&](const std::string& url) { navigated.push_back(url); };

    editor->SetSelection(5, 3);
    editor->OpenLink();
    // The three selected characters are given up when the link is opened.
    EXPECT_EQ(editor->SelLength(), 0);
    ASSERT_EQ(clicked.size(), 1u);
    EXPECT_EQ(clicked[0], std::make_pair(std::string("node:abc"), 21));

    editor->SetSelStart(20);
    editor->OpenLink();
    EXPECT_EQ(navigated, std::vector<std::string>{"https://x.jp/p"});
    EXPECT_EQ(clicked.size(), 1u);

    editor->SetSelStart(1);  // plain text: nothing
    editor->OpenLink();
    EXPECT_EQ(clicked.size(), 1u);
    EXPECT_EQ(navigated.size(), 1u);
}

// Five moves give three reports. Position 1 is plain text and reports nothing, 6 and 9 lie in the
// link and report it each time, 20 leaves the link and reports an empty text, and 24 stays outside
// and adds nothing.
TEST_F(EditExTest, HoverReportsTheLinkAndOnceEmptyWhenLeaving)
{
    Load("go <node:abcdef> plain text here");
    std::vector<std::string> hovered;
    editor->OnLinkHover = [&](const std::string& link) { hovered.push_back(link); };
    testsupport::MouseMove(editor->viewport(), At(1));
    EXPECT_TRUE(hovered.empty());
    testsupport::MouseMove(editor->viewport(), At(6));
    testsupport::MouseMove(editor->viewport(), At(9));
    testsupport::MouseMove(editor->viewport(), At(20));
    testsupport::MouseMove(editor->viewport(), At(24));
    EXPECT_EQ(hovered, (std::vector<std::string>{"node:abcdef", "node:abcdef", ""}));
    EXPECT_FALSE(editor->HoverActive());
}

TEST_F(EditExTest, LeftbarClickTogglesTheMarkOfTheLogicalLine)
{
    ted::TEditorProp prop = editor->Prop();
    prop.Leftbar.Visible = true;
    prop.WordWrap = true;
    prop.WrapOption.WrapByte = 10;
    editor->SetProp(prop);
    Load("first\r\n" + std::string(25, 'x') + "\r\nlast");
    ASSERT_GT(editor->RowCount(), 3);
    ASSERT_EQ(editor->RowToLine(2), 1);  // a continuation row of line 1

    const QPoint onBar(2, editor->PointFromPos(editor->RowStart(2)).y() + 2);
    ASSERT_TRUE(editor->IsOverLeftbar(onBar));
    QTest::mouseClick(editor->viewport(), Qt::LeftButton, Qt::NoModifier, onBar);
    EXPECT_TRUE(editor->IsRowMarked(1));
    EXPECT_FALSE(editor->IsRowMarked(0));
    QTest::mouseClick(editor->viewport(), Qt::LeftButton, Qt::NoModifier, onBar);
    EXPECT_FALSE(editor->IsRowMarked(1));

    // With the switch off, the same click leaves the mark as it was, here unset.
    editor->LeftbarClickMarks = false;
    QTest::mouseClick(editor->viewport(), Qt::LeftButton, Qt::NoModifier, onBar);
    EXPECT_FALSE(editor->IsRowMarked(1));
}

TEST_F(EditExTest, TripleClickSelectsTheLineOnlyNearTheDoubleClick)
{
    // Replaces real time for the triple-click timer, so the test decides exactly when the
    // double-click time is over and does not depend on the speed of the machine.
    win::TFakeClock clock;
    const int doubleClickTime = QApplication::doubleClickInterval();
    Load("one two\r\nthree four five\r\nsix");
    const int64_t lineStart = editor->LineStart(1);
    const QPoint p = At(lineStart + 7);
    struct Case {
        QPoint offset;
        bool selectsLine;
    };
    // The area around the double click is not symmetric: 2 pixels to the left and up still count,
    // 2 pixels to the right no longer do.
    const Case cases[] = {{{1, 1}, true}, {{-2, -2}, true}, {{2, 0}, false}, {{5, 0}, false}};
    for (const Case& c : cases) {
        editor->SetSelStart(0);
        QTest::mouseDClick(editor->viewport(), Qt::LeftButton, Qt::NoModifier, p);
        ASSERT_TRUE(editor->TripleClickTimer().Enabled());
        QTest::mouseClick(editor->viewport(), Qt::LeftButton, Qt::NoModifier, p + c.offset);
        // "three four five" has 15 bytes, so the line break is not selected.
        const bool line = editor->SelStart() == lineStart && editor->SelLength() == 15;
        EXPECT_EQ(line, c.selectsLine) << c.offset.x() << "," << c.offset.y();
        // Lets the timer run out, so that the clicks of one case cannot count as a third click in
        // the next.
        clock.Advance(doubleClickTime);
    }
    // The timer runs for the double-click time and then stops itself; a click near the double
    // click after it is an ordinary click. (The engine counts clicks on its own, in real time: a
    // click elsewhere first ends its count.)
    QTest::mouseDClick(editor->viewport(), Qt::LeftButton, Qt::NoModifier, p);
    // One millisecond before the end the timer is still on; the next millisecond turns it off.
    // This pins the limit at exactly the double-click time.
    clock.Advance(doubleClickTime - 1);
    EXPECT_TRUE(editor->TripleClickTimer().Enabled());
    clock.Advance(1);
    EXPECT_FALSE(editor->TripleClickTimer().Enabled());
    EXPECT_FALSE(editor->TripleClickTimer().Running());
    QTest::mouseClick(editor->viewport(), Qt::LeftButton, Qt::NoModifier, At(0));
    QTest::mouseClick(editor->viewport(), Qt::LeftButton, Qt::NoModifier, p);
    EXPECT_EQ(editor->SelStart(), lineStart + 7);
    EXPECT_EQ(editor->SelLength(), 0);
}

// A double click as Qt delivers it to a widget: press, release, press, the double click itself,
// release. (QTest::mouseDClick alone sends only the double click.)
void DoubleClick(QWidget* widget, QPoint point)
{
    QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, point);
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, point);
    QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, point);
    QTest::mouseDClick(widget, Qt::LeftButton, Qt::NoModifier, point);
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, point);
}

// The sample line puts runs of kanji, hiragana, katakana, ASCII word characters and full-width
// punctuation next to each other. The long vowel mark belongs to the katakana run, and digits and
// the underscore belong to the ASCII word.
TEST_F(EditExTest, DoubleClickSelectsTheRunOfOneCharacterClass)
{
    using win::literals::operator""_sj;
    win::TFakeClock clock;
    const std::string line = "漢字かなカナー abc_1 ，。"_sj;
    Load("first line\r\n" + line + "\r\nlast");
    const int64_t lineStart = editor->LineStart(1);
    struct Case {
        const char* clickedUtf8;  // the double click lands on the second character of this
        const char* wordUtf8;
    };
    const Case cases[] = {
        {"漢字", "漢字"}, {"かな", "かな"}, {"カナ", "カナー"}, {"abc", "abc_1"}, {"，。", "，。"},
    };
    for (const Case& c : cases) {
        // The editor's text is Shift_JIS, so the UTF-8 names of a case are converted before they
        // are searched or compared.
        const std::string clicked = win::Utf8ToSjis(c.clickedUtf8);
        const size_t at = line.find(clicked);
        ASSERT_NE(at, std::string::npos) << c.clickedUtf8;
        // Clicking the second character makes the selection grow to the left as well. A first byte
        // of 0x80 or more means a double-byte character in these samples, so the step is 2 bytes,
        // and 1 for "abc".
        const size_t second = at + (static_cast<unsigned char>(clicked[0]) >= 0x80 ? 2 : 1);
        DoubleClick(editor->viewport(), At(lineStart + static_cast<int64_t>(second)));
        EXPECT_EQ(editor->SelText(), win::Utf8ToSjis(c.wordUtf8)) << c.clickedUtf8;
        EXPECT_EQ(editor->SelStart(), lineStart + static_cast<int64_t>(line.find(win::Utf8ToSjis(c.wordUtf8))));
        clock.Advance(QApplication::doubleClickInterval());
    }
}

// Uses the full event sequence of a double click, so the single presses within it are also shown
// not to disturb the word selection or the triple-click timer.
TEST_F(EditExTest, ThirdClickAfterARealDoubleClickSelectsTheLine)
{
    win::TFakeClock clock;
    Load("one two\r\nthree four five\r\nsix");
    const int64_t lineStart = editor->LineStart(1);
    const QPoint p = At(lineStart + 7);
    DoubleClick(editor->viewport(), p);
    EXPECT_EQ(editor->SelText(), "four");
    QTest::mouseClick(editor->viewport(), Qt::LeftButton, Qt::NoModifier, p);
    EXPECT_EQ(editor->SelStart(), lineStart);
    EXPECT_EQ(editor->SelText(), "three four five");

    // After the double-click time the third click is an ordinary click again.
    editor->SetSelStart(0);
    DoubleClick(editor->viewport(), p);
    clock.Advance(QApplication::doubleClickInterval());
    QTest::mouseClick(editor->viewport(), Qt::LeftButton, Qt::NoModifier, At(0));
    QTest::mouseClick(editor->viewport(), Qt::LeftButton, Qt::NoModifier, p);
    EXPECT_EQ(editor->SelLength(), 0);
}

// A double click contains several presses, yet the link must be followed exactly once. Even tries
// go to the node link and odd ones to the web address, and the total of both lists must grow by
// one with each try.
TEST_F(EditExTest, DoubleClickOnALinkFollowsItEveryTime)
{
    using win::literals::operator""_sj;
    win::TFakeClock clock;
    const std::string line = "詳細は <node:abc/def> と https://x.jp/p を見る"_sj;
    Load("head\r\n" + line + "\r\ntail");
    const int64_t lineStart = editor->LineStart(1);
    const int64_t node = lineStart + static_cast<int64_t>(line.find("<node:"));
    const int64_t web = lineStart + static_cast<int64_t>(line.find("https:"));
    std::vector<std::string> clicked;
    std::vector<std::string> navigated;
    editor->OnLinkClick = [&](const std::string& link, int) { clicked.push_back(link); };
    editor->OnNavigate = [&](const std::string& url) { navigated.push_back(url); };

    constexpr int kTries = 17;
    for (int i = 0; i < kTries; ++i) {
        const bool onWeb = i % 2 == 1;
        // Somewhere inside the link, a different place each time.
        const int64_t position = onWeb ? web + i % 14 : node + i % 13;
        // The pointer has to arrive first, as it would for a user; the link cursor is checked
        // before any button is pressed.
        testsupport::MouseMove(editor->viewport(), At(position));
        ASSERT_TRUE(editor->IsLinkCursor()) << i;
        DoubleClick(editor->viewport(), At(position));
        QApplication::processEvents();
        EXPECT_EQ(clicked.size() + navigated.size(), static_cast<size_t>(i + 1)) << "try " << i;
        // The check for an empty list is needed because a failed count above does not stop the
        // test, and back() on an empty vector is undefined.
        if (onWeb && !navigated.empty())
            EXPECT_EQ(navigated.back(), "https://x.jp/p") << i;
        if (!onWeb && !clicked.empty())
            EXPECT_EQ(clicked.back(), "node:abc/def") << i;
        clock.Advance(QApplication::doubleClickInterval());
    }
}

// The view starts at the top with the caret far below it on row 150, so the key has to scroll.
// Comparing the text proves that Ctrl+L is not taken as an editing key; the tolerance of 1 allows
// for rounding half the visible rows.
TEST_F(EditExTest, CtrlLCentresWithoutTouchingTheText)
{
    std::string text;
    for (int i = 0; i < 200; ++i)
        text += "line " + std::to_string(i) + "\r\n";
    Load(text);
    editor->SetSelStart(editor->LineStart(150));
    editor->SetTopRow(0);
    QTest::keyClick(editor, Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(editor->Text(), text);
    EXPECT_EQ(editor->Row(), 150);
    EXPECT_NEAR(editor->TopRow(), 150 - editor->VisibleRows() / 2, 1);
}

// An unlock without a lock is ignored. If it counted down to -1, the next lock would only bring
// the count back to 0 and have no effect. Two locks and one unlock therefore leave 1.
TEST_F(EditExTest, KillFocusLockNeverGoesBelowZero)
{
    editor->UnlockKillFocus();
    EXPECT_EQ(editor->KillFocusLock(), 0);
    editor->LockKillFocus();
    editor->LockKillFocus();
    editor->UnlockKillFocus();
    EXPECT_EQ(editor->KillFocusLock(), 1);
}

// The same link is opened before and after the notebook folder changes. Both folders hold an
// a.txt, so the reported path alone tells which folder was used.
TEST_F(EditExTest, ContextPopupOffersAnExistingRelativeFileToTheShellMenu)
{
    const auto folder = std::filesystem::temp_directory_path() / ("orrelin-editex-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "a.txt") << "x";
    const auto moved = folder / "saved-as";
    std::filesystem::create_directories(moved);
    std::ofstream(moved / "a.txt") << "x";
    std::filesystem::path notebookFolder = folder;
    // Captures the variable by reference, so that assigning another folder later changes what the
    // editor gets when it asks again.
    editor->NotebookFolder = [&notebookFolder] { return notebookFolder.string(); };

    Load("<file:./a.txt> <file:./missing.txt>");
    std::vector<std::string> shown;
    editor->OnShellMenu = [&](const std::string& name, QPoint) {
        shown.push_back(name);
        return true;
    };
    auto popup = [&](int64_t position) {
        const QPoint p = At(position);
        QContextMenuEvent event(QContextMenuEvent::Mouse, p, editor->viewport()->mapToGlobal(p));
        QApplication::sendEvent(editor->viewport(), &event);
    };
    popup(3);
    EXPECT_EQ(shown, std::vector<std::string>{(folder / "a.txt").string()});
    // The context menu event also puts the caret where the pointer is.
    EXPECT_EQ(editor->SelStart(), 3);
    // A missing file falls back to the ordinary popup (closed at once so the test never blocks).
    QTimer::singleShot(0, [] {
        if (QWidget* menu = QApplication::activePopupWidget())
            menu->close();
    });
    // Position 20 lies in the second link. The shell callback must not be called for it, so the
    // list still has one entry afterwards.
    popup(20);
    EXPECT_EQ(shown.size(), 1u);

    // The notebook saved into another folder: its links resolve there from then on.
    notebookFolder = moved;
    popup(3);
    EXPECT_EQ(shown, (std::vector<std::string>{(folder / "a.txt").string(), (moved / "a.txt").string()}));
    std::filesystem::remove_all(folder);
}

} // namespace

TEST_F(EditExTest, LeftbarShowsTheRowSelectCursorWhileRowSelectIsOn)
{
    ted::TEditorProp prop = editor->Prop();
    prop.Leftbar.Visible = true;
    editor->SetProp(prop);
    Load("first\r\nsecond");
    const QPoint onBar(2, At(0).y());
    ASSERT_TRUE(editor->IsOverLeftbar(onBar));

    testsupport::MouseMove(editor->viewport(), onBar);
    EXPECT_EQ(editor->viewport()->cursor().shape(), Qt::ArrowCursor);

    prop.Caret.RowSelect = true;
    editor->SetProp(prop);
    // The pointer leaves the bar and comes back, so that the cursor is chosen anew after the
    // property has changed.
    testsupport::MouseMove(editor->viewport(), At(3));
    testsupport::MouseMove(editor->viewport(), onBar);
    const QCursor rowSelect = editor->viewport()->cursor();
    EXPECT_EQ(rowSelect.shape(), Qt::BitmapCursor);
    // The arrow points up and to the right, towards the row it selects: its tip is on the right.
    EXPECT_GT(rowSelect.hotSpot().x(), rowSelect.pixmap().width() / 2);
}

// The editor counts bytes of Shift_JIS text, while the input method wants characters, so each
// expected number differs from the byte position. The cases cover both directions of a selection,
// a caret without one, and a selection over two lines.
TEST_F(EditExTest, InputMethodReadsTheSelectionAndItsLinesInCharacters)
{
    using win::literals::operator""_sj;
    Load("一行目\r\n日本語の単語を選ぶ\r\nlast"_sj);
    // The four characters before the word take 8 bytes, so it starts 8 bytes after the line start.
    const int64_t word = editor->LineStart(1) + static_cast<int64_t>("日本語の"_sj.size());
    struct Expected {
        const char* name;
        QString surrounding;
        int cursor;
        int anchor;
        QString selection;
        int absolute;
        QString before;
        QString after;
    };
    const auto query = [&](const Expected& e) {
        const Qt::InputMethodQueries queries = Qt::ImSurroundingText | Qt::ImCursorPosition | Qt::ImAnchorPosition |
                                               Qt::ImCurrentSelection | Qt::ImAbsolutePosition |
                                               Qt::ImTextBeforeCursor | Qt::ImTextAfterCursor;
        // One event carries the whole set of questions, as an input method may ask them, and the
        // editor writes its answers into the same event.
        QInputMethodQueryEvent event(queries);
        QApplication::sendEvent(editor, &event);
        EXPECT_EQ(event.value(Qt::ImSurroundingText).toString(), e.surrounding) << e.name;
        EXPECT_EQ(event.value(Qt::ImCursorPosition).toInt(), e.cursor) << e.name;
        EXPECT_EQ(event.value(Qt::ImAnchorPosition).toInt(), e.anchor) << e.name;
        EXPECT_EQ(event.value(Qt::ImCurrentSelection).toString(), e.selection) << e.name;
        EXPECT_EQ(event.value(Qt::ImAbsolutePosition).toInt(), e.absolute) << e.name;
        EXPECT_EQ(event.value(Qt::ImTextBeforeCursor).toString(), e.before) << e.name;
        EXPECT_EQ(event.value(Qt::ImTextAfterCursor).toString(), e.after) << e.name;
    };
    const QString line1 = QStringLiteral("日本語の単語を選ぶ");

    editor->SetSelection(word, 4);
    // The selected 4 bytes are 2 characters, so the caret is at 6 and the anchor at 4 within the
    // line. The absolute position counts from the start of the text: 3 characters, 2 for the line
    // break and 6 make 11.
    query({"word selected forwards", line1, 6, 4, QStringLiteral("単語"), 11, QStringLiteral("日本語の単語"),
           QStringLiteral("を選ぶ")});

    // Selected backwards with the keyboard: the caret is at the start, the anchor at the end.
    editor->SetSelStart(word + 4);
    QTest::keyClick(editor, Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(editor, Qt::Key_Left, Qt::ShiftModifier);
    // The same word, but cursor and anchor have changed places. The texts before and after follow
    // the caret, so the word now belongs to the text after it, and the absolute position is 3 + 2
    // + 4 = 9.
    query({"word selected backwards", line1, 4, 6, QStringLiteral("単語"), 9, QStringLiteral("日本語の"),
           QStringLiteral("単語を選ぶ")});

    // At a line's start the text before the caret reaches into the line above.
    editor->SetSelStart(editor->LineStart(1));
    query({"line start", line1, 0, 0, QString(), 5, QStringLiteral("一行目\r\n"), line1});

    // A selection over a line break: both lines surround it.
    editor->SetSelection(static_cast<int64_t>("一行"_sj.size()), 8);
    // The selection starts after 4 bytes and covers one character, the line break and two more
    // characters: 2 + 2 + 4 = 8 bytes. Cursor and anchor count from the start of the first line, 3
    // + 2 + 2 = 7 and 2, but the text before the caret starts at the caret's own line.
    query({"over a line break", QStringLiteral("一行目\r\n日本語の単語を選ぶ"), 7, 2,
           QStringLiteral("目\r\n日本"), 7, QStringLiteral("日本"), QStringLiteral("語の単語を選ぶ")});
}

// Reconverting replaces text that is already in the editor. The input method either relies on the
// selection or names a range relative to the caret, and both ways must exchange whole characters,
// not bytes: 2 characters before the caret are 4 bytes here.
TEST_F(EditExTest, InputMethodTakesBackTheWordItReconverts)
{
    using win::literals::operator""_sj;
    const std::string text = "日本語の単語を選ぶ"_sj;
    const int64_t word = static_cast<int64_t>("日本語の"_sj.size());
    struct Case {
        const char* name;
        int64_t selStart;
        int64_t selLength;
        int replaceFrom;  // characters from the caret
        int replaceLength;
        QString commit;
        std::string expected;
    } cases[] = {
        {"the selection", word, 4, 0, 0, QStringLiteral("短語"), "日本語の短語を選ぶ"_sj},
        {"characters before the caret", word + 4, 0, -2, 2, QStringLiteral("短語"), "日本語の短語を選ぶ"_sj},
        {"characters after the caret", word, 0, 0, 2, QStringLiteral("単位"), "日本語の単位を選ぶ"_sj},
        {"taken back, nothing committed", word + 4, 0, -2, 2, QString(), "日本語のを選ぶ"_sj},
    };
    for (const Case& c : cases) {
        Load(text);
        editor->SetSelection(c.selStart, c.selLength);
        QInputMethodEvent event;
        // With an empty commit text the named range is simply removed, which the last case checks.
        // A range of 0, 0 names nothing, so in the first case the selection is what gets replaced.
        event.setCommitString(c.commit, c.replaceFrom, c.replaceLength);
        QApplication::sendEvent(editor, &event);
        EXPECT_EQ(editor->Text(), c.expected) << c.name;
    }
}
