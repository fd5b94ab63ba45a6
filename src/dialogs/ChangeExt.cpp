/*
 * Shows the extensions with their node counts and drives renaming and jumping through two events.
 * Execute copies the counts into counts_, sorts them and fills the rows; from then on row i stands
 * for counts_[i], which is how SelectedExt finds its answer. A rename asks for the new name, lets
 * OnChangeExt do the work on the nodes, then updates counts_ and rebuilds the rows. Both events
 * must be set before their buttons are used, else an exception is thrown.
 */
#include "dialogs/ChangeExt.h"

#include "dialogs/EditExt.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Format.h"
#include "platform/vcl/Guard.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/Codepage932.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QMimeDatabase>
#include <QPushButton>
#include <QStatusBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace orrelin {

using namespace win::literals;

namespace {

// Raised when a required event has no handler.
[[noreturn]] void AssertionFailure(int line)
{
    throw vcl::Exception("Assertion failure (ChangeExt, line " + std::to_string(line) + ")");
}

void SortCounts(T_ExtCounts& counts)
{
    // Sorted by text comparison without regard to case; names differing only in case are then
    // ordered by their bytes, so "TXT" comes before "txt" and the order is always the same.
    std::stable_sort(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
        const int byText = vcl::AnsiCompareText(a.first, b.first);
        return byText != 0 ? byText < 0 : a.first < b.first;
    });
}

T_ExtCounts::iterator Find(T_ExtCounts& counts, const std::string& ext)
{
    // The match is exact, so "txt" and "TXT" are separate entries.
    return std::find_if(counts.begin(), counts.end(), [&ext](const auto& entry) { return entry.first == ext; });
}

// The desktop's icon for a file named "." + ext.
QIcon IconOf(const std::string& ext)
{
    // MatchExtension decides by the name alone, so no such file needs to exist.
    const QMimeType type =
        QMimeDatabase().mimeTypeForFile(win::SjisToQString("." + ext), QMimeDatabase::MatchExtension);
    return QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName()));
}

} // namespace

void RenameExtCount(T_ExtCounts& counts, const std::string& oldExt, const std::string& newExt)
{
    if (oldExt == newExt)
        return;
    const auto old = Find(counts, oldExt);
    if (old == counts.end())
        return;
    // With txt 3 and md 2, renaming txt to md gives md 5 and txt 0, and both rows remain. Renaming
    // txt to log instead gives log 3 in the same entry. Nothing is inserted or erased, so both
    // iterators stay valid until the sort.
    if (const auto target = Find(counts, newExt); target != counts.end()) {
        target->second += old->second;
        old->second = 0;
    } else {
        old->first = newExt;
    }
    SortCounts(counts);
}

TfrmChangeExt::TfrmChangeExt(QWidget* owner) : T_ModalForm(owner, "拡張子一括変更"_sj, nullptr)
{
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    setSizeGripEnabled(true);

    ListView1 = new QTreeWidget(this);
    ListView1->setColumnCount(2);
    ListView1->setHeaderLabels({win::SjisToQString("拡張子"_sj), win::SjisToQString("数"_sj)});
    ListView1->headerItem()->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    ListView1->setColumnWidth(0, 70);
    ListView1->setColumnWidth(1, 40);
    // The header takes no clicks, as the rows must stay in the order of counts_.
    ListView1->header()->setSectionsClickable(false);
    ListView1->setRootIsDecorated(false);
    ListView1->setUniformRowHeights(true);
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setIconSize(QSize(16, 16));

    btnEdit = new QPushButton(win::SjisToQString("変更(&C)..."_sj), this);
    btnEdit->setDefault(true);
    btnPrevJump = new QPushButton(win::SjisToQString("前ノード選択(&P)"_sj), this);
    btnNextJump = new QPushButton(win::SjisToQString("次ノード選択(&N)"_sj), this);
    // Closing undoes nothing: each rename has already been carried out by its event.
    btnClose = MakeButton("閉じる"_sj, vcl::mrCancel);
    connect(btnEdit, &QPushButton::clicked, this, vcl::GuardedSlot([this] { btnEditClick(); }));
    connect(btnPrevJump, &QPushButton::clicked, this, vcl::GuardedSlot([this] { Jump(-1); }));
    connect(btnNextJump, &QPushButton::clicked, this, vcl::GuardedSlot([this] { Jump(1); }));

    sbrStatus = new QStatusBar(this);
    sbrStatus->setSizeGripEnabled(false);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(btnEdit);
    buttons->addWidget(btnPrevJump);
    buttons->addWidget(btnNextJump);
    buttons->addStretch();
    buttons->addWidget(btnClose);
    auto* body = new QHBoxLayout;
    body->addWidget(ListView1, 1);
    body->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addWidget(sbrStatus);
    resize(sizeHint());
    setMinimumSize(sizeHint());
}

