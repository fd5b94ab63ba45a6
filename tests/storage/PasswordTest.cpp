#include "storage/ui/Password.h"
#include "storage/ui/Password2.h"

#include "storage/AscCrypt.h"
#include "platform/win/Codepage932.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace orrelin;
using namespace win::literals;

namespace {

std::string S(const QString& text) { return win::QStringToSjis(text); }
QString Q(const std::string& sjis) { return win::SjisToQString(sjis); }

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
    dialog.edtPassword->setText(Q("ひみつ"_sj));
    dialog.btnOk->click();
    EXPECT_EQ(dialog.result(), kModalOk);
    EXPECT_TRUE(dialog.edtPassword->text().isEmpty());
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
        EXPECT_EQ(dialog.result(), kModalCancel);
        EXPECT_TRUE(dialog.edtPassword->text().isEmpty());
        EXPECT_EQ(dialog.GetValue(1), "");
    }
}

TEST(PasswordDialog, DisabledOkDoesNotClose)
{
    TfrmPassword dialog;
    dialog.setResult(0);
    dialog.edtPassword->setText("   ");
    dialog.done(kModalOk);  // what Enter would do
    EXPECT_EQ(dialog.result(), 0);
    EXPECT_EQ(dialog.GetValue(1), "   ");
}

namespace {

// Fills the dialog the prompter prepared, checks what it shows, and presses a button.
class ScriptedPasswordPrompter : public T_DialogPasswordPrompter {
public:
    std::string typed;
    bool pressOk = true;
    std::string seenTitle, seenLabel, seenHint;

protected:
    int Run(TfrmPassword& dialog) override
    {
        seenTitle = S(dialog.windowTitle());
        seenLabel = dialog.GetValue(0);
        seenHint = dialog.GetValue(2);
        dialog.edtPassword->setText(Q(typed));
        (pressOk ? dialog.btnOk : dialog.btnCancel)->click();
        return dialog.result();
    }
};

class FakePasswordPrompter : public T_PasswordPrompter {
public:
    std::optional<std::string> answer;
    std::vector<std::string> hints;
    std::optional<std::string> AskOpenPassword(const std::string& hint) override
    {
        hints.push_back(hint);
        return answer;
    }
};

} // namespace

TEST(PasswordPrompter, AsksWithTheOpenCaptionAndTheHint)
{
    ScriptedPasswordPrompter prompter;
    prompter.typed = "鍵123"_sj;
    EXPECT_EQ(prompter.AskOpenPassword("ヒント文"_sj), std::optional<std::string>("鍵123"_sj));
    EXPECT_EQ(prompter.seenTitle, "暗号化文書を開く"_sj);
    EXPECT_EQ(prompter.seenLabel, "パスワード(&P)："_sj);
    EXPECT_EQ(prompter.seenHint, "ヒント文"_sj);

    prompter.pressOk = false;
    EXPECT_EQ(prompter.AskOpenPassword("h"), std::nullopt);
}

