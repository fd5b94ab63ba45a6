/*
 * Exercises the rich text document through its public calls: mapping between byte, character and
 * paragraph positions, replacing ranges, character and paragraph formats, protection, and the
 * filtering of other text into code page 932. A typical test builds a document with FromPlainText,
 * changes it with Replace, SetCharFormat or SetParaFormat, and reads back its text, runs or
 * attributes. Positions are byte offsets in which a paragraph break takes two bytes, so expected
 * numbers have to be worked out from the encoded text. Documents are local to the tests, so no
 * state passes from one to another.
 */
#include "platform/richedit/RichText.h"

#include "platform/richedit/CodePages.h"
#include "platform/win/Codepage932.h"

#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <string>

using namespace richedit;
using namespace win::literals;

namespace {

TCharAttrs Attrs(uint32_t effects = 0)
{
    TCharAttrs a;
    a.face = "Arial";
    // Automatic colour is always switched on here, so a run leaves it only when a test sets a
    // colour explicitly.
    a.effects = CFE_AUTOCOLOR | effects;
    return a;
}

// "ab" / "日本" / "" : bytes 0-1, break 2-3, 4-7, break 8-9, end 10.
TRichText ThreeParagraphs()
{
    return TRichText::FromPlainText("ab\r\n" + "日本"_sj + "\r\n", Attrs(), TParaAttrs{});
}

// Format of every byte of the text (breaks left out), for comparing documents.
std::vector<int> BoldMap(const TRichText& doc)
{
    std::vector<int> bold;
    // One entry is pushed per byte, not per run, so two documents whose runs are cut differently
    // but look the same give equal maps. A double-byte character adds two entries.
    doc.ForEachRun(0, doc.Length(), [&](size_t, int from, int to, int format) {
        for (int i = from; i < to; ++i)
            bold.push_back((doc.CharAttrs(format).effects & CFE_BOLD) ? 1 : 0);
    });
    return bold;
}

} // namespace

TEST(RichTextPositions, CountBytesWithBreaksAsTwoAndCharactersWithBreaksAsOne)
{
    const TRichText doc = ThreeParagraphs();
    EXPECT_EQ(doc.ParagraphCount(), 3u);
    EXPECT_EQ(doc.Length(), 10);
    EXPECT_EQ(doc.CharLength(), 6);
    EXPECT_EQ(doc.Text(), "ab\r\n" + "日本"_sj + "\r\n");

    struct Case {
        int byte;
        int chr;
    };
    // Byte 4 starts the second paragraph: two characters of "ab" plus one for the break make
    // character 3. Each pair is asked in both directions, so the table may hold only positions on
    // character and break edges.
    for (const Case c : {Case{0, 0}, {2, 2}, {4, 3}, {6, 4}, {8, 5}, {10, 6}}) {
        EXPECT_EQ(doc.ByteToChar(c.byte), c.chr) << c.byte;
        EXPECT_EQ(doc.CharToByte(c.chr), c.byte) << c.chr;
    }
}

TEST(RichTextPositions, SnapToCharacterAndBreakEdges)
{
    const TRichText doc = ThreeParagraphs();
    struct Case {
        int pos, down, up;
    };
    // Position 3 lies between CR and LF and moves to 2 or 4; 5 and 7 lie inside a kanji. Positions
    // outside the text are clamped, so -4 gives 0 and 99 gives 10 in both directions.
    for (const Case c : {Case{3, 2, 4}, {5, 4, 6}, {7, 6, 8}, {9, 8, 10}, {-4, 0, 0}, {99, 10, 10}}) {
        EXPECT_EQ(doc.SnapDown(c.pos), c.down) << c.pos;
        EXPECT_EQ(doc.SnapUp(c.pos), c.up) << c.pos;
    }
    EXPECT_EQ(doc.ParagraphAt(3), 0u);  // the break belongs to the paragraph it ends
    EXPECT_EQ(doc.ParagraphAt(4), 1u);
    EXPECT_EQ(doc.ParagraphAt(10), 2u);
}

