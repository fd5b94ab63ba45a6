// The plain-text editor offscreen: code page 932 positions over the engine's UTF-8, rows that
// match what the engine shows, typing, selecting, scrolling and the line list.
#include "platform/teditor/Editor.h"
#include "platform/win/Codepage932.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace win::literals;
using S = QsciScintillaBase;

// Byte offsets where a character of a code page 932 text begins, plus the end.
std::set<int64_t> CharacterStarts(const std::string& text)
{
    std::set<int64_t> starts;
    for (size_t i = 0; i < text.size();) {
        starts.insert(static_cast<int64_t>(i));
        i += (win::IsDBCSLeadByte(text[i]) && i + 1 < text.size()) ? 2 : 1;
    }
    starts.insert(static_cast<int64_t>(text.size()));
    return starts;
}

// Key presses with text, one per character, as the keyboard or the input method sends them.
void Type(QWidget* widget, const QString& text)
{
    for (const uint c : text.toUcs4()) {
        const char32_t one[1] = {c};
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromUcs4(one, 1));
        QApplication::sendEvent(widget, &press);
    }
}

class EditorTest : public testing::Test {
protected:
    void SetUp() override
    {
        editor = std::make_unique<ted::TEditor>();
        editor->resize(900, 400);
        editor->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
    }
    void Settle()
    {
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }
    // The engine's row of a UTF-8 position, counted from its line's first row.
    int EngineSubRow(long position, int line) const
    {
        const long lineStart = editor->SendScintilla(S::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
        const long y0 = editor->SendScintilla(S::SCI_POINTYFROMPOSITION, 0UL, lineStart);
        const long y = editor->SendScintilla(S::SCI_POINTYFROMPOSITION, 0UL, position);
        return static_cast<int>((y - y0) / editor->RowHeight());
    }
    // Every character of every line sits in the row the engine draws it in.
    void ExpectRowsMatchEngine()
    {
        for (int line = 0; line < editor->LineCount(); ++line) {
            const long start = editor->SendScintilla(S::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
            const long end = editor->SendScintilla(S::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line));
            for (long p = start; p < end; p = editor->SendScintilla(S::SCI_POSITIONAFTER, static_cast<unsigned long>(p))) {
                const int ours = editor->RowOfPos(editor->PosFromEngine(p)) - editor->LineToRow(line);
                ASSERT_EQ(ours, EngineSubRow(p, line)) << "line " << line << " utf8 " << (p - start);
            }
        }
    }

    std::unique_ptr<ted::TEditor> editor;
};

TEST_F(EditorTest, TextRoundTripsAsCodePage932WithCrLf)
{
    const std::string text = "abc\r\n日本語テキスト\r\nｶﾀｶﾅ\tx\r\n\r\n最後"_sj;
    editor->SetText(text);
    EXPECT_EQ(editor->Text(), text);
    EXPECT_EQ(editor->TextLength(), static_cast<int64_t>(text.size()));
    EXPECT_EQ(editor->LineCount(), 5);
    EXPECT_EQ(editor->LineText(1), "日本語テキスト"_sj);
    EXPECT_EQ(editor->LineStart(2), 5 + 16);
    EXPECT_FALSE(editor->Modified());
    EXPECT_FALSE(editor->CanUndo());

    editor->SetText("a\nb\rc\r\nd");
    EXPECT_EQ(editor->Text(), "a\r\nb\r\nc\r\nd");
}

TEST_F(EditorTest, EveryEnginePositionMapsToACharacterStartAndBack)
{
    const std::string text = "aあｱ\t全角　空白\r\nNUL\x01 end\r\n漢字かなカナ123"_sj;
    editor->SetText(text);
    const std::set<int64_t> starts = CharacterStarts(text);
    const long length = editor->SendScintilla(S::SCI_GETLENGTH);
    for (long p = 0; p <= length; p = editor->SendScintilla(S::SCI_POSITIONAFTER, static_cast<unsigned long>(p))) {
        const int64_t sjis = editor->PosFromEngine(p);
        ASSERT_TRUE(starts.count(sjis)) << p;
        ASSERT_EQ(editor->EngineFromPos(sjis), p);
        if (p == length)
            break;
    }
    // A position on a trail byte snaps to its lead byte.
    editor->SetSelStart(2);
    EXPECT_EQ(editor->SelStart(), 1);
}

TEST_F(EditorTest, SelectionsAreCodePage932Ranges)
{
    editor->SetText("前文abc後文\r\n二行目"_sj);
    editor->SetSelection(4, 3);
    EXPECT_EQ(editor->SelText(), "abc");
    editor->SetSelection(2, 6);  // ends on the trail byte of "後": the selection stops before it
    EXPECT_EQ(editor->SelLength(), 5);
    editor->SetSelection(2, 7);
    EXPECT_EQ(editor->SelStart(), 2);
    EXPECT_EQ(editor->SelLength(), 7);
    EXPECT_EQ(editor->SelText(), "文abc後"_sj);
    editor->SetSelText("置換"_sj);
    EXPECT_EQ(editor->Text(), "前置換文\r\n二行目"_sj);
    EXPECT_EQ(editor->SelStart(), 6);
    EXPECT_EQ(editor->SelLength(), 0);
    EXPECT_TRUE(editor->Modified());
    editor->Undo();
    EXPECT_EQ(editor->Text(), "前文abc後文\r\n二行目"_sj);
    editor->Redo();
    EXPECT_EQ(editor->Text(), "前置換文\r\n二行目"_sj);
    // A selection across the line break counts CR LF as two bytes.
    editor->SetSelection(6, 6);
    EXPECT_EQ(editor->SelText(), "文\r\n二"_sj);
}

TEST_F(EditorTest, TypingJapaneseAndAsciiKeepsPositionsOnCharacters)
{
    editor->setFocus();
    Type(editor.get(), QString::fromUtf8("abc日本語"));
    QTest::keyClick(editor.get(), Qt::Key_Return);
    Type(editor.get(), QString::fromUtf8("ｶﾅ全角"));
    EXPECT_EQ(editor->Text(), "abc日本語\r\nｶﾅ全角"_sj);
    EXPECT_EQ(editor->CaretPos(), editor->TextLength());
    const std::set<int64_t> starts = CharacterStarts(editor->Text());
    for (int i = 0; i < 12; ++i) {
        QTest::keyClick(editor.get(), Qt::Key_Left);
        ASSERT_TRUE(starts.count(editor->CaretPos())) << editor->CaretPos();
    }
    EXPECT_EQ(editor->CaretPos(), 0);
    QTest::keyClick(editor.get(), Qt::Key_End, Qt::ShiftModifier);
    EXPECT_EQ(editor->SelText(), "abc日本語"_sj);
    QTest::keyClick(editor.get(), Qt::Key_Down);
    EXPECT_EQ(editor->Row(), 1);
    EXPECT_TRUE(starts.count(editor->CaretPos()));
}

TEST_F(EditorTest, CharactersOutsideTheCodePageBecomeQuestionMarks)
{
    editor->setFocus();
    Type(editor.get(), QString::fromUtf8("aé😀あ"));
    EXPECT_EQ(editor->Text(), "a??あ"_sj);

    QApplication::clipboard()->setText(QString::fromUtf8("x\u00e9y\n\u3042"));
    editor->PasteFromClipboard();
    EXPECT_EQ(editor->Text(), "a??あx?y\r\nあ"_sj);
}

TEST_F(EditorTest, RowsWrapAtTheWrapColumnInCells)
{
    editor->ChangeProp([](ted::TEditorProp& p) {
        p.WordWrap = true;
        p.WrapOption.WrapByte = 10;
        p.Leftbar.Visible = true;
    });
    editor->SetText("あいうえおかきくけこさしす\r\nabcdefghijkl\r\nabc def ghi jkl"_sj);
    ASSERT_EQ(editor->RowCount(), 7);
    EXPECT_EQ(editor->RowText(0), "あいうえお"_sj);
    EXPECT_EQ(editor->RowText(1), "かきくけこ"_sj);
    EXPECT_EQ(editor->RowText(2), "さしす"_sj);
    EXPECT_EQ(editor->RowText(3), "abcdefghij");
    EXPECT_EQ(editor->RowText(4), "kl");
    EXPECT_EQ(editor->RowText(5), "abc def ");
    EXPECT_EQ(editor->RowText(6), "ghi jkl");
    EXPECT_EQ(editor->RowAttribute(0), 1);
    EXPECT_EQ(editor->RowAttribute(2), 0);
    EXPECT_EQ(editor->RowToLine(4), 1);
    EXPECT_EQ(editor->LineToRow(2), 5);
    EXPECT_EQ(editor->RowStart(1), 10);
    Settle();
    ExpectRowsMatchEngine();

    editor->SetSelStart(22);  // "し"
    EXPECT_EQ(editor->Row(), 2);
    EXPECT_EQ(editor->Col(), 2);
    editor->SetRowCol(1, 4);
    EXPECT_EQ(editor->CaretPos(), 14);

    editor->SetWordWrap(false);
    EXPECT_EQ(editor->RowCount(), 3);
    EXPECT_EQ(editor->RowText(0), "あいうえおかきくけこさしす"_sj);
}

// Japanese text breaks between characters, but never so that a row starts with closing
// punctuation or small kana, or ends with an opening bracket; Latin words stay whole.
TEST_F(EditorTest, JapaneseRowsBreakBetweenCharactersAndKeepTheLineBreakRules)
{
    struct Case {
        const char* text;  // UTF-8
        int wrapByte;
        std::vector<const char*> rows;
    };
    const Case cases[] = {
        {"あいうえおかきくけこ", 10, {"あいうえお", "かきくけこ"}},
        {"あいうえお。かきくけこ", 10, {"あいうえ", "お。かきく", "けこ"}},
        {"あいうえお、かきくけこ", 10, {"あいうえ", "お、かきく", "けこ"}},
        {"あいうえお」かきく", 10, {"あいうえ", "お」かきく"}},
        {"あいうえおっかきく", 10, {"あいうえ", "おっかきく"}},
        {"アイウエオャカキク", 10, {"アイウエ", "オャカキク"}},
        {"あいうえ「おかきく", 10, {"あいうえ", "「おかきく"}},
        {"ｱｲｳｴｵｶｷｸｹｺ｡ｻ", 10, {"ｱｲｳｴｵｶｷｸｹ", "ｺ｡ｻ"}},
        // After a blank the engine breaks only where a character still fits: one short of full.
        {"// あいうえおかき", 10, {"// あい", "うえおかき"}},
        {"日本語abcdefgh", 10, {"日本語", "abcdefgh"}},
        {"abc defgh ijk", 10, {"abc ", "defgh ijk"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        editor->SetWrapByte(c.wrapByte);
        editor->SetText(win::Utf8ToSjis(c.text));
        std::vector<std::string> rows;
        for (int r = 0; r < editor->RowCount(); ++r)
            rows.push_back(win::SjisToUtf8(editor->RowText(r)));
        EXPECT_EQ(rows, std::vector<std::string>(c.rows.begin(), c.rows.end()));
        Settle();
        ExpectRowsMatchEngine();
    }
}

// A comment followed by a long Japanese sentence: the sentence starts on the comment's row and
// wraps between characters, and no row starts with "。" or "、".
TEST_F(EditorTest, CommentWithALongJapaneseSentenceWrapsLikeProse)
{
    const std::string sentence =
        "折り返しの位置は、行頭に句読点が来ないように決めます。長い日本語の文章でも、一語として扱わずに文字の間で折り返します。"_sj;
    editor->SetWrapByte(30);
    editor->SetText("// "_sj + sentence);
    ASSERT_GE(editor->RowCount(), 4);
    EXPECT_GT(editor->RowText(0).size(), 3U + 20U);  // "// " and most of a row of the sentence
    for (int r = 1; r < editor->RowCount(); ++r) {
        const std::string row = editor->RowText(r);
        EXPECT_NE(row.substr(0, 2), "。"_sj) << r;
        EXPECT_NE(row.substr(0, 2), "、"_sj) << r;
        EXPECT_LE(editor->CharToCol(r, static_cast<int>(row.size())), 30) << r;
    }
    Settle();
    ExpectRowsMatchEngine();
}

TEST_F(EditorTest, RowsMatchTheEngineOnMixedText)
{
    std::mt19937 random(11);
    const char* pieces[] = {"日本語", "の", "テキスト", "abc", " ", "  ", "\t", "ｶﾅ", "全角　空白", "x", "Ωα", "×÷",
                            "「括弧」", "12345", "word"};
    std::string text;
    for (int line = 0; line < 40; ++line) {
        const int parts = static_cast<int>(random() % 30);
        for (int k = 0; k < parts; ++k)
            text += win::Utf8ToSjis(pieces[random() % std::size(pieces)]);
        text += "\r\n";
    }
    for (int wrap : {16, 23, 40, 80}) {
        editor->SetWrapByte(wrap);
        editor->SetText(text);
        Settle();
        SCOPED_TRACE(wrap);
        ExpectRowsMatchEngine();
        EXPECT_EQ(editor->RowCount(), editor->SendScintilla(S::SCI_VISIBLEFROMDOCLINE,
                                                            static_cast<unsigned long>(editor->LineCount() - 1)) +
                                          editor->SendScintilla(S::SCI_WRAPCOUNT,
                                                                static_cast<unsigned long>(editor->LineCount() - 1)));
    }
}

TEST_F(EditorTest, EditsKeepTheRowMapInStepWithTheEngine)
{
    editor->SetWrapByte(12);
    editor->SetText("一行目のテキストです\r\nsecond line of text\r\n三"_sj);
    editor->SetSelStart(4);
    editor->SetSelText("挿入した文字列\r\n改行"_sj);
    editor->SetSelection(30, 12);
    editor->SetSelText("");
    editor->Lines().Insert(1, "途中の行"_sj);
    Settle();
    ExpectRowsMatchEngine();
    const std::string text = editor->Text();
    EXPECT_EQ(editor->TextLength(), static_cast<int64_t>(text.size()));
    int64_t start = 0;
    for (int line = 0; line < editor->LineCount(); ++line) {
        EXPECT_EQ(editor->LineStart(line), start);
        start += static_cast<int64_t>(editor->LineText(line).size()) + 2;
    }
}

// A run of replacements with the view held comes out as the same replacements made one by one:
// the text, every line's position and text, the rows; what the layout is asked in the middle of
// the run; line breaks removed or brought, replacements out of order, positions inside a
// character or past the end; one undo takes the run back.
TEST_F(EditorTest, ReplacementsWithTheViewHeldEndAsMadeOneByOne)
{
    struct Step {
        int64_t start;
        int64_t end;
        const char* text;
    };
    struct Case {
        const char* name;
        std::string text;
        std::vector<Step> steps;
    };
    const std::string japanese = "一行目のテキストですline\r\nsecond line of text\r\n三行目line\r\n\r\nline四"_sj;
    const std::vector<Case> cases = {
        {"forward within lines", japanese, {{20, 24, "XLINEX"}, {30, 34, "Ｌ"}, {52, 56, ""}, {64, 68, "行"}}},
        {"a line break removed", japanese, {{20, 24, "X"}, {23, 27, "Y"}, {40, 50, "Z"}}},
        {"a line break brought", japanese, {{20, 24, "a\r\nb"}, {40, 42, "c\nd\re"}, {60, 61, "f"}}},
        {"out of order", japanese, {{30, 34, "Q"}, {2, 4, "W"}, {40, 41, "E"}, {40, 41, "R"}}},
        {"inside characters and past the end", japanese, {{1, 3, "Z"}, {9, 9, "ｱ"}, {60, 999, "end"}}},
        {"at the very start and end", "abc\r\ndef", {{0, 1, "x"}, {8, 8, "y"}}},
    };
    auto reference = std::make_unique<ted::TEditor>();
    reference->resize(editor->size());
    reference->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(reference.get()));
    reference->SetWrapByte(8);
    editor->SetWrapByte(8);
    const auto expectSameAsReference = [&] {
        ASSERT_EQ(editor->Text(), reference->Text());
        ASSERT_EQ(editor->LineCount(), reference->LineCount());
        for (int line = 0; line < editor->LineCount(); ++line) {
            EXPECT_EQ(editor->LineStart(line), reference->LineStart(line)) << "line " << line;
            EXPECT_EQ(editor->LineText(line), reference->LineText(line)) << "line " << line;
        }
        ASSERT_EQ(editor->RowCount(), reference->RowCount());
        for (int row = 0; row < editor->RowCount(); ++row)
            EXPECT_EQ(editor->RowStart(row), reference->RowStart(row)) << "row " << row;
    };
    std::mt19937 random(84);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool askMidway : {false, true}) {
            SCOPED_TRACE(askMidway ? "asked midway" : "not asked");
            reference->SetText(c.text);
            editor->SetText(c.text);
            int changes = 0;
            editor->OnChange = [&] { ++changes; };
            editor->Lines().BeginUpdate();
            editor->BeginViewUpdate();
            for (const Step& step : c.steps) {
                reference->ReplaceRange(step.start, step.end, win::Utf8ToSjis(step.text));
                editor->ReplaceRange(step.start, step.end, win::Utf8ToSjis(step.text));
                if (askMidway) {
                    ASSERT_EQ(editor->TextLength(), reference->TextLength());
                    ASSERT_EQ(editor->LineCount(), reference->LineCount());
                }
            }
            editor->EndViewUpdate();
            editor->Lines().EndUpdate();
            editor->OnChange = nullptr;
            EXPECT_GT(changes, 0);
            expectSameAsReference();
            Settle();
            ExpectRowsMatchEngine();
            editor->Undo();
            EXPECT_EQ(editor->Text(), c.text);
            EXPECT_EQ(editor->TextLength(), static_cast<int64_t>(c.text.size()));
        }
    }

