// A page's attachments, driven as a user drives them: files attached to the node of a tab, copies
// opened for reading and editing in another program (a test's stand-in here), edit copies that
// the other program saves and the page takes back, renames, deletes, writes, and the drag of
// attachments out of the list.

#include "pages/AttachListView.h"
#include "pages/LinkFollow.h"
#include "pages/NoteControl.h"
#include "pages/NoteSheet.h"
#include "pages/Page.h"
#include "myVCL/FolderNotification.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Prompter.h"
#include "platform/vcl/Screen.h"
#include "platform/vcl/Timer.h"
#include "platform/vcl/ui/PageControl.h"
#include "platform/win/Clock.h"
#include "platform/win/Codepage932.h"
#include "platform/win/Exception.h"
#include "platform/win/FileDescriptors.h"
#include "platform/win/Files.h"
#include "storage/Files.h"
#include "storage/IniFile.h"
#include "storage/ui/TreeViewEx.h"
#include "support/FileBytes.h"
#include "support/PathScope.h"
#include "support/ScriptedPrompter.h"
#include "support/SettleWidgets.h"
#include "support/TreeTitles.h"

#include <QContextMenuEvent>
#include <QFile>
#include <QMenu>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

using namespace orrelin;
using namespace win::literals;

namespace {

namespace fs = std::filesystem;

using testsupport::Slurp;
using testsupport::Spit;

// A notebook with attachments, written by the notebook writer: the bytes of each attachment come
// from a work file of the book's own.
struct AttachBook {
    T_NewNodeDefaults defaults;
    vcl::TTreeNodes nodes;
    T_TreeNode* root;
    std::string work;
    int next = 1;

    explicit AttachBook(std::string workFolder) : work(std::move(workFolder))
    {
        fs::create_directories(work);
        nodes.SetNodeFactory(T_TreeNode::Factory(defaults));
        root = static_cast<T_TreeNode*>(nodes.AddChild(nullptr, "ルート"_sj));
        root->KeepIndex = -1;
    }
    T_TreeNode* Node(const std::string& title)
    {
        auto* node = static_cast<T_TreeNode*>(nodes.AddChild(root, title));
        node->DocType = T_TreeNode::kDocTxt;
        node->Body = title + "\r\n";
        node->KeepIndex = -1;
        return node;
    }
    void Attach(T_TreeNode* node, const std::string& name, const std::string& bytes)
    {
        Spit(T_NoteFile::AttachmentWorkFileName(work, next), bytes);
        node->AddAttachment(name, next++ | R_Attach::kInWorkFile);
    }
    void Save(const std::string& path)
    {
        T_NoteFile file;
        file.SaveToFile(path, {}, work, "", root);
    }
};

using testsupport::FindTitle;

std::vector<std::string> Names(const T_TreeNode& node)
{
    std::vector<std::string> names;
    for (const R_Attach& a : node.Attachments)
        names.push_back(a.FileName);
    return names;
}

std::vector<std::string> AttachRows(const T_AttachListView& list)
{
    std::vector<std::string> rows;
    for (int i = 0; i < list.count(); ++i)
        rows.push_back(win::QStringToSjis(list.item(i)->text()));
    return rows;
}

bool ReadOnly(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && !(st.st_mode & S_IWUSR);
}

class PageAttachTest : public testing::Test {
protected:
    void SetUp() override
    {
        settings.Load();
        fs::create_directories(Path("tmp"));  // the program's temporary folder
        fs::create_directories(Path("src"));
        fs::create_directories(Path("out"));
        tabs.resize(800, 600);
        tabs.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&tabs));
    }

    TfraPage& Open(const std::string& path, const TSysOptions& options = {})
    {
        auto* sheet = new vcl::TTabSheet;
        sheet->SetPageControl(&tabs);
        auto* page = new TfraPage(settings, sheet);
        (new QVBoxLayout(sheet))->addWidget(page);
        page->SetTempFolder(Path("tmp"));
        page->SetSysOptions(options);
        page->OnShellOpen = [this](const std::string& file, const std::string& verb) {
            opened.emplace_back(file, verb);
            return shellWorks || verb == "open";
        };
        tabs.SetActivePageIndex(sheet->PageIndex());
        page->FileName = path;
        EXPECT_TRUE(page->LoadFile(path));
        Settle();
        return *page;
    }
    void Settle() { testsupport::SettleWidgets(clock); }
    std::string Path(const std::string& name) const { return temp.filePath(QString::fromStdString(name)).toStdString(); }
    static T_NoteSheet& Active(TfraPage& page) { return *page.Notes()->GetActiveSheet(); }
    void Show(TfraPage& page, const std::string& title)
    {
        page.ShowNode(FindTitle(*page.Tree(), title), false);
        Settle();
        ASSERT_EQ(Active(page).Node()->Text(), title);
    }
    // Selects `rows` of the active tab's attachment list, the first one focused.
    static void Select(TfraPage& page, const std::vector<int>& rows)
    {
        T_AttachListView* list = Active(page).AttachList();
        ASSERT_NE(list, nullptr);
        list->clearSelection();
        list->setCurrentRow(rows.front(), QItemSelectionModel::NoUpdate);
        for (int row : rows)
            list->item(row)->setSelected(true);
    }
    // A notebook "book.qon" with node "n" and the given attachments, opened on that node.
    TfraPage& OpenWith(const std::vector<std::pair<std::string, std::string>>& attachments,
                       const TSysOptions& options = {})
    {
        AttachBook book(Path("bookwork"));
        T_TreeNode* node = book.Node("n");
        book.Node("other");
        for (const auto& [name, bytes] : attachments)
            book.Attach(node, name, bytes);
        book.Save(Path("book.qon"));
        TfraPage& page = Open(Path("book.qon"), options);
        Show(page, "n");
        return page;
    }
    // Waits for the folder watcher's thread to see what the other program wrote, and lets its
    // notice through.
    static void WaitForNotice(TfraPage& page, int changesBefore)
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return page.AttachWatcher()->ChangeCount() > changesBefore; }, 5000));
        QCoreApplication::processEvents();
    }

    win::TFakeClock clock;
    vcl::TFixedScreen screen{1, {0, 0, 1920, 1040}, {0, 0, 1920, 1080}};
    vcl::TScreenScope screenScope{screen};
    QTemporaryDir temp;
    T_IniFile settings{nullptr, ""};
    vcl::TPageControl tabs;
    std::vector<std::pair<std::string, std::string>> opened;  // (file, verb) handed to the program
    bool shellWorks = true;
};

