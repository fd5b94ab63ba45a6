/*
 * Checks a list of files, each with a node index, that keeps the latest file at its end and holds
 * at most ten. `Update` adds or moves an entry, and `GetText` and `SetText` carry the list to and
 * from one line of quoted text.
 */
#include "myVCL/LastNodeList.h"

#include <gtest/gtest.h>

using namespace orrelin;

namespace {

std::string Files(const T_LastNodeList& list)
{
    std::string s;
    for (int i = 0; i < list.Count(); ++i)
        s += list.GetItem(i)->FileName + ":" + std::to_string(list.GetItem(i)->NodeIndex) + " ";
    return s;
}

} // namespace

TEST(LastNodeList, TextRoundTrip)
{
    T_LastNodeList list;
    list.Update(3, "/n/a.qon");
    list.Update(0, "/n/with blank \"q\".qon");
    const std::string text = list.GetText();
    // Quoting happens twice, once for the fields and once for the items, so a quote inside a file
    // name appears four times.
    EXPECT_EQ(text, "\"3,\"\"/n/a.qon\"\"\",\"0,\"\"/n/with blank \"\"\"\"q\"\"\"\".qon\"\"\"");

    T_LastNodeList back;
    back.SetText(text);
    EXPECT_EQ(Files(back), Files(list));
}

TEST(LastNodeList, SetTextAppendsAndToleratesBrokenItems)
{
    T_LastNodeList list;
    list.Update(1, "/x.qon");
    list.SetText("\"7,/y.qon\",junk,\"z,/z.qon\"");
    // An item without a comma becomes an empty name with index 0, and an index that is no number
    // is read as 0.
    EXPECT_EQ(Files(list), "/x.qon:1 /y.qon:7 :0 /z.qon:0 ");
}

TEST(LastNodeList, UpdateMovesAndCaps)
{
    T_LastNodeList list;
    for (int i = 0; i < 10; ++i)
        list.Update(i, "/f" + std::to_string(i));
    list.Update(42, "/f0");  // moves to the end, list does not grow
    EXPECT_EQ(list.Count(), 10);
    EXPECT_EQ(list.GetItem(9)->FileName, "/f0");
    EXPECT_EQ(list.GetItem(9)->NodeIndex, 42);
    EXPECT_EQ(list.GetItem(0)->FileName, "/f1");

    list.Update(5, "/f10");  // an eleventh file drops the oldest
    EXPECT_EQ(list.Count(), 10);
    EXPECT_EQ(list.GetItem(0)->FileName, "/f2");
    EXPECT_EQ(list.IndexOfFile("/f1"), -1);
    // The path is compared in its simplified form, so this spelling finds `/f10`.
    EXPECT_EQ(list.IndexOfFile("/x/../f10"), 9);
}
