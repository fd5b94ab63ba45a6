/*
 * Keeps a list of code page 932 strings, each with an attached object, and converts it to and from
 * line text, delimited text and name=value entries. Bulk loading (SetText, SplitDelimited, Assign)
 * adds items one by one through Add or AddObject, so the list's own sorting and duplicate settings
 * apply to what comes in. While sorted_ is set, lookups and insertions use binary search, which
 * holds only as long as the items stay in CompareStrings order; operations that place an item by
 * index are therefore refused then, and a change of the comparison sorts again.
 */
#include "platform/vcl/Classes.h"

#include "platform/vcl/StrUtils.h"
#include "platform/win/Codepage932.h"
#include "platform/win/Files.h"

#include <algorithm>
#include <numeric>

namespace vcl {

using namespace win::literals;

namespace {

// Without the cast, bytes from 0x80 up would be negative where char is signed and would count as
// blanks.
bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= 0x20; }

// A lone lead byte at the end of an item could pair with a delimiter that is a trail byte.
bool NeedsQuotes(std::string_view s, char delimiter, char quote)
{
    // Steps by whole characters, because a trail byte can equal a delimiter such as '|' (0x7C)
    // without being one.
    for (size_t i = 0; i < s.size();) {
        const size_t length = win::PairedCharLengthAt(s, i);
        if (length == 1) {
            const char c = s[i];
            if (IsBlankOrControl(c) || c == quote || c == delimiter)
                return true;
            if (i + 1 == s.size() && win::IsDBCSLeadByte(c))
                return true;
        }
        i += length;
    }
    return false;
}

void SkipBlanks(std::string_view text, size_t& i)
{
    while (i < text.size() && IsBlankOrControl(text[i]))
        ++i;
}

std::string JoinDelimited(const TStringList& list, char delimiter, char quote)
{
    // An empty text reads back as no items, so a single empty item is written as two quotes.
    // Several empty items need no quotes: two of them give "," which splits into two again.
    if (list.Count() == 1 && list[0].empty())
        return std::string(2, quote);
    std::string out;
    for (int i = 0; i < list.Count(); ++i) {
        if (i > 0)
            out += delimiter;
        const std::string& s = list[i];
        if (NeedsQuotes(s, delimiter, quote))
            out += AnsiQuotedStr(s, quote);
        else
            out += s;
    }
    return out;
}

// Replaces the list's items. A blank or control character ends an unquoted item just as the
// delimiter does, so with ',' and '"' the text a b,"c d" gives three items: a, b and c d.
void SplitDelimited(TStringList& list, std::string_view text, char delimiter, char quote)
{
    list.Clear();
    // The text ends at its first NUL, as a C string would.
    text = text.substr(0, text.find('\0'));
    size_t i = 0;
    SkipBlanks(text, i);
    while (i < text.size()) {
        std::string item;
        if (text[i] == quote) {
            item = AnsiExtractQuotedStr(text, i, quote);
        } else {
            const size_t start = i;
            while (i < text.size() && !IsBlankOrControl(text[i]) && text[i] != delimiter)
                i += win::PairedCharLengthAt(text, i);
            item = text.substr(start, i - start);
        }
        list.Add(std::move(item));
        SkipBlanks(text, i);
        if (i < text.size() && text[i] == delimiter) {
            // The loop would end here without the empty item that follows a final delimiter: "a,"
            // gives "a" and an empty string.
            if (i + 1 == text.size())
                list.Add(std::string());
            ++i;
            SkipBlanks(text, i);
        }
    }
}

[[noreturn]] void IndexError(int index)
{
    throw EStringListError("リストのインデックスが範囲外です ("_sj + std::to_string(index) + ")");
}

} // namespace

void TStringList::CheckIndex(int index) const
{
    if (index < 0 || index >= Count())
        IndexError(index);
}

// Guards the operations that could put an item out of order and so mislead the binary search in
// Find. Delete keeps the order of the rest and does without it.
void TStringList::CheckUnsorted() const
{
    if (sorted_)
        throw EStringListError("ソートされたリストではこの操作はできません"_sj);
}

// The reference points into the item vector, so adding, deleting or moving items can invalidate
// it.
const std::string& TStringList::Strings(int index) const
{
    CheckIndex(index);
    return items_[static_cast<size_t>(index)].string;
}

void TStringList::SetStrings(int index, std::string s)
{
    CheckUnsorted();
    CheckIndex(index);
    items_[static_cast<size_t>(index)].string = std::move(s);
}

const std::any& TStringList::Objects(int index) const
{
    CheckIndex(index);
    return items_[static_cast<size_t>(index)].object;
}

std::any& TStringList::Objects(int index)
{
    CheckIndex(index);
    return items_[static_cast<size_t>(index)].object;
}

