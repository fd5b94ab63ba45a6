/*
 * Wraps a run-time library behind one loaded module, one instance handle and a cache of function
 * addresses. Activation loads the module and creates the instance, and every later call fetches
 * its address through GetProc, which looks an export up on first use and throws while inactive.
 * Deactivation runs in reverse, because the release function lives in the library being unloaded.
 */
#include "myVCL/AquesTalk.h"

#include "platform/win/Codepage932.h"
#include "platform/win/Exception.h"
#include "platform/win/Files.h"

#include <QFile>

namespace orrelin {

using namespace win::literals;

namespace {

using TCreate = intptr_t (*)();
using TInstanceCall = void (*)(intptr_t);
using TIsPlay = int (*)(intptr_t);
using TPlay = int (*)(intptr_t, const char*, int, intptr_t, unsigned, intptr_t);

template <typename F>
F As(QFunctionPointer proc)
{
    // The cast checks nothing: the type named by the caller must match the export's real
    // signature, or the call is undefined.
    return reinterpret_cast<F>(proc);
}

} // namespace

T_AquesTalk::T_AquesTalk(std::string dllPath) : dllPath_(std::move(dllPath)) {}

T_AquesTalk::~T_AquesTalk()
{
    try {
        SetActive(false);
    } catch (...) {
        // Freed on the way out: a library that fails to release must not stop the shut-down.
        Unload();
    }
}

void T_AquesTalk::SetActive(bool value)
{
    if (value == GetActive())
        return;
    if (value) {
        if (!win::FileExists(dllPath_))
            return;
        auto module = std::make_unique<QLibrary>(QFile::decodeName(win::NativePath(dllPath_)));
        if (!module->load())
            return;
        // The module must be in place before GetProc is called, since GetProc throws without it.
        module_ = std::move(module);
        GetProc(create_, "Create");
        handle_ = As<TCreate>(create_)();
        return;
    }
    if (handle_ != 0) {
        GetProc(release_, "Release");
        As<TInstanceCall>(release_)(handle_);
        handle_ = 0;
    }
    Unload();
}

bool T_AquesTalk::IsPlaying()
{
    GetProc(isPlay_, "IsPlay");
    return As<TIsPlay>(isPlay_)(handle_) != 0;
}

int T_AquesTalk::Play(const std::string& text, int speed)
{
    if (text.empty()) {
        Stop();
        return 0;
    }
    GetProc(play_, "Play");
    return As<TPlay>(play_)(handle_, text.c_str(), speed, NotifyWindow, 0, 0);
}

void T_AquesTalk::Stop()
{
    GetProc(stop_, "Stop");
    As<TInstanceCall>(stop_)(handle_);
}

void T_AquesTalk::GetProc(QFunctionPointer& proc, const char* name)
{
    if (!module_)
        throw vcl::Exception("オープンされていません。"_sj);
    // A cached address is good only as long as the module stays loaded; Unload resets them all.
    if (proc)
        return;
    const std::string fullName = std::string("AquesTalkDa_") + name;
    proc = module_->resolve(fullName.c_str());
    if (!proc)
        throw vcl::Exception("DLL から関数アドレスを取得できません。"_sj + "\r\n" + "関数名:"_sj + fullName);
}

void T_AquesTalk::Unload()
{
    // These addresses point into the library. If one were kept, GetProc would return it unchanged
    // after the next activation, even if the library had been loaded elsewhere.
    create_ = isPlay_ = play_ = release_ = stop_ = nullptr;
    handle_ = 0;
    if (module_) {
        module_->unload();
        module_.reset();
    }
}

} // namespace orrelin
