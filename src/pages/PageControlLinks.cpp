// Following the links that the pages hand up: node links, speech links, programs and files; the
// image preview of a link under the mouse.

#include "dialogs/PopupImg.h"
#include "editors/EditEx.h"
#include "editors/heFountain.h"
#include "myVCL/AquesTalk.h"
#include "pages/LinkFollow.h"
#include "pages/Page.h"
#include "pages/PageControl.h"
#include "platform/vcl/FileNames.h"
#include "platform/vcl/Screen.h"
#include "platform/win/Codepage932.h"
#include "platform/win/Files.h"
#include "storage/IniFile.h"

#include <QCursor>
#include <QDir>
#include <QFile>

using namespace win::literals;

namespace orrelin {

void T_PageControl::SetLinkActions(T_LinkActions* actions)
{
    linkActions_ = actions;
    for (TfraPage* page : AllPages())
        page->LinkActions = &LinkActions();
}

T_LinkActions& T_PageControl::LinkActions()
{
    if (linkActions_)
        return *linkActions_;
    if (!desktopLinks_) {
        desktopLinks_ = std::make_unique<T_DesktopLinkActions>();
        desktopLinks_->OnOpenNodeLink = [this](const std::string& target) {
            if (OnOpenLink)
                OnOpenLink(this, target);
        };
        desktopLinks_->OnOpenMail = [this](const std::string& text) {
            if (OnOpenMail)
                OnOpenMail(text);
        };
        desktopLinks_->OnSpeak = [this](const std::string& text) {
            T_AquesTalk& speech = Speech();
            speech.SetActive(true);
            if (!speech.GetActive())
                return;
            if (speech.IsPlaying())
                speech.Stop();
            if (speech.Play(text, 100) != 0)
                speech.Play("さいせー/しっぱい"_sj, 100);
        };
    }
    return *desktopLinks_;
}

namespace {

// The folder relative link paths of `page` resolve against: its notebook's, else the process's
// current one (which is left alone).
std::string LinkFolder(const TfraPage* page)
{
    if (page && !page->FileName.empty())
        return vcl::ExtractFileDir(page->FileName);
    return win::SjisPath(QFile::encodeName(QDir::currentPath()));
}

}  // namespace

void T_PageControl::FollowLink(const std::string& link)
{
    R_LinkContext context;
    // Relative targets resolve against the active notebook's folder.
    context.Folder = LinkFolder(GetActivePage());
    context.Gt3Enabled = NodeLinkGt3Enabled;
    context.FromBrowser = T_BrowserLinkScope::Active();
    if (const TfraPage* page = GetActivePage())
        context.Trusted = page->Trusted;
    orrelin::FollowLink(link, context, LinkActions());
}

void T_PageControl::ShowLinkImage(T_EditEx* sender, const std::string& link)
{
    std::string file;
    if (!link.empty()) {
        // Relative paths are the notebook's whose page holds the editor.
        const TfraPage* page = nullptr;
        for (QWidget* w = sender; w && !page; w = w->parentWidget())
            page = dynamic_cast<const TfraPage*>(w);
        file = LinkImageFile(link, settings_.NodeLinkPopupImgExts, LinkFolder(page), LinkActions());
    }
    if (file.empty()) {
        if (popupImg_)
            popupImg_->hide();
        return;
    }
    if (!popupImg_)
        popupImg_ = new TfrmPopupImg(this);
    if (popupImg_->isVisible() && popupImg_->FileName() == file)
        return;
    // A file that holds no picture that can be read shows nothing.
    if (!popupImg_->ShowImage(file)) {
        popupImg_->hide();
        return;
    }
    popupImg_->move(PopupImagePlace(QCursor::pos(), popupImg_->size(), vcl::Screen().WorkArea()));
    popupImg_->show();
}

}  // namespace orrelin
