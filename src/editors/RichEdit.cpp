#include "editors/RichEdit.h"

#include "platform/win/Codepage932.h"

#include <QPainter>
#include <QPaintEvent>

namespace orrelin {

T_UndoRichEdit::T_UndoRichEdit(QWidget* parent) : richedit::TRichEdit(parent), undo_(std::make_unique<T_Undo>())
{
    undo_->SetMemo(&Core());
}

T_UndoRichEdit::~T_UndoRichEdit() = default;

bool T_UndoRichEdit::CanRedo() { return undo_->Enabled() ? undo_->CanRedo() : CanUndo(); }

void T_UndoRichEdit::Redo()
{
    if (undo_->Enabled())
        undo_->Redo();
    else
        Undo();
}

T_EditMark::T_EditMark(T_EditMarks& owner, std::string mark) : owner_(owner), mark_(std::move(mark)) {}

void T_EditMark::SetColor(vcl::TColor value)
{
    if (value != color_) {
        color_ = value;
        owner_.Owner().viewport()->update();
    }
}

void T_EditMark::SetMark(const std::string& value)
{
    if (value != mark_) {
        mark_ = value;
        owner_.Owner().viewport()->update();
    }
}

void T_EditMark::SetEnabled(bool value)
{
    if (value != enabled_) {
        enabled_ = value;
        owner_.Owner().viewport()->update();
    }
}

T_EditMarks::T_EditMarks(T_RichEdit& owner) : owner_(owner)
{
    using namespace win::literals;
    items_[0] = std::make_unique<T_EditMark>(*this, "[EOF]");
    items_[1] = std::make_unique<T_EditMark>(*this, "↓"_sj);
    items_[2] = std::make_unique<T_EditMark>(*this, ">");
    items_[3] = std::make_unique<T_EditMark>(*this, "□"_sj);
}

T_EditMark& T_EditMarks::GetItem(int index) { return *items_.at(static_cast<size_t>(index)); }
const T_EditMark& T_EditMarks::GetItem(int index) const { return *items_.at(static_cast<size_t>(index)); }

bool T_EditMarks::AnyEnabled() const
{
    for (const auto& item : items_)
        if (item->Enabled())
            return true;
    return false;
}

T_RichEdit::T_RichEdit(QWidget* parent) : T_UndoRichEdit(parent), editMarks_(*this) {}

T_RichEdit::~T_RichEdit() = default;

void T_RichEdit::DrawEditMarks() {}

void T_RichEdit::UpdateMarkFont() { markFont_ = DefaultQFont(); }

void T_RichEdit::paintEvent(QPaintEvent* e)
{
    T_UndoRichEdit::paintEvent(e);
    if (!editMarks_.AnyEnabled())
        return;
    QPainter painter(viewport());
    canvas_ = &painter;
    DrawEditMarks();
    canvas_ = nullptr;
}

void T_RichEdit::changeEvent(QEvent* e)
{
    T_UndoRichEdit::changeEvent(e);
    if (e->type() == QEvent::FontChange)
        UpdateMarkFont();
}

} // namespace orrelin
