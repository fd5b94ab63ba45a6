/*
 * Keeps the selection, the column layout and the sort arrows of an owner-data list in step while
 * the list is rebuilt. Rebuilding steps such as ApplyColumns and SetSortColumn run between
 * PushSelection and PopSelection, under Finally, so that an exception can't leave the saver's
 * depth raised. updateCount_ decides what gets through: at zero ItemChanging refuses what
 * IsSelectionChange rejects and notices go out, above zero the list can be altered silently. A
 * selection change passes ItemChanged, restarts selectTimer_ and reaches OnSelectItem when the
 * timer fires. A layout set before the window exists waits in ColumnList until CreateWnd applies
 * it.
 */
#include "myVCL/ui/ListView.h"

#include "myVCL/ui/ColumnMenu.h"
#include "platform/vcl/FontFaces.h"
#include "platform/win/Clock.h"
#include "platform/win/Codepage932.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPixmap>

#include <unordered_map>
#include <vector>

namespace orrelin {

using vcl::lvisFocused;
using vcl::lvisSelected;
using vcl::TListItem;

namespace {

// Runs `body`, then `after`, also when an exception passes.
template <typename Body, typename After>
void Finally(Body body, After after)
{
    try {
        body();
    } catch (...) {
        after();
        throw;
    }
    // This call sits outside the try block, so an exception thrown by `after` itself can't run it
    // a second time.
    after();
}

// One triangle image: blank, pointing down or pointing up, centred in width x height.
QPixmap SortArrow(int width, int height, int kind)
{
    QPixmap pixmap(width, height);
    pixmap.fill(Qt::transparent);
    if (kind == 0)
        return pixmap;
    QPainter painter(&pixmap);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x80, 0x80, 0x80));
    // Rows from the wide base to the tip; each row is 2 pixels narrower than the one before.
    for (int row = 0; row < height; ++row) {
        // For 11 x 6 the rows are 11, 9, 7, 5, 3 and 1 pixels wide, so the tip falls on the last
        // row; 5 x 3 gives 5, 3 and 1.
        const int span = width - 2 * row;
        if (span <= 0)
            break;
        // Kind 1 has its base on the top row and so points down; the other kind starts from the
        // bottom row.
        const int y = kind == 1 ? row : height - 1 - row;
        painter.drawRect(QRect(row, y, span, 1));
    }
    return pixmap;
}

} // namespace

// --- T_ListPushData ---

void T_ListPushData::Push()
{
    // An inner push leaves the saved data alone: by then the outer caller may have emptied the
    // list, and saving again would lose the selection.
    if (Depth++ != 0)
        return;
    Selection.Clear();
    for (int i = ListView->NextSelected(-1); i >= 0; i = ListView->NextSelected(i)) {
        const std::optional<TListItem> item = ListView->Item(i);
        // The data goes in as a void*, and Pop reads it back with any_cast<void*>, which throws
        // for any other stored type.
        Selection.AddObject(item->Caption, item->Data);
    }
    // An empty caption and null data are what Pop takes to mean that no item was focused.
    FocusedCaption.clear();
    FocusedData = nullptr;
    if (const std::optional<TListItem> focused = ListView->Item(ListView->ItemFocused())) {
        FocusedCaption = focused->Caption;
        FocusedData = focused->Data;
    }
}

int T_ListPushData::Find(const std::string& caption, const void* data) const
{
    return ByData ? ListView->FindData(0, data) : ListView->FindCaption(0, caption);
}

