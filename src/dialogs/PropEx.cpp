/*
 * Edits one file's settings on a stack of pages chosen from a tree. Execute copies the R_PropEx
 * into the controls, runs the dialog, and copies the controls back only on OK. Font, icon names
 * and user bitmap live in members meanwhile; their handlers change those copies and redraw what
 * depends on them. A page is found by its caption, which links tree entry and page. The filling_
 * flag keeps changes made by code to the icon name list from being handled as the user's edits.
 */
#include "dialogs/PropEx.h"

#include "myVCL/ui/FontDialog.h"
#include "platform/vcl/FileNames.h"
#include "platform/vcl/Format.h"
#include "platform/vcl/Guard.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/SysUtils.h"
#include "platform/vcl/ui/Label.h"
#include "platform/win/Codepage932.h"
#include "platform/win/Files.h"
#include "storage/ui/FileDlg.h"

#include <QApplication>
#include <QBitmap>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace orrelin {

using namespace win::literals;

namespace {

// Image index of each icon slot. The run has a gap at its end: slot 6 is image 8, but slot 7 is
// image 11.
constexpr std::array<int, kIconSlotCount> kSlotImages = {2, 3, 4, 5, 6, 7, 8, 11};

using win::Q;
using win::S;

QString FontText(const T_FontData& font)
{
    return Q(font.FontName) + QStringLiteral(" %1pt").arg(font.FontSize);
}

// The buddy gets the focus when the caption's & shortcut is pressed; without one the label is
// plain text.
QLabel* MakeLabel(QWidget* parent, const std::string& sjis, QWidget* buddy = nullptr)
{
    auto* label = new vcl::TLabel(Q(sjis), parent);
    if (buddy)
        label->setBuddy(buddy);
    return label;
}

} // namespace

int IconImageOfSlot(int slot)
{
    return slot >= 0 && slot < kIconSlotCount ? kSlotImages[static_cast<size_t>(slot)] : -1;
}

// The inverse of IconImageOfSlot, by search. Images between the slots' numbers, such as 9 and 10,
// belong to no slot and give -1.
int IconSlotOfImage(int image)
{
    for (int slot = 0; slot < kIconSlotCount; ++slot)
        if (kSlotImages[static_cast<size_t>(slot)] == image)
            return slot;
    return -1;
}

// Cuts the strip into 16-pixel cells. The strip's top-left pixel gives the transparent colour for
// all the cells, not just the first, so a bitmap must keep its background colour there. The bitmap
// must not be null; RefreshIcons checks that before calling.
std::vector<QIcon> SliceUserIcons(const QImage& bitmap)
{
    const QImage image = bitmap.convertToFormat(QImage::Format_ARGB32);
    const QRgb transparent = image.pixel(0, 0);
    std::vector<QIcon> icons;
    for (int i = 0; i < kUserIconWidth / 16; ++i) {
        QPixmap pixmap = QPixmap::fromImage(image.copy(i * 16, 0, 16, 16));
        pixmap.setMask(pixmap.createMaskFromColor(QColor::fromRgba(transparent), Qt::MaskInColor));
        icons.emplace_back(pixmap);
    }
    return icons;
}

// Splits the stored byte into a radio item and an icon slot. Values below the icon item are the
// item itself; from 8 on they name an icon, so 10 gives the icon item with slot 2. A 7, or a value
// past the last slot, selects the icon item with no icon (-1).
void ListBarChoice(uint8_t visibleListEx, int& item, int& icon)
{
    if (visibleListEx < kListBarIconItem) {
        item = visibleListEx;
        icon = -1;
        return;
    }
    item = kListBarIconItem;
    icon = visibleListEx >= 8 && visibleListEx < 8 + kIconSlotCount ? visibleListEx - 8 : -1;
}

// The inverse of ListBarChoice: the icon item with slot 2 gives 8 + 2 = 10. For the other items
// the icon is ignored.
uint8_t ListBarValue(int item, int icon)
{
    // With no icon chosen the last item stores 7, as it was read.
    return static_cast<uint8_t>(item < kListBarIconItem ? item : 8 + icon);
}

// Construction -----------------------------------------------------------------------------------

