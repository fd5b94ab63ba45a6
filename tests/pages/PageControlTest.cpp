// The file-tab control with real pages, offscreen: untitled numbers, closing tabs, the settings it
// pushes into every page, layout sharing between pages, the tab menu and the link image preview.

#include "PageControlFixture.h"

#include "dialogs/PopupImg.h"
#include "editors/EditEx.h"
#include "pages/NodeListView.h"
#include "platform/vcl/ui/PageControl.h"
#include "support/PathScope.h"
#include "support/ScriptedPrompter.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QMenu>
#include <QTabBar>

#include <string>
#include <vector>

using namespace orrelin;
using namespace win::literals;
using testsupport::NotebookFixture;
using testsupport::PageControlFixture;

namespace {

class PageControlTest : public PageControlFixture {};

TEST_F(PageControlTest, UntitledPagesTakeOneMoreThanTheHighestOpenNumber)
{
    EXPECT_EQ(control->GetActivePage(), nullptr);
    EXPECT_FALSE(control->isVisible());

    control->AddPage("");
    control->AddPage("");
    EXPECT_EQ(TabNames(), (std::vector<std::string>{"#1", "#2"}));
    EXPECT_EQ(control->Pages(1)->Caption(), "(無題 2)"_sj);
    EXPECT_TRUE(control->isVisible());

    control->DeletePage(0);
    control->AddPage(Path("named.qon"));
    control->AddPage("");
    EXPECT_EQ(TabNames(), (std::vector<std::string>{"#2", "named.qon", "#3"}));
}

// Which tab is active after closing one of four, by the page that was there.
TEST_F(PageControlTest, ClosingABackgroundTabKeepsTheActiveOne)
{
    struct Case {
        int active;
        int close;
        std::string expected;
    };
    const Case cases[] = {
        {0, 2, "#1"},  // a tab after the active one
        {2, 0, "#3"},  // a tab before it
        {3, 1, "#4"},
        {1, 1, "#3"},  // the active one: the tab at its right
        {3, 3, "#3"},  // the active last one: the tab before it
        {0, 0, "#2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("active " + std::to_string(c.active) + ", close " + std::to_string(c.close));
        while (control->PageCount() > 0)
            control->DeletePage(0);
        for (int i = 0; i < 4; ++i)
            control->AddPage("");
        // Numbers restart once every page is closed.
        ASSERT_EQ(TabNames(), (std::vector<std::string>{"#1", "#2", "#3", "#4"}));
        control->SetActivePageIndex(c.active);
        int changes = 0;
        control->OnChange = [&changes](vcl::TPageControl*) { ++changes; };
        control->DeletePage(c.close);
        control->OnChange = nullptr;
        EXPECT_EQ(ActiveName(), c.expected);
        EXPECT_EQ(control->PageCount(), 3);
        EXPECT_GE(changes, 1);
        EXPECT_TRUE(control->isEnabled());
    }
    while (control->PageCount() > 0)
        control->DeletePage(0);
    EXPECT_EQ(control->GetActivePage(), nullptr);
    EXPECT_FALSE(control->isVisible());
}

// The shared settings reach the pages open now and the pages made later.
TEST_F(PageControlTest, SharedSettingsReachEveryPage)
{
    TfraPage& first = *control->AddPage("");
    QMenu treeMenu;
    control->SetPopupMenu(3, &treeMenu);
    control->SetPopupMenu(9, &treeMenu);  // no such kind: ignored
    control->SetAttachAction(11, "view");
    control->SetAttachAction(13, ".edit");
    control->SetAttachAction(14, "ignored");
    control->SetDateTimeFormat("yyyy-mm-dd");
    TSysOptions options = control->SysOptions();
    options.Include(TSysOption::eSYS_CAPTIONEXT);
    control->SetSysOptions(options);
    TfraPage& second = *control->AddPage("");

    for (TfraPage* page : {&first, &second}) {
        SCOPED_TRACE(page->UntitledNumber);
        EXPECT_EQ(page->Tree()->PopupMenu(), &treeMenu);
        EXPECT_EQ(page->AttachOpenAction, "view");
        EXPECT_EQ(page->AttachEditFileSuffix, ".edit");
        EXPECT_EQ(page->AttachOpenFileSuffix, settings.AttachOpenFileSuffix);
        EXPECT_EQ(page->List()->DateFormat, "yyyy-mm-dd");
        EXPECT_TRUE(page->SysOptions().Contains(TSysOption::eSYS_CAPTIONEXT));
        EXPECT_TRUE(page->GetState(TfraPage::kStateRichWordWrap));
        EXPECT_FALSE(page->GetState(TfraPage::kStateModified));
    }
}

// While link image preview is on, a link of a node editor to a picture beside its notebook
// shows the picture at the mouse, inside the work area; another link to the same picture keeps
// it, and a link to no picture or leaving the link hides it. Off, the editors have no handler.
TEST_F(PageControlTest, LinkImagePreviewShowsThePictureOfTheLinkUnderTheMouse)
{
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(QString::fromStdString(Path("pic.png"))));
    ASSERT_TRUE(QFile(QString::fromStdString(Path("note.txt"))).open(QIODevice::WriteOnly));
    ASSERT_EQ(control->OpenFile(WriteBook("book.qon"), false, false), 1);
    TfraPage& page = Page(0);
    page.Tree()->SelectNode(FindTitle(page, "A"));
    Settle();
    T_EditEx& editor = page.Notes()->GetActiveSheet()->PlainEditor();
    settings.NodeLinkPopupImgExts = "*.png;*.jpg";
    control->SetNodeLinkPopupImg(true);
    ASSERT_TRUE(editor.OnLinkHover);

    QCursor::setPos(1900, 1030);
    editor.OnLinkHover("file:pic.png");
    TfrmPopupImg* preview = control->PopupImage();
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(preview->isVisible());
    EXPECT_EQ(preview->FileName(), Path("pic.png"));
    const vcl::TRect work = screen.WorkArea();
    EXPECT_EQ(preview->pos(), QPoint(work.Right - preview->width(), work.Bottom - preview->height()));

    const QPoint shownAt = preview->pos();
    QCursor::setPos(10, 10);
    editor.OnLinkHover("open:./pic.png");
    EXPECT_TRUE(preview->isVisible());
    EXPECT_EQ(preview->pos(), shownAt) << "the same picture stays where it is";

    for (const char* link : {"file:note.txt", "file:missing.png", ""}) {
        editor.OnLinkHover("file:pic.png");
        editor.OnLinkHover(link);
        EXPECT_FALSE(preview->isVisible()) << link;
    }

    editor.OnLinkHover("file:pic.png");
    control->SetNodeLinkPopupImg(false);
    EXPECT_FALSE(preview->isVisible());
    EXPECT_FALSE(editor.OnLinkHover);
}

// A link the desktop cannot open says so, naming the link and why: no opener at all, or an opener
// that ends with a failure code. A web address in a plain note goes the way a file link goes; the
// opener gets the address or the file as its one argument.
TEST_F(PageControlTest, ALinkTheDesktopCannotOpenSaysWhy)
{
    ASSERT_TRUE(QFile(QString::fromStdString(Path("linked.txt"))).open(QIODevice::WriteOnly));
    NotebookFixture book;
    book.Plain("L")->Body = "https://example.com/page\r\n<open:./linked.txt>\r\n";
    book.Save(Path("links.qon"));
    ASSERT_EQ(control->OpenFile(Path("links.qon"), false, false), 1);
    TfraPage& page = Page(0);
    page.Tree()->SelectNode(FindTitle(page, "L"));
    Settle();
    T_NoteSheet& sheet = *page.Notes()->GetActiveSheet();
    ASSERT_TRUE(QDir(temp.path()).mkpath("bin"));
    const QString opener = QString::fromStdString(Path("bin/xdg-open"));
    const QString log = QString::fromStdString(Path("opened.log"));

    struct Case {
        int exitCode;  // of the opener; -1: no opener on the PATH
        int line;      // of the link in the note
        std::string said;  // empty: nothing
        std::string argument;
    } cases[] = {
        {-1, 0, "\"https://example.com/page\" を開けません。\r\nデスクトップで開くためのプログラム"_sj, ""},
        {-1, 1, "linked.txt\" を開けません。\r\nデスクトップで開くためのプログラム"_sj, ""},
        {3, 0, "\"https://example.com/page\" を開けません。"_sj + "\r\nデスクトップの開くプログラムが失敗を報告しました（終了コード 3：開くためのプログラムが見つかりません）。"_sj,
         "https://example.com/page"},
        {4, 1, "linked.txt\" を開けません。\r\nデスクトップの開くプログラムが失敗を報告しました（終了コード 4"_sj, Path("linked.txt")},
        {0, 0, "", "https://example.com/page"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exitCode);
        SCOPED_TRACE(c.line);
        QFile::remove(opener);
        QFile::remove(log);
        if (c.exitCode >= 0) {
            QFile script(opener);
            ASSERT_TRUE(script.open(QIODevice::WriteOnly));
            script.write(QStringLiteral("#!/bin/sh\nprintf '%s' \"$1\" > '%1'\nexit %2\n").arg(log).arg(c.exitCode).toUtf8());
            script.close();
            script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        const testsupport::PathScope path(QString::fromStdString(Path("bin")));
        testsupport::ScriptedPrompter prompter;
        if (!c.said.empty())
            prompter.Answer(vcl::mrOk, c.said);
        T_TextEditor& text = *sheet.GetEditor();
        text.SetSelection(text.LineStart(c.line) + 2, 0);
        sheet.PlainEditor().OpenLink();
        if (c.exitCode >= 0) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(log); }, 10000));
            // The opener has ended once its record is there; its end reaches the program soon after.
            QTest::qWait(200);
            QFile record(log);
            ASSERT_TRUE(record.open(QIODevice::ReadOnly));
            EXPECT_EQ(record.readAll().toStdString(), c.argument);
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return prompter.Pending() == 0; }, 10000));
        EXPECT_EQ(prompter.Asked().size(), c.said.empty() ? 0u : 1u);
    }
}

