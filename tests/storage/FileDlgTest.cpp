/*
 * Runs the open and save dialogs without a user. A test sets the dialog's fields, queues a handler
 * in the scripted prompter and calls Execute; the handler then gets the live dialog, shows it,
 * measures or operates its boxes and returns the modal result. Checks inside a handler are about
 * the widgets, those after Execute about the fields that come back. A handler has to be queued
 * before each Execute, and it hides the dialog again if it showed it.
 */
#include "storage/ui/FileDlg.h"

#include "myVCL/ui/SysUtils.h"
#include "platform/vcl/Screen.h"
#include "platform/win/Codepage932.h"
#include "support/ScriptedPrompter.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace orrelin {
namespace {

using namespace win::literals;

// The texts in list order; the tests join them with commas to compare a whole list at once.
QStringList Texts(const QComboBox& box)
{
    QStringList items;
    for (int i = 0; i < box.count(); ++i)
        items << box.itemText(i);
    return items;
}

// Where the strip's boxes stand against the file-type box, in the dialog's coordinates.
struct StripGeometry {
    QRect type;
    QRect code;
    QRect lineEnd;
};

// Every dialog is centred on a screen; the tests give it one.
class FileDialogs : public ::testing::Test {
protected:
    // Declared before the scope that refers to it: members are destroyed in reverse order, so the
    // scope ends while the screen still exists. The same holds for prompter and scope.
    vcl::TFixedScreen screen_{1, {0, 0, 1280, 1000}, {0, 0, 1280, 1024}};
    vcl::TScreenScope screenScope_{screen_};
    testsupport::ScriptedPrompter prompter;
    vcl::TPrompterScope scope{prompter};
};

// Gives the rectangles of the three boxes in the dialog's coordinates, since positions relative to
// different parents could not be compared. If the file-type box is missing, the check fails and
// its rectangle comes back empty.
StripGeometry Measure(T_OpenDialog& d)
{
    // A resize reaches the layout only when its events have run; without this the old positions
    // would be measured.
    QApplication::processEvents();
    // This is the object name in Qt's own file dialog, so the lookup depends on the native one
    // being switched off.
    auto* type = d.Dialog().findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    EXPECT_NE(type, nullptr);
    auto rect = [&](QWidget* w) { return QRect(w->mapTo(&d.Dialog(), QPoint(0, 0)), w->size()); };
    return {type ? rect(type) : QRect(), rect(&d.CodeBox()), rect(&d.ReturnBox())};
}

// The code and line-end lists sit under the file-type box: together as wide as it, 8 pixels
// apart, the line-end list as wide as asked; also after the dialog is resized.
TEST_F(FileDialogs, StripSitsUnderTheFileTypeBox)
{
    T_SaveDialog dialog(nullptr);
    dialog.CodeIndex = 2;
    dialog.ReturnIndex = 3;
    prompter.AnswerDialog<T_SaveDialog>([](T_SaveDialog& d) {
        d.Dialog().show();
        // Two sizes, so that a strip placed once and not moved with the dialog fails at the
        // second.
        for (const QSize size : {QSize(700, 450), QSize(1000, 600)}) {
            d.Dialog().resize(size);
            const StripGeometry g = Measure(d);
            EXPECT_TRUE(d.ReturnBox().isVisible());
            EXPECT_EQ(g.code.left(), g.type.left());
            // QRect::right() is the last column inside the box, hence the + 1 before the gap. A
            // code box at 100 with width 292 has right() 391, and the line-end list starts at 400.
            EXPECT_EQ(g.lineEnd.left(), g.code.right() + 1 + 8);
            EXPECT_EQ(g.lineEnd.right(), g.type.right());
            // The test sets no ReturnWidth, so this is the width a dialog has by default.
            EXPECT_EQ(g.lineEnd.width(), 100);
            EXPECT_GT(g.code.top(), g.type.bottom());
        }
        EXPECT_EQ(d.Dialog().acceptMode(), QFileDialog::AcceptSave);
        EXPECT_TRUE(d.Dialog().testOption(QFileDialog::DontUseNativeDialog));
        EXPECT_EQ(Texts(d.CodeBox()).join(QLatin1Char(',')),
                  win::SjisToQString("自動選択,SHIFT-JIS,JIS,EUC,Unicode,Big-Unicode,UTF-8"_sj));
        EXPECT_EQ(Texts(d.ReturnBox()).join(QLatin1Char(',')),
                  win::SjisToQString("改行=自動,改行=CR+LF,改行=LF,改行=CR"_sj));
        EXPECT_EQ(d.CodeBox().currentIndex(), 2);
        EXPECT_EQ(d.ReturnBox().currentIndex(), 3);
        d.Dialog().hide();
        return vcl::mrCancel;
    });
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(dialog.CodeIndex, 2);
    EXPECT_EQ(dialog.ReturnIndex, 3);
}

// The side pane of the open and save dialogs (text import and export among them) offers the
// usual places: the file system, and the home, desktop and documents folders that exist.
TEST_F(FileDialogs, TheSidePaneOffersTheUsualPlaces)
{
    QTemporaryDir home;
    ASSERT_TRUE(QDir(home.path()).mkpath("Desktop"));
    ASSERT_TRUE(QDir(home.path()).mkpath("Documents"));
    const QByteArray savedHome = qgetenv("HOME");
    const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
    // From here until the variables are put back only EXPECT is used, as a failing ASSERT would
    // return with the changed environment. XDG_CONFIG_HOME moves too, because Qt looks there for
    // the user's own settings of the desktop and documents folders.
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + "/.config"));
    const QList<QUrl> places = UsualPlaces();
    // The empty suffix stands for the home folder itself.
    for (const char* folder : {"", "/Desktop", "/Documents"})
        EXPECT_TRUE(places.contains(QUrl::fromLocalFile(home.path() + folder))) << folder;
    EXPECT_EQ(places.front(), QUrl(QStringLiteral("file:")));

    QList<QUrl> shown[2];
    T_OpenDialog open(nullptr);
    prompter.AnswerDialog<T_OpenDialog>([&](T_OpenDialog& d) {
        shown[0] = d.Dialog().sidebarUrls();
        return vcl::mrCancel;
    });
    open.Execute();
    T_SaveDialog save(nullptr);
    prompter.AnswerDialog<T_SaveDialog>([&](T_SaveDialog& d) {
        shown[1] = d.Dialog().sidebarUrls();
        return vcl::mrCancel;
    });
    save.Execute();
    qputenv("HOME", savedHome);
    // A null array means that the variable was not set, which differs from set but empty, so it is
    // removed again.
    if (savedConfig.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", savedConfig);
    // No answer left over means that both dialogs came up and both handlers filled their list.
    EXPECT_EQ(prompter.Pending(), 0);
    EXPECT_EQ(shown[0], places);
    EXPECT_EQ(shown[1], places);
}

