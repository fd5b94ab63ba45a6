#pragma once
// HTML colouring: tags with their element names, attribute names and values, comments,
// character references, links and mail addresses in the text (THTMLFountain), and the system's
// HTML scheme, which also colours the words and Japanese text the tags leave uncoloured
// (T_HtmlFountain). TMarkupParser holds the tag scanning that the JSP scheme and Perl's
// here-documents share, TMarkupFountain the colours that the HTML and JSP schemes share.
//
// The tag state goes from row to row in the low four bits of the row record's State, so tags,
// quoted values and comments may span rows.

#include "editors/fountains/SchemeFountain.h"

#include <cstdint>
#include <memory>

namespace orrelin {

// Token kinds of markup (free kinds of the base).
namespace MarkupKind {
inline constexpr uint8_t TagColor = 26;          // "<", "</", ">", "/>", "=" and the rest of a tag
inline constexpr uint8_t TagElement = 27;        // element name
inline constexpr uint8_t TagAttribute = 28;      // attribute name
inline constexpr uint8_t TagAttributeValue = 29; // unquoted attribute value
inline constexpr uint8_t Comment = 30;           // <!-- ... -->
inline constexpr uint8_t Ampersand = 31;         // &amp; &#123; &#x7B;
inline constexpr uint8_t QuotedValue = 32;       // "..." or '...' inside a tag
} // namespace MarkupKind

// The colours of the markup kinds in a scheme.
struct TMarkupKindColors {
    TFountainColor& Ampersand;
    TFountainColor& TagAttribute;
    TFountainColor& TagAttributeValue;
    TFountainColor& TagColor;  // tags and comments
    TFountainColor& TagElement;
    TFountainColor& QuotedValue;
};

inline void SetMarkupKindColors(TKindColors& table, const TMarkupKindColors& colors)
{
    table.Set(MarkupKind::Ampersand, colors.Ampersand);
    table.Set(MarkupKind::TagAttribute, colors.TagAttribute);
    table.Set(MarkupKind::TagAttributeValue, colors.TagAttributeValue);
    table.Set(MarkupKind::TagColor, colors.TagColor);
    table.Set(MarkupKind::Comment, colors.TagColor);
    table.Set(MarkupKind::TagElement, colors.TagElement);
    table.Set(MarkupKind::QuotedValue, colors.QuotedValue);
}

// Tag scanning on the tokenizer base. A descendant calls DispatchMarkup from its DispatchToken
// (or ScanMarkupConstruct and the Try... routines where it mixes markup with text of its own).
class TMarkupParser : public TSchemeParser {
public:
    // Where the cursor stands, kept in State & kMarkupMask.
    enum : int32_t {
        msText = 0,
        msTagOpen = 1,      // after "<": the element name may follow
        msTag = 2,          // among the attributes
        msTagValue = 3,     // after "=": a value may follow
        msComment = 4,      // inside <!-- -->
        msDoubleQuoted = 5, // inside a "..." value
        msSingleQuoted = 6, // inside a '...' value
    };
    static constexpr int32_t kMarkupMask = 0x0F;

    using TSchemeParser::TSchemeParser;

    void SetSource(std::string_view text, const TRowAttributeData& record) override;
    // The base's test, answered at once inside a run of mail characters already known to hold
    // no address, so that a long run costs one pass rather than one pass per token.
    bool IsMail() override;

    int32_t MarkupState() const { return m_State & kMarkupMask; }

protected:
    void InitDispatchTables() override;
    // Blanks inside comments and quoted values belong to the token.
    void SkipBlanks() override;

    void SetMarkupState(int32_t state) { m_State = (m_State & ~kMarkupMask) | state; }
    bool InMarkupConstruct() const { return MarkupState() != msText; }

