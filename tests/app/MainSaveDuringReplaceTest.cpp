// Saves that come while a replace works on a node or waits for the user's answer, through the
// real main window: the replace started from its dialog, its questions answered by the scripted
// prompter, and the auto-save's minute passed on the test's clock while a question waits. No
// save stores the node half replaced, whatever the answer, and the notebook's modified mark
// afterwards says whether the editor shows what the file holds.
#include "app/MainWindowFixture.h"
#include "app/macro/Macro.h"

#include "dialogs/Search.h"
#include "editors/TextEditor.h"
#include "platform/win/Clock.h"
#include "platform/win/Codepage932.h"
#include "platform/win/Files.h"
#include "storage/IniFile.h"
#include "support/NoteTree.h"
#include "support/ReplaceInput.h"
#include "support/SettleWidgets.h"

#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace orrelin;
using win::literals::operator""_sj;

const std::string kText = "line1\r\nline2\r\nline3\r\n";
const std::string kQuestion = "置換しますか？"_sj;

// The body of the node titled `title` as the notebook file at `path` holds it.
std::string StoredText(const std::string& path, const std::string& title)
{
    testsupport::NoteTree tree;
    T_TreeNode* root = tree.Add(nullptr, "r");
    T_NoteFile file;
    EXPECT_EQ(file.LoadFromFile(path, root, {}, false), kLoadOk);
    for (vcl::TTreeNode* n = root; n; n = n->GetNext())
        if (n->Text() == title)
            return static_cast<T_TreeNode*>(n)->Body.Text();
    return "-";
}

std::optional<uint64_t> Inode(const std::string& path)
{
    const auto status = win::GetFileStatus(path);
    return status ? std::optional<uint64_t>(status->inode) : std::nullopt;
}

class MainSaveDuringReplaceTest : public testsupport::EditorWindowTest {
protected:
    void SetUp() override
    {
        EditorWindowTest::SetUp();
        book = WriteBook("book.qon", {{"N1", T_TreeNode::kDocTxt, kText}});
        ASSERT_EQ(form.Pages()->OpenFile(book, false, false), 1);
        Settle();
        TfraPage& page = *form.ActivePage();
        page.Tree()->SelectNode(NodeTitled("N1"));
        Settle();
        ASSERT_EQ(form.ActiveNoteSheet()->Node(), NodeTitled("N1"));
        form.Settings().AutoSave = 1;
        form.StartAutoSave();
    }
    void Settle() { testsupport::SettleWidgets(clock); }
    T_Macro& Host() { return dynamic_cast<T_Macro&>(*form.Tools().Runner); }
    std::string Shown() { return form.ActiveNoteSheet()->GetEditor()->Text(); }
    bool Modified() { return form.ActivePage()->GetState(TfraPage::kStateModified); }
    // The replace dialog answered: "line" by "XLINEX", with or without a question per hit,
    // started with `button`.
    void AnswerReplace(QPushButton* TfrmReplace::*button, bool confirm)
    {
        prompter.AnswerDialog<TfrmReplace>([=](TfrmReplace& d) {
            testsupport::FillReplace(d, "line", "XLINEX", button, confirm, false);
            return d.result();
        });
    }
    // The auto-save's minute and more passes while a question waits: nothing is written.
    void AutoSaveFallsDue()
    {
        const auto before = Inode(book);
        clock.Advance(75000);
        EXPECT_EQ(Inode(book), before) << "saved while the replace was asking";
        EXPECT_TRUE(form.AutoSaveTimer().Enabled());
    }

    // Declared after the window: its timers are set once the test's clock stands in.
    win::TFakeClock clock;
    std::string book;
};

