/*
 * Draws user actions from a seed and turns them into lines of text and back. GenerateActions owns
 * the one TRandom and hands it by reference to the helpers, so one draw more or less anywhere
 * changes the rest of the sequence. FormatAction and ParseAction are a pair and must be changed
 * together. ParseAction also takes hand-written lines, so it checks names and ranges that the
 * random helpers keep by construction.
 */
#include "monkey/MonkeyActions.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <sstream>
#include <string_view>

namespace monkey {

namespace {

// SplitMix64: the same numbers from the same seed on every machine and library.
class TRandom {
public:
    explicit TRandom(uint64_t seed) : state_(seed) {}
    uint64_t Next()
    {
        // The state steps by a fixed odd amount and wraps at 64 bits, which unsigned arithmetic
        // defines. The mixing below works on the copy z and never feeds back into the state.
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // The remainder of the draw, from 0 to n - 1; n must be above zero.
    // std::uniform_int_distribution would give different numbers on different standard libraries.
    int Below(int n) { return static_cast<int>(Next() % static_cast<uint64_t>(n)); }
    bool Percent(int p) { return Below(100) < p; }
    // A fraction in steps of a hundredth, so that the written action holds it exactly.
    double Fraction() { return Below(101) / 100.0; }
    template <class T, size_t N>
    const T& Pick(const std::array<T, N>& items)
    {
        return items[static_cast<size_t>(Below(static_cast<int>(N)))];
    }

private:
    uint64_t state_;
};

// Keys that edit and move in every control.
constexpr std::array<const char*, 14> kEditingKeys = {"Del",  "Backspace", "Return", "Tab",  "Left",   "Right", "Up",
                                                      "Down", "Home",      "End",    "PgUp", "PgDown", "Ins",   "Esc"};
// The window's default key table, and a few keys of the kinds users press by accident. Keys that
// end the program (Alt+F4 closes the window under a window manager) are not among them.
constexpr std::array<const char*, 28> kCommandKeys = {
    "Ctrl+Z",  "Ctrl+Y",   "Ctrl+X",   "Ctrl+C",    "Ctrl+V",     "Ctrl+A",   "Del",
    "F2",      "F3",       "Shift+F3", "F6",        "Ctrl+Up",    "Ctrl+Down", "Alt+Left",
    "Alt+Right", "Ctrl+B", "Ctrl+I",   "Ctrl+U",    "Shift+F6",   "Shift+F7", "Shift+F8",
    "Ctrl+J",  "Ctrl+F",   "Ctrl+H",   "Ctrl+N",    "Ctrl+Shift+Z", "F10",   "Shift+F10"};
constexpr std::array<const char*, 4> kModifiers = {"", "Shift+", "Ctrl+", "Ctrl+Shift+"};
constexpr std::string_view kTypedChars = "abcdefghijklmnopqrstuvwxyz0123456789 .,:;/<>-_ABCXYZ";
// In code page 932 the second byte of 表, ソ and 十 is 0x5C, the backslash. The emoji has no code
// there and takes two UTF-16 units.
constexpr std::array<const char*, 10> kImeTexts = {"日本語", "メモ",    "ノート", "テスト", "漢字かな交じり",
                                                   "①②",   "〜～",    "表示",   "ソ十",   "🙂"};
// The letters of the menu titles, as Alt and a letter open them.
constexpr std::array<const char*, 10> kMenuLetters = {"F", "E", "N", "S", "V", "L", "M", "O", "G", "T"};
// The commands of the 表示 menu's own entries that stay inside the window: bars, panes, the
// browser view and staying on top change how a shown page is laid out and drawn.
constexpr std::array<const char*, 14> kViewCommands = {
    "acViewStayOnTop", "acViewBrowser",  "acViewStatusBar", "acViewFolder", "acViewTreeAlign",
    "acViewExchangeTreeWidth", "acViewMemo", "acViewNodeDate", "acViewWordWrap", "acViewRichMark",
    "acViewExpands",   "acViewCollapse", "acViewPopupImg",  "acViewLock"};
constexpr std::array<const char*, 4> kAreaNames = {"tree", "row", "editor", "button"};

TAction OfKind(TAction::Kind kind)
{
    TAction a;
    a.kind = kind;
    return a;
}

// Braces evaluate their items from left to right, so fx is drawn before fy on every compiler. As
// arguments of a function call the two draws could swap.
TPlace RandomPlace(TRandom& random, TArea area) { return {area, random.Fraction(), random.Fraction()}; }

// One to six letters: D six times in ten, U twice, R and L once each. The result is never empty,
// which matters because ParseAction refuses a menu line without moves.
std::string Moves(TRandom& random)
{
    std::string moves;
    const int count = 1 + random.Below(6);
    for (int i = 0; i < count; ++i) {
        const int r = random.Below(10);
        moves += r < 6 ? 'D' : r < 8 ? 'U' : r < 9 ? 'R' : 'L';
    }
    return moves;
}

TAction RandomKey(TRandom& random)
{
    TAction a;
    a.kind = TAction::Kind::Key;
    if (random.Percent(55)) {
        const int m = random.Below(100);
        // Bare in 60 of 100 draws, Shift in 20, Ctrl in 15, both in 5: m = 85 gives Ctrl+, so with
        // Left the key is Ctrl+Left.
        a.key = std::string(kModifiers[m < 60 ? 0 : m < 80 ? 1 : m < 95 ? 2 : 3]) + random.Pick(kEditingKeys);
    } else {
        a.key = random.Pick(kCommandKeys);
    }
    return a;
}

TAction RandomDrag(TRandom& random)
{
    TAction a;
    a.kind = TAction::Kind::Drag;
    a.steps = 2 + random.Below(5);
    if (random.Percent(10))
        a.text = "esc";
    const int r = random.Below(100);
    if (r < 70) {
        // A node dragged: to anywhere in the tree, its empty part too, onto another row, into the
        // editor or elsewhere in the window.
        a.from = RandomPlace(random, TArea::Row);
        const int to = random.Below(100);
        // 45 in 100 go to the tree, 35 to a row, 15 to the editor and 5 anywhere in the window; to
        // = 85 is the editor.
        a.to = RandomPlace(random, to < 45 ? TArea::Tree : to < 80 ? TArea::Row : to < 95 ? TArea::Editor : TArea::Window);
    } else {
        // A selection swept in the editor, or its text dragged somewhere.
        a.from = RandomPlace(random, TArea::Editor);
        a.to = RandomPlace(random, random.Percent(80) ? TArea::Editor : TArea::Tree);
    }
    return a;
}

// One draw picks the kind against rising limits, so a kind's share is the gap to the limit before
// it: keys 34, typing 50 - 34 = 16, input method 6, clicks 18, double clicks 4, right clicks 3,
// drags 10, menus 5, view commands 2, Alt menus the last 2. Raising one limit takes from the next
// kind.
TAction RandomAction(TRandom& random)
{
    TAction a;
    const int r = random.Below(100);
    if (r < 34)
        return RandomKey(random);
    if (r < 50) {
        a.kind = TAction::Kind::Type;
        const int length = 1 + random.Below(8);
        for (int i = 0; i < length; ++i)
            a.text += kTypedChars[static_cast<size_t>(random.Below(static_cast<int>(kTypedChars.size())))];
        return a;
    }
    if (r < 56) {
        a.kind = TAction::Kind::Ime;
        a.text = random.Pick(kImeTexts);
        return a;
    }
    if (r < 74) {
        a.kind = TAction::Kind::Click;
        const int where = random.Below(100);
        a.from = RandomPlace(random, where < 45   ? TArea::Row
                                     : where < 80 ? TArea::Editor
                                     : where < 88 ? TArea::Tree
                                     : where < 95 ? TArea::Button
                                                  : TArea::Tabs);
        return a;
    }
    if (r < 78) {
        a.kind = TAction::Kind::DoubleClick;
        a.from = RandomPlace(random, random.Percent(50) ? TArea::Row : TArea::Editor);
        return a;
    }
    if (r < 81) {
        a.kind = TAction::Kind::RightClick;
        a.from = RandomPlace(random, random.Percent(50) ? TArea::Row : TArea::Editor);
        return a;
    }
    if (r < 91)
        return RandomDrag(random);
    if (r < 96) {
        a.kind = TAction::Kind::Menu;
        // May exceed the number of titles; the driver takes the remainder by the titles it finds.
        a.steps = random.Below(12);
        a.text = Moves(random);
        return a;
    }
    if (r < 98) {
        a.kind = TAction::Kind::View;
        a.key = random.Pick(kViewCommands);
        return a;
    }
    a.kind = TAction::Kind::AltMenu;
    a.key = random.Pick(kMenuLetters);
    a.text = Moves(random);
    return a;
}

const char* AreaName(TArea area)
{
    switch (area) {
    case TArea::Tree: return "tree";
    case TArea::Row: return "row";
    case TArea::Editor: return "editor";
    case TArea::Button: return "button";
    case TArea::Tabs: return "tabs";
    case TArea::Window: return "window";
    }
    return "window";
}

// Compares against AreaName, so reading and writing share one set of names. A new area also has to
// join this list, or its lines are refused.
std::optional<TArea> AreaOf(const std::string& name)
{
    for (TArea area : {TArea::Tree, TArea::Row, TArea::Editor, TArea::Button, TArea::Tabs, TArea::Window})
        if (name == AreaName(area))
            return area;
    return std::nullopt;
}

std::string FormatPlace(const TPlace& place)
{
    char numbers[32];
    // Two decimals hold a fraction drawn in hundredths exactly: 7 / 100.0 is written 0.07 and
    // reads back as the same double.
    std::snprintf(numbers, sizeof numbers, " %.2f %.2f", place.fx, place.fy);
    return AreaName(place.area) + std::string(numbers);
}

// Takes three words and leaves the rest of the stream to the caller, which is how a drag reads two
// places in a row. On false, fx and fy may already be overwritten, so the place is to be dropped.
bool ReadPlace(std::istringstream& in, TPlace& place)
{
    std::string name;
    if (!(in >> name >> place.fx >> place.fy))
        return false;
    const std::optional<TArea> area = AreaOf(name);
    if (!area || place.fx < 0 || place.fx > 1 || place.fy < 0 || place.fy > 1)
        return false;
    place.area = *area;
    return true;
}

// The rest of the line after one blank.
std::string Rest(std::istringstream& in)
{
    std::string rest;
    std::getline(in, rest);
    // Only the one blank between verb and text goes, so typed text that begins with a blank keeps
    // it. With nothing after the verb rest is empty, and substr(1) would throw.
    return rest.empty() ? rest : rest.substr(1);
}

} // namespace

std::vector<TAction> GenerateActions(uint64_t seed, int count)
{
    TRandom random(seed);
    std::vector<TAction> actions;
    // Counts down from 20 to 44, so 19 to 43 random actions stand before each save. A save is one
    // of the count actions. As count does not touch the draws, a shorter run is the beginning of a
    // longer one with the same seed.
    int untilSave = 20 + random.Below(25);
    for (int i = 0; i < count; ++i) {
        if (--untilSave == 0) {
            actions.push_back(OfKind(TAction::Kind::Save));
            untilSave = 20 + random.Below(25);
            continue;
        }
        actions.push_back(RandomAction(random));
    }
    return actions;
}

std::string FormatAction(const TAction& a)
{
    switch (a.kind) {
    case TAction::Kind::Key: return "key " + a.key;
    case TAction::Kind::Type: return "type " + a.text;
    case TAction::Kind::Ime: return "ime " + a.text;
    case TAction::Kind::Click: return "click " + FormatPlace(a.from);
    case TAction::Kind::DoubleClick: return "dclick " + FormatPlace(a.from);
    case TAction::Kind::RightClick: return "rclick " + FormatPlace(a.from);
    case TAction::Kind::Drag:
        return "drag " + FormatPlace(a.from) + " " + FormatPlace(a.to) + " " + std::to_string(a.steps)
               + (a.text.empty() ? "" : " " + a.text);
    case TAction::Kind::Menu: return "menu " + std::to_string(a.steps) + " " + a.text;
    case TAction::Kind::AltMenu: return "altmenu " + a.key + " " + a.text;
    case TAction::Kind::View: return "view " + a.key;
    case TAction::Kind::Save: return "save";
    case TAction::Kind::Wait: return "wait " + std::to_string(a.steps);
    }
    return {};
}

std::optional<TAction> ParseAction(const std::string& line)
{
    std::istringstream in(line);
    std::string verb;
    if (!(in >> verb) || verb[0] == '#')
        return std::nullopt;
    TAction a;
    if (verb == "key" || verb == "type" || verb == "ime") {
        a.kind = verb == "key" ? TAction::Kind::Key : verb == "type" ? TAction::Kind::Type : TAction::Kind::Ime;
        (verb == "key" ? a.key : a.text) = Rest(in);
        if ((verb == "key" ? a.key : a.text).empty())
            return std::nullopt;
        return a;
    }
    if (verb == "click" || verb == "dclick" || verb == "rclick") {
        a.kind = verb == "click" ? TAction::Kind::Click : verb == "dclick" ? TAction::Kind::DoubleClick : TAction::Kind::RightClick;
        return ReadPlace(in, a.from) ? std::optional(a) : std::nullopt;
    }
    if (verb == "drag") {
        a.kind = TAction::Kind::Drag;
        if (!ReadPlace(in, a.from) || !ReadPlace(in, a.to) || !(in >> a.steps) || a.steps < 1 || a.steps > 50)
            return std::nullopt;
        // At the end of the line the read fails and text stays empty, which is a plain drag; a
        // word other than esc makes the line malformed.
        if (in >> a.text && a.text != "esc")
            return std::nullopt;
        return a;
    }
    if (verb == "menu" || verb == "altmenu") {
        a.kind = verb == "menu" ? TAction::Kind::Menu : TAction::Kind::AltMenu;
        const bool read = verb == "menu" ? static_cast<bool>(in >> a.steps) : static_cast<bool>(in >> a.key);
        // The moves have to be there and be one word of D, U, L and R: "menu 3 DDR" passes, "menu
        // 3" and "menu 3 DX" do not.
        if (!read || !(in >> a.text) || a.text.find_first_not_of("DULR") != std::string::npos)
            return std::nullopt;
        return a;
    }
    if (verb == "view") {
        a.kind = TAction::Kind::View;
        if (!(in >> a.key) || std::find(kViewCommands.begin(), kViewCommands.end(), a.key) == kViewCommands.end())
            return std::nullopt;
        return a;
    }
    if (verb == "save")
        return OfKind(TAction::Kind::Save);
    if (verb == "wait") {
        a.kind = TAction::Kind::Wait;
        // At most 60000 ms, one minute; the driver uses the number as the delay of an empty step.
        return in >> a.steps && a.steps >= 0 && a.steps <= 60000 ? std::optional(a) : std::nullopt;
    }
    return std::nullopt;
}

} // namespace monkey
