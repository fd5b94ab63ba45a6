/*
 * Builds and runs a drop-down colour chooser. Opening it creates a fresh panel whose starting
 * colours may be replaced by the button's OnGetColors handler; mouse events reach the panel
 * directly, while keys and wheel turns arrive at the arrow button and are passed on, because the
 * panel takes no focus. Both pages report a choice through the frame's OnChoose to the arrow
 * button, which reads the colour, closes the panel and then calls OnSelect or queues the colour
 * dialog. The palette grid reads the default and selected colours from the frame each time it
 * paints, so changing them needs a repaint.
 */
#include "myVCL/ui/ColorPicker.h"

#include "myVCL/SysUtils.h"
#include "myVCL/ui/ColorPopup.h"
#include "platform/vcl/Guard.h"
#include "platform/vcl/Screen.h"
#include "platform/win/Codepage932.h"

#include <QApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace orrelin {

using namespace win::literals;
using colorpicker::TCell;

namespace {

// Tab index, 0 being the palette page. The frame's constructor reads it and DoCloseDropDown writes
// it, so it lasts until the process ends.
int rememberedPage = 0;

const QColor kSwatchPen(128, 128, 128);

void DrawSwatch(QPainter& p, const QRect& r, vcl::TColor color)
{
    p.setPen(kSwatchPen);
    p.setBrush(vcl::ToQColor(color));
    // Qt's one-pixel outline reaches one pixel past a rectangle's width and height, so the
    // rectangle is shrunk by 1 to stay inside r: a 14 x 14 r is drawn as 13 x 13 and covers
    // exactly 14 pixels each way.
    p.drawRect(r.adjusted(0, 0, -1, -1));
}

// One pixel: button highlight top-left and shadow bottom-right, or the face colour (erased).
void DrawRaised(QPainter& p, const QRect& r, const QPalette& palette, bool raised)
{
    const QRect f = r.adjusted(0, 0, -1, -1);
    p.setBrush(Qt::NoBrush);
    p.setPen(raised ? palette.color(QPalette::Light) : palette.color(QPalette::Button));
    p.drawLine(f.topLeft(), f.topRight());
    p.drawLine(f.topLeft(), f.bottomLeft());
    // The shadow lines come second because they share the bottom-left and top-right corner pixels
    // with the highlight lines; those two corners end up in the shadow colour.
    p.setPen(raised ? palette.color(QPalette::Dark) : palette.color(QPalette::Button));
    p.drawLine(f.bottomLeft(), f.bottomRight());
    p.drawLine(f.topRight(), f.bottomRight());
}

// A system colour's item: a box holding its swatch, then its name.
class T_SystemColorDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QRect r = option.rect;
        const QPalette& pal = option.palette;
        p->fillRect(r, pal.color(QPalette::Base));
        // The box takes 22 pixels: 2 of margin, a 16-pixel swatch and 4 before the name.
        // QRect::right() is left + width - 1, hence the + 1 where the name starts. The highlight
        // covers the name part alone, so a selected item's swatch keeps its true colour.
        const QRect box(r.left(), r.top(), 22, r.height());
        DrawSwatch(*p, QRect(box.left() + 2, box.top() + 2, 16, box.height() - 4),
                   index.data(Qt::UserRole).value<vcl::TColor>());
        const QRect name(box.right() + 1, r.top(), r.width() - box.width(), r.height());
        const bool selected = option.state & QStyle::State_Selected;
        if (selected)
            p->fillRect(name, pal.color(QPalette::Highlight));
        p->setPen(pal.color(selected ? QPalette::HighlightedText : QPalette::Text));
        const QString text = option.fontMetrics.elidedText(index.data().toString(), Qt::ElideRight, name.width() - 4);
        p->drawText(name.adjusted(2, 0, -2, 0), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text);
        if (selected) {
            p->setPen(QPen(pal.color(QPalette::HighlightedText), 1, Qt::DotLine));
            p->drawRect(name.adjusted(0, 0, -1, -1));
        }
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Adds the 22 pixels of the swatch box to the text's width and fixes the height at 16,
        // which leaves a swatch 12 pixels high in paint().
        return {QStyledItemDelegate::sizeHint(option, index).width() + 22, 16};
    }
};

} // namespace

