#pragma once
// The actions of the random-input test: what a user does with keyboard and mouse, drawn from a
// seed, written one per line and read back, so that a run can be repeated, cut down and replayed.
// Places are named by the part of the window they lie in and fractions of its size; the driver
// finds the part when the action runs, so an action means the same in whatever state it comes.
//
//   key Ctrl+Z                    a key with its modifiers (Qt's portable key text)
//   type ab.c                     printable ASCII typed key by key
//   ime 日本語                     text the input method commits to the focused control
//   click tree 0.25 0.60          a left click; dclick a double click, rclick a right click
//   drag row 0.10 0.80 tree 0.50 0.95 4
//                                 press at the first place, move there in 4 steps, release;
//                                 with " esc" at the end, Escape comes before the release
//   menu 3 DDR                    a click on the fourth menu title, then Down Down Right; Escape
//   altmenu S DU                  Alt+S, then Down Up; Escape
//   view acViewStayOnTop          Alt+V opens 表示 and a click chooses the action's entry in it
//   save                          Ctrl+S, and the file read back against the notebook in memory
//   wait 2000                     nothing for two seconds (written by hand, never drawn)

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace monkey {

// Parts of the main window a place lies in: the active notebook's tree (its viewport), one of
// its visible rows (the height fraction picks the row), the active node tab's editor or page,
// a button of the visible tool bars (the height fraction picks the button), the node tab strip,
// and the whole window.
enum class TArea { Tree, Row, Editor, Button, Tabs, Window };

struct TPlace {
    TArea area = TArea::Window;
    double fx = 0.5;
    double fy = 0.5;
};

struct TAction {
    enum class Kind { Key, Type, Ime, Click, DoubleClick, RightClick, Drag, Menu, AltMenu, View, Save, Wait };
    Kind kind = Kind::Key;
    std::string key;    // Key: the key text; AltMenu: the title's letter; View: the action's name
    std::string text;   // Type, Ime (UTF-8); Menu, AltMenu: the moves (D, U, L, R); Drag: "esc" or empty
    TPlace from, to;    // Click kinds: from; Drag: both
    int steps = 0;      // Drag: moves between the two places; Menu: the title's index; Wait: ms
};

// `count` actions drawn from `seed`; the same seed and count give the same actions everywhere.
// A save comes every few dozen actions.
std::vector<TAction> GenerateActions(uint64_t seed, int count);

std::string FormatAction(const TAction& action);
// The action of one line; nullopt for a line that is none (empty, a comment, or malformed).
std::optional<TAction> ParseAction(const std::string& line);

} // namespace monkey
