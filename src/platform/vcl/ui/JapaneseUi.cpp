/*
 * Makes Japanese the default locale, then loads and installs Qt's base translation, and undoes
 * both on destruction.
 */
#include "platform/vcl/ui/JapaneseUi.h"

#include <QCoreApplication>
#include <QLibraryInfo>

namespace vcl {

TJapaneseUi::TJapaneseUi()
{
    const QLocale japanese(QLocale::Japanese, QLocale::Japan);
    QLocale::setDefault(japanese);
    translated_ = translator_.load(japanese, QStringLiteral("qtbase"), QStringLiteral("_"),
                                   QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
                  QCoreApplication::installTranslator(&translator_);
}

TJapaneseUi::~TJapaneseUi()
{
    if (translated_)
        QCoreApplication::removeTranslator(&translator_);
    // Members are initialised before the constructor's body runs, so previous_ holds the default
    // locale from before the change.
    QLocale::setDefault(previous_);
}

} // namespace vcl
