// The view side of TRichEdit: the QTextDocument follows the core's document (text, character
// and paragraph formats, selection), and the display-dependent queries (wrapped lines, points)
// are answered from its layout.

#include "platform/richedit/ui/RichEdit.h"

#include "platform/richedit/CodePages.h"
#include "platform/vcl/FontFaces.h"
#include "platform/win/Codepage932.h"

#include <QAbstractTextDocumentLayout>
#include <QAccessible>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextList>

#include <algorithm>
#include <cmath>

namespace richedit {
namespace {

constexpr size_t kNone = static_cast<size_t>(-1);
constexpr QChar kBulletChar(0x2022);
constexpr int kRebuildBytes = 64 * 1024;

bool IsFixedPitch(const TCharAttrs& a) noexcept { return (a.pitchAndFamily & 0x03) == 1 || (a.pitchAndFamily & 0xF0) == 0x30; }

// The code page 932 text shown for a run: a bullet read from RTF is held as "?" and shown as
// a bullet. Either way one character stands for one character.
QString ViewText(const std::string& text, int from, int to, bool bullets)
{
    QString shown = win::SjisToQString(std::string_view(text).substr(static_cast<size_t>(from), static_cast<size_t>(to - from)));
    if (bullets)
        shown.replace(QChar(u'?'), QChar(0x2022));
    return shown;
}

// The format a bullet is drawn in: that of its paragraph's first character, or of the paragraph
// mark when the paragraph is empty.
QTextCharFormat BulletFormat(const QTextBlock& block)
{
    return block.begin().atEnd() ? block.charFormat() : block.begin().fragment().charFormat();
}

// A block's layout drops its shaped glyphs once laid out, so painting it shapes the text again
// and so does placing each edit mark in it. The blocks at the top of a new document, which the
// view shows first, keep them; the rest are shaped as they come into view.
void KeepShapesAtTheTop(QTextDocument& fresh)
{
    constexpr int kTopChars = 16 * 1024;
    for (QTextBlock block = fresh.begin(); block.isValid() && block.position() < kTopChars; block = block.next())
        block.layout()->setCacheEnabled(true);
}

} // namespace

QFont TRichEdit::DefaultQFont() const
{
    const TCharAttrs& a = core_.DefaultAttrs();
    return vcl::WindowsFont(a.face, a.height / 20.0, IsFixedPitch(a));
}

const QTextCharFormat& TRichEdit::ViewCharFormat(int format)
{
    const auto id = static_cast<size_t>(format);
    if (id >= viewFormats_.size()) {
        viewFormats_.resize(id + 1);
        viewFormatMade_.resize(id + 1, false);
    }
    if (viewFormatMade_[id])
        return viewFormats_[id];
    const TCharAttrs& a = core_.Document().CharAttrs(format);
    QTextCharFormat f;
    const QStringList families = vcl::FontFamilies(a.face, IsFixedPitch(a));
    if (!families.isEmpty())
        f.setFontFamilies(families);
    f.setFontPointSize(a.height / 20.0);
    f.setFontWeight((a.effects & CFE_BOLD) ? QFont::Bold : QFont::Normal);
    f.setFontItalic((a.effects & CFE_ITALIC) != 0);
    f.setFontUnderline((a.effects & CFE_UNDERLINE) != 0);
    f.setFontStrikeOut((a.effects & CFE_STRIKEOUT) != 0);
    if (!(a.effects & CFE_AUTOCOLOR))
        f.setForeground(QColor(a.color & 0xFF, a.color >> 8 & 0xFF, a.color >> 16 & 0xFF));
    viewFormats_[id] = f;
    viewFormatMade_[id] = true;
    return viewFormats_[id];
}

double TRichEdit::TwipsToPixels(long long twips) const
{
    const double dpi = logicalDpiX() > 0 ? logicalDpiX() : 96;
    return static_cast<double>(twips) * dpi / 1440.0;
}

QTextBlockFormat TRichEdit::ViewBlockFormat(int format) const
{
    const TParaAttrs& a = core_.Document().ParaAttrs(format);
    const auto px = [this](long long twips) { return TwipsToPixels(twips); };
    QTextBlockFormat block;
    block.setLeftMargin(px(static_cast<long long>(a.startIndent) + a.offset));
    block.setTextIndent(px(-static_cast<long long>(a.offset)));
    block.setRightMargin(px(a.rightIndent));
    block.setAlignment(a.alignment == PFA_CENTER  ? Qt::AlignHCenter
                       : a.alignment == PFA_RIGHT ? (Qt::AlignRight | Qt::AlignAbsolute)
                                                  : (Qt::AlignLeft | Qt::AlignAbsolute));
    QList<QTextOption::Tab> tabs;
    for (int tab : a.tabs) {
        if (tab > 0)
            tabs.append(QTextOption::Tab(px(tab), QTextOption::LeftTab));
    }
    block.setTabPositions(tabs);
    return block;
}

void TRichEdit::ApplyBlockFormat(QTextCursor& cursor, size_t paragraph)
{
    const TParagraph& p = core_.Document().Paragraph(paragraph);
    const TParaAttrs& a = core_.Document().ParaAttrs(p.format);
    QTextBlockFormat block = cursor.blockFormat();
    block.merge(ViewBlockFormat(p.format));
    cursor.setBlockFormat(block);
    if (p.text.empty())
        cursor.setBlockCharFormat(ViewCharFormat(p.MarkFormat()));
    ApplyBullets(cursor, a);
}

// A bulleted paragraph shows its bullet at the start indent and the text of every line, the
// first one too, at the offset; where the offset leaves no room for the bullet and a blank, the
// text starts behind them. The block stays in a list of its own, but the view draws the bullet
// itself (PaintBullets): Qt's marker would stand just left of the first line's text, and its
// list indent would move the text.
void TRichEdit::ApplyBullets(QTextCursor& cursor, const TParaAttrs& a)
{
    QTextList* list = cursor.block().textList();
    if (a.numbering != PFN_BULLET) {
        if (list != nullptr)
            list->remove(cursor.block());
        return;
    }
    if (list == nullptr) {
        QTextListFormat bullets;
        bullets.setStyle(QTextListFormat::ListStyleUndefined);
        bullets.setIndent(0);
        cursor.createList(bullets);
    }
    const QFontMetricsF metrics(BulletFont(cursor.block()), this);
    const double room = metrics.horizontalAdvance(kBulletChar) + metrics.horizontalAdvance(QLatin1Char(' '));
    QTextBlockFormat text;
    text.setLeftMargin(TwipsToPixels(a.startIndent) + std::max(TwipsToPixels(a.offset), room));
    text.setTextIndent(0);
    cursor.mergeBlockFormat(text);
}

// The bullet takes the format of its paragraph's first character (of the paragraph mark when
// the paragraph is empty). The block's own character format will not do: a block made behind
// text carries over that text's format, a heading's for the first bullet after one.
QFont TRichEdit::BulletFont(const QTextBlock& block) const
{
    return BulletFormat(block).font().resolve(document()->defaultFont());
}

QRectF TRichEdit::BulletRect(size_t paragraph) const
{
    const TRichText& doc = core_.Document();
    if (paragraph >= doc.ParagraphCount() || doc.ParaAttrs(doc.Paragraph(paragraph).format).numbering != PFN_BULLET)
        return {};
    if (!ViewHolds(doc.ParagraphCharStart(paragraph)))
        const_cast<TRichEdit*>(this)->CompleteView();
    const QTextBlock block = document()->findBlockByNumber(static_cast<int>(paragraph));
    if (!block.isValid())
        return {};
    document()->documentLayout()->blockBoundingRect(block);
    const QTextLayout* layout = block.layout();
    if (layout == nullptr || layout->lineCount() == 0)
        return {};
    const QTextLine first = layout->lineAt(0);
    const QFontMetricsF metrics(BulletFont(block), this);
    const TParaAttrs& a = doc.ParaAttrs(doc.Paragraph(paragraph).format);
    const double x = layout->position().x() + TwipsToPixels(a.startIndent) - horizontalScrollBar()->value();
    const double baseline = layout->position().y() + first.y() + first.ascent() - verticalScrollBar()->value();
    return QRectF(x, baseline - metrics.ascent(), metrics.horizontalAdvance(kBulletChar), metrics.height());
}

void TRichEdit::PaintBullets(QPainter& painter, const QRect& area)
{
    const TRichText& doc = core_.Document();
    const int top = area.top() + verticalScrollBar()->value();
    for (QTextBlock block = cursorForPosition(QPoint(0, area.top())).block(); block.isValid(); block = block.next()) {
        const QRectF bounds = document()->documentLayout()->blockBoundingRect(block);
        if (bounds.top() > top + area.height())
            break;
        const auto paragraph = static_cast<size_t>(block.blockNumber());
        if (block.textList() == nullptr || paragraph >= doc.ParagraphCount())
            continue;
        const QRectF cell = BulletRect(paragraph);
        if (cell.isEmpty())
            continue;
        const QFont font = BulletFont(block);
        const QTextCharFormat format = BulletFormat(block);
        painter.setFont(font);
        painter.setPen(format.hasProperty(QTextFormat::ForegroundBrush) ? format.foreground().color()
                                                                         : palette().color(QPalette::Text));
        painter.drawText(QPointF(cell.left(), cell.top() + QFontMetricsF(font, this).ascent()), QString(kBulletChar));
    }
}

void TRichEdit::paintEvent(QPaintEvent* e)
{
    QTextEdit::paintEvent(e);
    QPainter painter(viewport());
    PaintBullets(painter, e->rect());
}

// A whole new document in one pass: each block is inserted with its format, instead of being
// inserted plain and formatted afterwards (which changes every block a second time). Text in one
// character format that runs on over paragraphs of one paragraph format is inserted in one piece
// with paragraph separators: the cursor starts each of its blocks with the current block's
// format and the text's character format, which is what inserting them one by one would give.
void TRichEdit::BuildDocument(QTextCursor& cursor, size_t paragraphs)
{
    const TRichText& doc = core_.Document();
    std::vector<QTextBlockFormat> blockFormats;
    std::vector<bool> made;
    const auto blockFormat = [&](int format) -> const QTextBlockFormat& {
        const auto id = static_cast<size_t>(format);
        if (id >= blockFormats.size()) {
            blockFormats.resize(id + 1);
            made.resize(id + 1, false);
        }
        if (!made[id]) {
            blockFormats[id] = ViewBlockFormat(format);
            made[id] = true;
        }
        return blockFormats[id];
    };
    QString pending;
    int pendingFormat = -1;
    const auto flush = [&] {
        if (!pending.isEmpty())
            cursor.insertText(pending, ViewCharFormat(pendingFormat));
        pending.clear();
    };
    std::vector<size_t> bulleted;
    size_t current = kNone;
    int currentParaFormat = -1;
    const size_t last = std::min(paragraphs, doc.ParagraphCount()) - 1;
    const int end = doc.ParagraphStart(last) + static_cast<int>(doc.Paragraph(last).text.size());
    doc.ForEachRun(0, end, [&](size_t para, int pf, int pt, int format) {
        if (para != current) {
            const TParagraph& p = doc.Paragraph(para);
            if (current == kNone) {
                cursor.setBlockFormat(blockFormat(p.format));
                if (p.text.empty())
                    cursor.setBlockCharFormat(ViewCharFormat(p.MarkFormat()));
            } else if (!pending.isEmpty() && !p.text.empty() && p.format == currentParaFormat) {
                pending += QChar::ParagraphSeparator;
            } else {
                flush();
                if (p.text.empty()) {
                    cursor.insertBlock(blockFormat(p.format), ViewCharFormat(p.MarkFormat()));
                } else {
                    // The character format insertBlock() would carry over: the one before the cursor.
                    QTextCharFormat carried = cursor.charFormat();
                    carried.clearProperty(QTextFormat::ObjectType);
                    cursor.insertBlock(blockFormat(p.format), carried);
                }
            }
            if (doc.ParaAttrs(p.format).numbering == PFN_BULLET)
                bulleted.push_back(para);
            current = para;
            currentParaFormat = p.format;
        }
        if (pt > pf) {
            if (format != pendingFormat)
                flush();
            pendingFormat = format;
            const bool bullets = (doc.CharAttrs(format).effects & kBulletGlyph) != 0;
            pending += ViewText(doc.Paragraph(para).text, pf, pt, bullets);
        }
    });
    flush();
    for (const size_t para : bulleted) {
        QTextCursor at(cursor.document()->findBlockByNumber(static_cast<int>(para)));
        ApplyBullets(at, doc.ParaAttrs(doc.Paragraph(para).format));
    }
}

// Inserts the core's text [from, to) at the cursor, run by run.
void TRichEdit::InsertParagraphs(QTextCursor& cursor, int from, int to)
{
    const TRichText& doc = core_.Document();
    size_t current = kNone;
    doc.ForEachRun(from, to, [&](size_t para, int pf, int pt, int format) {
        if (para != current) {
            if (current != kNone)
                cursor.insertBlock();
            current = para;
        }
        if (pt > pf) {
            const bool bullets = (doc.CharAttrs(format).effects & kBulletGlyph) != 0;
            cursor.insertText(ViewText(doc.Paragraph(para).text, pf, pt, bullets), ViewCharFormat(format));
        }
    });
}

void TRichEdit::DocumentReset()
{
    if (viewUpdate_ > 0) {
        viewStale_ = true;
        return;
    }
    RebuildView();
}

void TRichEdit::EndViewUpdate()
{
    if (viewUpdate_ > 0 && --viewUpdate_ == 0)
        FlushView();
}

void TRichEdit::FlushView()
{
    if (viewStale_) {
        viewStale_ = false;
        selectionStale_ = false;
        RebuildView();
    } else if (selectionStale_) {
        selectionStale_ = false;
        SyncViewSelection();
    }
}

// A new document is built apart from the view and then shown: filling the shown document
// would lay out every line at once, while a document handed to the view is laid out as far as
// it is seen and the rest in the background.
//
// Qt lays out a new document in steps some two thousand pixels deep, more than a view shows,
// and the blocks below the view cost as much to build again. So a long text is shown first as
// far as it fills the view, and whole as soon as the events waiting are handled (completion_).
// Until then everything that could reach past that start shows the whole text first: a query
// or selection beyond it, any change, scrolling or resizing that would bring its end into
// view, and any input.
void TRichEdit::RebuildView()
{
    completion_.stop();
    const size_t all = core_.Document().ParagraphCount();
    ShowDocument(StartParagraphs());
    if (viewEnd_ >= 0) {
        if (!ViewHolds(CharOf(core_.Anchor())) || !ViewHolds(CharOf(core_.Caret())) || ViewShowsItsEnd())
            ShowDocument(all);
        else
            completion_.start();
    }
    SyncViewSelection();
}

void TRichEdit::CompleteView()
{
    completion_.stop();
    // A view held back is built anew from the changed text when it is released.
    if (viewEnd_ < 0 || viewStale_)
        return;
    const int vertical = verticalScrollBar()->value();
    const int horizontal = horizontalScrollBar()->value();
    ShowDocument(core_.Document().ParagraphCount());
    SyncViewSelection();
    verticalScrollBar()->setValue(vertical);
    horizontalScrollBar()->setValue(horizontal);
}

// The view's size and its line measures in the default font, for estimating how many lines a
// text takes. A hidden view gets its size from the window around it when it shows, and may be
// smaller until then: it is taken as large as that window.
TRichEdit::LineMeasure TRichEdit::MeasureLines() const
{
    QSize size = viewport()->size();
    if (!isVisible() && parentWidget() != nullptr)
        size = size.expandedTo(parentWidget()->size());
    const QFontMetrics metrics(DefaultQFont(), this);
    LineMeasure measure;
    measure.lineHeight = std::max(1, metrics.lineSpacing());
    measure.viewLines = size.height() / measure.lineHeight + 1;
    measure.perLine = std::max(1, size.width() / std::max(1, metrics.averageCharWidth()));
    return measure;
}

// The lines a paragraph `narrow` narrow characters wide is estimated to take, at least one.
int TRichEdit::LineMeasure::LinesOf(int narrow) const
{
    return 1 + narrow / perLine;
}

// As many paragraphs as fill the view with some room. Lines are counted as if every character
// were narrow, so that the start surely fills the view. Short texts are shown whole at once.
size_t TRichEdit::StartParagraphs() const
{
    const TRichText& doc = core_.Document();
    const size_t count = doc.ParagraphCount();
    if (core_.GetTextLength() <= kRebuildBytes || QAccessible::isActive())
        return count;
    const LineMeasure measure = MeasureLines();
    const int wanted = measure.viewLines + measure.viewLines / 4 + 2;
    int counted = 0;
    size_t n = 0;
    for (; n < count && counted < wanted; ++n)
        counted += measure.LinesOf(doc.Paragraph(n).chars);
    return n;
}

// The height the paragraphs from `first` on are estimated to take, a double-byte character
// counting as two narrow ones. The start of a long text is shown with this room below it, so
// that its scroll bar shows about the size and place it will have once the whole text is shown.
int TRichEdit::EstimatedHeightFrom(size_t first) const
{
    const TRichText& doc = core_.Document();
    const LineMeasure measure = MeasureLines();
    qint64 lines = 0;
    for (size_t n = first; n < doc.ParagraphCount(); ++n)
        lines += measure.LinesOf(static_cast<int>(doc.Paragraph(n).text.size()));
    return static_cast<int>(std::min<qint64>(lines * measure.lineHeight, QWIDGETSIZE_MAX));
}

// The start of the text shown ends above the view's bottom edge.
bool TRichEdit::ViewShowsItsEnd() const
{
    const QRectF last = document()->documentLayout()->blockBoundingRect(document()->lastBlock());
    return last.top() - verticalScrollBar()->value() < viewport()->height();
}

void TRichEdit::ShowDocument(size_t paragraphs)
{
    mirroring_ = true;
    viewFormats_.clear();
    viewFormatMade_.clear();
    QTextDocument* old = document();
    auto* fresh = new QTextDocument(this);
    fresh->setUndoRedoEnabled(false);
    fresh->setDefaultFont(old->defaultFont());
    fresh->setDefaultTextOption(old->defaultTextOption());
    fresh->setDocumentMargin(old->documentMargin());
    ApplyRectMargins(*fresh);
    // Wrapped at the window's width, the text gets no width until the view gives it that one: the
    // layout the view makes for the document would otherwise lay out the start of the text once
    // unwrapped before the view sets the width and lays it out again. (Unwrapped, the view takes
    // the width from what that first layout found.)
    if (WordWrap())
        fresh->setPageSize(QSizeF(0, 0));

    const TRichText& doc = core_.Document();
    const size_t count = doc.ParagraphCount();
    paragraphs = std::clamp<size_t>(paragraphs, 1, count);
    QTextCursor cursor(fresh);
    cursor.beginEditBlock();
    BuildDocument(cursor, paragraphs);
    cursor.endEditBlock();
    KeepShapesAtTheTop(*fresh);
    viewEnd_ = paragraphs < count ? doc.ParagraphCharStart(paragraphs) - 1 : -1;
    if (viewEnd_ >= 0) {
        QTextFrameFormat frame = fresh->rootFrame()->frameFormat();
        frame.setBottomMargin(frame.bottomMargin() + EstimatedHeightFrom(paragraphs));
        fresh->rootFrame()->setFrameFormat(frame);
    }

    const QPointer<QTextDocument> previous(old);
    // A long text will need the scroll bar: shown from the start, it spares a second layout at
    // the narrower width once the first one finds the text too long.
    const Qt::ScrollBarPolicy policy = verticalScrollBarPolicy();
    const bool guessBar = policy == Qt::ScrollBarAsNeeded && core_.GetTextLength() > kRebuildBytes;
    if (guessBar)
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setDocument(fresh);
    if (guessBar)
        setVerticalScrollBarPolicy(policy);
    if (previous && previous->parent() == this)
        delete previous.data();
    mirroring_ = false;
}

bool TRichEdit::ChangeLeftToWholeView()
{
    if (viewUpdate_ > 0) {
        viewStale_ = true;
        return true;
    }
    // A view that holds only the start of the text is built whole, change and all.
    if (viewEnd_ >= 0) {
        CompleteView();
        return true;
    }
    return false;
}

void TRichEdit::ApplyBlockFormats(size_t first, size_t last)
{
    QTextBlock block = document()->findBlock(core_.Document().ParagraphCharStart(first));
    for (size_t i = first; i <= last && block.isValid(); ++i, block = block.next()) {
        QTextCursor at(block);
        ApplyBlockFormat(at, i);
    }
}

void TRichEdit::TextReplaced(int from, int to, int oldCharFrom, int oldCharTo)
{
    if (ChangeLeftToWholeView())
        return;
    // A large insertion is shown faster by a new document than by laying out the old one.
    if (to - from > kRebuildBytes) {
        RebuildView();
        return;
    }
    mirroring_ = true;
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    cursor.setPosition(oldCharFrom);
    cursor.setPosition(oldCharTo, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    InsertParagraphs(cursor, from, to);
    // Joined or split paragraphs: each takes the core's paragraph format again.
    const TRichText& doc = core_.Document();
    ApplyBlockFormats(doc.ParagraphAt(from), doc.ParagraphAt(to));
    cursor.endEditBlock();
    mirroring_ = false;
}

void TRichEdit::CharFormatChanged(int from, int to)
{
    if (ChangeLeftToWholeView())
        return;
    mirroring_ = true;
    const TRichText& doc = core_.Document();
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    doc.ForEachRun(from, to, [&](size_t para, int pf, int pt, int format) {
        const int start = doc.ParagraphStart(para);
        if (pt > pf) {
            cursor.setPosition(CharOf(start + pf));
            cursor.setPosition(CharOf(start + pt), QTextCursor::KeepAnchor);
            cursor.setCharFormat(ViewCharFormat(format));
        } else if (doc.Paragraph(para).text.empty()) {
            cursor.setPosition(CharOf(start));
            cursor.setBlockCharFormat(ViewCharFormat(doc.Paragraph(para).MarkFormat()));
        }
    });
    // A bullet changes with its paragraph's first character, and so may the room it takes.
    const size_t last = doc.ParagraphAt(to);
    for (size_t para = doc.ParagraphAt(from); para <= last; ++para) {
        const TParaAttrs& a = doc.ParaAttrs(doc.Paragraph(para).format);
        if (a.numbering != PFN_BULLET)
            continue;
        QTextCursor at(document()->findBlockByNumber(static_cast<int>(para)));
        ApplyBullets(at, a);
    }
    cursor.endEditBlock();
    mirroring_ = false;
}

void TRichEdit::ParaFormatChanged(size_t first, size_t last)
{
    if (ChangeLeftToWholeView())
        return;
    mirroring_ = true;
    ApplyBlockFormats(first, last);
    mirroring_ = false;
}

void TRichEdit::SelectionChanged()
{
    if (fromView_)
        return;
    if (viewUpdate_ > 0)
        selectionStale_ = true;
    else
        SyncViewSelection();
}

void TRichEdit::SyncViewSelection()
{
    const int anchor = CharOf(core_.Anchor());
    const int caret = CharOf(core_.Caret());
    if (!ViewHolds(anchor) || !ViewHolds(caret)) {
        CompleteView();
        return;  // which shows the selection
    }
    QTextCursor cursor = textCursor();
    if (cursor.anchor() == anchor && cursor.position() == caret)
        return;
    mirroring_ = true;
    cursor.setPosition(anchor);
    cursor.setPosition(caret, QTextCursor::KeepAnchor);
    setTextCursor(cursor);
    mirroring_ = false;
}

void TRichEdit::ViewSelectionMoved()
{
    if (mirroring_)
        return;
    const QTextCursor cursor = textCursor();
    fromView_ = true;
    core_.SetSelection(ByteOf(cursor.anchor()), ByteOf(cursor.position()));
    fromView_ = false;
}

bool TRichEdit::WordWrap() const { return lineWrapMode() != QTextEdit::NoWrap; }

void TRichEdit::SetWordWrap(bool value)
{
    CompleteView();
    setLineWrapMode(value ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
}

void TRichEdit::SetRectMargins(int left, int top, int right, int bottom)
{
    rectMargins_[0] = left;
    rectMargins_[1] = top;
    rectMargins_[2] = right;
    rectMargins_[3] = bottom;
    ApplyRectMargins(*document());
}

// The text keeps a few pixels from the frame, as the control's own formatting rectangle does,
// and the margins set lie inside that.
void TRichEdit::ApplyRectMargins(QTextDocument& view) const
{
    constexpr int kInset = 3;
    QTextFrameFormat frame = view.rootFrame()->frameFormat();
    frame.setLeftMargin(kInset + rectMargins_[0]);
    frame.setTopMargin(kInset + rectMargins_[1]);
    frame.setRightMargin(kInset + rectMargins_[2]);
    frame.setBottomMargin(kInset + rectMargins_[3]);
    view.rootFrame()->setFrameFormat(frame);
}

namespace {

// The block's layout, laid out as far as the view goes.
QTextLayout* LaidOut(const QTextDocument* view, const QTextBlock& block)
{
    view->documentLayout()->blockBoundingRect(block);
    return block.layout();
}

int LineCountOf(const QTextDocument* view, const QTextBlock& block)
{
    const QTextLayout* layout = LaidOut(view, block);
    return layout != nullptr && layout->lineCount() > 0 ? layout->lineCount() : 1;
}

// The start of the first line the view shows. A hit test on the border between two lines answers
// the upper one, which lies wholly above the view when a line starts exactly at its top.
QTextCursor TopOfView(const QTextEdit& edit)
{
    QTextCursor cursor = edit.cursorForPosition(QPoint(0, 0));
    const QRect line = edit.cursorRect(cursor);
    if (line.top() + line.height() <= 0 && cursor.movePosition(QTextCursor::Down))
        cursor.movePosition(QTextCursor::StartOfLine);
    return cursor;
}

} // namespace

QTextBlock TRichEdit::BlockOfLine(int line, int& lineInBlock) const
{
    int seen = 0;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        const int count = LineCountOf(document(), block);
        if (line < seen + count) {
            lineInBlock = line - seen;
            return block;
        }
        seen += count;
    }
    lineInBlock = 0;
    return QTextBlock();
}

int TRichEdit::GetLineCount() const
{
    if (!WordWrap())
        return core_.GetLineCount();
    const_cast<TRichEdit*>(this)->CompleteView();
    int count = 0;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        count += LineCountOf(document(), block);
    return count;
}

int TRichEdit::LineIndex(int line) const
{
    if (line == -1)
        line = LineFromChar(core_.Caret());
    if (!WordWrap())
        return core_.LineIndex(line);
    if (line < 0)
        return -1;
    int inBlock = 0;
    QTextBlock block = BlockOfLine(line, inBlock);
    if (viewEnd_ >= 0 && (!block.isValid() || block == document()->lastBlock())) {
        const_cast<TRichEdit*>(this)->CompleteView();
        block = BlockOfLine(line, inBlock);
    }
    if (!block.isValid())
        return -1;
    const QTextLayout* layout = block.layout();
    const int start = layout != nullptr && inBlock < layout->lineCount() ? layout->lineAt(inBlock).textStart() : 0;
    return ByteOf(block.position() + start);
}

int TRichEdit::LineFromChar(int pos) const
{
    if (pos < 0)
        pos = core_.SelStart();
    if (!WordWrap())
        return core_.LineFromChar(pos);
    const int charPos = CharOf(pos);
    if (!ViewHolds(charPos))
        const_cast<TRichEdit*>(this)->CompleteView();
    const QTextBlock target = document()->findBlock(charPos);
    int line = 0;
    for (QTextBlock block = document()->begin(); block.isValid() && block != target; block = block.next())
        line += LineCountOf(document(), block);
    const QTextLayout* layout = LaidOut(document(), target);
    if (layout != nullptr && layout->lineCount() > 0) {
        const QTextLine inBlock = layout->lineForTextPosition(charPos - target.position());
        if (inBlock.isValid())
            line += inBlock.lineNumber();
    }
    return line;
}

int TRichEdit::LineLength(int pos) const
{
    if (!WordWrap())
        return core_.LineLength(pos);
    const int line = LineFromChar(pos);
    const int start = LineIndex(line);
    const int next = LineIndex(line + 1);
    const TRichText& doc = core_.Document();
    const size_t para = doc.ParagraphAt(start);
    const int paraEnd = doc.ParagraphStart(para) + static_cast<int>(doc.Paragraph(para).text.size());
    const int end = next < 0 || next > paraEnd ? paraEnd : next;
    return end - start;
}

std::string TRichEdit::GetLine(int line) const
{
    if (!WordWrap())
        return core_.GetLine(line);
    const int start = LineIndex(line);
    if (start < 0)
        return {};
    return core_.GetTextRange(start, start + LineLength(start));
}

int TRichEdit::GetFirstVisibleLine() const
{
    return LineFromChar(ByteOf(TopOfView(*this).position()));
}

CHARRANGE TRichEdit::VisibleLineStarts(int count) const
{
    const QTextCursor top = TopOfView(*this);
    QTextBlock block = top.block();
    if (!block.isValid())
        return CHARRANGE{0, core_.GetTextLength()};
    const bool wrap = WordWrap();
    int lineInBlock = 0;
    if (wrap) {
        const QTextLayout* layout = LaidOut(document(), block);
        if (layout != nullptr && layout->lineCount() > 0) {
            const QTextLine line = layout->lineForTextPosition(top.position() - block.position());
            lineInBlock = line.isValid() ? line.lineNumber() : 0;
        }
    }
    const auto lineStart = [&](const QTextBlock& b, int line) {
        const QTextLayout* layout = b.layout();
        const int start = wrap && layout != nullptr && line < layout->lineCount() ? layout->lineAt(line).textStart() : 0;
        return ByteOf(b.position() + start);
    };
    CHARRANGE range{lineStart(block, lineInBlock), core_.GetTextLength()};
    int remaining = std::max(0, count);
    for (; block.isValid(); block = block.next()) {
        const int lines = wrap ? LineCountOf(document(), block) : 1;
        if (lineInBlock + remaining < lines) {
            range.cpMax = lineStart(block, lineInBlock + remaining);
            return range;
        }
        remaining -= lines - lineInBlock;
        lineInBlock = 0;
    }
    // Past the start of the text the view holds: counted again over the whole text.
    if (viewEnd_ >= 0) {
        const_cast<TRichEdit*>(this)->CompleteView();
        return VisibleLineStarts(count);
    }
    return range;
}

CHARRANGE TRichEdit::VisibleRange() const
{
    const int first = VisibleLineStarts(0).cpMin;
    QTextCursor bottom = cursorForPosition(QPoint(0, std::max(0, viewport()->height() - 1)));
    bottom.movePosition(QTextCursor::EndOfLine);
    return CHARRANGE{first, std::max(first, ByteOf(bottom.position()))};
}

void TRichEdit::LineScroll(int lines)
{
    CompleteView();
    const int target = std::max(0, GetFirstVisibleLine() + lines);
    int inBlock = 0;
    QTextBlock block = WordWrap() ? BlockOfLine(target, inBlock) : document()->findBlockByNumber(target);
    if (!block.isValid()) {
        block = document()->lastBlock();
        inBlock = 0;
    }
    const QTextLayout* layout = LaidOut(document(), block);
    double y = document()->documentLayout()->blockBoundingRect(block).top();
    if (layout != nullptr && inBlock < layout->lineCount())
        y += layout->lineAt(inBlock).y();
    verticalScrollBar()->setValue(static_cast<int>(std::lround(y)));
}

void TRichEdit::ScrollCaret()
{
    FlushView();
    ensureCursorVisible();
}

QPoint TRichEdit::PosFromChar(int pos) const
{
    if (!ViewHolds(CharOf(pos)))
        const_cast<TRichEdit*>(this)->CompleteView();
    QTextCursor cursor(document());
    cursor.setPosition(CharOf(pos));
    return cursorRect(cursor).topLeft();
}

int TRichEdit::CharFromPos(const QPoint& point) const
{
    if (viewEnd_ >= 0 && !viewport()->rect().contains(point))
        const_cast<TRichEdit*>(this)->CompleteView();
    return ByteOf(cursorForPosition(point).position());
}

} // namespace richedit
