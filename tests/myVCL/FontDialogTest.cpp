// The rich editor's font dialog: the family from the program's font name list, the size, the
// styles and the default box, worked by keys and the mouse.
#include "myVCL/ui/FontDialog.h"

#include "dialogs/ShowDialog.h"
#include "myVCL/ui/FontNameComboBox.h"
#include "platform/win/Codepage932.h"
#include "support/ScriptedPrompter.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace orrelin;
using namespace win::literals;
using testsupport::ClickButton;
using testsupport::PressHotKey;
using testsupport::ShowActive;

namespace {

using win::S;

TEST(FontDialog, DefaultBoxTogglesByMouseAndByItsHotKey)
{
    T_FontDialog dialog;
    ShowActive(dialog);
    // The & marks D as the hot key that is pressed below.
    EXPECT_EQ(S(dialog.chkDefault->text()), "デフォルト(&D)"_sj);
    EXPECT_FALSE(dialog.chkDefault->isChecked());
    // The states run: off at first, on by the click, off by the first Alt+D, on by the second.
    ClickButton(dialog.chkDefault);
    EXPECT_TRUE(dialog.chkDefault->isChecked());
    PressHotKey(dialog, Qt::Key_D);
    EXPECT_FALSE(dialog.chkDefault->isChecked());
    PressHotKey(dialog, Qt::Key_D);
    EXPECT_TRUE(dialog.chkDefault->isChecked());
}

TEST(FontDialog, TheFamilyIsChosenFromTheFontNameListByKeysAndStylesByHotKeys)
{
    T_FontDialog dialog;
    R_FontChoice font;
    font.Name = "DejaVu Sans";
    // Set before the keys are used, so that the list starts at DejaVu Sans and one Down reaches
    // the family after it.
    dialog.SetFont(font);
    ShowActive(dialog);
    const std::vector<std::string> names = dialog.cmbFontName->Names();
    for (const std::string& name : names)
        EXPECT_NE(name.front(), '@') << "no vertical-writing face";
    const auto at = std::find(names.begin(), names.end(), "DejaVu Sans");
    ASSERT_NE(at, names.end());
    // A family has to follow, or Down would have nowhere to go and at + 1 would not be a name to
    // compare with.
    ASSERT_NE(at + 1, names.end());

    // Alt+F focuses the name list, Alt+Down opens it, Down and Enter take the next family.
    PressHotKey(dialog, Qt::Key_F);
    ASSERT_TRUE(dialog.cmbFontName->hasFocus());
    QTest::keyClick(dialog.cmbFontName, Qt::Key_Down, Qt::AltModifier);
    QAbstractItemView* list = dialog.cmbFontName->view();
    // The opened list is a window of its own; keys go to it only once it is on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window()));
    // Sent to the list's view, not to the combo box, since the open list is what takes the keys.
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    PressHotKey(dialog, Qt::Key_B);
    EXPECT_EQ(dialog.Font().Name, *(at + 1));
    EXPECT_TRUE(dialog.Font().Bold);
    // The sample text follows the choice at once. Qt has the family as Unicode, the list as
    // Shift_JIS, hence the conversion.
    EXPECT_EQ(dialog.lblSample->font().family(), win::SjisToQString(*(at + 1)));
}

TEST(FontDialog, AFaceThatIsNotInstalledStaysTheChoiceUntilAnotherIsPicked)
{
    T_FontDialog dialog;
    R_FontChoice font;
    // A Windows face, taken here to be absent from the machine that runs the tests.
    font.Name = "ＭＳ Ｐゴシック"_sj;
    dialog.SetFont(font);
    EXPECT_FALSE(dialog.cmbFontName->Value().empty());
    // The box shows some family, yet Font still returns the name that was set, so opening the
    // dialog and accepting it does not swap the font.
    EXPECT_EQ(dialog.Font().Name, "ＭＳ Ｐゴシック"_sj);
}

TEST(FontDialog, KeepsCharsetAndColourAndReturnsTheStyle)
{
    T_FontDialog dialog;
    R_FontChoice font;
    font.Name = "DejaVu Sans";  // a family with a bold face
    font.Size = 14;
    font.Bold = true;
    font.StrikeOut = true;
    // Character set and colour are not for choosing here; they have to come back as SetFont
    // received them.
    font.Charset = 0;
    font.Color = 0x0000FF;
    dialog.SetFont(font);
    const R_FontChoice back = dialog.Font();
    EXPECT_EQ(back.Name, "DejaVu Sans");
    EXPECT_EQ(back.Size, 14);
    EXPECT_TRUE(back.Bold);
    // Left unset between two styles that are set, so a mix-up of the boxes would show.
    EXPECT_FALSE(back.Italic);
    EXPECT_TRUE(back.StrikeOut);
    EXPECT_EQ(back.Charset, 0);
    EXPECT_EQ(back.Color, 0x0000FF);
}

// A font record keeps name, size and character set only, so its dialog offers no style that
// would then be dropped.
TEST(FontDialog, AFontRecordIsChosenWithoutStyles)
{
    // Answers the dialog in place of a user: the function given below runs on the dialog that
    // ChooseFontData opens, and its result closes it.
    testsupport::ScriptedPrompter prompter;
    T_FontData font;
    font.FontName = "DejaVu Sans";
    font.FontSize = 10;
    std::vector<std::string> shown;
    prompter.AnswerDialog<T_FontDialog>([&](T_FontDialog& d) {
        // isHidden asks about the box itself; isVisible would also be false where merely the
        // dialog is not on screen, and the test would prove nothing.
        for (const QCheckBox* box : d.findChildren<QCheckBox*>())
            if (!box->isHidden())
                shown.push_back(win::QStringToSjis(box->text()));
        // Changes the size alone and keeps the rest of the dialog's choice, as a user would.
        R_FontChoice choice = d.Font();
        choice.Size = 12;
        d.SetFont(choice);
        return vcl::mrOk;
    });
    ASSERT_TRUE(ChooseFontData(nullptr, font, false));
    // Every check box has to be hidden, so no text was collected. The accepted size, 12 in place
    // of 10, is written back to the record.
    EXPECT_EQ(shown, std::vector<std::string>{});
    EXPECT_EQ(font.FontSize, 12);
}

} // namespace
