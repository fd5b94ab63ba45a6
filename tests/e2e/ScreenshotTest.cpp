// The real main window on a real X server with a small notebook open: the tree and the node's
// text are on screen where the user sees them, and a screenshot of the window is kept under
// <build>/artefacts for whoever looks at a run.
#include "E2eSupport.h"
#include "Notebooks.h"

#include "app/MainForm.h"
#include "editors/TextEditor.h"
#include "pages/NoteSheet.h"
#include "pages/Page.h"
#include "pages/PageControl.h"
#include "platform/vcl/ui/QtScreen.h"
#include "storage/ui/TreeViewEx.h"
#include "support/ScriptedPrompter.h"

#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <set>

namespace {

using e2e::WaitUntil;
using win::literals::operator""_sj;

// Whether `widget` is shown with an area that lies within `window`.
testing::AssertionResult OnScreenIn(const QWidget& widget, const QWidget& window)
{
    if (!widget.isVisible())
        return testing::AssertionFailure() << widget.metaObject()->className() << " is hidden";
    const QRect area(widget.mapTo(&window, QPoint(0, 0)), widget.size());
    if (area.isEmpty() || !window.rect().contains(area))
        return testing::AssertionFailure() << widget.metaObject()->className() << " at " << area.x() << ','
                                           << area.y() << ' ' << area.width() << 'x' << area.height()
                                           << " is not inside the window";
    return testing::AssertionSuccess();
}

TEST(Screenshot, NotebookTreeAndNodeTextOnScreen)
{
    e2e::PrivateHome home;
    ASSERT_TRUE(home.Ok());
    const QString book = home.Notes(QStringLiteral("book.qon"));
    e2e::WriteNotebook(book);

    vcl::TQtScreen screen;
    const vcl::TScreenScope screenScope(screen);
    testsupport::ScriptedPrompter prompter;
    orrelin::TfrmOrrelin window(win::QStringToSjis(home.Path("config") + QStringLiteral("/Orrelin.ini")));
    window.FormCreate();
    window.resize(900, 640);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.OpenFileSpec(win::QStringToSjis(book), false, false);
    ASSERT_TRUE(WaitUntil([&] { return window.ActivePage() != nullptr; }));

    // 節B as the user finds it in the tree: its row lies within what the tree shows.
    orrelin::T_TreeViewEx& tree = *window.ActivePage()->Tree();
    ASSERT_TRUE(WaitUntil([&] { return tree.isVisible(); })) << "the tree is not shown";
    ASSERT_TRUE(OnScreenIn(tree, window));
    const QModelIndexList found = tree.model()->match(tree.model()->index(0, 0), Qt::DisplayRole,
                                                      QStringLiteral("節B"), 1,
                                                      Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(found.size(), 1) << "節B is not in the tree";
    tree.scrollTo(found[0]);
    ASSERT_TRUE(WaitUntil([&] { return !tree.visualRect(found[0]).isEmpty(); }));
    const QRect row = tree.visualRect(found[0]);
    EXPECT_TRUE(tree.viewport()->rect().contains(row.center()))
        << "the row of 節B (" << row.x() << ',' << row.y() << ' ' << row.width() << 'x' << row.height()
        << ") lies outside the tree's " << tree.viewport()->width() << " pixels";
    if (tree.viewport()->rect().contains(row.center()))
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, row.center());
    else
        tree.SetSelected(tree.NodeFromIndex(found[0]));
    ASSERT_TRUE(WaitUntil([&] {
        orrelin::T_NoteSheet* sheet = window.ActiveNoteSheet();
        return sheet && sheet->Node() && sheet->Node()->Text() == "節B"_sj;
    })) << "the selected node did not open";

    // Every node title the user sees in the tree.
    std::set<QString> titles;
    for (const QString& title : {QStringLiteral("第一章"), QStringLiteral("節A"), QStringLiteral("付録")})
        if (!tree.model()->match(tree.model()->index(0, 0), Qt::DisplayRole, title, 1,
                                 Qt::MatchExactly | Qt::MatchRecursive).isEmpty())
            titles.insert(title);
    EXPECT_EQ(titles.size(), 3u);

    orrelin::T_TextEditor* editor = window.ActiveNoteSheet()->GetEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(OnScreenIn(editor->Control(), window));
    EXPECT_EQ(editor->Text(), e2e::SectionBText());

    // What the X server shows of the window; a plain rendering when it hands back nothing.
    QPixmap shot = window.windowHandle()->screen()->grabWindow(window.winId());
    if (shot.isNull())
        shot = window.grab();
    ASSERT_FALSE(shot.isNull());
    ASSERT_TRUE(QDir().mkpath(QStringLiteral(E2E_ARTEFACTS_DIR)));
    const QString file = QStringLiteral(E2E_ARTEFACTS_DIR "/main-window-notebook.png");
    ASSERT_TRUE(shot.save(file, "PNG")) << file.toStdString();

    const QImage image(file);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), shot.size());
    // A window with a tree and a text shows more than one colour.
    const QImage small = image.scaled(64, 64);
    std::set<QRgb> colours;
    for (int y = 0; y < small.height(); ++y)
        for (int x = 0; x < small.width(); ++x)
            colours.insert(small.pixel(x, y));
    EXPECT_GT(colours.size(), 2u);
}

} // namespace