// Attaching the same file twice gives two attachments with work files of their own, shown in the
// list, and both are stored by a save.
TEST_F(PageAttachTest, SameFileAttachedTwiceGivesTwoAttachments)
{
    TfraPage& page = OpenWith({});
    EXPECT_EQ(Active(page).AttachList(), nullptr);
    Spit(Path("src") + "/資料.txt", "payload");  // the native name is UTF-8
    const std::string file = Path("src") + "/" + "資料.txt"_sj;
    page.AttachFile(file);
    page.AttachFile(file);
    page.AttachFile(Path("src/missing.txt"));
    EXPECT_EQ(Slurp(Path("src") + "/資料.txt"), "payload") << "the attached file stays";

    T_TreeNode& node = *Active(page).Node();
    ASSERT_EQ(node.Attachments.size(), 2u);
    EXPECT_NE(node.Attachments[0].Number, node.Attachments[1].Number);
    for (const R_Attach& a : node.Attachments) {
        EXPECT_EQ(a.Number & R_Attach::kStateMask, R_Attach::kInWorkFile);
        EXPECT_EQ(Slurp(T_NoteFile::AttachmentWorkFileName(page.GetWorkFolder(), a.Number)), "payload");
    }
    ASSERT_NE(Active(page).AttachList(), nullptr);
    EXPECT_EQ(AttachRows(*Active(page).AttachList()), (std::vector<std::string>{"資料.txt"_sj, "資料.txt"_sj}));
    EXPECT_TRUE(Active(page).AttachContainer().isVisible());
    EXPECT_TRUE(page.Modified());

    page.SaveFile("", 0, "");
    for (const R_Attach& a : node.Attachments) {
        std::string stored;
        T_NoteFile::AttachmentToStream(Path("book.qon"), stored, a.Number);
        EXPECT_EQ(stored, "payload");
    }
}

// Names from a crafted notebook never lead a copy out of its folder: the reader keeps only the
// bare name, and a name that reaches the page otherwise is refused with a message.
TEST_F(PageAttachTest, HostileNamesNeverLeaveTheirFolder)
{
    TfraPage& page = OpenWith({{"../../escape.txt", "e"}, {std::string("sub/dir\\x\x01.txt", 14), "s"}, {"..", "d"}});
    T_TreeNode& node = *Active(page).Node();
    for (const R_Attach& a : node.Attachments)
        EXPECT_EQ(a.FileName.find_first_of("/\\\x01"), std::string::npos) << a.FileName;

    Select(page, {0, 1, 2});
    page.OpenAttachments(false, false);
    ASSERT_EQ(opened.size(), 3u);
    const std::string openFolder = page.GetWorkDir() + "Attach/Open/";
    for (const auto& [file, verb] : opened) {
        EXPECT_EQ(file.rfind(openFolder, 0), 0u) << file;
        EXPECT_EQ(file.find('/', openFolder.size()), std::string::npos) << file;
    }
    EXPECT_FALSE(fs::exists(Path("escape.txt")));

    // A name that did not come through the reader (a node copied in, a list filled by a macro).
    node.Attachments[0].FileName = "../escape.txt";
    opened.clear();
    Select(page, {0});
    try {
        page.OpenAttachments(false, false);
        ADD_FAILURE() << "not refused";
    } catch (const vcl::Exception& e) {
        EXPECT_NE(e.Message().find("\"../escape.txt\""), std::string::npos) << e.Message();
    }
    EXPECT_TRUE(opened.empty());
    EXPECT_FALSE(fs::exists(page.GetWorkDir() + "Attach/escape.txt"));

    testsupport::ScriptedPrompter prompter;
    vcl::TPrompterScope scope(prompter);
    prompter.Answer(vcl::mrOk, "\"../escape.txt\"");
    EXPECT_FALSE(page.WriteDragFiles());
    EXPECT_FALSE(fs::exists(Path("escape.txt")));
    vcl::TStringList files;
    page.GetDragFiles(files);
    EXPECT_EQ(files.Count(), 0);
}

TEST_F(PageAttachTest, RenameTakesOnlyBareNames)
{
    TfraPage& page = OpenWith({{"b.txt", "b"}, {"c.txt", "c"}});
    T_TreeNode& node = *Active(page).Node();
    for (const std::string bad : {"", ".", "..", "../x.txt", "dir/x.txt", "x\\y.txt", "tab\tname"}) {
        EXPECT_THROW(page.RenameAttachment(0, bad), vcl::Exception) << bad;
        EXPECT_EQ(Names(node), (std::vector<std::string>{"b.txt", "c.txt"})) << bad;
    }
    EXPECT_FALSE(page.Modified());

    page.RenameAttachment(0, "z.txt");
    EXPECT_EQ(Names(node), (std::vector<std::string>{"c.txt", "z.txt"}));
    EXPECT_EQ(AttachRows(*Active(page).AttachList()), Names(node));
    EXPECT_TRUE(page.Modified());
}

