#pragma once
// A string list that reads and writes its text in one of the four file encodings of the XML files.
// The list itself always holds code page 932 text.

#include "platform/vcl/Classes.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orrelin {

// The encoding byte, shared with the parser's detector and the document (kEncodingNames).
enum TFileEncoding : uint8_t {
    encShiftJIS = 0,  // code page 932 bytes, no byte-order mark
    encUTF8 = 1,
    encUTF16LE = 2,
    encUTF16BE = 3,
};

// File bytes to code page 932 text. UTF-8: a leading byte-order mark is skipped; every character
// outside the 16-bit plane and every malformed sequence (bad or missing continuation bytes, a
// sequence cut by the end) gives one "?", and the next byte that does not continue a sequence is
// read afresh. UTF-16: a leading mark of that byte order is skipped and an odd last byte is
// ignored; nullopt when fewer than 2 bytes (the list then stays as it was). Characters code page
// 932 lacks become "?". Raises std::invalid_argument for an unknown encoding.
std::optional<std::string> DecodeFileText(std::string_view bytes, uint8_t encoding);
// Code page 932 text to file bytes; the Unicode forms start with their byte-order mark.
std::string EncodeFileText(std::string_view text, uint8_t encoding);

class TStringListWS : public vcl::TStringList {
public:
    uint8_t Encoding = encShiftJIS;

    // Missing or unreadable files raise the file error of win::ReadFileBytes.
    void LoadFromFile(const std::string& fileName);
    void LoadFromBytes(std::string_view bytes);
    // Text() (every line ended by CR LF) in Encoding; the file is replaced atomically.
    void SaveToFile(const std::string& fileName) const;
};

} // namespace orrelin
