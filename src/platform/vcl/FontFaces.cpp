#include "platform/vcl/FontFaces.h"

#include "platform/win/Codepage932.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QHash>

#include <initializer_list>
#include <vector>

namespace vcl {
namespace {

struct Face {
    const char* name;  // UTF-8
    TFaceKind kind;
};

// The values are known, fixedPitch and serif, in that order; known is true in each, which tells a
// table entry from the default TFaceKind returned for a miss.
constexpr TFaceKind kGothic{true, true, false};
constexpr TFaceKind kMincho{true, true, true};
constexpr TFaceKind kPGothic{true, false, false};
constexpr TFaceKind kPMincho{true, false, true};

// The Japanese faces of Windows that settings, notebooks and RTF from Windows programs name.
constexpr Face kFaces[] = {
    {"ＭＳ ゴシック", kGothic},    {"MS Gothic", kGothic},       {"ＭＳ 明朝", kMincho},
    {"MS Mincho", kMincho},        {"ＭＳ Ｐゴシック", kPGothic}, {"MS PGothic", kPGothic},
    {"MS UI Gothic", kPGothic},    {"メイリオ", kPGothic},        {"Meiryo", kPGothic},
    {"Meiryo UI", kPGothic},       {"游ゴシック", kPGothic},      {"Yu Gothic", kPGothic},
    {"Yu Gothic UI", kPGothic},    {"ＭＳ Ｐ明朝", kPMincho},     {"MS PMincho", kPMincho},
    {"游明朝", kPMincho},          {"Yu Mincho", kPMincho},
};

// Installed faces that stand in, best first. A fixed-pitch stand-in has half-width characters
// of one width and full-width ones of twice that, as the Windows faces it replaces.
constexpr std::initializer_list<const char*> kFixedGothic = {"Noto Sans Mono CJK JP", "IPAGothic", "TakaoGothic",
                                                             "VL Gothic"};
constexpr std::initializer_list<const char*> kFixedMincho = {"IPAMincho", "TakaoMincho"};
constexpr std::initializer_list<const char*> kPropGothic = {"Noto Sans CJK JP", "IPAPGothic", "TakaoPGothic",
                                                            "VL PGothic"};
constexpr std::initializer_list<const char*> kPropMincho = {"Noto Serif CJK JP", "IPAPMincho", "IPAexMincho",
                                                            "TakaoPMincho"};

// The stand-ins of a kind in the order they are tried: a fixed-pitch mincho falls back to a
// fixed-pitch gothic (the pitch keeps columns in place, which matters more than the serifs), a
// proportional face to a fixed-pitch one of the same script.
std::vector<const char*> StandIns(const TFaceKind& kind)
{
    std::vector<const char*> order;
    const auto add = [&order](std::initializer_list<const char*> list) { order.insert(order.end(), list); };
    if (kind.fixedPitch) {
        if (kind.serif)
            add(kFixedMincho);
        add(kFixedGothic);
    } else {
        if (kind.serif)
            add(kPropMincho);
        add(kPropGothic);
        add(kFixedGothic);
    }
    return order;
}

// Compatibility normalization turns full-width letters and the ideographic space into their ASCII
// forms, so it has to come before the blanks are removed. "ＭＳ Ｐゴシック" becomes "mspゴシック", and "MS
// PGothic" becomes "mspgothic"; the Japanese and English names stay different keys, hence both are
// in the table.
QString Key(const QString& face)
{
    QString key = face.normalized(QString::NormalizationForm_KC).toCaseFolded();
    key.remove(QLatin1Char(' '));
    return key;
}

bool Installed(const QString& family)
{
    return QFontDatabase::families().contains(family, Qt::CaseInsensitive);
}

// Gives the name as the candidate list spells it, or an empty string when none is installed, which
// callers test for before going further.
QString FirstInstalled(const std::vector<const char*>& candidates)
{
    for (const char* candidate : candidates) {
        const QString family = QString::fromUtf8(candidate);
        if (Installed(family))
            return family;
    }
    return {};
}

} // namespace

TFaceKind WindowsFaceKind(const QString& face)
{
    const QString key = Key(face);
    for (const Face& f : kFaces) {
        if (Key(QString::fromUtf8(f.name)) == key)
            return f.kind;
    }
    return {};
}

QString ResolveFontFamily(const QString& face, bool fixedPitch)
{
    // Fonts are not installed while the program runs: each face is looked up once.
    static QHash<QString, QString> resolved;
    const QString cacheKey = face + (fixedPitch ? QStringLiteral("\n1") : QStringLiteral("\n0"));
    if (const auto it = resolved.constFind(cacheKey); it != resolved.constEnd())
        return *it;
    QString family = face;
    if (!face.isEmpty() && !Installed(face)) {
        TFaceKind kind = WindowsFaceKind(face);
        if (kind.known || fixedPitch) {
            // For a known face the table decides the pitch and the caller's flag is ignored: "MS
            // PGothic" stays proportional even with fixedPitch set. The flag counts for unknown
            // faces alone, which then take the fixed-pitch gothic list.
            kind.fixedPitch = kind.fixedPitch || (!kind.known && fixedPitch);
            const QString standIn = FirstInstalled(StandIns(kind));
            if (!standIn.isEmpty())
                family = standIn;
            else if (kind.fixedPitch)
                family = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
        }
    }
    resolved.insert(cacheKey, family);
    return family;
}

QString ResolveFixedPitchFamily(const QString& face)
{
    const auto isStandIn = [&face] {
        for (const char* candidate : StandIns(kGothic)) {
            if (face.compare(QString::fromUtf8(candidate), Qt::CaseInsensitive) == 0)
                return true;
        }
        for (const char* candidate : kFixedMincho) {
            if (face.compare(QString::fromUtf8(candidate), Qt::CaseInsensitive) == 0)
                return true;
        }
        return false;
    };
    if (!face.isEmpty() && Installed(face) && (QFontDatabase::isFixedPitch(face) || isStandIn()))
        return face;
    TFaceKind kind = WindowsFaceKind(face);
    // Unlike ResolveFontFamily, this overrides the pitch of a known face as well. "MS PMincho"
    // keeps its serif flag and so tries "IPAMincho" and "TakaoMincho" before the fixed-pitch
    // gothics; an unknown or empty name goes straight to the gothics.
    kind.fixedPitch = true;
    const QString standIn = FirstInstalled(StandIns(kind));
    return !standIn.isEmpty() ? standIn : QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
}

QString ResolveFontFamilySjis(std::string_view face, bool fixedPitch)
{
    return ResolveFontFamily(win::SjisToQString(face), fixedPitch);
}

QStringList FontFamilies(std::string_view sjisFace, bool fixedPitch)
{
    QStringList families;
    const QString family = ResolveFontFamilySjis(sjisFace, fixedPitch);
    if (!family.isEmpty())
        families << family;
    // The table is asked again because a known fixed-pitch face needs the generic fallback even
    // when the caller did not set the flag.
    if (fixedPitch || WindowsFaceKind(win::SjisToQString(sjisFace)).fixedPitch)
        families << QStringLiteral("monospace");
    return families;
}

QFont WindowsFont(std::string_view sjisFace, double points, bool fixedPitch)
{
    QFont font;
    const QStringList families = FontFamilies(sjisFace, fixedPitch);
    // An empty face without fixedPitch gives no families, and the font then keeps the
    // application's default; a size of 0 or less likewise leaves the default size.
    if (!families.isEmpty())
        font.setFamilies(families);
    if (points > 0)
        font.setPointSizeF(points);
    if (fixedPitch)
        font.setStyleHint(QFont::Monospace);
    return font;
}

QString DrawnFamily(std::string_view sjisFace, bool fixedPitch)
{
    // QFontInfo reports the font actually matched, whereas QFont::family() would just repeat the
    // request. The size does not matter here, so 0 is passed.
    return QFontInfo(WindowsFont(sjisFace, 0, fixedPitch)).family();
}

void InstallFontFaces()
{
    for (const Face& f : kFaces) {
        const QString face = QString::fromUtf8(f.name);
        // An installed face gets no substitution and goes on being drawn as itself.
        if (!Installed(face))
            QFont::insertSubstitution(face, ResolveFontFamily(face));
    }
    // The dialogs' face of Windows, at the size the desktop gives.
    QFont font = QGuiApplication::font();
    font.setFamilies({ResolveFontFamily(QStringLiteral("MS UI Gothic"))});
    QGuiApplication::setFont(font);
}

} // namespace vcl
