/*
 * Passes message boxes and modal dialogs to the installed TPrompter, and works out from flags or a
 * button set which results a box offers. SetPrompter has to come before the first question, since
 * until then Prompter() returns an object that throws std::logic_error. RunModal also keeps a list
 * of the dialogs being shown, which IsShowing searches.
 */
#include "platform/vcl/Prompter.h"

#include <algorithm>
#include <atomic>
#include <stdexcept>

namespace vcl {

namespace {

// Without a prompter nobody can answer: the question is the caller's fault, reported loudly
// rather than answered with a guess.
class NoPrompter : public TPrompter {
public:
    int MessageBox(const std::string& text, const std::string&, unsigned) override { return Refuse(text); }
    int MessageDlg(const std::string& text, TMsgDlgType, TMsgDlgButtons, TDlgPlacement*) override
    {
        return Refuse(text);
    }
    int RunModal(TModalDialog& dialog) override { return Refuse(dialog.Caption()); }

private:
    [[noreturn]] static int Refuse(const std::string& question)
    {
        throw std::logic_error("no prompter is installed to ask: " + question);
    }
};

// Not owned: nothing here deletes it. The release in SetPrompter pairs with the acquire in
// Prompter, so a thread that sees the pointer also sees the finished object.
std::atomic<TPrompter*> g_prompter{nullptr};

// The dialogs RunModal is showing, innermost last; dialogs live on the GUI thread alone.
std::vector<const TModalDialog*>& Showing()
{
    static std::vector<const TModalDialog*> showing;
    return showing;
}

// Lists a dialog while the scope lives, so an exception from Prepare or the prompter still takes
// it off. RunModal lists no dialog twice, so the search by address finds this scope's own entry.
class ShowingScope {
public:
    explicit ShowingScope(const TModalDialog& dialog) : dialog_(dialog) { Showing().push_back(&dialog); }
    ~ShowingScope()
    {
        auto& showing = Showing();
        showing.erase(std::find(showing.begin(), showing.end(), &dialog_));
    }
    ShowingScope(const ShowingScope&) = delete;
    ShowingScope& operator=(const ShowingScope&) = delete;

private:
    const TModalDialog& dialog_;
};

bool Has(const std::vector<int>& results, int result)
{
    return std::find(results.begin(), results.end(), result) != results.end();
}

} // namespace

TMessageButtons ButtonsOf(unsigned flags)
{
    using namespace win;
    TMessageButtons b;
    switch (flags & MB_TYPEMASK) {
    case MB_OK: b.Results = {IDOK}; break;
    case MB_OKCANCEL: b.Results = {IDOK, IDCANCEL}; break;
    case MB_ABORTRETRYIGNORE: b.Results = {IDABORT, IDRETRY, IDIGNORE}; break;
    case MB_YESNOCANCEL: b.Results = {IDYES, IDNO, IDCANCEL}; break;
    case MB_YESNO: b.Results = {IDYES, IDNO}; break;
    case MB_RETRYCANCEL: b.Results = {IDRETRY, IDCANCEL}; break;
    case MB_CANCELTRYCONTINUE: b.Results = {IDCANCEL, IDTRYAGAIN, IDCONTINUE}; break;
    // An unknown type leaves Results empty, which makes MessageBox return 0 without asking.
    default: return b;
    }
    // MB_DEFBUTTON2 is 0x100 and gives index 1, so with MB_YESNO the default is IDNO. An index
    // past the last button falls back to the first.
    const size_t index = (flags & MB_DEFMASK) >> 8;
    b.Default = b.Results[index < b.Results.size() ? index : 0];
    // Cancel if offered, or a lone OK; MB_YESNO and MB_ABORTRETRYIGNORE get 0.
    b.Escape = Has(b.Results, IDCANCEL) ? IDCANCEL : b.Results == std::vector<int>{IDOK} ? IDOK : 0;
    return b;
}

TMessageButtons ButtonsOf(TMsgDlgButtons buttons)
{
    // The table fixes the order of the results, whatever order the caller named the buttons in.
    static constexpr struct {
        TMsgDlgBtn button;
        int result;
    } kOrder[] = {
        {mbYes, mrYes},     {mbNo, mrNo},     {mbOK, mrOk},   {mbCancel, mrCancel},     {mbAbort, mrAbort},
        {mbRetry, mrRetry}, {mbIgnore, mrIgnore}, {mbAll, mrAll}, {mbNoToAll, mrNoToAll}, {mbYesToAll, mrYesToAll},
    };
    TMessageButtons b;
    for (const auto& entry : kOrder)
        if (buttons.Contains(entry.button))
            b.Results.push_back(entry.result);
    if (b.Results.empty())
        b.Results = {mrOk};
    // The first result of each list that is present wins: yes, no and cancel give mrYes as default
    // and mrCancel as escape. Yes and no alone give mrNo as escape, unlike MB_YESNO above.
    for (int result : {mrOk, mrYes, mrRetry})
        if (Has(b.Results, result)) {
            b.Default = result;
            break;
        }
    for (int result : {mrCancel, mrNo, mrOk})
        if (Has(b.Results, result)) {
            b.Escape = result;
            break;
        }
    return b;
}

TPrompter& Prompter()
{
    static NoPrompter none;
    TPrompter* prompter = g_prompter.load(std::memory_order_acquire);
    return prompter ? *prompter : none;
}

// Returns the previous prompter so that the caller can put it back; null brings back the refusing
// one.
TPrompter* SetPrompter(TPrompter* prompter) { return g_prompter.exchange(prompter, std::memory_order_acq_rel); }

int MessageBox(const std::string& text, const std::string& caption, unsigned flags)
{
    if (ButtonsOf(flags).Results.empty())
        return 0;
    return Prompter().MessageBox(text, caption, flags);
}

int MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons)
{
    return Prompter().MessageDlg(text, type, buttons, nullptr);
}

int MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons, TDlgPlacement& placement)
{
    return Prompter().MessageDlg(text, type, buttons, &placement);
}

int RunModal(TModalDialog& dialog)
{
    // Qt refuses a second modal loop of a dialog inside its first, and its -1 would reach the
    // caller as an answer.
    if (IsShowing(dialog))
        return mrCancel;
    // Listed before Prepare runs, so a RunModal of the same dialog from inside Prepare also
    // returns mrCancel.
    const ShowingScope showing(dialog);
    dialog.Prepare();
    return Prompter().RunModal(dialog);
}

bool IsShowing(const TModalDialog& dialog)
{
    const auto& showing = Showing();
    return std::find(showing.begin(), showing.end(), &dialog) != showing.end();
}

void ShowException(const std::exception& e)
{
    // An exception with an empty text is passed over without a box.
    if (*e.what())
        MessageDlg(e.what(), mtError, {mbOK});
}

} // namespace vcl
