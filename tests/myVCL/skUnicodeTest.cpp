/*
 * Checks how file bytes become code page 932 text and back, first on strings in memory and then
 * through TStringListWS on real files. The decoding tables compare the optional that
 * DecodeFileText returns, where an empty optional means that no text could be made. The list tests
 * write into a temporary directory that the fixture creates anew for each test, and take
 * EncodeFileText as the measure of what SaveToFile puts on disk. Encoding is set on a list before
 * it saves or loads, since it selects the conversion.
 */
#include "myVCL/skUnicode.h"

#include "platform/vcl/SysUtils.h"
#include "platform/win/Codepage932.h"
#include "platform/win/Files.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace orrelin {
namespace {

using namespace win::literals;
using namespace std::string_literals;

struct DecodeCase {
    const char* what;
    std::string bytes;
    std::string text;  // code page 932
};

// Malformed UTF-8 must not swallow the quotation mark or "<" after it: each broken sequence is
// one "?" and reading resumes at the first byte that does not continue it.
TEST(DecodeFileTextTest, Utf8ResynchronisesAfterMalformedSequences)
{
    // In "\xE3\"<" the lead byte announces three bytes, but the quote is no continuation, so E3
    // alone becomes "?" and the quote is read again. C0 80 gives two marks because C0 cannot start
    // a sequence, which leaves 80 as a stray. Literals are split before letters such as "a" and
    // "b" because a hex escape would take them in as further digits.
    const DecodeCase cases[] = {
        {"plain", "a<b>", "a<b>"},
        {"mark skipped", "\xEF\xBB\xBF" "x", "x"},
        {"mark only at the start", "x\xEF\xBB\xBF", "x?"},  // U+FEFF is not in code page 932
        {"two and three bytes", "\xC3\xA9\xE6\x97\xA5\xE6\x9C\xAC", "?日本"_sj},
        {"kana", "\xE3\x81\x82", "あ"_sj},
        {"four-byte character", "a\xF0\x9F\x98\x80" "b", "a?b"},
        {"lead before a quote", "\xE3\"<", "?\"<"},
        {"lead with one continuation before <", "\xE3\x81<x>", "?<x>"},
        {"two-byte lead before <", "\xC3<", "?<"},
        {"stray continuations", "\x80\xBF" "a", "??a"},
        {"cut by the end (3)", "ab\xE3\x81", "ab?"},
        {"cut by the end (4)", "ab\xF0\x9F\x98", "ab?"},
        {"cut by the end (2)", "ab\xC3", "ab?"},
        {"overlong", "\xC0\x80" "a", "??a"},
        {"bytes that never start a sequence", "\xF8\xFF" "a", "??a"},
    };
    for (const auto& c : cases) {
        const std::optional<std::string> text = DecodeFileText(c.bytes, encUTF8);
        // Must be an ASSERT, as the next line dereferences the optional.
        ASSERT_TRUE(text) << c.what;
        EXPECT_EQ(*text, c.text) << c.what;
    }
}

TEST(DecodeFileTextTest, Utf16BothByteOrders)
{
    // The s suffix keeps the zero bytes, where a conversion from a plain literal would stop at the
    // first one. E5 65 read low byte first is U+65E5, the same character as 65 E5 in the
    // big-endian row. A mark alone is a valid empty text, while fewer than two bytes give nullopt.
    const struct {
        const char* what;
        std::string bytes;
        uint8_t encoding;
        std::optional<std::string> text;
    } cases[] = {
        {"LE with mark", "\xFF\xFE" "a\0\xE5\x65"s, encUTF16LE, "a日"_sj},
        {"LE without mark", "a\0b\0"s, encUTF16LE, "ab"s},
        {"LE odd last byte ignored", "a\0b"s, encUTF16LE, "a"s},
        {"LE other mark kept", "\xFE\xFF" "a\0"s, encUTF16LE, "?a"s},
        {"BE with mark", "\xFE\xFF\0a\x65\xE5"s, encUTF16BE, "a日"_sj},
        {"BE odd last byte ignored", "\0a\0"s, encUTF16BE, "a"s},
        {"surrogate pair is one ?", "\x3D\xD8\x00\xDE" "a\0"s, encUTF16LE, "?a"s},
        {"lone surrogate", "\x00\xD8" "a\0"s, encUTF16LE, "?a"s},
        {"mark alone", "\xFF\xFE"s, encUTF16LE, ""s},
        {"one byte", "a"s, encUTF16LE, std::nullopt},
        {"no bytes", ""s, encUTF16BE, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecodeFileText(c.bytes, c.encoding), c.text) << c.what;
    // Shift_JIS bytes pass through unchecked, even the final FF that is no valid character.
    EXPECT_EQ(DecodeFileText("\x82\xA0\xFF", encShiftJIS), "\x82\xA0\xFF"s);
    // An unknown encoding number raises in both directions, so it can't be mistaken for the
    // nullopt of input that is too short.
    EXPECT_THROW(DecodeFileText("x", 4), std::invalid_argument);
    EXPECT_THROW(EncodeFileText("x", 4), std::invalid_argument);
}

TEST(EncodeFileTextTest, MarksAndByteOrders)
{
    const std::string text = "a日\r\n"_sj;
    // Shift_JIS is the only encoding here written without a mark. In the UTF-16 forms CR and LF
    // take two bytes each, like other characters.
    EXPECT_EQ(EncodeFileText(text, encShiftJIS), text);
    EXPECT_EQ(EncodeFileText(text, encUTF8), "\xEF\xBB\xBF" "a\xE6\x97\xA5\r\n"s);
    EXPECT_EQ(EncodeFileText(text, encUTF16LE), "\xFF\xFE" "a\0\xE5\x65\r\0\n\0"s);
    EXPECT_EQ(EncodeFileText(text, encUTF16BE), "\xFE\xFF\0a\x65\xE5\0\r\0\n"s);
}

class StringListWSTest : public ::testing::Test {
protected:
    // The list and file functions get their names in code page 932, so the Qt path is converted
    // before the name is joined on.
    std::string Path(const std::string& name) const { return win::QStringToSjis(m_Dir.path()) + "/" + name; }
    QTemporaryDir m_Dir;
};

TEST_F(StringListWSTest, SaveAndLoadGiveTheSameLinesInEveryEncoding)
{
    // The text ends in CR LF because Text() closes the last line with one; without it the
    // comparison after loading would fail. The blank line, the half-width kana and the circled
    // digit must also survive each conversion.
    const std::string text = "<?xml version=\"1.0\"?>\r\n日本語 ﾊﾝｶｸ ①\r\n\r\nlast\r\n"_sj;
    // Relies on the encoding constants being consecutive from encShiftJIS to encUTF16BE.
    for (uint8_t encoding = encShiftJIS; encoding <= encUTF16BE; ++encoding) {
        SCOPED_TRACE(encoding);
        TStringListWS out;
        out.Encoding = encoding;
        out.SetText(text);
        const std::string name = Path("f" + std::to_string(encoding) + ".txt");
        out.SaveToFile(name);
        const std::string bytes = win::ReadFileBytes(name);
        EXPECT_EQ(bytes, EncodeFileText(text, encoding));

        // A fresh list, so the text can only have come from the file.
        TStringListWS in;
        in.Encoding = encoding;
        in.LoadFromFile(name);
        EXPECT_EQ(in.Text(), text);
        in.SaveToFile(name);
        EXPECT_EQ(win::ReadFileBytes(name), bytes);  // a second write gives the same bytes
    }
}

TEST_F(StringListWSTest, ShortUtf16FileLeavesTheListAsItWas)
{
    const std::string name = Path("short.txt");
    // One byte is less than a UTF-16 unit, so decoding yields nothing and the list keeps its lines
    // without an exception. Loading the same file as UTF-8 then replaces them, which shows that
    // the encoding made the difference.
    win::WriteFileAtomic(name, "x");
    TStringListWS list;
    list.SetText("kept");
    list.Encoding = encUTF16LE;
    list.LoadFromFile(name);
    EXPECT_EQ(list.Text(), "kept\r\n");
    list.Encoding = encUTF8;
    list.LoadFromFile(name);
    EXPECT_EQ(list.Text(), "x\r\n");
}

TEST_F(StringListWSTest, MissingFileRaisesTheFileError)
{
    TStringListWS list;
    EXPECT_THROW(list.LoadFromFile(Path("missing.xml")), vcl::Exception);
}

} // namespace
} // namespace orrelin
