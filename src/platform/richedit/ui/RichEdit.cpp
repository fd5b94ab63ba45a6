/*
 * Joins a Qt text view to an editing core that owns the text, the selection and the undo history.
 * Most user input and the setters that change text or formats become messages or typed requests,
 * which go through the replaceable WindowProc so that a hook sees them first; DefaultWndProc then
 * carries them out on the core, and the core reports back to the view as its observer. The Qt
 * event being handled is kept in currentEvent_, so that a default action can hand the original to
 * QTextEdit. Positions in the view count characters and those in the core bytes, so they are
 * converted wherever the two meet.
 */
#include "platform/richedit/ui/RichEdit.h"

#include "platform/richedit/CodePages.h"
#include "platform/richedit/RtfReader.h"
#include "platform/vcl/Clipboard.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Guard.h"
#include "platform/vcl/ui/ScrollBarGrooves.h"
#include "platform/win/Codepage932.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocumentFragment>
#include <QTextLayout>

namespace richedit {
namespace {

struct KeyPair {
    int qt;
    uint16_t vk;
};

// Both directions take the first match, so the order matters: VK_TAB turns back into Key_Tab
// rather than Key_Backtab, and VK_RETURN into Key_Return rather than Key_Enter.
constexpr KeyPair kKeys[] = {
    {Qt::Key_Backspace, VK_BACK}, {Qt::Key_Tab, VK_TAB},       {Qt::Key_Backtab, VK_TAB},
    {Qt::Key_Return, VK_RETURN},  {Qt::Key_Enter, VK_RETURN},  {Qt::Key_Shift, VK_SHIFT},
    {Qt::Key_Control, VK_CONTROL}, {Qt::Key_Alt, VK_MENU},     {Qt::Key_Escape, VK_ESCAPE},
    {Qt::Key_Space, VK_SPACE},    {Qt::Key_PageUp, VK_PRIOR},  {Qt::Key_PageDown, VK_NEXT},
    {Qt::Key_End, VK_END},        {Qt::Key_Home, VK_HOME},     {Qt::Key_Left, VK_LEFT},
    {Qt::Key_Up, VK_UP},          {Qt::Key_Right, VK_RIGHT},   {Qt::Key_Down, VK_DOWN},
    {Qt::Key_Insert, VK_INSERT},  {Qt::Key_Delete, VK_DELETE},
};

uint16_t VirtualKey(int key)
{
    // Letters and digits have the same codes in Qt and as virtual keys, those of the upper-case
    // ASCII characters.
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        return static_cast<uint16_t>(key);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return static_cast<uint16_t>(VK_F1 + (key - Qt::Key_F1));
    for (const KeyPair& pair : kKeys) {
        if (pair.qt == key)
            return pair.vk;
    }
    // 0 means no virtual key; the key events then go straight to QTextEdit without a message.
    return 0;
}

int QtKey(uint16_t vk)
{
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9'))
        return vk;
    if (vk >= VK_F1 && vk < VK_F1 + 24)
        return Qt::Key_F1 + (vk - VK_F1);
    for (const KeyPair& pair : kKeys) {
        if (pair.vk == vk)
            return pair.qt;
    }
    return Qt::Key_unknown;
}

// Remembers the Qt event behind the messages sent while it lives.
class CurrentEvent {
public:
    // The former event is kept and put back, so an event handled within another leaves the outer
    // one in place, also on an early return or an exception.
    CurrentEvent(QEvent*& slot, QEvent* event) : slot_(slot), saved_(slot) { slot_ = event; }
    ~CurrentEvent() { slot_ = saved_; }
    CurrentEvent(const CurrentEvent&) = delete;
    CurrentEvent& operator=(const CurrentEvent&) = delete;

private:
    QEvent*& slot_;
    QEvent* saved_;
};

QColor FromColorRef(COLORREF c) { return QColor(c & 0xFF, c >> 8 & 0xFF, c >> 16 & 0xFF); }

} // namespace

TRichEdit::TRichEdit(QWidget* parent) : QTextEdit(parent)
{
    // The end of the chain: a hook replaces WindowProc and calls the former one for what it does
    // not handle itself.
    WindowProc = [this](TMessage& message) { DefaultWndProc(message); };
    // The view never edits on its own: every change comes from the core.
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // The view is not editable, yet compositions must reach inputMethodEvent.
    setAttribute(Qt::WA_InputMethodEnabled, true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    vcl::CacheScrollBarGrooves(*this);
    // Undo belongs to the core; a history in the view would record the mirrored changes a second
    // time.
    document()->setUndoRedoEnabled(false);
    core_.SetObserver(this);
    core_.OnChange = [this] { Change(); };
    core_.OnSelectionChange = [this] { SelectionChange(); };
    core_.OnProtected = [this](const ENPROTECTED& notice) { return ProtectChange(notice); };
    // Both signals are needed: a selection can change while the cursor stays where it is, as when
    // it is cleared at its moving end.
    connect(this, &QTextEdit::cursorPositionChanged, this, [this] { vcl::Guarded([this] { ViewSelectionMoved(); }); });
    connect(this, &QTextEdit::selectionChanged, this, [this] { vcl::Guarded([this] { ViewSelectionMoved(); }); });
    completion_.setSingleShot(true);
    // With no interval the timer fires once the event loop has dealt with what is waiting, so
    // completing the view does not hold up the code that started it.
    completion_.setInterval(0);
    connect(&completion_, &QTimer::timeout, this, [this] { vcl::Guarded([this] { CompleteView(); }); });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        // Scrolling to the end of what the view holds calls for the rest. Scroll changes made
        // while mirroring_ is set come from updating the view and must not start another update.
        if (!mirroring_ && viewEnd_ >= 0 && ViewShowsItsEnd())
            vcl::Guarded([this] { CompleteView(); });
    });
    document()->setDefaultFont(DefaultQFont());
    // Default tab stops every half inch, as the control's.
    setTabStopDistance(logicalDpiX() > 0 ? logicalDpiX() / 2.0 : 48.0);
    DocumentReset();
}

