// A page of a saved notebook shows the images that lie beside the notebook ("./" references),
// and cannot read a file a folder higher.
#include "pages/Browser.h"
#include "pages/NoteControl.h"
#include "pages/NoteSheet.h"
#include "pages/Page.h"

#include "PageControlFixture.h"

#include <QDir>
#include <QImage>
#include <QTest>

using namespace orrelin;

namespace {

class PageBrowserFilesTest : public testsupport::PageControlFixture {};

TEST_F(PageBrowserFilesTest, APageShowsImagesBesideItsNotebookAndNothingAFolderHigher)
{
    ASSERT_TRUE(QDir(temp.path()).mkpath("book"));
    QImage image(7, 5, QImage::Format_RGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(temp.filePath("book/near.png")));
    ASSERT_TRUE(image.save(temp.filePath("far.png")));
    const std::string file = Path("book/web.qon");
    {
        testsupport::NotebookFixture book;
        T_TreeNode* web = book.Plain("web");
        web->Ext = "html";
        web->Body = "<html><body><img id=\"near\" src=\"./near.png\"><img id=\"far\" src=\"./../far.png\">"
                    "<img id=\"abs\" src=\"" + Path("far.png") + "\"></body></html>\r\n";
        book.Save(file);
    }
    ASSERT_GE(control->OpenFile(file, false, false), 0);
    TfraPage* page = control->GetActivePage();
    ASSERT_NE(page, nullptr);
    page->Notes()->SetBrowserView(true);
    page->Tree()->SelectNode(FindTitle(*page, "web"));
    T_NoteSheet* sheet = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        Settle();
        sheet = control->GetActiveSheet();
        return sheet && sheet->Node() && sheet->Node()->Text() == "web" && sheet->GetFlag(T_NoteSheet::kFlagBrowserShowing);
    }, 20000));
    const auto width = [&](const char* id) {
        return sheet->BrowserPane()->RunScript(QStringLiteral("var i = document.getElementById('%1'); i && i.complete ? i.naturalWidth : -1").arg(QLatin1String(id))).toInt();
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return width("near") >= 0 && width("far") >= 0 && width("abs") >= 0; }, 10000));
    EXPECT_EQ(width("near"), 7);
    EXPECT_EQ(width("far"), 0);
    EXPECT_EQ(width("abs"), 0);
}

} // namespace
