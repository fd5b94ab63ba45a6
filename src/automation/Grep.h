#pragma once
// The plain-text search of the whole system: a byte pattern in a code page 932 text, forward and
// backward, with optional case folding and a whole-word test by character classes.
//
// A hit always covers whole characters: it begins at a character start and ends before one (or at
// the end of the text), as read from the first byte of the text. Case folding maps "a"-"z" to
// "A"-"Z" in single-byte characters only; the bytes of a double-byte character compare exactly.
// The whole pattern is compared, however long it is.

#include "automation/CandidateScan.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orrelin {

class T_CharStarts;

class T_Grep {
public:
    using Pos = int64_t;

    T_Grep() { Prepare(); }

    const std::string& Pattern() const { return pattern_; }
    void SetPattern(std::string_view pattern);
    bool CaseSensitive() const { return caseSensitive_; }
    void SetCaseSensitive(bool value);
    // Read at each search. Applies to patterns of two bytes or more.
    bool WholeWord = false;

    // Bytes of a hit: the length of the pattern.
    Pos Len() const { return static_cast<Pos>(pattern_.size()); }

    // The first hit that begins at or after `from` and whose every byte lies below `to` (clamped
    // to the text), or -1. An empty pattern is never found.
    Pos FindForward(std::string_view text, Pos from, Pos to) const;
    Pos FindForward(std::string_view text, Pos from) const
    {
        return FindForward(text, from, static_cast<Pos>(text.size()));
    }
    // The hit nearest to `from` whose last byte lies at or before `from`, or -1.
    Pos FindBackward(std::string_view text, Pos from) const;

    // Character classes of the whole-word test: a boundary is a change of class.
    enum TCharClass : uint8_t {
        kWordChar = 0,   // "0"-"9", "A"-"Z", "a"-"z", "_"
        kOtherByte = 1,  // any other single byte, and the end of the text
        kHiragana = 2,   // 0x829F-0x82FC
        kKatakana = 3,   // 0x8340-0x839E
        kOtherDouble = 4,
        kSymbolRow = 5,  // 0x8141-0x81FC
    };
    static TCharClass CharClass(unsigned code) noexcept;

private:
    void Prepare();
    bool IsHitAt(std::string_view text, Pos s, T_CharStarts& starts) const;
    bool IsWholeWordAt(std::string_view text, Pos s, T_CharStarts& starts) const;

    std::string pattern_;
    bool caseSensitive_ = true;

    // What a search compares: the pattern with its single-byte letters in upper case when the
    // search folds case, and which bytes fold.
    std::string folded_;
    std::string foldMask_;    // 0x20 at a folding letter, else 0
    bool endsInLoneLead_ = false;
    TCharClass firstClass_ = kOtherByte;
    TCharClass lastClass_ = kOtherByte;
    // The fast scan for the pattern offsets it tests first (its two rarest bytes, and the byte
    // farthest from them), made once: a text full of hits calls a search per hit. None for an
    // empty pattern.
    std::optional<T_CandidateScan> scan_;
};

} // namespace orrelin
