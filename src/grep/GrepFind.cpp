/*
 * Splits a search text into terms, prepares one matcher for each and looks for all of them in a
 * text. SetSearchTerms has to run before FindTerms; it fills terms_ and matchers_ in step, so that
 * an index means the same term in both. FindTerms asks FindOne about each term, and FindOne hides
 * the different position conventions of the plain and the pattern engine behind 0-based byte
 * positions.
 */
#include "grep/GrepFind.h"

#include "automation/AwkStr.h"
#include "automation/Find.h"
#include "automation/FuzzyDic.h"
#include "automation/Grep.h"
#include "platform/vcl/Classes.h"
#include "platform/win/Codepage932.h"

namespace orrelin::grep {

using enum TGrepFindOption;

// One term's engine: the plain searcher, or a matcher set up once for the term.
struct T_GrepTerms::TMatcher {
    // Used only while `awk` is null; FindOne chooses the engine by that test.
    T_Grep grep;
    std::unique_ptr<T_AwkStr> awk;
};

int64_t NextMatchBase(std::string_view text, int64_t start)
{
    // A byte begins a character when an even number of bytes that can only lead a double-byte
    // character stands right before it (each pair of them is one character).
    int64_t run = 0;
    // `start` must lie inside the text. With the bytes 83 41, start 0 has no lead byte before it
    // and is one itself, so the result is 2; start 1 has one before it, which makes it a trail
    // byte, and the result is again 2.
    while (start - run > 0 && win::IsDBCSLeadByte(text[static_cast<size_t>(start - run - 1)]))
        ++run;
    const bool leadsPair = run % 2 == 0 && win::IsDBCSLeadByte(text[static_cast<size_t>(start)]) &&
                           start + 1 < static_cast<int64_t>(text.size());
    return start + (leadsPair ? 2 : 1);
}

T_GrepTerms::T_GrepTerms(TGrepFindOptions options, const R_Fuzzy& fuzzy) : options_(options), fuzzy_(fuzzy) {}

T_GrepTerms::~T_GrepTerms() = default;

void T_GrepTerms::SetSearchTerms(std::string_view text)
{
    terms_.clear();
    matchers_.clear();
    vcl::TStringList items;
    if (!options_.Contains(eFIND_PAGE)) {
        items.SetText(text);
        for (int i = 0; i < items.Count(); ++i)
            terms_.push_back({items.Strings(i), false});
    } else {
        items.SetCommaText(text);
        // A negation holds for the next term alone: "a NOT b c" gives a, negated b, c. An AND
        // right after NOT takes the negation back.
        bool negate = false;
        for (int i = 0; i < items.Count(); ++i) {
            const std::string& item = items.Strings(i);
            if (item == "NOT" || item == "AND") {
                negate = item == "NOT";
                continue;
            }
            terms_.push_back({item, negate});
            negate = false;
        }
    }
    const TFindOptions engine = EngineOptions(options_);
    for (const TTerm& term : terms_) {
        auto matcher = std::make_unique<TMatcher>();
        // The fuzzy search comes first: when it is on, the regular-expression option only decides
        // how SetAwkPattern takes the term.
        if (options_.Contains(eFIND_FUZZY)) {
            matcher->awk = std::make_unique<T_AwkStr>();
            T_FuzzyDics dics;
            SetupFuzzyDic(dics, fuzzy_, engine);
            matcher->awk->CharDic = std::move(dics.CharDic);
            matcher->awk->SynonymDic = std::move(dics.SynonymDic);
            matcher->awk->SetUseFuzzyCharDic(dics.UseFuzzyCharDic);
            matcher->awk->SetUseSynonymDic(dics.UseSynonymDic);
            SetAwkPattern(*matcher->awk, term.text, options_.Contains(eFIND_REGEXP));
        } else if (options_.Contains(eFIND_REGEXP)) {
            matcher->awk = std::make_unique<T_AwkStr>();
            matcher->awk->SetUseSynonymDic(false);
            // A regular expression ignores case through the character dictionary, which here holds
            // the letter-case table alone.
            if (!options_.Contains(eFIND_CASE)) {
                matcher->awk->CharDic.Clear();
                AddCharTable(matcher->awk->CharDic, TCharTable::LettersCase);
                matcher->awk->SetUseFuzzyCharDic(true);
            } else {
                matcher->awk->SetUseFuzzyCharDic(false);
            }
            matcher->awk->SetRegExp(term.text);
        } else {
            matcher->grep.SetPattern(term.text);
            matcher->grep.SetCaseSensitive(options_.Contains(eFIND_CASE));
            matcher->grep.WholeWord = options_.Contains(eFIND_WORD);
        }
        // If setting a pattern throws, matchers_ stays shorter than terms_, and FindTerms must not
        // be called.
        matchers_.push_back(std::move(matcher));
    }
}

int64_t T_GrepTerms::FindOne(TMatcher& matcher, std::string_view text, int64_t start, int64_t& len)
{
    if (!matcher.awk) {
        // The plain searcher starts at the given byte itself, so -1 becomes 0 and a hit's last
        // byte becomes the byte after it.
        const int64_t hit = matcher.grep.FindForward(text, start + 1);
        if (hit >= 0)
            len = matcher.grep.Len();
        return hit;
    }
    const auto size = static_cast<int64_t>(text.size());
    if (start >= size)
        return -1;
    const int64_t base = start < 0 ? 0 : NextMatchBase(text, start);
    int at = 0;
    int length = 0;
    // The matcher sees only the text from `base` on and counts from 1: base 4 and at 3 mean byte
    // 6.
    if (matcher.awk->Match(text.substr(static_cast<size_t>(std::min(base, size))), at, length) == 0)
        return -1;
    len = length;
    return base + at - 1;
}

// Each term is searched from the same `start`, in no required order. For the terms a and b in "b a
// b", the first call finds a at 2 and b at 0 and returns 0; from 0 it finds a at 2 and b at 4 and
// returns 4; from 4 there is no a left, so it returns -1.
int64_t T_GrepTerms::FindTerms(std::string_view text, int64_t start, int64_t& len)
{
    len = 0;
    int64_t result = -1;
    for (size_t i = 0; i < terms_.size(); ++i) {
        int64_t termLen = 0;
        const int64_t hit = FindOne(*matchers_[i], text, start, termLen);
        if (terms_[i].negated) {
            if (hit >= 0)
                return -1;
            // Only a placeholder for a list of negated terms; the hit of a later plain term
            // replaces it.
            if (result < 0)
                result = 0;
            continue;
        }
        if (hit < 0) {
            // An earlier term may already have set the length.
            len = 0;
            return -1;
        }
        result = hit;
        len = termLen;
    }
    return result;
}

} // namespace orrelin::grep
