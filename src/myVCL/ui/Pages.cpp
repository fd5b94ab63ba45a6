/*
 * Keeps a page control's sheets in order of last use and lets tabs be switched, dragged, hidden
 * and drawn by its rules. Notification enters each arriving sheet in the access list and takes out
 * each leaving one; Change moves the active sheet to the front. A removal can therefore pick the
 * next page from the front of the list and hand it to SelectPage, which asks CanChange before
 * switching. One flag both blocks the switch and dims the inactive captions.
 */
#include "myVCL/ui/Pages.h"

#include "platform/vcl/FontFaces.h"
#include "platform/vcl/ui/Panel.h"
#include "platform/win/Exception.h"

#include <QFontMetrics>

#include <algorithm>

namespace orrelin {

vcl::TTabSheet* T_AccessPageList::GetItem(int index) const
{
    return index >= 0 && index < Count() ? items_[static_cast<size_t>(index)] : nullptr;
}

int T_AccessPageList::IndexOf(const vcl::TTabSheet* sheet) const
{
    const auto it = std::find(items_.begin(), items_.end(), sheet);
    return it != items_.end() ? static_cast<int>(it - items_.begin()) : -1;
}

void T_AccessPageList::Insert(int index, vcl::TTabSheet* sheet)
{
    items_.insert(items_.begin() + std::clamp(index, 0, Count()), sheet);
}

void T_AccessPageList::Remove(const vcl::TTabSheet* sheet)
{
    const int index = IndexOf(sheet);
    if (index >= 0)
        items_.erase(items_.begin() + index);
}

// The new index counts after the removal: in A, B, C, moving 0 to 2 gives B, C, A. An index
// outside the list, such as the -1 of a failed IndexOf, changes nothing.
void T_AccessPageList::Move(int curIndex, int newIndex)
{
    if (curIndex < 0 || curIndex >= Count() || newIndex < 0 || newIndex >= Count() || curIndex == newIndex)
        return;
    vcl::TTabSheet* sheet = items_[static_cast<size_t>(curIndex)];
    items_.erase(items_.begin() + curIndex);
    items_.insert(items_.begin() + newIndex, sheet);
}

T_CustomPageControl::T_CustomPageControl(QWidget* parent)
{
    QFont f = font();
    f.setFamilies({vcl::ResolveFontFamily(QStringLiteral("MS UI Gothic"))});
    setFont(f);
    setFocusPolicy(Qt::NoFocus);
    if (parent)
        T_CustomPageControl::SetParent(parent);
}

T_CustomPageControl::~T_CustomPageControl() = default;

void T_CustomPageControl::SelectPage(int index)
{
    if (index < 0 || index >= PageCount() || index == GetActiveIndex())
        return;
    if (!CanChange())
        return;
    SetActivePageIndex(index);
    Change();
}

void T_CustomPageControl::SetAllowChange(bool value)
{
    allowChange_ = value;
    // DrawTab picks the inactive caption colour from this flag.
    Invalidate();
}

void T_CustomPageControl::DoChange()
{
    if (OnChange)
        OnChange(this);
}

void T_CustomPageControl::DoPageRemoved()
{
    if (AutoHide && PageCount() == 0)
        setVisible(false);
    if (OnPageRemoved)
        OnPageRemoved(this);
}

void T_CustomPageControl::DoPageAdded()
{
    if (AutoHide)
        setVisible(true);
    if (OnPageAdded)
        OnPageAdded(this);
}

void T_CustomPageControl::DeletePage(int index)
{
    vcl::TTabSheet* sheet = Pages(index);
    if (!sheet)
        return;
    delete sheet;
    Invalidate();
    if (OwnerDraw())
        repaint();
}

// A font 12 pixels high gives 12 + 8 = 20, the default; one 16 high gives 24.
int T_CustomPageControl::TabHeightFor(const QFont& font)
{
    // As much room round the caption as the default height leaves round the default caption.
    constexpr int kRoom = 8;
    return std::max(kTabHeight, QFontMetrics(font).height() + kRoom);
}

void T_CustomPageControl::SetParent(QWidget* parent)
{
    vcl::TPageControl::SetParent(parent);
    // Each call with a parent resets the height, so a height from TabHeightFor has to be set after
    // it.
    if (parent)
        SetTabHeight(kTabHeight);
}

// The base is asked first, so its check runs even while switching is forbidden.
bool T_CustomPageControl::CanChange() { return vcl::TPageControl::CanChange() && allowChange_; }

void T_CustomPageControl::Change()
{
    const int index = accessList_.IndexOf(ActivePage());
    if (!ActivePage() || index < 0)
        throw vcl::Exception("Assertion failure (_Pages)");
    // The position is looked up again after this call, since the one found above may be stale;
    // with no active page left it is -1 and Move does nothing.
    vcl::TPageControl::Change();
    // The handler may have closed sheets.
    accessList_.Move(accessList_.IndexOf(ActivePage()), 0);
}

void T_CustomPageControl::MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers, int, int)
{
    if (button == Qt::LeftButton && PageCount() > 1 && ActivePage())
        ActivePage()->BeginDrag(false);
}

