#pragma once
// What the XML writers and readers of the system share: escaping of attribute values on the way
// out, and reading an element's text and attributes as code page 932 strings on the way in.
// Every operation steps over a double-byte character as a whole.
//
// Contract for readers: a value is unescaped exactly once. GetAttributeLines already unescapes
// (it returns "A&B" for a value written as "A&amp;B"); a reader takes values from its lines (for
// example through a string list's Values) and must not unescape them again, or a value written
// as "&lt;" would come back as "<".

#include "myVCL/skDom.h"
#include "platform/vcl/Classes.h"

#include <string>
#include <string_view>

namespace orrelin {

// The first line of every XML file the system writes (each writer adds the line end).
inline constexpr std::string_view kXmlHeader = "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>";
// The whole text of such a file: the header line, then `body` (lines ended by CR LF).
std::string WithXmlHeader(std::string_view body);

// '"' -> "&quot;", '&' -> "&amp;", '<' -> "&lt;", '>' -> "&gt;"; apostrophes, tabs and line
// breaks stay. For every attribute value the system writes.
std::string XmlEscape(std::string_view text);
// "&lt;", "&gt;", "&quot;" and "&amp;" become their characters; any other "&" is dropped and
// what follows it kept ("&apos;" -> "apos;"). Single pass: "&amp;lt;" gives "&lt;".
std::string XmlUnescape(std::string_view text);
// "amp", "gt", "lt", "quot" give their characters; any other name gives "&" + name + ";".
std::string EntityToText(std::string_view name);

// The text children of `node` joined, each reference child as EntityToText of its name; CDATA
// sections, comments and elements are skipped. Empty when there are no children.
std::string GetNodeText(const TDomNode& node);
// Every attribute as a "name=value" line ended by CR LF, in the order of the element's map,
// already unescaped (see above). Empty for a node without attributes. A value holding a line
// break is cut there by a name=value lookup.
std::string GetAttributeLines(const TDomNode& node);
// The same lines as a string list, for name=value lookups (Values).
vcl::TStringList GetAttributes(const TDomNode& node);
// True for an element of that name.
bool IsElementNamed(const TDomNode& node, std::u16string_view name);
bool IsElementNamed(const TDomNode& node, std::string_view asciiName);
// A Boolean as the settings files write it: "1" or "0".
inline std::string XmlFlag(bool on) { return on ? "1" : "0"; }
// Appends `line` and the CR LF that ends each line of a settings file.
void AddXmlLine(std::string& text, std::string_view line);
// Calls `visit(const TDomNode&)` for each child of `node` in order (none for a node that holds
// no children).
template <typename Visit>
void ForEachChild(const TDomNode& node, Visit&& visit)
{
    if (const TDomNodeList* children = node.GetChildNodes()) {
        for (int i = 0; i < children->GetLength(); ++i)
            visit(*children->Item(i));
    }
}

// The first child of any kind whose NodeName is exactly `name`, or nullptr.
TDomNode* FindChildElement(const TDomNode& node, std::string_view name);

} // namespace orrelin
