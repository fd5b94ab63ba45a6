/*
 * Drives the two password dialogs and the functions that open them, AskOpenPassword,
 * RequestPassword, AskNewPassword and ToggleEncryption. The dialog tests set the widgets directly
 * and read the outcome through GetValue, by index. The function tests first queue answers in a
 * ScriptedPrompter; each answer runs when its dialog opens, notes what it shows, fills it in and
 * presses a button. The answers have to be queued in the order in which the dialogs will come.
 * Strings with _sj are in code page 932, and S and Q convert between them and Qt's strings.
 */
#include "storage/ui/Password.h"
#include "storage/ui/Password2.h"

#include "platform/win/Codepage932.h"
#include "storage/AscCrypt.h"
#include "support/ScriptedPrompter.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <type_traits>
#include <typeinfo>
#include <vector>

using namespace orrelin;
using namespace win::literals;

namespace {

using win::S;
using win::Q;

// Sends the events straight to the target, so the dialog need be neither shown nor focused.
// sendEvent returns only once the event is handled, which is why events on the stack will do.
void PressKey(QObject* target, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &release);
}

} // namespace

TEST(PasswordDialog, ShowsTheTextsOfTheForm)
{
    TfrmPassword dialog;
    EXPECT_EQ(S(dialog.windowTitle()), "パスワード入力"_sj);
    EXPECT_EQ(dialog.GetValue(0), "パスワード(&P)："_sj);
    EXPECT_EQ(S(dialog.Label1->text()), "ヒント："_sj);
    EXPECT_EQ(S(dialog.btnOk->text()), "OK");
    EXPECT_EQ(S(dialog.btnCancel->text()), "キャンセル"_sj);
    EXPECT_EQ(dialog.edtPassword->echoMode(), QLineEdit::Password);
}

TEST(PasswordDialog, ValuesByIndex)
{
    // Index 0 is the label, 1 the password and 2 the hint. Any other index, negative ones too, is
    // ignored on writing and gives an empty string on reading.
    TfrmPassword dialog;
    dialog.SetValue(0, "鍵(&K)："_sj);
    dialog.SetValue(1, "秘密 word"_sj);
    dialog.SetValue(2, "<b>猫の名前</b> & 年"_sj);
    dialog.SetValue(3, "ignored");
    dialog.SetValue(-1, "ignored");
    EXPECT_EQ(dialog.GetValue(0), "鍵(&K)："_sj);
    EXPECT_EQ(dialog.GetValue(1), "秘密 word"_sj);
    // The hint is shown as it stands, never taken for markup.
    EXPECT_EQ(dialog.GetValue(2), "<b>猫の名前</b> & 年"_sj);
    EXPECT_EQ(dialog.pnlPasswdHint->textFormat(), Qt::PlainText);
    EXPECT_EQ(dialog.GetValue(3), "");
    EXPECT_EQ(dialog.GetValue(-1), "");
}

TEST(PasswordDialog, OkNeedsMoreThanBlanks)
{
    // QString::trimmed() takes off a full-width blank as well, so a check built on it would fail
    // the last case.
    const struct {
        const char* typed;
        bool enabled;
    } cases[] = {
        {"", false}, {"   ", false}, {" \t ", false}, {"x", true}, {"  x  ", true}, {"　", true},  // a full-width blank is no blank
    };
    TfrmPassword dialog;
    for (const auto& c : cases) {
        dialog.edtPassword->setText(QString::fromUtf8(c.typed));
        EXPECT_EQ(dialog.btnOk->isEnabled(), c.enabled) << "[" << c.typed << "]";
    }
    // The password is handed back as typed, blanks included.
    dialog.edtPassword->setText("  x  ");
    EXPECT_EQ(dialog.GetValue(1), "  x  ");
}

TEST(PasswordDialog, OkKeepsThePasswordAndClearsTheEdit)
{
    TfrmPassword dialog;
    // The text has to be set before the click: it enables OK, and click() does nothing on a
    // disabled button.
    dialog.edtPassword->setText(Q("ひみつ"_sj));
    dialog.btnOk->click();
    EXPECT_EQ(dialog.result(), vcl::mrOk);
    EXPECT_TRUE(dialog.edtPassword->text().isEmpty());
    // While the dialog is open, GetValue(1) gives what is in the edit; after OK it gives the
    // password kept aside, as the edit is empty by then.
    EXPECT_EQ(dialog.GetValue(1), "ひみつ"_sj);
}

