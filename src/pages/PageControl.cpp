#include "pages/PageControl.h"

#include "pages/NoteControl.h"
#include "pages/Page.h"
#include "platform/vcl/ui/Actions.h"

namespace orrelin {

T_PageControl::T_PageControl(T_IniFile& settings, QWidget* parent)
    : T_CustomPageControl(parent), settings_(settings)
{
    ActivateRecent = false;
    AutoHide = true;
    setVisible(false);
}

T_PageControl::~T_PageControl() = default;

TfraPage* T_PageControl::AddPage(const std::string& fileName)
{
    auto* sheet = new vcl::TTabSheet(this);
    sheet->SetPageControl(this);
    auto* page = new TfraPage(settings_, sheet);
    page->FileName = fileName;
    return page;
}

void T_PageControl::DeletePage(int index)
{
    T_CustomPageControl::DeletePage(index);
}

TfraPage* T_PageControl::GetPage(int index) const
{
    vcl::TTabSheet* sheet = Pages(index);
    return sheet ? sheet->findChild<TfraPage*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

int T_PageControl::GetActivePageIndex() const { return ActivePageIndex(); }

void T_PageControl::SetActivePageIndex(int index)
{
    SelectPage(index);
    DoChange();
}

TfraPage* T_PageControl::GetActivePage() const { return GetPage(GetActivePageIndex()); }

T_NoteSheet* T_PageControl::GetActiveSheet() const
{
    TfraPage* page = GetActivePage();
    return page ? page->Notes()->GetActiveSheet() : nullptr;
}

// The commands come with their families; until then every one is disabled.
void T_PageControl::ExecuteEditCommand(int) {}
void T_PageControl::UpdateEditAction(vcl::TAction& action, int) { action.SetEnabled(false); }
void T_PageControl::ExecuteFindCommand(int) {}
void T_PageControl::UpdateFindAction(vcl::TAction& action, int) { action.SetEnabled(false); }
void T_PageControl::ExecuteMarkCommand(int) {}
void T_PageControl::UpdateMarkAction(vcl::TAction& action, int) { action.SetEnabled(false); }
void T_PageControl::ExecuteNodeCommand(int) {}
void T_PageControl::UpdateNodeAction(vcl::TAction& action, int) { action.SetEnabled(false); }
void T_PageControl::ExecuteRichCommand(int) {}
void T_PageControl::UpdateRichAction(vcl::TAction& action, int) { action.SetEnabled(false); }
void T_PageControl::EditPlainTextFormats() {}

} // namespace orrelin
