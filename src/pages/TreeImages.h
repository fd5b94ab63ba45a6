#pragma once
// The built-in node images of a notebook: 24 images, 0 to 11 for rich-text nodes and 12 to 23
// (the same icon + 12) for plain-text nodes. Image 0 is the mark glyph and image 1 the check
// glyph (they serve as overlays); the eight choosable icons are images 2 to 8 and 11. They come
// in the three sizes of the tree's icon size setting. Also the marks a tree draws right of the
// title of a read-only node and of a node with attachments.

#include "platform/vcl/ImgList.h"

#include <QPixmap>

#include <array>
#include <optional>

namespace orrelin {

inline constexpr int kTreeImageCount = 24;
// The image indexes of the icon menu's eight items, in menu order.
inline constexpr std::array<int, 8> kChoosableIcons{2, 3, 4, 5, 6, 7, 8, 11};

// The images' size for the tree's icon size setting: 14 x 14, 16 x 16 and 16 x 18 for 14, 16
// and 18; nothing for any other value.
std::optional<QSize> TreeImageSize(int iconSize);

// Appends the 24 images drawn at `size` to `list`, whose image size becomes `size`.
void AddTreeImages(vcl::TCustomImageList& list, QSize size);
// The 16-pixel set (menus, a notebook's own icon set).
inline void AddTreeImages16(vcl::TCustomImageList& list) { AddTreeImages(list, QSize(16, 16)); }

// The marks right of a node's title: a read-only node, a node with attachments, and both.
struct R_NodeMarkPictures {
    QPixmap ReadOnlyNode;
    QPixmap Attach;
    QPixmap ReadAttach;
};
R_NodeMarkPictures NodeMarkPictures();

// Image 12 of `list` becomes image 0 with image 1 drawn over it one pixel lower, so that the
// overlay of a node both marked and checked shows both glyphs.
void BuildOverlayImages(vcl::TCustomImageList& list);

} // namespace orrelin
