// The keystroke file: what the recorder writes for each kind of record and what it reads back,
// including the forms a hand-edited file may take and the ones it refuses.
#include "automation/KeyMacro.h"

#include "platform/win/Codepage932.h"
#include "support/FileBytes.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

using namespace orrelin;
using namespace win::literals;

namespace {

// The brace list fills TKeyMacroData by position, so the order must stay message, character code,
// key data, Shift, Ctrl, Alt. Key data left out is 1, not 0.
TKeyMacroData Rec(uint32_t msg, uint16_t charCode, int32_t keyData = 1, uint8_t shift = 0, uint8_t ctrl = 0,
                  uint8_t alt = 0)
{
    return {msg, charCode, keyData, shift, ctrl, alt};
}

} // namespace

// Each record is written alone and then with the others. The joined text must equal the single
// lines put end to end, so the writer may add no header, separator or closing line.
TEST(KeyMacroFile, EachKindOfRecordIsOneLineWithTheCharacterAfterTheCommentMark)
{
    struct Case {
        TKeyMacroData record;
        std::string line;
    };
    // Key-down lines carry no comment mark. Control characters appear after it as # and the
    // decimal code, so a 13 cannot break its own line. Numbers are decimal and key data is signed:
    // 0x1E0001 is 30 * 65536 + 1 = 1966081, while 0xC0000001 has the top bit set and becomes
    // -1073741823.
    const Case cases[] = {
        {Rec(kKeyMacroKeyDown, 'A', 0x1E0001),
         "CN_KEYDOWN: 48384, CharCode: 65, KeyData: 1966081, Shift: 0, Ctrl: 0, Alt: 0"},
        {Rec(kKeyMacroChar, 'a', 0x1E0001), "CN_CHAR: 48386, CharCode: 97, KeyData: 1966081, Shift: 0, Ctrl: 0, Alt: 0 // a"},
        {Rec(kKeyMacroChar, 13), "CN_CHAR: 48386, CharCode: 13, KeyData: 1, Shift: 0, Ctrl: 0, Alt: 0 // #13"},
        {Rec(kKeyMacroChar, 3, 1, 0, 0x80), "CN_CHAR: 48386, CharCode: 3, KeyData: 1, Shift: 0, Ctrl: 128, Alt: 0 // #3"},
        {Rec(kKeyMacroImeChar, 0x82A0), "WM_IME_CHAR: 646, CharCode: 33440, KeyData: 1, Shift: 0, Ctrl: 0, Alt: 0 // "
                                            + "あ"_sj},
        {Rec(kKeyMacroKeyDown, 0x25, static_cast<int32_t>(0xC0000001u), 0x81, 0, 0x80),
         "CN_KEYDOWN: 48384, CharCode: 37, KeyData: -1073741823, Shift: 129, Ctrl: 0, Alt: 128"},
        {Rec(kKeyMacroChar, '\''), "CN_CHAR: 48386, CharCode: 39, KeyData: 1, Shift: 0, Ctrl: 0, Alt: 0 // '"},
        {Rec(kKeyMacroChar, '/'), "CN_CHAR: 48386, CharCode: 47, KeyData: 1, Shift: 0, Ctrl: 0, Alt: 0 // /"},
    };
    TKeyMacroDataList all;
    std::string text;
    for (const Case& c : cases) {
        EXPECT_EQ(WriteKeyMacroData({c.record}), c.line + "\r\n");
        all.push_back(c.record);
        text += c.line + "\r\n";
    }
    EXPECT_EQ(WriteKeyMacroData(all), text);
    // Everything the writer makes reads back as it was, the comment characters included.
    TKeyMacroDataList read;
    ASSERT_TRUE(ReadKeyMacroData(text, read));
    EXPECT_EQ(read, all);
}

TEST(KeyMacroFile, ReadingSkipsEmptyLinesAndChecksOnlyTheNumbers)
{
    const TKeyMacroDataList expected = {Rec(kKeyMacroKeyDown, 'A'), Rec(kKeyMacroChar, 'a')};
    const std::string plain = WriteKeyMacroData(expected);
    // The texts differ in line ends (CRLF, LF, a lone CR), labels and separators, yet give the
    // same two records. Numbers count by position: the first six fill the record and the seventh,
    // 99, is dropped.
    for (const std::string& text : {
             plain,
             "\r\n" + WriteKeyMacroData({expected[0]}) + "\r\n   \r\n" + WriteKeyMacroData({expected[1]}) + "\r\n",
             std::string("48384 65 1 0 0 0\n48386, 97, 1, 0, 0, 0, 99 // extra numbers go\n"),
             std::string("X: 48384 CharCode=65 KeyData=1 0 0 0\r48386 97 1 0 0 0"),
         }) {
        TKeyMacroDataList read;
        ASSERT_TRUE(ReadKeyMacroData(text, read)) << text;
        EXPECT_EQ(read, expected) << text;
    }
    // The list starts with a record, so an empty result shows that reading an empty text succeeds
    // and clears what was there.
    TKeyMacroDataList read{Rec(kKeyMacroChar, 'x')};
    EXPECT_TRUE(ReadKeyMacroData("", read));
    EXPECT_TRUE(read.empty());
}

