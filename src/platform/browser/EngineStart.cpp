#include "platform/browser/EngineStart.h"

#include "platform/browser/EngineApi.h"
#include "platform/win/Codepage932.h"

#include "platform/vcl/ui/SharedGraphics.h"

#include <QCoreApplication>
#include <QFile>

#include <dlfcn.h>
#include <unistd.h>

namespace web {

namespace {

// The module's file: beside the program, else where the build wrote it.
QString ModulePath()
{
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/" ORRELIN_WEBENGINE_MODULE_NAME);
    if (QFile::exists(beside))
        return beside;
    return QStringLiteral(ORRELIN_WEBENGINE_MODULE_PATH);
}

// The user's message for a module that cannot be loaded, with the reason.
EEngineUnavailable Unavailable(const QString& reason)
{
    return EEngineUnavailable(win::QStringToSjis(QStringLiteral("ブラウザの部品を読み込めません。\n%1").arg(reason)));
}

IEngine* LoadEngine()
{
    const QString refusal = WhyEngineCannotStart(::geteuid(), qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"),
                                                 qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"));
    if (!refusal.isEmpty())
        throw Unavailable(refusal);
    // The engine checks for the shared context as its library starts, and uses it from its
    // first profile on.
    vcl::MakeSharedGraphics();
    const QByteArray path = QFile::encodeName(ModulePath());
    void* module = ::dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!module)
        throw Unavailable(QString::fromLocal8Bit(::dlerror()));
    // The module stays loaded for the rest of the run.
    const auto entry = reinterpret_cast<IEngine* (*)()>(::dlsym(module, kEngineEntry));
    if (!entry)
        throw Unavailable(QFile::decodeName(path));
    return entry();
}

} // namespace

QString WhyEngineCannotStart(unsigned euid, bool sandboxDisabled, const QByteArray& flags)
{
    if (euid == 0 && !sandboxDisabled && !flags.simplified().split(' ').contains("--no-sandbox"))
        return QStringLiteral("root のユーザーでは、ページを表示する部品を安全に動かせません。一般のユーザーで起動してください。");
    return {};
}

IEngine& Engine()
{
    static IEngine* engine = nullptr;
    if (!engine)
        engine = LoadEngine();
    return *engine;
}

}  // namespace web
