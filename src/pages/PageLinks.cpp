// The page's side of a clicked link: who follows it, by its prefix.

#include "pages/LinkFollow.h"
#include "pages/NoteControl.h"
#include "pages/NoteSheet.h"
#include "pages/Page.h"
#include "editors/RichEditEx.h"
#include "storage/TreeNode.h"
#include "storage/ui/TreeViewEx.h"

namespace orrelin {

void TfraPage::FollowLink(T_NoteControl&, const std::string& link)
{
    // A click on a link may have started a selection drag in the rich editor; turning it off and
    // on again ends the drag.
    if (T_NoteSheet* sheet = notes_->GetActiveSheet(); sheet && sheet->Node() && sheet->Node()->DocType == T_TreeNode::kDocRtf) {
        T_RichEditEx& rich = sheet->RichEditor();
        rich.setEnabled(false);
        rich.setEnabled(true);
        if (rich.isVisible())
            rich.setFocus();
    }
    switch (PageLinkRoute(link, sysOptions_.Contains(TSysOption::eSYS_MSDNISIE))) {
    case TLinkRoute::Mail:
        if (LinkActions)
            LinkActions->OpenMail(link.substr(6));
        break;
    case TLinkRoute::PageControl:
        if (OnLink)
            OnLink(this, link);
        break;
    case TLinkRoute::Hyperlink:
        if (LinkActions)
            LinkActions->OpenUrl(link);
        break;
    case TLinkRoute::Help:
        // The help viewer of those addresses does not exist here: nothing happens, as when it
        // is missing.
        break;
    case TLinkRoute::NodeTitle:
        if (T_TreeNode* node = tree_->FindNode(link, tree_->Selected(), true))
            tree_->SetSelected(node);
        break;
    }
}

}  // namespace orrelin
