#pragma once
// Placing windows inside the visible screen. The screen area is the work area of the screen
// when the system has one monitor and the whole desktop when it has several (vcl::Screen()).

#include "platform/vcl/Screen.h"

#include <optional>
#include <string>

namespace orrelin {

vcl::TRect ScreenArea();

// `rect` moved, never resized, into the screen area: first pulled left and up where it sticks
// out on the right or at the bottom, then pushed right and down where it sticks out on the left
// or at the top, so a rectangle larger than the area ends on the area's left and top edges.
vcl::TRect FitRectToScreen(const vcl::TRect& rect);

// The top-left corner of a width x height box centred over `over` (the screen area when none),
// then kept inside the screen area: a box centred over a window that lies partly off the screen
// ends at the screen's edge, never wrapped round to its other side.
vcl::TPoint CalcCenteredPos(const std::optional<vcl::TRect>& over, int width, int height);

// A short history kept as comma text, most recent first: `value` put first, an equal entry
// (ignoring case) removed, at most `max` entries kept. An empty value leaves the history as it is.
std::string AddCommaHistory(const std::string& value, const std::string& history, int max);

} // namespace orrelin
