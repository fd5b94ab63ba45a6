#pragma once
// Templates: another notebook file inserted into the active notebook below its selected node,
// chosen from the template menu (the favourites folder "テンプレート") or picked from the
// input-assist list (its folder "入力支援"). The main window's side, over the few operations it
// needs, so that it runs without any window.

#include <functional>
#include <optional>
#include <string>

#include "platform/vcl/Prompter.h"

namespace orrelin {

class T_FavoTreeEx;

// What inserting a template needs of the main window and its active notebook.
struct TTemplateHost {
    // The active notebook's file name; nullopt when no notebook is open.
    std::function<std::optional<std::string>()> ActiveFileName;
    // The title of the active notebook's selected node.
    std::function<std::string()> SelectedNodeTitle;
    // The page inserts the notebook file below its selected node: 0 done, -1 no notebook file,
    // -2 cancelled. May raise.
    std::function<int(const std::string& fileName, int mode)> LoadTemplate;
    std::function<void(const std::string& text)> BeginBusy;
    std::function<void()> EndBusy;
    // A message dialog centred over the window: the mr... result.
    std::function<int(const std::string& text, vcl::TMsgDlgType type, vcl::TMsgDlgButtons buttons)> Message;
    // Ends the focus lock of the node tab that showed the input-assist list (when a tab shows a
    // node).
    std::function<void()> UnlockFocus;
    // The window's count of open input-assist lists.
    int* PopupCount = nullptr;
};

// Inserts `fileName` into the active notebook (mode as the page's LoadTemplate takes it): the
// active notebook itself is refused with an error box; a file that is no notebook, and any
// other error, is shown in an error box. The busy state ends in every case.
void ApplyTemplate(const TTemplateHost& host, const std::string& fileName, int mode);

// A template entry of the menu was chosen: `fileName` is its file, `caption` its caption. Asks
// "%s ノードに %s を適用しますか？" and applies the template on Yes.
void TemplateClick(const TTemplateHost& host, const std::string& fileName, const std::string& caption);

// What the input-assist command says when it has nothing to offer: the folder it draws from, by
// name and place.
std::string InputSupportEmptyText();

// The input-assist list closed; `pick` is the index, within the input-assist folder, of the
// document picked (nullopt: none). Applies that document's file when it has one.
void InputSupportClose(const TTemplateHost& host, const T_FavoTreeEx& favourites, std::optional<int> pick);

} // namespace orrelin
