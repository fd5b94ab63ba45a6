// The history attached to a rich-edit control: it takes the control's window procedure and
// records what each message is about to change before passing it on.

#include "editors/Undo.h"

#include "platform/richedit/ui/RichEdit.h"
#include "platform/richedit/RtfReader.h"
#include "platform/vcl/Clipboard.h"
#include "platform/vcl/Guard.h"

#include <QMimeData>

namespace orrelin {

using namespace richedit;

// What the hook needs when it runs: its history (null once detached while another hook sits
// on top of it, which then still reaches the procedure it replaced) and that procedure.
struct T_Undo::HookState {
    T_Undo* owner = nullptr;
    TWndMethod saved;
};

// The window procedure that the history puts in place; a type of its own so that detaching
// can tell whether it is still the control's procedure.
struct T_Undo::Hook {
    std::shared_ptr<HookState> state;
    void operator()(TMessage& message) const
    {
        if (state->owner != nullptr)
            state->owner->EditWndProc(message);
        else if (state->saved)
            state->saved(message);
    }
};

namespace {

// The RTF that the control reads from the data, or nothing when it reads the plain text.
std::string RtfOf(const QMimeData* data)
{
    if (data == nullptr || !data->hasFormat(kRtfMimeType))
        return {};
    const QByteArray bytes = data->data(kRtfMimeType);
    std::string rtf(bytes.constData(), static_cast<size_t>(bytes.size()));
    return IsRtf(rtf) ? rtf : std::string();
}

} // namespace

void T_Undo::Attach(TRichEdit* control)
{
    if (control == control_)
        return;
    Detach();
    if (control == nullptr)
        return;
    hook_ = std::make_shared<HookState>();
    hook_->owner = this;
    hook_->saved = control->WindowProc;
    control->WindowProc = Hook{hook_};
    control_ = control;
    if (!watcher_)
        watcher_ = std::make_unique<QObject>();
    controlGone_ = QObject::connect(control, &QObject::destroyed, watcher_.get(),
                                    vcl::GuardedSlot([this] { Forget(); }));
    UseMemo(&control->Core());
}

void T_Undo::Detach()
{
    if (control_ == nullptr)
        return;
    QObject::disconnect(controlGone_);
    const auto* hook = control_->WindowProc.target<Hook>();
    if (hook != nullptr && hook->state == hook_)
        control_->WindowProc = hook_->saved;
    else
        hook_->owner = nullptr;  // another hook sits on top: ours only passes messages on
    hook_.reset();
    control_ = nullptr;
    UseMemo(nullptr);
}

void T_Undo::Forget() noexcept
{
    if (hook_)
        hook_->owner = nullptr;
    hook_.reset();
    control_ = nullptr;
    memo_ = nullptr;
    Clear();
}

void T_Undo::PassOn(TMessage& message)
{
    if (hook_ && hook_->saved)
        hook_->saved(message);
    else if (control_)
        control_->DefaultWndProc(message);
}

void T_Undo::EmptyControlBuffer()
{
    if (!enabled_ || control_ == nullptr)
        return;
    Lock lock(*this);
    control_->Perform(EM_EMPTYUNDOBUFFER);
}

void T_Undo::EditWndProc(TMessage& m)
{
    if (control_ == nullptr)
        return;
    // What a request needs after the control has handled it is copied first: the message is
    // the next procedure's to change.
    std::visit(
        Overloaded{
            [&](std::monostate) { Command(m); },
            [&](const TKeyDown& r) { KeyDownMessage(m, r.Key); },
            [&](const TKeyUp&) {
                KeyUp();
                PassOn(m);
            },
            [&](const TCharInput& r) {
                Char(std::string(1, static_cast<char>(r.Code)));
                PassOn(m);
            },
            [&](const TImeChar& r) {
                // The control types the character itself; no character messages follow to skip.
                Typed(r.Bytes());
                PassOn(m);
            },
            [&](const TImeStart&) {
                ImeStartComposition();
                PassOn(m);
            },
            [&](const TImeEnd&) {
                ImeEndComposition();
                PassOn(m);
            },
            [&](const TImeResult& r) {
                ImeResult(r.Text);
                PassOn(m);
            },
            [&](const TReplaceSel& r) {
                ReplaceSel(r.Text);
                PassOn(m);
                EmptyControlBuffer();
            },
            [&](const TCut&) { CutOrClearThrough(m); },
            [&](const TClear&) { CutOrClearThrough(m); },
            [&](const TPaste&) {
                // The control reads the clipboard again as it pastes: it finds what this read found.
                const vcl::TClipboardHold clipboard(RichPasteTypes());
                InsertThrough(m, RtfOf(&clipboard.Contents().Mime()));
                EmptyControlBuffer();
            },
            [&](const TDrop& r) {
                InsertThrough(m, RtfOf(r.Data));
                EmptyControlBuffer();
            },
            [&](const TSetCharFormat& r) {
                if (r.Scope & SCF_SELECTION)
                    SetCharFormat(r.Format);
                PassOn(m);
                EmptyControlBuffer();
            },
            [&](const TSetParaFormat&) { PassOn(m); },
            [&](const TStreamIn& r) {
                // A stream into the selection is recorded by whoever streams it; a whole new
                // content leaves nothing to undo.
                const bool whole = !(r.Format & SFF_SELECTION);
                PassOn(m);
                if (whole)
                    Clear();
            },
            [&](const TStreamOut&) { PassOn(m); },
            [&](const TProtectedChange&) {
                if (lockCount_ > 0) {
                    m.Result = 0;  // a replay may change protected text
                    return;
                }
                PassOn(m);
                if (m.Result != 0)
                    Clear();  // refused: what was recorded for it did not happen
            },
            [&](const TSetText&) {
                PassOn(m);
                Clear();
                EmptyControlBuffer();
            },
        },
        m.Request);
}

void T_Undo::CutOrClearThrough(TMessage& m)
{
    CutOrClear();
    PassOn(m);
    EmptyControlBuffer();
}

void T_Undo::Command(TMessage& m)
{
    switch (m.Msg()) {
    case WM_UNDO:
    case EM_UNDO:
        if (enabled_) {
            Undo();
            m.Result = 1;
            return;
        }
        break;
    case EM_CANUNDO:
        if (enabled_ && lockCount_ == 0) {
            m.Result = CanUndo() ? 1 : 0;
            return;
        }
        break;
    case EM_EMPTYUNDOBUFFER:
        if (lockCount_ == 0)
            Clear();
        break;
    case WM_SETFOCUS:
        // Something changed the text while the history did not look.
        if (lockCount_ == 0 && !memo_->UndoBufferEmpty())
            Clear();
        break;
    case WM_KILLFOCUS:
        if (enabled_) {
            Lock lock(*this);
            control_->Perform(EM_EMPTYUNDOBUFFER);
        }
        break;
    default:
        break;
    }
    PassOn(m);
}

// The keys whose edits the control makes itself. Which keys edit follows the control: Delete
// deletes only without Ctrl and Alt (with Shift it cuts the selection), Return only while the
// control takes returns, and Shift+Insert pastes as Ctrl+V does.
void T_Undo::KeyDownMessage(TMessage& m, uint16_t vk)
{
    const Qt::KeyboardModifiers mods = control_->KeyShiftState() & ~Qt::KeypadModifier;
    const bool ctrlOnly = mods == Qt::ControlModifier;
    const bool ctrlDown = (mods & Qt::ControlModifier) != 0;
    if ((ctrlOnly && vk == 'V') || (mods == Qt::ShiftModifier && vk == VK_INSERT)) {
        ctrlDown_ = ctrlDown;
        const vcl::TClipboardHold clipboard(RichPasteTypes());
        InsertThrough(m, RtfOf(&clipboard.Contents().Mime()));
        return;
    }
    if (vk == VK_DELETE && (mods & (Qt::ControlModifier | Qt::AltModifier))) {
        // the control deletes nothing
    } else if (vk == VK_DELETE && mods == Qt::ShiftModifier) {
        CutOrClear();
    } else if (vk == VK_RETURN && !control_->WantReturns()) {
        // no line break follows
    } else if (KeyDown(vk, ctrlOnly)) {
        // The history undid (Ctrl+Z): the key still reaches the control, whose own undo must
        // then find nothing to undo.
        EmptyControlBuffer();
    }
    ctrlDown_ = ctrlDown;
    PassOn(m);
}

void T_Undo::InsertThrough(TMessage& m, const std::string& rtf)
{
    if (!Recording()) {
        PassOn(m);
        return;
    }
    Verify();
    const CHARRANGE sel = memo_->GetSel();
    const int kept = memo_->GetTextLength() - (sel.cpMax - sel.cpMin);
    const R_UndoAttr attr = TypingAttr();
    R_Undo deletion;
    if (sel.cpMax > sel.cpMin)
        deletion = MakeDelete(sel.cpMin, sel.cpMax - sel.cpMin, memo_->GetSelText(), false);
    const unsigned edits = memo_->EditCount();
    PassOn(m);
    if (memo_ == nullptr || memo_->EditCount() == edits)
        return;
    CommitDelete(std::move(deletion));
    const int inserted = memo_->GetTextLength() - kept;
    if (inserted <= 0)
        return;
    std::string text = memo_->GetTextRange(sel.cpMin, sel.cpMin + inserted);
    if (rtf.empty())
        RecordInsert(text, sel.cpMin, attr);
    else
        RecordRtfInsert(sel.cpMin, std::move(text), rtf);
}

} // namespace orrelin