// A left press and release at the same point of the system list chooses the item there.
class T_ColorListWatch : public QObject {
public:
    explicit T_ColorListWatch(TfraColorPicker& frame) : QObject(&frame), frame_(frame) {}
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress) {
            frame_.listPress_ = static_cast<QMouseEvent*>(event)->position().toPoint();
        } else if (event->type() == QEvent::MouseButtonRelease) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // Positions are in viewport coordinates, as the filter sits on the list's viewport,
            // and itemAt() expects the same. The choice is queued because a filter runs before the
            // list handles the release itself; closing the picker from here would pull the list
            // away in the middle of its own event. Should the frame be destroyed first, Qt drops
            // the queued call.
            if (mouse->button() == Qt::LeftButton && mouse->position().toPoint() == frame_.listPress_
                && frame_.lstSystem->itemAt(frame_.listPress_))
                QMetaObject::invokeMethod(&frame_,
                                          vcl::GuardedSlot([f = &frame_] { f->Choose(); }), Qt::QueuedConnection);
        }
        // The event goes on to the list, which does its own selecting; Choose() later relies on
        // the row selected there.
        return false;
    }

private:
    TfraColorPicker& frame_;
};

// T_ColorGrid --------------------------------------------------------------------------------------

T_ColorGrid::T_ColorGrid(TfraColorPicker& frame, QWidget* parent) : QWidget(parent), frame_(frame)
{
    // Without tracking, move events would arrive only while a button is held, and the current cell
    // could not follow the pointer.
    setMouseTracking(true);
    setAutoFillBackground(true);
    // The background must be the palette's Button colour, because DrawRaised() and the selection
    // ring erase themselves by drawing in that colour.
    setBackgroundRole(QPalette::Button);
    // The drop-down must not take the focus: keys go to the arrow button, which hands them to
    // MoveByKey() through the frame's HandleKey().
    setFocusPolicy(Qt::NoFocus);
}

void T_ColorGrid::SetCurrent(TCell cell)
{
    if (cell == current_)
        return;
    current_ = cell;
    update();
}

QRect T_ColorGrid::CellRect(TCell cell) const
{
    return {cell.Col * ColWidth(), cell.Row * RowHeight(), ColWidth(), RowHeight()};
}

QRect T_ColorGrid::SwatchRect(TCell cell) const
{
    const QRect c = CellRect(cell);
    // Centres the swatch with integer division. In a cell 24 pixels wide the margin is (24 - 14) /
    // 2 = 5, so column 2 has its swatch at x = 48 + 5 = 53.
    return {c.left() + (c.width() - 14) / 2, c.top() + (c.height() - 14) / 2, 14, 14};
}

bool T_ColorGrid::MoveByKey(int key)
{
    using colorpicker::TMove;
    TMove move;
    switch (key) {
    case Qt::Key_Left: move = TMove::Left; break;
    case Qt::Key_Right: move = TMove::Right; break;
    case Qt::Key_Up: move = TMove::Up; break;
    case Qt::Key_Down: move = TMove::Down; break;
    case Qt::Key_Home: move = TMove::Home; break;
    case Qt::Key_End: move = TMove::End; break;
    default: return false;
    }
    // The key counts as handled even when the move leaves the current cell where it was.
    SetCurrent(colorpicker::MoveCell(current_, move));
    return true;
}

