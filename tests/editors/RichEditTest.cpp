#include "editors/RichEdit.h"

#include "platform/win/Codepage932.h"

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QImage>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

using namespace richedit;
using namespace win::literals;

namespace orrelin {
namespace {

// An editor whose drops all come from itself (a synthetic drop has no drag source), with the
// selection's drag data at hand.
class Editor : public T_RichEdit {
public:
    bool dragFromHere = false;
    using T_RichEdit::createMimeDataFromSelection;

protected:
    bool DraggedFromHere(const QDropEvent& e) const override { return dragFromHere || T_RichEdit::DraggedFromHere(e); }
};

const char* const kStart = "{\\rtf1{\\fonttbl{\\f0\\fcharset128 G;}}\\f0 plain \\b bold\\b0  \\i it\\i0\\par "
                           "second\\tab line\\par end}";

CHARFORMAT Effect(uint32_t mask, bool on)
{
    CHARFORMAT cf;
    cf.dwMask = mask;
    cf.dwEffects = on ? (mask & 0x0F) : 0;
    return cf;
}

struct UndoEditor : ::testing::Test {
    Editor edit;

    void SetUp() override
    {
        edit.resize(400, 300);
        edit.SetWantTabs(true);
        edit.show();
        QApplication::clipboard()->clear();
    }

