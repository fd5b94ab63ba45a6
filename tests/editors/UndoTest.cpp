#include "editors/Undo.h"

#include "platform/richedit/RichEditCore.h"
#include "platform/win/Codepage932.h"

#include <gtest/gtest.h>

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

TEST_F(UndoFixture, DisabledRecordsNothing)
{
    undo.SetEnabled(false);
    Type("abc");
    EXPECT_FALSE(undo.CanUndo());
}

} // namespace
} // namespace orrelin
