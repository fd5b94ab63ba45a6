/*
 * Reads a picture file and fits a small floating window around it. ShowImage decodes the file, has
 * PopupImageSize work out the picture area and whether to scale, then sizes the label and the
 * window together. It neither shows nor places the window; PopupImagePlace computes a position for
 * that. The size limits are one shared set, read at each load.
 */
#include "dialogs/PopupImg.h"

#include "platform/vcl/ui/Label.h"
#include "platform/win/Codepage932.h"

#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>

#include <algorithm>
#include <cstdint>

namespace orrelin {

using namespace win::literals;

R_PopupImgSize PopupImageSize(QSize picture, const R_PopupImgLimits& limits)
{
    const int w = picture.width();
    const int h = picture.height();
    R_PopupImgSize result;
    // std::clamp needs a lower bound no higher than the upper one, so a maximum set below the
    // minimum gives way to it.
    int width = std::clamp(w, limits.MinWidth, std::max(limits.MinWidth, limits.MaxWidth));
    int height = std::clamp(h, limits.MinHeight, std::max(limits.MinHeight, limits.MaxHeight));
    // With the default limits, 1400 x 600 clamps to 700 x 500; the width exceeds its limit by
    // more, so the height becomes 600 * 700 / 1400 = 300.
    if ((h > limits.MaxHeight || w > limits.MaxWidth) && w > 0 && h > 0 && limits.MaxWidth > 0 && limits.MaxHeight > 0) {
        result.Stretch = true;
        // Compared as w * maxH >= h * maxW, the same as w / maxW >= h / maxH without rounding.
        if (static_cast<int64_t>(w) * limits.MaxHeight >= static_cast<int64_t>(h) * limits.MaxWidth)
            height = static_cast<int>(static_cast<int64_t>(h) * width / w);
        else
            width = static_cast<int>(static_cast<int64_t>(w) * height / h);
    }
    result.Image = QSize(width, height);
    return result;
}

QPoint PopupImagePlace(QPoint cursor, QSize window, const vcl::TRect& workArea)
{
    return {std::min(workArea.Right - window.width(), cursor.x()), std::min(workArea.Bottom - window.height(), cursor.y())};
}

R_PopupImgLimits& TfrmPopupImg::Limits()
{
    // A change here affects the next picture loaded, not the one on show.
    static R_PopupImgLimits limits;
    return limits;
}

TfrmPopupImg::TfrmPopupImg(QWidget* parent)
    : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmPopupImg"));
    setWindowTitle(win::SjisToQString("イメージ"_sj));
    setAttribute(Qt::WA_ShowWithoutActivating);
    Image1 = new vcl::TLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAlignment(Qt::AlignCenter);
    Image1->move(kMargin, kMargin);
    // The picture takes no mouse input (and is not drawn greyed, as a disabled label would be).
    Image1->setAttribute(Qt::WA_TransparentForMouseEvents);
}

bool TfrmPopupImg::ShowImage(const std::string& fileName)
{
    if (!fileName_.empty() && fileName == fileName_)
        return true;
    QImageReader reader(win::SjisToQString(fileName));
    // An animated picture shows its first frame, still.
    const QImage image = reader.read();
    if (image.isNull())
        return false;
    const R_PopupImgSize size = PopupImageSize(image.size(), Limits());
    QPixmap pixmap = QPixmap::fromImage(image);
    if (size.Stretch)
        pixmap = pixmap.scaled(size.Image, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    Image1->setPixmap(pixmap);
    Image1->resize(size.Image);
    setFixedSize(size.Image.width() + 2 * kMargin, size.Image.height() + 2 * kMargin);
    // Remembered only after a successful load, so the name keeps matching the picture shown when a
    // later file can't be read.
    fileName_ = fileName;
    return true;
}

void TfrmPopupImg::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TfrmPopupImg::changeEvent(QEvent* event)
{
    // Shown without activation; once the user activated it, losing that hides it.
    if (event->type() == QEvent::ActivationChange && isVisible()) {
        if (isActiveWindow())
            wasActive_ = true;
        else if (wasActive_)
            hide();
    }
    QWidget::changeEvent(event);
}

} // namespace orrelin