TfrmPropEx::TfrmPropEx(QWidget* mainForm) : T_ModalForm(mainForm, "ファイルプロパティ"_sj, mainForm)
{
    tvwMenu = new QTreeWidget(this);
    tvwMenu->setHeaderHidden(true);
    tvwMenu->setFixedWidth(160);
    tbsPage = new QStackedWidget(this);
    auto* top = new QHBoxLayout;
    top->addWidget(tvwMenu);
    top->addWidget(tbsPage, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(MakeOkCancelRow(btnOk, btnCancel));
    BuildPages();

    // Each caption here must equal one passed to AddPage in BuildPages; choosing an entry without
    // such a page would leave the previous page showing.
    const std::vector<std::pair<std::string, std::vector<std::string>>> tree = {
        {"基本設定"_sj, {"ノード"_sj, "エディタ"_sj, "マーク"_sj, "リストバー"_sj, "通知"_sj}},
        {"アイコン"_sj, {"アイコン名"_sj, "ユーザー定義"_sj}},
    };
    for (const auto& [caption, children] : tree) {
        auto* item = new QTreeWidgetItem(tvwMenu, {Q(caption)});
        for (const std::string& child : children) {
            auto* sub = new QTreeWidgetItem(item, {Q(child)});
            if (child == "エディタ"_sj) {
                new QTreeWidgetItem(sub, {Q("リッチテキスト"_sj)});
                new QTreeWidgetItem(sub, {Q("プレーンテキスト"_sj)});
            }
        }
        item->setExpanded(true);
    }
    // The signal passes a null item when no entry is current; the page then stays.
    connect(tvwMenu, &QTreeWidget::currentItemChanged, this, vcl::GuardedSlot([this](QTreeWidgetItem* item) {
        if (item)
            ShowPage(S(item->text(0)));
    }));
    resize(600, 420);
}

// The caption becomes the page's object name, which ShowPage searches for, so it must be unique
// among the pages. The order of the calls matters only for the first page, which SetPagesEnabled
// treats apart.
QWidget* TfrmPropEx::AddPage(const std::string& caption)
{
    auto* page = new QWidget(tbsPage);
    page->setObjectName(Q(caption));
    tbsPage->addWidget(page);
    return page;
}

// Each button's id is its position in `items`, so the checked id serves directly as the item
// index. The button group is named "items" because ItemIndex and SetItemIndex look it up by that
// name below the group box.
QGroupBox* TfrmPropEx::MakeRadioGroup(QWidget* parent, const std::string& caption, const std::vector<std::string>& items)
{
    auto* group = new QGroupBox(Q(caption), parent);
    auto* buttons = new QButtonGroup(group);
    buttons->setObjectName(QStringLiteral("items"));
    auto* column = new QVBoxLayout(group);
    for (size_t i = 0; i < items.size(); ++i) {
        auto* radio = new QRadioButton(Q(items[i]), group);
        buttons->addButton(radio, static_cast<int>(i));
        column->addWidget(radio);
    }
    return group;
}

QGroupBox* TfrmPropEx::AddRadioPage(const std::string& caption, const std::string& groupCaption,
                                    const std::vector<std::string>& items)
{
    QWidget* page = AddPage(caption);
    auto* layout = new QVBoxLayout(page);
    QGroupBox* group = MakeRadioGroup(page, groupCaption, items);
    layout->addWidget(group);
    layout->addStretch();
    return group;
}

// Gives -1 when no button is checked, which StoreControls takes as "leave the stored value alone".
int TfrmPropEx::ItemIndex(const QGroupBox* group)
{
    const auto* buttons = group->findChild<QButtonGroup*>(QStringLiteral("items"));
    return buttons ? buttons->checkedId() : -1;
}

void TfrmPropEx::SetItemIndex(QGroupBox* group, int index)
{
    auto* buttons = group->findChild<QButtonGroup*>(QStringLiteral("items"));
    if (!buttons)
        return;
    if (QAbstractButton* button = buttons->button(index)) {
        button->setChecked(true);
        return;
    }
    // A value with no item shows none, rather than the choice of an earlier showing.
    buttons->setExclusive(false);
    // An exclusive group doesn't let its checked button be unchecked, so exclusivity is off during
    // this loop and restored after it.
    for (QAbstractButton* button : buttons->buttons())
        button->setChecked(false);
    buttons->setExclusive(true);
}

// Creates the controls once, without a file's values; LoadControls fills them at each showing. The
// basic page has to be added first, since SetPagesEnabled leaves index 0 enabled.
void TfrmPropEx::BuildPages()
{
    // 基本設定: the facts of the file.
    QWidget* basic = AddPage("基本設定"_sj);
    auto* grid = new QGridLayout(basic);
    lblNodeCount = new vcl::TLabel(basic);
    lblCreationTime = new vcl::TLabel(basic);
    lblWriteTime = new vcl::TLabel(basic);
    lblAccessTime = new vcl::TLabel(basic);
    chkReadOnly = new QCheckBox(Q("読取専用(&R)"_sj), basic);
    const std::vector<std::pair<std::string, QWidget*>> facts = {
        {"ノード数："_sj, lblNodeCount},    {"作成日時："_sj, lblCreationTime},   {"更新日時："_sj, lblWriteTime},
        {"アクセス日時："_sj, lblAccessTime}, {"属性："_sj, chkReadOnly},
    };
    for (size_t i = 0; i < facts.size(); ++i) {
        grid->addWidget(MakeLabel(basic, facts[i].first), static_cast<int>(i), 0);
        grid->addWidget(facts[i].second, static_cast<int>(i), 1);
    }
    grid->setRowStretch(static_cast<int>(facts.size()), 1);

    // ノード
    QWidget* node = AddPage("ノード"_sj);
    auto* nodeLayout = new QGridLayout(node);
    edtNewNodeName = new QLineEdit(node);
    chkIsDateTimeFormat = new QCheckBox(Q("日付書式(&D)"_sj), node);
    cmbDefaultIcon = new QComboBox(node);
    cmbDefaultIcon->setMaxVisibleItems(8);
    // Placeholders, one per slot: FillIconNames sets their texts and RefreshIcons their icons by
    // index, so neither adds entries.
    for (int i = 0; i < kIconSlotCount; ++i)
        cmbDefaultIcon->addItem(QString());
    // The order of the items is the stored value (0 default, 1 hidden, 2 shown), so reordering
    // them would change the meaning of saved settings. The same holds for the other radio groups.
    grpNodeDateVisible = MakeRadioGroup(node, "読込時のノード日付(&E)："_sj, {"既定値"_sj, "非表示"_sj, "表示"_sj});
    nodeLayout->addWidget(MakeLabel(node, "新規ノード名(&N)："_sj, edtNewNodeName), 0, 0);
    nodeLayout->addWidget(edtNewNodeName, 0, 1);
    nodeLayout->addWidget(chkIsDateTimeFormat, 1, 1);
    nodeLayout->addWidget(MakeLabel(node, "新規ノードアイコン(&I)："_sj, cmbDefaultIcon), 2, 0);
    nodeLayout->addWidget(cmbDefaultIcon, 2, 1);
    nodeLayout->addWidget(grpNodeDateVisible, 3, 0, 1, 2);
    nodeLayout->setRowStretch(4, 1);

    // エディタ
    grpNewEditor = AddRadioPage("エディタ"_sj, "新規ノードエディタ(&E)："_sj,
                                {"デフォルト"_sj, "リッチエディタ"_sj, "テキストエディタ"_sj});

    QWidget* rich = AddPage("リッチテキスト"_sj);
    auto* richLayout = new QVBoxLayout(rich);
    btnRichFont = new QPushButton(Q("リッチエディタデフォルトフォント(&F)..."_sj), rich);
    pnlRichFont = new vcl::TLabel(rich);
    pnlRichFont->setFrameShape(QFrame::Panel);
    pnlRichFont->setFrameShadow(QFrame::Sunken);
    richLayout->addWidget(btnRichFont);
    richLayout->addWidget(pnlRichFont);
    richLayout->addStretch();
    connect(btnRichFont, &QPushButton::clicked, this, vcl::GuardedSlot([this] { btnRichFontClick(); }));

    QWidget* plain = AddPage("プレーンテキスト"_sj);
    auto* plainLayout = new QGridLayout(plain);
    edtDefaultExt = new QLineEdit(plain);
    plainLayout->addWidget(MakeLabel(plain, "デフォルト拡張子(&E)："_sj, edtDefaultExt), 0, 0);
    plainLayout->addWidget(edtDefaultExt, 0, 1);
    plainLayout->addWidget(MakeLabel(plain, "(ドット不要。大小同じ)"_sj), 1, 1);
    plainLayout->setRowStretch(2, 1);

    // マーク, リストバー, 通知
    grpMarkSave = AddRadioPage("マーク"_sj, "マークの保存(&M)"_sj, {"既定値"_sj, "保存する"_sj, "保存しない"_sj});

    QWidget* listBar = AddPage("リストバー"_sj);
    auto* listLayout = new QVBoxLayout(listBar);
    // The first seven items are stored as their index; the last one is combined with the icon
    // chosen below it, see ListBarValue.
    grpListBarVisible = MakeRadioGroup(listBar, "読込時のリストバー(&L)"_sj,
                                       {"既定値"_sj, "非表示"_sj, "兄弟ノード一覧"_sj, "期限当日一覧"_sj, "期限切れ一覧"_sj,
                                        "マーク一覧"_sj, "添付ノード一覧"_sj, "アイコン指定"_sj});
    cmbNodeListIcon = new QComboBox(listBar);
    // The captions count from 1, while the combo box index, used as the slot, counts from 0.
    for (int i = 1; i <= kIconSlotCount; ++i)
        cmbNodeListIcon->addItem(Q("アイコン-"_sj) + QString::number(i));
    lblNodeListIcon = MakeLabel(listBar, "アイコン指定(&I)："_sj, cmbNodeListIcon);
    auto* iconRow = new QHBoxLayout;
    iconRow->addWidget(lblNodeListIcon);
    iconRow->addWidget(cmbNodeListIcon, 1);
    listLayout->addWidget(grpListBarVisible);
    listLayout->addLayout(iconRow);
    listLayout->addStretch();
    // idClicked comes from the user's clicks, not from setChecked, so LoadControls has to call
    // RefreshListBarIcon itself.
    connect(grpListBarVisible->findChild<QButtonGroup*>(QStringLiteral("items")), &QButtonGroup::idClicked, this,
            vcl::GuardedSlot([this] { RefreshListBarIcon(); }));

    QWidget* notice = AddPage("通知"_sj);
    auto* noticeLayout = new QVBoxLayout(notice);
    chkNotifyLimitToday = new QCheckBox(Q("読込時に期限当日ノード数を通知(&T)"_sj), notice);
    chkNotifyLimitOut = new QCheckBox(Q("読込時に期限切れノード数を通知(&O)"_sj), notice);
    noticeLayout->addWidget(chkNotifyLimitToday);
    noticeLayout->addWidget(chkNotifyLimitOut);
    noticeLayout->addStretch();

    // アイコン
    QWidget* icons = AddPage("アイコン"_sj);
    auto* iconsLayout = new QVBoxLayout(icons);
    cmbDrawIconNum = new QComboBox(icons);
    cmbDrawIconNum->setMaxVisibleItems(9);
    // One entry more than there are slots: entry 0 stays blank and means no icon, so slot n sits
    // at index n + 1.
    for (int i = 0; i <= kIconSlotCount; ++i)
        cmbDrawIconNum->addItem(QString());
    iconsLayout->addWidget(MakeLabel(icons, "ツリーに有無を(+)で表示するアイコン(&P)"_sj, cmbDrawIconNum));
    iconsLayout->addWidget(cmbDrawIconNum);
    iconsLayout->addStretch();

    QWidget* names = AddPage("アイコン名"_sj);
    auto* namesLayout = new QVBoxLayout(names);
    lvwIconNames = new QListWidget(names);
    lvwIconNames->setEditTriggers(QAbstractItemView::EditKeyPressed);
    namesLayout->addWidget(MakeLabel(names, "名前 (F2 で編集)"_sj, lvwIconNames));
    namesLayout->addWidget(lvwIconNames);
    pnlIconNames = new QWidget(names);
    cmbIconNames = new QComboBox(pnlIconNames);
    btnIconNamesCopy = new QPushButton(Q("コピー(&C)"_sj), pnlIconNames);
    auto* copyRow = new QHBoxLayout(pnlIconNames);
    copyRow->setContentsMargins(0, 0, 0, 0);
    copyRow->addWidget(cmbIconNames, 1);
    copyRow->addWidget(btnIconNamesCopy);
    namesLayout->addWidget(pnlIconNames);
    // itemChanged reports text, check mark and icon changes alike, whether made by the user or by
    // code; IconNameChanged has to cope with all of them.
    connect(lvwIconNames, &QListWidget::itemChanged, this,
            vcl::GuardedSlot([this](QListWidgetItem* item) { IconNameChanged(item); }));
    connect(btnIconNamesCopy, &QPushButton::clicked, this, vcl::GuardedSlot([this] { btnIconNamesCopyClick(); }));

    QWidget* user = AddPage("ユーザー定義"_sj);
    auto* userLayout = new QVBoxLayout(user);
    grpUserIcon = new QGroupBox(Q("ユーザー定義アイコン(&U)："_sj), user);
    imgUserIcon = new vcl::TLabel(grpUserIcon);
    // Half as wide and twice as high as the bitmap, since RefreshIcons shows the strip in two
    // rows.
    imgUserIcon->setFixedSize(kUserIconWidth / 2, 2 * kUserIconHeight);
    btnUserIconLoad = new QPushButton(Q("読込(&L)..."_sj), grpUserIcon);
    btnUserIconClear = new QPushButton(Q("クリア(&C)"_sj), grpUserIcon);
    chkUserIconTransparent = new QCheckBox(Q("透過(&T)"_sj), grpUserIcon);
    // Checked before the toggled signal is connected further down, so building the page doesn't
    // run RefreshIcons.
    chkUserIconTransparent->setChecked(true);
    auto* userGrid = new QGridLayout(grpUserIcon);
    userGrid->addWidget(imgUserIcon, 0, 0, 1, 3);
    userGrid->addWidget(btnUserIconLoad, 1, 0);
    userGrid->addWidget(btnUserIconClear, 1, 1);
    userGrid->addWidget(chkUserIconTransparent, 1, 2);
    userLayout->addWidget(grpUserIcon);
    userLayout->addStretch();
    connect(btnUserIconLoad, &QPushButton::clicked, this, vcl::GuardedSlot([this] { btnUserIconLoadClick(); }));
    connect(btnUserIconClear, &QPushButton::clicked, this, vcl::GuardedSlot([this] { btnUserIconClearClick(); }));
    connect(chkUserIconTransparent, &QCheckBox::toggled, this, vcl::GuardedSlot([this] { RefreshIcons(); }));
}

// Showing --------------------------------------------------------------------------------------

int TfrmPropEx::Execute(R_PropEx& props, bool readOnly, const vcl::TCustomImageList* images,
                        const std::vector<R_OtherIconNames>& others, std::string& userIconDir)
{
    // Borrowed for this run only and reset to null before returning; the load button tests it
    // before use.
    userIconDir_ = &userIconDir;
    pageImages_ = images;
    others_ = others;
    // Set in both directions at each run, so a read-only showing doesn't leave the pages disabled
    // for the next one.
    SetPagesEnabled(!readOnly);

    // The entries follow the order of others_, as the copy button uses the combo box index to find
    // its source. With no other files the whole copy row is hidden.
    cmbIconNames->clear();
    for (const R_OtherIconNames& other : others_)
        cmbIconNames->addItem(Q(other.Caption));
    cmbIconNames->setCurrentIndex(others_.empty() ? -1 : 0);
    pnlIconNames->setVisible(!others_.empty());

    LoadControls(props);
    tvwMenu->setCurrentItem(tvwMenu->topLevelItem(0));
    // Selecting the entry raises a signal only when the current entry changes, so the page is also
    // asked for directly.
    ShowPage("基本設定"_sj);
    lvwIconNames->setCurrentRow(0);

    const int result = vcl::RunModal(*this);
    if (result == vcl::mrOk)
        StoreControls(props);
    userIconDir_ = nullptr;
    return result;
}

// Starts at 1 to leave the basic page usable: its read-only box concerns the file's attribute and
// depends on the file existing, not on `enabled`.
void TfrmPropEx::SetPagesEnabled(bool enabled)
{
    for (int i = 1; i < tbsPage->count(); ++i)
        tbsPage->widget(i)->setEnabled(enabled);
}

// Only direct children of the stack are searched, so a control inside a page can't be taken for
// one. An unknown caption changes nothing.
void TfrmPropEx::ShowPage(const std::string& caption)
{
    if (QWidget* page = tbsPage->findChild<QWidget*>(Q(caption), Qt::FindDirectChildrenOnly))
        tbsPage->setCurrentWidget(page);
}

// Fills every page from `props` and resets the working copies, so nothing from an earlier showing
// remains. filling_ stays set throughout, because filling the list and setting its icons raise
// itemChanged.
void TfrmPropEx::LoadControls(const R_PropEx& props)
{
    filling_ = true;
    lblNodeCount->setText(Q(vcl::FormatFloat("#,##0", props.NodeCount)));
    lblCreationTime->setText(Q(props.CreationTime));
    lblWriteTime->setText(Q(props.WriteTime));
    lblAccessTime->setText(Q(props.AccessTime));
    // Without a file there is no attribute to change, so the box is disabled and shown unchecked.
    chkReadOnly->setEnabled(props.FileExists);
    chkReadOnly->setChecked(props.FileExists && props.ReadOnlyAttr);

    edtNewNodeName->setText(Q(props.NewTitle));
    chkIsDateTimeFormat->setChecked(props.NewTitleIsDateFormat);
    SetItemIndex(grpNodeDateVisible, props.VisibleDateEx);
    SetItemIndex(grpNewEditor, props.NewEditor);
    // A working copy: the font button changes this one, and `props` receives it on OK.
    richFont_ = props.RichFont;
    ShowRichFont();
    edtDefaultExt->setText(Q(props.DefaultExt));
    SetItemIndex(grpMarkSave, props.MarkSave);
    int item = 0;
    int icon = -1;
    ListBarChoice(props.VisibleListEx, item, icon);
    SetItemIndex(grpListBarVisible, item);
    cmbNodeListIcon->setCurrentIndex(icon);
    RefreshListBarIcon();
    chkNotifyLimitToday->setChecked(props.NotifyLimitToday);
    chkNotifyLimitOut->setChecked(props.NotifyLimitOut);

    userIcon_ = props.UserIcon;
    // Only loading or clearing a bitmap sets this again; on OK it tells whether the bitmap goes
    // back into `props`.
    userIconChanged_ = false;
    FillIconNames(props.IconNames, props.IconMenuVisible);
    cmbDefaultIcon->setCurrentIndex(props.DefaultIconSlot);
    // Shifted by the blank first entry: slot 2 selects index 3, and a negative slot selects the
    // blank.
    cmbDrawIconNum->setCurrentIndex(props.DrawIconSlot >= 0 ? props.DrawIconSlot + 1 : 0);
    // Has to follow FillIconNames, which recreates the list rows without icons.
    RefreshIcons();
    filling_ = false;
}

// Rebuilds the name list and the matching combo box texts, for LoadControls and for the copy
// button. The new rows have no icons, so both callers run RefreshIcons afterwards.
void TfrmPropEx::FillIconNames(const std::array<std::string, 8>& names, uint8_t visible)
{
    // Restored at the end rather than cleared, so that a call from LoadControls doesn't end the
    // caller's own guard early.
    const bool wasFilling = filling_;
    filling_ = true;
    lvwIconNames->clear();
    for (int i = 0; i < kIconSlotCount; ++i) {
        const size_t slot = static_cast<size_t>(i);
        // The last accepted name of each slot: a blank edit returns to it, and StoreControls saves
        // it.
        shownNames_[slot] = names[slot];
        auto* item = new QListWidgetItem(Q(names[slot]), lvwIconNames);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsEditable);
        // Bit i stands for slot i: a value of 5 (binary 101) checks slots 0 and 2.
        item->setCheckState((visible >> i) & 1 ? Qt::Checked : Qt::Unchecked);
        cmbDefaultIcon->setItemText(i, Q(names[slot]));
        cmbDrawIconNum->setItemText(i + 1, Q(names[slot]));
    }
    filling_ = wasFilling;
}

