#pragma once
// Tab groups: named sets of notebook files that are reopened together, kept in the ".tab" XML
// file beside the settings file.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orrelin {

class T_TabItem {
public:
    std::string FileName;
    bool ReadOnly = false;     // the page was read-only
    bool ReadFile = false;     // page state recorded and restored by the page control
    int SelectedIndex = 0;     // pre-order position of the selected node
    bool TreeVisible = false;  // the page's node tree was shown

    void Assign(const T_TabItem& source) { *this = source; }
    // One "<TabItem ... />" line ended by CR LF.
    std::string GetXml() const;
};

class T_TabGroup {
public:
    int ActivePage = 0;  // index of the item that was active
    std::string Title;

    int Count() const { return static_cast<int>(items_.size()); }
    T_TabItem* GetItem(int index) const { return items_.at(static_cast<size_t>(index)).get(); }
    T_TabItem* Add();
    void Delete(int index);
    void Clear() { items_.clear(); }
    void Assign(const T_TabGroup& source);
    std::string GetXml() const;

private:
    std::vector<std::unique_ptr<T_TabItem>> items_;
};

class T_TabGroupList {
public:
    std::string FileName;  // the ".tab" file

    int Count() const { return static_cast<int>(groups_.size()); }
    T_TabGroup* GetItem(int index) const { return groups_.at(static_cast<size_t>(index)).get(); }
    T_TabGroup* Add();
    void Delete(int index);
    void Move(int curIndex, int newIndex);
    void Clear() { groups_.clear(); }
    void Assign(const T_TabGroupList& source);

    // Remembers the name and reads the file when it exists and starts with the XML header;
    // anything else leaves the list empty without an error.
    void LoadFromFile(const std::string& fileName);
    // Raises "ファイル内容が異常です。" for another root, and the parser's errors as they come.
    void LoadFromText(std::string_view text);
    // A non-empty name replaces FileName; the file is replaced atomically.
    void SaveToFile(const std::string& fileName = {});
    // The file's text from its second line on.
    std::string GetXml() const;

private:
    std::vector<std::unique_ptr<T_TabGroup>> groups_;
};

} // namespace orrelin