void T_ColorGrid::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QPalette& pal = palette();
    // The columns' total can be less than the widget's width, as ColWidth() rounds down: at 190
    // pixels a column is 23 wide and the bands end at 184, in line with the cells.
    const QRect whole(0, 0, ColWidth() * colorpicker::kColumns, height());
    for (int row = 0; row < colorpicker::kRows; ++row) {
        if (colorpicker::IsTextRow(row)) {
            const QRect band(0, row * RowHeight(), whole.width(), RowHeight());
            // A text row is one entry across all columns, so the row alone decides whether it is
            // current. It shows raised only while the mouse is over the grid, whereas a palette
            // cell shows raised whenever it is current.
            DrawRaised(p, band, pal, hot_ && current_.Row == row);
            p.setPen(pal.color(QPalette::ButtonText));
            const std::string caption = row == colorpicker::kAutomaticRow ? "自動"_sj : "その他の色..."_sj;
            p.drawText(band.adjusted(2, 2, -2, -2), Qt::AlignCenter | Qt::TextSingleLine, win::SjisToQString(caption));
            if (row == colorpicker::kAutomaticRow) {
                const QRect swatch = SwatchRect({0, row});
                if (frame_.DefaultColor == frame_.SelectedColor()) {
                    p.setPen(Qt::black);
                    p.setBrush(Qt::NoBrush);
                    p.drawRect(swatch.adjusted(-2, -2, 1, 1));
                }
                DrawSwatch(p, swatch, frame_.DefaultColor);
            }
            continue;
        }
        for (int col = 0; col < colorpicker::kColumns; ++col) {
            const TCell cell{col, row};
            const QRect swatch = SwatchRect(cell);
            const vcl::TColor color = colorpicker::CellColor(cell, frame_.DefaultColor);
            DrawRaised(p, swatch.adjusted(-4, -4, 4, 4), pal, current_ == cell);
            p.setBrush(Qt::NoBrush);
            // Drawn in the face colour when not selected, so the ring disappears. It lies two
            // pixels outside the swatch, with a one-pixel gap, and inside the raised frame. Each
            // cell whose colour equals the selected one gets a ring.
            p.setPen(color == frame_.SelectedColor() ? QColor(Qt::black) : pal.color(QPalette::Button));
            p.drawRect(swatch.adjusted(-2, -2, 1, 1));
            DrawSwatch(p, swatch, color);
        }
    }
}

void T_ColorGrid::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    hot_ = true;
    if (const auto cell = colorpicker::CellAt(pos.x(), pos.y(), ColWidth(), RowHeight()))
        SetCurrent(*cell);
    // SetCurrent() repaints only when the cell changes, but hot_ may have just turned true over
    // the same cell, so a repaint is requested regardless.
    update();
}

void T_ColorGrid::mousePressEvent(QMouseEvent* event)
{
    // The press also sets the current cell, so that a release at this point chooses the cell under
    // it even if no move event came before.
    pressPos_ = event->position().toPoint();
    if (const auto cell = colorpicker::CellAt(pressPos_.x(), pressPos_.y(), ColWidth(), RowHeight()))
        SetCurrent(*cell);
}

void T_ColorGrid::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    // A drag between press and release chooses nothing.
    if (event->button() != Qt::LeftButton || pos != pressPos_)
        return;
    if (!colorpicker::CellAt(pos.x(), pos.y(), ColWidth(), RowHeight()))
        return;
    // No cell is passed along; the receiver asks GetColor(), which reads the current cell.
    if (OnChoose)
        OnChoose();
}

void T_ColorGrid::leaveEvent(QEvent*)
{
    hot_ = false;
    update();
}

void T_ColorGrid::keyPressEvent(QKeyEvent* event)
{
    if (!MoveByKey(event->key()))
        QWidget::keyPressEvent(event);
}

// TfraColorPicker ----------------------------------------------------------------------------------

int TfraColorPicker::RememberedPage() { return rememberedPage; }
void TfraColorPicker::RememberPage(int page) { rememberedPage = page; }

TfraColorPicker::TfraColorPicker(QWidget* parent) : QWidget(parent)
{
    resize(192, 200);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    PageControl1 = new QTabWidget(this);
    // As with both pages, the tab bar stays out of the focus chain so that keys keep reaching the
    // arrow button.
    PageControl1->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(PageControl1);
    grdCustom = new T_ColorGrid(*this, nullptr);
    grdCustom->OnChoose = [this] { Choose(); };
    PageControl1->addTab(grdCustom, win::SjisToQString("カスタム"_sj));
    lstSystem = new QListWidget;
    lstSystem->setFrameShape(QFrame::NoFrame);
    lstSystem->setFocusPolicy(Qt::NoFocus);
    lstSystem->setItemDelegate(new T_SystemColorDelegate(lstSystem));
    lstSystem->setUniformItemSizes(true);
    // An item's row equals its index in SystemColors(). SetSelectedColor(), GetColor() and
    // HandleKey() depend on that, so the list must not be sorted or filtered separately.
    for (const auto& entry : colorpicker::SystemColors()) {
        auto* item = new QListWidgetItem(QString::fromStdString(entry.Name), lstSystem);
        item->setData(Qt::UserRole, QVariant::fromValue(entry.Color));
    }
    lstSystem->setCurrentRow(0);
    // A scrolling list receives its mouse events on the viewport, so the filter belongs there and
    // not on the list widget.
    lstSystem->viewport()->installEventFilter(new T_ColorListWatch(*this));
    PageControl1->addTab(lstSystem, win::SjisToQString("システム"_sj));
    // Comes after both addTab() calls, since an index without a page would be ignored.
    PageControl1->setCurrentIndex(rememberedPage);
}

