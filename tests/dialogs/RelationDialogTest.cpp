/*
 * Checks that TfrmRelation edits a list of file extensions and brings the file associations in
 * line with its ticks on OK. Run registers the work on the dialog, executes it and returns the
 * list it gives back as comma-separated text. The TFileAssociation is real but keeps its files
 * below a temporary directory, and its external tools are replaced by a recorder. Tests can
 * therefore compare three results: the returned list, the associations and the tools that were
 * started.
 */
#include "dialogs/Relation.h"

#include "myVCL/ui/InputQueryEx.h"
#include "platform/win/Codepage932.h"
#include "platform/win/FileAssociation.h"
#include "support/ScriptedPrompter.h"

#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using namespace orrelin;
using win::literals::operator""_sj;

class RelationDialogTest : public testing::Test {
protected:
    RelationDialogTest()
        : association(QStringLiteral("/opt/Orrelin"), dir.filePath(QStringLiteral("data")),
                      dir.filePath(QStringLiteral("config")))
    {
        // Records the name of the tool in `tools` and reports failure, so no program is started
        // and a test can tell whether the dialog got as far as calling one.
        association.RunTool = [this](const QString& tool, const QStringList&) {
            tools << tool;
            return false;  // not installed: the files alone hold the association
        };
    }
    // Runs the dialog on `extensions`; `answer` works on it; the list it gives back.
    std::string Run(const std::string& extensions, const std::function<void(TfrmRelation&)>& answer,
                    bool ok = true)
    {
        prompter.AnswerDialog<TfrmRelation>([&, ok](TfrmRelation& d) {
            answer(d);
            (ok ? d.btnOk : d.btnCancel)->click();
            return d.result();
        });
        TfrmRelation dialog(association);
        // `out` starts empty, so the ".txt" expected after a Cancel shows that Execute fills it in
        // that case too.
        std::string out;
        dialog.Execute(extensions, out);
        return out;
    }
    // `refusal`: the message the input brings, answered with OK.
    void Add(TfrmRelation& d, const std::string& typed, const std::string& refusal = {})
    {
        // The click on btnAdd runs the input to its end, so its answer and that of a refusal
        // message are registered first, in the order in which they come up.
        prompter.AnswerDialog<TfrmInputQueryEx>([typed](TfrmInputQueryEx& q) {
            q.SetValue(1, typed);
            return vcl::mrOk;
        });
        if (!refusal.empty())
            prompter.Answer(vcl::mrOk, refusal);
        d.btnAdd->click();
    }
    static std::string Current(const TfrmRelation& d)
    {
        // An empty string stands for no current row, which keeps a null item from being read.
        return d.ListBox1->currentItem() ? d.ListBox1->currentItem()->text().toStdString() : std::string();
    }

    // Declared before `association`, whose initialiser takes its paths from it: members are built
    // in the order of their declaration.
    QTemporaryDir dir;
    testsupport::ScriptedPrompter prompter;
    win::TFileAssociation association;
    QStringList tools;
};

TEST_F(RelationDialogTest, AddingLowerCasesAddsTheDotAndSelectsAnExtensionAlreadyListed)
{
    const std::string out = Run(".txt", [&](TfrmRelation& d) {
        EXPECT_FALSE(d.btnOk->isEnabled());
        EXPECT_EQ(d.ListBox1->item(0)->checkState(), Qt::Unchecked);
        // Blanks are cut, the dot is added and the letters are lowered, which makes ".txt". That
        // is listed already, so the row is selected and the count stays 1.
        Add(d, " TXT ");
        EXPECT_EQ(d.ListBox1->count(), 1);
        EXPECT_EQ(Current(d), ".txt");
        Add(d, "Abc");
        EXPECT_EQ(Current(d), ".abc");
        EXPECT_EQ(d.ListBox1->currentItem()->checkState(), Qt::Checked);
        Add(d, "");  // nothing
        // The refused text adds no row: the count stays at the 2 of .txt and .abc.
        Add(d, "../x", "不正な文字が含まれています。"_sj);
        EXPECT_EQ(d.ListBox1->count(), 2);
        EXPECT_TRUE(d.btnOk->isEnabled());
    });
    // .abc was added second but comes first, as the list is given back in sorted order.
    EXPECT_EQ(out, ".abc,.txt");
    EXPECT_TRUE(association.IsAssociated(".abc"));
    // Typing an extension that is already listed selects its row without ticking it, so OK
    // associates .abc alone.
    EXPECT_FALSE(association.IsAssociated(".txt"));
    EXPECT_TRUE(tools.contains(QStringLiteral("update-mime-database")));
}

TEST_F(RelationDialogTest, DeletingAndUntickingTakeTheAssociationAway)
{
    ASSERT_TRUE(association.Write(".txt"));
    ASSERT_TRUE(association.Write(".abc"));
    ASSERT_TRUE(association.Write(".doc"));
    const std::string out = Run(".abc,.doc,.txt", [&](TfrmRelation& d) {
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(d.ListBox1->item(i)->checkState(), Qt::Checked);
        d.ListBox1->item(2)->setCheckState(Qt::Unchecked);  // .txt
        // A changed tick alone leaves OK disabled. The deletion further down is needed too, since
        // a click on a disabled button does nothing and Run could not end through OK.
        EXPECT_FALSE(d.btnOk->isEnabled());
        d.ListBox1->setCurrentRow(0);
        prompter.Answer(vcl::mrNo, "削除しますか？"_sj);
        d.btnDel->click();
        EXPECT_EQ(d.ListBox1->count(), 3);
        prompter.Answer(vcl::mrYes, "削除しますか？"_sj);
        d.btnDel->click();
        // The row after the deleted one moves up and becomes current.
        EXPECT_EQ(Current(d), ".doc");
    });
    // Unticking takes the association of .txt away but leaves it in the list; deleting .abc does
    // both.
    EXPECT_EQ(out, ".doc,.txt");
    EXPECT_FALSE(association.IsAssociated(".abc"));
    EXPECT_FALSE(association.IsAssociated(".txt"));
    EXPECT_TRUE(association.IsAssociated(".doc"));
}

TEST_F(RelationDialogTest, ClearEmptiesTheListAndCancelChangesNothing)
{
    ASSERT_TRUE(association.Write(".txt"));
    EXPECT_EQ(Run(".txt", [&](TfrmRelation& d) {
                  prompter.Answer(vcl::mrYes, "クリアしますか？"_sj);
                  d.btnClear->click();
                  EXPECT_EQ(d.ListBox1->count(), 0);
                  EXPECT_FALSE(d.btnDel->isEnabled());
                  EXPECT_FALSE(d.btnClear->isEnabled());
              }, false),
              ".txt");
    EXPECT_TRUE(association.IsAssociated(".txt"));
    // Neither Write above nor the cancelled dialog started a tool.
    EXPECT_TRUE(tools.isEmpty());

    // The same steps with OK. The association is still there from the start of the test, because
    // the Cancel before it changed nothing.
    EXPECT_EQ(Run(".txt", [&](TfrmRelation& d) {
                  prompter.Answer(vcl::mrYes, "クリアしますか？"_sj);
                  d.btnClear->click();
              }),
              "");
    EXPECT_FALSE(association.IsAssociated(".txt"));
    // With the last association gone, its desktop file is removed as well.
    EXPECT_FALSE(QFile::exists(association.DesktopFile()));
}

} // namespace
