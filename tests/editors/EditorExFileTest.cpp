// Plain-text files in the six character codes: decoding, encoding back byte for byte, detection,
// the losses a load reports, and saving with a backup. The files in each code are made by glibc's
// iconv or written out byte by byte, never by the converters under test.
#include "editors/EditorExFile.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/Codepage932.h"
#include "platform/win/Files.h"
#include "support/JapaneseSystemMessages.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iconv.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace orrelin;
using namespace win::literals;

// `sjis` converted by glibc's iconv; empty when iconv cannot convert it all.
std::string Iconv(std::string_view sjis, const char* to)
{
    const iconv_t cd = ::iconv_open(to, "CP932");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return {};
    std::string in(sjis);
    std::string out(in.size() * 4 + 16, '\0');
    char* inPtr = in.data();
    size_t inLeft = in.size();
    char* outPtr = out.data();
    size_t outLeft = out.size();
    const bool converted = ::iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1) &&
                           ::iconv(cd, nullptr, nullptr, &outPtr, &outLeft) != static_cast<size_t>(-1);
    ::iconv_close(cd);
    if (!converted)
        return {};
    out.resize(out.size() - outLeft);
    return out;
}

// The sample text in a file code, with its line breaks as given.
std::string InCode(std::string_view sjis, uint8_t code, bool bom)
{
    switch (code) {
    case kFileCodeJis: {
        // The system closes a double-byte run with ESC ( J (JIS X 0201 Roman) where iconv writes
        // ESC ( B (ASCII); the two read alike.
        std::string jis = Iconv(sjis, "ISO-2022-JP");
        for (size_t at = jis.find("\x1B(B"); at != std::string::npos; at = jis.find("\x1B(B", at))
            jis[at + 2] = 'J';
        return jis;
    }
    case kFileCodeEuc:
        return Iconv(sjis, "EUC-JP");
    case kFileCodeUtf16LE:
        return (bom ? "\xFF\xFE" : "") + Iconv(sjis, "UTF-16LE");
    case kFileCodeUtf16BE:
        return (bom ? "\xFE\xFF" : "") + Iconv(sjis, "UTF-16BE");
    case kFileCodeUtf8:
        return (bom ? "\xEF\xBB\xBF" : "") + Iconv(sjis, "UTF-8");
    default:
        return std::string(sjis);
    }
}

