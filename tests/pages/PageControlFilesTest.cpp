// Notebook files in the file tabs, offscreen: opening and re-opening, session lines written and
// read back, missing files in a session, tab groups and the program's temporary folder.

#include "FakeLinkActions.h"
#include "PageControlFixture.h"

#include "myVCL/TabGroup.h"
#include "pages/BrowserView.h"
#include "platform/win/PrivateFolders.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Format.h"
#include "platform/vcl/Prompter.h"
#include "platform/win/Exception.h"
#include "platform/win/FileDescriptors.h"
#include "storage/ui/Password.h"
#include "support/FileBytes.h"
#include "support/ScriptedPrompter.h"

#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QTabBar>

#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

using namespace orrelin;
using namespace win::literals;
using testsupport::PageControlFixture;

namespace {

namespace fs = std::filesystem;

TEST(TempFolderHashTest, FoldsThePathBytes)
{
    struct Case {
        std::string path;
        uint16_t hash;
    };
    for (const Case& c : {Case{"", 0x0000}, {"abc", 0x03A8}, {"a", 0x0061}, {"\xFF", 0x00FF}}) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(TempFolderHash(c.path), c.hash);
    }
    // Long paths stay within 16 bits.
    EXPECT_LE(TempFolderHash(std::string(300, '\x9F')), 0xFFFF);
}

TEST(SessionLineTest, SixItemsAsCommaText)
{
    R_SessionLine line;
    line.FileName = "/notes/a.qon";
    line.TreeVisible = true;
    line.Notes = "00,112";
    line.ActivePage = true;
    EXPECT_EQ(SessionLineText(line), "FileName=/notes/a.qon,ReadOnly=0,TreeVisible=1,\"Notes=00,112\",ActiveNote=0,ActivePage=1");

    line.FileName = "/my notes/b.qon";
    line.ReadOnly = true;
    line.TreeVisible = false;
    line.Notes = "13";
    line.ActiveNote = 2;
    line.ActivePage = false;
    EXPECT_EQ(SessionLineText(line), "\"FileName=/my notes/b.qon\",ReadOnly=1,TreeVisible=0,Notes=13,ActiveNote=2,ActivePage=0");
}

