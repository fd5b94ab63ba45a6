/*
 * Edits tool bars in place through a tree of commands to add and a list that mirrors the bar
 * shown. Execute fills both and runs the dialog; the arrow buttons, double clicks and drags end in
 * AddButton, RemoveButton or MoveButton, which change the live bar first and then rebuild the list
 * from it. List row n stands for bar button n, with one extra row for the end. eventFilter turns
 * mouse and drag events on the two viewports into these calls, keeping the state of a drag in
 * members until EndDrag clears it.
 */
#include "dialogs/ToolCust.h"

#include "dialogs/CommandTree.h"
#include "myVCL/ui/ToolButtonEx.h"
#include "platform/vcl/Guard.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/ui/Label.h"
#include "platform/vcl/ui/ToolBar.h"
#include "platform/vcl/ui/TreeView.h"
#include "platform/win/Codepage932.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDrag>
#include <QDragMoveEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace orrelin {

using namespace win::literals;

namespace {

// True for an entry that can become a button: a command or a separator, but not a group or a node
// without command data.
bool Addable(const vcl::TTreeNode* node)
{
    const R_CommandNode* data = CommandNodeOf(node);
    return data && data->kind != R_CommandNode::Group;
}

// The dialog's own images, before the action manager's.
enum : int { kToolImgGroup = 0, kToolImgGroupOpen = 1, kToolImgSeparator = 2, kOwnImages = 3 };

// Marks the drags started here. The data under it stays empty, since a drop takes its entry from
// the tree's selection or from dragRow_.
constexpr const char* kDragFormat = "application/x-orrelin-toolcust";
// In pixels. FillList gives each entry this height and DragMoveOverList divides by it to find the
// last full row, so both must use the same value.
constexpr int kItemHeight = 18;

// The bar's list: the selected entry shows highlighted while the list has the focus, framed in
// navy otherwise, so that the entry the buttons act on stays visible.
class EntryDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem look(option);
        const bool selected = option.state & QStyle::State_Selected;
        const bool focused = option.widget && option.widget->hasFocus();
        // Changed on a copy, so the base class paints the entry as unselected and the frame below
        // is the only mark.
        if (selected && !focused)
            look.state &= ~QStyle::State_Selected;
        QStyledItemDelegate::paint(painter, look, index);
        if (selected && !focused) {
            painter->save();
            painter->setPen(QColor(0, 0, 128));
            // An outline drawn with a one-pixel pen reaches one pixel past the rectangle's width
            // and height, hence the -1 to stay inside the entry.
            painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
            painter->restore();
        }
    }
};

} // namespace