    void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(&edit, static_cast<Qt::Key>(key), mods); }
    void Type(const char* text) { QTest::keyClicks(&edit, QString::fromUtf8(text)); }
    void Ime(const QString& preedit, const QString& commit = {})
    {
        QInputMethodEvent event(preedit, {});
        if (!commit.isEmpty())
            event.setCommitString(commit);
        QCoreApplication::sendEvent(&edit, &event);
    }
    void Drop(const QMimeData& mime, int at)
    {
        const QPoint point = edit.PosFromChar(at) + QPoint(1, 3);
        QDragEnterEvent enter(point, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(edit.viewport(), &enter);
        QDropEvent drop(QPointF(point), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(edit.viewport(), &drop);
    }
    std::string Rtf() { return edit.StreamOut(SF_RTF); }
    void Caret(int pos) { edit.SetSel(pos, pos); }
    // Undoes by Ctrl+Z until nothing is left; the number of steps.
    int UndoAll()
    {
        int steps = 0;
        while (edit.CanUndo() && steps < 100) {
            Key(Qt::Key_Z, Qt::ControlModifier);
            ++steps;
        }
        return steps;
    }
    int RedoAll()
    {
        int steps = 0;
        while (edit.CanRedo() && steps < 100) {
            edit.Redo();
            ++steps;
        }
        return steps;
    }
};

TEST_F(UndoEditor, TypedWordsAreOneStepEachAndRedoReturns)
{
    struct Case {
        const char* typed;
        int steps;
    } cases[] = {{"abc", 1}, {"ab cd", 3}, {"x.y", 3}, {"a\tb", 3}};
    for (const Case& c : cases) {
        edit.SetText("");
        Type(c.typed);
        const std::string typed = edit.Text();
        EXPECT_EQ(UndoAll(), c.steps) << c.typed;
        EXPECT_EQ(edit.Text(), "") << c.typed;
        EXPECT_EQ(RedoAll(), c.steps) << c.typed;
        EXPECT_EQ(edit.Text(), typed) << c.typed;
    }
}

TEST_F(UndoEditor, BackspaceAndDeleteRestoreWithTheCaretOnTheirSide)
{
    struct Case {
        int key;
        int caret;
        CHARRANGE after;
    } cases[] = {{Qt::Key_Backspace, 4, {4, 4}}, {Qt::Key_Delete, 1, {1, 1}}};
    for (const Case& c : cases) {
        edit.SetText("xabcx");
        Caret(c.caret);
        for (int i = 0; i < 3; ++i)
            Key(c.key);
        ASSERT_EQ(edit.Text(), "xx");
        EXPECT_EQ(UndoAll(), 1);
        EXPECT_EQ(edit.Text(), "xabcx");
        EXPECT_EQ(edit.GetSel(), c.after);
    }
}

TEST_F(UndoEditor, LineBreaksAndDoubleByteCharactersComeBackWhole)
{
    edit.SetText("あ\r\nい"_sj);
    Caret(edit.GetTextLength());
    Key(Qt::Key_Backspace);
    Key(Qt::Key_Backspace);
    Key(Qt::Key_Backspace);
    Key(Qt::Key_Return);
    ASSERT_EQ(edit.Text(), "\r\n");
    EXPECT_EQ(UndoAll(), 4);
    EXPECT_EQ(edit.Text(), "あ\r\nい"_sj);
}

TEST_F(UndoEditor, FormatChangesOfOneSelectionAreOneStep)
{
    edit.StreamIn(SF_RTF, kStart);
    const std::string start = Rtf();
    edit.SetSel(0, 5);
    edit.SetCharFormat(SCF_SELECTION, Effect(CFM_BOLD, true));
    edit.SetCharFormat(SCF_SELECTION, Effect(CFM_ITALIC, true));
    const std::string formatted = Rtf();
    EXPECT_EQ(UndoAll(), 1);
    EXPECT_EQ(Rtf(), start);
    EXPECT_EQ(RedoAll(), 1);
    EXPECT_EQ(Rtf(), formatted);

    edit.StreamIn(SF_RTF, kStart);
    edit.SetSel(0, 5);
    edit.SetCharFormat(SCF_SELECTION, Effect(CFM_BOLD, true));
    edit.SetSel(6, 10);
    edit.SetCharFormat(SCF_SELECTION, Effect(CFM_ITALIC, true));
    EXPECT_EQ(UndoAll(), 2);
    EXPECT_EQ(Rtf(), start);
}

// Every way of editing, then undone to the start and redone to the end, text and formats.
TEST_F(UndoEditor, EveryInputPathUndoesToTheStartAndRedoesToTheEnd)
{
    edit.StreamIn(SF_RTF, kStart);
    const std::string start = Rtf();
    std::vector<std::string> states{start};
    const auto step = [&] { states.push_back(Rtf()); };

    Caret(6);
    Type("new ");  // keys
    step();
    Ime(QString::fromUtf8("にほん"));
    Ime(QString(), QString::fromUtf8("日本"));  // IME composition and commit
    step();
    edit.SetSel(0, 5);
    Key(Qt::Key_X, Qt::ControlModifier);  // cut "plain"
    step();
    Caret(edit.GetTextLength());
    Key(Qt::Key_V, Qt::ControlModifier);  // paste it back as RTF
    step();
    QApplication::clipboard()->setText(QStringLiteral("two\nlines"));
    Caret(3);
    Key(Qt::Key_Insert, Qt::ShiftModifier);  // paste plain text
    step();
    edit.SetSel(0, 2);
    Key(Qt::Key_Delete, Qt::ShiftModifier);  // cut
    step();
    edit.SetSel(1, 4);
    edit.PasteFromClipboard();  // WM_PASTE over a selection
    step();
    edit.SetSel(4, 9);
    edit.SetSelText("[replaced]");
    step();
    edit.SetSel(2, 12);
    edit.SetCharFormat(SCF_SELECTION, Effect(CFM_UNDERLINE, true));
    step();
    // Drag "second" to the start: a move inside the control.
    const std::string text = edit.Text();
    const int second = static_cast<int>(text.find("second"));
    ASSERT_GE(second, 0);
    edit.SetSel(second, second + 6);
    std::unique_ptr<QMimeData> dragged(edit.createMimeDataFromSelection());
    edit.dragFromHere = true;
    Drop(*dragged, 0);
    edit.dragFromHere = false;
    ASSERT_EQ(edit.Text().substr(0, 6), "second");
    step();
    QMimeData outside;
    outside.setText(QStringLiteral("dropped"));
    Drop(outside, 3);  // from another program
    step();
    Caret(edit.GetTextLength());
    Key(Qt::Key_Return);
    Key(Qt::Key_Tab);
    step();
    const std::string end = Rtf();
    ASSERT_NE(end, start);

    UndoAll();
    EXPECT_EQ(Rtf(), start);
    EXPECT_EQ(edit.Text(), edit.Core().GetText());
    RedoAll();
    EXPECT_EQ(Rtf(), end);

    // Step by step back, the state after each edit comes again, in order (an edit of several
    // records shows states of its own in between).
    size_t next = states.size() - 1;
    size_t seen = 1;
    while (edit.CanUndo()) {
        edit.Undo();
        const std::string now = Rtf();
        for (size_t i = next; i-- > 0;) {
            if (states[i] == now) {
                next = i;
                ++seen;
                break;
            }
        }
    }
    EXPECT_EQ(seen, states.size());
    EXPECT_EQ(next, 0u);
}

TEST_F(UndoEditor, OvertypedCharactersComeBack)
{
    struct Case {
        const char* text;
        int caret;
        const char* typed;
        const char* after;
        int steps;
    } cases[] = {
        {"xyz", 0, "ab", "abz", 2},
        {"xyz", 2, "abc", "xyabc", 2},  // the line's end: only "z" is overtyped
        {"x y", 0, "a b", "a b", 6},    // no word characters: no merging
    };
    for (const Case& c : cases) {
        edit.SetText(c.text);
        edit.SetOverwrite(true);
        Caret(c.caret);
        Type(c.typed);
        edit.SetOverwrite(false);
        EXPECT_EQ(edit.Text(), c.after) << c.text;
        EXPECT_EQ(UndoAll(), c.steps) << c.text;
        EXPECT_EQ(edit.Text(), c.text) << c.text;
        RedoAll();
        EXPECT_EQ(edit.Text(), c.after) << c.text;
    }

    // A double-byte character overtyped by a letter, in its own format.
    edit.StreamIn(SF_RTF, "{\\rtf1{\\fonttbl{\\f0\\fcharset128 G;}}\\f0 \\b \\'82\\'a0\\b0 x}");
    const std::string start = Rtf();
    edit.SetOverwrite(true);
    Caret(0);
    Type("q");
    EXPECT_EQ(edit.Text(), "qx");
    UndoAll();
    EXPECT_EQ(Rtf(), start);
}

TEST_F(UndoEditor, ImeResultReplacesTheSelectionOrTheTextTheInputMethodNames)
{
    edit.SetText("abc");
    edit.SetSel(1, 2);
    Ime(QString(), QString::fromUtf8("日本"));
    EXPECT_EQ(edit.Text(), "a日本c"_sj);
    EXPECT_EQ(UndoAll(), 2);  // the insertion, then the replaced selection
    EXPECT_EQ(edit.Text(), "abc");
    EXPECT_EQ(edit.GetSel(), (CHARRANGE{1, 2}));

    // Reconversion: the input method replaces "b" before the caret.
    Caret(3);
    QInputMethodEvent event(QString(), {});
    event.setCommitString(QString::fromUtf8("日"), -2, 1);
    QCoreApplication::sendEvent(&edit, &event);
    EXPECT_EQ(edit.Text(), "a日c"_sj);
    EXPECT_EQ(UndoAll(), 2);
    EXPECT_EQ(edit.Text(), "abc");
}

// A composition over a selection types its result in the format the control gives it once the
// selection is gone; redo must bring the result back in that same format.
TEST_F(UndoEditor, ImeResultOverASelectionIsRedoneInItsOwnFormat)
{
    const struct {
        const char* rtf;
        int from, to;
    } cases[] = {
        {"{\\rtf1{\\fonttbl{\\f0\\fcharset128 G;}}\\f0 \\b a\\b0 bc}", 1, 2},
        {"{\\rtf1{\\fonttbl{\\f0\\fcharset128 G;}}\\f0 a\\i bc\\i0 d}", 1, 3},
        {"{\\rtf1{\\fonttbl{\\f0\\fcharset128 G;}}\\f0 \\ul x\\par\\ulnone yz}", 3, 4},
    };
    for (const auto& c : cases) {
        edit.StreamIn(SF_RTF, c.rtf);
        const std::string start = Rtf();
        edit.SetSel(c.from, c.to);
        Ime(QString::fromUtf8("に"));
        Ime(QString(), QString::fromUtf8("日本"));
        const std::string end = Rtf();
        EXPECT_EQ(UndoAll(), 2) << c.rtf;
        EXPECT_EQ(Rtf(), start) << c.rtf;
        RedoAll();
        EXPECT_EQ(Rtf(), end) << c.rtf;
    }
}

TEST_F(UndoEditor, RingKeepsMaxMinusOneRecordsAndNewRecordsDropRedo)
{
    edit.UndoHistory().SetMax(8);
    edit.SetText("");
    for (int i = 0; i < 10; ++i)
        Type(". ");  // two records each
    EXPECT_EQ(UndoAll(), 7);
    EXPECT_EQ(edit.Text().size(), 13u);

    edit.SetText("");
    Type("one two");
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(edit.CanRedo());
    Type("x");
    EXPECT_FALSE(edit.CanRedo());
    EXPECT_EQ(edit.Text(), "one x");
}

TEST_F(UndoEditor, SettingTheTextEmptiesTheHistory)
{
    Type("abc");
    ASSERT_TRUE(edit.CanUndo());
    edit.SetText("other");
    EXPECT_FALSE(edit.CanUndo());
    EXPECT_FALSE(edit.CanRedo());
    Type("x");
    edit.StreamIn(SF_RTF, kStart);  // a whole new content
    EXPECT_FALSE(edit.CanUndo());
}

// Edits a caller names by number reach the history as the requests they stand for; a message
// that needs data but has only numbers is refused before it reaches the history or the control.
TEST_F(UndoEditor, EditsNamedByNumberAreRecordedAsTheirRequests)
{
    edit.SetText("abc");
    edit.SetSel(1, 2);
    edit.SetSelText("XY");
    edit.Perform(WM_IME_CHAR, 0x93FA);  // 日
    const std::string done = Rtf();
    ASSERT_EQ(edit.Text(), "aXY" + "日"_sj + "c");

    struct Case {
        uint32_t msg;
        uintptr_t wParam;
    };
    const Case dataless[] = {
        {EM_REPLACESEL, 0}, {WM_SETTEXT, 0}, {EM_SETCHARFORMAT, SCF_SELECTION}, {CN_NOTIFY, EN_PROTECTED}, {EM_STREAMIN, SF_TEXT},
    };
    edit.SetSel(0, 2);
    for (const Case& c : dataless) {
        EXPECT_THROW(edit.Perform(c.msg, c.wParam, 0x10), std::logic_error) << c.msg;
        EXPECT_EQ(Rtf(), done) << c.msg;
        EXPECT_TRUE(edit.CanUndo()) << c.msg;
    }

    UndoAll();
    EXPECT_EQ(edit.Text(), "abc");
    RedoAll();
    EXPECT_EQ(Rtf(), done);
}

// A find that selects an equal text elsewhere changes nothing and records nothing.
TEST_F(UndoEditor, SelectingEqualTextElsewhereIsNoMove)
{
    edit.SetText("foo bar foo");
    edit.SetSel(0, 3);
    edit.SetSel(8, 11);
    edit.SetSel(0, 3);
    EXPECT_FALSE(edit.CanUndo());
}

// A history that no longer fits the text is dropped rather than replayed at wrong places.
TEST_F(UndoEditor, ChangesThatBypassTheHistoryEmptyIt)
{
    Type("abc def");
    edit.Core().SetSel(0, 0);
    edit.Core().ReplaceSel("zz");  // straight into the control's text
    EXPECT_FALSE(edit.CanUndo());
    edit.Undo();
    EXPECT_EQ(edit.Text(), "zzabc def");

    // A key the editor swallows after the history recorded it.
    struct Swallowing : Editor {
        void KeyDown(uint16_t& key, Qt::KeyboardModifiers) override
        {
            if (key == VK_DELETE)
                key = 0;
        }
    } swallowing;
    QTest::keyClicks(&swallowing, QStringLiteral("ab"));
    swallowing.SetSel(0, 0);
    QTest::keyClick(&swallowing, Qt::Key_Delete);
    EXPECT_EQ(swallowing.Text(), "ab");
    swallowing.Undo();
    EXPECT_EQ(swallowing.Text(), "ab");
    EXPECT_FALSE(swallowing.CanUndo());
}

TEST_F(UndoEditor, RefusedProtectedChangeEmptiesTheHistoryAndReplayMayChangeProtectedText)
{
    edit.SetText("abcd");
    Caret(4);
    Type("ef");
    edit.SetSel(0, 2);
    CHARFORMAT protect;
    protect.dwMask = CFM_PROTECTED;
    protect.dwEffects = CFE_PROTECTED;
    edit.SetCharFormat(SCF_SELECTION, protect);
    // Undo of the format change and the typing may touch the protected text.
    EXPECT_EQ(UndoAll(), 2);
    EXPECT_EQ(edit.Text(), "abcd");

    edit.SetSel(0, 2);
    edit.SetCharFormat(SCF_SELECTION, protect);
    Caret(1);
    Key(Qt::Key_Delete);  // refused: no OnProtectChange
    EXPECT_EQ(edit.Text(), "abcd");
    EXPECT_FALSE(edit.CanUndo());
}

TEST_F(UndoEditor, RefusedMoveLeavesNothingToUndo)
{
    edit.SetText("keep [locked] move");
    edit.SetSel(5, 13);
    CHARFORMAT protect;
    protect.dwMask = CFM_PROTECTED;
    protect.dwEffects = CFE_PROTECTED;
    edit.SetCharFormat(SCF_SELECTION, protect);
    edit.SetSel(14, 18);
    std::unique_ptr<QMimeData> dragged(edit.createMimeDataFromSelection());
    edit.dragFromHere = true;
    Drop(*dragged, 8);
    ASSERT_EQ(edit.Text(), "keep [locked] move");
    edit.Undo();
    EXPECT_EQ(edit.Text(), "keep [locked] move");
    EXPECT_FALSE(edit.CanUndo());
}

TEST_F(UndoEditor, FocusAfterAnUnrecordedChangeEmptiesTheHistory)
{
    Type("ab");
    edit.Perform(WM_KILLFOCUS);
    edit.Perform(WM_SETFOCUS);
    EXPECT_TRUE(edit.CanUndo());  // typing was recorded

    edit.Perform(WM_KILLFOCUS);
    edit.Core().SetSel(0, 1);
    edit.Core().SetCharFormat(SCF_SELECTION, Effect(CFM_BOLD, true));  // behind its back
    edit.Perform(WM_SETFOCUS);
    EXPECT_FALSE(edit.CanUndo());
}

// Switched off, the history leaves undo to the control: its one step toggles, so its undo is
// also the redo.
TEST_F(UndoEditor, DisabledHistoryRecordsNothingAndLeavesUndoToTheControl)
{
    edit.SetText("start");
    edit.UndoHistory().SetEnabled(false);
    Caret(5);
    Type(" abc");
    ASSERT_TRUE(edit.CanUndo());
    EXPECT_TRUE(edit.CanRedo());
    EXPECT_EQ(edit.UndoHistory().Current(), edit.UndoHistory().First());  // nothing recorded
    struct Step {
        std::function<void()> act;
        const char* text;
    };
    const Step steps[] = {
        {[this] { Key(Qt::Key_Z, Qt::ControlModifier); }, "start"},
        {[this] { Key(Qt::Key_Z, Qt::ControlModifier); }, "start abc"},
        {[this] { edit.Redo(); }, "start"},
        {[this] { edit.Redo(); }, "start abc"},
        {[this] { edit.Undo(); }, "start"},
    };
    for (const Step& step : steps) {
        step.act();
        EXPECT_EQ(edit.Text(), step.text);
        EXPECT_TRUE(edit.CanRedo());
    }

    // A format change toggles with its formats.
    edit.SetSel(0, 5);
    const std::string plain = Rtf();
    edit.SetCharFormat(SCF_SELECTION, Effect(CFM_BOLD, true));
    const std::string bold = Rtf();
    ASSERT_NE(bold, plain);
    edit.Redo();
    EXPECT_EQ(Rtf(), plain);
    edit.Redo();
    EXPECT_EQ(Rtf(), bold);

    // Switched on again, the history starts empty and the control's step is gone.
    edit.UndoHistory().SetEnabled(true);
    EXPECT_FALSE(edit.CanUndo());
    EXPECT_FALSE(edit.CanRedo());
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Rtf(), bold);
    Caret(5);
    Type("d");
    EXPECT_EQ(UndoAll(), 1);
    EXPECT_EQ(Rtf(), bold);
}

// With the history on, Ctrl+Z undoes one of its steps and nothing else, whatever the control
// itself still holds.
TEST_F(UndoEditor, EnabledHistoryUndoesNothingTwice)
{
    Type("ab cd");
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(edit.Text(), "ab ");
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(edit.Text(), "ab");
    edit.Undo();
    EXPECT_EQ(edit.Text(), "");
    EXPECT_EQ(RedoAll(), 3);
    EXPECT_EQ(edit.Text(), "ab cd");

    // The history emptied while the control still holds the typing: Ctrl+Z has nothing to undo.
    Type("e");
    edit.UndoHistory().Clear();
    ASSERT_FALSE(edit.Core().UndoBufferEmpty());
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(edit.Text(), "ab cde");
    edit.Undo();
    EXPECT_EQ(edit.Text(), "ab cde");
}

TEST_F(UndoEditor, ReadOnlyRecordsNothing)
{
    edit.SetText("abc");
    edit.SetReadOnly(true);
    Caret(3);
    Key(Qt::Key_Backspace);
    Type("x");
    edit.SetReadOnly(false);
    EXPECT_FALSE(edit.CanUndo());
}

// Random edits through every input path, then undo to the start and redo to the end: each
// must give back exactly the content (text and formats) it had.
TEST_F(UndoEditor, RandomEditsUndoToTheStartAndRedoToTheEnd)
{
    const char* const starts[] = {
        "{\\rtf1{\\fonttbl{\\f0\\fcharset128 G;}}\\f0 abc \\b def\\b0\\par ghi}",
        "{\\rtf1{\\fonttbl{\\f0\\fcharset128 G;}}\\f0 \\'82\\'a0\\'82\\'a2\\par \\i \\'93\\'fa\\'96\\'7b\\i0 x\\par\\par y}",
    };
    const char* const words[] = {"a", "Z", "_", "9", " ", ".", "\t"};
    const char* const japanese[] = {"あ", "日本", "ｶ", "漢字かな"};
    edit.UndoHistory().SetMax(1000);
    for (unsigned seed = 1; seed <= 8; ++seed) {
        std::mt19937 rng(seed);
        const auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
        edit.SetOverwrite(false);
        edit.StreamIn(SF_RTF, starts[seed % 2]);
        QApplication::clipboard()->clear();
        const std::string start = Rtf();
        std::string trace;  // what was done, for the failure message
        for (int i = 0; i < 120; ++i) {
            const int length = edit.GetTextLength();
            const int action = pick(12);
            trace += ' ' + std::to_string(action);
            switch (action) {
            case 0:
            case 1: {
                const char* const word = words[pick(7)];
                trace += word;
                Type(word);
                break;
            }
            case 2: {
                Ime(QString::fromUtf8("にほ"));
                const int which = pick(4);
                trace += std::to_string(which);
                Ime(QString(), QString::fromUtf8(japanese[which]));
                break;
            }
            case 3:
                Key(Qt::Key_Backspace);
                break;
            case 4:
                Key(Qt::Key_Delete);
                break;
            case 5:
                Key(Qt::Key_Return);
                break;
            case 6:
            case 7: {
                const int from = pick(length + 1);
                const int to = pick(length + 1);
                trace += ':' + std::to_string(from) + '-' + std::to_string(to);
                edit.SetSel(from, to);
                break;
            }
            case 8: {
                const uint32_t mask = pick(2) ? CFM_BOLD : CFM_ITALIC;
                const bool on = pick(2) != 0;
                trace += (mask == CFM_BOLD ? 'b' : 'i') + std::string(on ? "+" : "-");
                edit.SetCharFormat(SCF_SELECTION, Effect(mask, on));
                break;
            }
            case 9: {
                const bool copy = pick(2) != 0;
                trace += copy ? 'c' : 'x';
                Key(copy ? Qt::Key_C : Qt::Key_X, Qt::ControlModifier);
                break;
            }
            case 10:
                Key(Qt::Key_V, Qt::ControlModifier);
                break;
            default:
                trace += edit.Overwrite() ? "ins" : "ovr";
                edit.SetOverwrite(!edit.Overwrite());
                break;
            }
            ASSERT_EQ(edit.Text(), edit.Core().GetText()) << "seed " << seed << ":" << trace;
        }
        edit.SetOverwrite(false);
        const std::string end = Rtf();
        int steps = 0;
        while (edit.CanUndo() && steps < 2000) {
            Key(Qt::Key_Z, Qt::ControlModifier);
            ++steps;
        }
        EXPECT_EQ(Rtf(), start) << "seed " << seed << ":" << trace;
        while (edit.CanRedo() && steps-- > 0)
            edit.Redo();
        EXPECT_EQ(Rtf(), end) << "seed " << seed << ":" << trace;
    }
}

// The history hooks the window procedure and gives it back; a hook put on top of it keeps
// working when the history goes.
TEST(UndoAttach, HookIsGivenBackOrLeftPassingMessages)
{
    TRichEdit edit;
    std::vector<uint32_t> seen;
    {
        T_Undo undo;
        undo.Attach(&edit);
        EXPECT_EQ(undo.Memo(), &edit.Core());
        QTest::keyClicks(&edit, QStringLiteral("ab"));
        EXPECT_EQ(edit.Perform(EM_CANUNDO), 1);
        undo.Clear();
        EXPECT_EQ(edit.Perform(EM_CANUNDO), 0);  // the history's answer
        undo.Attach(nullptr);
        EXPECT_EQ(edit.Perform(EM_CANUNDO), 1);  // the control's own answer again: its typing
        edit.Perform(EM_EMPTYUNDOBUFFER);
        EXPECT_EQ(undo.Memo(), nullptr);

        undo.Attach(&edit);
        TWndMethod saved = edit.WindowProc;
        edit.WindowProc = [&seen, saved](TMessage& m) {
            seen.push_back(m.Msg());
            saved(m);
        };
    }
    QTest::keyClicks(&edit, QStringLiteral("c"));
    EXPECT_EQ(edit.Text(), "abc");
    EXPECT_FALSE(seen.empty());
    EXPECT_EQ(edit.Perform(EM_CANUNDO), 1);  // the control's own undo answers
    edit.Perform(WM_UNDO);
    EXPECT_EQ(edit.Text(), "ab");

    // A control destroyed first is forgotten.
    T_Undo undo;
    {
        TRichEdit shortLived;
        undo.Attach(&shortLived);
    }
    EXPECT_EQ(undo.Control(), nullptr);
    EXPECT_FALSE(undo.CanUndo());
}

// Edit marks.

TEST(EditMarks, DefaultsAndChanges)
{
    T_RichEdit edit;
    const char* const marks[] = {"[EOF]", "↓", ">", "□"};
    for (int i = 0; i < T_EditMarks::kCount; ++i) {
        const T_EditMark& mark = edit.EditMarks().GetItem(i);
        EXPECT_EQ(mark.Mark(), win::Utf8ToSjis(marks[i]));
        EXPECT_EQ(mark.Color(), 12632256);
        EXPECT_TRUE(mark.Enabled());
    }
    EXPECT_EQ(edit.MaxLength(), 0x40000000);
    EXPECT_THROW(edit.EditMarks().GetItem(4), std::out_of_range);
}

struct MarksCase {
    const char* text;  // UTF-8
    std::vector<T_MarkPlace> places;
};

TEST(EditMarks, PlacesOfTheMarksInTheText)
{
    const MarksCase cases[] = {
        {"", {{0, 0}}},
        {"\tA", {{2, 0}, {0, 2}}},
        {"a\r\nb", {{1, 1}, {0, 4}}},
        {"　　", {{3, 0}, {3, 2}, {0, 4}}},
        {"＝@", {{0, 3}}},  // 81 81 40: a trail byte and "@" make no full-width space
        {"日\t本\r\n\r\n", {{2, 2}, {1, 5}, {1, 7}, {0, 9}}},
    };
    T_RichEdit edit;
    edit.resize(400, 300);
    edit.show();
    for (const MarksCase& c : cases) {
        edit.SetText(win::Utf8ToSjis(c.text));
        EXPECT_EQ(edit.VisibleMarks(), c.places) << c.text;
    }
}

TEST(EditMarks, OnlyEnabledMarksAndNoneWhenAllAreOffOrHidden)
{
    T_RichEdit edit;
    edit.resize(400, 300);
    edit.show();
    edit.SetText("\ta\r\n"_sj + "　"_sj);
    edit.EditMarks().GetItem(0).SetEnabled(false);
    edit.EditMarks().GetItem(3).SetEnabled(false);
    EXPECT_EQ(edit.VisibleMarks(), (std::vector<T_MarkPlace>{{2, 0}, {1, 2}}));
    // The switch over all marks hides them and gives them back as they were.
    edit.EditMarks().SetVisible(false);
    EXPECT_TRUE(edit.VisibleMarks().empty());
    edit.EditMarks().SetVisible(true);
    EXPECT_EQ(edit.VisibleMarks(), (std::vector<T_MarkPlace>{{2, 0}, {1, 2}}));
    edit.EditMarks().GetItem(1).SetEnabled(false);
    edit.EditMarks().GetItem(2).SetEnabled(false);
    EXPECT_TRUE(edit.VisibleMarks().empty());
}

TEST(EditMarks, ScanStartsAtTheFirstVisibleLine)
{
    T_RichEdit edit;
    edit.resize(300, 120);
    edit.show();
    std::string text;
    for (int i = 0; i < 200; ++i)
        text += "\tline\r\n";
    edit.SetText(text);
    edit.verticalScrollBar()->setValue(edit.verticalScrollBar()->maximum() / 2);
    const int first = edit.GetFirstVisibleLine();
    ASSERT_GT(first, 0);
    const std::vector<T_MarkPlace> places = edit.VisibleMarks();
    ASSERT_FALSE(places.empty());
    EXPECT_EQ(places.front(), (T_MarkPlace{2, edit.LineIndex(first)}));
    EXPECT_LT(places.size(), 400u);
    EXPECT_EQ(places.back(), (T_MarkPlace{0, edit.GetTextLength()}));
}

// The scan ends with the line at the bottom edge of the view: the lines below it are not looked
// at, so a paint places no marks it would not show.
TEST(EditMarks, ScanEndsAtTheLastVisibleLine)
{
    T_RichEdit edit;
    edit.resize(300, 120);
    edit.show();
    std::string text;
    for (int i = 0; i < 200; ++i)
        text += "\tline\r\n";
    edit.SetText(text);
    for (const bool scrolled : {false, true}) {
        SCOPED_TRACE(scrolled);
        if (scrolled)
            edit.verticalScrollBar()->setValue(edit.verticalScrollBar()->maximum() / 2);
        const int last = edit.LineFromChar(edit.CharFromPos(QPoint(0, edit.viewport()->height() - 1)));
        const std::vector<T_MarkPlace> places = edit.VisibleMarks();
        const auto has = [&](T_MarkPlace place) { return std::find(places.begin(), places.end(), place) != places.end(); };
        EXPECT_TRUE(has({2, edit.LineIndex(last)}));
        EXPECT_TRUE(has({1, edit.LineIndex(last) + 5}));
        EXPECT_FALSE(has({2, edit.LineIndex(last + 1)}));
        EXPECT_EQ(places.back(), (T_MarkPlace{0, edit.GetTextLength()}));
    }
}

// Records what a paint draws instead of asking for pixels.
class RecordingEdit : public T_RichEdit {
public:
    std::vector<T_MarkPlace> drawn;
    std::vector<qreal> fontSizes;

protected:
    void DrawMark(int mark, int position) override
    {
        drawn.push_back({mark, position});
        fontSizes.push_back(MarkCanvas()->font().pointSizeF());
        T_RichEdit::DrawMark(mark, position);
    }
};

TEST(EditMarks, EveryPaintDrawsTheMarksInTheControlsFont)
{
    RecordingEdit edit;
    edit.resize(300, 200);
    edit.show();
    edit.SetText("a\tb\r\nc");
    (void)edit.viewport()->grab();
    EXPECT_EQ(edit.drawn, edit.VisibleMarks());
    ASSERT_FALSE(edit.fontSizes.empty());
    EXPECT_DOUBLE_EQ(edit.fontSizes.front(), 9.0);

    edit.SetDefaultFont("ＭＳ ゴシック"_sj, 14, 128);
    edit.drawn.clear();
    edit.fontSizes.clear();
    (void)edit.viewport()->grab();
    ASSERT_FALSE(edit.fontSizes.empty());
    EXPECT_DOUBLE_EQ(edit.fontSizes.front(), 14.0);
}

// The end mark is drawn where the view shows the end of the text; a paint of the top of a long
// text leaves it out, so that no paint lays out the whole document for a mark below the view.
TEST(EditMarks, TheEndMarkIsDrawnWhenTheViewShowsTheEnd)
{
    RecordingEdit edit;
    edit.resize(300, 120);
    edit.show();
    std::string text;
    for (int i = 0; i < 200; ++i)
        text += "\tline\r\n";
    edit.SetText(text);
    const auto drewEnd = [&] {
        edit.drawn.clear();
        (void)edit.viewport()->grab();
        return std::count(edit.drawn.begin(), edit.drawn.end(), T_MarkPlace{0, edit.GetTextLength()}) == 1;
    };
    EXPECT_FALSE(drewEnd());
    EXPECT_FALSE(edit.drawn.empty()) << "the other marks are drawn all the same";
    edit.verticalScrollBar()->setValue(edit.verticalScrollBar()->maximum());
    EXPECT_TRUE(drewEnd());
    edit.SetText("short\r\ntext");
    EXPECT_TRUE(drewEnd());
}

// How many pixels of the image are near the colour (text is smoothed at its edges).
int Count(const QImage& image, QColor colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            n += std::abs(c.red() - colour.red()) < 60 && std::abs(c.green() - colour.green()) < 60
                    && std::abs(c.blue() - colour.blue()) < 60
                ? 1
                : 0;
        }
    }
    return n;
}

