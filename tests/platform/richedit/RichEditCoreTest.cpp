/*
 * Checks the editing core of a rich edit control without any window: selection, lines, typing,
 * formats, notifications, protection, RTF streams and undo. Positions count bytes, so a
 * double-byte character and a CR LF each take two. The Control fixture fills in a fixed text and
 * records the notifications; OwnUndo adds formats to it and empties the undo buffer. The undo
 * tests mostly run tables of edits and compare the whole content as RTF before the edit, after it
 * and after each undo.
 */
#include "platform/richedit/RichEditCore.h"

#include "platform/richedit/RtfReader.h"
#include "platform/win/Codepage932.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

using namespace richedit;
using namespace win::literals;

namespace {

// A control with "line one" / "日本語" / "end" and recorded notifications.
struct Control : ::testing::Test {
    TRichEditCore edit;
    int changes = 0;
    int selections = 0;
    std::vector<ENPROTECTED> protectedNotices;
    bool allowProtected = false;

    void SetUp() override
    {
        // The text is set before the callbacks are attached, so filling the control counts neither
        // as a change nor as a selection.
        edit.SetText("line one\r\n" + "日本語"_sj + "\r\nend");
        edit.OnChange = [this] { ++changes; };
        edit.OnSelectionChange = [this] { ++selections; };
        // The answer decides about the edit: false refuses it, true lets it through.
        edit.OnProtected = [this](const ENPROTECTED& notice) {
            protectedNotices.push_back(notice);
            return allowProtected;
        };
    }

    // Leaves the range selected, so a test has to set its own selection afterwards. The mask names
    // protection alone, which keeps the other formats of the text.
    void Protect(int from, int to)
    {
        edit.SetSel(from, to);
        CHARFORMAT cf;
        cf.dwMask = CFM_PROTECTED;
        cf.dwEffects = CFE_PROTECTED;
        edit.SetCharFormat(SCF_SELECTION, cf);
    }

    // Looks at the single-byte character at pos by selecting it. This moves the selection, so
    // GetSel has to be checked before this is called.
    bool BoldAt(int pos)
    {
        edit.SetSel(pos, pos + 1);
        return (edit.GetCharFormat(SCF_SELECTION).dwEffects & CFE_BOLD) != 0;
    }
};

// Only the bold bit is in the mask, so applying the result leaves every other attribute alone;
// with `on` false it takes bold away.
CHARFORMAT Bold(bool on = true)
{
    CHARFORMAT cf;
    cf.dwMask = CFM_BOLD;
    cf.dwEffects = on ? CFE_BOLD : 0;
    return cf;
}

} // namespace

// Positions: "line one" 0-7, CR LF 8-9, "日本語" 10-15, CR LF 16-17, "end" 18-20, end 21.
TEST_F(Control, SelectionFollowsTheControlsConventions)
{
    // 8 + 2 + 6 + 2 + 3 bytes.
    EXPECT_EQ(edit.GetTextLength(), 21);
    struct Case {
        int start, end;
        CHARRANGE sel;
    };
    const Case cases[] = {
        {0, -1, {0, 21}},     // everything
        {5, 2, {2, 5}},       // reversed
        {11, 13, {10, 14}},   // inside double-byte characters: outwards
        {9, 9, {8, 8}},       // between CR and LF
        {4, -5, {4, 21}},     // a negative end: to the end
        {30, 40, {21, 21}},   // beyond the end
    };
    // For {11, 13} the start lies on the second byte of "日" (10-11) and the end on the second byte
    // of "本" (12-13), so the range widens to 10-14.
    for (const Case& c : cases) {
        edit.SetSel(c.start, c.end);
        EXPECT_EQ(edit.GetSel(), c.sel) << c.start << "," << c.end;
    }
    edit.SetSel(3, 7);
    edit.SetSel(-1, 0);  // deselect, the caret stays where it was
    EXPECT_EQ(edit.GetSel(), (CHARRANGE{7, 7}));
    edit.SetSel(10, 16);
    EXPECT_EQ(edit.GetSelText(), "日本語"_sj);
}

TEST_F(Control, LinesAreParagraphs)
{
    EXPECT_EQ(edit.GetLineCount(), 3);
    EXPECT_EQ(edit.LineIndex(1), 10);
    EXPECT_EQ(edit.LineIndex(3), -1);
    EXPECT_EQ(edit.LineFromChar(17), 1);  // the break belongs to the line it ends
    EXPECT_EQ(edit.LineFromChar(18), 2);
    EXPECT_EQ(edit.LineLength(12), 6);
    EXPECT_EQ(edit.GetLine(1), "日本語"_sj);
    edit.SetSel(19, 19);
    EXPECT_EQ(edit.LineIndex(-1), 18);
    EXPECT_EQ(edit.LineFromChar(-1), 2);
}