    // Many random runs over a text of short lines: forward hits mostly within lines.
    const char* const pieces[] = {"a", "line", "漢字", "ｶﾅ", " ", "\r\n"};
    for (int run = 0; run < 40; ++run) {
        std::string text;
        for (int i = 0; i < 60; ++i)
            text += win::Utf8ToSjis(pieces[random() % std::size(pieces)]);
        reference->SetText(text);
        editor->SetText(text);
        editor->BeginViewUpdate();
        int64_t at = 0;
        while (at < reference->TextLength()) {
            at += static_cast<int64_t>(random() % 9);
            const int64_t end = at + static_cast<int64_t>(random() % 4);
            const std::string replacement = win::Utf8ToSjis(pieces[random() % std::size(pieces)]);
            reference->ReplaceRange(at, end, replacement);
            editor->ReplaceRange(at, end, replacement);
            at += static_cast<int64_t>(replacement.size());
        }
        editor->EndViewUpdate();
        SCOPED_TRACE(run);
        expectSameAsReference();
    }
}

// Listeners hear of every deletion that takes a line break away and of every change of the line
// count while the view is held, in step with the rows, and of the text's change at the latest
// when the view is released.
TEST_F(EditorTest, WithTheViewHeldListenersHearOfLineBreaksAsTheyGo)
{
    editor->SetText("ab\r\ncd\r\nef");
    std::vector<std::pair<int64_t, int64_t>> deleted;
    std::vector<std::pair<int, int>> lineCounts;
    int changes = 0;
    editor->OnChange = [&] { ++changes; };
    editor->OnBeforeDelete = [&](int64_t start, int64_t length) { deleted.emplace_back(start, length); };
    editor->OnLinesChanged = [&](int before, int after) {
        lineCounts.emplace_back(before, after);
        EXPECT_EQ(editor->LineCount(), after);
    };
    editor->BeginViewUpdate();
    editor->ReplaceRange(0, 1, "x");        // within a line
    editor->ReplaceRange(1, 5, "y");        // "b\r\nc": a line break goes
    editor->ReplaceRange(3, 3, "\r\nz");    // one comes
    editor->ReplaceRange(8, 9, "w");        // within a line again
    editor->EndViewUpdate();
    EXPECT_EQ(editor->Text(), "xyd\r\nz\r\nwf");
    EXPECT_EQ(deleted, (std::vector<std::pair<int64_t, int64_t>>{{1, 4}}));
    EXPECT_EQ(lineCounts, (std::vector<std::pair<int, int>>{{3, 2}, {2, 3}}));
    EXPECT_GE(changes, 3);
}

