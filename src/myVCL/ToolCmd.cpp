/*
 * Stores external tool commands in an ini section and reads them back. A command becomes one comma
 * text of name=value items, and its options are a second comma text nested inside one of those
 * items. The string list does the quoting at both levels, so writing and reading must go through
 * the same pair of calls.
 */
#include "myVCL/ToolCmd.h"

#include "platform/vcl/Classes.h"
#include "platform/vcl/Format.h"
#include "platform/vcl/IniFiles.h"

namespace orrelin {

// A name's position is the numeric value of its TCmdOption, since both conversions cast the index.
// Names and enum must therefore keep the same order.
const std::vector<std::string>& CmdOptionNames()
{
    static const std::vector<std::string> names = {
        "eCMD_MAINMENU", "eCMD_POPUPMENU", "eCMD_SELECTONLY", "eCMD_STDOUT", "eCMD_TXTONLY",
        "eCMD_RTFONLY",  "eCMD_USERTF",    "eCMD_MINIMIZE",   "eCMD_HIDE",   "eCMD_NOWAIT",
    };
    return names;
}

std::string T_ToolCmd::GetOptionsText() const
{
    vcl::TStringList names;
    const auto& all = CmdOptionNames();
    for (size_t bit = 0; bit < all.size(); ++bit) {
        if (Options.Contains(static_cast<TCmdOption>(bit)))
            names.Add(all[bit]);
    }
    return names.CommaText();
}

void T_ToolCmd::OptionsFromText(std::string_view text)
{
    vcl::TStringList names;
    names.SetCommaText(text);
    // Cleared first, so options absent from the text end up off; unknown names are ignored.
    Options = {};
    const auto& all = CmdOptionNames();
    for (size_t bit = 0; bit < all.size(); ++bit) {
        if (names.IndexOf(all[bit]) >= 0)
            Options.Include(static_cast<TCmdOption>(bit));
    }
}

std::string T_ToolCmd::GetText() const
{
    vcl::TStringList items;
    const std::pair<const char*, std::string> values[] = {
        {"exec", Exec}, {"options", GetOptionsText()}, {"param", Param},
        {"title", Title}, {"work", Work}, {"workfile", WorkFile},
    };
    // A command with only Exec "a.exe" and Title "Run" gives "exec=a.exe,title=Run".
    for (const auto& [name, value] : values) {
        if (!value.empty())
            items.Add(std::string(name) + "=" + value);
    }
    return items.CommaText();
}

void T_ToolCmd::SetText(std::string_view text)
{
    vcl::TStringList items;
    items.SetCommaText(text);
    Exec = items.Values("exec");
    // A missing item yields an empty text here, which switches all options off.
    OptionsFromText(items.Values("options"));
    Param = items.Values("param");
    Title = items.Values("title");
    Work = items.Values("work");
    WorkFile = items.Values("workfile");
}

T_ToolCmd* T_ToolCmdList::Add(T_ToolCmd command)
{
    items_.push_back(std::make_unique<T_ToolCmd>(std::move(command)));
    return items_.back().get();
}

void T_ToolCmdList::Delete(int index) { items_.erase(items_.begin() + index); }

void T_ToolCmdList::LoadFromIni(const vcl::TMemIniFile& ini, std::string_view section)
{
    Clear();
    vcl::TStringList lines;
    ini.ReadSectionValues(section, lines);
    for (int i = 0; i < lines.Count(); ++i) {
        T_ToolCmd command;
        command.SetText(lines.ValueFromIndex(i));
        Add(std::move(command));
    }
}

void T_ToolCmdList::SaveToIni(vcl::TMemIniFile& ini, std::string_view section) const
{
    // Without erasing, a list that has become shorter would leave its old higher-numbered keys
    // behind, and LoadFromIni would read them back as commands.
    ini.EraseSection(section);
    for (int i = 0; i < Count(); ++i)
        ini.WriteString(section, vcl::Format("Item.%.2d", {i + 1}), items_[static_cast<size_t>(i)]->GetText());
}

} // namespace orrelin