TEST_F(Control, TypingBackspaceAndDeleteStepOverWholeCharactersAndBreaks)
{
    edit.SetSel(10, 10);
    EXPECT_TRUE(edit.Backspace());  // the whole CR LF
    EXPECT_EQ(edit.GetText(), "line one" + "日本語"_sj + "\r\nend");
    EXPECT_EQ(edit.GetSel(), (CHARRANGE{8, 8}));
    EXPECT_TRUE(edit.DeleteForward());  // one double-byte character
    EXPECT_EQ(edit.GetText(), "line one" + "本語"_sj + "\r\nend");
    // With the first break and "日" gone, "本語" takes 8-11 and the second break starts at 12.
    edit.SetSel(12, 12);
    EXPECT_TRUE(edit.DeleteForward());  // the CR LF behind "本語"
    EXPECT_EQ(edit.GetText(), "line one" + "本語"_sj + "end");
    // A lone CR is stored as CR LF, so the caret goes from 12 to 14 and "x" takes it to 15.
    EXPECT_TRUE(edit.TypeText("\r"));
    EXPECT_TRUE(edit.TypeText("x"));
    EXPECT_EQ(edit.GetText(), "line one" + "本語"_sj + "\r\nxend");
    EXPECT_EQ(edit.GetSel(), (CHARRANGE{15, 15}));
    edit.SetSel(0, 0);
    // At the start of the text there is nothing to delete, and the return value says so.
    EXPECT_FALSE(edit.Backspace());
}

TEST_F(Control, OverwriteReplacesAsManyCharactersAsTypedUpToTheLineEnd)
{
    edit.SetOverwrite(true);
    edit.SetSel(10, 10);
    // Overwriting counts characters, not bytes: "ab" takes the place of four bytes, and the line
    // shrinks from six bytes to four.
    EXPECT_TRUE(edit.TypeText("ab"));  // two characters over two double-byte characters
    EXPECT_EQ(edit.GetLine(1), "ab" + "語"_sj);
    edit.SetSel(5, 5);
    // "XYZ" replaces "one"; "W" finds the break and is inserted, so the break stays and there are
    // still three lines.
    EXPECT_TRUE(edit.TypeText("XYZW"));  // over "one" and no further than the line's end
    EXPECT_EQ(edit.GetLine(0), "line XYZW");
    EXPECT_EQ(edit.GetLineCount(), 3);
}

// What a history must record before typing: the range the typed text will replace.
TEST_F(Control, TypingRangeIsWhatTypingReplaces)
{
    struct Case {
        bool overwrite;
        int from, to;
        std::string typed;
        CHARRANGE range;
    } cases[] = {
        {false, 5, 5, "ab", {5, 5}},
        {false, 5, 8, "ab", {5, 8}},
        {true, 5, 5, "ab", {5, 7}},
        {true, 5, 5, "XYZW", {5, 8}},     // no further than the line's end
        {true, 10, 10, "a", {10, 12}},    // a double-byte character is one
        {true, 10, 10, "日"_sj, {10, 12}},
        {true, 5, 5, "\r\n", {5, 5}},     // a line break never overtypes
        {true, 5, 6, "ab", {5, 6}},       // a selection is replaced as it is
        {true, 8, 8, "ab", {8, 8}},       // at the line's end
    };
    for (const Case& c : cases) {
        edit.SetOverwrite(c.overwrite);
        edit.SetSel(c.from, c.to);
        // The range must be asked for before typing, since typing moves the caret and changes the
        // text.
        const CHARRANGE range = edit.TypingRange(c.typed);
        EXPECT_EQ(range, c.range) << c.typed << " at " << c.from;
        const std::string before = edit.GetText();
        ASSERT_TRUE(edit.TypeText(c.typed));
        // What typing took away follows from the lengths: "a" over "日" gives 21 + 1 - 20 = 2
        // bytes, the width of {10, 12}.
        const int removed = static_cast<int>(before.size() + c.typed.size() - edit.GetText().size());
        EXPECT_EQ(removed, c.range.cpMax - c.range.cpMin) << c.typed << " at " << c.from;
        // Every case counts on the positions of the original text, so it is put back after each
        // one.
        edit.SetText("line one\r\n" + "日本語"_sj + "\r\nend");
    }
}

TEST_F(Control, OwnUndoBufferTellsOfChangesSinceEmptied)
{
    EXPECT_TRUE(edit.UndoBufferEmpty());  // a new text
    // The count is kept to compare with later: a text edit changes it, a mere format change does
    // not.
    const unsigned edits = edit.EditCount();
    edit.SetSel(0, 0);
    edit.TypeText("x");
    EXPECT_FALSE(edit.UndoBufferEmpty());
    EXPECT_NE(edit.EditCount(), edits);
    edit.EmptyUndoBuffer();
    EXPECT_TRUE(edit.UndoBufferEmpty());

    // A format change of text counts; one for the next typed text only, and paragraph formats,
    // move nothing a history holds.
    edit.SetSel(0, 0);
    // With an empty selection this only sets the format for text typed next, so the buffer still
    // counts as empty.
    edit.SetCharFormat(SCF_SELECTION, Bold());
    PARAFORMAT pf;
    pf.dwMask = PFM_ALIGNMENT;
    pf.wAlignment = PFA_CENTER;
    edit.SetParaFormat(pf);
    EXPECT_TRUE(edit.UndoBufferEmpty());
    edit.SetSel(0, 3);
    const unsigned before = edit.EditCount();
    edit.SetCharFormat(SCF_SELECTION, Bold());
    EXPECT_FALSE(edit.UndoBufferEmpty());
    EXPECT_EQ(edit.EditCount(), before);  // the text itself did not change
    edit.SetText("new");
    EXPECT_TRUE(edit.UndoBufferEmpty());
}

