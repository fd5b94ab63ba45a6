// The rich-text editor of the real main window on a real X server, showing a Japanese node with
// a heading, bulleted paragraphs after it and edit marks. The picture is kept under
// <build>/artefacts; the checks read the view's geometry and sample pixels of the picture.
#include "E2eSupport.h"

#include "app/MainForm.h"
#include "editors/RichEditEx.h"
#include "editors/TextEditor.h"
#include "pages/NoteSheet.h"
#include "pages/Page.h"
#include "pages/PageControlFixture.h"
#include "platform/vcl/ui/QtScreen.h"
#include "storage/ui/TreeViewEx.h"
#include "support/ScriptedPrompter.h"
#include "support/RtfText.h"

#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using testsupport::RtfText;

using e2e::WaitUntil;
using win::literals::operator""_sj;

// A heading, two bulleted paragraphs (the first long enough to wrap), and a line with a tab and
// a full-width space.
std::string NodeRtf()
{
    const std::string bullet = "\\pard\\fi-360\\li360{\\pntext *\\tab}{\\*\\pn\\pnlvlblt\\pnindent0{\\pntxtb\\bullet}}";
    std::string longItem;
    for (int i = 0; i < 6; ++i)
        longItem += "箇条書きの一行目が長くて折り返す"_sj;
    return "{\\rtf1\\ansi\\ansicpg932{\\fonttbl{\\f0\\fmodern\\fprq1\\fcharset128 " + RtfText("ＭＳ ゴシック"_sj) + ";}}"
           "\\f0\\fs36\\b " + RtfText("見出し"_sj) + "\\par" + bullet + "\\fs18\\b0 " + RtfText(longItem) + "\\par"
           + bullet + RtfText("二つ目"_sj) + "\\par\\pard " + RtfText("本文"_sj) + "\\tab " + RtfText("全角　空白"_sj)
           + "\\par}";
}

// The rows and columns of the pixels of one kind in `area`.
struct Box {
    int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
    bool Empty() const { return right < 0; }
};

Box BoxOf(const QImage& image, const QRect& area, const std::function<bool(QColor)>& kind)
{
    Box box;
    const QRect in = area & image.rect();
    for (int y = in.top(); y <= in.bottom(); ++y)
        for (int x = in.left(); x <= in.right(); ++x)
            if (kind(image.pixelColor(x, y))) {
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
            }
    return box;
}

bool Ink(QColor c) { return c.lightness() < 128; }
// The edit marks' default silver, smoothed at the edges.
bool Silver(QColor c)
{
    return std::abs(c.red() - c.green()) < 16 && std::abs(c.green() - c.blue()) < 16 && c.lightness() > 150
           && c.lightness() < 235;
}