void T_ListPushData::Pop()
{
    // A pop without a push is ignored, so Depth can't fall below zero.
    if (Depth <= 0 || --Depth > 0)
        return;
    T_ListView& list = *ListView;
    if (list.ItemCount() == 0)
        return;
    // The bracket raises updateCount_. Without it ItemChanging would refuse to select an item that
    // doesn't hold the focus, and the restored focus could start the select timer.
    T_ListView::Update update(list);
    std::vector<int> found;
    found.reserve(static_cast<size_t>(Selection.Count()));
    // With 100 saved items in a list of 10000, separate searches could walk the list 100 times,
    // while the maps need one pass. A list with OnDataFind set goes through Find whatever the
    // number of items.
    if (Selection.Count() > 4 && !list.OnDataFind) {
        // Many items: one pass over the list finds the first item of every saved key.
        std::unordered_map<std::string, int> byCaption;
        std::unordered_map<const void*, int> byData;
        for (int i = 0; i < Selection.Count(); ++i) {
            // Saved items with equal keys share one entry; -1 means not found yet.
            if (ByData)
                byData.emplace(std::any_cast<void*>(Selection.Objects(i)), -1);
            else
                byCaption.emplace(Selection[i], -1);
        }
        for (int i = 0; i < list.ItemCount(); ++i) {
            const std::optional<TListItem> item = list.Item(i);
            if (ByData) {
                if (auto it = byData.find(item->Data); it != byData.end() && it->second < 0)
                    it->second = i;
            } else if (auto it = byCaption.find(item->Caption); it != byCaption.end() && it->second < 0) {
                it->second = i;
            }
        }
        for (const auto& [key, index] : byCaption)
            found.push_back(index);
        for (const auto& [key, index] : byData)
            found.push_back(index);
    } else {
        for (int i = 0; i < Selection.Count(); ++i)
            found.push_back(Find(Selection[i], std::any_cast<void*>(Selection.Objects(i))));
    }
    const bool focusSaved = ByData ? FocusedData != nullptr : !FocusedCaption.empty();
    const int focused = focusSaved ? Find(FocusedCaption, FocusedData) : -1;
    // The selection comes back as one change, however many items it holds.
    list.Batched([&] {
        list.ClearSelection();
        list.SetItemsSelected(found, true);
        if (focused >= 0)
            list.SetItemState(focused, lvisFocused, lvisFocused);
    });
    if (focused >= 0)
        list.MakeVisible(focused, false);
}

// --- T_ListView ---

void T_ListView::MakeSortImages(vcl::TCustomImageList& images, bool themed)
{
    const int width = themed ? 11 : 5;
    const int height = themed ? 6 : 3;
    // The position in the image list is the index UpdateSortImage hands to a column, so the order
    // of the kinds matters.
    for (int kind = 0; kind < 3; ++kind)
        images.Add(QIcon(SortArrow(width, height, kind)));
}

T_ListView::T_ListView(QWidget* parent) : vcl::TListView(parent), headerMenu_(new QMenu(this)), pushData_(this)
{
    SetHideSelection(false);
    SetMultiSelect(true);
    SetViewStyle(vcl::TViewStyle::vsList);
    selectTimer_.OnTimer = [this] { SelectTimerTimer(); };
    // Visual themes are always on here.
    MakeSortImages(sortImages_, true);
}

T_ListView::~T_ListView() = default;

T_ColumnItemList* T_ListView::ColumnList()
{
    if (!columnList_)
        columnList_ = CreateColumnList();
    return columnList_.get();
}

std::unique_ptr<T_ColumnItemList> T_ListView::CreateColumnList() { return std::make_unique<T_ColumnItemList>(); }

// Selecting an unfocused item gives false, since the focus stays and neither state has both bits.
// Selecting the focused item, from lvisFocused to lvisFocused | lvisSelected, gives true.
bool T_ListView::IsSelectionChange(unsigned oldState, unsigned newState)
{
    constexpr unsigned both = lvisFocused | lvisSelected;
    if ((oldState ^ newState) & lvisFocused)
        return true;
    return ((oldState & both) == both) != ((newState & both) == both);
}

void T_ListView::BeginUpdate()
{
    ++updateCount_;
    BeginItemsUpdate();
}

void T_ListView::EndUpdate()
{
    // Lowered before the base leaves its own bracket, so a notice raised from EndItemsUpdate
    // already sees the new count.
    --updateCount_;
    EndItemsUpdate();
}

void T_ListView::Clear()
{
    vcl::TListView::Clear();
    // If the base's Clear leaves a count behind, it is set to zero here and the window is made
    // anew.
    if (ItemCount() > 0) {
        SetItemCount(0);
        RecreateWnd();
    }
}

std::string T_ListView::GetColumnText()
{
    // The live columns are read back first, so the text carries their present state and not the
    // layout last set.
    ColumnList()->Assign(Columns());
    return ColumnList()->GetText();
}

void T_ListView::SetColumnText(const std::string& text)
{
    ColumnList()->SetText(text);
    // Without a window handle this returns at once, and the layout stays in ColumnList until
    // CreateWnd applies it.
    ApplyColumns();
}

void T_ListView::ApplyColumns()
{
    if (!HandleAllocated() || ColumnList()->Count() == 0)
        return;
    {
        Update update(*this);
        PushSelection();
        Finally(
            [this] {
                const int count = ItemCount();
                // The list holds no items while its columns are rebuilt. The inner Finally puts
                // the count back before the outer one pops the selection, and that order matters
                // because Pop gives up on an empty list.
                SetItemCount(0);
                Finally([this] { ColumnList()->AssignTo(Columns()); }, [this, count] { SetItemCount(count); });
            },
            [this] { PopSelection(); });
    }
    // Called after the Update scope has closed; inside it updateCount_ would be above zero and the
    // notice would be dropped.
    DoColumnsChanged();
    Refresh();
}

