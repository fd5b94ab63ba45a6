#pragma once
// The prompter of a test: while it lives it answers every question of the program from a queue
// the test fills beforehand, and records what was asked. A question with no answer queued for it,
// an answer that is not one of the buttons shown, a text that is not the one expected, a dialog
// of another class, and answers left over at the end each fail the test, with the question's text
// in the message.
//
//     testsupport::ScriptedPrompter prompter;
//     prompter.Answer(vcl::mrYes, "保存しますか"_sj);            // the next box: Yes
//     prompter.AnswerDialog<TfrmPassword>([](TfrmPassword& d) {  // the next dialog
//         d.edtPassword->setText("secret");
//         d.btnOk->click();
//         return d.result();
//     });
//
// Only the question is recorded (its text, caption, flags or kind and buttons; a dialog's
// caption): what an answer types into a dialog, a password above all, stays with the test.

#include "platform/vcl/Prompter.h"
#include "platform/win/Codepage932.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

namespace testsupport {

class ScriptedPrompter : public vcl::TPrompter {
public:
    enum class Kind { MessageBox, MessageDlg, Dialog };

    struct Question {
        Kind kind = Kind::MessageBox;
        std::string text;     // the message; a dialog's caption
        std::string caption;  // MessageBox
        unsigned flags = 0;   // MessageBox
        vcl::TMsgDlgType type = vcl::mtCustom;  // MessageDlg
        vcl::TMsgDlgButtons buttons;            // MessageDlg
        // MessageDlg with a placement: as the program handed it in (its Position before the box
        // closed); Place may be called to see where a box of some size would open.
        std::optional<vcl::TDlgPlacement> placement;
    };

    ScriptedPrompter() = default;
    ~ScriptedPrompter() override
    {
        if (!answers_.empty())
            ADD_FAILURE() << answers_.size()
                          << " scripted answer(s) never asked for, the first: " << answers_.front().What();
    }
    ScriptedPrompter(const ScriptedPrompter&) = delete;
    ScriptedPrompter& operator=(const ScriptedPrompter&) = delete;

    // The next question is a message box (either form), answered with `result`; when `textPart`
    // is given, the box's text must contain it.
    ScriptedPrompter& Answer(int result, std::string textPart = {})
    {
        Script a;
        a.result = result;
        a.textPart = std::move(textPart);
        answers_.push_back(std::move(a));
        return *this;
    }

    // The same, with `meanwhile` run while the box waits for its answer: what comes about while
    // the user leaves a question open (a timer falling due, a command from elsewhere).
    ScriptedPrompter& AnswerAfter(const std::function<void()>& meanwhile, int result, std::string textPart = {})
    {
        Answer(result, std::move(textPart));
        answers_.back().meanwhile = meanwhile;
        return *this;
    }

    // The same, for a message dialog with a placement: the user left the box at `closedAt`,
    // which the prompter hands back as the placement's Position. (A box answered by Answer
    // hands back the Position it was given.)
    ScriptedPrompter& AnswerAt(int result, vcl::TPoint closedAt, std::string textPart = {})
    {
        Answer(result, std::move(textPart));
        answers_.back().closedAt = closedAt;
        return *this;
    }

    // The next question is a dialog of class D: `answer` fills it, presses its buttons, and
    // returns the modal result.
    template <class D>
    ScriptedPrompter& AnswerDialog(std::function<int(D&)> answer)
    {
        Script a;
        a.dialogClass = typeid(D).name();
        a.dialog = [answer = std::move(answer)](vcl::TModalDialog& dialog, bool& matched) {
            D* typed = dynamic_cast<D*>(&dialog);
            matched = typed != nullptr;
            return typed ? answer(*typed) : vcl::mrCancel;
        };
        answers_.push_back(std::move(a));
        return *this;
    }

    const std::vector<Question>& Asked() const { return asked_; }
    int Pending() const { return static_cast<int>(answers_.size()); }

