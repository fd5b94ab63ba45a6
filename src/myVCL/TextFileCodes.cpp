#include "myVCL/TextFileCodes.h"

#include "myVCL/Jconv.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/Codepage932.h"
#include "platform/win/Exception.h"

#include <algorithm>

namespace orrelin {

using namespace win::literals;

namespace {

bool StartsWith(std::string_view bytes, std::string_view prefix) { return bytes.substr(0, prefix.size()) == prefix; }

// LF alone breaks the lines when the text has an LF and no CR LF anywhere: a file that mixes
// both kinds keeps CR LF. Every unit is looked at, the first and the last included, so that
// a file whose only LF ends it keeps its LF.
bool FindLfOnly(std::string_view bytes, bool utf16, bool bigEndian)
{
    if (!utf16) {
        const size_t lf = bytes.find('\n');
        return lf != std::string_view::npos && bytes.find("\r\n") == std::string_view::npos;
    }
    const size_t units = bytes.size() / 2;
    auto unit = [&](size_t i) {
        const auto a = static_cast<unsigned char>(bytes[2 * i]);
        const auto b = static_cast<unsigned char>(bytes[2 * i + 1]);
        return bigEndian ? static_cast<unsigned>(a << 8 | b) : static_cast<unsigned>(b << 8 | a);
    };
    bool lf = false;
    for (size_t i = 0; i < units; ++i) {
        if (unit(i) != 0x0A)
            continue;
        if (i > 0 && unit(i - 1) == 0x0D)
            return false;
        lf = true;
    }
    return lf;
}

size_t Count(std::string_view text, char c) { return static_cast<size_t>(std::count(text.begin(), text.end(), c)); }

// Bytes the editor cannot show as they are (broken or undefined double-byte codes) would change
// on the way through it.
bool SurvivesEditor(std::string_view sjis) { return win::SjisRoundTripsUtf8(sjis); }

bool Representable(char16_t unit) { return win::EncodeSjisChar(unit) >= 0; }

void DecodeUtf16(std::string_view bytes, uint8_t code, T_DecodedText& out)
{
    bool bigEndian = code == kFileCodeUtf16BE;
    size_t start = 0;
    out.WriteBom = false;
    if (StartsWith(bytes, "\xFE\xFF")) {
        out.WriteBom = true;
        bigEndian = true;
        start = 1;
    } else if (StartsWith(bytes, "\xFF\xFE")) {
        out.WriteBom = true;
        bigEndian = false;
        start = 1;
    }
    out.LfOnly = FindLfOnly(bytes, true, bigEndian);
    const size_t units = bytes.size() / 2;
    if (bytes.size() % 2 != 0)
        out.Lossy = true;  // an odd last byte belongs to no character
    std::u16string wide;
    wide.reserve(units);
    for (size_t i = start; i < units; ++i) {
        const auto a = static_cast<unsigned char>(bytes[2 * i]);
        const auto b = static_cast<unsigned char>(bytes[2 * i + 1]);
        const auto u = static_cast<char16_t>(bigEndian ? (a << 8 | b) : (b << 8 | a));
        if (u == 0) {
            out.Lossy = true;  // a zero ends the text
            break;
        }
        if (!Representable(u))
            out.Lossy = true;
        wide.push_back(u);
    }
    out.Text = win::WideToSjis(wide);
}

void DecodeUtf8(std::string_view bytes, T_DecodedText& out)
{
    const bool bom = StartsWith(bytes, "\xEF\xBB\xBF");
    const std::string_view body = bom ? bytes.substr(3) : bytes;
    try {
        std::u16string wide = Utf8ToWide(body);
        if (body.find('\0') != std::string_view::npos)
            out.Lossy = true;
        // A zero ends the text, also one written as an overlong sequence.
        if (const size_t zero = wide.find(u'\0'); zero != std::u16string::npos) {
            wide.resize(zero);
            out.Lossy = true;
        }
        for (char16_t u : wide) {
            if (!Representable(u))
                out.Lossy = true;
        }
        out.Text = win::WideToSjis(wide);
        out.WriteBom = bom;
    } catch (const vcl::Exception&) {
        // Not UTF-8 after all: the bytes as they are, read as code page 932.
        out.CharCode = kFileCodeAnsi;
        const size_t zero = bytes.find('\0');
        out.Text = std::string(bytes.substr(0, zero));
        out.Lossy = zero != std::string_view::npos;
    }
}

} // namespace

uint8_t DetectFileCode(std::string_view bytes)
{
    switch (DetectCode(bytes.data(), static_cast<int>(std::min<size_t>(bytes.size(), 0x7FFFFFFF)))) {
    case kCodeJis:
    case kCodeJisAt:
        return kFileCodeJis;
    case kCodeEuc:
        return kFileCodeEuc;
    case kCodeUtf16LE:
        return kFileCodeUtf16LE;
    case kCodeUtf16BE:
        return kFileCodeUtf16BE;
    case kCodeUtf8:
        return kFileCodeUtf8;
    default:
        return kFileCodeAnsi;
    }
}

T_DecodedText DecodeText(std::string_view bytes, uint8_t code)
{
    if (code == kFileCodeDetect)
        code = DetectFileCode(bytes);
    T_DecodedText out;
    out.CharCode = code;
    const bool utf16 = code == kFileCodeUtf16LE || code == kFileCodeUtf16BE;
    if (!utf16)
        out.LfOnly = FindLfOnly(bytes, false, false);
    const bool hasZero = bytes.find('\0') != std::string_view::npos;
    switch (code) {
    case kFileCodeAnsi:
        out.Text = std::string(bytes.substr(0, bytes.find('\0')));
        out.Lossy = hasZero;
        break;
    case kFileCodeJis:
        out.Text = JisToSjis(bytes);
        out.Lossy = hasZero || Count(out.Text, '?') > Count(bytes, '?');
        break;
    case kFileCodeEuc:
        out.Text = EucToSjis(bytes, true);
        out.Lossy = hasZero || Count(out.Text, '?') > Count(bytes, '?');
        break;
    case kFileCodeUtf16LE:
    case kFileCodeUtf16BE:
        DecodeUtf16(bytes, code, out);
        break;
    case kFileCodeUtf8:
        DecodeUtf8(bytes, out);
        break;
    default:
        throw vcl::Exception("未サポートコード"_sj);
    }
    if (!vcl::LineBreaksAdjusted(out.Text))
        out.Text = vcl::AdjustLineBreaks(out.Text);
    if (!out.Lossy && !SurvivesEditor(out.Text))
        out.Lossy = true;
    return out;
}

std::string LossyFileNotice(const std::string& fileName)
{
    return fileName + "\n\nこのファイルには読み込めなかった文字があります。"_sj;
}

} // namespace orrelin
