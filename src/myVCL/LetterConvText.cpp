/*
 * Converts Shift_JIS text between full and half width, between upper and lower case, and between
 * tabs and spaces. The width and case functions change nothing themselves: they return a list of
 * replacements, which ApplyLetterEdits carries out in list order. Each position counts in the text
 * as the earlier edits left it, so the order matters. The width functions share one set of tables,
 * built at first use, while the tab functions return the finished text.
 */
#include "myVCL/LetterConvText.h"

#include "platform/win/Codepage932.h"

#include <QChar>

#include <array>
#include <unordered_map>

namespace orrelin {

using namespace win::literals;

namespace {

constexpr unsigned char kHalfVoiced = 0xDE;
constexpr unsigned char kHalfSemiVoiced = 0xDF;

// Lead byte high, trail byte low: 0x83 0x4A gives 0x834A. The view must hold at least two bytes.
unsigned CodeOf(std::string_view twoBytes)
{
    return static_cast<unsigned char>(twoBytes[0]) << 8 | static_cast<unsigned char>(twoBytes[1]);
}

std::string BytesOf(unsigned code)
{
    return code > 0xFF ? std::string{static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)}
                       : std::string(1, static_cast<char>(code));
}

// The width tables: the full-width form of every single byte that has one, the half-width form
// (one or two bytes) of every double-byte character that has one, and the voiced katakana.
struct WidthTables {
    // Indexed by the single byte; an empty string means that it has no full-width form.
    std::array<std::string, 256> full;
    std::unordered_map<unsigned, std::string> half;
    std::unordered_map<unsigned, unsigned> voiced;      // katakana -> with the voicing mark
    std::unordered_map<unsigned, unsigned> semiVoiced;  // katakana -> with the semi-voicing mark
    unsigned fullVoiceMark = 0;
    unsigned fullSemiVoiceMark = 0;

    WidthTables()
    {
        // The space is set by hand because its full-width form lies outside the run from U+FF01
        // that mirrors 0x21 to 0x7E.
        full[0x20] = "　"_sj;
        for (char16_t ascii = 0x21; ascii <= 0x7E; ++ascii) {
            const int code = win::EncodeSjisChar(static_cast<char16_t>(ascii - 0x21 + 0xFF01));
            // Only a double-byte result is taken; otherwise the entry stays empty and the byte is
            // left alone.
            if (code > 0xFF)
                full[ascii] = BytesOf(static_cast<unsigned>(code));
        }
        // The half-width bytes 0xA1 to 0xDF in order, and their full-width forms.
        const std::string kana =
            "。「」、・ヲァィゥェォャュョッーアイウエオカキクケコサシスセソタチツテトナニヌネノ"
            "ハヒフヘホマミムメモヤユヨラリルレロワン゛゜"_sj;
        for (std::size_t k = 0; k * 2 + 1 < kana.size(); ++k)
            full[0xA1 + k] = kana.substr(k * 2, 2);
        // Reverses the table above. It has to run before the voiced katakana are added, since they
        // look up their base in `half`.
        for (unsigned b = 0; b < 256; ++b) {
            if (!full[b].empty())
                half.emplace(CodeOf(full[b]), std::string(1, static_cast<char>(b)));
        }
        fullVoiceMark = CodeOf(full[kHalfVoiced]);
        fullSemiVoiceMark = CodeOf(full[kHalfSemiVoiced]);

        // Both strings run in step, two bytes a character. For カ and ガ it stores 0x834A -> 0x834B,
        // and gives ガ the half-width form 0xB6 0xDE, the bytes of カ plus the mark.
        const auto pair = [this](std::string_view plainKana, std::string_view marked,
                                 std::unordered_map<unsigned, unsigned>& into, unsigned char mark) {
            for (std::size_t k = 0; k * 2 + 1 < plainKana.size(); ++k) {
                const unsigned base = CodeOf(plainKana.substr(k * 2, 2));
                const unsigned joined = CodeOf(marked.substr(k * 2, 2));
                into.emplace(base, joined);
                half.emplace(joined, half.at(base) + static_cast<char>(mark));
            }
        };
        pair("カキクケコサシスセソタチツテトハヒフヘホウ"_sj,
             "ガギグゲゴザジズゼゾダヂヅデドバビブベボヴ"_sj, voiced, kHalfVoiced);
        pair("ハヒフヘホ"_sj, "パピプペポ"_sj, semiVoiced, kHalfSemiVoiced);
    }

