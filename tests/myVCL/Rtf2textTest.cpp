#include "myVCL/Rtf2text.h"

#include "platform/win/Codepage932.h"
#include "support/GuardedBytes.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

using namespace std::string_literals;
using namespace win::literals;
using orrelin::RtfToText;

namespace {

struct Case {
    const char* what;
    std::string rtf;
    std::string text;
};

void ExpectCases(const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        const std::string text = RtfToText(c.rtf);
        EXPECT_EQ(text, c.text) << c.what;
        EXPECT_LE(text.size(), c.rtf.size()) << c.what;
    }
}

} // namespace

TEST(RtfToText, TextThatIsNotRtfComesBackUnchanged)
{
    ExpectCases({
        {"backslashes and braces", "plain \\par {text} \\'82\\", "plain \\par {text} \\'82\\"},
        {"signature compared with case", "{\\RTF1 {abc}}", "{\\RTF1 {abc}}"},
        {"signature not at the start", " {\\rtf1 {abc}}", " {\\rtf1 {abc}}"},
        {"cut signature", "{\\rt", "{\\rt"},
        {"empty", "", ""},
        {"control characters kept", "a\r\nb\tc\0d"s, "a\r\nb\tc\0d"s},
    });
}

TEST(RtfToText, HeaderUpToTheFirstGroupIsSkipped)
{
    ExpectCases({
        {"no group after the header", "{\\rtf1\\ansi Hello}", ""},
        {"signature alone", "{\\rtf", ""},
        {"header words and text before the first group", "{\\rtf1\\ansi\\deff0 lost{kept}}", "kept"},
        {"group right after the signature", "{\\rtf{x}}", "x"},
    });
}

TEST(RtfToText, SkippedDestinationsVanishOthersKeepTheirText)
{
    ExpectCases({
        {"font table", "{\\rtf1{\\fonttbl{\\f0\\fnil MS;}{\\f1 Arial;}}Body}", "Body"},
        {"colour table", "{\\rtf1{\\colortbl ;\\red255\\green0\\blue0;}Body}", "Body"},
        {"style sheet", "{\\rtf1{\\stylesheet{\\s0 Normal;}{\\s1 Heading;}}Body}", "Body"},
        {"picture with escaped braces", "{\\rtf1{{\\pict\\wmetafile8 0a\\}\\{0b}}after}", "after"},
        {"escaped backslash before the closing brace", "{\\rtf1{{\\pict a\\\\}after}}", "after"},
        {"footnote with nested groups", "{\\rtf1{a{\\footnote f{\\b x}{{y}}}b}}", "ab"},
        {"list numbering texts", "{\\rtf1{{\\pntext\\f0 1.\\tab}{\\*\\pn{\\pntxtb (}}item}}", "item"},
        {"generator", "{\\rtf1{\\*\\generator Riched20 10.0;}x}", "Riched20 10.0;x"},
        {"information group", "{\\rtf1{\\info{\\title T}{\\author A}}x}", "TAx"},
        {"destination word outside a group opening", "{\\rtf1{a \\fonttbl b}}", "a b"},
        {"destination after an escaped brace", "{\\rtf1{a\\{\\fonttbl b}}", "a{b"},
        {"longer name is another word", "{\\rtf1{{\\fonttbls a}b}}", "ab"},
        {"names compared with case", "{\\rtf1{{\\FontTbl a}b}}", "ab"},
    });
}

TEST(RtfToText, ControlWordsGiveTheirTextAndEatOneBlank)
{
    ExpectCases({
        {"par and a blank", "{\\rtf1{a\\par b}}", "a\r\nb"},
        {"par and two blanks", "{\\rtf1{a\\par  b}}", "a\r\n b"},
        {"pard", "{\\rtf1{a\\pard b}}", "ab"},
        {"page and sect", "{\\rtf1{a\\page b\\sect c}}", "a\r\nb\r\nc"},
        {"tab and bullet", "{\\rtf1{\\tab x\\bullet y}}", "\tx?y"},
        {"digits belong to the name", "{\\rtf1{a\\par1 b\\tab0c}}", "ab"},
        {"hyphen and underscore belong to the name", "{\\rtf1{\\li-360 a\\par_x b}}", "ab"},
        {"unknown word with a parameter", "{\\rtf1{\\fs20 a\\cf1 b}}", "ab"},
        {"control symbol eats a blank too", "{\\rtf1{\\* a\\| b}}", "ab"},
        {"word ended by a line end", "{\\rtf1{a\\par\r\nb}}", "a\r\nb"},
        {"word at the very end", "{\\rtf1{a\\par", "a\r\n"},
    });
}

