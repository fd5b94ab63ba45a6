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
#include "platform/vcl/ui/Actions.h"

#include <QColor>

namespace orrelin {

inline constexpr int kMenuImageCount = 177;

// Replaces the content of `list` with the images.
void FillMenuImages(vcl::TCustomImageList& list);

// Paints the colour band (rows 12 to 15) of image `index` in `colour` (an invalid colour leaves it).
void PaintColourBand(vcl::TCustomImageList& list, int index, const QColor& colour);

// Every action of `actions` showing image `index` takes it anew (after the image changed).
void RefreshActionImages(vcl::TActionList& actions, int index);

} // namespace orrelin