TfrmToolCust::TfrmToolCust(QWidget* owner) : T_ModalForm(owner, "ツールバー設定"_sj, nullptr), Timer1(150)
{
    TreeView1 = new vcl::TTreeView(this);
    TreeView1->SetReadOnly(true);
    TreeView1->SetHideSelection(false);
    commands_ = std::make_unique<T_CommandTree>(*TreeView1);
    lblTree = new vcl::TLabel(win::SjisToQString("登録可能なボタン(&B)："_sj), this);
    lblTree->setBuddy(TreeView1);
    ComboBox1 = new QComboBox(this);
    lblBar = new vcl::TLabel(win::SjisToQString("ツールバー(&T)："_sj), this);
    lblBar->setBuddy(ComboBox1);
    ListBox1 = new QListWidget(this);
    ListBox1->setUniformItemSizes(true);
    ListBox1->setTextElideMode(Qt::ElideRight);
    // The drops are handled in eventFilter, but Qt sends drag events only to a widget that accepts
    // drops.
    ListBox1->viewport()->setAcceptDrops(true);
    ListBox1->setIconSize(QSize(16, 16));
    ListBox1->setItemDelegate(new EntryDelegate(ListBox1));

    // The arrow buttons must not take the focus: spbUp and spbDown are enabled only while the list
    // has it, so a click that moved the focus would disable them.
    const auto speedButton = [this](Qt::ArrowType arrow) {
        auto* button = new QToolButton(this);
        button->setArrowType(arrow);
        button->setFocusPolicy(Qt::NoFocus);
        return button;
    };
    spbRight = speedButton(Qt::RightArrow);
    spbLeft = speedButton(Qt::LeftArrow);
    spbUp = speedButton(Qt::UpArrow);
    spbDown = speedButton(Qt::DownArrow);
    // The insertion line is a child of the viewport, so it shares the coordinates of
    // visualItemRect.
    Image1 = new QFrame(ListBox1->viewport());
    Image1->setFrameShape(QFrame::HLine);
    Image1->setStyleSheet(QStringLiteral("background: black"));
    Image1->hide();
    chkAutoHide = new QCheckBox(win::SjisToQString("登録済ボタンは表示しない(&H)"_sj), this);
    btnOk = MakeButton("閉じる(&C)"_sj, vcl::mrOk);
    btnOk->setDefault(true);

    auto* left = new QVBoxLayout;
    left->addWidget(lblTree);
    left->addWidget(TreeView1, 1);
    auto* middle = new QVBoxLayout;
    middle->addStretch();
    for (QToolButton* button : {spbRight, spbLeft, spbUp, spbDown})
        middle->addWidget(button);
    middle->addStretch();
    auto* right = new QVBoxLayout;
    right->addWidget(lblBar);
    right->addWidget(ComboBox1);
    right->addWidget(ListBox1, 1);
    auto* panels = new QHBoxLayout;
    panels->addLayout(left, 1);
    panels->addLayout(middle);
    panels->addLayout(right, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(chkAutoHide);
    bottom->addStretch();
    bottom->addWidget(btnOk);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(panels, 1);
    layout->addLayout(bottom);
    setMinimumSize(469, 262);
    resize(520, 360);
    setSizeGripEnabled(true);

    TreeView1->OnChange = [this](vcl::TTreeView*, vcl::TTreeNode*) { UpdateButtons(); };
    connect(ListBox1, &QListWidget::currentRowChanged, this, vcl::GuardedSlot([this] { UpdateButtons(); }));
    // activated is emitted for the user's choices only, so setCurrentIndex in Execute and
    // SelectToolBar does not come back here.
    connect(ComboBox1, &QComboBox::activated, this, vcl::GuardedSlot([this](int index) { SelectToolBar(index); }));
    // setChecked does not emit clicked, so SetValue leaves the tree alone; Execute builds it with
    // the state the box has by then.
    connect(chkAutoHide, &QCheckBox::clicked, this, vcl::GuardedSlot([this] { BuildCommandTree(); }));
    connect(spbRight, &QToolButton::clicked, this, vcl::GuardedSlot([this] { AddButton(); }));
    connect(spbLeft, &QToolButton::clicked, this, vcl::GuardedSlot([this] { RemoveButton(); }));
    connect(spbUp, &QToolButton::clicked, this, vcl::GuardedSlot([this] {
        const int row = ListBox1->currentRow();
        if (spbUp->isEnabled())
            MoveButton(row, row - 1);
    }));
    connect(spbDown, &QToolButton::clicked, this, vcl::GuardedSlot([this] {
        const int row = ListBox1->currentRow();
        if (spbDown->isEnabled())
            MoveButton(row, row + 1);
    }));
    Timer1.OnTimer = [this] {
        if (QScrollBar* bar = ListBox1->verticalScrollBar(); bar && scrollStep_ != 0)
            bar->setValue(bar->value() + scrollStep_);
    };
    for (QWidget* watched : {static_cast<QWidget*>(TreeView1), TreeView1->viewport(), ListBox1->viewport()})
        watched->installEventFilter(this);
}

TfrmToolCust::~TfrmToolCust()
{
    // The child widgets are destroyed by the base class, after this class's members are gone, so
    // every callback that would reach those members is cut here first.
    Timer1.SetEnabled(false);
    TreeView1->OnChange = nullptr;
    for (QWidget* watched : {static_cast<QWidget*>(TreeView1), TreeView1->viewport(), ListBox1->viewport()})
        watched->removeEventFilter(this);
    // The nodes go while commands_ and images_, which the tree works with, still exist.
    TreeView1->Items().Clear();
}

int TfrmToolCust::Execute(T_ToolButtonEx& registry, int index, const std::vector<vcl::TToolBar*>& bars,
                          bool includeLinked)
{
    // SelectToolBar skips the bar already shown, so without this reset a second run starting on
    // the same index would not fill the list.
    barIndex_ = -1;
    ComboBox1->clear();
    includeLinked_ = includeLinked;
    registry_ = &registry;
    modified_ = false;
    bars_ = bars;
    // Needs registry_ for the manager's images, and must come before the tree and the list, which
    // use images_.
    BuildImages();
    for (const vcl::TToolBar* bar : bars_)
        ComboBox1->addItem(win::SjisToQString(vcl::StripHotkey(bar->Caption())));
    // An index out of range falls back to the first bar. With no bars at all, SelectToolBar
    // returns early and ShownBar stays nullptr.
    if (index < 0 || index >= static_cast<int>(bars_.size()))
        index = 0;
    ComboBox1->setCurrentIndex(index);
    BuildCommandTree();
    SelectToolBar(index);
    // The move buttons follow the focus while the dialog is up.
    const QMetaObject::Connection focus =
        connect(qApp, &QApplication::focusChanged, this, vcl::GuardedSlot([this] { UpdateButtons(); }));
    const int result = vcl::RunModal(*this);
    // The connection belongs to one run; if it were kept, each further Execute would add another.
    disconnect(focus);
    // modified_ does not tell which bar changed, so all of them are laid out again.
    if (modified_) {
        for (vcl::TToolBar* bar : bars_) {
            bar->RefreshButtons();
            bar->updateGeometry();
        }
    }
    // The registry is borrowed for this call only; from here on BuildCommandTree does nothing
    // until the next run.
    registry_ = nullptr;
    return result;
}

bool TfrmToolCust::GetValue(int index) const { return index == 1 && chkAutoHide->isChecked(); }

void TfrmToolCust::SetValue(int index, bool value)
{
    if (index == 1)
        chkAutoHide->setChecked(value);
}

// Drops any drag state left from before, then brings the arrow buttons in line with the current
// selection.
void TfrmToolCust::Prepare()
{
    EndDrag();
    UpdateButtons();
}

void TfrmToolCust::BuildImages()
{
    // The order of the additions fixes the indexes: the dialog's own images take 0 to 2, and the
    // manager's image i lands at i + 3, so image 5 is found at 8. BuildCommandTree passes the same
    // shift on as ImageOffset.
    images_.Clear();
    const QStyle* look = style();
    images_.Add(look->standardIcon(QStyle::SP_DirClosedIcon));
    images_.Add(look->standardIcon(QStyle::SP_DirOpenIcon));
    images_.Add(SeparatorIcon(true));
    const vcl::TCustomImageList* managerImages = registry_ && registry_->Manager() ? registry_->Manager()->Images() : nullptr;
    for (int i = 0; managerImages && i < managerImages->Count(); ++i)
        images_.Add(managerImages->Icon(i));
    TreeView1->SetImages(&images_);
}

// Searches every bar, not just the one shown. Separators are passed over whatever action they
// hold.
bool TfrmToolCust::OnAnyBar(const vcl::TAction* action) const
{
    for (const vcl::TToolBar* bar : bars_)
        for (int i = 0; i < bar->ButtonCount(); ++i)
            if (!bar->Buttons(i)->IsSeparator() && bar->Buttons(i)->Action() == action)
                return true;
    return false;
}

void TfrmToolCust::BuildCommandTree()
{
    if (!registry_ || !registry_->Manager())
        return;
    vcl::TTreeNodes& items = TreeView1->Items();
    items.BeginUpdate();
    items.Clear();
    T_CommandTree& tree = *commands_;
    tree.GroupImage = kToolImgGroup;
    tree.GroupOpenImage = kToolImgGroupOpen;
    tree.ImageOffset = kOwnImages;
    // Added apart from the groups and their filters, so a separator stays on offer even when the
    // box hides registered buttons.
    tree.AddEntry(nullptr, "区切り"_sj, kToolImgSeparator, {R_CommandNode::Separator, nullptr, {}});
    const bool autoHide = chkAutoHide->isChecked();
    // The first test offers visible commands that have an image; the second singles out those
    // already on a bar, and only while the box is ticked.
    tree.AddGroups(
        OfferedLists(*registry_->Manager(), includeLinked_), "すべてのボタン"_sj,
        [](const vcl::TAction& action) { return action.Visible() && action.ImageIndex() >= 0; },
        [this, autoHide](const vcl::TAction& action) { return autoHide && OnAnyBar(&action); });
    items.EndUpdate();
    // Clearing the items dropped the old selection, so the first node takes its place and the
    // arrows are worked out anew.
    TreeView1->SetSelected(items.GetFirstNode());
    UpdateButtons();
}

vcl::TToolBar* TfrmToolCust::ShownBar() const
{
    return barIndex_ >= 0 && barIndex_ < static_cast<int>(bars_.size()) ? bars_[static_cast<size_t>(barIndex_)] : nullptr;
}

int TfrmToolCust::EndRow() const
{
    const vcl::TToolBar* bar = ShownBar();
    // With four buttons, rows 0 to 3 are buttons and row 4 is the end entry. The -1 without a bar
    // makes every test for a row below the end fail.
    return bar ? bar->ButtonCount() : -1;
}

std::string TfrmToolCust::EntryText(int row) const
{
    const vcl::TToolBar* bar = ShownBar();
    // The end entry carries the separator's text; FillList sets it apart by its grey colour and
    // missing icon. Callers pass no negative row.
    if (!bar || row >= bar->ButtonCount())
        return "区切り"_sj;
    const vcl::TToolButton* button = bar->Buttons(row);
    return button->IsSeparator() ? "区切り"_sj : vcl::StripHotkey(button->Caption());
}

void TfrmToolCust::FillList()
{
    // Clearing also loses the current row, so each caller sets it again afterwards and then calls
    // UpdateButtons.
    ListBox1->clear();
    vcl::TToolBar* bar = ShownBar();
    if (!bar)
        return;
    const vcl::TCustomImageList* images = bar->Images();
    // Runs one past the last button; that extra pass makes the end entry, so even an empty bar
    // gives one row.
    for (int row = 0; row <= bar->ButtonCount(); ++row) {
        auto* item = new QListWidgetItem(win::SjisToQString(EntryText(row)));
        item->setSizeHint(QSize(0, kItemHeight));
        if (row == bar->ButtonCount()) {
            item->setForeground(QColor(128, 128, 128));
        } else {
            const vcl::TToolButton* button = bar->Buttons(row);
            // A separator takes the dialog's own icon. Other buttons look into the bar's own image
            // list, so their index is used without the shift of the tree's images.
            item->setIcon(button->IsSeparator() ? images_.Icon(kToolImgSeparator)
                          : images                ? images->Icon(button->ImageIndex())
                                                  : QIcon());
        }
        ListBox1->addItem(item);
    }
}

void TfrmToolCust::SelectToolBar(int index)
{
    if (index == barIndex_ || index < 0 || index >= static_cast<int>(bars_.size()))
        return;
    barIndex_ = index;
    ComboBox1->setCurrentIndex(index);
    FillList();
    // Row 0 exists even for an empty bar, where it is the end entry.
    ListBox1->setCurrentRow(0);
    UpdateButtons();
}

void TfrmToolCust::UpdateButtons()
{
    // These states are more than looks: StartDrag, ListDragOver and the double clicks ask
    // isEnabled() to decide what is allowed, so they must be refreshed after each change of bar,
    // tree or selection.
    spbRight->setEnabled(ShownBar() && Addable(TreeView1->Selected()));
    const int row = ListBox1->currentRow();
    const int end = EndRow();
    spbLeft->setEnabled(row >= 0 && row < end);
    const bool listFocused = ListBox1->hasFocus();
    spbUp->setEnabled(listFocused && row > 0 && row < end);
    // The last button, at end - 1, has nowhere to go: with four buttons only rows 0 to 2 enable
    // this.
    spbDown->setEnabled(listFocused && row >= 0 && row < end - 1);
}

void TfrmToolCust::AddButton()
{
    vcl::TToolBar* bar = ShownBar();
    const R_CommandNode* entry = CommandNodeOf(TreeView1->Selected());
    if (!bar || !entry || entry->kind == R_CommandNode::Group)
        return;
    // The new button takes the current row and pushes the rest back; on the end entry, or with no
    // current row, it is appended.
    int row = ListBox1->currentRow();
    if (row < 0 || row > bar->ButtonCount())
        row = bar->ButtonCount();
    modified_ = true;
    vcl::TToolButton* button = bar->InsertButton(row);
    if (entry->kind == R_CommandNode::Separator) {
        button->SetStyle(vcl::TToolButtonStyle::tbsSeparator);
        button->SetWidth(0);
    } else {
        registry_->SetButtonAction(*button, entry->action);
    }
    // Copied here so that nothing below reads the entry once Hide has changed the tree.
    vcl::TAction* added = entry->action;
    FillList();
    // The new button becomes current, so the next one added goes in front of it.
    ListBox1->setCurrentRow(row);
    if (added && chkAutoHide->isChecked())
        commands_->Hide(added);
    UpdateButtons();
}

void TfrmToolCust::RemoveButton()
{
    vcl::TToolBar* bar = ShownBar();
    const int row = ListBox1->currentRow();
    if (!bar || row < 0 || row >= bar->ButtonCount())
        return;
    modified_ = true;
    vcl::TToolButton* button = bar->Buttons(row);
    // Fetched before DeleteButton, after which the button must not be used.
    vcl::TAction* action = button->IsSeparator() ? nullptr : button->Action();
    bar->DeleteButton(row);
    // An action still on another bar stays out of the tree.
    if (action && chkAutoHide->isChecked() && !OnAnyBar(action))
        commands_->Reinsert(action);
    FillList();
    // The same row now holds the next button, or the end entry if the last button went, so it is
    // still valid.
    ListBox1->setCurrentRow(row);
    UpdateButtons();
}

void TfrmToolCust::MoveButton(int from, int to)
{
    vcl::TToolBar* bar = ShownBar();
    if (!bar || from < 0 || from >= bar->ButtonCount() || to < 0 || from == to)
        return;
    // `to` is the index the button has after the move. With four buttons, 1 to 9 becomes 1 to 3,
    // while 3 to 4 becomes 3 to 3 and returns before modified_ is set.
    to = std::min(to, bar->ButtonCount() - 1);
    if (from == to)
        return;
    modified_ = true;
    bar->MoveButton(from, to);
    FillList();
    ListBox1->setCurrentRow(to);
    UpdateButtons();
}

bool TfrmToolCust::ListDragOver(QObject* source, int row)
{
    // A drag from another program has a null source and matches neither case. The end row is a
    // valid target, the dragged entry itself is not.
    const bool fromTree = source == TreeView1 && spbRight->isEnabled();
    const bool fromList = source == ListBox1 && dragRow_ >= 0;
    return (fromTree || fromList) && row >= 0 && row <= EndRow() && !(fromList && row == dragRow_);
}

void TfrmToolCust::ListDragDrop(QObject* source, int row)
{
    // The drop passes the same test as the moves before it, so one on no entry (row -1) changes
    // nothing.
    if (!ListDragOver(source, row)) {
        EndDrag();
        return;
    }
    if (source == TreeView1) {
        // AddButton inserts at the current row, so the target has to be made current first.
        ListBox1->setCurrentRow(row);
        AddButton();
    } else {
        const int from = dragRow_;
        // A drop means "in front of this row", while MoveButton wants the final index, and taking
        // the button out shifts the later ones back by one. Dragging 1 onto 4 gives 3, dragging 3
        // onto 1 stays 1, and dragging 1 onto 2 gives 1, which is no move.
        MoveButton(from, row > from ? row - 1 : row);
    }
    EndDrag();
}

void TfrmToolCust::ListDragEndOutside()
{
    if (dragRow_ >= 0 && dragRow_ < EndRow()) {
        // RemoveButton acts on the current row, which may have changed during the drag.
        ListBox1->setCurrentRow(dragRow_);
        RemoveButton();
    }
    EndDrag();
}

void TfrmToolCust::EndDrag()
{
    // Resets the whole drag state and may run twice for one drag: at the end of the drop, and
    // again in StartDrag when exec returns.
    Image1->hide();
    Timer1.SetEnabled(false);
    scrollStep_ = 0;
    dragRow_ = -1;
    pressRow_ = -1;
    pressPoint_ = QPoint(-1, -1);
    pressSource_ = nullptr;
}

bool TfrmToolCust::BeginListDrag(int row)
{
    // Only a button's entry can be removed, and so dragged.
    if (row < 0 || row >= EndRow())
        return false;
    // The drag takes the entry pressed, whatever the move selected meanwhile.
    ListBox1->setCurrentRow(row);
    dragRow_ = row;
    return true;
}

void TfrmToolCust::StartDrag(QObject* source)
{
    if (source == ListBox1) {
        // A press on the end entry starts no drag, since it stands for no button.
        if (!BeginListDrag(pressRow_))
            return;
    } else if (!spbRight->isEnabled()) {
        return;
    }
    // This object comes back as source() on the drop side, where ListDragOver compares it with
    // TreeView1 and ListBox1.
    auto* drag = new QDrag(source == ListBox1 ? static_cast<QObject*>(ListBox1) : TreeView1);
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(kDragFormat), QByteArray());
    drag->setMimeData(data);
    // Qt deletes the drag object when the drag ends, sometimes before exec returns; the dialog
    // may have closed meanwhile.
    const QPointer<TfrmToolCust> self(this);
    // exec handles events until the drag ends, so a drop on the list has already gone through
    // ListDragDrop when it returns.
    const Qt::DropAction done = drag->exec(Qt::MoveAction);
    if (!self)
        return;
    // A list entry counts as dragged out only if no target took it, the pointer is off the list
    // and the left button is up. A drag that ends with the button still held leaves the bar as it
    // is.
    const bool outsideList = !ListBox1->rect().contains(ListBox1->mapFromGlobal(QCursor::pos()));
    if (source == ListBox1 && done == Qt::IgnoreAction && outsideList &&
        !(QApplication::mouseButtons() & Qt::LeftButton))
        ListDragEndOutside();
    else
        EndDrag();
}