TEST_F(Control, ReplaceSelTakesTheFormatOfTheFirstReplacedCharacter)
{
    edit.SetSel(0, 4);
    edit.SetCharFormat(SCF_SELECTION, Bold());
    // Selects "ne o", which begins in the bold run and ends outside it; its first character "n" is
    // bold, so all the new text becomes bold.
    edit.SetSel(2, 6);
    EXPECT_TRUE(edit.ReplaceSel("XY\r\nZ"));
    EXPECT_EQ(edit.GetLine(0), "liXY");
    EXPECT_EQ(edit.GetLine(1), "Zne");
    // Five bytes went in at 2, the break among them, so the caret ends at 7.
    EXPECT_EQ(edit.GetSel(), (CHARRANGE{7, 7}));
    EXPECT_TRUE(BoldAt(2));
    EXPECT_TRUE(BoldAt(6));   // Z, in the format of the replaced "n"
    EXPECT_FALSE(BoldAt(7));  // n
}

TEST_F(Control, FormatSetAtTheCaretGoesToTheNextTypedTextOnly)
{
    edit.SetSel(4, 4);
    edit.SetCharFormat(SCF_SELECTION, Bold());
    EXPECT_TRUE(edit.GetCharFormat(SCF_SELECTION).dwEffects & CFE_BOLD);
    EXPECT_TRUE(edit.TypeText("B"));
    // The format set at the caret was used up by "B"; "C" is bold because it takes over the format
    // of "B".
    EXPECT_TRUE(edit.TypeText("C"));  // follows the character before it
    EXPECT_TRUE(BoldAt(4));
    EXPECT_TRUE(BoldAt(5));
    EXPECT_FALSE(BoldAt(6));

    edit.SetSel(1, 1);
    edit.SetCharFormat(SCF_SELECTION, Bold());
    edit.SetSel(2, 2);  // moving the caret forgets it
    EXPECT_TRUE(edit.TypeText("n"));
    EXPECT_FALSE(BoldAt(2));
}

TEST_F(Control, DefaultFormatIsWhatAnEmptyControlTypesIn)
{
    CHARFORMAT face;
    face.dwMask = CFM_FACE | CFM_SIZE;
    face.szFaceName = "Arial";
    face.yHeight = 240;
    // Changes only the default: the text already there keeps its font, and the new one shows once
    // the control has been emptied and typed in.
    edit.SetCharFormat(SCF_DEFAULT, face);
    EXPECT_EQ(edit.GetCharFormat(SCF_SELECTION).szFaceName, "ＭＳ ゴシック"_sj);  // text already there
    edit.SetText("");
    edit.TypeText("a");
    edit.SetSel(0, 1);
    const CHARFORMAT got = edit.GetCharFormat(SCF_SELECTION);
    EXPECT_EQ(got.szFaceName, "Arial");
    EXPECT_EQ(got.yHeight, 240);
    EXPECT_EQ(edit.GetCharFormat(SCF_DEFAULT).szFaceName, "Arial");
}

TEST_F(Control, ParagraphFormatOfTheSelectedParagraphs)
{
    // Touches paragraphs 0 and 1, and each is formatted as a whole although the selection starts
    // and ends inside them.
    edit.SetSel(3, 12);
    PARAFORMAT pf;
    pf.dwMask = PFM_ALIGNMENT | PFM_RIGHTINDENT;
    pf.wAlignment = PFA_RIGHT;
    pf.dxRightIndent = 240;
    edit.SetParaFormat(pf);
    edit.SetSel(19, 19);
    EXPECT_EQ(edit.GetParaFormat().wAlignment, PFA_LEFT);
    edit.SetSel(0, 10);  // ends at the start of line 1: line 0 only
    // In a format that is read back, the mask tells which fields are the same throughout the
    // selection; a single paragraph agrees with itself in all of them.
    EXPECT_EQ(edit.GetParaFormat().dwMask, PFM_ALL);
    edit.SetSel(0, 19);
    const PARAFORMAT mixed = edit.GetParaFormat();
    // Paragraphs 0 and 1 are right-aligned and 2 is left-aligned, so the alignment bit is missing,
    // while the offset is the same in all three.
    EXPECT_FALSE(mixed.dwMask & PFM_ALIGNMENT);
    EXPECT_TRUE(mixed.dwMask & PFM_OFFSET);
}

TEST_F(Control, NotificationsFollowTheEventMask)
{
    edit.SetSel(2, 2);
    EXPECT_EQ(selections, 1);
    // One typed character gives one change and one selection notice, as the caret moves along.
    edit.TypeText("x");
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(selections, 2);
    // The old mask is returned so that it can be put back. What happens in between is not reported
    // later: the count is still 1 after the "y".
    const uint32_t old = edit.SetEventMask(ENM_NONE);
    edit.TypeText("y");
    edit.SetSel(0, 0);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(selections, 2);
    edit.SetEventMask(old);
    edit.SetCharFormat(SCF_ALL, Bold());
    EXPECT_EQ(changes, 2);  // a format change is a change
    EXPECT_TRUE(edit.Modified());
}

