// Any bytes read by the grep tool's reader, with the default password "pw" (the password of the
// enciphered seed), with a handler that answers wrong and then gives up, and with plain-text nodes
// only, must end the file with an outcome and never crash, loop or read past the bytes. Every
// node handed over is searched as a run would search it, names and texts, by a plain term and a
// regular expression that can match the empty text.

#include "grep/GrepFind.h"
#include "grep/QonReader.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

using namespace orrelin::grep;

void SearchAll(T_GrepTerms& terms, std::string_view text)
{
    int64_t from = -1;
    for (int guard = 0; guard <= static_cast<int>(text.size()) + 1; ++guard) {
        int64_t len = 0;
        const int64_t at = terms.FindTerms(text, from, len);
        if (at < 0)
            return;
        if (at < from || at + len > static_cast<int64_t>(text.size()))
            __builtin_trap();
        from = len > 0 ? at + len - 1 : at;
    }
    __builtin_trap();  // more hits than positions: the search loops
}

void Read(std::string_view bytes, int variant, T_GrepTerms& plain, T_GrepTerms& regexp)
{
    R_FileData settings;
    if (variant == 0)
        settings.DefaultPassword = "pw";
    if (variant == 2)
        settings.DocTypes = {TDocType::eDOC_TXT};
    T_QonFile file;
    int asked = 0;
    if (variant == 1)
        file.OnPassword = [&](T_QonFile&, const std::string&, bool&, std::string& password, const std::string&) {
            password = asked++ == 0 ? "wrong" : "";
        };
    file.OnNode = [&](T_QonFile&, R_NodeItem& node, bool&) {
        for (T_GrepTerms* terms : {&plain, &regexp}) {
            SearchAll(*terms, node.Title);
            SearchAll(*terms, node.Text);
        }
    };
    (void)file.SearchBytes(bytes, settings);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static T_GrepTerms plain({}, {});
    static T_GrepTerms regexp({TGrepFindOption::eFIND_REGEXP}, {});
    static const bool ready = [] {
        plain.SetSearchTerms("a");
        regexp.SetSearchTerms("a*");
        return true;
    }();
    (void)ready;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (int variant = 0; variant < 3; ++variant)
        Read(bytes, variant, plain, regexp);
    return 0;
}
