// What the browser panes of a notebook are served (its nodes and attachments by "node:" path),
// and the link menu of the panes.

#include "pages/Browser.h"
#include "pages/BrowserView.h"
#include "pages/BrowserText.h"
#include "pages/LinkFollow.h"
#include "pages/NoteControl.h"
#include "pages/NoteSheet.h"
#include "pages/Page.h"
#include "pages/QonProtocolLog.h"
#include "platform/browser/EngineApi.h"
#include "platform/browser/WebContext.h"
#include "storage/TreeNode.h"
#include "platform/win/Codepage932.h"
#include "platform/win/Files.h"
#include "storage/ui/TreeViewEx.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QUrl>

namespace orrelin {

namespace {

size_t ContentSize(const web::R_WebContent& content)
{
    if (content.Bytes)
        return size_t(content.Bytes->Size());
    if (content.File.empty())
        return content.Data.size();
    const std::optional<win::FileStatus> status = win::GetFileStatus(content.File);
    return status ? size_t(status->size) : 0;
}

} // namespace

std::shared_ptr<web::TWebContext> TfraPage::WebContext()
{
    if (webContext_)
        return webContext_;
    webContext_ = std::make_shared<web::TWebContext>();
    webContext_->OnServe = [this](const std::string& url) -> std::optional<web::R_WebContent> {
        // Images, style sheets and pages that lie beside the notebook, named by "./" in a page.
        if (const std::optional<std::string> file = NotebookFolderFile(url, FileName))
            return web::R_WebContent{"", "", *file, {}};
        if (url == kWikiStyleAddress)
            return web::R_WebContent{win::ReadFileBytes(WikiStyleFile()), "text/css", {}, {}};
        if (url.rfind("node:", 0) != 0 || tree_->Items().TopCount() == 0)
            return std::nullopt;
        auto* root = static_cast<T_TreeNode*>(tree_->Items().TopItem(0));
        const T_NoteSheet* sheet = notes_->GetActiveSheet();
        const std::optional<R_NodeTarget> target = ResolveNodeUrl(std::string_view(url).substr(5), root, sheet ? sheet->Node() : nullptr);
        if (!target)
            return std::nullopt;
        if (target->Attachment >= 0)
            return ServedAttachment(target->Node, target->Attachment);
        web::R_WebContent content;
        content.Data = target->Node->Body.Text();
        content.NotebookText = true;
        return content;
    };
    webContext_->OnServed = [this](const std::string& url, const std::optional<web::R_WebContent>& content) {
        if (ProtocolFactory)
            ProtocolFactory->LogRequest(url, content ? std::optional<size_t>(ContentSize(*content)) : std::nullopt);
    };
    return webContext_;
}

// The address of the link the active tab's pane showed its menu for; empty without one.
std::string TfraPage::BrowserMenuLink() const
{
    const T_NoteSheet* sheet = notes_->GetActiveSheet();
    const T_Browser* pane = sheet ? sheet->BrowserPane() : nullptr;
    return pane ? pane->MenuLink() : std::string();
}

void TfraPage::pmnWikiOpenClick()
{
    std::string link = BrowserMenuLink();
    // A file beside the notebook opens as the file it is.
    if (const std::optional<std::string> file = NotebookFolderFile(link, FileName))
        link = win::QStringToSjis(QUrl::fromLocalFile(win::SjisToQString(*file)).toString(QUrl::FullyEncoded));
    if (!link.empty() && LinkActions)
        OpenLinkAddress(link, *LinkActions);
}

void TfraPage::pmnWikiShortcutClick()
{
    const std::string link = BrowserMenuLink();
    if (!link.empty())
        QGuiApplication::clipboard()->setText(win::SjisToQString(link));
}

}  // namespace orrelin