vcl::TTabSheet* T_CustomPageControl::OwnSheet(QObject* source) const
{
    auto* sheet = qobject_cast<vcl::TTabSheet*>(source);
    return sheet && sheet->PageControl() == this ? sheet : nullptr;
}

void T_CustomPageControl::DragOver(QObject* source, int x, int y, vcl::TDragState state, bool& accept)
{
    vcl::TPageControl::DragOver(source, x, y, state, accept);
    // Tab indexes on both sides: with hidden tabs a page index is not a place on the strip.
    const vcl::TTabSheet* sheet = OwnSheet(source);
    // Replaces whatever the base answered: foreign sources and the dragged sheet's own tab are
    // refused.
    accept = sheet && IndexOfTabAt(x, y) != sheet->TabIndex();
}

void T_CustomPageControl::DragDrop(QObject* source, int x, int y)
{
    vcl::TPageControl::DragDrop(source, x, y);
    vcl::TTabSheet* sheet = OwnSheet(source);
    const vcl::TTabSheet* target = SheetOfTab(IndexOfTabAt(x, y));
    if (!sheet || !target)
        return;
    // Taking the page index of the sheet that holds the tab puts the dragged tab exactly there,
    // whatever hidden tabs lie between.
    sheet->SetPageIndex(target->PageIndex());
    Change();
}

void T_CustomPageControl::DrawTab(int tabIndex, const vcl::TRect& rect, bool active)
{
    vcl::TCanvas* canvas = Canvas();
    const vcl::TTabSheet* sheet = SheetOfTab(tabIndex);
    if (!canvas || !sheet)
        return;
    if (active)
        canvas->Font.Color = vcl::clNavy;
    else
        canvas->Font.Color = allowChange_ ? vcl::clWindowText : vcl::clInactiveCaption;
    canvas->FillRect(rect);
    // The active caption is indented further: with Left at 100 it starts at 108, the others at
    // 104.
    canvas->TextOut(rect.Left + (active ? 8 : 4), rect.Top + 4, sheet->Caption());
}

void T_CustomPageControl::Notification(vcl::TTabSheet* sheet, vcl::TOperation operation)
{
    vcl::TPageControl::Notification(sheet, operation);
    if (operation == vcl::TOperation::opInsert) {
        // Change raises for an active sheet that is not in the list, so the sheet is entered
        // before any handler runs.
        accessList_.Insert(0, sheet);
        DoPageAdded();
        return;
    }
    accessList_.Remove(sheet);
    // The leaving sheet is already out of the list, so the front is a remaining one: with C, B, A,
    // closing C selects B. If an inactive sheet closes while the front one is active, SelectPage
    // does nothing.
    if (ActivateRecent && accessList_.Count() > 0)
        SelectPage(IndexOfPage(accessList_.GetItem(0)));
    DoPageRemoved();
    DoChange();
}

void T_CustomPageControl::VisibleChanging()
{
    // Visible() still gives the state being left, so the panel takes the workspace colour as the
    // control hides and the button face as it shows.
    if (auto* panel = qobject_cast<vcl::TPanel*>(parentWidget()))
        panel->SetColor(Visible() ? vcl::clAppWorkSpace : vcl::clBtnFace);
    vcl::TPageControl::VisibleChanging();
}

} // namespace orrelin
