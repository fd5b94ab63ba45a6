#pragma once
// The built-in 16-pixel node images of a notebook: 24 images, 0 to 11 for rich-text nodes and
// 12 to 23 (the same icon + 12) for plain-text nodes. Image 0 is the mark glyph and image 1 the
// check glyph (they serve as overlays); the eight choosable icons are images 2 to 8 and 11.

#include "platform/vcl/ImgList.h"

#include <array>

namespace orrelin {

inline constexpr int kTreeImageCount = 24;
// The image indexes of the icon menu's eight items, in menu order.
inline constexpr std::array<int, 8> kChoosableIcons{2, 3, 4, 5, 6, 7, 8, 11};

// Appends the 24 images to `list`.
void AddTreeImages16(vcl::TCustomImageList& list);

// Image 12 of `list` becomes image 0 with image 1 drawn over it one pixel lower, so that the
// overlay of a node both marked and checked shows both glyphs.
void BuildOverlayImages(vcl::TCustomImageList& list);

} // namespace orrelin