TEST_F(Control, ProtectedTextAsksBeforeItChanges)
{
    Protect(0, 4);  // "line"
    edit.SetSel(2, 2);
    EXPECT_FALSE(edit.TypeText("x"));
    ASSERT_EQ(protectedNotices.size(), 1u);
    EXPECT_EQ(protectedNotices[0].msg, WM_CHAR);
    EXPECT_EQ(protectedNotices[0].chrg, (CHARRANGE{2, 2}));
    // Only the "e" of this selection is protected, yet that is enough to refuse the whole
    // replacement.
    edit.SetSel(3, 6);
    EXPECT_FALSE(edit.ReplaceSel("z"));
    EXPECT_EQ(protectedNotices.back().msg, EM_REPLACESEL);
    EXPECT_FALSE(edit.DeleteSelection(WM_CUT));
    edit.SetSel(4, 4);
    EXPECT_FALSE(edit.Backspace());  // the "e" before the caret is protected
    EXPECT_EQ(edit.GetLine(0), "line one");

    // Protection covers the characters, not the place behind the last one, so typing here needs no
    // permission even though notices are still answered with false.
    edit.SetSel(4, 4);  // at the end of the protected run
    EXPECT_TRUE(edit.TypeText("!"));
    allowProtected = true;
    edit.SetSel(0, 2);
    // Takes "li" out of "line! one", this time with permission.
    EXPECT_TRUE(edit.ReplaceSel(""));
    EXPECT_EQ(edit.GetLine(0), "ne! one");

    protectedNotices.clear();
    allowProtected = false;
    // With protection notices masked out nobody is asked, so the change succeeds although
    // allowProtected is false.
    edit.SetEventMask(ENM_CHANGE);  // no protected notices: changes go through
    edit.SetSel(0, 1);
    EXPECT_TRUE(edit.ReplaceSel("N"));
    EXPECT_TRUE(protectedNotices.empty());
}

TEST_F(Control, ReadOnlyRefusesTheUserButNotTheProgram)
{
    edit.SetReadOnly(true);
    edit.SetSel(0, 0);
    EXPECT_FALSE(edit.TypeText("x"));
    EXPECT_FALSE(edit.Backspace());
    // Text that comes from the user, such as a paste, is refused like typing, whereas ReplaceSel
    // is the program's own call and goes through.
    EXPECT_FALSE(edit.InsertUserText("y", false, WM_PASTE));
    EXPECT_TRUE(edit.ReplaceSel("z"));
    EXPECT_EQ(edit.GetLine(0), "zline one");
}

TEST_F(Control, StreamInIntoTheSelectionInsertsEveryParagraph)
{
    edit.SetSel(4, 4);
    // "[B", a break and "C]" make six bytes, which takes the caret from 4 to 10; the rest of the
    // old line follows "C]".
    edit.StreamIn(SF_RTF | SFF_SELECTION, "{\\rtf1{\\fonttbl{\\f0 A;}}\\f0 [\\b B\\par C]}");
    EXPECT_EQ(edit.GetLine(0), "line[B");
    EXPECT_EQ(edit.GetLine(1), "C] one");
    EXPECT_EQ(edit.GetSel(), (CHARRANGE{10, 10}));  // behind the inserted text
    EXPECT_TRUE(BoldAt(5));

    edit.SetSel(0, 4);
    edit.StreamIn(SF_RTF | SFF_SELECTION, "plain {text}");  // no RTF: read as text
    EXPECT_EQ(edit.GetLine(0), "plain {text}[B");
}

TEST_F(Control, StreamInOfTheWholeTextAndStreamOut)
{
    const std::string rtf = "{\\rtf1{\\fonttbl{\\f0\\fcharset128 G;}}\\f0\\fs20 a\\b b\\par c}";
    edit.StreamIn(SF_RTF, rtf);
    EXPECT_EQ(edit.GetText(), "ab\r\nc");
    EXPECT_EQ(edit.GetSel(), (CHARRANGE{0, 0}));
    const std::string out = edit.StreamOut(SF_RTF);
    // The written RTF need not equal the source, so the test compares two outputs: reading the
    // first one back and writing it again must give the same bytes.
    edit.StreamIn(SF_RTF, out);
    EXPECT_EQ(edit.StreamOut(SF_RTF), out);
    EXPECT_EQ(edit.GetLineCount(), 2);

    // In "ab\r\nc" the range 1-4 holds "b" and the break, without the "c".
    edit.SetSel(1, 4);
    EXPECT_EQ(edit.StreamOut(SF_TEXT | SFF_SELECTION), "b\r\n");
    EXPECT_EQ(ReadRtf(edit.StreamOut(SF_RTF | SFF_SELECTION), TCharAttrs{}).Text(), "b\r\n");
    // The format flag decides, not the content: with SF_TEXT even something that looks like RTF
    // stays as it is.
    edit.StreamIn(SF_TEXT, "{\\rtf1 kept as text}");
    EXPECT_EQ(edit.GetText(), "{\\rtf1 kept as text}");
}

TEST_F(Control, PastedRtfAndBulletsFromTheNodeEditor)
{
    // The bullet the node editor inserts: "?" and a blank, shown as a bullet.
    const std::string bullet =
        "{\\rtf1\\ansi\\ansicpg932\\deff0\\deflang1033\\deflangfe1041{\\fonttbl{\\f0\\fnil\\fcharset0 Tahoma;}"
        "{\\f1\\froman\\fprq1\\fcharset128 \\'82\\'6c\\'82\\'72 \\'82\\'6f\\'83\\'53\\'83\\'56\\'83\\'62\\'83\\'4e;}}"
        "{\\*\\generator Msftedit 5.41.15.1503;}\\viewkind4\\uc1\\pard\\f0\\fs18\\bullet  \\lang1041\\f1\\fs20}";
    edit.SetSel(10, 10);
    edit.StreamIn(SF_RTF | SFF_SELECTION, bullet);
    EXPECT_EQ(edit.GetLine(1), "? " + "日本語"_sj);
    EXPECT_EQ(edit.GetSel(), (CHARRANGE{12, 12}));
    // In the text the bullet is the single byte "?"; its font and the \bullet written on output
    // are what set it apart.
    edit.SetSel(10, 11);
    EXPECT_EQ(edit.GetCharFormat(SCF_SELECTION).szFaceName, "Tahoma");
    EXPECT_NE(edit.StreamOut(SF_RTF).find("\\bullet"), std::string::npos);
    // Typing behind the bullet does not make more bullets.
    edit.SetSel(11, 11);
    // The new "?" comes right after the bullet but has to be written as an ordinary question mark,
    // not as a second \bullet.
    edit.TypeText("?");
    EXPECT_EQ(edit.StreamOut(SF_RTF).find("\\bullet\\bullet"), std::string::npos);

    // The caret is at 12, behind the typed "?" and before the blank, so "x" lands between them;
    // the true lets the text be read as RTF.
    EXPECT_TRUE(edit.InsertUserText("{\\rtf1 {\\b x}}", true, WM_PASTE));
    EXPECT_EQ(edit.GetLine(1), "??x " + "日本語"_sj);
}

