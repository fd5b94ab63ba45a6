#include "automation/bmRegExpPreProcessor.h"

#include "platform/win/Codepage932.h"

namespace orrelin {

void TREPreProcessor::Run()
{
    result_ = text_;
    if (UseSynonymDic)
        result_ = Rewrite(result_, synonymDics_);
    if (UseFuzzyCharDic)
        result_ = Rewrite(result_, charDics_);
}

std::string TREPreProcessor::Rewrite(const std::string& text,
                                     const std::vector<const TREDictionary*>& dics)
{
    TREScanner scanner(text);
    std::vector<Token> tokens;
    bool inClass = false;
    while (scanner.GetToken() != TRETokenKind::End) {
        const auto kind = scanner.Token;
        tokens.push_back({kind, scanner.Code, scanner.TokenStart, scanner.Position,
                          kind == TRETokenKind::Char && !inClass});
        if (kind == TRETokenKind::LBra || kind == TRETokenKind::NegLBra)
            inClass = true;
        else if (kind == TRETokenKind::RBra)
            inClass = false;
    }

    std::string out;
    out.reserve(text.size() * 2);
    std::string alternation;
    for (std::size_t i = 0; i < tokens.size();) {
        if (!tokens[i].Plain) {
            out.append(text, tokens[i].Start, tokens[i].End - tokens[i].Start);
            ++i;
            continue;
        }
        std::size_t runEnd = i;
        while (runEnd < tokens.size() && tokens[runEnd].Plain)
            ++runEnd;
        while (i < runEnd) {
            const std::size_t covered = FindWord(tokens, i, runEnd, dics, alternation);
            if (covered > 0) {
                out += alternation;
                i += covered;
            } else {
                out.append(text, tokens[i].Start, tokens[i].End - tokens[i].Start);
                ++i;
            }
        }
    }
    return out;
}

std::size_t TREPreProcessor::FindWord(const std::vector<Token>& tokens, std::size_t first,
                                      std::size_t runEnd,
                                      const std::vector<const TREDictionary*>& dics,
                                      std::string& alternation) const
{
    for (const TREDictionary* dic : dics) {
        if (!dic)
            continue;
        for (std::size_t g = 0; g < dic->GroupCount(); ++g) {
            for (std::size_t w = 0; w < dic->WordCount(g); ++w) {
                const std::string& word = dic->Word(g, w);
                if (word.empty())
                    continue;
                std::size_t k = first;
                bool equal = true;
                for (std::size_t at = 0; at < word.size() && equal;) {
                    const std::size_t n = win::CharLengthAt(word, at);
                    const auto b0 = static_cast<unsigned char>(word[at]);
                    const unsigned code =
                        n == 2 ? b0 * 256u + static_cast<unsigned char>(word[at + 1]) : b0;
                    equal = k < runEnd && tokens[k].Code == code;
                    ++k;
                    at += n;
                }
                if (!equal)
                    continue;
                alternation.assign(1, '(');
                for (std::size_t x = 0; x < dic->WordCount(g); ++x) {
                    if (x > 0)
                        alternation += '|';
                    alternation += QuoteMetaChars(dic->Word(g, x));
                }
                alternation += ')';
                return k - first;
            }
        }
    }
    return 0;
}

} // namespace orrelin
