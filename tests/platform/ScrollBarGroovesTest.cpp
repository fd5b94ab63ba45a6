#include "platform/vcl/ui/ScrollBarGrooves.h"

#include <QImage>
#include <QPlainTextEdit>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <string>

namespace {

// A bar whose groove comes from the cache must look exactly like one the style paints at once,
// also when a second bar of the same size but another value takes the cached groove.
struct BarCase {
    const char* name;
    Qt::Orientation orientation;
    int length;
    int value;  // of 0..1000, page 100
    bool enabled;
};

class ScrollBarGroovesTest : public testing::TestWithParam<BarCase> {};

QImage Painted(QScrollBar& bar, const BarCase& c, int value)
{
    bar.setOrientation(c.orientation);
    bar.setRange(0, 1000);
    bar.setPageStep(100);
    bar.setValue(value);
    bar.setEnabled(c.enabled);
    const int thickness = bar.sizeHint().boundedTo(bar.sizeHint().transposed()).width();
    bar.resize(c.orientation == Qt::Vertical ? QSize(thickness, c.length) : QSize(c.length, thickness));
    return bar.grab().toImage();
}

TEST_P(ScrollBarGroovesTest, PaintsTheSamePixelsAsTheStyleItself)
{
    const BarCase& c = GetParam();
    QPlainTextEdit area;
    vcl::CacheScrollBarGrooves(area);
    QStyle* style = area.verticalScrollBar()->style();
    ASSERT_NE(style, area.style()) << "the area's bars take the caching style";
    ASSERT_EQ(area.horizontalScrollBar()->style(), style);
    // Bars of their own, sized freely (the area lays out its own bars).
    QScrollBar cached;
    cached.setStyle(style);
    QScrollBar plain;

    for (const int value : {1000 - c.value, c.value}) {  // the second paint takes the cached groove
        const QImage expected = Painted(plain, c, value);
        const QImage actual = Painted(cached, c, value);
        ASSERT_EQ(actual.size(), expected.size());
        EXPECT_TRUE(actual == expected) << c.name << ", value " << value;
    }
}

INSTANTIATE_TEST_SUITE_P(Bars, ScrollBarGroovesTest,
                         testing::Values(BarCase{"short bar", Qt::Vertical, 60, 500, true},
                                         BarCase{"tall bar at the top", Qt::Vertical, 700, 0, true},
                                         BarCase{"tall bar in the middle", Qt::Vertical, 701, 450, true},
                                         BarCase{"tall bar at the end", Qt::Vertical, 1333, 1000, true},
                                         BarCase{"tall disabled bar", Qt::Vertical, 700, 300, false},
                                         BarCase{"wide bar", Qt::Horizontal, 900, 200, true}),
                         [](const testing::TestParamInfo<BarCase>& info) { return std::to_string(info.index); });

} // namespace
