// The bulk extension change dialog offscreen: the rows of the working list, renaming through the
// entry dialog, the jumps with their status text, and the events it cannot do without.

#include "dialogs/ChangeExt.h"
#include "dialogs/EditExt.h"

#include "platform/win/Codepage932.h"
#include "platform/win/Exception.h"
#include "ShowDialog.h"
#include "support/ScriptedPrompter.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace orrelin;
using namespace win::literals;

namespace {

using win::S;

// The rows as "caption=count", the selected one marked with "*".
std::string Rows(const TfrmChangeExt& d)
{
    // Example: one selected row "txt" with 4 files gives "txt=4*"; rows are parted by a blank. The
    // captions come out as Shift_JIS, so expected texts need the _sj suffix.
    std::string s;
    for (int i = 0; i < d.ListView1->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = d.ListView1->topLevelItem(i);
        s += (i ? " " : "") + S(item->text(0)) + "=" + S(item->text(1)) + (item->isSelected() ? "*" : "");
    }
    return s;
}

} // namespace

TEST(ChangeExtDialog, ShowsTheTextsOfTheForm)
{
    TfrmChangeExt dialog;
    EXPECT_EQ(S(dialog.windowTitle()), "拡張子一括変更"_sj);
    EXPECT_EQ(S(dialog.ListView1->headerItem()->text(0)), "拡張子"_sj);
    EXPECT_EQ(S(dialog.ListView1->headerItem()->text(1)), "数"_sj);
    EXPECT_EQ(S(dialog.btnEdit->text()), "変更(&C)..."_sj);
    // Being the default button makes Enter start a rename, which the rename test relies on.
    EXPECT_TRUE(dialog.btnEdit->isDefault());
    EXPECT_EQ(S(dialog.btnPrevJump->text()), "前ノード選択(&P)"_sj);
    EXPECT_EQ(S(dialog.btnNextJump->text()), "次ノード選択(&N)"_sj);
    EXPECT_EQ(S(dialog.btnClose->text()), "閉じる"_sj);
}

TEST(ChangeExtDialog, WorkingListAfterARename)
{
    // Renaming into an existing entry adds the counts (3 + 2 = 5) and leaves the old entry at 0.
    // With a name not yet listed the old entry goes away, and the new one takes its count at its
    // place in the order. Renaming to the same name must neither double nor clear the count.
    const struct {
        const char* name;
        const char* oldExt;
        const char* newExt;
        T_ExtCounts after;
    } cases[] = {
        {"into another entry", "htm", "html", {{"", 1}, {"htm", 0}, {"html", 5}, {"txt", 4}}},
        {"a new name", "htm", "xhtml", {{"", 1}, {"html", 2}, {"txt", 4}, {"xhtml", 3}}},
        {"the same name", "txt", "txt", {{"", 1}, {"htm", 3}, {"html", 2}, {"txt", 4}}},
        {"none gets one", "", "md", {{"htm", 3}, {"html", 2}, {"md", 1}, {"txt", 4}}},
    };
    for (const auto& c : cases) {
        // RenameExtCount() changes the counts in place, so each case needs its own start list.
        T_ExtCounts counts = {{"", 1}, {"htm", 3}, {"html", 2}, {"txt", 4}};
        RenameExtCount(counts, c.oldExt, c.newExt);
        EXPECT_EQ(counts, c.after) << c.name;
    }
}

TEST(ChangeExtDialog, RenamesTheSelectedExtension)
{
    TfrmChangeExt dialog;
    std::vector<std::string> changes;
    dialog.OnChangeExt = [&](TfrmChangeExt*, const std::string& oldExt, const std::string& newExt) {
        changes.push_back(oldExt + ">" + newExt);
    };
    dialog.OnJump = [](TfrmChangeExt*, const std::string&, int) {};
    testsupport::ScriptedPrompter prompter;
    std::string rowsAtStart, rowsAfter, status, entryPreset;
    QStringList entryItems;
    // This handler is still running when the entry dialog opens: Return starts the nested dialog,
    // whose handler is registered below, and the key call comes back once that dialog has closed.
    // The rows and the status read next therefore show the finished rename.
    prompter.AnswerDialog<TfrmChangeExt>([&](TfrmChangeExt& d) {
        testsupport::ShowActive(d);
        rowsAtStart = Rows(d);
        // The list opens with its first row selected, the one for files without an extension, so
        // one step down reaches "htm".
        QTest::keyClick(d.ListView1, Qt::Key_Down);  // htm
        QTest::keyClick(&d, Qt::Key_Return);         // the default button: 変更
        rowsAfter = Rows(d);
        status = S(d.sbrStatus->currentMessage());
        EXPECT_EQ(d.focusWidget(), d.ListView1);
        // Closing with Esc gives mrCancel, yet the rename stands: it was reported through
        // OnChangeExt when it was made and is not held back for an OK.
        QTest::keyClick(&d, Qt::Key_Escape);
        return d.result();
    });
    prompter.AnswerDialog<TfrmEditExt>([&](TfrmEditExt& d) {
        testsupport::ShowActive(d);
        entryPreset = d.Text();
        for (int i = 0; i < d.cmbExt->count(); ++i)
            entryItems << d.cmbExt->itemText(i);
        // The field is preset with "htm"; without the selection the typed text would be added to
        // it.
        d.cmbExt->lineEdit()->selectAll();
        // The leading dot and the capitals are there to be normalised: the event and the list must
        // get "html".
        QTest::keyClicks(d.cmbExt->lineEdit(), ".HTML");
        QTest::keyClick(d.cmbExt->lineEdit(), Qt::Key_Return);
        return d.result();
    });
    // Passed in unsorted on purpose; the rows come out ordered by extension, with the empty one
    // first.
    EXPECT_EQ(dialog.Execute({{"txt", 4}, {"html", 2}, {"htm", 3}, {"", 1}}), vcl::mrCancel);
    // Entry 0 is the main dialog, entry 1 the entry dialog opened from it.
    EXPECT_EQ(prompter.Asked().at(1).text, "拡張子の一括変更"_sj);
    EXPECT_EQ(rowsAtStart, "(なし)"_sj + "=1* htm=3 html=2 txt=4");
    EXPECT_EQ(entryPreset, "htm");
    EXPECT_EQ(entryItems, (QStringList{"", "htm", "html", "txt"}));
    EXPECT_EQ(changes, (std::vector<std::string>{"htm>html"}));
    // The selection moves to the entry that took the files, here "html" with 2 + 3.
    EXPECT_EQ(rowsAfter, "(なし)"_sj + "=1 htm=0 html=5* txt=4");
    // The number is the count before the rename, 3, although the row for "htm" shows 0 by now.
    EXPECT_EQ(status, "htm(3) → html 変更完了"_sj);
}