    int MessageBox(const std::string& text, const std::string& caption, unsigned flags) override
    {
        Question q;
        q.kind = Kind::MessageBox;
        q.text = text;
        q.caption = caption;
        q.flags = flags;
        return AnswerBox(std::move(q), vcl::ButtonsOf(flags));
    }

    int MessageDlg(const std::string& text, vcl::TMsgDlgType type, vcl::TMsgDlgButtons buttons,
                   vcl::TDlgPlacement* placement) override
    {
        Question q;
        q.kind = Kind::MessageDlg;
        q.text = text;
        q.type = type;
        q.buttons = buttons;
        if (placement)
            q.placement = *placement;
        std::optional<vcl::TPoint> closedAt;
        const int result = AnswerBox(std::move(q), vcl::ButtonsOf(buttons), &closedAt);
        if (closedAt) {
            if (placement)
                placement->Position = closedAt;
            else
                ADD_FAILURE() << "message \"" << Utf8(text) << "\" was not placed, yet its answer moves it";
        }
        return result;
    }

    int RunModal(vcl::TModalDialog& dialog) override
    {
        Question q;
        q.kind = Kind::Dialog;
        q.text = dialog.Caption();
        asked_.push_back(q);
        if (answers_.empty() || !answers_.front().dialog) {
            ADD_FAILURE() << "unexpected dialog \"" << Utf8(q.text) << "\" ("
                          << (answers_.empty() ? "no answer left" : "a message box was expected") << ")";
            return vcl::mrCancel;
        }
        Script a = std::move(answers_.front());
        answers_.pop_front();
        bool matched = false;
        const int result = a.dialog(dialog, matched);
        if (!matched)
            ADD_FAILURE() << "dialog \"" << Utf8(q.text) << "\" is a " << typeid(dialog).name()
                          << ", the answer is for a " << a.dialogClass;
        return result;
    }

private:
    struct Script {
        int result = 0;
        std::string textPart;
        std::function<int(vcl::TModalDialog&, bool& matched)> dialog;  // empty: a message box
        std::string dialogClass;
        std::optional<vcl::TPoint> closedAt;  // a message dialog's place when it closed
        std::function<void()> meanwhile;       // run while the box waits

        std::string What() const
        {
            return dialog ? "a dialog " + dialogClass : "the box answer " + std::to_string(result);
        }
    };

    static std::string Utf8(const std::string& sjis) { return win::SjisToUtf8(sjis); }

    int AnswerBox(Question q, const vcl::TMessageButtons& buttons, std::optional<vcl::TPoint>* closedAt = nullptr)
    {
        asked_.push_back(q);
        if (answers_.empty() || answers_.front().dialog) {
            ADD_FAILURE() << "unexpected message \"" << Utf8(q.text) << "\" ("
                          << (answers_.empty() ? "no answer left" : "a dialog was expected") << ")";
            return buttons.Escape ? buttons.Escape : buttons.Default;
        }
        const Script a = std::move(answers_.front());
        answers_.pop_front();
        if (closedAt)
            *closedAt = a.closedAt;
        else if (a.closedAt)
            ADD_FAILURE() << "message box \"" << Utf8(q.text) << "\" cannot be placed, yet its answer moves it";
        if (!a.textPart.empty() && q.text.find(a.textPart) == std::string::npos)
            ADD_FAILURE() << "message \"" << Utf8(q.text) << "\" does not contain \"" << Utf8(a.textPart) << "\"";
        if (std::find(buttons.Results.begin(), buttons.Results.end(), a.result) == buttons.Results.end())
            ADD_FAILURE() << "message \"" << Utf8(q.text) << "\" shows no button that answers " << a.result;
        if (a.meanwhile)
            a.meanwhile();
        return a.result;
    }

    std::deque<Script> answers_;
    std::vector<Question> asked_;
    const vcl::TPrompterScope scope_{*this};  // last: installed once the rest is made, put back first
};

} // namespace testsupport