TEST(RtfToText, EscapesGiveTheirCharacters)
{
    ExpectCases({
        {"two escaped bytes form a double-byte character", "{\\rtf1{\\'82\\'a0\\'93\\'fa}}", "あ日"_sj},
        {"hex digits in either case", "{\\rtf1{\\'4A\\'4a}}", "JJ"},
        {"other characters count as 0", "{\\rtf1{\\'g1\\'1z}}", "\x01\x10"},
        {"escaped byte below a blank is kept", "{\\rtf1{\\'0d\\'0a}}", "\r\n"},
        {"backslash and braces", "{\\rtf1{\\\\\\{\\}}}", "\\{}"},
        {"optional hyphen and hard blank", "{\\rtf1{a\\_b\\~c}}", "a-b c"},
        {"unicode escape vanishes, its replacement stays", "{\\rtf1{\\u12354?\\u26085\\'93\\'fa}}", "?"s + "日"_sj},
        {"unicode escape with a blank", "{\\rtf1{\\u-3913 ?}}", "?"},
    });
}

TEST(RtfToText, ControlCharactersAndBracesAreDropped)
{
    ExpectCases({
        {"line ends and raw tabs", "{\\rtf1{a\r\nb\tc\x1f" "d}}", "abcd"},
        {"braces", "{\\rtf1{a{b}c}}", "abc"},
        {"unbalanced braces", "{\\rtf1{a}}}}b{{c", "abc"},
        {"NUL and bytes above 0x7F are copied", "{\\rtf1{a\0b\xa0\x7f}}"s, "a\0b\xa0\x7f"s},
    });
}

// A double-byte character whose trail byte is a backslash or a brace is one character.
TEST(RtfToText, RawDoubleByteCharactersAreNeverSplit)
{
    const std::string hyo = "表"_sj;   // 0x95 0x5C
    const std::string so = "ソ"_sj;    // 0x83 0x5C
    const std::string brace = "\x81{"; // trail byte '{'
    ASSERT_EQ(hyo[1], '\\');
    ExpectCases({
        {"trail byte backslash", "{\\rtf1{" + hyo + "par " + so + "}}", hyo + "par " + so},
        {"trail byte brace", "{\\rtf1{" + brace + "x}}", brace + "x"},
        {"inside a skipped group", "{\\rtf1{{\\fonttbl " + hyo + "}" + "after}}", "after"},
        {"lead byte at the end", "{\\rtf1{a\x95", "a\x95"},
        {"lead byte before no trail byte", "{\\rtf1{\x95\x01z}}", "\x95z"},
    });
}

TEST(RtfToText, CutTextStopsWithoutReadingPastTheEnd)
{
    ExpectCases({
        {"escape cut after the first digit", "{\\rtf1{abc\\'8", "abc"},
        {"escape cut after the apostrophe", "{\\rtf1{abc\\'", "abc"},
        {"lone backslash", "{\\rtf1{abc\\", "abc"},
        {"whole escape at the end", "{\\rtf1{ab\\'41", "abA"},
        {"skipped group never closes", "{\\rtf1{x{\\fonttbl{\\f0 A;}", "x"},
        {"skipped group ends in a backslash", "{\\rtf1{x{\\pict 0a\\", "x"},
        {"skipped group ends in a lead byte", "{\\rtf1{x{\\pict 0a\x95", "x"},
    });
}

TEST(RtfToText, DeepNestingNeedsNoStack)
{
    constexpr size_t kDepth = 200000;
    const std::string open(kDepth, '{');
    const std::string close(kDepth, '}');
    EXPECT_EQ(RtfToText("{\\rtf1 " + open + "deep" + close), "deep");
    EXPECT_EQ(RtfToText("{\\rtf1 {{\\fonttbl" + open + "hidden" + close + "}shown}"), "shown");
    // Not closed: the rest of the text belongs to the skipped group.
    EXPECT_EQ(RtfToText("{\\rtf1 {a{\\stylesheet" + open + "hidden" + close + "b"), "a");
}

TEST(RtfToText, RichEditDocument)
{
    const std::string rtf =
        "{\\rtf1\\ansi\\ansicpg932\\deff0\\deflang1033\\deflangfe1041"
        "{\\fonttbl{\\f0\\fmodern\\fprq1\\fcharset128 \\'82\\'6c\\'82\\'72 \\'83\\'53\\'83\\'56\\'83\\'62\\'83\\'4e;}}\r\n"
        "{\\colortbl ;\\red255\\green0\\blue0;}\r\n"
        "{\\*\\generator Riched20 10.0.19041}\\viewkind4\\uc1 \r\n"
        "\\pard\\lang1041\\f0\\fs18\\'93\\'fa\\'96\\'7b\\'8c\\'ea\\cf1\\b  bold\\cf0\\b0\\par\r\n"
        "\\tab x\\par\r\n"
        "}\r\n";
    EXPECT_EQ(RtfToText(rtf), "Riched20 10.0.19041"s + "日本語"_sj + " bold\r\n\tx\r\n");
}

