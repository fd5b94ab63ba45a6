/*
 * Checks the conversions between Shift_JIS, EUC-JP, JIS with escape sequences, UTF-8 and UTF-16,
 * and the guess at which code a text is in. Named cases in tables feed the parameterised tests,
 * while other tests walk a whole code range or cut a sample at each position. Expected values come
 * from raw bytes, `_sj` literals or the code page functions in `win`, and round trips chain two
 * converters. Mismatches are mostly printed as hex, since the texts are often not valid in the
 * code of the terminal.
 */
#include "myVCL/Jconv.h"

#include "platform/vcl/SysUtils.h"
#include "platform/win/Codepage932.h"

#include <gtest/gtest.h>

#include <QString>

#include <climits>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <vector>

using namespace win::literals;
using namespace orrelin;

namespace {

// The values are unsigned because a braced list of `char` rejects constants from 0x80 up where
// `char` is signed. It also avoids string literals in which a hex escape would swallow a following
// letter such as `a`. A zero is kept as an ordinary byte.
std::string Bytes(std::initializer_list<unsigned> bytes)
{
    std::string s;
    for (unsigned b : bytes)
        s.push_back(static_cast<char>(b));
    return s;
}

// The loop variable must be `unsigned char`: 0xC6 then splits into 12 and 6 and prints as `C6`,
// while a negative `char` would give an index below zero.
std::string Hex(std::string_view s)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s) {
        if (!out.empty())
            out += ' ';
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

const std::string kEsc = "\x1B";
const std::string kToDouble = "\x1B$B";
const std::string kToSingle = "\x1B(J";

// Every double-byte code that JIS X 0208 gives Shift_JIS: lead 0x81-0x9F or 0xE0-0xEF.
std::vector<std::string> JisX0208SjisCodes()
{
    // The range holds 31 + 16 = 47 lead bytes and, with 0x7F left out, 188 trail bytes. That makes
    // 8836 codes, which is exactly 94 x 94, the number the round-trip test expects at its end.
    std::vector<std::string> codes;
    for (unsigned lead = 0x81; lead <= 0xEF; ++lead) {
        if (lead > 0x9F && lead < 0xE0)
            continue;
        for (unsigned trail = 0x40; trail <= 0xFC; ++trail)
            if (trail != 0x7F)
                codes.push_back(Bytes({lead, trail}));
    }
    return codes;
}

// What a half-width katakana text means in full width: its compatibility decomposition,
// composed again where code page 932 holds the composed character; a voiced or semi-voiced
// mark that composes with nothing stands as the spacing mark.
QString FullWidthOf(const QString& halfWidth)
{
    // Worked through: half-width ka with a voiced mark decomposes to U+30AB U+3099, composes to
    // the single U+30AC, and is returned because the code page has it. Wa with the same mark
    // composes to U+30F7, which the code page lacks, so the decomposed pair is used. There the
    // combining mark U+3099 is replaced by U+309B, as code page 932 holds just the spacing form.
    QString decomposed = halfWidth.normalized(QString::NormalizationForm_KD);
    const QString composed = decomposed.normalized(QString::NormalizationForm_C);
    if (composed.size() == 1 && win::EncodeSjisChar(composed[0].unicode()) >= 0)
        return composed;
    return decomposed.replace(QChar(0x3099), QChar(0x309B)).replace(QChar(0x309A), QChar(0x309C));
}

} // namespace

// ---- DetectCode

struct DetectCase {
    const char* name;
    std::string bytes;
    int expected;
};

// GoogleTest finds this function by argument-dependent lookup, so it has to stay in the namespace
// of `DetectCase`. Without it a failing case would be shown as a dump of the object's bytes.
void PrintTo(const DetectCase& c, std::ostream* os) { *os << c.name; }

class DetectCodeTable : public testing::TestWithParam<DetectCase> {};

TEST_P(DetectCodeTable, GivesTheCode)
{
    const DetectCase& c = GetParam();
    // The same bytes are scanned twice: first with no useful count, so that the terminating zero
    // must end the scan, then with the exact length. Both must give the same code, which holds as
    // no case in the table contains a zero byte.
    EXPECT_EQ(DetectCode(c.bytes.c_str(), INT_MAX), c.expected) << Hex(c.bytes);
    EXPECT_EQ(DetectCode(c.bytes.data(), static_cast<int>(c.bytes.size())), c.expected) << Hex(c.bytes);
}

