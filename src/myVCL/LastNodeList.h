#pragma once
// The node shown last in each recently closed notebook, kept in one settings value.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orrelin {

struct T_LastNodeItem {
    int NodeIndex = 0;     // pre-order position over the whole node tree
    std::string FileName;  // the notebook file
};

class T_LastNodeList {
public:
    static constexpr int kMaxCount = 10;

    int Count() const { return static_cast<int>(items_.size()); }
    T_LastNodeItem* GetItem(int index) const { return items_.at(static_cast<size_t>(index)).get(); }

    // Comma text of items "index,"file"", oldest first.
    std::string GetText() const;
    // Appends an entry for each item of the comma text; a broken item gives index 0.
    void SetText(std::string_view text);
    // The entry of the same file, or -1.
    int IndexOfFile(std::string_view fileName) const;
    // The file's entry takes the new index and moves to the end; a new file is appended and the
    // oldest entries beyond ten are dropped.
    void Update(int nodeIndex, std::string_view fileName);
    void Clear() { items_.clear(); }

private:
    std::vector<std::unique_ptr<T_LastNodeItem>> items_;
};

} // namespace orrelin
