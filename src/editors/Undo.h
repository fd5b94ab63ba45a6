#pragma once
// Multi-level undo with redo for the rich-edit control. The history is a ring of records;
// every edit is recorded before the control carries it out, through the gate calls below,
// which the control's input path (keys, characters, paste, drop, IME, its own replace and
// format calls) makes in place of a window procedure.

#include "platform/richedit/RichEditCore.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orrelin {

struct R_UndoAttr {
    uint8_t Charset = 0;
    uint32_t Color = 0;  // kUndoAutoColor stands for the automatic colour
    uint32_t Mask = 0;   // format-change records only
    std::string Name;
    bool Protected = false;
    int32_t Size = 0;    // points
    uint8_t Style = 0;   // bits 0..3: bold, italic, underline, strike-out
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
};

using T_UndoDynArray = std::vector<R_Undo>;

class T_Undo {
public:
    T_Undo();
    ~T_Undo() = default;
    T_Undo(const T_Undo&) = delete;
    T_Undo& operator=(const T_Undo&) = delete;

    bool AllowCharFormat = true;
    bool AnsiConcat = true;
    bool AttrConcat = true;

    bool Enabled() const noexcept { return enabled_; }
    void SetEnabled(bool value);
    int Max() const noexcept { return static_cast<int>(items_.size()); }
    void SetMax(int value);
    richedit::TRichEditCore* Memo() const noexcept { return memo_; }
    void SetMemo(richedit::TRichEditCore* memo);

    bool CanUndo() const;
    bool CanRedo() const;
    void Undo();
    void Redo();
    void Clear();

    // Gate: each is called before the control carries out the edit it names.
    // Key-down (Backspace, Return, Delete; Ctrl+X records a cut, Ctrl+Z undoes). Returns true
    // when the key was consumed (Ctrl+Z).
    bool KeyDown(uint16_t vk, bool ctrl);
    void KeyUp() noexcept { ctrlDown_ = false; }
    void Char(std::string_view sjis);          // a typed character (one or two bytes)
    void ReplaceSel(std::string_view text);    // EM_REPLACESEL
    void CutOrClear();                         // WM_CUT, WM_CLEAR
    void Paste(std::string_view text, std::string_view rtf = {});  // clipboard text, RTF if any
    void SetCharFormat(const richedit::CHARFORMAT& change);  // EM_SETCHARFORMAT on the selection
    void ImeStartComposition();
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
    bool Recording() const noexcept { return enabled_ && lockCount_ == 0 && memo_ != nullptr; }
    int Prev(int slot) const noexcept { return (slot + Max() - 1) % Max(); }
    void Advance();
    bool RingEmpty() const noexcept { return first_ == current_; }
    R_UndoAttr SelAttr() const;
    void RecordInsert(std::string_view text, int position);
    void RecordDelete(int position, int length, const std::string& text, bool backspace);
    void RecordSelectionDelete(bool backspace);
    void ApplyAttr(const R_UndoAttr& attr, uint32_t mask);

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
    R_UndoAttr imeAttr_;
    int imeStart_ = -1;
    richedit::TRichEditCore* memo_ = nullptr;
    bool ctrlDown_ = false;
    bool dropping_ = false;
    int redoLimit_ = 0;
    int first_ = 0;
    int current_ = 0;
    T_UndoDynArray items_;
    int lockCount_ = 0;
};

// Converts between a record's format and the control's.
R_UndoAttr UndoAttrFromCharFormat(const richedit::CHARFORMAT& cf);
richedit::CHARFORMAT CharFormatFromUndoAttr(const R_UndoAttr& attr, uint32_t mask);

} // namespace orrelin
