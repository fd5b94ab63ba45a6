/*
 * Turns text into escaped attribute values and back, and reads names, text and attributes out of
 * DOM nodes. The DOM holds UTF-16, so node strings go through WideToSjis before they are joined,
 * and the escaping works on the resulting code page 932 bytes. Both escaping loops advance by
 * CharLength, which keeps the two bytes of a double-byte character together. GetAttributes builds
 * on GetAttributeLines, which does the one unescaping a value gets.
 */
#include "myVCL/XMLTools.h"

#include "platform/win/Codepage932.h"

namespace orrelin {
namespace {

// Length of the character at `i`: 2 for a lead byte with a valid trail byte after it. A lead
// byte followed by anything else stands alone, so a markup character after it is still seen.
size_t CharLength(std::string_view text, size_t i)
{
    // Lead bytes lie above 0x7F, where a plain char may be negative, hence the conversion before
    // the test.
    const auto b = static_cast<unsigned char>(text[i]);
    if (win::IsDBCSLeadByte(b) && i + 1 < text.size() && win::IsDBCSTrailByte(static_cast<unsigned char>(text[i + 1])))
        return 2;
    return 1;
}

} // namespace

std::string XmlEscape(std::string_view text)
{
    std::string out;
    // A lower bound: each escaped character makes the result longer, and the string then grows as
    // needed.
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const size_t length = CharLength(text, i);
        if (length == 2) {
            out.append(text.substr(i, 2));
        } else {
            switch (text[i]) {
            case '"': out += "&quot;"; break;
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            default: out += text[i]; break;
            }
        }
        i += length;
    }
    return out;
}

std::string XmlUnescape(std::string_view text)
{
    static constexpr struct {
        std::string_view entity;
        char character;
    } kEntities[] = {{"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&amp;", '&'}};

    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const size_t length = CharLength(text, i);
        if (length == 1 && text[i] == '&') {
            const std::string_view rest = text.substr(i);
            size_t skip = 1;  // an unknown reference loses its "&" only
            // The replacement goes straight to `out` and is not scanned again. For "&amp;lt;" the
            // "&amp;" entry matches, "&" is written and 5 bytes are skipped; the remaining "lt;"
            // is then copied as ordinary text.
            for (const auto& e : kEntities) {
                if (rest.starts_with(e.entity)) {
                    out += e.character;
                    skip = e.entity.size();
                    break;
                }
            }
            i += skip;
            continue;
        }
        out.append(text.substr(i, length));
        i += length;
    }
    return out;
}

std::string EntityToText(std::string_view name)
{
    if (name == "amp")
        return "&";
    if (name == "gt")
        return ">";
    if (name == "lt")
        return "<";
    if (name == "quot")
        return "\"";
    return "&" + std::string(name) + ";";
}

std::string GetNodeText(const TDomNode& node)
{
    std::string text;
    const TDomNodeList* children = node.GetChildNodes();
    // A node that cannot hold children may answer null instead of an empty list.
    if (!children)
        return text;
    for (int i = 0; i < children->GetLength(); ++i) {
        const TDomNode* child = children->Item(i);
        if (child->GetNodeType() == TEXT_NODE)
            text += win::WideToSjis(child->GetNodeValue());
        else if (child->GetNodeType() == ENTITY_REFERENCE_NODE)
            text += EntityToText(win::WideToSjis(child->NodeName()));
    }
    return text;
}

std::string GetAttributeLines(const TDomNode& node)
{
    const TDomNamedNodeMap* attributes = node.GetAttributes();
    if (!attributes || attributes->GetLength() == 0)
        return {};
    std::string lines;
    for (int i = 0; i < attributes->GetLength(); ++i) {
        const TDomAttr* attr = attributes->Item(i);
        lines += win::WideToSjis(attr->NodeName());
        lines += '=';
        lines += win::WideToSjis(attr->GetNodeValue());
        lines += "\r\n";
    }
    // Unescaping the joined lines in one go cannot shift a boundary, because none of the four
    // characters it produces is "=" or a line break.
    return XmlUnescape(lines);
}

vcl::TStringList GetAttributes(const TDomNode& node)
{
    vcl::TStringList lines;
    lines.SetText(GetAttributeLines(node));
    return lines;
}

bool IsElementNamed(const TDomNode& node, std::u16string_view name)
{
    return node.GetNodeType() == ELEMENT_NODE && node.NodeName() == name;
}

bool IsElementNamed(const TDomNode& node, std::string_view asciiName)
{
    // Widens byte by byte, which gives the right UTF-16 text for ASCII names alone;
    // FindChildElement converts from code page 932 instead.
    return IsElementNamed(node, std::u16string(asciiName.begin(), asciiName.end()));
}

void AddXmlLine(std::string& text, std::string_view line)
{
    text += line;
    text += "\r\n";
}

TDomNode* FindChildElement(const TDomNode& node, std::string_view name)
{
    const TDomNodeList* children = node.GetChildNodes();
    if (!children)
        return nullptr;
    // Converted once, ahead of the loop, so that the comparison runs in the DOM's own UTF-16 and
    // no node name needs converting.
    const std::u16string wanted = win::SjisToWide(name);
    for (int i = 0; i < children->GetLength(); ++i)
        if (children->Item(i)->NodeName() == wanted)
            return children->Item(i);
    return nullptr;
}

std::string WithXmlHeader(std::string_view body)
{
    std::string text;
    // The 2 is the CR LF between header and body.
    text.reserve(kXmlHeader.size() + 2 + body.size());
    text.append(kXmlHeader).append("\r\n").append(body);
    return text;
}

} // namespace orrelin