namespace {

// The control's own undo, on a text with character and paragraph formats of its own: "line"
// bold, "日本語" 12 pt, the second paragraph centred.
struct OwnUndo : Control {
    void SetUp() override
    {
        // The base fixture has to come first, as the positions below belong to the text it sets.
        Control::SetUp();
        allowProtected = false;
        protectedNotices.clear();
        edit.SetReadOnly(false);
        edit.SetOverwrite(false);
        edit.SetSel(0, 4);
        edit.SetCharFormat(SCF_SELECTION, Bold());
        edit.SetSel(10, 16);
        CHARFORMAT size;
        size.dwMask = CFM_SIZE;
        size.yHeight = 240;
        edit.SetCharFormat(SCF_SELECTION, size);
        // A caret inside the second paragraph is enough, since a paragraph format covers the whole
        // paragraph.
        edit.SetSel(12, 12);
        PARAFORMAT centre;
        centre.dwMask = PFM_ALIGNMENT;
        centre.wAlignment = PFA_CENTER;
        edit.SetParaFormat(centre);
        // Has to come last: otherwise the first undo of a test could revert the fixture's own
        // formatting.
        edit.EmptyUndoBuffer();
    }
    // The whole content in one string, so a single comparison covers text, character formats and
    // paragraph formats.
    std::string Rtf() const { return edit.StreamOut(SF_RTF); }
};

// "typing in a bold run" -> "TypingInABoldRun", a name the test runner accepts.
std::string CaseName(const char* name)
{
    std::string out;
    // Starts out true so that the first letter is made a capital too.
    bool upper = true;
    for (const char* p = name; *p != '\0'; ++p) {
        const char c = *p;
        const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        // Blanks and punctuation are dropped and only mark the start of a word. Names in one table
        // must therefore differ in more than that: "a b" and "a, b" would both become "AB", and
        // the test runner wants unique names.
        if (!alnum) {
            upper = true;
            continue;
        }
        out += upper && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        upper = false;
    }
    return out;
}

// Names the instances of a table of cases whose `name` says what each does.
template <typename Case>
std::string CaseNameOf(const ::testing::TestParamInfo<Case>& info)
{
    return CaseName(info.param.name);
}

using EditSteps = std::function<void(TRichEditCore&)>;

// One edit of the fixture's text.
struct EditCase {
    const char* name;
    EditSteps steps;
    // GoogleTest finds this function through the type and prints the name instead of the raw bytes
    // of the struct.
    friend void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }
};

// Brings a paragraph break, italics and right alignment, so undoing its insertion has to take back
// all three kinds of change.
const std::string kRtfPiece = "{\\rtf1{\\fonttbl{\\f0 A;}}\\f0\\qr [\\i I\\par J]}";

// Each entry has to end up as a single undo unit, which is why repeated steps stay in one place
// and go one way. The four backspaces from 12 take "日", the break, "e" and "n"; the six forward
// deletes from 7 take "e", a break, three double-byte characters and the second break.
const EditCase kEdits[] = {
    {"typing in a bold run", [](TRichEditCore& e) { e.SetSel(2, 2); e.TypeText("x"); e.TypeText("\r\n"); e.TypeText("y"); }},
    {"typing over a selection across a break", [](TRichEditCore& e) { e.SetSel(6, 12); e.TypeText("z"); }},
    {"overtyping", [](TRichEditCore& e) { e.SetOverwrite(true); e.SetSel(1, 1); e.TypeText("A"); e.TypeText("B"); e.SetOverwrite(false); }},
    {"backspaces over a break between paragraph formats",
     [](TRichEditCore& e) { e.SetSel(12, 12); for (int i = 0; i < 4; ++i) e.Backspace(); }},
    {"forward deletes over both breaks",
     [](TRichEditCore& e) { e.SetSel(7, 7); for (int i = 0; i < 6; ++i) e.DeleteForward(); }},
    {"replacing across paragraphs", [](TRichEditCore& e) { e.SetSel(3, 19); e.ReplaceSel("R\r\nS"); }},
    {"pasting RTF", [](TRichEditCore& e) { e.SetSel(5, 12); e.InsertUserText(kRtfPiece, true, WM_PASTE); }},
    {"streaming into the selection", [](TRichEditCore& e) { e.SetSel(0, 0); e.StreamIn(SF_RTF | SFF_SELECTION, kRtfPiece); }},
    {"composing over a selection",
     [](TRichEditCore& e) { e.SetSel(10, 14); e.DeleteSelection(WM_IME_STARTCOMPOSITION); e.TypeText("漢字"_sj, WM_IME_COMPOSITION); }},
    {"cutting", [](TRichEditCore& e) { e.SetSel(2, 20); e.DeleteSelection(WM_CUT); }},
    {"cutting everything", [](TRichEditCore& e) { e.SetSel(0, -1); e.DeleteSelection(WM_CUT); }},
    {"a character format across paragraphs",
     [](TRichEditCore& e) {
         // Covers bold, plain and 12 pt text in three paragraphs, so undo has to give each run its
         // own old format back.
         e.SetSel(2, 19);
         CHARFORMAT cf;
         cf.dwMask = CFM_ITALIC | CFM_FACE | CFM_COLOR;
         cf.dwEffects = CFE_ITALIC;
         cf.szFaceName = "Arial";
         cf.crTextColor = 0x0000FF;
         e.SetCharFormat(SCF_SELECTION, cf);
     }},
    {"a character format of everything", [](TRichEditCore& e) { e.SetCharFormat(SCF_ALL, Bold(false)); }},
    {"a paragraph format",
     [](TRichEditCore& e) {
         // The two paragraphs had different alignments, left and centred; undo must restore each
         // one separately.
         e.SetSel(3, 12);
         PARAFORMAT pf;
         pf.dwMask = PFM_ALIGNMENT | PFM_STARTINDENT;
         pf.wAlignment = PFA_RIGHT;
         pf.dxStartIndent = 360;
         e.SetParaFormat(pf);
     }},
};

