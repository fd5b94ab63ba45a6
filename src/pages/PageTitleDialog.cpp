#include "dialogs/EditTitle.h"
#include "pages/Page.h"
#include "pages/PageControl.h"
#include "platform/vcl/Prompter.h"
#include "storage/IniFile.h"

#include <QCheckBox>

namespace orrelin {

// The dialog is made at the first rename and kept, so the source choice and the format history
// carry from one rename to the next; the settings take them (and the width) after each showing.
bool T_PageControl::RunTitleDialog(R_TitleEdit& edit)
{
    // A rename asked for while the dialog is open (a second posted one, say) leaves the title
    // the user is typing alone.
    if (editTitle_ && vcl::IsShowing(*editTitle_))
        return false;
    if (!editTitle_) {
        editTitle_ = std::make_unique<TfrmEditTitle>(this);
        editTitle_->SetChoice(settings_.EditTitleIndex);
        editTitle_->SetValue(1, settings_.TitleFormatHist);
        if (settings_.TitleDialogWidth > 0)
            editTitle_->resize(settings_.TitleDialogWidth, editTitle_->height());
    }
    TfrmEditTitle& dialog = *editTitle_;
    dialog.NodeText = edit.NodeText;
    dialog.SelText = edit.Selection;
    dialog.FirstLine = edit.FirstLine;
    dialog.SetValue(0, edit.Title);
    const bool ok = dialog.Execute() == vcl::mrOk;
    settings_.EditTitleIndex = dialog.Tag;
    settings_.TitleFormatHist = dialog.GetValue(1);
    settings_.TitleDialogWidth = dialog.width();
    if (ok) {
        edit.Title = dialog.GetValue(0);
        edit.Continue = dialog.chkContinue->isChecked();
    }
    return ok;
}

} // namespace orrelin
