// The main window's keystroke-macro commands and its key-binding command offscreen: keys typed
// into the editor of a plain and of a rich node are recorded, played back into it, saved and
// loaded; the file tabs are locked while keys are recorded; the bindings of the dialog go into
// the settings and move the clipping hot key; stored bindings are applied at start-up.
#include "app/MainWindowFixture.h"

#include "automation/KeyMacro.h"
#include "dialogs/KeyBind.h"
#include "editors/TextEditor.h"
#include "pages/NoteControl.h"
#include "pages/NoteSheet.h"
#include "pages/Page.h"
#include "pages/PageControl.h"
#include "platform/vcl/ui/Actions.h"
#include "platform/win/Codepage932.h"
#include "storage/IniFile.h"
#include "storage/TreeNode.h"
#include "storage/ui/FileDlg.h"
#include "storage/ui/TreeViewEx.h"
#include "support/FileBytes.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace orrelin;
using win::literals::operator""_sj;

const char* const kKeyActions[] = {"acKeyRec", "acKeyStop", "acKeyPlay", "acKeyLoad", "acKeySave"};

class MainKeyCommandsTest : public testsupport::EditorWindowTest {
protected:
    // root( plain, rich, other ), every node empty.
    TfraPage& OpenBook()
    {
        return EditorWindowTest::OpenBook({{"plain", T_TreeNode::kDocTxt, ""}, {"rich", T_TreeNode::kDocRtf, ""}});
    }
    // Shows the node and puts the focus into its editor.
    T_TextEditor& Edit(TfraPage& page, const std::string& title)
    {
        page.Tree()->SelectNode(NodeTitled(title));
        Settle();
        T_TextEditor& editor = *form.ActiveNoteSheet()->GetEditor();
        editor.Control().setFocus();
        Settle();
        EXPECT_EQ(QApplication::focusWidget(), &editor.Control());
        return editor;
    }
    std::string Caption() const { return win::QStringToSjis(form.windowTitle()); }
    const TKeyMacro& Macro() { return form.KeyMacro(); }
};

TEST_F(MainKeyCommandsTest, TheCommandsFollowTheRecorderAndTheFocus)
{
    for (const char* name : kKeyActions)
        EXPECT_FALSE(Enabled(name)) << name << ", no notebook";
    TfraPage& page = OpenBook();
    page.Tree()->setFocus();
    Settle();
    // Saving needs no recording; the others need the focus in an editor.
    EXPECT_TRUE(Enabled("acKeyLoad"));
    EXPECT_TRUE(Enabled("acKeySave"));
    for (const char* name : {"acKeyRec", "acKeyStop", "acKeyPlay"})
        EXPECT_FALSE(Enabled(name)) << name << ", the tree has the focus";
    Edit(page, "plain");
    EXPECT_TRUE(Enabled("acKeyRec"));
    EXPECT_FALSE(Enabled("acKeyStop"));
    EXPECT_FALSE(Enabled("acKeyPlay")) << "nothing recorded";
    Execute("acKeyRec");
    EXPECT_FALSE(Enabled("acKeyRec"));
    EXPECT_TRUE(Enabled("acKeyStop"));
    EXPECT_FALSE(Enabled("acKeyPlay"));
    Execute("acKeyStop");
    EXPECT_TRUE(Enabled("acKeyRec"));
    EXPECT_TRUE(Enabled("acKeyPlay"));
}

