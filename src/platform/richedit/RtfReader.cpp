/*
 * Turns RTF bytes into a TRichText in one forward pass, and hands input without the RTF prefix on
 * as plain text. A step function looks at the next byte and routes it to group handling, control
 * words, escapes or text, while a destination value decides whether text and words feed the body,
 * the font table, the colour table or a numbering group. Opening a group saves the character,
 * paragraph and destination state, and closing it restores them. Body bytes gather undecoded until
 * something that affects their format or code page is about to change, so they must be flushed
 * before that change. Formats are turned into document ids late, when dirty flags say the cached
 * id is stale.
 */
#include "platform/richedit/RtfReader.h"

#include "platform/richedit/CodePages.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/Codepage932.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace richedit {
namespace {

// Font numbers come from the text and 0 is an ordinary one, so the mark for "no font chosen" has
// to lie far outside the usual range.
constexpr int kNoFont = INT32_MIN;
constexpr size_t kMaxDepth = 4096;     // deeper groups are read but restore no state
constexpr int kMaxIndent = 1 << 24;    // twips; keeps sums of indents within range
// FormatId multiplies half-points by 10, so the greatest height is 32760, which still fits a
// signed 16-bit value.
constexpr int kMaxHalfPoints = 3276;

enum class Dest : uint8_t { Body, FontTable, ColorTable, Numbering };

// Which script the associated properties (\ab, \ai, \afs, \af) speak of: only those for
// double-byte text apply, since a paragraph holds one format per character whatever its script.
enum class Script : uint8_t { None, Low, High, DoubleByte, Bidi };

// The character state a group saves and restores. The defaulted comparison tells SetChars and
// CloseGroup whether pending text must be flushed, so a new member that affects the format is
// covered without further code.
struct CharState {
    int font = kNoFont;
    int halfPoints = 0;  // 0: the base size
    int color = 0;
    uint32_t effects = 0;
    int uc = 1;
    Script script = Script::None;
    bool operator==(const CharState&) const = default;
};

struct Group {
    CharState chars;
    // An id from ParaId rather than a copy of the attributes, so CloseGroup can detect a change
    // with one integer comparison.
    int para = 0;
    Dest dest = Dest::Body;
};

struct Font {
    std::string name;       // code page 932
    std::string nameBytes;  // in the font's own code page, not yet added to `name`
    int charset = -1;  // not given
    uint8_t pitchAndFamily = 0;
    // Set by the closing ";". Later text in the same entry is then ignored.
    bool named = false;
};

// Destinations whose text is not part of the document.
constexpr std::array<std::string_view, 44> kSkippedDestinations{
    "author", "buptim", "comment", "company", "creatim", "datafield", "doccomm", "fldinst",
    "footer", "footerf", "footerl", "footerr", "footnote", "ftncn", "ftnsep", "ftnsepc",
    "header", "headerf", "headerl", "headerr", "info", "keywords", "listtext", "manager",
    "nonshppict", "object", "objdata", "operator", "pict", "pntext", "pntxta", "pntxtb",
    "printim", "private", "result", "revtim", "rxe", "stylesheet", "subject", "tc",
    "title", "txe", "xe", "themedata",
};

bool IsSkippedDestination(std::string_view name) noexcept
{
    return std::find(kSkippedDestinations.begin(), kSkippedDestinations.end(), name) != kSkippedDestinations.end();
}

bool IsDoubleByteCodePage(int codePage) noexcept
{
    return codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950 || codePage == 1361;
}

// These ranges depend on the code page: 0x35 can be a trail byte in 1361 but not in 936, 949 or
// 950. Text uses the test to decide whether an escaped byte still belongs to a skipped fallback
// character.
bool IsTrailByteIn(int codePage, unsigned char b) noexcept
{
    switch (codePage) {
    case 932: return win::IsDBCSTrailByte(b);
    case 936: return b >= 0x40 && b <= 0xFE && b != 0x7F;
    case 949: return b >= 0x41 && b <= 0xFE;
    case 950: return (b >= 0x40 && b <= 0x7E) || (b >= 0xA1 && b <= 0xFE);
    case 1361: return (b >= 0x31 && b <= 0x7E) || (b >= 0x81 && b <= 0xFE);
    default: return false;
    }
}

bool IsLeadByteIn(int codePage, unsigned char b) noexcept
{
    if (codePage == 932)
        return win::IsDBCSLeadByte(b);
    if (codePage == 1361)
        return b >= 0x84 && b <= 0xF9;
    // The double-byte pages left at this point are 936, 949 and 950, which share one lead range. A
    // single-byte page has no lead bytes, so the result is false whatever the byte.
    return IsDoubleByteCodePage(codePage) && b >= 0x81 && b <= 0xFE;
}

int HexValue(char c) noexcept
{
    // A byte that is no digit reads as 0, as the plain-text converter reads it.
    return std::max(vcl::HexDigitValue(c), 0);
}

bool IsLetter(char c) noexcept { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) noexcept { return c >= '0' && c <= '9'; }

class Reader {
public:
    Reader(std::string_view in, const TCharAttrs& base, const TParaAttrs& para)
        : in_(in), base_(base), basePara_(para), doc_(base, para), para_(para)
    {
    }

