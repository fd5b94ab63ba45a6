#pragma once
// The screen of the running program: the monitors Qt reports, read afresh on every question so
// that a monitor plugged in or out while the program runs counts at once.

#include "platform/vcl/Screen.h"

namespace vcl {

class TQtScreen : public TScreenGeometry {
public:
    int MonitorCount() const override;
    TRect WorkArea() const override;
    TRect DesktopRect() const override;
};

} // namespace vcl
