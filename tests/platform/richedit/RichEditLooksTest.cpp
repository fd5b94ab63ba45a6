// How the rich-edit control shows its text, read from the geometry of the view: where bulleted
// paragraphs put their bullet and their lines.
#include "platform/richedit/ui/RichEdit.h"

#include "platform/vcl/FontFaces.h"
#include "platform/win/Codepage932.h"
#include "support/RtfText.h"

#include <QApplication>
#include <QFontInfo>
#include <QTextCursor>
#include <QTextBlock>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <string>

using namespace richedit;
using namespace win::literals;

namespace {

using testsupport::RtfText;

struct Looks : ::testing::Test {
    TRichEdit edit;

    void SetUp() override
    {
        edit.resize(320, 400);
        edit.SetWordWrap(true);
        edit.show();
    }

    double Px(int twips) const { return twips * edit.logicalDpiX() / 1440.0; }

    // The left edge of the caret in front of the character at byte `pos`.
    int CaretX(int pos) const { return edit.PosFromChar(pos).x(); }
};

// A paragraph long enough to wrap in the view.
std::string LongJapanese()
{
    std::string text;
    for (int i = 0; i < 6; ++i)
        text += "箇条書きの本文が折り返す"_sj;
    return text;
}

// A bulleted paragraph shows its bullet at the start indent, and the text of the first line and
// of every wrapped line at the offset. A paragraph before it, with no indent, shows where the
// text area starts.
TEST_F(Looks, BulletStandsAtTheStartIndentAndEveryLineAtTheOffset)
{
    struct Case {
        const char* name;
        int leftIndent;       // \li, twips
        int firstIndent;      // \fi, twips
        double textTwips;     // where the lines are expected, from the text area's edge
        double bulletTwips;   // where the bullet is expected
    };
    const Case cases[] = {
        {"hanging indent", 360, -360, 360, 0},
        {"indented and hanging", 1080, -360, 1080, 720},
        {"wide hanging indent", 720, -720, 720, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string body = LongJapanese();
        const std::string rtf = "{\\rtf1\\ansi\\ansicpg932{\\fonttbl{\\f0\\fcharset128 G;}}\\f0\\fs18 plain\\par"
                                "\\pard\\fi" + std::to_string(c.firstIndent) + "\\li" + std::to_string(c.leftIndent)
                                + "{\\pntext *\\tab}{\\*\\pn\\pnlvlblt\\pnindent0{\\pntxtb\\bullet}}"
                                + RtfText(body) + "\\par\\pard tail}";
        edit.StreamIn(SF_RTF, rtf);
        QApplication::processEvents();
        ASSERT_EQ(edit.Text(), "plain\r\n" + body + "\r\ntail");

        const int edge = CaretX(0);
        const int start = 7;  // the bulleted paragraph
        const QTextLayout* layout = edit.document()->findBlockByNumber(1).layout();
        ASSERT_GE(layout->lineCount(), 2) << "the paragraph does not wrap";
        const int wrapped = edit.Core().Document().CharToByte(edit.document()->findBlockByNumber(1).position()
                                                              + layout->lineAt(1).textStart());
        EXPECT_NEAR(CaretX(start) - edge, Px(c.textTwips), 1.0) << "first line";
        EXPECT_NEAR(CaretX(wrapped) - edge, Px(c.textTwips), 1.0) << "wrapped line";

        const QRectF bullet = edit.BulletRect(1);
        ASSERT_FALSE(bullet.isEmpty());
        EXPECT_NEAR(bullet.left() - edge, Px(c.bulletTwips), 1.0);
        EXPECT_LE(bullet.right(), CaretX(start)) << "the bullet runs into the text";
        // On the first line: within the line's height, not above or below it.
        const QPoint top = edit.PosFromChar(start);
        EXPECT_GE(bullet.top(), top.y() - 1.0);
        EXPECT_LE(bullet.bottom(), top.y() + layout->lineAt(0).height() + 1.0);

        EXPECT_TRUE(edit.BulletRect(0).isEmpty()) << "a paragraph without a bullet";
        EXPECT_TRUE(edit.BulletRect(2).isEmpty()) << "a paragraph without a bullet";
    }
}

// With no offset to stand in, the bullet keeps its place at the start indent and the text of
// every line starts behind it and a blank.
TEST_F(Looks, BulletWithoutOffsetPushesTheTextBehindIt)
{
    const std::string body = LongJapanese();
    edit.StreamIn(SF_RTF, "{\\rtf1\\ansi\\ansicpg932{\\fonttbl{\\f0\\fcharset128 G;}}\\f0\\fs18 plain\\par"
                          "\\pard\\li720{\\*\\pn\\pnlvlblt{\\pntxtb\\bullet}}" + RtfText(body) + "}");
    QApplication::processEvents();
    const int edge = CaretX(0);
    const QRectF bullet = edit.BulletRect(1);
    ASSERT_FALSE(bullet.isEmpty());
    EXPECT_NEAR(bullet.left() - edge, Px(720), 1.0);
    const QTextLayout* layout = edit.document()->findBlockByNumber(1).layout();
    ASSERT_GE(layout->lineCount(), 2);
    const int wrapped = edit.Core().Document().CharToByte(edit.document()->findBlockByNumber(1).position()
                                                          + layout->lineAt(1).textStart());
    EXPECT_GT(CaretX(7), bullet.right());
    EXPECT_EQ(CaretX(wrapped), CaretX(7));
}

// A bullet is drawn in the format of its paragraph's first character: after a large heading it
// is as small as its own line, and a large first character makes it large.
TEST_F(Looks, BulletTakesTheFormatOfItsParagraphsFirstCharacter)
{
    struct Case {
        const char* name;
        std::string rtf;
    };
    const std::string head = "{\\rtf1\\ansi\\ansicpg932{\\fonttbl{\\f0\\fcharset128 G;}}\\f0";
    const std::string bullet = "\\pard\\fi-360\\li360{\\*\\pn\\pnlvlblt{\\pntxtb\\bullet}}";
    const Case cases[] = {
        {"after a heading", head + "\\fs48\\b " + RtfText("見出し"_sj) + "\\par" + bullet + "\\fs18\\b0 "
                                + RtfText("本文です"_sj) + "}"},
        {"large first character", head + "\\fs18 " + RtfText("本文"_sj) + "\\par" + bullet + "\\fs40 "
                                      + RtfText("大"_sj) + "\\fs18 " + RtfText("きな字"_sj) + "}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        edit.StreamIn(SF_RTF, c.rtf);
        QApplication::processEvents();
        const QRectF bullet = edit.BulletRect(1);
        ASSERT_FALSE(bullet.isEmpty());
        const QTextBlock block = edit.document()->findBlockByNumber(1);
        const QTextLine line = block.layout()->lineAt(0);
        const double top = block.layout()->position().y() + line.y();
        EXPECT_GE(bullet.top(), top - 0.5) << "reaches above its line";
        EXPECT_LE(bullet.bottom(), top + line.height() + 0.5) << "reaches below its line";
        EXPECT_GE(bullet.height(), 0.6 * line.height()) << "smaller than its line";
        EXPECT_LE(bullet.right(), CaretX(edit.Core().Document().ParagraphStart(1)));
    }
}

// Text in the control's Japanese face shows in an installed face of fixed pitch, as the Windows
// face: a half-width katakana as wide as a Latin letter, a kanji twice as wide.
TEST_F(Looks, TheJapaneseFaceShowsInFixedPitch)
{
    const std::string text = "ｱｲabc日本"_sj;
    edit.StreamIn(SF_RTF, "{\\rtf1\\ansi\\ansicpg932{\\fonttbl{\\f0\\fmodern\\fprq1\\fcharset128 "
                              + RtfText("ＭＳ ゴシック"_sj) + ";}}\\f0\\fs20 " + RtfText(text) + "}");
    QApplication::processEvents();
    ASSERT_EQ(edit.Text(), text);
    const QString family = vcl::ResolveFontFamily(QStringLiteral("ＭＳ ゴシック"));
    QTextCursor cursor(edit.document());
    cursor.setPosition(1);
    EXPECT_EQ(QFontInfo(cursor.charFormat().font()).family().toStdString(), family.toStdString());
    EXPECT_EQ(QFontInfo(edit.DefaultQFont()).family().toStdString(), family.toStdString());

    // Characters: ｱ 0, ｲ 1, a 2, b 3, c 4, 日 5, 本 6.
    const QTextLine line = edit.document()->firstBlock().layout()->lineAt(0);
    const auto width = [&line](int character) { return line.cursorToX(character + 1) - line.cursorToX(character); };
    EXPECT_GT(width(2), 0);
    EXPECT_NEAR(width(0), width(2), 0.01);
    EXPECT_NEAR(width(5), 2 * width(2), 0.01);
}

// The text keeps a few pixels from the frame, with no margins set and inside margins that are:
// the first character's cell starts inside them, and a wrapped line ends before the right one.
TEST_F(Looks, TextKeepsAFewPixelsFromTheFrame)
{
    struct Case {
        int left, top, right, bottom;
    };
    for (const Case& c : {Case{0, 0, 0, 0}, Case{10, 6, 20, 4}}) {
        SCOPED_TRACE(c.left);
        edit.SetRectMargins(c.left, c.top, c.right, c.bottom);
        edit.SetText(LongJapanese());
        QApplication::processEvents();
        const QPoint first = edit.PosFromChar(0);
        EXPECT_GE(first.x() - c.left, 2);
        EXPECT_LE(first.x() - c.left, 6);
        EXPECT_GE(first.y() - c.top, 2);
        EXPECT_LE(first.y() - c.top, 6);
        const QTextLayout* layout = edit.document()->firstBlock().layout();
        ASSERT_GE(layout->lineCount(), 2);
        const QTextLine line = layout->lineAt(0);
        const double right = layout->position().x() + line.x() + line.naturalTextWidth();
        EXPECT_LE(right, edit.viewport()->width() - c.right - 2);
    }
}

} // namespace
