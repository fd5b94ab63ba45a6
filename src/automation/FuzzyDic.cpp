/*
 * Turns the fuzzy settings into two lists of word groups, where any word of a group may stand for
 * the others. Character groups start as UTF-8 literals, are shaped per table by BuildUtf8,
 * converted to code page 932 on the first call of CharTableGroups and shared from then on.
 * SetupFuzzyDic resets both dictionaries, adds the tables FuzzyCharTables picks, then loads the
 * user files through LoadCustomDic, AddUserDicGroups and CleanDicLines. Order carries meaning
 * throughout: ExpandPlainRun takes the first word that fits, not the longest, so rows, tables and
 * files must be added in the order they should win.
 */
#include "automation/FuzzyDic.h"

#include "platform/vcl/Classes.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/Codepage932.h"
#include "platform/win/Exception.h"
#include "platform/win/Files.h"

#include <array>
#include <span>

namespace orrelin {

namespace {

using TGroup = T_DicList::TGroup;
using TGroups = std::vector<TGroup>;

// The tables are written here in UTF-8, one group per string with its words separated by ", ",
// and turned into code page 932 once.

const char* const kKana[] = {
    "あ, ア, ｱ",
    "ぁ, ァ, ｧ",
    "い, イ, ｲ",
    "ぃ, ィ, ｨ",
    "う, ウ, ｳ",
    "ぅ, ゥ, ｩ",
    "え, エ, ｴ",
    "ぇ, ェ, ｪ",
    "お, オ, ｵ",
    "ぉ, ォ, ｫ",
    "か, カ, ｶ",
    "き, キ, ｷ",
    "く, ク, ｸ",
    "け, ケ, ｹ",
    "こ, コ, ｺ",
    "さ, サ, ｻ",
    "し, シ, ｼ",
    "す, ス, ｽ",
    "せ, セ, ｾ",
    "そ, ソ, ｿ",
    "た, タ, ﾀ",
    "ち, チ, ﾁ",
    "つ, ツ, ﾂ",
    "っ, ッ, ｯ",
    "て, テ, ﾃ",
    "と, ト, ﾄ",
    "な, ナ, ﾅ",
    "に, ニ, ﾆ",
    "ぬ, ヌ, ﾇ",
    "ね, ネ, ﾈ",
    "の, ノ, ﾉ",
    "は, ハ, ﾊ",
    "ひ, ヒ, ﾋ",
    "ふ, フ, ﾌ",
    "へ, ヘ, ﾍ",
    "ほ, ホ, ﾎ",
    "ま, マ, ﾏ",
    "み, ミ, ﾐ",
    "む, ム, ﾑ",
    "め, メ, ﾒ",
    "も, モ, ﾓ",
    "や, ヤ, ﾔ",
    "ゃ, ャ, ｬ",
    "ゆ, ユ, ﾕ",
    "ゅ, ュ, ｭ",
    "よ, ヨ, ﾖ",
    "ょ, ョ, ｮ",
    "ら, ラ, ﾗ",
    "り, リ, ﾘ",
    "る, ル, ﾙ",
    "れ, レ, ﾚ",
    "ろ, ロ, ﾛ",
    "わ, ワ, ﾜ, うぁ, ウァ, ウｧ, ｳァ, ｳｧ",
    "ヰ, ゐ, うぃ, ウィ, ｳｨ, ウｨ, ｳィ",
    "ヱ, ゑ, うぇ, ウェ, ｳｪ, ウｪ, ｳェ",
    "を, ヲ, ｦ, うぉ, ウォ, ウｫ, ｳォ, ｳｫ",
    "ﾞ, ゛",
    "ﾟ, ゜",
};
// Row i must name the same sound as row i of kKatakanaVoiced, because KanaVoicedBoth joins the two
// tables by index. A row added, dropped or moved here needs the same change there.
const char* const kHiraganaVoiced[] = {
    "が, か゛, かﾞ",
    "ぎ, き゛, きﾞ",
    "ぐ, く゛, くﾞ",
    "げ, け゛, けﾞ",
    "ご, こ゛, こﾞ",
    "ざ, さ゛, さﾞ",
    "じ, し゛, しﾞ, ぢ, ち゛, ちﾞ",
    "ず, す゛, すﾞ, づ, つ゛, つﾞ, っ゛, っﾞ",
    "ぜ, せ゛, せﾞ",
    "ぞ, そ゛, そﾞ",
    "だ, た゛, たﾞ",
    "で, て゛, てﾞ",
    "ど, と゛, とﾞ",
    "ば, は゛, はﾞ",
    "び, ひ゛, ひﾞ",
    "ぶ, ふ゛, ふﾞ",
    "べ, へ゛, へﾞ",
    "ぼ, ほ゛, ほﾞ",
    "ぱ, は゜, はﾟ",
    "ぴ, ひ゜, ひﾟ",
    "ぷ, ふ゜, ふﾟ",
    "ぺ, へ゜, へﾟ",
    "ぽ, ほ゜, ほﾟ",
};
// Spellings with ウ and a voicing mark share a row with the matching b-sound, so "ヴァ" and "バ" find
// each other. These rows run parallel to kHiraganaVoiced.
const char* const kKatakanaVoiced[] = {
    "ガ, カ゛, カﾞ, ｶ゛, ｶﾞ",
    "ギ, キ゛, キﾞ, ｷ゛, ｷﾞ",
    "グ, ク゛, クﾞ, ｸ゛, ｸﾞ",
    "ゲ, ケ゛, ケﾞ, ｹ゛, ｹﾞ",
    "ゴ, コ゛, コﾞ, ｺ゛, ｺﾞ",
    "ザ, サ゛, サﾞ, ｻ゛, ｻﾞ",
    "ジ, シ゛, シﾞ, ｼ゛, ｼﾞ, ヂ, チ゛, チﾞ, ﾁ゛, ﾁﾞ",
    "ズ, ス゛, スﾞ, ｽ゛, ｽﾞ, ヅ, ツ゛, ツﾞ, ﾂ゛, ﾂﾞ, ッ゛, ッﾞ, ｯ゛, ｯﾞ",
    "ゼ, セ゛, セﾞ, ｾ゛, ｾﾞ",
    "ゾ, ソ゛, ソﾞ, ｿ゛, ｿﾞ",
    "ダ, タ゛, タﾞ, ﾀ゛, ﾀﾞ",
    "デ, テ゛, テﾞ, ﾃ゛, ﾃﾞ",
    "ド, ト゛, トﾞ, ﾄ゛, ﾄﾞ",
    "バ, ハ゛, ハﾞ, ﾊ゛, ﾊﾞ, ヴァ, ウ゛ァ, ウ゛ｧ, ウﾞァ, ウﾞｧ, ｳ゛ァ, ｳ゛ｧ, ｳﾞァ, ｳﾞｧ",
    "ビ, ヒ゛, ヒﾞ, ﾋ゛, ﾋﾞ, ヴィ, ウ゛ィ, ウ゛ｨ, ウﾞィ, ウﾞｨ, ｳ゛ィ, ｳ゛ｨ, ｳﾞィ, ｳﾞｨ",
    "ブ, フ゛, フﾞ, ﾌ゛, ﾌﾞ, ヴ, ウ゛, ウﾞ, ｳ゛, ｳﾞ",
    "ベ, ヘ゛, ヘﾞ, ﾍ゛, ﾍﾞ, ヴェ, ウ゛ェ, ウ゛ｪ, ウﾞェ, ウﾞｪ, ｳ゛ェ, ｳ゛ｪ, ｳﾞェ, ｳﾞｪ",
    "ボ, ホ゛, ホﾞ, ﾎ゛, ﾎﾞ, ヴォ, ウ゛ォ, ウ゛ｫ, ウﾞォ, ウﾞｫ, ｳ゛ォ, ｳ゛ｫ, ｳﾞォ, ｳﾞｫ",
    "パ, ハ゜, ハﾟ, ﾊ゜, ﾊﾟ",
    "ピ, ヒ゜, ヒﾟ, ﾋ゜, ﾋﾟ",
    "プ, フ゜, フﾟ, ﾌ゜, ﾌﾟ",
    "ペ, ヘ゜, ヘﾟ, ﾍ゜, ﾍﾟ",
    "ポ, ホ゜, ホﾟ, ﾎ゜, ﾎﾟ",
};
// Used only when hiragana and katakana are kept apart. Hiragana without a small form are absent,
// since a group of one word would add nothing to a search.
const char* const kHiraganaSizes[] = {
    "あ, ぁ",
    "い, ぃ",
    "う, ぅ",
    "え, ぇ",
    "お, ぉ",
    "つ, っ",
    "や, ゃ",
    "ゆ, ゅ",
    "よ, ょ",
};

// The column order is relied on: DigitsWidth keeps the first two words of each row and
// DigitsNumerals drops the first. Each row therefore starts with the half-width digit, then the
// full-width one, and further numerals may only follow these.
const char* const kDigitsWidthNumerals[] = {
    "0, ０, 零",
    "1, １, 一, ①, Ⅰ, 壱",
    "2, ２, 二, ②, Ⅱ, 弐",
    "3, ３, 三, ③, Ⅲ, 参",
    "4, ４, 四, ④, Ⅳ",
    "5, ５, 五, ⑤, Ⅴ, 伍",
    "6, ６, 六, ⑥, Ⅵ",
    "7, ７, 七, ⑦, Ⅶ",
    "8, ８, 八, ⑧, Ⅷ",
    "9, ９, 九, ⑨, Ⅸ",
};

// Symbols hold commas and blanks, so their words are listed one by one.
const std::vector<std::vector<const char*>> kSymbols = {
    {"　", " "}, {"!", "！"}, {"\"", "“", "”"}, {"#", "＃"}, {"$", "＄"}, {"%", "％"}, {"&", "＆"},
    {"'", "‘", "’"}, {"(", "（"}, {")", "）"}, {"*", "＊"}, {"+", "＋"}, {"･", "・"}, {"/", "／"},
    {":", "："}, {";", "；"}, {"<", "＜"}, {"=", "＝"}, {">", "＞"}, {"?", "？"}, {"@", "＠"},
    {"[", "［", "〔"}, {"\\", "￥"}, {"]", "］", "〕"}, {"^", "＾"}, {"_", "＿"}, {"{", "｛"},
    {"|", "｜"}, {"}", "｝"}, {"~", "￣"}, {",", "､", "、", "，"}, {"｡", ".", "。", "．"},
    {"「", "『", "｢"}, {"」", "』", "｣"},
};

// The five hyphen tables are alternatives, of which FuzzyCharTables picks at most one. With this
// one "-" finds all four forms; with kHyphensWidthApart it finds only "-" and "－".
const char* const kHyphensWidth[] = {"-, ｰ, －, ー"};
const char* const kHyphensWidthWave[] = {"-, ｰ, －, ー, ～"};
const char* const kHyphensWidthApart[] = {"-, －", "ｰ, ー"};
const char* const kHyphensNarrowWide[] = {"-, ｰ", "－, ー"};
const char* const kHyphensNarrowWideWave[] = {"-, ｰ", "－, ー, ～"};

// The groups of the katakana table after the rows taken from the kana table.
const char* const kKatakanaTail[] = {
    "ワ, ﾜ, ウァ, ウｧ, ｳァ, ｳｧ",
    "ウィ, ウｨ, ｳィ, ｳｨ",
    "ウェ, ウｪ, ｳェ, ｳｪ",
    "ヲ, ｦ, ウォ, ウｫ, ｳォ, ｳｫ",
    "ン, ﾝ",
    "ﾞ, ゛",
    "ﾟ, ゜",
};
// Counts the leading rows of kKana, small kana included, that hold exactly one hiragana word in
// front. The later rows mix several hiragana spellings in, so kKatakanaTail replaces them.
// Inserting a row before "ろ" means raising this number.
constexpr size_t kKanaRowsOfKatakana = 52;  // あ to ろ

// Only a comma followed by a blank separates words: "か, カ, ｶ" gives three words, while a comma
// without a blank stays inside its word. An empty string gives one empty word.
TGroup Split(std::string_view words)
{
    TGroup group;
    for (size_t start = 0;;) {
        const size_t comma = words.find(", ", start);
        const size_t length = comma == std::string_view::npos ? std::string_view::npos : comma - start;
        group.emplace_back(words.substr(start, length));
        if (comma == std::string_view::npos)
            return group;
        // Steps over both bytes of the separator, so that the next word does not begin with a
        // blank.
        start = comma + 2;
    }
}

// Keeps the row order as the group order, which decides which group wins in a search.
TGroups SplitAll(std::span<const char* const> rows)
{
    TGroups groups;
    for (const char* row : rows)
        groups.push_back(Split(row));
    return groups;
}

// Each pair's second group joined to the end of its first, the second dropped.
TGroups JoinGroups(TGroups groups, std::span<const std::pair<const char*, const char*>> pairs)
{
    // Looks a group up by its first word only. The results are used without a test for the end, so
    // both words of every pair must be the first word of some group.
    auto find = [&](std::string_view first) {
        for (auto it = groups.begin(); it != groups.end(); ++it)
            if (it->front() == first)
                return it;
        return groups.end();
    };
    for (const auto& [large, small] : pairs) {
        auto from = find(small);
        // The words are moved out before the group is erased, as the erase destroys it.
        TGroup words = std::move(*from);
        groups.erase(from);
        // Looked up only after the erase, which shifts the groups and would invalidate an iterator
        // taken earlier. For "あ" and "ぁ" the group becomes "あ, ア, ｱ, ぁ, ァ, ｧ", in the place of the
        // large kana's group.
        auto to = find(large);
        to->insert(to->end(), words.begin(), words.end());
    }
    return groups;
}

const std::pair<const char*, const char*> kSmallHiragana[] = {
    {"あ", "ぁ"}, {"い", "ぃ"}, {"う", "ぅ"}, {"え", "ぇ"}, {"お", "ぉ"},
    {"つ", "っ"}, {"や", "ゃ"}, {"ゆ", "ゅ"}, {"よ", "ょ"},
};
// These keys fit the groups of TCharTable::Katakana, where the hiragana word in front is already
// gone and "ア" comes first. They would not be found in the groups of kKana.
const std::pair<const char*, const char*> kSmallKatakana[] = {
    {"ア", "ァ"}, {"イ", "ィ"}, {"ウ", "ゥ"}, {"エ", "ェ"}, {"オ", "ォ"},
    {"ツ", "ッ"}, {"ヤ", "ャ"}, {"ユ", "ュ"}, {"ヨ", "ョ"},
};

// Writes one-byte and three-byte forms only, so `c` must be below 0x80 or from 0x800 to 0xFFFF.
// Full-width "Ａ", 0xFF21, becomes the bytes EF BC A1.
std::string Utf8Char(char32_t c)
{
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

// One group per letter, of the given forms: 'A' and 'a' the ASCII letters, 'F' and 'f' the
// full-width ones.
TGroups Letters(std::string_view forms)
{
    TGroups groups;
    for (char32_t i = 0; i < 26; ++i) {
        TGroup group;
        for (const char form : forms) {
            // Anything other than 'A', 'a' and 'F' counts as 'f'.
            const char32_t first = form == 'A' ? U'A' : form == 'a' ? U'a' : form == 'F' ? 0xFF21 : 0xFF41;
            group.push_back(Utf8Char(first + i));
        }
        groups.push_back(std::move(group));
    }
    return groups;
}

TGroups Concat(TGroups a, const TGroups& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TGroups BuildUtf8(TCharTable table)
{
    switch (table) {
    case TCharTable::LettersWidth:
        // Two separate runs of groups keep upper and lower case apart: "A" finds "Ａ" but not "a".
        return Concat(Letters("FA"), Letters("fa"));
    case TCharTable::LettersWidthCase:
        return Letters("FfAa");
    case TCharTable::LettersCase:
        return Concat(Letters("Ff"), Letters("Aa"));
    case TCharTable::DigitsWidthNumerals:
        return SplitAll(kDigitsWidthNumerals);
    case TCharTable::DigitsWidth: {
        TGroups groups = SplitAll(kDigitsWidthNumerals);
        for (TGroup& group : groups)
            group.resize(2);
        return groups;
    }
    case TCharTable::DigitsNumerals: {
        TGroups groups = SplitAll(kDigitsWidthNumerals);
        for (TGroup& group : groups)
            group.erase(group.begin());
        return groups;
    }
    case TCharTable::Symbols: {
        TGroups groups;
        for (const auto& words : kSymbols)
            groups.emplace_back(words.begin(), words.end());
        return groups;
    }
    case TCharTable::HyphensWidth:
        return SplitAll(kHyphensWidth);
    case TCharTable::HyphensWidthWave:
        return SplitAll(kHyphensWidthWave);
    case TCharTable::HyphensWidthApart:
        return SplitAll(kHyphensWidthApart);
    case TCharTable::HyphensNarrowWide:
        return SplitAll(kHyphensNarrowWide);
    case TCharTable::HyphensNarrowWideWave:
        return SplitAll(kHyphensNarrowWideWave);
    // "ん" gets its group here because kKana has no row for it; KanaBoth and KanaBothSizes rely on
    // this table being added along with them.
    case TCharTable::KanaVoicedBoth: {
        TGroups groups{Split("ん, ン, ﾝ")};
        const TGroups hiragana = SplitAll(kHiraganaVoiced), katakana = SplitAll(kKatakanaVoiced);
        for (size_t i = 0; i < hiragana.size(); ++i) {
            groups.push_back(hiragana[i]);
            groups.back().insert(groups.back().end(), katakana[i].begin(), katakana[i].end());
        }
        return groups;
    }
    case TCharTable::KanaBothSizes:
        return JoinGroups(SplitAll(kKana), kSmallHiragana);
    case TCharTable::KanaBoth:
        return SplitAll(kKana);
    case TCharTable::HiraganaVoiced:
        return SplitAll(kHiraganaVoiced);
    case TCharTable::KatakanaVoiced:
        return SplitAll(kKatakanaVoiced);
    case TCharTable::HiraganaSizes:
        return SplitAll(kHiraganaSizes);
    case TCharTable::KatakanaSizes:
        // Starts from the finished katakana groups, because the join needs the large and small
        // katakana as first words.
        return JoinGroups(BuildUtf8(TCharTable::Katakana), kSmallKatakana);
    case TCharTable::Katakana: {
        TGroups groups = SplitAll(kKana);
        // Cut to the rows with a single leading hiragana first; only then does erasing the first
        // word of each leave pure katakana, such as "カ, ｶ".
        groups.resize(kKanaRowsOfKatakana);
        for (TGroup& group : groups)
            group.erase(group.begin());
        return Concat(std::move(groups), SplitAll(kKatakanaTail));
    }
    }
    return {};
}

} // namespace

// The returned reference stays valid until the program ends. A value outside the enumeration makes
// at() throw.
const std::vector<T_DicList::TGroup>& CharTableGroups(TCharTable table)
{
    static const std::array<TGroups, kCharTableCount> tables = [] {
        std::array<TGroups, kCharTableCount> all;
        // Walks the enumerators by number, so they must stay gapless from 0 with Katakana last, as
        // kCharTableCount is derived from it.
        for (int t = 0; t < kCharTableCount; ++t) {
            all[static_cast<size_t>(t)] = BuildUtf8(static_cast<TCharTable>(t));
            for (TGroup& group : all[static_cast<size_t>(t)])
                for (std::string& word : group)
                    word = win::Utf8ToSjis(word);
        }
        return all;
    }();
    return tables.at(static_cast<size_t>(table));
}

void AddCharTable(T_DicList& dic, TCharTable table)
{
    for (const TGroup& group : CharTableGroups(table))
        dic.AddGroup(group);
}

std::vector<TCharTable> FuzzyCharTables(TFuzzyOptions fuzzys, bool caseSensitive)
{
    using enum TFuzzyOption;
    std::vector<TCharTable> tables;
    // A case-sensitive search without the width option gets no letter table at all, so its letters
    // are left as the pattern wrote them.
    if (fuzzys.Contains(eFUZZY_ZENHAN_ALPHA))
        tables.push_back(caseSensitive ? TCharTable::LettersWidth : TCharTable::LettersWidthCase);
    else if (!caseSensitive)
        tables.push_back(TCharTable::LettersCase);

    const bool width = fuzzys.Contains(eFUZZY_ZENHAN_NUM);
    const bool numerals = fuzzys.Contains(eFUZZY_ZENNUM);
    if (width)
        tables.push_back(numerals ? TCharTable::DigitsWidthNumerals : TCharTable::DigitsWidth);
    else if (numerals)
        tables.push_back(TCharTable::DigitsNumerals);

    if (fuzzys.Contains(eFUZZY_ZENHAN_SYMBOL))
        tables.push_back(TCharTable::Symbols);

    // The plain hyphen option is tested first, so a table with the wave dash is taken only when
    // that option is off. With the digit width option on and neither hyphen option set, the widths
    // are still joined, but hyphens and long-vowel marks stay apart.
    const bool hyphen = fuzzys.Contains(eFUZZY_HYPHEN), wave = fuzzys.Contains(eFUZZY_HYPHENEX);
    if (width)
        tables.push_back(hyphen ? TCharTable::HyphensWidth
                         : wave ? TCharTable::HyphensWidthWave
                                : TCharTable::HyphensWidthApart);
    else if (hyphen || wave)
        tables.push_back(hyphen ? TCharTable::HyphensNarrowWide : TCharTable::HyphensNarrowWideWave);

    const bool kana = fuzzys.Contains(eFUZZY_HIRAKANA), sizes = fuzzys.Contains(eFUZZY_NOCASE);
    if (kana) {
        // The voiced table must precede the plain one. Otherwise "か゛" would be matched by the
        // single "か", and its mark would be expanded separately instead of the pair finding "が".
        tables.push_back(TCharTable::KanaVoicedBoth);
        tables.push_back(sizes ? TCharTable::KanaBothSizes : TCharTable::KanaBoth);
    } else {
        // Added whatever the options say, so even with none set "か゛" finds "が" and "カ" finds "ｶ".
        tables.push_back(TCharTable::HiraganaVoiced);
        tables.push_back(TCharTable::KatakanaVoiced);
        if (sizes)
            tables.push_back(TCharTable::HiraganaSizes);
        tables.push_back(sizes ? TCharTable::KatakanaSizes : TCharTable::Katakana);
    }
    return tables;
}

void SetupFuzzyDic(T_FuzzyDics& dics, const R_Fuzzy& fuzzy, TFindOptions options)
{
    dics.UseFuzzyCharDic = true;
    // Must be reset before the files are loaded, since LoadCustomDic only ever switches it on.
    dics.UseSynonymDic = false;
    dics.CharDic.Clear();
    dics.SynonymDic.Clear();
    for (const TCharTable table : FuzzyCharTables(fuzzy.Fuzzys, options.Contains(TFindOption::eFIND_CASE)))
        AddCharTable(dics.CharDic, table);
    // The index serves both as the position in Custom and as the number of the option bit.
    for (int index = 0; index < 4; ++index)
        LoadCustomDic(dics, fuzzy.Fuzzys, index, fuzzy.Custom[static_cast<size_t>(index)]);
}

void LoadCustomDic(T_FuzzyDics& dics, TFuzzyOptions fuzzys, int index, const std::string& fileName)
{
    // The range test comes first because the index is cast to an option: values 0 to 3 of
    // TFuzzyOption must remain the switches of the user dictionaries. The disk is asked only when
    // the option is set.
    if (index < 0 || index > 3 || !fuzzys.Contains(static_cast<TFuzzyOption>(index)) || !win::FileExists(fileName))
        return;
    std::string text;
    // The file can still fail to open or read after the existence test; the dictionaries are then
    // left unchanged.
    try {
        text = win::ReadFileBytes(fileName);
    } catch (const vcl::Exception&) {
        return;
    }
    // Comparing counts ignores groups from earlier files. A file holding only comments leaves the
    // switch as it was, on or off.
    const int before = dics.SynonymDic.Count();
    AddUserDicGroups(dics.SynonymDic, text);
    if (dics.SynonymDic.Count() > before)
        dics.UseSynonymDic = true;
}

// Cleaning comes before splitting, so comments never turn into words. The line `foo,"a b" // x`
// gives one group with the words "foo" and "a b".
void AddUserDicGroups(T_DicList& dic, std::string_view fileText)
{
    vcl::TStringList lines;
    lines.SetText(fileText);
    CleanDicLines(lines);
    // Line by line rather than as one comma text of all lines, so that a stray NUL byte, which
    // ends a comma text, costs only the rest of its own line.
    vcl::TStringList words;
    for (int i = 0; i < lines.Count(); ++i) {
        words.SetCommaText(lines[i]);
        TGroup group;
        group.reserve(static_cast<size_t>(words.Count()));
        for (int w = 0; w < words.Count(); ++w)
            group.push_back(words[w]);
        dic.AddGroup(std::move(group));
    }
}

// Quotes are not considered: a "//" inside a quoted word also ends the line.
void CleanDicLines(vcl::TStringList& lines)
{
    // Runs from the last line to the first, because deleting a line moves the later ones down and
    // a forward loop would skip one.
    for (int i = lines.Count() - 1; i >= 0; --i) {
        std::string_view line = lines[i];
        // Advances by whole characters, so only a slash that starts a character can begin a
        // comment.
        for (size_t p = 0; p < line.size(); p += win::CharLengthAt(line, p)) {
            if (line[p] == '/' && p + 1 < line.size() && line[p + 1] == '/') {
                line = line.substr(0, p);
                break;
            }
        }
        // Trim yields a string of its own, needed because `line` is a view into the list that is
        // changed next. A line "  // note" is cut to two blanks, trimmed to nothing and deleted.
        std::string cleaned = vcl::Trim(line);
        if (cleaned.empty())
            lines.Delete(i);
        else
            lines.SetStrings(i, std::move(cleaned));
    }
}

} // namespace orrelin
