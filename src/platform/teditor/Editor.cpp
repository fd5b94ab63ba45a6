#include "platform/teditor/Editor.h"

#include "platform/vcl/Clipboard.h"
#include "platform/vcl/FontFaces.h"
#include "platform/vcl/Guard.h"
#include "platform/vcl/SysUtils.h"
#include "platform/vcl/ui/ScrollBarGrooves.h"

#include "platform/teditor/CharMetrics.h"
#include "platform/teditor/EditorLexer.h"
#include "platform/teditor/EditorRuler.h"
#include "platform/win/Codepage932.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QChildEvent>
#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <limits>

// What the engine cannot do, and how the editor stands instead:
//  - Wrapping is the engine's word wrapping: a row breaks at the last blank followed by a
//    non-blank, or where the style changes, when the row holds one, else before the character
//    that overflows. The row layout adds breaks for Japanese text by the line-break rule
//    (FollowStr never starts a row, LeadStr never ends one, see LineBreakRule.h) and the lexer
//    shows them to the engine as style changes; rows also break where a scheme's colour
//    changes. WordBreak, PunctuationStr, Leading, FollowPunctuation, FollowRetMark and hanging
//    punctuation are kept in the property set but do not change rows: the engine cannot let a
//    character hang past the wrap width.
//  - When the window is narrower than the wrap column, rows wrap at the window's edge.
//  - Tab stops count from the start of the logical line, also in wrapped rows.
//  - Margin.Character (extra pixels between characters), Imagebar, SelDragMode and the undo
//    limit are kept but have no effect: the engine spaces characters by the font alone and keeps
//    every undo step.
//  - NextLine off keeps Left and Right within the line. Auto-indent copies the previous line's
//    leading blanks, its tabs as blanks of the same width when TabIndent is off; PrevSpaceIndent
//    is kept but has no effect.
//  - FreeCaret is the engine's virtual space: the caret goes past the end of a line, and text
//    typed there is preceded by the blanks up to it. SelMove on leaves dragging the selection to
//    the engine; off, a press inside the selection places the caret as anywhere else.
//  - The engine's vertical scroll bar counts rows it has wrapped; on a long text it wraps the rest
//    while idle, so the bar settles once that is done. TopRow and the row map are exact at once.
//  - The engine's Qt side tells the accessibility layer of every insertion and deletion, and of
//    every caret move once the editor has an accessible interface of the engine's, with a
//    character offset it counts from the text's start each time: a key at the end of a text of
//    megabytes took a tenth of a second. The editor therefore hears of a change before it is
//    made (SC_MOD_BEFOREINSERT, SC_MOD_BEFOREDELETE), which the engine's Qt side passes on
//    without counting, and takes it in once it is made (CatchUp). While no assistive tool runs,
//    the editor gets Qt's plain interface of an editable widget instead of the engine's; with one
//    running it gets the engine's, which reads the text and follows the caret as before but is
//    told of no insertion or deletion.

// The engine object QsciScintillaBase keeps private: its idle timer (a QTimer child, made on the
// first idle work) is what wraps a long text in slices. An explicit instantiation may name a
// private member; the friend function hands its pointer out.
namespace {

struct EngineMember {
    using type = QsciScintillaQt* QsciScintillaBase::*;
    friend type EnginePointer(EngineMember);
};

template <typename Tag, typename Tag::type Member>
struct ExposeMember {
    friend typename Tag::type EnginePointer(Tag) { return Member; }
};

template struct ExposeMember<EngineMember, &QsciScintillaBase::sci>;

// See the notes above: consulted before the engine's own factory, which is installed earlier.
QAccessibleInterface* PlainAccessible(const QString&, QObject* object)
{
    auto* editor = qobject_cast<ted::TEditor*>(object);
    if (!editor || QAccessible::isActive())
        return nullptr;
    return new QAccessibleWidget(editor, QAccessible::EditableText);
}

// The engine derives from QObject first, so its address is that of its QObject part.
QObject* EngineObject(QsciScintillaBase& editor)
{
    return reinterpret_cast<QObject*>(editor.*EnginePointer(EngineMember{}));
}

} // namespace

