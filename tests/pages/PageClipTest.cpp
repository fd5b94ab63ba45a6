// Clipping the clipboard into a real page: where the new node goes, its title and body from plain
// text, from a template naming the clipped page, or as an HTML node with its links made absolute;
// and the cases where nothing may happen.

#include "pages/NoteControl.h"
#include "pages/NoteSheet.h"
#include "editors/TextEditor.h"
#include "pages/Page.h"
#include "platform/vcl/Screen.h"
#include "platform/win/Clock.h"
#include "platform/win/Codepage932.h"
#include "storage/IniFile.h"
#include "storage/ui/TreeViewEx.h"
#include "support/ScriptedPrompter.h"
#include "support/SettleWidgets.h"
#include "PageHarness.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace orrelin;
using namespace win::literals;
using testsupport::PageHarness;

namespace {

// A page clip as a browser gives it: the HTML in UTF-8 behind its header, and the page's text.
const char* const kPageHtml =
    "Version:0.9\r\nStartHTML:00000097\r\nSourceURL:http://example.org/dir/page.html\r\n"
    "<html><head><title>日本語の\r\n ページ</title></head>\r\n"
    "<body><img src=\"img/a.png\"><a href=\"/top.html\">上</a><a href=\"#here\">x</a>"
    "<a href=\"mailto:a@example.org\">m</a> ☃</body></html>";

// R( A B ), plain-text nodes.
class PageClipTest : public testing::Test {
protected:
    void SetUp() override
    {
        settings.Load();
        hp = std::make_unique<PageHarness>(settings, temp.path().toStdString());
        H().n["R"]->DocType = T_TreeNode::kDocTxt;
        H().Add("A", "R");
        H().Add("B", "R");
        H().Tree().SelectNode(H().n["A"]);
        Settle();
        H().page->SetState(TfraPage::kStateModified, false);
    }
    void TearDown() override { QGuiApplication::clipboard()->clear(); }

    PageHarness& H() { return *hp; }
    void Settle() { testsupport::SettleWidgets(clock); }
    static void SetClipboard(const QString& text, const QString& html = {})
    {
        auto* data = new QMimeData;
        if (!text.isNull())
            data->setText(text);
        if (!html.isNull())
            data->setHtml(html);
        QGuiApplication::clipboard()->setMimeData(data);
    }
    // Clips and settles; the node made, or nullptr when the tree kept its shape.
    T_TreeNode* Clip()
    {
        const std::string before = H().Shape();
        H().page->ClipToNode();
        Settle();
        if (H().Shape() == before)
            return nullptr;
        return T_TreeViewEx::AsNode(H().Tree().Selected());
    }

    win::TFakeClock clock{QDateTime(QDate(2026, 7, 4), QTime(8, 5))};
    vcl::TFixedScreen screen{1, {0, 0, 1920, 1040}, {0, 0, 1920, 1080}};
    vcl::TScreenScope screenScope{screen};
    QTemporaryDir temp;
    T_IniFile settings{nullptr, ""};
    std::unique_ptr<PageHarness> hp;
};

} // namespace

TEST_F(PageClipTest, PlainTextBecomesANodeBesideTheCurrentOneAndIsShown)
{
    // An edit of the node shown before is kept, not dropped with its tab's text.
    ASSERT_EQ(H().Active()->Node(), H().n["A"]);
    H().Active()->GetEditor()->SetText("edited\r\n");
    H().Active()->GetEditor()->SetModified(true);
    SetClipboard(QString::fromUtf8(" \t\r\n\r\n\t見出し\tです \t\r\n本文の行\r\n\r\n最後\r\n"));
    T_TreeNode* node = Clip();
    EXPECT_EQ(H().n["A"]->Body.Text(), "edited\r\n");
    ASSERT_NE(node, nullptr);
    // The first line that is not blank titles it, tabs made blanks and trailing blanks cut.
    EXPECT_EQ(H().Shape(), "R(A  見出し です B)"_sj);
    EXPECT_EQ(node->Text(), " 見出し です"_sj);
    EXPECT_EQ(node->Body.Text(), "\t見出し\tです \t\r\n本文の行\r\n\r\n最後"_sj);
    EXPECT_NE(node->Ext, "html");
    EXPECT_TRUE(H().page->Modified());
    ASSERT_NE(H().Active(), nullptr);
    EXPECT_EQ(H().Active()->Node(), node);
    EXPECT_EQ(H().Active()->GetEditor()->Text(), node->Body.Text());
    EXPECT_FALSE(H().Tree().IsEditing());
}