// A view goes to the open folder with the view suffix, read-only as the option says, opened with
// the settings' verb and else with "open".
TEST_F(PageAttachTest, ViewsAreCopiesOpenedWithTheViewVerb)
{
    struct Case {
        bool readOnlyOption;
        std::string verb;
        bool shellWorks;
        std::vector<std::string> verbsTried;
    };
    const Case cases[] = {
        {true, "", true, {"open"}},
        {false, "view", true, {"view"}},
        {false, "view", false, {"view", "open"}},
    };
    for (const Case& c : cases) {
        TSysOptions options;
        if (c.readOnlyOption)
            options.Include(TSysOption::eSYS_ATTACHOPENREADONLY);
        TfraPage& page = OpenWith({{"a.txt", "stored bytes"}}, options);
        page.AttachOpenAction = c.verb;
        page.AttachOpenFileSuffix = "_v";
        shellWorks = c.shellWorks;
        opened.clear();
        Select(page, {0});
        page.OpenAttachments(false, false);

        const std::string view = page.GetWorkDir() + "Attach/Open/a_v.txt";
        EXPECT_EQ(Slurp(view), "stored bytes");
        EXPECT_EQ(ReadOnly(view), c.readOnlyOption) << c.verb;
        std::vector<std::string> verbs;
        for (const auto& [file, verb] : opened) {
            EXPECT_EQ(file, view);
            verbs.push_back(verb);
        }
        EXPECT_EQ(verbs, c.verbsTried) << c.verb;
        delete page.parentWidget();
    }
}

// The edit copy is watched: saves of the other program within 100 ms come to one check, which
// marks the attachment changed; a save of the notebook takes the copy's bytes.
TEST_F(PageAttachTest, EditedCopyIsCheckedOnceAndTakenBack)
{
    TfraPage& page = OpenWith({{"report.doc", "v1"}, {"z.txt", "z"}});
    page.AttachEditFileSuffix = "_e";
    EXPECT_EQ(page.AttachWatcher(), nullptr);
    Select(page, {0});
    page.OpenAttachments(true, false);

    const std::string copy = page.GetWorkDir() + "Attach/Edit/report_e.doc";
    ASSERT_EQ(opened, (std::vector<std::pair<std::string, std::string>>{{copy, "edit"}}));
    EXPECT_EQ(Slurp(copy), "v1");
    const R_Attach& attach = Active(page).Node()->Attachments[0];
    EXPECT_EQ(attach.EditFile, copy);
    EXPECT_TRUE(Active(page).Locked());
    EXPECT_TRUE(Active(page).LockedForAttachment);
    ASSERT_NE(page.AttachWatcher(), nullptr);
    EXPECT_TRUE(page.AttachWatcher()->Watching());
    EXPECT_FALSE(page.AttachWatchTimer()->Running()) << "the page's own write is no change";
    EXPECT_FALSE(page.Modified());

    int changes = page.AttachWatcher()->ChangeCount();
    Spit(copy, "v2");
    WaitForNotice(page, changes);
    ASSERT_TRUE(page.AttachWatchTimer()->Running());
    clock.Advance(60);
    changes = page.AttachWatcher()->ChangeCount();
    Spit(copy, "v3, saved again");
    WaitForNotice(page, changes);
    clock.Advance(60);
    EXPECT_EQ(attach.Flag, 0) << "the second save restarted the wait";
    EXPECT_FALSE(page.Modified());
    clock.Advance(40);
    EXPECT_EQ(attach.Flag, 1);
    EXPECT_TRUE(page.Modified());
    EXPECT_FALSE(page.AttachWatchTimer()->Running());
    EXPECT_EQ(Active(page).AttachList()->item(0)->foreground().color(), QColor(Qt::red));
    EXPECT_EQ(Active(page).AttachList()->item(1)->foreground().style(), Qt::NoBrush);

    page.SaveFile("", 0, "");
    const R_Attach& saved = Active(page).Node()->Attachments[0];
    EXPECT_NE(saved.Number & R_Attach::kStateMask, R_Attach::kInWorkFile);
    std::string stored;
    T_NoteFile::AttachmentToStream(Path("book.qon"), stored, saved.Number);
    EXPECT_EQ(stored, "v3, saved again");
}