namespace ted {

namespace {

constexpr char kControlSymbol = '^';
constexpr int kLeftbarMargin = 0;
constexpr int kUnusedMargins[] = {1, 2, 3, 4};
constexpr int kHitBackIndicator = 8;
constexpr int kHitForeIndicator = 9;

// A family the engine can draw the code page's characters with in fixed pitch.
QString ResolveFamily(const std::string& name)
{
    return vcl::ResolveFixedPitchFamily(win::SjisToQString(name));
}

// Text with every character code page 932 cannot hold replaced by "?".
QString LimitToCodePage(const QString& text)
{
    for (QChar c : text) {
        if (c.unicode() >= 0x80) {
            return win::SjisToQString(win::QStringToSjis(text));
        }
    }
    return text;
}

} // namespace

class TEditor::LineSource final : public TLineSource {
public:
    explicit LineSource(const TEditor& editor) : editor_(editor) {}
    std::string_view LineUtf8(int line) const override
    {
        const long start = editor_.Send(SCI_POSITIONFROMLINE, line);
        const long end = editor_.Send(SCI_GETLINEENDPOSITION, line);
        if (end <= start)
            return {};
        const auto* p = reinterpret_cast<const char*>(editor_.Send(SCI_GETRANGEPOINTER, start, end - start));
        return std::string_view(p, end - start);
    }
    int EolLength(int line) const override
    {
        const long count = editor_.Send(SCI_GETLINECOUNT);
        if (line + 1 >= count)
            return 0;
        return static_cast<int>(editor_.Send(SCI_POSITIONFROMLINE, line + 1) - editor_.Send(SCI_GETLINEENDPOSITION, line));
    }
    std::string_view LineStyles(int line) const override { return editor_.lexer_->LineStyles(line); }

private:
    const TEditor& editor_;
};

class TEditor::RowSourceImpl final : public TRowSource {
public:
    explicit RowSourceImpl(const TEditor& editor) : editor_(editor) {}
    int RowCount() const override { return editor_.RowCount(); }
    std::string RowText(int row) const override { return editor_.RowText(row); }
    uint8_t RowAttribute(int row) const override { return editor_.RowAttribute(row); }

private:
    const TEditor& editor_;
};

TEditor::TEditor(QWidget* parent)
    : QsciScintillaBase(parent),
      lines_(*this),
      lineSource_(std::make_unique<LineSource>(*this)),
      rowSource_(std::make_unique<RowSourceImpl>(*this))
{
    Send(SCI_SETCODEPAGE, SC_CP_UTF8);
    Send(SCI_SETEOLMODE, SC_EOL_CRLF);
    Send(SCI_SETPASTECONVERTENDINGS, 1);
    Send(SCI_SETMODEVENTMASK, SC_MOD_BEFOREINSERT | SC_MOD_BEFOREDELETE);
    Send(SCI_SETCONTROLCHARSYMBOL, static_cast<unsigned long>(kControlSymbol));
    Send(SCI_SETMULTIPLESELECTION, 0);
    Send(SCI_SETENDATLASTLINE, 0);
    Send(SCI_SETSCROLLWIDTHTRACKING, 0);
    Send(SCI_SETLAYOUTCACHE, SC_CACHE_PAGE);
    Send(SCI_SETWRAPINDENTMODE, SC_WRAPINDENT_FIXED);
    Send(SCI_SETWRAPVISUALFLAGS, SC_WRAPVISUALFLAG_NONE);
    Send(SCI_SETLEXER, SCLEX_CONTAINER);
    // The owner toggles overwrite mode itself (on the key's release).
    Send(SCI_CLEARCMDKEY, SCK_INSERT);
    // The engine's paste reads the toolkit's clipboard, which waits for another program as long
    // as it takes: the paste keys come to PasteFromClipboard instead.
    Send(SCI_CLEARCMDKEY, 'V' + (SCMOD_CTRL << 16));
    Send(SCI_CLEARCMDKEY, SCK_INSERT + (SCMOD_SHIFT << 16));
    Send(SCI_SETMARGINTYPEN, kLeftbarMargin, SC_MARGIN_COLOUR);
    Send(SCI_SETMARGINSENSITIVEN, kLeftbarMargin, 0);
    for (int margin : kUnusedMargins)
        Send(SCI_SETMARGINWIDTHN, margin, 0);
    Send(SCI_INDICSETSTYLE, kHitBackIndicator, INDIC_FULLBOX);
    Send(SCI_INDICSETUNDER, kHitBackIndicator, 1);
    Send(SCI_INDICSETALPHA, kHitBackIndicator, 255);
    Send(SCI_INDICSETOUTLINEALPHA, kHitBackIndicator, 255);
    Send(SCI_INDICSETSTYLE, kHitForeIndicator, INDIC_TEXTFORE);

    lexer_ = std::make_unique<TEditorLexer>(*this);
    ruler_ = new TRulerStrip(*this);
    layoutTimer_ = new QTimer(this);
    layoutTimer_->setSingleShot(true);
    layoutTimer_->setInterval(0);
    connect(layoutTimer_, &QTimer::timeout, this, [this] { vcl::Guarded([this] { LayOutIdle(); }); });

    // The engine's notices run the program's handlers; what they throw stops here, before the
    // engine's own frames.
    connect(this, &QsciScintillaBase::SCN_MODIFIED, this,
            [this](int position, int type, const char* text, int length, int linesAdded, int line, int foldNow,
                   int foldBefore, int token, int annotationLines) {
                vcl::Guarded([&] {
                    OnModified(position, type, text, length, linesAdded, line, foldNow, foldBefore, token,
                               annotationLines);
                });
            });
    connect(this, &QsciScintillaBase::SCN_UPDATEUI, this,
            [this](int updated) { vcl::Guarded([&] { OnUpdateUi(updated); }); });
    connect(this, &QsciScintillaBase::SCN_STYLENEEDED, this, [this](int position) {
        vcl::Guarded([&] {
            CatchUp();
            lexer_->StyleNeeded(position);
        });
    });
    connect(this, &QsciScintillaBase::SCN_CHARADDED, this, [this](int c) {
        vcl::Guarded([&] {
            if (c != '\n' || !prop_.Caret.AutoIndent)
                return;
            const long line = Send(SCI_LINEFROMPOSITION, Send(SCI_GETCURRENTPOS));
            if (line == 0)
                return;
            const std::string_view previous = lineSource_->LineUtf8(static_cast<int>(line - 1));
            const size_t blanks = previous.find_first_not_of(" \t");
            std::string indent(previous.substr(0, blanks == std::string_view::npos ? previous.size() : blanks));
            if (!prop_.Caret.TabIndent)
                indent = ExpandTab(indent);  // the same width in blanks
            if (!indent.empty())
                SendScintilla(SCI_REPLACESEL, 0UL, indent.c_str());
        });
    });
    viewport()->installEventFilter(this);
    vcl::CacheScrollBarGrooves(*this);
    verticalScrollBar()->installEventFilter(this);
    horizontalScrollBar()->installEventFilter(this);
    // Every child the engine makes is watched: its idle timer is one of them.
    engine_ = EngineObject(*this);
    engine_->installEventFilter(this);
    for (QObject* child : engine_->children())
        child->installEventFilter(this);

    ApplyProp(prop_);
    static const bool accessibleInstalled = (QAccessible::installFactory(PlainAccessible), true);
    (void)accessibleInstalled;
}

TEditor::~TEditor() = default;

long TEditor::Send(unsigned msg, unsigned long w, long l) const
{
    return SendScintilla(msg, w, l);
}

std::string_view TEditor::LineUtf8(int line) const { return lineSource_->LineUtf8(line); }

long TEditor::SendPtr(unsigned msg, unsigned long w, const char* p) const
{
    return SendScintilla(msg, w, p);
}

// Properties -------------------------------------------------------------------------------------

void TEditor::SetProp(const TEditorProp& prop)
{
    const TEditorProp old = prop_;
    prop_ = prop;
    ApplyProp(old);
}

void TEditor::SetWordWrap(bool on)
{
    ChangeProp([on](TEditorProp& p) { p.WordWrap = on; });
}

void TEditor::SetWrapByte(int bytes)
{
    ChangeProp([bytes](TEditorProp& p) { p.WrapOption.WrapByte = std::max(bytes, 1); });
}

void TEditor::SetTabSpaceCount(int count)
{
    ChangeProp([count](TEditorProp& p) { p.Caret.TabSpaceCount = std::max(count, 1); });
}

void TEditor::SetUrlView(bool on)
{
    ChangeProp([on](TEditorProp& p) { p.View.Url = on; });
}

void TEditor::SetExtraMarks(const TEditorExtraMarks& marks)
{
    extraMarks_ = marks;
    viewport()->update();
}

void TEditor::SetRowMarkColor(const TEditorColor& color)
{
    rowMarkColor_ = color;
    viewport()->update();
}

void TEditor::SetLineMarked(std::function<bool(int)> isMarked)
{
    isLineMarked_ = std::move(isMarked);
    viewport()->update();
}

void TEditor::SetFillRowEnd(bool on)
{
    fillRowEnd_ = on;
    viewport()->update();
}

void TEditor::SetHorzExtent(int columns)
{
    horzExtent_ = std::max(columns, 1);
    ApplyMargins();
}

void TEditor::ApplyProp(const TEditorProp& old)
{
    const bool fontChanged = old.Font != prop_.Font || !metrics_;
    const bool stylesChanged = fontChanged || old.Color != prop_.Color || old.View.Colors != prop_.View.Colors;
    Send(SCI_SETTABWIDTH, std::max(prop_.Caret.TabSpaceCount, 1));
    Send(SCI_SETUSETABS, prop_.Caret.SoftTab ? 0 : 1);
    Send(SCI_SETINDENT, std::max(prop_.Caret.TabSpaceCount, 1));
    Send(SCI_SETBACKSPACEUNINDENTS, prop_.Caret.BackSpaceUnIndent ? 1 : 0);
    Send(SCI_SETVIRTUALSPACEOPTIONS, prop_.Caret.FreeCaret ? SCVS_USERACCESSIBLE : SCVS_NONE);
    if (old.Caret.FreeCaret && !prop_.Caret.FreeCaret)
        Send(SCI_SETSEL, Send(SCI_GETANCHOR), Send(SCI_GETCURRENTPOS));  // back from past the end
    Send(SCI_SETCARETSTYLE, prop_.Caret.Style == TCaretStyle::csBrief ? CARETSTYLE_BLOCK : CARETSTYLE_LINE);
    Send(SCI_SETVSCROLLBAR, prop_.ScrollBars == TScrollStyle::ssVertical || prop_.ScrollBars == TScrollStyle::ssBoth);
    Send(SCI_SETHSCROLLBAR, prop_.ScrollBars == TScrollStyle::ssHorizontal || prop_.ScrollBars == TScrollStyle::ssBoth);
    Send(SCI_SETEXTRAASCENT, prop_.Margin.Line / 2);
    Send(SCI_SETEXTRADESCENT, prop_.Margin.Line - prop_.Margin.Line / 2);
    if (fontChanged)
        ApplyFont();
    if (stylesChanged)
        ApplyStyles();
    const bool breakRuleChanged = old.WrapOption.FollowStr != prop_.WrapOption.FollowStr ||
                                  old.WrapOption.LeadStr != prop_.WrapOption.LeadStr || fontChanged;
    if (breakRuleChanged)
        layout().SetBreakRule(TLineBreakRule(prop_.WrapOption.FollowStr, prop_.WrapOption.LeadStr));
    ApplyColors();
    ApplyMargins();
    UpdateGeometry(stylesChanged || breakRuleChanged);
    viewport()->update();
}

void TEditor::ApplyFont()
{
    const QString family = ResolveFamily(prop_.Font.Name);
    const QByteArray face = family.toUtf8();
    const int size = std::max(prop_.Font.Size, 1);
    SendPtr(SCI_STYLESETFONT, STYLE_DEFAULT, face.constData());
    Send(SCI_STYLESETSIZE, STYLE_DEFAULT, size);
    Send(SCI_STYLESETBOLD, STYLE_DEFAULT, prop_.Font.Style.Contains(vcl::TFontStyle::fsBold));
    Send(SCI_STYLESETITALIC, STYLE_DEFAULT, prop_.Font.Style.Contains(vcl::TFontStyle::fsItalic));
    Send(SCI_STYLESETUNDERLINE, STYLE_DEFAULT, prop_.Font.Style.Contains(vcl::TFontStyle::fsUnderline));
    const QFont font = TQtCharMetrics::EngineFont(family, size, prop_.Font.Style.Contains(vcl::TFontStyle::fsBold),
                                                  prop_.Font.Style.Contains(vcl::TFontStyle::fsItalic));
    metrics_ = std::make_unique<TQtCharMetrics>(font, viewport(), kControlSymbol);
    layout().SetMetrics(metrics_.get());
    cellWidth_ = std::max(metrics_->SpaceWidth(), 1.0);
    ruler_->setFont(font);
    engineFont_ = font;
}

// The default style, copied into every style; the lexer defines its styles again afterwards.
void TEditor::ApplyStyles()
{
    Send(SCI_STYLESETFORE, STYLE_DEFAULT, ToEngineColor(prop_.Font.Color));
    Send(SCI_STYLESETBACK, STYLE_DEFAULT, ToEngineColor(prop_.Color));
    Send(SCI_STYLECLEARALL);
}

void TEditor::ApplyColors()
{
    const TEditorColor& select = prop_.View.Colors.Select;
    const bool selectFore = select.Color != vcl::clNone && select.Color != vcl::clDefault;
    Send(SCI_SETSELFORE, selectFore, selectFore ? ToEngineColor(select.Color) : 0);
    Send(SCI_SETSELBACK, 1, ToEngineColor(select.BkColor == vcl::clNone ? vcl::clHighlight : select.BkColor));
    Send(SCI_SETCARETFORE, ToEngineColor(prop_.Font.Color));
    const TEditorColor& hit = prop_.View.Colors.Hit;
    Send(SCI_INDICSETFORE, kHitBackIndicator, ToEngineColor(hit.BkColor == vcl::clNone ? vcl::clFuchsia : hit.BkColor));
    Send(SCI_INDICSETFORE, kHitForeIndicator, ToEngineColor(hit.Color == vcl::clNone ? vcl::clWindowText : hit.Color));
    Send(SCI_SETMARGINBACKN, kLeftbarMargin, ToEngineColor(prop_.Leftbar.BkColor));
}

void TEditor::ApplyMargins()
{
    int leftbar = 0;
    if (prop_.Leftbar.Visible) {
        const int digits = std::max(prop_.Leftbar.Column, 1);
        leftbar = static_cast<int>(std::ceil(digits * cellWidth_)) + prop_.Leftbar.LeftMargin +
                  prop_.Leftbar.RightMargin + 4;
    }
    Send(SCI_SETMARGINWIDTHN, kLeftbarMargin, leftbar);
    Send(SCI_SETMARGINLEFT, 0, std::max(prop_.Margin.Left, 0));
    Send(SCI_SETSCROLLWIDTH, static_cast<unsigned long>(std::max(1.0, horzExtent_ * cellWidth_)));
    const int top = std::max(prop_.Margin.Top, 0) + (prop_.Ruler.Visible ? ruler_->sizeHint().height() : 0);
    setViewportMargins(0, top, 0, 0);
    ruler_->Refresh();
}

int TEditor::TextStart() const
{
    long width = Send(SCI_GETMARGINLEFT);
    for (int margin = 0; margin < 5; ++margin)
        width += Send(SCI_GETMARGINWIDTHN, margin);
    return static_cast<int>(width);
}

double TEditor::CellWidth() const { return cellWidth_; }

// The engine wraps at (viewport width - text start - right margin) pixels; the right margin is
// chosen so that this is the wrap column plus half a cell, as long as the window is wide enough.
void TEditor::UpdateGeometry(bool force)
{
    TWrapGeometry geometry;
    geometry.TabWidth = metrics_->SpaceWidth() * std::max(prop_.Caret.TabSpaceCount, 1);
    long right = 0;
    if (prop_.WordWrap) {
        const int area = viewport()->width() - TextStart();
        const int wanted = static_cast<int>(prop_.WrapOption.WrapByte * cellWidth_ + cellWidth_ / 2);
        right = std::max(0, area - wanted);
        geometry.WrapWidth = std::max(area - static_cast<int>(right), 1);
    }
    if (Send(SCI_GETMARGINRIGHT) != right)
        Send(SCI_SETMARGINRIGHT, 0, right);
    const long mode = prop_.WordWrap ? SC_WRAP_WORD : SC_WRAP_NONE;
    if (Send(SCI_GETWRAPMODE) != mode)
        Send(SCI_SETWRAPMODE, mode);
    const TWrapGeometry& current = layout().Geometry();
    if (current.WrapWidth != geometry.WrapWidth || current.TabWidth != geometry.TabWidth || force) {
        layout().SetGeometry(geometry);
        // The breaks the layout adds move with the geometry: the lexer shows the new ones.
        Restyle();
    }
}

TEditor::BarState TEditor::StateOf(const QScrollBar& bar)
{
    return {bar.minimum(), bar.maximum(), bar.pageStep(), bar.value()};
}

void TEditor::RebuildLayout()
{
    layout().Reset(*lineSource_, static_cast<int>(Send(SCI_GETLINECOUNT)));
    if (!layout().Complete())
        layoutTimer_->start();
}

// One slice of the rows nobody has asked for yet, short enough that input waits no longer than
// it would for a paint. A hidden editor waits until it shows.
void TEditor::LayOutIdle()
{
    constexpr std::chrono::microseconds kSlice{4000};
    if (!isVisible()) {
        idleHeld_ = true;
        return;
    }
    if (!layout().LayOutMore(kSlice))
        layoutTimer_->start();
}

void TEditor::Restyle()
{
    lexer_->Restyle();
    // Rows break where the styles change: the row layout and the engine wrap again.
    RebuildLayout();
    if (prop_.WordWrap) {
        Send(SCI_SETWRAPMODE, SC_WRAP_NONE);
        Send(SCI_SETWRAPMODE, SC_WRAP_WORD);
    }
}

void TEditor::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection()) {
        // The middle button pastes the text selected anywhere on the desktop where it is pressed.
        const vcl::TClipboardContents selection =
            vcl::ReadClipboard({QStringLiteral("text/plain")}, QClipboard::Selection);
        // This program's own selection is the engine's to paste, a rectangle as a rectangle.
        if (selection.Read() && !selection.Copied()) {
            QsciScintillaBase::mousePressEvent(event);
            return;
        }
        if (selection.Read())
            PasteSelectionAt(selection, event->position().toPoint());
        event->accept();
        return;
    }
    const Qt::KeyboardModifiers extend = Qt::ShiftModifier | Qt::AltModifier;
    const QPoint at = event->position().toPoint();
    const long anchor = Send(SCI_GETANCHOR);
    const long caret = Send(SCI_GETCURRENTPOS);
    if (!prop_.Caret.SelMove && event->button() == Qt::LeftButton && !(event->modifiers() & extend) &&
        anchor != caret && !IsOverLeftbar(at)) {
        const long p = Send(SCI_POSITIONFROMPOINT, at.x(), at.y());
        // The engine would take the press as the start of a drag and move the text where the
        // mouse is let go; placing the caret first makes it a press like any other.
        if (p >= std::min(anchor, caret) && p <= std::max(anchor, caret))
            Send(SCI_SETEMPTYSELECTION, p);
    }
    QsciScintillaBase::mousePressEvent(event);
}

