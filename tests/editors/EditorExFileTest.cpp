// Plain-text files in the six character codes: decoding, encoding back byte for byte, detection,
// the losses a load reports, and saving with a backup.
#include "editors/EditorExFile.h"
#include "myVCL/Jconv.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/Codepage932.h"
#include "platform/win/Files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using namespace orrelin;
using namespace win::literals;

std::string Utf16(std::string_view sjis, bool bigEndian, bool bom)
{
    std::string out;
    auto put = [&](char16_t u) {
        const char hi = static_cast<char>(u >> 8);
        const char lo = static_cast<char>(u & 0xFF);
        out += bigEndian ? hi : lo;
        out += bigEndian ? lo : hi;
    };
    if (bom)
        put(0xFEFF);
    for (char16_t u : win::SjisToWide(sjis))
        put(u);
    return out;
}

// The sample text in a file code, with its line breaks as given.
std::string InCode(std::string_view sjis, uint8_t code, bool bom)
{
    switch (code) {
    case kFileCodeJis:
        return SjisToJis(sjis);
    case kFileCodeEuc:
        return SjisToEuc(sjis, false);
    case kFileCodeUtf16LE:
        return Utf16(sjis, false, bom);
    case kFileCodeUtf16BE:
        return Utf16(sjis, true, bom);
    case kFileCodeUtf8:
        return (bom ? "\xEF\xBB\xBF" : "") + win::SjisToUtf8(sjis);
    default:
        return std::string(sjis);
    }
}

std::string Lf(std::string_view crlf)
{
    std::string out;
    for (char c : crlf)
        if (c != '\r')
            out += c;
    return out;
}

struct RoundTrip {
    uint8_t code;
    bool bom;
    bool lfOnly;
    bool finalBreak;
};

class FileRoundTrip : public testing::TestWithParam<RoundTrip> {};

TEST_P(FileRoundTrip, BytesComeBackUnchanged)
{
    const RoundTrip& c = GetParam();
    std::string sjis = "日本語のテキスト、漢字とかなとカタカナ。\r\nASCII line 123\r\n\r\n全角　空白と記号：「括弧」"_sj;
    if (c.finalBreak)
        sjis += "\r\n";
    const std::string original = InCode(c.lfOnly ? Lf(sjis) : sjis, c.code, c.bom);

    const T_DecodedText decoded = DecodeText(original, c.code);
    EXPECT_EQ(decoded.Text, sjis);
    EXPECT_EQ(decoded.CharCode, c.code);
    EXPECT_EQ(decoded.LfOnly, c.lfOnly);
    EXPECT_FALSE(decoded.Lossy);
    EXPECT_EQ(EncodeText(decoded.Text, decoded.CharCode, decoded.LfOnly, decoded.WriteBom), original);
}