TEST_F(EditorTest, TopRowScrollsByRowsThroughWrappedLines)
{
    editor->SetWrapByte(20);
    std::string text;
    for (int i = 0; i < 200; ++i)
        text += "これは折り返しの試験に使う長い行です。" "ABCDEFGHIJ\r\n"_sj;
    editor->SetText(text);
    Settle();
    const int rowsPerLine = editor->RowCount() / 200;
    ASSERT_GE(rowsPerLine, 2);
    for (int row : {0, 1, 7, 151, editor->RowCount() - 5}) {
        editor->SetTopRow(row);
        Settle();
        EXPECT_EQ(editor->TopRow(), row);
    }
    // The row under a point and the first visible row agree.
    int row = 0;
    int col = 0;
    editor->PointToRowCol(QPoint(editor->LeftMargin() + 1, editor->RowHeight() * 2 + 1), row, col);
    EXPECT_EQ(row, editor->TopRow() + 2);
    EXPECT_EQ(col, 0);

    editor->SetSelStart(editor->TextLength());
    editor->ScrollCaret();
    Settle();
    EXPECT_LE(editor->TopRow(), editor->Row());
    EXPECT_GT(editor->TopRow() + editor->VisibleRows(), editor->Row());
}

TEST_F(EditorTest, LinesReadLikeAStringList)
{
    ted::TEditorLines& lines = editor->Lines();
    EXPECT_EQ(lines.Count(), 0);
    lines.Add("一"_sj);
    lines.Add("two");
    EXPECT_EQ(editor->Text(), "一\r\ntwo\r\n"_sj);
    EXPECT_EQ(lines.Count(), 2);
    lines.Insert(1, "中"_sj);
    lines.Put(0, "ONE");
    EXPECT_EQ(editor->Text(), "ONE\r\n中\r\ntwo\r\n"_sj);
    lines.Delete(2);
    EXPECT_EQ(lines.Text(), "ONE\r\n中\r\n"_sj);
    EXPECT_EQ(lines.Get(1), "中"_sj);
    editor->SetText("no break at end");
    lines.Add("x");
    EXPECT_EQ(editor->Text(), "no break at end\r\nx\r\n");
    lines.Delete(0);
    lines.Delete(0);
    EXPECT_EQ(lines.Count(), 0);
    lines.BeginUpdate();
    lines.Add("a");
    lines.Add("b");
    lines.EndUpdate();
    editor->Undo();
    EXPECT_EQ(editor->Text(), "");
}

