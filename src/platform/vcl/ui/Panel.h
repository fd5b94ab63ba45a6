#pragma once
// The class library's panel: a plain container whose background is one colour of its own
// (clBtnFace by default, as the library paints a panel).

#include "platform/vcl/Graphics.h"

#include <QWidget>

namespace vcl {

class TPanel : public QWidget {
    Q_OBJECT

public:
    explicit TPanel(QWidget* parent = nullptr);

    TColor Color() const { return color_; }
    void SetColor(TColor color);

private:
    TColor color_ = clBtnFace;
};

} // namespace vcl