bool TfrmToolCust::DragMoveOverList(QObject* source, QPoint pos)
{
    // With no entry under the pointer the row is -1, which ListDragOver refuses, so `item` is not
    // null where the drag is accepted.
    QListWidgetItem* item = ListBox1->itemAt(pos);
    const int row = item ? ListBox1->row(item) : -1;
    const bool accept = ListDragOver(source, row);
    scrollStep_ = 0;
    if (accept) {
        const QRect rect = ListBox1->visualItemRect(item);
        // The line straddles the upper edge of the target, where the insertion would go: a top of
        // 18 puts it on pixels 17 and 18. At the first visible row it is held at 0 so as not to be
        // cut off.
        Image1->setGeometry(0, std::max(0, rect.top() - 1), ListBox1->viewport()->width(), 2);
        Image1->show();
        // Scrolls when the target is at an edge. A viewport 100 pixels high holds 5 full rows, so
        // a target whose top is at 72 or more scrolls down; one at the top scrolls up unless it is
        // row 0.
        const int visibleRows = ListBox1->viewport()->height() / kItemHeight;
        if (rect.top() <= 0 && row > 0)
            scrollStep_ = -1;
        else if (rect.top() >= (visibleRows - 1) * kItemHeight)
            scrollStep_ = 1;
    } else {
        Image1->hide();
    }
    Timer1.SetEnabled(scrollStep_ != 0);
    return accept;
}

