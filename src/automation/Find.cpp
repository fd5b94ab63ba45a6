/*
 * Finds one hit of a pattern in a code page 932 text, forward or backward from a position. The
 * options pick the way: fuzzy first, then regular expression, otherwise plain. The plain search
 * uses a shared T_Grep, the other two a shared T_AwkStr whose present setup is remembered, so that
 * it is rebuilt only when the pattern, the options or the dictionaries change. Positions are
 * 0-based bytes, and a hit begins after `start` going forward and before it going backward. The
 * matchers and the setup are static, so calls must not overlap.
 */
#include "automation/Find.h"

#include "automation/AwkStr.h"
#include "automation/FuzzyDic.h"
#include "automation/Grep.h"
#include "platform/win/Codepage932.h"
#include "platform/win/Files.h"

#include <algorithm>
#include <array>
#include <optional>
#include <tuple>

namespace orrelin {

namespace {

using namespace win::literals;
using enum TFindOption;

// Not owned: the settings must live as long as fuzzy searches use them. With null, a default
// R_Fuzzy is used.
const R_Fuzzy* fuzzySettings = nullptr;

// The characters a plain pattern has quoted before it goes to the regular-expression matcher.
constexpr std::string_view kPlainMeta = "\\+-|()[]^.*?$";

// What the shared matcher was last set up for. Callers search a text hit by hit with the same
// pattern and options, so the dictionaries, the expansion and the automaton are set up once per
// change, not once per hit. A user dictionary counts as changed when its file does.
struct T_AwkSetup {
    // No search asks for kNone, so a default setup in lastSetup makes the next one prepare the
    // matcher anew.
    enum Kind { kNone, kRegExp, kFuzzy } kind = kNone;
    bool caseSensitive = false;
    bool regExp = false;
    std::string pattern;
    uint16_t fuzzys = 0;
    std::array<std::string, 4> custom;
    // Set only for a dictionary that is switched on and whose file status can be read, so a file
    // that appears or vanishes changes the setup too.
    std::array<std::optional<std::tuple<uint64_t, uint64_t, int64_t, int64_t, int64_t>>, 4> stamps;

