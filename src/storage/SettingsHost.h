#pragma once
// What the settings store moves between its fields and the main window: bounds and state, the
// status bar, the file tabs, the menu style, the key bindings, the tool bands, the recent-file
// lists and the help action. The main window implements it; the store speaks only to this
// interface, in plain values, so it stays free of widgets (and tests give it a fake window).

#include "platform/vcl/Geometry.h"

#include <cstdint>
#include <string>

namespace orrelin {

// The window states as the settings file numbers them.
enum class TWindowState : uint8_t { wsNormal, wsMinimized, wsMaximized };

// The main window's five recent-file lists.
enum class TRecentList : uint8_t {
    FileHist,          // File > Reopen: recent notebooks
    FavoDirsMenu,      // the favourite folders under File > Reopen
    FavoDirsPopup,     // the favourite folders of the folder popup
    DirHistMenu,       // the folder history under File > Reopen
    DirHistPopup,      // the folder history of the folder popup
};
inline constexpr int kRecentListCount = 5;

class T_SettingsHost {
public:
    virtual ~T_SettingsHost() = default;

    // The window in its normal state, in screen pixels.
    virtual vcl::TRect BoundsRect() const = 0;
    virtual void SetBoundsRect(const vcl::TRect& bounds) = 0;
    // The smallest size the window accepts.
    virtual int MinWidth() const = 0;
    virtual int MinHeight() const = 0;
    // Centres the window, at its current size, on the screen.
    virtual void CenterOnScreen() = 0;
    virtual TWindowState WindowState() const = 0;
    virtual void SetWindowState(TWindowState state) = 0;

    virtual bool StatusBarVisible() const = 0;
    virtual void SetStatusBarVisible(bool visible) = 0;
    // The file tabs draw themselves when the desktop's themes are off.
    virtual void SetFileTabsOwnerDraw(bool ownerDraw) = 0;
    // One of the menu style names ("Standard", "XP Style"); the store passes no other.
    virtual void SetMenuStyle(const std::string& styleName) = 0;
    virtual void SetMenuFontSize(int points) = 0;
    // The key-binding text (comma text of action name = shortcut text); never empty.
    virtual void ApplyKeyBinds(const std::string& keyBinds) = 0;

    // The tool bands of the menu and tool-bar area, by index in their order at creation.
    virtual int BandCount() const = 0;
    // The band's component name: the key of its entry in the settings.
    virtual std::string BandName(int band) const = 0;
    virtual bool BandIsToolBar(int band) const = 0;
    virtual bool BandIsActionMenuBar(int band) const = 0;
    virtual std::string BandCaption(int band) const = 0;
    virtual void SetBandCaption(int band, const std::string& caption) = 0;
    // The tool-bar layout text of a tool bar's buttons; rebuilding them from it.
    virtual std::string BandLayout(int band) const = 0;
    virtual void SetBandLayout(int band, const std::string& layout) = 0;
    virtual bool BandFloating(int band) const = 0;
    // Left and top of the band, or of its floating window while it floats.
    virtual vcl::TPoint BandPosition(int band) const = 0;
    virtual void SetBandPosition(int band, vcl::TPoint position) = 0;
    virtual bool BandVisible(int band) const = 0;
    virtual void SetBandVisible(int band, bool visible) = 0;
    // The size of the band's floating window.
    virtual int BandUndockedWidth(int band) const = 0;
    virtual int BandUndockedHeight(int band) const = 0;
    // Floats the band in its own window with these bounds; its visibility is set afterwards.
    virtual void FloatBand(int band, const vcl::TRect& window) = 0;
    // What the window system's frame adds round a floating tool window with a title bar (the
    // notepad), as far as it is known before one is shown; none by default.
    virtual vcl::TFrameMargins ToolWindowFrame() const { return {}; }
    // The actions that show and hide the bands take the tool bars' captions.
    virtual void SyncToolBarCaptions() = 0;

    virtual void SetRecentMaxLength(TRecentList list, int maxLength) = 0;
    // The list's entries as comma text, most recent first.
    virtual std::string RecentText(TRecentList list) const = 0;
    virtual void SetRecentText(TRecentList list, const std::string& commaText) = 0;

    virtual void SetUserHelpVisible(bool visible) = 0;

    // Whether the desktop draws the program's controls with its visual themes.
    virtual bool ThemesEnabled() const = 0;
    // The screen's logical pixels per inch.
    virtual int PixelsPerInch() const = 0;
};

} // namespace orrelin
