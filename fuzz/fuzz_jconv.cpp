// Runs code detection and every converter on arbitrary bytes: with the exact length (on a copy
// of exactly that size, so that any read past it is caught), with a shorter length, with length
// -1 on a zero-terminated copy, and with a zero byte put inside. Only the documented failure of
// the UTF-8 decoders may escape.
#include "myVCL/Jconv.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/Codepage932.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

const std::string& Unconvertible()
{
    using namespace win::literals;
    static const std::string message = "変換不能"_sj;
    return message;
}

template <typename Convert>
void ExpectOnlyUnconvertible(Convert&& convert)
{
    try {
        convert();
    } catch (const vcl::Exception& e) {
        if (e.Message() != Unconvertible())
            std::abort();
    }
}

void RunAll(const char* p, int length)
{
    orrelin::DetectCode(p, length < 0 ? INT_MAX : length);
    orrelin::EucToSjis(p, length, true);
    orrelin::EucToSjis(p, length, false);
    orrelin::JisToSjis(p, length);
    orrelin::SjisToEuc(p, length, true);
    orrelin::SjisToEuc(p, length, false);
    orrelin::SjisToJis(p, length);
    orrelin::Utf8ToHtmlWide(p, length);
    ExpectOnlyUnconvertible([&] { orrelin::Utf8ToWide(p, length); });
    ExpectOnlyUnconvertible([&] { orrelin::Utf8ToAnsi(p, length); });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > INT_MAX / 2)
        return 0;
    const int n = static_cast<int>(size);

    const auto exact = std::make_unique<char[]>(size);
    if (size != 0)
        std::memcpy(exact.get(), data, size);
    RunAll(exact.get(), n);
    RunAll(exact.get(), n / 2);

    const std::string terminated(reinterpret_cast<const char*>(data), size);
    RunAll(terminated.c_str(), -1);
    orrelin::AnsiToUtf8(terminated.c_str());

    if (size >= 2) {
        std::string withZero = terminated;
        withZero[size / 2] = '\0';
        RunAll(withZero.data(), n);
    }

    std::u16string wide(size / 2, u'\0');
    if (!wide.empty())
        std::memcpy(wide.data(), data, wide.size() * 2);
    orrelin::WideToUtf8(wide);
    return 0;
}