bool TfraColorPicker::OnPalettePage() const { return PageControl1->currentWidget() == grdCustom; }

// The two pages are looked up separately: a colour may be found in both, in one or in neither, and
// a page without it keeps its earlier selection.
void TfraColorPicker::SetSelectedColor(vcl::TColor color)
{
    selectedColor_ = color;
    if (const int index = colorpicker::SystemIndexOf(color); index >= 0)
        lstSystem->setCurrentRow(index);
    if (const auto cell = colorpicker::CellOfColor(color))
        grdCustom->SetCurrent(*cell);
    // Needed even if the cell did not change, because the ring depends on the selected colour and
    // the automatic row on DefaultColor. A caller changing both should therefore set DefaultColor
    // before calling this.
    grdCustom->update();
}

vcl::TColor TfraColorPicker::GetColor() const
{
    if (OnPalettePage())
        return colorpicker::CellColor(grdCustom->Current(), DefaultColor);
    const int row = lstSystem->currentRow();
    const auto& list = colorpicker::SystemColors();
    // currentRow() is -1 when the list has no current item; that gives clNone rather than an index
    // out of range.
    return row >= 0 && row < static_cast<int>(list.size()) ? list[static_cast<size_t>(row)].Color : vcl::clNone;
}

bool TfraColorPicker::HandleKey(int key)
{
    if (OnPalettePage())
        return grdCustom->MoveByKey(key);
    if (key < Qt::Key_A || key > Qt::Key_Z)
        return false;
    // The search starts from the current row. Qt numbers its letter keys in sequence, so Key_D
    // gives 'A' + 3 = 'D'.
    const int found = colorpicker::FindByLetter(colorpicker::SystemColors(), lstSystem->currentRow(),
                                                static_cast<char>('A' + (key - Qt::Key_A)));
    if (found >= 0)
        lstSystem->setCurrentRow(found);
    // A letter counts as handled even without a match, which keeps the caller from forwarding it
    // to the list box as well.
    return true;
}

void TfraColorPicker::Choose()
{
    if (OnChoose)
        OnChoose(this);
}

// T_ColorPicker ------------------------------------------------------------------------------------

T_ColorPicker::T_ColorPicker(QWidget* parent) : QFrame(parent)
{
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Raised);
    // DoCreateDropDown() reads this size to place the panel before it is shown.
    resize(194, 197);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    Frame = new TfraColorPicker(this);
    layout->addWidget(Frame);
}

// T_ColorPickerDrop --------------------------------------------------------------------------------

T_ColorPickerDrop::T_ColorPickerDrop(QWidget* parent) : T_DropCtrl(parent) { CloseOnAnyClick = false; }

// The panel's parent is the window, not this button, so it would otherwise outlive the button
// while its OnChoose still holds this pointer. Deleting a null pointer does nothing when no picker
// is open.
T_ColorPickerDrop::~T_ColorPickerDrop() { delete picker_.data(); }

