#pragma once
// The tokenizer of the macro language. It works on one text (code page 932 bytes; a zero byte
// ends it), which must outlive it, and always holds one current token; the texts the interpreter
// cuts from a script are parts of the script's own text, so a token's place there is known. Comments are skipped: the
// interpreter never needs them, and a comment can reappear only when a lone quote of an unclosed
// literal pairs with a later quote.

#include <cstddef>
#include <string>
#include <string_view>

namespace orrelin {

enum class TPPATokenKind { End, Symbol, String, Integer, Real, Comment, Identifier, Operator };

class TPPAParser {
public:
    // Scans the first token.
    explicit TPPAParser(std::string_view text, bool keepComments = false);

    // Scans the next token and returns its kind.
    TPPATokenKind NextToken();

    TPPATokenKind Kind() const { return kind_; }
    std::string_view Token() const { return text_.substr(start_, end_ - start_); }
    // The token an error message names: the current one, or at the end of the text the last
    // token read (what the text broke off after); empty only for a text without any token.
    std::string_view ErrorToken() const
    {
        return AtEnd() ? text_.substr(lastStart_, lastEnd_ - lastStart_) : Token();
    }
    // Byte offset of the current token from the start of the text.
    std::size_t Offset() const { return start_; }
    // The whole text scanned.
    std::string_view Text() const { return text_; }
    // The text after the current token.
    std::string_view Rest() const { return text_.substr(end_); }
    bool AtEnd() const { return kind_ == TPPATokenKind::End; }

    // True when the current token equals `word` (compared in upper case); it is then consumed.
    bool Match(std::string_view word);
    // The same test without consuming.
    bool Is(std::string_view word) const;

private:
    void Scan();

    std::string_view text_;
    bool keepComments_;
    std::size_t start_ = 0;
    std::size_t end_ = 0;
    std::size_t lastStart_ = 0;  // the token read before the current one
    std::size_t lastEnd_ = 0;
    TPPATokenKind kind_ = TPPATokenKind::End;
};

// Letters and digits as the language knows them (plain ASCII).
constexpr bool IsPPALetter(char c) noexcept
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
constexpr bool IsPPADigit(char c) noexcept { return c >= '0' && c <= '9'; }
constexpr bool IsPPAHexDigit(char c) noexcept
{
    return IsPPADigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// ASCII letters upper-cased; other bytes as they are.
std::string PPAUpper(std::string_view s);

} // namespace orrelin
