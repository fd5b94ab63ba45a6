// Arbitrary rows and schemes: the first bytes choose the link settings, bracket pairs, reserved
// words and a state to start from; the rest are rows (split at LF, a leading TAB marks a row as
// wrapped). Every row is tokenized from its computed state and from the chosen state, and a link
// is looked for at every position. Tokens and links must stay inside their row, and every scan
// must end.

#include "FountainFuzz.h"

#include "editors/LinkFinder.h"
#include "editors/heFountain.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace orrelin;
using namespace fountainfuzz;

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

    const FuzzRows rows(in.data);
    auto parser = fountain->CreateParser();
    CheckRows(*parser, rows, chosen, [](size_t, const std::string& row) {
        for (int32_t position = -1; position <= static_cast<int32_t>(row.size()) + 1; ++position) {
            int32_t start = 0, length = 0;
            if (FindLinkAt(row, position, start, length))
                Check(start >= 0 && length >= 0 && static_cast<size_t>(start) + static_cast<size_t>(length) <= row.size()
                      && start + length >= position);
        }
    });
    return 0;
}