TEST(RequestPassword, OffersTheDefaultOnlyOnTheFirstRequest)
{
    const struct {
        const char* defaultPassword;
        const char* before;            // the password variable when the reader asks
        std::optional<std::string> answer;  // what the user gives; nullopt: Cancel
        const char* after;
        bool asked;
    } cases[] = {
        {"dflt", "", "typed", "dflt", false},
        {"dflt", "wrong", "typed", "typed", true},
        {"", "", "typed", "typed", true},
        {"", "", std::nullopt, "", true},
        {"dflt", "wrong", std::nullopt, "", true},
    };
    for (const auto& c : cases) {
        FakePasswordPrompter prompter;
        prompter.answer = c.answer;
        std::string password = c.before;
        RequestPassword(prompter, c.defaultPassword, "the hint", password);
        EXPECT_EQ(password, c.after) << c.defaultPassword << "/" << c.before;
        EXPECT_EQ(prompter.hints.size(), c.asked ? 1u : 0u);
        if (c.asked) {
            EXPECT_EQ(prompter.hints[0], "the hint");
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
        dialog.edtConfirm->clear();
        dialog.edtConfirm->setText(Q(c.confirm));
        dialog.edtPassword->setText(Q(c.password));
        EXPECT_EQ(dialog.btnOk->isEnabled(), c.enabled) << c.password << "/" << c.confirm;
    }
}

TEST(Password2Dialog, ValuesByIndexAndHistory)
{
    TfrmPassword2 dialog;
    dialog.SetValue(3, "first,\"with blank\",猫"_sj);
    EXPECT_EQ(dialog.cmbHint->count(), 3);
    EXPECT_EQ(S(dialog.cmbHint->itemText(1)), "with blank");
    // Loading the history does not put an entry into the hint.
    EXPECT_EQ(dialog.GetValue(2), "");
    EXPECT_EQ(dialog.GetValue(3), "first,\"with blank\",猫"_sj);

    dialog.SetValue(2, "my hint");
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
        EXPECT_EQ(dialog.result(), ok ? kModalOk : kModalCancel);
        EXPECT_TRUE(dialog.edtPassword->text().isEmpty());
        EXPECT_TRUE(dialog.edtConfirm->text().isEmpty());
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

class ScriptedEncryptionPrompter : public T_DialogEncryptionPrompter {
public:
    std::string password, confirm, hint;
    bool pressOk = true;
    std::string seenTitle, seenLabel, seenHint, seenHistory;

protected:
    int Run(TfrmPassword2& dialog) override
    {
        seenTitle = S(dialog.windowTitle());
        seenLabel = dialog.GetValue(0);
        seenHint = dialog.GetValue(2);
        seenHistory = dialog.GetValue(3);
        dialog.edtPassword->setText(Q(password));
        dialog.edtConfirm->setText(Q(confirm));
        dialog.SetValue(2, hint);
        (pressOk ? dialog.btnOk : dialog.btnCancel)->click();
        return dialog.result();
    }
};

class FakeEncryptionPrompter : public T_EncryptionPrompter {
public:
    std::optional<R_NewPassword> answer;
    bool yes = false;
    int asked = 0, confirmed = 0;
    std::string seenHistory;
    std::optional<R_NewPassword> AskNewPassword(const std::string& hintHistory) override
    {
        ++asked;
        seenHistory = hintHistory;
        return answer;
    }
    bool ConfirmDecrypt() override
    {
        ++confirmed;
        return yes;
    }
};

} // namespace

TEST(EncryptionPrompter, AsksWithTheNewPasswordCaptionAndHistory)
{
    ScriptedEncryptionPrompter prompter;
    prompter.password = prompter.confirm = "pass";
    prompter.hint = "猫"_sj;
    const std::optional<R_NewPassword> chosen = prompter.AskNewPassword("a,b");
    ASSERT_TRUE(chosen);
    EXPECT_EQ(prompter.seenTitle, "暗号化パスワード入力"_sj);
    EXPECT_EQ(prompter.seenLabel, "パスワード(&P)："_sj);
    EXPECT_EQ(prompter.seenHint, "");
    EXPECT_EQ(prompter.seenHistory, "a,b");
    EXPECT_EQ(chosen->Password, "pass");
    EXPECT_EQ(chosen->Hint, "猫"_sj);
    EXPECT_EQ(chosen->HintList, "a,b");

    prompter.confirm = "pasS";  // OK stays disabled; the user can only cancel
    prompter.pressOk = false;
    EXPECT_EQ(prompter.AskNewPassword(""), std::nullopt);
}

TEST(ToggleEncryption, SwitchingOnStoresTheVerifierAndTheHint)
{
    const struct {
        std::string hint, dialogList, history, newHistory;
    } cases[] = {
        {"h", "a,b", "a,b", "h,a,b"},
        {"", "a,b", "a,b", "a,b"},        // an empty hint leaves the history as it was
        {"B", "a,b,c", "a,b,c", "B,a,c"},  // an equal entry, ignoring case, moves to the front
        {"j", "a,b,c,d,e,f,g,h,i", "a,b,c,d,e,f,g,h,i", "j,a,b,c,d,e,f,g,h"},  // at most nine
    };
    for (const auto& c : cases) {
        FakeEncryptionPrompter prompter;
        prompter.answer = R_NewPassword{"secret", c.hint, c.dialogList};
        R_PagePassword page;
        std::string newHistory;
        EXPECT_TRUE(ToggleEncryption(page, c.history, newHistory, prompter));
        EXPECT_EQ(page.Verifier, PasswordHash("secret"));
        EXPECT_EQ(page.Hint, c.hint);
        EXPECT_EQ(newHistory, c.newHistory) << c.hint;
        EXPECT_EQ(prompter.seenHistory, c.history);
        EXPECT_EQ(prompter.confirmed, 0);
    }
}

TEST(ToggleEncryption, CancelAndNoLeaveThePage)
{
    FakeEncryptionPrompter prompter;
    R_PagePassword plain;
    std::string newHistory = "stale";
    EXPECT_FALSE(ToggleEncryption(plain, "a", newHistory, prompter));
    EXPECT_EQ(plain.Verifier, "");
    EXPECT_EQ(newHistory, "a");

    R_PagePassword enciphered{PasswordHash("x"), "hint"};
    prompter.yes = false;
    EXPECT_FALSE(ToggleEncryption(enciphered, "a", newHistory, prompter));
    EXPECT_EQ(enciphered.Verifier, PasswordHash("x"));
    EXPECT_EQ(prompter.asked, 1);
    EXPECT_EQ(prompter.confirmed, 1);
}

TEST(ToggleEncryption, SwitchingOffClearsVerifierAndHint)
{
    FakeEncryptionPrompter prompter;
    prompter.yes = true;
    R_PagePassword page{PasswordHash("x"), "hint"};
    std::string newHistory;
    EXPECT_TRUE(ToggleEncryption(page, "a,b", newHistory, prompter));
    EXPECT_EQ(page.Verifier, "");
    EXPECT_EQ(page.Hint, "");
    EXPECT_EQ(newHistory, "a,b");
    EXPECT_EQ(prompter.asked, 0);
}
