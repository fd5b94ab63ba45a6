#include "platform/vcl/ui/SharedGraphics.h"

#include <QCoreApplication>
#include <QOpenGLContext>
#include <QSurfaceFormat>

// Qt's setter of the context that all contexts made with Qt::AA_ShareOpenGLContexts share. It
// is exported from Qt GUI but declared only in its private headers.
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);

namespace vcl {

// Qt GUI makes the shared context as the application object is made unless one is already set.
// A context object that is never created stands there meanwhile: only its presence is looked at,
// and it is taken away once the application exists. No OpenGL widget comes before the first
// page, so nothing misses the shared context in between.
TDeferredSharedGraphics::TDeferredSharedGraphics()
{
    if (QOpenGLContext::globalShareContext())
        return;
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    stand_in_ = new QOpenGLContext;
    qt_gl_set_global_share_context(stand_in_);
}

TDeferredSharedGraphics::~TDeferredSharedGraphics()
{
    Release();
}

void TDeferredSharedGraphics::Release()
{
    if (!stand_in_)
        return;
    if (QOpenGLContext::globalShareContext() == stand_in_)
        qt_gl_set_global_share_context(nullptr);
    delete stand_in_;
    stand_in_ = nullptr;
}

void MakeSharedGraphics()
{
    if (QOpenGLContext::globalShareContext())
        return;
    auto* context = new QOpenGLContext(QCoreApplication::instance());
    context->setFormat(QSurfaceFormat::defaultFormat());
    context->create();
    qt_gl_set_global_share_context(context);
    // The context lives as long as the application; nothing may find it after it is gone.
    QObject::connect(context, &QObject::destroyed, [] { qt_gl_set_global_share_context(nullptr); });
}

} // namespace vcl
