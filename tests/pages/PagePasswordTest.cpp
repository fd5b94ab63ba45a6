/*
 * Writes password-protected notebooks to a temporary folder and reads them back with a password
 * handler bound to the reader, while a scripted prompter plays the user. Notebook() stores the
 * password's hash and a hint with the file; Open() loads it into a new tree and returns the result
 * code and the first title. The handler outlives the single load, so a password typed for one file
 * is tried on the next before a dialog is shown. The answers have to be queued before the load,
 * which asks for them while it runs.
 */
#include "pages/PagePassword.h"

#include "platform/win/Codepage932.h"
#include "storage/AscCrypt.h"
#include "storage/ui/Password.h"
#include "support/ScriptedPrompter.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace orrelin {
namespace {

using namespace win::literals;

// A dialog answer: type the text and press OK, or press Cancel (nullopt). What the dialog showed
// is kept for the test.
struct Typed {
    std::optional<std::string> text;
    std::string seenLabel{}, seenHint{};

    // The returned function captures this, so the Typed object must stay alive and at the same
    // address until the dialog has been answered.
    std::function<int(TfrmPassword&)> operator()()
    {
        return [this](TfrmPassword& dialog) {
            seenLabel = dialog.GetValue(0);
            seenHint = dialog.GetValue(2);
            dialog.edtPassword->setText(win::SjisToQString(text.value_or("")));
            (text ? dialog.btnOk : dialog.btnCancel)->click();
            return dialog.result();
        };
    }
};

// Notebooks enciphered with a password, read through the reader with the handler bound.
class PagePasswordTest : public ::testing::Test {
public:
    // The tree is built in memory and saved with the password's hash as Verifier; the root serves
    // as the container, and the one child under it carries the title that Open() later looks for.
    std::string Notebook(const std::string& name, const std::string& password)
    {
        T_NewNodeDefaults defaults;
        vcl::TTreeNodes nodes;
        nodes.SetNodeFactory(T_TreeNode::Factory(defaults));
        auto* root = static_cast<T_TreeNode*>(nodes.AddChild(nullptr, "root"));
        static_cast<T_TreeNode*>(nodes.AddChild(root, "秘密のノード"_sj))->Body = "secret body";
        T_NoteFile file;
        file.Verifier = PasswordHash(password);
        file.PasswordHint = "ヒント"_sj;
        const std::string path = win::QStringToSjis(dir_.filePath(QString::fromStdString(name)));
        file.SaveToFile(path, {}, "", "", root);
        return path;
    }

    // The reader's result and the title of the first node it read ("" when none).
    std::pair<int, std::string> Open(const std::string& path, T_PagePassword& handler)
    {
        // The tree starts out empty, so a title in the result can only have come from the file.
        T_NewNodeDefaults defaults;
        vcl::TTreeNodes nodes;
        nodes.SetNodeFactory(T_TreeNode::Factory(defaults));
        auto* root = static_cast<T_TreeNode*>(nodes.AddChild(nullptr, "root"));
        T_NoteFile file;
        file.OnPassword = handler.Handler();
        const int result = file.LoadFromFile(path, root, {}, false);
        return {result, root->GetFirstChild() ? root->GetFirstChild()->Text() : std::string()};
    }

private:
    QTemporaryDir dir_;
};

TEST_F(PagePasswordTest, AsksUntilRightOrCancelledAndRemembersTheTypedPassword)
{
    const std::string one = Notebook("one.qon", "pw1");
    const std::string alsoOne = Notebook("also-one.qon", "pw1");
    const std::string two = Notebook("two.qon", "pw2");
    // One handler serves all the steps, so their order matters. After step one it holds pw1, which
    // opens the second file unasked; pw1 then fails on two.qon, and "bad" and "pw2" follow; the
    // last step starts with pw2, which is wrong for one.qon.
    T_PagePassword handler;

    struct Step {
        const char* name;
        const std::string* file;
        std::vector<std::optional<std::string>> answers;  // the dialogs shown, in order
        int result;
    };
    const std::vector<Step> steps = {
        {"asked once, right", &one, {"pw1"}, kLoadOk},
        {"same password: not asked", &alsoOne, {}, kLoadOk},
        {"remembered one is wrong: asked, wrong, then right", &two, {"bad", "pw2"}, kLoadOk},
        {"the one typed last is offered", &two, {}, kLoadOk},
        {"wrong then cancelled", &one, {"nope", std::nullopt}, kLoadCancelled},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        testsupport::ScriptedPrompter prompter;
        // Filled completely before the second loop hands out functions that point at its elements;
        // merging the loops would let push_back move the elements and leave those pointers
        // dangling.
        std::vector<Typed> answers;
        for (const auto& a : step.answers)
            answers.push_back(Typed{a});
        for (Typed& a : answers)
            prompter.AnswerDialog<TfrmPassword>(a());

        const auto [result, title] = Open(*step.file, handler);
        EXPECT_EQ(result, step.result);
        // The title is checked only after a successful load, as a cancelled one need not have read
        // a node.
        if (result == kLoadOk) {
            EXPECT_EQ(title, "秘密のノード"_sj);
        }
        for (const auto& q : prompter.Asked())
            EXPECT_EQ(q.text, "暗号化文書を開く"_sj);
        for (const Typed& a : answers) {
            EXPECT_EQ(a.seenLabel, "パスワード(&P)："_sj);
            EXPECT_EQ(a.seenHint, "ヒント"_sj);
        }
    }
}

TEST_F(PagePasswordTest, CancelOnTheFirstRequestRemembersNothing)
{
    const std::string one = Notebook("one.qon", "pw1");
    T_PagePassword handler;
    testsupport::ScriptedPrompter prompter;
    Typed cancel{std::nullopt};
    prompter.AnswerDialog<TfrmPassword>(cancel());
    EXPECT_EQ(Open(one, handler).first, kLoadCancelled);
    // Cancelling supplies no password, so the handler must not count one as remembered.
    EXPECT_FALSE(handler.Remembers());
}

} // namespace
} // namespace orrelin
