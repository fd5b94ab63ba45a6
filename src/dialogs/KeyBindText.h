#pragma once
// Key bindings as one text: a comma text of name=value pairs, one per action that has a
// shortcut, the value itself a comma text of the primary shortcut's text and each secondary's
// ("acFileOpen=Ctrl+O", "\"acFindNext=F3,Ctrl+G\""). The settings keep that text; a key-binding
// file (".kbd") holds the same pairs one per line under the line "[KeyBinds]".

#include "platform/vcl/ShortCuts.h"

#include <string>
#include <string_view>
#include <vector>

namespace vcl {
class TAction;
class TActionManager;
class TStringList;
} // namespace vcl

namespace orrelin {

// The actions the key bindings cover, in the order of the command tree: the visible actions of
// the manager and then of each linked list, grouped by category (compared without hot-key
// marks) in order of first appearance, in list order within a category.
std::vector<vcl::TAction*> KeyBindActions(const vcl::TActionManager& manager);

// The primary shortcut's text, then each secondary's, as a comma text; an empty first item for
// no primary.
std::string ShortCutsText(const vcl::TAction& action);
// The bindings text of `actions`, in their order; actions without any shortcut are left out.
std::string GetBindsText(const std::vector<vcl::TAction*>& actions);
// Sets exactly what `pairs` lists: an action named there with a non-empty value gets that
// primary and those secondaries (texts that name no key give none); every other action of
// `actions` loses all its shortcuts. Names of no action are ignored.
void ApplyBinds(const std::vector<vcl::TAction*>& actions, const vcl::TStringList& pairs);
void ApplyBindsText(const std::vector<vcl::TAction*>& actions, std::string_view bindsText);
// Applies a bindings text to the manager's actions at start-up; an empty text changes nothing
// (the actions keep their designed shortcuts).
void ApplyKeyBinds(const vcl::TActionManager& manager, std::string_view bindsText);

// The action of `actions` that holds `shortCut` as primary or secondary, or nullptr.
vcl::TAction* HolderOf(const std::vector<vcl::TAction*>& actions, vcl::TShortCut shortCut);
// Takes `shortCut` from every action of `actions`: a secondary is removed; a primary is replaced
// by the first secondary, which leaves the secondaries, or by none.
void RemoveShortCut(const std::vector<vcl::TAction*>& actions, vcl::TShortCut shortCut);
// Deletes shortcut `index` of the action (0 the primary, i > 0 secondary i - 1); deleting the
// primary promotes the first secondary.
void DeleteShortCut(vcl::TAction& action, int index);

// The file's bytes: "[KeyBinds]" and the pairs, CR LF after each line.
std::string KeyBindFileText(std::string_view bindsText);
// The bindings text of a key-binding file; false for a file without lines or whose first line
// is not exactly "[KeyBinds]".
bool ReadKeyBindFile(std::string_view bytes, std::string& bindsText);

} // namespace orrelin
