#include "editors/Undo.h"

#include "platform/richedit/RichEditCore.h"
#include "platform/win/Codepage932.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>

using namespace win::literals;
using namespace richedit;

namespace orrelin {
namespace {

// A control with its history; typing goes through the gate first, then the control.
class UndoFixture : public ::testing::Test {
protected:
    void SetUp() override { undo.SetMemo(&core); }

    void Type(const std::string& text)
    {
        for (char c : text) {
            const std::string one(1, c);
            undo.Char(one);
            core.TypeText(one);
        }
    }
    void Key(uint16_t vk, int times = 1)
    {
        for (int i = 0; i < times; ++i) {
            undo.KeyDown(vk, false);
            if (vk == VK_BACK)
                core.Backspace();
            else if (vk == VK_DELETE)
                core.DeleteForward();
            else if (vk == VK_RETURN)
                core.TypeText("\r\n");
            undo.KeyUp();
        }
    }
    void Bold(bool on, uint32_t mask = CFM_BOLD)
    {
        CHARFORMAT cf;
        cf.dwMask = mask;
        cf.dwEffects = on ? (mask & 0x0F) : 0;
        undo.SetCharFormat(cf);
        core.SetCharFormat(SCF_SELECTION, cf);
    }
    int UndoSteps()
    {
        int n = 0;
        while (undo.CanUndo()) {
            undo.Undo();
            ++n;
        }
        return n;
    }