// Takes over a name edit or puts it right, and keeps the combo box texts in step with the list.
void TfrmPropEx::IconNameChanged(QListWidgetItem* item)
{
    if (filling_)
        return;
    const int row = lvwIconNames->row(item);
    if (row < 0 || row >= kIconSlotCount)
        return;
    // The corrections below raise itemChanged themselves; without the flag they would enter this
    // method again.
    filling_ = true;
    // The first icon stays in the icon menu.
    if (row == 0 && item->checkState() != Qt::Checked)
        item->setCheckState(Qt::Checked);
    const size_t slot = static_cast<size_t>(row);
    const std::string name = S(item->text());
    // A name of nothing but blanks is refused and the former one returns. Trimming serves only
    // this test: an accepted name keeps its outer spaces.
    if (vcl::Trim(name).empty())
        item->setText(Q(shownNames_[slot]));
    else
        shownNames_[slot] = name;
    cmbDefaultIcon->setItemText(row, Q(shownNames_[slot]));
    cmbDrawIconNum->setItemText(row + 1, Q(shownNames_[slot]));
    filling_ = false;
}

// Draws the icons afresh in the list and the three combo boxes, then the bitmap preview. Needed
// after any change to userIcon_ and after the list is rebuilt.
void TfrmPropEx::RefreshIcons()
{
    userIcons_ = userIcon_.isNull() ? std::vector<QIcon>() : SliceUserIcons(userIcon_);
    // A user bitmap replaces the page images altogether: a slot whose image lies beyond its cells
    // gets an empty icon, not the standard one. Slot 7, for example, takes image 11, the cell
    // starting at x = 11 * 16 = 176.
    auto iconOf = [this](int slot) {
        const int image = IconImageOfSlot(slot);
        if (!userIcons_.empty())
            return image >= 0 && image < static_cast<int>(userIcons_.size()) ? userIcons_[static_cast<size_t>(image)] : QIcon();
        return pageImages_ ? pageImages_->Icon(image) : QIcon();
    };
    for (int slot = 0; slot < kIconSlotCount; ++slot) {
        const QIcon icon = iconOf(slot);
        cmbDefaultIcon->setItemIcon(slot, icon);
        cmbDrawIconNum->setItemIcon(slot + 1, icon);
        cmbNodeListIcon->setItemIcon(slot, icon);
        // The list has no rows until FillIconNames has run, hence the null test.
        if (QListWidgetItem* item = lvwIconNames->item(slot))
            item->setIcon(icon);
    }

    if (userIcon_.isNull()) {
        imgUserIcon->clear();
        imgUserIcon->hide();
    } else {
        // The 24 images in two rows of twelve.
        QImage shown(kUserIconWidth / 2, 2 * kUserIconHeight, QImage::Format_ARGB32);
        // A new QImage has undefined pixels, so it is cleared before drawing.
        shown.fill(Qt::transparent);
        QPainter painter(&shown);
        painter.drawImage(0, 0, userIcon_, 0, 0, kUserIconWidth / 2, kUserIconHeight);
        // The right half of the strip goes below the left one: cell 12 lands under cell 0.
        painter.drawImage(0, kUserIconHeight, userIcon_, kUserIconWidth / 2, 0, kUserIconWidth / 2, kUserIconHeight);
        // Painting has to end before the image is converted and read.
        painter.end();
        // The check box affects this preview only; SliceUserIcons masks the icons whatever its
        // state.
        QPixmap pixmap = QPixmap::fromImage(shown);
        if (chkUserIconTransparent->isChecked())
            pixmap.setMask(pixmap.createMaskFromColor(QColor::fromRgba(shown.pixel(0, 0)), Qt::MaskInColor));
        imgUserIcon->setPixmap(pixmap);
        imgUserIcon->show();
    }
    btnUserIconClear->setEnabled(!userIcon_.isNull());
}

