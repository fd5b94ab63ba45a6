#pragma once
// Perl colouring: variables, numbers, the three kinds of quotes, the quote-like operators
// (q qq qw qx qr m s tr y with any delimiter, bracket delimiters nesting), patterns between
// slashes where a term may start, "#" comments, POD blocks (a row starting "=word" up to the
// row starting "=cut") and here-documents (<<EOT, <<"EOT", <<'EOT', <<~EOT) whose body runs
// from the next line to the terminator row. With HereHtml on, a here-document body is coloured
// as HTML.
//
// Row to row, the row record carries: in State the tag state of a here-document body (low four
// bits, see TMarkupParser), the POD and body flags and an open quote (its closing delimiter,
// kind, remaining parts and bracket depth); in DataStr the pending here-document terminators,
// one a line; in PrevKind whether a term or an operator is expected next.

#include "editors/fountains/HTMLFountain.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace orrelin {

// Token kinds of Perl besides the base's (24 single-quoted, 25 double-quoted, 7 comment and POD)
// and the markup kinds of a here-document body.
namespace PerlKind {
inline constexpr uint8_t PerlVar = 40;    // $x @x %x $_ ${x} $#x $::x
inline constexpr uint8_t BackQuoted = 41; // `...` and qx
inline constexpr uint8_t Literal = 42;    // q qq qw
inline constexpr uint8_t Pattern = 43;    // m// s/// tr/// y/// qr// /.../
inline constexpr uint8_t Here = 44;       // here-document: the <<EOT, the body, the terminator
} // namespace PerlKind

class TPerlFountain : public TSchemeFountain {
public:
    explicit TPerlFountain(ConstructKey key) : TSchemeFountain(key) {}

    TFountainColor& Ampersand() { return *m_Ampersand; }
    TFountainColor& Ank() { return *m_Ank; }
    TFountainColor& BackQuotation() { return *m_BackQuotation; }
    TFountainColor& Comment() { return *m_Comment; }
    TFountainColor& DBCS() { return *m_DBCS; }
    TFountainColor& DoubleQuotation() { return *m_DoubleQuotation; }
    TFountainColor& Here() { return *m_Here; }
    TFountainColor& Int() { return *m_Int; }
    TFountainColor& LiteralQuotation() { return *m_LiteralQuotation; }
    TFountainColor& Pattern() { return *m_Pattern; }
    TFountainColor& PerlVar() { return *m_PerlVar; }
    TFountainColor& SingleQuotation() { return *m_SingleQuotation; }
    TFountainColor& Symbol() { return *m_Symbol; }
    TFountainColor& TagAttribute() { return *m_TagAttribute; }
    TFountainColor& TagAttributeValue() { return *m_TagAttributeValue; }
    TFountainColor& TagColor() { return *m_TagColor; }
    TFountainColor& TagElement() { return *m_TagElement; }

    // Whether here-document bodies are coloured as HTML. A change notifies the listeners.
    bool HereHtml() const { return m_HereHtml; }
    void SetHereHtml(bool value);

    std::unique_ptr<TFountainParser> CreateParser() override;

protected:
    void CreateColors() override;

private:
    TFountainColor* m_Ampersand = nullptr;
    TFountainColor* m_Ank = nullptr;
    TFountainColor* m_BackQuotation = nullptr;
    TFountainColor* m_Comment = nullptr;
    TFountainColor* m_DBCS = nullptr;
    TFountainColor* m_DoubleQuotation = nullptr;
    TFountainColor* m_Here = nullptr;
    TFountainColor* m_Int = nullptr;
    TFountainColor* m_LiteralQuotation = nullptr;
    TFountainColor* m_Pattern = nullptr;
    TFountainColor* m_PerlVar = nullptr;
    TFountainColor* m_SingleQuotation = nullptr;
    TFountainColor* m_Symbol = nullptr;
    TFountainColor* m_TagAttribute = nullptr;
    TFountainColor* m_TagAttributeValue = nullptr;
    TFountainColor* m_TagColor = nullptr;
    TFountainColor* m_TagElement = nullptr;
    bool m_HereHtml = false;
};

class TPerlFountainParser : public TMarkupParser {
public:
    static constexpr int32_t kPod = 0x10;      // inside a POD block
    static constexpr int32_t kHereBody = 0x20; // inside a here-document body

    // What the last significant token leaves expected, kept in PrevKind.
    static constexpr uint8_t kExpectTerm = 0;
    static constexpr uint8_t kExpectOperator = 1;
    static constexpr uint8_t kAfterArrow = 2;

    explicit TPerlFountainParser(TPerlFountain* fountain);

    uint8_t NextToken() override;
    void UpdateRowAttribute(int row, const TFountainRows& rows, TRowAttributeData& record) override;

    // An open quote-like construct as State keeps it.
    struct TQuote {
        uint8_t Kind = 0;          // token kind; 0 when no quote is open
        unsigned char Close = 0;   // the closing delimiter
        int Parts = 0;             // parts still to come after this one (s, tr, y: 1)
        bool AwaitOpener = false;  // between the parts of s{...}{...}: the next opener is to come
        int Depth = 0;             // nesting of bracket delimiters
    };
    static TQuote DecodeQuote(int32_t state);
    static int32_t EncodeQuote(const TQuote& quote);

protected:
    void InitDispatchTables() override;
    void SkipBlanks() override;
    void DispatchToken() override;

private:
    bool LineStart() const { return m_PrevRowAttribute != kRowWrapped; }
    bool QuoteOpen() const;
    void WholeRowToken(uint8_t kind);
    void RunQuote(TQuote quote);
    void UpdateExpectation();
    bool TryQuoteOperator(std::string_view word);

    void ScanHereMarkup();
    void ScanPodStart();
    void ScanPerlSingle();
    void ScanPerlDouble();
    void ScanPerlBack();
    void ScanSigil();
    void ScanSlash();
    void ScanLess();
    void ScanMinus();
    void ScanPerlNumber();
    void ScanPerlWord();

    TPerlFountain* m_Perl;
};

// The here-document terminators of `data` (one a line, each "=NAME", or "~NAME" when the
// terminator may be indented): whether `row` ends the first one.
bool IsHereTerminatorRow(std::string_view row, std::string_view data);

} // namespace orrelin