// Positions after edits anywhere, each asked before anything else counts the paragraphs, answer
// as a document made afresh from the same text does.
TEST(RichTextPositions, PositionsFollowEditsAsAFreshDocumentCountsThem)
{
    // The fixed seed makes a run of the same build repeat the same edits, so the step printed on
    // failure can be reached again.
    std::mt19937 random(5);
    const std::string pieces[] = {"", "a", "\r\n", "日本語"_sj, "x\r\ny", "\r\n\r\nz", "ｱｲ"_sj};
    TRichText doc = TRichText::FromPlainText("first\r\n" + "二行目"_sj + "\r\nthird", Attrs(), TParaAttrs{});
    for (int step = 0; step < 500; ++step) {
        const int length = doc.Length();
        const int from = static_cast<int>(random() % (length + 1));
        // Removes at most 12 bytes and never runs past the end: with length 20 and from 15, to
        // lies in 15..20. The + 1 also keeps the divisor above zero when from is already at the
        // end.
        const int to = from + static_cast<int>(random() % (std::min(length - from, 12) + 1));
        const std::string piece = pieces[random() % std::size(pieces)] + pieces[random() % std::size(pieces)];
        // The range is not snapped first, so it may begin or end inside a character or a break.
        // Whatever text results is what the fresh document is built from, so the comparison holds
        // either way.
        doc.Replace(from, to, doc.PlainPiece(piece, 0, 0), false);

        const TRichText fresh = TRichText::FromPlainText(doc.Text(), Attrs(), TParaAttrs{});
        // Gives -1 up to Length() + 1, one step outside the text at each end. The bound is taken
        // from fresh, because asking doc for its length here could make it count its paragraphs
        // before ParagraphAt is tested.
        const int pos = static_cast<int>(random() % (fresh.Length() + 3)) - 1;
        ASSERT_EQ(doc.ParagraphAt(pos), fresh.ParagraphAt(pos)) << step;
        const int charPos = static_cast<int>(random() % (fresh.CharLength() + 3)) - 1;
        ASSERT_EQ(doc.CharToByte(charPos), fresh.CharToByte(charPos)) << step;
        ASSERT_EQ(doc.ByteToChar(pos), fresh.ByteToChar(pos)) << step;
        ASSERT_EQ(doc.Length(), fresh.Length()) << step;
        ASSERT_EQ(doc.CharLength(), fresh.CharLength()) << step;
        ASSERT_EQ(doc.ParagraphCount(), fresh.ParagraphCount()) << step;
        // The counts were asserted equal just above, so every index is valid in both documents.
        for (size_t i = 0; i < fresh.ParagraphCount(); ++i) {
            ASSERT_EQ(doc.ParagraphStart(i), fresh.ParagraphStart(i)) << step;
            ASSERT_EQ(doc.ParagraphCharStart(i), fresh.ParagraphCharStart(i)) << step;
        }
    }
}

