// The Windows faces the program names resolve to installed faces that hold Japanese, of fixed
// pitch where the Windows face had it, however the font is made.
#include "platform/vcl/FontFaces.h"

#include "platform/win/Codepage932.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>

#include <gtest/gtest.h>

namespace {

using namespace win::literals;

struct FaceCase {
    const char* face;  // UTF-8
    bool fixedPitch;
};

constexpr FaceCase kFaces[] = {
    {"ＭＳ ゴシック", true},
    {"ＭＳ 明朝", true},
    {"MS UI Gothic", false},
    {"メイリオ", false},
    {"ＭＳ Ｐゴシック", false},
    {"MS Gothic", true},
};

// Half-width characters of one width and full-width ones of twice that, as a fixed-pitch
// Japanese face shows them.
testing::AssertionResult FixedPitch(const QFont& font)
{
    const QFontMetricsF m(font);
    const double i = m.horizontalAdvance(QLatin1Char('i'));
    const double w = m.horizontalAdvance(QLatin1Char('W'));
    const double kana = m.horizontalAdvance(QStringLiteral("ｱ"));
    const double wide = m.horizontalAdvance(QStringLiteral("あ"));
    if (std::abs(i - w) < 0.01 && std::abs(kana - i) < 0.01 && std::abs(wide - 2 * i) < 0.01)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << QFontInfo(font).family().toStdString() << ": i " << i << ", W " << w
                                       << ", half-width katakana " << kana << ", あ " << wide;
}

bool HoldsJapanese(const QString& family)
{
    return QFontDatabase::writingSystems(family).contains(QFontDatabase::Japanese);
}

TEST(FontFaces, WindowsFacesResolveToInstalledJapaneseFaces)
{
    for (const FaceCase& c : kFaces) {
        SCOPED_TRACE(c.face);
        const QString face = QString::fromUtf8(c.face);
        const QString family = vcl::ResolveFontFamily(face);
        EXPECT_TRUE(QFontDatabase::families().contains(family)) << family.toStdString() << " is not installed";
        EXPECT_TRUE(HoldsJapanese(family)) << family.toStdString();

        const QFont font = vcl::WindowsFont(win::QStringToSjis(face), 9);
        EXPECT_EQ(QFontInfo(font).family().toStdString(), family.toStdString());
        EXPECT_EQ(vcl::WindowsFaceKind(face).fixedPitch, c.fixedPitch);
        if (c.fixedPitch) {
            EXPECT_TRUE(FixedPitch(font));
        }
    }
}

// Once installed, a font made anywhere by its Windows face name (a tree, a list, a dialog)
// gets the stand-in; the application font is the dialogs' face.
TEST(FontFaces, InstalledFacesReachFontsMadeByName)
{
    vcl::InstallFontFaces();
    for (const FaceCase& c : kFaces) {
        SCOPED_TRACE(c.face);
        QFont font(QString::fromUtf8(c.face));
        font.setPointSize(9);
        EXPECT_EQ(QFontInfo(font).family().toStdString(), vcl::ResolveFontFamily(QString::fromUtf8(c.face)).toStdString());
        if (c.fixedPitch) {
            EXPECT_TRUE(FixedPitch(font));
        }
    }
    EXPECT_EQ(QFontInfo(QGuiApplication::font()).family().toStdString(),
              vcl::ResolveFontFamily(QStringLiteral("MS UI Gothic")).toStdString());
}

TEST(FontFaces, FacesCompareByLettersNotByTheirWidthOrCase)
{
    EXPECT_TRUE(vcl::WindowsFaceKind(QStringLiteral("MS ゴシック")).fixedPitch);
    EXPECT_TRUE(vcl::WindowsFaceKind(QStringLiteral("ms gothic")).known);
    EXPECT_FALSE(vcl::WindowsFaceKind(QStringLiteral("ＭＳ Ｐゴシック")).fixedPitch);
    EXPECT_FALSE(vcl::WindowsFaceKind(QStringLiteral("Some Face")).known);
}

// An installed face is used as it is; an unknown one is left to the font system, unless the
// caller needs fixed pitch.
TEST(FontFaces, InstalledAndUnknownFaces)
{
    EXPECT_EQ(vcl::ResolveFontFamily(QStringLiteral("DejaVu Serif")).toStdString(), "DejaVu Serif");
    EXPECT_EQ(vcl::ResolveFontFamily(QStringLiteral("No Such Face")).toStdString(), "No Such Face");
    const QString fixed = vcl::ResolveFixedPitchFamily(QStringLiteral("No Such Face"));
    EXPECT_TRUE(FixedPitch(QFont(fixed)));
    EXPECT_TRUE(FixedPitch(QFont(vcl::ResolveFixedPitchFamily(QStringLiteral("DejaVu Serif")))))
        << "a proportional face is no face for counted columns";
}

} // namespace