TRichEdit::~TRichEdit()
{
    // The view is torn down after the core: nothing of it may reach the core any more.
    QObject::disconnect(this, nullptr, this, nullptr);
    core_.SetObserver(nullptr);
}

intptr_t TRichEdit::Dispatch(TMessage& message)
{
    // An emptied WindowProc does not disable the control; the default handling is then called
    // directly.
    if (WindowProc)
        WindowProc(message);
    else
        DefaultWndProc(message);
    return message.Result;
}

intptr_t TRichEdit::Send(TEditRequest request)
{
    TMessage message(std::move(request));
    return Dispatch(message);
}

intptr_t TRichEdit::Perform(uint32_t msg, uintptr_t wParam, intptr_t lParam)
{
    TMessage message(msg, wParam, lParam);
    return Dispatch(message);
}

// The message waits in the event loop and is dropped if the control is destroyed first. Its result
// reaches nobody, so a caller that needs one uses Perform.
void TRichEdit::PostMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam)
{
    // Made now, so that a message numbers cannot name fails its sender, not the event loop.
    QMetaObject::invokeMethod(
        this, [this, message = TMessage(msg, wParam, lParam)]() mutable { Dispatch(message); }, Qt::QueuedConnection);
}

bool TRichEdit::ProtectChange(const ENPROTECTED& notice)
{
    // The core's question goes round as a message too, so a hook can answer it. A result of 0
    // allows the change.
    return Send(TProtectedChange{notice}) == 0;
}

