#pragma once
// E-book files of the Palm "TEXt"/"REAd" kind: a Palm database whose record 0 describes the text
// and whose further records hold the text in blocks of 4096 bytes, each compressed on its own.
// Node titles travel in a bookmark index at the start of the text: a line "#!Medoc index N"
// and then N lines "LINE:TITLE".
//
// The reader takes any bytes: every offset, count and back-reference of the file is checked
// against what is really there, and a file that does not hold up raises vcl::Exception with a
// message instead of being read past its end.

#include <string>
#include <string_view>
#include <vector>

namespace orrelin {

class T_MeDoc {
public:
    static constexpr size_t kHeaderSize = 78;
    static constexpr size_t kRecordSize = 4096;
    // One record never decompresses to more than this.
    static constexpr size_t kMaxRecordText = 6000;
    static constexpr size_t kMaxCompressed = 8192;

    // The file holds at least a header with type "TEXt" and creator "REAd".
    static bool IsPalmDoc(std::string_view file);

    // The whole file for `text` (line breaks become LF) under the database name `name`.
    static std::string SaveToPdb(std::string_view name, std::string_view text);
    // The first `records` records of `text` (LF line breaks), each compressed on its own.
    static std::vector<std::string> CompressRecords(std::string_view text, size_t records);

    // The database name and the text (line breaks CR LF) of a file.
    static void LoadFromPdb(std::string_view file, std::string& name, std::string& text);
    static std::string LoadFromPdb(std::string_view file);

    static std::string CompressRecord(std::string_view block);
    static std::string DecompressRecord(std::string_view record);

    // Heading lines (prefix, then the marker) become their titles, announced by an index in
    // front of the lines.
    static void WritePdbIndex(std::vector<std::string>& lines, char marker, std::string_view prefix);
    // An index at the front turns the lines it names back into heading lines and is removed.
    static void ReadPdbIndex(std::vector<std::string>& lines, char marker, std::string_view prefix);
};

} // namespace orrelin
