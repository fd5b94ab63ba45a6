// The built-in InputBox in the running program: the program's input dialog, through the prompter.
#include "macro/PPA.h"
#include "macro/ui/PPAQtSystem.h"
#include "myVCL/ui/InputQueryEx.h"
#include "support/ScriptedPrompter.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace orrelin;
using win::literals::operator""_sj;

TEST(PPAQtSystem, InputBoxAnswersTheTextOnOkAndTheDefaultOtherwise)
{
    // Answers the dialog in place of a user; without it Execute would wait for input.
    testsupport::ScriptedPrompter prompter;
    TPPAQtSystem system;
    TPoorPascal ppa;
    ppa.SetSystem(&system);
    // The script assigns its result to this variable, where GetStrVar can read it afterwards.
    ppa.AddStrObject("Got", "", false, 0);

    struct Case {
        const char* typed;  // nullptr: Cancel
        std::string expected;
    } cases[] = {
        {"入力した", "入力した"_sj},
        {"", ""},
        {nullptr, "既定"_sj},
    };
    for (const Case& c : cases) {
        // Must be registered before Execute, which opens the dialog while the script runs.
        prompter.AnswerDialog<TfrmInputQueryEx>([&](TfrmInputQueryEx& d) {
            EXPECT_EQ(d.Caption(), "題名"_sj);
            EXPECT_EQ(win::QStringToSjis(d.lblTitle->text()), "名前は"_sj);
            EXPECT_EQ(win::QStringToSjis(d.cmbInput->currentText()), "既定"_sj);
            if (!c.typed) {
                d.btnCancel->click();
            } else {
                // Replaces the default already in the field. An emptied field confirmed with OK
                // therefore gives an empty text, while Cancel gives the default.
                d.cmbInput->setEditText(QString::fromUtf8(c.typed));
                d.btnOk->click();
            }
            return d.result();
        });
        // Title, prompt and default are passed as Shift_JIS bytes, the encoding the checks above
        // convert the widget texts to.
        ppa.Source().SetText("Got := InputBox('" + "題名"_sj + "', '" + "名前は"_sj + "', '" + "既定"_sj + "')");
        ppa.Execute();
        EXPECT_EQ(ppa.GetStrVar("Got"), c.expected) << (c.typed ? c.typed : "cancel");
    }
}
