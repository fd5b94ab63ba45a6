#pragma once
// A window's title shown whole. The desktop draws the title bar as wide as the window and cuts a
// title that does not fit ("テキスト… の変更", "O..."); a small dialog or message box is made
// wide enough for its title instead.

class QWidget;

namespace vcl {

// The width at which the title bar shows `window`'s title whole beside the window's icon and its
// buttons, which the desktop draws about as wide as the bar is high, with room to spare: the
// desktop's title font is not the program's.
int TitleBarWidth(const QWidget& window);

// Widens `window` to TitleBarWidth when it is narrower, in the way its size is kept: its layout
// is given the room (a column of rows as a minimum width, other layouts as margins), and a
// window its layout does not size is made that wide. Call it while the window is being shown.
void KeepTitleWhole(QWidget& window);

} // namespace vcl
