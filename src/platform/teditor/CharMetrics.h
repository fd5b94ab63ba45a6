#pragma once
// Advances of characters in the font the engine draws with, measured as the engine measures them
// (the same font settings and paint device), so that rows computed beside the engine match it.

#include "platform/teditor/TextLayout.h"

#include <QFont>
#include <QFontMetricsF>

#include <optional>

class QPaintDevice;

namespace ted {

class TQtCharMetrics final : public TCharMetrics {
public:
    // `device` gives the resolution (the engine's viewport); `controlSymbol` is the character the
    // engine shows for control characters.
    TQtCharMetrics(const QFont& font, QPaintDevice* device, char controlSymbol);
    double Advance(char32_t codePoint) override;
    double SpaceWidth() const { return space_; }

    // The font the engine creates for a style of this family, size and weight.
    static QFont EngineFont(const QString& family, int pointSize, bool bold, bool italic);

private:
    QFontMetricsF metrics_;
    double space_;
    double control_;
};

} // namespace ted
