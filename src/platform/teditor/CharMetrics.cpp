/*
 * Measures the space and the control symbol once at construction, then answers each width query
 * with that stored symbol width or by measuring the character alone, without kerning against
 * neighbours.
 */
#include "platform/teditor/CharMetrics.h"

#include <QString>

namespace ted {

namespace {

// Characters the engine draws as a symbol of its own instead of their glyph.
bool IsRepresented(char32_t c)
{
    // Tab is left out, so Advance gives it the font's own width, not the distance to a tab stop.
    return (c < 0x20 && c != '\t') || c == 0x7F || (c >= 0x80 && c <= 0x9F) || c == 0x2028 ||
           c == 0x2029;
}

} // namespace

TQtCharMetrics::TQtCharMetrics(const QFont& font, QPaintDevice* device, char controlSymbol)
    : metrics_(font, device)
{
    space_ = metrics_.horizontalAdvance(QString(QChar(' ')));
    control_ = metrics_.horizontalAdvance(QString(QChar(controlSymbol)));
}

double TQtCharMetrics::Advance(char32_t codePoint)
{
    if (IsRepresented(codePoint))
        return control_;
    // Code points above 0xFFFF do not fit one QChar; fromUcs4 makes 0x20BB7 a surrogate pair,
    // measured as one character.
    const char32_t one[1] = {codePoint};
    return metrics_.horizontalAdvance(QString::fromUcs4(one, 1));
}

QFont TQtCharMetrics::EngineFont(const QString& family, int pointSize, bool bold, bool italic)
{
    QFont font;
    font.setStyleStrategy(QFont::PreferDefault);
    font.setFamily(family);
    font.setPointSizeF(pointSize);
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    font.setItalic(italic);
    return font;
}

} // namespace ted