// The TreeExpandTimer setting as the node trees take it; what no timer can take falls back to the
// default instead of wrapping round.
TEST_F(PageControlTest, TreeExpandDelayComesFromTheSettingWithinRange)
{
    struct Case {
        int32_t setting;
        unsigned interval;
    };
    for (const Case c : {Case{250, 250}, {1000, 1000}, {0, 0}, {-1, 1000}, {-500, 1000}, {50'000'000, 1000}}) {
        SCOPED_TRACE(c.setting);
        settings.TreeExpandTimer = c.setting;
        TfraPage& page = *control->AddPage("");
        EXPECT_EQ(page.Tree()->ExpandTimer().Interval(), c.interval);
        control->ApplyViewSettings();
        EXPECT_EQ(page.Tree()->ExpandTimer().Interval(), c.interval);
    }
}

// The tree font of the settings is the tree's, the node list's and the file-tab strip's; the
// node tabs, the list's column captions and what sits inside the tabs keep the window's font.
TEST_F(PageControlTest, TheTreeFontGoesToTheTreeTheListAndTheTabStripOnly)
{
    TfraPage& page = *control->AddPage("");
    const int windowSize = control->font().pointSize();
    ASSERT_GT(windowSize, 0);
    control->TreeSettings().FontSize = windowSize + 11;
    control->ApplyViewSettings();
    const struct {
        const char* what;
        QFont font;
        int size;
    } cases[] = {
        {"tree", page.Tree()->font(), windowSize + 11},
        {"node list", page.List()->font(), windowSize + 11},
        {"file-tab strip", control->findChild<QTabBar*>(QString(), Qt::FindDirectChildrenOnly)->font(), windowSize + 11},
        {"list header", page.List()->header()->font(), windowSize},
        {"node tabs", page.Notes()->font(), windowSize},
        {"the page", page.font(), windowSize},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.font.pointSize(), c.size) << c.what;
}

