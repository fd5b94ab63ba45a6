// Arbitrary rows through the language schemes made by the scheme factory. The first bytes choose
// the scheme (from the table below), the plain-text settings, bracket pairs (more than a scheme
// holds, empty ones too), reserved words (blank ones too) and a state to start a row from; the
// rest are rows (split at LF, a leading TAB marks a row as wrapped). Every row is tokenized from
// its computed state and from the chosen one: each NextToken loop must end, every token must lie
// inside its row, and states recomputed from the middle must agree with a full computation.

#include "editors/EditorExData.h"
#include "editors/fountains/FountainFactory.h"
#include "editors/heFountain.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace orrelin;

// The schemes under test; a kind added here is fuzzed with the same checks.
constexpr T_FountainKind kKinds[] = {
    T_FountainKind::Editor,
    T_FountainKind::Cpp,
    T_FountainKind::Delphi,
    T_FountainKind::Java,
    T_FountainKind::HTML,
    T_FountainKind::JSP,
    T_FountainKind::Perl,
};

class FuzzRows : public TFountainRows {
public:
    std::vector<std::pair<std::string, bool>> rows;
    int RowCount() const override { return static_cast<int>(rows.size()); }
    std::string RowText(int row) const override { return rows[static_cast<size_t>(row)].first; }
    uint8_t RowAttribute(int row) const override { return rows[static_cast<size_t>(row)].second ? kRowWrapped : 0; }
};

void Check(bool ok)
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
        const size_t n = std::min<size_t>(Byte() % (maxLength + 1), data.size());
        std::string s(data.substr(0, n));
        data.remove_prefix(n);
        return s;
    }
};

void CheckTokens(const std::vector<TFountainToken>& tokens, std::string_view row)
{
    int32_t end = 0;
    for (const TFountainToken& token : tokens) {
        Check(token.Start >= end && token.Length > 0);
        end = token.Start + token.Length;
        Check(static_cast<size_t>(end) <= row.size());
    }
}

// NextToken until 0 must end: each call moves on, apart from one piece of a carried token.
void CheckNextTokenEnds(TFountainParser& parser, std::string_view row, const TRowAttributeData& state)
{
    parser.SetSource(row, state);
    size_t calls = 0;
    while (parser.NextToken() != TokenKind::Eof) {
        Check(++calls <= row.size() + 1);
        Check(parser.SourcePos() >= 0 && static_cast<size_t>(parser.SourcePos() + parser.TokenLength()) <= row.size());
        parser.GetTokenColor();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Reader in{std::string_view(reinterpret_cast<const char*>(data), size)};
    const uint8_t first = in.Byte();
    T_FountainData fountainData = DefaultFountain(kKinds[first % std::size(kKinds)]);
    const uint8_t flags = in.Byte();
    fountainData.ControlCode = flags & 1;
    fountainData.Mail = flags & 2;
    fountainData.Url = flags & 4;
    fountainData.CaseSensitive = flags & 8;
    NodeLinkGt3Enabled = flags & 16;
    fountainData.HereHtml = flags & 32;
    fountainData.Commenter = in.Text(4);
    fountainData.HexPrefix = in.Text(3);
    fountainData.Quotation = in.Text(3);
    const int pairs = in.Byte() % 18;
    for (int i = 0; i < pairs; ++i) {
        std::string left = in.Text(3);
        std::string right = in.Text(3);
        fountainData.Brackets.push_back({std::move(left), std::move(right), {}});
    }
    const int words = in.Byte() % 4;
    for (int i = 0; i < words; ++i)
        fountainData.ReserveWordList.push_back(in.Text(6));

    TRowAttributeData chosen;
    chosen.BracketIndex = static_cast<int8_t>(in.Byte()) % 16;
    chosen.CarriedKind = in.Byte();
    chosen.CarryLength = in.Byte() % 40;
    chosen.State = in.Byte() % 8;
    chosen.RowAttribute = in.Byte() & 1;

    FuzzRows rows;
    std::string_view rest = in.data;
    for (;;) {
        const size_t lf = rest.find('\n');
        std::string_view line = rest.substr(0, lf);
        const bool wrapped = !line.empty() && line.front() == '\t';
        if (wrapped)
            line.remove_prefix(1);
        rows.rows.emplace_back(std::string(line), wrapped);
        if (lf == std::string_view::npos)
            break;
        rest.remove_prefix(lf + 1);
    }

    std::unique_ptr<TFountain> fountain = CreateFountain(fountainData);
    Check(fountain != nullptr);
    auto parser = fountain->CreateParser();
    std::vector<TRowAttributeData> states;
    UpdateRowStates(*parser, rows, states, 0);
    for (size_t i = 0; i < rows.rows.size(); ++i) {
        const std::string& row = rows.rows[i].first;
        CheckTokens(TokenizeRow(*parser, row, states[i]), row);
        CheckTokens(TokenizeRow(*parser, row, chosen), row);
        CheckNextTokenEnds(*parser, row, states[i]);
        CheckNextTokenEnds(*parser, row, chosen);
        TRowAttributeData next = chosen;
        parser->UpdateRowAttribute(static_cast<int>(i), rows, next);
    }
    if (!rows.rows.empty()) {
        std::vector<TRowAttributeData> again = states;
        const int from = static_cast<int>(rows.rows.size() / 2);
        UpdateRowStates(*parser, rows, again, from);
        Check(again == states);
    }
    return 0;
}