TEST(KeyMacroFile, MalformedLinesMakeTheWholeFileInvalid)
{
    const std::string good = "CN_CHAR: 48386, CharCode: 97, KeyData: 1, Shift: 0, Ctrl: 0, Alt: 0 // a\r\n";
    // The bad values lie just past their fields: 65536 exceeds 16 bits and 256 exceeds a byte.
    // 99999999999 does not fit 32 bits and must be refused, not wrapped into another number.
    for (const std::string bad : {
             "CN_CHAR: 48386, CharCode: 97, KeyData: 1, Shift: 0, Ctrl: 0, Alt:",  // the last number missing
             "garbage",
             "CN_CHAR: 48386, CharCode: 65536, KeyData: 1, Shift: 0, Ctrl: 0, Alt: 0",
             "CN_CHAR: 48386, CharCode: -1, KeyData: 1, Shift: 0, Ctrl: 0, Alt: 0",
             "CN_CHAR: 48386, CharCode: 97, KeyData: 1, Shift: 256, Ctrl: 0, Alt: 0",
             "CN_CHAR: 48386, CharCode: 97, KeyData: 1, Shift: 0, Ctrl: -1, Alt: 0",
             "X: -1, CharCode: 97, KeyData: 1, Shift: 0, Ctrl: 0, Alt: 0",
             // Only the three kinds of keystroke are played; any other message number is refused.
             "WM_CLOSE: 16, CharCode: 0, KeyData: 0, Shift: 0, Ctrl: 0, Alt: 0",
             "CN_CHAR: 99999999999, CharCode: 97, KeyData: 1, Shift: 0, Ctrl: 0, Alt: 0",
         }) {
        // A cleared list would end with 0 records, and one with the good line appended with 2.
        TKeyMacroDataList read{Rec(kKeyMacroChar, 'x')};
        EXPECT_FALSE(ReadKeyMacroData(good + bad + "\r\n", read)) << bad;
        EXPECT_EQ(read.size(), 1u) << "a refused text leaves the records alone: " << bad;
    }
}

TEST(KeyMacroFile, LoadingDecidesTheStateAndEveryChangeIsAnnounced)
{
    QTemporaryDir dir;
    const std::string good = dir.filePath("good.key").toStdString();
    const std::string bad = dir.filePath("bad.key").toStdString();
    const std::string empty = dir.filePath("empty.key").toStdString();
    testsupport::Spit(good, WriteKeyMacroData({Rec(kKeyMacroKeyDown, 'A'), Rec(kKeyMacroChar, 'a')}));
    // The first line is valid and the second has two of its six numbers, so the empty list
    // expected below shows that earlier good lines are not kept.
    testsupport::Spit(bad, WriteKeyMacroData({Rec(kKeyMacroKeyDown, 'A')}) + "CN_CHAR: 48386, CharCode: 97\r\n");
    testsupport::Spit(empty, "");

    TKeyMacro macro;
    std::vector<int> states;
    // The handler asks the sender for its state, so the new state must be set before OnChange is
    // called.
    macro.OnChange = [&states](TKeyMacro& sender) { states.push_back(sender.State()); };
    EXPECT_TRUE(macro.LoadFromFile(good));
    EXPECT_EQ(macro.State(), TKeyMacro::ksReady);
    EXPECT_EQ(macro.Records().size(), 2u);
    EXPECT_FALSE(macro.LoadFromFile(bad));
    EXPECT_EQ(macro.State(), TKeyMacro::ksIdle);
    EXPECT_TRUE(macro.Records().empty());
    EXPECT_TRUE(macro.LoadFromFile(empty));  // valid, only nothing to play
    EXPECT_EQ(macro.State(), TKeyMacro::ksReady);
    // Each load announces ksIdle first and ksReady only once the text is accepted: good gives
    // Idle, Ready; bad gives Idle; empty gives Idle, Ready.
    EXPECT_EQ(states, (std::vector<int>{TKeyMacro::ksIdle, TKeyMacro::ksReady, TKeyMacro::ksIdle, TKeyMacro::ksIdle,
                                        TKeyMacro::ksReady}));
    EXPECT_THROW(macro.LoadFromFile(dir.filePath("missing.key").toStdString()), std::exception);

    // Saving writes the records as the file form, and replaces an older file.
    ASSERT_TRUE(macro.LoadFromFile(good));
    // bad.key still holds the malformed text here. Equal bytes show that none of it remains and
    // that loading and saving reproduce a file in the writer's own form.
    macro.SaveToFile(bad);
    EXPECT_EQ(testsupport::Slurp(bad), testsupport::Slurp(good));
}
