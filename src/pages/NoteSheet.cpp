/*
 * Shows one tree node in a notebook tab, with a rich editor, a plain editor or a browser pane for
 * the body, a date panel above and an attachment list below. SetNode loads the node's body, caret,
 * marks, dates and attachments into these widgets, and StoreText carries the editor's state back,
 * so StoreText has to run before another node is set. The node's DocType decides which editor
 * nearly every method works on. Edits pass through NotifyModified, whose modified_ flag decides
 * whether StoreText writes the body. The free functions at the top compute captions, images,
 * counts and positions without a tab.
 */
#include "pages/NoteSheet.h"

#include "editors/EditEx.h"
#include "editors/LetterConv.h"
#include "editors/RichEditEx.h"
#include "editors/RichInitApply.h"
#include "editors/TextEditor.h"
#include "pages/AttachListView.h"
#include "pages/BrowserView.h"
#include "pages/DatePanel.h"
#include "pages/NotePage.h"
#include "platform/vcl/Guard.h"
#include "platform/win/Clock.h"
#include "platform/win/Codepage932.h"
#include "platform/win/Exception.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Screen.h"
#include "storage/TreeNode.h"

#include <QApplication>
#include <QFontMetrics>
#include <QIODevice>
#include <QMenu>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>

namespace orrelin {

using namespace win::literals;

// The limit counts bytes of the title alone: the dots and the doubled ampersands come on top of
// it. With maxWidth 5, three double-byte characters (6 bytes) are cut to two (4 bytes), since the
// third would end at byte 6, and "..." then makes 7.
std::string NoteCaption(std::string_view title, int maxWidth, bool ellipsis)
{
    std::string text(title);
    if (maxWidth > 4 && text.size() > static_cast<size_t>(maxWidth)) {
        // Cut at the last character boundary within the width, so that no lead byte is left
        // without its trail byte.
        size_t end = 0;
        while (end < text.size()) {
            const size_t next = end + win::CharLengthAt(text, end);
            if (next > static_cast<size_t>(maxWidth))
                break;
            end = next;
        }
        text.resize(end);
        if (ellipsis)
            text += "...";
    }
    // A single '&' in a tab caption marks a shortcut letter, so each one is doubled to be shown as
    // itself. This is done after the cut, so that a pair is never split.
    std::string caption;
    caption.reserve(text.size());
    for (const char c : text) {
        caption += c;
        if (c == '&')
            caption += '&';
    }
    return caption;
}

// When both losses are reported the picture message wins. With neither bit set the result is
// empty, and the rich editor's paste handler passes that on as the status text too.
std::string PasteLossText(unsigned losses)
{
    if (losses & richedit::TRichEdit::plPicture)
        return "画像は貼り付けられません（リッチテキストには画像を入れられません）。"_sj;
    if (losses & richedit::TRichEdit::plHtmlFormat)
        return "HTMLの書式は貼り付けられません。テキストだけを貼り付けました。"_sj;
    return {};
}

// Read-only hides the attachment state, so 4 and 8 are never added together and the highest index
// is 2 + 1 + 8 = 11. A locked, read-only plain-text node gives 2 + 1 + 4 = 7.
int NoteTabImage(bool locked, bool plainText, bool readOnly, bool attachmentEdited)
{
    int index = locked ? 2 : 0;
    if (plainText)
        ++index;
    if (readOnly)
        index += 4;
    else if (attachmentEdited)
        index += 8;
    return index;
}

// Line breaks count neither as characters nor as bytes, and a break at the very end opens no
// further line: "ab" with a break after it is one line of 2 characters. Empty text gives zero for
// all four counts.
R_TextCount CountTextOf(std::string_view text)
{
    R_TextCount count;
    const std::string lines = NormalizeTextBody(text, false);
    size_t start = 0;
    while (start < lines.size()) {
        // The last line may have no line break after it.
        const size_t end = std::min(lines.find("\r\n", start), lines.size());
        const std::string_view line = std::string_view(lines).substr(start, end - start);
        // Characters are counted on the converted string, so a double-byte character is 1 in Chars
        // and 2 in Bytes.
        const int64_t chars = win::SjisToQString(line).size();
        count.Chars += chars;
        count.Bytes += static_cast<int64_t>(line.size());
        ++count.Lines;
        // Rows are those of manuscript paper 20 characters wide. An empty line still takes one
        // row, 20 characters take one, 21 take (21 - 1) / 20 + 1 = 2, and 41 take 3.
        count.Rows += chars <= 20 ? 1 : (chars - 1) / 20 + 1;
        // Skips the two bytes of the break. After a last line without a break this lands beyond
        // the end, which also ends the loop.
        start = end + 2;
    }
    return count;
}

// The extension is compared exactly, in lower case and without its dot.
bool IsBrowserExtension(std::string_view ext)
{
    return ext == "html" || ext == "wiki" || ext == "mht";
}

// A list that would pass the right edge is moved left until it ends there. With the caret at y
// 700, a line of 16, a list 200 high and the bottom at 900, the list would end at 916, so it goes
// above the caret, at 500.
QPoint InputSupportPos(QPoint caret, int lineHeight, QSize list, const vcl::TRect& workArea)
{
    const int left = caret.x() + list.width() > workArea.Right ? workArea.Right - list.width() : caret.x();
    // Under the line only when the whole list stays above the bottom: the caret's own line counts.
    const int below = caret.y() + lineHeight;
    const int top = below + list.height() <= workArea.Bottom ? below : caret.y() - list.height();
    return {left, top};
}

namespace {

// Holds the rich editor's update lock for as long as it lives, exceptions included.
class RichUpdateLock {
public:
    explicit RichUpdateLock(T_RichEditEx& editor) : editor_(editor) { editor_.LockUpdate(); }
    ~RichUpdateLock() { editor_.UnlockUpdate(); }
    RichUpdateLock(const RichUpdateLock&) = delete;
    RichUpdateLock& operator=(const RichUpdateLock&) = delete;

private:
    T_RichEditEx& editor_;
};


} // namespace

// Builds the widgets in their order from top to bottom. Both editors take the stretch, because
// only one of them is meant to be visible at a time, and both start hidden until UpdateView picks
// one. The attachment list is left out here and made by FillAttachList when a node first needs it.
T_NoteSheet::T_NoteSheet(T_NotePage& page, QWidget* parent) : vcl::TTabSheet(parent), page_(page)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    dateContainer_ = new QWidget(this);
    dateContainer_->setObjectName(QStringLiteral("dateContainer"));
    dateContainer_->hide();
    layout->addWidget(dateContainer_);
    auto* dateBox = new QVBoxLayout(dateContainer_);
    dateBox->setContentsMargins(0, 0, 0, 0);
    datePanel_ = new T_DatePanelEx(dateContainer_);
    datePanel_->setObjectName(QStringLiteral("datePanel"));
    dateBox->addWidget(datePanel_);
    datePanel_->OnChange = [this](T_DatePanelEx*) { DatePanelChange(); };
    datePanel_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(datePanel_, &QWidget::customContextMenuRequested, this, vcl::GuardedSlot([this](const QPoint& pos) {
        // The menu is looked up at the moment of the click, so a menu put into DatePanelSettings
        // later works without connecting again.
        if (DatePanelSettings.PopupMenu)
            DatePanelSettings.PopupMenu->popup(datePanel_->mapToGlobal(pos));
    }));

