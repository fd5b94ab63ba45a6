/*
 * Tests T_MeDoc at three levels: single records against fixed compressed bytes, whole files for
 * their layout and for the refusal of damaged ones, and the heading index in a text's first lines.
 * File tests save with SaveToPdb, read or overwrite bytes at computed offsets, and load again.
 * Broken and WithRecord derive damaged files from a freshly saved one, so their offsets hold only
 * while the saved layout stays as HeaderAndRecordsAreLaidOutAsReadersExpect checks it. Index tests
 * edit a vector of lines in place.
 */
#include "storage/MeDoc.h"

#include "platform/win/Codepage932.h"
#include "platform/win/Exception.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace orrelin {
namespace {

using namespace win::literals;

// Builds the string byte by byte, so a 0x00 in the list stays in it, where a string made from a
// plain literal would end.
std::string Bytes(std::initializer_list<int> values)
{
    std::string out;
    for (int v : values)
        out += static_cast<char>(v);
    return out;
}

struct CompressCase {
    const char* name;
    std::string block;
    std::string compressed;
};

class Compress : public ::testing::TestWithParam<CompressCase> {};

TEST_P(Compress, GivesTheGoldenBytesAndReadsBack)
{
    EXPECT_EQ(T_MeDoc::CompressRecord(GetParam().block), GetParam().compressed);
    EXPECT_EQ(T_MeDoc::DecompressRecord(GetParam().compressed), GetParam().block);
}

// A byte from 0x01 to 0x08 announces that many bytes to copy, 0x80 to 0xBF starts a two-byte
// reference, and 0xC0 up is a blank plus the byte without its top bit (0xE1: blank, 'a'). A blank
// therefore cannot join '1' or another blank: 0xB1 and 0xA0 would read as references. In 0x80 0x1C
// the low 14 bits are 28: distance 28 >> 3 = 3, length (28 & 7) + 3 = 7.
INSTANTIATE_TEST_SUITE_P(
    MeDoc, Compress,
    ::testing::Values(
        // The blank before a back-reference stays a byte of its own; the reference copies 7
        // bytes from 3 back, the last byte is a literal.
        CompressCase{"BackReference", "ab ab ab ab", Bytes({0x61, 0x62, 0x20, 0x80, 0x1C, 0x62})},
        CompressCase{"EscapedBytesMergeIntoOneRun", Bytes({0x82, 0xA0, 0x82, 0xA2, 0x82, 0xA4}),
                     Bytes({0x06, 0x82, 0xA0, 0x82, 0xA2, 0x82, 0xA4})},
        CompressCase{"RunsHoldAtMostEightBytes", Bytes({0x82, 0xA0, 0x82, 0xA2, 0x82, 0xA4, 0x82, 0xA6, 0x82, 0xA8}),
                     Bytes({0x08, 0x82, 0xA0, 0x82, 0xA2, 0x82, 0xA4, 0x82, 0xA6, 0x02, 0x82, 0xA8})},
        CompressCase{"TwoBlanks", "  ", "  "},
        CompressCase{"BlankBeforeDigit", " 1", " 1"},
        CompressCase{"BlankAndLetterInOneByte", "x a", Bytes({0x78, 0xE1})},
        CompressCase{"LowControlBytesAreEscaped", Bytes({0x05, 0x09, 0x00}), Bytes({0x01, 0x05, 0x09, 0x00})},
        CompressCase{"TrailingBlank", "a ", "a "},
        CompressCase{"Empty", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Whole blocks of text of every kind come back byte for byte, and compress.
TEST(MeDocCompress, BlocksRoundTrip)
{
    std::mt19937 random(7);
    const std::string japanese = "日本語の文章です。かな、カナ、ｶﾅ、漢字。"_sj;
    std::vector<std::string> blocks = {std::string(4096, 'a'), std::string(4096, ' '), std::string(4096, '\x82')};
    std::string text;
    while (text.size() < 4096)
        text += japanese + (random() % 3 == 0 ? "\n" : " ");
    // The cut may split a two-byte character; records are cut by bytes, and the halves must come
    // back all the same.
    blocks.push_back(text.substr(0, 4096));
    std::string noise;
    for (int i = 0; i < 4096; ++i)
        noise += static_cast<char>(random() % 256);
    blocks.push_back(noise);
    std::string fewSymbols;
    for (int i = 0; i < 4096; ++i)
        fewSymbols += "ab \x01\x82"[random() % 5];
    blocks.push_back(fewSymbols);
    for (const std::string& block : blocks) {
        const std::string compressed = T_MeDoc::CompressRecord(block);
        EXPECT_LE(compressed.size(), T_MeDoc::kMaxCompressed);
        EXPECT_EQ(T_MeDoc::DecompressRecord(compressed), block);
    }
    EXPECT_LT(T_MeDoc::CompressRecord(blocks[3]).size(), 2048u);
}

// A book of many records is compressed on several threads: every record comes out as it does on
// its own, in its place.
TEST(MeDocCompress, ManyRecordsComeOutAsEachOnItsOwn)
{
    std::mt19937 random(11);
    const std::string japanese = "議事録の下書き、メモ。"_sj;
    std::string text;
    while (text.size() < 300 * T_MeDoc::kRecordSize + 123)
        text += random() % 4 == 0 ? std::string("notebook ") : japanese + "\n";
    // Rounded up: the text ends a little over 123 bytes past 300 full records, so a short 301st
    // record is tested too.
    const size_t records = (text.size() + T_MeDoc::kRecordSize - 1) / T_MeDoc::kRecordSize;
    const std::vector<std::string> compressed = T_MeDoc::CompressRecords(text, records);
    ASSERT_EQ(compressed.size(), records);
    for (size_t k = 0; k < records; ++k)
        ASSERT_EQ(compressed[k], T_MeDoc::CompressRecord(std::string_view(text).substr(k * T_MeDoc::kRecordSize,
                                                                                       T_MeDoc::kRecordSize)))
            << "record " << k;
}

// What the header and the record list of a written file hold.
TEST(MeDocFile, HeaderAndRecordsAreLaidOutAsReadersExpect)
{
    struct Case {
        size_t length;
        size_t records;  // record 0 included
    };
    // An empty text still has record 0; 4096 bytes fill one text record exactly, and one byte more
    // opens a second.
    for (const Case c : {Case{0, 1}, Case{4096, 2}, Case{4097, 3}}) {
        const std::string text(c.length, 'x');
        const std::string file = T_MeDoc::SaveToPdb("name", text);
        ASSERT_TRUE(T_MeDoc::IsPalmDoc(file));
        EXPECT_EQ(file.substr(0, 32), "name" + std::string(27, ' ') + '\0');
        EXPECT_EQ(file.substr(36, 8), Bytes({0x06, 0xD1, 0x44, 0xAE, 0x06, 0xD1, 0x44, 0xAE}));
        EXPECT_EQ(static_cast<size_t>(static_cast<uint8_t>(file[76]) << 8 | static_cast<uint8_t>(file[77])), c.records);
        // The list starts at byte 78 with eight bytes a record, and two more bytes follow it: with
        // two records, record 0 starts at 78 + 16 + 2 = 96.
        const size_t record0 = 80 + 8 * c.records;
        EXPECT_EQ(file.substr(78, 8), Bytes({0, 0, static_cast<int>(record0 >> 8), static_cast<int>(record0 & 0xFF), 0x40, 0x6F, 0x80, 0x00}));
        EXPECT_EQ(file.substr(record0, 2), Bytes({0, 2}));
        EXPECT_EQ(file.substr(record0 + 10, 2), Bytes({0x10, 0x00}));
        std::string name;
        std::string back;
        T_MeDoc::LoadFromPdb(file, name, back);
        EXPECT_EQ(back, text);
        EXPECT_EQ(name, "name" + std::string(27, ' '));
    }
    const std::string longName(40, 'n');
    EXPECT_EQ(T_MeDoc::SaveToPdb(longName, "").substr(0, 32), std::string(31, 'n') + '\0');
}

TEST(MeDocFile, JapaneseTextAndLineBreaksRoundTrip)
{
    std::string text;
    for (int i = 0; i < 2000; ++i)
        text += "第"_sj + std::to_string(i) + "行　本文ｶﾅ\r\n"_sj;
    text += "CR only\rLF only\nend";
    // Loading turns a lone CR or LF into CR LF, so the expected text gets the missing half of
    // each. Every insertion breaks up the string searched for, so the loops end after one hit.
    std::string expected = text;
    for (size_t at = 0; (at = expected.find("\rLF", at)) != std::string::npos; at += 2)
        expected.insert(at + 1, "\n");
    for (size_t at = 0; (at = expected.find("only\nend", at)) != std::string::npos; at += 2)
        expected.insert(at + 4, "\r");
    const std::string file = T_MeDoc::SaveToPdb("本"_sj, text);
    EXPECT_LT(file.size(), text.size());
    EXPECT_EQ(T_MeDoc::LoadFromPdb(file), expected);
}

// Overwrites without lengthening: at plus the number of values must stay within the file, as
// operator[] does not check.
void Patch(std::string& file, size_t at, std::initializer_list<int> values)
{
    for (int v : values)
        file[at++] = static_cast<char>(v);
}

struct MalformedCase {
    const char* name;
    std::string file;
    std::string message;  // empty: the message for a damaged file
};

// A small valid file of two text records to break in one place each.
std::string ValidFile() { return T_MeDoc::SaveToPdb("x", std::string(5000, 'a') + "end"); }

// ValidFile holds 5003 bytes of text, hence three records: list entries at 78, 86 and 94, record 0
// at 104 and record 1 at 120.
std::string Broken(size_t at, std::initializer_list<int> values)
{
    std::string file = ValidFile();
    Patch(file, at, values);
    return file;
}

// A file whose only text record is `record`, uncompressed or not.
std::string WithRecord(const std::string& record)
{
    std::string file = T_MeDoc::SaveToPdb("x", "a");
    // With two records the list and its gap end at 80 + 16 = 96; record 0 takes 16 bytes, so
    // record 1 starts at 112. Being the last, it runs to the end of the file, so its list entry
    // fits a replacement of any length.
    const size_t record1 = 80 + 16 + 16;
    return file.substr(0, record1) + record;
}

class Malformed : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(Malformed, IsRefusedWithAMessage)
{
    try {
        T_MeDoc::LoadFromPdb(GetParam().file);
        FAIL() << "read without complaint";
    } catch (const vcl::Exception& e) {
        EXPECT_EQ(e.Message(), GetParam().message.empty() ? "DOC 文書の内容が壊れています。"_sj : GetParam().message);
    }
}

// Byte 60 is the type, 76 the record count, 86 and 94 the starts of records 1 and 2.
// RecordEndsBeforeItStarts moves record 2 to 0x70 = 112, in front of record 1 at 120. The
// reference 0x80 0x18 reaches 3 back when only two bytes are written.
INSTANTIATE_TEST_SUITE_P(
    MeDoc, Malformed,
    ::testing::Values(
        MalformedCase{"ShorterThanHeader", ValidFile().substr(0, 77), "DOC 文書ヘッダが存在しません。"_sj},
        MalformedCase{"OtherType", Broken(60, {'D', 'A', 'T', 'A'}), "DOC 文書を認識できません。"_sj},
        MalformedCase{"NoRecords", Broken(76, {0, 0}), ""},
        MalformedCase{"AbsurdRecordCount", Broken(76, {0xFF, 0xFF}), ""},
        MalformedCase{"RecordListPastTheEnd", ValidFile().substr(0, 90), ""},
        MalformedCase{"RecordOffsetPastTheEnd", Broken(86, {0x7F, 0xFF, 0xFF, 0xFF}), ""},
        MalformedCase{"RecordEndsBeforeItStarts", Broken(94, {0, 0, 0, 0x70}), ""},
        MalformedCase{"RecordZeroTooShort", [] {
                          // Record 0 starts at 96 and record 1 is moved to 97, which leaves record
                          // 0 a single byte.
                          std::string file = WithRecord("abc");
                          Patch(file, 86, {0, 0, 0, 97});
                          return file;
                      }(),
                      ""},
        MalformedCase{"BackReferenceOfDistanceZero", WithRecord("ab" + Bytes({0x80, 0x03})), ""},
        MalformedCase{"BackReferenceBeforeTheOutput", WithRecord("ab" + Bytes({0x80, 0x18})), ""},
        MalformedCase{"BackReferenceCutOff", WithRecord("ab" + Bytes({0x80})), ""},
        MalformedCase{"LiteralRunPastTheEnd", WithRecord(Bytes({0x05}) + "abc"), ""},
        MalformedCase{"RecordTooLongWhenExpanded", WithRecord("a" + [] {
                          // 0x80 0x0F copies 10 bytes from 1 back, so 600 of them after the 'a'
                          // make 6001 bytes, more than the 4096 of a record.
                          std::string refs;
                          for (int i = 0; i < 600; ++i)
                              refs += Bytes({0x80, 0x0F});
                          return refs;
                      }()),
                      ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MeDocFile, RecordZeroWithoutCompressionTakesRecordsAsTheyAre)
{
    std::string file = WithRecord("plain\x01" "text");
    // Record 0 starts with the kind of compression; with 1 there, the 0x01 in the text is no
    // longer a run marker and must come back.
    Patch(file, 80 + 16, {0, 1});
    EXPECT_EQ(T_MeDoc::LoadFromPdb(file), "plain\x01" "text");
}

TEST(MeDocIndex, HeadingsBecomeAnIndexAndComeBack)
{
    std::vector<std::string> lines = {".title", "body", ".dot line"};
    T_MeDoc::WritePdbIndex(lines, '.', "");
    EXPECT_EQ(lines, (std::vector<std::string>{"#!Medoc index 2", "4:title", "6:dot line", "title", "body", "dot line"}));

    // All leading marks are taken off, so ..deeper comes back with a single one: its depth is not
    // kept.
    lines = {".title", "body", " .shielded", "..deeper"};
    T_MeDoc::WritePdbIndex(lines, '.', "");
    EXPECT_EQ(lines, (std::vector<std::string>{"#!Medoc index 2", "4:title", "7:deeper", "title", "body", " .shielded", "deeper"}));
    // The last line can be a heading too.
    T_MeDoc::ReadPdbIndex(lines, '.', "");
    EXPECT_EQ(lines, (std::vector<std::string>{".title", "body", " .shielded", ".deeper"}));

    // A body line that starts with the mark gets a blank in front, or the next write would take it
    // for a heading.
    lines = {"#!Medoc index 1", "3:t", "t", ".body starting with a dot", "x"};
    T_MeDoc::ReadPdbIndex(lines, '.', "");
    EXPECT_EQ(lines, (std::vector<std::string>{".t", " .body starting with a dot", "x"}));

    lines = {"//#t", "b"};
    T_MeDoc::WritePdbIndex(lines, '#', "//");
    EXPECT_EQ(lines, (std::vector<std::string>{"#!Medoc index 1", "3:t", "t", "b"}));
    T_MeDoc::ReadPdbIndex(lines, '#', "//");
    EXPECT_EQ(lines, (std::vector<std::string>{"//#t", "b"}));
}

// Indexes that do not fit the text are left as text, never followed past the lines.
TEST(MeDocIndex, IndexThatDoesNotFitStaysText)
{
    // In order: no entries, more entries than lines left, a count too large for an integer, an
    // entry without a line number, and a first line that only resembles the head.
    const std::vector<std::vector<std::string>> cases = {
        {"#!Medoc index 0", "x"},
        {"#!Medoc index 5", "2:a", "a"},
        {"#!Medoc index 99999999999999999999999", "2:a", "a"},
        {"#!Medoc index 1", "title without number", "a"},
        {"#!Medoc indexes", "2:a", "a"},
    };
    for (const auto& lines : cases) {
        std::vector<std::string> read = lines;
        T_MeDoc::ReadPdbIndex(read, '.', "");
        EXPECT_EQ(read, lines);
    }
    // A line number beyond the text ends the work; the index stays in place.
    std::vector<std::string> read = {"#!Medoc index 1", "4:a", "a"};
    T_MeDoc::ReadPdbIndex(read, '.', "");
    EXPECT_EQ(read, (std::vector<std::string>{"#!Medoc index 1", "4:a", "a"}));
}

} // namespace
} // namespace orrelin
