/*
 * Checks vcl::TStringList as a container of byte strings in code page 932: splitting text into
 * items and joining them again, name=value access, editing with attached objects, sorted order and
 * file storage. Most tests build an unsorted list through ListOf, change its settings, and compare
 * the whole content through ItemsOf, so a wrong order or a surplus item fails as well as a wrong
 * value. The settings matter in sequence: sorting, duplicate handling and case sensitivity change
 * what later calls accept. Tests with non-ASCII text guard the two-byte characters, whose second
 * byte can look like a delimiter.
 */
#include "platform/vcl/Classes.h"

#include "platform/win/Codepage932.h"
#include "platform/win/Files.h"
#include "support/StringListItems.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

using namespace win::literals;
using namespace std::string_literals;
using vcl::TDuplicates;
using vcl::TStringList;
using Items = std::vector<std::string>;

namespace {

using testsupport::ItemsOf;

// Adds to a list with default settings, so order and repeated items stay as given. A test that
// wants a sorted list turns sorting on afterwards, which also reorders what is already there.
TStringList ListOf(const Items& items)
{
    TStringList list;
    for (const auto& s : items)
        list.Add(s);
    return list;
}

// Brackets each item and converts it to UTF-8, so that a failure message tells an empty list from
// an empty item and shows blanks at the ends.
std::string Show(const Items& items)
{
    std::string out;
    for (const auto& s : items)
        out += "<" + win::SjisToUtf8(s) + ">";
    return out;
}

TEST(StringListText, SetSplitsAtEveryKindOfLineEnd)
{
    // A line end closes an item rather than separating two, so "a\r\n" is one item and "a\r\n\r\n"
    // is two, the second empty. CR LF counts once, but "\n\r" is two line ends and leaves an empty
    // item between them. Blanks and NUL bytes are ordinary text here.
    const struct { std::string text; Items expected; } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\n", {"a"}},
        {"\r\n", {""}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"a\r\n\r\n", {"a", ""}},
        {"a\rb\nc\r\nd", {"a", "b", "c", "d"}},
        {"a\n\rb", {"a", "", "b"}},
        {"a\r\r\nb", {"a", "", "b"}},
        {" a \t\r\n", {" a \t"}},
        {"日本\r\n語\n"_sj, {"日本"_sj, "語"_sj}},
        {std::string("a\0b\r\nc", 6), {std::string("a\0b", 3), "c"}},
    };
    for (const auto& c : cases) {
        TStringList list;
        // The earlier item proves that SetText replaces the content instead of appending to it.
        list.Add("old");
        list.SetText(c.text);
        EXPECT_EQ(ItemsOf(list), c.expected) << Show({c.text});
    }
}

TEST(StringListText, GetEndsEveryItemWithCrLf)
{
    // An empty list and a list holding one empty item must give different text, or reading it back
    // could not tell them apart.
    EXPECT_EQ(ListOf({}).Text(), "");
    EXPECT_EQ(ListOf({""}).Text(), "\r\n");
    EXPECT_EQ(ListOf({"a", "", "日本"_sj}).Text(), "a\r\n\r\n日本\r\n"_sj);
    TStringList list;
    // The list keeps items, not the source text: the lone LF comes back as CR LF.
    list.SetText("a\nb\r\n");
    EXPECT_EQ(list.Text(), "a\r\nb\r\n");
}

TEST(StringListCommaText, Set)
{
    // Blanks separate items just as commas do, and blanks around a comma add nothing. A comma that
    // is the very last character adds an empty item: "a," gives two, while "a, " gives one. A
    // closing quote ends its item even without a delimiter after it, so "a b"c gives "a b" and
    // "c". A NUL ends the parse, and a comma right before it counts as the last character.
    const struct { std::string text; Items expected; } cases[] = {
        {"", {}},
        {"   ", {}},
        {"a", {"a"}},
        {"a,b", {"a", "b"}},
        {"a,,b", {"a", "", "b"}},
        {"a,", {"a", ""}},
        {",", {"", ""}},
        {",a", {"", "a"}},
        {"a, ", {"a"}},  // the delimiter is not the last character
        {"a b,c", {"a", "b", "c"}},
        {"  a ,  b  ", {"a", "b"}},
        {"\"x\"\"y\",z", {"x\"y", "z"}},
        {"\"a b\"c", {"a b", "c"}},
        {"\"a,b\", \"\"", {"a,b", ""}},
        {"\"\"", {""}},
        {"\"abc", {"abc"}},  // no closing quote: the item runs to the end
        {"\"a\r\nb\",c", {"a\r\nb", "c"}},
        {std::string("a,b\0,c", 6), {"a", "b"}},
        {std::string("a,\0b", 4), {"a", ""}},
        {"日本,\"語 x\",表"_sj, {"日本"_sj, "語 x"_sj, "表"_sj}},
        {"acFileNew=Ctrl+N,\"caption=a b\"", {"acFileNew=Ctrl+N", "caption=a b"}},
        {"caption=\"a b\"", {"caption=\"a", "b\""}},  // a quote inside an item is text
    };
    for (const auto& c : cases) {
        TStringList list;
        list.Add("old");
        list.SetCommaText(c.text);
        EXPECT_EQ(ItemsOf(list), c.expected) << Show({c.text});
    }
}

