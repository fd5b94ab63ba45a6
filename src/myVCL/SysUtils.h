#pragma once
// Placing windows inside the visible screen. The screen area is the work area of the screen
// when the system has one monitor and the whole desktop when it has several (vcl::Screen()).

#include "platform/vcl/Prompter.h"
#include "platform/vcl/Screen.h"

#include <optional>
#include <string>
#include <vector>

namespace orrelin {

vcl::TRect ScreenArea();

// `rect` moved, never resized, into the screen area: first pulled left and up where it sticks
// out on the right or at the bottom, then pushed right and down where it sticks out on the left
// or at the top, so a rectangle larger than the area ends on the area's left and top edges.
vcl::TRect FitRectToScreen(const vcl::TRect& rect);
// The same into any `area` (a work area, say).
vcl::TRect FitRectToArea(const vcl::TRect& rect, const vcl::TRect& area);

// Of the monitors' `workAreas`, the one that holds most of `rect`; when it lies on none of them
// (a monitor gone since), the nearest one. An empty rectangle when there are no areas.
vcl::TRect WorkAreaOf(const vcl::TRect& rect, const std::vector<vcl::TRect>& workAreas);

// Where a window is restored so that all of it, its frame included, lies inside `area`: `client`
// is its client area and `frame` what the window system's frame adds round it. A window whose
// frame is wider or higher than the area is made smaller to fit; then it is moved inside as
// FitRectToArea moves. Should that move put it on one of `others` (the frames of windows placed
// beside it, such as the other floating bars) that it did not lie on before, it goes next to the
// nearest of them instead, where there is free room inside the area. Answers the client area.
vcl::TRect FitWindowToArea(const vcl::TRect& client, const vcl::TFrameMargins& frame, const vcl::TRect& area,
                           const std::vector<vcl::TRect>& others = {});
// The same into the work area of the monitor the window lies on most (vcl::Screen()).
vcl::TRect FitWindowToScreen(const vcl::TRect& client, const vcl::TFrameMargins& frame,
                             const std::vector<vcl::TRect>& others = {});
// The rectangle of a client area with its frame round it.
vcl::TRect WithFrame(const vcl::TRect& client, const vcl::TFrameMargins& frame);
// Whether the bounds stored for a floating window name a place of its own: a size, and not both
// coordinates negative (a window that never floated is stored as -1,-1,-1,-1).
bool IsStoredPlace(const vcl::TRect& bounds);

// The top-left corner of a width x height box centred over `over` (the screen area when none),
// then kept inside the screen area: a box centred over a window that lies partly off the screen
// ends at the screen's edge, never wrapped round to its other side.
vcl::TPoint CalcCenteredPos(const std::optional<vcl::TRect>& over, int width, int height);

// The class library's message dialog centred over `over` (the frame of the owner window; none:
// the active window), kept inside the screen area: the mr... result.
int MessageDlgCentered(const std::optional<vcl::TRect>& over, const std::string& message, vcl::TMsgDlgType type,
                       vcl::TMsgDlgButtons buttons);
// The same, opened where the user left it last: a `position` whose X is not 0 places the box's
// top-left corner there, moved into the screen area (a monitor that has gone since takes the box
// with it no more); X 0 centres it. Once the box is closed, `position` holds its last corner.
int MessageDlgAt(const std::optional<vcl::TRect>& over, const std::string& message, vcl::TMsgDlgType type,
                 vcl::TPoint& position, vcl::TMsgDlgButtons buttons);

// Deletes a folder of the program's own with everything in it, silently: only a private folder
// of this process or a folder inside one (win::DeleteOwnFolder); any other path is left alone,
// as is a folder that cannot be deleted.
void DeleteFolder(const std::string& path);

// `history` (comma text, most recent first) with `value` put first, an entry equal to it ignoring
// case removed, and cut to `max` entries. An empty value leaves the history as it is.
std::string AddCommaHistory(const std::string& value, const std::string& history, int max);

} // namespace orrelin
