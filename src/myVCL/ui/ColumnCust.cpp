/*
 * Edits a column layout held in columns_ through a check list, a width field and two move buttons.
 * Row i of the list and entry i of columns_ stand for the same column, so a move has to change
 * both. Selecting a row loads its width into the field; ticks, widths and moves go straight into
 * columns_ and are then reported through Changed(). While the frame updates its own controls it
 * blocks the list's signals or holds updateLock_, so that filling is not taken for an edit.
 */
#include "myVCL/ui/ColumnCust.h"

#include "myVCL/ColumnCust.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Guard.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/ui/Label.h"
#include "platform/vcl/ui/UpDown.h"
#include "platform/win/Codepage932.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalBlocker>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace orrelin {

using namespace win::literals;

namespace {

using win::Q;

// Holds the frame's update lock while it lives.
class UpdateLock {
public:
    // A count instead of a flag lets locks nest: Changed() stays silent until the last one is
    // gone, also when an exception leaves the scope.
    explicit UpdateLock(int& counter) : counter_(counter) { ++counter_; }
    ~UpdateLock() { --counter_; }
    UpdateLock(const UpdateLock&) = delete;
    UpdateLock& operator=(const UpdateLock&) = delete;

private:
    int& counter_;
};

// Keys that the dialog around the field handles before the field sees a character.
bool IsDialogKey(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape || key == Qt::Key_Tab ||
           key == Qt::Key_Backtab;
}

} // namespace

TfraColumnCust::TfraColumnCust(QWidget* parent) : QFrame(parent)
{
    lstColumns = new QListWidget(this);
    lstColumns->setSelectionMode(QAbstractItemView::SingleSelection);

    tbrColumns = new QToolBar(this);
    tbrColumns->setMovable(false);
    tbrColumns->setFloatable(false);

    pnlColumnsWidth = new QWidget(tbrColumns);
    lblColumnsWidth = new vcl::TLabel(Q("列幅(&W)："_sj), pnlColumnsWidth);
    edtColumnsWidth = new QLineEdit(QStringLiteral("0"), pnlColumnsWidth);
    // Text composed by an input method would not arrive as key presses and so would miss the key
    // test in eventFilter.
    edtColumnsWidth->setAttribute(Qt::WA_InputMethodEnabled, false);
    edtColumnsWidth->setMaximumWidth(edtColumnsWidth->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 12);
    lblColumnsWidth->setBuddy(edtColumnsWidth);
    udColumnsWidth = new vcl::TUpDown(pnlColumnsWidth);
    udColumnsWidth->SetRange(-1, 999);
    udColumnsWidth->SetAssociate(edtColumnsWidth);
    auto* widthLayout = new QHBoxLayout(pnlColumnsWidth);
    widthLayout->setContentsMargins(2, 0, 2, 0);
    widthLayout->setSpacing(2);
    widthLayout->addWidget(lblColumnsWidth);
    widthLayout->addWidget(edtColumnsWidth);
    widthLayout->addWidget(udColumnsWidth);

    pnlColumnsButton = new QWidget(tbrColumns);
    spbColumnsUp = new QToolButton(pnlColumnsButton);
    spbColumnsUp->setArrowType(Qt::UpArrow);
    spbColumnsDown = new QToolButton(pnlColumnsButton);
    spbColumnsDown->setArrowType(Qt::DownArrow);
    auto* buttonLayout = new QHBoxLayout(pnlColumnsButton);
    buttonLayout->setContentsMargins(2, 0, 2, 0);
    buttonLayout->setSpacing(2);
    buttonLayout->addWidget(spbColumnsUp);
    buttonLayout->addWidget(spbColumnsDown);

    tbrColumns->addWidget(pnlColumnsWidth);
    tbnColumnsBar1 = tbrColumns->addSeparator();
    tbrColumns->addWidget(pnlColumnsButton);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(tbrColumns);
    layout->addWidget(lstColumns, 1);

    // After the up-down's own filter, so that this one sees the keys first.
    edtColumnsWidth->installEventFilter(this);

    connect(lstColumns, &QListWidget::currentRowChanged, this, vcl::GuardedSlot([this](int row) {
        if (row >= 0)
            lstColumnsClick();
    }));
    connect(lstColumns, &QListWidget::itemChanged, this,
            vcl::GuardedSlot([this](QListWidgetItem* item) { lstColumnsClickCheck(item); }));
    connect(edtColumnsWidth, &QLineEdit::textChanged, this, vcl::GuardedSlot([this] { edtColumnsWidthChange(); }));
    connect(spbColumnsUp, &QToolButton::clicked, this, vcl::GuardedSlot([this] { spbColumnsMoveClick(spbColumnsUp); }));
    connect(spbColumnsDown, &QToolButton::clicked, this,
            vcl::GuardedSlot([this] { spbColumnsMoveClick(spbColumnsDown); }));
    UpdateButtons();
}

TfraColumnCust::~TfraColumnCust() = default;