TEST(StringListCommaText, Get)
{
    // A lone empty item is written as "" because bare it would equal the empty list; two empty
    // items need no quotes, since "," reads back as two. Items with a blank, comma, quote, control
    // character or NUL are quoted, and an inner quote is doubled. An equals sign alone needs no
    // quoting.
    const struct { Items items; std::string expected; } cases[] = {
        {{}, ""},
        {{""}, "\"\""},
        {{"", ""}, ","},
        {{"a", ""}, "a,"},
        {{"a", "b"}, "a,b"},
        {{"a b"}, "\"a b\""},
        {{"a,b"}, "\"a,b\""},
        {{"x\"y"}, "\"x\"\"y\""},
        {{"\t", "\x01"}, "\"\t\",\"\x01\""},
        {{std::string("a\0b", 3)}, std::string("\"a\0b\"", 5)},
        {{"日本語"_sj, "表"_sj}, "日本語,表"_sj},
        {{"a=1", "b=x y"}, "a=1,\"b=x y\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ListOf(c.items).CommaText(), c.expected) << Show(c.items);
}

TEST(StringListCommaText, CommaTextIgnoresDelimiterAndQuoteChar)
{
    // The configured delimiter and quote character apply to DelimitedText alone. CommaText keeps
    // to the comma and the double quote in both directions, so "x;y" stays one item and the single
    // quotes around z remain part of the text.
    TStringList list = ListOf({"a b", "c"});
    list.SetDelimiter(';');
    list.SetQuoteChar('\'');
    EXPECT_EQ(list.CommaText(), "\"a b\",c");
    EXPECT_EQ(list.DelimitedText(), "'a b';c");
    list.SetCommaText("x;y,'z'");
    EXPECT_EQ(ItemsOf(list), (Items{"x;y", "'z'"}));
}

// "表" is 0x95 0x5C and "ソ" 0x83 0x5C: their trail bytes equal a backslash delimiter.
TEST(StringListCommaText, TrailBytesAreNeverDelimiters)
{
    TStringList list;
    list.SetDelimiter('\\');
    list.SetDelimitedText("表\\ソ\\a"_sj);
    EXPECT_EQ(ItemsOf(list), (Items{"表"_sj, "ソ"_sj, "a"}));
    EXPECT_EQ(list.DelimitedText(), "表\\ソ\\a"_sj);
    // A lone lead byte at the end of an item would join the delimiter that follows it.
    list.Clear();
    // Joined bare, the two items would be the bytes 83 5C 62, which read as ソ followed by b: one
    // item instead of two. The round trip below has to give both back.
    list.Add("\x83");
    list.Add("b");
    TStringList back;
    back.SetDelimiter('\\');
    back.SetDelimitedText(list.DelimitedText());
    EXPECT_EQ(ItemsOf(back), ItemsOf(list));
}

TEST(StringListCommaText, RoundTripOfArbitraryItems)
{
    // The fixed seed makes each run draw the same items, so a failure can be repeated.
    std::mt19937 random(20240601);
    // Drawn byte by byte, not by character, so the two-byte characters are torn apart and stray
    // lead and trail bytes land next to delimiters and quotes.
    const std::string alphabet = "ab ,\"\t|\\=;'"s + "表ソ日本"_sj + "\x83\x81\xe0\x7f\r\n";
    for (const char delimiter : {',', '|', '\\', ';'}) {
        for (int round = 0; round < 400; ++round) {
            // Zero to four items of zero to five bytes: empty lists, single empty items and runs
            // of empty items all turn up.
            Items items(random() % 5);
            for (auto& item : items) {
                const size_t length = random() % 6;
                // About one byte in four comes from the range 1 to 255. NUL is left out of these
                // random items.
                for (size_t i = 0; i < length; ++i)
                    item += random() % 4 == 0 ? static_cast<char>(1 + random() % 255) : alphabet[random() % alphabet.size()];
            }
            TStringList list = ListOf(items);
            list.SetDelimiter(delimiter);
            // The text does not carry its delimiter, so the reading list must be given the same
            // one before parsing.
            TStringList back;
            back.SetDelimiter(delimiter);
            back.SetDelimitedText(list.DelimitedText());
            ASSERT_EQ(ItemsOf(back), items) << "delimiter " << delimiter << " " << Show(items);
            back.SetCommaText(list.CommaText());
            ASSERT_EQ(ItemsOf(back), items) << Show(items);
        }
    }
}

TEST(StringListNames, NamesValuesAndLookup)
{
    // The first equals sign splits an item, so "B=2=3" has the name B and the value "2=3". An item
    // without one has neither name nor value.
    const TStringList list = ListOf({"a=1", "B=2=3", "c", "=e", "d=", "日本=語"_sj});
    const struct { int index; std::string name, value; } items[] = {
        {0, "a", "1"}, {1, "B", "2=3"}, {2, "", ""}, {3, "", "e"}, {4, "d", ""}, {5, "日本"_sj, "語"_sj},
    };
    for (const auto& c : items) {
        EXPECT_EQ(list.Names(c.index), c.name) << c.index;
        EXPECT_EQ(list.ValueFromIndex(c.index), c.value) << c.index;
    }
    // Names match without regard to case. "c" is not found because it has no equals sign, and for
    // the same reason the empty name finds "=e" at 3 instead of "c" at 2. A name with an empty
    // value and an unknown name both yield "", so the index is what tells them apart.
    const struct { std::string name; int index; std::string value; } lookups[] = {
        {"a", 0, "1"}, {"A", 0, "1"}, {"b", 1, "2=3"}, {"c", -1, ""}, {"", 3, "e"}, {"d", 4, ""}, {"日本"_sj, 5, "語"_sj}, {"x", -1, ""},
    };
    for (const auto& c : lookups) {
        EXPECT_EQ(list.IndexOfName(c.name), c.index) << c.name;
        EXPECT_EQ(list.Values(c.name), c.value) << c.name;
    }
}

TEST(StringListNames, SetValues)
{
    TStringList list = ListOf({"a=1", "b=2", "c=3"});
    // The object follows its item: deleting "a=1" below moves the item from index 1 to 0, and 42
    // has to move along.
    list.SetObjects(1, 42);
    // Finds "b=2" regardless of case and rewrites it with the caller's spelling of the name. Of
    // the next calls, an unknown name is appended, an empty value deletes the item, and an empty
    // value for an unknown name adds nothing.
    list.SetValues("B", "x=y");
    list.SetValues("new", "n");
    list.SetValues("a", "");
    list.SetValues("missing", "");
    EXPECT_EQ(ItemsOf(list), (Items{"B=x=y", "c=3", "new=n"}));
    EXPECT_EQ(std::any_cast<int>(list.Objects(0)), 42);

    TStringList sorted = ListOf({"b=2", "d=4"});
    // On a sorted list a new pair goes to its place in the order instead of the end, and replacing
    // a value must work although SetStrings raises there.
    sorted.SetSorted(true);
    sorted.SetValues("b", "9");
    sorted.SetValues("c", "3");
    sorted.SetValues("a", "1");
    EXPECT_EQ(ItemsOf(sorted), (Items{"a=1", "b=9", "c=3", "d=4"}));
}

TEST(StringList, EditingKeepsStringsWithTheirObjects)
{
    TStringList list;
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(list.AddObject(std::string(1, static_cast<char>('a' + i)), i), i);
    // Gives a x b c d. x has no object, and still has none at the end, when it has become "y" at
    // index 3.
    list.Insert(1, "x");
    list.Move(0, 3);      // x b c a d
    list.Exchange(0, 4);  // d b c a x
    list.Delete(1);       // d c a x
    list.SetStrings(3, "y");
    EXPECT_EQ(ItemsOf(list), (Items{"d", "c", "a", "y"}));
    EXPECT_EQ(std::any_cast<int>(list.Objects(0)), 3);
    EXPECT_EQ(std::any_cast<int>(list.Objects(2)), 0);
    EXPECT_FALSE(list.Objects(3).has_value());

    TStringList copy;
    copy.Add("gone");
    copy.Assign(list);
    EXPECT_EQ(ItemsOf(copy), ItemsOf(list));
    EXPECT_EQ(std::any_cast<int>(copy.Objects(1)), 2);
    copy.Clear();
    EXPECT_EQ(copy.Count(), 0);
}

TEST(StringList, BadIndexesRaise)
{
    // With two items the valid indexes are 0 and 1; Insert also takes 2, which appends. The
    // comparison at the end shows too that the failed calls left the list unchanged.
    TStringList list = ListOf({"a", "b"});
    EXPECT_THROW(list.Strings(-1), vcl::EStringListError);
    EXPECT_THROW(list.Strings(2), vcl::EStringListError);
    EXPECT_THROW(list.Objects(2), vcl::EStringListError);
    EXPECT_THROW(list.Delete(2), vcl::EStringListError);
    EXPECT_THROW(list.Insert(3, "x"), vcl::EStringListError);
    EXPECT_THROW(list.Move(0, 2), vcl::EStringListError);
    EXPECT_THROW(list.Exchange(-1, 0), vcl::EStringListError);
    EXPECT_THROW(list.Names(5), vcl::EStringListError);
    list.Insert(2, "end");
    EXPECT_EQ(ItemsOf(list), (Items{"a", "b", "end"}));
}

TEST(StringList, IndexOfFollowsCaseSensitive)
{
    // Ignoring case, the first match wins, so "ABC" finds "Abc" at 0. Once case counts, "abc" is
    // found at 1 and "ABC" not at all.
    TStringList list = ListOf({"Abc", "abc", "日本"_sj});
    EXPECT_EQ(list.IndexOf("ABC"), 0);
    EXPECT_EQ(list.IndexOf("日本"_sj), 2);
    EXPECT_EQ(list.IndexOf("x"), -1);
    list.SetCaseSensitive(true);
    EXPECT_EQ(list.IndexOf("abc"), 1);
    EXPECT_EQ(list.IndexOf("ABC"), -1);
}

TEST(SortedStringList, AddFollowsDuplicates)
{
    // The strings arrive as b, a, c, A, B. When duplicates are ignored, Add returns the index of
    // the equal item already there: 0 for A and 1 for B. When they are accepted, A goes in behind
    // a at 1, which pushes b to 2, so B lands at 3.
    const struct { TDuplicates duplicates; Items expected; std::vector<int> indexes; } cases[] = {
        {TDuplicates::dupIgnore, {"a", "b", "c"}, {0, 0, 2, 0, 1}},
        {TDuplicates::dupAccept, {"a", "A", "b", "B", "c"}, {0, 0, 2, 1, 3}},
    };
    for (const auto& c : cases) {
        TStringList list;
        list.SetSorted(true);
        list.SetDuplicates(c.duplicates);
        std::vector<int> indexes;
        for (const char* s : {"b", "a", "c", "A", "B"})
            indexes.push_back(list.Add(s));
        EXPECT_EQ(ItemsOf(list), c.expected);
        EXPECT_EQ(indexes, c.indexes);
    }
    // "A" is a duplicate of "a" only while case is ignored. The refused Add leaves the list as it
    // was, and the same call succeeds once case counts.
    TStringList list = ListOf({"a"});
    list.SetSorted(true);
    list.SetDuplicates(TDuplicates::dupError);
    EXPECT_THROW(list.Add("A"), vcl::EStringListError);
    EXPECT_EQ(ItemsOf(list), Items{"a"});
    list.SetCaseSensitive(true);
    EXPECT_NO_THROW(list.Add("A"));
    EXPECT_EQ(list.Count(), 2);
}

TEST(SortedStringList, FindAndOrderChangingCallsOnASortedList)
{
    TStringList list = ListOf({"かき"_sj, "b", "あい"_sj, "a", "C"});
    list.SetSorted(true);
    EXPECT_EQ(ItemsOf(list), (Items{"a", "b", "C", "あい"_sj, "かき"_sj}));
    const struct { std::string s; bool found; int index; } finds[] = {
        {"A", true, 0}, {"c", true, 2}, {"bb", false, 2}, {"", false, 0}, {"z", false, 3}, {"かき"_sj, true, 4},
    };
    for (const auto& f : finds) {
        // No case expects -1, so a Find that leaves the index unset is noticed. When nothing
        // matches, the index is the place for insertion: "bb" belongs at 2, between b and C, and
        // "z" at 3, before the kana.
        int index = -1;
        EXPECT_EQ(list.Find(f.s, index), f.found) << f.s;
        EXPECT_EQ(index, f.index) << f.s;
        EXPECT_EQ(list.IndexOf(f.s), f.found ? f.index : -1) << f.s;
    }
    // Each of these could break the order, so they raise on a sorted list; the count of 5 shows
    // that nothing was inserted. Add picks the place itself.
    EXPECT_THROW(list.Insert(0, "x"), vcl::EStringListError);
    EXPECT_THROW(list.SetStrings(0, "x"), vcl::EStringListError);
    EXPECT_THROW(list.Move(0, 1), vcl::EStringListError);
    EXPECT_THROW(list.Exchange(0, 1), vcl::EStringListError);
    EXPECT_EQ(list.Count(), 5);
    EXPECT_EQ(list.Add("B0"), 2);
}

TEST(SortedStringList, SortIsStableAndCarriesObjects)
{
    TStringList list;
    // Each object is the item's original position. Ignoring case, A, a and a are equal and must
    // stay in the order 1, 2, 5, as b and B stay in the order 0, 3.
    const Items strings = {"b", "A", "a", "B", "c", "a"};
    for (size_t i = 0; i < strings.size(); ++i)
        list.AddObject(strings[i], static_cast<int>(i));
    list.Sort();
    EXPECT_EQ(ItemsOf(list), (Items{"A", "a", "a", "b", "B", "c"}));
    std::vector<int> objects;
    for (int i = 0; i < list.Count(); ++i)
        objects.push_back(std::any_cast<int>(list.Objects(i)));
    EXPECT_EQ(objects, (std::vector<int>{1, 2, 5, 0, 3, 4}));
}

TEST(SortedStringList, CaseSensitivityKeepsASortedListSorted)
{
    TStringList list = ListOf({"b", "B", "a", "A"});
    list.SetSorted(true);
    list.SetDuplicates(TDuplicates::dupAccept);
    // The items were ordered with b equal to B. Now that case counts, neighbours must differ
    // strictly, and IndexOf must find each exact spelling.
    list.SetCaseSensitive(true);
    for (int i = 1; i < list.Count(); ++i)
        EXPECT_LT(list.CompareStrings(list[i - 1], list[i]), 0) << i;
    for (const char* s : {"a", "A", "b", "B"})
        EXPECT_EQ(list[list.IndexOf(s)], s);
}

TEST(StringList, CustomSortOrdersAnUnsortedListOnly)
{
    // Compares lengths in bytes, so 日本 counts 4 and goes last. The sizes are cast first because an
    // unsigned difference would wrap below zero.
    const auto byLength = [](const TStringList& l, int a, int b) {
        return static_cast<int>(l[a].size()) - static_cast<int>(l[b].size());
    };
    TStringList list = ListOf({"ccc", "a", "bb", "x", "日本"_sj});
    list.CustomSort(byLength);
    EXPECT_EQ(ItemsOf(list), (Items{"a", "x", "bb", "ccc", "日本"_sj}));
    // Sorting restores the list's own order, and the second CustomSort must leave it alone.
    list.SetSorted(true);
    list.CustomSort(byLength);
    EXPECT_EQ(ItemsOf(list), (Items{"a", "bb", "ccc", "x", "日本"_sj}));
}

TEST(StringList, AssignIntoASortedListSortsAndKeepsTheOldItemsOnFailure)
{
    TStringList target = ListOf({"keep"});
    target.SetSorted(true);
    // The source is unsorted and holds b and B; the sorted target orders them and, with its
    // default duplicate setting, drops the later B.
    target.Assign(ListOf({"b", "a", "B"}));
    EXPECT_EQ(ItemsOf(target), (Items{"a", "b"}));
    target.SetDuplicates(TDuplicates::dupError);
    // The second item fails as a duplicate after the first was acceptable, so the old items
    // survive only if they are not given up before the whole copy succeeds.
    EXPECT_THROW(target.Assign(ListOf({"x", "X"})), vcl::EStringListError);
    EXPECT_EQ(ItemsOf(target), (Items{"a", "b"}));
}

TEST(StringList, FilesHoldTheTextAsItIs)
{
    QTemporaryDir dir;
    // The list takes file names in code page 932, so the path is converted from Qt's UTF-16; the
    // Japanese name exercises that conversion.
    const std::string name = win::QStringToSjis(dir.path()) + "/一覧.txt"_sj;
    ListOf({"日本"_sj, "", "a b"}).SaveToFile(name);
    EXPECT_EQ(win::ReadFileBytes(name), "日本\r\n\r\na b\r\n"_sj);

    // Written through Qt to get mixed line ends and a last line without one. Closing the file
    // flushes the data before the list reads it.
    QFile f(win::SjisToQString(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray::fromStdString("x\ny\r\n\r\n語"_sj));
    f.close();
    TStringList list = ListOf({"old"});
    list.LoadFromFile(name);
    EXPECT_EQ(ItemsOf(list), (Items{"x", "y", "", "語"_sj}));
    // A failed load raises and leaves the four items loaded before.
    EXPECT_THROW(list.LoadFromFile(name + "missing"), vcl::Exception);
    EXPECT_EQ(list.Count(), 4);
}

} // namespace
