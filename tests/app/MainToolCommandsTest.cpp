// External tools and macro files from the main window: the argument vector and work file of a
// run, real small programs rewriting plain and rich nodes, the tool menus, and the macro menus
// and function-key slots built from a macro folder made for the test.
#include "app/MainToolCommands.h"
#include "app/MainWindowFixture.h"
#include "app/ToolRun.h"
#include "dialogs/PopupCust.h"
#include "dialogs/ToolCmd.h"
#include "dialogs/ToolCmdEdit.h"
#include "storage/IniFile.h"
#include "dialogs/ToolCmdExec.h"

#include "editors/TextEditor.h"
#include "pages/NoteControl.h"
#include "pages/NoteSheet.h"
#include "pages/Page.h"
#include "pages/PageControl.h"
#include "platform/vcl/ui/ActionBars.h"
#include "platform/win/Codepage932.h"
#include "storage/TreeNode.h"
#include "storage/ui/TreeViewEx.h"

#include <QDir>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace orrelin;
using win::literals::operator""_sj;
using O = TCmdOption;

// A lower-case code gives a whole path and its capital the folder of that path, while "%%" gives a
// single percent sign. Anything else after a percent sign, or a percent sign at the end, stays as
// written.
TEST(ToolRunTest, CodesExpandOnceEach)
{
    // The values are the program, the notebook and the work file. The notebook's name holds "%t"
    // so that a second pass over inserted text would show up as a wrong path.
    const R_ToolParamValues values{"/opt/orr/Orrelin", "/home/u/%t book.qon", "/tmp/p/CMD1.TXT"};
    struct Case {
        const char* param;
        std::string expected;
    };
    // Codes are taken from left to right: in "%%%t" the first two signs become "%", and the "%t"
    // that remains becomes the work file, giving "%/tmp/p/CMD1.TXT".
    const Case cases[] = {
        {"%e", "/opt/orr/Orrelin"},
        {"%E", "/opt/orr"},
        {"%f", "/home/u/%t book.qon"},  // what a code gives is not read for codes again
        {"%F", "/home/u"},
        {"%t", "/tmp/p/CMD1.TXT"},
        {"%T", "/tmp/p"},
        {"%%t", "%t"},
        {"%%%t", "%/tmp/p/CMD1.TXT"},
        {"100%", "100%"},
        {"%x%", "%x%"},
        {"[%t]", "[/tmp/p/CMD1.TXT]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExpandToolParam(c.param, values), c.expected) << c.param;
}

// Spaces and quotes in the parameter text decide where arguments divide; spaces that come in with
// an expanded path do not. An empty parameter gives no arguments at all.
TEST(ToolRunTest, ArgumentsStayWholeAndReachNoShell)
{
    const R_ToolParamValues values{"/opt/Orrelin", "/home/u/my book.qon", "/tmp/a dir/CMD 1.TXT"};
    struct Case {
        const char* param;
        std::vector<std::string> expected;
    };
    // In the third case the path keeps its inner spaces and takes the semicolon as an ordinary
    // last character. The backquotes and "$(id)" also arrive as literal text, because no shell
    // reads the line.
    const Case cases[] = {
        {"-i %t", {"-i", "/tmp/a dir/CMD 1.TXT"}},
        {"-i \"%t\" --book=%f", {"-i", "/tmp/a dir/CMD 1.TXT", "--book=/home/u/my book.qon"}},
        {"%t; rm -rf ~ `id` $(id)", {"/tmp/a dir/CMD 1.TXT;", "rm", "-rf", "~", "`id`", "$(id)"}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ToolArguments(c.param, values), c.expected) << c.param;
}

// When the first argument is true, the second picks RTF or TXT and the node's own extension is
// ignored. When it is false, the second has no effect: the node's extension is used without its
// leading dot, or TXT if there is none.
TEST(ToolRunTest, WorkFileExtension)
{
    EXPECT_EQ(ToolWorkExtension(true, true, "md"), "RTF");
    EXPECT_EQ(ToolWorkExtension(true, false, "md"), "TXT");
    EXPECT_EQ(ToolWorkExtension(false, true, "md"), "md");
    EXPECT_EQ(ToolWorkExtension(false, false, ".pl"), "pl");
    EXPECT_EQ(ToolWorkExtension(false, false, ""), "TXT");
}

TEST(ToolRunTest, WorkFilesArePrivateAndNeverReplaceAnother)
{
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    auto permissions = [](const std::string& path) { return QFileInfo(QString::fromStdString(path)).permissions(); };
    // Qt reports the owner's rights and the current user's rights as separate flags, so a file of
    // one's own shows both. Comparing for equality also rules out any right for the group or
    // others.
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser;

    const std::string fresh = MakeToolWorkFile("", folder, "TXT");
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // path begins with the folder and "CMD".
    EXPECT_EQ(fresh.rfind(folder + "/CMD", 0), 0u) << fresh;
    EXPECT_EQ(fresh.substr(fresh.size() - 4), ".TXT");
    EXPECT_EQ(permissions(fresh), ownerOnly);
    const std::string other = MakeToolWorkFile("", folder, "TXT");
    EXPECT_NE(other, fresh);
    // Only the two work files are left: the unique names they were made under are gone.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);

    // A bare name is placed in the given folder and does not get the extension argument added, as
    // it has its own.
    EXPECT_EQ(MakeToolWorkFile("bare.txt", folder, "TXT"), folder + "/bare.txt");
    EXPECT_EQ(permissions(folder + "/bare.txt"), ownerOnly);
    const std::string full = folder + "/sub.txt";
    // A full path is used as it stands, so the folder argument, which does not exist here, plays
    // no part.
    EXPECT_EQ(MakeToolWorkFile(full, "/nonexistent", "TXT"), full);
    // A file that cannot be created ends in an exception, so a caller does not get back a path
    // with nothing behind it.
    EXPECT_THROW(MakeToolWorkFile("/nonexistent/x.txt", folder, "TXT"), std::exception);
}

// SetTools() replaces the window's tool list, so the index passed to RunExternalTool() is the
// tool's place in the vector given there. Sed() makes the entries, and tests that need another
// program change Exec afterwards. WorkFilesLeft() then tells whether the runs cleaned up after
// themselves.
class MainToolCommandsTest : public testsupport::MainWindowTest {
protected:
    // root( P plain "alpha beta", R rich "alpha beta" ), opened, P shown.
    TfraPage& OpenBook()
    {
        testsupport::TestNotebook book;
        book.Add(book.root, "P", T_TreeNode::kDocTxt, "alpha beta\r\n");
        book.Add(book.root, "R", T_TreeNode::kDocRtf, "{\\rtf1\\ansi alpha beta\\par}");
        book.SaveTo(Path("book.qon"));
        return OpenNotebook(Path("book.qon"));
    }
    void SetTools(const std::vector<T_ToolCmd>& tools)
    {
        form.ToolCmds().Clear();
        for (const T_ToolCmd& tool : tools)
            form.ToolCmds().Add(tool);
        // Changing the list does not by itself redo the menus, so they are rebuilt once it is
        // complete.
        form.RebuildToolMenus();
    }
    static T_ToolCmd Sed(const std::string& title, const std::string& param, TCmdOptions options = {O::eCMD_MAINMENU})
    {
        T_ToolCmd tool;
        tool.Title = title;
        tool.Exec = "/bin/sed";
        tool.Param = param;
        tool.Options = options;
        return tool;
    }
    // The work files the runs left in the program's temporary folder.
    int WorkFilesLeft() const
    {
        // Work files made without a name of their own start with "CMD", so this pattern leaves out
        // whatever else lies in the folder.
        return QDir(QString::fromStdString(form.Pages()->GetTempFolder(true))).entryList({"CMD*"}, QDir::Files).size();
    }
    std::string Text(T_NoteSheet& sheet) { return sheet.GetEditor()->Text(); }
    void MakeMacro(const std::string& relative, const std::string& script = "begin end.")
    {
        const std::filesystem::path path = std::filesystem::path(form.MacroFolder()) / relative;
        // Names such as "sub/F01 inner.PPA" need their folder first, since opening an output file
        // does not create one.
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << script;
    }
};

TEST_F(MainToolCommandsTest, ToolRewritesWholeTextOrSelectionInPlainAndRichNodes)
{
    OpenBook();
    // The two tools cover both ways back: with "-i" sed rewrites the work file, which is then read
    // again, while eCMD_STDOUT takes what the tool prints.
    SetTools({Sed("file", "-i -e s/alpha/omega/ %t"),
              Sed("stdout", "-e s/beta/gamma/ %t", {O::eCMD_MAINMENU, O::eCMD_STDOUT})});
    T_NoteSheet& plain = ShowNode("P");
    // With nothing selected the whole text goes to the tool.
    plain.GetEditor()->SetSelection(0, 0);
    form.RunExternalTool(0);
    EXPECT_EQ(Text(plain), "omega beta\r\n");
    form.RunExternalTool(1);
    EXPECT_EQ(Text(plain), "omega gamma\r\n");
    // A selection is replaced by exactly what the tool gave, and stays selected.
    plain.GetEditor()->SetSelection(6, 5);
    // The selection is "gamma", which holds no "beta", so sed gives it back as it was. The window
    // then reports that the text has not changed, and that message needs an answer.
    prompter.Answer(vcl::mrOk, "テキストは変更されていません。"_sj);
    form.RunExternalTool(1);
    EXPECT_EQ(Text(plain), "omega gamma\r\n");

    T_NoteSheet& rich = ShowNode("R");
    // Start 6 and length 4 select "beta". Its replacement "gamma" is one character longer, so the
    // selection afterwards still starts at 6 but has length 5.
    rich.GetEditor()->SetSelection(6, 4);
    form.RunExternalTool(1);
    EXPECT_EQ(Text(rich), "alpha gamma\r\n");
    EXPECT_EQ(rich.GetEditor()->SelStart(), 6);
    EXPECT_EQ(rich.GetEditor()->SelLength(), 5);
    EXPECT_TRUE(rich.Modified());
    EXPECT_EQ(WorkFilesLeft(), 0);
}

TEST_F(MainToolCommandsTest, RichNodeGoesAsRtfWhenAsked)
{
    OpenBook();
    // With eCMD_USERTF sed works on the RTF source itself. The word "alpha" stands there unbroken,
    // so replacing it leaves valid markup that is read back as a rich node.
    SetTools({Sed("rtf", "-i -e s/alpha/omega/ %t", {O::eCMD_MAINMENU, O::eCMD_USERTF})});
    T_NoteSheet& rich = ShowNode("R");
    rich.GetEditor()->SetSelection(0, 0);
    form.RunExternalTool(0);
    EXPECT_EQ(Text(rich), "omega beta\r\n");
}

TEST_F(MainToolCommandsTest, FailuresAreReportedAndTheTextKept)
{
    OpenBook();
    T_ToolCmd missing = Sed("missing", "%t");
    missing.Exec = "/nonexistent/tool";
    T_ToolCmd notInPath = Sed("notInPath", "%t");
    // A name without a folder is searched for in PATH, and one that is not there gives the same
    // message as a missing full path.
    notInPath.Exec = "no-such-tool-anywhere";
    // The sed command "d" deletes every line, so the run succeeds but prints nothing. Empty output
    // must not wipe the node.
    T_ToolCmd empty = Sed("empty", "-e d %t", {O::eCMD_MAINMENU, O::eCMD_STDOUT});
    // "$$" is the shell's own process id, so it kills itself with a signal and counts as crashed
    // rather than as having returned an error code.
    T_ToolCmd crash = Sed("crash", "-c \"kill -SEGV $$\"", {O::eCMD_MAINMENU, O::eCMD_STDOUT});
    crash.Exec = "/bin/sh";
    T_ToolCmd noexec = Sed("noexec", "");
    // The notebook file exists but is no program, which separates failing to start from not being
    // found.
    noexec.Exec = Path("book.qon");
    SetTools({missing, notInPath, empty, crash, noexec});
    T_NoteSheet& plain = ShowNode("P");
    struct Case {
        int tool;
        std::string message;
    };
    const Case cases[] = {
        {0, "実行ファイルが見つかりません。\r\n"_sj + "/nonexistent/tool"},
        {1, "実行ファイルが見つかりません。\r\n"_sj + "no-such-tool-anywhere"},
        {2, "出力テキストが空です。"_sj},
        {3, "外部コマンドが異常終了しました。\r\n"_sj + "/bin/sh"},
        {4, "外部コマンドを起動できません。\r\n"_sj + Path("book.qon")},
    };
    for (const Case& c : cases) {
        prompter.Answer(vcl::mrOk, c.message);
        form.RunExternalTool(c.tool);
        // The queued answer has been used up, so the expected message really was shown.
        EXPECT_EQ(prompter.Pending(), 0) << c.tool;
        EXPECT_EQ(Text(plain), "alpha beta\r\n") << c.tool;
    }
    EXPECT_EQ(WorkFilesLeft(), 0);
}

TEST_F(MainToolCommandsTest, OptionsDecideWhereAToolRuns)
{
    EXPECT_FALSE(Enabled("acToolCmd1")) << "no notebook";
    OpenBook();
    SetTools({Sed("txt", "-i -e s/alpha/omega/ %t", {O::eCMD_MAINMENU, O::eCMD_TXTONLY}),
              Sed("sel", "-i -e s/alpha/omega/ %t", {O::eCMD_MAINMENU, O::eCMD_SELECTONLY}),
              Sed("rtf", "-i -e s/alpha/omega/ %t", {O::eCMD_MAINMENU, O::eCMD_RTFONLY})});
    vcl::TActionClient& menu = *form.Tools().mnuToolCmd;
    ASSERT_EQ(menu.Items().Count(), 3);
    // The update handler is run by hand before the state is read; otherwise Enabled() would give
    // what the last update left.
    auto entryEnabled = [&](int i) {
        vcl::TAction* action = menu.Items()[i]->Action();
        action->Update();
        return action->Enabled();
    };
    // On a rich node with an empty selection only the rich-text tool can run: the first wants
    // plain text and the second wants a selection.
    T_NoteSheet& rich = ShowNode("R");
    rich.GetEditor()->SetSelection(0, 0);
    EXPECT_FALSE(entryEnabled(0));
    EXPECT_FALSE(entryEnabled(1));
    EXPECT_TRUE(entryEnabled(2));
    // The options are checked again when a tool is run, so calling it past its disabled menu entry
    // still leaves the text alone.
    form.RunExternalTool(0);
    form.RunExternalTool(1);
    EXPECT_EQ(Text(rich), "alpha beta\r\n");
    rich.GetEditor()->SetSelection(0, 5);
    EXPECT_TRUE(entryEnabled(1));
    ShowNode("P");
    EXPECT_TRUE(entryEnabled(0));
    EXPECT_FALSE(entryEnabled(2));
    // The numbered slot stays enabled on the plain node although the menu entry of the same tool
    // is disabled there.
    EXPECT_TRUE(Enabled("acToolCmd3"));
}

TEST_F(MainToolCommandsTest, HangingToolIsStoppedFromTheRunningWindow)
{
    OpenBook();
    T_ToolCmd hang = Sed("hang", "30", {O::eCMD_MAINMENU, O::eCMD_STDOUT});
    hang.Exec = "/bin/sleep";
    SetTools({hang});
    T_NoteSheet& plain = ShowNode("P");
    bool blocked = false;
    // RunExternalTool() does not return until the tool has ended, but events go on being handled
    // meanwhile. The timer must therefore be set beforehand to reach the run window from inside
    // the call.
    QTimer::singleShot(200, &form, [&] {
        auto* window = form.findChild<TfrmToolCmdExec*>();
        ASSERT_TRUE(window);
        blocked = window->isVisible() && window->windowModality() != Qt::NonModal;
        // Cancelling asks for confirmation during the click itself, so the answer has to be
        // waiting already.
        prompter.Answer(vcl::mrOk, "プロセスを強制終了します。"_sj);
        window->btnCancel->click();
    });
    QElapsedTimer clock;
    clock.start();
    form.RunExternalTool(0);
    // The tool would sleep for 30 seconds, so returning within 10 shows that it was stopped and
    // not waited out.
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_TRUE(blocked);
    EXPECT_EQ(form.findChild<TfrmToolCmdExec*>(), nullptr);
    EXPECT_EQ(Text(plain), "alpha beta\r\n");
    EXPECT_EQ(WorkFilesLeft(), 0);
    EXPECT_EQ(form.SimpleText(), "");
}

// "非表示で起動" runs the tool in a session of its own, without the terminal the program may have
// been started from; without it the tool keeps that terminal. The tool writes which it got.
TEST_F(MainToolCommandsTest, HiddenToolsRunWithoutTheProgramsTerminal)
{
    OpenBook();
    // Field 6 of /proc/PID/stat is the session id. It equals the shell's own process id only when
    // the shell leads a session of its own, and then the script prints "own".
    const std::string script =
        "-c \"if [ $(cut -d' ' -f6 /proc/$$/stat) = $$ ]; then printf 'own\\r\\n'; else printf 'ours\\r\\n'; fi\"";
    T_ToolCmd hidden = Sed("hidden", script, {O::eCMD_MAINMENU, O::eCMD_STDOUT, O::eCMD_HIDE});
    hidden.Exec = "/bin/sh";
    T_ToolCmd shown = Sed("shown", script, {O::eCMD_MAINMENU, O::eCMD_STDOUT});
    shown.Exec = "/bin/sh";
    SetTools({hidden, shown});
    T_NoteSheet& plain = ShowNode("P");
    // The hidden tool runs again after the shown one, so a setting carried over from the run
    // before would be noticed.
    const std::pair<int, std::string> cases[] = {{0, "own\r\n"}, {1, "ours\r\n"}, {0, "own\r\n"}};
    for (const auto& [tool, text] : cases) {
        plain.GetEditor()->SetSelection(0, 0);
        form.RunExternalTool(tool);
        EXPECT_EQ(Text(plain), text) << tool;
    }
}

TEST_F(MainToolCommandsTest, NoWaitLeavesTheTextAndTheWorkFile)
{
    OpenBook();
    const std::string marker = Path("started");
    // After "-c" and the script, the next argument becomes the shell's "$0", here the work file.
    // The script copies it to the marker, whose appearance proves that the tool both started and
    // found its file.
    T_ToolCmd tool = Sed("nowait", "-c \"cp \\\"$0\\\" '" + marker + "'\" %t", {O::eCMD_MAINMENU, O::eCMD_NOWAIT});
    tool.Exec = "/bin/sh";
    SetTools({tool});
    T_NoteSheet& plain = ShowNode("P");
    form.RunExternalTool(0);
    // The run returns at once, so the copy may appear later and is polled for up to 5 seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(QString::fromStdString(marker)); }, 5000));
    EXPECT_EQ(Text(plain), "alpha beta\r\n");
    // The file is kept because the tool may still be reading it when the call returns.
    EXPECT_EQ(WorkFilesLeft(), 1);
}

TEST_F(MainToolCommandsTest, MenusListToolsInOrderAndSlotsNameThem)
{
    T_ToolCmd line = Sed("-", "", {O::eCMD_MAINMENU, O::eCMD_POPUPMENU});
    SetTools({Sed("one", "", {O::eCMD_MAINMENU, O::eCMD_POPUPMENU}), Sed("two", "", {O::eCMD_POPUPMENU, O::eCMD_RTFONLY}),
              Sed("three", "", {O::eCMD_MAINMENU, O::eCMD_POPUPMENU, O::eCMD_TXTONLY})});
    vcl::TActionClient& menu = *form.Tools().mnuToolCmd;
    std::vector<std::string> captions;
    for (int i = 0; i < menu.Items().Count(); ++i)
        captions.push_back(menu.Items()[i]->Caption() + "=" + menu.Items()[i]->Action()->Hint());
    // "two" lacks eCMD_MAINMENU and is left out. The hint holds the index in the full list and not
    // the place in the menu, so "three" has 2 although it is the second entry.
    EXPECT_EQ(captions, (std::vector<std::string>{"one=0", "three=2"}));
    // Slots count from 1 through the whole list, so the second names "two" even though the main
    // menu does not show it.
    EXPECT_EQ(Action("acToolCmd2").Hint(), "two");
    EXPECT_EQ(Action("acToolCmd3").Hint(), "three");
    SetTools({});
    EXPECT_EQ(Action("acToolCmd1").Hint(), "外部ツール 1"_sj);

    // The editors' popups: their "外部ツール" submenu, wherever it is, gets the edit command and
    // the tools each editor can run.
    vcl::TPopupMenu editor;
    vcl::TPopupMenu rich;
    editor.Items().Add(std::make_unique<vcl::TMenuItem>("切り取り(&T)"_sj));
    vcl::TMenuItem* sub = editor.Items().Add(std::make_unique<vcl::TMenuItem>("その他"_sj));
    // One submenu is nested below another entry and the other stands at the top level under a
    // different caption, so both captions and both depths are tried.
    vcl::TMenuItem* editorTools = sub->Add(std::make_unique<vcl::TMenuItem>("外部ツール(&X)"_sj));
    vcl::TMenuItem* richTools = rich.Items().Add(std::make_unique<vcl::TMenuItem>("外部コマンド"_sj));
    SetTools({Sed("one", "", {O::eCMD_POPUPMENU}), Sed("two", "", {O::eCMD_POPUPMENU, O::eCMD_RTFONLY}),
              Sed("three", "", {O::eCMD_POPUPMENU, O::eCMD_TXTONLY, O::eCMD_SELECTONLY})});
    form.SetToolPopups(&editor, &rich);
    auto entries = [](vcl::TMenuItem* item) {
        std::vector<std::string> names;
        for (int i = 0; i < item->Count(); ++i)
            names.push_back(item->Items(i)->Caption());
        return names;
    };
    const std::string edit = Action("acToolCmdEdit").Caption();
    // Each popup drops the tools meant for the other kind of node: "two" is for rich text only and
    // "three" for plain text only.
    EXPECT_EQ(entries(editorTools), (std::vector<std::string>{edit, "-", "one", "three"}));
    EXPECT_EQ(entries(richTools), (std::vector<std::string>{edit, "-", "one", "two"}));
    // Opening the submenu without a selection disables the tools that need one.
    editorTools->OnPopup(editorTools);
    // The edit command and the separator take places 0 and 1, so the tools start at 2; "three", at
    // 3, needs a selection.
    EXPECT_TRUE(editorTools->Items(2)->Enabled());
    EXPECT_FALSE(editorTools->Items(3)->Enabled());
    // Both popups are locals of this test, so the window is detached from them before they are
    // destroyed.
    form.SetToolPopups(nullptr, nullptr);
}

TEST_F(MainToolCommandsTest, MacroMenusAndKeySlotsFromTheMacroFolder)
{
    // The set covers the filters as well: the "$skip" folder, the hidden file, and the "texts"
    // folder, which has no macro in it, must not show up in the menu.
    for (const char* name : {"F05 tidy.PPA", "b.ppa", "F13 upper.qpa", "F25 none.PPA", "sub/F01 inner.PPA",
                             "$skip/a.ppa", ".hidden.ppa", "texts/readme.txt"})
        MakeMacro(name);
    OpenBook();
    ShowNode("P");
    // The tool menu's popup fills its macro submenu.
    vcl::TActionClient& macros = *form.Tools().mnuMacro;
    // The handler is called with the parent of the macro menu, just as opening that menu would do.
    form.MenuBar()->OnPopup(macros.Parent());
    std::vector<std::string> captions;
    for (int i = 0; i < macros.Items().Count(); ++i)
        captions.push_back(macros.Items()[i]->Caption());
    // Folders come before files, and files are sorted without regard to case, so "b" precedes "F05
    // tidy". The "(*)" marks a ".qpa" file.
    EXPECT_EQ(captions, (std::vector<std::string>{"sub", "b", "F05 tidy", "F13 upper (*)", "F25 none"}));
    EXPECT_TRUE(macros.Visible());
    T_MainTools& tools = form.Tools();
    // The number after "F" in the file name is the index of the key slot, and files in subfolders
    // take part too.
    EXPECT_EQ(tools.MacroKeyFiles[1], form.MacroFolder() + "/sub/F01 inner.PPA");
    EXPECT_EQ(tools.MacroKeyFiles[5], form.MacroFolder() + "/F05 tidy.PPA");
    EXPECT_EQ(tools.MacroKeyFiles[13], form.MacroFolder() + "/F13 upper.qpa");
    // Slots 1, 5 and 13 are filled. "F25 none" is listed in the menu but its number gets no slot.
    EXPECT_EQ(std::count_if(tools.MacroKeyFiles.begin(), tools.MacroKeyFiles.end(), [](auto& f) { return !f.empty(); }), 3);
    EXPECT_EQ(Action("acToolMac2").Hint(), "b");
    EXPECT_TRUE(Action("acToolMac3").Enabled());

    // The tool button's drop-down menu is the same tree as classic menu items.
    form.Tools().pmnMacro.Items().OnPopup(&form.Tools().pmnMacro.Items());
    EXPECT_EQ(form.Tools().pmnMacro.Items().Count(), 5);
    EXPECT_EQ(form.Tools().pmnMacro.Items().Items(0)->Count(), 1);
}

TEST_F(MainToolCommandsTest, MacroFilesAskUnlessQpaAndRunInTheHost)
{
    MakeMacro("ask.PPA", "begin AddLine('added'); end.");
    MakeMacro("bad.QPA", "begin AddLine(GetLine(9)); end.");
    MakeMacro("F13 quick.QPA");
    const std::string folder = form.MacroFolder() + "/";
    form.RunMacroFile(folder + "ask.PPA");
    EXPECT_TRUE(prompter.Asked().empty()) << "no notebook: nothing happens";
    OpenBook();
    ShowNode("P");
    prompter.Answer(vcl::mrNo, "マクロ \"ask\" を実行しますか？"_sj);
    form.RunMacroFile(folder + "ask.PPA");
    EXPECT_EQ(Text(*form.ActiveNoteSheet()), "alpha beta\r\n");
    prompter.Answer(vcl::mrYes, "マクロ \"ask\" を実行しますか？"_sj);
    form.RunMacroFile(folder + "ask.PPA");
    // The added line goes after the existing line end and gets none of its own.
    EXPECT_EQ(Text(*form.ActiveNoteSheet()), "alpha beta\r\nadded");
    // A failing script: its message, the window back to normal.
    prompter.Answer(vcl::mrOk, "引数異常(GETLINE)\r\nLine=9"_sj);
    form.RunMacroFile(folder + "bad.QPA");
    // The caption and status text are put back even though the script broke off with an error.
    EXPECT_EQ(form.CaptionMode, TfrmOrrelin::kCaptionNormal);
    EXPECT_EQ(form.SimpleText(), "");
    prompter.Answer(vcl::mrOk, "スクリプトファイルが見つかりません。\r\n"_sj + folder + "gone.PPA");
    form.RunMacroFile(folder + "gone.PPA");

    // Shift+F1 reaches slot 13: a ".QPA" file runs without the question.
    struct Runner : T_MacroRunner {
        std::vector<std::string>* runs;
        void Run(const std::string& fileName, const std::string& text) override { runs->push_back(fileName + ":" + text); }
    };
    std::vector<std::string> runs;
    auto runner = std::make_unique<Runner>();
    runner->runs = &runs;
    form.SetMacroRunner(std::move(runner));
    // Opening the menu reads the macro folder and fills the key slots, so it has to come before
    // the key press.
    form.MenuBar()->OnPopup(form.Tools().mnuMacro->Parent());
    // Shift adds 12 to the number of the function key, so F1 leads to slot 13, the file "F13
    // quick.QPA".
    QKeyEvent shiftF1(QEvent::KeyPress, Qt::Key_F1, Qt::ShiftModifier);
    QApplication::sendEvent(form.ActiveNoteSheet()->GetEditorControl(), &shiftF1);
    EXPECT_EQ(runs, (std::vector<std::string>{folder + "F13 quick.QPA:begin end."}));
}

TEST_F(MainToolCommandsTest, ToolListEditorStoresTheListAndRebuildsTheMenus)
{
    SetTools({Sed("one", "")});
    prompter.AnswerDialog<TfrmToolCmd>([this](TfrmToolCmd& d) {
        // AddTool() opens the edit dialog while the list dialog is still being worked, so its
        // answer is queued from inside the outer one.
        prompter.AnswerDialog<TfrmToolCmdEdit>([](TfrmToolCmdEdit& e) {
            e.SetText(1, "two");
            e.SetText(2, "/bin/cat");
            return vcl::mrOk;
        });
        d.AddTool();
        return vcl::mrOk;
    });
    ASSERT_TRUE(Enabled("acToolCmdEdit"));
    Execute("acToolCmdEdit");
    ASSERT_EQ(form.ToolCmds().Count(), 2);
    // Entries are numbered from 1 with two digits, so list index 1 is stored as "Item.02". The
    // options hold a comma themselves and are therefore quoted as a whole. A new tool starts out
    // in both menus.
    EXPECT_EQ(form.Settings().ReadString("ToolCmd", "Item.02", ""), "exec=/bin/cat,\"options=eCMD_MAINMENU,eCMD_POPUPMENU\",title=two");
    EXPECT_EQ(form.Tools().mnuToolCmd->Items().Count(), 2);
    EXPECT_EQ(Action("acToolCmd2").Hint(), "two");

    prompter.AnswerDialog<TfrmToolCmd>([](TfrmToolCmd& d) {
        d.lvwTools->setCurrentItem(d.lvwTools->topLevelItem(0));
        d.MoveTool(1);
        // The move takes place in the dialog only. Cancel drops it, so "one" is still first in the
        // live list.
        return vcl::mrCancel;
    });
    Execute("acToolCmdEdit");
    EXPECT_EQ(form.ToolCmds().GetItem(0)->Title, "one");
}

TEST_F(MainToolCommandsTest, MacroSlotsRunTheFirstMacros)
{
    MakeMacro("a.QPA");
    OpenBook();
    ShowNode("P");
    struct Runner : T_MacroRunner {
        std::vector<std::string>* runs;
        void Run(const std::string& fileName, const std::string&) override { runs->push_back(fileName); }
    };
    std::vector<std::string> runs;
    auto runner = std::make_unique<Runner>();
    runner->runs = &runs;
    form.SetMacroRunner(std::move(runner));
    form.MenuBar()->OnPopup(form.Tools().mnuMacro->Parent());
    EXPECT_TRUE(Action("acToolMac1").Enabled());
    EXPECT_FALSE(Action("acToolMac2").Enabled());
    // Executing a slot without a macro behind it must do nothing, even when the command is called
    // directly.
    Execute("acToolMac2");
    EXPECT_TRUE(runs.empty());
    Execute("acToolMac1");
    EXPECT_EQ(runs, (std::vector<std::string>{form.MacroFolder() + "/a.QPA"}));
}

} // namespace

namespace {

// The window's own editor popups list the tools in their "外部ツール" submenu; customising the
// popups keeps the tools out of the stored layout and the submenu filled afterwards.
TEST_F(MainToolCommandsTest, TheEditorPopupsKeepTheirToolsThroughPopupCustomisation)
{
    SetTools({Sed("one", "", {O::eCMD_POPUPMENU})});
    // Only the popup's top level is searched, and entries tied to an action are skipped, so a
    // command with the same caption would not be taken for the submenu.
    auto toolEntries = [this] {
        std::vector<std::string> names;
        vcl::TMenuItem& root = form.EditorPopup().Items();
        for (int i = 0; i < root.Count(); ++i) {
            vcl::TMenuItem* item = root.Items(i);
            if (!item->Action() && item->Caption() == "外部ツール(&X)"_sj)
                for (int k = 0; k < item->Count(); ++k)
                    names.push_back(item->Items(k)->Caption());
        }
        return names;
    };
    const std::string edit = Action("acToolCmdEdit").Caption();
    EXPECT_EQ(toolEntries(), (std::vector<std::string>{edit, "-", "one"}));

    prompter.AnswerDialog<TfrmPopupCust>([](TfrmPopupCust& d) {
        d.btnOk->click();
        return d.result();
    });
    Execute("acToolPopupCust");
    // OK without any change stores exactly the default layout, which shows that the tool entries
    // were not written into it.
    EXPECT_EQ(form.Settings().EditorPopupCust, form.DefaultEditorPopup());
    EXPECT_EQ(toolEntries(), (std::vector<std::string>{edit, "-", "one"}));
}

} // namespace
