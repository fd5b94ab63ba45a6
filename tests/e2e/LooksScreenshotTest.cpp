// How the plain-text editor and the node tree look on a real X server: a C++ and an HTML text in
// the editor with the definitions of their kinds, and a tree of sixty nodes with the built-in
// images. Screenshots are kept under <build>/artefacts; the checks sample pixels and geometry.
#include "editors/EditorEx.h"
#include "editors/EditorExData.h"
#include "pages/TreeImages.h"
#include "platform/vcl/ui/TreeView.h"
#include "platform/win/Codepage932.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

void Keep(const QPixmap& shot, const char* name)
{
    ASSERT_TRUE(QDir().mkpath(QStringLiteral(E2E_ARTEFACTS_DIR)));
    const QString file = QStringLiteral(E2E_ARTEFACTS_DIR "/") + QString::fromLatin1(name);
    EXPECT_TRUE(shot.save(file, "PNG")) << file.toStdString();
}

// Pixels inside `area` whose colour passes `test`.
int Count(const QImage& image, QRect area, const std::function<bool(QColor)>& test)
{
    int n = 0;
    area = area.intersected(image.rect());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += test(image.pixelColor(x, y)) ? 1 : 0;
    return n;
}

bool Bluish(QColor c) { return c.blue() > 150 && c.red() < 110 && c.green() < 110; }
bool Greenish(QColor c) { return c.green() > 70 && c.red() < 90 && c.blue() < 90; }

class PlainEditorLooks : public testing::Test {
protected:
    void Show(orrelin::T_FountainKind kind, const char* fileName, const char* utf8)
    {
        editor.resize(560, 260);
        editor.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
        orrelin::T_PropItem& item = list.Add();
        item.SetFountainClass(kind);
        item.Prop.WrapOption.WrapByte = 40;
        editor.SetText(win::Utf8ToSjis(utf8));
        list.ApplyToEditor(editor, fileName);
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        shot = editor.grab();
        image = editor.viewport()->grab().toImage();
    }
    // The cells of `length` bytes of text from the first `needle` on (viewport coordinates).
    QRect CellsOf(const std::string& needle, int length) const
    {
        const size_t at = editor.Text().find(needle);
        EXPECT_NE(at, std::string::npos);
        const QPoint top = editor.PointFromPos(static_cast<int64_t>(at));
        return QRect(top, QSize(editor.CharWidth() * length, editor.RowHeight()));
    }

    orrelin::T_PropList list;
    orrelin::T_EditorEx editor;
    QPixmap shot;
    QImage image;
};

TEST_F(PlainEditorLooks, CppReservedWordsAndJapaneseCommentWrapped)
{
    list.Add();
    Show(orrelin::T_FountainKind::Cpp, "main.cpp",
         "int main()\r\n{\r\n    return 0; // 日本語のコメントは、行頭に句読点が来ないように文字の間で折り返します。\r\n}\r\n");
    Keep(shot, "plain-editor-cpp.png");
    EXPECT_GT(Count(image, CellsOf("return", 6), Bluish), 10);
    EXPECT_GT(Count(image, CellsOf(win::Utf8ToSjis("日本語"), 6), Greenish), 10);
    // The comment goes on in the rows after its own, none starting with punctuation.
    const int line = 2;
    ASSERT_GE(editor.Layout().LineRowCount(line), 2);
    for (int r = editor.LineToRow(line) + 1; r < editor.LineToRow(line + 1); ++r) {
        const std::string row = editor.RowText(r);
        EXPECT_NE(row.substr(0, 2), win::Utf8ToSjis("。"));
        EXPECT_NE(row.substr(0, 2), win::Utf8ToSjis("、"));
    }
}

TEST_F(PlainEditorLooks, HtmlElementsAndCommentsColoured)
{
    list.Add();
    Show(orrelin::T_FountainKind::HTML, "page.html",
         "<html>\r\n<body>\r\n<!-- 注釈です -->\r\n<p>本文です</p>\r\n</body>\r\n</html>\r\n");
    Keep(shot, "plain-editor-html.png");
    EXPECT_GT(Count(image, CellsOf("body", 4), Bluish), 10);
    EXPECT_GT(Count(image, CellsOf(win::Utf8ToSjis("注釈"), 4), Greenish), 10);
    // The text between the tags stays in the text colour.
    EXPECT_EQ(Count(image, CellsOf(win::Utf8ToSjis("本文"), 4), Bluish), 0);
}

TEST(TreeLooks, SixtyNodesWithImagesAndOneSelection)
{
    vcl::TTreeView tree;
    vcl::TCustomImageList images;
    orrelin::AddTreeImages16(images);
    tree.SetImages(&images);
    tree.SetHideSelection(false);
    vcl::TTreeNode* root = tree.Items().AddChild(nullptr, win::Utf8ToSjis("ノート"));
    root->SetImageIndex(11);
    root->SetSelectedIndex(11);
    vcl::TTreeNode* chosen = nullptr;
    for (int i = 0; i < 60; ++i) {
        vcl::TTreeNode* parent = i % 6 == 0 || !root->Count() ? root : root->Item(root->Count() - 1);
        vcl::TTreeNode* node = tree.Items().AddChild(parent, win::Utf8ToSjis("ノード ") + std::to_string(i));
        node->SetImageIndex(2 + i % 7 + (i % 2) * 12);
        node->SetSelectedIndex(node->ImageIndex());
        if (i == 8)
            chosen = node;
    }
    root->SetExpanded(true);
    chosen->Parent()->SetExpanded(true);
    tree.resize(260, 420);
    tree.show();
    tree.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&tree));
    tree.setFocus();
    tree.SetSelected(chosen);
    QApplication::processEvents();
    Keep(tree.grab(), "node-tree.png");

    const QImage image = tree.viewport()->grab().toImage();
    const QColor highlight = tree.palette().color(QPalette::Active, QPalette::Highlight);
    const QColor base = tree.palette().color(QPalette::Active, QPalette::Base);
    const QRect caption = tree.DisplayRect(chosen, true);
    ASSERT_FALSE(caption.isEmpty());
    EXPECT_EQ(image.pixelColor(caption.left() + 1, caption.top() + 1), highlight);
    EXPECT_EQ(image.pixelColor(2, caption.center().y()), base);
    // Every visible node shows an image left of its caption.
    for (vcl::TTreeNode* node : {root, root->Item(0), chosen}) {
        const QRect text = tree.DisplayRect(node, true);
        const QRect icon(text.left() - 20, text.top(), 17, text.height());
        EXPECT_GT(Count(image, icon, [&](QColor c) { return c != base; }), 20) << node->Text();
    }
}

} // namespace