    rich_ = new T_RichEditEx(this);
    rich_->hide();
    layout->addWidget(rich_, 1);
    T_FontData font;
    font.FontName = MsGothicFontName();
    font.FontSize = 9;
    ApplyToRich(font, *rich_);

    plain_ = new T_EditEx(this);
    plain_->hide();
    // LoadPlain compares names that begin with a dot, so this one never matches and the first
    // plain node always gets its file name set.
    plain_->SetFileName("(不明)"_sj);
    plain_->SetUndoLimit(page_.EditUndoMax());
    layout->addWidget(plain_, 1);

    // The attachment list is parented into this container once it exists.
    attachContainer_ = new QWidget(this);
    attachContainer_->setObjectName(QStringLiteral("attachContainer"));
    // A layout made with a widget as its parent installs itself there and is owned by it, so the
    // pointer need not be kept.
    new QVBoxLayout(attachContainer_);
    attachContainer_->layout()->setContentsMargins(0, 0, 0, 0);
    attachContainer_->hide();
    layout->addWidget(attachContainer_);

    // The editors report to the tab, and the tab hands the event on with itself as sender. The
    // On... handlers are looked up at each call, so they may be bound or cleared at any time after
    // construction.
    rich_->OnChange = [this] { NotifyModified(); };
    rich_->OnSelectionChange = [this] { CaretMoved(); };
    rich_->OnLinkClick = [this](const std::string& link) {
        if (OnLinkClick)
            OnLinkClick(this, link);
    };
    rich_->OnOverwriteChange = [this] {
        if (OnOverwriteChange)
            OnOverwriteChange(this);
    };
    rich_->OnPasteLoss = [this](unsigned losses) {
        if (OnStatusText)
            OnStatusText(this, PasteLossText(losses));
    };
    plain_->OnChange = [this] { NotifyModified(); };
    plain_->OnSelectionChange = [this] { CaretMoved(); };
    plain_->OnLinkClick = [this](const std::string& link, int) {
        if (OnLinkClick)
            OnLinkClick(this, link);
    };
    // A web address goes where every other clicked link goes, so that the page follows it and
    // says so when it cannot.
    plain_->OnNavigate = [this](const std::string& url) {
        if (OnLinkClick)
            OnLinkClick(this, url);
    };
    plain_->OnOverwriteChange = [this] {
        if (OnOverwriteChange)
            OnOverwriteChange(this);
    };
}