void TStringList::SetObjects(int index, std::any object)
{
    CheckIndex(index);
    items_[static_cast<size_t>(index)].object = std::move(object);
}

int TStringList::Add(std::string s) { return AddObject(std::move(s), std::any()); }

// Returns the index the item ended up at: the end of an unsorted list, or the place AddSorted
// chose.
int TStringList::AddObject(std::string s, std::any object)
{
    if (sorted_)
        return AddSorted(std::move(s), std::move(object));
    items_.push_back({std::move(s), std::move(object)});
    return Count() - 1;
}

// Find leaves the insertion point in `index` even when it finds nothing, so a new string goes
// straight there. The duplicate setting matters only when an equal string exists.
int TStringList::AddSorted(std::string s, std::any object)
{
    int index = 0;
    if (Find(s, index)) {
        switch (duplicates_) {
        case TDuplicates::dupIgnore:
            // The new string and its object are dropped; the existing item keeps its own object.
            return index;
        case TDuplicates::dupError:
            throw EStringListError("文字列リストは重複を許可していません"_sj);
        case TDuplicates::dupAccept:
            // After its equals, so that equal strings keep the order they were added in.
            index = UpperBound(s);
            break;
        }
    }
    items_.insert(items_.begin() + index, Item{std::move(s), std::move(object)});
    return index;
}

void TStringList::Insert(int index, std::string s) { InsertObject(index, std::move(s), std::any()); }

void TStringList::InsertObject(int index, std::string s, std::any object)
{
    CheckUnsorted();
    // Unlike CheckIndex, this admits index == Count(), which appends.
    if (index < 0 || index > Count())
        IndexError(index);
    items_.insert(items_.begin() + index, Item{std::move(s), std::move(object)});
}

void TStringList::Delete(int index)
{
    CheckIndex(index);
    items_.erase(items_.begin() + index);
}

void TStringList::Clear() { items_.clear(); }

void TStringList::Move(int curIndex, int newIndex)
{
    CheckUnsorted();
    CheckIndex(curIndex);
    CheckIndex(newIndex);
    if (curIndex == newIndex)
        return;
    Item item = std::move(items_[static_cast<size_t>(curIndex)]);
    items_.erase(items_.begin() + curIndex);
    // newIndex counts positions after the removal: moving 0 to 2 in A B C D leaves B C D, then
    // gives B C A D.
    items_.insert(items_.begin() + newIndex, std::move(item));
}

void TStringList::Exchange(int index1, int index2)
{
    CheckUnsorted();
    CheckIndex(index1);
    CheckIndex(index2);
    std::swap(items_[static_cast<size_t>(index1)], items_[static_cast<size_t>(index2)]);
}

void TStringList::Assign(const TStringList& source)
{
    // Assigning a list to itself would otherwise empty the source at the swap below.
    if (&source == this)
        return;
    std::vector<Item> previous;
    previous.swap(items_);
    try {
        // Only items are copied; this list keeps its own sorting, case and duplicate settings.
        // With dupError a repeated string throws, and the handler then puts the previous items
        // back.
        for (const Item& item : source.items_)
            AddObject(item.string, item.object);
    } catch (...) {
        items_.swap(previous);
        throw;
    }
}

int TStringList::CompareStrings(std::string_view a, std::string_view b) const
{
    return caseSensitive_ ? AnsiCompareStr(a, b) : AnsiCompareText(a, b);
}

int TStringList::IndexOf(std::string_view s) const
{
    if (sorted_) {
        int index = 0;
        return Find(s, index) ? index : -1;
    }
    for (int i = 0; i < Count(); ++i)
        if (CompareStrings(items_[static_cast<size_t>(i)].string, s) == 0)
            return i;
    return -1;
}

bool TStringList::Find(std::string_view s, int& index) const
{
    int low = 0, high = Count();
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (CompareStrings(items_[static_cast<size_t>(middle)].string, s) < 0)
            low = middle + 1;
        else
            high = middle;
    }
    index = low;
    return low < Count() && CompareStrings(items_[static_cast<size_t>(low)].string, s) == 0;
}

