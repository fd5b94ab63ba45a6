// The page's side of the node list: showing it in a list mode, the column dialog, and the column
// layout a notebook file keeps.

#include "pages/NodeListView.h"
#include "pages/Page.h"
#include "platform/win/Exception.h"

#include <QApplication>
#include <QCursor>

namespace orrelin {

namespace {

// The wait cursor for as long as it lives.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace

void TfraPage::ShowList(int mode, bool wholeTree, int icon)
{
    if (mode == kListGiven)
        list_->SetItemCount(0);
    else
        list_->Clear();
    {
        WaitCursor wait;
        list_->SetMode(mode, wholeTree, icon);
    }
    SetState(kStateListVisible, true);
}

void TfraPage::SetListColumnAction(QAction* action)
{
    list_->HeaderAction = action;
}

bool TfraPage::EditListColumns()
{
    return EditListColumnsOf(*list_, ListSettings, OnColumnDetail, this);
}

void TfraPage::TakeListColumns(const std::string& layout)
{
    if (layout.empty())
        return;
    // A column of the layout this list does not know is left out by the list alone.
    list_->SetColumnText(layout);
    if (!list_->HandleAllocated())
        list_->ColumnList()->AssignTo(list_->Columns());
}

std::string TfraPage::ListColumnText() const
{
    return list_->GetColumnText();
}

} // namespace orrelin
