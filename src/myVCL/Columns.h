#pragma once
// The column layout of a list: one item per column (caption, width, alignment, visible), kept in
// the settings as comma text, applied to a list view's columns and read back from them. The menu
// of columns that the user checks on and off is built in myVCL/ui/ColumnMenu.h.

#include "platform/vcl/ListColumns.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orrelin {

class T_ColumnItemList;

class T_ColumnItem {
public:
    uint8_t Alignment = 0;  // 0 left, 1 right, 2 centre
    std::string Caption;    // may hold a hot-key "&"
    T_ColumnItemList* Owner = nullptr;
    int Width = 50;

    bool Visible() const { return visible_; }
    // Stores the value, then tells the owner (Changed); an item without an owner is the
    // program's fault.
    void SetVisible(bool value);

private:
    bool visible_ = true;
};

class T_ColumnItemList {
public:
    T_ColumnItemList() = default;
    virtual ~T_ColumnItemList() = default;
    T_ColumnItemList(const T_ColumnItemList&) = delete;
    T_ColumnItemList& operator=(const T_ColumnItemList&) = delete;

    int Count() const { return static_cast<int>(items_.size()); }
    T_ColumnItem* Items(int index) const;
    void Clear() { items_.clear(); }

    // The item whose caption without hot key equals `caption` exactly takes these values when
    // `update`, keeps its own otherwise; without such an item a new one is appended.
    void AddColumn(const std::string& caption, int width, bool update, bool visible, uint8_t alignment);
    // The first item whose caption matches ignoring hot keys and case, or -1.
    int IndexOfCaption(const std::string& caption) const;
    // The item at `from` moves to `to`; the items between shift by one. Either index outside
    // the list raises vcl::Exception.
    void Move(int from, int to);
    // From another layout: its items in order.
    void Assign(const T_ColumnItemList& source);
    // From a list view's columns: visibility and widths read back; columns without an item are
    // appended. Nothing when the view has no columns.
    void Assign(const vcl::TListColumns& source);
    // Onto a list view's columns: one column per visible item, in order. The first item must be
    // visible (the program's own rule; a layout read from the settings is mended by SetText).
    void AssignTo(vcl::TListColumns& dest) const;
    void AssignTo(T_ColumnItemList& dest) const { dest.Assign(*this); }

    // The layout text: comma text of one record per column, each the comma text of
    // "alignment=%d", "caption=%s", "visible=%d", "width=%d". Empty for no columns.
    virtual std::string GetText() const;
    // Reads a layout text; malformed numbers take their defaults (alignment 0, width 50), and a
    // text whose first column is hidden keeps it visible.
    virtual void SetText(const std::string& text);
    virtual void Changed(T_ColumnItem* item);

    std::function<void(T_ColumnItemList*, T_ColumnItem*)> OnChange;

private:
    std::vector<std::unique_ptr<T_ColumnItem>> items_;
};

} // namespace orrelin