TEST_F(EditorTest, BlockIndentAndOverwrite)
{
    editor->SetText("one\r\ntwo\r\nthree");
    editor->SetSelection(1, 8);
    editor->BlockIndent();
    EXPECT_EQ(editor->Text(), "\tone\r\n\ttwo\r\nthree");
    editor->BlockUnindent();
    EXPECT_EQ(editor->Text(), "one\r\ntwo\r\nthree");

    editor->SetOverwrite(true);
    editor->SetSelStart(0);
    editor->setFocus();
    QTest::keyClicks(editor.get(), "XY");
    EXPECT_EQ(editor->LineText(0), "XYe");
    // Insert does not toggle overwrite by itself: the owner decides on the key's release.
    QTest::keyClick(editor.get(), Qt::Key_Insert);
    EXPECT_TRUE(editor->Overwrite());
}

TEST_F(EditorTest, ReadOnlyRefusesTypingButNotTheProgram)
{
    editor->SetText("abc");
    editor->SetReadOnly(true);
    editor->setFocus();
    editor->SetSelStart(3);
    QTest::keyClicks(editor.get(), "x");
    EXPECT_EQ(editor->Text(), "abc");
    editor->SetSelText("d");
    EXPECT_EQ(editor->Text(), "abcd");
    EXPECT_TRUE(editor->ReadOnly());
}

TEST_F(EditorTest, ChangeEventsReportLinesAndDeletions)
{
    editor->SetText("a\r\nb\r\nc");
    int changes = 0;
    std::vector<std::pair<int64_t, int64_t>> deleted;
    std::vector<std::pair<int, int>> lineCounts;
    editor->OnChange = [&] { ++changes; };
    editor->OnBeforeDelete = [&](int64_t start, int64_t length) { deleted.emplace_back(start, length); };
    editor->OnLinesChanged = [&](int before, int after) { lineCounts.emplace_back(before, after); };
    editor->SetSelection(3, 3);
    editor->Clear();
    EXPECT_EQ(editor->Text(), "a\r\nc");
    ASSERT_EQ(deleted.size(), 1U);
    EXPECT_EQ(deleted[0], std::make_pair(int64_t{3}, int64_t{3}));
    ASSERT_EQ(lineCounts.size(), 1U);
    EXPECT_EQ(lineCounts[0], std::make_pair(3, 2));
    EXPECT_EQ(changes, 1);
}

