#include "app/macro/MacroText.h"

#include "app/macro/Macro.h"
#include "automation/AwkStr.h"
#include "automation/bmRegExp.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/Codepage932.h"

#include <functional>
#include <vector>

namespace orrelin {

using namespace win::literals;

namespace {

constexpr char kCrLf[] = "\r\n";

// A character occurs in a set when one of the set's characters is that character. The search
// steps character by character: "x" must not be found as the second byte of "』".
bool InSet(std::string_view set, std::string_view character)
{
    if (character.empty())
        return false;
    for (size_t i = 0; i < set.size(); i += win::CharLengthAt(set, i))
        if (set.compare(i, character.size(), character) == 0)
            return true;
    return false;
}

// The first character of `text`.
std::string_view FirstChar(std::string_view text)
{
    return text.empty() ? text : text.substr(0, win::CharLengthAt(text, 0));
}

// Blanks and control characters (bytes up to 0x20, never a second byte) cut from either end.
std::string_view WithoutTrailingBlanks(std::string_view text)
{
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= 0x20)
        text.remove_suffix(1);
    return text;
}
std::string_view WithoutLeadingBlanks(std::string_view text)
{
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= 0x20)
        text.remove_prefix(1);
    return text;
}

// An ASCII letter or digit, or "_", whatever the C library's locale.
bool IsWordByte(unsigned char b)
{
    return (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || b == '_';
}

// One line of WrapText. Positions are 1-based as the rules speak of them; `kind[i]` is the
// MacroByteType of byte i + 1 of the line. Every piece starts on a character boundary.
class T_LineWrapper {
public:
    T_LineWrapper(std::string_view line, int width, bool wordWrap, std::string_view leadStr,
                  std::string_view followStr)
        : line_(line), width_(width), wordWrap_(wordWrap), lead_(leadStr), follow_(followStr)
    {
        kind_.resize(line.size());
        for (size_t i = 0; i < line.size();) {
            if (win::CharLengthAt(line, i) == 2) {
                kind_[i] = 1;
                kind_[i + 1] = 2;
                i += 2;
            } else {
                kind_[i++] = 0;
            }
        }
    }

    void AppendTo(std::string& out) const
    {
        if (line_.empty())
            return;
        size_t from = 0;  // where the rest begins in the line
        bool first = true;
        auto piece = [&](size_t length) {
            if (!first)
                out += kCrLf;
            first = false;
            out.append(line_.substr(from, length));
            from += length;
        };
        while (line_.size() - from > static_cast<size_t>(width_))
            piece(BreakPosition(from) - 1);
        if (from < line_.size())
            piece(line_.size() - from);
    }

private:
    // The kind of byte `p` (1-based) of the rest starting at `from`.
    int Kind(size_t from, int p) const { return kind_[from + static_cast<size_t>(p) - 1]; }
    // The bytes of the character that starts at byte `p` of the rest.
    int LengthAt(size_t from, int p) const { return Kind(from, p) == 1 ? 2 : 1; }
    // The character that starts at byte `p` of the rest, and the one that ends just before it.
    std::string_view CharAt(size_t from, int p) const
    {
        return line_.substr(from + static_cast<size_t>(p) - 1, static_cast<size_t>(LengthAt(from, p)));
    }
    std::string_view CharBefore(size_t from, int p) const
    {
        const int length = Kind(from, p - 1) == 2 ? 2 : 1;
        return line_.substr(from + static_cast<size_t>(p - length) - 1, static_cast<size_t>(length));
    }

    // Where the next piece of the rest starting at `from` begins (1-based, at least 2).
    int BreakPosition(size_t from) const
    {
        const int n = static_cast<int>(line_.size() - from);
        const int w = width_;
        int p = w;
        if (Kind(from, w) == 2) {
            p = w - 1;
        } else if (wordWrap_ && Kind(from, w) == 0 && IsWordByte(static_cast<unsigned char>(line_[from + w - 1]))) {
            while (p > 1 && Kind(from, p - 1) == 0 && IsWordByte(static_cast<unsigned char>(line_[from + p - 2])))
                --p;
        }
        // An opening bracket moves to the next line.
        while (p > 1 && InSet(lead_, CharBefore(from, p)))
            p -= static_cast<int>(CharBefore(from, p).size());
        // A closing mark stays on this line, as long as a character is left for the next.
        auto keepFollowers = [&] {
            while (p < n && p + LengthAt(from, p) <= n && InSet(follow_, CharAt(from, p)))
                p += LengthAt(from, p);
        };
        keepFollowers();
        // Every piece takes at least its first character.
        if (p == 1) {
            p = 1 + LengthAt(from, 1);
            keepFollowers();
        }
        return p;
    }

    std::string_view line_;
    int width_;
    bool wordWrap_;
    std::string_view lead_;
    std::string_view follow_;
    std::vector<uint8_t> kind_;
};

// The frame MergeStr and MergeStrEx share: `keepBreak(i, result)` says whether line i (from 1)
// starts a line of its own after the result built so far.
std::string MergeLines(const vcl::TStringList& lines,
                       const std::function<bool(int, const std::string&)>& keepBreak)
{
    if (lines.Count() == 0)
        return {};
    std::string result = lines[0];
    bool brokeHere = false;
    for (int i = 1; i < lines.Count(); ++i) {
        const std::string& line = lines[i];
        if (line.empty()) {
            result += brokeHere ? "\r\n\r\n" : kCrLf;
            brokeHere = false;
        } else if (keepBreak(i, result)) {
            result += kCrLf;
            result += line;
            brokeHere = true;
        } else {
            result += line;
            brokeHere = false;
        }
    }
    return result;
}

// A matcher for MergeStrEx: the pattern as the search engine reads it, dictionaries off.
void SetPattern(T_AwkStr& matcher, std::string_view pattern, const std::string& failure)
{
    matcher.SetUseFuzzyCharDic(false);
    matcher.SetUseSynonymDic(false);
    try {
        matcher.SetRegExp(std::string(pattern));
    } catch (const ERegExpParser&) {
        throw EMacroArgument(failure);
    }
}

bool MatchesIn(T_AwkStr& matcher, std::string_view text)
{
    int start = 0;
    int length = 0;
    return matcher.Match(text, start, length) > 0;
}

} // namespace

