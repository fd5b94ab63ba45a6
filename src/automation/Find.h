#pragma once
// The one entry point through which every text search of the notebook program runs. By the find
// options it takes the fuzzy path (a regular expression fed with the character and synonym
// dictionaries), the plain regular expression, or the plain search. Positions are 0-based byte
// offsets into the code page 932 text; lengths are in bytes.
//
// GUI thread only: the two shared matchers serve one search at a time.

#include "myVCL/Types.h"
#include "storage/IniFile.h"

#include <string>
#include <string_view>

namespace orrelin {

class T_AwkStr;
class T_Grep;

// The next hit after (Direction > 0) or before (Direction < 0) the current hit at Start (-1: before
// the first byte); its position, and its length in `len`, or -1. A malformed regular expression
// raises ERegExpParser with the parser's message.
int64_t FindInText(std::string_view text, std::string_view pattern, int direction, TFindOptions options,
                   int64_t start, int64_t& len);

// True when a forward search from before the first byte finds a hit.
bool TextContains(std::string_view text, std::string_view pattern, TFindOptions options);

// The fuzzy settings the fuzzy path reads at every search; the program hands in its settings
// once at start (nullptr: no fuzzy tables and no user dictionaries).
void SetFindFuzzySettings(const R_Fuzzy* fuzzy);

// The pattern's metacharacters escaped where they stand as single-byte characters, so that a
// regular-expression matcher finds the pattern as it stands (the fuzzy path of a plain search);
// a pattern cut after a lead byte raises ERegExpParser.
std::string QuotePlainPattern(std::string_view pattern);

// Sets the matcher's pattern: as a regular expression, or (`regExp` false) quoted as above so
// that it is found as it stands. A fault is reported in `pattern` as given, never in the quoted
// text.
void SetAwkPattern(T_AwkStr& awk, std::string_view pattern, bool regExp);

// The shared matchers, for callers that must reach them (the find engine's cancel token). Only
// FindInText sets their patterns and dictionaries: it remembers what it set them up for.
T_AwkStr& FindAwkStr();
T_Grep& FindGrep();

} // namespace orrelin
