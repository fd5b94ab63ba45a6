#pragma once
// The class library's canvas, as far as owner drawing of captions uses it: a font colour and a
// brush colour that the drawing code sets, a rectangle filled with the brush and a text drawn
// with its top left corner at a point.

#include "platform/vcl/Geometry.h"
#include "platform/vcl/Graphics.h"

#include <string_view>

class QPainter;

namespace vcl {

class TCanvas {
public:
    explicit TCanvas(QPainter& painter) : painter_(painter) {}

    struct TFont {
        TColor Color = clWindowText;
    };
    struct TBrush {
        TColor Color = clBtnFace;
    };

    TFont Font;
    TBrush Brush;

    QPainter& Painter() { return painter_; }
    void FillRect(const TRect& rect);
    // `text` is code page 932; drawn in Font.Color on no background.
    void TextOut(int x, int y, std::string_view text);

private:
    QPainter& painter_;
};

} // namespace vcl