int MacroByteType(std::string_view text, int64_t index)
{
    if (index < 1 || index > static_cast<int64_t>(text.size()))
        return 0;
    switch (vcl::ByteType(text, static_cast<size_t>(index - 1))) {
    case vcl::TMbcsByteType::mbLeadByte:
        return 1;
    case vcl::TMbcsByteType::mbTrailByte:
        return 2;
    default:
        return 0;
    }
}

std::string LastCharOf(std::string_view text)
{
    if (text.empty())
        return {};
    // Lead-byte values just before the last byte pair up from the last byte that can only end a
    // character, so their count tells whether the last byte is a second byte.
    const size_t last = text.size() - 1;
    size_t leads = 0;
    while (leads < last && win::IsDBCSLeadByte(text[last - 1 - leads]))
        ++leads;
    return std::string(text.substr(leads % 2 == 1 ? last - 1 : last));
}

void SplitDelimitedText(vcl::TStringList& list, std::string_view text, std::string_view delimiter)
{
    const char d = delimiter.empty() || win::IsDBCSLeadByte(delimiter[0]) ? ',' : delimiter[0];
    list.SetDelimiter(d);
    list.SetQuoteChar('"');
    list.SetDelimitedText(text);
}

std::string WrapText(std::string_view text, int wrapByte, bool wordWrap, std::string_view leadStr,
                     std::string_view followStr)
{
    vcl::TStringList lines;
    lines.SetText(text);
    const int width = std::max(wrapByte, 8);
    std::string out;
    for (int i = 0; i < lines.Count(); ++i) {
        if (i > 0)
            out += kCrLf;
        T_LineWrapper(lines[i], width, wordWrap, leadStr, followStr).AppendTo(out);
    }
    return out;
}

std::string MergeStr(std::string_view text, std::string_view leadStr, std::string_view followStr)
{
    vcl::TStringList lines;
    lines.SetText(text);
    return MergeLines(lines, [&](int i, const std::string& result) {
        return InSet(followStr, LastCharOf(WithoutTrailingBlanks(result))) ||
               InSet(leadStr, FirstChar(WithoutLeadingBlanks(lines[i])));
    });
}

std::string MergeStrEx(std::string_view text, std::string_view leadStr, std::string_view followStr)
{
    T_AwkStr lead;
    SetPattern(lead, leadStr, "MergeStrEx: 開始文字列正規表現誤り"_sj);
    T_AwkStr follow;
    SetPattern(follow, followStr, "MergeStrEx: 終了文字列正規表現誤り"_sj);
    vcl::TStringList lines;
    lines.SetText(text);
    return MergeLines(lines, [&](int i, const std::string&) { return MatchesIn(follow, lines[i - 1]) || MatchesIn(lead, lines[i]); });
}

} // namespace orrelin
