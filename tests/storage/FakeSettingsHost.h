/*
 * Answers the settings store from public fields instead of real controls: a test fills the fields
 * first, lets the store run against the interface, then reads them back. Getters return what the
 * fields hold and setters overwrite them, so a value the store applies is what it collects next.
 * Calls that change a band go through Log as well, which keeps their order across bands; the other
 * calls leave a changed field or a counter. Bands are addressed by their index in bands, so that
 * vector has to be filled, by hand or with AddStandardBands, before a band method is called.
 */
#pragma once
// A main window for the settings store's tests: it holds plain values for everything the store
// applies and collects, and records the band calls in order, so a test sees what was applied
// and in which order.

#include "storage/SettingsHost.h"

#include <array>
#include <string>
#include <vector>

namespace testsupport {

class FakeSettingsHost : public orrelin::T_SettingsHost {
public:
    // AddStandardBands fills this by position, so the order of the members matters: a new one
    // belongs after visible, or the rows there have to change with it.
    struct Band {
        std::string name;
        bool toolBar = false;
        bool menuBar = false;
        std::string caption;
        std::string layout;
        bool floating = false;
        vcl::TPoint position;
        bool visible = true;
        // The rows of AddStandardBands end at visible, so those bands keep this size of 120 by 30.
        int undockedWidth = 120;
        int undockedHeight = 30;
    };

    // Left, top, right, bottom: 800 wide and 600 high.
    vcl::TRect bounds{100, 100, 900, 700};
    vcl::TFrameMargins toolFrame;
    int minWidth = 300;
    int minHeight = 200;
    orrelin::TWindowState state = orrelin::TWindowState::wsNormal;
    bool statusBar = true;
    bool fileTabsOwnerDraw = false;
    std::string menuStyle;
    int menuFontSize = 0;
    std::string keyBinds;
    // Counted apart from the text, because applying an empty text or the same one twice leaves
    // keyBinds as it was.
    int keyBindCalls = 0;
    std::vector<Band> bands;
    std::array<int, orrelin::kRecentListCount> recentMaxLength{};
    std::array<std::string, orrelin::kRecentListCount> recent;
    bool userHelpVisible = false;
    int syncCalls = 0;
    bool themes = true;
    int pixelsPerInch = 120;
    int centerCalls = 0;
    // 800 by 500, while bounds starts at 800 by 600: centring here changes the height as well as
    // the place.
    vcl::TRect centered{560, 290, 1360, 790};  // where CenterOnScreen puts the window
    std::vector<std::string> calls;  // the band calls, as "name:what"

    vcl::TRect BoundsRect() const override { return bounds; }
    void SetBoundsRect(const vcl::TRect& r) override { bounds = r; }
    int MinWidth() const override { return minWidth; }
    int MinHeight() const override { return minHeight; }
    // Takes the preset rectangle whatever the present size is, so the result depends on no real
    // screen.
    void CenterOnScreen() override
    {
        ++centerCalls;
        bounds = centered;
    }
    orrelin::TWindowState WindowState() const override { return state; }
    void SetWindowState(orrelin::TWindowState s) override { state = s; }
    bool StatusBarVisible() const override { return statusBar; }
    void SetStatusBarVisible(bool v) override { statusBar = v; }
    void SetFileTabsOwnerDraw(bool v) override { fileTabsOwnerDraw = v; }
    void SetMenuStyle(const std::string& name) override { menuStyle = name; }
    void SetMenuFontSize(int points) override { menuFontSize = points; }
    void ApplyKeyBinds(const std::string& text) override
    {
        keyBinds = text;
        ++keyBindCalls;
    }

