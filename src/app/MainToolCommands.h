#pragma once
// What the main window keeps for external tools and macro files: the tool entries of the menus,
// the macro menus and the macro key slots, and the narrow face of the macro host.

#include "dialogs/MacroMenu.h"
#include "myVCL/ui/Mru.h"
#include "platform/vcl/ui/Menus.h"

#include <array>
#include <memory>
#include <string>

namespace orrelin {

// Runs one macro script; a failure raises an exception that carries the message to show.
class T_MacroRunner {
public:
    virtual ~T_MacroRunner() = default;
    virtual void Run(const std::string& fileName, const std::string& text) = 0;
};

struct T_MainTools {
    static constexpr int kToolImage = 117;
    static constexpr int kMacroImage = 119;
    static constexpr int kMacroKeySlots = 24;

    // ツール > 外部ツール and ツール > マクロ of the menu bar.
    vcl::TActionClient* mnuToolCmd = nullptr;
    vcl::TActionClient* mnuMacro = nullptr;
    std::unique_ptr<T_ActionMru> ToolMru;
    // The plain-text and rich-text editors' popups, given by their owner; nullptr: none yet.
    vcl::TPopupMenu* pmnEditor = nullptr;
    vcl::TPopupMenu* pmnRich = nullptr;
    std::unique_ptr<T_MenuMru> EditorToolMru;
    std::unique_ptr<T_MenuMru> RichToolMru;
    T_MacroMenu MacroMenu;
    // The drop-down menu of the macro tool button.
    vcl::TPopupMenu pmnMacro;
    // Slot 1 to 24: the macro file of F1..F12 and Shift+F1..F12 (F13..F24); slot 0 unused.
    std::array<std::string, kMacroKeySlots + 1> MacroKeyFiles;
    // The macro host (T_Macro), made when the window binds its tool commands; tests put in runners
    // of their own.
    std::unique_ptr<T_MacroRunner> Runner;
    // A tool or a macro is running: no second one starts meanwhile.
    bool Running = false;
};

// The external-command submenu of a popup menu: depth first, the first item without an action
// captioned "外部ツール" or "外部コマンド" (hot key ignored); nullptr when there is none.
vcl::TMenuItem* FindToolCmdItem(vcl::TMenuItem& root);

} // namespace orrelin