TEST(Screenshot, RichEditorShowsBulletsAfterAHeadingAndEditMarks)
{
    e2e::PrivateHome home;
    ASSERT_TRUE(home.Ok());
    const QString book = home.Notes(QStringLiteral("rich.qon"));
    {
        testsupport::NotebookFixture fixture;
        auto* node = static_cast<orrelin::T_TreeNode*>(fixture.nodes.AddChild(fixture.root, "箇条書き"_sj));
        node->DocType = orrelin::T_TreeNode::kDocRtf;
        node->Body = NodeRtf();
        node->KeepIndex = -1;
        fixture.Save(win::QStringToSjis(book));
    }

    vcl::TQtScreen screen;
    const vcl::TScreenScope screenScope(screen);
    testsupport::ScriptedPrompter prompter;
    orrelin::TfrmOrrelin window(win::QStringToSjis(home.Path("config") + QStringLiteral("/Orrelin.ini")));
    window.FormCreate();
    window.resize(900, 640);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.OpenFileSpec(win::QStringToSjis(book), false, false);
    ASSERT_TRUE(WaitUntil([&] { return window.ActivePage() != nullptr; }));

    orrelin::T_TreeViewEx& tree = *window.ActivePage()->Tree();
    const QModelIndexList found = tree.model()->match(tree.model()->index(0, 0), Qt::DisplayRole,
                                                      QStringLiteral("箇条書き"), 1,
                                                      Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(found.size(), 1);
    tree.SetSelected(tree.NodeFromIndex(found[0]));
    ASSERT_TRUE(WaitUntil([&] {
        orrelin::T_NoteSheet* sheet = window.ActiveNoteSheet();
        return sheet && sheet->Node() && sheet->Node()->Text() == "箇条書き"_sj && sheet->GetEditor()
               && sheet->GetEditor()->Control().isVisible();
    })) << "the rich node did not open";
    auto* edit = dynamic_cast<orrelin::T_RichEditEx*>(&window.ActiveNoteSheet()->GetEditor()->Control());
    ASSERT_NE(edit, nullptr) << "the node is not shown in the rich editor";
    ASSERT_TRUE(edit->EditMarks().Shown()) << "edit marks are off by default";
    // Word wrap, as the user switches it on for the node.
    edit->SetOption(2, true);
    edit->setFocus();
    edit->SetSel(0, 0);
    ASSERT_TRUE(WaitUntil([&] { return edit->document()->blockCount() == 5; }));
    QTest::qWait(50);

    // What the X server shows of the editor; a plain rendering when it hands back nothing.
    QWidget* view = edit->viewport();
    QPixmap shot = view->screen()->grabWindow(window.winId(), view->mapTo(&window, QPoint(0, 0)).x(),
                                              view->mapTo(&window, QPoint(0, 0)).y(), view->width(), view->height());
    if (shot.isNull() || shot.size() != view->size())
        shot = view->grab();
    ASSERT_TRUE(QDir().mkpath(QStringLiteral(E2E_ARTEFACTS_DIR)));
    const QString file = QStringLiteral(E2E_ARTEFACTS_DIR "/rich-editor.png");
    ASSERT_TRUE(shot.save(file, "PNG")) << file.toStdString();
    const QImage image(file);
    ASSERT_EQ(image.size(), view->size());

    const std::string text = edit->Text();
    const int heading = 0;
    const int item = edit->Core().Document().ParagraphStart(1);

    // The text keeps off the frame: no ink in the first two columns.
    EXPECT_TRUE(BoxOf(image, QRect(0, 0, 2, image.height()), Ink).Empty()) << "text touches the frame";

    // The bullet of the first item: inked, at the left of the text area, as high as its own line
    // and not as the heading; the first line and the wrapped one start at the same place.
    const QRectF bullet = edit->BulletRect(1);
    ASSERT_FALSE(bullet.isEmpty());
    EXPECT_FALSE(BoxOf(image, bullet.toAlignedRect(), Ink).Empty()) << "no bullet drawn";
    EXPECT_NEAR(bullet.left(), edit->PosFromChar(heading).x(), 1.0);
    const QTextBlock itemBlock = edit->document()->findBlockByNumber(1);
    const QTextLayout* layout = itemBlock.layout();
    ASSERT_GE(layout->lineCount(), 2) << "the first item does not wrap";
    const int wrapped = edit->Core().Document().CharToByte(itemBlock.position() + layout->lineAt(1).textStart());
    EXPECT_EQ(edit->PosFromChar(item).x(), edit->PosFromChar(wrapped).x());
    EXPECT_GT(edit->PosFromChar(item).x(), bullet.right());
    EXPECT_LE(bullet.height(), layout->lineAt(0).height() + 0.5) << "the bullet is the heading's size";

    // The line-break mark of the heading is drawn in silver, above the heading's baseline.
    const int headingBreak = static_cast<int>(text.find("\r\n"));
    const QTextBlock first = edit->document()->firstBlock();
    const QTextLine headingLine = first.layout()->lineAt(0);
    const int baseline = static_cast<int>(first.layout()->position().y() + headingLine.y() + headingLine.ascent())
                         - edit->verticalScrollBar()->value();
    const QPoint at = edit->PosFromChar(headingBreak);
    const int lineTop = baseline - static_cast<int>(headingLine.ascent());
    const Box arrow = BoxOf(image, QRect(at.x(), lineTop, 24, static_cast<int>(headingLine.height())), Silver);
    ASSERT_FALSE(arrow.Empty()) << "no line-break mark after the heading";
    EXPECT_LE(arrow.bottom, baseline);
    EXPECT_GE(arrow.bottom - arrow.top, headingLine.ascent() / 2) << "the mark is smaller than the heading";

    // The full-width space of the last paragraph is marked in silver within its cell.
    const int space = static_cast<int>(text.find("　"_sj));
    const QPoint cell = edit->PosFromChar(space);
    const int cellWidth = edit->PosFromChar(space + 2).x() - cell.x();
    EXPECT_FALSE(BoxOf(image, QRect(cell.x(), cell.y(), cellWidth, 24), Silver).Empty()) << "no full-width space mark";
}

} // namespace