TEST(ChangeExtDialog, CancelledEntryChangesNothing)
{
    TfrmChangeExt dialog;
    // Calling the handler at all is the failure, so nothing needs to be checked after the run.
    dialog.OnChangeExt = [](TfrmChangeExt*, const std::string&, const std::string&) { ADD_FAILURE() << "renamed"; };
    testsupport::ScriptedPrompter prompter;
    prompter.AnswerDialog<TfrmChangeExt>([&](TfrmChangeExt& d) {
        testsupport::ShowActive(d);
        QTest::mouseClick(d.btnEdit, Qt::LeftButton);
        EXPECT_EQ(Rows(d), "txt=4*");
        EXPECT_TRUE(d.sbrStatus->currentMessage().isEmpty());
        return vcl::mrCancel;
    });
    // Answers with mrCancel without touching the field, so the preset extension is what gets
    // dropped.
    prompter.AnswerDialog<TfrmEditExt>([](TfrmEditExt&) { return vcl::mrCancel; });
    dialog.Execute({{"txt", 4}});
}

TEST(ChangeExtDialog, JumpsShowTheStatusWhileTheyRun)
{
    TfrmChangeExt dialog;
    std::vector<std::string> jumps;
    bool fail = false;
    // Notes the status text at the moment of the jump, since it is cleared again before Jump()
    // returns. The entry is written before the throw, so a failing jump is listed too.
    dialog.OnJump = [&](TfrmChangeExt* d, const std::string& ext, int direction) {
        jumps.push_back(ext + ":" + std::to_string(direction) + ":" + S(d->sbrStatus->currentMessage()));
        if (fail)
            throw std::runtime_error("no node");
    };
    testsupport::ScriptedPrompter prompter;
    prompter.AnswerDialog<TfrmChangeExt>([&](TfrmChangeExt& d) {
        testsupport::ShowActive(d);
        testsupport::PressHotKey(d, Qt::Key_N);
        QTest::mouseClick(d.btnPrevJump, Qt::LeftButton);
        EXPECT_TRUE(d.sbrStatus->currentMessage().isEmpty());
        // `fail` is captured by reference, so setting it here changes what the handler does on the
        // next jump.
        fail = true;
        // The exception has to reach the caller, and the status text must be cleared on that way
        // out as well.
        EXPECT_THROW(d.Jump(1), std::runtime_error);
        EXPECT_TRUE(d.sbrStatus->currentMessage().isEmpty());
        return vcl::mrCancel;
    });
    dialog.Execute({{"md", 2}});
    const std::string searching = "検索中..."_sj;
    // Next gives direction 1 and previous gives -1; the third entry is the jump that threw.
    EXPECT_EQ(jumps, (std::vector<std::string>{"md:1:" + searching, "md:-1:" + searching, "md:1:" + searching}));
}

TEST(ChangeExtDialog, EventsAreRequired)
{
    // Neither event is set here. The first run tries a jump, the second a rename.
    TfrmChangeExt dialog;
    testsupport::ScriptedPrompter prompter;
    prompter.AnswerDialog<TfrmChangeExt>([](TfrmChangeExt& d) {
        EXPECT_THROW(d.Jump(1), vcl::Exception);
        return vcl::mrCancel;
    });
    prompter.AnswerDialog<TfrmChangeExt>([](TfrmChangeExt& d) {
        // Called directly, as an exception must not travel through Qt's event handling, which a
        // real click would make it do.
        EXPECT_THROW(d.btnEditClick(), vcl::Exception);
        return vcl::mrCancel;
    });
    // Used in the second run: the entry dialog is answered with OK first, and the missing
    // OnChangeExt is noticed after that. "x" differs from "md", so there is a real rename to
    // report.
    prompter.AnswerDialog<TfrmEditExt>([](TfrmEditExt& d) {
        d.cmbExt->setEditText("x");
        return vcl::mrOk;
    });
    dialog.Execute({{"md", 2}});
    dialog.Execute({{"md", 2}});
}
