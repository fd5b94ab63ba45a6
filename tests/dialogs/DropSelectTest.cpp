/*
 * Covers a dialog that offers three ways to handle a drop as radio buttons: first its texts,
 * default button and starting choice, then a run by keyboard alone. In the second test the script
 * is handed to the prompter before RunModal and works the dialog from inside the modal run; the
 * choice is read from the same object afterwards.
 */
#include "dialogs/DropSelect.h"

#include "platform/win/Codepage932.h"
#include "ShowDialog.h"
#include "support/ScriptedPrompter.h"

#include <QApplication>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace orrelin;
using namespace win::literals;
using testsupport::ShowActive;

namespace {

using win::S;

} // namespace

TEST(DropSelectDialog, ShowsTheTextsOfTheFormAndTheLinkItemAsGiven)
{
    TfrmDropSelect dialog;
    EXPECT_EQ(S(dialog.windowTitle()), "処理選択"_sj);
    EXPECT_EQ(S(dialog.grpSelect->title()), "処理方法(&F)："_sj);
    EXPECT_EQ(S(dialog.rdoSelect[0]->text()), "通常ロード"_sj);
    EXPECT_EQ(S(dialog.rdoSelect[1]->text()), "添付ファイル"_sj);
    EXPECT_EQ(S(dialog.rdoSelect[2]->text()), "<open:>");
    EXPECT_EQ(S(dialog.btnOk->text()), "OK");
    EXPECT_EQ(S(dialog.btnCancel->text()), "キャンセル"_sj);
    EXPECT_TRUE(dialog.btnOk->isDefault());
    EXPECT_EQ(dialog.ItemIndex(), TfrmDropSelect::kDropOpen);
    // The item shows the text as it stands: an "&" is no hot key.
    const std::pair<std::string, std::string> items[] = {{"[[[画像]]]"_sj, "[[[画像]]]"_sj}, {"a&b", "a&&b"}};
    // A button caption reads a single "&" as the mark of an access key, so "a&b" has to be stored
    // as "a&&b" to appear as "a&b".
    for (const auto& [text, shown] : items) {
        dialog.SetLinkItemText(text);
        EXPECT_EQ(S(dialog.rdoSelect[2]->text()), shown);
    }
}

TEST(DropSelectDialog, ArrowKeysChooseAndEnterConfirms)
{
    testsupport::ScriptedPrompter prompter;
    prompter.AnswerDialog<TfrmDropSelect>([](TfrmDropSelect& d) {
        ShowActive(d);
        EXPECT_EQ(QApplication::focusWidget(), &d) << "no control starts focused";
        // Nothing has the focus at first, so the script focuses the first button. Each Down moves
        // focus and choice together, which is why the second press goes to button 1; two presses
        // from 0 end on button 2, the link item.
        d.rdoSelect[0]->setFocus();
        QTest::keyClick(d.rdoSelect[0], Qt::Key_Down);
        QTest::keyClick(d.rdoSelect[1], Qt::Key_Down);
        QTest::keyClick(&d, Qt::Key_Return);
        return d.result();
    });
    TfrmDropSelect dialog;
    EXPECT_EQ(vcl::RunModal(dialog), vcl::mrOk);
    EXPECT_EQ(dialog.ItemIndex(), TfrmDropSelect::kDropLink);
    ASSERT_EQ(prompter.Asked().size(), 1u);
    EXPECT_EQ(prompter.Asked()[0].text, "処理選択"_sj);
}
