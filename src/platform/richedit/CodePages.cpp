/*
 * Turns text from other encodings into the code page 932 bytes a document holds, and finds
 * character positions in such bytes. A charset number becomes a code page through
 * CodePageOfCharset; AppendFromCodePage then sanitizes 932 bytes directly or has iconv decode
 * other bytes to UTF-32, which AppendCodePoint encodes one by one. The converters are cached per
 * thread and keep state between calls, so they are reset before use. The counting functions walk
 * the text by lead byte and expect input that is already sanitized.
 */
#include "platform/richedit/CodePages.h"

#include "platform/win/Codepage932.h"

#include <iconv.h>

#include <cerrno>
#include <map>
#include <memory>

namespace richedit {
namespace {

// A code page that is not listed gives nullptr, which ConverterFor takes as having no converter.
// 932 is not listed because AppendFromCodePage handles it before looking for one.
const char* IconvName(int codePage) noexcept
{
    switch (codePage) {
    case 437: return "CP437";
    case 850: return "CP850";
    case 874: return "CP874";
    case 936: return "CP936";
    case 949: return "CP949";
    case 950: return "CP950";
    case 1250: return "CP1250";
    case 1251: return "CP1251";
    case 1252: return "CP1252";
    case 1253: return "CP1253";
    case 1254: return "CP1254";
    case 1255: return "CP1255";
    case 1256: return "CP1256";
    case 1257: return "CP1257";
    case 1258: return "CP1258";
    case 1361: return "JOHAB";
    case 10000: return "MACINTOSH";
    default: return nullptr;
    }
}

struct IconvCloser {
    void operator()(void* handle) const noexcept { iconv_close(static_cast<iconv_t>(handle)); }
};
using IconvHandle = std::unique_ptr<void, IconvCloser>;

// One converter per code page and thread, opened on first use; nullptr when glibc has none.
iconv_t ConverterFor(int codePage)
{
    // A conversion descriptor holds shift state, so two threads must not work with the same one at
    // once.
    thread_local std::map<int, IconvHandle> converters;
    auto it = converters.find(codePage);
    if (it == converters.end()) {
        IconvHandle handle;
        if (const char* name = IconvName(codePage)) {
            // With the byte order named, iconv puts no byte order mark before the first character.
            iconv_t cd = iconv_open("UTF-32LE", name);
            if (cd != reinterpret_cast<iconv_t>(-1))
                handle.reset(cd);
        }
        // A failed open is stored too, as an empty handle, so it is not tried again for each text.
        // The map owns the descriptor: a caller must not close it.
        it = converters.emplace(codePage, std::move(handle)).first;
    }
    return it->second ? static_cast<iconv_t>(it->second.get()) : nullptr;
}

// The bytes 41 83 00 42 come out as "A?B": NUL vanishes, and each byte from 0x80 up gives its own
// mark, since without a converter nobody knows which bytes belong together.
void AppendQuestionMarksForHighBytes(std::string& out, std::string_view bytes)
{
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b == 0)
            continue;
        if (b < 0x80)
            out += c;
        else
            out += '?';
    }
}

} // namespace

int CodePageOfCharset(int charset, int documentCodePage) noexcept
{
    switch (charset) {
    case 0: return 1252;
    case 1: return documentCodePage;
    case 2: return 0;
    case 77: return 10000;
    case 128: return 932;
    case 129: return 949;
    case 130: return 1361;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 254: return 437;
    case 255: return 850;
    default: return documentCodePage;
    }
}

void AppendSanitizedSjis(std::string& out, std::string_view bytes)
{
    // Runs of bytes that stay as they are go out in one piece; only a byte to drop or replace
    // breaks a run.
    const size_t n = bytes.size();
    size_t i = 0;
    size_t run = 0;
    // Writes the kept bytes from `run` up to `i`, then skips `width` bytes and starts the next run
    // behind them. For 41 00 42, "A" goes out at i = 1 and the new run starts at 2.
    const auto replace = [&](size_t width, bool withMark) {
        out.append(bytes.data() + run, i - run);
        if (withMark)
            out += '?';
        i += width;
        run = i;
    };
    while (i < n) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80) {
            if (b != 0)
                ++i;
            else
                replace(1, false);
            continue;
        }
        if (!win::IsDBCSLeadByte(b)) {
            if (win::DecodeSjisChar(b) != 0)
                ++i;
            else
                replace(1, true);
            continue;
        }
        // An undefined pair gives one "?" for both bytes. When the second byte cannot be a trail
        // byte, just the lead byte is replaced, so a line break after a stray 0x82 survives.
        if (i + 1 < n && win::IsDBCSTrailByte(static_cast<unsigned char>(bytes[i + 1]))) {
            const auto trail = static_cast<unsigned char>(bytes[i + 1]);
            if (win::DecodeSjisChar(static_cast<unsigned>(b) << 8 | trail) != 0)
                i += 2;
            else
                replace(2, true);
            continue;
        }
        replace(1, true);  // a lead byte without its trail byte never swallows the next byte
    }
    out.append(bytes.data() + run, n - run);
}