class PageControlFilesTest : public PageControlFixture {
protected:
    void CloseAll()
    {
        while (control->PageCount() > 0)
            control->DeletePage(0);
    }
    static std::vector<std::string> Lines(const vcl::TStringList& lines)
    {
        std::vector<std::string> v;
        for (int i = 0; i < lines.Count(); ++i)
            v.push_back(lines[i]);
        return v;
    }
    // The captions of the node tabs found where the user would click them: on a shown strip, not
    // under the editor.
    static std::vector<std::string> TabsOnStrip(TfraPage& page)
    {
        T_NoteControl& notes = *page.Notes();
        std::vector<std::string> seen;
        for (int tab = 0; tab < notes.TabCount(); ++tab) {
            const vcl::TRect r = notes.TabRect(tab);
            const QPoint centre((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
            const auto* strip = qobject_cast<QTabBar*>(notes.childAt(centre));
            if (!strip || !strip->isVisible())
                continue;
            if (const vcl::TTabSheet* sheet = notes.SheetOfTab(strip->tabAt(strip->mapFrom(&notes, centre))))
                seen.push_back(sheet->Caption());
        }
        return seen;
    }
};

TEST_F(PageControlFilesTest, OpensTwoNotebooksAndReactivatesAnOpenOne)
{
    const std::string a = WriteBook("a.qon", "a");
    const std::string b = WriteBook("b.qon", "b");
    EXPECT_EQ(control->OpenFile(a, false, false), 1);
    EXPECT_EQ(control->OpenFile(b, true, false), 1);
    EXPECT_EQ(TabNames(), (std::vector<std::string>{"a.qon", "b.qon"}));
    EXPECT_EQ(ActiveName(), "b.qon");
    EXPECT_NE(FindTitle(Page(0), "aB1"), nullptr);
    EXPECT_NE(FindTitle(Page(1), "bB1"), nullptr);
    EXPECT_FALSE(Page(0).GetState(TfraPage::kStateReadOnly));
    EXPECT_TRUE(Page(1).GetState(TfraPage::kStateReadOnly));

    // The same file by another spelling of its path only comes to the front.
    const std::string roundabout = Path("run/../a.qon");
    EXPECT_EQ(control->OpenFile(roundabout, false, false), 0);
    EXPECT_EQ(control->PageCount(), 2);
    EXPECT_EQ(ActiveName(), "a.qon");

    // File names differing in case are different files.
    const std::string upper = WriteBook("A.qon", "u");
    EXPECT_EQ(control->OpenFile(upper, false, false), 1);
    EXPECT_EQ(TabNames(), (std::vector<std::string>{"a.qon", "b.qon", "A.qon"}));
    EXPECT_NE(FindTitle(Page(2), "uA"), nullptr);
}

TEST_F(PageControlFilesTest, ReopeningAChangedFileReloadsOrAsks)
{
    const std::string a = WriteBook("a.qon", "a");
    ASSERT_EQ(control->OpenFile(a, false, false), 1);
    Settle();

    // Changed on disk, page unchanged: reloaded without a question.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    WriteBook("a.qon", "x");
    EXPECT_EQ(control->OpenFile(a, false, false), 1);
    EXPECT_NE(FindTitle(Page(0), "xA"), nullptr);
    EXPECT_EQ(control->PageCount(), 1);

    // Changed on disk and in the page: the user decides.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    WriteBook("a.qon", "y");
    Page(0).SetState(TfraPage::kStateModified, true);
    {
        testsupport::ScriptedPrompter prompter;
        prompter.Answer(vcl::mrNo, "変更を破棄して読み直しますか"_sj);
        EXPECT_EQ(control->OpenFile(a, false, false), 0);
        EXPECT_NE(FindTitle(Page(0), "xA"), nullptr);
        prompter.Answer(vcl::mrYes, "変更を破棄して読み直しますか"_sj);
        EXPECT_EQ(control->OpenFile(a, false, false), 1);
        EXPECT_NE(FindTitle(Page(0), "yA"), nullptr);
    }

    // Forced: read again even though nothing changed.
    EXPECT_EQ(control->OpenFile(a, false, true), 1);
    EXPECT_NE(FindTitle(Page(0), "yA"), nullptr);
    EXPECT_EQ(control->PageCount(), 1);
}

// A save process that stops for good at one step of its save: it tells the test through a pipe,
// then waits for the kill.
int g_stopPipe = -1;

[[noreturn]] void StopHere()
{
    const char stopped = 's';
    (void)!::write(g_stopPipe, &stopped, 1);
    for (;;)
        ::pause();
}

bool IsNotebookWorkFile(int fd)
{
    char target[PATH_MAX] = {};
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
    return n > 0 && std::string_view(target, static_cast<size_t>(n)).ends_with(".qon.$$$");
}

// Half of the new notebook is on the disk when the save stops.
ssize_t WriteHalfThenStop(int fd, const void* data, size_t size)
{
    if (!IsNotebookWorkFile(fd))
        return ::write(fd, data, size);
    if (::write(fd, data, size / 2) < 0)
        return -1;
    ::fsync(fd);
    StopHere();
}

// The whole new notebook is written and synced when the save stops.
int StopBeforeRename(const char* from, const char* to)
{
    if (!std::string_view(to).ends_with(".qon"))
        return ::rename(from, to);
    StopHere();
}

// A save killed (SIGKILL) before its new file took the notebook's name leaves the work file
// beside the notebook. At the next open a whole one is named with its time and, on Yes, opens
// under a name of its own that no save of the notebook takes; one cut short is said to be left.
TEST_F(PageControlFilesTest, AWorkFileLeftByAKilledSaveIsNamedAtTheNextOpen)
{
    struct Case {
        const char* what;
        win::TFileCalls calls;
        bool whole;
        int answer;
    };
    const win::TFileCalls real = win::FileCalls();
    const Case cases[] = {
        {"killed before the rename, opened", {real.write, real.fsync, StopBeforeRename}, true, vcl::mrYes},
        {"killed before the rename, left", {real.write, real.fsync, StopBeforeRename}, true, vcl::mrNo},
        {"killed while writing", {WriteHalfThenStop, real.fsync, real.rename}, false, vcl::mrOk},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = "k" + std::to_string(n++);
        const std::string book = WriteBook(name + ".qon");
        const std::string before = testsupport::Slurp(book);
        ASSERT_EQ(control->OpenFile(book, false, false), 1);
        Settle();
        TfraPage& page = Page(0);
        FindTitle(page, "A")->SetText("edited");
        page.SetState(TfraPage::kStateModified, true);

        int stopped[2];
        ASSERT_EQ(::pipe(stopped), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(stopped[0]);
            g_stopPipe = stopped[1];
            win::SetFileCalls(c.calls);
            try {
                page.SaveFile(book, 0, {});
            } catch (...) {
                ::_exit(2);
            }
            ::_exit(3);
        }
        ::close(stopped[1]);
        pollfd wait{stopped[0], POLLIN, 0};
        char signal = 0;
        const bool reached = ::poll(&wait, 1, 60000) == 1 && ::read(stopped[0], &signal, 1) == 1;
        ::close(stopped[0]);
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(reached) << "the save in the child did not reach its step";
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

        // The notebook is the one before the save; the new one lies in the work file.
        const std::string work = book + ".$$$";
        EXPECT_EQ(testsupport::Slurp(book), before);
        ASSERT_TRUE(fs::is_regular_file(work));
        const std::string workBytes = testsupport::Slurp(work);
        struct stat st {};
        ASSERT_EQ(::stat(work.c_str(), &st), 0);
        char when[32];
        std::strftime(when, sizeof when, "%Y/%m/%d %H:%M:%S", std::localtime(&st.st_mtim.tv_sec));
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&st.st_mtim.tv_sec));
        const std::string kept = name + ".recovered-" + stamp + ".qon";

        // The program starts again and opens the notebook.
        control->DeletePage(0);
        testsupport::ScriptedPrompter prompter;
        prompter.Answer(c.answer, c.whole ? kept : "最後まで読み込めません"_sj);
        ASSERT_EQ(control->OpenFile(book, false, false), 1);
        Settle();
        EXPECT_EQ(prompter.Pending(), 0);
        ASSERT_EQ(prompter.Asked().size(), 1u);
        const std::string& told = prompter.Asked().front().text;
        EXPECT_NE(told.find(work), std::string::npos);
        EXPECT_NE(told.find(when), std::string::npos);
        EXPECT_EQ(prompter.Asked().front().type, c.whole ? vcl::mtConfirmation : vcl::mtWarning);
        EXPECT_NE(FindTitle(Page(0), "A"), nullptr);

        if (c.answer == vcl::mrYes) {
            EXPECT_EQ(TabNames(), (std::vector<std::string>{name + ".qon", kept}));
            EXPECT_EQ(ActiveName(), kept);
            EXPECT_NE(FindTitle(Page(1), "edited"), nullptr);
            EXPECT_FALSE(Page(1).GetState(TfraPage::kStateModified));
            EXPECT_FALSE(fs::exists(work));
            // The notebook's next save leaves the kept file as it is.
            Page(0).SetState(TfraPage::kStateModified, true);
            Page(0).SaveFile(book, 0, {});
            EXPECT_EQ(testsupport::Slurp(Path(kept)), workBytes);
        } else {
            EXPECT_EQ(TabNames(), (std::vector<std::string>{name + ".qon"}));
            EXPECT_EQ(testsupport::Slurp(work), workBytes);
        }
        CloseAll();
    }
}