TEST(EditMarks, EmptyTextShowsTheEndMarkAtTheTopLeft)
{
    T_RichEdit edit;
    edit.resize(300, 200);
    edit.show();
    edit.SetText("");
    edit.EditMarks().GetItem(0).SetColor(0x0000FF);  // red
    const QImage image = edit.viewport()->grab().toImage();
    const QImage corner = image.copy(0, 0, image.width() / 2, image.height() / 4);
    EXPECT_GT(Count(corner, Qt::red), 0);
    EXPECT_EQ(Count(image, Qt::red), Count(corner, Qt::red));

    edit.EditMarks().GetItem(0).SetEnabled(false);
    EXPECT_EQ(Count(edit.viewport()->grab().toImage(), Qt::red), 0);
}

TEST(EditMarks, LineBreakIsAnArrowInItsColour)
{
    T_RichEdit edit;
    edit.resize(300, 200);
    edit.show();
    edit.SetText("\r\n");
    for (int i = 0; i < T_EditMarks::kCount; ++i)
        edit.EditMarks().GetItem(i).SetEnabled(i == 1);
    edit.EditMarks().GetItem(1).SetColor(0x00FF00);  // green
    const QImage image = edit.viewport()->grab().toImage();
    EXPECT_GT(Count(image, QColor(0, 255, 0)), 4);
}

TEST(EditMarks, AChangedMarkRepaints)
{
    T_RichEdit edit;
    edit.resize(300, 200);
    edit.setFocusPolicy(Qt::NoFocus);  // no blinking caret to repaint
    edit.show();
    QCoreApplication::processEvents();
    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            paints += e->type() == QEvent::Paint ? 1 : 0;
            return false;
        }
    } counter;
    edit.viewport()->installEventFilter(&counter);
    T_EditMark& mark = edit.EditMarks().GetItem(2);
    mark.SetColor(mark.Color());
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.paints, 0);
    mark.SetColor(0x0000FF);
    QCoreApplication::processEvents();
    EXPECT_GT(counter.paints, 0);
    counter.paints = 0;
    mark.SetMark("~");
    QCoreApplication::processEvents();
    EXPECT_GT(counter.paints, 0);
}

} // namespace
} // namespace orrelin
