/*
 * Cuts script text into tokens one at a time, keeping each as a pair of offsets into the caller's
 * text instead of a copy. Scan does the work: it goes on from end_, skips blanks and comments,
 * chooses the kind by the first character and sets start_, end_ and kind_. The constructor scans
 * once so that a current token exists from the start, and Match moves on through NextToken only
 * when Is accepts the word. No input is rejected here; judging the tokens is left to the caller.
 */
#include "macro/PPAParser.h"

namespace orrelin {

std::string PPAUpper(std::string_view s)
{
    std::string out(s);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

// Without a zero byte find returns npos, and substr then keeps the whole text.
TPPAParser::TPPAParser(std::string_view text, bool keepComments)
    : text_(text.substr(0, text.find('\0'))), keepComments_(keepComments)
{
    Scan();
}

TPPATokenKind TPPAParser::NextToken()
{
    // At the end the saved bounds stay as they are, so further calls still leave ErrorToken the
    // last real token.
    if (kind_ != TPPATokenKind::End) {
        lastStart_ = start_;
        lastEnd_ = end_;
    }
    Scan();
    return kind_;
}


bool TPPAParser::Is(std::string_view word) const
{
    // The size test keeps token[i] in range below, and the End test stops an empty word from
    // matching the end of the text.
    if (kind_ == TPPATokenKind::End || Token().size() != word.size())
        return false;
    const std::string_view token = Token();
    for (std::size_t i = 0; i < word.size(); ++i) {
        char a = token[i], b = word[i];
        if (a >= 'a' && a <= 'z')
            a = static_cast<char>(a - 'a' + 'A');
        if (b >= 'a' && b <= 'z')
            b = static_cast<char>(b - 'a' + 'A');
        if (a != b)
            return false;
    }
    return true;
}

bool TPPAParser::Match(std::string_view word)
{
    if (!Is(word))
        return false;
    NextToken();
    return true;
}

void TPPAParser::Scan()
{
    const std::size_t n = text_.size();
    // Reading past the end yields a zero byte, which belongs to no token class, so lookahead needs
    // no bounds checks.
    auto at = [&](std::size_t i) { return i < n ? text_[i] : '\0'; };
    std::size_t i = end_;
    for (;;) {
        while (i < n && static_cast<unsigned char>(text_[i]) >= 1 && static_cast<unsigned char>(text_[i]) <= 32)
            ++i;
        start_ = i;
        if (i >= n) {
            end_ = i;
            kind_ = TPPATokenKind::End;
            return;
        }
        if (text_[i] == '/' && at(i + 1) == '/') {
            while (i < n && text_[i] != '\r' && text_[i] != '\n')
                ++i;
            if (keepComments_) {
                end_ = i;
                kind_ = TPPATokenKind::Comment;
                return;
            }
            continue;
        }
        break;
    }
    const char c = text_[i];
    if (c == '\'') {
        ++i;
        // A doubled quote stays inside the literal: 'It''s' is one token of seven bytes, outer
        // quotes included. An unclosed literal runs to the end of the text.
        while (i < n) {
            if (text_[i] == '\'') {
                if (at(i + 1) == '\'') {
                    i += 2;
                    continue;
                }
                ++i;
                break;
            }
            ++i;
        }
        kind_ = TPPATokenKind::String;
    } else if (c == '$') {
        ++i;
        while (IsPPAHexDigit(at(i)))
            ++i;
        kind_ = TPPATokenKind::Integer;
    } else if (c == '#') {
        ++i;
        if (at(i) == '$') {
            ++i;
            while (IsPPAHexDigit(at(i)))
                ++i;
        } else {
            while (IsPPADigit(at(i)))
                ++i;
        }
        kind_ = TPPATokenKind::String;
    } else if ((c == ':' && at(i + 1) == '=') || (c == '<' && (at(i + 1) == '=' || at(i + 1) == '>')) ||
               (c == '>' && at(i + 1) == '=') || (c == '.' && at(i + 1) == '.')) {
        // This test must come before the one-byte case, or := would arrive as : and = and no
        // assignment would be recognised.
        i += 2;
        kind_ = TPPATokenKind::Operator;
    } else if (IsPPADigit(c)) {
        while (IsPPADigit(at(i)))
            ++i;
        auto exponent = [&] {
            ++i;  // the E
            if (at(i) == '+' || at(i) == '-')
                ++i;
            while (IsPPADigit(at(i)))
                ++i;
        };
        if (at(i) == '.') {
            const char next = at(i + 1);
            if (IsPPADigit(next) || next == 'E' || next == 'e') {
                ++i;
                while (IsPPADigit(at(i)))
                    ++i;
                if (at(i) == 'E' || at(i) == 'e')
                    exponent();
            }
            // Otherwise the dot stays for the next token (1..5 is 1, .., 5) and the digits are
            // a real.
            kind_ = TPPATokenKind::Real;
        } else if (at(i) == 'E' || at(i) == 'e') {
            exponent();
            kind_ = TPPATokenKind::Real;
        } else {
            kind_ = TPPATokenKind::Integer;
        }
    } else if (IsPPALetter(c)) {
        ++i;
        while (IsPPALetter(at(i)) || IsPPADigit(at(i)))
            ++i;
        kind_ = TPPATokenKind::Identifier;
    } else {
        // Taking one byte whatever it is guarantees that the scan moves forward.
        ++i;
        kind_ = TPPATokenKind::Symbol;
    }
    end_ = i;
}

} // namespace orrelin