// A new text is laid out in one pass, but listeners hear of it as of the old text deleted and the
// new one inserted; it leaves nothing to undo, and edits after it are reported and undone again.
TEST_F(EditorTest, SetTextReportsADeletionAndAnInsertion)
{
    struct Case {
        const char* before;
        const char* after;
        std::vector<std::pair<int64_t, int64_t>> deleted;
        std::vector<std::pair<int, int>> lineCounts;
        int changes;
    };
    const Case cases[] = {
        {"a\r\nb\r\nc", "x\r\ny", {{0, 7}}, {{3, 1}, {1, 2}}, 2},
        {"", "x\r\ny", {}, {{1, 2}}, 1},
        {"abc", "", {{0, 3}}, {}, 1},
        {"abc", "xyz", {{0, 3}}, {}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.before) + " -> " + c.after);
        editor->OnChange = nullptr;
        editor->OnBeforeDelete = nullptr;
        editor->OnLinesChanged = nullptr;
        editor->SetText(c.before);
        int changes = 0;
        std::vector<std::pair<int64_t, int64_t>> deleted;
        std::vector<std::pair<int, int>> lineCounts;
        editor->OnChange = [&] { ++changes; };
        editor->OnBeforeDelete = [&](int64_t start, int64_t length) { deleted.emplace_back(start, length); };
        editor->OnLinesChanged = [&](int before, int after) {
            lineCounts.emplace_back(before, after);
            EXPECT_EQ(editor->LineCount(), after) << "the rows are in step when listeners hear";
        };
        editor->SetText(c.after);
        EXPECT_EQ(editor->Text(), c.after);
        EXPECT_EQ(deleted, c.deleted);
        EXPECT_EQ(lineCounts, c.lineCounts);
        EXPECT_EQ(changes, c.changes);
        EXPECT_FALSE(editor->CanUndo());

        changes = 0;
        editor->SetSelStart(editor->TextLength());
        editor->SetSelText("!\r\n");
        EXPECT_EQ(changes, 1);
        EXPECT_EQ(editor->LineCount(), editor->SendScintilla(S::SCI_GETLINECOUNT));
        ASSERT_TRUE(editor->CanUndo());
        editor->Undo();
        EXPECT_EQ(editor->Text(), c.after);

        // Inside an update that groups the changes for undo.
        editor->Lines().BeginUpdate();
        editor->SetText(c.before);
        editor->Lines().EndUpdate();
        EXPECT_EQ(editor->Text(), c.before);
    }
}

// Typing runs on as one undo step, but an undo or a redo ends the run: the next Ctrl+Z takes
// back only what was typed after it, and what is left to redo stays there until the user types.
TEST_F(EditorTest, AnUndoOrARedoEndsTheTypingRun)
{
    const auto ctrl = [this](Qt::Key key) { QTest::keyClick(editor.get(), key, Qt::ControlModifier); };
    const auto undo = [this] { editor->Undo(); };
    const auto redo = [this] { editor->Redo(); };
    struct Case {
        const char* name;
        std::function<void()> steps;  // run on "start" with the caret at its end
        std::string afterUndo;        // the text after one more undo
    };
    const Case cases[] = {
        {"redo, then typing", [&] { Type(editor.get(), "one"); undo(); redo(); Type(editor.get(), " two"); }, "startone"},
        {"redo by its key, then typing",
         [&] { Type(editor.get(), "one"); ctrl(Qt::Key_Z); ctrl(Qt::Key_Y); Type(editor.get(), " two"); }, "startone"},
        {"undo of a deletion, then typing",
         [&] {
             Type(editor.get(), "one");
             QTest::keyClick(editor.get(), Qt::Key_Backspace);
             undo();
             Type(editor.get(), " two");
         },
         "startone"},
        {"typing alone is one step", [&] { Type(editor.get(), "one two"); }, "start"},
    };
    for (const Case& c : cases) {
        editor->SetText("start");
        editor->SetSelStart(editor->TextLength());
        c.steps();
        ASSERT_EQ(editor->Text(), "startone two") << c.name;
        editor->Undo();
        EXPECT_EQ(editor->Text(), c.afterUndo) << c.name;
    }

    // Two steps undone and one redone: the other is still there to redo.
    editor->SetText("start");
    editor->SetSelStart(editor->TextLength());
    Type(editor.get(), "one");
    editor->SetSelStart(0);
    Type(editor.get(), ">");
    undo();
    undo();
    ASSERT_EQ(editor->Text(), "start");
    redo();
    EXPECT_EQ(editor->Text(), "startone");
    ASSERT_TRUE(editor->CanRedo());
    redo();
    EXPECT_EQ(editor->Text(), ">startone");
}

TEST_F(EditorTest, ExpandTabAndWordSelection)
{
    editor->SetTabSpaceCount(4);
    EXPECT_EQ(editor->ExpandTab("a\tあ\tb"_sj), "a   あ  b"_sj);
    editor->SetText("hello world");
    editor->SetSelStart(7);
    editor->SelectWord();
    EXPECT_EQ(editor->SelText(), "world");
}

// Digits are kind 3 in red, "<node:...>" is kind 21; a line whose state says "in comment"
// (State 1, set by a line ending in "/*") is all kind 7.
class FakeColorizer final : public ted::TColorizer {
public:
    void UpdateRowAttribute(int row, const ted::TRowSource& rows, ted::TRowAttributeData& data) override
    {
        ++updates;
        const std::string text = rows.RowText(row);
        data.State = text.size() >= 2 && text.compare(text.size() - 2, 2, "/*") == 0 ? 1 : 0;
    }
    void Tokenize(std::string_view text, const ted::TRowAttributeData& data,
                  const std::function<void(const ted::TToken&)>& sink) override
    {
        if (data.State == 1) {
            sink({0, static_cast<int>(text.size()), 7, true, {vcl::clNone, vcl::clGreen, {}}});
            return;
        }
        for (size_t i = 0; i < text.size();) {
            size_t j = i;
            if (text.compare(i, 6, "<node:") == 0) {
                j = text.find('>', i);
                j = j == std::string_view::npos ? text.size() : j + 1;
                sink({static_cast<int>(i), static_cast<int>(j - i), 21, true, {vcl::clNone, vcl::clBlue, {}}});
            } else if (text[i] >= '0' && text[i] <= '9') {
                while (j < text.size() && text[j] >= '0' && text[j] <= '9')
                    ++j;
                sink({static_cast<int>(i), static_cast<int>(j - i), 3, true, {vcl::clNone, vcl::clRed, {}}});
            } else {
                j = i + ((win::IsDBCSLeadByte(text[i]) && i + 1 < text.size()) ? 2 : 1);
                sink({static_cast<int>(i), static_cast<int>(j - i), 11, false, {}});
            }
            i = j;
        }
    }
    unsigned Generation() const override { return generation; }
    int updates = 0;
    unsigned generation = 0;
};