void T_ListView::SetSortColumn(int value)
{
    sortColumn_ = value;
    // Saved before sorting, because OnSort may give the items new indexes; Pop finds them again by
    // caption or data.
    PushSelection();
    Finally(
        [this] {
            if (ItemCount() > 0) {
                ClearSelection();
                DoSort();
            }
            if (HandleAllocated()) {
                for (int i = 0; i < Columns().Count(); ++i)
                    UpdateSortImage(i);
            }
        },
        [this] { PopSelection(); });
    Refresh();
}

void T_ListView::UpdateSortImage(int column)
{
    if (!ColumnClick() || column < 0 || column >= Columns().Count())
        return;
    int image = 0;
    // The sort column counts from 1 and its sign is the direction: with sortColumn_ 3 the column
    // at index 2 gets image 2, with -3 it gets image 1, and the others get the blank image 0.
    if (column + 1 == sortColumn_)
        image = 2;
    else if (column + 1 == -sortColumn_)
        image = 1;
    Columns()[column].SetImageIndex(image);
}

void T_ListView::UpdateSortImages() { SetHeaderImages(&sortImages_); }

std::optional<TListItem> T_ListView::GetCurrentItem() const
{
    const int focused = ItemFocused();
    if (focused < 0 || !IsItemSelected(focused))
        return std::nullopt;
    return Item(focused);
}

int T_ListView::GetItemIndex() const { return NextSelected(-1); }

void T_ListView::SetItemIndex(int value)
{
    if (value >= 0) {
        if (value >= ItemCount())
            return;
        // Focused as well: a change of the selection alone is refused by the changing notice.
        SetItemState(value, lvisSelected | lvisFocused, lvisSelected | lvisFocused);
        MakeVisible(value, false);
    } else if (const int first = GetItemIndex(); first >= 0) {
        SetItemState(first, 0, lvisSelected);
    }
}

void T_ListView::FocusIndex(int index)
{
    // A negative index takes the focus away and leaves the selected bits alone.
    if (index < 0) {
        if (const int focused = ItemFocused(); focused >= 0)
            SetItemState(focused, 0, lvisFocused);
        return;
    }
    SetItemState(index, lvisFocused, lvisFocused);
    // With a selection present the list isn't scrolled, so moving the focus doesn't carry the view
    // away from the selected items.
    if (SelCount() == 0)
        MakeVisible(index, false);
}

void T_ListView::SelectItem(int index)
{
    if (index < 0 || index >= ItemCount()) {
        // Index -1 addresses all items at once, and 0 under this mask clears both bits.
        SetItemState(-1, 0, lvisSelected | lvisFocused);
        return;
    }
    ClearSelection();
    SetItemState(index, lvisSelected | lvisFocused, lvisSelected | lvisFocused);
    MakeVisible(index, false);
}

void T_ListView::SetReadOnly(bool value)
{
    if (value == ReadOnly())
        return;
    if (!HandleAllocated()) {
        vcl::TListView::SetReadOnly(value);
        return;
    }
    // Once the window exists, the change is wrapped so that the selection survives it, also when
    // the base throws.
    PushSelection();
    Finally([this, value] { vcl::TListView::SetReadOnly(value); }, [this] { PopSelection(); });
}

void T_ListView::SetViewStyle(vcl::TViewStyle style)
{
    if (style == ViewStyle())
        return;
    // Nested as in ApplyColumns: the count goes to zero, the style changes and the window is
    // recreated, then the count returns and last the selection, which needs the items to be there.
    if (ItemCount() > 0 && parentWidget()) {
        PushSelection();
        Finally(
            [this, style] {
                const int count = ItemCount();
                SetItemCount(0);
                Finally(
                    [this, style] {
                        vcl::TListView::SetViewStyle(style);
                        RecreateWnd();
                        Refresh();
                    },
                    [this, count] { SetItemCount(count); });
            },
            [this] { PopSelection(); });
    } else {
        vcl::TListView::SetViewStyle(style);
    }
    if (style == vcl::TViewStyle::vsReport && parentWidget())
        UpdateSortImages();
}

void T_ListView::SetVisible(bool value)
{
    setVisible(value);
    UpdateSortImages();
}

// --- notices ---