bool TEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (HoldIdleWork(watched, event))
        return true;
    if (event->type() == QEvent::Paint) {
        if (watched == verticalScrollBar())
            paintedBars_[0] = StateOf(*verticalScrollBar());
        else if (watched == horizontalScrollBar())
            paintedBars_[1] = StateOf(*horizontalScrollBar());
    }
    if (watched == viewport() && event->type() == QEvent::Resize && metrics_) {
        UpdateGeometry();
        ruler_->Refresh();  // a scroll bar came or went beside the text
    }
    return QsciScintillaBase::eventFilter(watched, event);
}

// A hidden editor (another node in front, a tab in the background) spends no time wrapping a
// text nobody sees: the engine's idle timer is stopped on its first tick while hidden and started
// again when the editor shows. The rows shown are wrapped by the paint anyway.
bool TEditor::HoldIdleWork(QObject* watched, QEvent* event)
{
    if (watched == engine_) {
        if (event->type() == QEvent::ChildAdded)
            static_cast<QChildEvent*>(event)->child()->installEventFilter(this);
        return false;
    }
    if (event->type() != QEvent::Timer || watched->parent() != engine_ || isVisible())
        return false;
    auto* timer = qobject_cast<QTimer*>(watched);
    if (timer == nullptr)
        return false;
    timer->stop();
    idleHeld_ = true;
    return true;
}

void TEditor::showEvent(QShowEvent* event)
{
    QsciScintillaBase::showEvent(event);
    if (!idleHeld_)
        return;
    idleHeld_ = false;
    for (QObject* child : engine_->children()) {
        if (auto* timer = qobject_cast<QTimer*>(child))
            timer->start(0);
    }
    if (!layout().Complete())
        layoutTimer_->start();
}

void TEditor::resizeEvent(QResizeEvent* event)
{
    QsciScintillaBase::resizeEvent(event);
    ruler_->Refresh();
}

// Colouring --------------------------------------------------------------------------------------

void TEditor::SetColorizer(std::unique_ptr<TColorizer> colorizer)
{
    colorizer_ = colorizer ? std::move(colorizer) : DefaultColorizer();
    colorizerGeneration_ = colorizer_ ? colorizer_->Generation() : 0;
    Restyle();
}