QListWidgetItem* TfraColumnCust::MakeItem(const T_ColumnItem& column, bool first) const
{
    auto* item = new QListWidgetItem(Q(vcl::StripHotkey(column.Caption)));
    if (first) {
        // The tick box is still drawn, because the item has a check state; without
        // ItemIsUserCheckable the user just cannot change it. The item stays enabled so that its
        // width can be edited, hence the dimming by hand.
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        item->setForeground(palette().color(QPalette::Disabled, QPalette::Text));
    } else {
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    }
    item->setCheckState(column.Visible() ? Qt::Checked : Qt::Unchecked);
    return item;
}

void TfraColumnCust::SetText(const std::string& text)
{
    {
        UpdateLock lock(updateLock_);
        // Blocked so that no handler runs while the rows and columns_ are out of step; the
        // selection is handled once, by the direct call further down.
        const QSignalBlocker blocker(lstColumns);
        columns_.SetText(text);
        lstColumns->clear();
        for (int i = 0; i < columns_.Count(); ++i)
            lstColumns->addItem(MakeItem(*columns_.Items(i), i == 0));
        if (columns_.Count() > 0)
            lstColumns->setCurrentRow(0);
    }
    // A layout without columns (an empty text) leaves nothing to select.
    if (columns_.Count() > 0)
        lstColumnsClick();
    else
        UpdateButtons();
}

std::string TfraColumnCust::GetText() const { return columns_.GetText(); }

// Needs a selected row that exists in columns_ and throws otherwise, which is why SetText does not
// call it for an empty layout.
void TfraColumnCust::lstColumnsClick()
{
    const int row = lstColumns->currentRow();
    if (row < 0 || row >= columns_.Count())
        throw vcl::Exception("Assertion failure (ColumnCust)");
    {
        // If the new position rewrites the field's text, edtColumnsWidthChange stores the width
        // back in the same column; the lock keeps that from counting as an edit.
        UpdateLock lock(updateLock_);
        udColumnsWidth->SetPosition(columns_.Items(row)->Width);
    }
    UpdateButtons();
}

void TfraColumnCust::lstColumnsClickCheck(QListWidgetItem* item)
{
    const int row = item ? lstColumns->row(item) : -1;
    if (row < 0 || row >= columns_.Count())
        return;
    const bool ticked = item->checkState() == Qt::Checked;
    T_ColumnItem* column = columns_.Items(row);
    // itemChanged is sent for other item data too, not for ticks alone, so only a tick that
    // differs from the column's own state goes on.
    if (column->Visible() == ticked)
        return;
    column->SetVisible(ticked);
    Changed();
}

void TfraColumnCust::edtColumnsWidthChange()
{
    const int row = lstColumns->currentRow();
    if (row < 0 || row >= columns_.Count())
        return;
    columns_.Items(row)->Width = udColumnsWidth->Position();
    Changed();
}

bool TfraColumnCust::edtColumnsWidthKeyPress(char key, int caret) const { return AcceptColumnWidthKey(key, caret); }

void TfraColumnCust::spbColumnsMoveClick(QToolButton* sender)
{
    const int row = lstColumns->currentRow();
    // Tested again here because the handler may be called without a click on an enabled button. A
    // sender other than spbColumnsUp counts as down.
    const R_ColumnMoveButtons allowed = ColumnMoveButtons(row, columns_.Count());
    const bool up = sender == spbColumnsUp;
    if (up ? !allowed.Up : !allowed.Down)
        return;
    const int to = up ? row - 1 : row + 1;
    columns_.Move(row, to);
    {
        // takeItem shifts the current row, which would load another column's width midway. It also
        // hands the item to the caller until insertItem gives it back. Moving row 3 up takes it
        // from 3, inserts it at 2 and selects 2: the same column stays selected, so the width
        // needs no reload.
        const QSignalBlocker blocker(lstColumns);
        QListWidgetItem* item = lstColumns->takeItem(row);
        lstColumns->insertItem(to, item);
        lstColumns->setCurrentRow(to);
    }
    UpdateButtons();
    Changed();
}

void TfraColumnCust::UpdateButtons()
{
    const R_ColumnMoveButtons allowed = ColumnMoveButtons(lstColumns->currentRow(), columns_.Count());
    spbColumnsUp->setEnabled(allowed.Up);
    spbColumnsDown->setEnabled(allowed.Down);
}

void TfraColumnCust::Changed()
{
    if (updateLock_ > 0)
        return;
    // Set before the callback, so that OnChange already finds Modified() true. SetText does not
    // clear it.
    modified_ = true;
    if (OnChange)
        OnChange(this);
}

bool TfraColumnCust::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edtColumnsWidth && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        if (text.isEmpty() || IsDialogKey(key->key()))
            return false;
        // Several characters from one key become 0xFFFF and are refused. The comparison with 0x80
        // comes before the cast, so only ASCII is ever narrowed to char.
        const char16_t c = text.size() == 1 ? text.front().unicode() : 0xFFFF;
        // A typed character replaces the selection and so lands at its start: with "123" and the
        // last two digits selected, the caret passed on is 1.
        const int caret =
            edtColumnsWidth->hasSelectedText() ? edtColumnsWidth->selectionStart() : edtColumnsWidth->cursorPosition();
        return c >= 0x80 || !edtColumnsWidthKeyPress(static_cast<char>(c), caret);
    }
    return QFrame::eventFilter(watched, event);
}

} // namespace orrelin