    int BandCount() const override { return static_cast<int>(bands.size()); }
    std::string BandName(int i) const override { return At(i).name; }
    bool BandIsToolBar(int i) const override { return At(i).toolBar; }
    bool BandIsActionMenuBar(int i) const override { return At(i).menuBar; }
    std::string BandCaption(int i) const override { return At(i).caption; }
    void SetBandCaption(int i, const std::string& caption) override
    {
        // Changed before it is logged; "Edit" set on tbrEdit adds "tbrEdit:caption=Edit" to calls.
        At(i).caption = caption;
        Log(i, "caption=" + caption);
    }
    std::string BandLayout(int i) const override { return At(i).layout; }
    void SetBandLayout(int i, const std::string& layout) override
    {
        At(i).layout = layout;
        Log(i, "layout=" + layout);
    }
    bool BandFloating(int i) const override { return At(i).floating; }
    vcl::TPoint BandPosition(int i) const override { return At(i).position; }
    void SetBandPosition(int i, vcl::TPoint p) override
    {
        At(i).position = p;
        Log(i, "pos=" + std::to_string(p.X) + "," + std::to_string(p.Y));
    }
    bool BandVisible(int i) const override { return At(i).visible; }
    void SetBandVisible(int i, bool v) override
    {
        At(i).visible = v;
        Log(i, v ? "show" : "hide");
    }
    vcl::TFrameMargins ToolWindowFrame() const override { return toolFrame; }
    int BandUndockedWidth(int i) const override { return At(i).undockedWidth; }
    int BandUndockedHeight(int i) const override { return At(i).undockedHeight; }
    // The band keeps just the corner of r. Its size goes into the log text and leaves
    // undockedWidth and undockedHeight alone: 10,20,130,50 on tbrStandard gives
    // "tbrStandard:float=10,20,120x30".
    void FloatBand(int i, const vcl::TRect& r) override
    {
        At(i).floating = true;
        At(i).position = {r.Left, r.Top};
        Log(i, "float=" + std::to_string(r.Left) + "," + std::to_string(r.Top) + "," + std::to_string(r.Width()) + "x"
                   + std::to_string(r.Height()));
    }
    // Counted but not logged, so its place among the band calls cannot be read from calls.
    void SyncToolBarCaptions() override { ++syncCalls; }

    void SetRecentMaxLength(orrelin::TRecentList list, int n) override { recentMaxLength[Index(list)] = n; }
    std::string RecentText(orrelin::TRecentList list) const override { return recent[Index(list)]; }
    void SetRecentText(orrelin::TRecentList list, const std::string& text) override { recent[Index(list)] = text; }
    void SetUserHelpVisible(bool v) override { userHelpVisible = v; }
    bool ThemesEnabled() const override { return themes; }
    int PixelsPerInch() const override { return pixelsPerInch; }

    // The enum's value is the slot in both recent arrays, so it has to lie between 0 and
    // kRecentListCount - 1.
    static size_t Index(orrelin::TRecentList list) { return static_cast<size_t>(list); }

    // The window's bands: four tool bars, the menu bar and two panels.
    void AddStandardBands()
    {
        // Replaces whatever bands there were but leaves calls untouched. Index 0 is the menu bar
        // and 1 to 4 are the tool bars; of these, the first two carry a layout and the others an
        // empty one.
        bands = {
            {"ammBar", false, true, "", "", false, {0, 0}, true},
            {"tbrStandard", true, false, "Standard", "acFileNew,acFileOpen", false, {0, 26}, true},
            {"tbrEdit", true, false, "Edit", "acEditCut", false, {200, 26}, true},
            {"tbrRich", true, false, "Rich", "", false, {0, 52}, true},
            {"tbrNode", true, false, "Node", "", false, {300, 52}, true},
            {"pnlColorFmt", false, false, "", "", false, {0, 78}, true},
            {"pnlFont", false, false, "", "", false, {200, 78}, true},
        };
    }

private:
    // A negative index becomes a huge size_t in the cast, so at() throws std::out_of_range for it
    // as it does for one past the end.
    Band& At(int i) { return bands.at(static_cast<size_t>(i)); }
    const Band& At(int i) const { return bands.at(static_cast<size_t>(i)); }
    void Log(int i, const std::string& what) { calls.push_back(At(i).name + ":" + what); }
};

} // namespace testsupport