// A program that writes its copy in the first moment after it starts, while the page still
// drops the folder's notices, even within the clock's grain and at the same size: the change
// is found when the page lets go, and the save takes it back.
TEST_F(PageAttachTest, AnEditorThatWritesAtOnceLosesNoChange)
{
    struct Case {
        const char* what;
        std::string written;
        bool keepTime;
    };
    const Case cases[] = {
        {"a longer text", "v2, written at once", false},
        {"the same size in the same moment", "v9", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TfraPage& page = OpenWith({{"report.doc", "v1"}});
        page.OnShellOpen = [&](const std::string& file, const std::string&) {
            const auto before = fs::last_write_time(file);
            Spit(file, c.written);
            if (c.keepTime)
                fs::last_write_time(file, before);
            return true;
        };
        Select(page, {0});
        page.OpenAttachments(true, false);
        const R_Attach& attach = Active(page).Node()->Attachments[0];
        ASSERT_FALSE(attach.EditFile.empty());
        EXPECT_EQ(attach.Flag, 1);
        EXPECT_TRUE(page.Modified());

        page.SaveFile("", 0, "");
        std::string stored;
        T_NoteFile::AttachmentToStream(Path("book.qon"), stored, Active(page).Node()->Attachments[0].Number);
        EXPECT_EQ(stored, c.written);
        delete page.parentWidget();
    }
}

// Where the desktop has no program to open a file or an address with (no opener here offscreen),
// opening says so instead of doing nothing: an attachment's view and edit copy, a link's file
// and its web address.
TEST_F(PageAttachTest, OpeningWithoutAnOpenerSaysSo)
{
    TfraPage& page = OpenWith({{"report.doc", "v1"}});
    page.OnShellOpen = [](const std::string&, const std::string&) { return false; };
    testsupport::ScriptedPrompter prompter;
    prompter.Answer(vcl::mrOk, "\"report.doc\" を開けません"_sj);
    prompter.Answer(vcl::mrOk, "\"report.doc\" を開けません"_sj);
    Select(page, {0});
    page.OpenAttachments(false, false);
    page.OpenAttachments(true, false);

    // No desktop opener on the PATH.
    const testsupport::PathScope path(QString::fromStdString(Path("out")));
    T_DesktopLinkActions desktop;
    prompter.Answer(vcl::mrOk, "\"https://example.invalid/\" を開けません"_sj);
    desktop.OpenUrl("https://example.invalid/");
    prompter.Answer(vcl::mrOk, "を開けません"_sj);
    desktop.OpenPath(Path("book.qon"));
    EXPECT_EQ(prompter.Pending(), 0);
}

// Attachments still in the notebook file are taken from it by their places at the load: once
// another program wrote the file, a save would store other bytes under their names. The user's
// "overwrite" to the window's question does not change that: the save stops before it writes,
// with the damage message, and the file stays as the other program left it.
TEST_F(PageAttachTest, AttachmentsInAFileAnotherProgramWroteStopTheSave)
{
    TfraPage& page = OpenWith({{"report.doc", "the attachment's bytes"}});
    page.MarkModified();
    const std::string theirs = Slurp(Path("book.qon")) + "written on by another program";
    Spit(Path("book.qon"), theirs);
    page.RecordFileStamp();  // as the window does when the user chose to overwrite
    testsupport::ScriptedPrompter prompter;
    prompter.Answer(vcl::mrOk, "他のプログラムによって書き換えられたため"_sj);
    EXPECT_THROW(page.SaveFile("", 0, ""), ESaveDeclined);
    EXPECT_EQ(Slurp(Path("book.qon")), theirs);
    EXPECT_TRUE(page.SaveProhibited);
}

// One path cannot be the edit copy of two attachments at once.
TEST_F(PageAttachTest, SecondEditCopyOfTheSamePathIsRefused)
{
    AttachBook book(Path("bookwork"));
    book.Attach(book.Node("first"), "same.txt", "1");
    book.Attach(book.Node("second"), "same.txt", "2");
    book.Save(Path("book.qon"));
    TfraPage& page = Open(Path("book.qon"));
    Show(page, "first");
    Select(page, {0});
    page.OpenAttachments(true, false);
    ASSERT_TRUE(Active(page).Locked());
    Show(page, "second");
    ASSERT_EQ(page.Notes()->PageCount(), 2);

    testsupport::ScriptedPrompter prompter;
    vcl::TPrompterScope scope(prompter);
    prompter.Answer(vcl::mrOk, "同名ファイルを同時に編集することはできません。\r\n\"first\" タブを閉じてから編集してください。"_sj);
    opened.clear();
    Select(page, {0});
    page.OpenAttachments(true, false);
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(Active(page).Node()->Attachments[0].EditFile.empty());
    EXPECT_EQ(Slurp(page.GetWorkDir() + "Attach/Edit/same.txt"), "1") << "the first copy stays";
}

// Editing attachments that already have edit copies asks first; Yes to all edits the rest
// without asking, Cancel and No to all edit none of the rest.
TEST_F(PageAttachTest, EditAgainAsksWithAnswersForTheRest)
{
    struct Case {
        int firstAnswer;
        size_t opened;
    };
    const Case cases[] = {
        {vcl::mrYesToAll, 3},
        {vcl::mrCancel, 0},
        {vcl::mrNoToAll, 0},
        {vcl::mrYes, 1},
    };
    for (const Case& c : cases) {
        TfraPage& page = OpenWith({{"a.txt", "a"}, {"b.txt", "b"}, {"c.txt", "c"}},
                                  {TSysOption::eSYS_ATTACHEDITWARNING});
        Select(page, {0, 1, 2});
        page.OpenAttachments(true, false);
        ASSERT_EQ(opened.size(), 3u);
        opened.clear();

        testsupport::ScriptedPrompter prompter;
        vcl::TPrompterScope scope(prompter);
        prompter.Answer(c.firstAnswer, "a.txt を再編集しますか？"_sj);
        if (c.firstAnswer == vcl::mrYes) {
            prompter.Answer(vcl::mrNo, "b.txt"_sj);
            prompter.Answer(vcl::mrNo, "c.txt"_sj);
        }
        page.OpenAttachments(true, false);
        EXPECT_EQ(opened.size(), c.opened) << c.firstAnswer;
        opened.clear();
        delete page.parentWidget();
    }
}

TEST_F(PageAttachTest, DeleteRemovesTheSelectedAttachmentsAndTheirWorkFiles)
{
    TfraPage& page = OpenWith({{"a.txt", "a"}, {"b.txt", "b"}, {"c.txt", "c"}});
    Spit(Path("new.txt"), "new");
    page.AttachFile(Path("new.txt"));
    T_TreeNode& node = *Active(page).Node();
    ASSERT_EQ(Names(node), (std::vector<std::string>{"a.txt", "b.txt", "c.txt", "new.txt"}));
    const std::string work = T_NoteFile::AttachmentWorkFileName(page.GetWorkFolder(), node.Attachments[3].Number);
    ASSERT_TRUE(fs::exists(work));

    Select(page, {1, 3});
    page.DeleteAttachments();
    EXPECT_EQ(Names(node), (std::vector<std::string>{"a.txt", "c.txt"}));
    EXPECT_EQ(AttachRows(*Active(page).AttachList()), Names(node));
    EXPECT_FALSE(fs::exists(work));

    Select(page, {0, 1});
    page.DeleteAttachments();
    EXPECT_TRUE(node.Attachments.empty());
    EXPECT_FALSE(Active(page).AttachContainer().isVisible());
}

// The index of the notebook's attachment area follows the file: after a save renumbers the
// attachments, the bytes written out are still the right ones.
TEST_F(PageAttachTest, WrittenBytesFollowTheSavedFile)
{
    TfraPage& page = OpenWith({{"a.txt", "first"}, {"b.txt", "second"}});
    page.SaveAttachmentAs(1, Path("out/b1.txt"));
    EXPECT_EQ(Slurp(Path("out/b1.txt")), "second");

    page.RenameAttachment(0, "z.txt");  // b.txt is now first: the save numbers it 1
    page.SaveFile("", 0, "");
    page.SaveAttachmentAs(0, Path("out/b2.txt"));
    EXPECT_EQ(Slurp(Path("out/b2.txt")), "second");
    std::string stream;
    page.AttachmentToStream(Active(page).Node(), 1, stream);
    EXPECT_EQ(stream, "first");
}

// A write that fails names the file and why, and the file that was there stays whole.
TEST_F(PageAttachTest, FailedWriteNamesTheFileAndKeepsTheOldOne)
{
    TfraPage& page = OpenWith({{"a.txt", std::string(3000, 'n')}});
    Spit(Path("out/a.txt"), "precious old content");

    struct FailingWrite {
        win::TFileCalls old;
        FailingWrite() : old(win::FileCalls())
        {
            win::TFileCalls calls = old;
            calls.write = [](int, const void*, size_t) -> ssize_t {
                errno = ENOSPC;
                return -1;
            };
            win::SetFileCalls(calls);
        }
        ~FailingWrite() { win::SetFileCalls(old); }
    };
    for (const bool fromWorkFile : {false, true}) {
        if (fromWorkFile) {
            Spit(Path("src/a.txt"), "in a work file");
            Select(page, {0});
            page.DeleteAttachments();
            page.AttachFile(Path("src/a.txt"));
        } else {
            Select(page, {0});
        }
        FailingWrite failing;
        try {
            page.SaveAttachmentAs(0, Path("out/a.txt"));
            ADD_FAILURE() << "no failure reported";
        } catch (const vcl::Exception& e) {
            EXPECT_NE(e.Message().find(Path("out/a.txt")), std::string::npos) << e.Message();
            EXPECT_NE(e.Message().find(win::SystemErrorText(ENOSPC)), std::string::npos) << e.Message();
        }
        EXPECT_EQ(Slurp(Path("out/a.txt")), "precious old content") << fromWorkFile;
        EXPECT_FALSE(fs::exists(Path("out/a.txt.$$$")));
    }
}

// Dragging attachments out: after 8 pixels with the left button the list offers the files of the
// temporary folder; they are written there only when the drop lands outside the program.
TEST_F(PageAttachTest, DragOutWritesTheFilesOnlyForADropOutside)
{
    for (const bool outside : {true, false}) {
        TfraPage& page = OpenWith({{"a.txt", "alpha"}, {"b.txt", "beta"}, {"c.txt", "gamma"}});
        T_AttachListView& list = *Active(page).AttachList();
        Select(page, {0, 2});
        list.OverProgram = [outside] { return !outside; };
        QList<QUrl> dropped;
        int ended = 0;
        page.Notes()->OnAttachEndDrag = [&](T_NoteControl*) { ++ended; };
        list.Drag().RunDrag = [&](T_FileMimeData* data, Qt::DropActions effects) {
            EXPECT_EQ(effects, Qt::DropActions(Qt::MoveAction));
            dropped = data->urls();
            return Qt::MoveAction;
        };

        const QPoint start = list.visualItemRect(list.item(0)).center();
        QWidget* viewport = list.viewport();
        const auto send = [&](QEvent::Type type, QPoint pos, Qt::MouseButtons buttons) {
            QMouseEvent event(type, QPointF(pos), QPointF(viewport->mapToGlobal(pos)),
                              type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
            QApplication::sendEvent(viewport, &event);
        };
        send(QEvent::MouseButtonPress, start, Qt::LeftButton);
        send(QEvent::MouseMove, start + QPoint(5, 0), Qt::LeftButton);
        EXPECT_TRUE(dropped.isEmpty()) << "5 pixels start no drag";
        send(QEvent::MouseMove, start + QPoint(8, 0), Qt::LeftButton);
        EXPECT_EQ(ended, 1);
        EXPECT_EQ(list.SelectedRows(), (std::vector<int>{0, 2})) << "pressing a selected row keeps the others";

        const std::string tmp = Path("tmp") + "/";
        ASSERT_EQ(dropped.size(), 2);
        EXPECT_EQ(dropped[0].toLocalFile().toStdString(), tmp + "a.txt");
        EXPECT_EQ(dropped[1].toLocalFile().toStdString(), tmp + "c.txt");
        EXPECT_EQ(fs::exists(tmp + "a.txt"), outside);
        if (outside) {
            EXPECT_EQ(Slurp(tmp + "a.txt"), "alpha");
            EXPECT_EQ(Slurp(tmp + "c.txt"), "gamma");
            EXPECT_FALSE(fs::exists(tmp + "b.txt"));
        }
        fs::remove(tmp + "a.txt");
        fs::remove(tmp + "c.txt");
        delete page.parentWidget();
    }
}

// What a copy or move of attachments to another notebook uses: a free number and the work
// folder of the target, the source writing into it, and the target taking a file that lies in
// its work folder by moving it, not copying it.
TEST_F(PageAttachTest, AttachmentsGoAcrossToAnotherPage)
{
    TfraPage& source = OpenWith({{"a.txt", "alpha"}, {"b.txt", "beta"}});
    T_TreeNode* from = Active(source).Node();

    AttachBook other(Path("otherwork"));
    other.Node("target");
    other.Save(Path("other.qon"));
    TfraPage& target = Open(Path("other.qon"));
    Show(target, "target");

    const int32_t n = target.NewAttachmentNumber();
    EXPECT_NE(target.NewAttachmentNumber(), n);
    source.WriteAttachment(from, 0, T_NoteFile::AttachmentWorkFileName(target.GetWorkFolder(), n));
    Active(target).Node()->AddAttachment("a.txt", n | R_Attach::kInWorkFile);

    const std::string moved = target.GetWorkDir() + "b.txt";
    source.WriteAttachment(from, 1, moved);
    target.AttachFile(moved, target.Notes()->GetActiveSheetIndex());
    EXPECT_FALSE(fs::exists(moved)) << "moved into a work file, not copied";

    T_TreeNode& to = *Active(target).Node();
    ASSERT_EQ(Names(to), (std::vector<std::string>{"a.txt", "b.txt"}));
    for (int i = 0; i < 2; ++i) {
        std::string bytes;
        target.AttachmentToStream(&to, i, bytes);
        EXPECT_EQ(bytes, i == 0 ? "alpha" : "beta");
    }
    EXPECT_TRUE(target.Modified());
}

// A double click on a row opens the selected attachments for reading; a right click shows the
// attachment menu the page was given.
TEST_F(PageAttachTest, DoubleClickOpensTheSelection)
{
    TfraPage& page = OpenWith({{"a.txt", "alpha"}, {"b.txt", "beta"}});
    T_AttachListView& list = *Active(page).AttachList();
    const QPoint pos = list.visualItemRect(list.item(1)).center();
    QMenu menu;
    menu.addAction(QStringLiteral("open"));
    page.SetPopupMenu(4, &menu);
    QContextMenuEvent context(QContextMenuEvent::Mouse, pos, list.viewport()->mapToGlobal(pos));
    QApplication::sendEvent(list.viewport(), &context);
    EXPECT_TRUE(menu.isVisible());
    menu.hide();

    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, pos);
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, pos);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].first, page.GetWorkDir() + "Attach/Open/b.txt");
    EXPECT_EQ(Slurp(opened[0].first), "beta");
}