// "line" by "XLINEX" under N1, each hit asked about: the second question waits for more than
// the auto-save's minute, and another save may come meanwhile; then 置換確認 keeps the node or
// puts it back. The notebook may hold an edit of another node from before.
TEST_F(MainSaveDuringReplaceTest, NoSaveWhileTheReplaceAsksStoresTheNodeHalfReplaced)
{
    enum class OtherSave { None, SaveAll, Macro };
    const int Y = vcl::mrYes;
    const int N = vcl::mrNo;
    const std::string replaced = "XLINEX1\r\nXLINEX2\r\nline3\r\n";
    const struct {
        const char* what;
        OtherSave other;
        bool editedBefore;
        std::vector<int> hits;  // the answers to 置換しますか？, the second one waiting
        bool keep;              // the answer to 置換確認
        std::string shown;      // the node's text afterwards
        bool modified;          // the mark afterwards
    } cases[] = {
        {"auto-save, kept", OtherSave::None, false, {Y, Y, N}, true, replaced, true},
        {"auto-save, put back", OtherSave::None, false, {Y, Y, N}, false, kText, false},
        {"save all, kept", OtherSave::SaveAll, false, {Y, Y, N}, true, replaced, true},
        {"save all, put back", OtherSave::SaveAll, false, {Y, Y, N}, false, kText, false},
        {"a script's save, kept", OtherSave::Macro, false, {Y, Y, N}, true, replaced, true},
        {"a script's save, put back", OtherSave::Macro, false, {Y, Y, N}, false, kText, false},
        // The file holds the edit once the save came, and the node as the editor shows it.
        {"edited, save all, put back", OtherSave::SaveAll, true, {Y, Y, N}, false, kText, false},
        {"edited, a script's save, nothing replaced", OtherSave::Macro, true, {N, N, N}, true, kText, false},
        // No save came: the edit is still to be saved.
        {"edited, auto-save, put back", OtherSave::None, true, {Y, Y, N}, false, kText, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the notebook as written, unmodified.
        WriteBook("book.qon", {{"N1", T_TreeNode::kDocTxt, kText}, {"N2", T_TreeNode::kDocTxt, "other\r\n"}});
        prompter.Answer(vcl::mrYes, "変更を破棄して読み直しますか？"_sj);
        Execute("acFileReload");
        Settle();
        if (c.editedBefore) {
            NodeTitled("N2")->SetText("N2 edited");
            form.ActivePage()->MarkModified();
        }
        form.ActivePage()->Tree()->SelectNode(NodeTitled("N1"));
        Settle();
        ASSERT_EQ(Shown(), kText);
        ASSERT_EQ(Modified(), c.editedBefore);

        AnswerReplace(&TfrmReplace::btnRecurse, true);
        prompter.Answer(c.hits[0], kQuestion);
        prompter.AnswerAfter(
            [&] {
                EXPECT_EQ(Shown(), c.hits[0] == Y ? "XLINEX1\r\nline2\r\nline3\r\n" : kText);
                AutoSaveFallsDue();
                if (c.other == OtherSave::None)
                    return;
                const auto before = Inode(book);
                if (c.other == OtherSave::SaveAll)
                    Execute("acFileSaveAll");
                else
                    Host().Run("FileTabSaveToFile('')");
                // Written, with the node as it was before the replace; the notebook is still
                // marked, as its editor may show another text.
                EXPECT_NE(Inode(book), before) << "not saved";
                EXPECT_EQ(StoredText(book, "N1"), kText);
                EXPECT_TRUE(Modified());
            },
            c.hits[1], kQuestion);
        prompter.Answer(c.hits[2], kQuestion);
        prompter.AnswerDialog<TfrmMsgDlgReplace>([&](TfrmMsgDlgReplace& d) {
            AutoSaveFallsDue();
            (c.keep ? d.btnYes : d.btnNo)->click();
            return d.result();
        });
        Execute("acFindReplace");
        EXPECT_EQ(prompter.Pending(), 0);

        EXPECT_EQ(Shown(), c.shown);
        // Marked exactly when the file does not hold what the window shows.
        EXPECT_EQ(Modified(), c.modified);
        EXPECT_EQ(StoredText(book, "N1"), kText);
        // The auto-save that waited comes once the replace has ended.
        clock.Advance(2000);
        EXPECT_EQ(StoredText(book, "N1"), c.shown);
        EXPECT_EQ(StoredText(book, "N2 edited") != "-", c.editedBefore);
        EXPECT_FALSE(Modified());
    }
}

// A replace of every hit in the node that asks before it keeps them (全ての置換を確定しますか？):
// the minute that passes while it asks writes nothing, and No puts the node back unmarked.
TEST_F(MainSaveDuringReplaceTest, TheQuestionAfterAReplaceAllHoldsTheAutoSaveBack)
{
    TfraPage& page = *form.ActivePage();
    TSysOptions options = page.SysOptions();
    options.Include(TSysOption::eSYS_CONFIRM_REPLACEALL);
    page.SetSysOptions(options);
    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "kept" : "put back");
        AnswerReplace(&TfrmReplace::btnAll, false);
        prompter.AnswerAfter([&] { AutoSaveFallsDue(); }, keep ? vcl::mrYes : vcl::mrNo, "全ての置換を確定しますか？"_sj);
        Execute("acFindReplace");
        EXPECT_EQ(prompter.Pending(), 0);
        EXPECT_EQ(Shown(), keep ? "XLINEX1\r\nXLINEX2\r\nXLINEX3\r\n" : kText);
        EXPECT_EQ(Modified(), keep);
        clock.Advance(2000);
        EXPECT_EQ(StoredText(book, "N1"), keep ? "XLINEX1\r\nXLINEX2\r\nXLINEX3\r\n" : kText);
        EXPECT_FALSE(Modified());
    }
}

} // namespace