bool T_ListView::ItemChanging(int index, unsigned oldState, unsigned newState)
{
    const bool allow = vcl::TListView::ItemChanging(index, oldState, newState);
    // Inside a bracket the base's answer stands, which lets Pop select unfocused items. Outside
    // one, a change that merely selects or deselects an unfocused item is refused.
    if (updateCount_ > 0)
        return allow;
    return allow && IsSelectionChange(oldState, newState);
}

void T_ListView::ItemChanged(int index, unsigned oldState, unsigned newState)
{
    vcl::TListView::ItemChanged(index, oldState, newState);
    if (updateCount_ > 0)
        return;
    // An interval of 0 turns the delayed notice off.
    if (selectTimer_.Interval() != 0 && IsSelectionChange(oldState, newState))
        DelaySelect(index);
}

void T_ListView::Change(const TListItem* item, vcl::TItemChange change)
{
    if (updateCount_ <= 0)
        vcl::TListView::Change(item, change);
}

void T_ListView::DelaySelect(int index)
{
    // Switching off and on starts the interval afresh, so a run of quick changes ends in one
    // notice, for the last index.
    selectTimer_.SetEnabled(false);
    selectTimer_.Tag = index;
    selectTimer_.SetEnabled(true);
}

void T_ListView::SelectTimerTimer()
{
    // Stopped first, so that it fires once for each DelaySelect. If the index has left the list
    // meanwhile, the handler gets a null item.
    selectTimer_.SetEnabled(false);
    const std::optional<TListItem> item = Item(selectTimer_.Tag);
    DoSelectItem(item ? &*item : nullptr);
}

void T_ListView::DoSelectItem(const TListItem* item)
{
    if (updateCount_ >= 1)
        return;
    // The raised count keeps the handler's own changes to the list from starting another notice.
    // Only the counter is used; the base's items bracket stays closed.
    ++updateCount_;
    Finally(
        [this, item] {
            if (OnSelectItem)
                OnSelectItem(this, item);
        },
        [this] { --updateCount_; });
}

bool T_ListView::DoCanSelect(int index)
{
    bool allow = true;
    if (updateCount_ >= 1 || !OnCanSelect)
        return allow;
    ++updateCount_;
    // A handler that leaves `allow` untouched permits the selection.
    Finally([this, index, &allow] { OnCanSelect(this, index, allow); }, [this] { --updateCount_; });
    return allow;
}

void T_ListView::DoColumnsChanged()
{
    if (updateCount_ <= 0 && OnColumnsChanged)
        OnColumnsChanged(this);
}

void T_ListView::DoColumnResized()
{
    if (updateCount_ > 0)
        return;
    if (OnColumnResized)
        OnColumnResized(this);
    Refresh();
}

void T_ListView::DoSort()
{
    if (updateCount_ <= 0 && OnSort)
        OnSort(this);
}

// --- header ---

void T_ListView::ColClick(int column)
{
    vcl::TListView::ColClick(column);
    const int k = column + 1;
    // Repeated clicks on the column at index 2 give 3, then -3, then 0; a click on another column
    // starts with that column's positive number.
    if (k != std::abs(sortColumn_))
        SetSortColumn(k);
    else if (sortColumn_ > 0)
        SetSortColumn(-k);
    else
        SetSortColumn(0);
}

void T_ListView::ColRightClick(int column, QPoint pos)
{
    headerMenu_->clear();
    // The columns must come first in the menu, because ColumnMenuClick takes an action's position
    // as its index in the column list.
    BuildColumnMenu(*ColumnList(), headerMenu_, [this](QAction* action) { ColumnMenuClick(action); });
    if (HeaderAction) {
        headerMenu_->addSeparator();
        headerMenu_->addAction(HeaderAction);
    }
    vcl::TListView::ColRightClick(column, pos);
    headerMenu_->setProperty("PopupComponent", QVariant::fromValue<QObject*>(this));
    headerMenu_->popup(mapToGlobal(pos));
    // Makes DoContextPopup swallow the next context request, so that the item menu doesn't open on
    // top of this one.
    HeaderMenuShown = true;
}

void T_ListView::ColumnMenuClick(QAction* sender)
{
    const int position = static_cast<int>(headerMenu_->actions().indexOf(sender));
    // The separator and HeaderAction lie at or past Count and so are skipped, as is an action that
    // isn't in the menu (-1).
    if (position < 0 || position >= ColumnList()->Count())
        return;
    // Only the base's bracket is opened: BeginUpdate would raise updateCount_ and so silence the
    // OnColumnsChanged notice from ApplyColumns.
    BeginItemsUpdate();
    Finally(
        [this, position] {
            const int index = GetItemIndex();
            T_ColumnItem* item = ColumnList()->Items(position);
            item->SetVisible(!item->Visible());
            ApplyColumns();
            if (OnColumnMenu)
                OnColumnMenu(this);
            // The handler may have changed the number of items, so the index is checked again.
            if (index >= 0 && index < ItemCount())
                SetItemState(index, lvisSelected | lvisFocused, lvisSelected | lvisFocused);
        },
        [this] { EndItemsUpdate(); });
}