TEST_F(PageClipTest, TheRootTakesTheClipAsItsChild)
{
    H().Tree().SelectNode(H().n["R"]);
    Settle();
    SetClipboard("clip");
    ASSERT_NE(Clip(), nullptr);
    EXPECT_EQ(H().Shape(), "R(clip A B)");
    // From the last child, the clip comes last.
    H().Tree().SelectNode(H().n["B"]);
    Settle();
    ASSERT_NE(Clip(), nullptr);
    EXPECT_EQ(H().Shape(), "R(clip A B clip)");
}

TEST_F(PageClipTest, HtmlComesAsAnHtmlNodeWithItsLinksMadeAbsolute)
{
    settings.AutoClipIsHtml = true;
    settings.Html2AbsolutePath = true;
    H().Tree().SetDefaultDocType(T_TreeNode::kDocRtf);
    SetClipboard(QString::fromUtf8("上 x m\r\n"), QString::fromUtf8(kPageHtml));
    T_TreeNode* node = Clip();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->Text(), "上 x m"_sj);
    EXPECT_EQ(node->Ext, "html");
    EXPECT_EQ(node->DocType, T_TreeNode::kDocTxt);
    EXPECT_EQ(H().Tree().DefaultDocType(), T_TreeNode::kDocRtf);
    EXPECT_EQ(node->Body.Text(),
              "<html><head><title>日本語の\r\n"
              "<!-- SourceURL:http://example.org/dir/page.html -->\r\n"
              " ページ</title></head>\r\n"
              "<body><img src=\"http://example.org/dir/img/a.png\"><a href=\"http://example.org/top.html\">上</a>"
              "<a href=\"#here\">x</a><a href=\"mailto:a@example.org\">m</a> &#9731;</body></html>"_sj);
    EXPECT_EQ(H().Active()->Node(), node);
}

TEST_F(PageClipTest, TextClipsUseTheTemplateOnlyWhenThePageIsNamed)
{
    settings.ClipEditFormat = "\"[%H] %u\",\"%D %t\",%B";
    const struct {
        const char* name;
        bool asHtml;
        const char* html;
        const char* body;
    } cases[] = {
        {"HTML clip taken as text", false, kPageHtml,
         "[日本語の ページ] http://example.org/dir/page.html\r\n2026/07/04 08:05\r\n本文\r\n二行目"},
        {"HTML without an address", true, "<p>本文</p>", nullptr},
        {"no HTML at all", true, nullptr, "本文\r\n二行目"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        settings.AutoClipIsHtml = c.asHtml;
        SetClipboard(QString::fromUtf8("本文\r\n二行目"), c.html ? QString::fromUtf8(c.html) : QString());
        T_TreeNode* node = Clip();
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->Text(), "本文"_sj);
        if (c.body) {
            EXPECT_EQ(node->Body.Text(), win::Utf8ToSjis(c.body));
            EXPECT_NE(node->Ext, "html");
        } else {
            EXPECT_EQ(node->Ext, "html");
            EXPECT_EQ(node->Body.Text(), "<p>本文</p>"_sj);
        }
    }
}

TEST_F(PageClipTest, NothingHappensWithoutTextOrWithoutACurrentNode)
{
    testsupport::ScriptedPrompter prompter;
    const QString nothing[] = {QString(), QString(""), QString(" \r\n\t\r\n")};
    for (const QString& text : nothing) {
        SetClipboard(text, QStringLiteral("<b>only html</b>"));
        EXPECT_EQ(Clip(), nullptr) << text.toStdString();
    }
    QGuiApplication::clipboard()->clear();
    EXPECT_EQ(Clip(), nullptr);
    // A read-only notebook is refused before anything changes.
    SetClipboard("clip");
    H().page->SetState(TfraPage::kStateReadOnly, true);
    prompter.Answer(vcl::mrOk, "編集禁止です。"_sj);
    EXPECT_EQ(Clip(), nullptr);
    EXPECT_FALSE(H().page->Modified());
    H().page->SetState(TfraPage::kStateReadOnly, false);

    H().Tree().ResetRoot("");
    EXPECT_EQ(Clip(), nullptr);
    EXPECT_EQ(prompter.Asked().size(), 1u);
}
