#pragma once
// When the web engine starts. Linked in, the engine makes the graphics context that its pages
// share with the windows as the application object is made, and with it loads the whole OpenGL
// stack (a software renderer and its compiler on most machines: tens of megabytes). Most
// notebooks never show a page, so the program holds that back until the first profile is made.

class QObject;
class QOpenGLContext;
class QWebEngineProfile;

namespace web {

// Holds the shared graphics context back while the application object is made: construct it
// before the QApplication, call Release once the application exists. A program that never
// makes one gets the engine's own start.
class TDeferredEngineStart {
public:
    TDeferredEngineStart();
    ~TDeferredEngineStart();
    TDeferredEngineStart(const TDeferredEngineStart&) = delete;
    TDeferredEngineStart& operator=(const TDeferredEngineStart&) = delete;

    void Release();

private:
    QOpenGLContext* stand_in_ = nullptr;
};

// Makes the shared graphics context when there is none yet (it must exist before the engine's
// first profile); false when the machine has no OpenGL, and the engine then draws in software.
bool EnsureSharedGraphics();

// A profile of the engine that keeps nothing on disk (no storage name), made after the shared
// graphics context.
QWebEngineProfile* NewOffTheRecordProfile(QObject* parent);

}  // namespace web