TEST_F(PageControlFilesTest, AFileThatIsNoNotebookClosesItsNewTab)
{
    control->OpenFile(WriteBook("a.qon"), false, false);
    {
        std::ofstream(Path("junk.qon")) << "not a notebook";
    }
    EXPECT_THROW(control->OpenFile(Path("junk.qon"), false, false), vcl::Exception);
    EXPECT_EQ(TabNames(), (std::vector<std::string>{"a.qon"}));
}

TEST_F(PageControlFilesTest, NewFileIsAnUntitledNotebookWithARoot)
{
    control->NewFile();
    control->NewFile();
    EXPECT_EQ(TabNames(), (std::vector<std::string>{"#1", "#2"}));
    EXPECT_EQ(ActiveName(), "#2");
    EXPECT_EQ(Page(1).Tree()->Items().Count(), 1);
    EXPECT_EQ(Page(1).Tree()->Items().GetFirstNode()->Text(), "ルート"_sj);
    EXPECT_FALSE(control->IsAnyModified());
    Settle();
    EXPECT_EQ(TabsOnStrip(Page(1)), std::vector<std::string>{"ルート"_sj});
}

// Node tabs locked and saved come back on a strip the user sees before any click. The page
// loads before it is first shown, so the strip must not keep the size it had before the kept
// tabs came.
TEST_F(PageControlFilesTest, KeptTabsShowOnTheStripBeforeAnyClick)
{
    const TSysOptions keep{TSysOption::eSYS_KEEPNODE, TSysOption::eSYS_KEEPFIXEDTAB, TSysOption::eSYS_SAVEKEEPNODE};
    control->SetSysOptions(keep);
    const std::string path = WriteBook("locked.qon");
    ASSERT_EQ(control->OpenFile(path, false, false), 1);
    Settle();
    for (const char* title : {"A", "B"}) {
        Page(0).ShowNode(FindTitle(Page(0), title), false);
        Page(0).Notes()->GetActiveSheet()->SetFlag(T_NoteSheet::kFlagLocked, true);
    }
    Page(0).SaveFile("", 0, "");
    CloseAll();
    Settle();

    ASSERT_EQ(control->OpenFile(path, false, false), 1);
    Settle();
    EXPECT_EQ(TabNodes(Page(0)), (std::vector<std::string>{"B#", "A#"}));
    EXPECT_EQ(TabsOnStrip(Page(0)), (std::vector<std::string>{"B", "A"}));
}

