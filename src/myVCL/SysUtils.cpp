#include "myVCL/SysUtils.h"

#include "platform/vcl/Classes.h"
#include "platform/win/PrivateFolders.h"

#include <algorithm>

namespace orrelin {

vcl::TRect ScreenArea()
{
    const vcl::TScreenGeometry& screen = vcl::Screen();
    return screen.MonitorCount() > 1 ? screen.DesktopRect() : screen.WorkArea();
}

vcl::TRect FitRectToScreen(const vcl::TRect& rect)
{
    return FitRectToArea(rect, ScreenArea());
}

vcl::TRect FitRectToArea(const vcl::TRect& rect, const vcl::TRect& area)
{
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

namespace {

// Where a message dialog of that size opens: at its remembered corner, kept on the screen, or
// centred over `over`.
vcl::TPoint PlaceMessageDlg(const std::optional<vcl::TRect>& over, const std::optional<vcl::TPoint>& position,
                            int width, int height)
{
    if (position) {
        const vcl::TRect placed = FitRectToScreen(vcl::Bounds(position->X, position->Y, width, height));
        return {placed.Left, placed.Top};
    }
    return CalcCenteredPos(over, width, height);
}

vcl::TDlgPlacement Placement(const std::optional<vcl::TRect>& over)
{
    vcl::TDlgPlacement placement;
    placement.Over = over;
    placement.Place = PlaceMessageDlg;
    return placement;
}

} // namespace

int MessageDlgCentered(const std::optional<vcl::TRect>& over, const std::string& message, vcl::TMsgDlgType type,
                       vcl::TMsgDlgButtons buttons)
{
    vcl::TDlgPlacement placement = Placement(over);
    return vcl::MessageDlg(message, type, buttons, placement);
}

int MessageDlgAt(const std::optional<vcl::TRect>& over, const std::string& message, vcl::TMsgDlgType type,
                 vcl::TPoint& position, vcl::TMsgDlgButtons buttons)
{
    vcl::TDlgPlacement placement = Placement(over);
    if (position.X != 0)
        placement.Position = position;
    const int result = vcl::MessageDlg(message, type, buttons, placement);
    if (placement.Position)
        position = *placement.Position;
    return result;
}

void DeleteFolder(const std::string& path) { win::DeleteOwnFolder(path); }

std::string AddCommaHistory(const std::string& value, const std::string& history, int max)
{
    if (value.empty())
        return history;
    vcl::TStringList list;  // compares ignoring case, as the history always has
    list.SetCommaText(history);
    if (const int old = list.IndexOf(value); old >= 0)
        list.Delete(old);
    list.Insert(0, value);
    while (list.Count() > std::max(max, 0))
        list.Delete(list.Count() - 1);
    return list.CommaText();
}

} // namespace orrelin