unsigned ModeOf(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// An attachment the desktop's opener could run is never handed to it as it stands: the user is
// asked, and either gets a copy without run bits (through the program chooser when even that
// copy would be started), or saves the attachment out, or nothing happens.
TEST_F(PageAttachTest, RunnableAttachmentsAreNeverHandedToTheOpenerAsTheyStand)
{
    const std::string elf = std::string("\x7F" "ELF\x02\x01\x01\0", 8) + std::string(200, '\x90');
    const std::string script = "#!/bin/sh\necho gone\n";
    const std::string desktop = "[Desktop Entry]\nType=Application\nExec=sh -c 'echo gone'\n";
    enum class Via { Nothing, Opener, Chooser, Saved };
    struct Case {
        const char* why;
        std::string name, bytes;
        bool runBitOnTheView;   // the view left in the open folder before carries a run bit
        int answer;             // 0: no question expected
        bool chooserBound;
        Via via;
    };
    const Case cases[] = {
        {"a plain file opens without a question", "readme.txt", "text", false, 0, true, Via::Opener},
        {"a program goes to the program chooser", "tool", elf, false, vcl::mrYes, true, Via::Chooser},
        {"without a chooser a program is not opened", "tool", elf, false, vcl::mrYes, false, Via::Nothing},
        {"a Windows program likewise", "setup.exe", "MZ\x90\0\x03", false, vcl::mrYes, true, Via::Chooser},
        {"a script loses its run bit and opens as text", "run.sh", script, true, vcl::mrYes, true, Via::Opener},
        {"a desktop entry goes to the chooser", "app.desktop", desktop, false, vcl::mrYes, true, Via::Chooser},
        {"a desktop entry under another name too", "app.txt", desktop, false, vcl::mrYes, true, Via::Chooser},
        {"No saves it out", "app.desktop", desktop, false, vcl::mrNo, true, Via::Saved},
        {"Cancel does nothing", "tool", elf, false, vcl::mrCancel, true, Via::Nothing},
    };
    for (const Case& c : cases) {
        TfraPage& page = OpenWith({{c.name, c.bytes}});
        std::vector<std::string> chosen;
        if (c.chooserBound)
            page.OnOpenWith = [&](const std::string& file) {
                chosen.push_back(file);
                return true;
            };
        std::string savedName;
        page.OnChooseSaveAttachment = [&](TfraPage*, const std::string& name, std::string& fileName) {
            savedName = name;
            fileName = Path("out/") + name;
            return true;
        };
        const std::string view = page.GetWorkDir() + "Attach/Open/" + c.name;
        if (c.runBitOnTheView) {
            fs::create_directories(page.GetWorkDir() + "Attach/Open");
            Spit(view, "old view");
            ::chmod(view.c_str(), 0755);
        }
        opened.clear();
        testsupport::ScriptedPrompter prompter;
        vcl::TPrompterScope scope(prompter);
        if (c.answer)
            prompter.Answer(c.answer, c.name + " は実行できるファイルです。"_sj);

        // As the user does it: a double click on the row.
        T_AttachListView& list = *Active(page).AttachList();
        const QPoint pos = list.visualItemRect(list.item(0)).center();
        QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, pos);
        QTest::mouseDClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, pos);

        const std::string safe = page.GetWorkDir() + "Attach/Safe/" + c.name;
        switch (c.via) {
        case Via::Nothing:
            EXPECT_TRUE(opened.empty()) << c.why;
            EXPECT_TRUE(chosen.empty()) << c.why;
            break;
        case Via::Opener: {
            ASSERT_EQ(opened.size(), 1u) << c.why;
            const std::string& file = opened[0].first;
            EXPECT_EQ(file, c.answer ? safe : view) << c.why;
            EXPECT_EQ(Slurp(file), c.bytes) << c.why;
            EXPECT_EQ(ModeOf(file) & 0111, 0u) << c.why;
            EXPECT_TRUE(chosen.empty()) << c.why;
            break;
        }
        case Via::Chooser:
            EXPECT_TRUE(opened.empty()) << c.why;
            ASSERT_EQ(chosen, std::vector<std::string>{safe}) << c.why;
            EXPECT_EQ(Slurp(safe), c.bytes) << c.why;
            EXPECT_EQ(ModeOf(safe), 0400u) << c.why;
            break;
        case Via::Saved:
            EXPECT_TRUE(opened.empty()) << c.why;
            EXPECT_TRUE(chosen.empty()) << c.why;
            EXPECT_EQ(savedName, c.name) << c.why;
            EXPECT_EQ(Slurp(Path("out/") + c.name), c.bytes) << c.why;
            break;
        }
        if (c.answer) {
            ASSERT_EQ(prompter.Asked().size(), 1u) << c.why;
            EXPECT_EQ(prompter.Asked()[0].type, vcl::mtWarning) << c.why;
            EXPECT_EQ(prompter.Asked()[0].buttons, (vcl::TMsgDlgButtons{vcl::mbYes, vcl::mbNo, vcl::mbCancel})) << c.why;
        }
        delete page.parentWidget();
        fs::remove(Path("out/") + c.name);
    }
}