    // The katakana `base` (a full-width code) joined with the voicing mark at `pos` of `text`, and
    // the mark's length; 0 when no mark follows or the two do not join.
    unsigned JoinMark(unsigned base, std::string_view text, std::size_t pos, bool fullMarkToo,
                      std::size_t& markLength) const
    {
        // `markLength` may be set even when the result is 0, so callers must test the result
        // before using it.
        if (pos >= text.size())
            return 0;
        const auto b = static_cast<unsigned char>(text[pos]);
        bool semi = false;
        if (b == kHalfVoiced || b == kHalfSemiVoiced) {
            markLength = 1;
            semi = b == kHalfSemiVoiced;
        } else if (fullMarkToo && win::CharLengthAt(text, pos) == 2) {
            const unsigned mark = CodeOf(text.substr(pos, 2));
            if (mark != fullVoiceMark && mark != fullSemiVoiceMark)
                return 0;
            markLength = 2;
            semi = mark == fullSemiVoiceMark;
        } else {
            return 0;
        }
        const auto& table = semi ? semiVoiced : voiced;
        // A mark after a katakana that cannot carry it, such as ア, finds no entry and stays a
        // character of its own.
        const auto found = table.find(base);
        return found == table.end() ? 0 : found->second;
    }
};

const WidthTables& Tables()
{
    static const WidthTables tables;
    return tables;
}

// Leaves out the marks 0xDE and 0xDF, which join to a base but are none themselves; ZenHanClassOf
// still counts them as katakana.
bool IsHalfKana(unsigned char b) { return b >= 0xA6 && b <= 0xDD; }

// Keeps the column arithmetic from dividing by zero.
int TabWidthOf(int tabWidth) { return tabWidth < 1 ? 1 : tabWidth; }

} // namespace

// Classifies by the half-width byte, so both directions use the same classes. 0xA1 and 0xA4 are
// the Japanese full stop and comma; ASCII "." and "," fall through to the symbols, as do control
// bytes.
TZenHanOption ZenHanClassOf(unsigned char b) noexcept
{
    if (b == 0x20)
        return TZenHanOption::eZENHAN_SPACE;
    if (b >= 0x30 && b <= 0x39)
        return TZenHanOption::eZENHAN_FIGURE;
    if ((b >= 0x41 && b <= 0x5A) || (b >= 0x61 && b <= 0x7A))
        return TZenHanOption::eZENHAN_ALPHA;
    if (b == 0xA1 || b == 0xA4)
        return TZenHanOption::eZENHAN_PERIOD;
    if (b >= 0xA6 && b <= 0xDF)
        return TZenHanOption::eZENHAN_KANA;
    return TZenHanOption::eZENHAN_SYMBOL;
}

// Walks the source with `pos` and the converted text with `i`, which drift apart as bytes grow.
// For "AB" with letters chosen, the edits stand at 0 and 2, because the first "A" has become two
// bytes by the time the second edit is applied.
T_LetterEdits FullWidthEdits(TZenHanOptions classes, std::string_view text)
{
    const WidthTables& t = Tables();
    T_LetterEdits edits;
    std::size_t i = 0;  // position in the converted text
    std::size_t pos = 0;
    while (pos < text.size()) {
        if (win::CharLengthAt(text, pos) == 2) {
            std::size_t markLength = 0;
            // A full-width katakana followed by a separate mark, of either width, is folded into
            // one character here.
            const unsigned joined = t.JoinMark(CodeOf(text.substr(pos, 2)), text, pos + 2, true, markLength);
            const std::size_t run = joined ? 2 + markLength : 2;
            if (joined && classes.Contains(TZenHanOption::eZENHAN_KANA)) {
                edits.push_back({i, run, BytesOf(joined)});
                i += 2;
            } else {
                i += run;
            }
            pos += run;
            continue;
        }
        const auto b = static_cast<unsigned char>(text[pos]);
        // Control bytes such as tabs and line ends come through here unchanged.
        if (t.full[b].empty()) {
            ++i;
            ++pos;
            continue;
        }
        std::size_t run = 1;
        std::string replacement = t.full[b];
        if (IsHalfKana(b)) {
            std::size_t markLength = 0;
            if (const unsigned joined = t.JoinMark(CodeOf(replacement), text, pos + 1, false, markLength)) {
                run += markLength;
                replacement = BytesOf(joined);
            }
        }
        // The base byte decides for the whole run, so a joined mark is converted or kept together
        // with its katakana.
        if (classes.Contains(ZenHanClassOf(b))) {
            edits.push_back({i, run, replacement});
            i += replacement.size();
        } else {
            i += run;
        }
        pos += run;
    }
    return edits;
}

