// The node tree's pictures: the node images at the icon size the settings give, and the marks
// right of the titles of read-only nodes and of nodes with attachments, which follow the option
// that shows attachment marks.
#include "pages/Page.h"
#include "pages/PageControl.h"
#include "platform/vcl/ui/TreeView.h"
#include "storage/ui/TreeViewEx.h"

#include "PageControlFixture.h"

#include <QImage>

#include <optional>

using namespace orrelin;

namespace {

class TreeMarksTest : public testsupport::PageControlFixture {
public:
    void SetUp() override
    {
        PageControlFixture::SetUp();
        page = control->AddPage("");
        // A new notebook has no icon set of its own: the tree shows the shared images.
        page->SetUserIcons(nullptr);
        page->Tree()->ResetRoot("root");
        root = T_TreeViewEx::AsNode(page->Tree()->Items().GetFirstNode());
        plain = Add("plain");
        readOnly = Add("read-only");
        readOnly->ReadOnly = true;
        attached = Add("attached");
        attached->AddAttachment("a.txt", 1);
        both = Add("both");
        both->ReadOnly = true;
        both->AddAttachment("b.txt", 1);
        Settle();
    }
    T_TreeNode* Add(const std::string& title)
    {
        return T_TreeViewEx::AsNode(page->Tree()->Items().AddChild(root, title));
    }
    // The picture drawn right of the node's title, pixel by pixel; nothing when none is.
    std::optional<QImage> Mark(T_TreeNode* node)
    {
        vcl::TTreeItemDraw draw;
        page->Tree()->CustomDrawItem(node, draw);
        for (const auto& after : draw.After)
            if (!after.Glyph.isNull())
                return Pixels(after.Glyph);
        return std::nullopt;
    }
    static QImage Pixels(const QPixmap& picture) { return picture.toImage().convertToFormat(QImage::Format_ARGB32); }

    TfraPage* page = nullptr;
    T_TreeNode *root = nullptr, *plain = nullptr, *readOnly = nullptr, *attached = nullptr, *both = nullptr;
};

TEST_F(TreeMarksTest, ReadOnlyAndAttachmentMarksFollowTheOption)
{
    const R_NodeMarkPictures pictures = NodeMarkPictures();
    struct Case {
        bool attachMarks;
        T_TreeNode* TreeMarksTest::*node;
        std::optional<QImage> mark;
    };
    const QImage readOnlyMark = Pixels(pictures.ReadOnlyNode), attachMark = Pixels(pictures.Attach),
                 bothMark = Pixels(pictures.ReadAttach);
    const Case cases[] = {
        {true, &TreeMarksTest::plain, std::nullopt},
        {true, &TreeMarksTest::readOnly, readOnlyMark},
        {true, &TreeMarksTest::attached, attachMark},
        {true, &TreeMarksTest::both, bothMark},
        {false, &TreeMarksTest::plain, std::nullopt},
        {false, &TreeMarksTest::readOnly, readOnlyMark},
        {false, &TreeMarksTest::attached, std::nullopt},
        {false, &TreeMarksTest::both, readOnlyMark},
    };
    // The three marks are told apart by what they show.
    ASSERT_NE(readOnlyMark, attachMark);
    ASSERT_NE(readOnlyMark, bothMark);
    ASSERT_NE(attachMark, bothMark);
    for (const Case& c : cases) {
        TSysOptions options = control->SysOptions();
        if (c.attachMarks)
            options.Include(TSysOption::eSYS_ATTACHBMP);
        else
            options.Exclude(TSysOption::eSYS_ATTACHBMP);
        control->SetSysOptions(options);
        T_TreeNode* node = this->*c.node;
        SCOPED_TRACE(node->Text() + (c.attachMarks ? " with attachment marks" : " without"));
        EXPECT_EQ(Mark(node), c.mark);
    }
}

TEST_F(TreeMarksTest, TheNodeImagesTakeTheIconSizeOfTheSettings)
{
    struct Case {
        int iconSize;
        QSize size;  // of the tree's images
        int count;
    };
    const Case cases[] = {{14, {14, 14}, 24}, {18, {16, 18}, 24}, {16, {16, 16}, 24}, {15, {16, 16}, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.iconSize);
        control->TreeSettings().IconSize = c.iconSize;
        control->ApplyViewSettings();
        const vcl::TCustomImageList* images = page->Tree()->Images();
        ASSERT_NE(images, nullptr);
        EXPECT_EQ(images->Count(), c.count);
        if (c.count == 0)
            continue;
        EXPECT_EQ(page->Tree()->iconSize(), c.size);
        EXPECT_EQ(images->Icon(2).pixmap(c.size).size(), c.size);
    }
}

} // namespace
