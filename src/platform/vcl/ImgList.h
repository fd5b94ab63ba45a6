#pragma once
// A list of images addressed by index, as menus, tool bars and tree views use them.

#include <QIcon>
#include <QSize>

#include <vector>

namespace vcl {

class TCustomImageList {
public:
    int Add(const QIcon& icon)
    {
        icons_.push_back(icon);
        return static_cast<int>(icons_.size()) - 1;
    }
    int Count() const { return static_cast<int>(icons_.size()); }
    // Nothing for an index outside the list.
    void Replace(int index, const QIcon& icon)
    {
        if (index >= 0 && index < Count())
            icons_[static_cast<size_t>(index)] = icon;
    }
    void Clear() { icons_.clear(); }
    // A null icon for an index outside the list (-1 is "no image").
    QIcon Icon(int index) const
    {
        return index >= 0 && index < Count() ? icons_[static_cast<size_t>(index)] : QIcon();
    }
    // The size every image of the list is drawn at.
    QSize Size() const { return size_; }
    void SetSize(QSize size) { size_ = size; }

private:
    std::vector<QIcon> icons_;
    QSize size_{16, 16};
};

} // namespace vcl
