#pragma once
// Multi-level undo with redo for the rich-edit control. The history is a ring of records;
// every edit is recorded before the control carries it out. Attached to a control (Attach),
// the history takes the control's window procedure and makes the gate calls below from the
// messages; attached to a bare core (SetMemo), the caller makes them itself.
//
// The records made between BeginGroup and the matching EndGroup (a batch of edits: a replace-all,
// a macro) are undone and redone as one; records of a group never merge with records outside it.
// A group that does not fit into the ring whole cannot be undone: while it is open nothing can
// be undone, and when it ends the history is emptied. When the ring is full, the oldest record
// goes with the rest of its group.
//
// A history that no longer fits the text would replay its records at the wrong places. The
// ring therefore keeps the text length its records lead to; when the text's length differs
// (a change that bypassed the gate, or a recorded one the control refused), the ring is
// emptied instead of replayed.

#include "platform/richedit/Messages.h"
#include "platform/richedit/RichEditCore.h"

#include <QObject>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace richedit {
class TRichEdit;
}

namespace orrelin {

struct R_UndoAttr {
    uint8_t Charset = 0;
    uint32_t Color = 0;  // kUndoAutoColor stands for the automatic colour
    uint32_t Mask = 0;   // format-change records only
    std::string Name;
    bool Protected = false;
    int32_t Size = 0;    // points
    uint8_t Style = 0;   // bits 0..3: bold, italic, underline, strike-out
    // Goes with Name: a face restored without it would come back in another font family.
    uint8_t PitchAndFamily = 0;
    bool operator==(const R_UndoAttr&) const = default;
};

// The window-text colour value: automatic colour.
inline constexpr uint32_t kUndoAutoColor = 0x80000008u;

enum : uint8_t { ukInsert = 0, ukDelete = 1, ukBackspace = 2, ukFormat = 3 };

struct R_Undo {
    bool WordChar = false;
    R_UndoAttr Attr;
    bool HasRtf = false;
    uint8_t Kind = ukInsert;
    std::string Rtf;
    int32_t Length = 0;
    int32_t Position = 0;
    std::string Text;
    uint32_t Group = 0;  // the group the record belongs to; 0 for none
};

using T_UndoDynArray = std::vector<R_Undo>;

class T_Undo {
public:
    T_Undo();
    virtual ~T_Undo();
    T_Undo(const T_Undo&) = delete;
    T_Undo& operator=(const T_Undo&) = delete;

    // Format changes of a selection are recorded; without it such a change ends the history
    // before it, since undoing an earlier step would leave the format with a text it never had.
    bool AllowCharFormat = true;
    bool AnsiConcat = true;
    bool AttrConcat = true;

    bool Enabled() const noexcept { return enabled_; }
    void SetEnabled(bool value);
    int Max() const noexcept { return static_cast<int>(items_.size()); }
    void SetMax(int value);
    richedit::TRichEditCore* Memo() const noexcept { return memo_; }
    // A bare core: the caller makes the gate calls. Detaches from a control first.
    void SetMemo(richedit::TRichEditCore* memo);
    // Takes the control's window procedure (the one it replaces gets every message not
    // consumed); null detaches, giving the control its procedure back. A control that is
    // destroyed while attached is simply forgotten.
    void Attach(richedit::TRichEdit* control);
    richedit::TRichEdit* Control() const noexcept { return control_; }
    // The hook: records what a message is about to change, then passes it on.
    virtual void EditWndProc(richedit::TMessage& message);

    bool CanUndo() const;
    bool CanRedo() const;
    // The newest record, or the newest group of records.
    void Undo();
    // The next record, or the next group of records.
    void Redo();
    void Clear();
    // The records between these calls form one group. They nest.
    void BeginGroup();
    void EndGroup();

    // Gate: each is called before the control carries out the edit it names.
    // Key-down (Backspace, Return, Delete; Ctrl+X records a cut, Ctrl+Z undoes). Returns true
    // when the key was consumed (Ctrl+Z).
    bool KeyDown(uint16_t vk, bool ctrl);
    void KeyUp() noexcept { ctrlDown_ = false; }
    void Char(std::string_view sjis);          // a typed character (one or two bytes)
    // Text about to be typed at the selection (a character, an IME character): replaces the
    // selection, or in overwrite mode the characters it overtypes, which are recorded too.
    void Typed(std::string_view sjis);
    void ReplaceSel(std::string_view text);    // EM_REPLACESEL
    void CutOrClear();                         // WM_CUT, WM_CLEAR
    void Paste(std::string_view text, std::string_view rtf = {});  // clipboard text, RTF if any
    void SetCharFormat(const richedit::CHARFORMAT& change);  // EM_SETCHARFORMAT on the selection
    void ImeStartComposition();
    // The composition's result, about to be typed at the selection.
    void ImeResult(std::string_view text);
    void ImeEndComposition() noexcept { imeStart_ = -1; }
    // After WM_SETTEXT: the history no longer fits the text.
    void TextSet() { Clear(); }
    // A drag-and-drop move is under way inside the control (the drop is about to happen).
    // Only then may a selection change to equal text elsewhere be recorded as a move.
    void BeginDrop() noexcept { dropping_ = true; }
    void EndDrop() noexcept { dropping_ = false; }
    // EN_SELCHANGE.
    void SelectionChanged();