    TRichText Run()
    {
        // Stops at the outermost closing brace or at the end of the input, so text cut off inside
        // open groups still yields what was read.
        while (pos_ < in_.size() && !done_)
            Step();
        // The pending bytes must reach the document before the last paragraph is finished. The
        // result is then moved out, so a Reader serves for one run.
        Flush();
        doc_.FinishLast(ParaId(), FormatId());
        return std::move(doc_);
    }

private:
    // Consumes one piece of input. Each path advances pos_, which is what makes the loop in Run
    // end.
    void Step()
    {
        const char c = in_[pos_];
        // Tested first so that words and text inside a skipped destination cannot touch the state.
        if (skipping_) {
            StepSkipping(c);
            return;
        }
        switch (c) {
        case '{':
            ++pos_;
            OpenGroup();
            return;
        case '}':
            ++pos_;
            CloseGroup();
            return;
        case '\\':
            // An escaped byte in the body takes the fast path; a control word, or any escape while
            // a fallback is pending, goes through ControlWord.
            if (!TakeBodyText())
                ControlWord();
            return;
        case '\r':
        // groupStart_ is left alone, so a destination word is still recognised when a line break
        // stands between it and the opening brace.
        case '\n':
            ++pos_;
            return;
        case '\t':
            ++pos_;
            groupStart_ = false;
            Text("\t");
            return;
        default:
            break;
        }
        if (static_cast<unsigned char>(c) < 0x80 && TakeBodyText())
            return;
        groupStart_ = false;
        // A lead byte with its trail byte is one character, even when the trail byte is a
        // backslash or a brace.
        size_t take = 1;
        if (static_cast<unsigned char>(c) >= 0x80 && pos_ + 1 < in_.size()
            && win::IsDBCSTrailByte(static_cast<unsigned char>(in_[pos_ + 1]))) {
            // A name in the font table is in the code page of the entry being read, not that of
            // the font used for body text.
            const int codePage = dest_ == Dest::FontTable ? FontEntryCodePage() : CodePage();
            // With code page 932 in force, the raw bytes 83 5C are taken together. Taken singly,
            // 5C would be read next as a backslash and start a control word.
            if (IsLeadByteIn(codePage, static_cast<unsigned char>(c)))
                take = 2;
        }
        const std::string_view bytes = in_.substr(pos_, take);
        pos_ += take;
        if (static_cast<unsigned char>(c) < 0x20)
            return;  // other control characters of the RTF text itself carry nothing
        Text(bytes);
    }

    // The text of a body is mostly escaped bytes (\'hh: each byte of a double-byte character)
    // and plain ASCII, with line breaks of the RTF text itself between them. While nothing else
    // (a fallback to skip, a trail to drop) is pending, such a run goes into the pending bytes
    // in one loop, as Step would take it piece by piece. False when there was none to take.
    bool TakeBodyText()
    {
        // Fallback characters must be counted one at a time by Text, and other destinations need
        // each piece separately, so neither can use this loop.
        if (dest_ != Dest::Body || ucSkip_ > 0 || skipTrail_)
            return false;
        const size_t size = in_.size();
        bool taken = false;
        while (pos_ < size) {
            const char c = in_[pos_];
            if (c == '\\') {
                // The escape needs four bytes: backslash, quote and two digits. A shorter rest is
                // left to ControlSymbol, which ends the text there.
                if (pos_ + 4 > size || in_[pos_ + 1] != '\'')
                    break;
                // \'8a gives 8 * 16 + 10 = 138, the byte 0x8A. The two halves of a double-byte
                // character are pushed one after the other and become a character again when Flush
                // decodes the run.
                pending_.push_back(static_cast<char>(HexValue(in_[pos_ + 2]) * 16 + HexValue(in_[pos_ + 3])));
                pos_ += 4;
            } else if (c == '\r' || c == '\n') {
                // Line breaks of the RTF text itself carry nothing, and leave a group's start
                // as it is.
                if (!taken)
                    return false;
                ++pos_;
            } else if (c >= 0x20 && c < 0x7F && c != '{' && c != '}') {
                pending_.push_back(c);
                ++pos_;
            } else {
                // Bytes of 0x80 and above end up here whether char is signed or not, and go back
                // to Step, which pairs lead and trail bytes.
                break;
            }
            taken = true;
        }
        if (taken)
            groupStart_ = false;
        return taken;
    }

