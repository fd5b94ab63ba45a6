/*
 * Checks which flags the folder browser's options give and how start folder, typed name, root and
 * owner shape a run. Each dialog test first hands the prompter a handler and then calls Execute,
 * which lets the handler act on the open window in place of a user; the handler's return value is
 * the dialog's answer. Checks inside a handler therefore see the browser while it is open, and
 * those after Execute see what it left behind.
 */
#include "myVCL/ui/BrowseDlg.h"

#include "support/ScriptedPrompter.h"
#include "platform/win/Codepage932.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace orrelin;
using namespace win::literals;

namespace {

// A folder tree root/a/b and root/c.
class BrowseDialogTest : public testing::Test {
protected:
    // A failed assertion here keeps the test body from running on an incomplete tree. mkpath also
    // creates the parents, so "a/b" makes both folders.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("a/b")));
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("c")));
    }
    // Cleaned to a single spelling with forward slashes, because the tests compare paths as text.
    std::string Path(const char* relative) const
    {
        return QDir::cleanPath(dir.path() + QLatin1Char('/') + QLatin1String(relative)).toStdString();
    }
    static void Click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

    QTemporaryDir dir;
    testsupport::ScriptedPrompter prompter;
    // Declared last, so that the scope ends before the prompter it refers to is destroyed.
    vcl::TPrompterScope scope{prompter};
};

TEST(BrowseFlags, EachOptionAddsItsFlag)
{
    struct Case {
        TBrowseOptions options;
        TBrowseOptions2 options2;
        unsigned flags;
    };
    // The flags of a row add up: edit box 0x10, validate 0x20 and status text 0x4 give 0x34. The
    // two new-style options stand for the same bit, so their row counts 0x40 once: 0x2 + 0x8 +
    // 0x40 = 0x4A.
    const Case cases[] = {
        {{}, {}, 0},
        {{boReturnOnlyFsDirs}, {}, 0x1},
        {{boEditBox, boValidate, boStatusText}, {}, 0x34},
        {{boBrowseForComputer, boBrowseForPrinter, boBrowseIncludeFiles}, {}, 0x7000},
        {{boDontGoBelowDomain, boReturnFsAncestors, boNewDialogStyle}, {bo2NewDialogStyle}, 0x4A},
        {{}, {bo2BrowseIncludeUrls, bo2NoNewFolderButton, bo2NoTranslateTargets, bo2Shareable, bo2UaHint}, 0x8780},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BrowseFlags(c.options, c.options2), c.flags) << std::hex << c.flags;
}

TEST_F(BrowseDialogTest, OpensAtTheStartFolderAndOkChoosesTheSelectedOne)
{
    T_BrowseDialog browse;
    browse.Folder = Path("a");
    browse.Title = "保存先を選んでください"_sj;
    int initialised = 0;
    std::vector<std::string> selected;
    browse.OnInitialized = [&](T_BrowseDialog& b) {
        ++initialised;
        EXPECT_NE(b.DialogWindow, nullptr);
    };
    browse.OnSelChanged = [&](T_BrowseDialog&, const std::string& path) { selected.push_back(path); };
    prompter.AnswerDialog<T_BrowseWindow>([&](T_BrowseWindow& w) {
        // The initialising event has already run by the time the handler gets the window.
        EXPECT_EQ(initialised, 1);
        EXPECT_EQ(w.Caption(), "フォルダの参照"_sj);
        EXPECT_EQ(w.lblTitle->text(), win::SjisToQString("保存先を選んでください"_sj));
        EXPECT_EQ(w.SelectedPath(), Path("a"));
        // isVisibleTo asks whether the box would show along with the window, so the answer does
        // not depend on the window being on screen.
        EXPECT_FALSE(w.edtName->isVisibleTo(&w));  // no name box by default
        EXPECT_TRUE(w.SelectFolder(Path("a/b")));
        Click(w.btnOk);
        return w.result();
    });
    ASSERT_TRUE(browse.Execute());
    EXPECT_EQ(browse.Folder, Path("a/b"));
    EXPECT_EQ(browse.DisplayName, "b");
    EXPECT_EQ(browse.DialogWindow, nullptr);
    // Opening at the start folder reports a selection as well, so its path comes before the one
    // chosen in the handler.
    EXPECT_EQ(selected, (std::vector<std::string>{Path("a"), Path("a/b")}));
}

TEST_F(BrowseDialogTest, CancelKeepsTheStartFolder)
{
    T_BrowseDialog browse;
    browse.Folder = Path("c");
    prompter.AnswerDialog<T_BrowseWindow>([&](T_BrowseWindow& w) {
        w.SelectFolder(Path("a"));
        Click(w.btnCancel);
        return w.result();
    });
    EXPECT_FALSE(browse.Execute());
    // The handler moved the selection to "a", but a cancelled run does not copy it into Folder.
    EXPECT_EQ(browse.Folder, Path("c"));
}