struct OwnUndoOfEachEdit : OwnUndo, ::testing::WithParamInterface<EditCase> {};

} // namespace

// Every kind of edit is one unit; undo reverts text and formats, a second undo redoes.
TEST_P(OwnUndoOfEachEdit, IsUndoneAndRedoneByToggling)
{
    const std::string before = Rtf();
    GetParam().steps(edit);
    const std::string after = Rtf();
    // An entry that changed nothing would pass the comparisons below without testing anything.
    ASSERT_NE(after, before);
    const std::string text = edit.GetText();
    // The second round shows that a redone edit can be undone again, so toggling does not use the
    // unit up.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(edit.CanUndo());
        EXPECT_TRUE(edit.Undo());
        EXPECT_EQ(Rtf(), before);
        EXPECT_TRUE(edit.Undo());
        EXPECT_EQ(Rtf(), after);
        EXPECT_EQ(edit.GetText(), text);
    }
}

INSTANTIATE_TEST_SUITE_P(Edits, OwnUndoOfEachEdit, ::testing::ValuesIn(kEdits), CaseNameOf<EditCase>);

// Random edits at random places, each a unit of its own: undo gives back the content before
// it, a second undo the content after it, formats and paragraph formats included.
TEST_F(OwnUndo, RandomEditsToggleBetweenBeforeAndAfter)
{
    const std::string typed[] = {"a", " ", "\t", "\r\n", "あ"_sj, "ｶ"_sj};
    const std::string pasted[] = {"{\\rtf1{\\fonttbl{\\f0 A;}}\\f0 \\b x\\par\\i y}", "{\\rtf1 \\ul z}", "p\r\nq"};
    // A fixed seed lets a failure reported with its step number come up again in the next run of
    // the same program.
    std::mt19937 rng(7);
    const auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    for (int i = 0; i < 400; ++i) {
        const int length = edit.GetTextLength();
        // Both ends may fall anywhere, the end of the text included: reversed, inside a
        // double-byte character or between CR and LF. SetSel is left to put them right.
        edit.SetSel(pick(length + 1), pick(length + 1));
        edit.SetOverwrite(pick(4) == 0);
        // Without this an edit that changes nothing, such as a backspace at the start, would leave
        // an older unit behind, and CanUndo below would answer for that one.
        edit.EmptyUndoBuffer();
        const std::string before = Rtf();
        const int action = pick(7);
        switch (action) {
        case 0: edit.TypeText(typed[pick(6)]); break;
        case 1: edit.Backspace(); break;
        case 2: edit.DeleteForward(); break;
        case 3: edit.ReplaceSel(pick(2) ? "r" : "日\r\n本"_sj); break;
        case 4: edit.InsertUserText(pasted[pick(3)], true, WM_PASTE); break;
        case 5: edit.SetCharFormat(SCF_SELECTION, Bold(pick(2) != 0)); break;
        default: {
            PARAFORMAT pf;
            pf.dwMask = PFM_ALIGNMENT;
            pf.wAlignment = pick(2) ? PFA_RIGHT : PFA_LEFT;
            edit.SetParaFormat(pf);
            break;
        }
        }
        // The mode is switched off again before the content is compared and undo is tried.
        edit.SetOverwrite(false);
        const std::string after = Rtf();
        if (!edit.CanUndo())
            continue;  // the edit changed nothing
        ASSERT_TRUE(edit.Undo()) << "step " << i << " action " << action;
        ASSERT_EQ(Rtf(), before) << "step " << i << " action " << action;
        ASSERT_TRUE(edit.Undo()) << "step " << i << " action " << action;
        // The redone edit stays, so the content goes on changing from step to step and later edits
        // meet ever more mixed formats.
        ASSERT_EQ(Rtf(), after) << "step " << i << " action " << action;
    }
}

TEST_F(OwnUndo, UndoSelectsWhatItPutBack)
{
    edit.SetSel(4, 4);
    edit.TypeText("ab");
    // This undo takes "ab" away, leaving just a caret at 4; the next one puts the two characters
    // back and selects them, 4 to 6.
    edit.Undo();
    EXPECT_EQ(edit.GetSel(), (CHARRANGE{4, 4}));
    edit.Undo();
    EXPECT_EQ(edit.GetSel(), (CHARRANGE{4, 6}));
    EXPECT_EQ(edit.GetSelText(), "ab");
}