    // Passes over a group without interpreting it, following just enough syntax to find its
    // closing brace. OpenGroup had already saved the state before the skip began, so that brace
    // goes to CloseGroup like any other.
    void StepSkipping(char c)
    {
        if (c == '{') {
            ++skipNesting_;
            ++pos_;
        } else if (c == '}') {
            ++pos_;
            // skipNesting_ counts groups inside the skipped one. In {\pict{x}y} it goes 0, 1, 0,
            // and the last brace, met at 0, ends the skip.
            if (skipNesting_ > 0) {
                --skipNesting_;
            } else {
                skipping_ = false;
                CloseGroup();
            }
        } else if (c == '\\') {
            ++pos_;
            if (pos_ >= in_.size())
                return;
            if (IsLetter(in_[pos_])) {
                std::string_view name;
                std::optional<int> param;
                ReadWord(name, param);
                // Binary data may contain brace bytes, which would upset the nesting count if they
                // were scanned.
                if (name == "bin" && param)
                    SkipBinary(*param);
            } else {
                ++pos_;  // an escaped brace or backslash does not count
            }
        } else {
            ++pos_;
        }
    }

    void OpenGroup()
    {
        // A fallback does not reach across a brace: what is left of the count is dropped here and
        // in CloseGroup.
        ucSkip_ = 0;
        skipTrail_ = false;
        groupStart_ = true;
        starred_ = false;
        if (stack_.size() >= kMaxDepth) {
            // Groups past the limit are only counted, so their closing braces can be paired with
            // them and do not pop the state of an outer group.
            ++overflow_;
            return;
        }
        // ParaId interns the current paragraph format first if it is stale, so the saved id stands
        // for the state at the brace.
        stack_.push_back(Group{chars_, ParaId(), dest_});
    }

    void CloseGroup()
    {
        ucSkip_ = 0;
        skipTrail_ = false;
        groupStart_ = false;
        starred_ = false;
        if (overflow_ > 0) {
            --overflow_;
            return;
        }
        if (stack_.empty()) {
            done_ = true;
            return;
        }
        if (stack_.size() == 1) {
            // The end of the document: the state in force stays for the last paragraph.
            stack_.clear();
            done_ = true;
            return;
        }
        const Group group = stack_.back();
        stack_.pop_back();
        // Runs while dest_ still names the group being closed. A group nested in a font entry ends
        // that entry too; name bytes gathered by then stay in the font and are decoded by
        // FormatId.
        if (dest_ == Dest::FontTable)
            EndFontEntry();
        // The last colour may lack its ";". It is added if a component was given, while a table
        // ending in ";" gains no extra entry.
        if (dest_ == Dest::ColorTable && group.dest != Dest::ColorTable)
            EndColor(false);
        if (!(group.chars == chars_)) {
            // The pending bytes were written under the inner state, so they must be decoded before
            // the outer one returns. When both states are equal, the run simply continues across
            // the brace.
            Flush();
            chars_ = group.chars;
            formatDirty_ = true;
        }
        if (group.para != ParaId()) {
            // Kept before para_ is overwritten with the saved attributes.
            const uint16_t numbering = para_.numbering;
            para_ = doc_.ParaAttrs(group.para);
            // Bullets set inside a numbering group belong to the paragraph.
            if (dest_ == Dest::Numbering && group.dest != Dest::Numbering)
                para_.numbering = numbering;
            paraDirty_ = true;
        }
        dest_ = group.dest;
    }

    void EnterSkip()
    {
        skipping_ = true;
        skipNesting_ = 0;
    }

    void SkipBinary(int count)
    {
        const size_t n = count > 0 ? static_cast<size_t>(count) : 0;
        // A count beyond the end of the input stops at the end, and a negative count skips
        // nothing.
        pos_ += std::min(n, in_.size() - pos_);
    }

    // At a letter: the name and its numeric parameter, and the one blank that ends the word.
    void ReadWord(std::string_view& name, std::optional<int>& param)
    {
        const size_t begin = pos_;
        while (pos_ < in_.size() && IsLetter(in_[pos_]))
            ++pos_;
        name = in_.substr(begin, pos_ - begin);
        param.reset();
        bool negative = false;
        // A minus belongs to the word only when a digit follows; otherwise it stays in the input
        // as text.
        if (pos_ < in_.size() && in_[pos_] == '-' && pos_ + 1 < in_.size() && IsDigit(in_[pos_ + 1])) {
            negative = true;
            ++pos_;
        }
        if (pos_ < in_.size() && IsDigit(in_[pos_])) {
            long long value = 0;
            int digits = 0;
            while (pos_ < in_.size() && IsDigit(in_[pos_])) {
                // Keeping ten digits at most bounds the value at 9999999999, which fits long long.
                // Further digits are consumed but ignored, and the clamp then brings the result
                // into int range, here 2147483647.
                if (digits < 10)
                    value = value * 10 + (in_[pos_] - '0');
                ++digits;
                ++pos_;
            }
            if (negative)
                value = -value;
            param = static_cast<int>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
        }
        // A second blank is not part of the word and will be read as text.
        if (pos_ < in_.size() && in_[pos_] == ' ')
            ++pos_;
    }

