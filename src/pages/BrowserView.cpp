#include "pages/BrowserView.h"

#include "editors/EditEx.h"
#include "editors/RichEditEx.h"
#include "pages/Browser.h"
#include "pages/BrowserText.h"
#include "pages/LinkFollow.h"
#include "pages/NotePage.h"
#include "pages/NoteSheet.h"
#include "pages/ScriptsBar.h"
#include "platform/browser/EngineStart.h"
#include "platform/browser/RequestRules.h"
#include "platform/browser/WebContext.h"
#include "platform/browser/WebSchemes.h"
#include "platform/browser/WebViewHost.h"
#include "platform/vcl/FileNames.h"
#include "platform/vcl/Guard.h"
#include "platform/vcl/Prompter.h"
#include "platform/vcl/StrUtils.h"
#include "platform/vcl/ui/WaitCursor.h"
#include "platform/win/Codepage932.h"
#include "platform/win/Files.h"
#include "platform/win/PrivateFolders.h"
#include "storage/TreeNode.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <QUrl>
#include <QVBoxLayout>

#include <optional>
#include <utility>

namespace orrelin {

using namespace win::literals;

namespace {

std::optional<std::string>& KeptTemplate()
{
    static std::optional<std::string> kept;
    return kept;
}

std::string ProgramFolder()
{
    if (!T_BrowserConverters::ProgramFolder.empty())
        return vcl::IncludeTrailingPathDelimiter(T_BrowserConverters::ProgramFolder);
    return vcl::IncludeTrailingPathDelimiter(win::SjisPath(QFile::encodeName(QCoreApplication::applicationDirPath())));
}

using vcl::StartsWith;

// The user's own clicks on links that the pane follows itself ("node:", ">>> ", "exec:",
// "open:", "file:", "becky:") and on any link meant for a new window (a middle click, Ctrl or
// Shift held, a target that no frame of the page bears) are written to the console under
// kClickTag and the pane's `token`; a link aimed at a frame of the page is left to the engine.
// Clicks that a page's script makes, and those its own handlers keep, go nowhere. The page's
// scripts see neither this script nor its console, nor so the token: it runs in a world of its
// own, in the page and in each of its frames.
QString LinkClickScript(const std::string& token)
{
    return QStringLiteral(
               "(function () {"
               " var tag = '%1';"
               " var log = console.log.bind(console);"
               " var own = /^(node|exec|open|becky):/i;"
               " var named = ['', '_self', '_top', '_parent'];"
               " function follow(e, newWindow) {"
               "  if (!e.isTrusted || e.defaultPrevented || !(e.target instanceof Element)) return;"
               "  var a = e.target.closest('a[href],area[href]');"
               "  if (!a) return;"
               "  var written = (a.getAttribute('href') || '').trim();"
               "  var link = /^file:/.test(written) ? written"
               "           : typeof a.href === 'string' ? a.href : new URL(written, document.baseURI).href;"
               "  var base = document.querySelector('base[target]');"
               "  var target = a.getAttribute('target') || (base ? base.getAttribute('target') : '') || '';"
               "  if (named.indexOf(target.toLowerCase()) < 0) {"
               "   if (target.toLowerCase() !== '_blank' && window.top.frames[target]) return;"
               "   newWindow = true;"
               "  }"
               "  if (!newWindow && !own.test(link) && !/^file:/.test(link) && written.indexOf('>>>') !== 0) return;"
               "  e.preventDefault();"
               "  log(tag + (newWindow ? 'w:' : 'n:') + link);"
               " }"
               " window.addEventListener('click', function (e) {"
               "  if (e.button === 0) follow(e, e.ctrlKey || e.shiftKey || e.metaKey);"
               " });"
               " window.addEventListener('auxclick', function (e) { if (e.button === 1) follow(e, true); });"
               "})();")
        .arg(QString::fromStdString(std::string(kClickTag) + token + ":"));
}

// A token no page can guess: 128 random bits in hexadecimal.
std::string NewRelayToken()
{
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    return QByteArray(reinterpret_cast<const char*>(words), sizeof words).toHex().toStdString();
}

}  // namespace

std::string WikiStyleFile()
{
    return ProgramFolder() + "wiki.css";
}

void T_BrowserConverters::ForgetTemplate()
{
    KeptTemplate().reset();
}

std::string WikiToHtml(const std::string& text, const std::string& notebookFile, const std::string& title)
{
    const std::string folder = ProgramFolder();
    const std::string templateFile = folder + "wiki.template";
    if (!T_BrowserConverters::WikiToHtml || !win::FileExists(templateFile))
        return text;
    std::optional<std::string>& kept = KeptTemplate();
    if (!kept) {
        try {
            kept = win::ReadFileBytes(templateFile);
        } catch (...) {
            // An unreadable template shows the wiki text as written, and is tried again later.
            return text;
        }
    }
    R_WikiRequest request;
    request.Text = text;
    request.StyleSheet = std::string(kWikiStyleAddress);
    request.BaseFolder = notebookFile.empty() ? folder : web::kFolderBase;
    request.ImageAttr = T_BrowserConverters::WikiImgAttr;
    request.Template = *kept;
    request.Title = title;
    return T_BrowserConverters::WikiToHtml(request);
}

// The private copy of a web archive: the engine shows an archive only from a file.
struct T_BrowserView::Archive {
    win::PrivateFolder Folder{win::PrivateFolderBase(), kArchivePrefix};
    int Count = 0;
};

T_BrowserView::T_BrowserView(T_NoteSheet& sheet, std::shared_ptr<web::TWebContext> context)
    : sheet_(sheet), context_(context ? std::move(context) : std::make_shared<web::TWebContext>()), relayToken_(NewRelayToken())
{
}

T_BrowserView::~T_BrowserView()
{
    // The view goes first: the host's widget would otherwise delete the view's window under it.
    delete pane_;
    if (host_)
        delete host_->Widget();
    // The bar goes with the view; a press still queued goes with it.
    delete scriptsBar_;
}

void T_BrowserView::FocusPane()
{
    host_->Focus();
}

void T_BrowserView::MakePane()
{
    const vcl::TWaitCursor wait;
    pane_ = new T_Browser(context_);
    host_ = new web::TWebViewHost(*pane_, sheet_);
    QWidget* shown = host_->Widget();
    shown->hide();
    scriptsBar_ = new T_ScriptsBar(&sheet_);
    scriptsBar_->SetNotice(win::SjisToQString(notice_));
    scriptsBar_->hide();
    if (auto* layout = qobject_cast<QVBoxLayout*>(sheet_.layout())) {
        layout->insertWidget(layout->indexOf(&sheet_.PlainEditor()) + 1, shown, 1);
        layout->insertWidget(layout->indexOf(shown), scriptsBar_);
    }
    // Allowing shows the page again, which the button's own click must not be in the middle of.
    scriptsBar_->OnAllow = [this] {
        QMetaObject::invokeMethod(
            scriptsBar_,
            vcl::GuardedSlot([this] {
                if (sheet_.OnAllowScripts)
                    sheet_.OnAllowScripts(&sheet_);
            }),
            Qt::QueuedConnection);
    };
    pane_->OnBeforeNavigate = [this](const std::string& url, bool& cancel) { BeforeNavigate(url, cancel); };
    pane_->AddDocumentScript(QStringLiteral("orrelin-link-clicks"), LinkClickScript(relayToken_), true);
    pane_->OnConsoleMessage = [this](const std::string& text) {
        const std::optional<R_ClickedLink> clicked = ClickedLink(text, relayToken_);
        if (!clicked)
            return false;
        // Followed once the engine's report has returned: the link may show another page here.
        QMetaObject::invokeMethod(
            pane_,
            vcl::GuardedSlot([this, link = clicked->Link, newWindow = clicked->NewWindow] {
                FollowUsersLink(link, newWindow);
            }),
            Qt::QueuedConnection);
        return true;
    };
    pane_->OnLinkChosen = [this](const std::string& url, bool newWindow) { FollowUsersLink(url, newWindow); };
    // A new window is asked for by the user's clicks alone (LinkClickScript); a page's script
    // opens none.
    pane_->OnNewWindow = nullptr;
    pane_->OnLoadFinished = [this](bool ok) {
        // The node's saved place, once its page is there to be scrolled.
        if (ok && pendingTop_ > 0) {
            pane_->SetScrollTop(pendingTop_);
            pendingTop_ = 0;
        }
        if (Showing() && sheet_.OnBrowserChange)
            sheet_.OnBrowserChange(&sheet_);
    };
    pane_->OnStatusText = [this](const std::string& text) {
        if (Showing() && sheet_.OnStatusText)
            sheet_.OnStatusText(&sheet_, text);
    };
}

bool T_BrowserView::Showing() const
{
    return host_ && host_->Showing();
}

void T_BrowserView::Hide()
{
    if (!pane_)
        return;
    pane_->Stop();
    host_->Hide();
    scriptsBar_->hide();
}

void T_BrowserView::ShowNotice(const std::string& text)
{
    notice_ = text;
    if (!scriptsBar_)
        return;
    scriptsBar_->SetNotice(win::SjisToQString(text));
    if (Showing())
        scriptsBar_->setVisible(scriptsBar_->HasContent());
}

bool T_BrowserView::Trusted() const
{
    bool trusted = true;
    if (sheet_.OnGetTrusted)
        sheet_.OnGetTrusted(&sheet_, trusted);
    return trusted;
}

void T_BrowserView::Show()
{
    if (!pane_)
        MakePane();
    const QWidget* focus = QApplication::focusWidget();
    const bool hadFocus = (focus
                           && (focus == &sheet_.PlainEditor() || sheet_.PlainEditor().isAncestorOf(focus)
                               || focus == &sheet_.RichEditor() || sheet_.RichEditor().isAncestorOf(focus)
                               || pane_->isAncestorOf(focus) || focus == pane_))
                          || host_->HasKeys();
    // The node's saved place is taken when its page has loaded (OnLoadFinished).
    pendingTop_ = 0;
    if (T_TreeNode* node = sheet_.Node(); node && node->CaretData.BrowserTop > 0)
        pendingTop_ = std::exchange(node->CaretData.BrowserTop, 0);
    {
        const vcl::TWaitCursor wait;
        pane_->PopupMenu = nullptr;
        // The editors go first: a widget shown lays its parent out at once, and the editor still
        // there would share the place with the pane, whose window shows nothing of its own until
        // the engine's first picture of the page.
        sheet_.PlainEditor().hide();
        sheet_.RichEditor().hide();
        host_->Show();

        std::string fileName;
        if (sheet_.OnGetFileName)
            sheet_.OnGetFileName(&sheet_, fileName);
        // The pages of a notebook the user does not trust show without their scripts, under a
        // bar that offers to allow them.
        const bool scripts = Trusted();
        bool scriptsOff = false;
        const T_TreeNode* node = sheet_.Node();
        const std::string text = sheet_.PlainEditor().Lines().Text();
        const std::string firstLine = sheet_.PlainEditor().Lines().Count() > 0 ? sheet_.PlainEditor().Lines().Get(0) : std::string();
        if (!node || text.empty()) {
            pane_->NavigateBlank();
        } else if (StartsWith(firstLine, ">>> ")) {
            const std::string target = ExpandFileLink(firstLine, fileName);
            // A page beside the notebook shows from the folder's address, as its "./" pages do.
            if (const std::optional<std::string> address = StartsWith(target, "/") ? FolderAddress(target, fileName) : std::nullopt)
                ownLoad_ = *address;
            else if (StartsWith(target, "/"))
                ownLoad_ = win::QStringToSjis(QUrl::fromLocalFile(win::SjisToQString(target)).toString());
            else
                ownLoad_ = target;
            pane_->SetFileAccess(false);
            pane_->SetScripts(scripts);
            scriptsOff = !scripts;
            pane_->Navigate(ownLoad_);
        } else if (node->Ext == "mht") {
            if (sheet_.OnMhtText)
                sheet_.OnMhtText(&sheet_, text);
            ShowArchive(text);
        } else {
            std::string page = text;
            if (node->Ext == "wiki") {
                page = WikiToHtml(text, fileName, node->Text());
                pane_->PopupMenu = sheet_.WikiPopup;
            }
            page = RewriteDotSlash(page, fileName);
            if (StartsWith(page, "<!DOCTYPE"))
                page = "<!-- Orrelin -->\r\n" + page;
            pane_->SetFileAccess(false);
            pane_->SetScripts(scripts);
            scriptsOff = !scripts;
            pane_->WriteDocument(page);
        }
        scriptsBar_->SetScriptsOff(scriptsOff);
        scriptsBar_->setVisible(scriptsBar_->HasContent());
        pane_->SetZoom(pane_->ZoomText());
    }
    if (hadFocus && Showing())
        FocusPane();
}

void T_BrowserView::ShowArchive(const std::string& text)
{
    if (!archive_)
        archive_ = std::make_unique<Archive>();
    // A new name for each showing, so that the engine never shows an old copy from its cache.
    const std::string old = archive_->Count > 0 ? archive_->Folder.Path() + "/page" + std::to_string(archive_->Count) + ".mht" : std::string();
    const std::string copy = archive_->Folder.Path() + "/page" + std::to_string(++archive_->Count) + ".mht";
    win::WriteFileAtomic(copy, text);
    if (!old.empty())
        win::RemoveFile(old);
    ownLoad_ = win::QStringToSjis(QUrl::fromLocalFile(QFile::decodeName(win::NativePath(copy))).toString());
    // The archive carries everything it shows; its scripts do not run.
    pane_->SetFileAccess(false);
    pane_->SetScripts(false);
    pane_->Navigate(ownLoad_);
}

void T_BrowserView::SendLink(const std::string& link)
{
    if (link.empty())
        return;
    // The engine asks about a navigation in the middle of its own work; following the link may
    // show another page in this very pane, so it waits until the engine's call has returned.
    QMetaObject::invokeMethod(
        pane_,
        vcl::GuardedSlot([this, link] {
            if (!sheet_.OnLinkClick)
                return;
            const T_BrowserLinkScope fromPage;
            sheet_.OnLinkClick(&sheet_, link);
        }),
        Qt::QueuedConnection);
}

void T_BrowserView::BeforeNavigate(const std::string& url, bool& cancel)
{
    if (url == ownLoad_ || url == "about:blank" || context_->HasDocument(url))
        return;
    // Only the page's own loads pass; a link is followed only when the user clicked it
    // (FollowUsersLink).
    cancel = PaneNavigation(url, web::TWebContext::kDocumentBase, false).Kind != R_PaneNavigation::Proceed;
}

void T_BrowserView::FollowUsersLink(const std::string& link, bool newWindow)
{
    if (newWindow) {
        NewWindow(link);
        return;
    }
    const R_PaneNavigation navigation = PaneNavigation(link, web::TWebContext::kDocumentBase, false);
    switch (navigation.Kind) {
    case R_PaneNavigation::Proceed:
        // An address the pane shows itself (the engine's menu asked for it).
        ownLoad_ = link;
        pane_->Navigate(link);
        return;
    case R_PaneNavigation::Cancel:
        return;
    case R_PaneNavigation::Link:
        SendLink(StartsWith(navigation.Text, "node:") ? ResolveNodeLink(navigation.Text, sheet_.Node()) : navigation.Text);
        return;
    case R_PaneNavigation::Outside:
        SendLink(navigation.Text);
        return;
    }
}

void T_BrowserView::NewWindow(const std::string& url)
{
    if (StartsWith(url, "node:")) {
        if (!sheet_.Locked() && !StartsWith(url, "node:/kestrane/aquest"))
            sheet_.SetFlag(T_NoteSheet::kFlagLocked, true);
        const R_PaneNavigation navigation = PaneNavigation(url, {}, false);
        if (navigation.Kind == R_PaneNavigation::Link)
            SendLink(ResolveNodeLink(navigation.Text, sheet_.Node()));
        return;
    }
    const bool web = StartsWith(url, "http:") || StartsWith(url, "https:") || StartsWith(url, "ftp:");
    if (!web) {
        // Anything else a page wants opened goes the way of a clicked link, asked first.
        SendLink(url);
        return;
    }
    // The page cannot reach this machine or a private network in the pane; no more can it
    // through the desktop's browser.
    if (web::IsLocalNetworkHost(QUrl(win::SjisToQString(url)).host())) {
        vcl::MessageDlg("\""_sj + url + "\" を開けません。\r\nこのコンピュータとプライベート ネットワークのアドレスは、ページから開きません。"_sj,
                        vcl::mtError, {vcl::mbOK});
        return;
    }
    if (!T_BrowserConverters::NewBrowser.empty()) {
        // The program's command line is split into arguments; the address is one more.
        std::vector<std::string> argv = SplitCommandLine(T_BrowserConverters::NewBrowser);
        if (argv.empty())
            return;
        QStringList arguments;
        for (size_t i = 1; i < argv.size(); ++i)
            arguments << win::SjisToQString(argv[i]);
        arguments << win::SjisToQString(url);
        if (!QProcess::startDetached(win::SjisToQString(argv[0]), arguments))
            vcl::MessageDlg("ブラウザ \""_sj + argv[0] + "\" を起動できません。"_sj, vcl::mtError, {vcl::mbOK});
        return;
    }
    OpenWithDesktop(QUrl(win::SjisToQString(url)), url);
}

}  // namespace orrelin