void TRichEdit::DefaultWndProc(TMessage& m)
{
    // Cleared first, so requests that set no result of their own answer 0.
    m.Result = 0;
    std::visit(
        Overloaded{
            [&](std::monostate) { DefaultCommand(m); },
            [&](const TKeyDown& r) {
                // KeyDown gets the copy by reference and can set it to 0 to keep the key from
                // HandleKeyDown. The WM_CHAR that keyPressEvent sends afterwards is not held back
                // by this.
                uint16_t key = r.Key;
                const Qt::KeyboardModifiers shift = KeyShiftState();
                KeyDown(key, shift);
                if (key != 0)
                    HandleKeyDown(key, shift);
            },
            [&](const TKeyUp&) {
                // A WM_KEYUP sent by code has no Qt event behind it and does nothing here.
                if (auto* e = dynamic_cast<QKeyEvent*>(currentEvent_))
                    QTextEdit::keyReleaseEvent(e);
            },
            [&](const TCharInput& r) { HandleChar(r.Code); },
            [&](const TImeChar& r) { core_.TypeText(r.Bytes(), WM_IME_CHAR); },
            [&](const TImeStart&) { core_.DeleteSelection(WM_IME_STARTCOMPOSITION); },
            [&](const TImeEnd&) {},
            [&](const TImeResult& r) { core_.TypeText(r.Text, WM_IME_COMPOSITION); },
            [&](const TReplaceSel& r) { core_.ReplaceSel(r.Text); },
            [&](const TSetText& r) {
                core_.SetText(r.Text);
                m.Result = 1;
            },
            [&](const TCut&) { CutSelection(); },
            [&](const TClear&) { core_.DeleteSelection(WM_CLEAR); },
            [&](const TPaste&) { PasteClipboard(); },
            [&](const TDrop& r) { InsertMime(r.Data, WM_PASTE); },
            [&](const TSetCharFormat& r) { m.Result = core_.SetCharFormat(r.Scope, r.Format) ? 1 : 0; },
            [&](const TSetParaFormat& r) { m.Result = core_.SetParaFormat(r.Format) ? 1 : 0; },
            [&](const TStreamIn& r) {
                core_.StreamIn(r.Format, r.Data);
                // The number of bytes handed in, not of characters read.
                m.Result = static_cast<intptr_t>(r.Data.size());
            },
            [&](TStreamOut& r) {
                // The data is written into the request itself, from where StreamOut fetches it
                // after the dispatch.
                r.Data = core_.StreamOut(r.Format);
                m.Result = static_cast<intptr_t>(r.Data.size());
            },
            [&](const TProtectedChange& r) {
                // Without a handler the answer is no: protected text stays as it is.
                const bool allow = OnProtectChange && OnProtectChange(r.Notice.chrg.cpMin, r.Notice.chrg.cpMax);
                m.Result = allow ? 0 : 1;
            },
        },
        m.Request);
}

void TRichEdit::DefaultCommand(TMessage& m)
{
    switch (m.Msg()) {
    case WM_SETFOCUS:
        // Without a Qt focus event behind the message the cast gives null and nothing happens:
        // sending WM_SETFOCUS does not move the focus.
        if (auto* e = dynamic_cast<QFocusEvent*>(currentEvent_))
            QTextEdit::focusInEvent(e);
        return;
    case WM_KILLFOCUS:
        if (auto* e = dynamic_cast<QFocusEvent*>(currentEvent_))
            QTextEdit::focusOutEvent(e);
        return;
    case WM_COPY:
        CopySelection();
        return;
    case WM_UNDO:
    case EM_UNDO:
        // The message number is passed on, so the core knows which request the undo came from.
        m.Result = core_.Undo(m.Msg()) ? 1 : 0;
        return;
    case EM_CANUNDO:
        m.Result = core_.CanUndo() ? 1 : 0;
        return;
    case EM_EMPTYUNDOBUFFER:
        core_.EmptyUndoBuffer();
        return;
    case EM_SETREADONLY:
        core_.SetReadOnly(m.WParam() != 0);
        m.Result = 1;
        return;
    default:
        return;
    }
}

void TRichEdit::HandleKeyDown(uint16_t key, Qt::KeyboardModifiers shift)
{
    const bool ctrl = shift & Qt::ControlModifier;
    const bool sh = shift & Qt::ShiftModifier;
    const bool alt = shift & Qt::AltModifier;
    // With Alt held none of the editing keys apply, and the key goes on to the view like a moving
    // key.
    if (!alt) {
        // Cut, paste and undo by key are the control's own work, not messages to itself: a
        // component that hooks the control sees them as the key.
        if (key == VK_DELETE && !ctrl) {
            // Shift+Delete cuts; Delete alone removes the selection or the character after the
            // caret.
            if (sh)
                CutSelection();
            else
                core_.DeleteForward();
            return;
        }
        if (key == VK_INSERT) {
            // Ctrl+Insert copies, Shift+Insert pastes and Insert alone switches overwriting; with
            // both Ctrl and Shift nothing happens.
            if (ctrl && !sh)
                CopySelection();
            else if (sh && !ctrl)
                PasteClipboard();
            else if (!ctrl && !sh)
                SetOverwrite(!Overwrite());
            return;
        }
        if (ctrl && !sh) {
            switch (key) {
            // Virtual keys of letters are upper-case codes whatever the state of Shift or Caps
            // Lock.
            case 'X': CutSelection(); return;
            case 'C': CopySelection(); return;
            case 'V': PasteClipboard(); return;
            case 'Z': core_.Undo(WM_UNDO); return;
            case 'A': SelectAll(); return;
            default: break;
            }
        }
    }
    if (key == VK_BACK || key == VK_RETURN || key == VK_TAB)
        return;  // their characters do the work
    // Moving keys: the view moves its cursor, the core follows.
    if (auto* e = dynamic_cast<QKeyEvent*>(currentEvent_)) {
        QTextEdit::keyPressEvent(e);
        return;
    }
    // A key message sent by code has no Qt event, so one is made for the view; a key without a Qt
    // counterpart goes as Key_unknown.
    QKeyEvent made(QEvent::KeyPress, QtKey(key), shift);
    QTextEdit::keyPressEvent(&made);
}