    void ControlWord()
    {
        ++pos_;  // the backslash
        if (pos_ >= in_.size())
            return;
        const char c = in_[pos_];
        if (!IsLetter(c)) {
            ControlSymbol(c);
            return;
        }
        std::string_view name;
        std::optional<int> param;
        ReadWord(name, param);
        skipTrail_ = false;  // only an escaped byte right behind the fallback can be its trail
        // Handled before the fallback count, because the raw bytes must be passed over even when
        // the word stands in a fallback.
        if (name == "bin") {
            SkipBinary(param.value_or(0));
            return;
        }
        // A control word in a fallback counts as one character and has no effect.
        if (ucSkip_ > 0) {
            --ucSkip_;
            return;
        }
        // Both flags speak of the word directly after the brace, so they are copied and cleared
        // before anything can return early. ControlSymbol leaves groupStart_ set after \*, which
        // lets the following word see both.
        const bool atGroupStart = groupStart_;
        const bool starred = starred_;
        groupStart_ = false;
        starred_ = false;
        if (atGroupStart && Destination(name, starred))
            return;
        if (name == "u") {
            Unicode(param.value_or(0));
            return;
        }
        if (name == "uc") {
            // Set without SetChars, since the count has no influence on how pending text is
            // decoded or formatted.
            chars_.uc = std::clamp(param.value_or(1), 0, 16);
            return;
        }
        switch (dest_) {
        case Dest::FontTable:
            FontWord(name, param);
            return;
        case Dest::ColorTable:
            ColorWord(name, param);
            return;
        case Dest::Numbering:
            if (name == "pnlvlblt")
                SetNumbering(PFN_BULLET);
            return;
        case Dest::Body:
            BodyWord(name, param);
            return;
        }
    }

    // A word that opens a group: true when it decided what the group is.
    bool Destination(std::string_view name, bool starred)
    {
        if (name == "fonttbl") {
            dest_ = Dest::FontTable;
            return true;
        }
        if (name == "colortbl") {
            dest_ = Dest::ColorTable;
            // Components left from an unfinished entry must not leak into the new table.
            color_ = {};
            return true;
        }
        if (name == "pn") {
            dest_ = Dest::Numbering;
            return true;
        }
        // Comes after the three known tables, so \*\pn is still read, while a starred word that is
        // not one of them drops its whole group. An ordinary word such as \b in {\b x} returns
        // false and is handled by the current destination.
        if (starred || IsSkippedDestination(name)) {
            EnterSkip();
            return true;
        }
        return false;
    }

    void ControlSymbol(char c)
    {
        ++pos_;
        if (c == '\'') {
            if (pos_ + 2 > in_.size()) {
                pos_ = in_.size();  // cut off: the text ends here
                return;
            }
            const char byte = static_cast<char>(HexValue(in_[pos_]) * 16 + HexValue(in_[pos_ + 1]));
            pos_ += 2;
            groupStart_ = false;
            Text(std::string_view(&byte, 1), true);
            return;
        }
        skipTrail_ = false;
        if (c == '*') {
            // The star has meaning only right after the opening brace. groupStart_ stays set for
            // the word that follows.
            starred_ = groupStart_;
            return;
        }
        groupStart_ = false;
        // An escaped symbol counts as one fallback character, but an escaped line break does not.
        if (ucSkip_ > 0 && c != '\r' && c != '\n') {
            --ucSkip_;
            return;
        }
        switch (c) {
        case '\\':
        case '{':
        case '}':
            Text(std::string_view(&c, 1));
            return;
        case '~':
            Text(" ");
            return;
        case '_':
            Text("-");
            return;
        case '\r':
        case '\n':
            // A backslash before a line break acts like \par. For CR LF the break is made at the
            // CR, and Step then ignores the LF as a plain line break.
            if (dest_ == Dest::Body)
                Break();
            return;
        default:
            return;  // \- optional hyphen, \| \: and the like
        }
    }