    // Tags, comments and quoted values first, then mail addresses and links, then the base's
    // dispatch (brackets and the byte table, whose "<" and "&" entries start tags and
    // character references).
    void DispatchMarkup();
    // The next token of the tag, comment or quoted value the cursor is in.
    void ScanMarkupConstruct();
    // At "<": a tag start or a comment; false, with nothing consumed, when "<" starts neither.
    bool TryTagOpen();
    // At "&": a character reference ending in ";"; false, with nothing consumed, otherwise.
    bool TryCharReference();
    // Byte-table entries: the above, else a plain symbol.
    void ScanTagOpen();
    void ScanCharReference();

    // Runs of markup stop before a block of another language (JSP's "<%", see IsEmbedStart).
    bool RunEnds(size_t pos) const { return AtRowEnd(pos) || IsEmbedStart(pos); }

private:
    void ScanInTag();
    void ScanComment();
    void ScanQuotedValue(unsigned char quote, bool opening);
    void ScanUnquotedValue();
    void ScanName(uint8_t kind);

    size_t m_NoMailUntil = 0;
};

// The colours of the HTML and JSP schemes: tags, their names and values, character references,
// links and mail addresses; reserved element and attribute names take Reserve.
class TMarkupFountain : public TSchemeFountain {
public:
    using TSchemeFountain::TSchemeFountain;

    TFountainColor& Ampersand() { return *m_Ampersand; }
    TFountainColor& Mail() { return *m_Mail; }
    TFountainColor& Str() { return *m_Str; }
    TFountainColor& TagAttribute() { return *m_TagAttribute; }
    TFountainColor& TagAttributeValue() { return *m_TagAttributeValue; }
    TFountainColor& TagColor() { return *m_TagColor; }
    TFountainColor& TagElement() { return *m_TagElement; }
    TFountainColor& Url() { return *m_Url; }

protected:
    // Quoted values in Str. Descendants call it first, then add their colours and kinds.
    void CreateColors() override;

private:
    TFountainColor* m_Ampersand = nullptr;
    TFountainColor* m_Mail = nullptr;
    TFountainColor* m_Str = nullptr;
    TFountainColor* m_TagAttribute = nullptr;
    TFountainColor* m_TagAttributeValue = nullptr;
    TFountainColor* m_TagColor = nullptr;
    TFountainColor* m_TagElement = nullptr;
    TFountainColor* m_Url = nullptr;
};

// Tags and comments in TagColor, names and values in their colours, quoted values in Str, links
// in Url, mail addresses in Mail; none for the text between tags.
class THTMLFountain : public TMarkupFountain {
public:
    explicit THTMLFountain(ConstructKey key) : TMarkupFountain(key) {}

    std::unique_ptr<TFountainParser> CreateParser() override;
};

class THTMLFountainParser : public TMarkupParser {
public:
    explicit THTMLFountainParser(THTMLFountain* fountain) : TMarkupParser(fountain) {}

protected:
    void DispatchToken() override { DispatchMarkup(); }
};

// The system's HTML scheme: one more colour, Ank, made after the inherited ones, for words,
// double-byte symbols and Japanese characters (kinds 11, 12 and 14 to 20).
class T_HtmlFountain : public THTMLFountain {
public:
    explicit T_HtmlFountain(ConstructKey key) : THTMLFountain(key) {}

    TFountainColor& Ank() { return *m_Ank; }

    std::unique_ptr<TFountainParser> CreateParser() override;

protected:
    void CreateColors() override;

private:
    TFountainColor* m_Ank = nullptr;
};

// The inherited colour when there is one; otherwise Ank for the kinds the HTML colouring leaves
// uncoloured (words, double-byte symbols, Japanese characters), and none for the rest.
class T_HTMLFountainParser : public THTMLFountainParser {
public:
    explicit T_HTMLFountainParser(T_HtmlFountain* fountain) : THTMLFountainParser(fountain), m_Html(*fountain) {}

    TFountainColor* GetTokenColor() override;

private:
    T_HtmlFountain& m_Html;
};

} // namespace orrelin