// Returns true when the base class does, in which case the new panel is discarded unshown, and
// false once the panel is on screen.
bool T_ColorPickerDrop::DoCreateDropDown(QWidget*& dropControl)
{
    savedActiveControl_ = QApplication::focusWidget();
    QWidget* anchorOwner = GetPartner() ? GetPartner() : this;
    const QPoint anchor = anchorOwner->mapToGlobal(QPoint(0, anchorOwner->height()));

    // Owned by the button's window, so that a modal dialog holding the button does not block it.
    auto* picker = new T_ColorPicker(window());
    picker->Frame->DefaultColor = DefaultColor;
    picker->Frame->SetSelectedColor(selectedColor_);
    picker->Frame->OnChoose = [this](TfraColorPicker*) { PickerChosen(); };
    // The panel neither activates nor accepts focus, so the focus stays in the form and
    // keyPressEvent() here can steer the picker.
    picker->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                           | Qt::WindowDoesNotAcceptFocus);
    picker->setAttribute(Qt::WA_ShowWithoutActivating);
    vcl::TRect bounds = vcl::Bounds(anchor.x(), anchor.y(), picker->width(), picker->height());
    if (vcl::InstalledScreen())
        bounds = FitRectToScreen(bounds);
    picker->move(bounds.Left, bounds.Top);
    // Must be set before the base class call below: T_ColorDropButton's OnCreateDropDown handler
    // reaches the new frame through Picker().
    picker_ = picker;
    dropControl = picker;

    if (T_DropCtrl::DoCreateDropDown(dropControl)) {
        delete picker;
        return true;
    }
    picker->show();
    return false;
}

void T_ColorPickerDrop::DoCloseDropDown()
{
    T_DropCtrl::DoCloseDropDown();
    if (picker_) {
        // The page has to be read while the panel still exists.
        TfraColorPicker::RememberPage(picker_->Frame->PageControl1->currentIndex());
        picker_->hide();
        // Deletion waits for the event loop, so a handler of the panel that led to this close can
        // still return into a live widget. The pointer is cleared at once, because it would
        // otherwise stay set until then and keys would still be treated as meant for an open
        // picker.
        picker_->deleteLater();
        picker_ = nullptr;
    }
    // A QPointer, so a control destroyed while the picker was open is simply skipped.
    if (savedActiveControl_) {
        // A window manager may have activated the picker after all; the form gets it back.
        if (!savedActiveControl_->window()->isActiveWindow())
            savedActiveControl_->window()->activateWindow();
        savedActiveControl_->setFocus();
    }
    if (auto* partner = qobject_cast<T_CustomDropButton*>(GetPartner()); partner && GetPressPartner()) {
        partner->SetState(bsUp);
        partner->update();
    }
}

// Reached from a mouse choice through the frame's OnChoose and from the Enter keys. With no picker
// open, as when a queued choice arrives after a close, it does nothing.
void T_ColorPickerDrop::PickerChosen()
{
    if (!picker_)
        return;
    // The colour is fetched first because closing clears picker_.
    const vcl::TColor color = picker_->Frame->GetColor();
    CloseUp();
    if (color == colorpicker::clOtherColors) {
        // The dialog waits until the drop-down has gone.
        QMetaObject::invokeMethod(this, vcl::GuardedSlot([this] { AskOtherColor(); }), Qt::QueuedConnection);
        return;
    }
    if (OnSelect)
        OnSelect(this, color);
}

void T_ColorPickerDrop::AskOtherColor()
{
    T_ColorDialog dialog(window());
    // Starts from the colour the picker last marked. Cancelling leaves without calling OnSelect,
    // so the button's colour stays unchanged.
    dialog.SetColor(selectedColor_);
    if (vcl::RunModal(dialog) != vcl::mrOk)
        return;
    RepaintNow();
    if (OnSelect)
        OnSelect(this, dialog.Color());
}

void T_ColorPickerDrop::keyPressEvent(QKeyEvent* event)
{
    if (picker_) {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            PickerChosen();
            return;
        }
        if (event->key() == Qt::Key_Escape) {
            CloseUp();
            return;
        }
        // The picker gets first refusal and the list box receives what it turns down. While a
        // picker is open no key reaches the base class.
        if (!picker_->Frame->HandleKey(event->key()))
            ForwardKey(picker_->Frame->lstSystem, event);
        return;
    }
    T_DropCtrl::keyPressEvent(event);
}

void T_ColorPickerDrop::wheelEvent(QWheelEvent* event)
{
    if (!picker_ || picker_->Frame->OnPalettePage())
        return;
    ForwardWheel(picker_->Frame->lstSystem->viewport(), event);
}

// T_ColorDropButton --------------------------------------------------------------------------------

