/*
 * Fills in the save dialog's fixed choices: no file type filter, a question before overwriting,
 * and the caller's title and name.
 */
#include "app/MainDialogs.h"

#include "platform/vcl/FileNames.h"
#include "platform/win/Codepage932.h"

namespace orrelin {

using namespace win::literals;

TSaveFileDialog::TSaveFileDialog(QWidget* owner, const std::string& title, const std::string& fileName)
    : T_SaveDialog(owner)
{
    Title = title;
    OldStyle = true;
    OverwritePrompt = true;
    Filter = "すべてのファイル(*)|*"_sj;
    FileName = fileName;
}

} // namespace orrelin