    TRichEditCore core;
    T_Undo undo;
};

TEST_F(UndoFixture, WordCharactersMergeIntoOneStep)
{
    struct Case {
        const char* typed;
        int steps;
    } cases[] = {{"abc", 1}, {"ab cd", 3}, {"a_9Z", 1}, {"a.b", 3}};
    for (const auto& c : cases) {
        core.SetText("");
        undo.Clear();
        Type(c.typed);
        EXPECT_EQ(UndoSteps(), c.steps) << c.typed;
        EXPECT_EQ(core.GetText(), "") << c.typed;
    }
}

TEST_F(UndoFixture, TypingInAnotherFormatStartsNewStep)
{
    Type("ab");
    Bold(true);  // empty selection: the next typed text is bold
    Type("c");
    // The format change takes one step of its own; "c" and "ab" one each.
    EXPECT_EQ(UndoSteps(), 3);
    EXPECT_EQ(core.GetText(), "");
}

TEST_F(UndoFixture, BackspaceAndDeleteRestoreWithCaretOnTheRightSide)
{
    core.SetText("xabcx");
    core.SetSel(4, 4);
    Key(VK_BACK, 3);
    EXPECT_EQ(core.GetText(), "xx");
    undo.Undo();
    EXPECT_EQ(core.GetText(), "xabcx");
    EXPECT_EQ(core.GetSel(), (CHARRANGE{4, 4}));
    EXPECT_FALSE(undo.CanUndo());

    core.SetText("xabcx");
    undo.Clear();
    core.SetSel(1, 1);
    Key(VK_DELETE, 3);
    EXPECT_EQ(core.GetText(), "xx");
    undo.Undo();
    EXPECT_EQ(core.GetText(), "xabcx");
    EXPECT_EQ(core.GetSel(), (CHARRANGE{1, 1}));
}

TEST_F(UndoFixture, DeletingDoubleByteAndLineBreakTakesWholeCharacter)
{
    const std::string text = "あ\r\nい"_sj;
    core.SetText(text);
    core.SetSel(static_cast<int>(text.size()), static_cast<int>(text.size()));
    Key(VK_BACK, 2);  // い, then the break
    EXPECT_EQ(core.GetText(), "あ"_sj);
    undo.Undo();
    undo.Undo();
    EXPECT_EQ(core.GetText(), text);
}

TEST_F(UndoFixture, FormatChangesOnSameRangeMerge)
{
    core.SetText("hello world");
    core.SetSel(0, 5);
    Bold(true);
    Bold(true, CFM_ITALIC);
    EXPECT_EQ(UndoSteps(), 1);
    EXPECT_EQ(core.GetCharFormat(SCF_SELECTION).dwEffects & (CFE_BOLD | CFE_ITALIC), 0u);

    core.SetText("hello world");
    undo.Clear();
    core.SetSel(0, 5);
    Bold(true);
    core.SetSel(6, 11);
    Bold(true, CFM_ITALIC);
    EXPECT_EQ(UndoSteps(), 2);
}

TEST_F(UndoFixture, RedoReappliesAndNewRecordDiscardsRedo)
{
    core.SetText("hello");
    core.SetSel(0, 5);
    Bold(true);
    core.SetSel(5, 5);
    Type(" x");
    undo.Undo();
    undo.Undo();
    undo.Undo();
    EXPECT_EQ(core.GetText(), "hello");
    core.SetSel(0, 5);
    EXPECT_EQ(core.GetCharFormat(SCF_SELECTION).dwEffects & CFE_BOLD, 0u);
    undo.Redo();
    core.SetSel(0, 5);
    EXPECT_NE(core.GetCharFormat(SCF_SELECTION).dwEffects & CFE_BOLD, 0u);
    undo.Redo();
    EXPECT_EQ(core.GetText(), "hello ");
    EXPECT_TRUE(undo.CanRedo());
    core.SetSel(0, 0);
    Type("z");
    EXPECT_FALSE(undo.CanRedo());
}

// Typing after an undo and a redo is a step of its own: one undo takes only it back.
TEST_F(UndoFixture, TypingAfterARedoIsAStepOfItsOwn)
{
    Type("abc");
    undo.Undo();
    EXPECT_EQ(core.GetText(), "");
    undo.Redo();
    EXPECT_EQ(core.GetText(), "abc");
    Type("d");
    undo.Undo();
    EXPECT_EQ(core.GetText(), "abc");
    undo.Undo();
    EXPECT_EQ(core.GetText(), "");
}

// Without recorded format changes, a format change of a selection ends the history: no undo
// leaves the text in a state the user never had (the bold with a word of the line gone). A
// format set at the caret changes no text and keeps the history.
TEST_F(UndoFixture, AnUnrecordedFormatChangeEndsTheHistoryBeforeIt)
{
    undo.AllowCharFormat = false;
    Type("alpha beta gamma");
    core.SetSel(16, 16);
    Bold(true);
    EXPECT_TRUE(undo.CanUndo());
    core.SetSel(0, 16);
    Bold(true);
    EXPECT_FALSE(undo.CanUndo());
    undo.Undo();
    EXPECT_EQ(core.GetText(), "alpha beta gamma");
    EXPECT_NE(core.GetCharFormat(SCF_SELECTION).dwEffects & CFE_BOLD, 0u);
    EXPECT_FALSE(undo.CanRedo());

    // What is typed afterwards is undone as usual.
    core.SetSel(16, 16);
    Type(" delta");
    undo.Undo();
    EXPECT_EQ(core.GetText(), "alpha beta gamma ");
}

TEST_F(UndoFixture, RingKeepsMaxMinusOneAndRefusesHalfFormatPair)
{
    undo.SetMax(3);  // clamped
    EXPECT_EQ(undo.Max(), 8);
    for (int i = 0; i < 10; ++i)
        Type(" ");
    EXPECT_EQ(UndoSteps(), 7);
    EXPECT_EQ(core.GetText(), "   ");

    core.SetText("abc");
    undo.Clear();
    core.SetSel(0, 3);
    Bold(true);       // slots 0, 1
    core.SetSel(3, 3);
    for (int i = 0; i < 6; ++i)
        Type(" ");    // slots 2..7: the "before" slot 0 is dropped
    for (int i = 0; i < 6; ++i)
        undo.Undo();
    EXPECT_EQ(core.GetText(), "abc");
    EXPECT_FALSE(undo.CanUndo());
}

TEST_F(UndoFixture, SetTextAndReadOnlyEmptyOrBlockHistory)
{
    Type("ab");
    EXPECT_TRUE(undo.CanUndo());
    core.SetReadOnly(true);
    EXPECT_FALSE(undo.CanUndo());
    core.SetReadOnly(false);
    undo.TextSet();
    core.SetText("new");
    EXPECT_FALSE(undo.CanUndo());
}

TEST_F(UndoFixture, ReplaceSelRecordsDeletionAndInsertion)
{
    core.SetText("one two");
    core.SetSel(4, 7);
    undo.ReplaceSel("three");
    core.ReplaceSel("three");
    EXPECT_EQ(core.GetText(), "one three");
    undo.Undo();
    undo.Undo();
    EXPECT_EQ(core.GetText(), "one two");
    EXPECT_EQ(core.GetSel(), (CHARRANGE{4, 7}));
}

// Selecting an equal text elsewhere (find next) is no edit; only a drop moves text.
TEST_F(UndoFixture, OnlyADropIsRecordedAsMove)
{
    core.SetText("foo bar foo");
    core.SetSel(0, 3);
    undo.SelectionChanged();
    core.SetSel(8, 11);  // find next: the same word elsewhere
    undo.SelectionChanged();
    EXPECT_FALSE(undo.CanUndo());

    // A real drag: "bar" moved to the end.
    core.SetSel(4, 7);
    undo.SelectionChanged();
    undo.BeginDrop();
    core.DeleteSelection(WM_CUT);
    core.SetSel(8, 8);
    core.InsertUserText("bar", false, WM_PASTE);
    core.SetSel(8, 11);
    undo.SelectionChanged();
    undo.EndDrop();
    EXPECT_EQ(core.GetText(), "foo  foobar");
    undo.Undo();
    undo.Undo();
    EXPECT_EQ(core.GetText(), "foo bar foo");
}

// Records replayed into a text they no longer fit would land at the wrong places.
TEST_F(UndoFixture, HistoryThatNoLongerFitsTheTextIsDropped)
{
    Type("abc def");
    core.SetSel(0, 0);
    core.ReplaceSel("zz");  // not told to the history
    EXPECT_FALSE(undo.CanUndo());
    undo.Undo();
    EXPECT_EQ(core.GetText(), "zzabc def");
    Type("x");  // recording starts afresh
    EXPECT_EQ(UndoSteps(), 1);
    EXPECT_EQ(core.GetText(), "zzabc def");

    // Recorded, but the control did not do it.
    core.SetSel(0, 0);
    undo.KeyDown(VK_DELETE, false);
    EXPECT_FALSE(undo.CanUndo());
}

TEST_F(UndoFixture, OvertypingRecordsWhatItReplaces)
{
    core.SetText("xyz!");
    core.SetOverwrite(true);
    core.SetSel(0, 0);
    Type("ab");
    Type(".");
    EXPECT_EQ(core.GetText(), "ab.!");
    EXPECT_EQ(UndoSteps(), 4);  // "." and "z"; "ab" and "xy"
    EXPECT_EQ(core.GetText(), "xyz!");
}

// Undo and redo give back the exact format of the text they restore: the face with its pitch
// and family, and for text typed over a selection, the format the control typed it in (that of
// the selection's first character, where the selection's own format leaves out what varies).
TEST_F(UndoFixture, RestoredTextKeepsItsExactFormat)
{
    const std::string mixed = "{\\rtf1{\\fonttbl{\\f0\\fmodern\\fprq1\\fcharset128 G;}}\\f0 \\b ab\\b0 cd\\par ef}";
    const struct {
        const char* name;
        int from, to;
        std::function<void()> edit;
    } cases[] = {
        {"backspace", 2, 2, [this] { Key(VK_BACK); }},
        {"delete", 0, 0, [this] { Key(VK_DELETE); }},
        {"typed over a selection", 1, 3, [this] { Type("x"); }},
        {"return over a selection", 1, 4, [this] { Key(VK_RETURN); }},
        {"replaced selection", 0, 7, [this] {
             undo.ReplaceSel("new");
             core.ReplaceSel("new");
         }},
        {"overtyped", 1, 1, [this] {
             core.SetOverwrite(true);
             Type("xy");
             core.SetOverwrite(false);
         }},
    };
    for (const auto& c : cases) {
        core.StreamIn(SF_RTF, mixed);
        undo.Clear();
        const std::string start = core.StreamOut(SF_RTF);
        core.SetSel(c.from, c.to);
        c.edit();
        const std::string end = core.StreamOut(SF_RTF);
        ASSERT_NE(end, start) << c.name;
        UndoSteps();
        EXPECT_EQ(core.StreamOut(SF_RTF), start) << c.name;
        while (undo.CanRedo())
            undo.Redo();
        EXPECT_EQ(core.StreamOut(SF_RTF), end) << c.name;
    }
}

// A format set at the caret (Ctrl+B with nothing selected) holds for what is typed next, also
// when the history reads the format of the characters being overtyped or deleted.
TEST_F(UndoFixture, FormatSetAtTheCaretSurvivesRecording)
{
    core.SetText("xyz");
    core.SetOverwrite(true);
    core.SetSel(1, 1);
    Bold(true);
    Type("a");
    core.SetOverwrite(false);
    EXPECT_EQ(core.GetText(), "xaz");
    core.SetSel(1, 2);
    EXPECT_NE(core.GetCharFormat(SCF_SELECTION).dwEffects & CFE_BOLD, 0u);
}

TEST_F(UndoFixture, DisabledRecordsNothing)
{
    undo.SetEnabled(false);
    Type("abc");
    EXPECT_FALSE(undo.CanUndo());
}

bool IsBold(TRichEditCore& core, int from, int to)
{
    core.SetSel(from, to);
    return (core.GetCharFormat(SCF_SELECTION).dwEffects & CFE_BOLD) != 0;
}

// A batch (a replace-all, a macro) is one step: its typing, format changes and replacements, in
// nested groups, go and come back together, and they merge with nothing typed before or after.
TEST_F(UndoFixture, AGroupIsOneStepThatMergesWithNothingOutsideIt)
{
    core.SetText("one one");
    core.SetSel(7, 7);
    Type("s");
    undo.BeginGroup();
    Type("x");
    core.SetSel(4, 8);
    Bold(true);
    undo.BeginGroup();
    core.SetSel(0, 3);
    undo.ReplaceSel("two");
    core.ReplaceSel("two");
    undo.EndGroup();
    core.SetSel(9, 9);
    Type("z");
    undo.EndGroup();
    Type("y");
    ASSERT_EQ(core.GetText(), "two onesxzy");

    undo.Undo();
    EXPECT_EQ(core.GetText(), "two onesxz");
    undo.Undo();
    EXPECT_EQ(core.GetText(), "one ones");
    EXPECT_FALSE(IsBold(core, 4, 8));
    undo.Undo();
    EXPECT_EQ(core.GetText(), "one one");
    EXPECT_FALSE(undo.CanUndo());

    undo.Redo();
    undo.Redo();
    EXPECT_EQ(core.GetText(), "two onesxz");
    EXPECT_TRUE(IsBold(core, 4, 8));
    undo.Redo();
    EXPECT_EQ(core.GetText(), "two onesxzy");
    EXPECT_FALSE(undo.CanRedo());
}

TEST_F(UndoFixture, FormatChangesMergeWithNothingOutsideTheirGroup)
{
    core.SetText("hello");
    core.SetSel(0, 5);
    Bold(true);
    undo.BeginGroup();
    Bold(true, CFM_ITALIC);
    undo.EndGroup();
    EXPECT_EQ(UndoSteps(), 2);
    EXPECT_EQ(core.GetCharFormat(SCF_SELECTION).dwEffects & (CFE_BOLD | CFE_ITALIC), 0u);
}

// A full ring drops its oldest record with the rest of its group: no group is left to be undone
// in part.
TEST_F(UndoFixture, AFullRingDropsAWholeGroup)
{
    undo.SetMax(8);  // seven records
    undo.BeginGroup();
    Type("a b");     // three records
    undo.EndGroup();
    Type(" c d ");   // five more: the group goes
    EXPECT_EQ(UndoSteps(), 5);
    EXPECT_EQ(core.GetText(), "a b");
}

// A group that outgrows the ring cannot be undone, not even while it is open; when it ends the
// history starts afresh.
TEST_F(UndoFixture, AGroupLargerThanTheRingCannotBeUndone)
{
    undo.SetMax(8);
    Type("a");
    undo.BeginGroup();
    Type(" 1 2 3 4 5");
    EXPECT_FALSE(undo.CanUndo());
    undo.Undo();
    EXPECT_EQ(core.GetText(), "a 1 2 3 4 5");
    undo.EndGroup();
    EXPECT_FALSE(undo.CanUndo());
    Type("b");
    EXPECT_EQ(UndoSteps(), 1);
    EXPECT_EQ(core.GetText(), "a 1 2 3 4 5");
}

// Random edits, each through the gate and then the control, on ASCII and Japanese text: undoing
// everything gives back the first content with its formats, redoing everything the last.
class RandomUndo : public UndoFixture {
protected:
    // Makes `steps` random edits; returns what was done, for a failure message.
    std::string Edit(unsigned seed, int steps)
    {
        const std::string typed[] = {"a", "Z", "_", " ", ".", "\t", "あ"_sj, "漢"_sj, "ｶ"_sj};
        const std::string replacements[] = {"", "xy", "日本"_sj, "p\r\nq"};
        std::mt19937 rng(seed);
        const auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
        std::string trace;
        for (int i = 0; i < steps; ++i) {
            const int length = core.GetTextLength();
            const int action = pick(10);
            trace += ' ';
            switch (action) {
            case 0:
            case 1: {
                const std::string& t = typed[pick(9)];
                trace += "type " + t;
                undo.Char(t);
                core.TypeText(t);
                break;
            }
            case 2:
                trace += "bs";
                Key(VK_BACK);
                break;
            case 3:
                trace += "del";
                Key(VK_DELETE);
                break;
            case 4:
                trace += "ret";
                Key(VK_RETURN);
                break;
            case 5:
            case 6: {
                const int from = pick(length + 1);
                const int to = pick(length + 1);
                trace += "sel" + std::to_string(from) + '-' + std::to_string(to);
                core.SetSel(from, to);
                break;
            }
            case 7: {
                const bool on = pick(2) != 0;
                const uint32_t mask = pick(2) ? CFM_BOLD : CFM_UNDERLINE;
                trace += std::string(mask == CFM_BOLD ? "b" : "u") + (on ? "+" : "-");
                Bold(on, mask);
                break;
            }
            case 8: {
                const std::string& r = replacements[pick(4)];
                trace += "repl " + r;
                undo.ReplaceSel(r);
                core.ReplaceSel(r);
                break;
            }
            default:
                trace += core.Overwrite() ? "ins" : "ovr";
                core.SetOverwrite(!core.Overwrite());
                break;
            }
        }
        core.SetOverwrite(false);
        return trace;
    }
    void Start(unsigned seed)
    {
        static const std::string starts[] = {"abc def\r\nghi", "あい\r\n日本x\r\n\r\nyｶ"_sj};
        core.SetOverwrite(false);
        core.SetText(starts[seed % 2]);
        undo.Clear();
    }
    void UndoAll()
    {
        for (int n = 0; undo.CanUndo() && n < 5000; ++n)
            undo.Undo();
    }
    void RedoAll()
    {
        for (int n = 0; undo.CanRedo() && n < 5000; ++n)
            undo.Redo();
    }
};

TEST_F(RandomUndo, UndoAndRedoEverythingGiveTheSameContent)
{
    undo.SetMax(1000);
    for (unsigned seed = 1; seed <= 12; ++seed) {
        Start(seed);
        const std::string start = core.StreamOut(SF_RTF);
        const std::string trace = Edit(seed, 300);
        const std::string end = core.StreamOut(SF_RTF);
        UndoAll();
        EXPECT_EQ(core.StreamOut(SF_RTF), start) << "seed " << seed << ":" << trace;
        RedoAll();
        EXPECT_EQ(core.StreamOut(SF_RTF), end) << "seed " << seed << ":" << trace;
    }
}

} // namespace
} // namespace orrelin
