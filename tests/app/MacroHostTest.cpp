// The macro host on a running window: the error codes and their messages, the Esc question, the
// clean-up after a run, node numbers, and the editor, file-tab and application routines on plain
// and rich nodes of a small notebook.
#include "app/MainToolCommands.h"
#include "app/MainWindowFixture.h"
#include "app/macro/Macro.h"
#include "app/macro/MacroEditor.h"

#include "editors/EditEx.h"
#include "editors/TextEditor.h"
#include "pages/NodeListView.h"
#include "pages/NoteControl.h"
#include "pages/NoteSheet.h"
#include "pages/Page.h"
#include "pages/PageControl.h"
#include "platform/vcl/ui/QtPrompter.h"
#include "platform/win/Codepage932.h"
#include "support/ModalAnswers.h"
#include "storage/TreeNode.h"
#include "storage/ui/TreeViewEx.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace orrelin;
using win::literals::operator""_sj;

TEST(MacroEditorPieces, AppVersionFromTheProductVersion)
{
    const std::pair<const char*, int64_t> cases[] = {
        {"3.1.4", 3 * 65536 + 1 * 256 + 4}, {"3.1", 0}, {"1.2.3.4", 0}, {"", 0}, {"0.1.0", 256}, {"2.x.7", 2 * 65536 + 7},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(MacroAppVersion(text), expected) << text;
}

TEST(MacroEditorPieces, NodeNumbersKeepTheFirstOfEachInRange)
{
    EXPECT_EQ(MacroNodeNumbers("3\r\nx\r\n3\r\n99999", 10), (std::vector<int>{3}));
    EXPECT_EQ(MacroNodeNumbers("9\r\n0\r\n-1\r\n10\r\n0\r\n5", 10), (std::vector<int>{9, 0, 5}));
    EXPECT_TRUE(MacroNodeNumbers("", 10).empty());
}

TEST(MacroEditorPieces, AppendedLineDropsOneTrailingBreakAndJoinsTheText)
{
    struct Case {
        const char* current;
        const char* text;
        bool close;
        const char* expected;
    };
    const Case cases[] = {
        {"", "abc\r\n", false, "abc"},
        {"x", "abc\r\n", false, "\r\nabc"},
        {"x\r\n", "abc", false, "abc"},
        {"x", "abc", true, "\r\nabc\r\n"},
        {"", "abc\r\n\r\n", true, "abc\r\n\r\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MacroAppendedLine(c.current, c.text, c.close), c.expected) << c.current << "|" << c.text;
}

// root( P plain, R rich, A( A1, A2 ), B ), opened, P shown; the window's host, whose StatusMsg
// texts the test collects.
class MacroHostTest : public testsupport::MainWindowTest {
protected:
    TfraPage& OpenBook(const std::string& name = "book.qon")
    {
        testsupport::TestNotebook book;
        book.Add(book.root, "P", T_TreeNode::kDocTxt, "alpha\r\nbeta\r\ngamma");
        book.Add(book.root, "R", T_TreeNode::kDocRtf, "{\\rtf1\\ansi one\\par two\\par}");
        vcl::TTreeNode* a = book.Add(book.root, "A", T_TreeNode::kDocTxt, "");
        book.Add(a, "A1", T_TreeNode::kDocTxt, "");
        book.Add(a, "A2", T_TreeNode::kDocTxt, "");
        book.Add(book.root, "B", T_TreeNode::kDocTxt, "");
        book.SaveTo(Path(name));
        TfraPage& page = OpenNotebook(Path(name));
        ShowNode("P");
        return page;
    }
    T_Macro& Host() { return dynamic_cast<T_Macro&>(*form.Tools().Runner); }
    // What the script said through StatusMsg, one line each; "!" and the message on failure.
    std::string Run(const std::string& script)
    {
        said.clear();
        Host().OnStatus = [this](const std::string& text) { said += text + "\n"; };
        try {
            Host().Run(script);
        } catch (const std::exception& e) {
            return said + "!" + e.what();
        }
        return said;
    }
    std::string Text() { return form.ActiveNoteSheet()->GetEditor()->Text(); }

    std::string said;
};

TEST_F(MacroHostTest, TheWindowRunsScriptsThroughTheHost)
{
    ASSERT_NE(dynamic_cast<T_Macro*>(form.Tools().Runner.get()), nullptr);
    // StatusMsg reaches the status bar.
    Host().OnStatus("working");
    EXPECT_EQ(form.SimpleText(), "working");
    // A test runner put in and taken out again gives the host back.
    form.SetMacroRunner(nullptr);
    EXPECT_NE(dynamic_cast<T_Macro*>(form.Tools().Runner.get()), nullptr);
}

TEST_F(MacroHostTest, ErrorCodesGiveTheirMessagesWithNameAndDetail)
{
    // No notebook: rows of the notebook groups fail with 6; rows of no group run.
    EXPECT_EQ(Run("StatusMsg(IntToStr(FileTabCount))"), "0\n");
    EXPECT_EQ(Run("StatusMsg(IntToStr(LineCount))"), "!" + "対象ページが見つかりません。"_sj + "(LineCount)");
    EXPECT_EQ(Run("AddLine('x')"), "!" + "対象ページが見つかりません。"_sj + "(ADDLINE)");

    OpenBook();
    T_Macro& host = Host();
    // A routine registered for the non-root group, to see the root check of the frame.
    int rootOnlyRuns = 0;
    host.Vocabulary().Proc("procedure RootOnly;", "", TMacroGroup::NonRoot, [&](T_MacroCall&) { ++rootOnlyRuns; });
    host.Interpreter().DeclarePrototype().Add("procedure RootOnly;");
    // An object the interpreter knows and the host does not serve.
    host.Interpreter().AddIntObject("Probe", false, 0, 0);

    struct Case {
        const char* script;
        std::string expected;
    };
    const Case cases[] = {
        {"StatusMsg(IntToStr(Probe))", "!" + "内部エラー"_sj + "(Probe)"},
        {"StatusMsg(GetLine(99))", "!" + "引数異常"_sj + "(GETLINE)\r\nLine=99"},
        // A line number outside 32 bits is not cut down to a line that exists.
        {"StatusMsg(GetLine(4294967296))", "!" + "引数異常"_sj + "(GETLINE)\r\nLINE(0)=4294967296"},
        {"StatusMsg(GetLine(1)); RootOnly", "beta\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Run(c.script), c.expected) << c.script;
    EXPECT_EQ(rootOnlyRuns, 1);

    form.ActivePage()->Tree()->SelectNode(form.ActivePage()->Tree()->Items().GetFirstNode());
    Settle();
    EXPECT_EQ(Run("RootOnly"), "!" + "ルートノードへの操作は無効です。"_sj + "(ROOTONLY)");
    EXPECT_EQ(rootOnlyRuns, 1);

    ShowNode("P");
    form.ActivePage()->SetState(TfraPage::kStateReadOnly, true);
    EXPECT_EQ(Run("AddLine('x')"), "!" + "編集禁止です。"_sj + "(ADDLINE)");
    EXPECT_EQ(Run("RootOnly"), "!" + "編集禁止です。"_sj + "(ROOTONLY)");
    EXPECT_EQ(Text(), "alpha\r\nbeta\r\ngamma");

    // Code 2 is returned by no routine; its text is there all the same. The name and the detail
    // are those of the last run.
    host.ErrorName.clear();
    host.ErrorDetail = "why";
    EXPECT_EQ(host.ErrorMessage(2), "内部手続きエラー"_sj + "\r\nwhy");
    EXPECT_EQ(host.ErrorMessage(0x80 | 7), "ESC により実行を中止しました。"_sj + "\r\nwhy");
}

TEST_F(MacroHostTest, EscAsksAndEndsTheRunOnYes)
{
    OpenBook();
    // The key as the application delivers it: a press seen by the host's watch during the run.
    int calls = 0;
    Host().OnStatus = [&](const std::string&) {
        if (++calls == 2) {
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(form.ActiveNoteSheet()->GetEditorControl(), &esc);
        }
    };
    prompter.Answer(vcl::mrNo, "ESC キーが押されました。"_sj);
    Host().Run("StatusMsg('1'); StatusMsg('2'); AddLine('after no')");
    EXPECT_EQ(Text(), "alpha\r\nbeta\r\ngamma\r\nafter no");

    // Held on the third host event: Yes ends the run there with code 7.
    int events = 0;
    Host().EscapeDown = [&] { return ++events == 3; };
    prompter.Answer(vcl::mrYes, "処理を中止しますか？"_sj);
    EXPECT_EQ(Run("StatusMsg('1'); StatusMsg('2'); StatusMsg('3'); StatusMsg('4')"),
              "1\n2\n!" + "ESC により実行を中止しました。"_sj + "(STATUSMSG)");
    Host().EscapeDown = nullptr;
}

// A loop that calls no host routine: the Esc key, pressed as the user presses it, asks the stop
// question in a real box; No lets the loop go on, Yes ends the run with the message of a stop.
TEST_F(MacroHostTest, EscStopsALoopThatCallsNoHostRoutine)
{
    OpenBook();
    vcl::TQtPrompter qtPrompter;
    vcl::TPrompterScope qtPrompterScope{qtPrompter};
    testsupport::ModalAnswers answers;
    const auto pressEsc = [this] { QTest::keyClick(&form, Qt::Key_Escape); };
    answers.Then([&](QDialog& d) {
        auto& box = dynamic_cast<QMessageBox&>(d);
        EXPECT_EQ(box.text(), win::SjisToQString("ESC キーが押されました。\r\n処理を中止しますか？"_sj));
        if (QAbstractButton* button = testsupport::ModalAnswers::ButtonOf(box, QString::fromUtf8("いいえ")))
            QTest::mouseClick(button, Qt::LeftButton);
        QTimer::singleShot(0, pressEsc);
    });
    answers.ClickInBox("処理を中止しますか？"_sj, "はい");
    // A stop that never comes fails the test instead of hanging it.
    Host().Interpreter().SetStepLimit(5'000'000);
    QTimer::singleShot(0, pressEsc);
    EXPECT_EQ(Run("VAR x: Integer; BEGIN WHILE True DO x := x + 1 END."), "!" + "ESC により実行を中止しました。"_sj);
    Host().Interpreter().SetStepLimit(0);
    EXPECT_EQ(answers.Pending(), 0);
    EXPECT_EQ(answers.Unanswered, std::vector<std::string>{});
    EXPECT_EQ(answers.Unexpected, std::vector<std::string>{});
}

// Every loop form, a single statement or a compound one, with a host call or without, stops on a
// real Esc and the stop question's Yes.
TEST_F(MacroHostTest, EscStopsEveryFormOfLoop)
{
    OpenBook();
    vcl::TQtPrompter qtPrompter;
    vcl::TPrompterScope qtPrompterScope{qtPrompter};
    const char* const loops[] = {
        "VAR i: Integer; BEGIN i := 0; WHILE True DO BEGIN i := i + 1; END; END.",
        "VAR i: Integer; BEGIN i := 0; WHILE True DO i := i + 1; END.",
        "VAR i: Integer; BEGIN i := 0; WHILE 1 = 1 DO BEGIN i := i + 1; StatusMsg('x'); END; END.",
        "VAR i: Integer; BEGIN i := 0; REPEAT i := i + 1; UNTIL False; END.",
        "VAR i: Integer; BEGIN i := 0; REPEAT BEGIN i := i + 1; StatusMsg('x'); END; UNTIL 1 = 0; END.",
        "VAR i, j: Integer; BEGIN j := 0; FOR i := 1 TO 2000000000 DO j := j + 1; END.",
        "VAR i, j: Integer; BEGIN j := 0; FOR i := 1 TO 2000000000 DO BEGIN j := j + 1; END; END.",
        "VAR i: Integer; BEGIN i := 0; WHILE True DO BEGIN IF i > 0 THEN BEGIN i := i + 1; END; i := i + 1; END; END.",
    };
    for (const char* loop : loops) {
        SCOPED_TRACE(loop);
        testsupport::ModalAnswers answers;
        answers.ClickInBox("処理を中止しますか？"_sj, "はい");
        // A stop that never comes fails the test instead of hanging it.
        Host().Interpreter().SetStepLimit(20'000'000);
        QTimer::singleShot(50, [this] { QTest::keyClick(&form, Qt::Key_Escape); });
        const std::string ended = Run(loop);
        EXPECT_EQ(ended.substr(std::min(ended.rfind('!'), ended.size())), "!" + "ESC により実行を中止しました。"_sj);
        Host().Interpreter().SetStepLimit(0);
        EXPECT_EQ(answers.Pending(), 0);
    }
}

TEST_F(MacroHostTest, ARunCleansUpTreeUpdatesEditorBatchesAndMultiSelection)
{
    TfraPage& page = OpenBook();
    T_TreeViewEx& tree = *page.Tree();
    tree.SetMultiSelect(true);
    bool multiDuringRun = true;
    int treeUpdatesDuringRun = -1;
    Host().OnStatus = [&](const std::string&) {
        multiDuringRun = tree.MultiSelect();
        treeUpdatesDuringRun = tree.UpdateCount();
    };
    ShowNode("R");
    T_NoteSheet& sheet = *form.ActiveNoteSheet();
    sheet.SetModified(false);
    // Two BeginUpdate and one EndUpdate: the tree was held once, the editor's batch is ended at
    // the end of the run, and the change it held back arrives.
    Host().Run("BeginUpdate; BeginUpdate; AddLine('three'); EndUpdate; StatusMsg('')");
    EXPECT_FALSE(multiDuringRun);
    EXPECT_EQ(treeUpdatesDuringRun, 1);
    EXPECT_EQ(tree.UpdateCount(), 0);
    EXPECT_TRUE(tree.MultiSelect());
    EXPECT_EQ(Host().UpdateCount, 0);
    EXPECT_TRUE(sheet.Modified());

    // The same after a failure; EndUpdate without a pending BeginUpdate changes nothing.
    EXPECT_EQ(Run("EndUpdate; EndUpdate; BeginUpdate; GetLine(-1)").substr(0, 1), "!");
    EXPECT_EQ(tree.UpdateCount(), 0);
    EXPECT_TRUE(tree.MultiSelect());

    // The script closes the notebook it held: nothing is left to end, nothing breaks.
    EXPECT_EQ(Run("BeginUpdate; StatusMsg(IntToStr(FileTabCloseFile(1))); StatusMsg(IntToStr(FileTabCount))"), "-1\n0\n");
    EXPECT_EQ(form.ActivePage(), nullptr);
}

TEST_F(MacroHostTest, NodeNumbersFollowTheTreeAsItChanges)
{
    TfraPage& page = OpenBook();
    vcl::TTreeNodes& nodes = page.Tree()->Items();
    T_Macro& host = Host();
    // Forward, backward, far jumps and repeats: always the node a direct lookup finds.
    for (const int index : {0, 1, 2, 3, 4, 5, 6, 5, 2, 6, 0, 0, 4})
        EXPECT_EQ(host.NodeByIndex(index), nodes.Item(index)) << index;
    EXPECT_THROW(host.NodeByIndex(7), EMacroArgument);
    EXPECT_THROW(host.NodeByIndex(-1), EMacroArgument);

    // A deleted node shifts the numbers behind it; the cursor does not keep the old ones.
    EXPECT_EQ(host.NodeByIndex(5)->Text(), "A2");
    nodes.Delete(nodes.Item(4));
    EXPECT_EQ(host.NodeByIndex(4)->Text(), "A2");
    EXPECT_EQ(host.NodeByIndex(5)->Text(), "B");

    // Another notebook active: its own nodes.
    testsupport::TestNotebook other;
    other.Add(other.root, "X", T_TreeNode::kDocTxt, "");
    other.SaveTo(Path("other.qon"));
    OpenNotebook(Path("other.qon"));
    EXPECT_EQ(host.NodeByIndex(1)->Text(), "X");
    EXPECT_THROW(host.NodeByIndex(4), EMacroArgument);
}

TEST_F(MacroHostTest, TextLinesComeFromTheRichEditorOnly)
{
    OpenBook();
    ShowNode("R");
    Host().LoadTextLines();
    ASSERT_GE(Host().TextLines.Count(), 2);
    EXPECT_EQ(Host().TextLines[0], "one");
    EXPECT_EQ(Host().TextLines[1], "two");
    ShowNode("P");
    Host().LoadTextLines();
    EXPECT_EQ(Host().TextLines.Count(), 0);
}

TEST_F(MacroHostTest, ASecondRunWhileOneRunsIsRefused)
{
    OpenBook();
    const std::string file = form.MacroFolder() + "/twice.QPA";
    std::filesystem::create_directories(form.MacroFolder());
    std::ofstream(file) << "begin StatusMsg('x'); AddLine('once'); end.";
    std::string nested;
    int starts = 0;
    Host().OnStatus = [&](const std::string&) {
        ++starts;
        // The window starts no macro file while one runs (it would run this same script again),
        // and says why.
        form.RunMacroFile(file);
        // Nor does the host run a second script.
        try {
            Host().Run("AddLine('nested')");
        } catch (const std::exception& e) {
            nested = e.what();
        }
    };
    prompter.Answer(vcl::mrOk, "実行中です"_sj);
    form.RunMacroFile(file);
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(nested, "マクロの実行中です。"_sj);
    EXPECT_EQ(Text(), "alpha\r\nbeta\r\ngamma\r\nonce");
    EXPECT_EQ(prompter.Pending(), 0);
}

TEST_F(MacroHostTest, ClosingTheWindowStopsTheScript)
{
    OpenBook();
    Host().OnStatus = [this](const std::string&) { form.hide(); };
    Host().Run("StatusMsg('x'); AddLine('after the close')");
    EXPECT_EQ(Text(), "alpha\r\nbeta\r\ngamma");
    // The next run is not affected.
    form.show();
    EXPECT_EQ(Run("AddLine('later')"), "");
    EXPECT_EQ(Text(), "alpha\r\nbeta\r\ngamma\r\nlater");
}

TEST_F(MacroHostTest, LineRoutinesOnPlainAndRichNodes)
{
    OpenBook();
    struct Case {
        const char* node;
        const char* script;
        std::string said;
        std::string text;  // the editor's text afterwards
    };
    const Case cases[] = {
        {"P", "StatusMsg(IntToStr(LineCount)); StatusMsg(GetLine(2))", "3\ngamma\n", "alpha\r\nbeta\r\ngamma"},
        {"P", "AddLine('abc'#13#10)", "", "alpha\r\nbeta\r\ngamma\r\nabc"},
        {"P", "DeleteLine(1)", "", "alpha\r\ngamma"},
        {"P", "DeleteLine(2)", "", "alpha\r\nbeta"},
        {"P", "DeleteLine(3)", "!" + "引数異常"_sj + "(DELETELINE)\r\nLine=3", "alpha\r\nbeta\r\ngamma"},
        {"P", "InsertLine(0, 'zero'); InsertLine(4, 'end')", "", "zero\r\nalpha\r\nbeta\r\ngamma\r\nend\r\n"},
        {"P", "SetLine(1, 'BETA'); StatusMsg(GetLine(1))", "BETA\n", "alpha\r\nBETA\r\ngamma"},
        {"P", "SetCaretLineTop(2); StatusMsg(IntToStr(SelStart)); SetCaretLineTop(3); StatusMsg(IntToStr(SelStart))",
         "13\n13\n", "alpha\r\nbeta\r\ngamma"},
        {"R", "StatusMsg(GetLine(1)); AddLine('three'); StatusMsg(GetLine(2))", "two\nthree\n", "one\r\ntwo\r\nthree\r\n"},
        {"R", "SetLine(0, 'ONE'); DeleteLine(1)", "", "ONE\r\n"},
        {"R", "InsertLine(1, 'half')", "", "one\r\nhalf\r\ntwo\r\n"},
        {"R", "SetCaretLineTop(1); StatusMsg(IntToStr(SelStart))", "5\n", "one\r\ntwo\r\n"},
    };
    for (const Case& c : cases) {
        ShowNode(c.node);
        const std::string before = Text();
        EXPECT_EQ(Run(c.script), c.said) << c.script;
        EXPECT_EQ(Text(), c.text) << c.script;
        // Put the node back for the next case.
        form.ActiveNoteSheet()->GetEditor()->SetText(before);
    }
}

TEST_F(MacroHostTest, EditorObjects)
{
    TfraPage& page = OpenBook();
    ShowNode("R");
    T_NoteSheet& rich = *form.ActiveNoteSheet();
    rich.SetModified(false);
    page.SetState(TfraPage::kStateModified, false);
    EXPECT_EQ(Run("PlainText := 'x'; StatusMsg(PlainText); StatusMsg(IntToStr(TabSpace)); StatusMsg(IntToStr(WrapByte))"),
              "x\n8\n0\n");
    EXPECT_EQ(Text(), "x");
    EXPECT_TRUE(rich.Modified());
    EXPECT_TRUE(page.GetState(TfraPage::kStateModified));
    EXPECT_EQ(Run("RichText := '{\\rtf1\\ansi a\\par b\\par}'; StatusMsg(IntToStr(LineCount))"), "2\n");
    EXPECT_EQ(Run("StatusMsg(IntToStr(Pos('\\rtf1', RichText)))"), "2\n");

    T_NoteSheet& plain = ShowNode("P");
    EXPECT_EQ(Run("SelStart := 7; SelLength := 4; StatusMsg(SelText); SelText := 'BETA'; StatusMsg(IntToStr(SelStart))"),
              "beta\n11\n");
    EXPECT_EQ(Text(), "alpha\r\nBETA\r\ngamma");
    // TabSpace has no write: the editor keeps its width, and the next read gives it again.
    const int tabs = plain.PlainEditor().Prop().Caret.TabSpaceCount;
    EXPECT_EQ(Run("TabSpace := 3; StatusMsg(IntToStr(TabSpace))"), std::to_string(tabs) + "\n");
    EXPECT_EQ(plain.PlainEditor().Prop().Caret.TabSpaceCount, tabs);
    EXPECT_EQ(Run("WrapByte := 40; StatusMsg(IntToStr(WrapByte)); StatusMsg(PlainText)"), "40\nalpha\r\nBETA\r\ngamma\n");

    // Read-only notebook: the selection moves, the text stays.
    page.SetState(TfraPage::kStateReadOnly, true);
    EXPECT_EQ(Run("SelStart := 5; SelLength := 2; StatusMsg(IntToStr(SelStart)); SelText := 'a'"), "5\n");
    EXPECT_EQ(plain.GetEditor()->SelStart(), 5);
    EXPECT_EQ(plain.GetEditor()->SelLength(), 2);
    EXPECT_EQ(Text(), "alpha\r\nBETA\r\ngamma");
    EXPECT_EQ(Run("StatusMsg(IntToStr(ReadOnly))"), "-1\n");

    page.SetState(TfraPage::kStateReadOnly, false);
    EXPECT_EQ(Run("WordWrap := 0; StatusMsg(IntToStr(WordWrap)); WordWrap := 1; StatusMsg(IntToStr(WordWrap))"), "0\n-1\n");
    EXPECT_TRUE(page.GetState(TfraPage::kStateRichWordWrap));
}

TEST_F(MacroHostTest, FileTabRoutinesAndObjects)
{
    TfraPage& page = OpenBook();
    page.SetState(TfraPage::kStateModified, false);
    EXPECT_EQ(Run("StatusMsg(FileName); StatusMsg(IntToStr(FileTabCount)); StatusMsg(IntToStr(Modified)); "
                  "StatusMsg(IntToStr(ReadFile))"),
              Path("book.qon") + "\n1\n0\n0\n");
    const std::string ext = page.Tree()->DefaultExt();
    EXPECT_EQ(Run("DefaultExt := '" + vcl::UpperCase(ext) + "'; StatusMsg(IntToStr(Modified))"), "0\n");
    EXPECT_EQ(Run("DefaultExt := '.md'; StatusMsg(DefaultExt); StatusMsg(IntToStr(Modified))"), ".md\n-1\n");

    // Save under another name, then under its own.
    const std::string copy = Path("copy.qon");
    EXPECT_EQ(Run("StatusMsg(IntToStr(FileTabSaveToFile('" + copy + "')))"), "-1\n");
    EXPECT_TRUE(std::filesystem::exists(copy));
    page.SaveProhibited = true;
    EXPECT_EQ(Run("StatusMsg(IntToStr(FileTabSaveToFile('')))"), "0\n");
    page.SaveProhibited = false;

    // Open: a file already open activates its tab; a missing file is reported and gives 0.
    testsupport::TestNotebook other;
    other.SaveTo(Path("other.qon"));
    EXPECT_EQ(Run("StatusMsg(IntToStr(FileTabOpenFile('" + Path("other.qon") + "'))); StatusMsg(IntToStr(FileTabCount))"),
              "-1\n2\n");
    EXPECT_EQ(Run("StatusMsg(IntToStr(FileTabOpenFile('" + copy + "')))"), "-1\n");
    EXPECT_EQ(form.ActivePage(), &page);
    // (A missing file opens as a new notebook of that name; a file that is no notebook fails.)
    std::ofstream(Path("junk.qon")) << "no notebook";
    prompter.Answer(vcl::mrOk);
    EXPECT_EQ(Run("StatusMsg(IntToStr(FileTabOpenFile('" + Path("junk.qon") + "')))"), "0\n");
    EXPECT_EQ(prompter.Asked().size(), 1u);
    form.Pages()->SetActivePageIndex(page.GetPageIndex());

    // Close: a modified notebook is asked about unless forced; Cancel keeps it.
    page.SetState(TfraPage::kStateModified, true);
    prompter.Answer(vcl::mrCancel);
    EXPECT_EQ(Run("StatusMsg(IntToStr(FileTabCloseFile(0)))"), "0\n");
    EXPECT_EQ(Run("StatusMsg(IntToStr(FileTabCloseFile(1))); StatusMsg(IntToStr(FileTabCount))"), "-1\n1\n");
}

TEST_F(MacroHostTest, ApplicationObjectsAndTheNodeList)
{
    TfraPage& page = OpenBook();
    EXPECT_EQ(Run("StatusMsg(IntToStr(MacroVersion)); StatusMsg(IntToStr(AppVersion))"),
              "269\n" + std::to_string(MacroAppVersion(ORRELIN_TEST_VERSION)) + "\n");
    EXPECT_EQ(Run("ClipboardAsText := 'clip'; StatusMsg(ClipboardAsText)"), "clip\n");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "clip");
    // Lines leave for the desktop with LF and come back with CR LF, whichever ends they had.
    EXPECT_EQ(Run("ClipboardAsText := 'a'#13#10'b'; StatusMsg(ClipboardAsText)"), "a\r\nb\n");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "a\nb");
    QGuiApplication::clipboard()->setText("x\ny\r\nz");
    EXPECT_EQ(Run("StatusMsg(ClipboardAsText)"), "x\r\ny\r\nz\n");
    EXPECT_EQ(Run("StatusMsg(ExeName)"), win::Utf8ToSjis(QCoreApplication::applicationFilePath().toStdString()) + "\n");
    EXPECT_EQ(Run("TreeVisible := 0; StatusMsg(IntToStr(TreeVisible)); TreeVisible := 1; StatusMsg(IntToStr(TreeVisible))"),
              "0\n-1\n");

    // Only node 3, once; numbers out of range and lines that are no number are left out.
    EXPECT_EQ(Run("ViewNodeNumList := '3'#13#10'x'#13#10'3'#13#10'99999'; StatusMsg(ViewNodeNumList)"), "3\r\n\n");
    ASSERT_EQ(page.List()->Items().Count(), 1);
    EXPECT_EQ(page.List()->Items().Nodes[0]->Text(), "A");
    EXPECT_EQ(page.List()->Mode(), kListGiven);
    EXPECT_EQ(Run("ViewNodeNumList := '5'#13#10'0'; StatusMsg(ViewNodeNumList)"), "5\r\n0\r\n\n");
}

} // namespace
