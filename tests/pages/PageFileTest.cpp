// Notebook files opened into a page and saved from it, driven as a user drives the page: keys in
// the editors, answers to its questions through the scripted prompter.

#include "pages/NoteControl.h"
#include "pages/NoteSheet.h"
#include "pages/Page.h"
#include "pages/PagePassword.h"
#include "editors/EditEx.h"
#include "editors/RichEditEx.h"
#include "platform/vcl/Screen.h"
#include "platform/vcl/ui/PageControl.h"
#include "platform/win/Clock.h"
#include "platform/win/Codepage932.h"
#include "platform/win/Exception.h"
#include "platform/win/FileLock.h"
#include "platform/win/Files.h"
#include "storage/AscCrypt.h"
#include "storage/IniFile.h"
#include "storage/NotebookPreload.h"
#include "storage/ui/Password.h"
#include "storage/ui/TreeViewEx.h"
#include "support/FileBytes.h"
#include "support/FolderHolder.h"
#include "support/ScriptedPrompter.h"
#include "support/SettleWidgets.h"
#include "support/TreeTitles.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <functional>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace orrelin;
using namespace win::literals;

namespace {

namespace fs = std::filesystem;

using testsupport::Slurp;
using testsupport::Spit;

// A notebook built headless and written by the notebook writer.
struct Book {
    T_NewNodeDefaults defaults;
    vcl::TTreeNodes nodes;
    T_TreeNode* root;
    T_NoteFile file;

    Book()
    {
        nodes.SetNodeFactory(T_TreeNode::Factory(defaults));
        root = static_cast<T_TreeNode*>(nodes.AddChild(nullptr, "ルート"_sj));
        root->Body = "{\\rtf1 root\\par}";
    }
    T_TreeNode* Rich(const std::string& title, const std::string& text, T_TreeNode* parent = nullptr)
    {
        auto* node = static_cast<T_TreeNode*>(nodes.AddChild(parent ? parent : root, title));
        node->DocType = T_TreeNode::kDocRtf;
        node->Body = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 " + text + "\\par}";
        node->KeepIndex = -1;
        return node;
    }
    T_TreeNode* Plain(const std::string& title, const std::string& text, T_TreeNode* parent = nullptr)
    {
        auto* node = static_cast<T_TreeNode*>(nodes.AddChild(parent ? parent : root, title));
        node->DocType = T_TreeNode::kDocTxt;
        node->Body = text;
        node->KeepIndex = -1;
        return node;
    }
    void Save(const std::string& path)
    {
        root->KeepIndex = -1;
        file.SaveToFile(path, {TSysOption::eSYS_SAVELINEMARK}, "", "", root);
    }
};

// Titles of the tree in pre-order, children indented by a blank per level.
std::vector<std::string> Titles(const T_TreeViewEx& tree)
{
    std::vector<std::string> titles;
    for (vcl::TTreeNode* n = tree.Items().GetFirstNode(); n; n = n->GetNext())
        titles.push_back(std::string(static_cast<size_t>(n->Level()), ' ') + n->Text());
    return titles;
}

using testsupport::FindTitle;

// The same for a tree read headless, from its root.
std::vector<std::string> Titles(const T_TreeNode* root)
{
    std::vector<std::string> titles;
    for (const vcl::TTreeNode* n = root; n; n = n->GetNext())
        titles.push_back(std::string(static_cast<size_t>(n->Level()), ' ') + n->Text());
    return titles;
}
const T_TreeNode* FindIn(const T_TreeNode* root, const std::string& title)
{
    for (const vcl::TTreeNode* n = root; n; n = n->GetNext())
        if (n->Text() == title)
            return static_cast<const T_TreeNode*>(n);
    return nullptr;
}

// The notebook header as the writer put it into a file.
T_NoteFile HeaderOf(const std::string& path)
{
    T_NewNodeDefaults defaults;
    vcl::TTreeNodes nodes;
    nodes.SetNodeFactory(T_TreeNode::Factory(defaults));
    T_NoteFile file;
    EXPECT_EQ(file.LoadFromFile(path, static_cast<T_TreeNode*>(nodes.AddChild(nullptr, "r")), {}, true), kLoadOk);
    return file;
}

class PageFileTest : public testing::Test {
protected:
    void SetUp() override
    {
        settings.Load();
        tabs.resize(800, 600);
        tabs.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&tabs));
    }

    // A new page in a tab of its own, as the file-tab control makes one.
    TfraPage& NewPage(const TSysOptions& options = {})
    {
        auto* sheet = new vcl::TTabSheet;
        sheet->SetPageControl(&tabs);
        auto* page = new TfraPage(settings, sheet);
        (new QVBoxLayout(sheet))->addWidget(page);
        page->SetTempFolder(temp.path().toStdString());
        page->SetSysOptions(options);
        page->OnPassword = password.Handler();
        tabs.SetActivePageIndex(sheet->PageIndex());
        return *page;
    }
    TfraPage& Open(const std::string& path, const TSysOptions& options = {})
    {
        TfraPage& page = NewPage(options);
        page.FileName = path;
        EXPECT_TRUE(page.LoadFile(path));
        Settle();
        return page;
    }
    // Lets queued calls and timers run.
    void Settle() { testsupport::SettleWidgets(clock); }
    std::string Path(const std::string& name) const { return temp.filePath(QString::fromStdString(name)).toStdString(); }
    static std::vector<std::string> TabNodes(TfraPage& page)
    {
        std::vector<std::string> titles;
        for (int i = 0; i < page.Notes()->PageCount(); ++i) {
            T_NoteSheet* sheet = page.Notes()->GetSheet(i);
            titles.push_back((sheet->Node() ? sheet->Node()->Text() : "-") + (sheet->Locked() ? "#" : ""));
        }
        return titles;
    }
    static T_NoteSheet& Active(TfraPage& page) { return *page.Notes()->GetActiveSheet(); }
    void ShowInTab(TfraPage& page, T_TreeNode* node)
    {
        page.ShowNode(node, false);
        Settle();
    }

    win::TFakeClock clock;
    vcl::TFixedScreen screen{1, {0, 0, 1920, 1040}, {0, 0, 1920, 1080}};
    vcl::TScreenScope screenScope{screen};
    QTemporaryDir temp;
    T_IniFile settings{nullptr, ""};
    vcl::TPageControl tabs;
    T_PagePassword password;
};

// Rich and plain nodes typed into through their editors come back the same from the saved file,
// and the notebook's header values go through the page unchanged.
TEST_F(PageFileTest, EditedNotebookSavesAndReloadsTheSame)
{
    Book book;
    book.Rich("リッチ"_sj, "first line");
    book.Plain("プレーン"_sj, "alpha\r\nbeta\r\n");
    book.Plain("子"_sj, "child\r\n", book.Plain("親"_sj, "parent\r\n"));
    book.file.DefaultExt = "md";
    book.file.DefaultIcon = 5;
    book.file.DrawIconNum = 3;
    book.file.IconMenuVisible = 0x5A;
    book.file.IconNames[0] = "仕事"_sj;
    book.file.IconNames[7] = "趣味"_sj;
    book.file.IsDateTimeFormat = true;
    book.file.NewNodeName = "yyyy/mm/dd";
    book.file.MarkSave = 2;
    book.file.NewEditor = 2;
    book.file.PasswordHint = "";
    book.file.RichFont.FontName = "IPAGothic";
    book.file.RichFont.FontSize = 12;
    book.file.VisibleDateEx = 1;
    book.file.VisibleListEx = 1;
    book.file.WordWrap = false;
    book.file.UserIcon = std::string("BM\x10\0\0\0", 6);
    book.Save(Path("book.qon"));

    TfraPage& page = Open(Path("book.qon"));
    EXPECT_EQ(Titles(*page.Tree()), (std::vector<std::string>{"ルート"_sj, " リッチ"_sj, " プレーン"_sj, " 親"_sj,
                                                              "  子"_sj}));
    EXPECT_FALSE(page.Modified());
    EXPECT_EQ(page.Tree()->DefaultDocType(), T_TreeNode::kDocTxt) << "NewEditor 2";
    EXPECT_FALSE(page.GetState(TfraPage::kStateRichWordWrap));
    EXPECT_FALSE(page.GetState(TfraPage::kStateListVisible)) << "VisibleListEx 1";

    ShowInTab(page, FindTitle(*page.Tree(), "リッチ"_sj));
    ASSERT_EQ(Active(page).Node()->Text(), "リッチ"_sj);
    Active(page).GetEditor()->SetSelection(0, 0);
    QTest::keyClicks(&Active(page).RichEditor(), "typed ");
    ShowInTab(page, FindTitle(*page.Tree(), "プレーン"_sj));
    ASSERT_EQ(Active(page).Node()->Text(), "プレーン"_sj);
    QTest::keyClicks(&Active(page).PlainEditor(), "more ");
    EXPECT_TRUE(page.Modified());

    page.SaveFile("", 0, "");
    EXPECT_FALSE(page.Modified());
    EXPECT_FALSE(page.FileChangedOnDisk());

    TfraPage& again = Open(Path("book.qon"));
    EXPECT_EQ(Titles(*again.Tree()), Titles(*page.Tree()));
    for (vcl::TTreeNode *a = page.Tree()->Items().GetFirstNode(), *b = again.Tree()->Items().GetFirstNode(); a && b;
         a = a->GetNext(), b = b->GetNext()) {
        EXPECT_EQ(T_TreeViewEx::AsNode(a)->Body.Text(), T_TreeViewEx::AsNode(b)->Body.Text()) << a->Text();
        EXPECT_EQ(T_TreeViewEx::AsNode(a)->DocType, T_TreeViewEx::AsNode(b)->DocType) << a->Text();
    }
    EXPECT_NE(FindTitle(*again.Tree(), "リッチ"_sj)->Body.Text().find("typed first line"), std::string::npos);
    EXPECT_EQ(FindTitle(*again.Tree(), "プレーン"_sj)->Body.Text(), "more alpha\r\nbeta\r\n");

    const T_NoteFile saved = HeaderOf(Path("book.qon"));
    EXPECT_EQ(saved.DefaultExt, "md");
    EXPECT_EQ(saved.DefaultIcon, 5);
    EXPECT_EQ(saved.DrawIconNum, 3);
    EXPECT_EQ(saved.IconMenuVisible, 0x5A);
    EXPECT_EQ(saved.IconNames, book.file.IconNames);
    EXPECT_TRUE(saved.IsDateTimeFormat);
    EXPECT_EQ(saved.NewNodeName, "yyyy/mm/dd");
    EXPECT_EQ(saved.MarkSave, 2);
    EXPECT_EQ(saved.NewEditor, 2);
    EXPECT_EQ(saved.RichFont.FontName, "IPAGothic");
    EXPECT_EQ(saved.RichFont.FontSize, 12);
    EXPECT_EQ(saved.VisibleDateEx, 1);
    EXPECT_EQ(saved.VisibleListEx, 1);
    EXPECT_FALSE(saved.WordWrap);
    EXPECT_EQ(saved.UserIcon, book.file.UserIcon);
    EXPECT_EQ(saved.Version, kNoteFileVersion);
}

