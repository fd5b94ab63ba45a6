/*
 * Turns the colours a scheme gives its tokens into engine style numbers, one per UTF-8 byte.
 * StyleNeeded writes them into the engine line by line, while LineStyles computes one line for the
 * row layout and leaves the engine alone. Both start from the cached scheme state at the line's
 * start and share one table of style numbers, so a look keeps its number on either path. The cache
 * is filled lazily and has to be told of every edit through LinesReplaced, TextReplaced or
 * Restyle.
 */
#include "platform/teditor/EditorLexer.h"

#include "platform/teditor/Editor.h"
#include "platform/win/Codepage932.h"

#include <QTimer>

#include <algorithm>

namespace ted {

namespace {

// Style numbers the engine leaves free: 0 is the default text, 32-39 are its own.
constexpr int kFirstOwnStyles = 32;
constexpr int kFirstFreeAfterOwn = 40;
constexpr int kLastStyle = 255;

} // namespace

// The logical lines as the rows a scheme walks: one row per line, never wrapped. They are read
// from the engine, which holds the new text while the row layout is still being brought up to it.
class TEditorLexer::LineRows final : public TRowSource {
public:
    explicit LineRows(const TEditor& editor) : editor_(editor) {}
    int RowCount() const override { return static_cast<int>(editor_.Send(QsciScintillaBase::SCI_GETLINECOUNT)); }
    std::string RowText(int row) const override
    {
        return row >= 0 && row < RowCount() ? win::Utf8ToSjis(editor_.LineUtf8(row)) : std::string();
    }
    // 0 marks a row that does not run on into the next; a wrapped row would have 1.
    uint8_t RowAttribute(int) const override { return 0; }

private:
    const TEditor& editor_;
};

TEditorLexer::TEditorLexer(TEditor& editor) : editor_(editor), states_(1) {}

// Shifts the cached states along with their lines. With 10 states, first 2, oldCount 3 and
// newCount 1, entries 3 and 4 go and the old entry 5 becomes entry 3.
void TEditorLexer::LinesReplaced(int first, int oldCount, int newCount)
{
    const int size = static_cast<int>(states_.size());
    first = std::clamp(first, 0, size - 1);
    // The state at the start of `first` does not depend on the change; those after it do.
    if (oldCount != newCount) {
        const int eraseEnd = std::min(first + oldCount, size);
        if (first + 1 < eraseEnd)
            states_.erase(states_.begin() + first + 1, states_.begin() + eraseEnd);
        if (newCount > 1)
            states_.insert(states_.begin() + first + 1, newCount - 1, TRowAttributeData{});
    }
    states_.resize(std::max(LineCount(), 1));
    // Entries past this bound keep their old contents until EnsureStates or StyleNeeded overwrites
    // them, so they must not be read as computed.
    valid_ = std::min(valid_, first + 1);
}

int TEditorLexer::LineCount() const
{
    return static_cast<int>(editor_.Send(QsciScintillaBase::SCI_GETLINECOUNT));
}

// Keeps the style table, since the colours are the same; only the states depend on the text.
void TEditorLexer::TextReplaced()
{
    states_.assign(std::max(LineCount(), 1), TRowAttributeData{});
    valid_ = 1;
}

void TEditorLexer::Restyle()
{
    // Numbers are handed out from 1 again, so definitions still waiting under the old numbering
    // must go too.
    pending_.clear();
    styles_.clear();
    nextStyle_ = 1;
    valid_ = 1;
    states_.assign(std::max(LineCount(), 1), TRowAttributeData{});
    // Moves the engine's end of styled text back to 0, so that the next colouring starts at the
    // first line.
    editor_.Send(QsciScintillaBase::SCI_STARTSTYLING, 0, 0);
    editor_.viewport()->update();
}

void TEditorLexer::EnsureStates(int line)
{
    TColorizer* colorizer = editor_.Colorizer();
    line = std::clamp(line, 0, static_cast<int>(states_.size()) - 1);
    if (!colorizer || line < valid_)
        return;
    const LineRows rows(editor_);
    for (int l = valid_ - 1; l < line; ++l) {
        TRowAttributeData next = states_[l];
        next.RowAttribute = 0;
        colorizer->UpdateRowAttribute(l, rows, next);
        states_[l + 1] = std::move(next);
    }
    valid_ = line + 1;
}

TRowAttributeData TEditorLexer::StateAt(int line)
{
    EnsureStates(line);
    return states_[std::clamp(line, 0, static_cast<int>(states_.size()) - 1)];
}

// Finds or assigns the number for a look. The twin flag is part of the key, so equal colours get
// two numbers; a new number is queued for DefinePendingStyles, as the engine doesn't know its look
// yet.
int TEditorLexer::StyleOf(const TToken* token, bool twin)
{
    if ((!token || !token->HasColor) && !twin)
        return 0;
    // The twin of the default style keeps the default look: the editor's colours and font style.
    const TEditorColor color = token && token->HasColor ? token->Color
                                                        : TEditorColor{vcl::clNone, vcl::clNone, editor_.Prop().Font.Style};
    const StyleKey key{color.BkColor, color.Color, color.Style.ToBits(), twin};
    if (const auto it = styles_.find(key); it != styles_.end())
        return it->second;
    // With 1-31 and 40-255 used up, further looks fall back to the default style, while those
    // already numbered keep theirs.
    if (nextStyle_ > kLastStyle)
        return 0;
    const int style = nextStyle_;
    nextStyle_ = nextStyle_ + 1 == kFirstOwnStyles ? kFirstFreeAfterOwn : nextStyle_ + 1;
    styles_.emplace(key, style);
    pending_.push_back({style, color});
    return style;
}

// Walks two offsets in step: i counts UTF-8 bytes, as breaks and styles do, and at counts code
// page 932 bytes, as tokens do. After one hiragana character i is 3 and at is 2, so a token
// starting at 2 colours from byte 3.
void TEditorLexer::StyleLine(std::string_view utf8, TRowAttributeData& state, const std::vector<int32_t>& breaks,
                             std::vector<char>& styles)
{
    TColorizer* colorizer = editor_.Colorizer();
    tokens_.clear();
    if (colorizer) {
        state.RowAttribute = 0;
        colorizer->Tokenize(win::Utf8ToSjis(utf8), state,
                            [this](const TToken& token) { tokens_.push_back(token); });
    }
    styles.assign(utf8.size(), 0);
    size_t token = 0;
    size_t nextBreak = 0;
    int at = 0;  // code page 932 offset of the character
    bool twin = false;
    for (size_t i = 0; i < utf8.size();) {
        char32_t c = 0;
        const int n = DecodeUtf8(utf8, i, c);
        // Tokens are only ever passed forwards, which relies on the scheme reporting them in
        // ascending order.
        while (token < tokens_.size() && tokens_[token].Start + tokens_[token].Length <= at)
            ++token;
        // A break must fall on the first byte of a character; one that did not would never match
        // and would hold up those after it. Breaks at 6 and 12 give bytes 6-11 the twin styles.
        if (nextBreak < breaks.size() && breaks[nextBreak] == static_cast<int32_t>(i)) {
            twin = !twin;
            ++nextBreak;
        }
        // Text between tokens has no current token and takes the default style or its twin.
        const TToken* current = token < tokens_.size() && tokens_[token].Start <= at ? &tokens_[token] : nullptr;
        std::fill_n(styles.begin() + static_cast<long>(i), n, static_cast<char>(StyleOf(current, twin)));
        at += SjisLength(c);
        i += n;
    }
}

void TEditorLexer::AddedBreaks(int line, std::vector<int32_t>& breaks) const
{
    breaks.clear();
    const TTextLayout& layout = editor_.Layout();
    if (line >= layout.LineCount())
        return;
    // The line's first row is left out: it starts at the line's start, not at a break.
    const int first = layout.LineFirstRow(line);
    for (int row = first + 1; row < first + layout.LineRowCount(line); ++row) {
        if (layout.RowStartInLine(row).added)
            breaks.push_back(layout.RowStartInLine(row).utf8);
    }
}

std::string_view TEditorLexer::LineStyles(int line)
{
    if (!editor_.Colorizer())
        return {};
    TRowAttributeData state = StateAt(line);
    // No breaks are passed, because the layout derives its breaks from these styles. Numbers first
    // met here stay in pending_ until a later flush.
    StyleLine(editor_.LineUtf8(line), state, {}, lineStyles_);
    return std::string_view(lineStyles_.data(), lineStyles_.size());
}

// A style is defined outside the engine's painting: defining one makes the engine drop the
// graphics it paints with.
void TEditorLexer::DefinePendingStyles()
{
    if (pending_.empty())
        return;
    // While painting, the definitions wait for the event loop; flushQueued_ keeps it to one timer
    // however many calls come in.
    if (editor_.painting_) {
        if (!flushQueued_) {
            flushQueued_ = true;
            QTimer::singleShot(0, &editor_, [this] {
                flushQueued_ = false;
                DefinePendingStyles();
            });
        }
        return;
    }
    const TEditorProp& prop = editor_.Prop();
    for (const PendingStyle& p : pending_) {
        // clNone is resolved to the editor's own colours only here, so the style key still holds
        // clNone.
        const vcl::TColor fore = p.color.Color == vcl::clNone ? prop.Font.Color : p.color.Color;
        const vcl::TColor back = p.color.BkColor == vcl::clNone ? prop.Color : p.color.BkColor;
        editor_.Send(QsciScintillaBase::SCI_STYLESETFORE, p.style, ToEngineColor(fore));
        editor_.Send(QsciScintillaBase::SCI_STYLESETBACK, p.style, ToEngineColor(back));
        editor_.Send(QsciScintillaBase::SCI_STYLESETBOLD, p.style, p.color.Style.Contains(vcl::TFontStyle::fsBold));
        editor_.Send(QsciScintillaBase::SCI_STYLESETITALIC, p.style, p.color.Style.Contains(vcl::TFontStyle::fsItalic));
        editor_.Send(QsciScintillaBase::SCI_STYLESETUNDERLINE, p.style,
                     p.color.Style.Contains(vcl::TFontStyle::fsUnderline));
    }
    pending_.clear();
}

// With a container lexer, SCI_COLOURISE makes the engine ask for styles, which leads to
// StyleNeeded.
void TEditorLexer::ColourTo(long position)
{
    if (editor_.Send(QsciScintillaBase::SCI_GETENDSTYLED) < position)
        editor_.Send(QsciScintillaBase::SCI_COLOURISE, editor_.Send(QsciScintillaBase::SCI_GETENDSTYLED), position);
    // Runs even if the text was already styled, since LineStyles may have queued styles.
    DefinePendingStyles();
}

void TEditorLexer::StyleNeeded(int position)
{
    using S = QsciScintillaBase;
    const long endStyled = editor_.Send(S::SCI_GETENDSTYLED);
    const int startLine = static_cast<int>(editor_.Send(S::SCI_LINEFROMPOSITION, endStyled));
    const int endLine = static_cast<int>(editor_.Send(S::SCI_LINEFROMPOSITION, position));
    // Styling restarts at the beginning of the line, because a scheme state exists only for line
    // starts.
    const long startPos = editor_.Send(S::SCI_POSITIONFROMLINE, startLine);
    const long lineCount = editor_.Send(S::SCI_GETLINECOUNT);
    editor_.Send(S::SCI_STARTSTYLING, startPos, 0);
    TColorizer* colorizer = editor_.Colorizer();
    if (colorizer)
        EnsureStates(startLine);
    const LineRows rows(editor_);
    std::vector<char> styles;
    std::vector<int32_t> breaks;
    for (int line = startLine; line <= endLine; ++line) {
        const long lineStart = editor_.Send(S::SCI_POSITIONFROMLINE, line);
        const long lineEnd = line + 1 < lineCount ? editor_.Send(S::SCI_POSITIONFROMLINE, line + 1)
                                                  : editor_.Send(S::SCI_GETLENGTH);
        // The breaks first: asking the layout for them may lay out lines, which reads the text
        // and may move it.
        AddedBreaks(line, breaks);
        const std::string_view utf8 = editor_.LineUtf8(line);

        // The engine may already hold more lines than states_ has entries.
        if (static_cast<int>(states_.size()) <= line)
            states_.resize(line + 1);
        TRowAttributeData state = colorizer ? states_[line] : TRowAttributeData{};
        StyleLine(utf8, state, breaks, styles);
        // Each call moves the engine's styling position on by the bytes given, so the line break
        // must be counted: "ab" with CR LF needs 4 styles, not 2.
        styles.resize(lineEnd - lineStart, 0);  // the line break
        editor_.SendScintilla(S::SCI_SETSTYLINGEX, static_cast<unsigned long>(styles.size()), styles.data());

        if (colorizer && line + 1 < static_cast<int>(states_.size())) {
            state.RowAttribute = 0;
            colorizer->UpdateRowAttribute(line, rows, state);
            states_[line + 1] = std::move(state);
            // The computed range grows only when this line was its last entry; a range that
            // already reaches further is kept.
            if (valid_ == line + 1)
                valid_ = line + 2;
        }
    }
    DefinePendingStyles();
}

} // namespace ted
