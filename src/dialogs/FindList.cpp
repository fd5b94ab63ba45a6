/*
 * Runs a search over a notebook's nodes and shows the hits in a table from which the user can jump
 * to them or copy them as text. ListAll searches into a local list while CheckEscape is polled for
 * a stop, and only a completed run is moved into items_. The table model reads items_ by reference
 * but keeps its own row count, so a change to the list must be followed by a Reset of the model. A
 * newly current row updates the counter and, with auto-select on, goes through DoJump to OnJump.
 * The items point at tree nodes, so ClearItems has to run before those nodes are destroyed.
 */
#include "dialogs/FindList.h"

#include "myVCL/ui/SysUtils.h"
#include "platform/vcl/DateTime.h"
#include "platform/vcl/Guard.h"
#include "platform/vcl/Prompter.h"
#include "platform/vcl/TreeNodes.h"
#include "platform/vcl/ui/EscapeProbe.h"
#include "platform/vcl/ui/Label.h"
#include "platform/win/Codepage932.h"
#include "storage/TreeNode.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace orrelin {

using namespace win::literals;

// The rows of the list, produced on demand from the items.
class TfrmFindList::Model : public QAbstractTableModel {
public:
    // Keeps a reference, so new contents of the form's list are seen without binding again. The
    // form declares items_ before model_, which means the model is destroyed first.
    explicit Model(const T_FindItemList& items) : items_(items) {}

    // The reset makes the view drop its current row and selection, so afterwards no row is current
    // until SelectRow is called.
    void Reset(int count)
    {
        beginResetModel();
        count_ = count;
        endResetModel();
    }
    // The table is flat: a valid parent is a cell, and cells have no children.
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : count_; }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : 4; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= count_)
            return {};
        if (role == Qt::TextAlignmentRole && (index.column() == 1 || index.column() == 2))
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        if (role != Qt::DisplayRole)
            return {};
        const T_FindItem& item = items_.GetItem(index.row());
        switch (index.column()) {
        case 0:
            // A node with several hits in a row shows its title once: hits in A, A, A, B appear as
            // A, 〃, 〃, B. Node pointers are compared, so two different nodes with the same title
            // both show it.
            if (index.row() > 0 && items_.GetItem(index.row() - 1).Node == item.Node)
                return win::SjisToQString("〃"_sj);
            return win::SjisToQString(item.Node->Text());
        case 1: return item.Length > 0 ? QVariant(item.Line + 1) : QVariant();
        case 2: return item.Length > 0 ? QVariant(item.Column + 1) : QVariant();
        case 3: return item.Length > 0 ? win::SjisToQString(item.LineText) : QVariant();
        default: return {};
        }
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        static const char* names[4] = {"ノード名", "行", "桁", "行テキスト"};
        return QString::fromUtf8(names[section]);
    }

private:
    const T_FindItemList& items_;
    int count_ = 0;
};

