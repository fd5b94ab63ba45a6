/*
 * Places and draws a button's glyph and caption, and keeps the glyph's images in lists shared
 * through one cache for the process. Draw measures the caption, has CalcButtonLayout place both
 * parts, and gets the state's image from CreateImage, which makes it on first use. The first image
 * of a glyph takes a list of the picture's size from the cache; ReleaseImages frees the slots and
 * hands the list back. A list lives while it holds an image, so a glyph's list pointer stays valid
 * as long as the glyph has an image in it.
 */
#include "myVCL/ui/ButtonGlyph.h"

#include <QBitmap>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPalette>

#include <algorithm>

namespace orrelin {

namespace {

// The process's glyph cache (see T_GlyphCache::Instance).
std::unique_ptr<T_GlyphCache>& Cache()
{
    static std::unique_ptr<T_GlyphCache> cache;
    return cache;
}

// The cache, made when there is none: another glyph going may have freed it while this one
// lives on.
T_GlyphCache& TakeCache()
{
    if (!Cache())
        Cache() = std::make_unique<T_GlyphCache>();
    return *Cache();
}

// The classic disabled look: the dark pixels of the glyph as a shape, drawn once in the highlight
// colour one pixel right and down, then in the shadow colour in place.
QImage DisabledImage(const QImage& glyph, const QPalette& palette)
{
    // The result has the glyph's own size, so the highlight of a dark pixel in the last column or
    // row is cut off.
    QImage shape(glyph.size(), QImage::Format_ARGB32_Premultiplied);
    shape.fill(Qt::transparent);
    for (int y = 0; y < glyph.height(); ++y) {
        for (int x = 0; x < glyph.width(); ++x) {
            const QRgb pixel = glyph.pixel(x, y);
            // Light pixels fall away as the monochrome copy of a picture drops them.
            if (qAlpha(pixel) >= 128 && qGray(pixel) < 192)
                shape.setPixel(x, y, qRgba(0, 0, 0, 255));
        }
    }
    auto tinted = [&shape](const QColor& color) {
        QImage image = shape;
        QPainter painter(&image);
        // SourceIn keeps the alpha of the shape and takes the colour of the fill, so only the
        // shape's pixels are coloured.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(image.rect(), color);
        return image;
    };
    QImage result(glyph.size(), QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    QPainter painter(&result);
    // The highlight goes first so that the shadow colour covers it where the two overlap.
    painter.drawImage(1, 1, tinted(palette.color(QPalette::Light)));
    painter.drawImage(0, 0, tinted(palette.color(QPalette::Dark)));
    return result;
}

} // namespace

// All four layouts share one calculation along an abstract axis, and the coordinates are swapped
// back at the end. Take a client 100 wide, a glyph 16 wide and text 40 wide, with blGlyphLeft,
// margin -1 and spacing 4: the margin is (100 - 16 - 4 - 40 + 1) / 2 = 20, so the glyph starts at
// 20 and the text at 40.
TButtonLayoutResult CalcButtonLayout(const QRect& client, QPoint offset, QSize glyphSize, QSize textSize,
                                     TButtonLayout layout, int margin, int spacing)
{
    // An empty size (Qt's default one is -1 x -1) takes no room.
    glyphSize = glyphSize.expandedTo(QSize(0, 0));
    textSize = textSize.expandedTo(QSize(0, 0));
    const bool horizontal = layout == blGlyphLeft || layout == blGlyphRight;
    // Along the layout axis (a) and across it (c).
    const int clientA = horizontal ? client.width() : client.height();
    const int clientC = horizontal ? client.height() : client.width();
    const int glyphA = horizontal ? glyphSize.width() : glyphSize.height();
    const int glyphC = horizontal ? glyphSize.height() : glyphSize.width();
    const int textA = horizontal ? textSize.width() : textSize.height();
    const int textC = horizontal ? textSize.height() : textSize.width();

    // The added 1 rounds an odd remainder up: a glyph 15 high in a client 30 high starts at 8, not
    // 7.
    const int glyphAcross = (clientC - glyphC + 1) / 2;
    const int textAcross = (clientC - textC + 1) / 2;
    // Must precede the -1 cases: with the spacing already 0, a lone glyph 16 wide in a client 100
    // wide is centred at (100 - 16 + 1) / 2 = 42 rather than placed at a third of the room.
    if (textSize.width() == 0 || glyphSize.width() == 0)
        spacing = 0;
    // With the widths 100, 16 and 40 the margin and the spacing are both 44 / 3 = 14, which puts
    // the glyph at 14 and the text at 44.
    if (margin == -1 && spacing == -1) {
        margin = (clientA - glyphA - textA) / 3;
        spacing = margin;
    } else if (margin == -1) {
        margin = (clientA - glyphA - spacing - textA + 1) / 2;
    } else if (spacing == -1) {
        spacing = (clientA - margin - glyphA - textA) / 2;
    }
    int glyphAlong = 0;
    int textAlong = 0;
    if (layout == blGlyphLeft || layout == blGlyphTop) {
        glyphAlong = margin;
        textAlong = glyphAlong + glyphA + spacing;
    } else {
        // Measured back from the far edge: with margin 20 and spacing 4 in a width of 100, a glyph
        // 16 wide starts at 64 and text 40 wide at 20.
        glyphAlong = clientA - margin - glyphA;
        textAlong = glyphAlong - spacing - textA;
    }
    const QPoint origin = client.topLeft() + offset;
    const QPoint glyphPos = horizontal ? QPoint(glyphAlong, glyphAcross) : QPoint(glyphAcross, glyphAlong);
    const QPoint textPos = horizontal ? QPoint(textAlong, textAcross) : QPoint(textAcross, textAlong);
    return {origin + glyphPos, QRect(origin + textPos, textSize)};
}

// T_GlyphList -------------------------------------------------------------------------------------

T_GlyphList::T_GlyphList(int width, int height) { SetSize(QSize(width, height)); }

int T_GlyphList::AddMasked(const QImage& image, const QColor& maskColor)
{
    QPixmap pixmap = QPixmap::fromImage(image);
    // An image with an alpha channel keeps its own transparency, and the mask colour is ignored.
    if (maskColor.isValid() && !image.hasAlphaChannel())
        pixmap.setMask(pixmap.createMaskFromColor(maskColor, Qt::MaskInColor));
    const auto free = std::find(used_.begin(), used_.end(), false);
    // Taken before push_back, which may invalidate the iterator. When no slot is free this equals
    // the old size, which is the index of the slot about to be added; with slots taken, free,
    // taken it is 1.
    const int index = static_cast<int>(free - used_.begin());
    if (free == used_.end()) {
        used_.push_back(true);
        Add(QIcon(pixmap));
    } else {
        *free = true;
        Replace(index, QIcon(pixmap));
    }
    ++count_;
    return index;
}

// The slot stays in the list with an empty icon, so the indexes held by other glyphs do not move.
// A slot that is out of range or already free is ignored, which keeps count_ equal to the number
// of taken slots.
void T_GlyphList::Delete(int index)
{
    if (index < 0 || index >= static_cast<int>(used_.size()) || !used_[static_cast<size_t>(index)])
        return;
    used_[static_cast<size_t>(index)] = false;
    Replace(index, QIcon());
    --count_;
}

// T_GlyphCache ------------------------------------------------------------------------------------

T_GlyphList* T_GlyphCache::GetList(int width, int height)
{
    for (auto it = lists_.rbegin(); it != lists_.rend(); ++it)
        if ((*it)->Size() == QSize(width, height))
            return it->get();
    lists_.push_back(std::make_unique<T_GlyphList>(width, height));
    return lists_.back().get();
}

// A list that still holds images stays, because other glyphs of that size may be using it. Once
// the list is erased the caller's pointer is dead, so ReleaseImages clears its own right after
// this call.
void T_GlyphCache::ReturnList(T_GlyphList* list)
{
    if (!list || list->ImageCount() != 0)
        return;
    std::erase_if(lists_, [list](const std::unique_ptr<T_GlyphList>& held) { return held.get() == list; });
}

T_GlyphCache* T_GlyphCache::Instance() { return Cache().get(); }

// T_ButtonGlyph -----------------------------------------------------------------------------------

T_ButtonGlyph::T_ButtonGlyph() { TakeCache(); }

T_ButtonGlyph::~T_ButtonGlyph()
{
    // Comes first, since handing back the last image can empty the cache and let it go below.
    // Glyphs that live on without images hold no list, and TakeCache makes a new cache when one of
    // them needs it.
    ReleaseImages();
    if (Cache() && Cache()->ListCount() == 0)
        Cache().reset();
}

void T_ButtonGlyph::SetGlyph(const QPixmap& glyph)
{
    glyph_ = glyph;
    if (!glyph_.isNull() && !glyph_.hasAlphaChannel()) {
        const QImage image = glyph_.toImage();
        // For a 16 x 16 picture this is the pixel at (0, 15). It is set before any new image is
        // made, as CreateImage masks with it.
        TransparentColor = QColor(image.pixel(0, image.height() - 1));
    }
    // list_ still points to the list of the old picture, so the new picture may have another size.
    ReleaseImages();
    if (OnInvalidate)
        OnInvalidate();
}

QSize T_ButtonGlyph::ImageSize() const
{
    // A picture 32 pixels wide with a device pixel ratio of 2 takes 16 units in the layout.
    const qreal ratio = std::max<qreal>(1, glyph_.devicePixelRatio());
    return QSize(qRound(glyph_.width() / ratio), qRound(glyph_.height() / ratio));
}

// Works as a cache per state: the index is a reference into indexes_, so the value stored here is
// returned by later calls until ReleaseImages resets it. The palette therefore matters only when
// the disabled image is first made.
int T_ButtonGlyph::CreateImage(TGlyphState state, const QPalette& palette)
{
    // The picture holds one image: pressed and exclusive show the normal one.
    if (state == TGlyphState::Down || state == TGlyphState::Exclusive)
        state = TGlyphState::Up;
    int& index = indexes_[static_cast<size_t>(state)];
    if (index != -1)
        return index;
    if (glyph_.isNull())
        return -1;
    // The images of all states share one list, taken with the first of them.
    if (!list_)
        list_ = TakeCache().GetList(glyph_.width(), glyph_.height());
    if (state == TGlyphState::Disabled) {
        QPixmap shape = glyph_;
        // Masked first, so that the transparent colour does not count as a dark pixel.
        if (!glyph_.hasAlphaChannel())
            shape.setMask(shape.createMaskFromColor(TransparentColor, Qt::MaskInColor));
        // The disabled image already carries its transparency in the alpha channel, so an invalid
        // colour is passed and no mask is made.
        index = list_->AddMasked(DisabledImage(shape.toImage().convertToFormat(QImage::Format_ARGB32), palette),
                                 QColor());
    } else {
        index = list_->AddMasked(glyph_.toImage(), TransparentColor);
    }
    return index;
}

void T_ButtonGlyph::ReleaseImages()
{
    // The slots must be freed before the list is returned, because ReturnList keeps a list that
    // still counts an image.
    for (int& index : indexes_) {
        if (index != -1 && list_)
            list_->Delete(index);
        index = -1;
    }
    if (list_ && Cache())
        Cache()->ReturnList(list_);
    list_ = nullptr;
}

// The caption is measured with the painter's current font, and drawn with its current pen unless
// the state is Disabled, so the caller sets both beforehand. An empty glyph leaves only the
// caption to draw.
QRect T_ButtonGlyph::Draw(QPainter& painter, const QPalette& palette, const QRect& client, QPoint offset,
                          const QString& caption, TButtonLayout layout, int margin, int spacing, TGlyphState state,
                          bool transparent, int textFlags)
{
    const QFontMetrics metrics(painter.font());
    const QSize textSize = caption.isEmpty()
                               ? QSize()
                               : metrics.boundingRect(QRect(0, 0, client.width(), 0), textFlags | Qt::TextSingleLine,
                                                      caption).size();
    const QSize glyphSize = glyph_.isNull() ? QSize() : ImageSize();
    const TButtonLayoutResult placed = CalcButtonLayout(client, offset, glyphSize, textSize, layout, margin, spacing);

    const int index = CreateImage(state, palette);
    if (index != -1 && list_) {
        // The Exclusive state keeps the background already painted under the glyph, even with
        // transparent off.
        if (!transparent && state != TGlyphState::Exclusive)
            painter.fillRect(QRect(placed.GlyphPos, glyphSize), palette.button());
        painter.drawPixmap(placed.GlyphPos, list_->Icon(index).pixmap(glyphSize));
    }

    if (!caption.isEmpty()) {
        const int flags = textFlags | Qt::AlignCenter | Qt::TextSingleLine;
        // The same relief as the disabled glyph: a light copy one pixel right and down, then the
        // dark text over it.
        if (state == TGlyphState::Disabled) {
            painter.setPen(palette.color(QPalette::Light));
            painter.drawText(placed.TextBounds.translated(1, 1), flags, caption);
            painter.setPen(palette.color(QPalette::Dark));
        }
        painter.drawText(placed.TextBounds, flags, caption);
    }
    return placed.TextBounds;
}

} // namespace orrelin
