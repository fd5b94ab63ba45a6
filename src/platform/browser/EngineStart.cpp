#include "platform/browser/EngineStart.h"

#include <QCoreApplication>
#include <QOpenGLContext>
#include <QSurfaceFormat>
#include <QWebEngineProfile>

// Qt's setter of the context that all contexts made with Qt::AA_ShareOpenGLContexts share. It
// is exported from Qt GUI but declared only in its private headers.
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);

namespace web {

// The engine's start routine, and Qt GUI itself when Qt::AA_ShareOpenGLContexts is set, make the
// shared context as the application object is made unless one is already set. A context object
// that is never created stands there meanwhile: only its presence is looked at, and it is
// replaced by nothing once the application exists. The attribute is set here, before the
// application, because Qt takes it only then; the contexts made before the real shared one
// (none in this program: no OpenGL widget comes before the first page) would share nothing.
TDeferredEngineStart::TDeferredEngineStart()
{
    if (QOpenGLContext::globalShareContext())
        return;
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    stand_in_ = new QOpenGLContext;
    qt_gl_set_global_share_context(stand_in_);
}

TDeferredEngineStart::~TDeferredEngineStart()
{
    Release();
}

void TDeferredEngineStart::Release()
{
    if (!stand_in_)
        return;
    if (QOpenGLContext::globalShareContext() == stand_in_)
        qt_gl_set_global_share_context(nullptr);
    delete stand_in_;
    stand_in_ = nullptr;
}

bool EnsureSharedGraphics()
{
    if (QOpenGLContext* shared = QOpenGLContext::globalShareContext())
        return shared->isValid();
    auto* context = new QOpenGLContext(QCoreApplication::instance());
    context->setFormat(QSurfaceFormat::defaultFormat());
    if (!context->create()) {
        delete context;
        return false;
    }
    qt_gl_set_global_share_context(context);
    // The context lives as long as the application; Qt GUI's own clean-up must not find it gone.
    QObject::connect(context, &QObject::destroyed, [] { qt_gl_set_global_share_context(nullptr); });
    return true;
}

QWebEngineProfile* NewOffTheRecordProfile(QObject* parent)
{
    EnsureSharedGraphics();
    return new QWebEngineProfile(parent);
}

}  // namespace web