void TRichEdit::HandleChar(uint8_t code)
{
    if (code == 8) {
        core_.Backspace();
    } else if (code == 13) {
        // Without wantReturns_ the Enter key edits nothing. A line break goes to the core as CR
        // LF.
        if (wantReturns_)
            core_.TypeText("\r\n");
    } else if (code == 9) {
        core_.TypeText("\t");
    } else if (code >= 0x20 && code != 0x7F) {
        // One byte at a time. 0x7F is left out because Qt can give it as the text of the Delete
        // key, whose work was already done at key down; other control codes are dropped too.
        core_.TypeText(std::string(1, static_cast<char>(code)));
    }
}

void TRichEdit::KeyDown(uint16_t&, Qt::KeyboardModifiers) {}

void TRichEdit::Change()
{
    if (OnChange)
        OnChange();
}

void TRichEdit::SelectionChange()
{
    if (OnSelectionChange)
        OnSelectionChange();
}

Qt::KeyboardModifiers TRichEdit::KeyShiftState() const
{
    // The modifiers of the event itself are preferred, since the keyboard may have changed by the
    // time a queued event is handled. A message sent by code has only the present state to go by.
    if (auto* e = dynamic_cast<QKeyEvent*>(currentEvent_))
        return e->modifiers();
    return QGuiApplication::keyboardModifiers();
}

namespace {

// Events of the user's that act on the text the view shows.
bool IsInput(const QEvent* e)
{
    // CompleteView runs before these events, so that cursor moves and hit tests work on the full
    // text. ShortcutOverride is in the list because it comes ahead of its key press.
    switch (e->type()) {
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
    case QEvent::InputMethod:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}

} // namespace

bool TRichEdit::viewportEvent(QEvent* e)
{
    // Mouse, wheel and drag events arrive at the viewport, not in event(), so the check is made in
    // both.
    if (IsInput(e))
        CompleteView();
    return QTextEdit::viewportEvent(e);
}

void TRichEdit::resizeEvent(QResizeEvent* e)
{
    vcl::Guarded([&] {
        // First, so that the test below sees the new size: a taller view can bring the end of its
        // text into sight.
        QTextEdit::resizeEvent(e);
        if (!mirroring_ && viewEnd_ >= 0 && ViewShowsItsEnd())
            CompleteView();
    });
}

bool TRichEdit::event(QEvent* e)
{
    if (IsInput(e))
        CompleteView();
    // Keys the control handles itself are not shortcuts of the window around it.
    if (e->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(e);
        // The keypad's Delete and Insert then count as the plain keys.
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        const int k = key->key();
        const bool ctrlOnly = mods == Qt::ControlModifier;
        if ((ctrlOnly && (k == Qt::Key_X || k == Qt::Key_C || k == Qt::Key_V || k == Qt::Key_Z || k == Qt::Key_A))
            || (mods == Qt::NoModifier && (k == Qt::Key_Delete || k == Qt::Key_Insert || k == Qt::Key_Backspace))
            || ((mods & ~Qt::ShiftModifier) == Qt::NoModifier && !key->text().isEmpty() && key->text()[0].isPrint())) {
            // An accepted ShortcutOverride makes Qt deliver the key as a normal key press instead
            // of firing a shortcut or menu command.
            e->accept();
            return true;
        }
    }
    return QTextEdit::event(e);
}

void TRichEdit::keyPressEvent(QKeyEvent* e)
{
    vcl::Guarded([&] {
        const CurrentEvent current(currentEvent_, e);
        const int key = e->key();
        const Qt::KeyboardModifiers mods = e->modifiers();
        // A tab that moves the focus sends no message at all. Ctrl+Tab does so even when the
        // control takes tabs.
        if ((key == Qt::Key_Tab || key == Qt::Key_Backtab) && (!wantTabs_ || (mods & Qt::ControlModifier))) {
            // Backward for Key_Backtab as well as for Tab with Shift.
            focusNextPrevChild(key == Qt::Key_Tab && !(mods & Qt::ShiftModifier));
            return;
        }
        const uint16_t vk = VirtualKey(key);
        // The key down goes first and the character after it, the order in which Windows delivers
        // them; DefaultWndProc relies on it by leaving Backspace, Enter and Tab to their
        // characters.
        if (vk != 0)
            Perform(WM_KEYDOWN, vk);
        else
            QTextEdit::keyPressEvent(e);

        // These three are told by key and not by text, so each gives the same code whatever text
        // the platform attached to it.
        if (key == Qt::Key_Backspace) {
            Perform(WM_CHAR, 8);
        } else if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Perform(WM_CHAR, 13);
        } else if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
            Perform(WM_CHAR, 9);
        } else {
            const QString text = e->text();
            if (text.size() == 1 && text[0].unicode() < 0x20) {
                // A control character (Ctrl and a letter). Backspace, tab and line breaks come only
                // from their own keys: Ctrl+H, Ctrl+I, Ctrl+J and Ctrl+M edit nothing.
                const char16_t code = text[0].unicode();
                if (code != 8 && code != 9 && code != 10 && code != 13)
                    Perform(WM_CHAR, code);
            } else if (!text.isEmpty() && !(mods & (Qt::ControlModifier | Qt::MetaModifier))) {
                TypedText(text);
            }
        }
        e->accept();
    });
}

