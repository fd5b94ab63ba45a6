// The extension entry dialog offscreen: its texts, the combo filled from the recent list, what
// the user types, and how the callers turn the entry into an extension and a history.

#include "dialogs/EditExt.h"

#include "platform/win/Codepage932.h"
#include "ShowDialog.h"
#include "support/ScriptedPrompter.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <string>

using namespace orrelin;
using namespace win::literals;
using testsupport::ShowActive;

namespace {
using win::S;
}

TEST(EditExtDialog, ShowsTheTextsOfTheForm)
{
    TfrmEditExt dialog;
    EXPECT_EQ(S(dialog.windowTitle()), "拡張子登録"_sj);
    EXPECT_EQ(S(dialog.lblExt->text()), "拡張子(&E)："_sj);
    EXPECT_EQ(dialog.lblExt->buddy(), dialog.cmbExt);
    EXPECT_TRUE(dialog.cmbExt->isEditable());
    EXPECT_TRUE(dialog.btnOk->isDefault());
    bool notes = false;
    // The note is looked for among all labels of the dialog, by its text.
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        notes = notes || S(label->text()) == "・ ドット '.' は不要"_sj;
    EXPECT_TRUE(notes);
}

TEST(EditExtDialog, OffersTheRecentListAndTakesWhatIsTyped)
{
    // The cancelled row still expects the typed "c" from Text(), so a caller has to look at the
    // result of Execute before it uses the text.
    const struct {
        const char* name;
        const char* typed;  // nullptr: the preset kept
        bool ok;
        int result;
        const char* text;
    } cases[] = {
        {"preset kept", nullptr, true, vcl::mrOk, "txt"},
        {"typed over", ".HTML", true, vcl::mrOk, ".HTML"},
        {"cancelled", "c", false, vcl::mrCancel, "c"},
    };
    for (const auto& c : cases) {
        TfrmEditExt dialog;
        dialog.SetCaption("拡張子の登録"_sj);
        testsupport::ScriptedPrompter prompter;
        QStringList items;
        bool comboFocused = false;
        // The script runs inside Execute below, so capturing the loop's locals by reference is
        // sound. It only collects the items and the focus; they are compared once the dialog has
        // closed.
        prompter.AnswerDialog<TfrmEditExt>([&](TfrmEditExt& d) {
            ShowActive(d);
            for (int i = 0; i < d.cmbExt->count(); ++i)
                items << d.cmbExt->itemText(i);
            comboFocused = d.cmbExt->hasFocus();
            if (c.typed) {
                // Typing replaces the selected preset; without the selection the typed keys would
                // be added to "txt".
                d.cmbExt->lineEdit()->selectAll();
                QTest::keyClicks(d.cmbExt->lineEdit(), c.typed);
            }
            QTest::keyClick(d.cmbExt->lineEdit(), c.ok ? Qt::Key_Return : Qt::Key_Escape);
            return d.result();
        });
        // The first argument is a comma text in which quotes hold an item with a space together,
        // so it gives the three items txt, my ext and c. The second is the preset entry.
        EXPECT_EQ(dialog.Execute("txt,\"my ext\",c", "txt"), c.result) << c.name;
        EXPECT_EQ(prompter.Asked().at(0).text, "拡張子の登録"_sj) << c.name;
        EXPECT_EQ(items, (QStringList{"txt", "my ext", "c"})) << c.name;
        EXPECT_TRUE(comboFocused) << c.name;
        EXPECT_EQ(dialog.Text(), c.text) << c.name;
        // Enter never adds the typed text to the items.
        EXPECT_EQ(dialog.ItemsCommaText(), "txt,\"my ext\",c") << c.name;
    }
}

TEST(EditExtDialog, EntryBecomesALowerCaseExtensionWithoutTheDot)
{
    // One leading dot at most is dropped and the rest is put in lower case: ".TXT" gives "txt",
    // but "..md" keeps its second dot as ".md". Dots further in stay, as in "c.ext", and a lone
    // "." leaves an empty extension.
    const struct {
        const char* entry;
        const char* ext;
    } cases[] = {
        {".TXT", "txt"}, {"Html", "html"}, {"..md", ".md"}, {"", ""}, {".", ""}, {"c.ext", "c.ext"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExtOfEntry(c.entry), c.ext) << c.entry;
}

TEST(EditExtDialog, HistoryPutsTheNewExtensionFirstInLowerCase)
{
    // Repeats are found without regard to case: "txt" before "HTML,Txt,c" gives "txt,html,c", with
    // the old Txt gone. The list holds nine entries, so "md" before the nine items a to i pushes
    // out i. An empty extension adds no entry, yet the old ones are still put in lower case.
    const struct {
        const char* ext;
        const char* items;
        const char* history;
    } cases[] = {
        {"txt", "HTML,Txt,c", "txt,html,c"},
        {"md", "a,b,c,d,e,f,g,h,i", "md,a,b,c,d,e,f,g,h"},
        {"", "A,b", "a,b"},
        {"wiki", "", "wiki"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExtHistoryAfter(c.ext, c.items), c.history) << c.ext << " / " << c.items;
}
