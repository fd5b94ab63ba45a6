/*
 * Checks how questions to the user are described, routed to a prompter and answered. Two tables
 * compare the buttons, default and Escape results worked out from system box flags and from button
 * sets. The other tests send MessageBox, MessageDlg and RunModal to the current prompter, mostly a
 * ScriptedPrompter that replies from a queue instead of showing a window. The current prompter is
 * shared state: a scripted one takes the place when constructed and gives it back when destroyed,
 * so block scopes decide who answers.
 */
#include "platform/vcl/Prompter.h"

#include "platform/win/Codepage932.h"
#include "support/ScriptedPrompter.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <stdexcept>

using namespace win::literals;
using testsupport::ScriptedPrompter;

namespace {

// The results stand in the order the buttons are shown. An escape of 0 matches no button: the set
// has nothing that Escape could answer with.
struct ButtonsCase {
    const char* name;
    std::vector<int> results;
    int defaultResult;
    int escape;
};

// EXPECT rather than ASSERT, so one wrong field hides neither the other fields nor the later rows;
// the name tells which row failed.
void ExpectButtons(const vcl::TMessageButtons& b, const ButtonsCase& c)
{
    EXPECT_EQ(b.Results, c.results) << c.name;
    EXPECT_EQ(b.Default, c.defaultResult) << c.name;
    EXPECT_EQ(b.Escape, c.escape) << c.name;
}

// A headless dialog: a caption and a field an answer fills.
struct NameDialog : vcl::TModalDialog {
    std::string name;
    // Counts real showings, so it stays 0 as long as a scripted prompter answers in place of
    // ShowModal.
    int shown = 0;
    int prepared = 0;
    void Prepare() override { ++prepared; }
    int ShowModal() override
    {
        ++shown;
        return vcl::mrOk;
    }
    std::string Caption() const override { return "名前の入力"_sj; }
};

// A second dialog type, because scripted dialog answers are matched by type.
struct OtherDialog : vcl::TModalDialog {
    int ShowModal() override { return vcl::mrOk; }
    std::string Caption() const override { return "other"; }
};

} // namespace

TEST(Prompter, SystemBoxButtons)
{
    using namespace win;
    // The default flag counts buttons from the left: MB_DEFBUTTON2 on yes, no, cancel gives IDNO.
    // A position past the last button falls back to the first, so MB_DEFBUTTON3 on yes, no gives
    // IDYES. Escape means Cancel where there is one and OK in a box with OK alone; yes/no and
    // abort/retry/ignore have no Escape result.
    const struct {
        unsigned flags;
        ButtonsCase expected;
    } cases[] = {
        {MB_OK, {"ok", {IDOK}, IDOK, IDOK}},
        {MB_OKCANCEL | MB_ICONQUESTION, {"ok cancel", {IDOK, IDCANCEL}, IDOK, IDCANCEL}},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, {"abort retry ignore", {IDABORT, IDRETRY, IDIGNORE}, IDIGNORE, 0}},
        {MB_YESNOCANCEL | MB_ICONWARNING | MB_DEFBUTTON2, {"yes no cancel", {IDYES, IDNO, IDCANCEL}, IDNO, IDCANCEL}},
        {MB_YESNO, {"yes no", {IDYES, IDNO}, IDYES, 0}},
        {MB_YESNO | MB_DEFBUTTON3, {"no third button", {IDYES, IDNO}, IDYES, 0}},
        {MB_RETRYCANCEL | MB_DEFBUTTON2, {"retry cancel", {IDRETRY, IDCANCEL}, IDCANCEL, IDCANCEL}},
        {MB_CANCELTRYCONTINUE, {"cancel try continue", {IDCANCEL, IDTRYAGAIN, IDCONTINUE}, IDCANCEL, IDCANCEL}},
        {0x7, {"unknown type", {}, 0, 0}},
        {0xF, {"unknown type", {}, 0, 0}},
    };
    for (const auto& c : cases)
        ExpectButtons(vcl::ButtonsOf(c.flags), c.expected);
}

