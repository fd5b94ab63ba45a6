/*
 * Expands the plain-character runs of a pattern in up to two passes, the second reading what the
 * first wrote. Each pass leaves a stage, its pieces ordered by their start in the output.
 * Positions in the result, and those of parser errors, are traced back through the stages.
 */
#include "automation/bmRegExpPreProcessor.h"

#include "automation/FuzzyExpand.h"

#include <algorithm>

namespace orrelin {

void TREPreProcessor::Run()
{
    stages_.clear();
    result_ = text_;
    try {
        if (UseSynonymDic)
            result_ = Rewrite(result_, synonymDics_);
        if (UseFuzzyCharDic)
            result_ = Rewrite(result_, charDics_);
    } catch (ERegExpParser& e) {
        // The failed rewrite read what the finished ones made of the pattern.
        e.Position = SourcePosition(e.Position);
        e.Pattern = text_;
        throw;
    }
}

std::size_t TREPreProcessor::SourcePosition(std::size_t position) const
{
    // Last stage first, since each step back yields a position in the text the pass before it
    // wrote.
    for (auto stage = stages_.rbegin(); stage != stages_.rend(); ++stage)
        position = SourcePosition(*stage, position);
    return position;
}

std::size_t TREPreProcessor::SourcePosition(const TStage& stage, std::size_t position)
{
    const std::size_t at = position > 0 ? position - 1 : 0;
    if (at >= stage.resultSize)
        return stage.sourceSize + 1;
    // The last piece starting at or before `at` holds it; an empty expansion shares its start with
    // the next piece, which is then the one found. The first piece starts at 0, so stepping back
    // stays in range.
    const auto after = std::upper_bound(stage.pieces.begin(), stage.pieces.end(), at,
                                        [](std::size_t pos, const TPiece& piece) { return pos < piece.resultStart; });
    const TPiece& piece = *(after - 1);
    // With pieces {0, 0, false} and {7, 2, true}, position 8 gives source byte 3, and positions 1
    // to 7 all give byte 1.
    return piece.sourceStart + (piece.copied ? at - piece.resultStart : 0) + 1;
}

// The scanner splits the pattern; each run of plain characters (outside brackets) goes through
// the dictionaries' expansion, everything else is copied as written.
std::string TREPreProcessor::Rewrite(const std::string& text, const std::vector<const T_DicList*>& dics)
{
    TREScanner scanner(text);
    TStage stage;
    std::string out;
    out.reserve(text.size() * 2);
    std::vector<T_PlainChar> run;
    std::size_t runStart = 0;
    const auto flush = [&] {
        if (run.empty())
            return;
        stage.pieces.push_back({out.size(), runStart, false});
        try {
            out += ExpandPlainRun(run, dics);
        } catch (const EDicWordError& e) {
            // A broken dictionary word reads as a fault of the pattern, with the parser's message.
            throw ERegExpParser(e.Message(), runStart + 1, text);
        }
        run.clear();
    };
    bool inClass = false;
    while (scanner.GetToken() != TRETokenKind::End) {
        const auto kind = scanner.Token;
        const std::string_view source(text.data() + scanner.TokenStart, scanner.Position - scanner.TokenStart);
        // Inside brackets an alternation would be read as members of the class.
        if (kind == TRETokenKind::Char && !inClass) {
            if (run.empty())
                runStart = scanner.TokenStart;
            run.push_back({scanner.Code, source});
            continue;
        }
        flush();
        stage.pieces.push_back({out.size(), scanner.TokenStart, true});
        out += source;
        if (kind == TRETokenKind::LBra || kind == TRETokenKind::NegLBra)
            inClass = true;
        else if (kind == TRETokenKind::RBra)
            inClass = false;
    }
    // A run that ends the pattern has no later token to flush it.
    flush();
    stage.sourceSize = text.size();
    stage.resultSize = out.size();
    stages_.push_back(std::move(stage));
    return out;
}

} // namespace orrelin