// Disabling the combo box keeps its selection, so going to another item and back doesn't lose the
// chosen icon.
void TfrmPropEx::RefreshListBarIcon()
{
    const bool byIcon = ItemIndex(grpListBarVisible) == kListBarIconItem;
    lblNodeListIcon->setEnabled(byIcon);
    cmbNodeListIcon->setEnabled(byIcon);
}

void TfrmPropEx::ShowRichFont() { pnlRichFont->setText(FontText(richFont_)); }

// Writes the controls and working copies into `props`; Execute calls it on OK alone. The facts
// shown on the basic page, apart from the read-only attribute, are not written.
void TfrmPropEx::StoreControls(R_PropEx& props) const
{
    props.ReadOnlyAttr = chkReadOnly->isChecked();
    props.NewTitle = S(edtNewNodeName->text());
    props.NewTitleIsDateFormat = chkIsDateTimeFormat->isChecked();
    props.DefaultIconSlot = cmbDefaultIcon->currentIndex();
    // No checked item means the loaded value matched none; the stored value is then kept instead
    // of being replaced by a default. The same test guards the other radio groups.
    if (ItemIndex(grpNodeDateVisible) >= 0)
        props.VisibleDateEx = static_cast<uint8_t>(ItemIndex(grpNodeDateVisible));
    if (ItemIndex(grpNewEditor) >= 0)
        props.NewEditor = static_cast<uint8_t>(ItemIndex(grpNewEditor));
    props.RichFont = richFont_;
    // Saved in lower case and without a leading dot: ".TXT" becomes "txt". Just one dot is
    // removed, and an empty text stays empty.
    std::string ext = vcl::LowerCase(S(edtDefaultExt->text()));
    if (!ext.empty() && ext[0] == '.')
        ext.erase(0, 1);
    props.DefaultExt = ext;
    if (ItemIndex(grpMarkSave) >= 0)
        props.MarkSave = static_cast<uint8_t>(ItemIndex(grpMarkSave));
    if (ItemIndex(grpListBarVisible) >= 0)
        props.VisibleListEx = ListBarValue(ItemIndex(grpListBarVisible), cmbNodeListIcon->currentIndex());
    props.NotifyLimitToday = chkNotifyLimitToday->isChecked();
    props.NotifyLimitOut = chkNotifyLimitOut->isChecked();
    // Undoes the shift for the blank entry: index 3 gives slot 2, index 0 gives -1 for no icon.
    props.DrawIconSlot = cmbDrawIconNum->currentIndex() - 1;
    // Packs the check marks as FillIconNames unpacks them: slots 0 and 2 checked give 1 + 4 = 5.
    uint8_t visible = 0;
    for (int i = 0; i < kIconSlotCount; ++i)
        if (lvwIconNames->item(i)->checkState() == Qt::Checked)
            visible = static_cast<uint8_t>(visible | (1u << i));
    props.IconMenuVisible = visible;
    // Taken from the accepted names, not from the list rows.
    props.IconNames = shownNames_;
    props.UserIconChanged = userIconChanged_;
    // After a clear this stores a null image, so a set flag with a null image means the bitmap was
    // removed.
    if (userIconChanged_)
        props.UserIcon = userIcon_;
}