TEST(Prompter, MessageDialogButtons)
{
    using namespace vcl;
    // OK is the default even when Yes stands before it, as the "replace" row shows. Escape takes
    // Cancel, then No, then OK, and gives 0 when the set has none of them. An empty set, or Help
    // alone, still yields an OK button, so the dialog can be answered.
    const struct {
        TMsgDlgButtons buttons;
        ButtonsCase expected;
    } cases[] = {
        {mbYesNo, {"yes no", {mrYes, mrNo}, mrYes, mrNo}},
        {mbYesNoCancel, {"yes no cancel", {mrYes, mrNo, mrCancel}, mrYes, mrCancel}},
        // The closing question: shown in the class library's order, whatever order the set is written in.
        {mbYesAllNoAllCancel, {"all", {mrYes, mrNo, mrCancel, mrNoToAll, mrYesToAll}, mrYes, mrCancel}},
        {TMsgDlgButtons{mbCancel, mbOK}, {"ok cancel", {mrOk, mrCancel}, mrOk, mrCancel}},
        {TMsgDlgButtons{mbOK}, {"ok", {mrOk}, mrOk, mrOk}},
        {TMsgDlgButtons{mbAbort, mbRetry, mbIgnore}, {"abort retry ignore", {mrAbort, mrRetry, mrIgnore}, mrRetry, 0}},
        {TMsgDlgButtons{mbYes, mbAll, mbYesToAll, mbOK}, {"replace", {mrYes, mrOk, mrAll, mrYesToAll}, mrOk, mrOk}},
        {TMsgDlgButtons{}, {"none", {mrOk}, mrOk, mrOk}},
        {TMsgDlgButtons{mbHelp}, {"help alone", {mrOk}, mrOk, mrOk}},
    };
    for (const auto& c : cases)
        ExpectButtons(vcl::ButtonsOf(c.buttons), c.expected);
}

TEST(Prompter, WithoutAPrompterEveryQuestionFails)
{
    // The returned value is the prompter that was installed before; null proves that no earlier
    // test left one behind, so nothing needs putting back.
    ASSERT_EQ(vcl::SetPrompter(nullptr), nullptr);
    NameDialog dialog;
    EXPECT_THROW(vcl::MessageBox("text", "caption", win::MB_YESNO), std::logic_error);
    EXPECT_THROW(vcl::MessageDlg("text", vcl::mtConfirmation, vcl::mbYesNo), std::logic_error);
    EXPECT_THROW(vcl::RunModal(dialog), std::logic_error);
    // The throw must come before ShowModal; a missing prompter is no reason to show the dialog
    // directly.
    EXPECT_EQ(dialog.shown, 0);
}

TEST(Prompter, ScopesInstallAndPutBackInTurn)
{
    ScriptedPrompter outer;
    ASSERT_EQ(&vcl::Prompter(), &outer);
    {
        ScriptedPrompter inner;
        EXPECT_EQ(&vcl::Prompter(), &inner);
        {
            ScriptedPrompter innermost;
            // Puts inner back on top of innermost. Locals end in reverse order, so this scope
            // hands back to innermost first, and then innermost hands back to inner.
            const vcl::TPrompterScope again(inner);
            EXPECT_EQ(&vcl::Prompter(), &inner);
        }
        EXPECT_EQ(&vcl::Prompter(), &inner);
    }
    EXPECT_EQ(&vcl::Prompter(), &outer);
}

TEST(Prompter, UnknownBoxButtonsAskNothing)
{
    ScriptedPrompter prompter;
    // No answer is queued, so a question that reached the prompter would also be reported as
    // unexpected.
    EXPECT_EQ(vcl::MessageBox("text", {}, 0x7 | win::MB_ICONWARNING), 0);
    EXPECT_TRUE(prompter.Asked().empty());
}