void TRichEdit::keyReleaseEvent(QKeyEvent* e)
{
    vcl::Guarded([&] {
        const CurrentEvent current(currentEvent_, e);
        const uint16_t vk = VirtualKey(e->key());
        if (vk != 0)
            Perform(WM_KEYUP, vk);
        else
            QTextEdit::keyReleaseEvent(e);
    });
}

// Typed characters: single bytes as WM_CHAR; a double-byte character the keyboard gave
// directly comes as a composition of its own, as the input method would deliver it.
void TRichEdit::TypedText(const QString& text)
{
    // An event can carry several characters: "a" followed by U+3042 becomes the bytes 61 82 A0,
    // sent as one WM_CHAR and one composition.
    const std::string bytes = SjisFromQString(text);
    size_t i = 0;
    while (i < bytes.size()) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (win::IsDBCSLeadByte(b) && i + 1 < bytes.size()) {
            Compose(bytes.substr(i, 2));
            i += 2;
        } else {
            // Control bytes within a text are skipped; a lead byte without a partner goes as a
            // WM_CHAR.
            if (b >= 0x20)
                Perform(WM_CHAR, b);
            ++i;
        }
    }
}

void TRichEdit::Compose(const std::string& result)
{
    // The start removes the selection and the result types the text. The end does nothing by
    // default but closes the sequence for a hook.
    Send(TImeStart{});
    Send(TImeResult{result});
    Send(TImeEnd{});
}

