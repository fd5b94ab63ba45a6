#pragma once
// The screen the program's windows are placed on. Code that places windows asks Screen(); the
// program installs the geometry of the real monitors (vcl::TQtScreen), a test installs the
// monitors it needs, so placing is tested headless on one, two or oddly arranged monitors.
// Without an installed screen, asking raises std::logic_error.

#include "platform/vcl/Geometry.h"

#include <utility>
#include <vector>

namespace vcl {

class TScreenGeometry {
public:
    virtual ~TScreenGeometry() = default;
    virtual int MonitorCount() const = 0;
    // The primary monitor without the task bars and panels of the desktop.
    virtual TRect WorkArea() const = 0;
    // The rectangle that holds every monitor.
    virtual TRect DesktopRect() const = 0;
    // Each monitor without the desktop's bars, the primary one first.
    virtual std::vector<TRect> WorkAreas() const { return {WorkArea()}; }
};

const TScreenGeometry& Screen();
// The installed screen, or nullptr: for code that may run where no window is placed.
const TScreenGeometry* InstalledScreen() noexcept;

// Installs a screen while it lives and puts back the one before.
class TScreenScope {
public:
    explicit TScreenScope(const TScreenGeometry& screen);
    ~TScreenScope();
    TScreenScope(const TScreenScope&) = delete;
    TScreenScope& operator=(const TScreenScope&) = delete;

private:
    const TScreenGeometry* previous_;
};

// A screen of fixed monitors, for tests and for programs without a display.
// Without the monitors' own work areas, several monitors count as one area, the desktop.
class TFixedScreen : public TScreenGeometry {
public:
    TFixedScreen(int monitorCount, TRect workArea, TRect desktop, std::vector<TRect> workAreas = {})
        : monitorCount_(monitorCount), workArea_(workArea), desktop_(desktop), workAreas_(std::move(workAreas))
    {
        if (workAreas_.empty())
            workAreas_ = {monitorCount > 1 ? desktop : workArea};
    }
    int MonitorCount() const override { return monitorCount_; }
    TRect WorkArea() const override { return workArea_; }
    TRect DesktopRect() const override { return desktop_; }
    std::vector<TRect> WorkAreas() const override { return workAreas_; }

private:
    int monitorCount_;
    TRect workArea_;
    TRect desktop_;
    std::vector<TRect> workAreas_;
};

} // namespace vcl
