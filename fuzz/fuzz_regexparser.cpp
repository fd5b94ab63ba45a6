// Parses arbitrary bytes as a pattern, and rewrites them with small dictionaries. Only the
// language's own error may escape, and it names a byte of the pattern (or the one after it).
#include "automation/bmRegExp.h"
#include "automation/bmRegExpAutomata.h"
#include "automation/bmRegExpPreProcessor.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace orrelin;
    const std::string pattern(reinterpret_cast<const char*>(data), size);
    try {
        TREParser parser(pattern);
        parser.Run();
        TRE_NFA nfa(parser);
        nfa.Run();
        TRE_DFA dfa(std::move(nfa));
        (void)dfa;
    } catch (const ERegExpParser& e) {
        if (e.Position < 1 || e.Position > pattern.size() + 1 || e.Message().empty())
            std::abort();
    }
    static T_DicList chars = [] {
        T_DicList d;
        d.AddGroup({"A", "a", "\x82\x60"});
        d.AddGroup({"ab", "x.y", "[", "\\"});
        return d;
    }();
    TREPreProcessor pre;
    pre.CharDics().push_back(&chars);
    pre.SynonymDics().push_back(&chars);
    pre.UseFuzzyCharDic = pre.UseSynonymDic = true;
    pre.SetText(pattern);
    try {
        pre.Run();
        // A rewrite of a valid pattern is valid.
        TREParser again(pre.Result());
        again.Run();
    } catch (const ERegExpParser&) {
        TREParser plain(pattern);
        try {
            plain.Run();
        } catch (const ERegExpParser&) {
            return 0;
        }
        std::abort();
    }
    return 0;
}
