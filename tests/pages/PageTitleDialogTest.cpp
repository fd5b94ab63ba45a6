// The node-title dialog as the file-tab control runs it for its pages: one dialog for the run,
// preset from the settings and storing its choice and format history back into them.

#include "PageControlFixture.h"

#include "dialogs/EditTitle.h"
#include "support/ScriptedPrompter.h"
#include "../dialogs/ShowDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

using namespace orrelin;
using testsupport::PageControlFixture;

namespace {

class PageTitleDialogTest : public PageControlFixture {};

} // namespace

TEST_F(PageTitleDialogTest, TitleComesFromTheDialogWhichKeepsItsChoicesInTheSettings)
{
    EXPECT_EQ(control->OpenFile(WriteBook("book.qon"), false, false), 1);
    Settle();
    TfraPage& page = *control->GetActivePage();
    ASSERT_TRUE(page.OnEditTitle);
    settings.EditTitleIndex = TfrmEditTitle::kFirstLine;
    settings.TitleFormatHist = "hh:nn,yyyy/mm/dd";

    testsupport::ScriptedPrompter prompter;
    const TfrmEditTitle* first = nullptr;
    prompter.AnswerDialog<TfrmEditTitle>([&first](TfrmEditTitle& d) {
        testsupport::ShowActive(d);
        first = &d;
        EXPECT_TRUE(d.rdoInsert[TfrmEditTitle::kFirstLine]->isChecked());
        EXPECT_EQ(d.edtTitle->text(), "line");
        EXPECT_EQ(d.cmbTitleFormat->currentText(), "hh:nn");
        testsupport::ClickButton(d.rdoInsert[TfrmEditTitle::kNodeText]);
        QTest::keyClicks(d.edtTitle, "renamed");
        testsupport::ClickButton(d.chkContinue);
        QTest::keyClick(&d, Qt::Key_Return);
        return d.result();
    });
    R_TitleEdit edit;
    edit.NodeText = edit.Title = "A";
    edit.FirstLine = "line";
    ASSERT_TRUE(page.OnEditTitle(&page, edit));
    EXPECT_EQ(edit.Title, "renamed");
    EXPECT_TRUE(edit.Continue);
    EXPECT_EQ(settings.EditTitleIndex, TfrmEditTitle::kNodeText);
    EXPECT_EQ(settings.TitleFormatHist, "hh:nn,yyyy/mm/dd");

    // The same dialog again; Cancel leaves the title and unticks continuous creation.
    prompter.AnswerDialog<TfrmEditTitle>([&first](TfrmEditTitle& d) {
        EXPECT_EQ(&d, first);
        EXPECT_TRUE(d.rdoInsert[TfrmEditTitle::kNodeText]->isChecked());
        return vcl::mrCancel;
    });
    R_TitleEdit again;
    again.NodeText = again.Title = "B";
    EXPECT_FALSE(page.OnEditTitle(&page, again));
    EXPECT_EQ(again.Title, "B");
    EXPECT_FALSE(again.Continue);
}
