#pragma once
// The main window's menu and tool-bar images (imlMenu), drawn for this program. The list has
// every index the window addresses: 9 and 10 the favourites' folder and open folder, 11 to 20
// the node icons 2 to 11 (11 also the favourites' document), 43 the lock of the encryption
// action and the status bar, 44 and 176 the text and background colour buttons and 153 the node
// colour button (each with a colour band at rows 12 to 15), 116 the tab groups, 117 the external
// tools, 119 the macros, 125 to 136 the built-in node icons; 140 to 151 are left free for a
// notebook's own icons. The commands' pictures take free indexes (CommandImages.h); the
// remaining indexes hold an empty image.

#include "platform/vcl/ImgList.h"

namespace orrelin {

inline constexpr int kMenuImageCount = 177;

// Replaces the content of `list` with the images.
void FillMenuImages(vcl::TCustomImageList& list);

} // namespace orrelin
