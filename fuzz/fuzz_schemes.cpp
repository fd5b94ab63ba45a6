// Arbitrary rows through the language schemes made by the scheme factory. The first bytes choose
// the scheme (from the table below), the plain-text settings, bracket pairs (more than a scheme
// holds, empty ones too), reserved words (blank ones too) and a state to start a row from; the
// rest are rows (split at LF, a leading TAB marks a row as wrapped). Every row is tokenized from
// its computed state and from the chosen one: each NextToken loop must end, every token must lie
// inside its row, and states recomputed from the middle must agree with a full computation.

#include "FountainFuzz.h"

#include "editors/EditorExData.h"
#include "editors/fountains/FountainFactory.h"
#include "editors/heFountain.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace orrelin;
using namespace fountainfuzz;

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

    const FuzzRows rows(in.data);
    std::unique_ptr<TFountain> fountain = CreateFountain(fountainData);
    Check(fountain != nullptr);
    auto parser = fountain->CreateParser();
    CheckRows(*parser, rows, chosen, [&](size_t i, const std::string&) {
        TRowAttributeData next = chosen;
        parser->UpdateRowAttribute(static_cast<int>(i), rows, next);
    });
    return 0;
}
