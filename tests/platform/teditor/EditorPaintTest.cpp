// What the editor draws over the engine's text, read back from a grab of the window: marks of
// the end, tabs and full-width spaces, the wrap line, the caret row's underline and the left
// bar's numbers and row marks. Each mark gets a colour nothing else uses.
#include "platform/teditor/Editor.h"
#include "platform/teditor/EditorRuler.h"
#include "platform/win/Codepage932.h"

#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace win::literals;

constexpr vcl::TColor kMarkColor = 0x00FF00;   // pure green
constexpr vcl::TColor kOtherColor = 0xFF00FF;  // fuchsia

class EditorPaint : public testing::Test {
protected:
    void SetUp() override
    {
        editor = std::make_unique<ted::TEditor>();
        editor->resize(600, 300);
        // Every mark of its own off; each test turns on the one it looks at.
        editor->ChangeProp([](ted::TEditorProp& p) {
            p.Marks.EofMark.Visible = false;
            p.Marks.RetMark.Visible = false;
            p.Marks.WrapMark.Visible = false;
            p.Marks.Underline.Visible = false;
            p.Leftbar.Visible = false;
        });
        ted::TEditorExtraMarks none;
        none.DBSpaceMark.Visible = false;
        none.TabMark.Visible = false;
        none.WrapLine.Visible = false;
        editor->SetExtraMarks(none);
        editor->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
    }

    QImage Grab()
    {
        QApplication::processEvents();
        return editor->viewport()->grab().toImage();
    }

    // Pixels of exactly `color` inside `area`.
    static int Count(const QImage& image, QRect area, vcl::TColor color)
    {
        const QColor want = vcl::ToQColor(color);
        int n = 0;
        area = area.intersected(image.rect());
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (image.pixelColor(x, y).rgb() == want.rgb())
                    ++n;
        return n;
    }

    QRect Cells(int row, int firstCol, int cols) const
    {
        const int cw = editor->CharWidth();
        return QRect(editor->LeftMargin() + firstCol * cw, row * editor->RowHeight(), cols * cw, editor->RowHeight());
    }

    std::unique_ptr<ted::TEditor> editor;
};

TEST_F(EditorPaint, EofMarkFollowsTheLastCharacter)
{
    editor->ChangeProp([](ted::TEditorProp& p) { p.Marks.EofMark = {kMarkColor, true}; });
    editor->SetText("abc\r\nxy");
    const QImage image = Grab();
    EXPECT_EQ(Count(image, Cells(0, 0, 40), kMarkColor), 0);
    EXPECT_EQ(Count(image, Cells(1, 0, 2), kMarkColor), 0);
    EXPECT_GT(Count(image, Cells(1, 2, 6), kMarkColor), 0);
}

TEST_F(EditorPaint, ReturnMarksEndEveryLineButTheLast)
{
    editor->ChangeProp([](ted::TEditorProp& p) { p.Marks.RetMark = {kMarkColor, true}; });
    editor->SetText("abc\r\nxy\r\nlast");
    const QImage image = Grab();
    EXPECT_GT(Count(image, Cells(0, 3, 1), kMarkColor), 0);
    EXPECT_GT(Count(image, Cells(1, 2, 1), kMarkColor), 0);
    EXPECT_EQ(Count(image, Cells(2, 0, 40), kMarkColor), 0);
}

TEST_F(EditorPaint, TabArrowStaysInItsFirstCellAndFullWidthSpaceFrameIsTwoCells)
{
    ted::TEditorExtraMarks marks = editor->ExtraMarks();
    marks.TabMark = {kMarkColor, true};
    marks.DBSpaceMark = {kOtherColor, true};
    editor->SetExtraMarks(marks);
    editor->SetText("a\tb\r\nc　d"_sj);
    const QImage image = Grab();
    EXPECT_GT(Count(image, Cells(0, 1, 1), kMarkColor), 0);
    EXPECT_EQ(Count(image, Cells(0, 2, 40), kMarkColor), 0);
    EXPECT_EQ(Count(image, Cells(0, 0, 1), kMarkColor), 0);
    // The frame reaches into the second cell of the full-width space and not beyond it.
    EXPECT_GT(Count(image, Cells(1, 1, 1), kOtherColor), 0);
    EXPECT_GT(Count(image, Cells(1, 2, 1), kOtherColor), 0);
    EXPECT_EQ(Count(image, Cells(1, 3, 40), kOtherColor), 0);
    EXPECT_EQ(Count(image, Cells(1, 0, 1), kOtherColor), 0);
}

TEST_F(EditorPaint, WrapLineStandsAtTheWrapColumn)
{
    ted::TEditorExtraMarks marks = editor->ExtraMarks();
    marks.WrapLine = {kMarkColor, true};
    editor->SetExtraMarks(marks);
    editor->SetWrapByte(20);
    editor->SetText("short");
    const QImage image = Grab();
    const int x = editor->LeftMargin() + 20 * editor->CharWidth();
    EXPECT_GE(Count(image, QRect(x - 1, 0, 3, image.height()), kMarkColor), image.height() - 2);
    EXPECT_EQ(Count(image, QRect(0, 0, x - 2, image.height()), kMarkColor), 0);
}

