#pragma once
// External tool commands as the settings file keeps them: one key per command in section
// "ToolCmd", each value the comma text of the command's name=value items.

#include "platform/vcl/Sets.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vcl {
class TMemIniFile;
}

namespace orrelin {

enum class TCmdOption : uint8_t {
    eCMD_MAINMENU,
    eCMD_POPUPMENU,
    eCMD_SELECTONLY,
    eCMD_STDOUT,
    eCMD_TXTONLY,
    eCMD_RTFONLY,
    eCMD_USERTF,
    eCMD_MINIMIZE,
    eCMD_HIDE,
    eCMD_NOWAIT,
};
using TCmdOptions = vcl::Set<TCmdOption, 16>;

// The name of each option, in bit order.
const std::vector<std::string>& CmdOptionNames();

class T_ToolCmd {
public:
    std::string Exec;     // the program or command line
    TCmdOptions Options;
    std::string Param;    // arguments
    std::string Title;    // caption in the menus
    std::string Work;     // working folder
    std::string WorkFile;

    // exec, options, param, title, work, workfile as comma text of name=value items; empty
    // values are left out.
    std::string GetText() const;
    // Reads the six values by name; a missing one gives an empty field.
    void SetText(std::string_view text);
    // The names of the set options as comma text.
    std::string GetOptionsText() const;
    // Sets exactly the options whose names are items of the comma text (any case).
    void OptionsFromText(std::string_view text);

    friend bool operator==(const T_ToolCmd&, const T_ToolCmd&) = default;
};

class T_ToolCmdList {
public:
    int Count() const { return static_cast<int>(items_.size()); }
    T_ToolCmd* GetItem(int index) const { return items_.at(static_cast<size_t>(index)).get(); }
    T_ToolCmd* Add(T_ToolCmd command);
    void Delete(int index);
    void Clear() { items_.clear(); }

    // One command from the value of each line of the section, in file order, whatever the keys.
    void LoadFromIni(const vcl::TMemIniFile& ini, std::string_view section);
    // Replaces the section with keys Item.01, Item.02, ... in list order.
    void SaveToIni(vcl::TMemIniFile& ini, std::string_view section) const;

private:
    std::vector<std::unique_ptr<T_ToolCmd>> items_;
};

} // namespace orrelin