    void BodyWord(std::string_view name, const std::optional<int>& param)
    {
        const int value = param.value_or(1);
        // A switch word is on without a number: \b and \b1 turn bold on, \b0 turns it off.
        const bool on = !param || *param != 0;
        if (name == "par" || name == "line" || name == "page" || name == "sect" || name == "row") {
            // Line, page, section and row ends all become paragraph breaks. With \cell giving a
            // tab, a table row comes out as one tab-separated paragraph.
            Break();
        } else if (name == "tab" || name == "cell") {
            Text("\t");
        } else if (name == "bullet") {
            Bullet();
        } else if (name == "lquote") {
            Character(0x2018);
        } else if (name == "rquote") {
            Character(0x2019);
        } else if (name == "ldblquote") {
            Character(0x201C);
        } else if (name == "rdblquote") {
            Character(0x201D);
        } else if (name == "emdash") {
            Character(0x2014);
        } else if (name == "endash") {
            Character(0x2013);
        } else if (name == "emspace" || name == "enspace" || name == "qmspace") {
            Text(" ");
        } else if (name == "plain") {
            SetChars([&](CharState& s) {
                const int uc = s.uc;
                s = CharState{};
                s.uc = uc;  // \plain leaves the fallback count alone
            });
        } else if (name == "b") {
            SetEffect(CFE_BOLD, on);
        } else if (name == "i") {
            SetEffect(CFE_ITALIC, on);
        } else if (name == "ulnone") {
            SetEffect(CFE_UNDERLINE, false);
        } else if (name.starts_with("ul") && name != "ulc") {
            SetEffect(CFE_UNDERLINE, on);
        } else if (name == "strike" || name == "striked") {
            SetEffect(CFE_STRIKEOUT, on);
        } else if (name == "protect") {
            SetEffect(CFE_PROTECTED, on);
        } else if (name == "cf") {
            SetChars([&](CharState& s) { s.color = value; });
        } else if (name == "fs") {
            if (value > 0)
                SetChars([&](CharState& s) { s.halfPoints = std::min(value, kMaxHalfPoints); });
        } else if (name == "f") {
            if (param)
                SetChars([&](CharState& s) { s.font = value; });
        } else if (name == "pard") {
            para_ = basePara_;
            // \pard replaces the whole paragraph format, including tabs and any numbering set
            // earlier.
            paraDirty_ = true;
        } else if (name == "ql" || name == "qj") {
            // Justified text is stored as left-aligned.
            SetPara([](TParaAttrs& p) { p.alignment = PFA_LEFT; });
        } else if (name == "qc") {
            SetPara([](TParaAttrs& p) { p.alignment = PFA_CENTER; });
        } else if (name == "qr") {
            SetPara([](TParaAttrs& p) { p.alignment = PFA_RIGHT; });
        } else if (name == "li") {
            // RTF gives the left indent of the paragraph and the first line relative to it. Here
            // startIndent is the first line and offset the distance from it to the other lines, so
            // the RTF left indent is startIndent + offset.
            const int li = std::clamp(value, -kMaxIndent, kMaxIndent);
            SetPara([&](TParaAttrs& p) { p.startIndent = li - p.offset; });
        } else if (name == "fi") {
            const int fi = std::clamp(value, -kMaxIndent, kMaxIndent);
            SetPara([&](TParaAttrs& p) {
                // Recovers the left indent before offset changes, so the two words may come in
                // either order. \li720\fi-360 gives offset 360 and startIndent 360; \fi-360\li720
                // passes through startIndent -360 and ends the same.
                const int li = p.startIndent + p.offset;
                p.offset = -fi;
                p.startIndent = li + fi;
            });
        } else if (name == "ri") {
            const int ri = std::clamp(value, -kMaxIndent, kMaxIndent);
            SetPara([&](TParaAttrs& p) { p.rightIndent = ri; });
        } else if (name == "tx") {
            const int tab = std::clamp(value, -kMaxIndent, kMaxIndent);
            SetPara([&](TParaAttrs& p) {
                // Tab stops beyond the limit are dropped.
                if (p.tabs.size() < static_cast<size_t>(MAX_TAB_STOPS))
                    p.tabs.push_back(tab);
            });
        } else if (name == "loch" || name == "hich" || name == "dbch" || name == "rtlch" || name == "ltrch") {
            const Script script = name == "loch"   ? Script::Low
                                  : name == "hich" ? Script::High
                                  : name == "dbch" ? Script::DoubleByte
                                  : name == "rtlch" ? Script::Bidi
                                                    : Script::None;
            SetChars([&](CharState& s) { s.script = script; });
        } else if (name == "ab" || name == "ai" || name == "afs" || name == "af") {
            // These words count only after \dbch; under another script they would override the
            // format meant for the double-byte text.
            if (chars_.script != Script::DoubleByte)
                return;
            if (name == "ab")
                SetEffect(CFE_BOLD, on);
            else if (name == "ai")
                SetEffect(CFE_ITALIC, on);
            else if (name == "afs" && value > 0)
                SetChars([&](CharState& s) { s.halfPoints = std::min(value, kMaxHalfPoints); });
            else if (name == "af" && param && fonts_.count(value))
                SetChars([&](CharState& s) { s.font = value; });
        } else if (name == "ls") {
            // Membership in any list is shown as a bullet, whatever the list's own numbering
            // style.
            if (value > 0)
                SetNumbering(PFN_BULLET);
        } else if (name == "deff") {
            // Text without a usable font of its own is formatted with this one, so the cached
            // format may be out of date.
            deffFont_ = value;
            formatDirty_ = true;
        } else if (name == "ansicpg") {
            if (value > 0) {
                // Pending bytes may depend on the document code page through a default charset, so
                // they are decoded before it changes.
                Flush();
                documentCodePage_ = value;
                formatDirty_ = true;
            }
        } else if (name == "mac" || name == "pc" || name == "pca") {
            Flush();
            documentCodePage_ = name == "mac" ? 10000 : name == "pc" ? 437 : 850;
        }
    }