namespace {

// Two runs of edits: `first`, undone only with `last`, and `last`, the last unit.
struct UnitCase {
    const char* name;
    // May do nothing, for the cases which check only that a whole run is one unit.
    EditSteps first;
    EditSteps last;
    friend void PrintTo(const UnitCase& c, std::ostream* os) { *os << c.name; }
};

// The first four entries have an empty `first`, so a single undo must lead all the way back to the
// start. In the others something ends the unit in between; moving the caret away does so even when
// it returns to the same place.
const UnitCase kUnits[] = {
    {"typing abc", [](TRichEditCore&) {}, [](TRichEditCore& e) { e.SetSel(0, 0); for (const char* c : {"a", "b", "c"}) e.TypeText(c); }},
    {"typing a new line in a word", [](TRichEditCore&) {}, [](TRichEditCore& e) { e.SetSel(4, 4); for (const char* c : {"a", "\r\n", "b"}) e.TypeText(c); }},
    {"backspacing", [](TRichEditCore&) {}, [](TRichEditCore& e) { e.SetSel(14, 14); for (int i = 0; i < 5; ++i) e.Backspace(); }},
    {"deleting", [](TRichEditCore&) {}, [](TRichEditCore& e) { e.SetSel(6, 6); for (int i = 0; i < 5; ++i) e.DeleteForward(); }},
    {"typing, moving the caret, typing",
     [](TRichEditCore& e) { e.SetSel(0, 0); e.TypeText("a"); e.TypeText("b"); },
     [](TRichEditCore& e) { e.SetSel(5, 5); e.TypeText("c"); e.TypeText("d"); }},
    {"typing, moving away and back, typing",
     [](TRichEditCore& e) { e.SetSel(0, 0); e.TypeText("a"); e.SetSel(5, 5); e.SetSel(1, 1); },
     [](TRichEditCore& e) { e.TypeText("b"); }},
    {"typing, then backspacing",
     [](TRichEditCore& e) { e.SetSel(0, 0); e.TypeText("a"); e.TypeText("b"); },
     [](TRichEditCore& e) { e.Backspace(); }},
    {"backspacing, then typing",
     [](TRichEditCore& e) { e.SetSel(4, 4); e.Backspace(); },
     [](TRichEditCore& e) { e.TypeText("x"); }},
    {"deleting, then backspacing",
     [](TRichEditCore& e) { e.SetSel(4, 4); e.DeleteForward(); },
     [](TRichEditCore& e) { e.Backspace(); }},
    {"typing, then a paste at the caret",
     [](TRichEditCore& e) { e.SetSel(0, 0); e.TypeText("a"); },
     [](TRichEditCore& e) { e.InsertUserText("p", false, WM_PASTE); }},
    {"a paste, then typing at its end",
     [](TRichEditCore& e) { e.SetSel(0, 0); e.InsertUserText("p", false, WM_PASTE); },
     [](TRichEditCore& e) { e.TypeText("a"); }},
};

struct OwnUndoUnits : OwnUndo, ::testing::WithParamInterface<UnitCase> {};

} // namespace

