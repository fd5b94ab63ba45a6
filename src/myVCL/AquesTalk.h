#pragma once
// The speech library, loaded at run time from a path the caller gives, so that the program runs
// without it: it reads phonetic Japanese text aloud for speech links. Nothing is loaded before the
// wrapper is activated, and a missing or unloadable library simply leaves it inactive.
//
// The library exports five functions named "AquesTalkDa_" + Create, Release, Play, Stop and
// IsPlay. Here they take the instance as a pointer-sized value (a 64-bit library may hand out a
// pointer):
//     intptr_t AquesTalkDa_Create();
//     void     AquesTalkDa_Release(intptr_t instance);
//     int      AquesTalkDa_Play(intptr_t instance, const char* koe, int speed, intptr_t window,
//                               unsigned message, intptr_t user);  // 0: playing started
//     void     AquesTalkDa_Stop(intptr_t instance);
//     int      AquesTalkDa_IsPlay(intptr_t instance);                // not 0 while playing

#include <QLibrary>

#include <cstdint>
#include <memory>
#include <string>

namespace orrelin {

class T_AquesTalk {
public:
    // Stores the path; nothing is loaded yet.
    explicit T_AquesTalk(std::string dllPath);
    // Deactivates; an error while doing so is swallowed.
    virtual ~T_AquesTalk();
    T_AquesTalk(const T_AquesTalk&) = delete;
    T_AquesTalk& operator=(const T_AquesTalk&) = delete;

    const std::string& DllPath() const { return dllPath_; }
    bool GetActive() const { return module_ != nullptr; }
    // Nothing when already in that state. On: loads the library when the file exists and makes
    // the speech instance; a missing file or a failed load leaves it inactive, silently. Off:
    // releases the instance, then unloads the library.
    void SetActive(bool value);
    bool IsPlaying();
    // An empty text stops the speech and gives 0; otherwise the library's result, 0 when playing
    // started. `text` is code page 932 phonetic text.
    int Play(const std::string& text, int speed);
    void Stop();

    intptr_t NotifyWindow = 0;

protected:
    // `proc` := the export "AquesTalkDa_" + name unless it is set already. Raises vcl::Exception
    // "オープンされていません。" while inactive, and one naming the export when there is none.
    virtual void GetProc(QFunctionPointer& proc, const char* name);

private:
    void Unload();

    std::string dllPath_;
    std::unique_ptr<QLibrary> module_;
    intptr_t handle_ = 0;
    QFunctionPointer create_ = nullptr;
    QFunctionPointer isPlay_ = nullptr;
    QFunctionPointer play_ = nullptr;
    QFunctionPointer release_ = nullptr;
    QFunctionPointer stop_ = nullptr;
};

} // namespace orrelin