TEST_F(BrowseDialogTest, TheStatusLineShowsItsTextOrTheSelectedPath)
{
    T_BrowseDialog browse;
    browse.Options.Include(boStatusText);
    browse.Folder = Path("a");
    prompter.AnswerDialog<T_BrowseWindow>([&](T_BrowseWindow& w) {
        EXPECT_TRUE(w.lblStatus->isVisibleTo(&w));
        EXPECT_EQ(w.lblStatus->text().toStdString(), Path("a"));
        w.SelectFolder(Path("c"));
        EXPECT_EQ(w.lblStatus->text().toStdString(), Path("c"));
        return vcl::mrCancel;
    });
    browse.Execute();

    // The same object runs a second time. With no status text the line followed the selection; now
    // the fixed text must stay although the selection moves to "c".
    browse.StatusText = "フォルダを選んでください"_sj;
    prompter.AnswerDialog<T_BrowseWindow>([&](T_BrowseWindow& w) {
        w.SelectFolder(Path("c"));
        EXPECT_EQ(w.lblStatus->text(), win::SjisToQString("フォルダを選んでください"_sj));
        return vcl::mrCancel;
    });
    browse.Execute();
}

// A typed name is read against the selected folder; one that is no folder is reported, and the
// answer decides whether the browser stays open.
TEST_F(BrowseDialogTest, ATypedNameThatIsNoFolderIsReported)
{
    for (const bool closeOnInvalid : {false, true}) {
        T_BrowseDialog browse;
        browse.Options = {boReturnOnlyFsDirs, boEditBox, boValidate};
        browse.CloseOnInvalid = closeOnInvalid;
        browse.Folder = Path("a");
        std::vector<std::string> reported;
        // The event receives the outcome proposed by CloseOnInvalid, 0 to close and 1 to stay
        // open. This handler only records it and leaves it unchanged, so the proposal takes
        // effect.
        browse.OnValidateFailed = [&](T_BrowseDialog&, const std::string& name, int& result) {
            reported.push_back(name + "=" + std::to_string(result));
        };
        prompter.AnswerDialog<T_BrowseWindow>([&](T_BrowseWindow& w) {
            EXPECT_EQ(w.edtName->text(), QStringLiteral("a"));
            w.edtName->clear();
            QTest::keyClicks(w.edtName, QStringLiteral("nope"));
            Click(w.btnOk);
            if (closeOnInvalid)
                return w.result();
            // Rejected is also the result of a QDialog that has not been finished yet, so the
            // click on OK has accepted nothing so far.
            EXPECT_EQ(w.result(), QDialog::Rejected) << "the browser stays open";
            w.edtName->clear();
            // Read against the selected folder "a", this name gives "a/b", which exists, so the
            // second click succeeds.
            QTest::keyClicks(w.edtName, QStringLiteral("b"));
            Click(w.btnOk);
            return w.result();
        });
        const bool chosen = browse.Execute();
        EXPECT_EQ(reported, (std::vector<std::string>{closeOnInvalid ? "nope=0" : "nope=1"}));
        EXPECT_EQ(chosen, !closeOnInvalid);
        EXPECT_EQ(browse.Folder, closeOnInvalid ? Path("a") : Path("a/b"));
    }
}

TEST_F(BrowseDialogTest, TheRootLimitsTheTree)
{
    T_BrowseDialog browse;
    browse.Root = Path("a");
    prompter.AnswerDialog<T_BrowseWindow>([&](T_BrowseWindow& w) {
        const QModelIndex root = w.tvFolders->rootIndex();
        EXPECT_EQ(root.data().toString(), QStringLiteral("a"));
        return vcl::mrCancel;
    });
    browse.Execute();

    browse.Root = Path("missing");  // no such folder: the whole file system
    prompter.AnswerDialog<T_BrowseWindow>([&](T_BrowseWindow& w) {
        // An invalid root index makes a Qt view show its model from the top.
        EXPECT_FALSE(w.tvFolders->rootIndex().isValid());
        return vcl::mrCancel;
    });
    browse.Execute();
}

TEST_F(BrowseDialogTest, ExecuteForOwnsTheBrowserForOneRun)
{
    QWidget owner;
    QWidget other;
    T_BrowseDialog browse(&owner);
    EXPECT_EQ(browse.ParentWindow, &owner);
    prompter.AnswerDialog<T_BrowseWindow>([&](T_BrowseWindow& w) {
        EXPECT_EQ(w.parentWidget(), &other);
        return vcl::mrCancel;
    });
    // The other widget is the parent for this run only; ParentWindow has its former value again
    // afterwards.
    browse.ExecuteFor(&other);
    EXPECT_EQ(browse.ParentWindow, &owner);
}

} // namespace
