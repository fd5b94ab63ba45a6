// The browser pane's own operations on the page it shows: marking found text and the selection,
// reading the page back, and the zoom it keeps across pages.

#include "pages/Browser.h"
#include "platform/browser/WebContext.h"
#include "platform/vcl/FontFaces.h"
#include "platform/vcl/Graphics.h"
#include "platform/win/Codepage932.h"

#include <QApplication>
#include <QFontDatabase>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace orrelin;
using namespace win::literals;

namespace {

// "beta" crosses an element, "alpha" is there twice, and the script's text is no page text.
const std::string kPage = "<html><body><p id=\"p\">alpha <b>be</b>ta alpha</p><p>会議の議事録</p>"
                          "<script>var alpha = 1;</script></body></html>"_sj;

// gtest builds a new fixture for each test, so a selection, a zoom or a coloured page does not
// reach the next test. T_Browser::HighlightColor is static and does. The tests act through the
// pane's methods and mostly check the outcome with Eval, which asks the loaded page itself.
class BrowserPaneTest : public testing::Test {
protected:
    // A fatal failure here, also one inside Write, makes gtest skip the test body, so the bodies
    // can use the pane and kPage without checking them.
    void SetUp() override
    {
        pane = std::make_unique<T_Browser>(std::make_shared<web::TWebContext>());
        // The menu test clicks at heights up to 100 pixels, which must lie inside the pane.
        pane->resize(400, 300);
        pane->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(pane.get()));
        Write(kPage);
    }

    // A load that times out is a fatal failure of this helper alone: it returns from here, and a
    // calling test goes on with its next line.
    void Write(const std::string& html)
    {
        pane->WriteDocument(html);
        // Scripts that ran before the page is complete could miss elements still to be parsed. An
        // empty answer from Eval is not "complete" and keeps the wait polling.
        ASSERT_TRUE(QTest::qWaitFor([&] { return Eval("document.readyState") == "complete"; }, 15000));
    }
    // The script's value comes back as text whatever its type, so the tests compare strings; a
    // script that yields no value gives an empty one.
    QString Eval(const char* script) { return pane->RunScript(QString::fromUtf8(script), 10000).toString(); }
    // The texts of the elements with a background of their own, joined by "|".
    QString Coloured()
    {
        // e.style holds inline styles, not those of a style sheet, so this finds colours put on
        // the element itself. Pieces come in document order: "beta" coloured across the <b> reads
        // "be|ta". With nothing coloured the result is empty.
        return Eval("Array.prototype.filter.call(document.body.querySelectorAll('*'), function (e) {"
                    " return e.style.backgroundColor; }).map(function (e) { return e.textContent; }).join('|')");
    }
    QString Selected() { return Eval("window.getSelection().toString()"); }
    // Selects the characters [from, to) of the first paragraph's text.
    void Select(int from, int to)
    {
        // The offsets count through the paragraph's text nodes: "alpha " covers 0 to 6, "be" 6 to
        // 8, "ta alpha" 8 to 16. Select(2, 10) starts at offset 2 of the first and ends at offset
        // 2 of the third. The mark __s keeps the first node that matches: 6 is both the end of
        // "alpha " and the start of "be", and without the mark the start would be set twice.
        // Callers keep 0 <= from <= to <= 16.
        pane->RunScript(QStringLiteral(
            "(function (from, to) { var p = document.getElementById('p'), r = document.createRange();"
            " var w = document.createTreeWalker(p, NodeFilter.SHOW_TEXT), n, at = 0;"
            " while ((n = w.nextNode())) { var end = at + n.length;"
            "   if (from >= at && from <= end && !r.__s) { r.setStart(n, from - at); r.__s = 1; }"
            "   if (to >= at && to <= end) { r.setEnd(n, to - at); break; } at = end; }"
            " var s = window.getSelection(); s.removeAllRanges(); s.addRange(r); })(%1, %2)")
                              .arg(from)
                              .arg(to));
    }

