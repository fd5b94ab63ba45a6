#include "app/MainDialogs.h"

#include "myVCL/ui/SysUtils.h"
#include "platform/win/Codepage932.h"

#include <QFileInfo>

namespace orrelin {

using namespace win::literals;

TSaveFileDialog::TSaveFileDialog(QWidget* owner, const std::string& title, const std::string& fileName)
    : dialog_(owner)
{
    if (!title.empty())
        dialog_.setWindowTitle(win::SjisToQString(title));
    dialog_.setAcceptMode(QFileDialog::AcceptSave);
    dialog_.setFileMode(QFileDialog::AnyFile);
    dialog_.setNameFilter(win::SjisToQString("すべてのファイル(*)"_sj));
    dialog_.setSizeGripEnabled(true);
    if (!fileName.empty()) {
        const QString file = win::SjisToQString(fileName);
        const QFileInfo info(file);
        if (info.isAbsolute())
            dialog_.setDirectory(info.absolutePath());
        dialog_.selectFile(info.fileName());
    }
    CenterCommonDialog(dialog_, owner);
}

int TSaveFileDialog::ShowModal()
{
    if (dialog_.exec() != QDialog::Accepted || dialog_.selectedFiles().isEmpty())
        return vcl::mrCancel;
    fileName_ = win::QStringToSjis(dialog_.selectedFiles().front());
    return vcl::mrOk;
}

std::string TSaveFileDialog::Caption() const { return win::QStringToSjis(dialog_.windowTitle()); }

} // namespace orrelin