void TEditor::ColorizerChanged() { Restyle(); }

// Text ---------------------------------------------------------------------------------------------

std::string TEditor::Text() const
{
    const long length = Send(SCI_GETLENGTH);
    if (length == 0)
        return {};
    const auto* p = reinterpret_cast<const char*>(Send(SCI_GETRANGEPOINTER, 0, length));
    return win::Utf8ToSjis(std::string_view(p, length));
}

void TEditor::SetText(std::string_view text)
{
    std::string adjusted;
    if (!vcl::LineBreaksAdjusted(text)) {
        adjusted = vcl::AdjustLineBreaks(text);
        text = adjusted;
    }
    const bool readOnly = Send(SCI_GETREADONLY) != 0;
    Send(SCI_SETREADONLY, 0);
    ReplaceWholeText(text);
    Send(SCI_SETREADONLY, readOnly);
    Send(SCI_EMPTYUNDOBUFFER);
    Send(SCI_SETSAVEPOINT);
    Send(SCI_GOTOPOS, 0);
    ColourVisible();
}

// While a whole text is replaced the engine sends no change notices: the layout and the lexer
// take the new text in one pass instead of as a change of lines, and the engine's Qt side does
// not copy the text into a string of its own for each notice. (Undo collection stays on: turning
// it off would drop an undo group a caller holds open around the change.)
class TEditor::BulkChange {
public:
    explicit BulkChange(TEditor& editor) : editor_(editor), mask_(editor.Send(SCI_GETMODEVENTMASK))
    {
        editor_.Send(SCI_SETMODEVENTMASK, 0);
    }
    ~BulkChange() { editor_.Send(SCI_SETMODEVENTMASK, mask_); }
    BulkChange(const BulkChange&) = delete;
    BulkChange& operator=(const BulkChange&) = delete;

private:
    TEditor& editor_;
    long mask_;
};

// The new text goes to the engine in chunks as it is converted, into room made for it at once:
// a text of megabytes is not built in UTF-8 first. Listeners hear of a deletion of the old text
// and an insertion of the new one, as they would of the same edits made by hand.
void TEditor::ReplaceWholeText(std::string_view sjis)
{
    CatchUp();
    if (Send(SCI_GETLENGTH) > 0) {
        if (OnBeforeDelete)
            OnBeforeDelete(0, TextLength());
        {
            const BulkChange bulk(*this);
            Send(SCI_CLEARALL);
        }
        WholeTextChanged();
    }
    if (!sjis.empty()) {
        {
            const BulkChange bulk(*this);
            // Room for the usual case, a double-byte character taking three bytes (a text of
            // half-width kana needs more and grows once); counting exactly would read it twice.
            Send(SCI_ALLOCATE, static_cast<unsigned long>(sjis.size() + sjis.size() / 2 + 1));
            win::SjisToUtf8Chunks(sjis, [this](std::string_view utf8) {
                SendScintilla(SCI_APPENDTEXT, static_cast<unsigned long>(utf8.size()), utf8.data());
            });
        }
        WholeTextChanged();
    }
}

void TEditor::WholeTextChanged()
{
    const int before = layout().LineCount();
    // The lexer first: the layout reads the styles of the lines it wraps.
    lexer_->TextReplaced();
    RebuildLayout();
    if (layout().LineCount() != before && OnLinesChanged)
        OnLinesChanged(before, layout().LineCount());
    if (OnChange)
        OnChange();
}

void TEditor::ColourVisible()
{
    const long lastVisible = Send(SCI_DOCLINEFROMVISIBLE, Send(SCI_GETFIRSTVISIBLELINE) + Send(SCI_LINESONSCREEN) + 1);
    lexer_->ColourTo(Send(SCI_GETLINEENDPOSITION, lastVisible));
}

std::string TEditor::LineText(int line) const
{
    if (line < 0 || line >= LineCount())
        return {};
    return win::Utf8ToSjis(lineSource_->LineUtf8(line));
}

std::string TEditor::TextRange(int64_t start, int64_t length) const
{
    const long from = EngineFromPos(start);
    const long to = EngineFromPos(start + std::max<int64_t>(length, 0));
    if (to <= from)
        return {};
    const auto* p = reinterpret_cast<const char*>(Send(SCI_GETRANGEPOINTER, from, to - from));
    return win::Utf8ToSjis(std::string_view(p, to - from));
}

void TEditor::ReplaceTarget(long start, long end, std::string_view utf8)
{
    const bool readOnly = Send(SCI_GETREADONLY) != 0;
    Send(SCI_SETREADONLY, 0);
    Send(SCI_SETTARGETRANGE, start, end);
    SendScintilla(SCI_REPLACETARGET, static_cast<unsigned long>(utf8.size()), utf8.empty() ? "" : utf8.data());
    Send(SCI_SETREADONLY, readOnly);
}

void TEditor::ReplaceEngineText(long start, long end, std::string_view utf8)
{
    ReplaceTarget(start, end, utf8);
    Settle();
}

void TEditor::ReplaceRange(int64_t start, int64_t end, std::string_view sjis)
{
    const std::string utf8 = win::SjisToUtf8(vcl::AdjustLineBreaks(sjis));
    if (viewHolds_ > 0 && ReplaceHeld(start, end, utf8))
        return;
    ReplaceEngineText(EngineFromPos(start), EngineFromPos(end), utf8);
}

void TEditor::EndViewUpdate()
{
    if (viewHolds_ > 0 && --viewHolds_ == 0)
        Settle();
}

// The position of a replacement in the engine follows from where the one before it ended and
// the unchanged text between, walked in the engine; the first one after the layout took changes
// in is found from the start of its line. Lines keep their number as long as no line break comes
// or goes, so the layout need not follow each replacement.
bool TEditor::ReplaceHeld(int64_t start, int64_t end, std::string_view utf8)
{
    if (end < start || utf8.find_first_of("\r\n") != std::string_view::npos)
        return false;
    int64_t fromSjis = 0;
    long fromEngine = 0;
    int fromLine = 0;
    if (heldEdits_ && start >= heldEdits_->sjisEnd) {
        fromSjis = heldEdits_->sjisEnd;
        fromEngine = heldEdits_->engineEnd;
        fromLine = heldEdits_->lastLine;
    } else {
        const TTextLayout& lines = layout();  // takes in what is held and pending first
        fromLine = lines.LineOfSjis(std::clamp<int64_t>(start, 0, lines.TotalSjisLength()));
        fromSjis = lines.LineSjisStart(fromLine);
        fromEngine = Send(SCI_POSITIONFROMLINE, fromLine);
    }
    const TSjisWalk before = WalkEngine(fromEngine, start - fromSjis);
    const long hitStart = fromEngine + static_cast<long>(before.utf8);
    const int64_t hitSjis = fromSjis + before.sjis;
    const TSjisWalk hit = WalkEngine(hitStart, end - hitSjis);
    const long hitEnd = hitStart + static_cast<long>(hit.utf8);
    if (hit.lineBreaks > 0)
        return false;
    // A CR and a LF brought together become one line break.
    if (utf8.empty() && hitEnd > hitStart && hitStart > 0 && Send(SCI_GETCHARAT, hitStart - 1) == '\r' &&
        Send(SCI_GETCHARAT, hitEnd) == '\n')
        return false;
    const int line = fromLine + before.lineBreaks;
    if (!heldEdits_)
        heldEdits_ = HeldEdits{line, line, 0, 0};
    {
        const BulkChange bulk(*this);
        ReplaceTarget(hitStart, hitEnd, utf8);
    }
    heldEdits_->lastLine = line;
    heldEdits_->sjisEnd = hitSjis + WalkSjis(utf8, std::numeric_limits<int64_t>::max()).sjis;
    heldEdits_->engineEnd = hitStart + static_cast<long>(utf8.size());
    return true;
}

TSjisWalk TEditor::WalkEngine(long from, int64_t sjisLength) const
{
    // A code page 932 byte is at most four UTF-8 bytes (a character the code page cannot hold,
    // counted as its "?"); the byte after a CR is read with it. Reading from where the last
    // replacement ended leaves the engine's gap where it is.
    const int64_t available = Send(SCI_GETLENGTH) - from;
    if (sjisLength <= 0 || available <= 0)
        return {};
    const int64_t count = std::min(available, std::min(sjisLength, available) * 4 + 1);
    const auto* p = reinterpret_cast<const char*>(Send(SCI_GETRANGEPOINTER, from, static_cast<long>(count)));
    return WalkSjis(std::string_view(p, static_cast<size_t>(count)), sjisLength);
}