T_NoteSheet::~T_NoteSheet()
{
    // Set before anything is torn down: from here on NotifyModified and CaretMoved stay silent,
    // and EndUpdate no longer touches the editors.
    destroying_ = true;
    browser_.reset();
    // The editors die with the tab; their notices must not reach a half-destroyed tab.
    rich_->OnChange = nullptr;
    rich_->OnSelectionChange = nullptr;
    rich_->OnLinkClick = nullptr;
    rich_->OnOverwriteChange = nullptr;
    rich_->OnPasteLoss = nullptr;
    plain_->OnChange = nullptr;
    plain_->OnSelectionChange = nullptr;
    plain_->OnLinkClick = nullptr;
    plain_->OnNavigate = nullptr;
    plain_->OnOverwriteChange = nullptr;
}

bool T_NoteSheet::IsRich() const
{
    return node_ && node_->DocType == T_TreeNode::kDocRtf;
}

bool T_NoteSheet::IsPlain() const
{
    return node_ && node_->DocType == T_TreeNode::kDocTxt;
}

// Gives one interface to whichever editor holds the text, chosen by the node's type and not by
// what is visible. It is null without a node or with a DocType that is neither of the two, so
// callers check it before use.
T_TextEditor* T_NoteSheet::GetEditor() const
{
    if (IsRich())
        return &rich_->TextInterface();
    if (IsPlain())
        return &plain_->TextInterface();
    return nullptr;
}

QWidget* T_NoteSheet::GetEditorControl() const
{
    if (IsRich())
        return rich_;
    if (IsPlain())
        return plain_;
    return nullptr;
}

std::string T_NoteSheet::GetText() const
{
    const T_TextEditor* editor = GetEditor();
    return editor ? editor->Text() : std::string();
}

void T_NoteSheet::SetSelection(int64_t start, int64_t length)
{
    // While the browser pane covers the plain editor, the selection of the hidden text is left
    // alone.
    if (IsPlain() && GetFlag(kFlagBrowserShowing))
        return;
    if (T_TextEditor* editor = GetEditor())
        editor->SetSelection(start, length);
}

// Returns the column as x and the row as y, not pixels. When the left bar numbers lines instead of
// rows, the position is given in whole lines, so that it agrees with the numbers shown there.
QPoint T_NoteSheet::GetCaretPos() const
{
    if (IsRich())
        return rich_->GetCaretPos();
    if (!IsPlain())
        return {};
    const int row = plain_->Row();
    if (plain_->Leftbar().ShowNumberMode != ted::TNumberMode::nmLine)
        return {plain_->Col(), row};
    const int line = plain_->RowToLine(row);
    int column = plain_->Col();
    // Adds the lengths of the wrapped rows of this line that lie above the caret. If the line
    // starts at row 4 with 80 bytes and the caret is at column 3 of row 5, the column is 83.
    for (int r = plain_->LineToRow(line); r < row; ++r)
        column += static_cast<int>(plain_->RowText(r).size());
    return {column, line};
}

void T_NoteSheet::ScrollToCaret()
{
    if (!IsRich() && !IsPlain())
        return;
    T_SheetUpdate update(*this);
    if (IsRich()) {
        RichUpdateLock lock(*rich_);
        rich_->CenterCaretLine();
    } else {
        plain_->ShowRow(plain_->Row(), T_eVisibleMode::eVM_FORCE);
    }
}

std::string T_NoteSheet::GetSelectedWord() const
{
    const T_TextEditor* editor = GetEditor();
    if (!editor)
        return {};
    std::string word = editor->SelLength() > 0 ? editor->SelText() : editor->CaretWord();
    // The cast matters: as a signed char, a lead byte such as 0x81 would be negative and count as
    // blank. Trail bytes in code page 932 start at 0x40, so trimming byte by byte cannot split a
    // character; a full-width space is kept.
    const auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    while (!word.empty() && blank(word.back()))
        word.pop_back();
    const auto first = std::find_if_not(word.begin(), word.end(), blank);
    return std::string(first, word.end());
}

bool T_NoteSheet::HasMultiLineSelection() const
{
    const T_TextEditor* editor = GetEditor();
    // The length is tested first, so the selected text is fetched only when it could hold a break
    // besides other text.
    return editor && editor->SelLength() > 1 && editor->SelText().find('\r') != std::string::npos;
}

R_TextCount T_NoteSheet::CountText() const
{
    const T_TextEditor* editor = GetEditor();
    if (!editor)
        return {};
    return CountTextOf(editor->SelLength() > 0 ? editor->SelText() : editor->Text());
}

// Plain text ignores asRtf. Without an editor nothing is written, but the stream is still rewound.
void T_NoteSheet::WriteToStream(QIODevice& stream, bool asRtf, bool whole)
{
    stream.seek(0);
    std::string text;
    if (IsPlain()) {
        text = !whole && plain_->SelLength() > 0 ? plain_->SelText() : plain_->Lines().Text();
    } else if (IsRich() && asRtf) {
        T_SheetUpdate update(*this);
        if (rich_->TextInterface().SelLength() > 0 && !whole) {
            // The editor writes its selection straight into the stream, so this path skips the
            // common write and rewind below.
            rich_->SaveSelectionToStream(stream);
            return;
        }
        text = rich_->GetRtfText();
    } else if (IsRich()) {
        const T_TextEditor& editor = rich_->TextInterface();
        text = editor.SelLength() > 0 ? editor.SelText() : editor.Text();
    }
    // A failed write returns -1 and a full device fewer bytes than asked; both differ from the
    // size and raise the exception.
    if (stream.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size()))
        throw vcl::Exception("Stream write error");
    stream.seek(0);
}

