#pragma once
// Opening a tab group: the main window's side (asking about the notebooks open now, the busy
// state) and the file-tab control's side (which files open, with which flags, and which tab ends
// active), each over the few operations it needs, so that both run without any window.

#include "myVCL/TabGroup.h"

#include <functional>
#include <string>

namespace orrelin {

// What opening the files of a group needs of the file-tab control.
struct TTabGroupTabs {
    // True when the file exists.
    std::function<bool(const std::string& fileName)> FileExists;
    // Opens the file in a tab, or activates the tab that shows it: 1 opened, 0 only activated,
    // -1 the load failed and the tab was closed. May raise.
    std::function<int(const std::string& fileName, bool readOnly)> OpenFile;
    // The active tab (-1: none), and activating one.
    std::function<int()> ActivePageIndex;
    std::function<void(int index)> SetActivePageIndex;
    // The save-prohibited flag of the active page.
    std::function<bool()> ActiveSaveProhibited;
    std::function<void(bool on)> SetActiveSaveProhibited;
    // Shows or hides the tree as the active page wants.
    std::function<void()> ShowTree;
};

// Opens every file of `group` in order and activates the tab of the item at ActivePage.
// Missing files and files that fail to load are passed over silently (errors are swallowed); the
// position then counts among the items that opened, as if the failed ones were not in the group,
// and a failure at the position itself takes the first item that opened. An item opened in a tab
// of its own, or found already open, is prohibited from saving as the item says, unless its page
// already is. Nothing happens for a group without items.
void OpenTabGroup(const T_TabGroup& group, const TTabGroupTabs& tabs);

// What choosing a tab group needs of the main window.
struct TTabGroupWindow {
    // The number of open notebooks.
    std::function<int()> PageCount;
    // Asks a Yes/No/Cancel question centred over the window: the mr... result.
    std::function<int(const std::string& text)> Confirm;
    // Closes every notebook with the usual save prompts: false when the user cancelled.
    std::function<bool()> CloseAllPages;
    std::function<void(const std::string& text)> BeginBusy;
    std::function<void()> EndBusy;
    // Opens the group's files (OpenTabGroup over the file-tab control).
    std::function<void(const T_TabGroup& group)> OpenGroup;
};

// The tab-group entry at `index` of the menu was chosen: asks "オープン中のファイルを閉じますか？"
// when a notebook is open (Cancel stops, Yes closes them all, No keeps them), then opens the
// group's files while the window is busy. An index outside the list does nothing.
void TabGroupClick(const T_TabGroupList& groups, int index, const TTabGroupWindow& window);

} // namespace orrelin
