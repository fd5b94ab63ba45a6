#pragma once
// The programs speak Japanese whatever the desktop's language: while a TJapaneseUi lives, Qt's own
// texts (file dialogs, standard buttons, the calendar's tool tips) come from Qt's Japanese
// translation, and dates, month and day names follow the Japanese locale. Each program makes one
// right after its application object, before any window.

#include <QLocale>
#include <QTranslator>

namespace vcl {

class TJapaneseUi {
public:
    TJapaneseUi();
    ~TJapaneseUi();
    TJapaneseUi(const TJapaneseUi&) = delete;
    TJapaneseUi& operator=(const TJapaneseUi&) = delete;

    // False when the system has no Japanese translation of Qt (its texts then stay English).
    bool Translated() const { return translated_; }

private:
    QLocale previous_;
    QTranslator translator_;
    bool translated_ = false;
};

} // namespace vcl