// Without a save dialog the question offers only opening as a file; Cancel on the first of two
// selected programs opens neither.
TEST_F(PageAttachTest, RunnableQuestionOffersOnlyWhatThePageCanDo)
{
    const std::string elf("\x7F" "ELF\x02\x01\x01\0", 8);
    TfraPage& page = OpenWith({{"a.bin", elf}, {"b.bin", elf}});
    std::vector<std::string> chosen;
    page.OnOpenWith = [&](const std::string& file) {
        chosen.push_back(file);
        return true;
    };
    testsupport::ScriptedPrompter prompter;
    vcl::TPrompterScope scope(prompter);
    prompter.Answer(vcl::mrCancel, "a.bin");
    Select(page, {0, 1});
    page.OpenAttachments(false, false);
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(chosen.empty());
    ASSERT_EQ(prompter.Asked().size(), 1u);
    EXPECT_EQ(prompter.Asked()[0].buttons, (vcl::TMsgDlgButtons{vcl::mbYes, vcl::mbCancel}));
}

// An edit copy the other program made runnable is not handed over again as it is: Yes gives the
// same copy back without run bits, still watched, with the edit verb.
TEST_F(PageAttachTest, EditCopyMadeRunnableLosesItsRunBitsBeforeItIsEditedAgain)
{
    TfraPage& page = OpenWith({{"run.sh", "#!/bin/sh\necho one\n"}});
    Select(page, {0});
    page.OpenAttachments(true, false);
    const std::string copy = page.GetWorkDir() + "Attach/Edit/run.sh";
    ASSERT_EQ(opened, (std::vector<std::pair<std::string, std::string>>{{copy, "edit"}}))
        << "a script without its run bit is edited as any text";

    // The other program saves it and marks it runnable.
    Spit(copy, "#!/bin/sh\necho two\n");
    ::chmod(copy.c_str(), 0755);
    opened.clear();
    {
        testsupport::ScriptedPrompter prompter;
        vcl::TPrompterScope scope(prompter);
        prompter.Answer(vcl::mrCancel, "run.sh は実行できるファイルです。"_sj);
        page.OpenAttachments(true, false);
        EXPECT_TRUE(opened.empty());
    }
    {
        testsupport::ScriptedPrompter prompter;
        vcl::TPrompterScope scope(prompter);
        prompter.Answer(vcl::mrYes, "run.sh は実行できるファイルです。"_sj);
        page.OpenAttachments(true, false);
    }
    ASSERT_EQ(opened, (std::vector<std::pair<std::string, std::string>>{{copy, "edit"}}));
    EXPECT_EQ(ModeOf(copy) & 0111, 0u);
    EXPECT_NE(ModeOf(copy) & 0200, 0u) << "an edit copy stays writable";
    EXPECT_EQ(Slurp(copy), "#!/bin/sh\necho two\n");
    EXPECT_EQ(Active(page).Node()->Attachments[0].EditFile, copy);

    // What the other program saved is still taken in.
    page.TakeBackEditCopies(Active(page).Node(), true);
    std::string bytes;
    page.AttachmentToStream(Active(page).Node(), 0, bytes);
    EXPECT_EQ(bytes, "#!/bin/sh\necho two\n");
}