    void FontWord(std::string_view name, const std::optional<int>& param)
    {
        const int value = param.value_or(0);
        if (name == "f") {
            // A new \f ends the entry before it, so tables with and without a group per font are
            // both read. A repeated number starts again from an empty Font.
            EndFontEntry();
            fontEntry_ = value;
            fonts_[value] = Font{};
            return;
        }
        // Properties before the first \f have no entry to go to.
        if (fontEntry_ == kNoFont)
            return;
        Font& font = fonts_[fontEntry_];
        if (name == "fcharset") {
            font.charset = std::clamp(value, 0, 255);
        } else if (name == "fprq") {
            // The low two bits hold the pitch and the high four the family, and each word replaces
            // its own part. \froman\fprq2 gives 0x10, then 0x12.
            font.pitchAndFamily = static_cast<uint8_t>((font.pitchAndFamily & 0xF0) | (value & 0x03));
        } else {
            static constexpr std::array<std::pair<std::string_view, uint8_t>, 8> kFamilies{{
                {"fnil", 0x00}, {"froman", 0x10}, {"fswiss", 0x20}, {"fmodern", 0x30},
                {"fscript", 0x40}, {"fdecor", 0x50}, {"ftech", 0x00}, {"fbidi", 0x00},
            }};
            for (const auto& [family, bits] : kFamilies) {
                if (name == family)
                    font.pitchAndFamily = static_cast<uint8_t>((font.pitchAndFamily & 0x0F) | bits);
            }
        }
    }

    void EndFontEntry()
    {
        if (fontEntry_ == kNoFont)
            return;
        fontEntry_ = kNoFont;
        // The finished entry may be the font in force, in which case the cached format was built
        // from incomplete data.
        formatDirty_ = true;
    }

    void ColorWord(std::string_view name, const std::optional<int>& param)
    {
        const int value = std::clamp(param.value_or(0), 0, 255);
        if (name == "red")
            color_.red = value;
        else if (name == "green")
            color_.green = value;
        else if (name == "blue")
            color_.blue = value;
        else
            return;
        // Reached only for the three component words. It separates an explicit black from an empty
        // entry.
        color_.given = true;
    }

    // `always` is true at a ";", where even an empty entry must take up an index.
    // {\colortbl;\red255;} yields an empty entry 0 and red as entry 1, which is what \cf1 selects.
    void EndColor(bool always)
    {
        if (!always && !color_.given)
            return;
        // Red is the lowest byte: 255, 128, 0 becomes 0x0080FF.
        if (color_.given)
            colors_.push_back(static_cast<COLORREF>(color_.red | color_.green << 8 | color_.blue << 16));
        else
            colors_.push_back(std::nullopt);
        color_ = {};
        formatDirty_ = true;
    }

    // Bytes of text in the current destination; `escaped` for a \'xx.
    void Text(std::string_view bytes, bool escaped = false)
    {
        // Good for a single piece of text: the flag is cleared whether or not the byte turns out
        // to be a trail.
        if (skipTrail_) {
            skipTrail_ = false;
            if (escaped && IsTrailByteIn(CodePage(), static_cast<unsigned char>(bytes[0])))
                return;
        }
        if (ucSkip_ > 0) {
            // The fallback of \u: \uc counts bytes, but an escaped double-byte character it
            // counted as one is skipped as a whole.
            const bool lead = !afterLead_ && bytes.size() == 1 && IsLeadByteIn(CodePage(), static_cast<unsigned char>(bytes[0]));
            --ucSkip_;
            // Keeps a trail byte that also lies in the lead range from counting as a new lead.
            afterLead_ = lead;
            if (ucSkip_ == 0 && lead)
                skipTrail_ = true;
            return;
        }
        switch (dest_) {
        case Dest::Body:
            pending_.append(bytes);
            return;
        case Dest::FontTable:
            FontText(bytes);
            return;
        case Dest::ColorTable:
            // A colour table has no other text of interest: the semicolon ends an entry.
            if (bytes == ";")
                EndColor(true);
            return;
        case Dest::Numbering:
            return;
        }
    }