std::string SanitizeSjis(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    AppendSanitizedSjis(out, bytes);
    return out;
}

void AppendCodePoint(std::string& out, char32_t codePoint)
{
    if (codePoint == 0)
        return;
    // Tested before the cast to char16_t, which would cut U+1F600 down to the unrelated U+F600.
    if (codePoint > 0xFFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
        out += '?';
        return;
    }
    const int code = win::EncodeSjisChar(static_cast<char16_t>(codePoint));
    if (code < 0) {
        out += '?';
    } else if (code < 0x100) {
        if (code != 0)
            out += static_cast<char>(code);
    } else {
        // The lead byte goes first: U+3042 encodes as 0x82A0 and is written as 82 A0.
        out += static_cast<char>(code >> 8);
        out += static_cast<char>(code & 0xFF);
    }
}

void AppendFromCodePage(std::string& out, std::string_view bytes, int codePage)
{
    if (codePage == kCodePage932) {
        AppendSanitizedSjis(out, bytes);
        return;
    }
    iconv_t cd = codePage == 0 ? nullptr : ConverterFor(codePage);
    if (cd == nullptr) {
        AppendQuestionMarksForHighBytes(out, bytes);
        return;
    }
    // The cached descriptor may still hold state from an earlier text that ended inside a
    // sequence.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* src = const_cast<char*>(bytes.data());
    size_t left = bytes.size();
    char32_t units[64];
    while (left > 0) {
        char* dst = reinterpret_cast<char*>(units);
        size_t room = sizeof units;
        const size_t rc = iconv(cd, &src, &left, &dst, &room);
        // What was decoded before an error is still delivered, ahead of any "?". With 216 of the
        // 256 bytes left, 40 / 4 = 10 characters were produced.
        const size_t produced = (sizeof units - room) / sizeof(char32_t);
        for (size_t k = 0; k < produced; ++k)
            AppendCodePoint(out, units[k]);
        if (rc == static_cast<size_t>(-1)) {
            // A full buffer is no error in the text: iconv has already moved `src` and `left` on,
            // so the next round continues there.
            if (errno == E2BIG)
                continue;
            // An invalid or cut sequence: one "?" for its first byte, then go on behind it.
            out += '?';
            ++src;
            --left;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
}

std::string SjisFromQString(const QString& text)
{
    // The separators have no place in code page 932 and would become "?" if they were still there
    // at the conversion.
    QString normal = text;
    normal.replace(QChar(0x2029), QStringLiteral("\r\n"));
    normal.replace(QChar(0x2028), QStringLiteral("\r\n"));
    return SanitizeSjis(win::QStringToSjis(normal));
}

int CountChars(std::string_view s) noexcept
{
    int chars = 0;
    const size_t n = s.size();
    // A lead byte at the very end counts as one character, which keeps the step inside the text.
    for (size_t i = 0; i < n; ++chars)
        i += win::IsDBCSLeadByte(s[i]) && i + 1 < n ? 2 : 1;
    return chars;
}

size_t ByteOffsetOfChar(std::string_view s, int chars) noexcept
{
    const size_t n = s.size();
    size_t i = 0;
    for (int c = 0; c < chars && i < n; ++c)
        i += win::IsDBCSLeadByte(s[i]) && i + 1 < n ? 2 : 1;
    return i;
}

bool IsCharBoundary(std::string_view s, size_t offset) noexcept
{
    if (offset >= s.size())
        return offset == s.size();
    // The walk has to start at the front: a trail byte can have the value of a lead byte, so the
    // bytes next to `offset` do not settle the question.
    size_t i = 0;
    while (i < offset)
        i += win::IsDBCSLeadByte(s[i]) && i + 1 < s.size() ? 2 : 1;
    return i == offset;
}

} // namespace richedit