bool TfrmToolCust::eventFilter(QObject* watched, QEvent* event)
{
    QWidget* listArea = ListBox1->viewport();
    QWidget* treeArea = TreeView1->viewport();
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto* mouse = static_cast<const QMouseEvent*>(event);
        // Only notes where a drag could start; the event goes on, so the view still selects the
        // entry.
        if (mouse->button() == Qt::LeftButton && (watched == listArea || watched == treeArea)) {
            pressPoint_ = mouse->position().toPoint();
            pressSource_ = watched == listArea ? static_cast<QObject*>(ListBox1) : TreeView1;
            if (watched == listArea) {
                QListWidgetItem* item = ListBox1->itemAt(pressPoint_);
                pressRow_ = item ? ListBox1->row(item) : -1;
                // A press on the empty area below the entries cannot start a drag.
                if (pressRow_ < 0)
                    pressSource_ = nullptr;
            }
        }
        break;
    }
    case QEvent::MouseMove: {
        const auto* mouse = static_cast<const QMouseEvent*>(event);
        if (pressSource_ && (mouse->buttons() & Qt::LeftButton)) {
            const QPoint delta = mouse->position().toPoint() - pressPoint_;
            // Two pixels along either axis start the drag; a shift of one pixel in both does not.
            if (std::abs(delta.x()) >= 2 || std::abs(delta.y()) >= 2) {
                QObject* source = pressSource_;
                // Cleared before StartDrag, because events are handled while the drag runs and a
                // further move must not start a second one.
                pressSource_ = nullptr;
                StartDrag(source);
                return true;
            }
        }
        break;
    }
    case QEvent::MouseButtonRelease: pressSource_ = nullptr; break;
    case QEvent::MouseButtonDblClick:
        // A group leaves spbRight disabled, so a double click on it goes on to the tree's own
        // handling.
        if (watched == treeArea && spbRight->isEnabled()) {
            AddButton();
            return true;
        }
        if (watched == listArea && spbLeft->isEnabled()) {
            RemoveButton();
            return true;
        }
        break;
    case QEvent::DragEnter:
    case QEvent::DragMove:
        if (watched == listArea) {
            auto* drag = static_cast<QDragMoveEvent*>(event);
            // A drag without the dialog's format is refused before its position is looked at.
            if (drag->mimeData()->hasFormat(QString::fromLatin1(kDragFormat)) &&
                DragMoveOverList(drag->source(), drag->position().toPoint()))
                drag->acceptProposedAction();
            else
                drag->ignore();
            // Qt sends no move events to a widget that ignored the enter event, so it is accepted
            // even where the first position is refused.
            if (event->type() == QEvent::DragEnter)
                drag->accept();  // the moves that follow decide
            return true;
        }
        break;
    case QEvent::DragLeave:
        if (watched == listArea) {
            // dragRow_ is kept: the drag may come back, or end outside, where ListDragEndOutside
            // needs it.
            Image1->hide();
            Timer1.SetEnabled(false);
            return true;
        }
        break;
    case QEvent::Drop:
        if (watched == listArea) {
            auto* drop = static_cast<QDropEvent*>(event);
            QListWidgetItem* item = ListBox1->itemAt(drop->position().toPoint());
            // A drop below the last entry passes -1, which only ends the drag.
            ListDragDrop(drop->source(), item ? ListBox1->row(item) : -1);
            drop->acceptProposedAction();
            return true;
        }
        break;
    default: break;
    }
    return T_ModalForm::eventFilter(watched, event);
}

} // namespace orrelin