int TfrmChangeExt::Execute(const T_ExtCounts& counts)
{
    counts_ = counts;
    SortCounts(counts_);
    // The empty name selects the row of nodes without an extension if there is one, else the first
    // row.
    FillRows({});
    return vcl::RunModal(*this);
}

std::string TfrmChangeExt::SelectedExt() const
{
    const QTreeWidgetItem* item = ListView1->currentItem();
    // The current item can be deselected and still be current, so both are checked. The ""
    // returned then is also what the row without an extension gives.
    if (!item || !item->isSelected())
        return {};
    const int row = ListView1->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(item));
    return row >= 0 && row < static_cast<int>(counts_.size()) ? counts_[static_cast<size_t>(row)].first : std::string();
}

void TfrmChangeExt::FillRows(const std::string& ext)
{
    ListView1->clear();
    // Row 0 stays chosen when `ext` is not in the list; an empty list has no item 0 and selects
    // nothing.
    int selected = 0;
    for (size_t i = 0; i < counts_.size(); ++i) {
        const auto& [name, count] = counts_[i];
        auto* item = new QTreeWidgetItem(ListView1);
        item->setText(0, win::SjisToQString(name.empty() ? "(なし)"_sj : name));
        item->setText(1, QString::number(count));
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        item->setIcon(0, IconOf(name));
        if (name == ext)
            selected = static_cast<int>(i);
    }
    if (QTreeWidgetItem* item = ListView1->topLevelItem(selected)) {
        ListView1->setCurrentItem(item);
        item->setSelected(true);
        ListView1->scrollToItem(item);
    }
}

void TfrmChangeExt::btnEditClick()
{
    if (ListView1->topLevelItemCount() == 0)
        return;
    const std::string oldExt = SelectedExt();
    vcl::TStringList items;
    for (const auto& entry : counts_)
        items.Add(entry.first);
    TfrmEditExt dialog(this);
    dialog.SetCaption("拡張子の一括変更"_sj);
    if (dialog.Execute(items.CommaText(), oldExt) != vcl::mrOk)
        return;
    const std::string newExt = ExtOfEntry(dialog.Text());
    const auto old = Find(counts_, oldExt);
    // Read before RenameExtCount, which may set this count to 0, because the status message shows
    // the old number, as in "txt(3) → md".
    const int count = old != counts_.end() ? old->second : 0;
    if (!OnChangeExt)
        AssertionFailure(__LINE__);
    // The event comes before the list update, so if the handler throws, counts_ and the rows still
    // show the state before the rename.
    OnChangeExt(this, oldExt, newExt);
    RenameExtCount(counts_, oldExt, newExt);
    FillRows(newExt);
    ListView1->setFocus();
    sbrStatus->showMessage(win::SjisToQString(vcl::Format("%s(%d) → %s 変更完了"_sj, {oldExt, count, newExt})));
}

void TfrmChangeExt::Jump(int direction)
{
    if (!OnJump)
        AssertionFailure(__LINE__);
    sbrStatus->showMessage(win::SjisToQString("検索中..."_sj));
    // Painted at once, because OnJump runs before control returns to the event loop and the
    // message would otherwise not appear in time.
    sbrStatus->repaint();
    // The searching message is removed on failure too, and the exception goes on to the caller.
    try {
        OnJump(this, SelectedExt(), direction);
    } catch (...) {
        sbrStatus->clearMessage();
        throw;
    }
    sbrStatus->clearMessage();
}

} // namespace orrelin
