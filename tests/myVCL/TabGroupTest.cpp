/*
 * Checks that lists of tab groups survive the trip to their XML text and back, and that unusual
 * input is handled in a settled way. Sample() builds a list with values that are hard to carry
 * through XML, and Describe() flattens a list into one string, so a whole tree is compared at
 * once. The tests go from the exact text of a small list, through saving and loading in a
 * temporary folder, to missing, foreign and broken input. The last one checks that an assigned
 * list shares no items with its source.
 */
#include "myVCL/TabGroup.h"

#include "platform/vcl/SysUtils.h"
#include "platform/win/Codepage932.h"
#include "platform/win/Files.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orrelin;
using namespace win::literals;

namespace {

T_TabGroupList Sample()
{
    T_TabGroupList list;
    T_TabGroup* g = list.Add();
    g->ActivePage = 1;
    // The literal &lt; shows up a wrong number of escaping passes: unescaped once too often, it
    // would come back as a bare <.
    g->Title = "A&B <x> \"q\" &lt; 日本"_sj;
    T_TabItem* a = g->Add();
    a->FileName = "/home/u/メモ & <1>.qon"_sj;
    a->ReadOnly = true;
    a->SelectedIndex = 12;
    T_TabItem* b = g->Add();
    b->FileName = "/b.qon";
    b->ReadFile = true;
    b->TreeVisible = true;
    list.Add()->Title = "empty";
    return list;
}

// The item's numbers are joined without separators, in the order ReadOnly, ReadFile,
// SelectedIndex, TreeVisible: ",10120" means 1, 0, 12, 0.
std::string Describe(const T_TabGroupList& list)
{
    std::string s;
    for (int i = 0; i < list.Count(); ++i) {
        const T_TabGroup* g = list.GetItem(i);
        s += "[" + std::to_string(g->ActivePage) + "|" + g->Title;
        for (int j = 0; j < g->Count(); ++j) {
            const T_TabItem* t = g->GetItem(j);
            s += "|" + t->FileName + "," + std::to_string(t->ReadOnly) + std::to_string(t->ReadFile)
                + std::to_string(t->SelectedIndex) + std::to_string(t->TreeVisible);
        }
        s += "]";
    }
    return s;
}

} // namespace

TEST(TabGroup, FileFormat)
{
    T_TabGroupList list;
    T_TabGroup* g = list.Add();
    g->Title = "x";
    g->Add()->FileName = "/a.qon";
    // Compared byte for byte, spaces and blank lines included, so any change to the layout fails
    // here. The XML header is not part of GetXml(); it shows up in the saved file.
    EXPECT_EQ(list.GetXml(),
              "<TabGroupList>\r\n"
              "<TabGroup ActivePage=\"0\" Title=\"x\" >\r\n"
              "<TabItem  FileName=\"/a.qon\" ReadOnly=\"0\" ReadFile=\"0\" SelectedIndex=\"0\" TreeVisible=\"0\" />\r\n"
              "</TabGroup>\r\n"
              "\r\n"
              "</TabGroupList>\r\n"
              "\r\n");
}

TEST(TabGroup, SaveAndLoadKeepEveryValue)
{
    QTemporaryDir dir;
    const std::string file = dir.path().toStdString() + "/Orrelin.tab";
    T_TabGroupList list = Sample();
    list.SaveToFile(file);
    const std::string bytes = win::ReadFileBytes(file);
    EXPECT_TRUE(bytes.starts_with("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<TabGroupList>\r\n"));

    T_TabGroupList back;
    back.LoadFromFile(file);
    // A group without items still has its line break as a child, so it is read back too.
    EXPECT_EQ(Describe(back), "[1|" + "A&B <x> \"q\" &lt; 日本"_sj + "|" + "/home/u/メモ & <1>.qon"_sj
                                  + ",10120|/b.qon,0101][0|empty]");
    EXPECT_EQ(back.FileName, file);

    back.SaveToFile({});
    T_TabGroupList again;
    again.LoadFromFile(file);
    again.SaveToFile(file);
    back.SaveToFile(file + "2");
    // One file comes from the list read first, the other from a list read once more, so another
    // round of loading and saving must not change a byte.
    EXPECT_EQ(win::ReadFileBytes(file), win::ReadFileBytes(file + "2"));
}

TEST(TabGroup, WhatIsNotATabGroupFile)
{
    QTemporaryDir dir;
    const std::string file = dir.path().toStdString() + "/x.tab";
    // Starts filled, so the zero count after loading a missing file shows that the old groups were
    // dropped.
    T_TabGroupList list = Sample();
    list.LoadFromFile(file);  // missing
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.FileName, file);

    win::WriteFileAtomic(file, "<TabGroupList></TabGroupList>");  // no header: not read
    list.LoadFromFile(file);
    EXPECT_EQ(list.Count(), 0);

    try {
        list.LoadFromText("<?xml version=\"1.0\"?>\r\n<Favo>\r\n</Favo>\r\n");
        FAIL() << "another root must be refused";
    } catch (const vcl::Exception& e) {
        EXPECT_EQ(e.Message(), "ファイル内容が異常です。"_sj);
    }
    // A header without a root raises, whereas a missing file or one without a header just leaves
    // the list empty.
    EXPECT_THROW(list.LoadFromText("<?xml version=\"1.0\"?>\r\n"), vcl::Exception);
    EXPECT_THROW(list.LoadFromText("<TabGroupList><TabGroup></TabGroupList>"), vcl::Exception);
}

TEST(TabGroup, ReaderSkipsWhatItDoesNotKnow)
{
    T_TabGroupList list;
    list.LoadFromText(
        "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<TabGroupList>\r\n"
        "<TabGroup ActivePage=\"x\" Title=\"t\" ><Other/><TabItem FileName=\"f\" ReadOnly=\"yes\" SelectedIndex=\"-\" /></TabGroup>\r\n"
        "<TabGroup Title=\"no items\" />\r\n<Stray/>\r\n</TabGroupList>\r\n");
    // Values that are not numbers and attributes that are absent both read as 0. The second group
    // is gone because its self-closed tag has no child at all, unlike the empty group that
    // SaveToFile() writes with a line break inside.
    EXPECT_EQ(Describe(list), "[0|t|f,0000]");
}

TEST(TabGroup, AssignCopiesDeeply)
{
    const T_TabGroupList source = Sample();
    T_TabGroupList copy;
    // The group already there must be replaced, not added to.
    copy.Add();
    copy.Assign(source);
    EXPECT_EQ(Describe(copy), Describe(source));
    copy.GetItem(0)->GetItem(0)->FileName = "changed";
    EXPECT_NE(Describe(copy), Describe(source));
}
