#pragma once
// Tag-by-tag readers for HTML and loose XML, and a URL splitter. The readers build no tree and
// reject nothing: for each tag they report its name, its attributes and where the text before it
// lies in the input, so that a caller can copy the text and rewrite tags as it goes.

#include "platform/vcl/Classes.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace orrelin {

class T_XmlParser {
public:
    // `stream` is the caller's bytes (code page 932) and must outlive the parser; reading starts
    // at `position` (0 reads from the start, as a rewound stream does; clamped to the input).
    explicit T_XmlParser(std::string_view stream, std::int64_t position = 0);
    virtual ~T_XmlParser() = default;
    T_XmlParser(const T_XmlParser&) = delete;
    T_XmlParser& operator=(const T_XmlParser&) = delete;

    // Moves to the next tag; true when one was found. Afterwards the fields describe that tag and
    // the text before it; after false, TextStart and TextLength describe the rest of the input.
    virtual bool Next();

    // name=value lines of the current tag; for a comment the single line "value=" + its text.
    const vcl::TStringList& Attributes() const { return m_Attributes; }
    // The bytes between "<" and ">" of the current tag.
    const std::string& TagText() const { return m_TagText; }
    // Input position of the byte after the current tag's "<"; -1 when no tag was found.
    std::int64_t TagStart() const { return m_TagStart; }
    std::string_view Stream() const { return m_Stream; }
    // The name as written, "/" in front for an end tag, "/" at the end for an empty-element tag,
    // "?" in front for a processing instruction; "!--" for a comment.
    const std::string& TagName() const { return m_TagName; }
    std::int64_t TextLength() const { return m_TextLength; }
    std::int64_t TextStart() const { return m_TextStart; }
    // The read position: the byte after the current tag's ">", or the end of the input.
    std::int64_t Position() const { return m_Position; }

protected:
    virtual bool ParseComment();
    virtual void ParseTag();
    virtual bool NextTag();

    void SetPosition(std::int64_t position) { m_Position = position; }
    void ClearTag();
    void SetText(std::int64_t start, std::int64_t length);
    void SetTagName(std::string name) { m_TagName = std::move(name); }

private:
    vcl::TStringList m_Attributes;
    std::string m_TagText;
    std::int64_t m_TagStart = -1;
    std::string_view m_Stream;
    std::string m_TagName;
    std::int64_t m_TextLength = 0;
    std::int64_t m_TextStart = 0;
    std::int64_t m_Position = 0;
};

// Treats the contents of SCRIPT and STYLE elements as raw text: after such a start tag the next
// tag reported is its end tag, with everything between as the text before it.
class T_HtmlParser : public T_XmlParser {
public:
    using T_XmlParser::T_XmlParser;

    bool Next() override;

    // "SCRIPT" or "STYLE" after such a start tag until its contents have been passed; else empty.
    const std::string& RawTextTag() const { return m_RawTextTag; }

private:
    bool NextAfterRawText();

    std::string m_RawTextTag;
};

// Scheme numbers as the Windows internet library numbers them.
enum T_InternetScheme : int {
    INTERNET_SCHEME_PARTIAL = -2,
    INTERNET_SCHEME_UNKNOWN = -1,
    INTERNET_SCHEME_DEFAULT = 0,
    INTERNET_SCHEME_FTP = 1,
    INTERNET_SCHEME_GOPHER = 2,
    INTERNET_SCHEME_HTTP = 3,
    INTERNET_SCHEME_HTTPS = 4,
    INTERNET_SCHEME_FILE = 5,
    INTERNET_SCHEME_NEWS = 6,
    INTERNET_SCHEME_MAILTO = 7,
    INTERNET_SCHEME_SOCKS = 8,
    INTERNET_SCHEME_JAVASCRIPT = 9,
    INTERNET_SCHEME_VBSCRIPT = 10,
    INTERNET_SCHEME_RES = 11,
};

struct R_UrlInfo {
    std::string ExtraInfo;  // the query and fragment part, with its leading "?" or "#"
    std::string HostName;
    std::string Password;
    int Port = 0;           // the scheme's default port when the URL names none; else 0
    std::string Scheme;     // as written
    int SchemeNumber = INTERNET_SCHEME_DEFAULT;
    std::string UserName;
    std::string UrlPath;
};

// Splits `url` ("scheme:[//[user[:password]@]host[:port]]path[?query][#fragment]") into `info`.
// False, with `info` untouched, when the URL has no scheme, its port is no number up to 65535,
// or a part is longer than the internet library's buffers hold (scheme, user name and password
// 79 bytes, host name 255, path and extra information 1023 each).
bool SplitUrl(std::string_view url, R_UrlInfo& info);

} // namespace orrelin
