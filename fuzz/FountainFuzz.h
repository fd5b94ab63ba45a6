#pragma once
// What the scheme fuzz targets share: reading small fields off the front of the input, rows made
// of the rest, and the checks every scheme must pass on them.

#include "editors/heFountain.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fountainfuzz {

using namespace orrelin;

inline void Check(bool ok)
{
    if (!ok)
        __builtin_trap();
}

// Reads small fields off the front of the input.
struct Reader {
    std::string_view data;
    uint8_t Byte()
    {
        if (data.empty())
            return 0;
        const auto b = static_cast<uint8_t>(data.front());
        data.remove_prefix(1);
        return b;
    }
    std::string Text(size_t maxLength)
    {
        // The length byte is taken off first: as an argument beside data.size() it could be read
        // after the size, and the text would then run past the input.
        const size_t wanted = Byte() % (maxLength + 1);
        const size_t n = std::min(wanted, data.size());
        std::string s(data.substr(0, n));
        data.remove_prefix(n);
        return s;
    }
};

// Rows split at LF; a leading TAB marks a row as wrapped (its line goes on in the next row).
class FuzzRows : public TFountainRows {
public:
    explicit FuzzRows(std::string_view rest)
    {
        for (;;) {
            const size_t lf = rest.find('\n');
            std::string_view line = rest.substr(0, lf);
            const bool wrapped = !line.empty() && line.front() == '\t';
            if (wrapped)
                line.remove_prefix(1);
            rows.emplace_back(std::string(line), wrapped);
            if (lf == std::string_view::npos)
                break;
            rest.remove_prefix(lf + 1);
        }
    }
    int RowCount() const override { return static_cast<int>(rows.size()); }
    std::string RowText(int row) const override { return rows[static_cast<size_t>(row)].first; }
    uint8_t RowAttribute(int row) const override { return rows[static_cast<size_t>(row)].second ? kRowWrapped : 0; }

    std::vector<std::pair<std::string, bool>> rows;
};

// Tokens lie inside their row, each after the one before and none empty.
inline void CheckTokens(const std::vector<TFountainToken>& tokens, std::string_view row)
{
    int32_t end = 0;
    for (const TFountainToken& token : tokens) {
        Check(token.Start >= end && token.Length > 0);
        end = token.Start + token.Length;
        Check(static_cast<size_t>(end) <= row.size());
    }
}

// NextToken until 0 must end: each call moves on, apart from one piece of a carried token.
inline void CheckNextTokenEnds(TFountainParser& parser, std::string_view row, const TRowAttributeData& state)
{
    parser.SetSource(row, state);
    size_t calls = 0;
    while (parser.NextToken() != TokenKind::Eof) {
        Check(++calls <= row.size() + 1);
        Check(parser.SourcePos() >= 0 && static_cast<size_t>(parser.SourcePos() + parser.TokenLength()) <= row.size());
        parser.GetTokenColor();
    }
}

// A row scanned from `state` both ways.
inline void CheckRow(TFountainParser& parser, std::string_view row, const TRowAttributeData& state)
{
    CheckTokens(TokenizeRow(parser, row, state), row);
    CheckNextTokenEnds(parser, row, state);
}

// Every row scanned from its computed state and from `chosen`, then `more(index, row)`; at the
// end, row states recomputed from the middle must agree with the full computation.
template <class More>
void CheckRows(TFountainParser& parser, const FuzzRows& rows, const TRowAttributeData& chosen, More&& more)
{
    std::vector<TRowAttributeData> states;
    UpdateRowStates(parser, rows, states, 0);
    for (size_t i = 0; i < rows.rows.size(); ++i) {
        const std::string& row = rows.rows[i].first;
        CheckRow(parser, row, states[i]);
        CheckRow(parser, row, chosen);
        more(i, row);
    }
    if (rows.rows.empty())
        return;
    std::vector<TRowAttributeData> again = states;
    UpdateRowStates(parser, rows, again, static_cast<int>(rows.rows.size() / 2));
    Check(again == states);
}

} // namespace fountainfuzz