TEST(PasswordDialog, CancelAndEscapeForgetThePassword)
{
    const std::vector<std::function<void(TfrmPassword&)>> closers = {
        [](TfrmPassword& d) { d.btnCancel->click(); },
        [](TfrmPassword& d) { d.reject(); },
    };
    for (const auto& close : closers) {
        TfrmPassword dialog;
        dialog.edtPassword->setText("secret");
        close(dialog);
        EXPECT_EQ(dialog.result(), vcl::mrCancel);
        EXPECT_TRUE(dialog.edtPassword->text().isEmpty());
        EXPECT_EQ(dialog.GetValue(1), "");
    }
}

TEST(PasswordDialog, DisabledOkDoesNotClose)
{
    TfrmPassword dialog;
    // Gives the result a known value, so that the check below shows that done() was refused and
    // did not close with any code.
    dialog.setResult(0);
    dialog.edtPassword->setText("   ");
    dialog.done(vcl::mrOk);  // what Enter would do
    EXPECT_EQ(dialog.result(), 0);
    EXPECT_EQ(dialog.GetValue(1), "   ");
}

namespace {

// The open-password dialog answered by typing `typed` and pressing OK (or Cancel); what it showed
// is kept for the test.
struct OpenPasswordAnswer {
    std::string typed;
    bool pressOk = true;
    std::string seenLabel{}, seenHint{};
    bool seenRejected = false;  // the dialog said that the password was wrong

    // The returned function holds a pointer to this object and writes the seen fields through it,
    // so the object must be a named variable that lives until the dialog has been answered, not a
    // temporary.
    std::function<int(TfrmPassword&)> operator()()
    {
        return [this](TfrmPassword& dialog) {
            // Everything shown is read before anything is typed or pressed, since closing the
            // dialog clears the edit.
            seenLabel = dialog.GetValue(0);
            seenHint = dialog.GetValue(2);
            // isVisibleTo tells whether the label would show if the dialog did, so it also works
            // when the dialog is not on the screen.
            seenRejected = dialog.lblRejected->isVisibleTo(&dialog)
                           && win::QStringToSjis(dialog.lblRejected->text()) == "パスワードが違います。"_sj;
            dialog.edtPassword->setText(Q(typed));
            (pressOk ? dialog.btnOk : dialog.btnCancel)->click();
            return dialog.result();
        };
    }
};

} // namespace

TEST(PasswordPrompter, AsksWithTheOpenCaptionAndTheHint)
{
    testsupport::ScriptedPrompter prompter;
    OpenPasswordAnswer ok{"鍵123"_sj};
    OpenPasswordAnswer cancel{"typed", false};
    // The first answer serves the first AskOpenPassword, the second the other one. The second
    // types a text before it cancels, to show that a cancelled text is not returned.
    prompter.AnswerDialog<TfrmPassword>(ok()).AnswerDialog<TfrmPassword>(cancel());

    EXPECT_EQ(AskOpenPassword("ヒント文"_sj), std::optional<std::string>("鍵123"_sj));
    ASSERT_EQ(prompter.Asked().size(), 1u);
    EXPECT_EQ(prompter.Asked()[0].text, "暗号化文書を開く"_sj);
    EXPECT_EQ(ok.seenLabel, "パスワード(&P)："_sj);
    EXPECT_EQ(ok.seenHint, "ヒント文"_sj);

    EXPECT_EQ(AskOpenPassword("h"), std::nullopt);
    // What was typed is nowhere in the record of the questions.
    for (const auto& q : prompter.Asked())
        EXPECT_EQ(q.text.find("鍵123"_sj), std::string::npos);
}

namespace {

// A dialog shown a second time opens without the password taken the first time: what an answer
// reads is what it typed, and a Cancel leaves nothing behind.
template <class D>
void ExpectShownAgainStartsClean()
{
    testsupport::ScriptedPrompter prompter;
    // Starts with a value no dialog gives, so that an empty string at the end proves that the
    // second answer ran and found the edit empty.
    std::string seenBeforeOk = "unread";
    prompter.AnswerDialog<D>([](D& d) {
        d.SetValue(1, "first");
        // Must be decided at compile time, because TfrmPassword has no edtConfirm. TfrmPassword2
        // needs the confirmation, or its OK stays disabled and the click does nothing.
        if constexpr (std::is_same_v<D, TfrmPassword2>)
            d.edtConfirm->setText("first");
        d.btnOk->click();
        return d.result();
    });
    prompter.AnswerDialog<D>([&](D& d) {
        seenBeforeOk = d.GetValue(1);
        d.btnCancel->click();
        return d.result();
    });
    // One object is run twice on purpose: the password kept from the first OK has to be gone when
    // the same dialog opens again.
    D dialog;
    ASSERT_EQ(vcl::RunModal(dialog), vcl::mrOk);
    EXPECT_EQ(dialog.GetValue(1), "first");
    EXPECT_EQ(vcl::RunModal(dialog), vcl::mrCancel);
    EXPECT_EQ(seenBeforeOk, "") << typeid(D).name();
    EXPECT_EQ(dialog.GetValue(1), "") << typeid(D).name();
}

} // namespace