TEST(RtfToText, BodiesOfEverySizeInARowKeepNothingOfTheOneBefore)
{
    // A find converts body after body; a large one, a small one and one past a megabyte follow
    // each other here, each escaped byte written as the rich editor writes it.
    const auto body = [](size_t chars, char fill) {
        std::string rtf = "{\\rtf1{";
        for (size_t i = 0; i < chars; ++i)
            rtf += "\\'8" + std::string(1, fill);
        return rtf + "}}";
    };
    for (const auto& [chars, fill] : {std::pair<size_t, char>{200000, '1'}, {3, '2'}, {0, '3'}, {400000, '4'}, {5, '5'}}) {
        const std::string text = RtfToText(body(chars, fill));
        ASSERT_EQ(text.size(), chars);
        EXPECT_EQ(text, std::string(chars, static_cast<char>(0x80 + (fill - '0'))));
    }
}

// Long bodies go through the wide decoder where the processor has one: from where escapes give
// way to a plain byte, as text that mixes Japanese and ASCII has it. Every piece that stops it or
// that it reads across the end of a block is put at every offset of a block and of the next, and
// the text must be the one the byte loop gives: from the wide decoder asked for by name, also in
// a run that takes the portable paths, and from the one the run picks itself.
TEST(RtfToText, WideDecoderGivesTheByteLoopsText)
{
    if (!orrelin::RtfWideDecoderPresent())
        GTEST_SKIP() << "this processor has no wide decoder (AVX-512 VBMI2)";
    const std::string pieces[] = {
        "\\'41", "\\'8a", "\\'Fc", "\\'g1", "\\'4", "\\'", "\\", "'", "{", "}", "\\par ", "\\par", "\\par\r\n",
        "\\par\\par", "\\pard ", "\\par1", "\\par-", "\\par_", "\\parx", "\\pa", "\\tab", "\r\n", "\x1f", "\0"s, "\x7f",
        "\x83", "表"_sj, "\x81{", "\\\\", "\\{", "\\'\\'41", "\\'{1", "\\'4}", "\\'8\x83", "\\'\x83\x5c", "\\'4\\par",
        "{\\fonttbl x}", "\\u12354?",
    };
    const auto expectAlike = [](const std::string& body, const std::string& what) {
        // Nothing past the body's end is read, by any decoder.
        const testsupport::GuardedBytes guarded(body);
        const std::string_view rtf = guarded.view();
        std::vector<char> portable(rtf.size());
        const size_t portableSize = RtfToText(rtf, portable.data(), orrelin::RtfDecoder::Portable);
        for (const orrelin::RtfDecoder decoder : {orrelin::RtfDecoder::Wide, orrelin::RtfDecoder::Fastest}) {
            std::vector<char> fast(rtf.size());
            const size_t fastSize = RtfToText(rtf, fast.data(), decoder);
            ASSERT_EQ(std::string_view(fast.data(), fastSize), std::string_view(portable.data(), portableSize)) << what;
        }
    };
    std::string escapes;
    for (int i = 0; i < 40; ++i)
        escapes += "\\'8" + std::string(1, "0123456789abcdef"[i % 16]);
    // An escape and a plain byte: the wide decoder starts at the "x".
    const std::string start = "{\\rtf1{\\'41x";
    for (size_t at = 0; at < 140; ++at) {
        for (const std::string& piece : pieces) {
            expectAlike(start + std::string(at, 'x') + piece + escapes + "z}}", "piece after " + std::to_string(at));
            expectAlike(start + escapes.substr(0, at / 4 * 4) + std::string(at % 4, 'y') + piece + escapes + "z}}",
                        "piece among escapes at " + std::to_string(at));
        }
    }
    std::mt19937 random(41);
    for (int body = 0; body < 2000; ++body) {
        std::string rtf = start;
        const size_t size = random() % 600;
        while (rtf.size() < size)
            rtf += random() % 2 ? escapes.substr(random() % 40 * 4, 4) + "w" : pieces[random() % std::size(pieces)];
        expectAlike(rtf, "random body " + std::to_string(body));
    }
}

TEST(RtfToText, LongEscapedLinesGiveTheirText)
{
    // Lines of escapes, words and line ends as a rich editor writes them, long enough for the wide
    // decoder's blocks; the text is known, not only compared between the decoders.
    std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 MS;}}\\pard ";
    std::string text;
    const std::string line = "議事録の作成と確認を済ませました。"_sj;
    for (int i = 0; i < 50; ++i) {
        for (const char c : line)
            rtf += "\\'" + std::string(1, "0123456789abcdef"[static_cast<unsigned char>(c) >> 4]) +
                   std::string(1, "0123456789abcdef"[c & 15]);
        rtf += std::string(static_cast<size_t>(i % 7), 'w') + "\\par\r\n";
        text += line + std::string(static_cast<size_t>(i % 7), 'w') + "\r\n";
    }
    EXPECT_EQ(RtfToText(rtf + "}"), text);
}