TEST_F(EditorTest, ASchemeColoursTokensAndAnswersTheKindAtAPosition)
{
    auto owned = std::make_unique<FakeColorizer>();
    FakeColorizer* colorizer = owned.get();
    editor->SetColorizer(std::move(owned));
    editor->SetText("日本123 <node:リンク> x\r\nopen /*\r\n全部コメント 42"_sj);
    Settle();
    std::string text;
    EXPECT_EQ(editor->TokenAt(5, &text), 3);
    EXPECT_EQ(text, "123");
    EXPECT_EQ(editor->TokenAt(12, &text), 21);
    EXPECT_EQ(text, "<node:リンク>"_sj);
    EXPECT_EQ(editor->TokenAt(0, &text), 11);
    const int64_t third = editor->LineStart(2);
    EXPECT_EQ(editor->TokenAt(third + 14), 7);  // the state carried from the line before
    editor->SetSelStart(5);
    EXPECT_EQ(editor->TokenAtCaret(), 3);

    // Digits get a style of their own in the engine; the carried comment another.
    const long digit = editor->EngineFromPos(5);
    const long plain = editor->EngineFromPos(0);
    const long comment = editor->EngineFromPos(third + 14);
    const long digitStyle = editor->SendScintilla(S::SCI_GETSTYLEAT, static_cast<unsigned long>(digit));
    EXPECT_NE(digitStyle, 0);
    EXPECT_EQ(editor->SendScintilla(S::SCI_GETSTYLEAT, static_cast<unsigned long>(plain)), 0);
    EXPECT_NE(editor->SendScintilla(S::SCI_GETSTYLEAT, static_cast<unsigned long>(comment)), digitStyle);
    EXPECT_EQ(editor->SendScintilla(S::SCI_STYLEGETFORE, static_cast<unsigned long>(digitStyle)), 0x0000FF);

    // Closing the comment on line 1 recolours line 2.
    editor->SetSelection(editor->LineStart(1) + 5, 2);
    editor->SetSelText("ok");
    Settle();
    EXPECT_EQ(editor->TokenAt(third + 14), 3);
    EXPECT_EQ(editor->SendScintilla(S::SCI_GETSTYLEAT, static_cast<unsigned long>(editor->EngineFromPos(third + 14))),
              digitStyle);

    // A new generation of the scheme colours everything again at the next paint.
    const int before = colorizer->updates;
    colorizer->generation = 5;
    editor->viewport()->repaint();
    Settle();
    EXPECT_GT(colorizer->updates, before);
}

// Counts the paints a widget gets.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// A new text, or a jump to another part of it, is painted once, already in its scheme's colours:
// the rows the window shows are coloured before the paint, not inside it. Wrapped text too: the
// engine wraps the rows it shows while it paints them, and the longer scroll range that gives
// asks for a paint of what was just painted.
TEST_F(EditorTest, ANewTextOrAJumpIsPaintedOnceInItsColours)
{
    std::string text;
    for (int i = 0; i < 2000; ++i)
        text += "line " + std::to_string(i) + " 日本語 and some words\r\n"_sj;
    struct Case {
        const char* name;
        bool scheme;
        bool wrap;
    };
    const Case cases[] = {{"plain text", false, false}, {"scheme", true, false}, {"wrapped", false, true},
                          {"wrapped scheme", true, true}};
    for (const Case& c : cases) {
        editor->ChangeProp([&](ted::TEditorProp& p) {
            p.WordWrap = c.wrap;
            p.WrapOption.WrapByte = 12;
        });
        editor->SetColorizer(c.scheme ? std::make_unique<FakeColorizer>() : nullptr);
        editor->SetText("short");
        Settle();
        PaintCounter counter(editor->viewport());
        const std::function<void()> steps[] = {[&] { editor->SetText(text); }, [&] { editor->SetTopRow(editor->LineToRow(1500)); }};
        for (const auto& step : steps) {
            counter.paints = 0;
            step();
            // The layout and paint requests, as the window handles them before anything else.
            QCoreApplication::sendPostedEvents();
            QCoreApplication::sendPostedEvents();
            EXPECT_EQ(counter.paints, 1) << c.name;
            // The number on the top row is in the scheme's colour.
            const int64_t digit = editor->RowStart(editor->TopRow()) + 5;
            const long style = editor->SendScintilla(S::SCI_GETSTYLEAT, static_cast<unsigned long>(editor->EngineFromPos(digit)));
            EXPECT_EQ(style != 0, c.scheme) << c.name;
        }
        editor->viewport()->removeEventFilter(&counter);
    }
}

// The engine wraps a long text in slices while idle. A hidden editor (a node tab in the
// background, the plain editor behind a rich node) leaves that until it shows again.
TEST_F(EditorTest, AHiddenEditorWrapsOnlyOnceItShows)
{
    editor->ChangeProp([](ted::TEditorProp& p) {
        p.WordWrap = true;
        p.WrapOption.WrapByte = 12;
    });
    std::string text;
    for (int i = 0; i < 3000; ++i)
        text += "line " + std::to_string(i) + " 日本語 and some words\r\n"_sj;
    const auto engineRows = [&] {
        return editor->SendScintilla(S::SCI_VISIBLEFROMDOCLINE, static_cast<unsigned long>(editor->LineCount()));
    };
    const auto idle = [&] {
        long last = -1;
        for (int round = 0, stable = 0; round < 500 && stable < 3; ++round) {
            QApplication::processEvents();
            const long rows = engineRows();
            stable = rows == last ? stable + 1 : 0;
            last = rows;
        }
    };
    // The long text given while the editor is hidden, or just before it is hidden.
    for (const bool givenWhileHidden : {true, false}) {
        SCOPED_TRACE(givenWhileHidden);
        editor->SetText("short");
        idle();
        if (!givenWhileHidden)
            editor->SetText(text);
        editor->hide();
        if (givenWhileHidden)
            editor->SetText(text);
        idle();
        EXPECT_EQ(engineRows(), editor->LineCount()) << "nothing wrapped while hidden";
        editor->show();
        idle();
        EXPECT_EQ(engineRows(), editor->RowCount()) << "all wrapped once shown";
    }
}

