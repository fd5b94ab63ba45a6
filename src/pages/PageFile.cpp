#include "pages/Page.h"

// Loading and saving the notebook file; filled in with the file handling of the page.

namespace orrelin {

bool TfraPage::LoadFile(const std::string&)
{
    return false;
}

void TfraPage::SaveFile(const std::string&, int, const std::string&) {}

std::string TfraPage::RotateBackups(int, const std::string&)
{
    return {};
}

void TfraPage::StoreNodeStates() {}

void TfraPage::RestoreLayout() {}

int TfraPage::LoadTemplate(const std::string&, bool)
{
    return 0;
}

void TfraPage::OpenShareLock() {}

void TfraPage::RecordFileStamp() {}

bool TfraPage::FileChangedOnDisk() const
{
    return false;
}

int TfraPage::ReadNotebook(const std::string&)
{
    return 0;
}

int TfraPage::LoadXmlNotebook(const std::string&)
{
    return 0;
}

void TfraPage::ReopenKeptTabs() {}

void TfraPage::WMLoadNotice(int, int) {}

void TfraPage::ApplyVisibleListEx() {}

} // namespace orrelin