// Buttons --------------------------------------------------------------------------------------

void TfrmPropEx::btnRichFontClick()
{
    if (ChooseFontData(this, richFont_, false))
        ShowRichFont();
}

// Takes a bitmap of exactly the expected size as the user icons. On refusal the previous bitmap
// and the changed flag stay as they were.
bool TfrmPropEx::LoadUserIcon(const std::string& fileName)
{
    QImage bitmap;
    bitmap.load(QFile::decodeName(win::NativePath(fileName)));
    // Also catches a file that couldn't be loaded: the image is then null, with width and height
    // 0, and gets the same message.
    if (bitmap.width() != kUserIconWidth || bitmap.height() != kUserIconHeight) {
        vcl::MessageDlg("ビットマップサイズが不正です。"_sj, vcl::mtError, {vcl::mbOK});
        return false;
    }
    userIcon_ = bitmap;
    userIconChanged_ = true;
    RefreshIcons();
    return true;
}

void TfrmPropEx::btnUserIconLoadClick()
{
    T_OpenDialog dialog(this);
    dialog.OldStyle = true;
    dialog.Filter = "ビットマップ (*.bmp)|*.bmp|すべてのファイル(*.*)|*"_sj;
    if (userIconDir_)
        dialog.InitialDir = *userIconDir_;
    if (!dialog.Execute() || dialog.FileName.empty())
        return;
    // Updates the caller's string as soon as a file is chosen, so the folder is remembered even if
    // the bitmap is refused or the dialog is cancelled later.
    if (userIconDir_)
        *userIconDir_ = vcl::ExtractFileDir(dialog.FileName);
    LoadUserIcon(dialog.FileName);
}

