// A result-list row of a node that its tab shows as a page: the jump finds the row's line in
// the page, and the find options the user set stay as they were.
#include "dialogs/FindList.h"
#include "pages/Browser.h"
#include "pages/NoteControl.h"
#include "pages/NoteSheet.h"
#include "pages/Page.h"
#include "storage/IniFile.h"

#include "PageControlFixture.h"

#include <QTest>

using namespace orrelin;

namespace {

class FindListBrowserTest : public testsupport::PageControlFixture {};

TEST_F(FindListBrowserTest, JumpToAHitShownAsAPageSelectsItsLineInThePage)
{
    TfraPage* page = control->AddPage("");
    page->Tree()->ResetRoot("root");
    auto* root = T_TreeViewEx::AsNode(page->Tree()->Items().GetFirstNode());
    auto* web = T_TreeViewEx::AsNode(page->Tree()->Items().AddChild(root, "web"));
    web->DocType = T_TreeNode::kDocTxt;
    web->Ext = "html";
    web->Body = "<html><body>\r\nfirst line\r\none apple here\r\n</body></html>\r\n";
    page->Notes()->SetBrowserView(true);
    page->Tree()->SelectNode(web);
    T_NoteSheet* sheet = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        Settle();
        sheet = control->GetActiveSheet();
        return sheet && sheet->Node() == web && sheet->GetFlag(T_NoteSheet::kFlagBrowserShowing);
    }, 20000));

    TFindOptions& stored = settings.GetFindData()->FindOptions;
    stored.Include(TFindOption::eFIND_TREE);
    stored.Include(TFindOption::eFIND_LIST);
    const TFindOptions before = stored;
    T_FindItem item;
    item.Node = web;
    item.Line = 2;
    item.Offset = 30;
    item.Length = 5;
    item.LineText = "one apple here";
    control->FindList().OnJump(&control->FindList(), item);
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return sheet->BrowserPane()->RunScript("window.getSelection().toString()").toString() == "one apple here";
    }, 10000));
    EXPECT_EQ(stored, before);
}

} // namespace