// Several cases turn on a single byte. Hiragana such as 0xA4 0xA2 can also be read as two
// half-width katakana, so the answer stays open between EUC-JP and Shift_JIS. In
// `EucRunDecidesSjis` the final 0x95 lies below 0xA1 and cannot end an EUC pair, while 0xC1 in the
// next case can. In `LeadFD` the byte 0xFD is above 0xFC, the highest Shift_JIS trail byte, yet
// within the EUC range that ends at 0xFE.
INSTANTIATE_TEST_SUITE_P(
    Jconv, DetectCodeTable,
    testing::Values(
        DetectCase{"Empty", "", kCodeNone},
        DetectCase{"Ascii", "Hello, world.\r\n\tx = 1;", kCodeNone},
        DetectCase{"AsciiWithEscB", "abc" + kToDouble + "F|" + "\x1B(B", kCodeJis},
        DetectCase{"EscDollarAt", "abc\x1B$@F|", kCodeJisAt},
        DetectCase{"EscK", "abc\x1BKF|", kCodeJisK},
        DetectCase{"EscDollarOther", "abc\x1B$(D", kCodeNone},
        DetectCase{"NihongoUtf8", "日本語", kCodeUtf8},
        DetectCase{"NihongoSjis", "日本語"_sj, kCodeSjis},
        DetectCase{"NihongoEuc", Bytes({0xC6, 0xFC, 0xCB, 0xDC, 0xB8, 0xEC}), kCodeEuc},
        DetectCase{"EucHiraganaUndecided", Bytes({0xA4, 0xA2, 0xA4, 0xA4}), kCodeEucOrSjis},
        DetectCase{"Utf16BeBomBeforeSjis", Bytes({0xFE, 0xFF}) + "日本語"_sj, kCodeUtf16BE},
        DetectCase{"Utf16LeBom", Bytes({0xFF, 0xFE, 0x41}), kCodeUtf16LE},
        DetectCase{"Utf8Bom", Bytes({0xEF, 0xBB, 0xBF}) + "abc", kCodeUtf8},
        // UTF-8 whose first bytes look like Shift_JIS or EUC-JP to the byte-pattern scan.
        DetectCase{"SosekiUtf8", "漱石の本", kCodeUtf8},
        DetectCase{"SakeUtf8", "鮭です", kCodeUtf8},
        DetectCase{"LatinUtf8", "Café crème brûlée", kCodeUtf8},
        // Characters beyond the 16-bit plane are UTF-8 of four bytes.
        DetectCase{"EmojiUtf8", "あ😀", kCodeUtf8},
        DetectCase{"BeyondBmpKanjiUtf8", "日本語𠮟", kCodeUtf8},
        DetectCase{"LastCodePointUtf8", "日本" + Bytes({0xF4, 0x8F, 0xBF, 0xBF}), kCodeUtf8},
        // Not UTF-8 after all: the scan decides.
        DetectCase{"Utf8ThenSjis", "日本語" + "日本語"_sj, kCodeSjis},
        DetectCase{"Utf8CutShort", std::string("日本").substr(0, 5), kCodeSjis},
        // Sequences that are no UTF-8: overlong, surrogate, above U+10FFFF, cut four-byte.
        DetectCase{"OverlongFourByte", "a" + Bytes({0xF0, 0x8F, 0xBF, 0xBF}), kCodeEuc},
        DetectCase{"AboveLastCodePoint", "a" + Bytes({0xF4, 0x90, 0x80, 0x80}), kCodeEuc},
        DetectCase{"FiveByteLead", "a" + Bytes({0xF8, 0x88, 0x80, 0x80, 0x80}), kCodeEuc},
        DetectCase{"FourByteCut", "あ" + Bytes({0xF0, 0x9F, 0x98}), kCodeSjis},
        DetectCase{"SurrogateHalves", Bytes({0xED, 0xA0, 0xBD, 0xED, 0xB8, 0x80}), kCodeSjis},
        DetectCase{"OverlongTwoByte", Bytes({0xC1, 0x81}), kCodeSjis},
        DetectCase{"OverlongThreeByte", Bytes({0xE0, 0x81, 0x81}), kCodeSjis},
        DetectCase{"EscBeforeUtf8", kToDouble + "F|\x1B(B 日本語", kCodeJis},
        DetectCase{"LoneHalfWidthKana", "ﾃ"_sj, kCodeSjis},
        DetectCase{"HalfWidthKana", "ｶﾀｶﾅ"_sj, kCodeEucOrSjis},
        DetectCase{"EucKanaMark", Bytes({0x8E, 0xB6, 0x8E, 0xDE}), kCodeEucOrSjis},
        DetectCase{"EucRunDecidesSjis", Bytes({0xB0, 0xE0, 0xC0, 0x95}), kCodeSjis},
        DetectCase{"EucRunEndsUndecided", Bytes({0xB0, 0xE0, 0xC0, 0xC1}), kCodeEuc},
        DetectCase{"LeadFD", Bytes({0xE0, 0xFD}), kCodeEuc}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DetectCode, CountAndZeroByteEndTheScan)
{
    const std::string text = "abc" + "日本語"_sj;
    // Three bytes cover just the ASCII part. The fourth is 0x93, the lead byte of the first kanji,
    // and it settles the answer even without its trail byte. A count of zero or below reads
    // nothing.
    EXPECT_EQ(DetectCode(text.data(), 3), kCodeNone);
    EXPECT_EQ(DetectCode(text.data(), 4), kCodeSjis);
    EXPECT_EQ(DetectCode(text.data(), 0), kCodeNone);
    EXPECT_EQ(DetectCode(text.data(), -1), kCodeNone);

    // The explicit length 4 is needed, because a string built from the bare literal would end
    // before the zero. The Shift_JIS text behind that zero must not influence the answer, although
    // the count includes it.
    const std::string zeroInside = std::string("abc\0", 4) + "日本語"_sj;
    EXPECT_EQ(DetectCode(zeroInside.data(), static_cast<int>(zeroInside.size())), kCodeNone);

    // A byte-order mark cut by the count is no mark.
    const std::string bom = Bytes({0xFF, 0xFE, 0x41, 0x00});
    EXPECT_EQ(DetectCode(bom.data(), 1), kCodeNone);
    EXPECT_EQ(DetectCode(bom.data(), 2), kCodeUtf16LE);
}

TEST(DetectCode, NullBufferGivesNone)
{
    EXPECT_EQ(DetectCode(nullptr, INT_MAX), kCodeNone);
}

TEST(DetectCode, LengthAndStringViewFormsAgree)
{
    const std::string text = "吾輩は猫である。";
    EXPECT_EQ(DetectCode(text), kCodeUtf8);
    // Four bytes take the first kanji whole and one byte of the second. The view has no zero byte
    // at its end, so its length has to be passed on. The test asks for agreement between the two
    // forms, not for a particular code.
    EXPECT_EQ(DetectCode(std::string_view(text).substr(0, 4)), DetectCode(text.data(), 4));
}

// Realistic Japanese sentences keep their code: a Shift_JIS or EUC-JP sentence with kana in it
// is never valid UTF-8 (the kana lead bytes 0x82, 0x83 and 0xA4, 0xA5 are UTF-8 continuation
// bytes where a character must start).
TEST(DetectCode, RealisticSentencesKeepTheirCode)
{
    struct Sentence {
        const char* utf8;
        int euc;  // what the byte-pattern scan decides for the EUC-JP form
    };
    const Sentence sentences[] = {
        {"吾輩は猫である。名前はまだ無い。", kCodeEuc},
        {"どこで生れたかとんと見当がつかぬ。", kCodeEuc},
        {"日本語の文章を書きます。", kCodeEuc},
        {"東京都千代田区に本社を置く会社です。", kCodeEuc},
        {"漱石の本を読んで、鮭の塩焼きを食べた。", kCodeEuc},
        {"親譲りの無鉄砲で小供の時から損ばかりしている。", kCodeEuc},
        {"メモ帳に「テスト」と書いた。", kCodeEuc},
        {"国境の長いトンネルを抜けると雪国であった。", kCodeEuc},
    };
    for (const Sentence& s : sentences) {
        // The other forms are all derived from the UTF-8 text: Shift_JIS through the code page,
        // then EUC-JP and JIS from that. The detector thus sees the output of the converters it is
        // used alongside. The sentences hold no CR, so the `false` passed here changes nothing.
        const std::string sjis = win::Utf8ToSjis(s.utf8);
        const std::string euc = SjisToEuc(sjis, false);
        EXPECT_EQ(DetectCode(sjis), kCodeSjis) << s.utf8;
        EXPECT_EQ(DetectCode(euc), s.euc) << s.utf8;
        EXPECT_EQ(DetectCode(s.utf8), kCodeUtf8) << s.utf8;
        EXPECT_EQ(DetectCode(SjisToJis(sjis)), kCodeJis) << s.utf8;
    }
}

// ---- Character arithmetic over the whole JIS X 0208 table

TEST(JconvTable, EveryJisX0208CodeRoundTripsThroughEucAndJis)
{
    // Collecting the results in a set shows that no two Shift_JIS codes share an EUC code.
    // Together with the range check inside the loop, a final size of 94 x 94 proves that the whole
    // table is filled.
    std::set<std::string> eucCodes;
    for (const std::string& sjis : JisX0208SjisCodes()) {
        const std::string euc = SjisToEuc(sjis, true);
        // The size checks use ASSERT because the lines after them index into the strings. It also
        // ends the test at the first bad code instead of reporting thousands.
        ASSERT_EQ(euc.size(), 2u) << Hex(sjis);
        ASSERT_TRUE(static_cast<unsigned char>(euc[0]) >= 0xA1 && static_cast<unsigned char>(euc[0]) <= 0xFE
                    && static_cast<unsigned char>(euc[1]) >= 0xA1 && static_cast<unsigned char>(euc[1]) <= 0xFE)
            << Hex(sjis) << " -> " << Hex(euc);
        eucCodes.insert(euc);
        ASSERT_EQ(EucToSjis(euc, true), sjis) << Hex(euc);

        const std::string jis = SjisToJis(sjis);
        // Eight bytes are three for the escape into double-byte mode, two for the character and
        // three for the escape back.
        ASSERT_EQ(jis.size(), 8u) << Hex(sjis);
        ASSERT_EQ(jis.substr(0, 3), kToDouble);
        ASSERT_EQ(jis.substr(5), kToSingle);
        // A JIS byte is the EUC byte with its top bit cleared: 0xC6 0xFC in EUC is 0x46 0x7C in
        // JIS. Setting the bit again must therefore give the EUC code found above.
        ASSERT_EQ(static_cast<unsigned char>(jis[3]) | 0x80, static_cast<unsigned char>(euc[0]));
        ASSERT_EQ(static_cast<unsigned char>(jis[4]) | 0x80, static_cast<unsigned char>(euc[1]));
        ASSERT_EQ(JisToSjis(jis), sjis) << Hex(jis);
    }
    EXPECT_EQ(eucCodes.size(), 94u * 94u);  // one code each, the whole 94 x 94 table
}

TEST(JconvTable, KnownCodes)
{
    // A round trip also passes when both directions share the same shift, so these fixed codes tie
    // the arithmetic to the real table. In the JIS line, `F|`, `K\` and `8l` are the EUC bytes
    // less 0x80: 0xCB 0xDC becomes 0x4B 0x5C, for example.
    EXPECT_EQ(SjisToEuc("日本語"_sj, true), Bytes({0xC6, 0xFC, 0xCB, 0xDC, 0xB8, 0xEC}));
    EXPECT_EQ(SjisToJis("日本語"_sj), kToDouble + "F|K\\8l" + kToSingle);
    EXPECT_EQ(SjisToEuc("\x81\x40", true), Bytes({0xA1, 0xA1}));  // ideographic space
    EXPECT_EQ(SjisToEuc("\xEA\xA4", true), Bytes({0xF4, 0xA6}));  // last kanji of JIS X 0208
}

// ---- Half-width katakana

TEST(JconvKana, EveryKanaAndMarkBecomesItsFullWidthForm)
{
    // 0xDE is the half-width voiced mark and 0xDF the semi-voiced one. The letter `A` can never
    // fold into a kana, so it checks that the byte after a kana is not swallowed. The outer loop
    // reaches 0xDF as well, which puts the two marks in the place of the kana too.
    const unsigned marks[] = {0xDE, 0xDF, 'A'};
    for (unsigned kana = 0xA1; kana <= 0xDF; ++kana) {
        for (unsigned mark : marks) {
            const std::string half = Bytes({kana, mark});
            const QString expected = FullWidthOf(win::SjisToQString(half));

            // On this route the folding into full width happens on the way out, in `SjisToJis`,
            // which writes the katakana as ordinary double-byte characters. `JisToSjis` then has
            // nothing left to fold.
            const std::string viaJis = JisToSjis(SjisToJis(half));
            EXPECT_EQ(win::SjisToQString(viaJis), expected) << Hex(half) << " via JIS";

            // EUC-JP can hold half-width katakana, each written as 0x8E and the kana byte, so
            // `SjisToEuc` leaves them as they are. Here the folding is done on the way back by
            // `EucToSjis`, because its last argument is true.
            const std::string euc = SjisToEuc(half, true);
            const std::string viaEuc = EucToSjis(euc, true);
            EXPECT_EQ(win::SjisToQString(viaEuc), expected) << Hex(half) << " via EUC";
        }
    }
}

TEST(JconvKana, VoicedPairsToJis)
{
    struct Case {
        const char* halfWidth;
        const char* fullWidth;
    };
    const Case cases[] = {
        {"ｶﾞ", "ガ"}, {"ﾊﾟ", "パ"}, {"ｳﾞ", "ヴ"}, {"ﾄﾞ", "ド"}, {"ﾎﾟ", "ポ"}, {"ﾊﾞﾊﾟ", "バパ"},
        // Marks that fold into nothing stay as marks of their own.
        {"ｯﾞ", "ッ゛"}, {"ｱﾞ", "ア゛"}, {"ｰﾞ", "ー゛"}, {"｢ﾞ", "「゛"}, {"ｶﾟ", "カ゜"}, {"ﾞ", "゛"},
    };
    for (const Case& c : cases) {
        // The expected text passes through the same converter in its full-width spelling, so a
        // difference can come only from the handling of half-width kana and marks.
        const std::string expected = SjisToJis(win::Utf8ToSjis(c.fullWidth));
        EXPECT_EQ(SjisToJis(win::Utf8ToSjis(c.halfWidth)), expected) << c.halfWidth;
        EXPECT_EQ(expected.back(), 'J');
    }
    // A literal result guards against both sides of the loop above being wrong in the same way.
    // `%,` is 0x25 0x2C, one double-byte character made from the two half-width bytes.
    EXPECT_EQ(SjisToJis("ｶﾞ"_sj), kToDouble + "%," + kToSingle);
}

TEST(JconvKana, EucKanaKeptHalfWidthWhenAsked)
{
    // 0x8E 0xB6 is the kana and 0x8E 0xDE its voiced mark. With `false` each gives one half-width
    // byte; with `true` the four bytes become one full-width character.
    EXPECT_EQ(EucToSjis(Bytes({0x8E, 0xB6, 0x8E, 0xDE}), false), "ｶﾞ"_sj);
    EXPECT_EQ(EucToSjis(Bytes({0x8E, 0xB6, 0x8E, 0xDE}), true), "ガ"_sj);
}

TEST(JconvKana, MixedTextRoundTripsInFullWidth)
{
    const std::string text = "ﾃｷｽﾄ: 日本語のﾃﾞｰﾀ, ﾊﾟｿｺﾝ\r\nabc ｳﾞｧｲｵﾘﾝ 漢字"_sj;
    const std::string full = "テキスト: 日本語のデータ, パソコン\r\nabc ヴァイオリン 漢字"_sj;
    // The three lines differ in their treatment of CR. `SjisToJis` has no switch for it and keeps
    // CR LF, `SjisToEuc` with `false` keeps it too, and with `true` it drops the CR, so the last
    // expected text has a bare `\n`.
    EXPECT_EQ(JisToSjis(SjisToJis(text)), full);
    EXPECT_EQ(EucToSjis(SjisToEuc(text, false), true), full);
    EXPECT_EQ(EucToSjis(SjisToEuc(text, true), true), "テキスト: 日本語のデータ, パソコン\nabc ヴァイオリン 漢字"_sj);
}

// ---- Converters, case by case

struct ConvertCase {
    // Serves the tables of converters whose cases need no option of their own. `SjisToEuc` has a
    // separate struct, since its cases differ in whether CR is dropped.
    const char* name;
    std::string in;
    std::string out;
};

std::string CaseName(const testing::TestParamInfo<ConvertCase>& info) { return info.param.name; }

class EucToSjisTable : public testing::TestWithParam<ConvertCase> {};
TEST_P(EucToSjisTable, Converts)
{
    EXPECT_EQ(Hex(EucToSjis(GetParam().in, true)), Hex(GetParam().out));
}
// A pair needs both bytes in 0xA1 to 0xFE. In `BrokenPairBeforeKana` 0x8E is no second byte for
// 0xC6, so 0xC6 is copied alone and 0x8E 0xB1 is still read as a kana. In
// `BrokenSs2BeforeHiragana` 0xE0 lies past 0xDF, the last kana; both bytes are copied together,
// because 0xE0 read as a first byte would pair with 0xA4 and spoil the character behind it.
INSTANTIATE_TEST_SUITE_P(
    Jconv, EucToSjisTable,
    testing::Values(
        ConvertCase{"Empty", "", ""},
        ConvertCase{"Ascii", "abc\r\n", "abc\r\n"},
        ConvertCase{"Kanji", Bytes({0xC6, 0xFC, 0xCB, 0xDC, 0xB8, 0xEC}), "日本語"_sj},
        ConvertCase{"Kana", Bytes({0x8E, 0xB1, 'x'}), "アx"_sj},
        ConvertCase{"KanaWithMarkCutOff", Bytes({0x8E, 0xB6, 0x8E}), "カ"_sj + "\x8E"},
        ConvertCase{"PairCutAtEnd", Bytes({'a', 0xC6}), Bytes({'a', 0xC6})},
        ConvertCase{"PairBrokenByAscii", Bytes({0xC6, 'A'}), Bytes({0xC6, 'A'})},
        // A broken byte is copied and does not take the character after it.
        ConvertCase{"BrokenPairBeforeKana", Bytes({0xC6, 0x8E, 0xB1}), Bytes({0xC6}) + "ア"_sj},
        // 0x8E takes the byte of the upper half after it even when that makes no katakana; the
        // character after the broken pair stays whole.
        ConvertCase{"BrokenSs2BeforeHiragana", Bytes({0x8E, 0xE0, 0xA4, 0xA2}), Bytes({0x8E, 0xE0}) + "あ"_sj},
        ConvertCase{"BrokenSs2BeforeKanji", Bytes({0x8E, 0xF4, 0xC6, 0xFC}), Bytes({0x8E, 0xF4}) + "日"_sj},
        ConvertCase{"BrokenSs2BeforeKana", Bytes({0x8E, 0xFE, 0x8E, 0xB1}), Bytes({0x8E, 0xFE}) + "ア"_sj},
        // A byte below the upper half is no part of it and is read on its own.
        ConvertCase{"Ss2BeforeAscii", Bytes({0x8E, 'A', 0xA4, 0xA2}), Bytes({0x8E}) + "Aあ"_sj},
        ConvertCase{"Ss2BeforeSs2Kana", Bytes({0x8E, 0x8E, 0xB1}), Bytes({0x8E}) + "ア"_sj},
        ConvertCase{"Ss2AtEnd", Bytes({0x8E}), Bytes({0x8E})},
        ConvertCase{"OtherBytesCopied", Bytes({0x80, 0x8F, 0xA0, 0xFF}), Bytes({0x80, 0x8F, 0xA0, 0xFF})}),
    CaseName);

class JisToSjisTable : public testing::TestWithParam<ConvertCase> {};
TEST_P(JisToSjisTable, Converts)
{
    EXPECT_EQ(Hex(JisToSjis(GetParam().in)), Hex(GetParam().out));
}
// Double-byte mode lasts until an escape ends it: a line end inside the run is copied and the next
// pair is still read as a kanji. A pair out of range and a lone byte both give two question marks,
// and reading goes on right after them. A lone byte does not take the escape or CR that follows as
// its partner. An escape sequence cut off by the end of the text leaves no output.
INSTANTIATE_TEST_SUITE_P(
    Jconv, JisToSjisTable,
    testing::Values(
        ConvertCase{"Empty", "", ""},
        ConvertCase{"Ascii", "abc\r\n", "abc\r\n"},
        ConvertCase{"EscB", "a" + kToDouble + "F|K\\8l\x1B(Bb", "a日本語b"_sj},
        ConvertCase{"EscAtAndEscJ", "\x1B$@F|\x1B(Jb", "日b"_sj},
        ConvertCase{"EscK", "\x1BKF|\x1BHb", "日b"_sj},
        ConvertCase{"LineEndsInsideDoubleByteRun", kToDouble + "F|\r\nK\\" + kToSingle, "日\r\n本"_sj},
        ConvertCase{"PairOutOfRange", kToDouble + "\x7F!" + "F|", "??日"_sj},
        ConvertCase{"LoneByteAtEnd", kToDouble + "F|K", "日??"_sj},
        ConvertCase{"LoneByteBeforeEscape", kToDouble + "F" + kToSingle + "abc", "??abc"},
        ConvertCase{"LoneByteBeforeLineEnd", kToDouble + "F\r\nK\\", "??\r\n本"_sj},
        ConvertCase{"EscapeCutAtEnd", "ab\x1B$", "ab"},
        ConvertCase{"LoneEscAtEnd", "ab\x1B", "ab"},
        ConvertCase{"EscParenCutAtEnd", "ab\x1B(", "ab"}),
    CaseName);

struct SjisToEucCase {
    const char* name;
    std::string in;
    bool dropCr;
    std::string out;
};
class SjisToEucTable : public testing::TestWithParam<SjisToEucCase> {};
TEST_P(SjisToEucTable, Converts)
{
    EXPECT_EQ(Hex(SjisToEuc(GetParam().in, GetParam().dropCr)), Hex(GetParam().out));
}
// A half-width kana gains the prefix 0x8E, so 0xB1 becomes 0x8E 0xB1, and a mark after it stays a
// character of its own. 0xF0 and 0xFA are lead bytes above 0xEF, the last one that has a place in
// the 94 x 94 table; their pairs have no EUC code and come out unchanged.
INSTANTIATE_TEST_SUITE_P(
    Jconv, SjisToEucTable,
    testing::Values(
        SjisToEucCase{"Empty", "", true, ""},
        SjisToEucCase{"Kanji", "a日本語"_sj, true, Bytes({'a', 0xC6, 0xFC, 0xCB, 0xDC, 0xB8, 0xEC})},
        SjisToEucCase{"HalfWidthKana", "ｱﾞ"_sj, true, Bytes({0x8E, 0xB1, 0x8E, 0xDE})},
        SjisToEucCase{"CrDropped", "a\r\nb", true, "a\nb"},
        SjisToEucCase{"CrKept", "a\r\nb", false, "a\r\nb"},
        SjisToEucCase{"LeadAtEnd", "a\x88", true, "a\x88"},
        // A lead byte without a trail byte is copied and leaves the next byte alone.
        SjisToEucCase{"LeadBeforeNoTrail", "\x88\r\n", false, "\x88\r\n"},
        // Codes outside JIS X 0208 (user-defined, IBM rows) keep their bytes.
        SjisToEucCase{"UserDefined", Bytes({0xF0, 0x40, 0xFA, 0x9F}), true, Bytes({0xF0, 0x40, 0xFA, 0x9F})},
        SjisToEucCase{"SingleBytesOfTheCodePage", Bytes({0x80, 0xA0, 0xFD, 'a'}), true, Bytes({0x80, 0xA0, 0xFD, 'a'})}),
    [](const auto& info) { return std::string(info.param.name); });

class SjisToJisTable : public testing::TestWithParam<ConvertCase> {};
TEST_P(SjisToJisTable, Converts)
{
    EXPECT_EQ(Hex(SjisToJis(GetParam().in)), Hex(GetParam().out));
}
// Escapes are written when the mode changes, not for each character, and a text that ends in
// double-byte mode gets a closing escape. Bytes that cannot be converted are copied in single-byte
// mode, so a reader does not take them for half of a pair. In the last case 0xA1 alone would be a
// half-width katakana character, but as the trail byte of 0xF0 it is kept as it is. The literal
// `"\x88" "1"` is split because `\x881` would be read as one escape.
INSTANTIATE_TEST_SUITE_P(
    Jconv, SjisToJisTable,
    testing::Values(
        ConvertCase{"Empty", "", ""},
        ConvertCase{"Ascii", "abc\r\n", "abc\r\n"},
        ConvertCase{"EndsInKanji", "a日本"_sj, "a" + kToDouble + "F|K\\" + kToSingle},
        ConvertCase{"RunsSwitchBack", "日a本"_sj, kToDouble + "F|" + kToSingle + "a" + kToDouble + "K\\" + kToSingle},
        ConvertCase{"KanaJoinsTheRun", "日ｶﾞ"_sj, kToDouble + "F|%," + kToSingle},
        ConvertCase{"LineEndsSwitchBack", "日\r\n"_sj, kToDouble + "F|" + kToSingle + "\r\n"},
        ConvertCase{"LeadAtEnd", "日"_sj + "\x88", kToDouble + "F|" + kToSingle + "\x88"},
        ConvertCase{"LeadBeforeNoTrail", "\x88" "1", "\x88" "1"},
        ConvertCase{"UserDefinedKeptInSingleByteMode", "日"_sj + Bytes({0xF0, 0xA1}),
                    kToDouble + "F|" + kToSingle + Bytes({0xF0, 0xA1})}),
    CaseName);

// ---- UTF-8 and UTF-16

TEST(JconvUtf, WideToUtf8EncodesEachUnit)
{
    // The units are chosen at the edges of the sequence lengths: 0x7F is the last with one byte,
    // 0x80 and 0x7FF the first and last with two, 0x800 and 0xFFFF the first and last with three.
    EXPECT_EQ(WideToUtf8(u""), "");
    EXPECT_EQ(WideToUtf8(u"a\u007F"), "a\x7F");
    EXPECT_EQ(WideToUtf8(u"\u0080\u00E9\u07FF"), "\u0080\u00E9\u07FF");
    EXPECT_EQ(WideToUtf8(u"\u0800日本\uFFFF"), "\u0800日本\uFFFF");
    // A surrogate pair is written as two three-byte sequences.
    EXPECT_EQ(WideToUtf8(u"\U0001F600"), Bytes({0xED, 0xA0, 0xBD, 0xED, 0xB8, 0x80}));
}

TEST(JconvUtf, AnsiToUtf8)
{
    EXPECT_EQ(AnsiToUtf8(("日本語 ｶﾅ abc"_sj).c_str()), "日本語 ｶﾅ abc");
    EXPECT_EQ(AnsiToUtf8(""), "");
    EXPECT_EQ(AnsiToUtf8(nullptr), "");
}

TEST(JconvUtf, Utf8ToWideDecodesOneToFourBytes)
{
    // A length of -1 means that the text runs up to its zero byte.
    EXPECT_EQ(Utf8ToWide("", -1), u"");
    EXPECT_EQ(Utf8ToWide("aé日本語\uFFFF", -1), u"aé日本語\uFFFF");
    // Beyond the 16-bit plane: a surrogate pair, as DetectCode calls such text UTF-8.
    EXPECT_EQ(Utf8ToWide("あ😀𠮟\U0010FFFF", -1), u"あ\U0001F600\U00020B9F\U0010FFFF");
    // This is the form `WideToUtf8` writes for a surrogate pair. The two three-byte sequences
    // decode to 0xD83D and 0xDE00, which side by side are U+1F600 again, so text written by one
    // function can be read by the other.
    EXPECT_EQ(Utf8ToWide(Bytes({0xED, 0xA0, 0xBD, 0xED, 0xB8, 0x80})), u"\U0001F600");
    // The sequences are taken as they come, overlong forms included.
    EXPECT_EQ(Utf8ToWide(Bytes({0xC1, 0x81})), u"A");
    // The zero byte ends the text even though the length of 5 reaches beyond it.
    const std::string withZero("ab\0cd", 5);
    EXPECT_EQ(Utf8ToWide(withZero.data(), 5), u"ab");
}

TEST(JconvUtf, Utf8ToWideRefusesMalformedText)
{
    const std::string malformed[] = {
        Bytes({0x80}),                    // continuation byte first
        Bytes({'a', 0xC3}),               // cut at the end
        Bytes({0xC3, 'a'}),               // continuation missing
        Bytes({0xE6, 0x97}),              // three-byte sequence cut
        Bytes({0xE6, 0x97, 'a'}),
        Bytes({0xF0, 0x9F, 0x98}),        // four-byte sequence cut
        Bytes({0xF0, 0x9F, 'a', 0x80}),
        Bytes({0xF0, 0x8F, 0xBF, 0xBF}),  // overlong
        Bytes({0xF4, 0x90, 0x80, 0x80}),  // above U+10FFFF
        Bytes({0xF8, 0x88, 0x80, 0x80, 0x80}),
        Bytes({0xFE}), Bytes({0xFF}),
        std::string("\xE6\x97\0\xA5", 4),  // zero byte inside a sequence
    };
    for (const std::string& text : malformed) {
        // Each text is tried with its length and with -1. The sample with a zero inside stays
        // malformed both ways, since it breaks off after two bytes of a three-byte sequence in
        // either reading.
        for (int length : {static_cast<int>(text.size()), -1}) {
            // EXPECT_THROW cannot look at the exception, so the message is checked in a handler,
            // and the line after the call reports a failure if nothing was thrown. The message is
            // expected in Shift_JIS, not in UTF-8.
            try {
                Utf8ToWide(text.c_str(), length);
                ADD_FAILURE() << Hex(text) << " gave no exception";
            } catch (const vcl::Exception& e) {
                EXPECT_EQ(e.Message(), "変換不能"_sj) << Hex(text);
            }
            EXPECT_THROW(Utf8ToAnsi(text.c_str(), length), vcl::Exception) << Hex(text);
        }
    }
}

TEST(JconvUtf, Utf8ToAnsi)
{
    EXPECT_EQ(Utf8ToAnsi("日本語ｶﾅ abc", -1), "日本語ｶﾅ abc"_sj);
    EXPECT_EQ(Utf8ToAnsi("āĀ", -1), "??");  // not in the code page
    // One question mark stands for the whole character, although it takes two UTF-16 units.
    EXPECT_EQ(Utf8ToAnsi("あ😀い", -1), "あ?い"_sj);
    const std::string text = "日本語";
    // Six bytes are exactly two kanji of three bytes, so the cut falls between characters and
    // nothing is thrown.
    EXPECT_EQ(Utf8ToAnsi(text.data(), 6), "日本"_sj);
}

struct HtmlCase {
    const char* name;
    std::string in;
    std::u16string out;
};
class Utf8ToHtmlWideTable : public testing::TestWithParam<HtmlCase> {};
TEST_P(Utf8ToHtmlWideTable, Converts)
{
    const HtmlCase& c = GetParam();
    // The first comparison goes through UTF-8 so that a mismatch can be read in the output. The
    // second compares the UTF-16 units themselves and covers the form that takes a pointer and -1.
    EXPECT_EQ(WideToUtf8(Utf8ToHtmlWide(c.in)), WideToUtf8(c.out)) << Hex(c.in);
    EXPECT_EQ(Utf8ToHtmlWide(c.in.c_str(), -1), c.out);
}
// Broken sequences show what was gathered so far: 0xC3 alone leaves 0xC3 & 0x1F = 3, and 0xE6 0x97
// leaves 6 * 64 + 23 = 407. For leads from 0xF0 up, a sequence broken by another byte, or one
// outside the valid range, gives a reference per byte, such as 240 and 159. If the text ends
// first, the question marks count the length the lead byte announces, not the bytes present: 0xFC
// alone gives six.
INSTANTIATE_TEST_SUITE_P(
    Jconv, Utf8ToHtmlWideTable,
    testing::Values(
        HtmlCase{"Empty", "", u""},
        HtmlCase{"Ascii", "<p>a&b</p>\r\n", u"<p>a&b</p>\r\n"},
        HtmlCase{"Delete", "\x7F", u"&#127;"},
        HtmlCase{"Latin1", "é±\u0080", u"&#233;&#177;&#128;"},
        HtmlCase{"NoBreakSpace", "a\u00A0b", u"a&nbsp;b"},
        HtmlCase{"Copyright", "\u00A9", u"&copy;"},
        HtmlCase{"InCodePage", "日本語ｶﾅ", u"日本語ｶﾅ"},
        HtmlCase{"NotInCodePage", "ā", u"&#257;"},
        HtmlCase{"ThreeByteNotInCodePage", "\u0E01", u"&#3585;"},
        HtmlCase{"TwoByteCutAtEnd", Bytes({'a', 0xC3}), u"a&#3;"},
        HtmlCase{"TwoByteBrokenByAscii", Bytes({0xC3, '<'}), u"&#3;<"},
        HtmlCase{"ThreeByteCutAtEnd", Bytes({0xE6, 0x97}), u"&#407;"},
        HtmlCase{"ThreeByteBrokenByLead", Bytes({0xE6, 0xC3, 0xA9}), u"&#6;&#233;"},
        HtmlCase{"FourByte", "😀", u"&#128512;"},
        HtmlCase{"FourByteLastCodePoint", "a\U0010FFFF", u"a&#1114111;"},
        HtmlCase{"FourByteOverlong", Bytes({0xF0, 0x8F, 0xBF, 0xBF}), u"&#240;&#143;&#191;&#191;"},
        HtmlCase{"FourByteAboveLastCodePoint", Bytes({0xF4, 0x90, 0x80, 0x80}), u"&#244;&#144;&#128;&#128;"},
        HtmlCase{"FourByteCut", Bytes({'a', 0xF0, 0x9F, 0x98}), u"a????"},
        // A byte that breaks a long sequence is read on its own: nothing after it is lost.
        HtmlCase{"FourByteBrokenByAscii", Bytes({0xF0, 0x9F, 'A'}), u"&#240;&#159;A"},
        HtmlCase{"FourByteBrokenAtEnd", Bytes({0xF0, 'A'}), u"&#240;A"},
        HtmlCase{"FourByteBrokenByKanji", Bytes({0xF0}) + "日", u"&#240;日"},
        HtmlCase{"FiveByteBrokenByMarkup", Bytes({0xF8, 0x88}) + "<p>", u"&#248;&#136;<p>"},
        HtmlCase{"SixByteBrokenByFourByte", Bytes({0xFC, 0x84}) + "😀", u"&#252;&#132;&#128512;"},
        HtmlCase{"FiveByteCut", Bytes({0xF8, 0x88, 0x80, 0x80}), u"?????"},
        HtmlCase{"SixByteCut", Bytes({0xFC}), u"??????"},
        HtmlCase{"SixByte", Bytes({0xFC, 0x84, 0x80, 0x80, 0x80, 0x80}),
                 u"&#252;&#132;&#128;&#128;&#128;&#128;"},
        HtmlCase{"StrayBytes", Bytes({0x80, 0xBF, 0xFE, 0xFF}), u"&#128;&#191;&#254;&#255;"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JconvUtf, Utf8ToHtmlWideKeepsLongExpansionsWhole)
{
    std::string in;
    std::u16string expected;
    // Each of these characters is two bytes in and six units out, so 2003 bytes grow to 6003
    // units. Output space reckoned from the input length alone would be too small.
    for (int i = 0; i < 1000; ++i) {
        in += "é";
        expected += u"&#233;";
    }
    in += "end";
    expected += u"end";
    EXPECT_EQ(Utf8ToHtmlWide(in.data(), static_cast<int>(in.size())), expected);
    // The steepest growth tested here: a stray 0x80 is one byte in and the six units of `&#128;`
    // out.
    EXPECT_EQ(Utf8ToHtmlWide(std::string(200, '\x80')).size(), 200u * 6u);
}

// ---- Bounds of the source

// Each converter reads exactly `length` bytes or up to a zero byte; nothing past either. The
// source is copied into a buffer of exactly that size so that a sanitizer build sees any over-read.
TEST(JconvBounds, LengthAndZeroByteBoundEveryConverter)
{
    using Convert = std::function<std::string(const char*, int)>;
    // Brings the UTF-16 result into a `std::string`, so that all the converters fit one signature
    // and can share the loops below.
    auto wide = [](std::u16string w) { return win::WideToSjis(w); };
    // A negative length stands for text ended by a zero byte. `DetectCode` takes a count instead
    // and finds nothing at -1, so its entry passes INT_MAX.
    const std::pair<const char*, Convert> converters[] = {
        {"DetectCode", [](const char* p, int n) { return std::to_string(DetectCode(p, n < 0 ? INT_MAX : n)); }},
        {"EucToSjis", [](const char* p, int n) { return EucToSjis(p, n, true); }},
        {"JisToSjis", [](const char* p, int n) { return JisToSjis(p, n); }},
        {"SjisToEuc", [](const char* p, int n) { return SjisToEuc(p, n, true); }},
        {"SjisToJis", [](const char* p, int n) { return SjisToJis(p, n); }},
        {"Utf8ToHtmlWide", [&](const char* p, int n) { return wide(Utf8ToHtmlWide(p, n)); }},
        {"Utf8ToAnsi", [](const char* p, int n) {
             // Many cuts fall inside a character, and the conversion then throws. Turning the
             // exception into text lets the loops compare failures like any other result: both
             // ways of bounding the source must fail alike.
             try {
                 return Utf8ToAnsi(p, n);
             } catch (const vcl::Exception& e) {
                 return "!" + e.Message();
             }
         }},
    };
    // Each converter also gets the samples in codes it is not meant for. These, and the cuts
    // through the middle of pairs and escapes, reach the branches that look ahead for further
    // bytes.
    const std::string samples[] = {
        "日本語ｶﾞﾊﾟ abc\r\n"_sj,
        SjisToEuc("日本語ｶﾞﾊﾟ abc\r\n"_sj, false),
        SjisToJis("日本語ｶﾞﾊﾟ abc\r\n"_sj),
        "日本語 é 😀 abc",
    };
    for (const auto& [name, convert] : converters) {
        for (const std::string& sample : samples) {
            for (size_t cut = 0; cut <= sample.size(); ++cut) {
                // The additional byte is for the terminator that the second call needs; the first
                // call is told to stop before it.
                const auto exact = std::make_unique<char[]>(cut + 1);
                std::memcpy(exact.get(), sample.data(), cut);
                const std::string byLength = convert(exact.get(), static_cast<int>(cut));
                exact[cut] = '\0';
                EXPECT_EQ(convert(exact.get(), -1), byLength) << name << ' ' << Hex(sample) << " cut " << cut;

                // Now the zero stands in the middle, with the rest of the sample behind it and a
                // length that covers everything. The result must equal that of the cut text, so
                // the zero has to win over the length.
                std::string withZero = sample;
                withZero.insert(cut, 1, '\0');
                EXPECT_EQ(convert(withZero.data(), static_cast<int>(withZero.size())), byLength)
                    << name << ' ' << Hex(sample) << " zero at " << cut;
            }
        }
    }
}
