// The pictures of the main window's tool bars and menus: every button a bar shows carries a
// picture, the buttons of one bar are told apart by their pictures, the buttons whose images the
// window paints or chooses sit at those images, and menu items show their actions' pictures.
#include "app/MainActions.h"
#include "app/MainForm.h"
#include "platform/vcl/Screen.h"
#include "platform/vcl/ui/ActionBars.h"
#include "platform/vcl/ui/ToolBar.h"
#include "storage/IniFile.h"
#include "support/ScriptedPrompter.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using orrelin::TfrmOrrelin;

QImage Picture(const QIcon& icon)
{
    return icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
}

int OpaquePixels(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += qAlpha(image.pixel(x, y)) > 128 ? 1 : 0;
    return n;
}

class ToolBarImagesTest : public testing::Test {
protected:
    void WriteSettings(const char* ini)
    {
        QFile file(dir.filePath("Orrelin.ini"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(ini);
    }

    // The window reads its settings file when it is made, so settings are written before.
    void Create()
    {
        window = std::make_unique<TfrmOrrelin>(dir.filePath("Orrelin.ini").toStdString());
        window->FormCreate();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    // Every shown button of every tool bar: a picture with something in it, and on each bar no
    // two buttons with the same picture.
    void ExpectButtonsTellApart()
    {
        const QList<vcl::TToolBar*> bars = window->findChildren<vcl::TToolBar*>();
        ASSERT_FALSE(bars.isEmpty());
        for (vcl::TToolBar* bar : bars) {
            const std::string barName = bar->objectName().toStdString();
            std::vector<std::pair<std::string, QImage>> seen;
            for (int i = 0; i < bar->ButtonCount(); ++i) {
                vcl::TToolButton* button = bar->Buttons(i);
                if (button->IsSeparator() || !button->Visible())
                    continue;
                const std::string name = button->Action() ? button->Action()->Name() : button->Name;
                QToolButton* widget = button->Widget();
                ASSERT_NE(widget, nullptr) << barName << ' ' << name;
                EXPECT_NE(widget->toolButtonStyle(), Qt::ToolButtonTextOnly) << barName << ' ' << name;
                const QImage image = Picture(widget->icon());
                EXPECT_GT(OpaquePixels(image), 15) << barName << ' ' << name << " shows no picture";
                for (const auto& [other, otherImage] : seen)
                    EXPECT_TRUE(image != otherImage) << barName << ": " << name << " looks like " << other;
                seen.emplace_back(name, image);
            }
            EXPECT_FALSE(seen.empty()) << barName << " shows no button";
        }
    }

    vcl::TFixedScreen screen{1, {0, 0, 1024, 740}, {0, 0, 1024, 768}};
    vcl::TScreenScope screenScope{screen};
    testsupport::ScriptedPrompter prompter;
    QTemporaryDir dir;
    std::unique_ptr<TfrmOrrelin> window;
};

TEST_F(ToolBarImagesTest, DesignedBarsShowAPictureOnEveryButton)
{
    Create();
    const QList<vcl::TToolBar*> bars = window->findChildren<vcl::TToolBar*>();
    EXPECT_EQ(bars.size(), 4);
    for (vcl::TToolBar* bar : bars)
        EXPECT_FALSE(bar->isHidden()) << bar->objectName().toStdString();
    ExpectButtonsTellApart();
}

// A user's layout may put any command on a bar; a bar with commands from every family still
// shows a picture per button.
TEST_F(ToolBarImagesTest, UsersLayoutsShowPicturesToo)
{
    WriteSettings("[ControlBars]\r\n"
                  "tbrStandard=\"buttons=acFileReload,acFileSaveAll,acFileClose,acFileExport,acFileImport,,"
                  "acFindReplace,acFindPrev,acFindGrep,acFindPage,,acMarkSet,acMarkNext,acMarkPrev,,"
                  "acHelpContents,acHelpAbout,acFileExit\",enabled=1,floating=0,pos.x=0,pos.y=0,visible=1\r\n"
                  "tbrEdit=\"buttons=acEditDelete,acEditSelectAll,acEditAttach,acEditPasteText,acEditSplit,"
                  "acEditConcat,acEditNodeLink,acEditLetterConv,acEditClearFmt,,acMacExCalendar,acMacExNow,,"
                  "acKeyRec,acKeyStop,acKeyPlay\",enabled=1,floating=0,pos.x=0,pos.y=1,visible=1\r\n"
                  "tbrRich=\"buttons=acRichFont,acRichLarger,acRichSmaller,acRichIndentLeft,acRichUnindentLeft,"
                  "acRichIndentRight,acRichUnindentRight,acRichParagraph,acRichLink,acRichTabSet\","
                  "enabled=1,floating=0,pos.x=0,pos.y=2,visible=1\r\n"
                  "tbrNode=\"buttons=acNodeRename,acNodeSort,acNodeCheck,acNodePrev,acNodeNext,acNodeReadOnly,,"
                  "acViewFolder,acViewMemo,acViewTreeAlign,acViewWordWrap,acViewRichMark,acViewNodeDate,"
                  "acViewBrowser,acViewStayOnTop,acViewLock,acViewExpands,acViewCollapse,acListVisible,,"
                  "acMoveNode,acFavoAdd,acFavoEdit,acToolOption,acToolKeyBind,acToolTitleDialog,acToolCrypt,"
                  "acToolTabGroup,acToolCmdEdit,acToolMacButton\",enabled=1,floating=0,pos.x=0,pos.y=3,visible=1\r\n");
    Create();
    const auto* node = window->findChild<vcl::TToolBar*>("tbrNode");
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(node->ButtonCount(), 30);
    EXPECT_EQ(node->Buttons(29)->Action(), &window->Actions()["acToolMacButton"]);
    ExpectButtonsTellApart();
}

// The buttons whose images the window paints (the colour bands) or chooses (the node icon, the
// lock the status bar shares) sit at those images.
TEST_F(ToolBarImagesTest, PaintedButtonsSitAtTheImagesTheWindowPaints)
{
    WriteSettings("[Main]\r\nIconNum=3\r\n");
    Create();
    const std::pair<const char*, int> kFixed[] = {
        {"acRichColor", 44},
        {"acRichEditColor", 176},
        {"acNodeColor", 153},
        {"acToolCrypt", 43},
        {"acNodeIcon", orrelin::kNodeIconImageBase + orrelin::kNodeIconOrder[3]},
    };
    for (const auto& [name, index] : kFixed) {
        const vcl::TAction& action = window->Actions()[name];
        EXPECT_EQ(action.ImageIndex(), index) << name;
        EXPECT_TRUE(Picture(action.QtAction()->icon()) == Picture(window->MenuImages().Icon(index))) << name;
    }
}

// A menu shows the picture of each action that has one, once it opens.
TEST_F(ToolBarImagesTest, MenusShowTheirActionsPictures)
{
    Create();
    EXPECT_FALSE(QApplication::testAttribute(Qt::AA_DontShowIconsInMenus));
    vcl::TActionClient& root = window->MenuBar()->ActionClient();
    int withPicture = 0;
    const std::function<void(vcl::TActionClient&)> visit = [&](vcl::TActionClient& title) {
        if (!title.HasItems())
            return;
        QMenu* menu = title.Menu();
        emit menu->aboutToShow();
        for (int i = 0; i < title.Items().Count(); ++i) {
            vcl::TActionClient* item = title.Items()[i];
            visit(*item);
            vcl::TAction* action = item->Action();
            if (!action || action->ImageIndex() < 0 || !item->Visible())
                continue;
            QAction* shown = action->QtAction();
            ASSERT_TRUE(menu->actions().contains(shown)) << action->Name();
            EXPECT_TRUE(shown->isIconVisibleInMenu()) << action->Name();
            EXPECT_GT(OpaquePixels(Picture(shown->icon())), 15) << action->Name();
            ++withPicture;
        }
    };
    for (int i = 0; i < root.Items().Count(); ++i)
        visit(*root.Items()[i]);
    // Enough to see that the menus carry pictures at all, not a count of them.
    EXPECT_GT(withPicture, 0);
}

} // namespace
