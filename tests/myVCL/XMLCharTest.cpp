/*
 * Tests the character classes of XML 1.0 and the three checks built on them for names, character
 * references and references in general. The class test holds the five basic predicates against a
 * table and derives the expected answers of IsLetter and IsNameChar from the same flags. The
 * checks answer with a number instead of a bool: 0 for a valid text, otherwise a position counted
 * from 1, or -1 where there is too little text to point into.
 */
#include "myVCL/XMLChar.h"

#include <gtest/gtest.h>

#include <string>

namespace orrelin {
namespace {

// Expected answers for one UTF-16 unit. The basic classes do not overlap, so a row of the table
// sets one flag at most.
struct CharClassCase {
    char16_t c;
    bool base, ideographic, combining, digit, extender;
};

// Range ends of Appendix B and characters just outside them.
TEST(XMLCharTest, CharacterClassesFollowAppendixB)
{
    const CharClassCase cases[] = {
        {u'A', true, false, false, false, false},
        {u'@', false, false, false, false, false},
        {u'z', true, false, false, false, false},
        {u'\u00D7', false, false, false, false, false},  // multiplication sign between two letter ranges
        {u'\u00F8', true, false, false, false, false},
        {u'\u3041', true, false, false, false, false},   // hiragana
        {u'\u3094', true, false, false, false, false},
        {u'\u3095', false, false, false, false, false},
        {u'\u30A1', true, false, false, false, false},   // katakana
        {u'\u30FA', true, false, false, false, false},
        {u'\u30FB', false, false, false, false, false},  // middle dot: none of them
        {u'\u30FC', false, false, false, false, true},   // prolonged sound mark
        {u'\u4E00', false, true, false, false, false},
        {u'\u9FA5', false, true, false, false, false},
        {u'\u9FA6', false, false, false, false, false},
        {u'\u3007', false, true, false, false, false},
        {u'\u3099', false, false, true, false, false},
        {u'\u0300', false, false, true, false, false},
        {u'0', false, false, false, true, false},
        {u'\u0669', false, false, false, true, false},
        {u'\uFF10', false, false, false, false, false},  // full-width digit is not a Digit
        {u'\u00B7', false, false, false, false, true},
        {u'\uAC00', true, false, false, false, false},
        {u'\uD7A3', true, false, false, false, false},
        {static_cast<char16_t>(0xD800), false, false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.c));
        EXPECT_EQ(IsBaseChar(c.c), c.base);
        EXPECT_EQ(IsIdeographic(c.c), c.ideographic);
        EXPECT_EQ(IsCombiningChar(c.c), c.combining);
        EXPECT_EQ(IsDigit(c.c), c.digit);
        EXPECT_EQ(IsExtender(c.c), c.extender);
        // IsLetter and IsNameChar have no column of their own: they have to equal these unions of
        // the basic classes.
        EXPECT_EQ(IsLetter(c.c), c.base || c.ideographic);
        EXPECT_EQ(IsNameChar(c.c), c.base || c.ideographic || c.combining || c.digit || c.extender);
    }
    // These four marks belong to none of the five classes, yet a name may contain them.
    for (char16_t c : {u'.', u'-', u'_', u':'})
        EXPECT_TRUE(IsNameChar(c));
    EXPECT_FALSE(IsNameChar(u' '));
}

// In "ab c" the blank is the third character, so the answer is 3. A character that may only
// continue a name, such as a digit, a hyphen or the prolonged sound mark, gives 1 when it comes
// first.
TEST(XMLCharTest, CheckNameGivesThePositionOfTheFault)
{
    const struct {
        std::u16string name;
        int expected;
    } cases[] = {
        {u"", -1},
        {u"a", 0},
        {u"_x", 0},
        {u":x", 0},
        {u"日本語", 0},
        {u"ひらがなカタカナー", 0},
        {u"a.b-c_d:e1", 0},
        {u"1a", 1},
        {u"-a", 1},
        {u"ーa", 1},
        {u"ab c", 3},
        {u"a&", 2},
        {u"a・b", 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckName(c.name), c.expected) << std::string(c.name.begin(), c.name.end());
}

TEST(XMLCharTest, CharacterAndEntityReferenceChecks)
{
    // CheckCharRef accepts only the "#" forms, so "amp" already fails at its first character;
    // CheckReference takes an entity name as well. In "#6a" the "a" is no decimal digit and stands
    // third, hence 3.
    const struct {
        std::u16string name;
        int charRef, reference;
    } cases[] = {
        {u"#65", 0, 0},
        {u"#x4E00", 0, 0},
        {u"#xabcDEF", 0, 0},
        {u"amp", 1, 0},
        {u"#", 1, 1},
        {u"", 1, 1},
        {u"#x", -1, -1},
        {u"#xG", 3, 3},
        {u"#X41", 2, 2},  // only a small x introduces hexadecimal
        {u"#6a", 3, 3},
        {u"1a", 1, 1},
    };
    for (const auto& c : cases) {
        const std::string name(c.name.begin(), c.name.end());
        EXPECT_EQ(CheckCharRef(c.name), c.charRef) << name;
        EXPECT_EQ(CheckReference(c.name), c.reference) << name;
    }
}

} // namespace
} // namespace orrelin
