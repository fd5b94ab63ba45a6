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
#include "support/FileBytes.h"
#include "support/ReplaceInput.h"
#include "support/SettleWidgets.h"

#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

namespace {

using namespace orrelin;
using win::literals::operator""_sj;

const std::string kText = "line1\r\nline2\r\nline3\r\n";
const std::string kQuestion = "置換しますか？"_sj;

// The body of the node titled `title` as the notebook file at `path` holds it.
std::string StoredText(const std::string& path, const std::string& title)
{
    T_NewNodeDefaults defaults;
    vcl::TTreeNodes nodes;
    nodes.SetNodeFactory(T_TreeNode::Factory(defaults));
    auto* root = static_cast<T_TreeNode*>(nodes.AddChild(nullptr, "r"));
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

TEST_F(MainSaveDuringReplaceTest, NoSaveWhileTheReplaceAsksStoresTheNodeHalfReplaced)
{
    enum class OtherSave { None, SaveAll, Macro };
    const struct {
        const char* what;
        OtherSave other;
        bool keep;  // the answer to "置換確認"
    } cases[] = {
        {"auto-save, kept", OtherSave::None, true},
        {"auto-save, put back", OtherSave::None, false},
        {"save all, kept", OtherSave::SaveAll, true},
        {"save all, put back", OtherSave::SaveAll, false},
        {"a script's save, kept", OtherSave::Macro, true},
        {"a script's save, put back", OtherSave::Macro, false},
    };
    const std::string replaced = "XLINEX1\r\nXLINEX2\r\nline3\r\n";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the notebook as written, unmodified.
        WriteBook("book.qon", {{"N1", T_TreeNode::kDocTxt, kText}});
        prompter.Answer(vcl::mrYes, "変更を破棄して読み直しますか？"_sj);
        Execute("acFileReload");
        Settle();
        form.ActivePage()->Tree()->SelectNode(NodeTitled("N1"));
        Settle();
        ASSERT_EQ(Shown(), kText);
        ASSERT_FALSE(Modified());

        AnswerReplace(&TfrmReplace::btnRecurse, true);
        prompter.Answer(vcl::mrYes, kQuestion);
        prompter.AnswerAfter(
            [&] {
                EXPECT_EQ(Shown(), "XLINEX1\r\nline2\r\nline3\r\n");
                AutoSaveFallsDue();
                if (c.other == OtherSave::None)
                    return;
                const auto before = Inode(book);
                if (c.other == OtherSave::SaveAll)
                    Execute("acFileSaveAll");
                else
                    Host().Run("FileTabSaveToFile('')");
                // Written, with the node as it was before the replace; the notebook is still
                // marked, as its editor shows another text.
                EXPECT_NE(Inode(book), before) << "not saved";
                EXPECT_EQ(StoredText(book, "N1"), kText);
                EXPECT_TRUE(Modified());
            },
            vcl::mrYes, kQuestion);
        prompter.Answer(vcl::mrNo, kQuestion);
        prompter.AnswerDialog<TfrmMsgDlgReplace>([&](TfrmMsgDlgReplace& d) {
            AutoSaveFallsDue();
            (c.keep ? d.btnYes : d.btnNo)->click();
            return d.result();
        });
        Execute("acFindReplace");
        EXPECT_EQ(prompter.Pending(), 0);

        EXPECT_EQ(Shown(), c.keep ? replaced : kText);
        // Marked exactly when the file does not hold what the editor shows.
        EXPECT_EQ(Modified(), c.keep);
        EXPECT_EQ(StoredText(book, "N1"), kText);
        // The auto-save that waited comes once the replace has ended.
        clock.Advance(2000);
        EXPECT_EQ(StoredText(book, "N1"), c.keep ? replaced : kText);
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
