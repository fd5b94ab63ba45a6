// What links and the browser pane need from the program: the converters that turn wiki and rich
// text into pages, the settings they read, and the mail locator behind "becky:" links.

#include "app/MainForm.h"

#include "pages/Becky.h"
#include "pages/Browser.h"
#include "pages/BrowserView.h"
#include "pages/LinkFollow.h"
#include "pages/PageControl.h"
#include "platform/vcl/Prompter.h"
#include "platform/vcl/FileNames.h"
#include "platform/vcl/ui/WaitCursor.h"
#include "storage/IniFile.h"
#include "storage/Wiki.h"

namespace orrelin {

void TfrmOrrelin::BindLinkServices()
{
    T_BrowserConverters::WikiToHtml = [](const R_WikiRequest& request) {
        T_YukiWiki wiki;
        wiki.CssFile = request.StyleSheet;
        wiki.BaseFile = request.BaseFolder;
        wiki.ImgAttr = request.ImageAttr;
        wiki.Template = request.Template;
        wiki.Title = request.Title;
        return wiki.Convert(request.Text);
    };
    // The wiki files live in the settings folder (WriteWikiFiles).
    T_BrowserConverters::ProgramFolder = vcl::ExtractFileDir(settings_->FileName());
    T_BrowserConverters::WikiImgAttr = settings_->WikiImgAttr;
    T_BrowserConverters::NewBrowser = settings_->NewBrowser;
    T_Browser::HighlightColor = settings_->BrowserSelectColor;

    pages_->OnOpenMail = [this](const std::string& messageId) {
        // The client starts as every program of a link does: with an argument vector.
        T_LinkActions& actions = pages_->LinkActions();
        T_Becky becky(R_MailClient{settings_->MailClientDataDir, settings_->MailClientCommand},
                      mailBlock_ ? *mailBlock_ : ProcessMailBlock(),
                      [&actions](const std::string& program) {
                          actions.StartProgram({program}, {});
                          return true;
                      });
        try {
            const vcl::TWaitCursor wait;
            becky.OpenMail(messageId);
        } catch (const std::exception& e) {
            vcl::ShowException(e);
        }
    };
}

} // namespace orrelin