// An exec: link follows the trust of the notebook it lies in: one written by another program
// asks first, with the command line, and runs nothing on No; one made here runs as written.
TEST_F(PageControlFilesTest, AnExecLinkAsksInANotebookNotTrustedAndRunsInOneMadeHere)
{
    testsupport::FakeLinkActions actions;
    actions.files = {{Path("tool"), TRunnableKind::Program}};
    control->SetLinkActions(&actions);
    const std::string link = "exec:" + Path("tool") + "?-c \"touch marker\"";
    const std::string started = "start|" + Path("tool") + "|-c|touch marker in ";

    ASSERT_EQ(control->OpenFile(WriteBook("sent.qon"), false, false), 1);
    ASSERT_FALSE(Page(0).Trusted);
    control->FollowLink(link);
    EXPECT_EQ(actions.calls, (std::vector<std::string>{"ask " + Path("tool") + " -c \"touch marker\""}));
    actions.calls.clear();
    actions.answer = true;
    control->FollowLink(link);
    ASSERT_EQ(actions.calls.size(), 2u);
    EXPECT_EQ(actions.calls[1], started + temp.path().toStdString());

    control->NewFile();
    ASSERT_TRUE(Page(1).Trusted);
    actions.calls.clear();
    actions.answer = false;
    control->FollowLink(link);
    ASSERT_EQ(actions.calls.size(), 1u);
    EXPECT_EQ(actions.calls[0].rfind(started, 0), 0u) << actions.calls[0];
    control->SetLinkActions(nullptr);
}

TEST_F(PageControlFilesTest, AnyModifiedCountsOnlyPagesThatMaySave)
{
    control->NewFile();
    control->NewFile();
    Page(0).SetState(TfraPage::kStateModified, true);
    Page(0).SetState(TfraPage::kStateSaveProhibited, true);
    EXPECT_FALSE(control->IsAnyModified());
    Page(1).SetState(TfraPage::kStateModified, true);
    EXPECT_TRUE(control->IsAnyModified());
}