    void FontText(std::string_view bytes)
    {
        if (fontEntry_ == kNoFont)
            return;
        Font& font = fonts_[fontEntry_];
        if (font.named)
            return;
        // Step and ControlSymbol deliver one character at a time here, so comparing the whole
        // piece finds the end of the name.
        if (bytes == ";") {
            FlushFontName(font);
            font.named = true;
            return;
        }
        // Limits what a font table without semicolons can gather.
        if (font.nameBytes.size() < 256)
            font.nameBytes.append(bytes);
    }

    void FlushFontName(Font& font)
    {
        const int charset = font.charset < 0 ? DEFAULT_CHARSET : font.charset;
        AppendFromCodePage(font.name, font.nameBytes, CodePageOfCharset(charset, documentCodePage_));
        font.nameBytes.clear();
    }

    // The decoded bytes waiting in the current format go into the document.
    void Flush()
    {
        if (pending_.empty())
            return;
        decoded_.clear();
        // Uses the font in force now, which is why callers flush before they change the font or
        // the document code page.
        AppendFromCodePage(decoded_, pending_, CodePage());
        pending_.clear();
        AppendDecoded(decoded_);
    }

    // Code page 932 text, which may hold line breaks from escaped CR and LF bytes.
    void AppendDecoded(std::string_view text)
    {
        const int format = FormatId();
        size_t begin = 0;
        for (size_t i = 0; i < text.size(); ++i) {
            // A byte-wise search is enough, because trail bytes of code page 932 start at 0x40 and
            // cannot look like CR or LF.
            const char c = text[i];
            if (c != '\r' && c != '\n')
                continue;
            doc_.AppendText(text.substr(begin, i - begin), format);
            doc_.AppendBreak(ParaId(), format);
            // CR LF makes one break: "a\r\nb" gives "a", a break and "b".
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            begin = i + 1;
        }
        doc_.AppendText(text.substr(begin), format);
    }

    void Break()
    {
        // The text before the break must be in the document first, or it would land in the next
        // paragraph.
        Flush();
        doc_.AppendBreak(ParaId(), FormatId());
    }

    void Bullet()
    {
        Flush();
        // A copy, so the flag goes into a format of its own and the cached format_ stays valid for
        // the text that follows.
        TCharAttrs attrs = doc_.CharAttrs(FormatId());
        attrs.effects |= kBulletGlyph;
        doc_.AppendText("?", doc_.InternChar(attrs));
    }

    void Character(char32_t codePoint)
    {
        // Earlier bytes are still waiting, so they go in first to keep the order of the text.
        Flush();
        std::string bytes;
        AppendCodePoint(bytes, codePoint);
        AppendDecoded(bytes);
    }

    void Unicode(int value)
    {
        const char32_t unit = static_cast<char32_t>(value < 0 ? value + 65536 : value);
        char32_t codePoint = unit;
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            highSurrogate_ = true;
            // Nothing is written for the first half; the second half writes one character for the
            // pair. A codePoint of 0 means no text.
            codePoint = 0;
        } else if (unit >= 0xDC00 && unit <= 0xDFFF && highSurrogate_) {
            highSurrogate_ = false;
            codePoint = 0x10000;  // outside the code page: one "?" for the pair
        } else {
            highSurrogate_ = false;
        }
        if (codePoint != 0) {
            if (dest_ == Dest::Body) {
                Character(codePoint);
            } else if (dest_ == Dest::FontTable && fontEntry_ != kNoFont && !fonts_[fontEntry_].named) {
                Font& font = fonts_[fontEntry_];
                // Moves the bytes before this character into the name first, so that the parts
                // stay in sequence.
                FlushFontName(font);
                AppendCodePoint(font.name, codePoint);
            }
        }
        // Set even when no text was written, since each half of a pair carries its own fallback.
        ucSkip_ = chars_.uc;
        skipTrail_ = false;
        afterLead_ = false;
    }

    // Applies a change to a copy and compares, so a word that alters nothing does not split the
    // pending run. The flush has to come before chars_ is assigned, because it decodes and formats
    // with chars_.
    template <typename Change>
    void SetChars(Change&& change)
    {
        CharState next = chars_;
        change(next);
        if (next == chars_)
            return;
        Flush();
        chars_ = next;
        formatDirty_ = true;
    }

    void SetEffect(uint32_t bit, bool on)
    {
        SetChars([&](CharState& s) { s.effects = on ? (s.effects | bit) : (s.effects & ~bit); });
    }

    // Needs no flush: text is appended with a character format alone, and the paragraph id is
    // passed when the paragraph ends. A word in mid-paragraph therefore affects the whole of it.
    template <typename Change>
    void SetPara(Change&& change)
    {
        change(para_);
        paraDirty_ = true;
    }

    void SetNumbering(uint16_t numbering)
    {
        para_.numbering = numbering;
        paraDirty_ = true;
    }