TfrmFindList::TfrmFindList(QWidget* owner) : QWidget(owner, Qt::Window)
{
    setWindowTitle(win::SjisToQString("検索結果一覧"_sj));
    setMinimumSize(444, 220);
    Label1 = new vcl::TLabel(win::SjisToQString("検索結果(&L)："_sj), this);
    lblCur = new vcl::TLabel("0/0", this);
    ListView1 = new QTableView(this);
    Label1->setBuddy(ListView1);
    model_ = std::make_unique<Model>(items_);
    ListView1->setModel(model_.get());
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Rows must stay in list order, because the row number is used directly as the index into
    // items_.
    ListView1->setSortingEnabled(false);
    ListView1->verticalHeader()->hide();
    ListView1->setShowGrid(false);
    ListView1->setColumnWidth(0, 100);
    ListView1->setColumnWidth(1, 36);
    ListView1->setColumnWidth(2, 30);
    ListView1->setColumnWidth(3, 240);
    lblMsg = new vcl::TLabel(this);
    chkStayOnTop = new QCheckBox(win::SjisToQString("常に手前(&T)"_sj), this);
    spbCopy = new QToolButton(this);
    spbCopy->setText(win::SjisToQString("コピー"_sj));
    spbCopy->setToolTip(win::SjisToQString("一覧をクリップボードにコピー"_sj));
    spbCopy->setEnabled(false);
    btnJump = new QPushButton(win::SjisToQString("移動(&J)"_sj), this);
    btnJump->setDefault(true);
    btnJump->setEnabled(false);
    btnClose = new QPushButton(win::SjisToQString("閉じる"_sj), this);

    auto* top = new QHBoxLayout;
    top->addWidget(Label1);
    top->addStretch();
    top->addWidget(lblCur);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(lblMsg, 1);
    bottom->addWidget(chkStayOnTop);
    bottom->addWidget(spbCopy);
    bottom->addWidget(btnJump);
    bottom->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(ListView1, 1);
    layout->addLayout(bottom);
    resize(520, 300);

    // setModel gives the view a new selection model, so this connection has to follow it.
    connect(ListView1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            vcl::GuardedSlot([this] { RowSelected(); }));
    connect(ListView1, &QTableView::doubleClicked, this, vcl::GuardedSlot([this] { DoJump(); }));
    connect(btnJump, &QPushButton::clicked, this, vcl::GuardedSlot([this] { DoJump(); }));
    connect(btnClose, &QPushButton::clicked, this, vcl::GuardedSlot([this] {
        // This flag is what ends a running search: CheckEscape returns it at the next poll after
        // this handler.
        Aborted = true;
        QCoreApplication::processEvents();
        close();
    }));
    connect(spbCopy, &QToolButton::clicked, this, vcl::GuardedSlot([this] { CopyToClipboard(); }));
    connect(chkStayOnTop, &QCheckBox::toggled, this, vcl::GuardedSlot([this](bool on) {
        // Changing a window flag hides the window in Qt, so it is shown again, but only if it was
        // visible before. Setting the option on a window not yet shown therefore does not open it.
        const bool shown = isVisible();
        setWindowFlag(Qt::WindowStaysOnTopHint, on);
        if (shown)
            show();
    }));
}

// Defined here because destroying the unique_ptr needs the complete Model, which the header only
// declares.
TfrmFindList::~TfrmFindList() = default;

void TfrmFindList::SetAutoSelect(bool value)
{
    autoSelect_ = value;
    // With auto-select on, selecting a row already jumps, so the button is offered only without it
    // and when there are hits.
    btnJump->setEnabled(!value && items_.Count() > 0);
}

void TfrmFindList::SetStayOnTop(bool value) { chkStayOnTop->setChecked(value); }

bool TfrmFindList::StayOnTop() const { return chkStayOnTop->isChecked(); }

// Aborted sticks once it is set, and only the next ListAll clears it. Outside a listing probe_ is
// empty and the flag alone is returned.
bool TfrmFindList::CheckEscape()
{
    if (probe_ && probe_())
        Aborted = true;
    return Aborted;
}

void TfrmFindList::ClearItems()
{
    items_.Clear();
    model_->Reset(0);
    lblCur->setText("0/0");
    btnJump->setEnabled(false);
    spbCopy->setEnabled(false);
}

