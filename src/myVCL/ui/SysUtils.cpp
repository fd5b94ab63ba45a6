#include "myVCL/ui/SysUtils.h"

namespace orrelin {

namespace {

void Check(bool condition)
{
    if (!condition)
        throw vcl::Exception("Assertion failure (_SysUtils)");
}

} // namespace

vcl::TActionClient* FindActionClient(vcl::TActionClients& items, std::string_view caption)
{
    for (int i = 0; i < items.Count(); ++i)
        if (vcl::AnsiSameCaption(items[i]->Caption(), caption))
            return items[i];
    return nullptr;
}

vcl::TActionClient* FindActionBarItem(vcl::TActionMainMenuBar& menuBar, const std::vector<std::string>& path)
{
    Check(!path.empty());
    vcl::TActionClient* item = &menuBar.ActionClient();
    for (const std::string& caption : path) {
        item = FindActionClient(item->Items(), caption);
        Check(item != nullptr);
    }
    return item;
}

void SetActionBarStyle(vcl::TActionManager& manager, std::string_view styleName)
{
    const vcl::TActionBarStyle* style = vcl::FindActionBarStyle(styleName);
    Check(style != nullptr);
    if (manager.Style() != style)
        manager.SetStyle(style);
}

void SortActionsByCategory(vcl::TActionManager& manager, const std::vector<std::string>& categories)
{
    int next = 0;
    for (const std::string& category : categories) {
        // Moving action i to `next` (never after i) leaves the actions after i where they were.
        for (int i = 0; i < manager.Count(); ++i) {
            vcl::TAction* action = manager.Actions(i);
            if (vcl::AnsiSameCaption(action->Category(), category))
                action->SetIndex(next++);
        }
    }
}

} // namespace orrelin
