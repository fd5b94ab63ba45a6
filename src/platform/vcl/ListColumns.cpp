/*
 * Holds the columns of a list view and reports their changes to one observer. A setter ignores an
 * equal value; otherwise it stores the new one and has the list report the column's current index,
 * while adding or removing columns reports -1. Inside an update bracket a change is only marked as
 * pending, and the last EndUpdate sends a single ColumnsChanged.
 */
#include "platform/vcl/ListColumns.h"

#include "platform/vcl/SysUtils.h"

#include <algorithm>

namespace vcl {

void TListColumn::SetCaption(std::string caption)
{
    if (caption == caption_)
        return;
    caption_ = std::move(caption);
    Changed();
}

void TListColumn::SetWidth(int width)
{
    if (width == width_)
        return;
    width_ = width;
    Changed();
}

void TListColumn::SetAlignment(TAlignment alignment)
{
    if (alignment == alignment_)
        return;
    alignment_ = alignment;
    Changed();
}

void TListColumn::SetImageIndex(int index)
{
    if (index == imageIndex_)
        return;
    imageIndex_ = index;
    Changed();
}

// Searched for on each call, so it stays right after a column before this one is deleted.
int TListColumn::Index() const { return owner_->IndexOf(this); }

void TListColumn::Changed() { owner_->Changed(Index()); }

void TListColumns::CheckIndex(int index) const
{
    if (index < 0 || index >= Count())
        throw Exception("List index out of bounds (" + std::to_string(index) + ")");
}

TListColumn& TListColumns::Items(int index)
{
    CheckIndex(index);
    return *columns_[static_cast<size_t>(index)];
}

const TListColumn& TListColumns::Items(int index) const
{
    CheckIndex(index);
    return *columns_[static_cast<size_t>(index)];
}

TListColumn& TListColumns::Add()
{
    // Each column is its own heap object, so references to it survive growth of the vector. The
    // constructor is private, which rules out make_unique.
    columns_.push_back(std::unique_ptr<TListColumn>(new TListColumn(this)));
    TListColumn& column = *columns_.back();
    Changed(-1);
    return column;
}

void TListColumns::Delete(int index)
{
    CheckIndex(index);
    columns_.erase(columns_.begin() + index);
    Changed(-1);
}

void TListColumns::Clear()
{
    if (columns_.empty())
        return;
    columns_.clear();
    Changed(-1);
}

int TListColumns::IndexOf(const TListColumn* column) const
{
    const auto it = std::find_if(columns_.begin(), columns_.end(), [column](const auto& c) { return c.get() == column; });
    return it == columns_.end() ? -1 : static_cast<int>(it - columns_.begin());
}

void TListColumns::EndUpdate()
{
    // A call without an open bracket is ignored, and an inner EndUpdate only counts down.
    if (updateCount_ == 0 || --updateCount_ > 0)
        return;
    if (pending_) {
        // Cleared before the call, so changes the observer makes in a bracket of its own are
        // marked afresh.
        pending_ = false;
        if (observer_)
            observer_->ColumnsChanged();
    }
}

void TListColumns::Changed(int index)
{
    if (updateCount_ > 0) {
        pending_ = true;
        return;
    }
    if (!observer_)
        return;
    if (index < 0)
        observer_->ColumnsChanged();
    else
        observer_->ColumnChanged(index);
}

void TListColumns::StoreWidth(int index, int width)
{
    CheckIndex(index);
    columns_[static_cast<size_t>(index)]->width_ = width;
}

} // namespace vcl
