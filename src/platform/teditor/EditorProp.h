#pragma once
// The property set of the plain-text editor (TEditorProp) with its sub-objects as the system
// names them: Caret, Font, Imagebar, Leftbar, Margin, Marks, Ruler, View, WrapOption. Plain
// values: an editor takes a whole set (TEditor::SetProp) and hands out a copy of its own.
// The defaults here are those the system's editor definitions start from.

#include "platform/teditor/EditorTypes.h"

#include <string>

namespace ted {

struct TEditorCaret {
    bool AutoCursor = false;
    bool AutoIndent = false;
    bool BackSpaceUnIndent = false;
    bool FreeCaret = false;
    bool FreeRow = false;
    bool InTab = false;
    bool KeepCaret = true;
    bool LockScroll = false;
    bool NextLine = true;
    bool PrevSpaceIndent = false;
    bool RowSelect = false;
    bool SelMove = false;
    bool SoftTab = false;
    bool TabIndent = true;
    TDragMode SelDragMode = TDragMode::dmManual;
    TCaretStyle Style = TCaretStyle::csDefault;
    int TabSpaceCount = 8;
    friend bool operator==(const TEditorCaret&, const TEditorCaret&) = default;
};

struct TEditorFont {
    std::string Name;  // code page 932; "ＭＳ ゴシック" by default
    int Size = 9;
    vcl::TColor Color = vcl::clWindowText;
    vcl::TFontStyles Style;
    TEditorFont();
    friend bool operator==(const TEditorFont&, const TEditorFont&) = default;
};

struct TEditorImagebar {
    int DigitWidth = 0;
    int LeftMargin = 0;
    int RightMargin = 0;
    bool Visible = false;
    friend bool operator==(const TEditorImagebar&, const TEditorImagebar&) = default;
};

struct TEditorLeftbar {
    vcl::TColor BkColor = vcl::clWindow;
    vcl::TColor Color = vcl::clGreen;
    int Column = 5;  // digits of the numbers
    bool Edge = false;
    int LeftMargin = 0;
    int RightMargin = 0;
    bool ShowNumber = true;
    TNumberMode ShowNumberMode = TNumberMode::nmLine;
    bool Visible = true;
    bool ZeroBase = false;
    bool ZeroLead = false;
    friend bool operator==(const TEditorLeftbar&, const TEditorLeftbar&) = default;
};

struct TEditorMargin {
    int Character = 0;  // extra pixels between characters
    int Left = 2;       // pixels between the left bar and the text
    int Line = 0;       // extra pixels between rows
    int Top = 2;        // pixels above the first row
    friend bool operator==(const TEditorMargin&, const TEditorMargin&) = default;
};

struct TEditorMarks {
    TEditorMark EofMark;
    TEditorMark HideMark;
    TEditorMark RetMark;
    TEditorMark WrapMark;
    TEditorMark Underline{vcl::clRed, true};
    friend bool operator==(const TEditorMarks&, const TEditorMarks&) = default;
};

struct TEditorRuler {
    vcl::TColor BkColor = vcl::clWindow;
    vcl::TColor Color = vcl::clWindowText;
    bool Edge = false;
    int GaugeRange = 10;
    vcl::TColor MarkColor = vcl::clBlue;
    bool Visible = false;
    friend bool operator==(const TEditorRuler&, const TEditorRuler&) = default;
};

// The colours of the plain-text view (and of the plain-text scheme, which copies its own in).
struct TEditorColors {
    TEditorColor Ank;
    TEditorColor Comment;
    TEditorColor DBCS;
    TEditorColor Hit{vcl::clFuchsia, vcl::clWindowText, {}};
    TEditorColor Int;
    TEditorColor Mail;
    TEditorColor Reserve;
    TEditorColor Select{vcl::clHighlight, vcl::clHighlightText, {}};
    TEditorColor Str;
    TEditorColor Symbol;
    TEditorColor Url;
    friend bool operator==(const TEditorColors&, const TEditorColors&) = default;
};

struct TEditorViewInfo {
    TEditorColors Colors;
    std::string Commenter = "//";
    bool ControlCode = false;
    std::string HexPrefix = "0x";
    bool Mail = false;
    std::string Quotation = "\"";
    bool Url = false;  // links and mail addresses shown and opened
    friend bool operator==(const TEditorViewInfo&, const TEditorViewInfo&) = default;
};

struct TEditorWrapOption {
    bool FollowRetMark = true;
    bool FollowPunctuation = true;
    std::string FollowStr;       // characters that should not begin a row
    bool Leading = false;
    std::string LeadStr;         // characters that should not end a row
    std::string PunctuationStr;  // punctuation that may hang past the wrap column
    bool WordBreak = true;
    int WrapByte = 80;           // wrap column in bytes (half-width 1, full-width 2)
    TEditorWrapOption();
    friend bool operator==(const TEditorWrapOption&, const TEditorWrapOption&) = default;
};

struct TEditorProp {
    vcl::TColor Color = vcl::clWindow;
    TEditorCaret Caret;
    TEditorFont Font;
    THitStyle HitStyle = THitStyle::hsDraw;
    TEditorImagebar Imagebar;
    TEditorLeftbar Leftbar;
    TEditorMargin Margin;
    TEditorMarks Marks;
    TEditorRuler Ruler;
    TScrollStyle ScrollBars = TScrollStyle::ssBoth;
    TEditorViewInfo View;
    bool WordWrap = true;
    TEditorWrapOption WrapOption;
    friend bool operator==(const TEditorProp&, const TEditorProp&) = default;
};

} // namespace ted
