#pragma once
// The class library's string list: code page 932 strings, each with an object slot, with the
// line, comma and name=value forms that the stored files and settings rely on.

#include "platform/vcl/SysUtils.h"

#include <any>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vcl {

// A bad index, a duplicate refused by dupError, or a change of order on a sorted list.
class EStringListError : public Exception {
public:
    using Exception::Exception;
};

// What a sorted list does when an equal string is added; unsorted lists accept every string.
enum class TDuplicates { dupIgnore, dupAccept, dupError };

class TStringList {
public:
    // <0, 0, >0 for the items at the two indexes.
    using TStringListSortCompare = std::function<int(const TStringList& list, int index1, int index2)>;

    int Count() const { return static_cast<int>(items_.size()); }

    const std::string& Strings(int index) const;
    const std::string& operator[](int index) const { return Strings(index); }
    void SetStrings(int index, std::string s);  // raises on a sorted list
    const std::any& Objects(int index) const;
    std::any& Objects(int index);
    void SetObjects(int index, std::any object);

    // The index the string went to. On a sorted list it goes to its sorted place; with dupIgnore
    // an equal string already there is answered instead and nothing is added.
    int Add(std::string s);
    int AddObject(std::string s, std::any object);
    void Insert(int index, std::string s);  // raises on a sorted list
    void InsertObject(int index, std::string s, std::any object);
    void Delete(int index);
    void Clear();
    void Move(int curIndex, int newIndex);  // raises on a sorted list
    void Exchange(int index1, int index2);  // raises on a sorted list
    // The strings and objects of `source`, added to this emptied list under its own rules.
    void Assign(const TStringList& source);

    // The first item equal to `s` by the list's comparison, or -1.
    int IndexOf(std::string_view s) const;
    // Binary search of a sorted list: true when an equal item exists; `index` is then the first
    // such item, otherwise the place where `s` would be inserted.
    bool Find(std::string_view s, int& index) const;

    void Sort();
    // Orders an unsorted list by `compare`; equal items keep their order. A sorted list keeps its
    // own order.
    void CustomSort(const TStringListSortCompare& compare);

    bool Sorted() const { return sorted_; }
    void SetSorted(bool value);
    TDuplicates Duplicates() const { return duplicates_; }
    void SetDuplicates(TDuplicates value) { duplicates_ = value; }
    bool CaseSensitive() const { return caseSensitive_; }
    void SetCaseSensitive(bool value);
    // AnsiCompareText, or AnsiCompareStr with CaseSensitive.
    int CompareStrings(std::string_view a, std::string_view b) const;

    // Every item followed by CR LF.
    std::string Text() const;
    // Splits at CR LF, a lone CR or a lone LF; a final line end adds no empty item.
    void SetText(std::string_view text);

    char Delimiter() const { return delimiter_; }
    void SetDelimiter(char value) { delimiter_ = value; }
    void SetQuoteChar(char value) { quoteChar_ = value; }
    // Items joined by Delimiter; an item holding a byte up to 0x20, QuoteChar or Delimiter is
    // quoted. Setting splits the same form (blanks separate unquoted items; NUL ends the text).
    std::string DelimitedText() const;
    void SetDelimitedText(std::string_view text);
    // DelimitedText with ',' and '"', whatever Delimiter and QuoteChar hold.
    std::string CommaText() const;
    void SetCommaText(std::string_view text);

    // The part before the first "=" ("" without one) and the part after it.
    std::string Names(int index) const;
    std::string ValueFromIndex(int index) const;
    int IndexOfName(std::string_view name) const;
    std::string Values(std::string_view name) const;
    // An empty value deletes the item; otherwise the item becomes (or is added as) name=value.
    void SetValues(std::string_view name, std::string_view value);

    void LoadFromFile(const std::string& fileName);
    void SaveToFile(const std::string& fileName) const;

private:
    struct Item {
        std::string string;
        std::any object;
    };

    void CheckIndex(int index) const;
    void CheckUnsorted() const;
    int AddSorted(std::string s, std::any object);
    int UpperBound(std::string_view s) const;
    void SortBy(const TStringListSortCompare& compare);

    std::vector<Item> items_;
    bool sorted_ = false;
    TDuplicates duplicates_ = TDuplicates::dupIgnore;
    bool caseSensitive_ = false;
    char delimiter_ = ',';
    char quoteChar_ = '"';
};

} // namespace vcl
