#include "automation/bmRegExpPreProcessor.h"

#include "automation/FuzzyExpand.h"

namespace orrelin {

void TREPreProcessor::Run()
{
    result_ = text_;
    if (UseSynonymDic)
        result_ = Rewrite(result_, synonymDics_);
    if (UseFuzzyCharDic)
        result_ = Rewrite(result_, charDics_);
}

// The scanner splits the pattern; each run of plain characters (outside brackets) goes through
// the dictionaries' expansion, everything else is copied as written.
std::string TREPreProcessor::Rewrite(const std::string& text, const std::vector<const T_DicList*>& dics)
{
    TREScanner scanner(text);
    std::string out;
    out.reserve(text.size() * 2);
    std::vector<T_PlainChar> run;
    std::size_t runStart = 0;
    const auto flush = [&] {
        if (run.empty())
            return;
        try {
            out += ExpandPlainRun(run, dics);
        } catch (const EDicWordError& e) {
            // A broken dictionary word reads as a fault of the pattern, with the parser's message.
            throw ERegExpParser(e.Message(), runStart + 1);
        }
        run.clear();
    };
    bool inClass = false;
    while (scanner.GetToken() != TRETokenKind::End) {
        const auto kind = scanner.Token;
        const std::string_view source(text.data() + scanner.TokenStart, scanner.Position - scanner.TokenStart);
        if (kind == TRETokenKind::Char && !inClass) {
            if (run.empty())
                runStart = scanner.TokenStart;
            run.push_back({scanner.Code, source});
            continue;
        }
        flush();
        out += source;
        if (kind == TRETokenKind::LBra || kind == TRETokenKind::NegLBra)
            inClass = true;
        else if (kind == TRETokenKind::RBra)
            inClass = false;
    }
    flush();
    return out;
}

} // namespace orrelin
