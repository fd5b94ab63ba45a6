/*
 * Works out where windows and dialogs open so that they stay on the visible screen, with small
 * helpers for folder deletion and history lists beside it. For a window, the client area is grown
 * by its frame, matched to a monitor's work area, shrunk and shifted into it, moved off its
 * neighbours if need be, and turned back into a client area. Message dialogs hand PlaceMessageDlg
 * to the class library as a callback, which fits a remembered corner or centres the box. The
 * geometry keeps no state of its own; it asks vcl::Screen() only in ScreenArea and
 * FitWindowToScreen.
 */
#include "myVCL/SysUtils.h"

#include "platform/vcl/Classes.h"
#include "platform/win/PrivateFolders.h"

#include <algorithm>
#include <cstdlib>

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
    // Right and bottom come first so that left and top have the last word. In an area of 0..100, a
    // rectangle at 50..170 is first shifted to -20..100, then to 0..120, so the excess hangs out
    // on the right.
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

bool Overlap(const vcl::TRect& a, const vcl::TRect& b)
{
    // The comparisons are strict: rectangles that merely share an edge do not overlap.
    // FitWindowToArea needs this to put a window flush against another.
    return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

bool Inside(const vcl::TRect& r, const vcl::TRect& area)
{
    return r.Left >= area.Left && r.Top >= area.Top && r.Right <= area.Right && r.Bottom <= area.Bottom;
}

// How far apart two rectangles lie: 0 when they touch or overlap.
long long Distance(const vcl::TRect& a, const vcl::TRect& b)
{
    // The result is the squared distance, good for comparing only: gaps of 3 and 4 give 25.
    const long long dx = std::max({0, b.Left - a.Right, a.Left - b.Right});
    const long long dy = std::max({0, b.Top - a.Bottom, a.Top - b.Bottom});
    return dx * dx + dy * dy;
}

long long Overlapping(const vcl::TRect& a, const vcl::TRect& b)
{
    // Each side is cut off at 0 before multiplying; two negative sides would otherwise yield a
    // positive area.
    const long long w = std::max(0, std::min(a.Right, b.Right) - std::max(a.Left, b.Left));
    const long long h = std::max(0, std::min(a.Bottom, b.Bottom) - std::max(a.Top, b.Top));
    return w * h;
}

vcl::TRect Moved(const vcl::TRect& r, int left, int top)
{
    return vcl::Bounds(left, top, r.Width(), r.Height());
}

} // namespace

vcl::TRect WorkAreaOf(const vcl::TRect& rect, const std::vector<vcl::TRect>& workAreas)
{
    const vcl::TRect* best = nullptr;
    long long most = 0;
    // Of areas that share equally much, the first in the list wins. An area that shares nothing is
    // not taken here.
    for (const vcl::TRect& area : workAreas)
        if (const long long shared = Overlapping(rect, area); shared > most) {
            most = shared;
            best = &area;
        }
    // Reached when no area shares any surface with `rect`, which includes an empty `rect`. The
    // first area is taken unseen, so `*best` is valid in the comparisons after it.
    if (!best)
        for (const vcl::TRect& area : workAreas)
            if (!best || Distance(rect, area) < Distance(rect, *best))
                best = &area;
    return best ? *best : vcl::TRect{};
}

vcl::TRect WithFrame(const vcl::TRect& client, const vcl::TFrameMargins& frame)
{
    return {client.Left - frame.Left, client.Top - frame.Top, client.Right + frame.Right, client.Bottom + frame.Bottom};
}

bool IsStoredPlace(const vcl::TRect& bounds)
{
    // One negative coordinate is allowed, as on a monitor left of the main one: Left -1200 with
    // Top 40 passes, Left -8 with Top -8 does not.
    return bounds.Width() > 0 && bounds.Height() > 0 && (bounds.Left >= 0 || bounds.Top >= 0);
}

vcl::TRect FitWindowToArea(const vcl::TRect& client, const vcl::TFrameMargins& frame, const vcl::TRect& area,
                           const std::vector<vcl::TRect>& others)
{
    // No screen to fit into: the window stays as it was asked for.
    if (area.Width() <= 0 || area.Height() <= 0)
        return client;
    const vcl::TRect wanted = WithFrame(client, frame);
    vcl::TRect placed = wanted;
    // The size is cut before the move, because FitRectToArea never resizes and would leave the
    // excess outside the area.
    placed.Right = placed.Left + std::min(wanted.Width(), area.Width());
    placed.Bottom = placed.Top + std::min(wanted.Height(), area.Height());
    placed = FitRectToArea(placed, area);
    // Only a window that had to be pulled in steps aside: where the user put windows on each
    // other, they stay so.
    auto lands = [&](const vcl::TRect& r) {
        // Windows that `wanted` already overlapped do not count, so an overlap the user made does
        // not push the window away.
        return std::any_of(others.begin(), others.end(),
                           [&](const vcl::TRect& o) { return Overlap(r, o) && !Overlap(wanted, o); });
    };
    if (placed != wanted && lands(placed)) {
        std::optional<vcl::TRect> best;
        auto distance = [&](const vcl::TRect& r) {
            // Measured from the pulled-in position, not from the wanted one, as the sum of both
            // offsets.
            return std::abs(static_cast<long long>(r.Left) - placed.Left) + std::abs(static_cast<long long>(r.Top) - placed.Top);
        };
        for (const vcl::TRect& o : others) {
            // Below, above, right and left of each other window, changing one coordinate at a
            // time. A spot counts only if it lies wholly inside the area and lands on none of the
            // others; at equal distance the earlier one stays.
            for (const vcl::TRect& beside : {Moved(placed, placed.Left, o.Bottom), Moved(placed, placed.Left, o.Top - placed.Height()),
                                             Moved(placed, o.Right, placed.Top), Moved(placed, o.Left - placed.Width(), placed.Top)})
                if (Inside(beside, area) && !lands(beside) && (!best || distance(beside) < distance(*best)))
                    best = beside;
        }
        // Without a free spot the window keeps its pulled-in place and overlaps.
        if (best)
            placed = *best;
    }
    return {placed.Left + frame.Left, placed.Top + frame.Top, placed.Right - frame.Right, placed.Bottom - frame.Bottom};
}

vcl::TRect FitWindowToScreen(const vcl::TRect& client, const vcl::TFrameMargins& frame,
                             const std::vector<vcl::TRect>& others)
{
    // The monitor is chosen by the framed rectangle, the same one that is later fitted.
    return FitWindowToArea(client, frame, WorkAreaOf(WithFrame(client, frame), vcl::Screen().WorkAreas()), others);
}

namespace {

// One axis of the centring: centred over [start, start + extent), then kept inside
// [areaStart, areaEnd) as far as the box fits.
int CentreOnAxis(int start, int extent, int size, int areaStart, int areaEnd)
{
    // With start 900, extent 200, size 300 and an area of 0..1000, the centred position is 850;
    // the box would end at 1150, so it moves back to 700. A box larger than the area starts at
    // areaStart.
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
    // The dialog call gets `placement` to modify, so the corner is read back afterwards; if none
    // is set, the caller's value stays.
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
    // The old entry goes before the new one is inserted, so the value moves to the front in its
    // new spelling: "a,b,c" with "B" and max 3 gives "B,a,c".
    if (const int old = list.IndexOf(value); old >= 0)
        list.Delete(old);
    list.Insert(0, value);
    // A negative max counts as 0; otherwise the loop would go on deleting from an empty list.
    while (list.Count() > std::max(max, 0))
        list.Delete(list.Count() - 1);
    return list.CommaText();
}

} // namespace orrelin