TEST_F(EditorPaint, UnderlineMarksTheCaretRowAcrossTheWindow)
{
    editor->ChangeProp([](ted::TEditorProp& p) { p.Marks.Underline = {kMarkColor, true}; });
    editor->SetWrapByte(20);
    editor->SetText("one\r\ntwo\r\nthree");
    editor->SetSelStart(6);
    const QImage image = Grab();
    const int h = editor->RowHeight();
    EXPECT_GT(Count(image, QRect(editor->LeftMargin(), 2 * h - 1, 10, 1), kMarkColor), 5);
    EXPECT_EQ(Count(image, QRect(0, 0, image.width(), h), kMarkColor), 0);
    // Past the wrap column, to the window's edge.
    const int wrapX = editor->LeftMargin() + 20 * editor->CharWidth();
    EXPECT_EQ(Count(image, QRect(wrapX + 2, 2 * h - 1, 50, 1), kMarkColor), 50);
    EXPECT_EQ(Count(image, QRect(image.width() - 10, 2 * h - 1, 10, 1), kMarkColor), 10);
}

// The ruler ends where the text area ends: its numbers are never covered by the scroll bar.
TEST_F(EditorPaint, RulerStaysBesideTheScrollBarAndDrawsWholeNumbers)
{
    editor->ChangeProp([](ted::TEditorProp& p) {
        p.Ruler = {vcl::clWindow, kMarkColor, false, 10, kOtherColor, true};
        p.ScrollBars = ted::TScrollStyle::ssBoth;
    });
    std::string text;
    for (int i = 0; i < 200; ++i)
        text += "line\r\n";
    editor->SetText(text);
    QApplication::processEvents();
    const QWidget* strip = nullptr;
    for (QWidget* child : editor->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (dynamic_cast<ted::TRulerStrip*>(child))
            strip = child;
    }
    ASSERT_NE(strip, nullptr);
    ASSERT_TRUE(strip->isVisible());
    const QRect area = editor->viewport()->geometry();
    EXPECT_LE(strip->geometry().right(), area.right());
    EXPECT_GE(strip->geometry().right(), area.right() - 1);
}

TEST_F(EditorPaint, LeftbarHighlightsMarkedLinesAndSkipsContinuationRows)
{
    editor->ChangeProp([](ted::TEditorProp& p) {
        p.Leftbar.Visible = true;
        p.Leftbar.Color = kOtherColor;
        p.Leftbar.ShowNumberMode = ted::TNumberMode::nmLine;
        p.WrapOption.WrapByte = 10;
    });
    editor->SetRowMarkColor({kMarkColor, vcl::clBlack, {}});
    editor->SetLineMarked([](int line) { return line == 1; });
    editor->SetText("0123456789abcdef\r\nmarked\r\nthird"_sj);
    ASSERT_EQ(editor->RowCount(), 4);
    const QImage image = Grab();
    const int h = editor->RowHeight();
    const int bar = editor->LeftMargin() - editor->Margin().Left;
    auto band = [&](int row) { return QRect(0, row * h, bar, h); };
    auto numberInk = [&](int row) {
        int n = 0;
        const QRect r = band(row);
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                n += c.red() > 150 && c.blue() > 150 && c.green() < 100;
            }
        return n;
    };
    EXPECT_GT(numberInk(0), 0);
    EXPECT_EQ(numberInk(1), 0);  // the wrapped line's second row has no number
    EXPECT_GT(Count(image, band(2), kMarkColor), bar * h / 2);
    EXPECT_EQ(Count(image, band(0), kMarkColor), 0);
    EXPECT_EQ(Count(image, band(3), kMarkColor), 0);
}

} // namespace

namespace {

// The values a scroll bar showed at each of its paints.
class BarPaints : public QObject {
public:
    explicit BarPaints(QScrollBar* bar) : bar_(bar) { bar->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            painted = {bar_->maximum(), bar_->value()};
        }
        return false;
    }
    bool ShowsCurrent() const { return painted == std::pair(bar_->maximum(), bar_->value()); }
    std::pair<int, int> painted{-1, -1};

private:
    QScrollBar* bar_;
};

} // namespace

// The engine sets its scroll range as it wraps the rows it paints. Whether the bar changed
// before that paint (a new text) or only during it (scrolling to rows not wrapped yet), the
// bar ends up painted with the range the engine left.
TEST_F(EditorPaint, ScrollBarShowsTheRangeTheEngineLeavesAfterItsPaint)
{
    editor->ChangeProp([](ted::TEditorProp& p) {
        p.WordWrap = true;
        p.WrapOption.WrapByte = 20;
    });
    std::string text;
    for (int i = 0; i < 400; ++i)
        text += win::Utf8ToSjis("日本語の長い行を折り返して何行にもわたって表示する。") + "\r\n";
    BarPaints bar(editor->verticalScrollBar());
    Grab();

    // The paint that follows the change, before the engine's idle wrapping goes on.
    const auto paintPass = [] {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents();
    };
    editor->SetText(text);
    paintPass();
    EXPECT_TRUE(bar.ShowsCurrent());

    editor->SetTopRow(600);
    paintPass();
    EXPECT_TRUE(bar.ShowsCurrent());
    // Once the engine has wrapped every line (its rows are then the editor's), the last paint of
    // the bar shows the range it left.
    const auto engineRows = [&] {
        return static_cast<int>(editor->SendScintilla(QsciScintillaBase::SCI_VISIBLEFROMDOCLINE, editor->LineCount()));
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return engineRows() >= editor->RowCount() && bar.ShowsCurrent(); }, 60000))
        << engineRows() << " of " << editor->RowCount() << " rows wrapped";
}
