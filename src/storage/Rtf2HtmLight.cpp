#include "storage/Rtf2HtmLight.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <vector>

namespace orrelin {

namespace {

// A browser nests at most 512 parsed elements and hangs deeper ones beside the last; a body
// that comes near is not ours to reshape.
constexpr size_t kMaxDepth = 256;

// What a class of the converter's style sheet sets. The kinds up to kInherited are values that
// children inherit and that one element sets at most once.
enum Kind : uint8_t { Family, Size, Colour, Bold, Italic, FirstIndent, kInherited, Decoration = kInherited, Other };
// What the body element may take: not the first-line indent, which would indent every block.
constexpr Kind kHoistable[] = {Family, Size, Colour, Bold, Italic};

using Values = std::array<std::string_view, kInherited>;  // empty where nothing is set

bool Digits(std::string_view s)
{
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

Kind KindOf(std::string_view cls)
{
    if (cls == "bold")
        return Bold;
    if (cls == "italic")
        return Italic;
    if (cls == "underline" || cls == "strikeout")
        return Decoration;
    if (cls.starts_with("fs") && Digits(cls.substr(2)))
        return Size;
    if (cls.starts_with("fi"))
        return FirstIndent;
    if (cls.starts_with("cf") && Digits(cls.substr(2)))
        return Colour;
    if (cls.starts_with("f") && Digits(cls.substr(1)))
        return Family;
    return Other;
}

struct Node {
    enum Type : uint8_t { Root, Text, Span, Atom, Break, Block, Para } type = Root;
    std::string_view raw;      // the text; the tag of an atom, a break, a block, a paragraph
    std::string_view closing;  // a block's end tag as written
    std::vector<std::string_view> classes;  // a span's, in the order of their kinds
    std::vector<size_t> children;
};

Node Made(Node::Type type, std::string_view raw = {})
{
    Node node;
    node.type = type;
    node.raw = raw;
    return node;
}

bool ByKind(std::string_view a, std::string_view b)
{
    const Kind ka = KindOf(a);
    const Kind kb = KindOf(b);
    return ka != kb ? ka < kb : a < b;
}

class Page {
public:
    // False for markup the converter does not write, or nesting too deep.
    bool Parse(std::string_view html);
    std::string BodyClass();
    void Lighten()
    {
        nodes_[0].children = Unwrap(0, bodyValues_);
        Normalize(0);
    }
    // Fewer tags than were read: the page written takes no more room than the page read, but
    // for the end tags of paragraphs that a span or text follows.
    std::string Write(size_t room) const
    {
        std::string out;
        out.reserve(room);
        Write(0, out);
        return out;
    }

private:
    size_t Add(std::vector<size_t>& stack, Node node);
    void Tally(size_t id, Values values);
    std::vector<size_t> Unwrap(size_t id, const Values& inherited);
    bool HasBlock(size_t id) const;
    void Normalize(size_t id);
    void Merge(std::vector<size_t>& children);
    void Join(size_t into, size_t from);
    bool CanCombine(const Node& outer, const Node& inner) const;
    void Write(size_t id, std::string& out) const;
    void WriteChildren(const Node& node, std::string& out) const;

    std::vector<Node> nodes_;
    Values bodyValues_{};
    // The bytes of text in each value of a kind, and whether everything shown has one.
    std::array<std::map<std::string_view, size_t>, kInherited> weights_;
    std::array<bool, kInherited> everywhere_{};
};

size_t Page::Add(std::vector<size_t>& stack, Node node)
{
    nodes_.push_back(std::move(node));
    const size_t id = nodes_.size() - 1;
    nodes_[stack.back()].children.push_back(id);
    return id;
}

// The tree a browser builds from the converter's tags: a paragraph ends at the next paragraph
// or block and at the end of its block; an end tag of a span ends nothing beyond the paragraph
// or block it stands in, and an end tag with nothing open to end is ignored.
bool Page::Parse(std::string_view html)
{
    static constexpr std::string_view kSpanEnd = "</span>";
    // A node for each tag and each text between two: growing step by step would move them all
    // again and again.
    nodes_.reserve(2 * static_cast<size_t>(std::count(html.begin(), html.end(), '<')) + 2);
    nodes_.assign(1, Made(Node::Root));
    std::vector<size_t> stack{0};
    const auto findOpen = [&](Node::Type type) {
        for (size_t i = stack.size(); i-- > 1;)
            if (nodes_[stack[i]].type == type)
                return i;
        return size_t{0};
    };
    const auto closeParagraph = [&] {
        if (const size_t at = findOpen(Node::Para))
            stack.resize(at);
    };
    for (size_t pos = 0; pos < html.size();) {
        const size_t lt = std::min(html.find('<', pos), html.size());
        if (lt > pos) {
            Add(stack, Made(Node::Text, html.substr(pos, lt - pos)));
            pos = lt;
            continue;
        }
        const size_t gt = html.find('>', pos);
        if (gt == std::string_view::npos)
            return false;
        const std::string_view tag = html.substr(pos, gt + 1 - pos);
        pos = gt + 1;
        if (tag.starts_with("<span style=")) {
            // A tab's width: it holds nothing.
            if (!html.substr(pos).starts_with(kSpanEnd))
                return false;
            Add(stack, Made(Node::Atom, html.substr(tag.data() - html.data(), tag.size() + kSpanEnd.size())));
            pos += kSpanEnd.size();
        } else if (tag.starts_with("<span class=\"") && tag.ends_with("\">")) {
            Node span = Made(Node::Span);
            const std::string_view names = tag.substr(13, tag.size() - 15);
            for (size_t at = 0; at <= names.size();) {
                const size_t end = std::min(names.find(' ', at), names.size());
                if (end > at)
                    span.classes.push_back(names.substr(at, end - at));
                at = end + 1;
            }
            std::sort(span.classes.begin(), span.classes.end(), ByKind);
            stack.push_back(Add(stack, std::move(span)));
        } else if (tag == kSpanEnd) {
            for (size_t i = stack.size(); i-- > 1;) {
                const Node::Type type = nodes_[stack[i]].type;
                if (type == Node::Span) {
                    stack.resize(i);
                    break;
                }
                if (type == Node::Para || type == Node::Block)
                    break;
            }
        } else if (tag == "<p>") {
            closeParagraph();
            stack.push_back(Add(stack, Made(Node::Para, tag)));
        } else if (tag.starts_with("<div ")) {
            closeParagraph();
            stack.push_back(Add(stack, Made(Node::Block, tag)));
        } else if (tag.starts_with("</div")) {
            if (const size_t at = findOpen(Node::Block)) {
                nodes_[stack[at]].closing = tag;
                stack.resize(at);
            }
        } else if (tag == "<br>") {
            Add(stack, Made(Node::Break, tag));
        } else {
            return false;
        }
        if (stack.size() > kMaxDepth)
            return false;
    }
    return true;
}

// A value moves onto the body when everything shown sets that kind itself: then the body's own
// value shows nowhere but where the spans set it. A decoration counts as shown, since it takes
// its colour and its face from the element that sets it.
std::string Page::BodyClass()
{
    everywhere_.fill(true);
    Tally(0, Values{});
    std::string classes;
    for (const Kind kind : kHoistable) {
        if (!everywhere_[kind] || weights_[kind].empty())
            continue;
        const auto most = std::max_element(weights_[kind].begin(), weights_[kind].end(),
                                           [](const auto& a, const auto& b) { return a.second < b.second; });
        bodyValues_[kind] = most->first;
        classes += (classes.empty() ? "" : " ") + std::string(most->first);
    }
    return classes;
}

void Page::Tally(size_t id, Values values)
{
    const Node& node = nodes_[id];
    bool shown = node.type == Node::Atom || node.type == Node::Break;
    size_t weight = 0;
    if (node.type == Node::Text) {
        // Line breaks of the markup next to a paragraph mark or a line break show nothing.
        shown = node.raw.find_first_not_of("\r\n") != std::string_view::npos;
        weight = node.raw.size();
    }
    for (const std::string_view cls : node.classes) {
        const Kind kind = KindOf(cls);
        if (kind < kInherited)
            values[kind] = cls;
        shown |= kind == Decoration;
    }
    if (shown) {
        for (const Kind kind : kHoistable) {
            if (values[kind].empty())
                everywhere_[kind] = false;
            else
                weights_[kind][values[kind]] += weight;
        }
    }
    for (const size_t child : node.children)
        Tally(child, values);
}

// The children of `id` as they stand once the spans that add nothing to `inherited` are gone.
std::vector<size_t> Page::Unwrap(size_t id, const Values& inherited)
{
    std::vector<size_t> kept;
    kept.reserve(nodes_[id].children.size());
    for (const size_t child : std::vector<size_t>(std::move(nodes_[id].children))) {
        Node& node = nodes_[child];
        if (node.type != Node::Span) {
            if (!node.children.empty())
                node.children = Unwrap(child, inherited);
            kept.push_back(child);
            continue;
        }
        Values values = inherited;
        std::erase_if(node.classes, [&](std::string_view cls) {
            const Kind kind = KindOf(cls);
            if (kind >= kInherited)
                return false;
            const bool same = values[kind] == cls;
            values[kind] = cls;
            return same;
        });
        std::vector<size_t> inner = Unwrap(child, values);
        // A first-line indent acts only on a block inside.
        if (std::none_of(inner.begin(), inner.end(), [this](size_t id) { return HasBlock(id); }))
            std::erase_if(nodes_[child].classes, [](std::string_view cls) { return KindOf(cls) == FirstIndent; });
        if (nodes_[child].classes.empty()) {
            kept.insert(kept.end(), inner.begin(), inner.end());
        } else if (!inner.empty()) {
            nodes_[child].children = std::move(inner);
            kept.push_back(child);
        }
    }
    return kept;
}

bool Page::HasBlock(size_t id) const
{
    const Node& node = nodes_[id];
    return node.type == Node::Block || std::any_of(node.children.begin(), node.children.end(), [this](size_t child) { return HasBlock(child); });
}

void Page::Normalize(size_t id)
{
    for (const size_t child : nodes_[id].children) {
        Normalize(child);
        Node& outer = nodes_[child];
        while (outer.type == Node::Span && outer.children.size() == 1) {
            const Node& inner = nodes_[outer.children.front()];
            if (inner.type != Node::Span || !CanCombine(outer, inner))
                break;
            outer.classes.insert(outer.classes.end(), inner.classes.begin(), inner.classes.end());
            std::sort(outer.classes.begin(), outer.classes.end(), ByKind);
            outer.children = inner.children;
        }
    }
    Merge(nodes_[id].children);
}

// Neighbouring spans of the same classes become one.
void Page::Merge(std::vector<size_t>& children)
{
    std::vector<size_t> merged;
    merged.reserve(children.size());
    for (const size_t child : children) {
        if (!merged.empty()) {
            const Node& last = nodes_[merged.back()];
            const Node& node = nodes_[child];
            if (last.type == Node::Span && node.type == Node::Span && last.classes == node.classes) {
                Join(merged.back(), child);
                continue;
            }
        }
        merged.push_back(child);
    }
    children = std::move(merged);
}

// The children of span `from` appended to span `into`; where the two lists meet, two spans of
// the same classes become one in turn.
void Page::Join(size_t into, size_t from)
{
    std::vector<size_t>& target = nodes_[into].children;
    const std::vector<size_t> source = std::move(nodes_[from].children);
    auto rest = source.begin();
    if (!target.empty() && rest != source.end()) {
        const Node& a = nodes_[target.back()];
        const Node& b = nodes_[*rest];
        if (a.type == Node::Span && b.type == Node::Span && a.classes == b.classes)
            Join(target.back(), *rest++);
    }
    nodes_[into].children.insert(nodes_[into].children.end(), rest, source.end());
}

// One element with the classes of both shows the same as the two nested when no kind is set
// twice (the style sheet's order, not the nesting, would choose between them) and the outer
// one sets no decoration (it would take the colour, face and size of the inner classes).
bool Page::CanCombine(const Node& outer, const Node& inner) const
{
    for (const std::string_view a : outer.classes) {
        const Kind kind = KindOf(a);
        if (kind == Decoration || kind == Other)
            return false;
        for (const std::string_view b : inner.classes)
            if (KindOf(b) == kind || KindOf(b) == Other)
                return false;
    }
    return true;
}

void Page::Write(size_t id, std::string& out) const
{
    const Node& node = nodes_[id];
    switch (node.type) {
    case Node::Root: WriteChildren(node, out); break;
    case Node::Text:
    case Node::Atom:
    case Node::Break: out += node.raw; break;
    case Node::Span:
        out += "<span class=\"";
        for (size_t i = 0; i < node.classes.size(); ++i) {
            if (i > 0)
                out += ' ';
            out += node.classes[i];
        }
        out += "\">";
        WriteChildren(node, out);
        out += "</span>";
        break;
    case Node::Block:
        out += node.raw;
        WriteChildren(node, out);
        out += node.closing.empty() ? std::string_view("</div>") : node.closing;
        break;
    case Node::Para:
        out += node.raw;
        WriteChildren(node, out);
        break;
    }
}

// A paragraph ends by itself at the next paragraph or block and at the end of its block or of
// the body; anywhere else (before text, or at the end of a span, whose end tag would not reach
// past the paragraph) it is ended by its own end tag.
void Page::WriteChildren(const Node& node, std::string& out) const
{
    for (size_t i = 0; i < node.children.size(); ++i) {
        const size_t child = node.children[i];
        Write(child, out);
        if (nodes_[child].type != Node::Para)
            continue;
        const bool endsItself = i + 1 < node.children.size()
                                    ? nodes_[node.children[i + 1]].type == Node::Para || nodes_[node.children[i + 1]].type == Node::Block
                                    : node.type != Node::Span;
        if (!endsItself)
            out += "</p>";
    }
}

} // namespace

R_LightBody LightenRtfHtmBody(std::string_view body)
{
    Page page;
    if (!page.Parse(body))
        return {std::string(body), {}};
    R_LightBody light;
    light.BodyClass = page.BodyClass();
    page.Lighten();
    light.Body = page.Write(body.size() + body.size() / 16);
    return light;
}

} // namespace orrelin