void TEditor::TakeInHeldEdits() const
{
    if (!heldEdits_)
        return;
    const HeldEdits held = *heldEdits_;
    heldEdits_.reset();
    const int count = held.lastLine - held.firstLine + 1;
    // The lexer first: the layout reads the styles of the lines.
    lexer_->LinesReplaced(held.firstLine, count, count);
    layout_.ReplaceLines(*lineSource_, held.firstLine, count, count);
    if (OnChange)
        OnChange();
}

void TEditor::OnModified(int position, int type, const char*, int length, int, int, int, int, int, int)
{
    if (!(type & (SC_MOD_BEFOREINSERT | SC_MOD_BEFOREDELETE)))
        return;
    // The change announced before this one is made by now.
    CatchUp();
    if ((type & SC_MOD_BEFOREDELETE) && OnBeforeDelete) {
        const int64_t start = PosFromEngine(position);
        OnBeforeDelete(start, PosFromEngine(position + length) - start);
    }
    pending_ = PendingChange{position, type, length, Send(SCI_GETLINECOUNT), Send(SCI_GETCURRENTPOS)};
    // Every way the engine changes the text ends in a Settle (an event of the editor, a call
    // of its own); this one catches a way not thought of.
    if (!settlePosted_) {
        settlePosted_ = true;
        QMetaObject::invokeMethod(this, [this] {
            settlePosted_ = false;
            vcl::Guarded([this] { Settle(); });
        }, Qt::QueuedConnection);
    }
}

void TEditor::CatchUp() const
{
    TakeInHeldEdits();
    if (!pending_)
        return;
    const PendingChange change = *pending_;
    pending_.reset();
    if (change.type & (SC_PERFORMED_UNDO | SC_PERFORMED_REDO))
        undoRedoRan_ = true;
    const long position = change.position;
    const int linesAdded = static_cast<int>(Send(SCI_GETLINECOUNT) - change.lineCount);
    // The listeners see the caret where the engine had it right after the change, before it
    // moved the caret on past typed text: marks follow a line by where the caret stood.
    long caret = change.caret;
    if (caret > position)
        caret = (change.type & SC_MOD_BEFOREINSERT) ? caret + change.length
                                                    : std::max(position, caret - change.length);
    caretAtChange_ = caret;
    const struct ClearCaret {
        std::optional<long>& caret;
        ~ClearCaret() { caret.reset(); }
    } clearCaret{caretAtChange_};
    const int before = layout_.LineCount();
    // A LF joining a CR (or the LF of a CR LF removed) changes the line before the position.
    int first = static_cast<int>(Send(SCI_LINEFROMPOSITION, position));
    if (first > 0 && Send(SCI_POSITIONFROMLINE, first) == position)
        --first;
    const int touched = static_cast<int>(Send(SCI_LINEFROMPOSITION, position)) - first;
    const int oldCount = touched + 1 + std::max(0, -linesAdded);
    const int newCount = touched + 1 + std::max(0, linesAdded);
    // The lexer first: the layout reads the styles of the new lines.
    lexer_->LinesReplaced(first, oldCount, newCount);
    layout_.ReplaceLines(*lineSource_, first, oldCount, newCount);
    if (linesAdded != 0 && OnLinesChanged)
        OnLinesChanged(before, layout_.LineCount());
    if (OnChange)
        OnChange();
}

// After an undo or a redo, whether of a key, a menu or a call, the step it took back ends.
void TEditor::Settle()
{
    CatchUp();
    if (undoRedoRan_) {
        undoRedoRan_ = false;
        EndTypingRun();
    }
}

bool TEditor::event(QEvent* event)
{
    const bool done = QsciScintillaBase::event(event);
    Settle();
    return done;
}

bool TEditor::viewportEvent(QEvent* event)
{
    const bool done = QsciScintillaBase::viewportEvent(event);
    Settle();
    return done;
}

void TEditor::EndTypingRun()
{
    Send(SCI_BEGINUNDOACTION);
    Send(SCI_ENDUNDOACTION);
}

void TEditor::OnUpdateUi(int updated)
{
    CatchUp();
    if (updated & (SC_UPDATE_SELECTION | SC_UPDATE_CONTENT)) {
        ruler_->update();
        // The input method reads the selection and the text around the caret afresh, so that it
        // reconverts what is selected now.
        if (hasFocus())
            QGuiApplication::inputMethod()->update(Qt::ImQueryInput);
        if (painting_) {
            // The engine reports a moved caret from inside its paint as well. A listener may
            // show the new position at once (a status bar repaints), and no widget of the window
            // may paint while this one does: the notice comes once the paint is over.
            if (!selectionNoticePosted_) {
                selectionNoticePosted_ = true;
                QMetaObject::invokeMethod(this, [this] {
                    selectionNoticePosted_ = false;
                    if (OnSelectionChange)
                        OnSelectionChange();
                }, Qt::QueuedConnection);
            }
        } else if (OnSelectionChange) {
            OnSelectionChange();
        }
    }
    if (updated & (SC_UPDATE_H_SCROLL | SC_UPDATE_V_SCROLL))
        ruler_->update();
}

// Positions ------------------------------------------------------------------------------------------

int64_t TEditor::PosFromEngine(long utf8Position) const
{
    utf8Position = std::clamp(utf8Position, 0L, Send(SCI_GETLENGTH));
    const int line = static_cast<int>(Send(SCI_LINEFROMPOSITION, utf8Position));
    const long column = utf8Position - Send(SCI_POSITIONFROMLINE, line);
    const int length = layout().LineUtf8Length(line);
    const int64_t start = layout().LineSjisStart(line);
    if (column <= length)
        return start + layout().Utf8ToSjisColumn(*lineSource_, line, static_cast<int>(column));
    return start + layout().LineSjisLength(line) + (column - length);
}

long TEditor::EngineFromPos(int64_t position) const
{
    position = std::clamp<int64_t>(position, 0, layout().TotalSjisLength());
    const int line = layout().LineOfSjis(position);
    const int64_t column = position - layout().LineSjisStart(line);
    const long start = Send(SCI_POSITIONFROMLINE, line);
    if (column <= layout().LineSjisLength(line))
        return start + layout().SjisToUtf8Column(*lineSource_, line, static_cast<int>(column));
    return start + layout().LineUtf8Length(line);  // inside the line break: its start
}

int64_t TEditor::SelStart() const
{
    return PosFromEngine(std::min(Send(SCI_GETANCHOR), Send(SCI_GETCURRENTPOS)));
}

int64_t TEditor::SelLength() const
{
    const long anchor = Send(SCI_GETANCHOR);
    const long caret = Send(SCI_GETCURRENTPOS);
    return PosFromEngine(std::max(anchor, caret)) - PosFromEngine(std::min(anchor, caret));
}

int64_t TEditor::CaretPos() const { return PosFromEngine(caretAtChange_ ? *caretAtChange_ : Send(SCI_GETCURRENTPOS)); }

void TEditor::SetSelStart(int64_t position)
{
    const long p = EngineFromPos(position);
    Send(SCI_SETSEL, p, p);
}

void TEditor::SetSelLength(int64_t length) { SetSelection(SelStart(), length); }

void TEditor::SetSelection(int64_t start, int64_t length)
{
    const long anchor = EngineFromPos(start);
    const long caret = EngineFromPos(start + std::max<int64_t>(length, 0));
    Send(SCI_SETSEL, anchor, caret);
}

std::string TEditor::SelText() const
{
    const long anchor = Send(SCI_GETANCHOR);
    const long caret = Send(SCI_GETCURRENTPOS);
    const long from = std::min(anchor, caret);
    const long to = std::max(anchor, caret);
    if (to <= from)
        return {};
    const auto* p = reinterpret_cast<const char*>(Send(SCI_GETRANGEPOINTER, from, to - from));
    return win::Utf8ToSjis(std::string_view(p, to - from));
}

void TEditor::SetSelText(std::string_view text)
{
    const long anchor = Send(SCI_GETANCHOR);
    const long caret = Send(SCI_GETCURRENTPOS);
    const long from = std::min(anchor, caret);
    const std::string utf8 = win::SjisToUtf8(vcl::AdjustLineBreaks(text));
    ReplaceEngineText(from, std::max(anchor, caret), utf8);
    const long end = from + static_cast<long>(utf8.size());
    Send(SCI_SETSEL, end, end);
}

int TEditor::LineOfPos(int64_t position) const
{
    return static_cast<int>(Send(SCI_LINEFROMPOSITION, EngineFromPos(position)));
}

// Rows -------------------------------------------------------------------------------------------------

const TRowSource& TEditor::Rows() const noexcept { return *rowSource_; }

