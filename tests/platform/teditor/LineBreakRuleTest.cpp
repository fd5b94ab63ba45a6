// Where Japanese text may break between two characters, with the editor's default lists.
#include "platform/teditor/EditorProp.h"
#include "platform/teditor/LineBreakRule.h"

#include <QString>

#include <gtest/gtest.h>

namespace {

char32_t Cp(const char* utf8)
{
    return QString::fromUtf8(utf8).toUcs4().front();
}

struct BreakCase {
    const char* before;
    const char* after;
    bool allowed;
};

TEST(LineBreakRule, DefaultListsKeepJapanesePunctuationAndBracketsInPlace)
{
    const ted::TEditorWrapOption defaults;
    const ted::TLineBreakRule rule(defaults.FollowStr, defaults.LeadStr);
    const BreakCase cases[] = {
        {"あ", "い", true},    // between kana
        {"日", "本", true},    // between kanji
        {"本", "a", true},     // Japanese before Latin
        {"a", "日", true},     // Latin before Japanese
        {"a", "b", false},     // a Latin word stays whole
        {"1", "2", false},
        {"/", "/", false},
        {"あ", "。", false},   // no row starts with these
        {"あ", "、", false},
        {"あ", "」", false},
        {"あ", "』", false},
        {"あ", "）", false},
        {"あ", "ー", false},
        {"あ", "ぁ", false},   // small kana
        {"あ", "っ", false},
        {"あ", "ゃ", false},
        {"ア", "ッ", false},
        {"ア", "ョ", false},
        {"ｱ", "ｯ", false},
        {"ｱ", "｡", false},
        {"「", "あ", false},   // no row ends with these
        {"『", "あ", false},
        {"（", "あ", false},
        {"ｱ", "｢", true},
        {"｢", "ｱ", false},
        {"あ", "「", true},    // an opening bracket may start a row
        {"」", "あ", true},    // a closing bracket may end one
        {"。", "あ", true},
        {"あ", " ", false},    // blanks: the whitespace rule decides
        {" ", "あ", false},
        {"　", "あ", true},    // the full-width space is a wide character
    };
    for (const BreakCase& c : cases)
        EXPECT_EQ(rule.BreakBetween(Cp(c.before), Cp(c.after)), c.allowed) << c.before << "|" << c.after;
}

TEST(LineBreakRule, ListsComeFromTheSettings)
{
    const ted::TLineBreakRule none("", "");
    EXPECT_TRUE(none.BreakBetween(Cp("あ"), Cp("。")));
    EXPECT_TRUE(none.BreakBetween(Cp("「"), Cp("あ")));
    const ted::TLineBreakRule own("\x82\xa0", "");  // "あ" in code page 932
    EXPECT_FALSE(own.BreakBetween(Cp("い"), Cp("あ")));
    EXPECT_TRUE(own.BreakBetween(Cp("あ"), Cp("い")));
}

} // namespace
