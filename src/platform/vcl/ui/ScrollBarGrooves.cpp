/*
 * Paints scroll bar grooves from QPixmapCache through a proxy style that the bars share. For a
 * tall bar drawComplexControl copies the pixmap that Groove finds or renders, then lets the base
 * style paint the other parts over it. CacheScrollBarGrooves puts the style on both bars of an
 * area.
 */
#include "platform/vcl/ui/ScrollBarGrooves.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QPointer>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOptionSlider>

namespace vcl {

namespace {

// Shorter bars are painted at once: their fills stay on the GUI thread anyway.
constexpr int kCachedFromRows = 96;

// Reads each row as 32-bit QRgb, so the caller must convert the image to such a format first, as
// Groove does.
bool Opaque(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(row[x]) != 255)
                return false;
        }
    }
    return true;
}

class TGrooveCacheStyle final : public QProxyStyle {
public:
    explicit TGrooveCacheStyle(QStyle* base) : QProxyStyle(base) {}

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override
    {
        const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
        // The height counts whatever the orientation: a horizontal bar 16 rows high is painted
        // directly.
        if (control != CC_ScrollBar || !bar || !(bar->subControls & SC_ScrollBarGroove) ||
            option->rect.height() < kCachedFromRows || option->rect.isEmpty()) {
            QProxyStyle::drawComplexControl(control, option, painter, widget);
            return;
        }
        painter->drawPixmap(option->rect.topLeft(), Groove(*bar, painter->device()->devicePixelRatio(), widget));
        QStyleOptionSlider rest = *bar;
        // With the groove bit left in, the base style would fill the groove again over the copy.
        rest.subControls &= ~SC_ScrollBarGroove;
        QProxyStyle::drawComplexControl(control, &rest, painter, widget);
    }

private:
    QPixmap Groove(const QStyleOptionSlider& bar, qreal ratio, const QWidget* widget) const
    {
        const QString key = QStringLiteral("orrelin-groove-%1x%2-%3-%4-%5-%6-%7-%8")
                                .arg(bar.rect.width())
                                .arg(bar.rect.height())
                                .arg(static_cast<int>(bar.state))
                                .arg(static_cast<int>(bar.activeSubControls))
                                .arg(static_cast<int>(bar.orientation))
                                .arg(static_cast<int>(bar.direction))
                                .arg(bar.palette.cacheKey())
                                .arg(ratio);
        QPixmap pixmap;
        if (QPixmapCache::find(key, &pixmap))
            return pixmap;
        // Sized in device pixels: a bar of 16 by 400 at ratio 2 gets a pixmap of 32 by 800.
        pixmap = QPixmap(bar.rect.size() * ratio);
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        QStyleOptionSlider groove = bar;
        // The key holds the bar's size but not its position, so the groove is drawn from the
        // pixmap's own origin and bars elsewhere can share it.
        groove.rect.moveTo(0, 0);
        groove.subControls = SC_ScrollBarGroove;
        {
            // The inner scope ends this painter before the pixmap is read back and replaced.
            QPainter painter(&pixmap);
            QProxyStyle::drawComplexControl(CC_ScrollBar, &groove, &painter, widget);
        }
        // An opaque groove (the usual case) is copied row by row rather than blended.
        const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        if (Opaque(image)) {
            pixmap = QPixmap::fromImage(image.convertToFormat(QImage::Format_RGB32));
            pixmap.setDevicePixelRatio(ratio);
        }
        QPixmapCache::insert(key, pixmap);
        return pixmap;
    }
};

// One style for every such bar, over a copy of the application's style; made again when the
// application's style changes.
QStyle* GrooveCacheStyle()
{
    static QPointer<TGrooveCacheStyle> style;
    static QString baseName;
    const QString name = QApplication::style()->name();
    // The pointer turns null once qApp has destroyed the style, its child. After a change of name,
    // bars set up earlier keep the style they were given; only later calls hand out the new one.
    if (!style || baseName != name) {
        // A separate instance, because QProxyStyle takes ownership of its base and the
        // application's own style already has an owner.
        QStyle* base = QStyleFactory::create(name);
        if (!base)
            return nullptr;
        style = new TGrooveCacheStyle(base);
        style->setParent(qApp);
        baseName = name;
    }
    return style;
}

} // namespace

void CacheScrollBarGrooves(QAbstractScrollArea& area)
{
    QStyle* style = GrooveCacheStyle();
    // Where the factory knows no style of that name, the bars keep the style they have.
    if (!style)
        return;
    area.verticalScrollBar()->setStyle(style);
    area.horizontalScrollBar()->setStyle(style);
}

} // namespace vcl
