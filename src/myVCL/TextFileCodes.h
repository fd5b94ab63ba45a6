#pragma once
// Text files in the six character codes the file dialogs offer, read into the system's text
// (code page 932, CR LF): the one reading that every reader of text files shares, so that each
// knows the same way when a file held more than the text can.
//
//  - UTF-16 big-endian text without a byte-order mark is read big-endian when code 5 is chosen,
//    and the LF that decides LfOnly is looked for in the text's own byte order.
//  - Characters code page 932 cannot hold (they become "?"), a zero byte (which ends the text),
//    an odd trailing byte of UTF-16 and byte sequences the editors cannot show set Lossy.
//  - A file counts as breaking its lines with LF alone only when it has no CR LF at all.

#include <cstdint>
#include <string>
#include <string_view>

namespace orrelin {

// TFileCharCode: 0 as an argument means "detect".
inline constexpr uint8_t kFileCodeDetect = 0;
inline constexpr uint8_t kFileCodeAnsi = 1;
inline constexpr uint8_t kFileCodeJis = 2;
inline constexpr uint8_t kFileCodeEuc = 3;
inline constexpr uint8_t kFileCodeUtf16LE = 4;
inline constexpr uint8_t kFileCodeUtf16BE = 5;
inline constexpr uint8_t kFileCodeUtf8 = 6;

struct T_DecodedText {
    std::string Text;  // code page 932, CR LF between lines
    uint8_t CharCode = kFileCodeAnsi;
    bool LfOnly = false;
    bool WriteBom = true;
    bool Lossy = false;
};

// The code DetectCode finds, as a file code: JIS 1, 2 -> 2; EUC 4 -> 3; UTF-16LE 6 -> 4;
// UTF-16BE 7 -> 5; UTF-8 8 -> 6; anything else -> 1.
uint8_t DetectFileCode(std::string_view bytes);

// Decodes a file's bytes in `code` (0: detect). Raises vcl::Exception "未サポートコード" for an
// unknown code.
T_DecodedText DecodeText(std::string_view bytes, uint8_t code);

// The first lines of every warning about a file read with Lossy set: its name and what it lost.
std::string LossyFileNotice(const std::string& fileName);

} // namespace orrelin
