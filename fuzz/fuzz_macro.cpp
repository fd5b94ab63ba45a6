// Any bytes run as a macro script end: the run returns or fails with the system's exception, within
// a step limit, a nesting bound and a string bound. Nothing leaves the process: boxes answer at
// once, no program starts, no library loads. A host procedure, function and two objects take the
// events, and a second run in the same interpreter must start clean.

#include "macro/PPA.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

using namespace orrelin;

class QuietSystem : public TPPASystem {
public:
    void ProcessMessages(bool) override {}
    void Sleep(int64_t, const std::function<bool()>&) override {}
    void WaitForMessages() override {}
    int MessageBox(const std::string&, const std::string&, unsigned) override { return 1; }
    std::string InputBox(const std::string&, const std::string&, const std::string& defaultText) override
    {
        return defaultText;
    }
    int64_t Exec(const std::string&, const std::string&, bool, const std::function<bool()>&) override { return 0; }
    int64_t Shell(const std::string&, const std::string&) override { return 2; }
};

TPoorPascal& Interpreter()
{
    static QuietSystem quiet;
    static TPoorPascal* ppa = [] {
        auto* p = new TPoorPascal;
        p->SetSystem(&quiet);
        p->SetStepLimit(5000);
        p->SetMaxStringLength(1 << 16);
        p->AddIntObject("Count", false, 0, 1);
        p->AddStrObject("Title", "", false, 2);
        p->Define().Add("ORRELIN3");
        p->DeclarePrototype().Add("procedure Say(S: String);");
        p->DeclarePrototype().Add("function Twice(N: Integer; R: Real): String; Index 5;");
        p->ProcParam = [](const std::string&, int, const TArgumentList& args, int& errCd) {
            TArgumentValue value;
            TPoorPascal::GetArgument(args, 0, value);
            errCd = value.StrValue == "fail" ? 3 : 0;
        };
        p->StrFuncParam = [](const std::string&, int, const TArgumentList& args, int&, std::string& result) {
            TArgumentValue n, r;
            TPoorPascal::GetArgument(args, 0, n);
            TPoorPascal::GetArgument(args, 1, r);
            result = n.StrValue + r.StrValue;
        };
        p->IntObjParam = [](const std::string&, int, uint8_t mode, int& errCd, int64_t& value) {
            errCd = mode == 0 && value == 13 ? 7 : 0;
        };
        p->StrObjParam = [](const std::string&, int, uint8_t, int&, std::string&) {};
        p->ErrorProc = [](int code, std::string& message) { message = "host " + std::to_string(code); };
        // A Pause resumes at once.
        p->PauseProc = [p] { p->Resume(); };
        return p;
    }();
    return *ppa;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TPoorPascal& ppa = Interpreter();
    ppa.Source().SetText(std::string(reinterpret_cast<const char*>(data), size));
    for (int run = 0; run < 2; ++run) {
        try {
            ppa.Execute();
        } catch (const vcl::Exception&) {
        }
        if (ppa.Running())
            __builtin_trap();
    }
    return 0;
}