// The node tab's side of the browser view ---------------------------------------------------------

namespace orrelin {

bool T_NoteSheet::ShowBrowserView()
{
    try {
        if (!browser_)
            browser_ = std::make_unique<T_BrowserView>(*this, page_.WebContext());
        browser_->ShowNotice(page_.BrowserNotice());
        browser_->Show();
    } catch (const web::EEngineUnavailable& error) {
        // Without the engine the node shows as text; the user is told once a run.
        browser_.reset();
        static bool told = false;
        if (!std::exchange(told, true))
            vcl::MessageDlg(error.what(), vcl::mtError, {vcl::mbOK});
        return false;
    }
    return true;
}

bool T_NoteSheet::BrowserShowing() const
{
    return browser_ && browser_->Showing();
}

void T_NoteSheet::HideBrowser()
{
    if (browser_)
        browser_->Hide();
}

void T_NoteSheet::BrowserNoticeChanged()
{
    if (browser_)
        browser_->ShowNotice(page_.BrowserNotice());
}

T_Browser* T_NoteSheet::BrowserPane() const
{
    return browser_ ? browser_->Pane() : nullptr;
}

void T_NoteSheet::FocusBrowserPane()
{
    if (browser_ && browser_->Pane())
        browser_->FocusPane();
}

void T_NoteSheet::StoreBrowserTop()
{
    const T_Browser* pane = BrowserPane();
    if (pane && !pane->isHidden() && node_)
        node_->CaretData.BrowserTop = pane->GetScrollTop();
}

}  // namespace orrelin