void TfrmFindList::ListAll(const std::string& pattern, TFindOptions options, T_TreeNode* startNode,
                           const std::string& fileName)
{
    pattern_ = pattern;
    fileName_ = fileName;
    tree_ = startNode ? startNode->Owner() : nullptr;
    ListView1->setFocus();
    // Cleared before the search, or an earlier stop or a press of 閉じる would end the new one at its
    // first poll.
    Aborted = false;
    // The old rows go first, so a listing that is stopped or throws leaves an empty list and not
    // the previous hits.
    ClearItems();
    lblMsg->setText(win::SjisToQString("検索中..."_sj));
    // Paints at once; a mere update would wait for the event loop, which the search keeps busy.
    repaint();
    // Owns the probe for the length of the search. probe_ holds only a raw pointer to it, so
    // probe_ is emptied on the normal and on the throwing path before this goes out of scope.
    std::unique_ptr<vcl::TEscapeProbe> probe;
    if (Escape) {
        probe_ = Escape;
    } else {
        probe = std::make_unique<vcl::TEscapeProbe>();
        // 閉じる stops the listing as Esc does, so its click must get through.
        probe->LetThrough(btnClose);
        probe_ = [p = probe.get()] { return p->Poll(); };
    }
    // Hits are gathered apart from items_, so the table never sees a half-filled list.
    T_FindItemList found;
    bool complete = false;
    try {
        complete = ListAllHits(startNode, pattern, options, [this] { return CheckEscape(); }, found);
    } catch (...) {
        // A malformed pattern: the list stays empty and says nothing is being searched.
        probe_ = nullptr;
        lblMsg->clear();
        throw;
    }
    probe_ = nullptr;
    // Aborted is tested as well because the flag may have been set after the last poll of a search
    // that still ran to its end.
    if (!complete || Aborted)
        return;
    // The items are in place before the model announces the rows, since data() reads them as soon
    // as the view asks.
    items_ = std::move(found);
    model_->Reset(items_.Count());
    lblMsg->setText(win::SjisToQString(std::to_string(items_.Count()) + " 項目を検出しました。"_sj));
    spbCopy->setEnabled(items_.Count() > 0);
    if (items_.Count() == 0) {
        btnJump->setEnabled(false);
        lblCur->setText("0/0");
        return;
    }
    btnJump->setEnabled(!autoSelect_);
    // If the start node's first hit has index 7, row 7 is selected and the counter starts with 8;
    // a negative index, meaning no hit there, becomes row 0. With auto-select on, this selection
    // already jumps.
    SelectRow(std::max(items_.IndexOfNode(startNode), 0));
}

int TfrmFindList::SelectedRow() const
{
    const QModelIndex current = ListView1->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void TfrmFindList::SelectRow(int row)
{
    const QModelIndex index = model_->index(row, 0);
    ListView1->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    ListView1->scrollTo(index);
    // Selecting the row that is already current changes nothing, yet the user asked for it.
    lblCur->setText(QString("%1/%2").arg(row + 1).arg(items_.Count()));
}

// Runs when the current row changes, by mouse, keyboard or SelectRow. With no current row the
// counter keeps its text and nothing jumps.
void TfrmFindList::RowSelected()
{
    const int row = SelectedRow();
    if (row < 0)
        return;
    lblCur->setText(QString("%1/%2").arg(row + 1).arg(items_.Count()));
    if (autoSelect_)
        DoJump();
}

void TfrmFindList::DoJump()
{
    const int row = SelectedRow();
    // OnJump may be unbound, and with nothing selected the row is -1; in both cases the request is
    // dropped silently.
    if (OnJump && row >= 0 && row < items_.Count())
        OnJump(this, items_.GetItem(row));
}

void TfrmFindList::CopyToClipboard()
{
    // "nn" gives the minutes, because "mm" is the month in this format.
    const std::string now = vcl::FormatDateTime("yyyy/mm/dd hh:nn", vcl::Now());
    QApplication::clipboard()->setText(win::SjisToQString(FindListText(items_, now, fileName_, pattern_)));
    MessageDlgCentered(this, "クリップボードにコピーしました。"_sj, vcl::mtInformation, vcl::TMsgDlgButtons{vcl::mbOK});
}

// The window is no dialog, so Qt gives its default button no Enter: the list passes Enter on
// (after reporting the row activated), and here it presses 移動 as a dialog would.
void TfrmFindList::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        // Goes through the button so that Esc also sets Aborted before the window closes.
        btnClose->click();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The Enter key of the number pad carries KeypadModifier, so it has to be let in
        // explicitly. Enter with Ctrl, Shift or Alt goes on to the base class.
        if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
            if (btnJump->isEnabled())
                btnJump->click();
            // Enter is used up even when the button is disabled.
            return;
        }
        break;
    default: break;
    }
    QWidget::keyPressEvent(event);
}

} // namespace orrelin
