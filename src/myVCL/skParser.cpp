#include "myVCL/skParser.h"

#include "platform/vcl/SysUtils.h"
#include "platform/win/Codepage932.h"
#include "platform/win/Files.h"

#include <algorithm>
#include <optional>

namespace orrelin {

using namespace win::literals;

namespace {

constexpr bool IsBlank(char c) noexcept { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }

} // namespace

bool IsBlankText(std::string_view text) noexcept
{
    for (const char c : text)
        if (!IsBlank(c))
            return false;
    return true;
}

std::string_view TrimBlanks(std::string_view text) noexcept
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

std::string_view GetTagName(std::string_view tag) noexcept
{
    size_t i = 0;
    while (i < tag.size() && (tag[i] == '<' || tag[i] == '/'))
        ++i;
    size_t end = i;
    while (end < tag.size() && tag[end] != '\0' && !IsBlank(tag[end]) && tag[end] != '/' && tag[end] != '>')
        ++end;
    return tag.substr(i, end - i);
}

uint8_t DetectEncodingOfBytes(std::string_view bytes)
{
    const std::string_view head = bytes.substr(0, 100);
    if (head.starts_with("\xEF\xBB\xBF"))
        return encUTF8;
    if (head.starts_with("\xFF\xFE"))
        return encUTF16LE;
    if (head.starts_with("\xFE\xFF"))
        return encUTF16BE;
    std::string_view text = head.substr(0, head.find('\0'));
    if (text.find("<?xml") == std::string::npos)
        return encShiftJIS;
    if (text.find("encoding") == std::string::npos)
        return encUTF8;
    const size_t close = text.find("?>");
    if (close != std::string::npos)
        text = text.substr(0, close + 1);
    const std::string upper = vcl::UpperCase(text);
    for (uint8_t i = 0; i < std::size(kEncodingNames); ++i)
        if (upper.find(vcl::UpperCase(kEncodingNames[i])) != std::string::npos)
            return i;
    return encShiftJIS;
}

uint8_t DetectEncoding(const std::string& fileName) { return DetectEncodingOfBytes(win::ReadFileBytes(fileName)); }

// Every delimiter searched for below lies under 0x40 and so can never be the trail byte of a
// double-byte character; only "]]>" of a CDATA section needs a scan that steps over characters.

void TTokenReader::SetText(std::string text)
{
    if (const size_t zero = text.find('\0'); zero != std::string::npos)
        text.resize(zero);
    m_Text = std::make_shared<const std::string>(std::move(text));
    Reset();
}

void TTokenReader::Reset() noexcept
{
    m_Cursor = 0;
    m_Kind = tkEnd;
    m_Token = {};
}

void TTokenReader::SetToken(uint8_t kind, size_t end)
{
    m_Kind = kind;
    m_Token = std::string_view(Text()).substr(m_Cursor, end - m_Cursor);
    m_Cursor = end;
}

void TTokenReader::SetError()
{
    m_Kind = tkError;
    m_Token = {};
    m_Cursor = Text().size();
}

void TTokenReader::NextToken()
{
    const std::string& t = Text();
    const size_t i = m_Cursor;
    if (i >= t.size()) {
        m_Kind = tkEnd;
        m_Token = {};
        return;
    }
    if (t[i] == '&')
        return ReadReference();
    if (t[i] != '<')
        return ReadText();
    const char next = i + 1 < t.size() ? t[i + 1] : '\0';
    if (next == '/')
        return ReadEndTag();
    if (next == '?')
        return ReadProcessingInstruction();
    if (t.compare(i, 9, "<![CDATA[") == 0)
        return ReadCDATA();
    if (next == '!')
        return ReadMarkupDecl();
    ReadTag();
}

void TTokenReader::ReadReference()
{
    const size_t semicolon = Text().find(';', m_Cursor + 1);
    if (semicolon == std::string::npos)
        return SetToken(tkError, Text().size());
    SetToken(semicolon == m_Cursor + 1 ? tkError : tkReference, semicolon + 1);
}

void TTokenReader::ReadEndTag()
{
    const size_t close = Text().find('>', m_Cursor + 2);
    if (close == std::string::npos) {
        // An end tag cut off by the end of the text ends the text.
        m_Cursor = Text().size();
        m_Kind = tkEnd;
        m_Token = {};
        return;
    }
    SetToken(tkEndTag, close + 1);
}

void TTokenReader::ReadProcessingInstruction()
{
    const size_t body = m_Cursor + 2;
    const TXMLTokenKind kind = Text().compare(body, 3, "xml") == 0 ? tkXmlDecl : tkPI;
    const size_t close = Text().find('>', body);
    if (close == std::string::npos)
        return SetError();
    SetToken(close > body && Text()[close - 1] == '?' ? kind : tkError, close + 1);
}

void TTokenReader::ReadCDATA()
{
    const auto* p = reinterpret_cast<const unsigned char*>(Text().data());
    const size_t n = Text().size();
    size_t j = m_Cursor + 9;
    while (j < n) {
        if (p[j] == ']' && j + 2 < n && p[j + 1] == ']' && p[j + 2] == '>')
            return SetToken(tkCDATA, j + 3);
        j += win::IsDBCSLeadByte(p[j]) && j + 1 < n && win::IsDBCSTrailByte(p[j + 1]) ? 2 : 1;
    }
    SetError();
}

void TTokenReader::ReadMarkupDecl()
{
    int level = 0;
    for (size_t j = m_Cursor; j < Text().size(); ++j) {
        if (Text()[j] == '<') {
            ++level;
        } else if (Text()[j] == '>' && --level == 0) {
            SetToken(tkMarkupDecl, j + 1);
            // A comment is a token whose first "-->" (after "<!--") is its end.
            if (m_Token.starts_with("<!--")) {
                const size_t close = m_Token.find("-->", 4);
                if (close != std::string::npos && close + 3 == m_Token.size())
                    m_Kind = tkComment;
            }
            return;
        }
    }
    SetError();
}

void TTokenReader::ReadTag()
{
    const size_t close = Text().find('>', m_Cursor + 1);
    if (close == std::string::npos)
        return SetError();
    SetToken(close - 1 > m_Cursor && Text()[close - 1] == '/' ? tkEmptyTag : tkStartTag, close + 1);
}

void TTokenReader::ReadText()
{
    const char* begin = Text().data();
    const char* p = begin + m_Cursor;
    const char* end = begin + Text().size();
    while (p < end && *p != '<' && *p != '&')
        ++p;
    SetToken(tkText, static_cast<size_t>(p - begin));
}

namespace {

// Every line ends with CR LF and no CR stands alone.
bool InListForm(std::string_view text)
{
    if (text.empty())
        return true;
    if (!text.ends_with("\r\n"))
        return false;
    size_t lineFeeds = 0;
    for (size_t i = text.find('\n'); i != std::string::npos; i = text.find('\n', i + 1)) {
        if (i == 0 || text[i - 1] != '\r')
            return false;
        ++lineFeeds;
    }
    return static_cast<size_t>(std::count(text.begin(), text.end(), '\r')) == lineFeeds;
}

// The text as a string list gives it back after taking it in: every line ended by CR LF, a last
// line without an end given one. Text that already has that form (as the system writes its
// files) is kept as it is, without a copy.
std::string AsListText(std::string text)
{
    if (InListForm(text))
        return text;
    std::string lines = vcl::AdjustLineBreaks(text);
    if (!lines.ends_with("\r\n"))
        lines += "\r\n";
    return lines;
}

} // namespace

void TXMLParser::LoadFromFile(const std::string& fileName) { LoadFromBytes(win::ReadFileBytes(fileName)); }

void TXMLParser::LoadFromBytes(std::string_view bytes) { LoadFromBytes(std::string(bytes)); }

void TXMLParser::LoadFromBytes(std::string&& bytes)
{
    Encoding = DetectEncodingOfBytes(bytes);
    std::string text;
    if (Encoding == encShiftJIS) {
        text = std::move(bytes);  // the file's own bytes become the text
    } else if (std::optional<std::string> decoded = DecodeFileText(bytes, Encoding)) {
        text = std::move(*decoded);
    }
    bytes = std::string();
    LoadFromString(AsListText(std::move(text)));
}

namespace {

// Reads the tokens of the reader's text from its start and checks the nesting of tags, calling
// `onToken(text, kind)` for every token kept. Returns the message of the first parse error, or
// nothing; the tokens before the error have been passed on.
template <typename OnToken>
std::optional<std::string> ReadTokens(TTokenReader& reader, bool skipBlankText, OnToken&& onToken)
{
    std::vector<std::string_view> open;
    reader.Reset();
    reader.NextToken();
    while (reader.Kind() != tkEnd) {
        const std::string_view token = reader.TokenText();
        const uint8_t kind = reader.Kind();
        switch (kind) {
        case tkError:
            return "不正なトークン:"_sj + std::string(token);
        case tkText:
            if (token.empty() || (skipBlankText && IsBlankText(token))) {
                reader.NextToken();
                continue;
            }
            break;
        case tkStartTag:
            open.push_back(GetTagName(token));
            break;
        case tkEndTag: {
            const std::string_view name = GetTagName(token);
            if (open.empty())
                return "対応する開始タグがありません。:"_sj + std::string(name);
            if (name != open.back())
                return "タグが対応しません。:"_sj + std::string(open.back());
            open.pop_back();
            break;
        }
        default:
            break;
        }
        onToken(token, kind);
        reader.NextToken();
    }
    if (!open.empty())
        return "タグが対応しません。:"_sj + std::string(open.back());
    return std::nullopt;
}

TDomElement* MakeElement(TDomDocument& document, TDomNode& parent, std::string_view tagText)
{
    TDomElement* element = document.CreateElementSjis(GetTagName(tagText));
    ParseAttributes(*element, tagText);
    parent.AppendChild(element);
    return element;
}

} // namespace

void TXMLParser::LoadFromString(std::string text)
{
    m_Reader.SetText(std::move(text));
    m_Tokens.clear();
    m_TokensRead = false;
    m_SkipsBlankText = SkipBlankText;
    // A large file has hundreds of thousands of tokens: they are read again where they are used
    // rather than kept.
    if (std::optional<std::string> error = ReadTokens(m_Reader, m_SkipsBlankText, [](std::string_view, uint8_t) {}))
        throw vcl::Exception(*error);
}

const std::vector<TXMLToken>& TXMLParser::Tokens() const
{
    if (!m_TokensRead) {
        TTokenReader reader = m_Reader;
        ReadTokens(reader, m_SkipsBlankText, [&](std::string_view text, uint8_t kind) { m_Tokens.push_back({text, kind}); });
        m_TokensRead = true;
    }
    return m_Tokens;
}

std::unique_ptr<TDomDocument> TXMLParser::CreateDocument() const
{
    // The nodes keep their places in the text instead of copies of it.
    auto document = std::make_unique<TDomDocument>(m_Reader.SharedText());
    document->Encoding = Encoding;
    TDomNode* current = document.get();
    TTokenReader reader = m_Reader;
    // After a load that failed, the document holds what came before the error.
    ReadTokens(reader, m_SkipsBlankText, [&](std::string_view text, uint8_t kind) {
        switch (kind) {
        case tkStartTag:
            current = MakeElement(*document, *current, text.substr(1, text.size() - 2));
            break;
        case tkEmptyTag:
            MakeElement(*document, *current, text.substr(1, text.size() - 3));
            break;
        case tkEndTag:
            if (current->ParentNode()) {
                document->FitChildList(*current);
                current = current->ParentNode();
            }
            break;
        case tkText:
            if (current == document.get() && IsBlankText(text))
                break;
            current->AppendChild(document->CreateTextNodeSjis(text));
            break;
        case tkComment:
            current->AppendChild(document->CreateCommentSjis(text.substr(4, text.size() - 7)));
            break;
        case tkCDATA:
            current->AppendChild(document->CreateCDATASectionSjis(text.substr(9, text.size() - 12)));
            break;
        case tkReference:
            current->AppendChild(document->CreateEntityReferenceSjis(text.substr(1, text.size() - 2)));
            break;
        default:  // declarations and processing instructions
            break;
        }
    });
    return document;
}

namespace {

// Splits the attribute part of a tag into items: names, "=" and quoted values. An item that the
// end of the text (or an unclosed quotation) cuts off is dropped.
std::vector<std::string_view> SplitAttributeItems(std::string_view s)
{
    std::vector<std::string_view> items;
    size_t i = 0;
    auto skipBlanks = [&] {
        while (i < s.size() && IsBlank(s[i]))
            ++i;
    };
    size_t start = i;
    while (i < s.size()) {
        const char c = s[i];
        if (IsBlank(c)) {
            items.push_back(s.substr(start, i + 1 - start));  // the item keeps one blank
            ++i;
            skipBlanks();
            start = i;
        } else if (c == '"' || c == '\'') {
            const size_t close = s.find(c, i + 1);
            if (close == std::string::npos)
                break;
            items.push_back(s.substr(start, close + 1 - start));
            i = close + 1;
            skipBlanks();
            start = i;
        } else if (c == '=') {
            const std::string_view item = s.substr(start, i - start);
            if (!TrimBlanks(item).empty())
                items.push_back(item);
            items.push_back(s.substr(i, 1));
            ++i;
            skipBlanks();
            start = i;
        } else {
            ++i;
        }
    }
    return items;
}

bool IsQuote(char c) { return c == '"' || c == '\''; }

} // namespace

void ParseAttributes(TDomElement& element, std::string_view tagText)
{
    size_t i = 0;
    while (i < tagText.size() && !IsBlank(tagText[i]))
        ++i;
    while (i < tagText.size() && IsBlank(tagText[i]))
        ++i;
    if (i == tagText.size())
        return;
    const std::vector<std::string_view> items = SplitAttributeItems(tagText.substr(i));
    bool valid = items.size() % 3 == 0;
    for (size_t k = 0; valid && k < items.size(); k += 3) {
        const std::string_view name = items[k], equals = items[k + 1], value = items[k + 2];
        valid = name[0] != '"' && name[0] != '=' && equals[0] == '=' && IsQuote(value[0]);
    }
    if (!valid)
        throw vcl::Exception("属性値不正: "_sj + std::string(tagText));
    for (size_t k = 0; k < items.size(); k += 3) {
        const std::string_view value = items[k + 2].substr(1, items[k + 2].size() - 2);
        element.SetAttributeSjis(TrimBlanks(items[k]), value);
    }
}

} // namespace orrelin