std::string TEditor::RowText(int row) const
{
    if (!layout().HasRow(row))
        return {};
    const int line = layout().RowLine(row);
    const auto start = layout().RowStartInLine(row);
    return win::Utf8ToSjis(lineSource_->LineUtf8(line).substr(start.utf8, layout().RowUtf8Length(row)));
}

uint8_t TEditor::RowAttribute(int row) const
{
    if (!layout().HasRow(row))
        return 0;
    return layout().RowAttribute(row);
}

int64_t TEditor::RowStart(int row) const
{
    row = layout().ClampRow(row);
    const int line = layout().RowLine(row);
    return layout().LineSjisStart(line) + layout().RowStartInLine(row).sjis;
}

int TEditor::RowOfPos(int64_t position) const
{
    const long p = EngineFromPos(position);
    const int line = static_cast<int>(Send(SCI_LINEFROMPOSITION, p));
    const int column = static_cast<int>(p - Send(SCI_POSITIONFROMLINE, line));
    return layout().RowOfColumn(line, std::min(column, layout().LineUtf8Length(line)));
}

int TEditor::CharToCol(int row, int byteIndex) const
{
    if (!layout().HasRow(row))
        return 0;
    const int line = layout().RowLine(row);
    const std::string_view text = lineSource_->LineUtf8(line);
    const auto start = layout().RowStartInLine(row);
    const int u8 = layout().SjisToUtf8Column(*lineSource_, line, start.sjis + std::max(byteIndex, 0));
    std::vector<double> x;
    layout().Positions(text, x);
    const int end = std::min<int>(u8, start.utf8 + layout().RowUtf8Length(row));
    return static_cast<int>(std::lround((x[end] - x[start.utf8]) / cellWidth_));
}

int TEditor::ColToChar(int row, int col) const
{
    if (!layout().HasRow(row))
        return 0;
    const int line = layout().RowLine(row);
    const std::string_view text = lineSource_->LineUtf8(line);
    const auto start = layout().RowStartInLine(row);
    const int end = start.utf8 + layout().RowUtf8Length(row);
    std::vector<double> x;
    layout().Positions(text, x);
    const double target = x[start.utf8] + col * cellWidth_;
    int i = start.utf8;
    while (i < end) {
        char32_t c = 0;
        const int n = DecodeUtf8(text, i, c);
        if (x[i + n] > target + cellWidth_ / 4)
            break;
        i += n;
    }
    return layout().Utf8ToSjisColumn(*lineSource_, line, i) - start.sjis;
}

int TEditor::Row() const { return RowOfPos(CaretPos()); }

int TEditor::Col() const
{
    const int row = Row();
    const int virtualCells = static_cast<int>(Send(SCI_GETSELECTIONNCARETVIRTUALSPACE, Send(SCI_GETMAINSELECTION)));
    return CharToCol(row, static_cast<int>(CaretPos() - RowStart(row))) + virtualCells;
}

void TEditor::SetRowCol(int row, int col)
{
    row = layout().ClampRow(row);
    col = std::max(col, 0);
    const int64_t rowLength = layout().RowSjisLength(row);
    SetSelStart(RowStart(row) + ColToChar(row, col));
    // Past the end of a line's last row the caret stands in virtual space while FreeCaret allows.
    const int endCol = CharToCol(row, static_cast<int>(rowLength));
    if (prop_.Caret.FreeCaret && col > endCol && !(RowAttribute(row) & 1)) {
        const long selection = Send(SCI_GETMAINSELECTION);
        Send(SCI_SETSELECTIONNCARETVIRTUALSPACE, selection, col - endCol);
        Send(SCI_SETSELECTIONNANCHORVIRTUALSPACE, selection, col - endCol);
    }
}

int TEditor::TopRow() const
{
    const long visible = Send(SCI_GETFIRSTVISIBLELINE);
    const int line = static_cast<int>(Send(SCI_DOCLINEFROMVISIBLE, visible));
    const int sub = static_cast<int>(visible - Send(SCI_VISIBLEFROMDOCLINE, line));
    return layout().LineFirstRow(line) + std::clamp(sub, 0, layout().LineRowCount(line) - 1);
}

void TEditor::SetTopRow(int row)
{
    row = layout().ClampRow(row);
    const int line = layout().RowLine(row);
    const int sub = row - layout().LineFirstRow(line);
    const long first = Send(SCI_VISIBLEFROMDOCLINE, line);
    if (sub > 0 && Send(SCI_WRAPCOUNT, line) != layout().LineRowCount(line)) {
        // The engine has not wrapped that line yet: show it at the top and let a paint wrap it.
        Send(SCI_SETFIRSTVISIBLELINE, first);
        if (isVisible())
            viewport()->repaint();
    }
    Send(SCI_SETFIRSTVISIBLELINE, Send(SCI_VISIBLEFROMDOCLINE, line) + sub);
    ColourVisible();
}

int TEditor::LeftCol() const { return static_cast<int>(std::lround(Send(SCI_GETXOFFSET) / cellWidth_)); }

void TEditor::SetLeftCol(int col)
{
    Send(SCI_SETXOFFSET, static_cast<unsigned long>(std::lround(std::max(col, 0) * cellWidth_)));
    ruler_->update();
}

void TEditor::ScrollCaret() { Send(SCI_SCROLLCARET); }

// Metrics ------------------------------------------------------------------------------------------------

int TEditor::CharWidth() const { return static_cast<int>(std::lround(cellWidth_)); }
int TEditor::RowHeight() const { return static_cast<int>(std::max(Send(SCI_TEXTHEIGHT, 0), 1L)); }
int TEditor::VisibleRows() const { return static_cast<int>(Send(SCI_LINESONSCREEN)); }
int TEditor::VisibleCols() const
{
    return std::max(0, static_cast<int>((viewport()->width() - TextStart()) / cellWidth_));
}
int TEditor::LeftMargin() const { return TextStart(); }
int TEditor::TopMargin() const { return 0; }
int TEditor::HorzOffset() const { return static_cast<int>(Send(SCI_GETXOFFSET)); }
int TEditor::ClientWidth() const { return viewport()->width(); }

QRect TEditor::TextArea() const
{
    const int left = TextStart();
    return QRect(left, 0, std::max(viewport()->width() - left, 0), viewport()->height());
}

void TEditor::PointToRowCol(QPoint point, int& row, int& col) const
{
    row = TopRow() + (point.y() >= 0 ? point.y() / RowHeight() : -1);
    const double x = point.x() - TextStart() + Send(SCI_GETXOFFSET);
    col = static_cast<int>(std::floor(x / cellWidth_));
}

int64_t TEditor::PosFromPoint(QPoint point) const
{
    const long p = Send(SCI_CHARPOSITIONFROMPOINTCLOSE, point.x(), point.y());
    return p < 0 ? -1 : PosFromEngine(p);
}

QPoint TEditor::PointFromPos(int64_t position) const
{
    const long p = EngineFromPos(position);
    return QPoint(static_cast<int>(Send(SCI_POINTXFROMPOSITION, 0, p)),
                  static_cast<int>(Send(SCI_POINTYFROMPOSITION, 0, p)));
}

bool TEditor::IsOverLeftbar(QPoint point) const
{
    return prop_.Leftbar.Visible && point.x() >= 0 && point.x() < Send(SCI_GETMARGINWIDTHN, kLeftbarMargin);
}

// Editing ----------------------------------------------------------------------------------------------------

bool TEditor::Modified() const { return Send(SCI_GETMODIFY) != 0; }

void TEditor::SetModified(bool modified)
{
    if (!modified) {
        Send(SCI_SETSAVEPOINT);
    } else if (!Modified()) {
        // The engine knows no "modified" without a change: an empty undoable step marks it.
        Send(SCI_BEGINUNDOACTION);
        Send(SCI_ADDUNDOACTION, 0, UNDO_MAY_COALESCE);
        Send(SCI_ENDUNDOACTION);
    }
}

bool TEditor::ReadOnly() const { return Send(SCI_GETREADONLY) != 0; }
void TEditor::SetReadOnly(bool on) { Send(SCI_SETREADONLY, on); }
bool TEditor::Overwrite() const { return Send(SCI_GETOVERTYPE) != 0; }
void TEditor::SetOverwrite(bool on) { Send(SCI_SETOVERTYPE, on); }
bool TEditor::CanUndo() const { return Send(SCI_CANUNDO) != 0; }
bool TEditor::CanRedo() const { return Send(SCI_CANREDO) != 0; }
void TEditor::Undo()
{
    Send(SCI_UNDO);
    Settle();
}

void TEditor::Redo()
{
    Send(SCI_REDO);
    Settle();
}

void TEditor::ClearUndo() { Send(SCI_EMPTYUNDOBUFFER); }
void TEditor::CopyToClipboard() { Send(SCI_COPY); }
void TEditor::CutToClipboard()
{
    Send(SCI_CUT);
    Settle();
}

