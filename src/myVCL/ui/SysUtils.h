#pragma once
// Finding items of the action bars by caption, choosing the action-bar style by name and
// ordering actions by category. Captions compare as the class library compares them: without
// their hot keys ("&", and a bracketed "(&X)" whole) and ignoring case.

#include "platform/vcl/ui/ActionBars.h"

#include <string>
#include <string_view>
#include <vector>

namespace orrelin {

// The first item of `items` with that caption, or nullptr.
vcl::TActionClient* FindActionClient(vcl::TActionClients& items, std::string_view caption);
// Path[0] among the menu bar's items, then each further caption among the sub-items of the item
// found last; the last item found. A caption that is not there is a consistency failure: the
// program passes only captions of its own menus.
vcl::TActionClient* FindActionBarItem(vcl::TActionMainMenuBar& menuBar, const std::vector<std::string>& path);
// The registered style of that name becomes the manager's; an unknown name is a consistency
// failure.
void SetActionBarStyle(vcl::TActionManager& manager, std::string_view styleName);
// The manager's actions of each named category in turn, in their current order, move to the
// front; actions of other categories keep their order after them.
void SortActionsByCategory(vcl::TActionManager& manager, const std::vector<std::string>& categories);

} // namespace orrelin