TEST(ScriptedPrompter, AnswersInOrderAndRecordsTheQuestions)
{
    ScriptedPrompter prompter;
    // Answers are used in the order queued. The optional text must occur in the message asked, and
    // a dialog's function runs in place of ShowModal, its return value becoming the result of
    // RunModal.
    prompter.Answer(win::IDNO, "保存"_sj).Answer(vcl::mrYesToAll).AnswerDialog<NameDialog>([](NameDialog& d) {
        d.name = "typed";
        return vcl::mrOk;
    });
    EXPECT_EQ(&vcl::Prompter(), &prompter);

    EXPECT_EQ(vcl::MessageBox("保存しますか？"_sj, "題"_sj, win::MB_YESNO | win::MB_ICONQUESTION), win::IDNO);
    EXPECT_EQ(vcl::MessageDlg("a の変更を保存しますか？"_sj, vcl::mtConfirmation, vcl::mbYesAllNoAllCancel),
              vcl::mrYesToAll);
    NameDialog dialog;
    EXPECT_EQ(vcl::RunModal(dialog), vcl::mrOk);
    EXPECT_EQ(dialog.name, "typed");
    EXPECT_EQ(dialog.shown, 0);  // never shown for real
    EXPECT_EQ(prompter.Pending(), 0);

    const auto& asked = prompter.Asked();
    // ASSERT, because the indexing below would run past the end of a shorter list.
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[0].kind, ScriptedPrompter::Kind::MessageBox);
    EXPECT_EQ(asked[0].text, "保存しますか？"_sj);
    EXPECT_EQ(asked[0].caption, "題"_sj);
    EXPECT_EQ(asked[0].flags, win::MB_YESNO | win::MB_ICONQUESTION);
    EXPECT_EQ(asked[1].kind, ScriptedPrompter::Kind::MessageDlg);
    EXPECT_EQ(asked[1].type, vcl::mtConfirmation);
    EXPECT_EQ(asked[1].buttons, vcl::mbYesAllNoAllCancel);
    EXPECT_EQ(asked[2].kind, ScriptedPrompter::Kind::Dialog);
    // For a dialog, the recorded text is its Caption().
    EXPECT_EQ(asked[2].text, "名前の入力"_sj);
}

// Every prompter, scripted or real, meets a dialog prepared once for this showing.
TEST(Prompter, RunModalPreparesTheDialogBeforeAnyPrompterSeesIt)
{
    ScriptedPrompter prompter;
    // Starts at -1 to tell an answer that never ran from one that saw an unprepared dialog.
    int preparedWhenAnswered = -1;
    prompter.AnswerDialog<NameDialog>([&](NameDialog& d) {
        preparedWhenAnswered = d.prepared;
        return vcl::mrOk;
    });
    NameDialog dialog;
    EXPECT_EQ(vcl::RunModal(dialog), vcl::mrOk);
    EXPECT_EQ(preparedWhenAnswered, 1);
    EXPECT_EQ(dialog.prepared, 1);
}

// A dialog asked for again while it is open (its loop runs timers and posted calls) is neither
// prepared nor shown again, and the second call answers Cancel; another dialog opens as usual,
// and the first opens again once closed.
TEST(Prompter, RunModalShowsADialogOnceAtATime)
{
    ScriptedPrompter prompter;
    NameDialog dialog;
    OtherDialog other;
    int again = -1;
    int otherResult = -1;
    prompter.AnswerDialog<NameDialog>([&](NameDialog& d) {
        EXPECT_TRUE(vcl::IsShowing(d));
        // This nested call must not reach the prompter: it would meet the answer queued for
        // OtherDialog and fail.
        again = vcl::RunModal(d);
        otherResult = vcl::RunModal(other);
        return vcl::mrOk;
    });
    prompter.AnswerDialog<OtherDialog>([](OtherDialog&) { return vcl::mrYes; });
    EXPECT_FALSE(vcl::IsShowing(dialog));
    EXPECT_EQ(vcl::RunModal(dialog), vcl::mrOk);
    EXPECT_EQ(again, vcl::mrCancel);
    EXPECT_EQ(otherResult, vcl::mrYes);
    EXPECT_EQ(dialog.prepared, 1);
    EXPECT_FALSE(vcl::IsShowing(dialog));

    prompter.AnswerDialog<NameDialog>([](NameDialog&) { return vcl::mrNo; });
    EXPECT_EQ(vcl::RunModal(dialog), vcl::mrNo);
    // Three calls were made for this dialog, but the nested one was refused, so only two prepared
    // it.
    EXPECT_EQ(dialog.prepared, 2);
}

