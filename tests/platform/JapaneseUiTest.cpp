// The programs in Japanese whatever the environment's language: Qt's own texts translated, month
// names and dates Japanese, and everything as before once the scope ends.
#include "platform/vcl/ui/JapaneseUi.h"

#include <QCalendarWidget>
#include <QCoreApplication>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// The environment of a desktop without a Japanese locale (LANG=C) for as long as it lives.
class CLocale {
public:
    CLocale() { QLocale::setDefault(QLocale::c()); }
    ~CLocale() { QLocale::setDefault(saved_); }
    CLocale(const CLocale&) = delete;
    CLocale& operator=(const CLocale&) = delete;

private:
    QLocale saved_;
};

TEST(JapaneseUi, QtsOwnTextsAreTranslated)
{
    const CLocale c;
    ASSERT_EQ(QCoreApplication::translate("QFileDialog", "&Open"), QStringLiteral("&Open"));
    {
        const vcl::TJapaneseUi japanese;
        ASSERT_TRUE(japanese.Translated()) << "Qt's Japanese translation (qt6-translations-l10n) is missing";
        EXPECT_EQ(QCoreApplication::translate("QFileDialog", "&Open"), QStringLiteral("開く(&O)"));
    }
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "&Open"), QStringLiteral("&Open"));
}

// A calendar made while the scope lives names its month in Japanese, under LANG=C as well.
TEST(JapaneseUi, CalendarNamesItsMonthInJapanese)
{
    const CLocale c;
    const QDate december(2026, 12, 14);
    auto monthShown = [&] {
        QCalendarWidget calendar;
        calendar.setSelectedDate(december);
        calendar.setCurrentPage(2026, 12);
        const auto* button = calendar.findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"));
        return button ? button->text() : QString();
    };
    EXPECT_EQ(monthShown(), QStringLiteral("December"));
    {
        const vcl::TJapaneseUi japanese;
        EXPECT_EQ(monthShown(), QStringLiteral("12月"));
        EXPECT_EQ(QLocale().monthName(1), QStringLiteral("1月"));
    }
    EXPECT_EQ(monthShown(), QStringLiteral("December"));
}

} // namespace
