// Where the edit marks land on screen, read from the pixels of the painted view: each mark sits
// on the baseline of the character beside it, in that character's size.
#include "editors/RichEdit.h"

#include "platform/win/Codepage932.h"
#include "support/RtfText.h"

#include <QApplication>
#include <QImage>
#include <QTextBlock>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace orrelin {
namespace {

using testsupport::RtfText;

using namespace richedit;
using namespace win::literals;

// The rows and columns that hold pixels of one kind.
struct Box {
    int left = 1 << 20;
    int top = 1 << 20;
    int right = -1;
    int bottom = -1;
    bool Empty() const { return right < 0; }
    int Height() const { return bottom - top + 1; }
};

Box BoxOf(const QImage& image, const QRect& area, const std::function<bool(QColor)>& kind)
{
    Box box;
    const QRect in = area & image.rect();
    for (int y = in.top(); y <= in.bottom(); ++y) {
        for (int x = in.left(); x <= in.right(); ++x) {
            if (!kind(image.pixelColor(x, y)))
                continue;
            box.left = std::min(box.left, x);
            box.right = std::max(box.right, x);
            box.top = std::min(box.top, y);
            box.bottom = std::max(box.bottom, y);
        }
    }
    return box;
}

bool Red(QColor c) { return c.red() > 150 && c.green() < 110 && c.blue() < 110; }
bool Dark(QColor c) { return c.red() < 110 && c.green() < 110 && c.blue() < 110; }

struct MarksLook : ::testing::Test {
    T_RichEdit edit;

    void SetUp() override
    {
        edit.resize(420, 300);
        edit.setFocusPolicy(Qt::NoFocus);  // no caret in the pixels
        edit.show();
    }

    // The text in the control's face at `points`, then the given paragraphs.
    void Load(int points, const std::string& sjis, const std::string& after = {})
    {
        edit.StreamIn(SF_RTF, "{\\rtf1\\ansi\\ansicpg932{\\fonttbl{\\f0\\fcharset128 " + RtfText("ＭＳ ゴシック"_sj)
                                  + ";}}\\f0\\fs" + std::to_string(points * 2) + " " + RtfText(sjis) + after + "}");
        QApplication::processEvents();
    }

    // Only mark `index` is drawn, in red.
    void Only(int index)
    {
        for (int i = 0; i < T_EditMarks::kCount; ++i)
            edit.EditMarks().GetItem(i).SetEnabled(i == index);
        edit.EditMarks().GetItem(index).SetColor(0x0000FF);
    }

    // The baseline of the first line of paragraph `paragraph`, in viewport coordinates.
    int Baseline(int paragraph) const
    {
        const QTextBlock block = edit.document()->findBlockByNumber(paragraph);
        const QTextLine line = block.layout()->lineAt(0);
        return static_cast<int>(block.layout()->position().y() + line.y() + line.ascent());
    }

    // The columns of the character at byte `pos` (two bytes wide).
    QRect Columns(int pos) const
    {
        const int left = edit.PosFromChar(pos).x();
        const int right = edit.PosFromChar(pos + 2).x();
        return QRect(left, 0, right - left, edit.viewport()->height());
    }
};

// The box of a full-width space is drawn as the character "□" would be, in the same place of
// the same line: same top, same bottom.
TEST_F(MarksLook, FullWidthSpaceBoxSitsLikeTheCharacter)
{
    for (const int points : {9, 20}) {
        SCOPED_TRACE(points);
        Load(points, "□　"_sj);
        Only(3);
        const QImage image = edit.viewport()->grab().toImage();
        const Box character = BoxOf(image, Columns(0), Dark);
        const Box mark = BoxOf(image, Columns(2), Red);
        ASSERT_FALSE(character.Empty());
        ASSERT_FALSE(mark.Empty()) << "no mark drawn";
        EXPECT_NEAR(mark.top, character.top, 1);
        EXPECT_NEAR(mark.bottom, character.bottom, 1);
    }
}

// The line-break arrow points down onto its line's baseline and is as tall as the letters of the
// character before it: it neither reaches into the next line nor shrinks in a large heading.
TEST_F(MarksLook, LineBreakArrowStandsOnTheBaselineInItsLinesSize)
{
    for (const int points : {9, 24}) {
        SCOPED_TRACE(points);
        Load(points, "見出し"_sj, "\\par\\fs18 " + RtfText("本文"_sj));
        Only(1);
        const QImage image = edit.viewport()->grab().toImage();
        const Box arrow = BoxOf(image, image.rect(), Red);
        ASSERT_FALSE(arrow.Empty()) << "no arrow drawn";
        const int baseline = Baseline(0);
        EXPECT_LE(arrow.bottom, baseline) << "below the baseline";
        EXPECT_GE(arrow.bottom, baseline - 3) << "does not reach the baseline";
        const QFontMetrics heading(edit.document()->firstBlock().begin().fragment().charFormat().font());
        EXPECT_GE(arrow.Height(), heading.ascent() / 2) << "drawn smaller than its line";
        EXPECT_GT(arrow.top, baseline - heading.ascent() - 1) << "above the letters";
    }
}

// The end of the text after a large heading is marked in the heading's size, on its baseline.
TEST_F(MarksLook, EndMarkTakesTheSizeOfTheTextBeforeIt)
{
    Load(24, "見出し"_sj);
    Only(0);
    const QImage image = edit.viewport()->grab().toImage();
    const Box mark = BoxOf(image, image.rect(), Red);
    ASSERT_FALSE(mark.Empty());
    const QFont font = edit.document()->firstBlock().begin().fragment().charFormat().font();
    const QFontMetrics metrics(font);
    EXPECT_GE(mark.Height(), metrics.tightBoundingRect(QStringLiteral("[EOF]")).height() - 3);
    EXPECT_NEAR(mark.bottom, Baseline(0) + metrics.tightBoundingRect(QStringLiteral("[EOF]")).bottom(), 1);
}

} // namespace
} // namespace orrelin