// Typing at the caret, and deleting in one direction, extend the unit; anything else starts a
// new one.
TEST_P(OwnUndoUnits, RunsOfTypingAndDeletingAreOneUnit)
{
    const std::string original = Rtf();
    GetParam().first(edit);
    const std::string middle = Rtf();
    GetParam().last(edit);
    // `last` must have had an effect, or the comparison after the undo would say nothing.
    ASSERT_NE(Rtf(), middle);
    EXPECT_TRUE(edit.Undo());
    EXPECT_EQ(Rtf(), middle);
    // When `first` did something, its edit must survive the undo: after typing "a" and "b" and one
    // backspace, undo gives "ab" back, not the original text.
    if (middle != original) {
        EXPECT_NE(Rtf(), original);
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, OwnUndoUnits, ::testing::ValuesIn(kUnits), CaseNameOf<UnitCase>);

namespace {

// A protection set on "line", and "ne" of "one" replaced while protected text may change.
struct ProtectedCase {
    const char* name;
    std::function<void(Control&)> steps;
    // The range that the notice sent by undo has to name.
    CHARRANGE asked;
    friend void PrintTo(const ProtectedCase& c, std::ostream* os) { *os << c.name; }
};

// In the second entry permission is given for the replacement alone and withdrawn after it, so
// that undoing it has to ask anew.
const ProtectedCase kProtectedEdits[] = {
    {"the format change that protected it", [](Control& f) { f.Protect(0, 4); }, {0, 4}},
    {"a replacement inside it",
     [](Control& f) {
         f.Protect(5, 8);
         f.allowProtected = true;
         f.edit.SetSel(6, 8);
         f.edit.ReplaceSel("NE");
         f.allowProtected = false;
     },
     {6, 8}},
};

struct OwnUndoOfProtected : OwnUndo, ::testing::WithParamInterface<ProtectedCase> {};

} // namespace

TEST_P(OwnUndoOfProtected, UndoAcrossProtectedTextAsksFirst)
{
    GetParam().steps(*this);
    const std::string done = Rtf();
    // Drops the notices the steps themselves caused, so that the count below covers the undo
    // alone.
    protectedNotices.clear();
    EXPECT_FALSE(edit.Undo());
    // A refused undo must leave text and formats exactly as they were.
    EXPECT_EQ(Rtf(), done);
    ASSERT_EQ(protectedNotices.size(), 1u);
    EXPECT_EQ(protectedNotices[0].msg, WM_UNDO);
    EXPECT_EQ(protectedNotices[0].chrg, GetParam().asked);
    EXPECT_TRUE(edit.CanUndo());  // refused, still there
    // The same unit goes through once permission is given.
    allowProtected = true;
    EXPECT_TRUE(edit.Undo());
    EXPECT_NE(Rtf(), done);
}

INSTANTIATE_TEST_SUITE_P(Edits, OwnUndoOfProtected, ::testing::ValuesIn(kProtectedEdits), CaseNameOf<ProtectedCase>);

TEST_F(OwnUndo, ReadOnlyRefusesUndo)
{
    edit.SetSel(0, 0);
    edit.TypeText("x");
    edit.SetReadOnly(true);
    // Read-only mode hides the unit but does not drop it: when the mode is switched off, the same
    // typing can still be undone.
    EXPECT_FALSE(edit.CanUndo());
    EXPECT_FALSE(edit.Undo());
    EXPECT_EQ(edit.GetLine(0), "xline one");
    edit.SetReadOnly(false);
    EXPECT_TRUE(edit.Undo());
    EXPECT_EQ(edit.GetLine(0), "line one");
}

namespace {

// What follows typing "t" at the start, and whether the typing can still be undone then.
struct DropCase {
    const char* name;
    EditSteps after;
    bool kept;
    friend void PrintTo(const DropCase& c, std::ostream* os) { *os << c.name; }
};

// Replacing the whole content drops the unit, whether through SetText or a stream without the
// selection flag. Moving the selection or setting a format that touches no existing text keeps it.
const DropCase kAfterTyping[] = {
    {"emptying the buffer", [](TRichEditCore& e) { e.EmptyUndoBuffer(); }, false},
    {"setting the text", [](TRichEditCore& e) { e.SetText("new"); }, false},
    {"streaming in a whole content", [](TRichEditCore& e) { e.StreamIn(SF_TEXT, "new"); }, false},
    {"moving the selection", [](TRichEditCore& e) { e.SetSel(1, 3); }, true},
    {"a format for the next typed text", [](TRichEditCore& e) { e.SetSel(1, 1); e.SetCharFormat(SCF_SELECTION, Bold()); }, true},
    {"changing the default font", [](TRichEditCore& e) { e.SetCharFormat(SCF_DEFAULT, Bold()); }, true},
};

struct OwnUndoAfterTyping : OwnUndo, ::testing::WithParamInterface<DropCase> {};

} // namespace

// What drops the unit, and what the buffer's emptiness tells a history kept elsewhere.
TEST_P(OwnUndoAfterTyping, KeepsOrDropsTheUnit)
{
    edit.SetSel(0, 0);
    edit.TypeText("t");
    GetParam().after(edit);
    EXPECT_EQ(edit.CanUndo(), GetParam().kept);
    // If the unit was kept, undo must still find the right place although the selection has moved:
    // the "t" at the start goes.
    if (GetParam().kept) {
        EXPECT_TRUE(edit.Undo());
        EXPECT_EQ(edit.GetLine(0), "line one");
    }
}

INSTANTIATE_TEST_SUITE_P(Edits, OwnUndoAfterTyping, ::testing::ValuesIn(kAfterTyping), CaseNameOf<DropCase>);

// A paragraph format can be undone but tells a history of no change it must know of.
TEST_F(OwnUndo, ParagraphFormatIsUndoneButTellsOfNoChange)
{
    edit.SetSel(0, 0);
    PARAFORMAT pf;
    pf.dwMask = PFM_ALIGNMENT;
    pf.wAlignment = PFA_RIGHT;
    edit.SetParaFormat(pf);
    EXPECT_TRUE(edit.CanUndo());
    // The two questions differ: CanUndo is about the control's own unit, UndoBufferEmpty about
    // changes that matter to a history kept elsewhere.
    EXPECT_TRUE(edit.UndoBufferEmpty());
    EXPECT_TRUE(edit.Undo());
    EXPECT_EQ(edit.GetParaFormat().wAlignment, PFA_LEFT);
}

// Deleting everything and then changing the default font puts a new document in place; the
// deleted text still comes back with its own formats.
TEST_F(OwnUndo, UnitOutlivesANewEmptyDocument)
{
    const std::string before = Rtf();
    edit.SetSel(0, -1);
    ASSERT_TRUE(edit.DeleteSelection(WM_CLEAR));
    CHARFORMAT face;
    face.dwMask = CFM_FACE | CFM_SIZE;
    face.szFaceName = "Arial";
    face.yHeight = 400;
    // The text is empty at this point, and undo must bring back the old fonts and sizes rather
    // than the Arial set here.
    edit.SetCharFormat(SCF_DEFAULT, face);
    ASSERT_TRUE(edit.Undo());
    EXPECT_EQ(Rtf(), before);

    edit.SetSel(0, -1);
    ASSERT_TRUE(edit.DeleteSelection(WM_CLEAR));
    edit.SetCharFormat(SCF_ALL, face);  // the empty text's mark takes it
    const std::string emptyArial = Rtf();
    ASSERT_TRUE(edit.Undo());
    // The first undo only has to lead away from the empty Arial content; the second must return to
    // it exactly, with the format the empty text was given.
    EXPECT_NE(Rtf(), emptyArial);
    ASSERT_TRUE(edit.Undo());
    EXPECT_EQ(Rtf(), emptyArial);
}