void TEditor::PasteFromClipboard()
{
    const vcl::TClipboardContents clipboard = vcl::ReadClipboard({QStringLiteral("text/plain")});
    if (!clipboard.Read())
        return;
    // What this program copied is the toolkit's to read at once, a block copied as a rectangle too.
    if (!clipboard.Copied()) {
        Send(SCI_PASTE);
        Settle();
        return;
    }
    bool rectangular = false;
    const QByteArray text = fromMimeData(&clipboard.Mime(), rectangular);
    if (text.isEmpty() || ReadOnly())
        return;
    if (rectangular) {
        // Another program of this engine's that offers a rectangle has just answered: the engine
        // asks it once more.
        Send(SCI_PASTE);
        Settle();
        return;
    }
    PasteStream(text);
}

void TEditor::PasteSelectionAt(const vcl::TClipboardContents& selection, const QPoint& at)
{
    setFocus(Qt::MouseFocusReason);
    bool rectangular = false;
    const QByteArray text = fromMimeData(&selection.Mime(), rectangular);
    if (text.isEmpty() || ReadOnly())
        return;
    Send(SCI_SETEMPTYSELECTION, Send(SCI_POSITIONFROMPOINT, at.x(), at.y()));
    PasteStream(text);
}

// What the engine's paste does with a stream of text: the selection goes, a caret in the space
// past a line's end first fills it, and the text goes in as one step to undo.
void TEditor::PasteStream(const QByteArray& utf8)
{
    Send(SCI_BEGINUNDOACTION);
    const long main = Send(SCI_GETMAINSELECTION);
    const long caret = Send(SCI_GETSELECTIONNCARET, main);
    const long anchor = Send(SCI_GETSELECTIONNANCHOR, main);
    const long caretSpace = Send(SCI_GETSELECTIONNCARETVIRTUALSPACE, main);
    const long anchorSpace = Send(SCI_GETSELECTIONNANCHORVIRTUALSPACE, main);
    const bool caretFirst = caret < anchor || (caret == anchor && caretSpace <= anchorSpace);
    long space = caretFirst ? caretSpace : anchorSpace;
    Send(SCI_REPLACESEL, 0, reinterpret_cast<long>(""));
    long at = Send(SCI_GETCURRENTPOS);
    if (space > 0) {
        const long line = Send(SCI_LINEFROMPOSITION, at);
        if (Send(SCI_GETLINEINDENTPOSITION, line) == at) {
            Send(SCI_SETLINEINDENTATION, static_cast<unsigned long>(line), Send(SCI_GETLINEINDENTATION, line) + space);
            at = Send(SCI_GETLINEINDENTPOSITION, line);
        } else {
            const std::string blanks(static_cast<size_t>(space), ' ');
            Send(SCI_INSERTTEXT, static_cast<unsigned long>(at), reinterpret_cast<long>(blanks.c_str()));
            at += space;
        }
    }
    Send(SCI_SETEMPTYSELECTION, static_cast<unsigned long>(at));
    Send(SCI_ADDTEXT, static_cast<unsigned long>(utf8.size()), reinterpret_cast<long>(utf8.constData()));
    Send(SCI_ENDUNDOACTION);
    Settle();
}
void TEditor::SelectAll() { Send(SCI_SELECTALL); }

void TEditor::Clear()
{
    Send(SCI_CLEAR);
    Settle();
}

void TEditor::SelectWord()
{
    const long caret = Send(SCI_GETCURRENTPOS);
    const long start = Send(SCI_WORDSTARTPOSITION, caret, 1);
    const long end = Send(SCI_WORDENDPOSITION, caret, 1);
    Send(SCI_SETSEL, start, end);
}

// The lines the selection touches: a selection ending at the start of a line leaves that line out.
static void SelectedLines(const TEditor& editor, long anchor, long caret, long& first, long& last)
{
    const long from = std::min(anchor, caret);
    const long to = std::max(anchor, caret);
    first = editor.SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, static_cast<unsigned long>(from));
    last = editor.SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, static_cast<unsigned long>(to));
    if (last > first && editor.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, static_cast<unsigned long>(last)) == to)
        --last;
}

void TEditor::BlockIndent()
{
    long first = 0;
    long last = 0;
    SelectedLines(*this, Send(SCI_GETANCHOR), Send(SCI_GETCURRENTPOS), first, last);
    const std::string unit = prop_.Caret.SoftTab ? std::string(std::max(prop_.Caret.TabSpaceCount, 1), ' ') : "\t";
    Send(SCI_BEGINUNDOACTION);
    for (long line = first; line <= last; ++line) {
        const long start = Send(SCI_POSITIONFROMLINE, line);
        if (Send(SCI_GETLINEENDPOSITION, line) > start)
            ReplaceEngineText(start, start, unit);
    }
    Send(SCI_ENDUNDOACTION);
    Send(SCI_SETSEL, Send(SCI_POSITIONFROMLINE, first), Send(SCI_GETLINEENDPOSITION, last));
}

void TEditor::BlockUnindent()
{
    long first = 0;
    long last = 0;
    SelectedLines(*this, Send(SCI_GETANCHOR), Send(SCI_GETCURRENTPOS), first, last);
    const int width = std::max(prop_.Caret.TabSpaceCount, 1);
    Send(SCI_BEGINUNDOACTION);
    for (long line = first; line <= last; ++line) {
        const long start = Send(SCI_POSITIONFROMLINE, line);
        const std::string_view text = lineSource_->LineUtf8(static_cast<int>(line));
        long remove = 0;
        if (!text.empty() && text[0] == '\t')
            remove = 1;
        else
            while (remove < width && remove < static_cast<long>(text.size()) && text[remove] == ' ')
                ++remove;
        if (remove > 0)
            ReplaceEngineText(start, start + remove, {});
    }
    Send(SCI_ENDUNDOACTION);
    Send(SCI_SETSEL, Send(SCI_POSITIONFROMLINE, first), Send(SCI_GETLINEENDPOSITION, last));
}

std::string TEditor::ExpandTab(std::string_view text) const
{
    const int width = std::max(prop_.Caret.TabSpaceCount, 1);
    std::string out;
    int column = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\t') {
            const int spaces = width - column % width;
            out.append(spaces, ' ');
            column += spaces;
        } else if (win::IsDBCSLeadByte(c) && i + 1 < text.size()) {
            out += c;
            out += text[++i];
            column += 2;
        } else {
            out += c;
            column = (c == '\r' || c == '\n') ? 0 : column + 1;
        }
    }
    return out;
}

// Tokens -------------------------------------------------------------------------------------------------------

int TEditor::TokenAt(int64_t position, std::string* text) const
{
    if (text)
        text->clear();
    if (!colorizer_ || position < 0 || position > TextLength())
        return 0;
    const int line = LineOfPos(position);
    const int column = static_cast<int>(position - layout().LineSjisStart(line));
    const std::string lineText = LineText(line);
    if (column >= static_cast<int>(lineText.size()))
        return 0;
    const TRowAttributeData state = lexer_->StateAt(line);
    int kind = 0;
    colorizer_->Tokenize(lineText, state, [&](const TToken& token) {
        if (column >= token.Start && column < token.Start + token.Length) {
            kind = token.Kind;
            if (text)
                *text = lineText.substr(token.Start, token.Length);
        }
    });
    return kind;
}

int TEditor::TokenAtCaret(std::string* text) const { return TokenAt(CaretPos(), text); }

int TEditor::TokenAtPoint(QPoint point, std::string* text) const
{
    const int64_t position = PosFromPoint(point);
    if (position < 0) {
        if (text)
            text->clear();
        return 0;
    }
    return TokenAt(position, text);
}

void TEditor::SetHit(int64_t start, int64_t length)
{
    ClearHit();
    const long from = EngineFromPos(start);
    const long to = EngineFromPos(start + std::max<int64_t>(length, 0));
    for (int indicator : {kHitBackIndicator, kHitForeIndicator}) {
        Send(SCI_SETINDICATORCURRENT, indicator);
        Send(SCI_INDICATORFILLRANGE, from, to - from);
    }
    hitStart_ = start;
    hitLength_ = length;
}

void TEditor::ClearHit()
{
    const long length = Send(SCI_GETLENGTH);
    for (int indicator : {kHitBackIndicator, kHitForeIndicator}) {
        Send(SCI_SETINDICATORCURRENT, indicator);
        Send(SCI_INDICATORCLEARRANGE, 0, length);
    }
    hitStart_ = -1;
    hitLength_ = 0;
}

// Input limited to code page 932 --------------------------------------------------------------------------------

