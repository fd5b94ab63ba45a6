// Plain-text files of any bytes in every file code: decoding never fails outside the documented
// exception, and (for the codes that hold every character of the text) a text read without loss
// comes back the same after a save and a new read. JIS and EUC-JP are left out of that check:
// they turn half-width katakana into full-width ones on the way.
#include "editors/EditorExFile.h"
#include "platform/vcl/SysUtils.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t code = data[0] % 8;  // 7 is no code: the load must raise
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    orrelin::T_DecodedText first;
    try {
        first = orrelin::DecodeText(bytes, code);
    } catch (const vcl::Exception&) {
        if (code <= orrelin::kFileCodeUtf8)
            std::abort();
        return 0;
    }
    const std::string saved = orrelin::EncodeText(first.Text, first.CharCode, first.LfOnly, first.WriteBom);
    const orrelin::T_DecodedText second = orrelin::DecodeText(saved, first.CharCode);
    const bool exact = first.CharCode != orrelin::kFileCodeJis && first.CharCode != orrelin::kFileCodeEuc;
    if (exact && !first.Lossy && second.Text != first.Text)
        std::abort();
    return 0;
}