// The file tabs grow with a larger tree font, so that the captions keep their descenders, and
// come back to their height with a smaller one.
TEST_F(PageControlTest, TheFileTabsAreAsTallAsTheirFontNeeds)
{
    control->AddPage("");
    const auto* strip = control->findChild<QTabBar*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(strip, nullptr);
    const int windowSize = control->font().pointSize();
    ASSERT_GT(windowSize, 0);
    auto tabHeightWith = [&](int size) {
        control->TreeSettings().FontSize = size;
        control->ApplyViewSettings();
        const int height = control->TabRect(0).Height();
        EXPECT_GE(height, QFontMetrics(strip->font()).height() + 6) << size;
        EXPECT_GE(strip->sizeHint().height(), height) << size;
        return height;
    };
    const int usual = tabHeightWith(windowSize);
    EXPECT_GE(usual, T_CustomPageControl::kTabHeight);
    EXPECT_GT(tabHeightWith(windowSize + 16), usual);
    EXPECT_EQ(tabHeightWith(windowSize), usual);
}

// Tree width and list height changed in one page: the other pages follow while the pages share
// their layout, and keep their own with eSYS_KEEPTREEWIDTH; switching that option off brings
// every page back to the shared layout.
TEST_F(PageControlTest, LayoutIsSharedUnlessPagesKeepTheirOwn)
{
    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "each page keeps its own" : "shared");
        while (control->PageCount() > 0)
            control->DeletePage(0);
        TSysOptions options = control->SysOptions();
        if (keep)
            options.Include(TSysOption::eSYS_KEEPTREEWIDTH);
        else
            options.Exclude(TSysOption::eSYS_KEEPTREEWIDTH);
        control->SetSysOptions(options);
        control->TreeSettings().Width = 180;
        control->ListSettings().Height = 90;
        TfraPage& a = *control->AddPage("");
        TfraPage& b = *control->AddPage("");
        a.SetState(TfraPage::kStateListVisible, true);
        b.SetState(TfraPage::kStateListVisible, true);
        control->SetActivePageIndex(1);
        Settle();
        const int treeB = b.GetSize(TfraPage::kSizeTreeWidth);
        const int listB = b.GetSize(TfraPage::kSizeListHeight);
        EXPECT_EQ(treeB, 180);
        control->SetActivePageIndex(0);
        Settle();

        // As the splitters report a drag.
        a.SetSize(TfraPage::kSizeTreeWidth, 260);
        a.OnTreeResize(&a);
        a.SetSize(TfraPage::kSizeListHeight, 140);
        a.OnListResize(&a);
        EXPECT_EQ(control->TreeSettings().Width, 260);
        EXPECT_EQ(control->ListSettings().Height, 140);

        control->SetActivePageIndex(1);
        Settle();
        EXPECT_EQ(b.GetSize(TfraPage::kSizeTreeWidth), keep ? treeB : 260);
        EXPECT_EQ(b.GetSize(TfraPage::kSizeListHeight), keep ? listB : 140);

        if (keep) {
            options.Exclude(TSysOption::eSYS_KEEPTREEWIDTH);
            control->SetSysOptions(options);
            Settle();
            EXPECT_EQ(b.GetSize(TfraPage::kSizeTreeWidth), 260);
            EXPECT_EQ(b.GetSize(TfraPage::kSizeListHeight), 140);
        }
    }
}

