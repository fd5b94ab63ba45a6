// A stand-in for the speech library: it records every call in a log the tests read through
// FakeAquesTalk_Log. Built twice, once without the Stop export.

#include <cstdint>
#include <string>

namespace {
// The log is a function-local static, built on the first call, so it exists for whichever export
// runs first.
std::string& Log()
{
    static std::string log;
    return log;
}
// One flag for all instances: Play sets it and only Stop clears it, so in the build without Stop
// it stays 1 after the first Play.
int playing = 0;
} // namespace

extern "C" {

__attribute__((visibility("default"))) std::string* FakeAquesTalk_Log() { return &Log(); }

__attribute__((visibility("default"))) intptr_t AquesTalkDa_Create()
{
    Log() += "Create;";
    // A fixed handle, so the later calls of an owner that passes it back log as "Release 77;" or
    // "Stop 77;".
    return 77;
}

__attribute__((visibility("default"))) void AquesTalkDa_Release(intptr_t instance)
{
    Log() += "Release " + std::to_string(instance) + ";";
}

__attribute__((visibility("default"))) int AquesTalkDa_Play(intptr_t instance, const char* koe, int speed,
                                                            intptr_t window, unsigned message, intptr_t user)
{
    Log() += "Play " + std::to_string(instance) + " " + koe + " " + std::to_string(speed) + " " +
             std::to_string(window) + " " + std::to_string(message) + " " + std::to_string(user) + ";";
    playing = 1;
    // Only the text "bad" gives the error 104. By then the call is logged and the flag is set, so
    // IsPlay answers 1 after a refused Play too.
    return std::string(koe) == "bad" ? 104 : 0;
}

#ifndef FAKE_WITHOUT_STOP
__attribute__((visibility("default"))) void AquesTalkDa_Stop(intptr_t instance)
{
    Log() += "Stop " + std::to_string(instance) + ";";
    playing = 0;
}
#endif

__attribute__((visibility("default"))) int AquesTalkDa_IsPlay(intptr_t instance)
{
    Log() += "IsPlay " + std::to_string(instance) + ";";
    return playing;
}
}