    std::unique_ptr<T_Browser> pane;
};

TEST_F(BrowserPaneTest, HighlightTextSelectsOrColoursEveryHit)
{
    // "found" is the expected return value and also decides whether the bookmark is filled and
    // whether the page may change.
    struct Case {
        const char* what;
        std::string text;
        bool all;
        bool found;
        QString coloured;
        QString selected;
    };
    const Case cases[] = {
        {"first hit selected only", "alpha", false, true, "", "alpha"},
        {"every hit coloured, the first selected", "alpha", true, true, "alpha|alpha", "alpha"},
        {"a hit across an element", "beta", true, true, "be|ta", "beta"},
        {"Japanese text", "議事"_sj, true, true, QString::fromUtf8("議事"), QString::fromUtf8("議事")},
        {"not there", "delta", true, false, "", ""},
        {"script text is no page text", "var alpha", true, false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The page is written anew so that the colours and the selection of the case before are
        // gone.
        Write(kPage);
        const QString before = Eval("document.body.innerHTML");
        // A miss has to empty the bookmark passed in, so it starts out filled.
        std::string bookmark = "stale";
        EXPECT_EQ(pane->HighlightText(c.text, c.all, bookmark), c.found);
        EXPECT_EQ(bookmark.empty(), !c.found);
        EXPECT_EQ(Coloured(), c.coloured);
        EXPECT_EQ(Selected(), c.selected);
        // A miss leaves the markup as it was, without even an uncoloured wrapper around some text.
        if (!c.found)
            EXPECT_EQ(Eval("document.body.innerHTML"), before);
    }
}

TEST_F(BrowserPaneTest, HighlightTextTakesTheProgramsColour)
{
    // The colour is read when the text is marked. Changing it afterwards does not recolour the
    // page, so the span is still green when it is looked at below.
    T_Browser::HighlightColor = "#00ff00";
    std::string bookmark;
    EXPECT_TRUE(pane->HighlightText("alpha", true, bookmark));
    // The setting is shared by all panes, so green must not stay behind for the tests that follow.
    T_Browser::HighlightColor = "YELLOW";
    // kPage has no span of its own, so the first one found is the one put around the first hit.
    // The engine reports "#00ff00" in its rgb() form.
    EXPECT_EQ(Eval("document.querySelector('span').style.backgroundColor"), "rgb(0, 255, 0)");
}

TEST_F(BrowserPaneTest, HighlightSelectionColoursTheSelectedTextAndTheWindowColourTakesItAway)
{
    const QString before = Eval("document.body.innerHTML");
    // Nothing is selected yet: the call reports false and leaves the markup alone.
    EXPECT_FALSE(pane->HighlightSelection(vcl::clRed));
    EXPECT_EQ(Eval("document.body.innerHTML"), before);

    Select(2, 10);  // "pha beta"
    EXPECT_TRUE(pane->HighlightSelection(vcl::clRed));
    // The selection crosses the borders of <b>, so it is coloured in three pieces, one for each
    // text node it touches, and the <b> stays whole.
    EXPECT_EQ(Coloured(), "pha |be|ta");
    // Colouring also drops the selection, which is why the next step selects again.
    EXPECT_EQ(Selected(), "");
    EXPECT_EQ(Eval("document.querySelector('span').style.backgroundColor"), "rgb(255, 0, 0)");
    EXPECT_EQ(Eval("document.getElementById('p').textContent"), "alpha beta alpha");

    // Part of the coloured text loses its colour; the rest keeps it.
    Select(6, 10);  // "beta"
    // clWindow stands for no colour here. The new selection starts at 6, which is the very end of
    // the coloured "pha "; touching that piece with no characters must not take its colour.
    EXPECT_TRUE(pane->HighlightSelection(vcl::clWindow));
    EXPECT_EQ(Coloured(), "pha ");
    EXPECT_EQ(Eval("document.getElementById('p').textContent"), "alpha beta alpha");

    // The page read back carries the colour.
    const std::string html = pane->DocumentHtml();
    // rfind with position 0 can match at the start alone, so this checks that the html begins with
    // the tag.
    EXPECT_EQ(html.rfind("<html>", 0), 0u) << html;
    EXPECT_NE(html.find("background-color: rgb(255, 0, 0)"), std::string::npos) << html;
    EXPECT_NE(html.find("会議の議事録"_sj), std::string::npos) << html;
}

// The zoom belongs to the pane and not to the page: Write replaces the document, and the factor
// has to hold for the new one.
TEST_F(BrowserPaneTest, ZoomIsKeptAcrossPagesUntilOneHundredPercentClearsIt)
{
    pane->SetZoom("150%");
    EXPECT_EQ(pane->ZoomText(), "150%");
    EXPECT_DOUBLE_EQ(pane->ZoomFactor(), 1.5);
    Write("<html><body><p>next page</p></body></html>");
    EXPECT_EQ(pane->ZoomText(), "150%");
    EXPECT_DOUBLE_EQ(pane->ZoomFactor(), 1.5);

    pane->SetZoom("100%");
    // An empty text means that no zoom is set; "100%" is not kept as a value of its own.
    EXPECT_EQ(pane->ZoomText(), "");
    EXPECT_DOUBLE_EQ(pane->ZoomFactor(), 1.0);
    Write(kPage);
    EXPECT_DOUBLE_EQ(pane->ZoomFactor(), 1.0);
}


// A page that names no face, a general family, or a Windows face that is not installed shows in
// the stand-in the editors show that face in, not in the engine's Latin defaults: each case's
// text is as wide as the same text in the stand-in named outright.
TEST_F(BrowserPaneTest, PagesShowInTheStandInsOfTheJapaneseFaces)
{
    // These are the families the program itself picks for the Japanese faces, so the expected
    // values follow whatever is installed on the machine.
    const QString gothic = vcl::ResolveFontFamily(QStringLiteral("ＭＳ Ｐゴシック"));
    const QString mincho = vcl::ResolveFontFamily(QStringLiteral("ＭＳ Ｐ明朝"));
    const QString fixed = vcl::ResolveFixedPitchFamily(QStringLiteral("ＭＳ ゴシック"));
    // Without these families the reference spans would fall back to some other font, and equal
    // widths would prove nothing.
    if (!QFontDatabase::hasFamily(gothic) || !QFontDatabase::hasFamily(mincho))
        GTEST_SKIP() << "no Japanese face or stand-in is installed";
    const struct {
        std::string style;
        QString family;
    } cases[] = {
        {"", gothic},
        {"font-family: sans-serif", gothic},
        {"font-family: serif", mincho},
        {"font-family: monospace", fixed},
        {"font-family: \"ＭＳ ゴシック\""_sj, gothic},
    };
    // One font size for the whole body leaves the family as the difference between the two spans
    // of a pair.
    std::string html = "<html><body style=\"font-size: 20px\">";
    // Case i gives the span "c" + i with the style under test and the span "r" + i with the family
    // named outright, both with the same text.
    for (size_t i = 0; i < std::size(cases); ++i) {
        const std::string text = "Wide latin text 0123 漢字かな"_sj;
        // The text is measured in a span because a paragraph is as wide as the pane in whatever
        // font.
        html += "<p><span id=\"c" + std::to_string(i) + "\" style=\"" + cases[i].style + "\">" + text + "</span></p>";
        html += "<p><span id=\"r" + std::to_string(i) + "\" style=\"font-family: '" + cases[i].family.toStdString() + "'\">" + text + "</span></p>";
    }
    Write(html + "</body></html>");
    for (size_t i = 0; i < std::size(cases); ++i) {
        const std::string width = "document.getElementById('%1').getBoundingClientRect().width";
        const QString shown = pane->RunScript(QString::fromStdString(width).arg(QStringLiteral("c%1").arg(i)), 10000).toString();
        const QString standIn = pane->RunScript(QString::fromStdString(width).arg(QStringLiteral("r%1").arg(i)), 10000).toString();
        // The widths are compared as the text the engine gives, fractions of a pixel included.
        EXPECT_EQ(shown, standIn) << "case " << i << " should show in " << cases[i].family.toStdString();
    }
}

// A right click into the page opens the program's menu: only entries that work in the pane, in
// Japanese (the engine's own menu is English and offers saving the page and showing its source,
// which do nothing here). A link's entries hand the link to the owner.
TEST_F(BrowserPaneTest, RightClickMenuOffersWhatWorksInJapanese)
{
    // With the margins at zero the three blocks lie one below the other, 40 pixels each: text from
    // 0, link from 40, text box from 80. The clicks at 20, 60 and 100 land in their middles.
    Write("<html><body style=\"margin:0\"><p style=\"margin:0;height:40px\">plain text</p>"
          "<a style=\"display:block;height:40px\" href=\"http://127.0.0.1/linked\">link</a>"
          "<textarea style=\"display:block;height:40px;margin:0\"></textarea></body></html>");
    std::vector<std::pair<std::string, bool>> chosen;
    pane->OnLinkChosen = [&](const std::string& url, bool newWindow) { chosen.emplace_back(url, newWindow); };
    // The click goes to the widget that Surface gives and not to the pane around it.
    QWidget* surface = pane->Surface();
    ASSERT_NE(surface, nullptr);
    // The "&" that marks the access key is part of an action's text and has to match too.
    const QStringList link = {QStringLiteral("リンクを開く(&O)"), QStringLiteral("新しいウィンドウで開く(&W)"),
                              QStringLiteral("リンクのアドレスをコピー(&L)")};
    const QStringList text = {QStringLiteral("コピー(&C)"), QStringLiteral("すべて選択(&A)")};
    const QStringList box = {QStringLiteral("元に戻す(&U)"), QStringLiteral("やり直し(&R)"), QStringLiteral("切り取り(&T)"),
                             QStringLiteral("コピー(&C)"),   QStringLiteral("貼り付け(&P)"), QStringLiteral("すべて選択(&A)")};
    const struct {
        const char* what;
        int y;
        QStringList entries;
        // An index into entries. In a link's menu 0 opens the link and 1 opens it in a new window,
        // so "chosenEntry == 1" below is also the expected newWindow.
        int chosenEntry;  // triggered afterwards, -1: none
    } cases[] = {
        {"text", 20, text, -1},
        {"link", 60, link + text, 0},
        {"link in a new window", 60, link + text, 1},
        {"text box", 100, box, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTest::mouseClick(surface, Qt::RightButton, {}, QPoint(10, c.y));
        QMenu* menu = nullptr;
        // The menu opens some time after the click. The cast gives null for a popup that is no
        // QMenu, and the wait goes on.
        ASSERT_TRUE(QTest::qWaitFor([&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())); }, 15000))
            << "no menu";
        QStringList entries;
        for (const QAction* action : menu->actions())
            if (!action->isSeparator())
                entries << action->text();
        EXPECT_EQ(entries, c.entries);
        // The list grows over the cases: it holds 0 links before the first link case and 1 before
        // the second.
        const size_t before = chosen.size();
        if (c.chosenEntry >= 0) {
            for (QAction* action : menu->actions())
                if (action->text() == c.entries[c.chosenEntry])
                    action->trigger();
            // The owner has to be told before trigger() returns, and once; nothing waits for the
            // call here.
            ASSERT_EQ(chosen.size(), before + 1);
            EXPECT_EQ(chosen.back(), std::make_pair(std::string("http://127.0.0.1/linked"), c.chosenEntry == 1));
        }
        menu->close();
        // A menu still open would be taken for the next case's menu at once.
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }, 5000));
    }
}

}  // namespace
