#include "myVCL/SysUtils.h"

#include "platform/vcl/Classes.h"

#include <algorithm>

namespace orrelin {

vcl::TRect ScreenArea()
{
    const vcl::TScreenGeometry& screen = vcl::Screen();
    return screen.MonitorCount() > 1 ? screen.DesktopRect() : screen.WorkArea();
}

vcl::TRect FitRectToScreen(const vcl::TRect& rect)
{
    const vcl::TRect area = ScreenArea();
    vcl::TRect r = rect;
    auto shift = [&r](int dx, int dy) {
        r.Left += dx;
        r.Right += dx;
        r.Top += dy;
        r.Bottom += dy;
    };
    if (r.Right > area.Right)
        shift(area.Right - r.Right, 0);
    if (r.Bottom > area.Bottom)
        shift(0, area.Bottom - r.Bottom);
    if (r.Left < area.Left)
        shift(area.Left - r.Left, 0);
    if (r.Top < area.Top)
        shift(0, area.Top - r.Top);
    return r;
}

namespace {

// One axis of the centring: centred over [start, start + extent), then kept inside
// [areaStart, areaEnd) as far as the box fits.
int CentreOnAxis(int start, int extent, int size, int areaStart, int areaEnd)
{
    int pos = std::max(areaStart, start + (extent - size) / 2);
    if (pos + size > areaEnd)
        pos = std::max(areaStart, areaEnd - size);
    return pos;
}

} // namespace

vcl::TPoint CalcCenteredPos(const std::optional<vcl::TRect>& over, int width, int height)
{
    const vcl::TRect area = ScreenArea();
    const vcl::TRect bounds = over.value_or(area);
    return {CentreOnAxis(bounds.Left, bounds.Width(), width, area.Left, area.Right),
            CentreOnAxis(bounds.Top, bounds.Height(), height, area.Top, area.Bottom)};
}

std::string AddCommaHistory(const std::string& value, const std::string& history, int max)
{
    if (value.empty())
        return history;
    vcl::TStringList list;
    list.SetCommaText(history);
    const int index = list.IndexOf(value);
    if (index >= 0)
        list.Delete(index);
    list.Insert(0, value);
    while (list.Count() > std::max(max, 0))
        list.Delete(list.Count() - 1);
    return list.CommaText();
}

} // namespace orrelin
