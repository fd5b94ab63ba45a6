// What the settings store applies to the main window at start-up and collects from it at
// shut-down: bounds and state, the status bar, the menu look, the key-binding text, the tool
// bands and the recent lists.
#include "app/MainForm.h"

#include "dialogs/KeyBindText.h"
#include "myVCL/ui/ToolButtonEx.h"
#include "pages/PageControl.h"
#include "platform/vcl/Screen.h"
#include "platform/vcl/ui/ActionBars.h"
#include "platform/vcl/ui/Controls.h"
#include "platform/vcl/ui/QtScreen.h"
#include "platform/vcl/ui/ToolBar.h"
#include "platform/win/Codepage932.h"

#include <QScreen>
#include <QStatusBar>
#include <QToolBar>

#include <stdexcept>
#include <string>

namespace orrelin {

// Gives the settings store a plain-valued view of the main window: getters turn widget state into
// numbers and strings, and setters put such values back. Band methods take an index into bands_
// and look it up with at(), so a negative or too large index throws std::out_of_range. A band
// without bar is the menu bar, and one without toolBar has an empty caption and layout and ignores
// attempts to set them. Recent lists are reached through RecentMru. The bounds are those of the
// window when neither maximised nor minimised, with the current geometry standing in while Qt has
// no valid normal one.
vcl::TRect TfrmOrrelin::BoundsRect() const { return vcl::RectOf(normalGeometry().isValid() ? normalGeometry() : geometry()); }

void TfrmOrrelin::SetBoundsRect(const vcl::TRect& bounds) { setGeometry(vcl::QRectOf(bounds)); }

int TfrmOrrelin::MinWidth() const { return minimumWidth(); }
int TfrmOrrelin::MinHeight() const { return minimumHeight(); }

// Halves the space left over in the work area and adds its origin: an 800 wide window in a work
// area 1920 wide starting at 0 goes to x = 560. A window larger than the work area gets a negative
// offset and sticks out evenly on both sides.
void TfrmOrrelin::CenterOnScreen()
{
    const vcl::TRect work = vcl::Screen().WorkArea();
    move(work.Left + (work.Width() - width()) / 2, work.Top + (work.Height() - height()) / 2);
}

TWindowState TfrmOrrelin::WindowState() const
{
    // Qt keeps window states as flags, so a minimised window may still carry the maximised one;
    // testing minimised first settles which is reported.
    if (isMinimized())
        return TWindowState::wsMinimized;
    return isMaximized() ? TWindowState::wsMaximized : TWindowState::wsNormal;
}

// The call replaces the whole set of state flags, so minimising here drops a maximised flag. A
// value other than the two named cases gives a normal window.
void TfrmOrrelin::SetWindowState(TWindowState state)
{
    switch (state) {
    case TWindowState::wsMinimized: setWindowState(Qt::WindowMinimized); break;
    case TWindowState::wsMaximized: setWindowState(Qt::WindowMaximized); break;
    default: setWindowState(Qt::WindowNoState); break;
    }
}

// isHidden() is asked rather than isVisible(), which is also false while the main window itself is
// not shown, and would then report a wanted status bar as switched off.
bool TfrmOrrelin::StatusBarVisible() const { return !sbrStatus_->isHidden(); }
void TfrmOrrelin::SetStatusBarVisible(bool visible) { sbrStatus_->setVisible(visible); }

void TfrmOrrelin::SetFileTabsOwnerDraw(bool ownerDraw)
{
    if (pages_)
        pages_->SetOwnerDraw(ownerDraw);
}

// A style name that is not found leaves the present menu style in place.
void TfrmOrrelin::SetMenuStyle(const std::string& styleName)
{
    if (const vcl::TActionBarStyle* style = vcl::FindActionBarStyle(styleName))
        actions_->Menu().SetStyle(style);
}

void TfrmOrrelin::SetMenuFontSize(int points) { ammBar_->SetFontSize(points); }

void TfrmOrrelin::ApplyKeyBinds(const std::string& keyBinds) { orrelin::ApplyKeyBinds(actions_->Menu(), keyBinds); }

int TfrmOrrelin::BandCount() const { return static_cast<int>(bands_.size()); }

std::string TfrmOrrelin::BandName(int band) const { return bands_.at(static_cast<size_t>(band)).name; }

bool TfrmOrrelin::BandIsToolBar(int band) const { return bands_.at(static_cast<size_t>(band)).toolBar != nullptr; }

// The menu bar is recognised by its lack of a QToolBar, so a tool-bar band must have its bar set
// to be told apart from it.
bool TfrmOrrelin::BandIsActionMenuBar(int band) const { return bands_.at(static_cast<size_t>(band)).bar == nullptr; }

std::string TfrmOrrelin::BandCaption(int band) const
{
    const Band& b = bands_.at(static_cast<size_t>(band));
    return b.toolBar ? b.toolBar->Caption() : std::string();
}

void TfrmOrrelin::SetBandCaption(int band, const std::string& caption)
{
    if (vcl::TToolBar* bar = bands_.at(static_cast<size_t>(band)).toolBar)
        bar->SetCaption(caption);
}

std::string TfrmOrrelin::BandLayout(int band) const
{
    const Band& b = bands_.at(static_cast<size_t>(band));
    return b.toolBar ? toolButtons_->GetLayout(*b.toolBar) : std::string();
}

void TfrmOrrelin::SetBandLayout(int band, const std::string& layout)
{
    if (vcl::TToolBar* bar = bands_.at(static_cast<size_t>(band)).toolBar)
        toolButtons_->SetLayout(*bar, layout);
}

bool TfrmOrrelin::BandFloating(int band) const
{
    const QToolBar* bar = bands_.at(static_cast<size_t>(band)).bar;
    return bar && bar->isFloating();
}

// The tool-bar area lays the docked bands out itself; the stored place is kept so that it goes
// back into the settings unchanged. A floating band is where its window is.
vcl::TPoint TfrmOrrelin::BandPosition(int band) const
{
    const Band& b = bands_.at(static_cast<size_t>(band));
    if (BandFloating(band))
        return {b.bar->x(), b.bar->y()};
    return b.position;
}

void TfrmOrrelin::SetBandPosition(int band, vcl::TPoint position)
{
    Band& b = bands_.at(static_cast<size_t>(band));
    // A docked band only remembers the position and its window does not move. To place a floating
    // band, float it first and then set the position.
    if (BandFloating(band))
        b.bar->move(position.X, position.Y);
    else
        b.position = position;
}

bool TfrmOrrelin::BandVisible(int band) const
{
    const Band& b = bands_.at(static_cast<size_t>(band));
    // The menu bar has no bar to ask and counts as visible; SetBandVisible accordingly does
    // nothing for it.
    return b.bar ? !b.bar->isHidden() : true;
}

void TfrmOrrelin::SetBandVisible(int band, bool visible)
{
    if (QToolBar* bar = bands_.at(static_cast<size_t>(band)).bar)
        bar->setVisible(visible);
}

// Uses the size hint, not the current width, because a docked bar may be stretched or squeezed by
// its tool-bar area. The menu bar gives 0.
int TfrmOrrelin::BandUndockedWidth(int band) const
{
    const Band& b = bands_.at(static_cast<size_t>(band));
    return b.bar ? b.bar->sizeHint().width() : 0;
}

int TfrmOrrelin::BandUndockedHeight(int band) const
{
    const Band& b = bands_.at(static_cast<size_t>(band));
    return b.bar ? b.bar->sizeHint().height() : 0;
}

// The band floats hidden: the settings show it afterwards when it is to be seen, so its window
// never shows at a place it is about to leave. The menu bar stays where it is.
void TfrmOrrelin::FloatBand(int band, const vcl::TRect& window)
{
    QToolBar* bar = bands_.at(static_cast<size_t>(band)).bar;
    if (!bar)
        return;
    bar->hide();
    vcl::FloatToolBar(*bar, vcl::QRectOf(window));
}

vcl::TFrameMargins TfrmOrrelin::ToolWindowFrame() const
{
    return vcl::ExpectedFrameMargins(Qt::Tool, *this);
}

// Copies each named band's caption to the action that shows or hides it, so the menu and the bar
// carry the same text. An empty caption leaves the action's own text alone. Call it after the band
// captions have been set.
void TfrmOrrelin::SyncToolBarCaptions()
{
    static constexpr std::pair<const char*, const char*> kShowActions[] = {
        {"tbrStandard", "acViewStandard"}, {"tbrEdit", "acViewEdit"}, {"tbrRich", "acViewRich"}, {"tbrNode", "acViewNode"}};
    for (const auto& [bandName, actionName] : kShowActions)
        for (const Band& b : bands_)
            if (b.name == bandName && b.toolBar && !b.toolBar->Caption().empty())
                (*actions_)[actionName].SetCaption(b.toolBar->Caption());
}

// Three of the lists are held by pointer and dereferenced without a test, so they must exist
// before the settings are applied or collected.
const T_CustomMru& TfrmOrrelin::RecentMru(TRecentList list) const
{
    switch (list) {
    case TRecentList::FileHist: return *fileMru_;
    case TRecentList::FavoDirsMenu: return *menuFavoDirMru_;
    case TRecentList::FavoDirsPopup: return popupFavoDirMru_;
    case TRecentList::DirHistMenu: return *menuRecentDirMru_;
    case TRecentList::DirHistPopup: return popupRecentDirMru_;
    }
    // Reached when the value matches none of the cases above, such as a number cast to the enum.
    throw std::out_of_range("no recent list " + std::to_string(static_cast<int>(list)));
}

void TfrmOrrelin::SetRecentMaxLength(TRecentList list, int maxLength) { RecentMru(list).SetMaxLength(maxLength); }

std::string TfrmOrrelin::RecentText(TRecentList list) const
{
    return RecentMru(list).GetText();
}

void TfrmOrrelin::SetRecentText(TRecentList list, const std::string& commaText) { RecentMru(list).SetText(commaText); }

void TfrmOrrelin::SetUserHelpVisible(bool visible) { (*actions_)["acHelpUser"].SetVisible(visible); }

bool TfrmOrrelin::ThemesEnabled() const { return true; }

int TfrmOrrelin::PixelsPerInch() const
{
    const QScreen* s = screen();
    // Adding 0.5 before the cut rounds to the nearest whole number, so 143.7 becomes 144. Without
    // a screen the usual 96 is assumed.
    return s ? static_cast<int>(s->logicalDotsPerInch() + 0.5) : 96;
}

} // namespace orrelin
