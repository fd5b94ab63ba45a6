#include "dialogs/TabGroupOpen.h"

#include "platform/vcl/Prompter.h"
#include "platform/win/Codepage932.h"

#include <exception>
#include <vector>

namespace orrelin {

using namespace win::literals;

void OpenTabGroup(const T_TabGroup& group, const TTabGroupTabs& tabs)
{
    if (group.Count() == 0)
        return;
    int position = group.ActivePage;
    // The tab each item that opened ended in. An item found already open keeps its own tab, so
    // the tab of the position cannot be told from the tab count alone.
    std::vector<int> opened;
    for (int j = 0; j < group.Count(); ++j) {
        const T_TabItem& item = *group.GetItem(j);
        bool ok = false;
        try {
            if (tabs.FileExists(item.FileName) && tabs.OpenFile(item.FileName, item.ReadOnly) >= 0) {
                if (!tabs.ActiveSaveProhibited())
                    tabs.SetActiveSaveProhibited(item.ReadFile);
                opened.push_back(tabs.ActivePageIndex());
                ok = true;
            }
        } catch (const std::exception&) {
            // A file that cannot be opened is passed over like a missing one.
        }
        if (!ok) {
            if (j == position)
                position = 0;
            else if (j < position)
                --position;
        }
    }
    if (position >= 0 && position < static_cast<int>(opened.size()) && opened[static_cast<size_t>(position)] >= 0)
        tabs.SetActivePageIndex(opened[static_cast<size_t>(position)]);
    tabs.ShowTree();
}

void TabGroupClick(const T_TabGroupList& groups, int index, const TTabGroupWindow& window)
{
    if (index < 0 || index >= groups.Count())
        return;
    if (window.PageCount() > 0) {
        switch (window.Confirm("オープン中のファイルを閉じますか？"_sj)) {
        case vcl::mrYes:
            if (!window.CloseAllPages())
                return;
            break;
        case vcl::mrNo:
            break;
        default:
            return;
        }
    }
    struct Busy {
        const TTabGroupWindow& window;
        ~Busy() { window.EndBusy(); }
    };
    window.BeginBusy("読み込み中..."_sj);
    const Busy busy{window};
    window.OpenGroup(*groups.GetItem(index));
}

} // namespace orrelin