// The widgets Tab visits, from the password edit on; the edit inside a combo counts as the combo.
std::vector<QWidget*> TabOrder(QWidget* first)
{
    std::vector<QWidget*> order{first};
    // The focus chain is a ring, so the walk ends when it is back at the first widget. Widgets
    // that Tab does not reach, such as labels, are passed over.
    for (QWidget* w = first->nextInFocusChain(); w != first; w = w->nextInFocusChain()) {
        // Looks at the direct parent only, and relies on the chain giving the combo before the
        // edit inside it.
        const bool inside = std::find(order.begin(), order.end(), w->parentWidget()) != order.end();
        if ((w->focusPolicy() & Qt::TabFocus) && !inside)
            order.push_back(w);
    }
    return order;
}

TEST(PasswordDialogs, TabGoesThroughTheFieldsThenTheButtons)
{
    TfrmPassword one;
    // btnOk is listed although it is disabled while the edit is empty: TabOrder looks at the focus
    // policy, not at whether a widget is enabled.
    EXPECT_EQ(TabOrder(one.edtPassword), (std::vector<QWidget*>{one.edtPassword, one.btnOk, one.btnCancel}));
    TfrmPassword2 two;
    EXPECT_EQ(TabOrder(two.edtPassword), (std::vector<QWidget*>{two.edtPassword, two.edtConfirm, two.cmbHint,
                                                                two.btnOk, two.btnCancel}));
}

TEST(PasswordPrompter, ADialogShownAgainStartsWithoutTheLastPassword)
{
    ExpectShownAgainStartsClean<TfrmPassword>();
    ExpectShownAgainStartsClean<TfrmPassword2>();
}

// Asked again after a wrong password, the dialog says that the password was wrong; asked the
// first time, it does not.
TEST(RequestPassword, OffersTheDefaultOnlyOnTheFirstRequest)
{
    // The password variable goes in and out. Empty on entry means a first request: a default, if
    // there is one, is then taken without a dialog. Anything else means that this password was
    // tried and failed, so the dialog opens and says so, and the default is not offered again.
    // Cancel leaves the variable empty, as the fifth case shows, where "wrong" went in.
    const struct {
        const char* defaultPassword;
        const char* before;            // the password variable when the reader asks
        std::optional<std::string> answer;  // what the user gives; nullopt: Cancel
        const char* after;
        bool asked;
        bool toldWrong;
    } cases[] = {
        {"dflt", "", "typed", "dflt", false, false},
        {"dflt", "wrong", "typed", "typed", true, true},
        {"", "", "typed", "typed", true, false},
        {"", "", std::nullopt, "", true, false},
        {"dflt", "wrong", std::nullopt, "", true, true},
        {"", "wrong", "typed", "typed", true, true},
    };
    for (const auto& c : cases) {
        testsupport::ScriptedPrompter prompter;
        OpenPasswordAnswer answer{c.answer.value_or(""), c.answer.has_value()};
        // An answer is queued only where a dialog is expected; for the default, the empty record
        // of questions shows that none opened.
        if (c.asked)
            prompter.AnswerDialog<TfrmPassword>(answer());
        std::string password = c.before;
        RequestPassword(c.defaultPassword, "the hint", password);
        EXPECT_EQ(password, c.after) << c.defaultPassword << "/" << c.before;
        EXPECT_EQ(prompter.Asked().size(), c.asked ? 1u : 0u);
        if (c.asked) {
            EXPECT_EQ(answer.seenHint, "the hint");
            EXPECT_EQ(answer.seenRejected, c.toldWrong) << c.defaultPassword << "/" << c.before;
        }
    }
}