TEST_F(MainKeyCommandsTest, KeysTypedIntoAPlainAndARichNodePlayBackTheSame)
{
    TfraPage& page = OpenBook();
    for (const char* title : {"plain", "rich"}) {
        SCOPED_TRACE(title);
        T_TextEditor& editor = Edit(page, title);
        Execute("acKeyRec");
        ASSERT_EQ(Macro().State(), TKeyMacro::ksRecording);
        EXPECT_EQ(Macro().Control(), &editor.Control());
        EXPECT_EQ(form.CaptionMode, TfrmOrrelin::kCaptionKeyRecord);
        EXPECT_EQ(Caption(), "[キーボード操作記録中](ページ切替禁止)"_sj);
        EXPECT_EQ(form.PanelText(1), " (記録中)"_sj);
        EXPECT_FALSE(form.Pages()->AllowChange());
        EXPECT_FALSE(Enabled("acFileClose")) << "the file family waits for the end of the recording";

        QTest::keyClicks(&editor.Control(), "ab");
        QTest::keyClick(&editor.Control(), Qt::Key_Return);
        QInputMethodEvent input;
        input.setCommitString(QString::fromUtf8("漢"));
        QApplication::sendEvent(&editor.Control(), &input);
        QTest::keyClicks(&editor.Control(), "xc");
        QTest::keyClick(&editor.Control(), Qt::Key_Left);
        QTest::keyClick(&editor.Control(), Qt::Key_Backspace);
        Execute("acKeyStop");
        EXPECT_EQ(Macro().State(), TKeyMacro::ksReady);
        EXPECT_EQ(form.CaptionMode, TfrmOrrelin::kCaptionNormal);
        EXPECT_TRUE(form.Pages()->AllowChange());
        EXPECT_NE(Caption(), "[キーボード操作記録中](ページ切替禁止)"_sj);
        ASSERT_EQ(editor.Text(), "ab\r\n漢c"_sj);

        // Played back at the caret (before "c"), the keys make the same edits again.
        Execute("acKeyPlay");
        EXPECT_EQ(editor.Text(), "ab\r\n漢ab\r\n漢cc"_sj);
        EXPECT_EQ(Macro().State(), TKeyMacro::ksReady);
        EXPECT_EQ(form.CaptionMode, TfrmOrrelin::kCaptionNormal);
        EXPECT_EQ(form.SimpleText(), "");
    }
}

TEST_F(MainKeyCommandsTest, TheShortCutsRecordStopAndPlay)
{
    TfraPage& page = OpenBook();
    T_TextEditor& editor = Edit(page, "plain");
    QWidget& control = editor.Control();
    QTest::keyClick(&control, Qt::Key_F6, Qt::ShiftModifier);
    ASSERT_EQ(Macro().State(), TKeyMacro::ksRecording);
    QTest::keyClicks(&control, "hi");
    QTest::keyClick(&control, Qt::Key_F7, Qt::ShiftModifier);
    ASSERT_EQ(Macro().State(), TKeyMacro::ksReady);
    EXPECT_TRUE(form.Pages()->AllowChange());
    // The stop key itself is part of the recording: played back it ends the replay, as it ended
    // the recording.
    QTest::keyClick(&control, Qt::Key_F8, Qt::ShiftModifier);
    EXPECT_EQ(editor.Text(), "hihi");
    EXPECT_EQ(Macro().State(), TKeyMacro::ksReady);
    EXPECT_EQ(form.CaptionMode, TfrmOrrelin::kCaptionNormal);
    EXPECT_TRUE(form.Pages()->AllowChange());
}

// Del is the shortcut of the window's Delete command, which hands the editor a Delete key of its
// own. Recorded and played back, each Delete removes one character; the play key recorded along
// does not start the replay again while it runs.
TEST_F(MainKeyCommandsTest, DeleteAndThePlayKeyOfARecordingActOnceEach)
{
    TfraPage& page = OpenBook();
    for (const char* title : {"plain", "rich"}) {
        SCOPED_TRACE(title);
        T_TextEditor& editor = Edit(page, title);
        QWidget& control = editor.Control();
        QTest::keyClicks(&control, "abcdef");
        QTest::keyClick(&control, Qt::Key_Home);
        QTest::keyClick(&control, Qt::Key_F6, Qt::ShiftModifier);
        ASSERT_EQ(Macro().State(), TKeyMacro::ksRecording);
        QTest::keyClick(&control, Qt::Key_Delete);
        QTest::keyClick(&control, Qt::Key_F8, Qt::ShiftModifier);
        QTest::keyClick(&control, Qt::Key_F7, Qt::ShiftModifier);
        ASSERT_EQ(editor.Text(), "bcdef");
        for (const char* expected : {"cdef", "def"}) {
            QTest::keyClick(&control, Qt::Key_F8, Qt::ShiftModifier);
            EXPECT_EQ(editor.Text(), expected);
            EXPECT_EQ(Macro().State(), TKeyMacro::ksReady);
        }
    }
}

