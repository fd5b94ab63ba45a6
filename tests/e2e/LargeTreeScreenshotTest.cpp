// The main window on a real X server with a notebook of ten thousand nodes, its tree opened two
// levels: a screenshot is kept under <build>/artefacts, and the titles the tree shows are cut with
// "…" where the column ends, never clipped at the pane's edge.
#include "E2eSupport.h"

#include "app/MainForm.h"
#include "pages/Page.h"
#include "pages/PageControlFixture.h"
#include "platform/vcl/ui/QtScreen.h"
#include "platform/win/Codepage932.h"
#include "storage/ui/TreeViewEx.h"
#include "support/ScriptedPrompter.h"

#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <string>

namespace {

using e2e::WaitUntil;
using win::literals::operator""_sj;

constexpr int kChapters = 100;
constexpr int kSections = 9;
constexpr int kLeaves = 10;

// Every third section bears a title far wider than any tree pane.
bool LongSection(int section) { return section % 3 == 1; }

std::string SectionTitle(int chapter, int section)
{
    std::string title = "節 "_sj + std::to_string(chapter + 1) + "." + std::to_string(section + 1);
    if (LongSection(section))
        for (int i = 0; i < 6; ++i)
            title += " とても長い見出しがここに続きます"_sj;
    return title;
}

// root( 100 chapters( 9 sections( 10 leaves ) ) ): 10,000 nodes below the root.
void WriteLargeNotebook(const QString& path)
{
    testsupport::NotebookFixture book;
    for (int c = 0; c < kChapters; ++c) {
        orrelin::T_TreeNode* chapter = book.Plain("第"_sj + std::to_string(c + 1) + "章 目次"_sj);
        for (int s = 0; s < kSections; ++s) {
            orrelin::T_TreeNode* section = book.Plain(SectionTitle(c, s), chapter);
            for (int l = 0; l < kLeaves; ++l)
                book.Plain("項 "_sj + std::to_string(l + 1), section);
        }
    }
    book.Save(win::QStringToSjis(path));
}

TEST(LargeTreeScreenshot, TenThousandNodesTwoLevelsOpenTitlesElidedNotCut)
{
    e2e::PrivateHome home;
    ASSERT_TRUE(home.Ok());
    const QString book = home.Notes(QStringLiteral("large.qon"));
    WriteLargeNotebook(book);

    vcl::TQtScreen screen;
    const vcl::TScreenScope screenScope(screen);
    testsupport::ScriptedPrompter prompter;
    orrelin::TfrmOrrelin window(win::QStringToSjis(home.Path("config") + QStringLiteral("/Orrelin.ini")));
    window.FormCreate();
    window.resize(1000, 700);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.OpenFileSpec(win::QStringToSjis(book), false, false);
    ASSERT_TRUE(WaitUntil([&] { return window.ActivePage() != nullptr; }));
    orrelin::T_TreeViewEx& tree = *window.ActivePage()->Tree();
    ASSERT_TRUE(WaitUntil([&] { return tree.isVisible(); })) << "the tree is not shown";

    // The root and its chapters open: the sections show, their items do not.
    vcl::TTreeNode* root = tree.Items().GetFirstNode();
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->Count(), kChapters);
    root->SetExpanded(true);
    for (int c = 0; c < kChapters; ++c)
        root->Item(c)->SetExpanded(true);
    vcl::TTreeNode* longSection = root->Item(0)->Item(1);
    tree.MakeVisible(longSection);
    ASSERT_TRUE(WaitUntil([&] { return !tree.DisplayRect(longSection, true).isEmpty(); }));
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();

    QPixmap shot = window.windowHandle()->screen()->grabWindow(window.winId());
    if (shot.isNull())
        shot = window.grab();
    ASSERT_FALSE(shot.isNull());
    ASSERT_TRUE(QDir().mkpath(QStringLiteral(E2E_ARTEFACTS_DIR)));
    const QString file = QStringLiteral(E2E_ARTEFACTS_DIR "/large-notebook-tree.png");
    EXPECT_TRUE(shot.save(file, "PNG")) << file.toStdString();

    // The pane shows its heading whole.
    for (const QLabel* label : window.ActivePage()->findChildren<QLabel*>()) {
        if (label->text().trimmed() == QStringLiteral("すべてのノード")) {
            EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()))
                << "the tree's heading is clipped";
        }
    }

    // Every title in sight: its text as drawn fits its rectangle, inside the column; an
    // over-long one ends in "…".
    const QFontMetrics metrics = tree.fontMetrics();
    const int columnRight = tree.header()->sectionViewportPosition(0) + tree.header()->sectionSize(0);
    int seen = 0;
    int elided = 0;
    for (vcl::TTreeNode* node = root; node; node = node->GetNext()) {
        const QRect caption = tree.DisplayRect(node, true);
        if (caption.isEmpty() || !caption.intersects(tree.viewport()->rect()))
            continue;
        ++seen;
        const QString shown = tree.ShownText(node);
        const QString title = win::SjisToQString(node->Text());
        EXPECT_LE(metrics.horizontalAdvance(shown), caption.width() - 2 * vcl::TTreeView::kCaptionPadding)
            << title.toStdString();
        EXPECT_LE(caption.right(), columnRight) << title.toStdString();
        if (shown != title) {
            ++elided;
            EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
            EXPECT_TRUE(title.startsWith(shown.chopped(1))) << shown.toStdString();
        }
    }
    EXPECT_GT(seen, 10);
    EXPECT_GT(elided, 0) << "no over-long title in sight";
    EXPECT_TRUE(tree.ShownText(longSection).endsWith(QChar(0x2026)));
    // The sections lie deeper than the chapters: the pane scrolls sideways to their titles.
    EXPECT_GT(tree.horizontalScrollBar()->maximum(), 0);
}

} // namespace
