/*
 * Drives the zoom and list-mode dialogs through clicks and keys and checks what they hand back.
 * The zoom tests put text in through SetZoom, read it back through GetZoom and collect the notices
 * that OnChange receives. The list-mode test goes through AskListModeRoot, so its scripted answer
 * has to be registered before that call.
 */
#include "dialogs/ListMode.h"
#include "dialogs/Zoom.h"

#include "platform/vcl/ui/UpDown.h"
#include "platform/win/Codepage932.h"
#include "ShowDialog.h"
#include "support/ScriptedPrompter.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace orrelin;
using namespace win::literals;
using testsupport::ClickButton;
using testsupport::ShowActive;

TEST(ZoomDialog, SetZoomReadsTheNumberBeforeTheLastCharacterWithinRange)
{
    struct Case {
        std::string zoom;
        bool custom;
        std::string shown;  // the number in the edit
        std::string back;   // GetZoom
    };
    // Text that is no number gives 100, and numbers are held to 50 through 200: "70" loses its 0,
    // and the 7 left is raised to 50.
    const Case cases[] = {
        {"150%", true, "150", "150%"}, {"abc%", true, "100", "100%"}, {"500%", true, "200", "200%"},
        {"10%", true, "50", "50%"},    {"", false, "", "100%"},       {"100%", false, "", "100%"},
        {"70", true, "50", "50%"},  // the last character goes whatever it is
    };
    for (const Case& c : cases) {
        TfrmZoom dialog;
        dialog.SetZoom(c.zoom);
        EXPECT_EQ(dialog.rdoCust->isChecked(), c.custom) << c.zoom;
        if (c.custom) {
            EXPECT_EQ(dialog.edtZoom->text().toStdString(), c.shown) << c.zoom;
        }
        EXPECT_EQ(dialog.GetZoom(), c.back) << c.zoom;
    }
}

TEST(ZoomDialog, EachClickAnnouncesTheZoomAtOnceButTypingDoesNot)
{
    TfrmZoom dialog;
    std::vector<std::string> notices;
    dialog.OnChange = [&notices](TfrmZoom* sender) { notices.push_back(sender->GetZoom()); };
    dialog.SetZoom("150%");
    ShowActive(dialog);
    QTest::mouseClick(dialog.udZoom->btnUp, Qt::LeftButton);
    QTest::mouseClick(dialog.udZoom->btnUp, Qt::LeftButton);
    QTest::mouseClick(dialog.udZoom->btnDown, Qt::LeftButton);
    ClickButton(dialog.rdo100);
    ClickButton(dialog.rdoCust);
    dialog.edtZoom->setFocus();
    dialog.edtZoom->selectAll();
    QTest::keyClicks(dialog.edtZoom, "80");
    // SetZoom adds no entry though OnChange is already set. The arrows step 150 to 160, 170 and
    // 160; returning to custom announces the 160 still in the edit, and typing 80 adds nothing.
    EXPECT_EQ(notices, (std::vector<std::string>{"160%", "170%", "160%", "100%", "160%"}));
    EXPECT_EQ(dialog.GetZoom(), "80%");
    // The step starts from the typed 80, not from the last announced 160.
    QTest::mouseClick(dialog.udZoom->btnUp, Qt::LeftButton);
    EXPECT_EQ(notices.back(), "90%");
    EXPECT_EQ(win::QStringToSjis(dialog.btnOk->text()), "閉じる"_sj);
}

TEST(ListModeDialog, OkStoresTheChoiceAndCancelKeepsTheSetting)
{
    struct Case {
        bool root;
        // Button 0 stands for true and button 1 for false.
        int start;  // item checked on opening
        int click;
        bool ok;
        bool after;
    };
    const Case cases[] = {
        {true, 0, 1, true, false},
        {false, 1, 0, true, true},
        {false, 1, 0, false, false},
        {true, 0, 1, false, true},
    };
    for (const Case& c : cases) {
        testsupport::ScriptedPrompter prompter;
        prompter.AnswerDialog<TfrmListMode>([&c](TfrmListMode& d) {
            ShowActive(d);
            EXPECT_TRUE(d.rdoListMode[static_cast<size_t>(c.start)]->isChecked());
            ClickButton(d.rdoListMode[static_cast<size_t>(c.click)]);
            QTest::keyClick(&d, c.ok ? Qt::Key_Return : Qt::Key_Escape);
            return d.result();
        });
        // A copy that AskListModeRoot may overwrite; after Escape it must still hold the row's
        // value, although the other button was clicked.
        bool root = c.root;
        EXPECT_EQ(AskListModeRoot(root, nullptr), c.ok);
        EXPECT_EQ(root, c.after);
        // Ends the test on a wrong count, since the next line reads the first entry.
        ASSERT_EQ(prompter.Asked().size(), 1u);
        EXPECT_EQ(prompter.Asked()[0].text, "抽出ノード"_sj);
    }
}