// Without NextLine, Left at the start of a line and Right at its end stay where they are (in
// virtual space Right goes on, as FreeCaret allows).
bool TEditor::StopsAtLineEdge(const QKeyEvent& event) const
{
    if (prop_.Caret.NextLine || (event.modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)) ||
        (event.key() != Qt::Key_Left && event.key() != Qt::Key_Right))
        return false;
    // Without Shift the key first lets a selection go, as it always does.
    if (!(event.modifiers() & Qt::ShiftModifier) && Send(SCI_GETANCHOR) != Send(SCI_GETCURRENTPOS))
        return false;
    const long caret = Send(SCI_GETCURRENTPOS);
    const long line = Send(SCI_LINEFROMPOSITION, caret);
    if (event.key() == Qt::Key_Left)
        return caret == Send(SCI_POSITIONFROMLINE, line) &&
               Send(SCI_GETSELECTIONNCARETVIRTUALSPACE, Send(SCI_GETMAINSELECTION)) == 0;
    return !prop_.Caret.FreeCaret && caret == Send(SCI_GETLINEENDPOSITION, line);
}

void TEditor::keyPressEvent(QKeyEvent* event)
{
    if (StopsAtLineEdge(*event)) {
        event->accept();
        return;
    }
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if ((event->key() == Qt::Key_V && modifiers == Qt::ControlModifier) ||
        (event->key() == Qt::Key_Insert && modifiers == Qt::ShiftModifier)) {
        PasteFromClipboard();
        event->accept();
        return;
    }
    const QString text = event->text();
    const QString limited = LimitToCodePage(text);
    if (limited == text) {
        QsciScintillaBase::keyPressEvent(event);
    } else {
        QKeyEvent copy(event->type(), event->key(), event->modifiers(), limited, event->isAutoRepeat(),
                       static_cast<ushort>(event->count()));
        QsciScintillaBase::keyPressEvent(&copy);
        event->setAccepted(copy.isAccepted());
    }
    // What the key changed is in the layout before an override goes on from here.
    Settle();
}

QString TEditor::EngineString(long from, long to) const
{
    if (to <= from)
        return {};
    const auto* p = reinterpret_cast<const char*>(Send(SCI_GETRANGEPOINTER, from, to - from));
    return QString::fromUtf8(p, to - from);
}

long TEditor::CodeUnits(long from, long to) const { return to <= from ? 0 : Send(SCI_COUNTCODEUNITS, from, to); }

QVariant TEditor::inputMethodQuery(Qt::InputMethodQuery query) const
{
    const long caret = Send(SCI_GETCURRENTPOS);
    const long anchor = Send(SCI_GETANCHOR);
    const long caretLine = Send(SCI_LINEFROMPOSITION, caret);
    const long lines = Send(SCI_GETLINECOUNT);
    // The surrounding text is the lines from the one of the selection's start to the one of its
    // end, so that caret and anchor both lie within it.
    const long from = Send(SCI_POSITIONFROMLINE, Send(SCI_LINEFROMPOSITION, std::min(caret, anchor)));
    const long to = Send(SCI_GETLINEENDPOSITION, Send(SCI_LINEFROMPOSITION, std::max(caret, anchor)));
    switch (query) {
    case Qt::ImSurroundingText:
        return EngineString(from, to);
    case Qt::ImCursorPosition:
        return static_cast<int>(CodeUnits(from, caret));
    case Qt::ImAnchorPosition:
        return static_cast<int>(CodeUnits(from, anchor));
    case Qt::ImCurrentSelection:
        return EngineString(std::min(caret, anchor), std::max(caret, anchor));
    case Qt::ImAbsolutePosition:
        return static_cast<int>(CodeUnits(0, caret));
    case Qt::ImTextBeforeCursor: {
        // The caret's line up to the caret; at the line's start the line before it as well, so
        // that the answer is empty only at the start of the text.
        long start = Send(SCI_POSITIONFROMLINE, caretLine);
        if (start == caret && caretLine > 0)
            start = Send(SCI_POSITIONFROMLINE, caretLine - 1);
        return EngineString(start, caret);
    }
    case Qt::ImTextAfterCursor: {
        long end = Send(SCI_GETLINEENDPOSITION, caretLine);
        if (end == caret && caretLine + 1 < lines)
            end = Send(SCI_GETLINEENDPOSITION, caretLine + 1);
        return EngineString(caret, end);
    }
    default:
        return QsciScintillaBase::inputMethodQuery(query);
    }
}

void TEditor::inputMethodEvent(QInputMethodEvent* event)
{
    const QString commit = LimitToCodePage(event->commitString());
    // Text the input method takes back (given in characters around the caret, as the queries
    // answer) is selected, so that the commit replaces it.
    if (event->replacementLength() > 0 && !ReadOnly()) {
        const long caret = Send(SCI_GETCURRENTPOS);
        const long start = Send(SCI_POSITIONRELATIVECODEUNITS, caret, event->replacementStart());
        const long end = Send(SCI_POSITIONRELATIVECODEUNITS, start, event->replacementLength());
        if (commit.isEmpty() && event->preeditString().isEmpty()) {
            ReplaceEngineText(start, end, {});
            return;
        }
        Send(SCI_SETSEL, start, end);
    }
    if (commit == event->commitString() && event->replacementLength() == 0) {
        QsciScintillaBase::inputMethodEvent(event);
        return;
    }
    QInputMethodEvent copy(event->preeditString(), event->attributes());
    copy.setCommitString(commit);
    QsciScintillaBase::inputMethodEvent(&copy);
}

// Text pasted or dropped in holds what the code page holds, with the lines ended by CR LF whatever
// ended them on the desktop.
QByteArray TEditor::fromMimeData(const QMimeData* source, bool& rectangular) const
{
    const QByteArray utf8 = QsciScintillaBase::fromMimeData(source, rectangular);
    const std::string limited =
        win::SjisToUtf8(win::CrLfLineEnds(win::Utf8ToSjis(std::string_view(utf8.constData(), utf8.size()))));
    return QByteArray(limited.data(), static_cast<qsizetype>(limited.size()));
}

QMimeData* TEditor::toMimeData(const QByteArray& text, bool rectangular) const
{
    QByteArray lines = text;
    lines.replace("\r\n", "\n");
    return QsciScintillaBase::toMimeData(lines, rectangular);
}

// Lines ------------------------------------------------------------------------------------------------------------
// The list view of the text: every line ends with a line break except perhaps the last, and a
// line break at the very end opens no further line (as a string list reads a text).

int TEditorLines::Count() const
{
    const int lines = editor_.LineCount();
    if (lines == 1 && editor_.layout().LineUtf8Length(0) == 0)
        return 0;
    return editor_.layout().LineUtf8Length(lines - 1) == 0 ? lines - 1 : lines;
}

std::string TEditorLines::Get(int index) const { return editor_.LineText(index); }

void TEditorLines::Put(int index, std::string_view text)
{
    if (index < 0 || index >= Count())
        return;
    const int64_t start = editor_.LineStart(index);
    editor_.ReplaceRange(start, start + editor_.layout().LineSjisLength(index), text);
}

void TEditorLines::Add(std::string_view text) { Insert(Count(), text); }

void TEditorLines::Insert(int index, std::string_view text)
{
    const int count = Count();
    index = std::clamp(index, 0, count);
    std::string line(text);
    line += "\r\n";
    if (index == count) {
        const int64_t end = editor_.TextLength();
        const int last = editor_.LineCount() - 1;
        if (count > 0 && editor_.layout().LineUtf8Length(last) > 0)
            line.insert(0, "\r\n");
        editor_.ReplaceRange(end, end, line);
    } else {
        const int64_t start = editor_.LineStart(index);
        editor_.ReplaceRange(start, start, line);
    }
}

void TEditorLines::Delete(int index)
{
    if (index < 0 || index >= Count())
        return;
    const int64_t start = editor_.LineStart(index);
    int64_t end = editor_.LineStart(index + 1);
    if (index + 1 >= editor_.LineCount())
        end = editor_.TextLength();
    editor_.ReplaceRange(start, end, {});
}

void TEditorLines::Clear() { editor_.SetText({}); }
std::string TEditorLines::Text() const { return editor_.Text(); }
void TEditorLines::SetText(std::string_view text) { editor_.SetText(text); }

void TEditorLines::BeginUpdate()
{
    if (updateCount_++ == 0)
        editor_.Send(QsciScintillaBase::SCI_BEGINUNDOACTION);
}

void TEditorLines::EndUpdate()
{
    if (updateCount_ > 0 && --updateCount_ == 0)
        editor_.Send(QsciScintillaBase::SCI_ENDUNDOACTION);
}

} // namespace ted