// Finds the first item greater than `s`, or Count() if there is none. It differs from Find in
// moving right on equality: for b in b, b, c it gives 2, where Find gives 0.
int TStringList::UpperBound(std::string_view s) const
{
    int low = 0, high = Count();
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (CompareStrings(items_[static_cast<size_t>(middle)].string, s) <= 0)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

void TStringList::SortBy(const TStringListSortCompare& compare)
{
    // The compare function reads the list by index, so the items stay in place while an index
    // order is sorted, and are moved once at the end.
    std::vector<int> order(items_.size());
    std::iota(order.begin(), order.end(), 0);
    // The stable sort keeps items that compare equal in their previous order. The comparison sees
    // the list unchanged throughout, since only `order` is rearranged.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return compare(*this, a, b) < 0; });
    std::vector<Item> sorted;
    sorted.reserve(items_.size());
    for (int i : order)
        sorted.push_back(std::move(items_[static_cast<size_t>(i)]));
    items_.swap(sorted);
}

void TStringList::Sort()
{
    SortBy([](const TStringList& list, int a, int b) {
        return list.CompareStrings(list.items_[static_cast<size_t>(a)].string, list.items_[static_cast<size_t>(b)].string);
    });
}

// A sorted list ignores the call, because another order would break its binary search.
void TStringList::CustomSort(const TStringListSortCompare& compare)
{
    if (!sorted_)
        SortBy(compare);
}

void TStringList::SetSorted(bool value)
{
    // Existing items are put in order before the flag promises it. Duplicates already present
    // stay, as the duplicate setting is checked only on adding. Clearing the flag leaves the order
    // as it is.
    if (value && !sorted_)
        Sort();
    sorted_ = value;
}

void TStringList::SetCaseSensitive(bool value)
{
    if (value == caseSensitive_)
        return;
    caseSensitive_ = value;
    // The two comparisons can order strings differently, so the old order may not suit searches
    // made with the new one.
    if (sorted_)
        Sort();
}

// The last item gets a line break too, so a list of one empty string gives CR LF and SetText reads
// one empty item back, not none.
std::string TStringList::Text() const
{
    size_t size = 0;
    for (const Item& item : items_)
        size += item.string.size() + 2;
    std::string text;
    text.reserve(size);
    for (const Item& item : items_) {
        text += item.string;
        text += "\r\n";
    }
    return text;
}

// CR LF, a lone CR and a lone LF each end a line, and a break at the very end adds no empty item:
// "a\n\nb\n" gives a, an empty string and b. Searching by bytes is sound because code page 932
// trail bytes start at 0x40.
void TStringList::SetText(std::string_view text)
{
    Clear();
    size_t i = 0;
    while (i < text.size()) {
        const size_t start = i;
        while (i < text.size() && text[i] != '\r' && text[i] != '\n')
            ++i;
        Add(std::string(text.substr(start, i - start)));
        if (i < text.size() && text[i] == '\r')
            ++i;
        if (i < text.size() && text[i] == '\n')
            ++i;
    }
}

std::string TStringList::DelimitedText() const { return JoinDelimited(*this, delimiter_, quoteChar_); }
void TStringList::SetDelimitedText(std::string_view text) { SplitDelimited(*this, text, delimiter_, quoteChar_); }
std::string TStringList::CommaText() const { return JoinDelimited(*this, ',', '"'); }
void TStringList::SetCommaText(std::string_view text) { SplitDelimited(*this, text, ',', '"'); }

std::string TStringList::Names(int index) const
{
    const std::string& s = Strings(index);
    const size_t equals = s.find('=');
    return equals == std::string::npos ? std::string() : s.substr(0, equals);
}

std::string TStringList::ValueFromIndex(int index) const
{
    const std::string& s = Strings(index);
    const size_t equals = s.find('=');
    return equals == std::string::npos ? std::string() : s.substr(equals + 1);
}

// Scans from the start even in a sorted list, since Find compares whole strings and not the part
// before '='. Items without '=' are passed over, and the first match wins.
int TStringList::IndexOfName(std::string_view name) const
{
    for (int i = 0; i < Count(); ++i) {
        const std::string_view s = items_[static_cast<size_t>(i)].string;
        const size_t equals = s.find('=');
        if (equals != std::string_view::npos && CompareStrings(s.substr(0, equals), name) == 0)
            return i;
    }
    return -1;
}

std::string TStringList::Values(std::string_view name) const
{
    const int index = IndexOfName(name);
    return index < 0 ? std::string() : ValueFromIndex(index);
}

// An empty value removes the entry, so Values returns an empty string for the name unless a later
// entry has the same name.
void TStringList::SetValues(std::string_view name, std::string_view value)
{
    const int index = IndexOfName(name);
    if (value.empty()) {
        if (index >= 0)
            Delete(index);
        return;
    }
    std::string line = std::string(name) + "=" + std::string(value);
    if (index < 0) {
        Add(std::move(line));
    } else if (sorted_) {
        // The new value can change the item's place in the order, so the item is removed and added
        // again. Its object is taken out first, as Delete would destroy it.
        std::any object = std::move(items_[static_cast<size_t>(index)].object);
        Delete(index);
        AddObject(std::move(line), std::move(object));
    } else {
        items_[static_cast<size_t>(index)].string = std::move(line);
    }
}

// The file is read completely before SetText clears the list, so an exception from reading leaves
// the old items in place.
void TStringList::LoadFromFile(const std::string& fileName) { SetText(win::ReadFileBytes(fileName)); }

void TStringList::SaveToFile(const std::string& fileName) const { win::WriteFileAtomic(fileName, Text()); }

} // namespace vcl
