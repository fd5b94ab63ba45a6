#pragma once
// The two layers between the rich-edit control and the rich-text node editor:
// T_UndoRichEdit, a rich-edit control with a multi-level undo history attached to it, and
// T_RichEdit, which paints edit marks over the text after every paint: the end of the text,
// line breaks, tabs and full-width spaces.

#include "editors/Undo.h"
#include "platform/richedit/ui/RichEdit.h"
#include "platform/vcl/Graphics.h"

#include <QFont>

#include <array>
#include <memory>
#include <string>
#include <vector>

class QPainter;

namespace orrelin {

class T_UndoRichEdit : public richedit::TRichEdit {
    Q_OBJECT

public:
    explicit T_UndoRichEdit(QWidget* parent = nullptr);
    ~T_UndoRichEdit() override;

    // The history that answers the control's undo (attached to the control's window
    // procedure); the node tab sets its Enabled and AllowCharFormat, the node editor its Max.
    T_Undo& UndoHistory() noexcept { return *undo_; }

    // With the history enabled, its redo; otherwise the control's own single-step undo, which
    // toggles and so is its redo.
    bool CanRedo();
    void Redo();

private:
    std::unique_ptr<T_Undo> undo_;
};

class T_EditMarks;

// One edit mark: its colour, the text drawn and whether it is drawn. A change repaints the
// control.
class T_EditMark {
public:
    T_EditMark(T_EditMarks& owner, std::string mark);

    vcl::TColor Color() const noexcept { return color_; }
    void SetColor(vcl::TColor value);
    const std::string& Mark() const noexcept { return mark_; }
    void SetMark(const std::string& value);
    bool Enabled() const noexcept { return enabled_; }
    void SetEnabled(bool value);

private:
    T_EditMarks& owner_;
    vcl::TColor color_ = 12632256;  // silver
    std::string mark_;
    bool enabled_ = true;
};

class T_RichEdit;

// The four marks by index: 0 end of the text, 1 line break, 2 tab, 3 full-width space.
class T_EditMarks {
public:
    static constexpr int kCount = 4;
    explicit T_EditMarks(T_RichEdit& owner);

    T_EditMark& GetItem(int index);
    const T_EditMark& GetItem(int index) const;
    T_RichEdit& Owner() noexcept { return owner_; }
    bool AnyEnabled() const;
    // The switch over all four: while it is off no mark is drawn, whatever each one says.
    bool Visible() const noexcept { return visible_; }
    void SetVisible(bool value);
    // Some mark is drawn.
    bool Shown() const { return visible_ && AnyEnabled(); }

private:
    T_RichEdit& owner_;
    bool visible_ = true;
    std::array<std::unique_ptr<T_EditMark>, kCount> items_;
};

// Where one mark goes: its index in T_EditMarks and the byte position it is drawn at.
struct T_MarkPlace {
    int mark = 0;
    int position = 0;
    bool operator==(const T_MarkPlace&) const = default;
};

// The cell a mark is drawn in: the left edge of the character at its position, the baseline of
// that character's line (viewport coordinates) and the font of the character it stands beside.
struct T_MarkCell {
    int x = 0;
    int baseline = 0;
    QFont font;
};

class T_RichEdit : public T_UndoRichEdit {
    Q_OBJECT

public:
    explicit T_RichEdit(QWidget* parent = nullptr);
    ~T_RichEdit() override;

    T_EditMarks& EditMarks() noexcept { return editMarks_; }
    const T_EditMarks& EditMarks() const noexcept { return editMarks_; }

    // The most text the control is meant to hold, in bytes (kept; the control sets no limit).
    int MaxLength() const noexcept { return maxLength_; }
    void SetMaxLength(int value) noexcept { maxLength_ = value; }

    // The enabled marks of the lines from the first visible one on, in text order, the end of
    // the text last: what DrawEditMarks paints.
    std::vector<T_MarkPlace> VisibleMarks() const;

protected:
    // Paints the enabled marks over the visible text; called after every paint of the control.
    virtual void DrawEditMarks();
    // The marks take the control's font.
    virtual void UpdateMarkFont();
    // Draws one mark at the character at `position` (viewport coordinates from PosFromChar).
    virtual void DrawMark(int mark, int position);

    void paintEvent(QPaintEvent* e) override;
    void changeEvent(QEvent* e) override;

    // The painter on the viewport while DrawEditMarks runs, else null.
    QPainter* MarkCanvas() const noexcept { return canvas_; }
    // Where the mark at byte `position` goes: a tab or full-width space is drawn in its own
    // font, a line break and the end of the text in that of the character before them (the
    // paragraph mark's on an empty line).
    T_MarkCell MarkCell(int position) const;

private:
    // Whether the view reaches down to the last paragraph.
    bool ShowsLastBlock() const;

    T_EditMarks editMarks_;
    QPainter* canvas_ = nullptr;
    QFont markFont_;
    int maxLength_ = 0x40000000;
};

} // namespace orrelin
