// Loading and saving the settings file: every key of the store and of the three view sections
// present, a tool-command section of 40 commands, the band entries, the open-file list and a few
// sections the store does not know (about 15 KB; counter file_KB).
//
//   bench_settings

#include "platform/vcl/Screen.h"
#include "platform/win/Files.h"
#include "storage/IniFile.h"
#include "storage/IniFileKeys.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <string>

namespace orrelin::bench {
namespace {

// Values unlike the defaults, of every key's kind, so that each key holds a real value.
template <typename Owner>
void FillKeys(const std::vector<T_IniKey<Owner>>& keys, Owner& owner)
{
    for (size_t i = 0; i < keys.size(); ++i) {
        const auto& key = keys[i];
        const std::string n = std::to_string(i);
        switch (key.Kind()) {
        case TIniKind::Str:
            key.SetText(owner, "C:/Users/someone/Documents/notes/" + n + ".qon,D:/archive/" + n + ".qon");
            break;
        case TIniKind::Int:
            key.SetText(owner, std::to_string(i % 100));
            break;
        case TIniKind::Colour:
            key.SetText(owner, "$00" + std::to_string(100000 + i));
            break;
        case TIniKind::Rect:
            key.SetText(owner, "10,20,810,620");
            break;
        default:
            break;
        }
    }
}

struct SettingsFile {
    QTemporaryDir dir;
    std::string name;
    vcl::TFixedScreen screen{1, {0, 0, 1920, 1040}, {0, 0, 1920, 1080}};
    vcl::TScreenScope scope{screen};

    SettingsFile()
    {
        name = dir.path().toStdString() + "/Orrelin.ini";
        T_IniFile store(nullptr, name);
        FillKeys(SettingsKeys(), store);
        store.Password3.clear();
        for (int i = 0; i < 8; ++i)
            store.FilesExit.Add("/home/someone/notes/book" + std::to_string(i) + ".qon?node/path,12,3");
        T_ListInit list;
        T_RichInit rich;
        T_TreeInit tree;
        FillKeys(ListInitKeys(), list);
        FillKeys(RichInitKeys(), rich);
        FillKeys(TreeInitKeys(), tree);
        store.SaveListInit(list);
        store.SaveRichInit(rich);
        store.SaveTreeInit(tree);
        for (const char* band : {"ammBar", "tbrStandard", "tbrEdit", "tbrRich", "tbrNode", "pnlColorFmt", "pnlFont"})
            store.WriteString("ControlBars", band,
                              "\"buttons=acFileNew,acFileOpen,acFileSave,-,acEditCut,acEditCopy,acEditPaste\","
                              "enabled=1,floating=0,pos.x=11,pos.y=26,visible=1,caption=Tools");
        for (int i = 1; i <= 40; ++i)
            store.WriteString("ToolCmd", "Item." + std::to_string(i),
                              "\"title=Tool " + std::to_string(i) + "\",exec=/usr/bin/tool,\"param=--file %F --line %L\",dir=/tmp");
        for (int s = 0; s < 5; ++s)
            for (int k = 0; k < 20; ++k)
                store.WriteString("Plugin" + std::to_string(s), "key" + std::to_string(k), "some value " + std::to_string(k));
        store.Save();
    }
};

SettingsFile& File()
{
    static SettingsFile file;
    return file;
}

void Load(benchmark::State& state)
{
    SettingsFile& file = File();
    for (auto _ : state) {
        T_IniFile store(nullptr, file.name);
        store.Load();
        T_ListInit list;
        T_RichInit rich;
        T_TreeInit tree;
        store.LoadListInit(list);
        store.LoadRichInit(rich);
        store.LoadTreeInit(tree);
        benchmark::DoNotOptimize(store.SysOptions);
    }
    state.counters["file_KB"] = static_cast<double>(win::ReadFileBytes(file.name).size()) / 1024;
}
BENCHMARK(Load)->Unit(benchmark::kMillisecond);

// The three view savers and the save, with the file replaced on the disk (synced) each time.
void Save(benchmark::State& state)
{
    SettingsFile& file = File();
    T_IniFile store(nullptr, file.name);
    store.Load();
    T_ListInit list;
    T_RichInit rich;
    T_TreeInit tree;
    store.LoadListInit(list);
    store.LoadRichInit(rich);
    store.LoadTreeInit(tree);
    for (auto _ : state) {
        store.SaveListInit(list);
        store.SaveRichInit(rich);
        store.SaveTreeInit(tree);
        store.Save();
    }
}
BENCHMARK(Save)->Unit(benchmark::kMillisecond);

// The same without the disk: what the store itself costs.
void WriteSections(benchmark::State& state)
{
    SettingsFile& file = File();
    T_IniFile store(nullptr, file.name);
    store.Load();
    for (auto _ : state) {
        store.WriteSections();
        vcl::TStringList lines;
        store.GetStrings(lines);
        benchmark::DoNotOptimize(lines.Text());
    }
}
BENCHMARK(WriteSections)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace orrelin::bench