TEST_F(EditorTest, SearchHitsCoverTheirBytes)
{
    editor->SetText("前文abc後"_sj);
    editor->SetHit(2, 5);  // "文abc"
    auto hitAt = [&](int64_t position) {
        return editor->SendScintilla(S::SCI_INDICATORALLONFOR, static_cast<unsigned long>(editor->EngineFromPos(position)));
    };
    EXPECT_EQ(hitAt(0), 0);
    EXPECT_NE(hitAt(2), 0);
    EXPECT_NE(hitAt(6), 0);
    EXPECT_EQ(hitAt(7), 0);
    editor->ClearHit();
    EXPECT_EQ(hitAt(2), 0);
}

// Auto-indent copies the previous line's leading blanks; without TabIndent its tabs become
// blanks of the same width.
TEST_F(EditorTest, AutoIndentCopiesTheLeadingBlanks)
{
    const struct {
        bool tabIndent;
        const char* text;
    } cases[] = {{true, "  \tabc\r\n  \tx"}, {false, "  \tabc\r\n        x"}};
    for (const auto& c : cases) {
        editor->ChangeProp([&](ted::TEditorProp& p) {
            p.Caret.AutoIndent = true;
            p.Caret.TabIndent = c.tabIndent;
        });
        editor->SetText("  \tabc");
        editor->SetSelStart(6);
        editor->setFocus();
        QTest::keyClick(editor.get(), Qt::Key_Return);
        Type(editor.get(), "x");
        EXPECT_EQ(editor->Text(), c.text) << "TabIndent " << c.tabIndent;
    }
}

// Our rows are computed beside the engine; the engine's own wrap count of every line must agree,
// over texts and widths where the wrapping rule has its corners.
struct EngineRowsCase {
    const char* name;
    const char* text;  // UTF-8, lines split at CR LF
    int wrapByte;
    int tabWidth = 8;
    int windowWidth = 900;  // narrower than the wrap column: rows wrap at the window's edge
};

class EngineRows : public EditorTest, public testing::WithParamInterface<EngineRowsCase> {
protected:
    // The engine wraps what it paints at once and the other lines while idle: let it finish.
    void WrapAll()
    {
        long last = -1;
        for (int round = 0, stable = 0; round < 500 && stable < 3; ++round) {
            QApplication::processEvents();
            const long rows = editor->SendScintilla(S::SCI_VISIBLEFROMDOCLINE, static_cast<unsigned long>(editor->LineCount()));
            stable = rows == last ? stable + 1 : 0;
            last = rows;
        }
    }
};

TEST_P(EngineRows, EveryLineWrapsIntoTheEnginesRows)
{
    const EngineRowsCase& c = GetParam();
    editor->resize(c.windowWidth, 400);
    editor->ChangeProp([&](ted::TEditorProp& p) {
        p.WordWrap = true;
        p.WrapOption.WrapByte = c.wrapByte;
        p.Caret.TabSpaceCount = c.tabWidth;
    });
    editor->SetText(win::Utf8ToSjis(c.text));
    WrapAll();
    ASSERT_GT(editor->RowCount(), editor->LineCount()) << "every case wraps somewhere";
    for (int line = 0; line < editor->LineCount(); ++line) {
        const long engine = editor->SendScintilla(S::SCI_WRAPCOUNT, static_cast<unsigned long>(line));
        EXPECT_EQ(editor->Layout().LineRowCount(line), engine)
            << "line " << line << ": " << win::SjisToUtf8(editor->LineText(line));
    }
    EXPECT_EQ(editor->RowCount(), editor->SendScintilla(S::SCI_VISIBLEFROMDOCLINE, static_cast<unsigned long>(editor->LineCount())));
    ExpectRowsMatchEngine();
}

