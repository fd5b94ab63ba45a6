#pragma once
// The grep tool's search terms and their matching: the search text becomes a list of terms (one
// per line, or with the page search a list of words and quoted phrases joined by AND and NOT),
// and a node's text is searched forward for all of them at once with the engines of the notebook
// program (plain search, regular expressions, fuzzy dictionaries).
//
// Each T_GrepTerms holds matchers of its own, one per term, so that searches on several threads
// each take their own copy and share nothing.

#include "grep/GrepTypes.h"
#include "storage/IniFile.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orrelin {
class T_AwkStr;
class T_Grep;
}

namespace orrelin::grep {

class T_GrepTerms {
public:
    struct TTerm {
        std::string text;
        bool negated = false;
    };

    // `options` and `fuzzy` are read now; later changes to them are not seen.
    T_GrepTerms(TGrepFindOptions options, const R_Fuzzy& fuzzy);
    ~T_GrepTerms();
    T_GrepTerms(const T_GrepTerms&) = delete;
    T_GrepTerms& operator=(const T_GrepTerms&) = delete;

    // Fills the term list from the search text and sets up a matcher for each term. A malformed
    // regular expression raises ERegExpParser with the parser's message, before any search.
    void SetSearchTerms(std::string_view text);
    const std::vector<TTerm>& Terms() const { return terms_; }

    // Searches `text` for all terms forward from after position `start` (-1: from the first
    // byte): the 0-based byte position of the hit, or -1; `len` its length in bytes. The hit is
    // that of the last term not negated; 0 with length 0 when every term is negated and none is
    // found.
    int64_t FindTerms(std::string_view text, int64_t start, int64_t& len);

private:
    struct TMatcher;
    int64_t FindOne(TMatcher& matcher, std::string_view text, int64_t start, int64_t& len);

    TGrepFindOptions options_;
    R_Fuzzy fuzzy_;
    std::vector<TTerm> terms_;
    std::vector<std::unique_ptr<TMatcher>> matchers_;
};

// The base from which a regular-expression match goes on after the hit ending at `start`: the
// byte after the whole character at `start`, read from the start of the text (so a trail byte
// that looks like a lead byte still counts as the end of its character).
int64_t NextMatchBase(std::string_view text, int64_t start);

} // namespace orrelin::grep