TEST(RichTextReplace, PlainTextWithBreaksSplitsTheParagraphAndKeepsItsFormat)
{
    TRichText doc = TRichText::FromPlainText("abcd", Attrs(), TParaAttrs{});
    TParaAttrs centred;
    centred.alignment = PFA_CENTER;
    // Interning equal attributes has to yield the same number. That lets the final loop compare
    // format numbers directly, although the paragraphs get their format through SetParaFormat.
    const int para = doc.InternPara(centred);
    PARAFORMAT pf;
    pf.dwMask = PFM_ALIGNMENT;
    pf.wAlignment = PFA_CENTER;
    doc.SetParaFormat(0, 0, pf);
    // CR LF and a lone LF both split the paragraph, and Text() gives either back as CR LF. "ab"
    // goes in front of X and "cd" behind Z.
    doc.Replace(2, 2, doc.PlainPiece("X\r\nY\nZ", 0, 0), false);
    EXPECT_EQ(doc.Text(), "abX\r\nY\r\nZcd");
    ASSERT_EQ(doc.ParagraphCount(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(doc.Paragraph(i).format, para) << i;
}

TEST(RichTextReplace, JoiningParagraphsKeepsTheFormatOfTheParagraphWhoseMarkRemains)
{
    TRichText doc = TRichText::FromPlainText("one\r\ntwo", Attrs(), TParaAttrs{});
    PARAFORMAT pf;
    pf.dwMask = PFM_ALIGNMENT;
    pf.wAlignment = PFA_RIGHT;
    // The arguments are paragraph numbers with both ends included, so only "two" is aligned right.
    // Its mark is the one that survives the join, which is why the joined paragraph is
    // right-aligned and not left-aligned like "one".
    doc.SetParaFormat(1, 1, pf);
    doc.Replace(3, 5, doc.PlainPiece("", 0, 0), false);  // the break between them
    EXPECT_EQ(doc.Text(), "onetwo");
    EXPECT_EQ(doc.ParaAttrs(doc.Paragraph(0).format).alignment, PFA_RIGHT);
}

TEST(RichTextReplace, AnEmptiedParagraphKeepsTheMarkFormatOfTheRemovedText)
{
    TRichText doc = TRichText::FromPlainText("x\r\nbold\r\ny", Attrs(), TParaAttrs{});
    CHARFORMAT bold;
    bold.dwMask = CFM_BOLD;
    bold.dwEffects = CFE_BOLD;
    doc.SetCharFormat(3, 7, bold);
    // FormatAt(3) is evaluated before Replace runs, while "bold" still exists. The empty piece
    // carries that format into the emptied paragraph, where InsertionFormat finds it.
    doc.Replace(3, 7, doc.PlainPiece("", doc.FormatAt(3), 0), false);
    EXPECT_EQ(doc.Text(), "x\r\n\r\ny");
    EXPECT_TRUE(doc.CharAttrs(doc.InsertionFormat(3)).effects & CFE_BOLD);
}

// The indent of the lines after a bullet goes with the bullet: a paragraph split off a bullet
// paragraph lines up as plain text, while the paragraph that keeps the bullet keeps it, also
// when its break is taken away again.
TEST(RichTextReplace, TheIndentAfterABulletGoesWithTheBullet)
{
    // "? first" (a bullet, its other lines at 9 pt), "second" (no indent), "hang" (a hanging
    // indent of its own): bytes 0-7, break, 9-15, break, 17-21.
    const auto build = [] {
        TRichText doc(Attrs(), TParaAttrs{});
        TCharAttrs glyph = Attrs();
        glyph.effects |= kBulletGlyph;
        TParaAttrs bullet;
        bullet.offset = 180;
        TParaAttrs hanging;
        hanging.offset = 360;
        // The calls must follow document order: AppendText extends the last paragraph, AppendBreak
        // gives that paragraph its format and opens the next, and FinishLast formats the final
        // one, which no break ends. Format 0 stands for the attributes passed to the constructor.
        doc.AppendText("?", doc.InternChar(glyph));
        doc.AppendText(" first", 0);
        doc.AppendBreak(doc.InternPara(bullet), 0);
        doc.AppendText("second", 0);
        doc.AppendBreak(0, 0);
        doc.AppendText("hang", 0);
        doc.FinishLast(doc.InternPara(hanging), 0);
        return doc;
    };
    struct Case {
        const char* name;
        int from, to;
        std::string text;
        std::string expected;
        std::vector<int> offsets;
    };
    // The expected offsets list one number per resulting paragraph. Return at byte 0 pushes the
    // bullet into the second paragraph and 180 moves with it, giving {0, 180, 0, 360}. Byte 19
    // falls after "ha", and since no bullet is there, both halves keep 360.
    const Case cases[] = {
        {"Return at the end of the bullet line", 7, 7, "\r\n", "? first\r\n\r\nsecond\r\nhang", {180, 0, 0, 360}},
        {"Return inside the bullet line", 4, 4, "\r\n", "? fi\r\nrst\r\nsecond\r\nhang", {180, 0, 0, 360}},
        {"Return before the bullet", 0, 0, "\r\n", "\r\n? first\r\nsecond\r\nhang", {0, 180, 0, 360}},
        {"two lines pasted into the bullet line", 7, 7, "a\r\nb", "? firsta\r\nb\r\nsecond\r\nhang", {180, 0, 0, 360}},
        {"typing in the bullet line", 7, 7, "!", "? first!\r\nsecond\r\nhang", {180, 0, 360}},
        {"the bullet deleted: its indent stays for the bullet an undo puts back", 0, 2, "", "first\r\nsecond\r\nhang", {180, 0, 360}},
        {"the break after the bullet line taken away", 7, 9, "", "? firstsecond\r\nhang", {180, 360}},
        {"a hanging indent without bullet split", 19, 19, "\r\n", "? first\r\nsecond\r\nha\r\nng", {180, 0, 360, 360}},
    };
    for (const Case& c : cases) {
        TRichText doc = build();
        // Makes sure the flagged "?" counts as a bullet; without that the cases would only test
        // ordinary hanging indents.
        ASSERT_TRUE(doc.StartsWithBullet(0));
        // The piece carries plain formats, so an indent in the result can only come from the
        // document itself.
        doc.Replace(c.from, c.to, doc.PlainPiece(c.text, 0, 0), false);
        ASSERT_EQ(doc.Text(), c.expected) << c.name;
        std::vector<int> offsets;
        for (size_t i = 0; i < doc.ParagraphCount(); ++i)
            offsets.push_back(doc.ParaAttrs(doc.Paragraph(i).format).offset);
        EXPECT_EQ(offsets, c.offsets) << c.name;
    }
}

TEST(RichTextReplace, RunsOfAnInsertedDocumentKeepTheirFormats)
{
    TRichText doc = TRichText::FromPlainText("[]", Attrs(), TParaAttrs{});
    TRichText piece = TRichText::FromPlainText("ab", Attrs(CFE_ITALIC), TParaAttrs{});
    CHARFORMAT bold;
    bold.dwMask = CFM_BOLD;
    bold.dwEffects = CFE_BOLD;
    piece.SetCharFormat(1, 2, bold);
    doc.Replace(1, 1, piece, true);
    EXPECT_EQ(doc.Text(), "[ab]");
    // The text is now "[" at 0, "a" at 1, "b" at 2 and "]" at 3, and only "b" was bold in the
    // piece. The checks compare attributes instead of format numbers, because each document has
    // its own format table.
    EXPECT_EQ(BoldMap(doc), (std::vector<int>{0, 0, 1, 0}));
    EXPECT_TRUE(doc.CharAttrs(doc.FormatAt(1)).effects & CFE_ITALIC);
    EXPECT_FALSE(doc.CharAttrs(doc.FormatAt(3)).effects & CFE_ITALIC);
}

TEST(RichTextFormats, SetCharFormatSplitsAndMergesRuns)
{
    TRichText doc = TRichText::FromPlainText("abcdef", Attrs(), TParaAttrs{});
    CHARFORMAT bold;
    bold.dwMask = CFM_BOLD;
    bold.dwEffects = CFE_BOLD;
    doc.SetCharFormat(1, 3, bold);
    // The first call leaves the runs a, bc, def. This one makes "de" bold next to the bold "bc",
    // and equal neighbours must merge, leaving three runs and not four.
    doc.SetCharFormat(3, 5, bold);
    EXPECT_EQ(doc.Paragraph(0).runs.size(), 3u);  // a, bcde, f
    EXPECT_EQ(BoldMap(doc), (std::vector<int>{0, 1, 1, 1, 1, 0}));
    // With CFM_BOLD still in the mask, a zero effect bit means "turn bold off" and not "leave it
    // alone". All the text is then alike and collapses into one run.
    bold.dwEffects = 0;
    doc.SetCharFormat(0, 6, bold);
    EXPECT_EQ(doc.Paragraph(0).runs.size(), 1u);
}

TEST(RichTextFormats, GetCharFormatClearsTheMaskOfFieldsThatDiffer)
{
    TRichText doc = TRichText::FromPlainText("abcd", Attrs(), TParaAttrs{});
    CHARFORMAT change;
    change.dwMask = CFM_BOLD | CFM_SIZE;
    change.dwEffects = CFE_BOLD;
    change.yHeight = 400;
    doc.SetCharFormat(2, 4, change);

    // Bytes 0-1 and 2-3 differ in weight and size, so those mask bits go. Callers must check the
    // mask before using a value, as a cleared bit means the range has no single one.
    const CHARFORMAT mixed = doc.GetCharFormat(0, 4);
    EXPECT_FALSE(mixed.dwMask & CFM_BOLD);
    EXPECT_FALSE(mixed.dwMask & CFM_SIZE);
    EXPECT_TRUE(mixed.dwMask & CFM_ITALIC);
    EXPECT_TRUE(mixed.dwMask & CFM_FACE);
    EXPECT_EQ(mixed.szFaceName, "Arial");

    const CHARFORMAT same = doc.GetCharFormat(2, 4);
    EXPECT_EQ(same.dwMask, CFM_ALL);
    EXPECT_EQ(same.yHeight, 400);
    EXPECT_TRUE(same.dwEffects & CFE_BOLD);
}

TEST(RichTextFormats, ColourAndAutomaticColourAreOneField)
{
    TRichText doc = TRichText::FromPlainText("ab", Attrs(), TParaAttrs{});
    CHARFORMAT red;
    red.dwMask = CFM_COLOR;
    red.crTextColor = 0x0000FF;
    doc.SetCharFormat(0, 1, red);
    // Setting a colour with CFM_COLOR and no CFE_AUTOCOLOR in the effects also ends automatic
    // colour. One mask bit covers both, so red next to automatic in the range 0-2 clears
    // CFM_COLOR.
    const CHARFORMAT first = doc.GetCharFormat(0, 1);
    EXPECT_FALSE(first.dwEffects & CFE_AUTOCOLOR);
    EXPECT_EQ(first.crTextColor, 0x0000FFu);
    EXPECT_FALSE(doc.GetCharFormat(0, 2).dwMask & CFM_COLOR);
}

TEST(RichTextFormats, FaceNamesAreCutAt31BytesWithoutSplittingACharacter)
{
    TRichText doc = TRichText::FromPlainText("a", Attrs(), TParaAttrs{});
    CHARFORMAT face;
    face.dwMask = CFM_FACE;
    face.szFaceName = "a" + std::string(20, '\0');
    face.szFaceName = "a";
    // The name grows to 1 + 20 * 2 = 41 bytes. The 31 that are kept hold the "a" and 15 whole
    // two-byte characters.
    for (int i = 0; i < 20; ++i)
        face.szFaceName += "字"_sj;
    doc.SetCharFormat(0, 1, face);
    const std::string got = doc.GetCharFormat(0, 1).szFaceName;
    EXPECT_EQ(got.size(), 31u);
    EXPECT_EQ(got, face.szFaceName.substr(0, 31));
}

TEST(RichTextFormats, ParagraphFormatMaskTellsWhatIsCommon)
{
    TRichText doc = TRichText::FromPlainText("a\r\nb\r\nc", Attrs(), TParaAttrs{});
    PARAFORMAT pf;
    pf.dwMask = PFM_TABSTOPS | PFM_STARTINDENT;
    pf.cTabCount = 2;
    pf.rgxTabs[0] = 360;
    pf.rgxTabs[1] = 720;
    pf.dxStartIndent = 200;
    doc.SetParaFormat(0, 1, pf);
    const PARAFORMAT both = doc.GetParaFormat(0, 1);
    EXPECT_EQ(both.dwMask, PFM_ALL);
    EXPECT_EQ(both.cTabCount, 2);
    EXPECT_EQ(both.rgxTabs[1], 720);
    // Paragraph 2 never got the tabs and indent, so those bits drop out. Alignment was not in the
    // mask of the change and is still common to all three.
    const PARAFORMAT all = doc.GetParaFormat(0, 2);
    EXPECT_FALSE(all.dwMask & PFM_TABSTOPS);
    EXPECT_FALSE(all.dwMask & PFM_STARTINDENT);
    EXPECT_TRUE(all.dwMask & PFM_ALIGNMENT);
}

TEST(RichTextProtection, RangesAndInsertionPointsInsideProtectedText)
{
    TRichText doc = TRichText::FromPlainText("abcdef\r\ngh", Attrs(), TParaAttrs{});
    CHARFORMAT protect;
    protect.dwMask = CFM_PROTECTED;
    protect.dwEffects = CFE_PROTECTED;
    doc.SetCharFormat(2, 4, protect);  // "cd"
    struct Case {
        int from, to;
        bool touches;
    };
    // A range with length counts when it overlaps bytes 2-3. An empty one counts only strictly
    // inside, so typing is refused at 3 but possible at the edges 2 and 4.
    for (const Case c : {Case{0, 2, false}, {1, 3, true}, {3, 3, true}, {2, 2, false}, {4, 4, false}, {4, 10, false}, {0, 10, true}}) {
        EXPECT_EQ(doc.TouchesProtected(c.from, c.to), c.touches) << c.from << "-" << c.to;
    }
}

TEST(RichTextSanitizing, OnlyCharactersOfTheCodePageEnter)
{
    // A lone lead byte, an undefined pair, NUL, then good text.
    const std::string bytes = std::string("\x82", 1) + " " + std::string("\x85\x40", 2) + std::string("\0", 1) + "日"_sj;
    // The space after \x82 is no trail byte, so only the lead byte becomes "?" and the space
    // stays. The explicit lengths are needed because a literal would end at the NUL.
    EXPECT_EQ(SanitizeSjis(bytes), "? ?" + "日"_sj);
    // Runs of good bytes around each kind of bad one, appended behind text already there.
    const struct {
        std::string in, out;
    } cases[] = {
        {"ab" + "ｶﾅ"_sj + "cd", "ab" + "ｶﾅ"_sj + "cd"},                   // single-byte kana stay
        {"日"_sj + std::string("\0\0", 2) + "本"_sj, "日本"_sj},            // NULs go
        {"x" + std::string("\x85\x40", 2) + "y", "x?y"},                 // an undefined pair is one mark
        {"ｱ"_sj + "z" + std::string("\x88", 1), "ｱ"_sj + "z?"},           // a lead byte at the very end
        {"", ""},
    };
    for (const auto& c : cases) {
        // The "=" shows that the function appends and leaves what the string already holds.
        std::string out = "=";
        AppendSanitizedSjis(out, c.in);
        EXPECT_EQ(out, "=" + c.out);
    }
    std::string fromLatin;
    // Byte E9 is é in code page 1252, which 932 lacks; it becomes "?" and not a plain "e".
    AppendFromCodePage(fromLatin, "caf\xe9", 1252);
    EXPECT_EQ(fromLatin, "caf?");
    std::string fromGreek;
    AppendFromCodePage(fromGreek, "\xe1", 1253);  // alpha, which code page 932 has
    EXPECT_EQ(fromGreek, "α"_sj);
    // U+2029 is the Unicode paragraph separator and turns into CR LF, while the euro sign has no
    // place in the code page.
    EXPECT_EQ(SjisFromQString(QString::fromUtf8("a\u2029b€")), "a\r\nb?");
}
