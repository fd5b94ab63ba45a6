#pragma once
// The glyph of a flat button: its bitmap, one image per button state kept in image lists that all
// glyphs of one size share, and the layout of glyph and caption inside the button.

#include "platform/vcl/ImgList.h"

#include <QColor>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QImage;
class QPainter;
class QPalette;

namespace orrelin {

// Where the glyph stands relative to the caption.
enum TButtonLayout : uint8_t { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };

// The button states a glyph has an image for (the numbers of T_CustomDropButton::State).
enum class TGlyphState : uint8_t { Up = 0, Disabled = 1, Down = 2, Exclusive = 3 };

struct TButtonLayoutResult {
    QPoint GlyphPos;
    QRect TextBounds;
};

// Places a glyph of `glyphSize` and a caption of `textSize` (either may be empty) in `client`,
// moved by `offset`. Across the layout axis each is centred; along it `margin` is the distance
// from the edge the glyph sits at and `spacing` the gap between glyph and caption, where -1 for
// either shares out the room that is left (a third each when both are -1, half of it when only
// one is). Without a glyph or without a caption the spacing is 0.
TButtonLayoutResult CalcButtonLayout(const QRect& client, QPoint offset, QSize glyphSize, QSize textSize,
                                     TButtonLayout layout, int margin, int spacing);

// An image list whose slots can be released and taken again.
class T_GlyphList : public vcl::TCustomImageList {
public:
    T_GlyphList(int width, int height);

    // Stores `image` in the lowest free slot (the list grows by one slot when none is free), with
    // the pixels of `maskColor` transparent (an invalid colour keeps the image as it is).
    int AddMasked(const QImage& image, const QColor& maskColor);
    // Frees the slot when it is taken.
    void Delete(int index);
    int ImageCount() const noexcept { return count_; }

private:
    std::vector<bool> used_;
    int count_ = 0;
};

// The image lists of all glyphs, one per image size.
class T_GlyphCache {
public:
    // The list of that size, the one added last first; a new one when there is none.
    T_GlyphList* GetList(int width, int height);
    // Frees the list when it holds no image any more.
    void ReturnList(T_GlyphList* list);
    int ListCount() const noexcept { return static_cast<int>(lists_.size()); }

    // The process's cache: made by the first glyph, freed when a glyph goes while it holds no
    // list. Null when there is none.
    static T_GlyphCache* Instance();

private:
    std::vector<std::unique_ptr<T_GlyphList>> lists_;
};

class T_ButtonGlyph {
public:
    T_ButtonGlyph();
    ~T_ButtonGlyph();
    T_ButtonGlyph(const T_ButtonGlyph&) = delete;
    T_ButtonGlyph& operator=(const T_ButtonGlyph&) = delete;

    const QPixmap& Glyph() const noexcept { return glyph_; }
    // A new picture: its transparent colour is taken from it (the bottom-left pixel of a picture
    // without an alpha channel), the images of the old one are released, and the button repaints.
    void SetGlyph(const QPixmap& glyph);
    // The pixels of this colour are transparent in a picture without an alpha channel.
    QColor TransparentColor{128, 128, 0};
    // Asks the owning button to repaint.
    std::function<void()> OnInvalidate;

    // The image of a state in List(); -1 for an empty glyph. Made on the first call, with the
    // colours of `palette` for the disabled look.
    int CreateImage(TGlyphState state, const QPalette& palette);
    // The list that holds the images; null until one is made.
    T_GlyphList* List() const noexcept { return list_; }
    void ReleaseImages();

    // Lays out glyph and caption in `client`, draws the state's image and the caption, and
    // returns the caption's rectangle. `transparent` off paints the glyph over the button face.
    QRect Draw(QPainter& painter, const QPalette& palette, const QRect& client, QPoint offset, const QString& caption,
               TButtonLayout layout, int margin, int spacing, TGlyphState state, bool transparent, int textFlags);

private:
    QSize ImageSize() const;

    QPixmap glyph_;
    T_GlyphList* list_ = nullptr;
    std::array<int, 4> indexes_{-1, -1, -1, -1};
};

} // namespace orrelin
