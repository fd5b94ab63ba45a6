#pragma once
// Shared types of the plain-text editor: colours and marks of its property set, the row record
// of the colouring schemes and the interface through which a scheme colours the editor's text.

#include "platform/vcl/Graphics.h"
#include "platform/vcl/Sets.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace ted {

// A colour as the text engine takes it: an RGB value, system colours resolved.
inline long ToEngineColor(vcl::TColor color) { return static_cast<long>(vcl::ColorToRGB(color) & 0xFFFFFF); }

// A colour attribute: background, text colour and font style. clNone leaves the editor's colour.
struct TEditorColor {
    vcl::TColor BkColor = vcl::clNone;
    vcl::TColor Color = vcl::clNone;
    vcl::TFontStyles Style;
    friend bool operator==(const TEditorColor&, const TEditorColor&) = default;
};

// A mark the editor draws: its colour and whether it is shown.
struct TEditorMark {
    vcl::TColor Color = vcl::clSilver;
    bool Visible = true;
    friend bool operator==(const TEditorMark&, const TEditorMark&) = default;
};

enum class TScrollStyle : uint8_t { ssNone, ssHorizontal, ssVertical, ssBoth };
enum class TCaretStyle : uint8_t { csDefault, csBrief };
enum class TNumberMode : uint8_t { nmRow, nmLine };
enum class THitStyle : uint8_t { hsSelect, hsDraw, hsCaret };
enum class TDragMode : uint8_t { dmManual, dmAutomatic };

// The tokenizer state at the start of a row (a logical line here, see TColorizer).
struct TRowAttributeData {
    uint8_t RowAttribute = 0;
    uint8_t PrevRowAttribute = 0;
    int32_t BracketIndex = -1;
    int32_t State = 0;
    int32_t CarryLength = 0;
    int32_t Extra = 0;
    uint8_t CarriedKind = 0;
    uint8_t PrevKind = 0;
    std::string DataStr;
    friend bool operator==(const TRowAttributeData&, const TRowAttributeData&) = default;
};

// The rows a colourer walks. Row texts are code page 932.
class TRowSource {
public:
    virtual ~TRowSource() = default;
    virtual int RowCount() const = 0;
    virtual std::string RowText(int row) const = 0;
    virtual uint8_t RowAttribute(int row) const = 0;
};

// One token of a row: byte range in the row's code page 932 text, its kind and, when the scheme
// gives one, its colour.
struct TToken {
    int Start = 0;
    int Length = 0;
    int Kind = 0;
    bool HasColor = false;
    TEditorColor Color;
};

// A colouring scheme as the editor uses it. The editor colours by logical line: each line is one
// row whose attribute is 0, so a token is never cut by a wrap point and no state is carried
// through wrapped rows.
class TColorizer {
public:
    virtual ~TColorizer() = default;
    // `data` holds the state at the start of row `row` of `rows`; on return the state at the
    // start of the next row.
    virtual void UpdateRowAttribute(int row, const TRowSource& rows, TRowAttributeData& data) = 0;
    // The tokens of one row (code page 932 text) from the state at its start, in order.
    virtual void Tokenize(std::string_view text, const TRowAttributeData& data,
                          const std::function<void(const TToken&)>& sink) = 0;
    // Increases whenever a colour or a setting that changes tokens changes.
    virtual unsigned Generation() const { return 0; }
};

} // namespace ted