    // For tests and callers that inspect the history.
    int First() const noexcept { return first_; }
    int Current() const noexcept { return current_; }
    const R_Undo& Item(int slot) const { return items_.at(static_cast<size_t>(slot)); }

private:
    struct HookState;
    struct Hook;

    bool Recording() const noexcept { return enabled_ && lockCount_ == 0 && memo_ != nullptr && !memo_->ReadOnly(); }
    // The text has the length the records lead to.
    bool Fits() const noexcept { return memo_ != nullptr && memo_->GetTextLength() == expected_; }
    // Before recording: a ring that no longer fits the text is emptied.
    void Verify();
    void PassOn(richedit::TMessage& message);
    // The messages without a request (undo, can-undo, emptying the buffer, focus).
    void Command(richedit::TMessage& message);
    void KeyDownMessage(richedit::TMessage& message, uint16_t vk);
    void CutOrClearThrough(richedit::TMessage& message);
    // A message that inserts data whose text the gate cannot know in advance (a paste, a
    // drop): the selection's deletion is taken before, the inserted text after the control
    // has handled `message`; `rtf` is the RTF the control reads, empty for plain text. Nothing
    // is recorded when the control changed nothing.
    void InsertThrough(richedit::TMessage& message, const std::string& rtf);
    // After a recorded change the control's own buffer is emptied (under the lock).
    void EmptyControlBuffer();
    void UseMemo(richedit::TRichEditCore* memo);
    void Detach();
    void Forget() noexcept;
    int Prev(int slot) const noexcept { return (slot + Max() - 1) % Max(); }
    int Next(int slot) const noexcept { return (slot + 1) % Max(); }
    // The group a record made now belongs to; 0 outside groups.
    uint32_t ActiveGroup() const noexcept { return groupDepth_ > 0 ? group_ : 0; }
    // After a record was written at current_: on to the next slot. When the ring is full its
    // oldest record goes, with the rest of its group.
    void Advance();
    void UndoRecord();
    void RedoRecord();
    bool RingEmpty() const noexcept { return first_ == current_; }
    int Count() const noexcept { return (current_ + Max() - first_) % Max(); }
    R_UndoAttr SelAttr() const;
    R_UndoAttr RangeAttr(int from, int to) const;
    // The format the control gives text typed at the selection: that of the selection's first
    // character, or the insertion point's. (The selection's own format leaves out what varies.)
    R_UndoAttr TypingAttr() const;
    // Text about to replace the selection: a deletion of the selection and an insertion.
    void RecordTyping(std::string_view text);
    void RecordInsert(std::string_view text, int position);
    void RecordInsert(std::string_view text, int position, const R_UndoAttr& attr);
    void RecordRtfInsert(int position, std::string text, std::string rtf);
    void RecordDelete(int position, int length, const std::string& text, bool backspace);
    // A deletion record of the text as it is now (format or RTF captured), not yet in the ring.
    R_Undo MakeDelete(int position, int length, const std::string& text, bool backspace);
    void CommitDelete(R_Undo record);
    // Overtyping [range) by `text`: a deletion and an insertion, merged with the pair before
    // while word characters are overtyped in a row.
    void RecordOvertype(const richedit::CHARRANGE& range, const std::string& text);
    void RecordSelectionDelete(bool backspace);
    void ApplyAttr(const R_UndoAttr& attr, uint32_t mask);
    void Replayed();

    class Lock {
    public:
        explicit Lock(T_Undo& u) : u_(u) { ++u_.lockCount_; }
        ~Lock() { --u_.lockCount_; }
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;
    private:
        T_Undo& u_;
    };

    int moveStart_ = 0;
    std::string moveText_;
    bool enabled_ = true;
    int imeStart_ = -1;
    richedit::TRichEditCore* memo_ = nullptr;
    richedit::TRichEdit* control_ = nullptr;
    std::shared_ptr<HookState> hook_;
    std::unique_ptr<QObject> watcher_;  // receives the control's destruction
    QMetaObject::Connection controlGone_;
    int expected_ = 0;  // the text length the records lead to
    bool ctrlDown_ = false;
    bool dropping_ = false;
    // After an undo or a redo the next edit starts a step of its own, merging with none.
    bool stepEnded_ = false;
    int redoLimit_ = 0;
    int first_ = 0;
    int current_ = 0;
    T_UndoDynArray items_;
    int lockCount_ = 0;
    int groupDepth_ = 0;
    uint32_t group_ = 0;     // the number of the open or the last group
    bool groupCut_ = false;  // the open group lost records to the ring
};

// Converts between a record's format and the control's.
R_UndoAttr UndoAttrFromCharFormat(const richedit::CHARFORMAT& cf);
richedit::CHARFORMAT CharFormatFromUndoAttr(const R_UndoAttr& attr, uint32_t mask);

} // namespace orrelin