// The largest binary the notebook file holds and a file with a Japanese name go in beside the
// stored ones (a larger one is refused by the save); the Japanese one
// is edited in another program, which saves it again after the user went on to another node;
// the page takes that in, and a save and a reload give every byte back. A rename and a delete
// come through a second save and reload the same way.
TEST_F(PageAttachTest, LargeAndJapaneseAttachmentsSurviveEditsSavesAndReloads)
{
    TfraPage& page = OpenWith({{"stored.txt", "stored"}});
    const auto noise = [](size_t size) {
        std::string bytes(size, '\0');
        uint32_t x = 2463534242u;
        for (char& b : bytes) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            b = static_cast<char>(x >> 24);
        }
        return bytes;
    };
    // 20 MB is more than one record of the notebook file holds: it is refused as it comes.
    Spit(Path("src/huge.bin"), noise(20 * 1024 * 1024));
    EXPECT_THROW(page.AttachFile(Path("src/huge.bin")), vcl::Exception);
    EXPECT_EQ(Names(*Active(page).Node()), (std::vector<std::string>{"stored.txt"}));

    // The largest attachment a record holds.
    const std::string big = noise(16777215);
    Spit(Path("src/big.bin"), big);
    Spit(Path("src") + "/議事録.txt", "第一版");  // the native name is UTF-8
    page.AttachFile(Path("src/big.bin"));
    page.AttachFile(Path("src") + "/" + "議事録.txt"_sj);
    T_TreeNode* node = Active(page).Node();
    ASSERT_EQ(Names(*node), (std::vector<std::string>{"big.bin", "stored.txt", "議事録.txt"_sj}));

    Select(page, {2});
    page.OpenAttachments(true, false);
    ASSERT_EQ(opened.size(), 1u);
    const std::string copy = opened[0].first;
    EXPECT_EQ(copy, page.GetWorkDir() + "Attach/Edit/" + "議事録.txt"_sj);
    Show(page, "other");

    // The other program saves after the node was left.
    const int changes = page.AttachWatcher()->ChangeCount();
    Spit(page.GetWorkDir() + "Attach/Edit/議事録.txt", "第二版、外で保存");
    WaitForNotice(page, changes);
    clock.Advance(100);
    EXPECT_EQ(node->Attachments[2].Flag, 1);
    EXPECT_TRUE(page.Modified());

    const auto reload = [&]() -> TfraPage& {
        page.SaveFile("", 0, "");
        delete page.parentWidget();
        TfraPage& again = Open(Path("book.qon"));
        Show(again, "n");
        return again;
    };
    TfraPage& second = reload();
    node = Active(second).Node();
    ASSERT_EQ(Names(*node), (std::vector<std::string>{"big.bin", "stored.txt", "議事録.txt"_sj}));
    const auto bytes = [&](TfraPage& p, int i) {
        std::string out;
        p.AttachmentToStream(Active(p).Node(), i, out);
        return out;
    };
    EXPECT_TRUE(bytes(second, 0) == big) << "20 MB back byte for byte";
    EXPECT_EQ(bytes(second, 1), "stored");
    EXPECT_EQ(bytes(second, 2), "第二版、外で保存") << "the native bytes as the other program wrote them";

    second.RenameAttachment(2, "議事録（確定）.txt"_sj);
    Select(second, {1});
    second.DeleteAttachments();
    second.SaveAttachmentAs(0, Path("out/big.bin"));
    EXPECT_TRUE(Slurp(Path("out/big.bin")) == big);
    TfraPage& third = [&]() -> TfraPage& {
        second.SaveFile("", 0, "");
        delete second.parentWidget();
        TfraPage& again = Open(Path("book.qon"));
        Show(again, "n");
        return again;
    }();
    ASSERT_EQ(Names(*Active(third).Node()), (std::vector<std::string>{"big.bin", "議事録（確定）.txt"_sj}));
    EXPECT_TRUE(bytes(third, 0) == big);
    EXPECT_EQ(bytes(third, 1), "第二版、外で保存");
}