TEST(ScriptedPrompter, RestoresThePrompterBefore)
{
    ScriptedPrompter outer;
    {
        ScriptedPrompter inner;
        EXPECT_EQ(&vcl::Prompter(), &inner);
    }
    EXPECT_EQ(&vcl::Prompter(), &outer);
}

TEST(ScriptedPrompter, FailsLoudlyOnWhatTheScriptDidNotExpect)
{
    NameDialog name;
    OtherDialog other;
    // EXPECT_NONFATAL_FAILURE wants exactly one failure containing the given text, so the check
    // inside the block must itself hold. The prompter lives inside the block so that failures
    // raised by its destructor count too.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedPrompter p;
            EXPECT_EQ(vcl::MessageDlg("消しますか？"_sj, vcl::mtWarning, vcl::mbYesNo), vcl::mrNo);  // Esc's answer
        },
        "unexpected message \"消しますか？\" (no answer left)");
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedPrompter p;
            EXPECT_EQ(vcl::RunModal(name), vcl::mrCancel);
        },
        "unexpected dialog \"名前の入力\"");
    // Only one failure is allowed, so after the refused dialog the message box must still get the
    // queued OK without complaint.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedPrompter p;
            p.Answer(vcl::mrOk);
            vcl::RunModal(name);
            vcl::MessageDlg("x", vcl::mtError, {vcl::mbOK});
        },
        "a message box was expected");
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedPrompter p;
            p.AnswerDialog<NameDialog>([](NameDialog&) { return vcl::mrOk; });
            EXPECT_EQ(vcl::RunModal(other), vcl::mrCancel);
        },
        "the answer is for a");
    // Yes and No are the only buttons here, so a scripted mrCancel, whose value is 2, is rejected.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedPrompter p;
            p.Answer(vcl::mrCancel);
            vcl::MessageDlg("続けますか？"_sj, vcl::mtConfirmation, vcl::mbYesNo);
        },
        "shows no button that answers 2");
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedPrompter p;
            p.Answer(vcl::mrYes, "削除"_sj);
            vcl::MessageDlg("保存しますか？"_sj, vcl::mtConfirmation, vcl::mbYesNo);
        },
        "does not contain \"削除\"");
    // The failure comes from the prompter's end, when an answer is still queued.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedPrompter p;
            p.Answer(vcl::mrYes);
        },
        "1 scripted answer(s) never asked for");
}

TEST(ScriptedPrompter, RecordsNothingTheAnswerTypes)
{
    ScriptedPrompter prompter;
    const std::string secret = "hunter2-秘密"_sj;
    prompter.AnswerDialog<NameDialog>([&](NameDialog& d) {
        d.name = secret;
        return vcl::mrOk;
    });
    NameDialog dialog;
    vcl::RunModal(dialog);
    // Proves that the answer really typed the secret; otherwise the searches below would pass
    // without testing anything.
    ASSERT_EQ(dialog.name, secret);
    for (const auto& q : prompter.Asked()) {
        EXPECT_EQ(q.text.find(secret), std::string::npos);
        EXPECT_EQ(q.caption.find(secret), std::string::npos);
    }
}