void TRichEdit::inputMethodEvent(QInputMethodEvent* e)
{
    vcl::Guarded([&] {
        if (core_.ReadOnly()) {
            e->ignore();
            return;
        }
        const CurrentEvent current(currentEvent_, e);
        // An event with neither text is no composition, so it opens none; an input method can send
        // one just to clear its state.
        const bool input = !e->preeditString().isEmpty() || !e->commitString().isEmpty();
        if (input && !composing_) {
            composing_ = true;
            Perform(WM_IME_STARTCOMPOSITION);
        }
        if (e->replacementLength() > 0) {
            // The input method replaces text around the caret (reconversion).
            const int caret = CharOf(core_.Caret());
            const int from = caret + e->replacementStart();
            core_.SetSel(ByteOf(from), ByteOf(from + e->replacementLength()));
        }
        if (!e->commitString().isEmpty()) {
            // The result is handled before the preedit is shown, so the core has the final text
            // when the view draws what is still being composed.
            Send(TImeResult{SjisFromQString(e->commitString())});
        }

        // The view shows the composition (never the result: that came through the core), in the
        // IME colours when they were set.
        QList<QInputMethodEvent::Attribute> attributes;
        for (const QInputMethodEvent::Attribute& a : e->attributes()) {
            // A selection attribute would move the view's cursor, which has to follow the core.
            if (a.type == QInputMethodEvent::Selection)
                continue;
            if (a.type == QInputMethodEvent::TextFormat && imeColorsSet_) {
                QTextCharFormat format = qvariant_cast<QTextFormat>(a.value).toCharFormat();
                // The second colour pair is for stretches to which the input method gave a
                // background, the first for the others.
                const COMPCOLOR& colours = imeColors_[format.hasProperty(QTextFormat::BackgroundBrush) ? 1 : 0];
                format.setForeground(FromColorRef(colours.crText));
                format.setBackground(FromColorRef(colours.crBackground));
                format.setFontUnderline((colours.dwEffects & CFE_UNDERLINE) != 0);
                attributes.append(QInputMethodEvent::Attribute(a.type, a.start, a.length, format));
                continue;
            }
            attributes.append(a);
        }
        // Built without a commit string, as the view would otherwise insert the result a second
        // time.
        QInputMethodEvent preedit(e->preeditString(), attributes);
        // Set only around the view's own handling, so that scrolling caused by the preedit does
        // not call for completing the view.
        mirroring_ = true;
        QTextEdit::inputMethodEvent(&preedit);
        mirroring_ = false;

        // Comes after the result, giving the order start, result, end. An event that commits one
        // part and goes on composing another leaves the composition open.
        if (e->preeditString().isEmpty() && composing_) {
            composing_ = false;
            Perform(WM_IME_ENDCOMPOSITION);
        }
        e->accept();
    });
}

QVariant TRichEdit::inputMethodQuery(Qt::InputMethodQuery query) const
{
    // QTextEdit would answer for the view, which is not editable, so both answers come from the
    // core.
    if (query == Qt::ImEnabled)
        return !core_.ReadOnly();
    if (query == Qt::ImReadOnly)
        return core_.ReadOnly();
    return QTextEdit::inputMethodQuery(query);
}

void TRichEdit::focusInEvent(QFocusEvent* e)
{
    vcl::Guarded([&] {
        const CurrentEvent current(currentEvent_, e);
        // The base handler runs from DefaultCommand, so a hook that keeps the message also keeps
        // the view from reacting.
        Perform(WM_SETFOCUS);
    });
}

void TRichEdit::focusOutEvent(QFocusEvent* e)
{
    vcl::Guarded([&] {
        const CurrentEvent current(currentEvent_, e);
        Perform(WM_KILLFOCUS);
    });
}

void TRichEdit::contextMenuEvent(QContextMenuEvent* e)
{
    // The control has no menu of its own; the owner's popup (if any) shows instead.
    QWidget::contextMenuEvent(e);
}

QMimeData* TRichEdit::createMimeDataFromSelection() const
{
    // Belongs to the caller, or to the clipboard once it is handed over. Text and RTF both come
    // from the core, not from the view.
    auto* mime = new QMimeData;
    mime->setText(win::SjisToDesktopText(core_.GetSelText()));
    const std::string rtf = core_.StreamOut(SF_RTF | SFF_SELECTION);
    mime->setData(kRtfMimeType, QByteArray(rtf.data(), static_cast<qsizetype>(rtf.size())));
    return mime;
}

bool TRichEdit::canInsertFromMimeData(const QMimeData* source) const
{
    // A picture alone is refused here, so it cannot be dropped.
    return source != nullptr && (source->hasFormat(kRtfMimeType) || source->hasText() || source->hasHtml());
}

void TRichEdit::insertFromMimeData(const QMimeData* source)
{
    vcl::Guarded([&] {
        if (source != nullptr)
            Send(TDrop{source});
    });
}

void TRichEdit::CutSelection()
{
    // Checked before copying: a read-only control or an empty selection leaves the clipboard as it
    // was.
    if (core_.ReadOnly() || core_.SelLength() == 0)
        return;
    CopySelection();
    core_.DeleteSelection(WM_CUT);
}

void TRichEdit::CopySelection()
{
    if (core_.SelLength() == 0)
        return;
    QGuiApplication::clipboard()->setMimeData(createMimeDataFromSelection());
}