// Two notebooks with locked and unlocked node tabs, one read-only, one with its tree hidden, come
// back from their session lines as they were, and write the same lines again.
TEST_F(PageControlFilesTest, SessionLinesBringTheTabsBack)
{
    const std::string a = WriteBook("a.qon", "a");
    const std::string b = WriteBook("b.qon", "b");
    control->NewFile();  // untitled tabs are not remembered
    ASSERT_EQ(control->OpenFile(a, true, false), 1);
    ASSERT_EQ(control->OpenFile(b, false, false), 1);
    Settle();

    TfraPage& pa = Page(1);
    pa.ShowNode(FindTitle(pa, "aB1"), true);
    pa.ShowNode(FindTitle(pa, "aA"), true);
    pa.ShowNode(FindTitle(pa, "aC"), false);
    Settle();
    pa.Notes()->SelectSheet(1);
    Settle();
    const std::vector<std::string> tabsA = TabNodes(pa);
    ASSERT_EQ(tabsA, (std::vector<std::string>{"aC", "aA#", "aB1#"}));
    const int activeNoteA = pa.Notes()->GetActiveSheetIndex();
    Page(2).SetState(TfraPage::kStateTreeVisible, false);
    control->SetActivePageIndex(1);

    vcl::TStringList lines;
    control->SaveSession(lines);
    ASSERT_EQ(lines.Count(), 2);
    EXPECT_EQ(lines[0].rfind("FileName=" + a + ",ReadOnly=1,TreeVisible=1,", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find(",ActivePage=1"), std::string::npos);
    EXPECT_NE(lines[1].find("TreeVisible=0"), std::string::npos);
    EXPECT_NE(lines[1].find(",ActivePage=0"), std::string::npos);

    CloseAll();
    control->RestoreSession(lines);
    Settle();
    EXPECT_EQ(TabNames(), (std::vector<std::string>{"a.qon", "b.qon"}));
    EXPECT_EQ(ActiveName(), "a.qon");
    EXPECT_TRUE(Page(0).GetState(TfraPage::kStateReadOnly));
    EXPECT_FALSE(Page(1).GetState(TfraPage::kStateReadOnly));
    EXPECT_TRUE(Page(0).GetState(TfraPage::kStateTreeVisible));
    EXPECT_FALSE(Page(1).GetState(TfraPage::kStateTreeVisible));
    EXPECT_EQ(TabNodes(Page(0)), tabsA);
    EXPECT_EQ(Page(0).Notes()->GetActiveSheetIndex(), activeNoteA);

    vcl::TStringList again;
    control->SaveSession(again);
    EXPECT_EQ(Lines(again), Lines(lines));
}

TEST_F(PageControlFilesTest, SessionOfUntitledTabsKeepsThePreviousLines)
{
    control->NewFile();
    vcl::TStringList lines;
    lines.Add("FileName=/gone.qon,ReadOnly=0,TreeVisible=1,Notes=00,ActiveNote=0,ActivePage=1");
    control->SaveSession(lines);
    EXPECT_EQ(Lines(lines), (std::vector<std::string>{"FileName=/gone.qon,ReadOnly=0,TreeVisible=1,Notes=00,ActiveNote=0,ActivePage=1"}));
}

// Notes items that name no node are passed over.
TEST_F(PageControlFilesTest, SessionNotesItemsOutsideTheTreeAreIgnored)
{
    const std::string a = WriteBook("a.qon", "a");
    vcl::TStringList lines;
    R_SessionLine line;
    line.FileName = a;
    line.Notes = "1,1x,199,13,02";  // too short, no number, past the end, then B1 and B
    line.ActiveNote = 7;                // no such tab: the active tab stays
    line.ActivePage = true;
    lines.Add(SessionLineText(line));
    control->RestoreSession(lines);
    Settle();
    ASSERT_EQ(control->PageCount(), 1);
    EXPECT_EQ(TabNodes(Page(0)), (std::vector<std::string>{"aB1#", "aB"}));
}

// Lines whose files are gone are passed over with one message naming them, and the tab the
// session had active is active again.
TEST_F(PageControlFilesTest, MissingSessionFilesAreReportedOnceAndTheActiveTabStaysRight)
{
    const std::string a = WriteBook("a.qon", "a");
    const std::string b = WriteBook("b.qon", "b");
    const std::string c = WriteBook("c.qon", "c");
    const std::string gone1 = Path("gone1.qon");
    const std::string gone2 = Path("gone2.qon");
    struct Case {
        std::vector<std::string> files;
        int active;  // index into files
        std::vector<std::string> tabs;
        std::string expected;
        int missing;
    };
    const Case cases[] = {
        {{gone1, b, c}, 1, {"b.qon", "c.qon"}, "b.qon", 1},
        {{a, gone1, gone2, b, c}, 3, {"a.qon", "b.qon", "c.qon"}, "b.qon", 2},
        {{a, b, gone1}, 0, {"a.qon", "b.qon"}, "a.qon", 1},
        {{a, b, c}, 2, {"a.qon", "b.qon", "c.qon"}, "c.qon", 0},
        {{a, b}, 1, {"a.qon", "b.qon"}, "b.qon", 0},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.expected + " of " + std::to_string(cs.files.size()));
        CloseAll();
        vcl::TStringList lines;
        for (size_t i = 0; i < cs.files.size(); ++i) {
            R_SessionLine line;
            line.FileName = cs.files[i];
            line.ActivePage = static_cast<int>(i) == cs.active;
            lines.Add(SessionLineText(line));
        }
        testsupport::ScriptedPrompter prompter;
        if (cs.missing > 0)
            prompter.Answer(vcl::mrOk, "gone1.qon");
        control->RestoreSession(lines);
        EXPECT_EQ(TabNames(), cs.tabs);
        EXPECT_EQ(ActiveName(), cs.expected);
        ASSERT_EQ(prompter.Asked().size(), cs.missing > 0 ? 1u : 0u);
        if (cs.missing > 1) {
            EXPECT_NE(prompter.Asked()[0].text.find("gone2.qon"), std::string::npos);
        }
    }
}

