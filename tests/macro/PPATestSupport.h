/*
 * Gives the tests an interpreter wired to a fake outside world, so that a script's effects can be
 * read as plain strings. The harness hands the interpreter the fake system and a handler that
 * collects output, and its run method turns a failure into text. The fake records calls and
 * returns fixed answers, and tests can set its hooks to act in the middle of a run.
 */
#pragma once
// A macro interpreter with a small host for the tests: the procedure Say(S: String) writes a
// line of output, the outside world is a fake that answers and records.

#include "macro/PPA.h"
#include "platform/win/Codepage932.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

class FakePPASystem : public orrelin::TPPASystem {
public:
    void ProcessMessages(bool always) override
    {
        ++messageTurns;
        if (onMessages)
            onMessages();
        (void)always;
    }
    void Sleep(int64_t milliseconds, const std::function<bool()>& stop) override
    {
        slept.push_back(milliseconds);
        // No time passes. The question is asked once so that a stop during the wait can be tested,
        // and its answer is not needed here.
        stop();  // one slice of the wait
    }
    void WaitForMessages() override
    {
        ++waits;
        if (onMessages)
            onMessages();
    }
    int MessageBox(const std::string& text, const std::string& caption, unsigned flags) override
    {
        asked.push_back(text + "|" + caption + "|" + std::to_string(flags));
        return 6;
    }
    std::string InputBox(const std::string& caption, const std::string& prompt, const std::string& defaultText) override
    {
        asked.push_back(caption + "|" + prompt + "|" + defaultText);
        return inputAnswer;
    }
    int64_t Exec(const std::string& path, const std::string& commandLine, bool wait, const std::function<bool()>&) override
    {
        started.push_back(path + "|" + commandLine + "|" + (wait ? "wait" : "nowait"));
        // The two results differ so that a script's output shows which way the flag went.
        return wait ? 3 : -1;
    }
    bool CallDllRoutine(const std::string& dllName, const std::string& exportName, const std::vector<uintptr_t>& words,
                        TDllReturn, const std::function<void(uint64_t)>& take) override
    {
        dllCalls.push_back(dllName + "|" + exportName);
        lastWords = words;
        const std::optional<uint64_t> answer = dllAnswer ? dllAnswer(words) : std::nullopt;
        // Without a hook, or when the hook gives nothing, the call counts as not made and take is
        // not called.
        if (!answer)
            return false;
        take(*answer);
        return true;
    }

    int messageTurns = 0;
    int waits = 0;
    std::function<void()> onMessages;
    std::vector<int64_t> slept;
    std::vector<std::string> asked;
    std::vector<std::string> started;
    std::vector<std::string> dllCalls;
    std::vector<uintptr_t> lastWords;
    std::function<std::optional<uint64_t>(const std::vector<uintptr_t>&)> dllAnswer;
    std::string inputAnswer = "answer";
};

class PPAHarness {
public:
    // The interpreter keeps the address of system and the handler keeps this, so a harness must
    // stay where it was built and not be copied.
    PPAHarness()
    {
        ppa.SetSystem(&system);
        ppa.DeclarePrototype().Add("procedure Say(S: String);");
        ppa.ProcParam = [this](const std::string& name, int, const orrelin::TArgumentList& args, int&) {
            // Routine names arrive in capitals, whatever the declaration looks like.
            if (name == "SAY") {
                orrelin::TArgumentValue value;
                orrelin::TPoorPascal::GetArgument(args, 0, value);
                output += value.StrValue + "\n";
            }
        };
    }

    // Runs `script` (lines split at "\n"); the output, or "!" and the failure's message.
    std::string Run(std::string_view script)
    {
        // Clears the output alone; the records and counters of the fake keep growing from run to
        // run.
        output.clear();
        ppa.Source().SetText(script);
        try {
            ppa.Execute();
        } catch (const orrelin::EPoorPascal& e) {
            return output + "!" + e.Message();
        }
        return output;
    }

    // Declared before the interpreter so that it is destroyed after it.
    FakePPASystem system;
    orrelin::TPoorPascal ppa;
    std::string output;
};

// A message of the system (UTF-8 pattern, "%s" replaced), in code page 932, after "!".
inline std::string Failure(std::string_view utf8Pattern, std::string_view argument = {})
{
    std::string text = win::Utf8ToSjis(utf8Pattern);
    // A pattern without %s ignores the argument. The argument goes in after the conversion, so it
    // must already be in code page 932.
    if (const auto at = text.find("%s"); at != std::string::npos)
        text.replace(at, 2, argument);
    return "!" + text;
}

} // namespace testsupport
