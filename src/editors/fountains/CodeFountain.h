#pragma once
// The colours the programming-language schemes share (Ank, Comment, DBCS, Int, Str, Symbol) and
// the colour each token kind takes in them.

#include "editors/heFountain.h"

#include <memory>

namespace orrelin {

class TCodeFountain : public TFountain {
public:
    using TFountain::TFountain;

    TFountainColor& Ank() { return *m_Ank; }
    TFountainColor& Comment() { return *m_Comment; }
    TFountainColor& DBCS() { return *m_DBCS; }
    TFountainColor& Int() { return *m_Int; }
    TFountainColor& Str() { return *m_Str; }
    TFountainColor& Symbol() { return *m_Symbol; }

    void ForEachColor(const ColorVisitor& visit) override
    {
        TFountain::ForEachColor(visit);
        visit("Ank", *m_Ank);
        visit("Comment", *m_Comment);
        visit("DBCS", *m_DBCS);
        visit("Int", *m_Int);
        visit("Str", *m_Str);
        visit("Symbol", *m_Symbol);
    }

    // The colour of a token of `kind` other than a bracket range; none for kinds the scheme
    // leaves in the editor's colours (tabs). Descendants add their own kinds.
    virtual TFountainColor* KindColor(uint8_t kind)
    {
        switch (kind) {
        case TokenKind::Symbol:
            return m_Symbol.get();
        case TokenKind::Integer:
        case TokenKind::Float:
        case TokenKind::Hex:
            return m_Int.get();
        case TokenKind::Comment:
            return m_Comment.get();
        case TokenKind::ReserveWord:
            return &Reserve();
        case TokenKind::SingleQuoted:
        case TokenKind::DoubleQuoted:
            return m_Str.get();
        case TokenKind::Word:
        case TokenKind::KanaSymbol:
        case TokenKind::Kana:
            return m_Ank.get();
        case TokenKind::DBSymbol:
        case TokenKind::WideDigits:
        case TokenKind::WideLetters:
        case TokenKind::Hiragana:
        case TokenKind::Katakana:
        case TokenKind::Kanji:
            return m_DBCS.get();
        default:
            return nullptr;
        }
    }

protected:
    void CreateColors() override
    {
        TFountain::CreateColors();
        m_Ank = CreateFountainColor();
        m_Comment = CreateFountainColor();
        m_DBCS = CreateFountainColor();
        m_Int = CreateFountainColor();
        m_Str = CreateFountainColor();
        m_Symbol = CreateFountainColor();
    }

private:
    std::unique_ptr<TFountainColor> m_Ank;
    std::unique_ptr<TFountainColor> m_Comment;
    std::unique_ptr<TFountainColor> m_DBCS;
    std::unique_ptr<TFountainColor> m_Int;
    std::unique_ptr<TFountainColor> m_Str;
    std::unique_ptr<TFountainColor> m_Symbol;
};

// The colour of the current token of a code scheme's parser: a bracket range in its pair's
// colour, everything else by the scheme.
inline TFountainColor* CodeTokenColor(TCodeFountain& fountain, uint8_t kind, int32_t tokenBracket)
{
    if (kind == TokenKind::Bracket) {
        TFountainBracketCollection& brackets = fountain.Brackets();
        return tokenBracket >= 0 && tokenBracket < brackets.Count() ? &brackets.Items(tokenBracket).ItemColor()
                                                                    : nullptr;
    }
    return fountain.KindColor(kind);
}

} // namespace orrelin