TEST_F(MainKeyCommandsTest, RecordingsAreSavedAndLoadedAsKeystrokeFiles)
{
    TfraPage& page = OpenBook();
    T_TextEditor& editor = Edit(page, "rich");
    Execute("acKeyRec");
    QTest::keyClicks(&editor.Control(), "key");
    Execute("acKeyStop");
    const std::string recorded = Macro().WriteData();

    prompter.AnswerDialog<T_SaveDialog>([&](T_SaveDialog& d) {
        EXPECT_EQ(d.Caption(), "キーマクロの保存"_sj);
        EXPECT_EQ(d.Filter, "キーマクロ(*.key)|*.key|すべてのファイル(*.*)|*.*"_sj);
        EXPECT_FALSE(d.Dialog().testOption(QFileDialog::DontConfirmOverwrite));
        d.Dialog().selectFile(QString::fromStdString(Path("keys.key")));
        return vcl::mrOk;
    });
    Execute("acKeySave");
    EXPECT_EQ(form.Settings().KeyMacroFile, Path("keys.key"));
    EXPECT_EQ(testsupport::Slurp(Path("keys.key")), recorded);

    testsupport::Spit(Path("bad.key"), recorded + "CN_CHAR: 48386\r\n");
    prompter.AnswerDialog<T_OpenDialog>([&](T_OpenDialog& d) {
        EXPECT_EQ(d.Caption(), "キーマクロの読込"_sj);
        EXPECT_EQ(d.FileName, Path("keys.key"));
        d.Dialog().selectFile(QString::fromStdString(Path("bad.key")));
        return vcl::mrOk;
    });
    prompter.Answer(vcl::mrOk, "キーマクロファイルの内容が異常です。"_sj);
    Execute("acKeyLoad");
    EXPECT_EQ(Macro().State(), TKeyMacro::ksIdle);
    EXPECT_EQ(Macro().Control(), nullptr);

    prompter.AnswerDialog<T_OpenDialog>([&](T_OpenDialog& d) {
        d.Dialog().selectFile(QString::fromStdString(Path("keys.key")));
        return vcl::mrOk;
    });
    Execute("acKeyLoad");
    EXPECT_EQ(Macro().State(), TKeyMacro::ksReady);
    EXPECT_EQ(Macro().WriteData(), recorded);
    Edit(page, "plain");
    Execute("acKeyPlay");
    EXPECT_EQ(form.ActiveNoteSheet()->GetText(), "key");
}

// With nothing recorded there is nothing to keep: no save dialog opens (so no empty file is
// written); the message says how to record.
TEST_F(MainKeyCommandsTest, SavingWithNothingRecordedWritesNoFile)
{
    OpenBook();
    ASSERT_TRUE(Macro().Records().empty());
    // The message is the only question: a save dialog would find no answer and fail the test.
    prompter.Answer(vcl::mrOk, "保存するキー操作がありません。\r\nキー操作記録開始（Shift+F6）で記録してから保存してください。"_sj);
    Execute("acKeySave");
    EXPECT_EQ(prompter.Pending(), 0);
}

TEST_F(MainKeyCommandsTest, ALoadedFileEndsARecordingAndFreesTheFileTabs)
{
    TfraPage& page = OpenBook();
    T_TextEditor& editor = Edit(page, "plain");
    Execute("acKeyRec");
    QTest::keyClicks(&editor.Control(), "a");
    testsupport::Spit(Path("other.key"), "CN_CHAR: 48386, CharCode: 122, KeyData: 1, Shift: 0, Ctrl: 0, Alt: 0\r\n");
    prompter.AnswerDialog<T_OpenDialog>([&](T_OpenDialog& d) {
        d.Dialog().selectFile(QString::fromStdString(Path("other.key")));
        return vcl::mrOk;
    });
    Execute("acKeyLoad");
    EXPECT_EQ(Macro().State(), TKeyMacro::ksReady);
    EXPECT_EQ(form.CaptionMode, TfrmOrrelin::kCaptionNormal);
    EXPECT_TRUE(form.Pages()->AllowChange());
    QTest::keyClicks(&editor.Control(), "b");
    EXPECT_EQ(Macro().Records().size(), 1u) << "no longer recording";
    Execute("acKeyPlay");
    EXPECT_EQ(editor.Text(), "abz");
}

