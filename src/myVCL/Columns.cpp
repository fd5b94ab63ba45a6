/*
 * Holds an ordered list of column items and moves it between three forms: another item list, a
 * list view's columns and nested comma text. Loading from text or from another list clears the
 * items and rebuilds them through AddColumn, while reading a view back updates the existing items
 * in place. Each visibility assignment goes through the item's owner to Changed and on to
 * OnChange, so a handler can run many times during one load.
 */
#include "myVCL/Columns.h"

#include "platform/vcl/Classes.h"
#include "platform/vcl/Menus.h"

namespace orrelin {

namespace {

vcl::TAlignment ToAlignment(uint8_t alignment)
{
    switch (alignment) {
    case 1:
        return vcl::TAlignment::taRightJustify;
    case 2:
        return vcl::TAlignment::taCenter;
    default:
        return vcl::TAlignment::taLeftJustify;
    }
}

} // namespace

void T_ColumnItem::SetVisible(bool value)
{
    visible_ = value;
    if (!Owner)
        vcl::AssertionFailure("_Columns");
    // Reported even when the value is the same as before.
    Owner->Changed(this);
}

T_ColumnItem* T_ColumnItemList::Items(int index) const
{
    if (index < 0 || index >= Count())
        throw vcl::Exception("List index out of bounds (" + std::to_string(index) + ")");
    return items_[static_cast<size_t>(index)].get();
}

void T_ColumnItemList::AddColumn(const std::string& caption, int width, bool update, bool visible, uint8_t alignment)
{
    T_ColumnItem* item = nullptr;
    for (const auto& existing : items_) {
        // Only the stored caption is stripped: an item "&Size" is found by passing "Size".
        if (vcl::StripHotkey(existing->Caption) == caption) {
            item = existing.get();
            break;
        }
    }
    if (item && !update)
        return;
    if (!item) {
        // Items are held by pointer, so their addresses survive growth of the vector and moves;
        // Clear ends them.
        items_.push_back(std::make_unique<T_ColumnItem>());
        item = items_.back().get();
    }
    item->Alignment = alignment;
    item->Caption = caption;
    // The owner must be set before SetVisible, which asserts without one. Width follows later, so
    // a change handler called from there still sees the previous width.
    item->Owner = this;
    item->SetVisible(visible);
    item->Width = width;
}

void T_ColumnItemList::Move(int from, int to)
{
    // Called for their range checks alone, so a bad index throws before anything has moved.
    Items(from);
    Items(to);
    auto item = std::move(items_[static_cast<size_t>(from)]);
    items_.erase(items_.begin() + from);
    // The target index counts after the removal: moving 0 to 2 in A B C D leaves B C D, then gives
    // B C A D.
    items_.insert(items_.begin() + to, std::move(item));
}

int T_ColumnItemList::IndexOfCaption(const std::string& caption) const
{
    for (int i = 0; i < Count(); ++i) {
        if (vcl::AnsiSameCaption(items_[static_cast<size_t>(i)]->Caption, caption))
            return i;
    }
    return -1;
}

void T_ColumnItemList::Assign(const T_ColumnItemList& source)
{
    // Clearing first would empty the source when a list is assigned to itself.
    if (&source == this)
        return;
    Clear();
    for (const auto& item : source.items_)
        AddColumn(item->Caption, item->Width, false, item->Visible(), item->Alignment);
}

void T_ColumnItemList::Assign(const vcl::TListColumns& source)
{
    if (source.Count() == 0)
        return;
    // Everything is hidden first, so items without a column in the view end up hidden. Matched
    // items keep their place in the list, whatever the view's order.
    for (const auto& item : items_)
        item->SetVisible(false);
    for (int i = 0; i < source.Count(); ++i) {
        const vcl::TListColumn& column = source[i];
        const int index = IndexOfCaption(column.Caption());
        if (index >= 0) {
            T_ColumnItem* item = items_[static_cast<size_t>(index)].get();
            item->SetVisible(true);
            item->Width = column.Width();
        } else {
            AddColumn(column.Caption(), column.Width(), false, true, static_cast<uint8_t>(column.Alignment()));
        }
    }
}

void T_ColumnItemList::AssignTo(vcl::TListColumns& dest) const
{
    if (!items_.empty() && !items_.front()->Visible())
        vcl::AssertionFailure("_Columns");
    dest.BeginUpdate();
    try {
        dest.Clear();
        for (const auto& item : items_) {
            if (!item->Visible())
                continue;
            vcl::TListColumn& column = dest.Add();
            column.SetAlignment(ToAlignment(item->Alignment));
            column.SetCaption(vcl::StripHotkey(item->Caption));
            column.SetWidth(item->Width);
        }
    } catch (...) {
        // Each BeginUpdate needs its EndUpdate, also when filling the columns throws.
        dest.EndUpdate();
        throw;
    }
    dest.EndUpdate();
}

std::string T_ColumnItemList::GetText() const
{
    vcl::TStringList records;
    for (const auto& item : items_) {
        vcl::TStringList record;
        record.Add("alignment=" + std::to_string(item->Alignment));
        record.Add("caption=" + item->Caption);
        record.Add(std::string("visible=") + (item->Visible() ? "1" : "0"));
        record.Add("width=" + std::to_string(item->Width));
        // Each record becomes one quoted entry of the outer text, so its own commas do not split
        // it when SetText reads it back.
        records.Add(record.CommaText());
    }
    return records.CommaText();
}

void T_ColumnItemList::SetText(const std::string& text)
{
    Clear();
    vcl::TStringList records;
    records.SetCommaText(text);
    for (int i = 0; i < records.Count(); ++i) {
        vcl::TStringList record;
        record.SetCommaText(records[i]);
        // The later cast to one byte wraps, so 257 becomes 1; ToAlignment treats anything but 1
        // and 2 as left.
        const int alignment = vcl::StrToIntDef(record.Values("alignment"), 0);
        // Only an exact "0" hides the column; a record without this entry counts as visible.
        const bool visible = record.Values("visible") != "0";
        const int width = vcl::StrToIntDef(record.Values("width"), 50);
        AddColumn(record.Values("caption"), width, true, visible, static_cast<uint8_t>(alignment));
    }
    // The first column can never be hidden; a text that says otherwise (edited by hand) keeps it.
    if (!items_.empty() && !items_.front()->Visible())
        items_.front()->SetVisible(true);
}

void T_ColumnItemList::Changed(T_ColumnItem* item)
{
    if (OnChange)
        OnChange(this, item);
}

} // namespace orrelin