// A two-byte character shrinks to one byte, or stays at two when it is a voiced katakana. Separate
// full-width marks need no joining here: カ and ゛ converted one by one give the same bytes as ガ.
T_LetterEdits HalfWidthEdits(TZenHanOptions classes, std::string_view text)
{
    const WidthTables& t = Tables();
    T_LetterEdits edits;
    std::size_t i = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        if (win::CharLengthAt(text, pos) == 1) {
            ++i;
            ++pos;
            continue;
        }
        const auto found = t.half.find(CodeOf(text.substr(pos, 2)));
        // The first byte of the half-width form gives the class; for ガ that is 0xB6, a katakana.
        if (found != t.half.end() && classes.Contains(ZenHanClassOf(static_cast<unsigned char>(found->second[0])))) {
            edits.push_back({i, 2, found->second});
            i += found->second.size();
        } else {
            i += 2;
        }
        pos += 2;
    }
    return edits;
}

// Every replacement is as long as what it replaces, so one position serves for both the source and
// the converted text.
T_LetterEdits LetterCaseEdits(bool toLower, TLrgSmlOptions kinds, std::string_view text)
{
    const bool single = kinds.Contains(TLrgSmlOption::eLRGSML_HAN);
    const bool dbcs = kinds.Contains(TLrgSmlOption::eLRGSML_ZEN);
    T_LetterEdits edits;
    std::size_t pos = 0;
    while (pos < text.size()) {
        if (win::CharLengthAt(text, pos) == 2) {
            if (dbcs) {
                const char16_t unit = win::DecodeSjisChar(CodeOf(text.substr(pos, 2)));
                const char16_t mapped = toLower ? QChar(unit).toLower().unicode() : QChar(unit).toUpper().unicode();
                // An unchanged character, or one whose other case has no double-byte code, yields
                // no edit; this also keeps the length at two.
                const int code = mapped == unit ? -1 : win::EncodeSjisChar(mapped);
                if (code > 0xFF)
                    edits.push_back({pos, 2, BytesOf(static_cast<unsigned>(code))});
            }
            pos += 2;
            continue;
        }
        const char c = text[pos];
        if (single) {
            if (toLower && c >= 'A' && c <= 'Z')
                edits.push_back({pos, 1, std::string(1, static_cast<char>(c + ('a' - 'A')))});
            else if (!toLower && c >= 'a' && c <= 'z')
                edits.push_back({pos, 1, std::string(1, static_cast<char>(c - ('a' - 'A')))});
        }
        ++pos;
    }
    return edits;
}

// Applies the edits from first to last; any other order would shift the later positions.
std::string ApplyLetterEdits(std::string_view text, const T_LetterEdits& edits)
{
    std::string result(text);
    for (const T_LetterEdit& edit : edits)
        result.replace(edit.Pos, edit.Length, edit.Text);
    return result;
}

// Columns count bytes from 0, so a double-byte character takes two. The bytewise scan is sound
// because a Shift_JIS trail byte is never a tab, CR or LF.
std::string TabsToSpaces(std::string_view text, int startColumn, int tabWidth)
{
    const int w = TabWidthOf(tabWidth);
    std::string result;
    result.reserve(text.size());
    int column = startColumn;
    for (const char c : text) {
        if (c == '\t') {
            // With width 4, a tab at column 5 gives 3 blanks and ends at 8; one already on a stop
            // gives a full 4.
            const int blanks = w - column % w;
            result.append(static_cast<std::size_t>(blanks), ' ');
            column += blanks;
        } else {
            result += c;
            column = c == '\r' || c == '\n' ? 0 : column + 1;
        }
    }
    return result;
}

// Replaces each run of blanks that reaches a tab stop by a tab. With width 4, "a" and four blanks
// before "b" become "a", a tab, one blank and "b".
std::string SpacesToTabs(std::string_view text, int startColumn, int tabWidth)
{
    const int w = TabWidthOf(tabWidth);
    // Declared out here because `text` goes on viewing it after the block. Tabs are expanded first
    // so that the loop meets only blanks.
    std::string expanded;
    if (text.find('\t') != std::string_view::npos) {
        expanded = TabsToSpaces(text, startColumn, w);
        text = expanded;
    }
    std::string result;
    result.reserve(text.size());
    int column = startColumn;
    bool inRun = false;
    int runStart = 0;
    for (const char c : text) {
        // Tested before the next character is handled, so a run is closed at each stop and a
        // following blank starts a new one.
        if (inRun && column % w == 0) {
            result += '\t';
            inRun = false;
        }
        if (c == ' ') {
            if (!inRun) {
                inRun = true;
                runStart = column;
            }
            ++column;
            continue;
        }
        if (inRun) {
            // The run ended short of a stop, so its blanks are written back as they were.
            result.append(static_cast<std::size_t>(column - runStart), ' ');
            inRun = false;
        }
        column = c == '\r' || c == '\n' ? 0 : column + 1;
        result += c;
    }
    // The stop test comes at the start of a pass, so a run that reaches a stop with the last
    // character is still open here.
    if (inRun)
        result += '\t';
    return result;
}

} // namespace orrelin
