#pragma once
// The image preview ("イメージ"): a borderless, always-on-top window that shows a picture file
// while the mouse hovers over a link to it. Large pictures are shrunk to the size limits keeping
// their shape; small ones are centred in the smallest area. Esc or the focus going elsewhere
// hides it.

#include "platform/vcl/Geometry.h"

#include <QPoint>
#include <QSize>
#include <QWidget>

#include <string>

class QLabel;

namespace orrelin {

// Program-wide size limits of the preview, set from the settings at start-up.
struct R_PopupImgLimits {
    int MinWidth = 20;
    int MinHeight = 20;
    int MaxWidth = 700;
    int MaxHeight = 500;
};

// How a picture of `picture` size is shown: the image area's size, and whether the picture is
// stretched to it (only when it exceeds a maximum); otherwise it is centred, unscaled.
struct R_PopupImgSize {
    QSize Image;
    bool Stretch = false;
};
R_PopupImgSize PopupImageSize(QSize picture, const R_PopupImgLimits& limits);

// Where a preview of `window` size shows for the mouse at `cursor`: there, moved left and up as
// far as needed to stay inside the work area.
QPoint PopupImagePlace(QPoint cursor, QSize window, const vcl::TRect& workArea);

class TfrmPopupImg : public QWidget {
public:
    explicit TfrmPopupImg(QWidget* parent = nullptr);

    static R_PopupImgLimits& Limits();

    // Loads and sizes the picture of `fileName` (code page 932) unless it is the one loaded last.
    // False when the file holds no picture that can be read; the window keeps what it showed.
    bool ShowImage(const std::string& fileName);
    const std::string& FileName() const noexcept { return fileName_; }

    QLabel* Image1;
    // Space between the window's edge and the picture, each side.
    static constexpr int kMargin = 5;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    std::string fileName_;
    bool wasActive_ = false;
};

} // namespace orrelin
