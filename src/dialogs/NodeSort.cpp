/*
 * Sorts the children of a tree node by title, icon or text colour, and provides the dialog that
 * picks the way. The choice travels as one option byte: GetSortFlags packs the controls into it,
 * SetSortFlags unpacks it, and SortNodeChildren turns it into a comparison. The icon order table
 * is worked out once, before sorting starts, since sorting changes the order of appearance it is
 * taken from.
 */
#include "dialogs/NodeSort.h"

#include "platform/vcl/SysUtils.h"
#include "platform/win/Codepage932.h"
#include "storage/TreeNode.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <string>

namespace orrelin {

using namespace win::literals;

namespace {

constexpr int kIcons = T_TreeNode::kIconCount;

// The icon number of a node, 0 to 11: a plain-text node's icon, numbered 12 higher, counts as
// its rich-text twin.
size_t IconOf(const T_TreeNode& node)
{
    // The remainder of a negative index is negative in C++, so 12 is added before the second
    // remainder: -1 gives 11, and 14 gives 2. The result can therefore index the 12-entry tables
    // directly.
    return static_cast<size_t>(((node.ImageIndex() % kIcons) + kIcons) % kIcons);
}

// -1, 0 or 1; colours are signed 32-bit values whose difference need not fit in 32 bits.
int Sign3(int64_t a, int64_t b) { return a < b ? -1 : (a > b ? 1 : 0); }

} // namespace

std::array<int, 12> NodeSortIconOrder(const T_TreeNode& node, bool iconFix)
{
    std::array<int, 12> order{};
    for (int i = 0; i < kIcons; ++i)
        order[static_cast<size_t>(i)] = iconFix ? i + kIcons : i;
    if (!iconFix)
        return order;
    int next = 0;
    for (int i = 0; i < node.Count(); ++i) {
        // A slot of 12 or more marks an icon not met yet, as given numbers stop at 11. Children
        // with the icons 5, 2, 5 give order[5] = 0 and order[2] = 1, while order[0] stays 12.
        int& slot = order[IconOf(static_cast<const T_TreeNode&>(*node.Item(i)))];
        if (slot >= kIcons)
            slot = next++;
    }
    return order;
}

int CompareNodesForSort(uint8_t flags, const std::array<int, 12>& iconOrder, const T_TreeNode& a, const T_TreeNode& b)
{
    int result = 0;
    const int orderA = iconOrder[IconOf(a)];
    const int orderB = iconOrder[IconOf(b)];
    if (flags & kNodeSortTextColor) {
        result = Sign3(static_cast<int32_t>(a.FontColor), static_cast<int32_t>(b.FontColor));
    } else if (flags & kNodeSortIconOnly) {
        result = orderA - orderB;
    } else if ((flags & kNodeSortIconText) && IconOf(a) != IconOf(b)) {
        result = orderA - orderB;
    } else {
        result = vcl::AnsiCompareText(a.Text(), b.Text());
    }
    // Negating keeps equal nodes equal, so reversing does not invent an order between them.
    return (flags & kNodeSortReverse) ? -result : result;
}

void SortNodeChildren(T_TreeNode& node, uint8_t flags)
{
    const std::array<int, 12> order = NodeSortIconOrder(node, (flags & kNodeSortIconFix) != 0);
    // The comparison holds the order table by reference, so it is valid only while this call runs.
    node.CustomSort(
        [flags, &order](const vcl::TTreeNode& a, const vcl::TTreeNode& b) {
            return CompareNodesForSort(flags, order, static_cast<const T_TreeNode&>(a), static_cast<const T_TreeNode&>(b));
        },
        (flags & kNodeSortRecurse) != 0);
}

TfrmNodeSort::TfrmNodeSort(QWidget* owner) : T_ModalForm(owner, "ノードソート"_sj, nullptr)
{
    grpTarget = new QGroupBox(win::SjisToQString("ソート対象(&T)："_sj), this);
    auto* group = new QButtonGroup(grpTarget);
    auto* items = new QVBoxLayout(grpTarget);
    const std::array<std::string, 4> captions = {"文字のみ(&L)"_sj, "アイコンのみ(&O)"_sj, "アイコン＋文字(&S)"_sj,
                                                 "文字の色のみ(&C)"_sj};
    for (size_t i = 0; i < captions.size(); ++i) {
        rdoTarget[i] = new QRadioButton(win::SjisToQString(captions[i]), grpTarget);
        // The button's index is its kTarget value, so the captions must stay in the order of that
        // enum.
        group->addButton(rdoTarget[i], static_cast<int>(i));
        items->addWidget(rdoTarget[i]);
    }
    rdoTarget[kTargetText]->setChecked(true);
    chkRecurse = new QCheckBox(win::SjisToQString("再帰的ソート(&E)"_sj), this);
    chkReverse = new QCheckBox(win::SjisToQString("逆順ソート(&R)"_sj), this);
    chkIconFix = new QCheckBox(win::SjisToQString("アイコンは出現順(&F)"_sj), this);

    auto* buttons = MakeOkCancelRow(btnOk, btnCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grpTarget);
    layout->addWidget(chkRecurse);
    layout->addWidget(chkReverse);
    layout->addWidget(chkIconFix);
    layout->addLayout(buttons);
    FixSize();
}

uint8_t TfrmNodeSort::GetSortFlags() const
{
    uint8_t flags = 0;
    if (chkRecurse->isChecked())
        flags |= kNodeSortRecurse;
    if (chkReverse->isChecked())
        flags |= kNodeSortReverse;
    if (chkIconFix->isChecked())
        flags |= kNodeSortIconFix;
    // One radio button at most is checked, so at most one of the three target bits is set; sorting
    // by title alone sets none.
    if (rdoTarget[kTargetIcon]->isChecked())
        flags |= kNodeSortIconOnly;
    else if (rdoTarget[kTargetIconText]->isChecked())
        flags |= kNodeSortIconText;
    else if (rdoTarget[kTargetTextColor]->isChecked())
        flags |= kNodeSortTextColor;
    return flags;
}

void TfrmNodeSort::SetSortFlags(uint8_t flags)
{
    chkRecurse->setChecked(flags & kNodeSortRecurse);
    chkReverse->setChecked(flags & kNodeSortReverse);
    chkIconFix->setChecked(flags & kNodeSortIconFix);
    // When a byte carries several target bits, the tests run in the same order as in
    // CompareNodesForSort, so the button shown matches the sort that would run: 0x24 selects the
    // text colour.
    size_t target = kTargetText;
    if (flags & kNodeSortTextColor)
        target = kTargetTextColor;
    else if (flags & kNodeSortIconOnly)
        target = kTargetIcon;
    else if (flags & kNodeSortIconText)
        target = kTargetIconText;
    rdoTarget[target]->setChecked(true);
}

void TfrmNodeSort::SortNode(T_TreeNode& node) const { SortNodeChildren(node, GetSortFlags()); }

} // namespace orrelin
