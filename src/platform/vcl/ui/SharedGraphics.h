#pragma once
// The OpenGL context that the windows share with the web engine's pages. Qt makes it as the
// application object is made when Qt::AA_ShareOpenGLContexts is set, and with it loads the whole
// OpenGL stack (a software renderer and its compiler on most machines: tens of megabytes). Only
// the engine needs it, and most notebooks show no page, so it is made with the first page.

class QOpenGLContext;

namespace vcl {

// Sets the attribute, which Qt takes only before the application object, and holds the context
// back meanwhile: construct it before the QApplication and call Release once the application
// exists.
class TDeferredSharedGraphics {
public:
    TDeferredSharedGraphics();
    ~TDeferredSharedGraphics();
    TDeferredSharedGraphics(const TDeferredSharedGraphics&) = delete;
    TDeferredSharedGraphics& operator=(const TDeferredSharedGraphics&) = delete;

    void Release();

private:
    QOpenGLContext* stand_in_ = nullptr;
};

// Makes the shared context when there is none yet. Where the machine has no OpenGL it stays
// invalid, and the engine draws in software.
void MakeSharedGraphics();

} // namespace vcl