TEST_F(PageControlFilesTest, TabGroupsRememberAndReopenNamedTabs)
{
    const std::string a = WriteBook("a.qon", "a");
    const std::string b = WriteBook("b.qon", "b");
    control->NewFile();
    ASSERT_EQ(control->OpenFile(a, true, false), 1);
    ASSERT_EQ(control->OpenFile(b, false, false), 1);
    Page(2).SetState(TfraPage::kStateSaveProhibited, true);
    Page(2).SetState(TfraPage::kStateTreeVisible, false);
    Page(1).Tree()->SelectNode(FindTitle(Page(1), "aB1"));
    Settle();

    T_TabGroup group;
    group.Title = "old";
    group.Add()->FileName = "/old.qon";
    control->SaveTabGroup(group);
    EXPECT_EQ(group.Title, "");
    ASSERT_EQ(group.Count(), 2);
    EXPECT_EQ(group.ActivePage, 1);  // b, counted without the untitled tab before it
    const T_TabItem& ia = *group.GetItem(0);
    const T_TabItem& ib = *group.GetItem(1);
    EXPECT_EQ(ia.FileName, a);
    EXPECT_TRUE(ia.ReadOnly);
    EXPECT_FALSE(ia.ReadFile);
    EXPECT_EQ(ia.SelectedIndex, 3);
    EXPECT_TRUE(ia.TreeVisible);
    EXPECT_EQ(ib.FileName, b);
    EXPECT_FALSE(ib.ReadOnly);
    EXPECT_TRUE(ib.ReadFile);
    EXPECT_FALSE(ib.TreeVisible);

    CloseAll();
    control->NewFile();
    T_TabGroup reopened;
    reopened.Add()->FileName = Path("gone.qon");
    reopened.GetItem(0)->ReadFile = true;
    reopened.Add()->Assign(ia);
    reopened.Add()->Assign(ib);
    reopened.ActivePage = 1;  // a
    control->OpenTabGroup(reopened);
    EXPECT_EQ(TabNames(), (std::vector<std::string>{"#1", "a.qon", "b.qon"}));
    // The missing item before it moves the active one a place towards the front.
    EXPECT_EQ(ActiveName(), "a.qon");
    EXPECT_TRUE(Page(1).GetState(TfraPage::kStateReadOnly));
    EXPECT_FALSE(Page(1).SaveProhibited);
    EXPECT_TRUE(Page(2).SaveProhibited);

    // An empty group opens nothing.
    control->OpenTabGroup(T_TabGroup());
    EXPECT_EQ(control->PageCount(), 3);
}

