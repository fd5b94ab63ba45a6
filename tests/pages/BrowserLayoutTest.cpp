// A long page laid out as it comes into sight: scroll positions and found text land where they
// would in the page laid out whole, and the page read back is the page written.

#include "BrowserPaneFixture.h"

#include "platform/win/Codepage932.h"

#include <QTest>
#include <QWebEnginePage>

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace orrelin;
using namespace win::literals;
using TLayout = T_Browser::TLayout;

namespace {

// 400 paragraphs of one to five wrapped lines each, so that a paragraph's height is nothing like
// the stand-in height of one not laid out; paragraph 350 holds a word found nowhere else.
std::string LongPage()
{
    std::string html = "<html><head><style>p { margin: 0 0 4px 0; }</style></head><body>\r\n";
    for (int i = 0; i < 400; ++i) {
        html += "<p id=\"p" + std::to_string(i) + "\">" + std::to_string(i) + " ";
        for (int k = 0; k <= i % 5; ++k)
            html += "会議の議事録と予定表を作成して資料を確認する。"_sj;
        if (i == 350)
            html += " needle";
        html += "\r\n";
    }
    return html + "</body></html>";
}

class BrowserLayoutTest : public BrowserPaneFixture {
protected:
    void Write(TLayout layout) { BrowserPaneFixture::Write(page, layout); }
    int EvalInt(const char* script) { return Eval(script).toInt(); }
    // The paragraph at the top of the view, once the view has stopped moving.
    QString TopParagraph()
    {
        QString top, last;
        QTest::qWaitFor(
            [&] {
                last = top;
                top = Eval("(function () { var e = Array.prototype.find.call(document.querySelectorAll('p'),"
                           " function (p) { return p.getBoundingClientRect().bottom > 0; });"
                           " return (e ? e.id : '') + '@' + window.scrollY; })()");
                return !top.isEmpty() && top == last;
            },
            5000);
        return top.section(QLatin1Char('@'), 0, 0);
    }
    void ScrollTo(int y)
    {
        pane->SetScrollTop(y);
        ASSERT_TRUE(QTest::qWaitFor([&] { return pane->GetScrollTop() == y; }, 5000)) << pane->GetScrollTop();
    }

    const std::string page = LongPage();
};

TEST_F(BrowserLayoutTest, OnlyThePartInSightIsLaidOutWhenThePageLoads)
{
    const char* lastHeight = "document.getElementById('p399').getBoundingClientRect().height";
    const char* inSight = "(function (r) { return r.top + ',' + r.height; })(document.getElementById('p4').getBoundingClientRect())";
    Write(TLayout::Whole);
    const int whole = EvalInt(lastHeight);
    const int wholeDocument = EvalInt("document.documentElement.scrollHeight");
    const QString wholeInSight = Eval(inSight);
    Write(TLayout::InSight);
    EXPECT_LT(EvalInt(lastHeight), whole);
    EXPECT_LT(EvalInt("document.documentElement.scrollHeight"), wholeDocument);
    // The paragraphs in sight are laid out as in the whole page.
    EXPECT_EQ(Eval(inSight), wholeInSight);
}

TEST_F(BrowserLayoutTest, ASavedScrollPositionShowsTheSameParagraphInBothLayouts)
{
    Write(TLayout::Whole);
    const int range = EvalInt("document.documentElement.scrollHeight - window.innerHeight");
    ASSERT_GT(range, 10000);
    for (const double share : {0.0, 0.05, 0.4, 0.75, 0.99}) {
        const int y = static_cast<int>(range * share);
        SCOPED_TRACE(y);
        Write(TLayout::Whole);
        ScrollTo(y);
        const QString expected = TopParagraph();
        Write(TLayout::InSight);
        ScrollTo(y);
        EXPECT_EQ(TopParagraph(), expected);
        EXPECT_EQ(pane->GetScrollTop(), y);
    }
}

TEST_F(BrowserLayoutTest, APlaceScrolledToInSightIsThePlaceOfTheWholePage)
{
    // A jump far into the part not laid out, as a drag of the scroll bar makes it: what comes
    // above is laid out, and the place saved shows in the whole page what it showed here.
    Write(TLayout::InSight);
    pane->RunScript(QStringLiteral("window.scrollTo(0, 6000);"));
    const QString top = TopParagraph();
    ASSERT_FALSE(top.isEmpty());
    const int scrolled = EvalInt("window.scrollY");
    EXPECT_GE(scrolled, 6000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pane->GetScrollTop() == scrolled; }, 5000)) << pane->GetScrollTop();
    EXPECT_GT(EvalInt("document.getElementById('p399').getBoundingClientRect().top + window.scrollY"), 12000)
        << "what lies above the place is laid out";

    const int saved = pane->GetScrollTop();
    Write(TLayout::Whole);
    ScrollTo(saved);
    EXPECT_EQ(TopParagraph(), top);
}

TEST_F(BrowserLayoutTest, FoundTextFarDownIsScrolledToTheTop)
{
    for (const bool all : {false, true}) {
        SCOPED_TRACE(all);
        Write(TLayout::InSight);
        std::string bookmark;
        ASSERT_TRUE(pane->HighlightText("needle", all, bookmark));
        EXPECT_EQ(TopParagraph(), "p350");
        EXPECT_EQ(Eval("window.getSelection().toString()"), "needle");
        const int top = EvalInt("Math.round(window.getSelection().getRangeAt(0).getBoundingClientRect().top)");
        EXPECT_LE(std::abs(top), 1);
    }
}

TEST_F(BrowserLayoutTest, ThePageReadBackIsThePageWritten)
{
    Write(TLayout::Whole);
    const std::string whole = pane->DocumentHtml();
    Write(TLayout::InSight);
    pane->RunScript(QStringLiteral("window.scrollTo(0, 6000);"));
    TopParagraph();
    EXPECT_EQ(pane->DocumentHtml(), whole);
    EXPECT_EQ(whole.find("content-visibility"), std::string::npos);
}

}  // namespace