T_ColorDropButton::T_ColorDropButton(QWidget* parent)
    : T_DropButton(
          parent, [](QWidget* p) -> T_CustomDropButton* { return new T_ColorPickerDrop(p); },
          [](QWidget* p) -> T_CustomDropButton* { return new dropbutton::T_SpeedButton(p); })
{
    SetButtonMargin(4);
    SetSwatchColor(vcl::clNone);
    SetOnButtonClick([this](T_DropButton*) { OpenPicker(); });
    Arrow()->OnSelect = [this](T_ColorPickerDrop*, vcl::TColor color) {
        if (OnColorSelected)
            OnColorSelected(this, color);
    };
    // Runs while the drop-down is being created. OnGetColors may change either colour; without it
    // the values already in the frame are written back. The arrow button gets them too, since
    // AskOtherColor() opens the dialog on its selected colour and the next picker starts from
    // both.
    Arrow()->OnCreateDropDown = [this](dropbutton::T_DropCtrl*, QWidget*& dropControl, bool&) {
        Q_ASSERT_X(dropControl, "T_ColorDropButton", "Assertion failure");
        vcl::TColor defaultColor = Arrow()->Picker()->Frame->DefaultColor;
        vcl::TColor selected = Arrow()->Picker()->Frame->SelectedColor();
        if (OnGetColors)
            OnGetColors(this, defaultColor, selected);
        TfraColorPicker* frame = Arrow()->Picker()->Frame;
        frame->DefaultColor = defaultColor;
        frame->SetSelectedColor(selected);
        Arrow()->DefaultColor = defaultColor;
        Arrow()->SetSelectedColor(selected);
    };
}

// The downcast rests on the factory given to T_DropButton in the constructor, which creates a
// T_ColorPickerDrop.
T_ColorPickerDrop* T_ColorDropButton::Arrow() const { return static_cast<T_ColorPickerDrop*>(ArrowButton()); }

void T_ColorDropButton::SetSwatchColor(vcl::TColor color)
{
    swatchColor_ = color;
    QPixmap glyph(14, 14);
    glyph.fill(Qt::transparent);
    QPainter p(&glyph);
    DrawSwatch(p, glyph.rect(), color);
    // The painter must release the pixmap before it is handed over as the glyph.
    p.end();
    MainButton()->SetGlyph(glyph);
}

void ShowColor(T_ColorDropButton& button, vcl::TColor color)
{
    button.SetSwatchColor(color);
    button.Arrow()->SetSelectedColor(color);
}

T_ColorDropButton* NewColorDropButton(QWidget* parent, const std::string& caption, vcl::TColor defaultColor)
{
    auto* button = new T_ColorDropButton(parent);
    button->SetButtonCaption(caption);
    button->SetButtonWidth(64);
    ShowColor(*button, defaultColor);
    // The default colour is captured by value, so it outlives this call. Replacing OnColorSelected
    // also removes the step that updates the swatch, so a new handler has to call ShowColor()
    // itself.
    button->OnGetColors = [defaultColor](T_ColorDropButton* sender, vcl::TColor& automatic, vcl::TColor& selected) {
        automatic = defaultColor;
        selected = sender->SwatchColor();
    };
    button->OnColorSelected = [](T_ColorDropButton* sender, vcl::TColor color) { ShowColor(*sender, color); };
    return button;
}

QIcon ColorSwatch(vcl::TColor color, int inner)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    // Integer division: 14 gives a margin of 1 on each side, while an odd size such as 13 also
    // gives 1 on the left and top but leaves 2 on the right and bottom.
    const int margin = (16 - inner) / 2;
    DrawSwatch(painter, QRect(margin, margin, inner, inner), color);
    return QIcon(pixmap);
}

void T_ColorDropButton::OpenPicker()
{
    T_CustomDropButton* main = MainButton();
    main->SetState(T_CustomDropButton::bsDown);
    main->update();
    // Handlers run during DropDown() may destroy the button, so it is touched afterwards only if
    // it still exists. The pressed look is undone on both ways out, by return and by exception.
    QPointer<T_CustomDropButton> guard(main);
    try {
        Arrow()->DropDown(false);
    } catch (...) {
        if (guard) {
            guard->SetState(T_CustomDropButton::bsUp);
            guard->update();
        }
        throw;
    }
    if (guard) {
        guard->SetState(T_CustomDropButton::bsUp);
        guard->update();
    }
}

} // namespace orrelin