std::string Utf16(std::string_view sjis, bool bigEndian, bool bom)
{
    return InCode(sjis, bigEndian ? kFileCodeUtf16BE : kFileCodeUtf16LE, bom);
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
    ASSERT_FALSE(original.empty());

    const T_DecodedText decoded = DecodeText(original, c.code);
    EXPECT_EQ(decoded.Text, sjis);
    EXPECT_EQ(decoded.CharCode, c.code);
    EXPECT_EQ(decoded.LfOnly, c.lfOnly);
    EXPECT_FALSE(decoded.Lossy);
    // EUC-JP text is always written with LF alone.
    const std::string saved = c.code == kFileCodeEuc ? InCode(Lf(sjis), c.code, c.bom) : original;
    EXPECT_EQ(EncodeText(decoded.Text, decoded.CharCode, decoded.LfOnly, decoded.WriteBom), saved);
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

// A few characters and a line break in every code, written out byte by byte.
TEST(FileCodes, HandWrittenBytes)
{
    const std::string text = "あ\r\nAｱ"_sj;
    struct Case {
        uint8_t code;
        bool bom;
        std::string bytes;
        std::string text;
        bool saved;  // saving `text` gives `bytes` again
    } cases[] = {
        {kFileCodeAnsi, false, "\x82\xA0\r\nA\xB1", text, true},
        {kFileCodeJis, false, "\x1B$B$\"\x1B(J\r\nA", "あ\r\nA"_sj, true},
        {kFileCodeJis, false, "\x1B$B$\"\x1B(B\r\nA", "あ\r\nA"_sj, false},
        // Half-width kana of EUC-JP are read as full-width ones; EUC-JP is saved with LF alone.
        {kFileCodeEuc, false, "\xA4\xA2\nA\x8E\xB1", "あ\r\nAア"_sj, false},
        {kFileCodeEuc, false, "\xA4\xA2\nA", "あ\r\nA"_sj, true},
        {kFileCodeUtf16LE, true, std::string("\xFF\xFE\x42\x30\r\0\n\0A\0\x71\xFF", 12), text, true},
        {kFileCodeUtf16LE, false, std::string("\x42\x30\r\0\n\0A\0\x71\xFF", 10), text, true},
        {kFileCodeUtf16BE, true, std::string("\xFE\xFF\x30\x42\0\r\0\n\0A\xFF\x71", 12), text, true},
        {kFileCodeUtf16BE, false, std::string("\x30\x42\0\r\0\n\0A\xFF\x71", 10), text, true},
        {kFileCodeUtf8, true, "\xEF\xBB\xBF\xE3\x81\x82\r\nA\xEF\xBD\xB1", text, true},
        {kFileCodeUtf8, false, "\xE3\x81\x82\r\nA\xEF\xBD\xB1", text, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        const T_DecodedText decoded = DecodeText(c.bytes, c.code);
        EXPECT_EQ(decoded.Text, c.text);
        EXPECT_FALSE(decoded.Lossy);
        if (c.code >= kFileCodeUtf16LE) {
            EXPECT_EQ(decoded.WriteBom, c.bom);
        }
        if (c.saved) {
            EXPECT_EQ(EncodeText(c.text, c.code, false, c.bom), c.bytes);
        }
    }
}

// LF alone counts only when the file has an LF and no CR LF anywhere; a file that mixes both
// kinds is saved with CR LF throughout.
TEST(FileCodes, LfOnlyMeansNoCrLfAtAll)
{
    struct Case {
        const char* text;
        bool lfOnly;
    } cases[] = {
        {"abc\n", true},        // the only LF is the last character
        {"\n", true},
        {"a\nb\nc", true},
        {"\nab\r\n", false},    // both kinds
        {"a\nb\r\n", false},
        {"a\r\nb\n", false},
        {"a\r\n", false},
        {"a\rb", false},        // no LF at all
        {"abc", false},
    };
    for (const Case& c : cases) {
        for (uint8_t code : {kFileCodeAnsi, kFileCodeUtf8, kFileCodeJis, kFileCodeUtf16LE, kFileCodeUtf16BE}) {
            for (bool bom : {false, true}) {
                if (bom && code < kFileCodeUtf16LE)
                    continue;
                SCOPED_TRACE(std::string(c.text) + " in code " + std::to_string(code) + (bom ? " with mark" : ""));
                const std::string bytes = InCode(c.text, code, bom);
                const T_DecodedText decoded = DecodeText(bytes, code);
                EXPECT_EQ(decoded.LfOnly, c.lfOnly);
                const std::string saved = c.lfOnly ? Lf(decoded.Text) : decoded.Text;
                EXPECT_EQ(EncodeText(decoded.Text, code, decoded.LfOnly, decoded.WriteBom), InCode(saved, code, bom));
            }
        }
    }
    EXPECT_EQ(DecodeText("a\nb\rc\r\nd", kFileCodeAnsi).Text, "a\r\nb\r\nc\r\nd");
}

TEST(FileCodes, EucIsSavedWithLfAlone)
{
    const std::string text = "改行\r\n二行目\r\n"_sj;
    const std::string lf = Iconv(Lf(text), "EUC-JP");
    EXPECT_EQ(EncodeText(text, kFileCodeEuc, false, true), lf);
    EXPECT_EQ(EncodeText(text, kFileCodeEuc, true, true), lf);
    const T_DecodedText crlf = DecodeText(Iconv(text, "EUC-JP"), kFileCodeEuc);
    EXPECT_FALSE(crlf.LfOnly);
    EXPECT_EQ(EncodeText(crlf.Text, crlf.CharCode, crlf.LfOnly, crlf.WriteBom), lf);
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
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    std::string Path(const char* name) const { return (folder / name).string(); }
    // Read and written here without the code under test.
    static std::string Read(const std::string& name)
    {
        std::ifstream in(name, std::ios::binary);
        return in ? std::string(std::istreambuf_iterator<char>(in), {}) : "<missing>";
    }
    static void Put(const std::string& name, std::string_view bytes)
    {
        std::ofstream(name, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    std::filesystem::path folder;
};

TEST_F(TextFileWrite, BackupKeepsThePreviousText)
{
    const std::string name = Path("note.txt");
    WriteTextFile(name, "one", true);
    EXPECT_FALSE(std::filesystem::exists(Path("note.bak")));
    WriteTextFile(name, "two", true);
    WriteTextFile(name, "three", true);
    EXPECT_EQ(Read(name), "three");
    EXPECT_EQ(Read(Path("note.bak")), "two");
    WriteTextFile(name, "four", false);
    EXPECT_EQ(Read(Path("note.bak")), "two");
    EXPECT_FALSE(std::filesystem::exists(name + ".$$$"));
}

// The file's name holds the old text or the new one at every moment: a save that fails after the
// backup was made (a full disk, here a folder in the temporary file's place) leaves the old text
// under both names.
// A saved file keeps the permission bits it had (a private 0600 file stays private), with and
// without a backup; the backup is the old file and keeps them too.
TEST_F(TextFileWrite, SavedFileKeepsItsMode)
{
    for (const mode_t mode : {mode_t{0600}, mode_t{0640}})
        for (const bool backup : {false, true}) {
            SCOPED_TRACE(testing::Message() << std::oct << mode << (backup ? " with backup" : " without backup"));
            const std::string name = Path("note.txt");
            std::filesystem::remove(Path("note.bak"));
            Put(name, "old");
            ASSERT_EQ(::chmod(name.c_str(), mode), 0);
            WriteTextFile(name, "new", backup);
            struct stat st {};
            ASSERT_EQ(::stat(name.c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, mode);
            EXPECT_EQ(Read(name), "new");
            if (backup) {
                ASSERT_EQ(::stat(Path("note.bak").c_str(), &st), 0);
                EXPECT_EQ(st.st_mode & 07777, mode);
                EXPECT_EQ(Read(Path("note.bak")), "old");
            }
        }
}

TEST_F(TextFileWrite, SaveThatFailsAfterTheBackupKeepsTheFile)
{
    const std::string name = Path("note.txt");
    Put(name, "old text");
    std::filesystem::create_directory(name + ".$$$");
    EXPECT_THROW(WriteTextFile(name, "new text", true), vcl::Exception);
    EXPECT_EQ(Read(name), "old text");
    EXPECT_EQ(Read(Path("note.bak")), "old text");
}

// "note.bak" is its own backup name: saving it must not delete it.
TEST_F(TextFileWrite, FileNamedLikeItsBackupIsSaved)
{
    const std::string name = Path("note.bak");
    Put(name, "old");
    WriteTextFile(name, "new", true);
    EXPECT_EQ(Read(name), "new");
}

// Holds also when the test runs as root: the old file is never written into, so a handle on it
// still reads it.
TEST_F(TextFileWrite, OldFileStaysIntactUnderAnOpenHandle)
{
    const std::string name = Path("note.txt");
    for (const bool backup : {false, true}) {
        Put(name, "old text");
        const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        struct stat before {};
        ASSERT_EQ(::fstat(fd, &before), 0);
        WriteTextFile(name, "new", backup);
        char buffer[16] = {};
        EXPECT_EQ(::pread(fd, buffer, sizeof buffer, 0), 8);
        EXPECT_EQ(std::string(buffer), "old text");
        ::close(fd);
        struct stat after {};
        ASSERT_EQ(::stat(name.c_str(), &after), 0);
        EXPECT_NE(after.st_ino, before.st_ino);
        EXPECT_EQ(Read(name), "new");
    }
}

// A killed save leaves "note.txt.$$$" behind, read-only or (by a stray link) a second name of
// another file; the next save makes its own temporary file.
TEST_F(TextFileWrite, StaleTemporaryFileIsNotWrittenInto)
{
    const std::string name = Path("note.txt");
    Put(name, "old");
    ::chmod(name.c_str(), 0444);
    Put(Path("other.txt"), "another file");
    ASSERT_EQ(::link(Path("other.txt").c_str(), (name + ".$$$").c_str()), 0);
    ::chmod((name + ".$$$").c_str(), 0444);
    WriteTextFile(name, "new", true);
    EXPECT_EQ(Read(name), "new");
    EXPECT_EQ(Read(Path("note.bak")), "old");
    EXPECT_EQ(Read(Path("other.txt")), "another file");
    struct stat st {};
    ASSERT_EQ(::stat(name.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0444u);
}

// The reason the system gives (UTF-8) appears in code page 932 like the rest of the message.
TEST_F(TextFileWrite, ErrorMessagesAreCodePage932Throughout)
{
    const testsupport::JapaneseSystemMessages japanese;
    if (!testsupport::JapaneseSystemMessages::Available(EISDIR))
        GTEST_SKIP() << "the system has no Japanese error texts";
    const std::string name = Path("note.txt");
    Put(name, "old");
    std::filesystem::create_directories(Path("note.bak/inside"));
    try {
        WriteTextFile(name, "new", true);
        FAIL() << "a folder in the backup's place must fail the save";
    } catch (const vcl::Exception& e) {
        const std::string reason = std::strerror(EISDIR);
        EXPECT_NE(e.Message().find(win::Utf8ToSjis(reason)), std::string::npos) << e.Message();
        EXPECT_EQ(e.Message().find(reason), std::string::npos);
        EXPECT_NE(e.Message().find(Path("note.bak")), std::string::npos);
    }
    EXPECT_EQ(Read(name), "old");
}

// A UTF-8 file with a byte-order mark keeps it through load and save, one without gets none.
TEST_F(TextFileWrite, Utf8ByteOrderMarkSurvivesLoadAndSave)
{
    const std::string text = "先頭一行目\r\n二行目\r\n"_sj;
    const std::string cases[] = {
        "\xEF\xBB\xBF" + Iconv(text, "UTF-8"),
        "\xEF\xBB\xBF" + Iconv(Lf(text), "UTF-8"),
        Iconv(text, "UTF-8"),
    };
    const std::string name = Path("utf8.txt");
    for (const std::string& bytes : cases) {
        Put(name, bytes);
        const T_DecodedText decoded = DecodeText(win::ReadFileBytes(name), kFileCodeDetect);
        EXPECT_EQ(decoded.CharCode, kFileCodeUtf8);
        EXPECT_EQ(decoded.Text, text);
        WriteTextFile(name, EncodeText(decoded.Text, decoded.CharCode, decoded.LfOnly, decoded.WriteBom), true);
        EXPECT_EQ(Read(name), bytes);
    }
}

} // namespace