void T_ListView::HeaderNotify(vcl::THeaderNotice notice, int column)
{
    // The arrow would be drawn at the old place while the column is sized; it comes back once
    // the sizing is over.
    if (column >= 0 && column < Columns().Count())
        Columns()[column].SetImageIndex(-1);
    vcl::TListView::HeaderNotify(notice, column);
    // The columns may have been rebuilt by the time the posted call runs; UpdateSortImage checks
    // the index again.
    Post([this, column] {
        UpdateSortImage(column);
        DoColumnResized();
    });
}

// --- input ---

void T_ListView::DoContextPopup(QPoint pos, bool& handled)
{
    if (HeaderMenuShown) {
        HeaderMenuShown = false;
        handled = true;
        return;
    }
    if (!ItemMenu)
        return;
    QPoint at = pos;
    if (at == QPoint(-1, -1))  // from the keyboard: at the focused item
        at = ItemFocused() >= 0 ? ItemRect(ItemFocused()).topLeft() : QPoint(0, 0);
    ItemMenu->setProperty("PopupComponent", QVariant::fromValue<QObject*>(this));
    ItemMenu->popup(viewport()->mapToGlobal(at));
    handled = true;
}

void T_ListView::DoEnter()
{
    EnterTick = win::GetTickCount();
    EnterIndex = GetItemIndex();
    vcl::TListView::DoEnter();
}

void T_ListView::Click()
{
    // Keeps the click that brings the focus from also opening the caption editor. If the list is
    // entered at tick 1000 with item 3 selected and item 3 is clicked at 1150, 150 is below 200
    // and EnterIndex becomes -2, which CanEdit refuses.
    if (ClickedIndex() == EnterIndex && win::GetTickCount() - EnterTick < 200)
        EnterIndex = -2;
    vcl::TListView::Click();
}

bool T_ListView::CanEdit(const TListItem& item)
{
    const bool allow = vcl::TListView::CanEdit(item) && EnterIndex != -2;
    // The refusal holds for one attempt: whatever the answer, the mark is used up and the next
    // attempt depends on the base alone.
    EnterIndex = -3;
    return allow;
}

void T_ListView::KeyDown(int& key, Qt::KeyboardModifiers shift)
{
    vcl::TListView::KeyDown(key, shift);
    // The key is passed by reference and read after the base has had it, so a key the base
    // replaces no longer counts as Return.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && OnDblClick)
        OnDblClick(this);
}

void T_ListView::EditCommand(int command)
{
    QLineEdit* editor = EditBox();
    if (!editor)
        return;
    switch (command) {
    case 1:
        editor->del();
        break;
    case 2:
        editor->cut();
        break;
    case 3:
        editor->copy();
        break;
    case 4:
        editor->paste();
        break;
    case 5:
        editor->selectAll();
        break;
    default:
        break;
    }
}

void T_ListView::CreateWnd()
{
    vcl::TListView::CreateWnd();
    if (!parentWidget())
        return;
    // The base must have created the handle first, since ApplyColumns does nothing without one.
    // Setting the present sort column again sorts the items and puts the arrows back on the new
    // columns.
    ApplyColumns();
    UpdateSortImages();
    SetSortColumn(sortColumn_);
}

// --- view settings ---

void ApplyToList(const T_FontData& settings, vcl::TListView& list)
{
    list.BeginItemsUpdate();
    Finally(
        [&] {
            list.SetFontCharset(settings.FontCharset);
            QFont font = list.font();
            font.setFamilies(vcl::FontFamilies(settings.FontName));
            // A size of 0 or less keeps the list's present size.
            if (settings.FontSize > 0)
                font.setPointSize(settings.FontSize);
            list.setFont(font);
        },
        [&] { list.EndItemsUpdate(); });
    const auto* init = dynamic_cast<const T_ListInit*>(&settings);
    auto* view = dynamic_cast<T_ListView*>(&list);
    if (!init || !view)
        return;
    view->SetColumnText(init->ColumnText);
    // SetColumnText applies the layout only when a handle exists; this line creates the columns in
    // a list that has none yet.
    view->ColumnList()->AssignTo(view->Columns());
    view->resize(view->width(), init->Height);
}

} // namespace orrelin
