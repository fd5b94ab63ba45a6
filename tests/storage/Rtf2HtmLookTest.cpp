// The pages the converter writes look in the browser exactly as the reference pages of the same
// notes: tests/data/rtf2htm holds notes (NAME.rtf) and their pages written with one span for
// every change of format (NAME.htm). Every visible character is compared: its place and size on
// the laid-out page, its face, size, weight, slant and colour, and each line drawn through or
// under it with the colour it is drawn in. A page with fewer elements must not move a
// character, change a line's height or repaint a decoration.

#include "storage/Rtf2Htm.h"

#include "platform/browser/WebContext.h"
#include "platform/browser/WebView.h"
#include "support/FileBytes.h"

#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// One line per visible character, and the height of the page last.
const char* const kLookScript = R"JS(
(function () {
  // No scroll bar: whether one has appeared yet at the moment of measuring would move every
  // right-aligned or centred character of one page and not of the other.
  document.documentElement.style.overflow = 'hidden';
  function r(v) { return Math.round(v * 100) / 100; }
  function decorations(e) {
    var out = [];
    for (; e && e !== document.documentElement; e = e.parentElement) {
      var s = getComputedStyle(e);
      if (s.textDecorationLine !== 'none')
        out.push(s.textDecorationLine + ' ' + s.color + ' ' + s.fontSize + ' ' + s.fontFamily);
    }
    return out.join(';');
  }
  var lines = [], range = document.createRange();
  var walk = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT), n;
  while ((n = walk.nextNode())) {
    var s = getComputedStyle(n.parentElement);
    var look = [s.fontFamily, s.fontSize, s.fontWeight, s.fontStyle, s.color, decorations(n.parentElement)].join('|');
    for (var i = 0; i < n.length; ++i) {
      range.setStart(n, i);
      range.setEnd(n, i + 1);
      if (/\s/.test(n.data[i]))
        continue;  // where a blank shows, the characters after it show it
      var b = range.getBoundingClientRect();
      lines.push(JSON.stringify(n.data[i]) + ' ' + [r(b.left), r(b.top), r(b.width), r(b.height)].join(',') + ' ' + look);
    }
  }
  lines.push('height ' + r(document.body.getBoundingClientRect().height) + ' ' + document.documentElement.scrollHeight);
  return lines.join('\n');
})())JS";

std::filesystem::path Fixtures() { return std::filesystem::path(std::getenv("ORRELIN_TEST_DATA")) / "rtf2htm"; }

class Rtf2HtmLookTest : public testing::Test {
protected:
    void SetUp() override
    {
        view = std::make_unique<web::TWebView>(std::make_shared<web::TWebContext>());
        view->resize(800, 600);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }

    // Every visible character of `html` once laid out, one per line.
    QString Look(const std::string& html)
    {
        const std::string url = view->Context().PutDocument(html, "text/html;charset=Shift_JIS");
        view->NavigateAndWait(url, 15000);
        const bool loaded = QTest::qWaitFor(
            [&] { return view->RunScript(QStringLiteral("document.readyState"), 10000).toString() == "complete"; }, 15000);
        const QString look = loaded ? view->RunScript(QString::fromUtf8(kLookScript), 30000).toString() : QString();
        view->Context().DropDocument(url);
        return look;
    }

    std::unique_ptr<web::TWebView> view;
};

} // namespace

TEST_F(Rtf2HtmLookTest, PagesLookAsTheirReferencePages)
{
    std::vector<std::filesystem::path> notes;
    for (const auto& entry : std::filesystem::directory_iterator(Fixtures()))
        if (entry.path().extension() == ".rtf")
            notes.push_back(entry.path());
    std::sort(notes.begin(), notes.end());
    ASSERT_GE(notes.size(), 10u);
    qsizetype characters = 0;
    for (const std::filesystem::path& note : notes) {
        std::filesystem::path reference = note;
        reference.replace_extension(".htm");
        const std::string referencePage = testsupport::Slurp(reference);
        ASSERT_FALSE(referencePage.empty()) << reference;
        const std::string page = orrelin::T_Rtf2Htm().Convert(testsupport::Slurp(note));
        EXPECT_LE(page.size(), referencePage.size()) << note.filename();

        const QStringList want = Look(referencePage).split('\n');
        const QStringList got = Look(page).split('\n');
        ASSERT_TRUE(want.last().startsWith("height") && got.last().startsWith("height")) << note.filename() << " did not load";
        characters += want.size() - 1;
        const auto [differs, _] = std::mismatch(want.begin(), want.end(), got.begin(), got.end());
        if (differs != want.end() || want.size() != got.size()) {
            const auto at = differs - want.begin();
            ADD_FAILURE() << note.filename() << ": character " << at << " of " << want.size() << "\n  reference: "
                          << (at < want.size() ? want[at] : QString()).toStdString()
                          << "\n  written:   " << (at < got.size() ? got[at] : QString()).toStdString() << "\n" << page;
        }
    }
    EXPECT_GT(characters, 1000);
}
