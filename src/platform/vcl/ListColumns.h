#pragma once
// The columns of the class library's list view, kept apart from the widget: caption, width,
// alignment and header image of each column. The view follows them through an observer; an
// update bracket (BeginUpdate/EndUpdate) tells it once at its end.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vcl {

enum class TAlignment : uint8_t { taLeftJustify = 0, taRightJustify = 1, taCenter = 2 };

class TListColumns;

class TListColumnsObserver {
public:
    virtual ~TListColumnsObserver() = default;
    // Columns came or went, or several changed inside an update bracket.
    virtual void ColumnsChanged() = 0;
    // One column's caption, width, alignment or image changed.
    virtual void ColumnChanged(int index) = 0;
};

class TListColumn {
public:
    const std::string& Caption() const { return caption_; }  // code page 932
    void SetCaption(std::string caption);
    int Width() const { return width_; }
    void SetWidth(int width);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment alignment);
    // Image of the header's image list drawn right of the caption; -1 none.
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int index);
    int Index() const;

private:
    friend class TListColumns;
    explicit TListColumn(TListColumns* owner) : owner_(owner) {}
    void Changed();

    TListColumns* owner_;
    std::string caption_;
    int width_ = 50;
    TAlignment alignment_ = TAlignment::taLeftJustify;
    int imageIndex_ = -1;
};

class TListColumns {
public:
    TListColumns() = default;
    TListColumns(const TListColumns&) = delete;
    TListColumns& operator=(const TListColumns&) = delete;

    int Count() const { return static_cast<int>(columns_.size()); }
    TListColumn& Items(int index);
    const TListColumn& Items(int index) const;
    TListColumn& operator[](int index) { return Items(index); }
    const TListColumn& operator[](int index) const { return Items(index); }
    // Appended with width 50, left aligned, no caption and no image.
    TListColumn& Add();
    void Delete(int index);
    void Clear();
    int IndexOf(const TListColumn* column) const;

    // Nests; the observer hears of the changes made inside once, at the last EndUpdate.
    void BeginUpdate() { ++updateCount_; }
    void EndUpdate();
    int UpdateCount() const { return updateCount_; }

    void SetObserver(TListColumnsObserver* observer) { observer_ = observer; }
    // The width the user gave a column in the view, stored without telling the view again.
    void StoreWidth(int index, int width);

private:
    friend class TListColumn;
    void Changed(int index);  // -1: the set of columns
    void CheckIndex(int index) const;

    std::vector<std::unique_ptr<TListColumn>> columns_;
    TListColumnsObserver* observer_ = nullptr;
    int updateCount_ = 0;
    bool pending_ = false;
};

} // namespace vcl