QStringList RichPasteTypes()
{
    return {QString::fromLatin1(kRtfMimeType), QStringLiteral("text/plain"), QStringLiteral("text/html")};
}

// A program that does not hand over the clipboard in time leaves it unread: nothing is pasted, and
// the clipboard's handler has said why.
void TRichEdit::PasteClipboard()
{
    // InsertMime gets a pointer into these contents, so they have to live until it returns.
    const vcl::TClipboardContents clipboard = vcl::ReadClipboard(RichPasteTypes());
    InsertMime(&clipboard.Mime(), WM_PASTE);
}

void TRichEdit::InsertMime(const QMimeData* source, uint32_t msg)
{
    if (source == nullptr)
        return;
    if (source->hasFormat(kRtfMimeType)) {
        const QByteArray rtf = source->data(kRtfMimeType);
        const std::string_view data(rtf.constData(), static_cast<size_t>(rtf.size()));
        // Data that is marked as RTF but does not start as such falls through to the plain forms.
        // Real RTF ends the work here, without a report of losses.
        if (IsRtf(data)) {
            core_.InsertUserText(data, true, msg);
            return;
        }
    }
    // The sender's own plain form first; HTML alone gives its text. Neither keeps pictures.
    QString text = source->hasText() ? source->text() : QString();
    // Pictures in the HTML turn into object replacement characters, which are removed so that they
    // do not land in the text as stray characters.
    if (text.isEmpty() && source->hasHtml())
        text = QTextDocumentFragment::fromHtml(source->html()).toPlainText().remove(QChar::ObjectReplacementCharacter);
    unsigned losses = 0;
    // Lost formatting is reported whenever HTML was offered, also when the plain text was used; a
    // picture counts as lost only when there is no text.
    if (source->hasHtml())
        losses |= plHtmlFormat;
    if (text.isEmpty() && source->hasImage())
        losses |= plPicture;
    // A read-only control neither inserts nor reports a loss.
    if (core_.ReadOnly())
        return;
    if (!text.isEmpty())
        core_.InsertUserText(SjisFromQString(text), false, msg);
    // Called after the insertion, so the handler finds the text already changed.
    if (losses && OnPasteLoss)
        OnPasteLoss(losses);
}

// A drag entering is answered as one moving over the control.
void TRichEdit::dragEnterEvent(QDragEnterEvent* e) { dragMoveEvent(e); }

void TRichEdit::dragMoveEvent(QDragMoveEvent* e)
{
    vcl::Guarded([&] {
        if (core_.ReadOnly() || !canInsertFromMimeData(e->mimeData())) {
            e->ignore();
            return;
        }
        // The source is told of a copy even when the text moves; dropEvent removes the moved text
        // itself, and a source acting on a move would remove it twice.
        e->setDropAction(Qt::CopyAction);
        e->accept();
    });
}

// A drop inserts at the point and selects what it inserted. Text dragged within the control
// moves (with Ctrl held it is copied); the view itself never removes the dragged text. Both
// steps go through the window procedure, so a hook sees them as the edits they are: the source
// removed as by WM_CLEAR, the dropped data inserted as by WM_PASTE (a TDrop request).
void TRichEdit::dropEvent(QDropEvent* e)
{
    vcl::Guarded([&] {
        if (core_.ReadOnly() || !canInsertFromMimeData(e->mimeData())) {
            e->ignore();
            return;
        }
        int drop = ByteOf(cursorForPosition(e->position().toPoint()).position());
        const bool move = DraggedFromHere(*e) && !(e->modifiers() & Qt::ControlModifier);
        // Taken before any edit: for text dragged within the control the selection is the dragged
        // text.
        const CHARRANGE source = core_.GetSel();
        // A move is one edit to the control's own undo.
        struct UndoGroup {
            TRichEditCore& core;
            explicit UndoGroup(TRichEditCore& c) : core(c) { core.BeginUndoGroup(); }
            // Closes the group on the early returns below as well.
            ~UndoGroup() { core.EndUndoGroup(); }
        } group(core_);
        if (move) {
            // A drop within the dragged text or at either edge of it would change nothing.
            if (drop >= source.cpMin && drop <= source.cpMax) {
                e->ignore();
                return;
            }
            // The edit count shows whether the removal really took place; a hook or protected text
            // can refuse it, and inserting then would double the text.
            const unsigned edits = core_.EditCount();
            Perform(WM_CLEAR);
            if (core_.EditCount() == edits) {
                e->ignore();
                return;
            }
            // The removal moved everything after the source: with bytes 2 to 5 dragged to 9, the
            // drop point becomes 6.
            if (drop > source.cpMax)
                drop -= source.cpMax - source.cpMin;
        }
        core_.SetSel(drop, drop);
        const unsigned edits = core_.EditCount();
        Send(TDrop{e->mimeData()});
        if (core_.EditCount() == edits) {
            // Refused where it was dropped: moved text goes back where it came from, as no edit
            // of the user's.
            if (move) {
                core_.SetSel(source.cpMin, source.cpMin);
                // Called directly rather than sent, so the hook that may have refused the drop is
                // not asked about putting the text back.
                InsertMime(e->mimeData(), WM_PASTE);
                core_.SetSelection(source.cpMin, core_.Caret());
            }
            e->ignore();
            return;
        }
        // The caret stands after the inserted data, so this selects what was dropped.
        core_.SetSelection(drop, core_.Caret());
        e->setDropAction(Qt::CopyAction);
        e->accept();
    });
}