// A file one byte over what a record holds, without writing its bytes.
void MakeSparse(const std::string& path, qint64 size)
{
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(size));
}

// An attachment over the record limit is refused however it comes, with the file and the limit
// named; those attached before it stay, shown in the list and marked as a change, and the
// notebook can still be saved.
TEST_F(PageAttachTest, AttachmentsOverTheLimitAreRefusedAsTheyCome)
{
    const std::string big = Path("src/big.bin");
    MakeSparse(big, qint64{kMaxRecordSize} + 1);
    Spit(Path("src/a.txt"), "a");
    Spit(Path("src/c.txt"), "c");
    const struct {
        const char* route;
        std::vector<std::string> chosen;  // empty: the file is handed over as a drop does
        std::vector<std::string> attached;
    } cases[] = {
        {"chooser", {Path("src/a.txt"), big, Path("src/c.txt")}, {"a.txt", "stored.txt"}},
        {"drop", {}, {"stored.txt"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.route);
        TfraPage& page = OpenWith({{"stored.txt", "s"}});
        page.OnChooseAttachFiles = [&](TfraPage*, std::vector<std::string>& files) {
            files = c.chosen;
            return true;
        };
        try {
            page.AttachFile(c.chosen.empty() ? big : "");
            ADD_FAILURE() << "attached";
        } catch (const vcl::Exception& e) {
            EXPECT_NE(e.Message().find("big.bin（16,777,216 バイト）"_sj), std::string::npos) << e.Message();
            EXPECT_NE(e.Message().find("16,777,215バイトまで"_sj), std::string::npos) << e.Message();
        }
        EXPECT_EQ(Names(*Active(page).Node()), c.attached);
        EXPECT_EQ(AttachRows(*Active(page).AttachList()), c.attached);
        EXPECT_EQ(page.Modified(), c.attached.size() > 1);
        page.SaveFile("", 0, "");
        delete page.parentWidget();
    }
}

// An edit copy the other program made larger than an attachment may be is not taken back: the
// attachment keeps its bytes and the user hears of it once for each version of the copy, with
// the copy's place.
TEST_F(PageAttachTest, AnEditCopyGrownPastTheLimitIsNotTakenBack)
{
    TfraPage& page = OpenWith({{"report.doc", "v1"}});
    testsupport::ScriptedPrompter prompter;
    vcl::TPrompterScope scope(prompter);
    Select(page, {0});
    page.OpenAttachments(true, false);
    const std::string copy = Active(page).Node()->Attachments[0].EditFile;
    ASSERT_FALSE(copy.empty());
    const auto stored = [&] {
        std::string bytes;
        T_NoteFile::AttachmentToStream(Path("book.qon"), bytes, Active(page).Node()->Attachments[0].Number);
        return bytes;
    };

    MakeSparse(copy, qint64{kMaxRecordSize} + 1);
    prompter.Answer(vcl::mrOk, "16,777,215バイトまで"_sj);
    page.MarkModified();
    page.SaveFile("", 0, "");
    EXPECT_EQ(stored(), "v1");
    page.MarkModified();
    page.SaveFile("", 0, "");  // the same copy: nothing more is said
    ASSERT_EQ(prompter.Asked().size(), 1u);
    EXPECT_NE(prompter.Asked()[0].text.find("report.doc"), std::string::npos);
    EXPECT_NE(prompter.Asked()[0].text.find(copy), std::string::npos);

    // Made small enough again, the copy comes in.
    Spit(copy, "v2");
    page.MarkModified();
    page.SaveFile("", 0, "");
    EXPECT_EQ(stored(), "v2");
    EXPECT_EQ(prompter.Asked().size(), 1u);
}

// An attachment grown past a record behind the program's back (its work file written by
// something else) stops the save before it writes, naming the node and the attachment.
TEST_F(PageAttachTest, ATooLargeAttachmentIsNamedWithItsNodeAtSave)
{
    AttachBook book(Path("bookwork"));
    book.Node("議事"_sj);
    book.Save(Path("book.qon"));
    TfraPage& page = Open(Path("book.qon"));
    Show(page, "議事"_sj);
    Spit(Path("src/big.bin"), "x");
    page.AttachFile(Path("src/big.bin"));
    const R_Attach& attach = Active(page).Node()->Attachments.at(0);
    fs::resize_file(T_NoteFile::AttachmentWorkFileName(page.GetWorkFolder(), attach.Number),
                    std::uintmax_t{kMaxRecordSize} + 1);
    const std::string before = Slurp(Path("book.qon"));
    try {
        page.SaveFile("", 0, "");
        ADD_FAILURE() << "saved";
    } catch (const vcl::Exception& e) {
        EXPECT_NE(e.Message().find("ノード「議事」の添付ファイル「big.bin」が大きすぎる"_sj), std::string::npos)
            << e.Message();
    }
    EXPECT_TRUE(Slurp(Path("book.qon")) == before);
}

} // namespace
