// The page's task-like node properties: deadline and completion dates and progress from the node
// list's menus, the node icon from the icon menu of tree and list, the mark, check and read-only
// flags, and the notebook's own icon set. Afterwards tree, list and the date panels of the open
// node tabs are brought in step.

#include "pages/Page.h"

#include "dialogs/PropEx.h"
#include "dialogs/Calendar.h"
#include "dialogs/CalendarDlg.h"
#include "pages/DatePanel.h"
#include "pages/NodeListView.h"
#include "pages/NoteControl.h"
#include "pages/NoteSheet.h"
#include "pages/TreeImages.h"
#include "platform/vcl/DateTime.h"
#include "platform/vcl/Guard.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/ui/Controls.h"
#include "platform/win/Codepage932.h"
#include "platform/win/Exception.h"
#include "platform/win/Files.h"
#include "storage/IniFile.h"
#include "storage/TreeNode.h"
#include "storage/ui/TreeViewEx.h"

#include <QApplication>
#include <QBitmap>
#include <QBuffer>
#include <QCursor>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QPixmap>
#include <QPointer>

#include <cmath>

namespace orrelin {

namespace {

// The two values of the date menu's tag property that pmnDatesClick accepts; with any other tag a
// click in that menu does nothing.
constexpr int kDateColumnDeadline = 4;
constexpr int kDateColumnCompleted = 5;

} // namespace

void TfraPage::BindDateMenus()
{
    BuildOverlayImages(*userIcons_);
    for (int overlay = 0; overlay < static_cast<int>(kOverlayImages.size()); ++overlay)
        tree_->SetOverlay(overlay, kOverlayImages[static_cast<size_t>(overlay)]);

    connect(pmnDate_, &QMenu::triggered, this, vcl::GuardedSlot([this](QAction* item) { pmnDatesClick(item); }));
    connect(pmnProgress_, &QMenu::triggered, this,
            vcl::GuardedSlot([this](QAction* item) { pmnProgressesClick(item); }));
    // pmnIconPopup has to run each time before the menu is shown: it decides whether tree or list
    // is meant, and the click handlers below rely on that answer.
    connect(pmnIcon_, &QMenu::aboutToShow, this, vcl::GuardedSlot([this] { pmnIconPopup(); }));
    connect(pmnIcon_, &QMenu::triggered, this, vcl::GuardedSlot([this](QAction* item) {
        // The check item is told by its object name, the icon items by the number in their data.
        // An item with neither is ignored.
        if (item->objectName() == QLatin1String("pmnIconCheck"))
            pmnIconCheckClick();
        else if (item->data().isValid())
            pmnIconMenuClick(item);
    }));
    // The icon menu acts on the selected rows only when the list opened it; the list says so
    // here rather than leaving it to where the mouse happens to be.
    list_->PopupMenuAt = [this](QMenu* menu, QPoint global) {
        // Only the icon menu needs its source remembered, so it goes through PopupIconMenu.
        if (menu == pmnIcon_)
            PopupIconMenu(list_, global);
        else
            menu->popup(global);
    };

    // A new notebook takes the user icons named in the settings; a file that cannot be read
    // leaves the shared images, and the page is not modified by either.
    const std::string& iconFile = settings_.NewFileUserIcon;
    if (!iconFile.empty() && win::FileExists(iconFile)) {
        QImage bitmap;
        if (bitmap.load(QString::fromStdString(iconFile)))
            SetUserIcons(&bitmap);
        // SetUserIcons ends by marking the page modified, so the flag is taken back here.
        SetState(kStateModified, false);
    }
}

const vcl::TCustomImageList* TfraPage::NodeImages() const { return tree_ ? tree_->Images() : nullptr; }

// Seams ------------------------------------------------------------------------------------------

void TfraPage::RefreshList()
{
    list_->RefreshRows();
}

// Rereads the panel of every open tab, whichever node it shows, so callers need not work out which
// tabs their change touched.
void TfraPage::ReloadDatePanels()
{
    for (int i = 0; i < notes_->PageCount(); ++i)
        notes_->GetSheet(i)->LoadDatePanel();
}

std::vector<T_TreeNode*> TfraPage::SelectedListNodes() const
{
    std::vector<T_TreeNode*> nodes;
    // The search starts before the first row with -1 and goes on from the row last found until a
    // negative index comes back. Rows without a node are left out, so the result can be shorter
    // than the list's selection count.
    for (int i = list_->NextSelected(-1); i >= 0; i = list_->NextSelected(i))
        if (T_TreeNode* node = list_->NodeAt(i))
            nodes.push_back(node);
    return nodes;
}

void TfraPage::PopupIconMenu(QWidget* source, QPoint global)
{
    // QMenu::popup emits aboutToShow before it returns, so pmnIconPopup sees the source while it
    // is set. Clearing it right after lets the next opening by another way fall back to the mouse
    // or the focus.
    iconMenuSource_ = source;
    pmnIcon_->popup(global);
    iconMenuSource_ = nullptr;
}

bool TfraPage::IconMenuFromList() const
{
    if (iconMenuSource_)
        return vcl::IsWithin(iconMenuSource_, list_);
    // The menu is about to show where the user asked for it: the widget under the mouse says
    // whose menu it is; from the keyboard, the widget with the focus.
    if (const QWidget* under = QApplication::widgetAt(QCursor::pos()))
        return vcl::IsWithin(under, list_);
    return list_->hasFocus();
}

// Dates and progress from the node list ----------------------------------------------------------

void TfraPage::pmnDatesClick(QAction* item)
{
    const int tag = pmnDate_->property(kMenuTagProperty).toInt();
    const int index = tag == kDateColumnDeadline    ? R_NodeDate::kDue
                      : tag == kDateColumnCompleted ? R_NodeDate::kCompleted
                                                    : -1;
    if (index < 0)
        return;
    const QString name = item->objectName();
    if (name == QLatin1String("pmnDateToday")) {
        SetListDates(index, NodeDateText(vcl::Date()));
    } else if (name == QLatin1String("pmnDateClear")) {
        SetListDates(index, {});
    } else if (name == QLatin1String("pmnDateCalendar")) {
        if (list_->SelCount() == 0 || !OnShowCalendar)
            return;
        // The calendar opens on the focused row's date, but the date picked later goes to all
        // selected rows. A value of 0 counts as no date and gives way to today.
        const T_TreeNode* focused = list_->NodeAt(list_->ItemFocused());
        vcl::TDateTime date = focused ? NodeDateValue(focused->NodeDate.Dates[static_cast<size_t>(index)]) : 0;
        if (date == 0)
            date = vcl::Date();
        // The date index travels as the request's tag: ShowCalendar puts it on the calendar, and
        // CalendarClosed gets it back to know which date to set.
        OnShowCalendar(this, R_CalendarRequest{pmnDate_->pos(), date, index});
    }
}

void TfraPage::ShowCalendar(const R_CalendarRequest& request)
{
    TfrmCalendar& calendar = PopupCalendar();
    calendar.Tag = request.Tag;
    // The calendar can outlive the page, so the handler holds a guarded pointer and does nothing
    // once the page is gone.
    calendar.OnClose = [page = QPointer<TfraPage>(this)](TfrmCalendar* sender) {
        if (page)
            page->CalendarClosed(!sender->Cancelled, sender->GetDate(), sender->Tag);
    };
    calendar.SetDate(request.Date);
    calendar.PlaceAt(request.Pos);
    calendar.ShowPopup();
}

void TfraPage::CalendarClosed(bool ok, double date, int tag)
{
    // The tag is used as an index into the node's dates, so one outside the range from created to
    // completed is dropped here, as is a cancelled calendar.
    if (!ok || tag < R_NodeDate::kCreated || tag > R_NodeDate::kCompleted)
        return;
    // The whole part of the value is the day and the fraction the time, so 45000.75 becomes 45000
    // before it is turned into text.
    SetListDates(tag, NodeDateText(std::floor(date)));
}

// Puts the date text in place of the active tab's selection when the dialog is confirmed. The
// format history is returned after a cancel too, so the caller can store the result either way.
std::string TfraPage::InsertDate(const std::string& history)
{
    TfrmCalendarDlg dialog(this);
    dialog.SetFormatHistory(history);
    if (dialog.Execute() == vcl::mrOk) {
        if (T_NoteSheet* sheet = notes_->GetActiveSheet())
            sheet->SetStr(T_NoteSheet::kStrSelText, dialog.GetDateText());
    }
    return dialog.GetFormatHistory();
}

// Writes one date of all selected nodes; an empty text clears it. Panels, list and modified flag
// are touched once after the loop, and not at all when each node already had that text.
void TfraPage::SetListDates(int index, const std::string& text)
{
    bool changed = false;
    for (T_TreeNode* node : SelectedListNodes()) {
        std::string& date = node->NodeDate.Dates[static_cast<size_t>(index)];
        if (date != text) {
            date = text;
            changed = true;
        }
    }
    if (!changed)
        return;
    ReloadDatePanels();
    RefreshList();
    SetState(kStateModified, true);
}

void TfraPage::pmnProgressesClick(QAction* item)
{
    const int position = static_cast<int>(pmnProgress_->actions().indexOf(item));
    if (position < 0)
        return;
    // The place in the menu is the value: the first action gives 0, the fourth 30. Inserting,
    // removing or reordering actions, separators included, changes what the items set.
    const int value = position * 10;
    bool changed = false;
    for (T_TreeNode* node : SelectedListNodes()) {
        if (node->NodeDate.Progress != value) {
            node->NodeDate.Progress = value;
            changed = true;
        }
    }
    if (!changed)
        return;
    ReloadDatePanels();
    RefreshList();
    SetState(kStateModified, true);
}

// Icons ------------------------------------------------------------------------------------------

void TfraPage::pmnIconPopup()
{
    // Kept for the click handlers: by then iconMenuSource_ is cleared and the mouse is over the
    // menu itself.
    iconMenuFromList_ = IconMenuFromList();
    const T_TreeNode* current = T_TreeViewEx::AsNode(tree_->Selected());
    // The images lie in blocks of kIconCount, text nodes using the second. The pictures follow the
    // tree's selected node even when the list opened the menu; SetIconOf later keeps each node in
    // its own block.
    const int block = current && current->DocType == T_TreeNode::kDocTxt ? T_TreeNode::kIconCount : 0;
    const vcl::TCustomImageList* images = tree_->Images();
    int i = 0;
    for (QAction* item : pmnIcon_->actions()) {
        // Items without data are skipped without advancing i, so i counts icon items only and
        // matches the name and the visibility bit of the same number. Icon items past the eighth
        // stay as they are.
        if (!item->data().isValid() || i >= 8)
            continue;
        const int image = item->data().toInt() % T_TreeNode::kIconCount + block;
        item->setIcon(images ? images->Icon(image) : QIcon());
        item->setText(win::SjisToQString(fileProp_.IconNames[static_cast<size_t>(i)]));
        item->setVisible(fileProp_.IconMenuVisible & (1u << i));
        ++i;
    }
}

void TfraPage::pmnIconMenuClick(QAction* item)
{
    const int icon = item->data().toInt();
    if (iconMenuFromList_) {
        for (T_TreeNode* node : SelectedListNodes())
            SetIconOf(icon, node);
        RefreshList();
        tree_->viewport()->update();
    } else {
        SetNodeIcon(icon);
        RefreshList();
    }
}

void TfraPage::SetNodeIcon(int icon)
{
    std::vector<T_TreeNode*> nodes;
    // Several nodes selected in the tree come first. Otherwise the tree's current node is meant if
    // the tree has the focus or fewer than two rows are selected in the list; only then do the
    // list's rows count.
    if (tree_->SelectionCount() > 1) {
        for (vcl::TTreeNode* node : tree_->Selections())
            nodes.push_back(T_TreeViewEx::AsNode(node));
    } else if (tree_->hasFocus() || list_->SelCount() < 2) {
        nodes.push_back(T_TreeViewEx::AsNode(tree_->Selected()));
    } else {
        nodes = SelectedListNodes();
    }
    // The destructor repaints on the way out, so nodes already changed show their new icon even if
    // a later one throws.
    struct Repaint {
        TfraPage& page;
        ~Repaint()
        {
            page.tree_->viewport()->update();
            page.RefreshList();
        }
    } repaint{*this};
    for (T_TreeNode* node : nodes)
        if (node)
            SetIconOf(icon, node);
}

void TfraPage::SetIconOf(int icon, T_TreeNode* node)
{
    if (!node)
        return;
    // The integer division finds the start of the node's present block, so only the place within
    // it changes. With N icons in a block, image N + 2 and icon 3 give N + 3.
    const int block = node->ImageIndex() / T_TreeNode::kIconCount * T_TreeNode::kIconCount;
    const int index = block + icon % T_TreeNode::kIconCount;
    // An icon the node already has leaves the page unmodified.
    if (index == node->SelectedIndex())
        return;
    tree_->SetNodeImage(node, index);
    notes_->RefreshIconOf(node);
    MarkModified();
}

// Check, mark and read-only flags ----------------------------------------------------------------

void TfraPage::pmnIconCheckClick()
{
    if (iconMenuFromList_) {
        for (T_TreeNode* node : SelectedListNodes()) {
            tree_->ToggleNodeCheck(node);
            notes_->RefreshIconOf(node);
        }
    } else {
        // The nodes are collected before the toggle, so the tabs refreshed are those of the nodes
        // selected when the command came.
        const std::vector<T_TreeNode*> nodes = tree_->ActedNodes();
        tree_->ToggleSelectionCheck();
        for (T_TreeNode* node : nodes)
            notes_->RefreshIconOf(node);
        tree_->viewport()->update();
    }
    RefreshList();
}

void TfraPage::ToggleChecks()
{
    // Refreshing in a destructor covers the early return below, the loop over the list and an
    // exception from either.
    struct Refresh {
        TfraPage& page;
        ~Refresh()
        {
            page.notes_->RefreshIcons();
            page.tree_->viewport()->update();
            page.RefreshList();
        }
    } refresh{*this};
    if (tree_->SelectionCount() > 1 || tree_->hasFocus() || list_->SelCount() < 2) {
        tree_->ToggleSelectionCheck();
        return;
    }
    for (T_TreeNode* node : SelectedListNodes())
        tree_->ToggleNodeCheck(node);
}

void TfraPage::ToggleNodeMark(T_TreeNode* node)
{
    if (!node)
        return;
    // The exclusive or flips the marked bit alone and keeps the other bits of Mark.
    node->SetMark(node->Mark ^ T_TreeNode::kMarkMarked);
    // MarkSave: 1 always marks the page modified, 2 never, 0 as the option says.
    if (!tree_->ReadOnly()) {
        if (fileProp_.MarkSave == 1)
            SetState(kStateModified, true);
        else if (fileProp_.MarkSave == 0 && sysOptions_.Contains(TSysOption::eSYS_SAVE_MARK))
            MarkModified();
    }
    tree_->viewport()->update();
    RefreshList();
}

void TfraPage::ToggleListMarks()
{
    for (T_TreeNode* node : SelectedListNodes())
        ToggleNodeMark(node);
}

void TfraPage::ToggleNodeReadOnly()
{
    // Callers must rule out a read-only tree first; here it is an error, not a silent return.
    if (tree_->ReadOnly())
        throw vcl::Exception("Assertion failure (PageDates)");
    tree_->ToggleReadOnly(sysOptions_.Contains(TSysOption::eSYS_SAVENODEREADONLY));
    notes_->UpdateReadOnly();
}

// User icons -------------------------------------------------------------------------------------

void TfraPage::SetUserIcons(const QImage* bitmap)
{
    if (bitmap && bitmap == userIconImage_.get())
        return;
    T_TreeUpdate update(*tree_);

    userIcons_->Clear();
    // The copy is made before the old image is released, and the caller keeps its own.
    std::unique_ptr<QImage> copy = bitmap && !bitmap->isNull() ? std::make_unique<QImage>(*bitmap) : nullptr;
    userIconImage_.reset();
    userIconBitmap_.clear();
    if (copy && copy->width() == kUserIconWidth && copy->height() == kUserIconHeight) {
        try {
            for (const QIcon& icon : SliceUserIcons(*copy))
                userIcons_->Add(icon);
            userIconImage_ = std::move(copy);
            BuildOverlayImages(*userIcons_);
            QBuffer buffer;
            buffer.open(QIODevice::WriteOnly);
            userIconImage_->save(&buffer, "BMP");
            userIconBitmap_ = buffer.data().toStdString();
        } catch (...) {
            // A failure halfway must not leave some of the icons behind, so it ends in the same
            // state as having no user icons.
            userIcons_->Clear();
            userIconImage_.reset();
            userIconBitmap_.clear();
        }
    }
    // Tree and list share one image list, so the list is given the tree's new one. A tree that
    // shows no images is left without.
    if (tree_->Images()) {
        tree_->SetImages(GetTreeImages());
        list_->SetSmallImages(tree_->Images());
    }
    SetState(kStateModified, true);
}

void TfraPage::SetUserIconBitmap(const std::string& bmp)
{
    if (bmp.empty()) {
        SetUserIcons(nullptr);
        return;
    }
    QImage bitmap;
    // Bytes that cannot be read leave the bitmap null, which SetUserIcons takes as no icons.
    bitmap.loadFromData(reinterpret_cast<const uchar*>(bmp.data()), static_cast<int>(bmp.size()), "BMP");
    SetUserIcons(&bitmap);
    // The notebook keeps the bitmap as it came, also one this program cannot show: saving the
    // notebook never loses it.
    userIconBitmap_ = bmp;
}

} // namespace orrelin