INSTANTIATE_TEST_SUITE_P(
    Texts, EngineRows,
    testing::Values(
        EngineRowsCase{"JapaneseEvenColumn", "あいうえおかきくけこさしすせそたちつてと\r\nなにぬねのはひふへほまみむめも", 10},
        EngineRowsCase{"JapaneseOddColumn", "あいうえおかきくけこさしすせそたちつてと\r\nなにぬねのはひふへほまみむめも", 11},
        EngineRowsCase{"MixedHalfAndFullWidth", "aあbいcうｶﾅdえ１２３ｱｲｳaあbいcうｶﾅdえ１２３ｱｲｳaあbいcうｶﾅdえ", 9},
        EngineRowsCase{"MixedHalfAndFullWidthWider", "aあbいcうｶﾅdえ１２３ｱｲｳaあbいcうｶﾅdえ１２３ｱｲｳaあbいcうｶﾅdえ", 13},
        EngineRowsCase{"TabsOfFour", "\tabc\tdefgh\t\tij\tk\tlmnopq\tr\t\t\tstu", 12, 4},
        EngineRowsCase{"TabsOfEight", "\tabc\tdefgh\t\tij\tk\tlmnopq\tr\t\t\tstu", 20, 8},
        EngineRowsCase{"TabAtTheEdge", "abcdefg\thij\tklm\tn\r\nabcdefgh\tij", 8, 8},
        EngineRowsCase{"TabsAndJapanese", "日本\t語の\tテキスト\tと\tタブ\t", 10, 4},
        EngineRowsCase{"LongWords", "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx yyyyyyyyyyyyyyyyyyyyyyyyyyyyyy z", 16},
        EngineRowsCase{"BlankAtTheEdge", "abcdefghij klmnopqrst uvwxyz abcdefghi jklmnopqr", 10},
        EngineRowsCase{"BlanksAcrossTheEdge", "abcdefgh    ijklmnop       qrstuvwxyz", 10},
        EngineRowsCase{"OnlyBlanks", "                                   ", 10},
        EngineRowsCase{"TrailingBlanks", "abcdefghij          \r\nabcdefghi ", 10},
        EngineRowsCase{"LeadingBlanks", "     abcdefghijklmno\r\n          abcdefghij", 10},
        EngineRowsCase{"FullWidthSpaces", "全角　空白　の　折り返し　試験　です　よ", 10},
        EngineRowsCase{"Punctuation", "「かぎかっこ」、句読点。長音ー「かぎかっこ」、句読点。", 8},
        EngineRowsCase{"WordsAroundJapanese", "see 日本語のとても長い単語です and more words here to wrap", 12},
        EngineRowsCase{"BlankBeforeFullWidth", "abc あいうえおかきくけこ d いろはにほへと", 10},
        EngineRowsCase{"ControlCharacters", "a\x01" "b\x02" "cdefghijk\x03lmnopqrstu\x1Fvwxyz", 10},
        EngineRowsCase{"NarrowWindow", "words that run on and on past the edge of a narrow window 日本語も折り返す", 80, 8, 250},
        EngineRowsCase{"EmptyAndShortLines", "\r\na\r\n\r\nabcdefghijk\r\n", 10}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

namespace {

struct FreeCaretCase {
    const char* name;
    bool freeCaret;
    int colAfterMove;        // the column asked for is 6, two past "ab"
    const char* typedLine;   // line 0 after typing "X" there
};

class FreeCaret : public EditorTest, public testing::WithParamInterface<FreeCaretCase> {};

} // namespace

// FreeCaret lets the caret stand past the end of a line, by the program and by a click; text typed
// there follows the blanks up to it. Without it the caret stops at the end.
TEST_P(FreeCaret, TheCaretGoesPastTheEndOfALineOnlyWhenAllowed)
{
    const FreeCaretCase& c = GetParam();
    editor->ChangeProp([&](ted::TEditorProp& p) {
        p.Caret.FreeCaret = c.freeCaret;
        p.Caret.SoftTab = true;
    });
    editor->SetText("ab\r\nlonger line");
    editor->setFocus();

    editor->SetRowCol(0, 6);
    EXPECT_EQ(editor->Col(), c.colAfterMove);

    editor->SetSelStart(0);
    const QPoint endOfLine = editor->PointFromPos(2);
    const QPoint past(endOfLine.x() + 4 * editor->CharWidth() + editor->CharWidth() / 4,
                      endOfLine.y() + editor->RowHeight() / 2);
    QTest::mouseClick(editor->viewport(), Qt::LeftButton, {}, past);
    EXPECT_EQ(editor->Row(), 0);
    EXPECT_EQ(editor->Col(), c.colAfterMove);

    QTest::keyClicks(editor.get(), "X");
    EXPECT_EQ(editor->LineText(0), c.typedLine);
}

INSTANTIATE_TEST_SUITE_P(Editor, FreeCaret,
                         testing::Values(FreeCaretCase{"Off", false, 2, "abX"},
                                         FreeCaretCase{"On", true, 6, "ab    X"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Dragging the selection to move it (SelMove) is off in every editor definition: a press inside
// the selection then places the caret, as anywhere else. With SelMove the press keeps the
// selection for the engine's drag.
TEST_F(EditorTest, APressInsideTheSelectionDragsItOnlyWithSelMove)
{
    editor->SetText("alpha beta gamma");
    const QPoint inBeta = editor->PointFromPos(8) + QPoint(1, editor->RowHeight() / 2);

    editor->SetSelection(6, 4);
    QTest::mousePress(editor->viewport(), Qt::LeftButton, {}, inBeta);
    EXPECT_EQ(editor->SelLength(), 0);
    EXPECT_EQ(editor->CaretPos(), 8);
    QTest::mouseRelease(editor->viewport(), Qt::LeftButton, {}, inBeta);
    EXPECT_EQ(editor->Text(), "alpha beta gamma");

    editor->ChangeProp([](ted::TEditorProp& p) { p.Caret.SelMove = true; });
    editor->SetSelection(6, 4);
    QTest::mousePress(editor->viewport(), Qt::LeftButton, {}, inBeta);
    EXPECT_EQ(editor->SelLength(), 4);
    QTest::mouseRelease(editor->viewport(), Qt::LeftButton, {}, inBeta);
}

namespace {

struct LineEdgeCase {
    const char* name;
    bool nextLine;
    bool freeCaret;
    int64_t from;  // caret position in "ab\r\ncd"
    Qt::Key key;
    int64_t to;
    int col;
    int64_t anchor = -1;  // the other end of a selection to `from`; -1: none
};

class LineEdgeKeys : public EditorTest, public testing::WithParamInterface<LineEdgeCase> {};

} // namespace

// NextLine lets Left and Right cross into the neighbouring line; without it they stop at the
// line's edge, except that Right goes on into virtual space where FreeCaret allows, and that a
// selection is let go as always.
TEST_P(LineEdgeKeys, LeftAndRightCrossLinesOnlyWithNextLine)
{
    const LineEdgeCase& c = GetParam();
    editor->ChangeProp([&](ted::TEditorProp& p) {
        p.Caret.NextLine = c.nextLine;
        p.Caret.FreeCaret = c.freeCaret;
    });
    editor->SetText("ab\r\ncd");
    editor->setFocus();
    if (c.anchor >= 0)
        editor->SetSelection(c.anchor, c.from - c.anchor);
    else
        editor->SetSelStart(c.from);
    QTest::keyClick(editor.get(), c.key);
    EXPECT_EQ(editor->CaretPos(), c.to);
    EXPECT_EQ(editor->SelLength(), 0);
    EXPECT_EQ(editor->Col(), c.col);
}

INSTANTIATE_TEST_SUITE_P(
    Editor, LineEdgeKeys,
    testing::Values(LineEdgeCase{"RightAtEndCrosses", true, false, 2, Qt::Key_Right, 4, 0},
                    LineEdgeCase{"LeftAtStartCrosses", true, false, 4, Qt::Key_Left, 2, 2},
                    LineEdgeCase{"RightAtEndStops", false, false, 2, Qt::Key_Right, 2, 2},
                    LineEdgeCase{"LeftAtStartStops", false, false, 4, Qt::Key_Left, 4, 0},
                    LineEdgeCase{"RightInsideMoves", false, false, 1, Qt::Key_Right, 2, 2},
                    LineEdgeCase{"RightAtEndGoesIntoVirtualSpace", false, true, 2, Qt::Key_Right, 2, 3},
                    LineEdgeCase{"RightAtEndLetsTheSelectionGo", false, false, 2, Qt::Key_Right, 2, 2, 0}),
    [](const auto& info) { return std::string(info.param.name); });