TEST(Password2Dialog, ShowsTheTextsOfTheForm)
{
    TfrmPassword2 dialog;
    EXPECT_EQ(S(dialog.windowTitle()), "パスワード入力"_sj);
    EXPECT_EQ(dialog.GetValue(0), "パスワード(&P)："_sj);
    EXPECT_EQ(S(dialog.Label1->text()), "確認用(&C)："_sj);
    EXPECT_EQ(S(dialog.Label2->text()), "<3 文字以上>"_sj);
    EXPECT_EQ(S(dialog.Label3->text()), "パスワード入力時に表示するヒント(&H)：  <省略可>"_sj);
    EXPECT_EQ(S(dialog.btnCancel->text()), "キャンセル"_sj);
    EXPECT_EQ(dialog.edtPassword->echoMode(), QLineEdit::Password);
    EXPECT_EQ(dialog.edtConfirm->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(dialog.btnOk->isEnabled());
}

TEST(Password2Dialog, OkNeedsThreeBytesConfirmedExactly)
{
    // The length is counted in code page 932 bytes, not characters: "あ" is two bytes and too
    // short, "あa" is three and enough. Three blanks pass here, while the dialog for opening
    // refuses them.
    const struct {
        std::string password, confirm;
        bool enabled;
    } cases[] = {
        {"ab", "ab", false},
        {"abc", "abc", true},
        {"abc", "ABC", false},  // case counts
        {"abc", "abcd", false},
        {"abc", "", false},
        {"あ"_sj, "あ"_sj, false},    // one double-byte character is two bytes
        {"あa"_sj, "あa"_sj, true},   // three bytes
        {"   ", "   ", true},        // blanks are bytes like any other here
    };
    TfrmPassword2 dialog;
    for (const auto& c : cases) {
        dialog.edtPassword->setText(Q(c.password));
        dialog.edtConfirm->setText(Q(c.confirm));
        EXPECT_EQ(dialog.btnOk->isEnabled(), c.enabled) << c.password << "/" << c.confirm;
        // Typing the confirmation first gives the same answer.
        dialog.edtPassword->clear();
        // Both edits are emptied first, so that neither text is left from the first round when the
        // confirmation goes in alone.
        dialog.edtConfirm->clear();
        dialog.edtConfirm->setText(Q(c.confirm));
        dialog.edtPassword->setText(Q(c.password));
        EXPECT_EQ(dialog.btnOk->isEnabled(), c.enabled) << c.password << "/" << c.confirm;
    }
}

TEST(Password2Dialog, ValuesByIndexAndHistory)
{
    TfrmPassword2 dialog;
    // The history is comma text: an entry with a blank is quoted, or it would be split in two, and
    // the quotes come back when the list is read.
    dialog.SetValue(3, "first,\"with blank\",猫"_sj);
    EXPECT_EQ(dialog.cmbHint->count(), 3);
    EXPECT_EQ(S(dialog.cmbHint->itemText(1)), "with blank");
    // Loading the history does not put an entry into the hint.
    EXPECT_EQ(dialog.GetValue(2), "");
    EXPECT_EQ(dialog.GetValue(3), "first,\"with blank\",猫"_sj);

    dialog.SetValue(2, "my hint");
    // Qt selects the first entry when an empty combo box is filled, which would put it into the
    // edit; the hint must keep its own text through a reload.
    dialog.SetValue(3, "x,y");
    EXPECT_EQ(dialog.GetValue(2), "my hint");
    EXPECT_EQ(dialog.GetValue(3), "x,y");

    dialog.SetValue(0, "label");
    dialog.SetValue(1, "pw");
    dialog.SetValue(4, "ignored");
    EXPECT_EQ(dialog.GetValue(0), "label");
    EXPECT_EQ(dialog.GetValue(1), "pw");
    EXPECT_EQ(dialog.GetValue(4), "");
}

TEST(Password2Dialog, EnterInTheHintDoesNotAddToTheHistory)
{
    TfrmPassword2 dialog;
    dialog.SetValue(3, "a,b");
    dialog.SetValue(2, "new hint");
    // By default an editable QComboBox adds its text to the list when Return is pressed. The
    // history must not grow that way.
    PressKey(dialog.cmbHint->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(dialog.GetValue(3), "a,b");
}

TEST(Password2Dialog, OkAndCancelClearBothEdits)
{
    for (const bool ok : {true, false}) {
        TfrmPassword2 dialog;
        dialog.edtPassword->setText("secret");
        dialog.edtConfirm->setText("secret");
        (ok ? dialog.btnOk : dialog.btnCancel)->click();
        EXPECT_EQ(dialog.result(), ok ? vcl::mrOk : vcl::mrCancel);
        EXPECT_TRUE(dialog.edtPassword->text().isEmpty());
        EXPECT_TRUE(dialog.edtConfirm->text().isEmpty());
        // With both edits empty, the password survives only as the value kept by OK; Cancel keeps
        // nothing.
        EXPECT_EQ(dialog.GetValue(1), ok ? "secret" : "");
    }
}

TEST(Password2Dialog, BackspaceInTheHint)
{
    const struct {
        const char* text;  // UTF-8
        int caret;
        int selectFrom;  // -1: no selection; else the selection runs from here to the caret
        const char* after;
    } cases[] = {
        {"aあb", 3, -1, "aあ"},
        {"aあb", 2, -1, "ab"},      // the double-byte character goes whole
        {"aあb", 0, -1, "aあb"},     // at the very start nothing happens
        {"abcdef", 4, 1, "aef"},     // a selection is removed whole
        {"", 0, -1, ""},
    };
    // The key may reach the combo or the edit inside it, and in both cases exactly one character
    // or one selection must go. The plus signs turn the lambdas into function pointers, as two
    // lambdas have different types and could not share one list.
    for (QObject* (*target)(TfrmPassword2&) :
         {+[](TfrmPassword2& d) -> QObject* { return d.cmbHint; },
          +[](TfrmPassword2& d) -> QObject* { return d.cmbHint->lineEdit(); }}) {
        for (const auto& c : cases) {
            TfrmPassword2 dialog;
            QLineEdit* edit = dialog.cmbHint->lineEdit();
            dialog.cmbHint->setEditText(QString::fromUtf8(c.text));
            if (c.selectFrom >= 0)
                edit->setSelection(c.selectFrom, c.caret - c.selectFrom);
            else
                edit->setCursorPosition(c.caret);
            PressKey(target(dialog), Qt::Key_Backspace);
            EXPECT_EQ(edit->text(), QString::fromUtf8(c.after)) << c.text << " at " << c.caret;
        }
    }
}

namespace {

// The new-password dialog answered by filling both edits and the hint and pressing OK (or
// Cancel); what it showed is kept for the test.
struct NewPasswordAnswer {
    std::string password, confirm, hint;
    bool pressOk = true;
    std::string seenLabel{}, seenHint{}, seenHistory{};

    // As with OpenPasswordAnswer, the function points back to this object, which must outlive the
    // dialog.
    std::function<int(TfrmPassword2&)> operator()()
    {
        return [this](TfrmPassword2& dialog) {
            // Read before the hint is set below, so that these are the values the dialog opened
            // with.
            seenLabel = dialog.GetValue(0);
            seenHint = dialog.GetValue(2);
            seenHistory = dialog.GetValue(3);
            dialog.edtPassword->setText(Q(password));
            dialog.edtConfirm->setText(Q(confirm));
            dialog.SetValue(2, hint);
            (pressOk ? dialog.btnOk : dialog.btnCancel)->click();
            return dialog.result();
        };
    }
};

} // namespace

TEST(EncryptionPrompter, AsksWithTheNewPasswordCaptionAndHistory)
{
    testsupport::ScriptedPrompter prompter;
    NewPasswordAnswer ok{"pass", "pass", "猫"_sj};
    NewPasswordAnswer mistyped{"pass", "pasS", "", false};  // OK stays disabled; the user can only cancel
    prompter.AnswerDialog<TfrmPassword2>(ok()).AnswerDialog<TfrmPassword2>(mistyped());

    const std::optional<R_NewPassword> chosen = AskNewPassword("a,b");
    ASSERT_TRUE(chosen);
    EXPECT_EQ(prompter.Asked()[0].text, "暗号化パスワード入力"_sj);
    EXPECT_EQ(ok.seenLabel, "パスワード(&P)："_sj);
    EXPECT_EQ(ok.seenHint, "");
    EXPECT_EQ(ok.seenHistory, "a,b");
    EXPECT_EQ(chosen->Password, "pass");
    EXPECT_EQ(chosen->Hint, "猫"_sj);
    // The list comes back as it went in, without the new hint; it is ToggleEncryption that puts
    // the hint in front.
    EXPECT_EQ(chosen->HintList, "a,b");

    EXPECT_EQ(AskNewPassword(""), std::nullopt);
}

TEST(ToggleEncryption, SwitchingOnStoresTheVerifierAndTheHint)
{
    // A hint that is used goes to the front in its new spelling: "B" replaces "b" in "a,b,c" and
    // gives "B,a,c". A tenth entry pushes out the last one, here "i".
    const struct {
        std::string hint, history, newHistory;
    } cases[] = {
        {"h", "a,b", "h,a,b"},
        {"", "a,b", "a,b"},        // an empty hint leaves the history as it was
        {"B", "a,b,c", "B,a,c"},  // an equal entry, ignoring case, moves to the front
        {"j", "a,b,c,d,e,f,g,h,i", "j,a,b,c,d,e,f,g,h"},  // at most nine
    };
    for (const auto& c : cases) {
        testsupport::ScriptedPrompter prompter;
        NewPasswordAnswer answer{"secret", "secret", c.hint};
        prompter.AnswerDialog<TfrmPassword2>(answer());
        // A page with an empty verifier counts as not enciphered, so this call switches encryption
        // on and asks for a new password.
        R_PagePassword page;
        std::string newHistory;
        EXPECT_TRUE(ToggleEncryption(page, c.history, newHistory));
        EXPECT_EQ(page.Verifier, PasswordHash("secret"));
        EXPECT_EQ(page.Hint, c.hint);
        EXPECT_EQ(newHistory, c.newHistory) << c.hint;
        EXPECT_EQ(answer.seenHistory, c.history);
    }
}

TEST(ToggleEncryption, CancelAndNoLeaveThePage)
{
    testsupport::ScriptedPrompter prompter;
    NewPasswordAnswer cancel{"secret", "secret", "", false};
    prompter.AnswerDialog<TfrmPassword2>(cancel()).Answer(vcl::mrNo, "暗号化を解除しますか？"_sj);

    R_PagePassword plain;
    // Starts with another value to show that the history is handed back even when the user
    // cancels; a caller can store it without looking at the result.
    std::string newHistory = "stale";
    EXPECT_FALSE(ToggleEncryption(plain, "a", newHistory));
    EXPECT_EQ(plain.Verifier, "");
    EXPECT_EQ(newHistory, "a");

    // A verifier that is set takes the other branch: a yes or no question in place of the password
    // dialog. No must leave both fields alone.
    R_PagePassword enciphered{PasswordHash("x"), "hint"};
    EXPECT_FALSE(ToggleEncryption(enciphered, "a", newHistory));
    EXPECT_EQ(enciphered.Verifier, PasswordHash("x"));
    EXPECT_EQ(enciphered.Hint, "hint");
}

TEST(ToggleEncryption, SwitchingOffAsksAWarningAndClearsVerifierAndHint)
{
    testsupport::ScriptedPrompter prompter;
    prompter.Answer(vcl::mrYes);
    R_PagePassword page{PasswordHash("x"), "hint"};
    std::string newHistory;
    EXPECT_TRUE(ToggleEncryption(page, "a,b", newHistory));
    EXPECT_EQ(page.Verifier, "");
    EXPECT_EQ(page.Hint, "");
    EXPECT_EQ(newHistory, "a,b");
    // One question in all: switching off asks for a confirmation but not for the password.
    ASSERT_EQ(prompter.Asked().size(), 1u);
    EXPECT_EQ(prompter.Asked()[0].kind, testsupport::ScriptedPrompter::Kind::MessageDlg);
    EXPECT_EQ(prompter.Asked()[0].text, "暗号化を解除しますか？"_sj);
    EXPECT_EQ(prompter.Asked()[0].type, vcl::mtWarning);
    EXPECT_EQ(prompter.Asked()[0].buttons, vcl::mbYesNo);
}

// Setting a password says what it leaves in the clear, in full: the note wraps within the
// dialog instead of widening it past the screen or being cut.
TEST(PasswordDialogs, SettingAPasswordSaysThatAttachmentsStayUnenciphered)
{
    TfrmPassword2 two;
    // isVisible() and the sizes below mean something only once the window is shown and laid out,
    // hence the wait.
    two.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&two));
    EXPECT_TRUE(two.lblScope->isVisible());
    EXPECT_TRUE(two.lblScope->text().contains(QString::fromUtf8("添付ファイル")));
    EXPECT_LE(two.width(), 640);
    // heightForWidth gives the height the wrapped text needs at the label's present width; a
    // smaller label would cut off its last lines.
    EXPECT_GE(two.lblScope->height(), two.lblScope->heightForWidth(two.lblScope->width()));
}