TEST_F(FileDialogs, WithoutLineEndsTheCodeBoxTakesTheWholeWidth)
{
    // Two ways to have no line-end list: a width without items, and items with width 0.
    for (const auto& [items, width] : {std::pair<std::string, int>{"", 100}, {"a,b", 0}}) {
        T_OpenDialog dialog(nullptr);
        dialog.ReturnItems = items;
        dialog.ReturnWidth = width;
        prompter.AnswerDialog<T_OpenDialog>([](T_OpenDialog& d) {
            d.Dialog().show();
            const StripGeometry g = Measure(d);
            EXPECT_FALSE(d.ReturnBox().isVisible());
            EXPECT_EQ(g.code.left(), g.type.left());
            EXPECT_EQ(g.code.right(), g.type.right());
            d.Dialog().hide();
            return vcl::mrCancel;
        });
        EXPECT_FALSE(dialog.Execute());
    }
}

// The user picks a code with the label's accelerator and the arrow keys, a line end with the
// mouse and the keys, and a file; the choices come back. Cancelled, the indexes keep what the
// user last chose.
TEST_F(FileDialogs, ChoicesComeBackAfterOkAndCancel)
{
    QTemporaryDir dir;
    T_SaveDialog dialog(nullptr);
    dialog.CodeItems = "Shift-JIS,JIS,EUC,Unicode,Big-Unicode,UTF-8";
    dialog.CodeIndex = 0;
    dialog.ReturnItems = "改行=CR+LF,改行=LF"_sj;
    dialog.ReturnIndex = 0;
    // The dialog's text fields hold code page 932 bytes, so the Qt path is converted on the way
    // in, and the expected name below likewise.
    dialog.InitialDir = win::QStringToSjis(dir.path());
    dialog.FileName = "名前"_sj;
    dialog.DefaultExt = "txt";
    dialog.Filter = "テキストファイル(*.txt)|*.txt|すべてのファイル(*.*)|*.*"_sj;
    prompter.AnswerDialog<T_SaveDialog>([](T_SaveDialog& d) {
        d.Dialog().show();
        // hasFocus() is true only in the active window, and nobody clicks on this one.
        QApplication::setActiveWindow(&d.Dialog());
        QTest::keyClick(&d.Dialog(), Qt::Key_C, Qt::AltModifier);
        EXPECT_TRUE(d.CodeBox().hasFocus());
        // Down twice goes from index 0 over 1 to 2, which is EUC.
        QTest::keyClick(&d.CodeBox(), Qt::Key_Down);
        QTest::keyClick(&d.CodeBox(), Qt::Key_Down);
        d.ReturnBox().setFocus();
        QTest::keyClick(&d.ReturnBox(), Qt::Key_Down);
        EXPECT_EQ(d.Dialog().nameFilters().size(), 2);
        EXPECT_EQ(d.Dialog().selectedNameFilter(), d.Dialog().nameFilters().front());
        d.Dialog().hide();
        return vcl::mrOk;
    });
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.CodeIndex, 2);
    EXPECT_EQ(dialog.ReturnIndex, 1);
    // The name comes back with its folder, and with the extension from DefaultExt that the test
    // left out.
    EXPECT_EQ(dialog.FileName, win::QStringToSjis(QDir(dir.path()).filePath(win::SjisToQString("名前.txt"_sj))));
    // Filter indexes count from 1, so this is the first filter.
    EXPECT_EQ(dialog.FilterIndex, 1);

    // The same object runs again and starts from the code index 2 the first run left; one step up
    // gives 1, which stays although the dialog is cancelled.
    prompter.AnswerDialog<T_SaveDialog>([](T_SaveDialog& d) {
        d.Dialog().show();
        d.CodeBox().setFocus();
        QTest::keyClick(&d.CodeBox(), Qt::Key_Up);
        d.Dialog().hide();
        return vcl::mrCancel;
    });
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(dialog.CodeIndex, 1);
}

TEST_F(FileDialogs, OldStyleShowsNoStripAndKeepsTheIndexes)
{
    T_OpenDialog dialog(nullptr);
    dialog.OldStyle = true;
    // Values other than 0, so that a dialog which wrote back the state of its hidden boxes would
    // show.
    dialog.CodeIndex = 4;
    dialog.ReturnIndex = 2;
    prompter.AnswerDialog<T_OpenDialog>([](T_OpenDialog& d) {
        d.Dialog().show();
        QApplication::processEvents();
        EXPECT_FALSE(d.Strip().isVisible());
        EXPECT_FALSE(d.CodeBox().isVisible());
        EXPECT_EQ(d.Dialog().acceptMode(), QFileDialog::AcceptOpen);
        EXPECT_EQ(d.Dialog().fileMode(), QFileDialog::ExistingFile);
        d.Dialog().hide();
        return vcl::mrCancel;
    });
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(dialog.CodeIndex, 4);
    EXPECT_EQ(dialog.ReturnIndex, 2);
}

} // namespace
} // namespace orrelin