// Moving the tree to the top moves it in every page, or only in the active page while pages
// keep their own layout.
TEST_F(PageControlTest, TreeAlignTopMovesTheTreesOfSharingPages)
{
    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep);
        while (control->PageCount() > 0)
            control->DeletePage(0);
        control->SetTreeAlignTop(false);
        TSysOptions options = control->SysOptions();
        if (keep)
            options.Include(TSysOption::eSYS_KEEPTREEWIDTH);
        else
            options.Exclude(TSysOption::eSYS_KEEPTREEWIDTH);
        control->SetSysOptions(options);
        TfraPage& a = *control->AddPage("");
        TfraPage& b = *control->AddPage("");
        control->SetActivePageIndex(1);

        control->SetTreeAlignTop(true);
        EXPECT_TRUE(control->TreeSettings().AlignTop);
        EXPECT_TRUE(b.GetState(TfraPage::kStateTreeTop));
        EXPECT_EQ(a.GetState(TfraPage::kStateTreeTop), !keep);
        EXPECT_TRUE(control->GetTreeAlignTop());
        // A page made now follows the setting.
        EXPECT_TRUE(control->AddPage("")->GetState(TfraPage::kStateTreeTop));
    }
    while (control->PageCount() > 0)
        control->DeletePage(0);
    EXPECT_TRUE(control->GetTreeAlignTop());
}

// A right click on the strip: over a tab the tab menu opens (after activating that tab with
// eSYS_TABRIGHTSELECT); over the empty part of the strip nothing opens.
TEST_F(PageControlTest, RightClickOpensTheTabMenuOnlyOverATab)
{
    QMenu menu;
    menu.addAction("close");
    control->SetPopupMenu(&menu);
    control->AddPage("");
    control->AddPage("");
    Settle();

    struct Case {
        bool rightSelect;
        int tab;  // -1: beyond the last tab
        bool menuShown;
        std::string active;
    };
    const Case cases[] = {
        {false, 1, true, "#1"},
        {true, 1, true, "#2"},
        {true, -1, false, "#1"},
        {false, -1, false, "#1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rightSelect) + " tab " + std::to_string(c.tab));
        control->SetActivePageIndex(0);
        TSysOptions options = control->SysOptions();
        if (c.rightSelect)
            options.Include(TSysOption::eSYS_TABRIGHTSELECT);
        else
            options.Exclude(TSysOption::eSYS_TABRIGHTSELECT);
        control->SetSysOptions(options);

        const vcl::TRect last = control->TabRect(control->TabCount() - 1);
        const vcl::TRect rect = c.tab >= 0 ? control->TabRect(c.tab) : vcl::TRect{last.Right + 20, last.Top, last.Right + 40, last.Bottom};
        const QPoint at((rect.Left + rect.Right) / 2, (rect.Top + rect.Bottom) / 2);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, control->mapToGlobal(at));
        QCoreApplication::sendEvent(control, &event);
        QCoreApplication::processEvents();

        EXPECT_EQ(menu.isVisible(), c.menuShown);
        EXPECT_EQ(ActiveName(), c.active);
        menu.hide();
    }
}

} // namespace
