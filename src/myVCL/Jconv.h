#pragma once
// Japanese character codes: detection of the code a byte buffer is written in, and conversion
// between the system's Shift_JIS (code page 932) and JIS (ISO-2022-JP), EUC-JP, UTF-8 and UTF-16.
//
// Every converter takes a source and a length in bytes; a negative length means "up to the first
// zero byte", and a zero byte ends the conversion in any case. Nothing is ever read past the
// given length: a sequence cut off there is ended where it stands.

#include <string>
#include <string_view>

namespace orrelin {

// Values of DetectCode.
inline constexpr int kCodeNone = 0;       // no byte that tells (plain ASCII, for example)
inline constexpr int kCodeJis = 1;        // JIS announced by ESC $ B
inline constexpr int kCodeJisAt = 2;      // JIS announced by ESC $ @
inline constexpr int kCodeJisK = 3;       // JIS announced by ESC K
inline constexpr int kCodeEuc = 4;        // EUC-JP
inline constexpr int kCodeSjis = 5;       // Shift_JIS
inline constexpr int kCodeUtf16LE = 6;    // byte-order mark FF FE
inline constexpr int kCodeUtf16BE = 7;    // byte-order mark FE FF
inline constexpr int kCodeUtf8 = 8;       // byte-order mark EF BB BF, or valid UTF-8 text
inline constexpr int kCodeEucOrSjis = 9;  // EUC-JP or Shift_JIS, not decided

// Examines at most `count` bytes of `buffer` (fewer when a zero byte comes first). `buffer` must
// not be null; a null buffer gives kCodeNone.
int DetectCode(const char* buffer, int count);
int DetectCode(std::string_view text);

// EUC-JP to Shift_JIS; with `kanaToFull`, half-width katakana become full-width.
std::string EucToSjis(const char* src, int length, bool kanaToFull);
std::string EucToSjis(std::string_view src, bool kanaToFull);

std::string JisToSjis(const char* src, int length);
std::string JisToSjis(std::string_view src);

// Shift_JIS to EUC-JP; with `dropCr`, CR bytes are left out.
std::string SjisToEuc(const char* src, int length, bool dropCr);
std::string SjisToEuc(std::string_view src, bool dropCr);

// Shift_JIS to JIS; half-width katakana become full-width.
std::string SjisToJis(const char* src, int length);
std::string SjisToJis(std::string_view src);

// Zero-terminated ANSI (code page 932) text to UTF-8; null gives an empty text.
std::string AnsiToUtf8(const char* text);
// Each UTF-16 code unit encoded on its own (surrogate halves included).
std::string WideToUtf8(std::u16string_view text);

// One- to three-byte UTF-8 sequences to UTF-16 (taken as they come), and well-formed four-byte
// ones to a surrogate pair; raises vcl::Exception "変換不能" on anything else.
std::u16string Utf8ToWide(const char* src, int length);
std::u16string Utf8ToWide(std::string_view src);
// Utf8ToWide, then to code page 932 ("?" for what it cannot hold).
std::string Utf8ToAnsi(const char* src, int length);
std::string Utf8ToAnsi(std::string_view src);

// UTF-8 to UTF-16 for HTML: characters that code page 932 lacks, those from 127 to 255 and
// malformed bytes become decimal character references ("&#233;", "&#128512;" for a character
// beyond the 16-bit plane), no-break space and the copyright sign their named entities. A byte
// that breaks a sequence is read again on its own.
std::u16string Utf8ToHtmlWide(const char* src, int length);
std::u16string Utf8ToHtmlWide(std::string_view src);

} // namespace orrelin