bool TRichEdit::DraggedFromHere(const QDropEvent& e) const { return e.source() == this || e.source() == viewport(); }

void TRichEdit::SetText(std::string_view text) { Send(TSetText{std::string(text)}); }

void TRichEdit::Clear() { SetText(""); }

void TRichEdit::SetSelLength(int length)
{
    const int start = core_.SelStart();
    // The start stays where it is, and a negative length counts as 0.
    core_.SetSel(start, start + std::max(0, length));
}

void TRichEdit::SetSelText(std::string_view text) { Send(TReplaceSel{std::string(text)}); }

bool TRichEdit::SetCharFormat(uint32_t scope, const CHARFORMAT& format)
{
    const bool done = Send(TSetCharFormat{scope, format}) != 0;
    // The view's document has a default font of its own, which must follow the core's. The view is
    // completed before the font changes.
    if (scope == SCF_DEFAULT) {
        CompleteView();
        document()->setDefaultFont(DefaultQFont());
    }
    return done;
}

bool TRichEdit::SetParaFormat(const PARAFORMAT& format) { return Send(TSetParaFormat{format}) != 0; }

void TRichEdit::SetDefaultFont(const std::string& face, int points, uint8_t charset)
{
    CHARFORMAT cf;
    // Only the fields named in the mask are to change; the other default attributes stay.
    cf.dwMask = CFM_FACE | CFM_SIZE | CFM_CHARSET;
    cf.szFaceName = face;
    // Heights are in twips, twenty to a point: 10 points give 200.
    cf.yHeight = points * 20;
    cf.bCharSet = charset;
    SetCharFormat(SCF_DEFAULT, cf);
}

void TRichEdit::StreamIn(uint32_t format, std::string_view data) { Send(TStreamIn{format, std::string(data)}); }

std::string TRichEdit::StreamOut(uint32_t format)
{
    TMessage message(TStreamOut{format, {}});
    Dispatch(message);
    // A hook could have put another request into the message; the result is then empty.
    auto* out = std::get_if<TStreamOut>(&message.Request);
    return out != nullptr ? std::move(out->Data) : std::string();
}

void TRichEdit::SetOverwrite(bool value)
{
    // The core and the view each keep the mode, so both are set together.
    core_.SetOverwrite(value);
    setOverwriteMode(value);
}

// A width of 0 would make the caret invisible.
void TRichEdit::SetCaretWidth(int pixels) { setCursorWidth(std::max(1, pixels)); }

void TRichEdit::SetRedraw(bool value)
{
    viewport()->setUpdatesEnabled(value);
    // What changed while updates were off was not painted, so the whole viewport is drawn again.
    if (value)
        viewport()->update();
}

void TRichEdit::SetColor(int32_t color)
{
    const QColor colour = vcl::ToQColor(color);
    // A colour that cannot be converted leaves the palette as it is.
    if (!colour.isValid())
        return;
    QPalette palette = this->palette();
    palette.setColor(QPalette::Base, colour);
    setPalette(palette);
}

void TRichEdit::SetImeColors(const TImeColors& colors)
{
    imeColors_ = colors;
    // Until this is set, compositions keep the formats the input method sends.
    imeColorsSet_ = true;
}

} // namespace richedit
