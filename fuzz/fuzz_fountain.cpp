// Arbitrary rows and schemes: the first bytes choose the link settings, bracket pairs, reserved
// words and a state to start from; the rest are rows (split at LF, a leading TAB marks a row as
// wrapped). Every row is tokenized from its computed state and from the chosen state, and a link
// is looked for at every position. Tokens and links must stay inside their row, and every scan
// must end.

#include "editors/LinkFinder.h"
#include "editors/heFountain.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace orrelin;

class FuzzParser : public TFountainParser {
public:
    using TFountainParser::TFountainParser;
    uint8_t NextToken() override
    {
        TFountainParser::NextToken();
        if (m_Kind == TokenKind::Word)
            CheckReserveWord(m_Kind);
        return m_Kind;
    }
    TFountainColor* GetTokenColor() override { return m_Kind == TokenKind::ReserveWord ? &Fountain().Reserve() : nullptr; }

protected:
    void InitDispatchTables() override
    {
        TFountainParser::InitDispatchTables();
        m_ByteTable['\''] = &FuzzParser::ScanSingleQuoted;
        m_ByteTable['"'] = &FuzzParser::ScanDoubleQuoted;
        m_ByteTable['#'] = &FuzzParser::ScanLineComment;
        m_ByteTable['$'] = &FuzzParser::ScanHex;
    }
    void DispatchToken() override
    {
        if (IsMail())
            ScanMail();
        else if (IsLink())
            ScanLink();
        else
            TFountainParser::DispatchToken();
    }
};

class FuzzFountain : public TFountain {
public:
    using TFountain::TFountain;
    std::unique_ptr<TFountainParser> CreateParser() override { return std::make_unique<FuzzParser>(this); }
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
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Reader in{std::string_view(reinterpret_cast<const char*>(data), size)};
    const uint8_t flags = in.Byte();
    NodeLinkGt3Enabled = flags & 1;
    if (flags & 2)
        SetUrlCharsEx(in.Text(8));
    else
        UrlChars = DefaultUrlChars();

    auto fountain = TFountain::Create<FuzzFountain>();
    const int pairs = in.Byte() % 4;
    for (int i = 0; i < pairs; ++i) {
        TFountainBracketItem& item = fountain->Brackets().Add();
        item.SetLeftBracket(in.Text(3));
        item.SetRightBracket(in.Text(3));
    }
    const int words = in.Byte() % 3;
    fountain->ChangeReserveWordList([&](vcl::TStringList& list) {
        for (int i = 0; i < words; ++i)
            list.Add(in.Text(4));
    });
    TRowAttributeData chosen;
    chosen.BracketIndex = static_cast<int8_t>(in.Byte()) % 6;
    chosen.CarriedKind = in.Byte();
    chosen.CarryLength = in.Byte() % 40;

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

    auto parser = fountain->CreateParser();
    std::vector<TRowAttributeData> states;
    UpdateRowStates(*parser, rows, states, 0);
    for (size_t i = 0; i < rows.rows.size(); ++i) {
        const std::string& row = rows.rows[i].first;
        CheckTokens(TokenizeRow(*parser, row, states[i]), row);
        CheckTokens(TokenizeRow(*parser, row, chosen), row);
        CheckNextTokenEnds(*parser, row, chosen);
        for (int32_t position = -1; position <= static_cast<int32_t>(row.size()) + 1; ++position) {
            int32_t start = 0, length = 0;
            if (FindLinkAt(row, position, start, length))
                Check(start >= 0 && length >= 0 && static_cast<size_t>(start) + static_cast<size_t>(length) <= row.size()
                      && start + length >= position);
        }
    }
    // Rows recomputed from the middle agree with a full computation.
    if (!rows.rows.empty()) {
        std::vector<TRowAttributeData> again = states;
        const int from = static_cast<int>(rows.rows.size() / 2);
        UpdateRowStates(*parser, rows, again, from);
        Check(again == states);
    }
    return 0;
}