    const Font* CurrentFont() const
    {
        // A font number missing from the table falls back to the default font. The result is null
        // when that is missing too, and callers then use the document code page or the base face.
        auto it = fonts_.find(chars_.font == kNoFont ? deffFont_ : chars_.font);
        if (it == fonts_.end() && chars_.font != kNoFont)
            it = fonts_.find(deffFont_);
        return it == fonts_.end() ? nullptr : &it->second;
    }

    int CodePage() const
    {
        const Font* font = CurrentFont();
        if (font == nullptr)
            return documentCodePage_;
        return CodePageOfCharset(font->charset < 0 ? DEFAULT_CHARSET : font->charset, documentCodePage_);
    }

    int FontEntryCodePage() const
    {
        // Before the first \f of a table there is no entry, and the default charset is assumed.
        const auto it = fonts_.find(fontEntry_);
        const int charset = it == fonts_.end() || it->second.charset < 0 ? DEFAULT_CHARSET : it->second.charset;
        return CodePageOfCharset(charset, documentCodePage_);
    }

    // Builds the format from the base attributes, then puts font, size, effects and colour over
    // them. The result is cached, so whatever changes one of these inputs has to set formatDirty_.
    int FormatId()
    {
        if (!formatDirty_)
            return format_;
        TCharAttrs attrs = base_;
        if (const Font* font = CurrentFont()) {
            std::string face = font->name;
            const int charset = font->charset < 0 ? DEFAULT_CHARSET : font->charset;
            // An entry that ended without ";" still has its name in nameBytes. It is decoded into
            // a local copy, leaving the font as it is.
            AppendFromCodePage(face, font->nameBytes, CodePageOfCharset(charset, documentCodePage_));
            attrs.face = CleanFaceName(face);
            attrs.charset = static_cast<uint8_t>(charset);
            attrs.pitchAndFamily = font->pitchAndFamily;
        }
        if (chars_.halfPoints > 0)
            attrs.height = chars_.halfPoints * 10;
        // Replaces the effects of the base format rather than adding to them. The automatic colour
        // holds unless a valid table entry is found below.
        attrs.effects = chars_.effects | CFE_AUTOCOLOR;
        // Colour 0 is the automatic colour, whatever the table says of its first entry.
        if (chars_.color > 0 && static_cast<size_t>(chars_.color) < colors_.size() && colors_[static_cast<size_t>(chars_.color)]) {
            attrs.effects &= ~CFE_AUTOCOLOR;
            attrs.color = *colors_[static_cast<size_t>(chars_.color)];
        }
        format_ = doc_.InternChar(attrs);
        formatDirty_ = false;
        return format_;
    }

    // Interns on demand, so a series of paragraph words costs one lookup when the id is next
    // needed.
    int ParaId()
    {
        if (paraDirty_) {
            paraId_ = doc_.InternPara(para_);
            paraDirty_ = false;
        }
        return paraId_;
    }

    std::string_view in_;
    size_t pos_ = 0;
    const TCharAttrs base_;
    const TParaAttrs basePara_;
    TRichText doc_;

    std::vector<Group> stack_;
    // Open groups beyond kMaxDepth that have no entry in stack_.
    size_t overflow_ = 0;
    bool done_ = false;
    // True from an opening brace until the first word or text; only then can a word name a
    // destination.
    bool groupStart_ = false;
    bool starred_ = false;
    bool skipping_ = false;
    size_t skipNesting_ = 0;

    Dest dest_ = Dest::Body;
    CharState chars_;
    TParaAttrs para_;
    // Starts true, so the first ParaId call interns the base paragraph instead of returning the
    // placeholder id.
    bool paraDirty_ = true;
    int paraId_ = 0;
    bool formatDirty_ = true;
    int format_ = 0;

    int ucSkip_ = 0;
    bool skipTrail_ = false;
    bool afterLead_ = false;
    bool highSurrogate_ = false;

    int deffFont_ = 0;
    int documentCodePage_ = kCodePage932;
    std::unordered_map<int, Font> fonts_;
    // The entry being filled, or kNoFont between entries.
    int fontEntry_ = kNoFont;
    // Indexed by \cf. An empty optional stands for an entry without components and reads as the
    // automatic colour.
    std::vector<std::optional<COLORREF>> colors_;
    struct {
        int red = 0, green = 0, blue = 0;
        bool given = false;
    } color_;

    // Body bytes still in the code page of the current font. They may end in half a double-byte
    // character until the next byte arrives.
    std::string pending_;
    std::string decoded_;
};

} // namespace

bool IsRtf(std::string_view text) noexcept { return text.starts_with("{\\rtf"); }

TRichText ReadRtf(std::string_view rtf, const TCharAttrs& base, const TParaAttrs& para)
{
    // The prefix check also guarantees the opening brace whose partner ends the reading in
    // CloseGroup.
    if (!IsRtf(rtf))
        return TRichText::FromPlainText(rtf, base, para);
    return Reader(rtf, base, para).Run();
}

} // namespace richedit
