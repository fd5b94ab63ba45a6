// The fuzzy options dialog driven through its controls over a settings record, as the find,
// replace and node search dialogs open it; what it stores is what the next fuzzy search reads.
#include "dialogs/Fuzzy.h"

#include "automation/Find.h"
#include "platform/vcl/Screen.h"
#include "platform/win/Codepage932.h"
#include "storage/ui/FileDlg.h"
#include "support/FileBytes.h"
#include "support/ScriptedPrompter.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace orrelin;
using namespace win::literals;
using enum TFuzzyOption;

namespace {

// Ties one check box to the option bit it stands for. The box is reached through a function taking
// the dialog, since the table is built once and outlives the dialogs the tests open.
struct BoxCase {
    const char* name;
    std::function<QCheckBox*(TfrmFuzzy&)> box;
    TFuzzyOption bit;
};

const std::vector<BoxCase>& Boxes()
{
    static const std::vector<BoxCase> boxes = {
        {"alpha width", [](TfrmFuzzy& d) { return d.chkZenHanAlpha; }, eFUZZY_ZENHAN_ALPHA},
        {"digit width", [](TfrmFuzzy& d) { return d.chkZenHanNum; }, eFUZZY_ZENHAN_NUM},
        {"symbol width", [](TfrmFuzzy& d) { return d.chkZenHanSymbol; }, eFUZZY_ZENHAN_SYMBOL},
        {"hyphen", [](TfrmFuzzy& d) { return d.chkHyphen; }, eFUZZY_HYPHEN},
        {"hyphen and wave", [](TfrmFuzzy& d) { return d.chkHyphenEx; }, eFUZZY_HYPHENEX},
        {"hiragana katakana", [](TfrmFuzzy& d) { return d.chkHiraKana; }, eFUZZY_HIRAKANA},
        {"small kana", [](TfrmFuzzy& d) { return d.chkNocase; }, eFUZZY_NOCASE},
        {"numerals", [](TfrmFuzzy& d) { return d.chkZenNum; }, eFUZZY_ZENNUM},
        {"custom 1", [](TfrmFuzzy& d) { return d.chkCustom[0]; }, eFUZZY_CUSTOM1},
        {"custom 2", [](TfrmFuzzy& d) { return d.chkCustom[1]; }, eFUZZY_CUSTOM2},
        {"custom 3", [](TfrmFuzzy& d) { return d.chkCustom[2]; }, eFUZZY_CUSTOM3},
        {"custom 4", [](TfrmFuzzy& d) { return d.chkCustom[3]; }, eFUZZY_CUSTOM4},
    };
    return boxes;
}

// The twelve low bits, one for each row of Boxes(); a further box needs both a row there and a
// wider mask here.
constexpr uint16_t kAllBits = 0x0FFF;

// The tests queue an answer on the prompter first and then call ShowFuzzyDialog: the answer works
// the controls while the dialog is open, and the record is checked once the call has returned.
class FuzzyDialogTest : public testing::Test {
protected:
    std::string Path(const std::string& name) const { return dir.filePath(QString::fromStdString(name)).toStdString(); }
    // Four user dictionaries, so that every custom box can be checked.
    R_Fuzzy WithFiles(uint16_t bits) const
    {
        R_Fuzzy fuzzy;
        fuzzy.Fuzzys = TFuzzyOptions::FromBits(bits);
        // Index 0 gets dic1.txt and index 3 gets dic4.txt. The files are never written: a box
        // needs only a file name to become checkable.
        for (int i = 0; i < 4; ++i)
            fuzzy.Custom[static_cast<size_t>(i)] = Path("dic" + std::to_string(i + 1) + ".txt");
        return fuzzy;
    }
    // Captions are turned into code page 932, the encoding of the _sj literals they are compared
    // with.
    std::string Text(const QCheckBox* box) const { return win::QStringToSjis(box->text()); }