// Attachments stored in the old file are carried into the new one by a save, and the file stays
// held while the page may read them.
TEST_F(PageFileTest, AttachmentsSurviveASave)
{
    fs::create_directories(Path("bookwork"));
    const std::string data = std::string("attachment\0bytes\x01", 17) + std::string(5000, 'z');
    Spit(T_NoteFile::AttachmentWorkFileName(Path("bookwork"), 1), data);
    Book book;
    book.Plain("with", "w\r\n")->AddAttachment("a.bin", 1 | R_Attach::kInWorkFile);
    book.root->KeepIndex = -1;
    book.file.SaveToFile(Path("book.qon"), {}, Path("bookwork"), "", book.root);

    TfraPage& page = Open(Path("book.qon"));
    EXPECT_EQ(page.AttachCount, 1);
    page.Tree()->Items().AddChild(page.Tree()->Items().GetFirstNode(), "added");
    page.SaveFile("", 0, "");
    EXPECT_EQ(page.AttachCount, 1);

    TfraPage& again = Open(Path("book.qon"));
    ASSERT_NE(FindTitle(*again.Tree(), "added"), nullptr);
    const T_TreeNode* with = FindTitle(*again.Tree(), "with");
    ASSERT_EQ(with->Attachments.size(), 1u);
    std::string stored;
    T_NoteFile::AttachmentToStream(Path("book.qon"), stored, with->Attachments[0].Number);
    EXPECT_EQ(stored, data);
}

// A save that fails leaves the file, the page's name and its modified state as they were.
TEST_F(PageFileTest, AFailedSaveChangesNothing)
{
    Book book;
    book.Plain("node", "old\r\n");
    book.Save(Path("book.qon"));
    const std::string before = Slurp(Path("book.qon"));
    TfraPage& page = Open(Path("book.qon"));
    page.MarkModified();

    struct FailingSync {
        win::TFileCalls old;
        FailingSync() : old(win::FileCalls())
        {
            win::TFileCalls calls = old;
            calls.fsync = [](int) {
                errno = EIO;
                return -1;
            };
            win::SetFileCalls(calls);
        }
        ~FailingSync() { win::SetFileCalls(old); }
    };
    for (const std::string& target : {std::string(), Path("other.qon")}) {
        SCOPED_TRACE(target);
        try {
            FailingSync failing;
            page.SaveFile(target, 3, "");
            ADD_FAILURE() << "saved";
        } catch (const vcl::Exception& e) {
            EXPECT_NE(e.Message().find("ディスクに書き出せません"_sj), std::string::npos);
        }
        EXPECT_EQ(page.FileName, Path("book.qon"));
        EXPECT_TRUE(page.Modified());
        EXPECT_FALSE(page.FileChangedOnDisk());
        EXPECT_EQ(Slurp(Path("book.qon")), before);
        EXPECT_FALSE(fs::exists(Path("other.qon")));
        EXPECT_FALSE(fs::exists(Path("book.qon.bak1")));
    }
}

TEST_F(PageFileTest, NoFileGivesAnEmptyNotebook)
{
    TfraPage& page = NewPage();
    EXPECT_TRUE(page.LoadFile(Path("missing.qon")));
    EXPECT_EQ(Titles(*page.Tree()), std::vector<std::string>{"ルート"_sj});
}

TEST_F(PageFileTest, AFileInNoKnownFormatIsRefusedNamingIt)
{
    Spit(Path("text.qon"), "just some text");
    TfraPage& page = NewPage();
    try {
        page.LoadFile(Path("text.qon"));
        ADD_FAILURE() << "loaded";
    } catch (const vcl::Exception& e) {
        EXPECT_EQ(e.Message(), "この形式のファイルは読み込めません。\r\n"_sj + Path("text.qon"));
    }
}

