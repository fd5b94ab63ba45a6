/*
 * Checks the text form of a tool command and its storage in an ini section. A command goes through
 * GetText and SetText and must come back equal, and a list is loaded, saved under new keys and
 * loaded again.
 */
#include "myVCL/ToolCmd.h"

#include "platform/vcl/Classes.h"
#include "platform/vcl/IniFiles.h"
#include "platform/win/Codepage932.h"

#include <gtest/gtest.h>

using namespace orrelin;
using namespace win::literals;

TEST(ToolCmd, TextFormAndBack)
{
    T_ToolCmd grep;
    grep.Title = "Grep";
    grep.Options = {TCmdOption::eCMD_MAINMENU, TCmdOption::eCMD_STDOUT};
    // The options item holds a comma, so the whole item is quoted. Empty fields are left out.
    EXPECT_EQ(grep.GetText(), "\"options=eCMD_MAINMENU,eCMD_STDOUT\",title=Grep");

    T_ToolCmd full;
    full.Exec = "/usr/bin/grep -n";
    full.Options = {TCmdOption::eCMD_NOWAIT};
    full.Param = "\"%s\" 検索"_sj;
    full.Title = "grep で探す"_sj;
    full.Work = "/tmp/a b";
    full.WorkFile = "out.txt";

    for (const T_ToolCmd& c : {grep, full, T_ToolCmd{}}) {
        T_ToolCmd back;
        // The first and last commands have no Exec, so SetText must clear this value itself.
        back.Exec = "stale";
        back.SetText(c.GetText());
        EXPECT_EQ(back, c) << c.GetText();
    }
}

TEST(ToolCmd, OptionsReadByNameInAnyCase)
{
    T_ToolCmd c;
    c.OptionsFromText("ecmd_hide, eCMD_TXTONLY,unknown");
    EXPECT_EQ(c.Options, (TCmdOptions{TCmdOption::eCMD_HIDE, TCmdOption::eCMD_TXTONLY}));
    c.SetText("title=x");
    EXPECT_TRUE(c.Options.Empty());
    EXPECT_EQ(c.Exec, "");
}

TEST(ToolCmd, SectionReadInFileOrderAndRenumbered)
{
    vcl::TMemIniFile ini("");
    vcl::TStringList lines;
    // Keys are neither sorted nor numbered, and the order of lines decides: zeta is first, and
    // foo, the third, is saved as Item.03.
    lines.SetText("[ToolCmd]\r\nzeta=title=Z\r\nItem.01=title=A\r\nfoo=\"title=B C\"\r\n[Other]\r\nk=v\r\n");
    ini.SetStrings(lines);

    T_ToolCmdList list;
    list.LoadFromIni(ini, "ToolCmd");
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.GetItem(0)->Title, "Z");
    EXPECT_EQ(list.GetItem(1)->Title, "A");
    EXPECT_EQ(list.GetItem(2)->Title, "B C");

    list.SaveToIni(ini, "ToolCmd");
    vcl::TStringList keys;
    ini.ReadSection("ToolCmd", keys);
    EXPECT_EQ(keys.Text(), "Item.01\r\nItem.02\r\nItem.03\r\n");
    EXPECT_EQ(ini.ReadString("ToolCmd", "Item.03", ""), "\"title=B C\"");
    EXPECT_EQ(ini.ReadString("Other", "k", ""), "v");

    T_ToolCmdList again;
    again.LoadFromIni(ini, "ToolCmd");
    ASSERT_EQ(again.Count(), 3);
    EXPECT_EQ(again.GetItem(2)->Title, "B C");
}