TEST_F(MainKeyCommandsTest, TheKeyBindingDialogStoresTheBindingsAndMovesTheClipHotKey)
{
    vcl::TAction& user = Action("acHelpUser");
    user.SetVisible(false);
    form.Settings().KeyBindsFileName = Path("old.kbd");
    TfrmKeyBind::ForgetPlacement();
    prompter.AnswerDialog<TfrmKeyBind>([&](TfrmKeyBind& d) {
        EXPECT_EQ(d.KbdFileName, Path("old.kbd"));
        EXPECT_TRUE(d.SelectAction(&user)) << "the help commands are listed under their fixed names";
        EXPECT_TRUE(d.SelectAction(&Action("acEditAutoClip")));
        QTest::keyPress(d.edtHotKey, Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
        QTest::keyRelease(d.edtHotKey, Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
        d.btnAdd->click();
        d.KbdFileName = Path("new.kbd");
        d.btnOk->click();
        return d.result();
    });
    Execute("acToolKeyBind");
    const uint16_t ctrlAltK = 0x4000 | 0x8000 | 'K';
    EXPECT_EQ(Action("acEditAutoClip").ShortCut(), ctrlAltK);
    EXPECT_EQ(form.Settings().AutoClipHotKey, ctrlAltK);
    EXPECT_NE(form.Settings().KeyBinds.find("acEditAutoClip=Ctrl+Alt+K"), std::string::npos);
    EXPECT_NE(form.Settings().KeyBinds.find("acFileOpen=Ctrl+O"), std::string::npos);
    EXPECT_EQ(form.Settings().KeyBindsFileName, Path("new.kbd"));
    EXPECT_FALSE(user.Visible()) << "the help menu keeps showing it as before";
}

TEST_F(MainKeyCommandsTest, TheKeyBindingDialogOpensOnTheFirstCategoryThenOnTheLastNodeUsed)
{
    TfrmKeyBind::ForgetPlacement();
    auto selected = [](const TfrmKeyBind& d) { return win::QStringToSjis(d.tvwCmd->currentItem()->text(0)); };
    // A first opening in the run: the first category of the tree, named after its menu.
    prompter.AnswerDialog<TfrmKeyBind>([&](TfrmKeyBind& d) {
        EXPECT_EQ(selected(d), "ファイル"_sj);
        EXPECT_EQ(d.tvwCmd->currentItem(), d.tvwCmd->topLevelItem(0));
        EXPECT_TRUE(d.SelectAction(&Action("acEditAutoClip")));
        d.btnCancel->click();
        return d.result();
    });
    Execute("acToolKeyBind");
    // The next opening: the node the user left it on.
    prompter.AnswerDialog<TfrmKeyBind>([&](TfrmKeyBind& d) {
        EXPECT_EQ(d.SelectedAction(), &Action("acEditAutoClip"));
        // Left on a category: the category again.
        d.tvwCmd->setCurrentItem(d.tvwCmd->topLevelItem(1));
        d.btnCancel->click();
        return d.result();
    });
    Execute("acToolKeyBind");
    std::string category;
    prompter.AnswerDialog<TfrmKeyBind>([&](TfrmKeyBind& d) {
        EXPECT_EQ(d.tvwCmd->currentItem(), d.tvwCmd->topLevelItem(1));
        category = selected(d);
        d.btnCancel->click();
        return d.result();
    });
    Execute("acToolKeyBind");
    EXPECT_FALSE(category.empty());
    TfrmKeyBind::ForgetPlacement();
}

TEST_F(MainKeyCommandsTest, StoredBindingsReplaceTheDesignedOnesAtStartUp)
{
    testsupport::Spit(Path("Keys.ini"), "[KeyBinds]\r\nKeyBinds=acFileNew=Ctrl+M,\"acKeyPlay=F9,Ctrl+F9\"\r\n");
    TfrmOrrelin window(Path("Keys.ini"));
    window.FormCreate();
    EXPECT_EQ(window.Actions()["acFileNew"].ShortCut(), 0x4000 | 'M');
    EXPECT_EQ(window.Actions()["acKeyPlay"].ShortCut(), 0x78);
    EXPECT_EQ(window.Actions()["acKeyPlay"].SecondaryShortCuts(), std::vector<vcl::TShortCut>{0x4000 | 0x78});
    EXPECT_EQ(window.Actions()["acFileOpen"].ShortCut(), 0) << "a stored text lists every binding there is";
    // Without stored bindings the designed ones stay.
    EXPECT_EQ(Action("acFileOpen").ShortCut(), 0x4000 | 'O');
}

} // namespace
