/*
 * Converts between the shortcuts of actions and their text form, and finds, removes and renumbers
 * shortcuts across a list of actions. The text is nested comma text: an outer list of name=value
 * pairs whose values are themselves lists, primary shortcut first. The file form holds the same
 * pairs one per line under a header. Callers collect the actions with KeyBindActions and pass that
 * list to the other functions, which change the actions in place.
 */
#include "dialogs/KeyBindText.h"

#include "platform/vcl/Classes.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/ui/Actions.h"

#include <algorithm>

namespace orrelin {

namespace {

constexpr std::string_view kFileHeader = "[KeyBinds]";

// Replaces all shortcuts of the action: "Ctrl+S,F2" makes Ctrl+S the primary and F2 a secondary
// one. An empty value clears both kinds, and secondary texts that give no shortcut are skipped.
void SetShortCuts(vcl::TAction& action, std::string_view value)
{
    vcl::TStringList texts;
    texts.SetCommaText(value);
    action.SetShortCut(texts.Count() > 0 ? vcl::TextToShortCut(texts[0]) : vcl::scNone);
    std::vector<vcl::TShortCut> secondaries;
    for (int i = 1; i < texts.Count(); ++i)
        if (const vcl::TShortCut shortCut = vcl::TextToShortCut(texts[i]))
            secondaries.push_back(shortCut);
    action.SetSecondaryShortCuts(std::move(secondaries));
}

} // namespace

// Groups visible actions by category in order of first appearance: File, Edit, File becomes File,
// File, Edit. The manager's own actions come before those of linked lists.
std::vector<vcl::TAction*> KeyBindActions(const vcl::TActionManager& manager)
{
    std::vector<const vcl::TActionList*> lists{&manager};
    lists.insert(lists.end(), manager.LinkedActionLists.begin(), manager.LinkedActionLists.end());
    std::vector<std::string> categories;
    std::vector<std::vector<vcl::TAction*>> groups;
    for (const vcl::TActionList* list : lists) {
        for (int i = 0; i < list->Count(); ++i) {
            vcl::TAction* action = list->Actions(i);
            if (!action->Visible())
                continue;
            const std::string category = vcl::StripHotkey(action->Category());
            const auto at = std::find(categories.begin(), categories.end(), category);
            if (at == categories.end()) {
                categories.push_back(category);
                groups.push_back({action});
            } else {
                groups[static_cast<size_t>(at - categories.begin())].push_back(action);
            }
        }
    }
    std::vector<vcl::TAction*> ordered;
    for (const std::vector<vcl::TAction*>& group : groups)
        ordered.insert(ordered.end(), group.begin(), group.end());
    return ordered;
}

std::string ShortCutsText(const vcl::TAction& action)
{
    vcl::TStringList texts;
    // The first entry is written even without a primary shortcut; otherwise the first secondary
    // would be read back as the primary.
    texts.Add(action.ShortCut() ? vcl::ShortCutToText(action.ShortCut()) : std::string());
    for (const vcl::TShortCut shortCut : action.SecondaryShortCuts())
        texts.Add(vcl::ShortCutToText(shortCut));
    return texts.CommaText();
}

std::string GetBindsText(const std::vector<vcl::TAction*>& actions)
{
    vcl::TStringList pairs;
    // Actions without shortcuts are left out. Reading the text back still clears them, because
    // ApplyBinds finds no value for their names.
    for (const vcl::TAction* action : actions)
        if (action->ShortCut() != vcl::scNone || !action->SecondaryShortCuts().empty())
            pairs.Add(action->Name() + "=" + ShortCutsText(*action));
    return pairs.CommaText();
}

void ApplyBinds(const std::vector<vcl::TAction*>& actions, const vcl::TStringList& pairs)
{
    for (vcl::TAction* action : actions)
        SetShortCuts(*action, pairs.Values(action->Name()));
}

void ApplyBindsText(const std::vector<vcl::TAction*>& actions, std::string_view bindsText)
{
    vcl::TStringList pairs;
    pairs.SetCommaText(bindsText);
    ApplyBinds(actions, pairs);
}

void ApplyKeyBinds(const vcl::TActionManager& manager, std::string_view bindsText)
{
    // Empty text means nothing was stored and keeps the current shortcuts, unlike ApplyBindsText,
    // which would clear them.
    if (!bindsText.empty())
        ApplyBindsText(KeyBindActions(manager), bindsText);
}

vcl::TAction* HolderOf(const std::vector<vcl::TAction*>& actions, vcl::TShortCut shortCut)
{
    if (shortCut == vcl::scNone)
        return nullptr;
    for (vcl::TAction* action : actions) {
        const std::vector<vcl::TShortCut>& secondaries = action->SecondaryShortCuts();
        if (action->ShortCut() == shortCut
            || std::find(secondaries.begin(), secondaries.end(), shortCut) != secondaries.end())
            return action;
    }
    return nullptr;
}

// Index 0 is the primary shortcut, index n the secondary at n - 1. With Ctrl+S, F2 and F3,
// deleting 0 promotes F2 and leaves F3 secondary; deleting 2 erases F3. Other indexes change
// nothing.
void DeleteShortCut(vcl::TAction& action, int index)
{
    std::vector<vcl::TShortCut> secondaries = action.SecondaryShortCuts();
    if (index == 0) {
        action.SetShortCut(secondaries.empty() ? vcl::scNone : secondaries.front());
        if (!secondaries.empty())
            secondaries.erase(secondaries.begin());
    } else if (index > 0 && index <= static_cast<int>(secondaries.size())) {
        secondaries.erase(secondaries.begin() + (index - 1));
    } else {
        return;
    }
    action.SetSecondaryShortCuts(std::move(secondaries));
}

void RemoveShortCut(const std::vector<vcl::TAction*>& actions, vcl::TShortCut shortCut)
{
    if (shortCut == vcl::scNone)
        return;
    for (vcl::TAction* action : actions) {
        const std::vector<vcl::TShortCut>& secondaries = action->SecondaryShortCuts();
        // Runs backwards so that an erased entry does not shift those still to be checked. The
        // primary comes last, since deleting it promotes a secondary, which by then cannot be the
        // same shortcut.
        for (size_t i = secondaries.size(); i-- > 0;)
            if (secondaries[i] == shortCut)
                DeleteShortCut(*action, static_cast<int>(i) + 1);
        if (action->ShortCut() == shortCut)
            DeleteShortCut(*action, 0);
    }
}

std::string KeyBindFileText(std::string_view bindsText)
{
    vcl::TStringList pairs;
    pairs.SetCommaText(bindsText);
    return std::string(kFileHeader) + "\r\n" + pairs.Text();
}

// Reverses KeyBindFileText. The first line must equal the header exactly; if not, bindsText is
// left untouched.
bool ReadKeyBindFile(std::string_view bytes, std::string& bindsText)
{
    vcl::TStringList lines;
    lines.SetText(bytes);
    if (lines.Count() == 0 || lines[0] != kFileHeader)
        return false;
    lines.Delete(0);
    bindsText = lines.CommaText();
    return true;
}

} // namespace orrelin