void TfrmPropEx::btnUserIconClearClick()
{
    // With nothing to clear, the changed flag must not be set.
    if (userIcon_.isNull())
        return;
    // With a null bitmap RefreshIcons falls back to the page images.
    userIcon_ = QImage();
    userIconChanged_ = true;
    RefreshIcons();
}

// Replaces all names and check marks with those of the chosen file. Only the dialog's copies
// change, so Cancel still discards them. The index is -1 when there are no other files.
void TfrmPropEx::btnIconNamesCopyClick()
{
    const int index = cmbIconNames->currentIndex();
    if (index < 0 || index >= static_cast<int>(others_.size()))
        return;
    const R_OtherIconNames& other = others_[static_cast<size_t>(index)];
    FillIconNames(other.Names, other.Visible);
    RefreshIcons();
}

void TfrmPropEx::done(int result)
{
    // While an icon name is edited, OK ends the edit as Enter does and Cancel cancels it; the
    // dialog stays open.
    QWidget* focus = QApplication::focusWidget();
    // The list's editor lives on its viewport, which itself holds the focus of the list.
    QWidget* viewport = lvwIconNames->viewport();
    if (focus && focus != viewport && viewport->isAncestorOf(focus)) {
        // Sent to the editor itself, so the list's own editing code accepts or drops the text; an
        // accepted name then reaches IconNameChanged through itemChanged.
        QKeyEvent press(QEvent::KeyPress, result == vcl::mrOk ? Qt::Key_Return : Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(focus, &press);
        return;
    }
    T_ModalForm::done(result);
}

} // namespace orrelin