std::vector<RoundTrip> AllRoundTrips()
{
    std::vector<RoundTrip> cases;
    for (uint8_t code = 1; code <= 6; ++code)
        for (bool bom : {false, true})
            for (bool lfOnly : {false, true})
                for (bool finalBreak : {false, true})
                    if (!bom || code >= kFileCodeUtf16LE)
                        cases.push_back({code, bom, lfOnly, finalBreak});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(AllCodes, FileRoundTrip, testing::ValuesIn(AllRoundTrips()), [](const auto& info) {
    const RoundTrip& c = info.param;
    return "Code" + std::to_string(c.code) + (c.bom ? "Bom" : "") + (c.lfOnly ? "Lf" : "CrLf") +
           (c.finalBreak ? "Ended" : "Open");
});

TEST(FileCodes, DetectionFollowsDetectCode)
{
    const std::string sjis = "これは日本語の文章です。カタカナも漢字も含みます。\r\n"_sj;
    struct Case {
        std::string bytes;
        uint8_t code;
    } cases[] = {
        {sjis, kFileCodeAnsi},
        {InCode(sjis, kFileCodeJis, false), kFileCodeJis},
        {InCode(sjis, kFileCodeEuc, false), kFileCodeEuc},
        {InCode(sjis, kFileCodeUtf16LE, true), kFileCodeUtf16LE},
        {InCode(sjis, kFileCodeUtf16BE, true), kFileCodeUtf16BE},
        {InCode(sjis, kFileCodeUtf8, false), kFileCodeUtf8},
        {"plain ascii", kFileCodeAnsi},
        // JIS announced only by ESC K is not one of the JIS codes: read as code page 932.
        {"\x1bK\x30\x21\x1bH", kFileCodeAnsi},
    };
    for (const Case& c : cases) {
        const T_DecodedText decoded = DecodeText(c.bytes, kFileCodeDetect);
        EXPECT_EQ(decoded.CharCode, c.code) << c.bytes;
        if (c.code != kFileCodeAnsi) {
            EXPECT_EQ(decoded.Text, sjis);
        }
    }
}

// Mended: big-endian UTF-16 without a byte-order mark used to be read little-endian.
TEST(FileCodes, BigEndianWithoutMarkIsReadBigEndian)
{
    const std::string text = "行一\r\n行二"_sj;
    const T_DecodedText decoded = DecodeText(Utf16(Lf(text), true, false), kFileCodeUtf16BE);
    EXPECT_EQ(decoded.Text, text);
    EXPECT_FALSE(decoded.WriteBom);
    EXPECT_TRUE(decoded.LfOnly);  // the LF is found in the text's own byte order
    EXPECT_EQ(EncodeText(decoded.Text, decoded.CharCode, decoded.LfOnly, decoded.WriteBom), Utf16(Lf(text), true, false));
}

TEST(FileCodes, ByteOrderMarkWinsOverTheChosenCode)
{
    const std::string text = "あ"_sj;
    EXPECT_EQ(DecodeText(Utf16(text, true, true), kFileCodeUtf16LE).Text, text);
    EXPECT_EQ(DecodeText(Utf16(text, false, true), kFileCodeUtf16BE).Text, text);
    // Saved in the chosen code, with the mark.
    EXPECT_EQ(EncodeText(text, kFileCodeUtf16BE, false, true), Utf16(text, true, true));
}

TEST(FileCodes, LineBreaksBecomeCrLfAndLfOnlyIsTheFirstBreaksKind)
{
    EXPECT_EQ(DecodeText("a\nb\rc\r\nd", kFileCodeAnsi).Text, "a\r\nb\r\nc\r\nd");
    EXPECT_TRUE(DecodeText("a\nb\r\n", kFileCodeAnsi).LfOnly);
    EXPECT_FALSE(DecodeText("a\r\nb\n", kFileCodeAnsi).LfOnly);
    // Mended: a file whose only LF is its last byte keeps LF.
    const T_DecodedText single = DecodeText("abc\n", kFileCodeAnsi);
    EXPECT_TRUE(single.LfOnly);
    EXPECT_EQ(EncodeText(single.Text, kFileCodeAnsi, single.LfOnly, true), "abc\n");
    EXPECT_TRUE(DecodeText("\n", kFileCodeAnsi).LfOnly);
}

TEST(FileCodes, EucKeepsItsLineBreaks)
{
    const std::string text = "改行\r\n二行目\r\n"_sj;
    EXPECT_EQ(EncodeText(text, kFileCodeEuc, false, true), SjisToEuc(text, false));
    EXPECT_EQ(EncodeText(text, kFileCodeEuc, true, true), SjisToEuc(text, true));
}

TEST(FileCodes, LossesAreReported)
{
    struct Case {
        const char* name;
        std::string bytes;
        uint8_t code;
        std::string text;
    } cases[] = {
        {"zero byte ends ANSI text", std::string("ab\0cd", 5), kFileCodeAnsi, "ab"},
        {"UTF-8 outside the code page", "caf\xC3\xA9", kFileCodeUtf8, "caf?"},
        {"UTF-16 outside the code page", Utf16("a", false, false) + std::string("\x3D\xD8\x00\xDE", 4), kFileCodeUtf16LE,
         "a?"},
        {"UTF-16 zero unit", Utf16("ab", false, false) + std::string("\0\0", 2) + Utf16("c", false, false),
         kFileCodeUtf16LE, "ab"},
        {"UTF-16 odd last byte", Utf16("ab", false, false) + "x", kFileCodeUtf16LE, "ab"},
        {"EUC code the code page lacks", "\xA9\xA1", kFileCodeEuc, "\x85\x40"},
        {"broken double-byte code", "a\x81", kFileCodeAnsi, "a\x81"},
        {"zero byte in UTF-8", std::string("a\0b", 3), kFileCodeUtf8, "a"},
        {"zero written as an overlong UTF-8 sequence", "a\xC0\x80" "b", kFileCodeUtf8, "a"},
    };
    for (const Case& c : cases) {
        const T_DecodedText decoded = DecodeText(c.bytes, c.code);
        EXPECT_TRUE(decoded.Lossy) << c.name;
        EXPECT_EQ(decoded.Text, c.text) << c.name;
    }
    EXPECT_FALSE(DecodeText("?? is fine", kFileCodeEuc).Lossy);
    EXPECT_FALSE(DecodeText("\xEF\xBB\xBF" "abc", kFileCodeUtf8).Lossy);
}

TEST(FileCodes, Utf8ThatIsNotUtf8IsReadAsAnsi)
{
    const std::string sjis = "\xF0\x9F\x98 emoji";  // a four-byte sequence cut short, which the converter refuses
    const T_DecodedText decoded = DecodeText(sjis, kFileCodeUtf8);
    EXPECT_EQ(decoded.CharCode, kFileCodeAnsi);
}

TEST(FileCodes, UnknownCodesRaise)
{
    EXPECT_THROW(
        {
            try {
                DecodeText("x", 7);
            } catch (const vcl::Exception& e) {
                EXPECT_EQ(std::string(e.what()), "未サポートコード"_sj);
                throw;
            }
        },
        vcl::Exception);
    EXPECT_THROW(EncodeText("x", 7, false, false), vcl::Exception);
}

TEST(FileCodes, TrimLinesRight)
{
    EXPECT_EQ(TrimLinesRight("a  \r\nb\t\x01\r\n  c \r\n"), "a\r\nb\r\n  c\r\n");
    EXPECT_EQ(TrimLinesRight("全角　"_sj), "全角　"_sj);  // a full-width space is text
}

class TextFileWrite : public testing::Test {
protected:
    void SetUp() override
    {
        folder = std::filesystem::temp_directory_path() / ("orrelin-textfile-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    std::filesystem::path folder;
};

TEST_F(TextFileWrite, BackupKeepsThePreviousText)
{
    const std::string name = (folder / "note.txt").string();
    WriteTextFile(name, "one", true);
    EXPECT_FALSE(win::FileExists((folder / "note.bak").string()));
    WriteTextFile(name, "two", true);
    WriteTextFile(name, "three", true);
    EXPECT_EQ(win::ReadFileBytes(name), "three");
    EXPECT_EQ(win::ReadFileBytes((folder / "note.bak").string()), "two");
    WriteTextFile(name, "four", false);
    EXPECT_EQ(win::ReadFileBytes((folder / "note.bak").string()), "two");
    EXPECT_FALSE(win::FileExists(name + ".$$$"));
}

} // namespace
