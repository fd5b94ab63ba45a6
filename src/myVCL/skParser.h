#pragma once
// The XML parser: a tokenizer that also checks the nesting of tags, and a builder that makes a
// TDomDocument of the tokens. It reads what the system's own writers produce and refuses a fixed
// set of malformed inputs with the system's messages; it does not validate and does not expand
// references. Text is code page 932; a file's encoding comes from its byte-order mark or its
// XML declaration.
//
// Use: TXMLParser p; p.LoadFromFile(name) (or LoadFromString); auto doc = p.CreateDocument();

#include "myVCL/skDom.h"
#include "myVCL/skUnicode.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orrelin {

enum TXMLTokenKind : uint8_t {
    tkEnd = 0,
    tkStartTag = 1,     // "<" .. ">"
    tkEndTag = 2,       // "</" .. ">"
    tkText = 3,         // up to the next "<" or "&"
    tkXmlDecl = 4,      // "<?xml" .. "?>"
    tkPI = 5,           // "<?" .. "?>"
    tkMarkupDecl = 6,   // "<!" .. ">", angle brackets balanced
    tkComment = 7,      // "<!--" .. "-->"
    tkCDATA = 8,        // "<![CDATA[" .. "]]>"
    tkEmptyTag = 9,     // "<" .. "/>"
    tkReference = 10,   // "&" .. ";"
    tkError = 11,       // what could not be read (may be empty)
};

// Only TAB, LF, CR and blanks.
bool IsBlankText(std::string_view text) noexcept;
// Without TAB, LF, CR and blanks at both ends (a view into `text`).
std::string_view TrimBlanks(std::string_view text) noexcept;
// The name of a tag token: leading "<" and "/" skipped, up to TAB, LF, CR, blank, "/" or ">".
std::string_view GetTagName(std::string_view tag) noexcept;

// The encoding of an XML file from its first 100 bytes: a byte-order mark, else the name in
// the XML declaration (any UTF-16 gives encUTF16LE; a declaration without one gives UTF-8),
// else Shift_JIS.
uint8_t DetectEncodingOfBytes(std::string_view bytes);
uint8_t DetectEncoding(const std::string& fileName);

class TTokenReader {
public:
    // Also resets. A zero byte ends the text, as the end does.
    void SetText(std::string text);
    void Reset() noexcept;
    // Reads the token at the cursor into Kind and TokenText and moves past it.
    void NextToken();

    const std::string& Text() const noexcept { return *m_Text; }
    // The text itself, for documents that keep places in it.
    const std::shared_ptr<const std::string>& SharedText() const noexcept { return m_Text; }
    size_t Cursor() const noexcept { return m_Cursor; }
    uint8_t Kind() const noexcept { return m_Kind; }
    // A view into Text(), delimiters included.
    std::string_view TokenText() const noexcept { return m_Token; }

private:
    void ReadReference();
    void ReadEndTag();
    void ReadProcessingInstruction();
    void ReadCDATA();
    void ReadMarkupDecl();
    void ReadTag();
    void ReadText();
    void SetToken(uint8_t kind, size_t end);  // token from the cursor up to `end`, cursor to `end`
    void SetError();                          // kind 11, empty text, at the end

    std::shared_ptr<const std::string> m_Text = std::make_shared<const std::string>();
    size_t m_Cursor = 0;
    uint8_t m_Kind = tkEnd;
    std::string_view m_Token;
};

struct TXMLToken {
    std::string_view Text;  // into the parser's copy of the text
    uint8_t Kind;
};

class TXMLParser {
public:
    bool SkipBlankText = false;  // drop blank text between tags already when tokenizing
    uint8_t Encoding = encShiftJIS;  // set by LoadFromFile

    // Raises vcl::Exception with the system's message when the text is not well nested or holds
    // a token that cannot be read; a file that cannot be read raises the file error.
    void LoadFromFile(const std::string& fileName);
    // Bytes of a file as LoadFromFile reads them (detection, decoding, line ends made CR LF).
    void LoadFromBytes(std::string_view bytes);
    void LoadFromBytes(std::string&& bytes);
    void LoadFromString(std::string text);
    // A new document of the tokens of the last load; raises EDomException where the model refuses
    // what the text holds (text or a second element at the top, bad names, "--" in a comment ...)
    // and vcl::Exception for attributes that are not name="value" triples.
    std::unique_ptr<TDomDocument> CreateDocument() const;

    // The tokens of the last load (up to its error, if it failed), read when first asked for.
    const std::vector<TXMLToken>& Tokens() const;
    const TTokenReader& Reader() const noexcept { return m_Reader; }

private:
    TTokenReader m_Reader;
    bool m_SkipsBlankText = false;  // SkipBlankText as it was at the last load
    mutable bool m_TokensRead = false;
    mutable std::vector<TXMLToken> m_Tokens;
};

// The attributes of a tag, given the text between "<" and ">" (or "/>"), set on `element`.
void ParseAttributes(TDomElement& element, std::string_view tagText);

} // namespace orrelin