    friend bool operator==(const T_AwkSetup&, const T_AwkSetup&) = default;
};

T_AwkSetup lastSetup;

T_AwkSetup FuzzySetup(std::string_view pattern, TFindOptions options, const R_Fuzzy& fuzzy)
{
    T_AwkSetup setup{T_AwkSetup::kFuzzy, options.Contains(eFIND_CASE), options.Contains(eFIND_REXP),
                     std::string(pattern), fuzzy.Fuzzys.ToBits(), fuzzy.Custom, {}};
    for (size_t i = 0; i < setup.custom.size(); ++i) {
        // The index serves both as the TFuzzyOption value and as the place in Custom, so the two
        // orders must agree.
        if (!fuzzy.Fuzzys.Contains(static_cast<TFuzzyOption>(i)))
            continue;
        if (const auto status = win::GetFileStatus(setup.custom[i]))
            setup.stamps[i] = std::tuple(status->device, status->inode, status->size, status->lastWriteSeconds,
                                         status->lastWriteNanoseconds);
    }
    return setup;
}

int64_t FindPlainInText(std::string_view text, std::string_view pattern, int direction,
                        TFindOptions options, int64_t start, int64_t& len)
{
    T_Grep& grep = FindGrep();
    // Callers search text after text with one pattern: the matcher is prepared once for it.
    const bool caseSensitive = options.Contains(eFIND_CASE);
    if (grep.Pattern() != pattern || grep.CaseSensitive() != caseSensitive) {
        grep.SetCaseSensitive(caseSensitive);
        grep.SetPattern(pattern);
    }
    // Set on every call, because the test above does not look at it.
    grep.WholeWord = options.Contains(eFIND_WORD);
    // Both ways leave out `start` itself: from 5 the backward search begins at 4 and the forward
    // one at 6. Nothing lies before 0, so that case ends without a search.
    const int64_t hit = direction < 0 ? (start <= 0 ? -1 : grep.FindBackward(text, start - 1))
                                      : grep.FindForward(text, start + 1);
    if (hit >= 0)
        len = grep.Len();
    return hit;
}

// One forward match of the current pattern in `text` from `base` on, the rest of the text read
// as a text of its own; the 0-based position or -1.
int64_t MatchFrom(std::string_view text, int64_t base, int64_t& len)
{
    int start = 0;
    int length = 0;
    // The base may equal the text size, which leaves an empty rest; beyond it substr would throw.
    if (FindAwkStr().Match(text.substr(static_cast<size_t>(base)), start, length) == 0)
        return -1;
    len = length;
    // Match counts from 1: with base 10 and start 3 the hit is at byte 12.
    return base + start - 1;
}

// The byte after the whole character at `pos`.
int64_t AfterCharAt(std::string_view text, int64_t pos)
{
    return pos + static_cast<int64_t>(win::CharLengthAt(text, static_cast<size_t>(pos)));
}

int64_t MatchAwkInText(std::string_view text, int direction, int64_t start, int64_t& len)
{
    const auto size = static_cast<int64_t>(text.size());
    if (direction >= 0) {
        if (start >= size)
            return -1;
        // Steps over the whole character, since the second byte of a pair could be read as a
        // character of its own: from a two-byte character at 3 the search goes on at 5. A negative
        // start takes in the first character, and the minimum keeps the base inside the text.
        const int64_t base = start < 0 ? 0 : std::min(AfterCharAt(text, start), size);
        return MatchFrom(text, base, len);
    }
    // Backward: the last forward match that begins before Start; overlapping matches count.
    int64_t found = -1;
    int64_t base = 0;
    // Each turn goes on one character after the last hit's start, not after its end. For the
    // pattern aa in aaaa with `start` 2, the hits at 0 and 1 are taken, the one at 2 ends the
    // loop, and 1 is returned.
    while (base <= size) {
        int64_t length = 0;
        const int64_t at = MatchFrom(text, base, length);
        if (at < 0 || at >= start)
            break;
        found = at;
        len = length;
        // An empty match at the end of the text leaves no character to step over.
        if (at >= size)
            break;
        base = AfterCharAt(text, at);
    }
    return found;
}

int64_t FindRegExpInText(std::string_view text, std::string_view pattern, int direction,
                         TFindOptions options, int64_t start, int64_t& len)
{
    T_AwkSetup setup;
    setup.kind = T_AwkSetup::kRegExp;
    setup.caseSensitive = options.Contains(eFIND_CASE);
    setup.pattern = pattern;
    if (setup != lastSetup) {
        // Cleared before the matcher is touched, so that an exception in a step below cannot leave
        // a half-made setup marked as ready.
        lastSetup = {};
        T_AwkStr& awk = FindAwkStr();
        // The fuzzy search uses the same matcher and may have left its own dictionaries and
        // switches there, so each one that matters here is set outright.
        awk.SetUseSynonymDic(false);
        if (!setup.caseSensitive) {
            awk.CharDic.Clear();
            AddCharTable(awk.CharDic, TCharTable::LettersCase);
            awk.SetUseFuzzyCharDic(true);
        } else {
            awk.SetUseFuzzyCharDic(false);
        }
        awk.SetRegExp(setup.pattern);
        lastSetup = std::move(setup);
    }
    return MatchAwkInText(text, direction, start, len);
}

} // namespace

std::string QuotePlainPattern(std::string_view pattern)
{
    // Checks the whole pattern first: a lead byte with nothing after it throws, so the second loop
    // can take two bytes without a bounds test.
    for (size_t pos = 0; pos < pattern.size(); ++pos) {
        if (win::IsDBCSLeadByte(static_cast<unsigned char>(pattern[pos])) && ++pos >= pattern.size())
            throw ERegExpParser("不正な２バイト文字コードです。"_sj, pattern.size() + 1, std::string(pattern));
    }
    std::string out;
    out.reserve(pattern.size() + 8);
    for (size_t pos = 0; pos < pattern.size(); ++pos) {
        const char c = pattern[pos];
        // The second byte of a pair can have the value of a metacharacter, as in 0x95 0x5C, where
        // 0x5C alone is a backslash. Both bytes are copied as they stand, since a backslash
        // between them would split the character.
        if (win::IsDBCSLeadByte(static_cast<unsigned char>(c))) {
            out += c;
            out += pattern[++pos];
            continue;
        }
        if (kPlainMeta.find(c) != std::string_view::npos)
            out += '\\';
        out += c;
    }
    return out;
}

void SetAwkPattern(T_AwkStr& awk, std::string_view pattern, bool regExp)
{
    if (regExp) {
        awk.SetRegExp(std::string(pattern));
        return;
    }
    const std::string quoted = QuotePlainPattern(pattern);
    try {
        awk.SetRegExp(quoted);
    } catch (ERegExpParser& e) {
        // The position counts the backslashes put in; the user typed none.
        const size_t at = e.Position > 0 ? e.Position - 1 : 0;
        size_t from = 0;
        size_t inQuoted = 0;
        // Walks the user's pattern and its quoted length side by side until the faulty byte is
        // reached. For a+b, quoted as a\+b, position 4 gives `at` 3: a and + use up three quoted
        // bytes, so the position becomes 3, the b the user typed.
        while (from < pattern.size()) {
            const size_t length = win::CharLengthAt(pattern, from);
            const size_t quotedLength = length + (length == 1 && kPlainMeta.find(pattern[from]) != std::string_view::npos);
            if (inQuoted + quotedLength > at)
                break;
            inQuoted += quotedLength;
            from += length;
        }
        e.Position = from + 1;
        e.Pattern = pattern;
        // The exception was caught by reference, so the one thrown on carries the corrected
        // position and pattern.
        throw;
    }
}

namespace {

// The shared matcher is set up for this fuzzy search already: the same as FuzzySetup(...) ==
// lastSetup, without building a setup for every hit.
bool IsFuzzySetUp(std::string_view pattern, TFindOptions options, const R_Fuzzy& fuzzy)
{
    if (lastSetup.kind != T_AwkSetup::kFuzzy || lastSetup.caseSensitive != options.Contains(eFIND_CASE) ||
        lastSetup.regExp != options.Contains(eFIND_REXP) || lastSetup.pattern != pattern ||
        lastSetup.fuzzys != fuzzy.Fuzzys.ToBits() || lastSetup.custom != fuzzy.Custom)
        return false;
    // A user dictionary that is on now, or was stamped before, may have changed on disk, so the
    // full setup is built with fresh file stamps and compared. Without one, the fields tested
    // above decide and no file is looked at.
    for (size_t i = 0; i < lastSetup.custom.size(); ++i) {
        if (fuzzy.Fuzzys.Contains(static_cast<TFuzzyOption>(i)) || lastSetup.stamps[i])
            return FuzzySetup(pattern, options, fuzzy) == lastSetup;
    }
    return true;
}

int64_t FindFuzzyInText(std::string_view text, std::string_view pattern, int direction,
                        TFindOptions options, int64_t start, int64_t& len)
{
    static const R_Fuzzy noFuzzy{};
    const R_Fuzzy& fuzzy = fuzzySettings ? *fuzzySettings : noFuzzy;
    if (!IsFuzzySetUp(pattern, options, fuzzy)) {
        T_AwkSetup setup = FuzzySetup(pattern, options, fuzzy);
        lastSetup = {};
        T_AwkStr& awk = FindAwkStr();
        T_FuzzyDics dics;
        SetupFuzzyDic(dics, fuzzy, options);
        // Moving into the members keeps their addresses, which the matcher's lists have held since
        // the T_AwkStr constructor.
        awk.CharDic = std::move(dics.CharDic);
        awk.SynonymDic = std::move(dics.SynonymDic);
        awk.SetUseFuzzyCharDic(dics.UseFuzzyCharDic);
        awk.SetUseSynonymDic(dics.UseSynonymDic);
        SetAwkPattern(awk, setup.pattern, setup.regExp);
        lastSetup = std::move(setup);
    }
    return MatchAwkInText(text, direction, start, len);
}

} // namespace

T_AwkStr& FindAwkStr()
{
    static T_AwkStr awk;
    return awk;
}

T_Grep& FindGrep()
{
    static T_Grep grep;
    return grep;
}

// Only the pointer is kept. Settings changed behind it are still noticed, since IsFuzzySetUp
// compares their values at each fuzzy search.
void SetFindFuzzySettings(const R_Fuzzy* fuzzy)
{
    fuzzySettings = fuzzy;
}

int64_t FindInText(std::string_view text, std::string_view pattern, int direction, TFindOptions options,
                   int64_t start, int64_t& len)
{
    try {
        // Comes first because the fuzzy search handles the regular-expression option itself; in
        // the other order a search with both options would lose its fuzziness.
        if (options.Contains(eFIND_FUZZY))
            return FindFuzzyInText(text, pattern, direction, options, start, len);
        if (options.Contains(eFIND_REXP))
            return FindRegExpInText(text, pattern, direction, options, start, len);
    } catch (const ERegExpParser&) {
        // Forgetting the setup makes the next search prepare the matcher again, even for the same
        // pattern, which then raises its error again.
        lastSetup = {};
        FindAwkStr().SetRegExp("");
        throw;
    }
    return FindPlainInText(text, pattern, direction, options, start, len);
}

bool TextContains(std::string_view text, std::string_view pattern, TFindOptions options)
{
    int64_t len = 0;
    // Starting at -1 lets a hit at byte 0 count; from 0 the search would begin after the first
    // character.
    return FindInText(text, pattern, 1, options, -1, len) >= 0;
}

} // namespace orrelin
