/*
 * Scans markup one tag at a time and splits URLs into their parts. Next first has NextTag find the
 * bounds of a tag and of the text before it, then lets ParseComment or, failing that, ParseTag
 * break the tag's bytes into a name and attributes. All of them work on the shared read position
 * and tag fields, so results hold until the following Next. T_HtmlParser adds a one-call memory: a
 * SCRIPT or STYLE start tag makes the next call search for the matching end tag instead of
 * scanning normally. SplitUrl is independent of the readers and cuts its input from the outside
 * in.
 */
#include "myVCL/XmlParser.h"

#include "platform/vcl/SysUtils.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace orrelin {

namespace {

bool IsTagBlank(char c)
{
    return c == '\t' || c == '\n' || c == '\r' || c == ' ';
}

char UpperAscii(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Whether `text` starts with `upperPattern`, each byte of `text` taken in upper case.
bool StartsWithUpper(std::string_view text, std::string_view upperPattern)
{
    // The size test has to come first, since std::equal reads as many bytes of `text` as the
    // pattern has.
    return text.size() >= upperPattern.size()
        && std::equal(upperPattern.begin(), upperPattern.end(), text.begin(),
                      [](char p, char t) { return p == UpperAscii(t); });
}

} // namespace

// m_Position takes its value from m_TextStart, so the class must keep declaring m_TextStart before
// it.
T_XmlParser::T_XmlParser(std::string_view stream, std::int64_t position)
    : m_Stream(stream)
    , m_TextStart(std::clamp<std::int64_t>(position, 0, static_cast<std::int64_t>(stream.size())))
    , m_Position(m_TextStart)
{
}

bool T_XmlParser::Next()
{
    m_Attributes.Clear();
    m_TagName.clear();
    const bool found = NextTag();
    // ParseComment gets the first try, because ParseTag would split the comment's words into
    // attributes. When no tag is found neither runs, and name and attributes stay empty.
    if (found && !ParseComment())
        ParseTag();
    return found;
}

// Walks the bytes with a small state machine; m_Position is already past `c` when `c` is examined.
// For "ab<i>c" read from 0, "<" at 2 sets m_TagStart to 3, and ">" at 4 sets tagEnd to 4 and
// leaves m_Position at 5. The tag text is "i" and the text length 3 - 1 - 0 = 2.
bool T_XmlParser::NextTag()
{
    enum class State { Outside, InTag, InComment, AfterHyphen, AfterTwoHyphens };

    const auto size = static_cast<std::int64_t>(m_Stream.size());
    m_TagText.clear();
    m_TagStart = -1;
    m_TextLength = 0;
    m_TextStart = m_Position;

    State state = State::Outside;
    // Stays at the end of the input when no ">" closes the tag, so a cut-off "a<br" still reports
    // the tag "br".
    std::int64_t tagEnd = size;
    while (m_Position < size) {
        const char c = m_Stream[static_cast<size_t>(m_Position++)];
        const bool inComment = state == State::InComment || state == State::AfterHyphen
            || state == State::AfterTwoHyphens;
        if (c == '<') {
            // A second "<" inside an open tag starts the tag afresh, and the earlier one falls
            // back into the text: "a<b<i>" yields the tag "i" after the text "a<b".
            if (!inComment) {
                m_TagStart = m_Position;
                state = State::InTag;
            }
        } else if (c == '>' && (state == State::InTag || state == State::AfterTwoHyphens)) {
            if (m_Position - 1 != m_TagStart) {
                tagEnd = m_Position - 1;
                break;
            }
            // "<>" is no tag: forget it, so that it stays part of the text.
            m_TagStart = -1;
            state = State::Outside;
        } else if (state == State::InTag) {
            // True at the third byte after "<", the one moment when a tag can become a comment.
            // From then on ">" ends it only after two further hyphens, so "<!-->" is not yet
            // closed.
            if (m_Position - m_TagStart == 3 && m_Stream.substr(static_cast<size_t>(m_TagStart), 3) == "!--")
                state = State::InComment;
        } else if (inComment) {
            // Further hyphens keep the state at AfterTwoHyphens, so a comment ending in "--->"
            // closes as well.
            if (c != '-')
                state = State::InComment;
            else
                state = state == State::InComment ? State::AfterHyphen : State::AfterTwoHyphens;
        }
    }

    if (m_TagStart >= 0 && tagEnd > m_TagStart) {
        m_TagText.assign(m_Stream.substr(static_cast<size_t>(m_TagStart),
                                         static_cast<size_t>(tagEnd - m_TagStart)));
        m_TextLength = m_TagStart - 1 - m_TextStart;
        return true;
    }
    // No tag, or a lone "<" as the last byte: all the rest is text.
    m_TagStart = -1;
    m_TextLength = size - m_TextStart;
    return false;
}

bool T_XmlParser::ParseComment()
{
    std::string_view text = m_TagText;
    if (text.size() <= 2 || !text.starts_with("!--"))
        return false;
    m_TagName = "!--";
    std::string_view value = text.substr(3);
    // A comment cut off by the end of the input may lack its closing hyphens. The size test
    // guarantees two bytes after "!--" to remove; "!---" has just one and keeps it as its value.
    if (text.size() > 4 && text.ends_with("--"))
        value.remove_suffix(2);
    m_Attributes.Add("value=" + std::string(value));
    return true;
}

// Collects name and attributes byte by byte. In `a href="x y"` the blank after "a" ends the name,
// "=" switches to the value, the opening quote makes the inner blank part of it, and the closing
// quote stores href as "x y".
void T_XmlParser::ParseTag()
{
    enum class State { BeforeName, InName, Between, InAttributeName, InAttributeValue };
    enum class Kind { Start, End, EmptyElement, ProcessingInstruction };

    State state = State::BeforeName;
    Kind kind = Kind::Start;
    bool quoted = false;
    char quote = 0;
    std::string name;
    std::string attributeName;
    std::string attributeValue;

    const std::string_view text = m_TagText;
    // Runs one round past the last byte, so that an attribute ending with the tag, even inside an
    // open quote, is stored like the others.
    for (size_t i = 0; i <= text.size(); ++i) {
        const bool atEnd = i == text.size();
        const char c = atEnd ? '\0' : text[i];
        if (atEnd || (quoted ? c == quote : IsTagBlank(c))) {
            // Attributes without a value, such as `disabled` or `alt=""`, leave no line in the
            // list.
            if (state == State::InAttributeValue && !attributeName.empty() && !attributeValue.empty())
                m_Attributes.SetValues(attributeName, attributeValue);
            quoted = false;
            attributeName.clear();
            attributeValue.clear();
            // Blanks ahead of the name are skipped, so the first word found still becomes the
            // name.
            if (state != State::BeforeName)
                state = State::Between;
            continue;
        }

        if (state == State::BeforeName)
            state = State::InName;
        else if (state == State::Between)
            state = State::InAttributeName;

        // Tested before "/" and "?", which are therefore ordinary bytes within a value:
        // `href=a/b?c` is kept whole.
        if (state == State::InAttributeValue) {
            if (!quoted && (c == '"' || c == '\'')) {
                quoted = true;
                quote = c;
            } else {
                attributeValue += c;
            }
        } else if (c == '/') {
            // A slash before any byte of the name marks an end tag ("/b"), one after it an empty
            // element ("br/").
            kind = name.empty() ? Kind::End : Kind::EmptyElement;
        } else if (c == '?') {
            kind = Kind::ProcessingInstruction;
        } else if (state == State::InName) {
            name += c;
        } else if (c == '=') {
            state = State::InAttributeValue;
        } else {
            attributeName += c;
        }
    }

    switch (kind) {
    case Kind::Start: m_TagName = std::move(name); break;
    case Kind::End: m_TagName = "/" + name; break;
    case Kind::EmptyElement: m_TagName = name + "/"; break;
    case Kind::ProcessingInstruction: m_TagName = "?" + name; break;
    }
}

void T_XmlParser::ClearTag()
{
    m_Attributes.Clear();
    m_TagName.clear();
    m_TagText.clear();
    m_TagStart = -1;
}

void T_XmlParser::SetText(std::int64_t start, std::int64_t length)
{
    m_TextStart = start;
    m_TextLength = length;
}

bool T_HtmlParser::Next()
{
    if (!m_RawTextTag.empty())
        return NextAfterRawText();
    const bool found = T_XmlParser::Next();
    // Just the bare start-tag name matches: "/SCRIPT" and "SCRIPT/" differ from it, and after a
    // failed search the name is empty. The upper-case copy serves as the pattern for
    // StartsWithUpper.
    if (vcl::SameText(TagName(), "SCRIPT") || vcl::SameText(TagName(), "STYLE"))
        m_RawTextTag = vcl::UpperCase(TagName());
    return found;
}

bool T_HtmlParser::NextAfterRawText()
{
    // Emptying the member here sends the following call back to normal scanning. The pattern has
    // no ">", so blanks may precede it in the end tag.
    const std::string closing = "</" + std::exchange(m_RawTextTag, {});
    const std::string_view input = Stream();
    const std::int64_t searchStart = Position();

    for (size_t at = input.find("</", static_cast<size_t>(searchStart)); at != std::string_view::npos;
         at = input.find("</", at + 1)) {
        if (!StartsWithUpper(input.substr(at), closing))
            continue;
        SetPosition(static_cast<std::int64_t>(at));
        if (T_XmlParser::Next()) {
            // Whatever the base reader passed over before the end tag stays part of the text.
            SetText(searchStart, TextStart() + TextLength() - searchStart);
            return true;
        }
        break;
    }

    // No end tag: the rest of the input is the raw text, reported as closed by its end tag.
    const auto size = static_cast<std::int64_t>(input.size());
    // A made-up end tag has no bytes in the input: the result is true, yet TagStart is -1 and
    // TagText empty. With the position at the end, the next call returns false.
    ClearTag();
    SetTagName("/" + closing.substr(2));
    SetPosition(size);
    SetText(searchStart, size - searchStart);
    return true;
}

namespace {

constexpr size_t SchemeLimit = 79;
constexpr size_t HostNameLimit = 255;
constexpr size_t UserNameLimit = 79;
constexpr size_t PasswordLimit = 79;
constexpr size_t UrlPathLimit = 1023;
constexpr size_t ExtraInfoLimit = 1023;

bool IsAsciiLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsAsciiDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsSchemeName(std::string_view s)
{
    return !s.empty() && IsAsciiLetter(s.front())
        && std::all_of(s.begin(), s.end(), [](char c) {
               return IsAsciiLetter(c) || IsAsciiDigit(c) || c == '+' || c == '-' || c == '.';
           });
}

int SchemeNumberOf(std::string_view scheme)
{
    static constexpr std::pair<std::string_view, int> known[] = {
        {"ftp", INTERNET_SCHEME_FTP},           {"gopher", INTERNET_SCHEME_GOPHER},
        {"http", INTERNET_SCHEME_HTTP},         {"https", INTERNET_SCHEME_HTTPS},
        {"file", INTERNET_SCHEME_FILE},         {"news", INTERNET_SCHEME_NEWS},
        {"mailto", INTERNET_SCHEME_MAILTO},     {"socks", INTERNET_SCHEME_SOCKS},
        {"javascript", INTERNET_SCHEME_JAVASCRIPT}, {"vbscript", INTERNET_SCHEME_VBSCRIPT},
        {"res", INTERNET_SCHEME_RES},
    };
    for (const auto& [name, number] : known) {
        if (vcl::SameText(scheme, name))
            return number;
    }
    // An unlisted scheme is no failure: SplitUrl still delivers the parts, with this number and
    // port 0.
    return INTERNET_SCHEME_UNKNOWN;
}

int DefaultPortOf(int schemeNumber)
{
    switch (schemeNumber) {
    case INTERNET_SCHEME_FTP: return 21;
    case INTERNET_SCHEME_GOPHER: return 70;
    case INTERNET_SCHEME_HTTP: return 80;
    case INTERNET_SCHEME_HTTPS: return 443;
    default: return 0;
    }
}

std::optional<int> ParsePort(std::string_view digits)
{
    int port = 0;
    for (const char c : digits) {
        if (!IsAsciiDigit(c))
            return std::nullopt;
        port = port * 10 + (c - '0');
        // Checking after each digit bounds `port` at 655359 before it is rejected, so a long run
        // of digits cannot overflow.
        if (port > 65535)
            return std::nullopt;
    }
    return port;
}

// "[user[:password]@]host[:port]"; an empty port keeps the scheme's default.
bool SplitAuthority(std::string_view authority, R_UrlInfo& parts)
{
    // The last "@" ends the user information and the first colon inside it ends the user name:
    // "a@b:p:q@h" gives user "a@b", password "p:q" and host "h".
    if (const size_t at = authority.rfind('@'); at != std::string_view::npos) {
        const std::string_view userInfo = authority.substr(0, at);
        const size_t colon = userInfo.find(':');
        parts.UserName = userInfo.substr(0, colon);
        if (colon != std::string_view::npos)
            parts.Password = userInfo.substr(colon + 1);
        authority.remove_prefix(at + 1);
    }
    // The colons of a bracketed IPv6 address separate no port.
    size_t hostEnd = 0;
    // For "[::1]:8080" the search for a colon starts at the "]" at 4 and finds the one at 5,
    // giving host "[::1]" and port 8080. Without a closing bracket it starts at the end, finds
    // none, and everything is host.
    if (authority.starts_with('['))
        hostEnd = std::min(authority.find(']'), authority.size());
    const size_t colon = authority.find(':', hostEnd);
    parts.HostName = authority.substr(0, colon);
    if (colon == std::string_view::npos || colon + 1 == authority.size())
        return true;
    const std::optional<int> port = ParsePort(authority.substr(colon + 1));
    if (!port)
        return false;
    parts.Port = *port;
    return true;
}

bool FitsLimits(const R_UrlInfo& parts)
{
    return parts.Scheme.size() <= SchemeLimit && parts.HostName.size() <= HostNameLimit
        && parts.UserName.size() <= UserNameLimit && parts.Password.size() <= PasswordLimit
        && parts.UrlPath.size() <= UrlPathLimit && parts.ExtraInfo.size() <= ExtraInfoLimit;
}

} // namespace

bool SplitUrl(std::string_view url, R_UrlInfo& info)
{
    const size_t colon = url.find(':');
    if (colon == std::string_view::npos || !IsSchemeName(url.substr(0, colon)))
        return false;

    R_UrlInfo parts;
    parts.Scheme = url.substr(0, colon);
    parts.SchemeNumber = SchemeNumberOf(parts.Scheme);
    parts.Port = DefaultPortOf(parts.SchemeNumber);

    std::string_view rest = url.substr(colon + 1);
    if (const size_t extra = rest.find_first_of("?#"); extra != std::string_view::npos) {
        parts.ExtraInfo = rest.substr(extra);
        rest = rest.substr(0, extra);
    }
    // Without "//" there is no authority, and what remains is path: "mailto:a@b" leaves the host
    // empty and gives the path "a@b".
    if (rest.starts_with("//")) {
        rest.remove_prefix(2);
        const size_t pathStart = std::min(rest.find('/'), rest.size());
        if (!SplitAuthority(rest.substr(0, pathStart), parts))
            return false;
        rest.remove_prefix(pathStart);
    }
    parts.UrlPath = rest;

    if (!FitsLimits(parts))
        return false;
    // `info` is written here, after the last check that can fail.
    info = std::move(parts);
    return true;
}

} // namespace orrelin