// Reads from the stream's current position. With no selection the whole text is replaced;
// otherwise only the selection is, and the inserted part is left selected. Input without a line
// changes nothing and gives no modified notice.
void T_NoteSheet::ReplaceFromStream(QIODevice& stream, bool asRtf)
{
    T_TextEditor* editor = GetEditor();
    if (!editor)
        return;
    const QByteArray bytes = stream.readAll();
    vcl::TStringList lines;
    lines.SetText(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
    if (lines.Count() == 0)
        return;
    const std::string text = lines.Text();
    const bool rtf = asRtf && IsRich();
    const int64_t start = editor->SelStart();
    if (editor->SelLength() == 0) {
        if (rtf) {
            rich_->SetRtfText(text);
            editor->SetSelection(0, 0);
        } else if (IsPlain()) {
            plain_->Lines().SetText(text);
        } else {
            editor->SetText(text);
        }
    } else if (rtf) {
        rich_->InsertRtf(text);
        // The length of the RTF source says nothing about how many characters it inserted, so the
        // new selection is measured from the old start to the caret after the insertion.
        editor->SetSelection(start, editor->CaretPos() - start);
    } else {
        editor->ReplaceSel(text);
        editor->SetSelection(start, static_cast<int64_t>(text.size()));
    }
    NotifyModified();
}

void T_NoteSheet::ConvertLetters(const TLetterConvOptions& options)
{
    bool changed = false;
    if (IsRich()) {
        RichUpdateLock lock(*rich_);
        changed = ConvertEditLetters(options, *rich_);
    } else if (IsPlain()) {
        // The begin and end calls must balance even when the conversion throws, or the plain
        // editor would stay locked; hence the catch that ends the update and throws on.
        plain_->Lines().BeginUpdate();
        try {
            changed = ConvertEditorLetters(options, *plain_);
        } catch (...) {
            plain_->Lines().EndUpdate();
            throw;
        }
        plain_->Lines().EndUpdate();
    }
    if (changed)
        NotifyModified();
}

// The kill-focus lock is taken before the list is shown and stays until UnlockFocus is called.
// Both methods pick the editor by the node's current type, so the type must not change between
// them. Without an editor the list is not shown.
void T_NoteSheet::ShowInputSupport(QWidget& list)
{
    QPoint caret;
    int lineHeight = 0;
    QWidget* viewport = nullptr;
    if (IsRich()) {
        rich_->LockKillFocus();
        caret = rich_->PosFromChar(rich_->SelStart());
        // The font height can carry a sign, but the placement needs a plain distance.
        lineHeight = std::abs(rich_->FontHeight());
        viewport = rich_->viewport();
    } else if (IsPlain()) {
        plain_->LockKillFocus();
        caret = plain_->PointFromPos(plain_->SelStart());
        lineHeight = QFontMetrics(plain_->font()).height();
        viewport = plain_->viewport();
    } else {
        return;
    }
    // The caret is relative to the viewport, while the work area is in screen coordinates, so it
    // is mapped before the two are compared.
    list.move(InputSupportPos(viewport->mapToGlobal(caret), lineHeight, list.size(), vcl::Screen().WorkArea()));
    list.show();
}

void T_NoteSheet::UnlockFocus()
{
    if (IsRich())
        rich_->UnlockKillFocus();
    else if (IsPlain())
        plain_->UnlockKillFocus();
}

// Converts the node between rich and plain by moving the text from one editor to the other. The
// type changes first because IsRich, IsPlain and all that builds on them follow it; the old editor
// is therefore named directly when its text is read.
void T_NoteSheet::SetDocType(uint8_t docType)
{
    if (!node_ || node_->DocType == docType)
        return;
    node_->LineMarks.clear();
    node_->DocType = docType;
    // The text goes over as plain text in both directions, so that a plain text that happens to
    // look like RTF is never read as RTF.
    if (docType == T_TreeNode::kDocRtf) {
        // Rich nodes use the first kIconCount images and plain ones the next kIconCount. The
        // remainder comes first in both directions, so an index already in the second half is not
        // moved twice: with a count of 10, 3 becomes 13 and 13 becomes 3 again.
        node_->SetImageIndex(node_->ImageIndex() % T_TreeNode::kIconCount);
        const std::string text = plain_->Lines().Text();
        rich_->Clear();
        {
            RichUpdateLock lock(*rich_);
            node_->EditColor = vcl::clWindow;
            rich_->SetColor(static_cast<int32_t>(vcl::clWindow));
            rich_->SetTabWidth(TabWidth, false);
            rich_->TextInterface().SetText(text);
        }
        UpdateView(false);
    } else {
        node_->SetImageIndex(node_->ImageIndex() % T_TreeNode::kIconCount + T_TreeNode::kIconCount);
        const std::string text = rich_->TextInterface().Text();
        ClearEditor(*plain_);
        plain_->ClearRowMarks();
        plain_->Lines().SetText(text);
        UpdateView(true);
    }
    node_->SetSelectedIndex(node_->ImageIndex());
    // The old caret position need not fit the converted text, so both editors start again at the
    // top.
    rich_->TextInterface().SetSelection(0, 0);
    plain_->SetSelection(0, 0);
    UpdateTabImage();
    // The node's Body still holds the text in its former format; the modified flag makes the next
    // StoreText replace it.
    NotifyModified();
}

// Accessors by index ------------------------------------------------------------------------------

bool T_NoteSheet::GetFlag(int index) const
{
    // Only these three can be read, and they come from the widgets themselves, not from stored
    // copies. Asking for any other flag gives false, even one that SetFlag accepts.
    switch (index) {
    case kFlagOverwrite:
        return IsRich() ? rich_->Overwrite() : IsPlain() && plain_->Overwrite();
    case kFlagReadOnly:
        // Option 5 is the one SetReadOnly sets; the two places must keep the same number.
        return IsRich() ? rich_->GetOption(5) : IsPlain() && plain_->ReadOnly();
    case kFlagBrowserShowing:
        return browserView_ && BrowserShowing();
    default:
        return false;
    }
}

void T_NoteSheet::SetFlag(int index, bool value)
{
    switch (index) {
    case kFlagReadOnly:
        SetReadOnly(value);
        break;
    case kFlagLocked:
        SetLocked(value);
        break;
    case kFlagDatePanelAlways:
        datePanelAlways_ = value;
        UpdateDateContainer();
        break;
    case kFlagBrowserView:
        SetBrowserView(value);
        break;
    default:
        break;
    }
}

int64_t T_NoteSheet::GetInt(int index) const
{
    const T_TextEditor* editor = GetEditor();
    if (!editor)
        return 0;
    if (index == kIntSelStart)
        return editor->SelStart();
    if (index == kIntSelLength)
        return editor->SelLength();
    return 0;
}

void T_NoteSheet::SetInt(int index, int64_t value)
{
    T_TextEditor* editor = GetEditor();
    if (!editor)
        return;
    // Setting the start drops the selection, so the start has to be set before the length: 10 and
    // then 5 selects 10 to 15, while the other order ends with nothing selected.
    if (index == kIntSelStart)
        editor->SetSelection(value, 0);
    else if (index == kIntSelLength)
        editor->SetSelection(editor->SelStart(), value);
}

std::string T_NoteSheet::GetStr(int index) const
{
    const T_TextEditor* editor = GetEditor();
    return editor && index == kStrSelText ? editor->SelText() : std::string();
}

void T_NoteSheet::SetStr(int index, std::string_view value)
{
    T_TextEditor* editor = GetEditor();
    if (editor && index == kStrSelText)
        editor->ReplaceSel(value);
}

// Switches the widgets only. The tab image is computed from the node's own ReadOnly and not from
// this value, so a node's flag must be changed before the call for the image to follow.
void T_NoteSheet::SetReadOnly(bool value)
{
    datePanel_->SetReadOnly(value);
    rich_->SetOption(5, value);
    plain_->SetReadOnly(value);
    UpdateTabImage();
}

// The early return makes OnUnlock fire only on a real change from locked to unlocked, not on a
// repeated false.
void T_NoteSheet::SetLocked(bool value)
{
    if (locked_ == value)
        return;
    locked_ = value;
    UpdateTabImage();
    if (!locked_ && OnUnlock)
        OnUnlock(this);
}

void T_NoteSheet::SetBrowserView(bool value)
{
    if (browserView_ == value)
        return;
    // The page's place is kept before the pane goes, for when the view is switched on again.
    if (!value)
        StoreBrowserTop();
    browserView_ = value;
    UpdateView(IsPlain());
    // Switched off, the pane goes.
    if (!browserView_)
        browser_.reset();
    // With this option the attachments give way to the browser view and return when it is switched
    // off, provided the node has any. Without the option their visibility is not touched here.
    if (SysOptions.Contains(TSysOption::eSYS_WEBATTACHHIDE))
        attachContainer_->setVisible(!browserView_ && node_ && !node_->Attachments.empty());
}

void T_NoteSheet::SetDatePanelFlags(uint8_t flags)
{
    datePanelFlags_ = flags;
    UpdateDateContainer();
}

// The panel is shown when it is always wanted, or when the node has a value whose flag is set. A
// progress of 30 with only kDateOnDeadline set and no due date leaves it hidden.
void T_NoteSheet::UpdateDateContainer()
{
    bool show = datePanelAlways_;
    if (!show && node_) {
        const R_NodeDate& dates = node_->NodeDate;
        show = (dates.Progress > 0 && (datePanelFlags_ & kDateOnProgress))
               || (!dates.Dates[R_NodeDate::kDue].empty() && (datePanelFlags_ & kDateOnDeadline))
               || (!dates.Dates[R_NodeDate::kCompleted].empty() && (datePanelFlags_ & kDateOnCompleted));
    }
    dateContainer_->setVisible(show);
}

// Showing and storing ----------------------------------------------------------------------------

void T_NoteSheet::UpdateView(bool isText)
{
    if (!isText) {
        rich_->show();
        plain_->hide();
        HideBrowser();
        return;
    }
    // The pane is asked for only when the view is on and the extension suits it. If
    // ShowBrowserView returns false, the plain editor is shown instead.
    if (browserView_ && node_ && IsBrowserExtension(node_->Ext) && ShowBrowserView()) {
        rich_->hide();
        return;
    }
    HideBrowser();
    // Showing the editor may scroll; the selection is put back as it was.
    const int64_t start = plain_->SelStart();
    const int64_t length = plain_->SelLength();
    plain_->show();
    plain_->SetSelection(start, length);
    rich_->hide();
}

void T_NoteSheet::ExtensionChanged()
{
    if (node_ && IsPlain())
        UpdateView(true);
}

void T_NoteSheet::SetCaption(std::string_view title)
{
    TTabSheet::SetCaption(NoteCaption(title, page_.MaxEditTabWidth(), page_.MaxEditTabEllipse()));
}

void T_NoteSheet::UpdateTabImage()
{
    if (!node_)
        return;
    // An attachment's EditFile counts only while the tab is locked for attachment editing.
    const bool edited = LockedForAttachment
                        && std::any_of(node_->Attachments.begin(), node_->Attachments.end(),
                                       [](const R_Attach& a) { return !a.EditFile.empty(); });
    SetImageIndex(NoteTabImage(locked_, IsPlain(), node_->ReadOnly, edited));
    RefreshDateIcon();
}

// Does not store the node shown before: its unsaved edits are lost unless StoreText ran first.
// That node must also still exist, because HideAttachList may look at its type. With nullptr the
// editors keep their content, but no editor counts as current any more.
void T_NoteSheet::SetNode(T_TreeNode* node)
{
    if (node == node_)
        return;
    // Updates still open belong to the old node and are closed here, so the editors are unlocked.
    // An EndUpdate that arrives later finds the count at 0 and does nothing.
    while (updateCount_ > 0)
        EndUpdate();
    if (!attachContainer_->isHidden())
        HideAttachList();
    node_ = node;
    modifiedAtStore_ = false;
    if (!node_)
        return;

    plain_->ClearRowMarks();
    UpdateTabImage();
    SetCaption(node_->Text());
    LoadDatePanel();
    {
        T_SheetUpdate update(*this);
        rich_->SetColor(static_cast<int32_t>(node_->EditColor));
        if (!SysOptions.Contains(TSysOption::eSYS_SAVECARETATTR))
            node_->CaretData.BrowserTop = 0;
        // A type other than RTF is loaded as plain text.
        if (IsRich())
            LoadRich();
        else
            LoadPlain();
    }
    // The marks are line numbers, so they can be set only once the text is loaded.
    if (IsPlain() && RestoreLineMarks)
        RestoreRowMarks();
    SetReadOnly(page_.TreeReadOnly() || node_->ReadOnly);
    // Flag and EditFile describe editing done while a node is shown, so they start empty each time
    // one is shown.
    for (R_Attach& attach : node_->Attachments) {
        attach.Flag = 0;
        attach.EditFile.clear();
    }
    LockedForAttachment = false;
    FillAttachList();
    // Cleared after all the loading, so that nothing set on the way passes for an edit by the
    // user.
    modified_ = false;
    if (!dateContainer_->isHidden())
        datePanel_->ResetHover();
}

void T_NoteSheet::LoadDatePanel()
{
    datePanel_->SetIconMenu(DatePanelSettings.IconMenu);
    datePanel_->SetVisibleFields(DatePanelSettings.Columns);
    datePanel_->SetFormat(DatePanelSettings.DateFormat);
    if (node_) {
        datePanel_->SetProgress(node_->NodeDate.Progress);
        for (int i = 0; i < 4; ++i)
            datePanel_->SetDate(i, NodeDateValue(node_->NodeDate.Dates[static_cast<size_t>(i)]));
    }
    UpdateDateContainer();
    if (!dateContainer_->isHidden())
        RefreshDateIcon();
}

void T_NoteSheet::RefreshDateIcon()
{
    if (node_)
        datePanel_->UpdateIcon(node_, page_.NodeImages());
}

bool T_NoteSheet::CloseDropDown() { return datePanel_->CloseDropDown(); }

void T_NoteSheet::DatePanelChange()
{
    if (!node_)
        return;
    NotifyModified();
    // Stored before the panel is read: StoreText may put today's date into the panel, and the loop
    // below then copies it to the node. Read earlier, the old date would overwrite it.
    StoreText(false);
    R_NodeDate& dates = node_->NodeDate;
    dates.Progress = datePanel_->GetProgress();
    for (int i = 0; i < 4; ++i)
        dates.Dates[static_cast<size_t>(i)] = NodeDateText(datePanel_->GetDate(i));
    // The node holds the new values before anyone hears of the change: the node list redraws
    // the row from the node at once, and a row drawn before the node changed would stay old.
    if (updateCount_ == 0 && OnDateChange)
        OnDateChange(this);
}

void T_NoteSheet::SetAttachPopup(QMenu* menu)
{
    // Kept as well as passed on, because the list may not exist yet; FillAttachList hands it over
    // when it makes the list.
    attachPopup_ = menu;
    if (attachList_)
        attachList_->PopupMenu = menu;
}

// The focus leaves the list for the editor first, so that it never stays on a hidden widget.
void T_NoteSheet::HideAttachList()
{
    if (attachContainer_->isAncestorOf(QApplication::focusWidget())) {
        // An editor hidden behind the browser pane is not given the focus.
        if (QWidget* editor = GetEditorControl(); editor && editor->isVisible())
            editor->setFocus();
    }
    attachContainer_->hide();
    if (attachList_)
        attachList_->clear();
}

void T_NoteSheet::FillAttachList()
{
    if (!node_ || node_->Attachments.empty()) {
        HideAttachList();
        return;
    }
    if (!attachList_) {
        attachList_ = new T_AttachListView(attachContainer_);
        attachContainer_->layout()->addWidget(attachList_);
        attachList_->PopupMenu = attachPopup_;
        attachList_->OnDblClick = [this](T_AttachListView*) {
            if (OnAttachDblClick)
                OnAttachDblClick(this);
        };
        attachList_->OnGetFiles = [this](T_AttachListView*, vcl::TStringList& files) {
            if (OnAttachGetFiles)
                OnAttachGetFiles(this, files);
        };
        attachList_->OnDropOutside = [this](T_AttachListView*, Qt::DropAction effect, bool& accept) {
            if (OnAttachQueryDrop)
                OnAttachQueryDrop(this, effect, accept);
        };
        attachList_->OnEndDrag = [this](T_AttachListView*) {
            if (OnAttachEndDrag)
                OnAttachEndDrag(this);
        };
    }
    // Set at each fill and not just when the list is made, so a change of AttachEnabled takes
    // effect here.
    attachList_->DragEnabled = AttachEnabled;
    attachList_->Fill(node_->Attachments);
    attachContainer_->setVisible(!(SysOptions.Contains(TSysOption::eSYS_WEBATTACHHIDE) && BrowserShowing()));
    // Comes after the visibility is set, because SizeAttachList does nothing while the container
    // is hidden.
    SizeAttachList();
}

void T_NoteSheet::RepaintAttachList()
{
    if (attachList_ && node_)
        attachList_->UpdateColors(node_->Attachments);
}

// The list is as high as its rows, but takes at most a third of the tab.
void T_NoteSheet::SizeAttachList()
{
    if (!attachList_ || attachContainer_->isHidden())
        return;
    // In a tab 600 high, rows needing 250 get 200, while rows needing 90 get just 90.
    attachList_->setFixedHeight(std::min(attachList_->ItemsHeight(), height() / 3));
}

void T_NoteSheet::resizeEvent(QResizeEvent* event)
{
    vcl::TTabSheet::resizeEvent(event);
    SizeAttachList();
}

void T_NoteSheet::LoadRich()
{
    {
        // One view for the body, none for the cleared editor on the way.
        const richedit::TViewUpdate view(*rich_);
        rich_->Clear();
        rich_->SetTabWidth(TabWidth == 8 ? 0 : TabWidth, false);
        rich_->SetRtfText(node_->Body.Text());
    }
    if (SysOptions.Contains(TSysOption::eSYS_SAVECARETATTR)) {
        // TabState holds the selection length here, as StoreText wrote it; the name does not say
        // so.
        rich_->TextInterface().SetSelection(node_->CaretData.SelStart, node_->CaretData.TabState);
        rich_->TextInterface().ScrollCaret(T_ScrollMode::IntoView);
    }
    rich_->SetModified(false);
    UpdateView(false);
}

void T_NoteSheet::LoadPlain()
{
    // An extension "txt" gives ".txt". Nodes with the same extension follow each other without the
    // file name being set again or OnEditorFileName being raised.
    const std::string fileName = "." + node_->Ext;
    if (fileName != plain_->FileName()) {
        // New editor settings apply to an empty text, not to the text of the node shown before.
        ClearEditor(*plain_);
        plain_->SetFileName(fileName);
        if (OnEditorFileName)
            OnEditorFileName(this);
    }
    ResetEditorText(*plain_, node_->Body.Text());
    if (SysOptions.Contains(TSysOption::eSYS_SAVECARETATTR)) {
        plain_->SetSelection(node_->CaretData.SelStart, node_->CaretData.TabState);
        // Comes after the selection, since selecting may scroll the editor.
        plain_->SetTopRow(node_->CaretData.TopRow);
    }
    plain_->SetModified(false);
    UpdateView(true);
}

// Marks are put back on an editor cleared of every earlier mark, so that a mark of the node
// shown before never survives into this one.
void T_NoteSheet::RestoreRowMarks()
{
    plain_->ClearRowMarks();
    for (const int32_t line : node_->LineMarks)
        plain_->SetRowMark(line, true);
}

// Writes the tab's state back to the node. Caret and line marks are stored on every call, the body
// only when modified_ is set. With leaving set, OnLeaveNode is raised first, even for an unchanged
// text, but only for a node with attachments.
void T_NoteSheet::StoreText(bool leaving)
{
    // Remembered before modified_ is cleared below, so that ReloadText can restore the state from
    // before this store.
    modifiedAtStore_ = modified_;
    if (!node_)
        return;
    if (leaving && !node_->Attachments.empty() && OnLeaveNode)
        OnLeaveNode(this, node_);

    if (IsRich()) {
        node_->CaretData.TabState = static_cast<int32_t>(rich_->TextInterface().SelLength());
        node_->CaretData.SelStart = static_cast<int32_t>(rich_->TextInterface().SelStart());
        node_->CaretData.TopRow = 0;
    } else if (IsPlain()) {
        node_->CaretData.TabState = static_cast<int32_t>(plain_->SelLength());
        node_->CaretData.SelStart = static_cast<int32_t>(plain_->SelStart());
        node_->CaretData.TopRow = plain_->TopRow();
        if (SysOptions.Contains(TSysOption::eSYS_SAVECARETATTR) && browserView_)
            StoreBrowserTop();
        // Also runs when just the node has marks, so that marks removed in the editor disappear
        // from the node. With none on either side there is nothing to write.
        if (!plain_->RowMarks().empty() || !node_->LineMarks.empty()) {
            std::vector<int32_t> marks;
            for (const T_RowMark& mark : plain_->RowMarks())
                marks.push_back(mark.Line);
            node_->SetLineMarks(marks);
        }
    }
    if (!modified_)
        return;

    const std::string today = TodayNodeDate();
    std::string& changed = node_->NodeDate.Dates[R_NodeDate::kUpdated];
    // The updated date moves only when the body really differs. A letter typed and deleted again
    // in a plain text last changed yesterday leaves yesterday's date. If the date is already
    // today's, there is nothing to decide and the body is written without comparing.
    const auto store = [&](std::string text) {
        if (today != changed) {
            if (node_->Body != text) {
                changed = today;
                node_->Body = std::move(text);
                datePanel_->SetDate(R_NodeDate::kUpdated, NodeDateValue(today));
            }
        } else {
            node_->Body = std::move(text);
        }
    };
    if (IsRich()) {
        store(rich_->GetRtfText());
        rich_->SetModified(false);
    } else if (IsPlain()) {
        store(plain_->Lines().Text());
        plain_->SetModified(false);
        if (OnTextStored)
            OnTextStored(this);
    }
    modified_ = false;
}

// Puts the node's body back into the editor, dropping what was typed since the last StoreText. The
// modified flags return to what they were at that store, so a text that was modified then is
// written again by the next one.
void T_NoteSheet::ReloadText()
{
    if (!node_)
        return;
    {
        T_SheetUpdate update(*this);
        if (IsRich()) {
            const richedit::TViewUpdate view(*rich_);
            rich_->Clear();
            rich_->SetRtfText(node_->Body.Text());
            rich_->SetModified(modifiedAtStore_);
        } else if (IsPlain()) {
            ResetEditorText(*plain_, node_->Body.Text());
            plain_->SetModified(modifiedAtStore_);
        }
    }
    modified_ = modifiedAtStore_;
}

// Updates and notices ----------------------------------------------------------------------------

void T_NoteSheet::BeginUpdate()
{
    // Updates nest: only the outermost call locks the editors, and only its matching EndUpdate
    // unlocks them, in the reverse order.
    if (updateCount_++ == 0) {
        rich_->LockUpdate();
        plain_->Lines().BeginUpdate();
    }
}

void T_NoteSheet::EndUpdate()
{
    if (updateCount_ == 0)
        return;
    if (--updateCount_ == 0 && !destroying_) {
        plain_->Lines().EndUpdate();
        rich_->UnlockUpdate();
    }
}

void T_NoteSheet::NotifyModified()
{
    // Only the first change is reported until StoreText, SetNode or ReloadText clears modified_.
    // Changes made inside an update are not recorded at all, so code that edits there must call
    // this again after the update ends.
    if (updateCount_ > 0 || modified_ || destroying_)
        return;
    modified_ = true;
    if (OnModified)
        OnModified(this);
}

void T_NoteSheet::CaretMoved()
{
    // Unlike a modification, a caret move is passed on during an update too.
    if (!destroying_ && OnCaretMove)
        OnCaretMove(this);
}

} // namespace orrelin
