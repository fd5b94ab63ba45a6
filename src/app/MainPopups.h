#pragma once
// What the main window keeps for its popups and panel bands: the font and colour-format bars,
// the two colour palettes of the rich-text colour buttons, the input-assist list and the count
// of open input-assist lists. A child of the window (Qt deletes it with the window).

#include "myVCL/ui/ColorPopup.h"

#include <QObject>

namespace orrelin {

class T_ColorFmtBar;
class T_FontBar;
class TfrmInputSupport;

class T_MainPopups : public QObject {
public:
    explicit T_MainPopups(QWidget* window) : QObject(window), TextColorPopup(window), BackColorPopup(window) {}

    T_ColorPopup TextColorPopup;
    T_ColorPopup BackColorPopup;
    T_FontBar* FontBar = nullptr;            // a child of the pnlFont band
    T_ColorFmtBar* ColorFmtBar = nullptr;    // a child of the pnlColorFmt band
    TfrmInputSupport* InputSupport = nullptr; // a child window of the main window, made on first use
    // Input-assist lists open now.
    int PopupCount = 0;
};

} // namespace orrelin