// The temporary folder is private to this process: mode 0700, a name nobody can guess, and when
// the control goes only its own folder goes, not another process's of the same program.
TEST_F(PageControlFilesTest, TemporaryFolderIsPrivateAndOwnedByTheProcess)
{
    const std::string folder = control->GetTempFolder(false);
    EXPECT_EQ(control->GetTempFolder(true), folder);
    const std::string name = folder.substr(folder.rfind('/') + 1);
    const std::string prefix = "Orrelin." + vcl::IntToHex(TempFolderHash("/opt/orrelin/Orrelin"), 4) + ".";
    EXPECT_EQ(name.rfind(prefix, 0), 0u) << name;
    EXPECT_GT(name.size(), prefix.size());
    struct stat st {};
    ASSERT_EQ(stat(folder.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // A page's work folder lies inside it.
    TfraPage& page = *control->AddPage("");
    EXPECT_EQ(page.GetWorkFolder().rfind(folder + "/", 0), 0u);

    // Another control of the same program (another process) gets a folder of its own.
    QWidget otherHost;
    auto other = std::make_unique<T_PageControl>(settings, &otherHost);
    other->TempFolderBase = control->TempFolderBase;
    other->ProgramPath = control->ProgramPath;
    const std::string otherFolder = other->GetTempFolder(true);
    EXPECT_NE(otherFolder, folder);

    // A folder of the same program's name that this process did not make stays.
    const std::string foreign = Path("run/" + prefix + "zzzzzz");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(foreign)));
    delete control;
    control = nullptr;
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_TRUE(fs::exists(otherFolder));
    EXPECT_TRUE(fs::exists(foreign));
    other.reset();
    EXPECT_FALSE(fs::exists(otherFolder));
    EXPECT_TRUE(fs::exists(foreign));
}

// A run that was killed leaves its temporary folder and its web-archive folder behind, each
// with its lock file that nobody holds any more; the next start removes them, and nothing of a
// run that lives or of another program.
TEST_F(PageControlFilesTest, AStartSweepsTheFoldersOfKilledRuns)
{
    const QByteArray runtime = QFile::encodeName(QString::fromStdString(Path("runtime")));
    ASSERT_TRUE(QDir().mkpath(QFile::decodeName(runtime)));
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR"), savedTemp = qgetenv("TMPDIR");
    qputenv("XDG_RUNTIME_DIR", runtime);
    qputenv("TMPDIR", runtime);
    const std::string program = "/opt/orrelin/Orrelin";
    const std::string prefix = T_PageControl::TempFolderPrefix(program);
    const auto leftBehind = [&](const std::string& name) {
        const std::string folder = runtime.toStdString() + "/" + name;
        EXPECT_TRUE(fs::create_directory(folder));
        std::ofstream(folder + "/.lock") << "";
        std::ofstream(folder + "/work") << "what the run wrote";
        return folder;
    };
    const std::string killedTemp = leftBehind(prefix + "Abc123");
    const std::string killedArchive = leftBehind(std::string(T_BrowserView::kArchivePrefix) + "Def456");
    const std::string otherProgram = leftBehind("Other.1A2B.Ghi789");
    {
        const win::PrivateFolder living(runtime, prefix);
        EXPECT_EQ(T_PageControl::SweepAbandonedFolders(program), 2);
        EXPECT_FALSE(fs::exists(killedTemp));
        EXPECT_FALSE(fs::exists(killedArchive));
        EXPECT_TRUE(fs::exists(otherProgram));
        EXPECT_TRUE(fs::exists(living.Path()));
    }
    qputenv("XDG_RUNTIME_DIR", savedRuntime);
    qputenv("TMPDIR", savedTemp);
}

// An enciphered notebook opens with the remembered open password without a question.
TEST_F(PageControlFilesTest, PasswordRequestOffersTheRememberedPasswordFirst)
{
    control->AddPage("");
    settings.Password3 = "secret";
    std::string password;
    control->RequestPassword(control->GetActivePage(), "hint", password);
    EXPECT_EQ(password, "secret");

    // A password that failed: the user is asked, and Cancel gives up.
    testsupport::ScriptedPrompter prompter;
    prompter.AnswerDialog<TfrmPassword>([](TfrmPassword& dialog) {
        EXPECT_EQ(dialog.GetValue(2), "hint");
        dialog.btnCancel->click();
        return dialog.result();
    });
    control->RequestPassword(control->GetActivePage(), "hint", password);
    EXPECT_EQ(password, "");
}

} // namespace