// The password notebook asks through the dialog: a right password opens it, a wrong one asks
// again, Cancel gives up the load.
TEST_F(PageFileTest, PasswordNotebookAsksForItsPassword)
{
    Book book;
    book.Plain("秘密"_sj, "secret\r\n");
    book.file.Verifier = PasswordHash("pw");
    book.file.PasswordHint = "いつもの"_sj;
    book.Save(Path("locked.qon"));

    struct Case {
        const char* name;
        std::vector<std::optional<std::string>> typed;  // nullopt: Cancel
        bool loaded;
    };
    const std::vector<Case> cases = {
        {"right", {"pw"}, true},
        {"wrong then right", {"no", "pw"}, true},
        {"cancel", {std::nullopt}, false},
        {"wrong then cancel", {"no", std::nullopt}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        password.Forget();
        testsupport::ScriptedPrompter prompter;
        std::vector<std::string> hints;
        for (const auto& typed : c.typed) {
            prompter.AnswerDialog<TfrmPassword>([&hints, typed](TfrmPassword& dialog) {
                hints.push_back(dialog.GetValue(2));
                dialog.edtPassword->setText(win::SjisToQString(typed.value_or("")));
                (typed ? dialog.btnOk : dialog.btnCancel)->click();
                return dialog.result();
            });
        }
        TfraPage& page = NewPage();
        page.FileName = Path("locked.qon");
        EXPECT_EQ(page.LoadFile(Path("locked.qon")), c.loaded);
        EXPECT_EQ(hints, std::vector<std::string>(c.typed.size(), "いつもの"_sj));
        if (c.loaded) {
            ASSERT_NE(FindTitle(*page.Tree(), "秘密"_sj), nullptr);
            EXPECT_EQ(FindTitle(*page.Tree(), "秘密"_sj)->Body.Text(), "secret\r\n");
            EXPECT_EQ(page.Password, PasswordHash("pw"));
        }
    }
}

// A file this user may not write opens read-only with saving prohibited; a writable one does not.
TEST_F(PageFileTest, ReadOnlyFileOpensReadOnly)
{
    Book book;
    book.Plain("node", "text\r\n");
    book.Save(Path("ro.qon"));
    book.Save(Path("rw.qon"));
    fs::permissions(Path("ro.qon"), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

    TfraPage& ro = Open(Path("ro.qon"));
    EXPECT_TRUE(ro.ReadOnlyFile);
    EXPECT_TRUE(ro.SaveProhibited);
    EXPECT_TRUE(ro.GetState(TfraPage::kStateReadOnly));
    EXPECT_TRUE(ro.Tree()->ReadOnly());

    TfraPage& rw = Open(Path("rw.qon"));
    EXPECT_FALSE(rw.ReadOnlyFile);
    EXPECT_FALSE(rw.SaveProhibited);
    EXPECT_FALSE(rw.GetState(TfraPage::kStateReadOnly));
}

// With 書込排他制御を行う a copy of the program holds its notebook: another copy opens it read-only,
// whatever its own options, saying that it is in use, and writes nothing over it. The lock goes
// with the notebook through its saves and ends with the page. Without the option nothing is
// held, attachments or not.
TEST_F(PageFileTest, WithTheShareOptionACopyHoldsItsNotebookAgainstOtherCopies)
{
    const std::string inUse = "は他のプログラムで使用中です。"_sj;
    const struct {
        const char* what;
        TSysOptions options;
        bool attachment;
        bool held;
    } cases[] = {
        {"with the option", {TSysOption::eSYS_SHAREOPEN}, false, true},
        {"attachments, without the option", {}, true, false},
        {"without the option", {}, false, false},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = "book" + std::to_string(n++);
        fs::create_directories(Path(name + "work"));
        Book book;
        T_TreeNode* node = book.Plain("node", "text\r\n");
        if (c.attachment) {
            Spit(T_NoteFile::AttachmentWorkFileName(Path(name + "work"), 1), "bytes");
            node->AddAttachment("a.bin", 1 | R_Attach::kInWorkFile);
        }
        book.root->KeepIndex = -1;
        book.file.SaveToFile(Path(name + ".qon"), {}, Path(name + "work"), "", book.root);
        const std::string path = Path(name + ".qon");

        testsupport::ScriptedPrompter prompter;
        TfraPage& first = Open(path, c.options);
        EXPECT_FALSE(first.ReadOnlyFile);
        if (c.held)
            prompter.Answer(vcl::mrOk, "\"" + path + "\" " + inUse);
        TfraPage& second = Open(path);
        EXPECT_EQ(prompter.Pending(), 0);
        EXPECT_EQ(second.InUseElsewhere(), c.held);
        EXPECT_EQ(second.ReadOnlyFile, c.held);
        EXPECT_EQ(second.SaveProhibited, c.held);
        EXPECT_EQ(second.GetState(TfraPage::kStateReadOnly), c.held);
        if (!c.held)
            continue;

        const std::string bytes = Slurp(path);
        EXPECT_THROW(second.SaveFile("", 0, ""), vcl::Exception);
        EXPECT_EQ(Slurp(path), bytes);
        // The holder saves a new file in the old one's place: the new file is held.
        first.Tree()->Items().AddChild(first.Tree()->Items().GetFirstNode(), "added");
        first.SaveFile("", 0, "");
        EXPECT_NE(Slurp(path), bytes);
        prompter.Answer(vcl::mrOk, inUse);
        EXPECT_TRUE(Open(path).InUseElsewhere());
        // Closed, it lets go.
        delete first.parentWidget();
        TfraPage& after = Open(path);
        EXPECT_FALSE(after.InUseElsewhere());
        EXPECT_FALSE(after.ReadOnlyFile);
        EXPECT_EQ(prompter.Pending(), 0);
    }
}

// Another process, as a second copy of the program on the same notebook, holds the lock: the
// notebook opens read-only, and opens for writing once that process has ended.
TEST_F(PageFileTest, ANotebookAnotherProcessHoldsOpensReadOnlyUntilItEnds)
{
    Book book;
    book.Plain("node", "text\r\n");
    book.Save(Path("book.qon"));
    const std::string path = Path("book.qon");
    testsupport::FolderHolder other([&](const testsupport::FolderHolder::Report& report) {
        win::FileLock lock;
        if (lock.Lock(path) == win::FileLock::TResult::Locked)
            report(path);
    });
    ASSERT_EQ(other.Path(), path) << "the other process did not take the lock";

    testsupport::ScriptedPrompter prompter;
    prompter.Answer(vcl::mrOk, "は他のプログラムで使用中です。"_sj);
    TfraPage& page = Open(path, {TSysOption::eSYS_SHAREOPEN});
    EXPECT_TRUE(page.ReadOnlyFile);
    EXPECT_TRUE(page.SaveProhibited);
    EXPECT_TRUE(page.GetState(TfraPage::kStateReadOnly));

    other.Kill();
    TfraPage& again = Open(path, {TSysOption::eSYS_SHAREOPEN});
    EXPECT_FALSE(again.ReadOnlyFile);
    EXPECT_FALSE(again.SaveProhibited);
    EXPECT_TRUE(win::LockedElsewhere(path));  // held by this page now
    EXPECT_EQ(prompter.Pending(), 0);
}

// A notebook whose reading broke part-way opens with what was read, read-only with saving
// prohibited, after a message that names the file.
TEST_F(PageFileTest, DamagedNotebookOpensSaveProhibited)
{
    Book book;
    book.Plain("one", "first\r\n");
    book.Plain("two", std::string(2000, 'x'));
    book.Plain("three", "third\r\n");
    book.Save(Path("whole.qon"));
    const std::string whole = Slurp(Path("whole.qon"));
    const size_t inTwo = whole.find(std::string(100, 'x'));
    ASSERT_NE(inTwo, std::string::npos);
    std::string secondRoot = whole;
    const size_t level = secondRoot.rfind("level=1");
    ASSERT_NE(level, std::string::npos);
    secondRoot.replace(level, 7, "level=0");

    const struct {
        const char* name;
        std::string bytes;
        std::vector<std::string> kept;
    } cases[] = {
        {"cut inside a body", whole.substr(0, inTwo + 100), {"ルート"_sj, " one", " two"}},
        {"a second root", secondRoot, {"ルート"_sj, " one", " two"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Spit(Path("broken.qon"), c.bytes);
        testsupport::ScriptedPrompter prompter;
        prompter.Answer(vcl::mrOk, Path("broken.qon"));
        TfraPage& page = NewPage();
        page.FileName = Path("broken.qon");
        ASSERT_NO_THROW(EXPECT_TRUE(page.LoadFile(Path("broken.qon"))));
        Settle();
        EXPECT_EQ(prompter.Pending(), 0);
        EXPECT_EQ(Titles(*page.Tree()), c.kept);
        EXPECT_TRUE(page.SaveProhibited);
        EXPECT_TRUE(page.GetState(TfraPage::kStateReadOnly));
        EXPECT_EQ(Slurp(Path("broken.qon")), c.bytes);
    }
}

// The records of a notebook file in order: where each length word stands, its value, and what the
// record is ("header", "node", "body", "zero", "attach", "data").
struct Section {
    size_t at;
    uint32_t length;
    std::string kind;
};

uint32_t WordAt(const std::string& bytes, size_t at)
{
    uint32_t word = 0;
    for (size_t i = 0; i < 4; ++i)
        word |= uint32_t{static_cast<unsigned char>(bytes.at(at + i))} << (8 * i);
    return word;
}

std::vector<Section> Sections(const std::string& bytes)
{
    std::vector<Section> sections;
    size_t pos = kNoteFileMagic.size();
    const auto take = [&](const char* kind) {
        sections.push_back({pos, WordAt(bytes, pos), kind});
        pos += 4 + sections.back().length;
        return sections.back().length;
    };
    take("header");
    bool attachments = false;
    while (pos < bytes.size()) {
        if (attachments) {
            take("attach");
            take("data");
        } else if (take("node") == 0) {
            sections.back().kind = "zero";
            attachments = true;
        } else {
            take("body");
        }
    }
    return sections;
}

// The n-th section of `kind` (0 the first).
Section Nth(const std::vector<Section>& sections, const std::string& kind, int n)
{
    for (const Section& section : sections)
        if (section.kind == kind && n-- == 0)
            return section;
    ADD_FAILURE() << "no " << kind;
    return {};
}

size_t End(const Section& section) { return section.at + 4 + section.length; }

// `bytes` with `from` replaced by `to` inside the record of `section`, its length word made to fit.
std::string Replaced(std::string bytes, const Section& section, const std::string& from, const std::string& to)
{
    const size_t at = bytes.find(from, section.at + 4);
    EXPECT_LT(at, End(section)) << from;
    bytes.replace(at, from.size(), to);
    const uint32_t length = static_cast<uint32_t>(section.length + to.size() - from.size());
    for (size_t i = 0; i < 4; ++i)
        bytes[section.at + i] = static_cast<char>(length >> (8 * i));
    return bytes;
}

std::string WithWord(std::string bytes, size_t at, uint32_t word)
{
    for (size_t i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>(word >> (8 * i));
    return bytes;
}

// Notebooks damaged in every way the format lets the reader tell, made from a small plain and a
// small enciphered notebook with attachments: cut at each boundary of its sections and inside
// them, node levels broken, an enciphered title changed, the attachment records changed. Each
// opens read-only with saving prohibited after a message that says what is wrong, shows the nodes
// that could be read, and leaves the file as it was with nothing beside it. It does so as well
// when a plain notebook was read before its page existed (the program's start); an enciphered one
// is then left to the page, which asks for the password.
TEST_F(PageFileTest, DamagedNotebooksOpenReadOnlySayingWhatIsWrong)
{
    fs::create_directories(Path("bookwork"));
    const std::vector<std::string> all = {"ルート"_sj, " one", "  child", " two", " three"};
    const std::vector<std::string> upToOne = {"ルート"_sj, " one", "  child"};
    const std::string notFound = "のデータが見つかりません"_sj;
    const std::string cutShort = "のデータが途中で終わっています"_sj;
    const std::string unreadable("\xFF\xFE\x81\0", 4);

    for (const bool enciphered : {false, true}) {
        SCOPED_TRACE(enciphered ? "enciphered" : "plain");
        Spit(T_NoteFile::AttachmentWorkFileName(Path("bookwork"), 1), std::string(500, 'a'));
        Spit(T_NoteFile::AttachmentWorkFileName(Path("bookwork"), 2), std::string(3000, 'b'));
        Book book;
        T_TreeNode* one = book.Plain("one", "first\r\n");
        one->AddAttachment("a.txt", 1 | R_Attach::kInWorkFile);
        book.Plain("child", "below\r\n", one);
        book.Rich("two", "second")->AddAttachment("b.bin", 2 | R_Attach::kInWorkFile);
        book.Plain("three", "third\r\n");
        if (enciphered)
            book.file.Verifier = PasswordHash("pw");
        book.root->KeepIndex = -1;
        book.file.SaveToFile(Path("whole.qon"), {}, Path("bookwork"), "", book.root);
        const std::string whole = Slurp(Path("whole.qon"));
        const std::vector<Section> s = Sections(whole);
        const Section child = Nth(s, "node", 2), two = Nth(s, "node", 3);
        const Section firstAttach = Nth(s, "attach", 0), firstData = Nth(s, "data", 0);
        const Section lastData = Nth(s, "data", 1);

        struct Case {
            std::string name;
            std::string bytes;
            std::string says;  // a part of the message; empty: the notebook opens as usual
            std::vector<std::string> kept;
        };
        std::vector<Case> cases = {
            {"sound", whole, "", all},
            {"cut after the header", whole.substr(0, End(s[0])), "ノードの記録がありません"_sj, {"ルート"_sj}},
            {"a level that jumps", Replaced(whole, child, "level=2", "level=4"), "階層が飛んでいます"_sj, all},
            {"a huge level", Replaced(whole, child, "level=2", "level=2147483647"), "階層が飛んでいます"_sj, all},
            {"a negative level", Replaced(whole, two, "level=1", "level=-1"), "4 番目のノードの階層が壊れています"_sj,
             upToOne},
            {"a level past any integer", Replaced(whole, two, "level=1", "level=4294967297"),
             "4 番目のノードの階層が壊れています"_sj, upToOne},
            {"cut before the attachments", whole.substr(0, Nth(s, "zero", 0).at), "「a.txt」"_sj + notFound, all},
            {"cut after the zero word", whole.substr(0, End(Nth(s, "zero", 0))), "「a.txt」"_sj + notFound, all},
            {"cut inside an attachment header", whole.substr(0, firstAttach.at + 12), "「a.txt」"_sj + notFound, all},
            {"cut inside a data length word", whole.substr(0, firstData.at + 2), "「a.txt」"_sj + cutShort, all},
            {"cut inside the data", whole.substr(0, firstData.at + 100), "「a.txt」"_sj + cutShort, all},
            {"cut between the attachments", whole.substr(0, End(firstData)), "「b.bin」"_sj + notFound, all},
            {"cut inside the last data", whole.substr(0, whole.size() - 1), "「b.bin」"_sj + cutShort, all},
            {"a changed attachment name", Replaced(whole, firstAttach, "name=001", "name=003"),
             "「a.txt」"_sj + notFound, all},
            {"an unreadable attachment name", Replaced(whole, firstAttach, "name=001", "name=" + unreadable),
             "「a.txt」"_sj + notFound, all},
            {"a changed attachment type", Replaced(whole, firstAttach, "type=Attach", "type=Attacx"),
             "「a.txt」"_sj + notFound, all},
            {"a header length of 4 GB", WithWord(whole, firstAttach.at, 0xFFFFFFFF), "「a.txt」"_sj + notFound, all},
            {"a data length of 2 GB", WithWord(whole, firstData.at, 0x80000000), "「a.txt」"_sj + cutShort, all},
            {"a data length of 4 GB", WithWord(whole, firstData.at, 0xFFFFFFFF), "「a.txt」"_sj + cutShort, all},
            {"the last data length of 2 GB", WithWord(whole, lastData.at, 0x80000000), "「b.bin」"_sj + cutShort, all},
        };
        if (enciphered) {
            std::string title = whole;
            title[whole.find("text=", two.at) + 7] = '"';
            cases.push_back({"a changed byte in a title", title, "4 番目のノードの暗号化されたタイトルが壊れています"_sj, {}});
            const std::string titleEnd = whole.substr(whole.find("\r\nimageindex", two.at) - 1, 13);
            cases.push_back({"a title one byte short", Replaced(whole, two, titleEnd, titleEnd.substr(1)),
                             "4 番目のノードの暗号化されたタイトルが壊れています"_sj, {}});
        }

        for (const Case& c : cases) {
            for (const bool preload : {false, true}) {
                SCOPED_TRACE(c.name + (preload ? ", read before the page" : ""));
                const fs::path folder = Path("damaged");
                fs::remove_all(folder);
                fs::create_directories(folder);
                const std::string file = (folder / "broken.qon").string();
                Spit(file, c.bytes);
                {
                    testsupport::ScriptedPrompter prompter;
                    if (enciphered && !password.Remembers())
                        prompter.AnswerDialog<TfrmPassword>([](TfrmPassword& dialog) {
                            dialog.edtPassword->setText("pw");
                            dialog.btnOk->click();
                            return dialog.result();
                        });
                    if (!c.says.empty())
                        prompter.Answer(vcl::mrOk, c.says);
                    TfraPage& page = NewPage();
                    page.FileName = file;
                    std::unique_ptr<T_PreloadedNotebook> preloaded;
                    if (preload) {
                        T_NotebookPreload reading(file, page.SysOptions(), TfraPage::RootTitle());
                        preloaded = reading.Take(file, page.SysOptions(), TfraPage::RootTitle());
                        EXPECT_EQ(preloaded == nullptr, enciphered);
                    }
                    ASSERT_NO_THROW(EXPECT_TRUE(page.LoadFile(file, preloaded.get())));
                    Settle();
                    EXPECT_EQ(prompter.Pending(), 0);
                    if (!c.says.empty()) {
                        ASSERT_FALSE(prompter.Asked().empty());
                        EXPECT_NE(prompter.Asked().back().text.find("ファイル \""_sj + file + "\" は壊れています。"_sj),
                                  std::string::npos);
                    }
                    if (!c.kept.empty()) {
                        EXPECT_EQ(Titles(*page.Tree()), c.kept);
                    }
                    const bool damaged = !c.says.empty();
                    EXPECT_EQ(page.SaveProhibited, damaged);
                    EXPECT_EQ(page.GetState(TfraPage::kStateReadOnly), damaged);
                    EXPECT_EQ(page.Tree()->ReadOnly(), damaged);
                    delete page.parentWidget();
                }
                EXPECT_EQ(Slurp(file), c.bytes);
                std::vector<std::string> beside;
                for (const auto& entry : fs::directory_iterator(folder))
                    beside.push_back(entry.path().filename().string());
                EXPECT_EQ(beside, std::vector<std::string>{"broken.qon"});
            }
        }
    }
}

// Each save with nine backups moves the older files one number up; the tenth save drops the
// oldest.
TEST_F(PageFileTest, BackupsRotateOneToNine)
{
    Book book;
    book.Plain("v", "0\r\n");
    book.Save(Path("book.qon"));
    TfraPage& page = Open(Path("book.qon"));
    T_TreeNode* node = FindTitle(*page.Tree(), "v");
    ShowInTab(page, node);
    for (int version = 1; version <= 10; ++version) {
        Active(page).GetEditor()->SetText(std::to_string(version) + "\r\n");
        Active(page).SetModified(true);
        page.SaveFile("", 9, "");
    }
    const auto bodyOf = [](const std::string& path) {
        T_NewNodeDefaults defaults;
        vcl::TTreeNodes nodes;
        nodes.SetNodeFactory(T_TreeNode::Factory(defaults));
        auto* root = static_cast<T_TreeNode*>(nodes.AddChild(nullptr, "r"));
        T_NoteFile file;
        if (file.LoadFromFile(path, root, {}, false) != kLoadOk || !root->GetFirstChild())
            return std::string("(unreadable)");
        return static_cast<T_TreeNode*>(root->GetFirstChild())->Body.Text();
    };
    EXPECT_EQ(bodyOf(Path("book.qon")), "10\r\n");
    for (int n = 1; n <= 9; ++n) {
        SCOPED_TRACE(n);
        const std::string backup = Path("book.qon.bak" + std::to_string(n));
        EXPECT_EQ(bodyOf(backup), std::to_string(10 - n) + "\r\n");
        struct stat st {};
        ASSERT_EQ(::stat(backup.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0222, 0u) << "backups are read-only";
    }
    EXPECT_FALSE(fs::exists(Path("book.qon.bak10")));
    EXPECT_TRUE(page.MovedToBackup);
    struct stat st {};
    ASSERT_EQ(::stat(Path("book.qon").c_str(), &st), 0);
    EXPECT_NE(st.st_mode & 0200, 0u) << "the notebook stays writable";
}

// Another program rewrote the file after it was loaded: the save asks first; No leaves that
// program's file, Yes overwrites it.
TEST_F(PageFileTest, FileRewrittenBehindTheBackIsOverwrittenOnlyOnYes)
{
    Book book;
    book.Plain("node", "ours\r\n");
    book.Save(Path("book.qon"));
    TfraPage& page = Open(Path("book.qon"));
    EXPECT_FALSE(page.FileChangedOnDisk());
    page.MarkModified();

    const std::string theirs = "rewritten by another program, a little longer";
    Spit(Path("book.qon"), theirs);
    ASSERT_TRUE(page.FileChangedOnDisk());

    {
        testsupport::ScriptedPrompter prompter;
        prompter.Answer(win::IDNO, "他のプログラム"_sj);
        EXPECT_THROW(page.SaveFile("", 3, ""), ESaveDeclined);
        ASSERT_EQ(prompter.Asked().size(), 1u);
        EXPECT_NE(prompter.Asked()[0].text.find(Path("book.qon")), std::string::npos);
        EXPECT_EQ(vcl::ButtonsOf(prompter.Asked()[0].flags).Default, win::IDNO);
    }
    EXPECT_EQ(Slurp(Path("book.qon")), theirs);
    EXPECT_FALSE(fs::exists(Path("book.qon.bak1")));
    EXPECT_TRUE(page.Modified());

    {
        testsupport::ScriptedPrompter prompter;
        prompter.Answer(win::IDYES);
        page.SaveFile("", 0, "");
    }
    EXPECT_EQ(HeaderOf(Path("book.qon")).Version, kNoteFileVersion);
    EXPECT_FALSE(page.Modified());
    EXPECT_FALSE(page.FileChangedOnDisk());
}

// A notebook with an attachment is typed into; then another program puts a notebook of its own
// in its place: written over it in place (as cp does) or as a new file renamed over it (as most
// editors save). A save over the page's own file writes only while the attachment can still be
// had from the file as read: the page holds that file open, which keeps a renamed-over file
// readable. Otherwise the save is refused naming the other program, and nothing is written. A
// save under another name then writes every node, with the attachment when it can be had and
// else without it once the user has agreed to a question that names it; the page holds that
// whole file from then on. Nothing typed is lost on any way.
TEST_F(PageFileTest, EditsSurviveAnotherProgramReplacingANotebookWithAttachments)
{
    fs::create_directories(Path("bookwork"));
    const std::string data = std::string("attachment\0bytes", 16) + std::string(3000, 'q');
    {
        Book theirs;
        theirs.Plain("theirs", "written by another program\r\n");
        theirs.Save(Path("theirs.qon"));
    }
    const std::string theirs = Slurp(Path("theirs.qon"));

    enum Replace { kInPlace, kByRename };
    // One save: over the page's own file (after Yes to the question about the other program's
    // write) or under other.qon, with the answer to the question naming what cannot be had.
    struct Step {
        bool own;
        std::optional<int> agree;  // the answer to the question about the attachment; none: not asked
        bool written;
    };
    struct Case {
        const char* name;
        Replace replace;
        bool enciphered;
        std::vector<Step> steps;
        bool attachmentKept;  // in the file the last save wrote
    };
    const Case cases[] = {
        {"in place, saved over", kInPlace, false, {{true, std::nullopt, false}}, false},
        {"in place, saved over, then under another name", kInPlace, true,
         {{true, std::nullopt, false}, {false, vcl::mrYes, true}}, false},
        {"in place, another name declined", kInPlace, false, {{false, vcl::mrNo, false}}, false},
        {"in place, another name", kInPlace, true, {{false, vcl::mrYes, true}}, false},
        {"renamed over, saved over", kByRename, true, {{true, std::nullopt, true}}, true},
        {"renamed over, another name", kByRename, false, {{false, std::nullopt, true}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(Path("other.qon"));
        // The writer takes the work file in.
        Spit(T_NoteFile::AttachmentWorkFileName(Path("bookwork"), 1), data);
        Book book;
        book.Plain("with", "w\r\n")->AddAttachment("a.bin", 1 | R_Attach::kInWorkFile);
        book.Plain("plain", "old line\r\n");
        if (c.enciphered)
            book.file.Verifier = PasswordHash("pw");
        book.root->KeepIndex = -1;
        book.file.SaveToFile(Path("book.qon"), {}, Path("bookwork"), "", book.root);
        const fs::file_time_type loadedTime = fs::last_write_time(Path("book.qon"));

        password.Forget();
        std::optional<testsupport::ScriptedPrompter> unlock;
        if (c.enciphered) {
            unlock.emplace();
            unlock->AnswerDialog<TfrmPassword>([](TfrmPassword& dialog) {
                dialog.edtPassword->setText("pw");
                dialog.btnOk->click();
                return dialog.result();
            });
        }
        TfraPage& page = Open(Path("book.qon"));
        unlock.reset();
        ShowInTab(page, FindTitle(*page.Tree(), "plain"));
        QTest::keyClicks(&Active(page).PlainEditor(), "typed line ");
        ASSERT_TRUE(page.Modified());

        if (c.replace == kInPlace) {
            Spit(Path("book.qon"), theirs);
        } else {
            fs::copy_file(Path("theirs.qon"), Path("new.tmp"), fs::copy_options::overwrite_existing);
            fs::rename(Path("new.tmp"), Path("book.qon"));
        }
        fs::last_write_time(Path("book.qon"), loadedTime + std::chrono::seconds(5));

        std::string lastWritten;
        for (const Step& step : c.steps) {
            testsupport::ScriptedPrompter prompter;
            if (step.own)
                prompter.Answer(win::IDYES, "他のプログラムによって変更されています"_sj);
            if (step.own && !step.written)
                prompter.Answer(vcl::mrOk, "他のプログラムによって書き換えられた"_sj);
            if (step.agree)
                prompter.Answer(*step.agree, "「a.bin」"_sj);
            const std::string target = step.own ? std::string() : Path("other.qon");
            bool written = true;
            try {
                page.SaveFile(target, 0, "");
            } catch (const ESaveDeclined&) {
                written = false;
            }
            EXPECT_EQ(written, step.written);
            if (written) {
                lastWritten = step.own ? Path("book.qon") : Path("other.qon");
            } else if (step.own) {
                EXPECT_TRUE(page.SaveProhibited) << "the notebook turns read-only";
            }
        }
        Settle();

        if (lastWritten.empty()) {
            EXPECT_TRUE(page.Modified());
            EXPECT_EQ(Slurp(Path("book.qon")), theirs) << "a refused save touched the file";
            EXPECT_FALSE(fs::exists(Path("other.qon")));
            page.Notes()->StoreAllTexts(false);
            EXPECT_EQ(FindTitle(*page.Tree(), "plain")->Body.Text(), "typed line old line\r\n") << "the page keeps the edit";
            continue;
        }
        EXPECT_FALSE(page.Modified());
        EXPECT_EQ(page.FileName, lastWritten);
        EXPECT_FALSE(page.SaveProhibited) << "the page holds the whole of the file it wrote";
        EXPECT_FALSE(page.GetState(TfraPage::kStateReadOnly));
        if (lastWritten != Path("book.qon")) {
            EXPECT_EQ(Slurp(Path("book.qon")), theirs) << "the other program's file stays";
        }
        EXPECT_EQ(FindTitle(*page.Tree(), "with")->Attachments.size(), c.attachmentKept ? 1u : 0u);

        // An independent read of what was written.
        Book read;
        T_NoteFile reader;
        reader.OnPassword = [](T_NoteFile&, const std::string&, std::string& typed) { typed = "pw"; };
        ASSERT_EQ(reader.LoadFromFile(lastWritten, read.root, {}, false), kLoadOk);
        EXPECT_EQ(reader.Damage, "");
        EXPECT_EQ(Titles(read.root), (std::vector<std::string>{"ルート"_sj, " with", " plain"}));
        EXPECT_EQ(FindIn(read.root, "plain")->Body.Text(), "typed line old line\r\n");
        const T_TreeNode* with = FindIn(read.root, "with");
        ASSERT_EQ(with->Attachments.size(), c.attachmentKept ? 1u : 0u);
        if (c.attachmentKept) {
            std::string stored;
            T_NoteFile::AttachmentToStream(lastWritten, stored, with->Attachments[0].Number);
            EXPECT_EQ(stored, data);
        }
    }
}

// Another program writes the notebook in place while the save copies the attachments out of it:
// the refusal says so, as the one before the copy does, rather than naming an attachment it
// could not find, and the file stays as the other program left it.
TEST_F(PageFileTest, ASaveMetByAnotherProgramWritingTheFileSaysSo)
{
    fs::create_directories(Path("bookwork"));
    // Larger than the copy's buffer: the first write happens while the copy is under way.
    Spit(T_NoteFile::AttachmentWorkFileName(Path("bookwork"), 1), std::string(3 << 20, 'q'));
    Book book;
    book.Plain("with", "w\r\n")->AddAttachment("添付1.bin"_sj, 1 | R_Attach::kInWorkFile);
    book.root->KeepIndex = -1;
    book.file.SaveToFile(Path("book.qon"), {}, Path("bookwork"), "", book.root);
    {
        Book other;
        other.Plain("theirs", "written by another program\r\n");
        other.Save(Path("theirs.qon"));
    }
    const std::string theirs = Slurp(Path("theirs.qon"));

    TfraPage& page = Open(Path("book.qon"));
    page.MarkModified();

    static std::function<void()> atFirstWrite;
    atFirstWrite = [&] { Spit(Path("book.qon"), theirs); };
    struct OtherProgramAtFirstWrite {
        win::TFileCalls old;
        OtherProgramAtFirstWrite() : old(win::FileCalls())
        {
            win::TFileCalls calls = old;
            calls.write = [](int fd, const void* data, size_t size) {
                if (atFirstWrite)
                    std::exchange(atFirstWrite, nullptr)();
                return ::write(fd, data, size);
            };
            win::SetFileCalls(calls);
        }
        ~OtherProgramAtFirstWrite()
        {
            win::SetFileCalls(old);
            atFirstWrite = nullptr;
        }
    };
    testsupport::ScriptedPrompter prompter;
    prompter.Answer(vcl::mrOk, "読み込みの後でファイルが他のプログラムによって書き換えられた"_sj);
    {
        OtherProgramAtFirstWrite other;
        EXPECT_THROW(page.SaveFile("", 0, ""), ESaveDeclined);
    }
    EXPECT_EQ(Slurp(Path("book.qon")), theirs);
    EXPECT_TRUE(page.Modified());
    EXPECT_TRUE(page.SaveProhibited);
}

// Answers Yes to every question (another program may write the file any number of times) and
// keeps their texts in order.
class TYesPrompter : public vcl::TPrompter {
public:
    std::vector<std::string> asked;
    int MessageBox(const std::string& text, const std::string&, unsigned) override
    {
        asked.push_back(text);
        return win::IDYES;
    }
    int MessageDlg(const std::string& text, vcl::TMsgDlgType, vcl::TMsgDlgButtons, vcl::TDlgPlacement*) override
    {
        asked.push_back(text);
        return vcl::mrOk;
    }
    int RunModal(vcl::TModalDialog&) override
    {
        ADD_FAILURE() << "a dialog during a save";
        return vcl::mrCancel;
    }
    bool Told(const std::string& part) const
    {
        return std::any_of(asked.begin(), asked.end(), [&](const std::string& text) { return text.find(part) != std::string::npos; });
    }
};

// A notebook of a megabyte and more keeps its bodies in the file after the load. Another program
// writes the file in place (the same bytes, as a sync tool does) before the save, while the
// reader thread runs, and all through the save (while it collects the bodies, writes and
// replaces). Whatever the moment, the file ends as the other program left it or as the complete
// new notebook: no node that had text is written empty, and the damage report comes instead of
// the save, never after it.
TEST_F(PageFileTest, ASaveWhileAnotherProgramWritesTheFileWritesNoBodyItCouldNotRead)
{
    constexpr int kNodes = 1100;
    const auto bodyOf = [](int i) { return std::string(1000, static_cast<char>('a' + i % 26)) + std::to_string(i) + "\r\n"; };
    {
        Book book;
        for (int i = 0; i < kNodes; ++i)
            book.Plain("n" + std::to_string(i), bodyOf(i));
        book.Save(Path("big.qon"));
    }
    const std::string original = Slurp(Path("big.qon"));
    ASSERT_GE(static_cast<int64_t>(original.size()), T_NoteFile::kBodiesInFileFrom);
    const fs::file_time_type loadedTime = fs::last_write_time(Path("big.qon"));
    std::atomic<int> writes{0};
    const auto rewrite = [&] {
        Spit(Path("big.qon"), original);
        // A time of its own, whatever the clock's grain.
        fs::last_write_time(Path("big.qon"), loadedTime + std::chrono::seconds(++writes));
    };

    enum Stage { kBeforeTheSave, kWhileTheReaderRuns, kAllThroughTheSave };
    int saves = 0, refusals = 0;
    for (const Stage stage : {kBeforeTheSave, kWhileTheReaderRuns, kAllThroughTheSave}) {
        for (int round = 0; round < 4; ++round) {
            SCOPED_TRACE(testing::Message() << "stage " << stage << ", round " << round);
            Spit(Path("big.qon"), original);
            fs::last_write_time(Path("big.qon"), loadedTime);
            TYesPrompter prompter;
            const vcl::TPrompterScope scope(prompter);
            TfraPage& page = NewPage();
            page.FileName = Path("big.qon");
            std::jthread other;
            if (stage == kWhileTheReaderRuns)
                other = std::jthread([&] {
                    for (int k = 0; k < 3; ++k)
                        rewrite();
                });
            // A load the other program cut short may fail; then nothing was opened to save.
            bool loaded = false;
            try {
                loaded = page.LoadFile(Path("big.qon"));
            } catch (const vcl::Exception&) {
            }
            if (!loaded)
                continue;
            if (stage == kBeforeTheSave)
                rewrite();
            T_TreeNode* first = FindTitle(*page.Tree(), "n0");
            ASSERT_NE(first, nullptr);
            first->Body = std::string("the user's new text\r\n");
            page.MarkModified();
            if (stage == kAllThroughTheSave)
                other = std::jthread([&](std::stop_token stop) {
                    while (!stop.stop_requested())
                        rewrite();
                });

            bool saved = false;
            if (!page.SaveProhibited) {
                try {
                    page.SaveFile("", 0, "");
                    saved = true;
                } catch (const ESaveDeclined&) {
                }
            }
            other = std::jthread();
            Settle();

            // A refusal says why: the file is damaged, or another program rewrote it.
            const bool damageTold =
                prompter.Told("壊れています"_sj) || prompter.Told("他のプログラムによって書き換えられた"_sj);
            const std::string now = Slurp(Path("big.qon"));
            if (saved) {
                ++saves;
                EXPECT_FALSE(damageTold) << "the damage was reported after the save";
                EXPECT_FALSE(page.Modified());
            } else {
                ++refusals;
                EXPECT_TRUE(damageTold) << "a save that wrote nothing said nothing";
                EXPECT_TRUE(page.SaveProhibited);
                EXPECT_TRUE(page.GetState(TfraPage::kStateReadOnly));
                EXPECT_EQ(now, original) << "a refused save touched the file";
            }
            if (now == original)
                continue;  // the other program's (or the untouched) file
            // An independent read of what was written: the complete new notebook.
            Book read;
            T_NoteFile reader;
            ASSERT_EQ(reader.LoadFromFile(Path("big.qon"), read.root, {}, false), kLoadOk);
            int checked = 0;
            for (vcl::TTreeNode* n = read.root->GetFirstChild(); n; n = n->GetNextSibling()) {
                const auto* node = static_cast<const T_TreeNode*>(n);
                const int i = std::stoi(node->Text().substr(1));
                EXPECT_EQ(node->Body.Text(), i == 0 ? std::string("the user's new text\r\n") : bodyOf(i)) << node->Text();
                ++checked;
            }
            EXPECT_EQ(checked, kNodes);
        }
    }
    std::printf("saves %d, refusals %d\n", saves, refusals);
}

// Kept node tabs come back in their stored order, locked as they were; the selected node takes
// the tab that follows the selection.
TEST_F(PageFileTest, KeptTabsComeBackInOrder)
{
    Book book;
    T_TreeNode* a = book.Plain("A", "a\r\n");
    T_TreeNode* b = book.Plain("B", "b\r\n");
    book.Plain("C", "c\r\n");
    T_TreeNode* d = book.Plain("D", "d\r\n");
    a->KeepIndex = 2;
    a->StateFlags = T_TreeNode::kStateFixedTab;
    b->KeepIndex = 0;
    b->StateFlags = T_TreeNode::kStateFixedTab;
    d->KeepIndex = 1;
    d->StateFlags = T_TreeNode::kStateSelected;
    book.Save(Path("kept.qon"));

    const TSysOptions keep{TSysOption::eSYS_KEEPNODE, TSysOption::eSYS_KEEPFIXEDTAB};
    TfraPage& page = Open(Path("kept.qon"), keep);
    EXPECT_EQ(TabNodes(page), (std::vector<std::string>{"B#", "D", "A#"}));
    EXPECT_EQ(Active(page).Node()->Text(), "D");
    EXPECT_EQ(page.Tree()->Selected()->Text(), "D");

    // Stored again and saved, the same tabs come back.
    page.SetSysOptions(keep | TSysOptions{TSysOption::eSYS_SAVEKEEPNODE});
    page.SaveFile("", 0, "");
    TfraPage& again = Open(Path("kept.qon"), keep);
    EXPECT_EQ(TabNodes(again), TabNodes(page));
}

// Nodes made in the session and saved without the tab states are no kept tabs at the next load.
TEST_F(PageFileTest, NewNodeIsNoKeptTab)
{
    Book book;
    book.Plain("A", "a\r\n")->StateFlags = T_TreeNode::kStateSelected;
    book.Save(Path("book.qon"));
    const TSysOptions keep{TSysOption::eSYS_KEEPNODE, TSysOption::eSYS_KEEPFIXEDTAB};
    TfraPage& page = Open(Path("book.qon"), keep);
    page.Tree()->Items().AddChild(page.Tree()->Items().GetFirstNode(), "new 1");
    page.Tree()->Items().AddChild(page.Tree()->Items().GetFirstNode(), "new 2");
    page.SaveFile("", 0, "");

    TfraPage& again = Open(Path("book.qon"), keep);
    EXPECT_EQ(TabNodes(again), std::vector<std::string>{"A"});
}

// Loading a notebook that reports due nodes posts the notice; it shows once the event loop runs.
TEST_F(PageFileTest, DueNodesAreReportedAfterLoading)
{
    const std::string today = "2026/04/01";  // the fake clock's day
    const struct {
        const char* name;
        bool notifyToday, notifyOut;
        std::string text;  // "" no notice
    } cases[] = {
        {"due today", true, false, "以下のノードが見つかりました。\r\n\r\n　期限当日ノードが 2 個"_sj},
        {"overdue", false, true, "以下のノードが見つかりました。\r\n\r\n　期限切れノードが 1 個"_sj},
        {"both", true, true,
         "以下のノードが見つかりました。\r\n\r\n　期限当日ノードが 2 個\r\n　期限切れノードが 1 個"_sj},
        {"neither asked", false, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Book book;
        book.Plain("t1", "")->NodeDate.Dates[R_NodeDate::kDue] = today;
        book.Plain("t2", "")->NodeDate.Dates[R_NodeDate::kDue] = today;
        book.Plain("late", "")->NodeDate.Dates[R_NodeDate::kDue] = "2026/03/01";
        book.Plain("later", "")->NodeDate.Dates[R_NodeDate::kDue] = "2026/05/01";
        book.file.NotifyLimitToday = c.notifyToday;
        book.file.NotifyLimitOut = c.notifyOut;
        book.Save(Path("due.qon"));

        testsupport::ScriptedPrompter prompter;
        if (!c.text.empty())
            prompter.Answer(vcl::mrOk);
        TfraPage& page = NewPage();
        page.FileName = Path("due.qon");
        ASSERT_TRUE(page.LoadFile(Path("due.qon")));
        EXPECT_TRUE(prompter.Asked().empty()) << "shown before the event loop ran";
        Settle();
        if (c.text.empty()) {
            EXPECT_TRUE(prompter.Asked().empty());
        } else {
            ASSERT_EQ(prompter.Asked().size(), 1u);
            EXPECT_EQ(prompter.Asked()[0].text, c.text);
            EXPECT_EQ(prompter.Asked()[0].type, vcl::mtInformation);
        }
    }
}

// A one-node template merges into the text of the current node tab by the two doctypes.
TEST_F(PageFileTest, OneNodeTemplateMergesIntoTheCurrentText)
{
    const struct {
        const char* name;
        bool currentRich, templateRich;
        std::string expected;  // the current editor's text afterwards
    } cases[] = {
        {"rich into rich", true, true, "aTPLc"},
        {"plain into rich", true, false, "aTPLc"},
        {"rich into plain", false, true, "aTPLc"},
        {"plain into plain", false, false, "aTPLc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Book piece;
        piece.root->DocType = c.templateRich ? T_TreeNode::kDocRtf : T_TreeNode::kDocTxt;
        piece.root->Body = c.templateRich ? "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 TPL\\par}" : "TPL";
        piece.Save(Path("piece.qon"));

        Book book;
        T_TreeNode* node = c.currentRich ? book.Rich("cur", "abc") : book.Plain("cur", "abc");
        node->StateFlags = T_TreeNode::kStateSelected;
        book.Save(Path("book.qon"));
        TfraPage& page = Open(Path("book.qon"), {TSysOption::eSYS_KEEPNODE});
        ASSERT_EQ(Active(page).Node()->Text(), "cur");
        Active(page).GetEditor()->SetSelection(1, 1);

        EXPECT_EQ(page.LoadTemplate(Path("piece.qon"), false), kLoadOk);
        std::string text = Active(page).GetEditor()->Text();
        while (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0)
            text.resize(text.size() - 2);
        EXPECT_EQ(text, c.expected);
        EXPECT_EQ(Titles(*page.Tree()), (std::vector<std::string>{"ルート"_sj, " cur"}));
        EXPECT_TRUE(page.Modified());
    }
}

// A template of several nodes goes below the selected node; one whose top node carries icon 2
// gives only its children.
TEST_F(PageFileTest, TemplateTreeGoesBelowTheSelectedNode)
{
    for (const int icon : {2, 5}) {
        SCOPED_TRACE(icon);
        Book piece;
        piece.root->SetImageIndex(icon);
        piece.Plain("t1", "1\r\n");
        piece.Plain("t2", "2\r\n");
        piece.Save(Path("piece.qon"));

        Book book;
        book.Plain("sel", "s\r\n")->StateFlags = T_TreeNode::kStateSelected;
        book.Save(Path("book.qon"));
        TfraPage& page = Open(Path("book.qon"), {TSysOption::eSYS_KEEPNODE});
        ASSERT_EQ(page.Tree()->Selected()->Text(), "sel");
        EXPECT_EQ(page.LoadTemplate(Path("piece.qon"), false), kLoadOk);
        const std::vector<std::string> expected =
            icon == 2 ? std::vector<std::string>{"ルート"_sj, " sel", "  t1", "  t2"}
                      : std::vector<std::string>{"ルート"_sj, " sel", "  piece", "   t1", "   t2"};
        EXPECT_EQ(Titles(*page.Tree()), expected);
    }
}

// A template whose reading stopped at damage (here a level that jumps) goes in as far as it
// could be read, and the user is told that it is damaged; a whole one says nothing. (One cut
// inside a record fails whole, with the reader's message.)
// A template that cannot be read (missing, or no notebook) inserts nothing: the tree and the
// notebook's unmodified state stay as they were.
TEST_F(PageFileTest, AnUnreadableTemplateLeavesTheNotebookUnchanged)
{
    Spit(Path("text.qon"), "just some text\r\n");
    const struct {
        const char* name;
        const char* file;
        bool raises;
    } cases[] = {
        {"a missing file", "missing.qon", true},
        {"a file that is no notebook", "text.qon", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Book book;
        book.Plain("sel", "s\r\n")->StateFlags = T_TreeNode::kStateSelected;
        book.Save(Path("book.qon"));
        TfraPage& page = Open(Path("book.qon"), {TSysOption::eSYS_KEEPNODE});
        ASSERT_FALSE(page.Modified());
        const std::vector<std::string> before = Titles(*page.Tree());
        if (c.raises)
            EXPECT_ANY_THROW(page.LoadTemplate(Path(c.file), false));
        else
            EXPECT_EQ(page.LoadTemplate(Path(c.file), false), kLoadNotNotebook);
        EXPECT_EQ(Titles(*page.Tree()), before);
        EXPECT_FALSE(page.Modified());
    }
}

TEST_F(PageFileTest, ADamagedTemplateGoesInWithAWarning)
{
    Book piece;
    piece.Plain("t1", "1\r\n");
    piece.Plain("t2", "2\r\n");
    piece.Save(Path("whole.qon"));
    const std::string whole = Slurp(Path("whole.qon"));
    std::string jump = whole;
    const size_t level = jump.rfind("level=1");
    ASSERT_NE(level, std::string::npos);
    jump.replace(level, 7, "level=5");

    const struct {
        const char* name;
        std::string bytes;
        bool warned;
    } cases[] = {{"whole", whole, false}, {"a level that jumps", jump, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Spit(Path("piece.qon"), c.bytes);
        Book book;
        book.Plain("sel", "s\r\n")->StateFlags = T_TreeNode::kStateSelected;
        book.Save(Path("book.qon"));
        TfraPage& page = Open(Path("book.qon"), {TSysOption::eSYS_KEEPNODE});
        testsupport::ScriptedPrompter prompter;
        if (c.warned)
            prompter.Answer(vcl::mrOk, "テンプレート \""_sj + Path("piece.qon") + "\" は壊れています"_sj);
        EXPECT_EQ(page.LoadTemplate(Path("piece.qon"), false), kLoadOk);
        EXPECT_EQ(prompter.Pending(), 0);
        EXPECT_EQ(prompter.Asked().size(), c.warned ? 1U : 0U);
        EXPECT_NE(FindTitle(*page.Tree(), "t1"), nullptr);
    }
}

// Attachments of a template are stored with the notebook under numbers of its own: they keep
// their bytes, and so do the notebook's attachments of the same number.
TEST_F(PageFileTest, TemplateAttachmentsKeepTheirBytes)
{
    fs::create_directories(Path("work1"));
    fs::create_directories(Path("work2"));
    Spit(T_NoteFile::AttachmentWorkFileName(Path("work1"), 1), "notebook's own");
    Spit(T_NoteFile::AttachmentWorkFileName(Path("work2"), 1), "from the template");
    Book piece;
    piece.Plain("t1", "1\r\n")->AddAttachment("tpl.txt", 1 | R_Attach::kInWorkFile);
    piece.Plain("t2", "2\r\n");
    piece.root->KeepIndex = -1;
    piece.file.SaveToFile(Path("piece.qon"), {}, Path("work2"), "", piece.root);
    Book book;
    book.Plain("own", "o\r\n")->AddAttachment("own.txt", 1 | R_Attach::kInWorkFile);
    book.root->KeepIndex = -1;
    book.file.SaveToFile(Path("book.qon"), {}, Path("work1"), "", book.root);

    TfraPage& page = Open(Path("book.qon"));
    page.Tree()->SetSelected(FindTitle(*page.Tree(), "own"));
    ASSERT_EQ(page.LoadTemplate(Path("piece.qon"), false), kLoadOk);
    page.SaveFile("", 0, "");

    TfraPage& again = Open(Path("book.qon"));
    const auto bytesOf = [&](const std::string& title) {
        const T_TreeNode* node = FindTitle(*again.Tree(), title);
        if (!node || node->Attachments.size() != 1)
            return std::string("(no attachment)");
        std::string bytes;
        T_NoteFile::AttachmentToStream(Path("book.qon"), bytes, node->Attachments[0].Number);
        return bytes;
    };
    EXPECT_EQ(bytesOf("own"), "notebook's own");
    EXPECT_EQ(bytesOf("t1"), "from the template");
}

// The template's user icons go to a page without its own as the CopyTemplateIcon setting says.
TEST_F(PageFileTest, TemplateUserIconsAreCopiedAsTheSettingSays)
{
    const std::string icons("BM\x22\0\0\0", 6);
    const struct {
        int setting;
        std::optional<int> answer;  // the question's answer; nullopt: not asked
        bool copied;
    } cases[] = {
        {0, std::nullopt, false},
        {1, std::nullopt, true},
        {2, vcl::mrYes, true},
        {2, vcl::mrNo, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        Book piece;
        piece.Plain("t1", "1\r\n");
        piece.Plain("t2", "2\r\n");
        piece.file.UserIcon = icons;
        piece.Save(Path("piece.qon"));
        Book book;
        book.Plain("sel", "s\r\n");
        book.Save(Path("book.qon"));

        settings.CopyTemplateIcon = static_cast<uint8_t>(c.setting);
        testsupport::ScriptedPrompter prompter;
        if (c.answer)
            prompter.Answer(*c.answer, "テンプレートからユーザー定義\r\nアイコンをコピーしますか？"_sj);
        TfraPage& page = Open(Path("book.qon"));
        page.LoadTemplate(Path("piece.qon"), false);
        page.SaveFile("", 0, "");
        EXPECT_EQ(HeaderOf(Path("book.qon")).UserIcon, c.copied ? icons : std::string());
    }
}

TEST(ListAtLoad, FollowsTheNotebooksChoice)
{
    const TSysOptions listOn{TSysOption::eSYS_VISIBLELIST};
    const struct {
        int value;
        TSysOptions options;
        bool listModeRoot;
        R_ListAtLoad expected;
    } cases[] = {
        {0, {}, false, {false, 0, -1, false}},
        {0, listOn, false, {true, 0, -1, false}},
        {20, listOn, false, {true, 0, -1, false}},
        {1, listOn, false, {false, 0, -1, false}},
        {2, {}, false, {true, 0, -1, false}},
        {3, {}, false, {true, 3, -1, true}},
        {4, {}, false, {true, 2, -1, true}},
        {5, {}, false, {true, 6, -1, true}},
        {6, {}, false, {true, 7, -1, true}},
        {7, {}, false, {true, 8, -1, true}},
        {8, {}, false, {true, 5, 2, true}},
        {9, {}, false, {true, 5, 3, true}},
        {15, {}, true, {true, 5, 11, false}},
    };
    for (const auto& c : cases) {
        const R_ListAtLoad got = ListAtLoad(static_cast<uint8_t>(c.value), c.options, c.listModeRoot);
        EXPECT_EQ(got.Visible, c.expected.Visible) << c.value;
        EXPECT_EQ(got.Mode, c.expected.Mode) << c.value;
        EXPECT_EQ(got.Icon, c.expected.Icon) << c.value;
        EXPECT_EQ(got.WholeTree, c.expected.WholeTree) << c.value;
    }
}

} // namespace

namespace {

// A subtree exported from one page, with what was typed into its open node tab, comes into
// another page as new nodes, and the page reports progress and counts as modified.
TEST_F(PageFileTest, ExportedSubtreeImportsIntoAnotherPage)
{
    Book book;
    book.Rich("リッチ"_sj, "elsewhere");
    T_TreeNode* parent = book.Plain("親"_sj, "parent\r\n.dot\r\n");
    book.Rich("子"_sj, "rich child", parent);
    book.Save(Path("book.qon"));

    TfraPage& source = Open(Path("book.qon"));
    ShowInTab(source, FindTitle(*source.Tree(), "親"_sj));
    QTest::keyClicks(&Active(source).PlainEditor(), "typed ");
    R_Export options;
    options.FileName = Path("subtree.txt");
    ASSERT_TRUE(source.ExportNodes(options));

    TfraPage& target = NewPage();
    std::vector<int> progress;
    target.OnImportEvent = [&](int counter, int) { progress.push_back(counter); };
    ASSERT_TRUE(target.ImportFile(options));
    EXPECT_EQ(Titles(*target.Tree()), (std::vector<std::string>{"ルート"_sj, " 親"_sj, "  子"_sj}));
    EXPECT_EQ(FindTitle(*target.Tree(), "親"_sj)->Body.Text(), "typed parent\r\n .dot\r\n");
    EXPECT_EQ(FindTitle(*target.Tree(), "子"_sj)->Body.Text(), "rich child\r\n");
    EXPECT_EQ(progress, (std::vector<int>{1, 2}));
    EXPECT_EQ(target.Tree()->Selected(), target.Tree()->Items().GetFirstNode());
    EXPECT_TRUE(target.Modified());
    EXPECT_EQ(target.ModifyLockCount(), 0);
}

// A text file that holds what code page 932 cannot (Hangul here, in UTF-8 and UTF-16) comes in
// with "?" in its place, and the user is warned as a text file read so is warned before it is
// saved over; a file that holds nothing of that kind comes in without a word.
TEST_F(PageFileTest, ImportWarnsOfCharactersTheTextCannotHold)
{
    const struct {
        const char* name;
        std::string bytes;
        std::string body;
        bool warned;
    } cases[] = {
        {"utf8", ".r\r\n\xED\x95\x9C\xEA\xB8\x80 text\r\n", "?? text\r\n", true},
        {"utf16", std::string("\xFF\xFE.\0r\0\n\0\x5C\xD5!\0", 12), "?!\r\n", true},
        {"sjis", ".r\r\n" + "かな"_sj + "\r\n", "かな\r\n"_sj, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Spit(Path("in.txt"), c.bytes);
        testsupport::ScriptedPrompter prompter;
        vcl::TPrompterScope scope(prompter);
        if (c.warned)
            prompter.Answer(vcl::mrOk, Path("in.txt") + "\n\nこのファイルには読み込めなかった文字があります。"_sj);
        TfraPage& page = NewPage();
        R_Export options;
        options.FileName = Path("in.txt");
        options.OpenFileCode = 0;
        ASSERT_TRUE(page.ImportFile(options));
        const T_TreeNode* root = FindTitle(*page.Tree(), "r");
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->Body.Text(), c.body);
        EXPECT_EQ(prompter.Pending(), 0);
        EXPECT_EQ(prompter.Asked().size(), c.warned ? 1u : 0u);
    }
}

// A file that gives no node is an error the user is told of; the page stays usable and modified.
TEST_F(PageFileTest, ImportThatGivesNoNodeRaisesAndLeavesThePageModified)
{
    Spit(Path("marks.txt"), ".");
    TfraPage& page = NewPage();
    R_Export options;
    options.FileName = Path("marks.txt");
    EXPECT_THROW(page.ImportFile(options), vcl::Exception);
    EXPECT_TRUE(page.Modified());
    EXPECT_EQ(page.ModifyLockCount(), 0);
    EXPECT_EQ(page.Tree()->UpdateCount(), 0);

    options.FileName = Path("missing.txt");
    EXPECT_FALSE(page.ImportFile(options));
}

} // namespace
