#pragma once
// What the language schemes share: colour attributes made under their property names and
// walked in the order they were made, the colour each token kind takes (TSchemeFountain), and a
// tokenizer base that colours tokens by that table and scans the ranges that may span rows
// (TSchemeParser).

#include "editors/heFountain.h"
#include "platform/teditor/EditorTypes.h"
#include "platform/win/Codepage932.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace orrelin {

// Kinds of the base that schemes colour alike.
namespace KindGroup {
inline constexpr uint8_t Numbers[] = {TokenKind::Integer, TokenKind::Float, TokenKind::Hex};
inline constexpr uint8_t Quoted[] = {TokenKind::SingleQuoted, TokenKind::DoubleQuoted};
// Single-byte text: words and half-width kana.
inline constexpr uint8_t Ank[] = {TokenKind::Word, TokenKind::KanaSymbol, TokenKind::Kana};
// Double-byte text.
inline constexpr uint8_t Dbcs[] = {TokenKind::DBSymbol, TokenKind::WideDigits, TokenKind::WideLetters,
                                   TokenKind::Hiragana,  TokenKind::Katakana,   TokenKind::Kanji};
} // namespace KindGroup

// Byte classes of the scanners.
namespace ascii {
constexpr bool IsDigit(unsigned char b) { return b >= '0' && b <= '9'; }
constexpr bool IsHexDigit(unsigned char b) { return IsDigit(b) || (b >= 'A' && b <= 'F') || (b >= 'a' && b <= 'f'); }
constexpr bool IsLetter(unsigned char b) { return win::IsAsciiLetter(b); }
} // namespace ascii

// Copies an editor colour into a scheme's colour attribute.
inline void AssignEditorColor(TFountainColor& target, const ted::TEditorColor& source)
{
    target.SetBkColor(source.BkColor);
    target.SetColor(source.Color);
    target.SetStyle(source.Style);
}

// The colour each token kind takes; none where the table has none.
class TKindColors {
public:
    TFountainColor* operator[](uint8_t kind) const { return m_Colors[kind]; }
    void Set(uint8_t kind, TFountainColor& color) { m_Colors[kind] = &color; }
    void Set(std::span<const uint8_t> kinds, TFountainColor& color)
    {
        for (uint8_t kind : kinds)
            m_Colors[kind] = &color;
    }

private:
    std::array<TFountainColor*, 256> m_Colors{};
};

// The colours of the base's kinds in a scheme that colours plain text and code alike.
struct TPlainKindColors {
    TFountainColor& Ank;
    TFountainColor& Comment;
    TFountainColor& DBCS;
    TFountainColor& Int;
    TFountainColor& Str;
    TFountainColor& Symbol;
};

inline void SetPlainKindColors(TKindColors& table, const TPlainKindColors& colors)
{
    table.Set(KindGroup::Ank, colors.Ank);
    table.Set(TokenKind::Comment, colors.Comment);
    table.Set(KindGroup::Dbcs, colors.DBCS);
    table.Set(KindGroup::Numbers, colors.Int);
    table.Set(KindGroup::Quoted, colors.Str);
    table.Set(TokenKind::Symbol, colors.Symbol);
}

// A scheme whose colour attributes are made by name in CreateColors and whose tokens take their
// colour by kind. Reserved words take Reserve.
class TSchemeFountain : public TFountain {
public:
    using TFountain::TFountain;

    // The base's colours, then the scheme's in the order they were made.
    void ForEachColor(const ColorVisitor& visit) override
    {
        TFountain::ForEachColor(visit);
        for (auto& [name, color] : m_Named)
            visit(name, *color);
    }

    // A bracket range in its pair's colour (none for a pair that is gone), every other kind as
    // the table gives it.
    TFountainColor* TokenColor(uint8_t kind, int32_t tokenBracket)
    {
        if (kind == TokenKind::Bracket) {
            TFountainBracketCollection& brackets = Brackets();
            return tokenBracket >= 0 && tokenBracket < brackets.Count() ? &brackets.Items(tokenBracket).ItemColor()
                                                                          : nullptr;
        }
        return m_KindColors[kind];
    }

protected:
    // Descendants call it first, then make their colours and fill the table.
    void CreateColors() override
    {
        TFountain::CreateColors();
        m_KindColors.Set(TokenKind::ReserveWord, Reserve());
    }

    // A new colour attribute walked under `name` (a literal) after those made before it.
    TFountainColor& AddColor(std::string_view name)
    {
        m_Named.emplace_back(name, CreateFountainColor());
        return *m_Named.back().second;
    }

    TKindColors& KindColors() { return m_KindColors; }

private:
    std::vector<std::pair<std::string_view, std::unique_ptr<TFountainColor>>> m_Named;
    TKindColors m_KindColors;
};

// The tokenizer base of the schemes: tokens take the colour their scheme gives their kind.
class TSchemeParser : public TFountainParser {
public:
    explicit TSchemeParser(TSchemeFountain* fountain) : TFountainParser(fountain), m_Scheme(*fountain) {}

    TFountainColor* GetTokenColor() override { return m_Scheme.TokenColor(m_Kind, m_TokenBracket); }

protected:
    // A scanning routine of a descendant as an entry of the dispatch tables.
    template <class Parser>
    static ScanMethod Own(void (Parser::*method)())
    {
        return static_cast<ScanMethod>(method);
    }

    // Where a block of another language starts: ranges that may stop there stop before it.
    virtual bool IsEmbedStart(size_t) const { return false; }

    // Moves past the first `close` (ASCII) from the scan cursor on, answering true, or to the
    // end of the row, answering false; with `stopAtEmbed` also to an embedded block's start.
    bool ScanPast(std::string_view close, bool stopAtEmbed = false)
    {
        while (!AtRowEnd(m_ScanPos) && !(stopAtEmbed && IsEmbedStart(m_ScanPos))) {
            if (MatchesAt(m_ScanPos, close)) {
                m_ScanPos += close.size();
                return true;
            }
            StepChar();
        }
        return false;
    }

    // A range of `kind` that may span rows: `stateBit` of State stays set until `close` ends it.
    void ScanStateRange(uint8_t kind, int32_t stateBit, std::string_view close)
    {
        m_Kind = kind;
        m_State |= stateBit;
        if (ScanPast(close))
            m_State &= ~stateBit;
    }

    // At an exponent ("e" for `letter` 'e', either case, an optional sign and a digit): moves to
    // its first digit and answers true; otherwise stays and answers false.
    bool StartExponent(char letter)
    {
        if ((Cur() | 0x20) != static_cast<unsigned char>(letter))
            return false;
        const unsigned char next = At(m_ScanPos + 1);
        const bool sign = next == '+' || next == '-';
        if (!ascii::IsDigit(sign ? At(m_ScanPos + 2) : next))
            return false;
        m_ScanPos += sign ? 2 : 1;
        return true;
    }

private:
    TSchemeFountain& m_Scheme;
};

} // namespace orrelin