    vcl::TFixedScreen screen{1, {0, 0, 1920, 1040}, {0, 0, 1920, 1080}};
    // Built from screen, so it has to be declared after it; members are destroyed in reverse
    // order, which ends the scope before the screen goes.
    vcl::TScreenScope screenScope{screen};
    testsupport::ScriptedPrompter prompter;
    QTemporaryDir dir;
};

// Two passes per box, from 0 and from kAllBits, catch a box that shares a bit with another one as
// well as a box that can only set or only clear.
TEST_F(FuzzyDialogTest, EachBoxShowsAndStoresItsOwnBit)
{
    for (const BoxCase& c : Boxes()) {
        SCOPED_TRACE(c.name);
        // From nothing: only the clicked box's bit is stored.
        R_Fuzzy fuzzy = WithFiles(0);
        prompter.AnswerDialog<TfrmFuzzy>([&](TfrmFuzzy& d) {
            // Looked at before the click, so a box that does not take its state from the record
            // fails here and not in the stored result.
            for (const BoxCase& other : Boxes())
                EXPECT_FALSE(other.box(d)->isChecked()) << other.name;
            c.box(d)->click();
            d.btnOk->click();
            return d.result();
        });
        // The answer returns the dialog's own result instead of a fixed mrOk, so this also covers
        // what the OK button does.
        EXPECT_EQ(ShowFuzzyDialog(nullptr, fuzzy), vcl::mrOk);
        EXPECT_EQ(fuzzy.Fuzzys, TFuzzyOptions{c.bit});
        // From everything: only the clicked box's bit goes.
        fuzzy = WithFiles(kAllBits);
        prompter.AnswerDialog<TfrmFuzzy>([&](TfrmFuzzy& d) {
            for (const BoxCase& other : Boxes())
                EXPECT_TRUE(other.box(d)->isChecked()) << other.name;
            c.box(d)->click();
            d.btnOk->click();
            return d.result();
        });
        EXPECT_EQ(ShowFuzzyDialog(nullptr, fuzzy), vcl::mrOk);
        EXPECT_EQ(fuzzy.Fuzzys, TFuzzyOptions::FromBits(kAllBits) - TFuzzyOptions{c.bit});
    }
}

TEST_F(FuzzyDialogTest, CancelAndEscStoreNothing)
{
    const std::vector<std::pair<const char*, std::function<void(TfrmFuzzy&)>>> closes = {
        {"cancel button", [](TfrmFuzzy& d) { d.btnCancel->click(); }},
        {"Esc", [](TfrmFuzzy& d) { d.reject(); }},
    };
    for (const auto& [name, close] : closes) {
        SCOPED_TRACE(name);
        // Bits 2, 6 and 11 make 0x0844, a mixed start: clicking every box both sets and clears,
        // and would store 0x07BB if the clicks got through.
        R_Fuzzy fuzzy = WithFiles((1u << 2) | (1u << 6) | (1u << 11));
        const R_Fuzzy before = fuzzy;
        prompter.AnswerDialog<TfrmFuzzy>([&](TfrmFuzzy& d) {
            for (const BoxCase& c : Boxes())
                c.box(d)->click();
            // Queued from inside the running answer, because the browse button opens a second
            // dialog on top of the first; it must be in place before that click.
            prompter.AnswerDialog<T_OpenDialog>([&](T_OpenDialog& o) {
                o.Dialog().selectFile(QString::fromStdString(Path("other.txt")));
                return vcl::mrOk;
            });
            d.btnCustom[0]->click();
            // Comes after the browse, so a newly picked name and a cleared list have both been
            // through the dialog before it is closed.
            d.btnReset->click();
            close(d);
            return d.result();
        });
        EXPECT_EQ(ShowFuzzyDialog(nullptr, fuzzy), vcl::mrCancel);
        EXPECT_EQ(fuzzy.Fuzzys, before.Fuzzys);
        EXPECT_EQ(fuzzy.Custom, before.Custom);
    }
}

TEST_F(FuzzyDialogTest, ResetClearsTheUserDictionariesOnly)
{
    R_Fuzzy fuzzy = WithFiles(kAllBits);
    prompter.AnswerDialog<TfrmFuzzy>([&](TfrmFuzzy& d) {
        d.btnReset->click();
        for (int i = 0; i < 4; ++i) {
            QCheckBox* box = d.chkCustom[static_cast<size_t>(i)];
            EXPECT_FALSE(box->isChecked());
            EXPECT_FALSE(box->isEnabled());
            // With the name gone the caption stops after the separator: index 0 reads "カスタム&1 - ".
            EXPECT_EQ(Text(box), "カスタム&"_sj + std::to_string(i + 1) + " - ");
            // A box without a file cannot be checked.
            box->click();
            EXPECT_FALSE(box->isChecked());
        }
        EXPECT_TRUE(d.chkZenHanAlpha->isChecked());
        d.btnOk->click();
        return d.result();
    });
    ASSERT_EQ(ShowFuzzyDialog(nullptr, fuzzy), vcl::mrOk);
    // 0x0FFF without its low four bits is 0x0FF0: the custom options are bits 0 to 3, and the
    // eight others keep their state.
    EXPECT_EQ(fuzzy.Fuzzys.ToBits(), kAllBits & ~0x000Fu);
    EXPECT_EQ(fuzzy.Custom, (std::array<std::string, 4>{}));
}

TEST_F(FuzzyDialogTest, ABrowsedUserDictionaryReachesTheNextFuzzySearch)
{
    // "りんご" and "apple" are one group of the user's dictionary.
    const std::string dictionary = Path("fruit & more.txt");
    testsupport::Spit(dictionary, "// fruit\r\nりんご, apple\r\n"_sj);
    R_Fuzzy fuzzy;
    // A second entry with a name gives the cancelled browse below something to keep.
    fuzzy.Custom[1] = Path("old.txt");
    prompter.AnswerDialog<TfrmFuzzy>([&](TfrmFuzzy& d) {
        // Captions name the file without its folder; the hint keeps the whole path.
        EXPECT_EQ(Text(d.chkCustom[0]), "カスタム&1 - "_sj);
        EXPECT_FALSE(d.chkCustom[0]->isEnabled());
        EXPECT_EQ(Text(d.chkCustom[1]), "カスタム&2 - old.txt"_sj);
        EXPECT_EQ(d.chkCustom[1]->toolTip().toStdString(), Path("old.txt"));
        // A browse answered with a file takes it; a cancelled one keeps the file there was.
        prompter.AnswerDialog<T_OpenDialog>([&](T_OpenDialog& o) {
            EXPECT_TRUE(o.FileName.empty());
            EXPECT_EQ(o.Filter, "テキストファイル(*.txt)|*.txt|すべてのファイル(*.*)|*.*"_sj);
            o.Dialog().selectFile(QString::fromStdString(dictionary));
            return vcl::mrOk;
        });
        d.btnCustom[0]->click();
        prompter.AnswerDialog<T_OpenDialog>([&](T_OpenDialog& o) {
            EXPECT_EQ(o.FileName, Path("old.txt"));
            return vcl::mrCancel;
        });
        d.btnCustom[1]->click();
        EXPECT_EQ(d.CustomFile(1), Path("old.txt"));
        // The "&" of the file's name is shown, not taken as a hot key.
        EXPECT_EQ(Text(d.chkCustom[0]), "カスタム&1 - fruit && more.txt"_sj);
        EXPECT_TRUE(d.chkCustom[0]->isEnabled());
        // Browsing enables the box but leaves it unchecked; were it checked already, this click
        // would clear it and eFUZZY_CUSTOM1 would be missing from the record.
        d.chkCustom[0]->click();
        d.btnOk->click();
        return d.result();
    });
    ASSERT_EQ(ShowFuzzyDialog(nullptr, fuzzy), vcl::mrOk);
    EXPECT_EQ(fuzzy.Custom[0], dictionary);
    EXPECT_EQ(fuzzy.Custom[1], Path("old.txt"));
    // The second dictionary has a name too, but its box was never clicked: a file alone switches
    // nothing on.
    EXPECT_EQ(fuzzy.Fuzzys, TFuzzyOptions{eFUZZY_CUSTOM1});

    // The search works on this very record: emptying Fuzzys below changes its answer without a
    // second call.
    SetFindFuzzySettings(&fuzzy);
    const TFindOptions options{TFindOption::eFIND_FUZZY};
    EXPECT_TRUE(TextContains("an apple a day", "りんご"_sj, options));
    fuzzy.Fuzzys = {};
    EXPECT_FALSE(TextContains("an apple a day", "りんご"_sj, options));
    // The record is a local variable, so the search has to let go of it before the test returns.
    SetFindFuzzySettings(nullptr);
}

} // namespace
