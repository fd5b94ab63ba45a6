// Any bytes read as the settings file must load without an exception (a value that cannot be read
// takes its key's default), save, and load again to the same value of every key: what the store
// writes, it reads back unchanged. The fake window has the program's bands, so the band entries
// are read and written too.

#include "platform/vcl/Prompter.h"
#include "platform/vcl/Screen.h"
#include "storage/FakeSettingsHost.h"
#include "storage/IniFile.h"
#include "storage/IniFileKeys.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

using namespace orrelin;

// The store tells once that no keyring keeps the password; the answer is OK.
class OkPrompter : public vcl::TPrompter {
public:
    int MessageBox(const std::string&, const std::string&, unsigned) override { return 1; }
    int MessageDlg(const std::string&, vcl::TMsgDlgType, vcl::TMsgDlgButtons, vcl::TDlgPlacement*) override
    {
        return vcl::mrOk;
    }
    int RunModal(vcl::TModalDialog&) override { return vcl::mrCancel; }
};

struct Views {
    T_ListInit list;
    T_RichInit rich;
    T_TreeInit tree;
    void Load(const T_IniFile& store)
    {
        store.LoadListInit(list);
        store.LoadRichInit(rich);
        store.LoadTreeInit(tree);
    }
    void Save(T_IniFile& store) const
    {
        store.SaveListInit(list);
        store.SaveRichInit(rich);
        store.SaveTreeInit(tree);
    }
};

template <typename Owner>
void ExpectSame(const std::vector<T_IniKey<Owner>>& keys, const Owner& first, const Owner& second)
{
    for (const auto& key : keys) {
        if (key.Kind() == TIniKind::Secret || (key.Flags & kIniNeverWritten))
            continue;
        if (key.Text(first) != key.Text(second))
            __builtin_trap();
    }
}

void LoadFrom(T_IniFile& store, std::string_view bytes)
{
    vcl::TStringList lines;
    lines.SetText(bytes);
    store.SetStrings(lines);
    store.Load();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static vcl::TFixedScreen screen(1, {0, 0, 1920, 1040}, {0, 0, 1920, 1080});
    static vcl::TScreenScope screenScope(screen);
    static OkPrompter prompter;
    static const bool installed = (vcl::SetPrompter(&prompter), true);
    (void)installed;

    testsupport::FakeSettingsHost host;
    host.AddStandardBands();
    T_IniFile store(&host, "");
    LoadFrom(store, std::string_view(reinterpret_cast<const char*>(data), size));
    Views views;
    views.Load(store);
    views.Save(store);
    store.WriteSections();

    vcl::TStringList written;
    store.GetStrings(written);
    testsupport::FakeSettingsHost host2;
    host2.AddStandardBands();
    T_IniFile again(&host2, "");
    LoadFrom(again, written.Text());
    Views viewsAgain;
    viewsAgain.Load(again);

    ExpectSame(SettingsKeys(), store, again);
    ExpectSame(ListInitKeys(), views.list, viewsAgain.list);
    ExpectSame(RichInitKeys(), views.rich, viewsAgain.rich);
    ExpectSame(TreeInitKeys(), views.tree, viewsAgain.tree);
    if (again.FilesExit.Count() != store.FilesExit.Count() && store.FilesExit.Count() != 0)
        __builtin_trap();
    return 0;
}
