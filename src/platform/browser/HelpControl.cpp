/*
 * Turns help commands into pages shown in a window on the embedded browser. HtmlHelpA picks a path
 * for the command, WindowFor finds or opens the file's window, and ShowPage loads the path under
 * the help scheme. The engine then comes back through the profile's callback to Serve, which reads
 * the bytes from the help file or has ListPage write the contents or index. A window deletes
 * itself when closed, so the control holds it by a guarded pointer that turns null, and the next
 * command opens the file again.
 */
#include "platform/browser/HelpControl.h"
#include "platform/browser/EngineStart.h"

#include "platform/browser/WebContext.h"
#include "platform/win/Codepage932.h"

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QShortcut>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace web {

namespace {

QString HtmlEscaped(const std::string& utf8) { return QString::fromStdString(utf8).toHtmlEscaped(); }

// The decoder puts U+FFFD in place of malformed bytes, so text without that character decoded
// cleanly. Plain ASCII and empty input pass too.
bool IsUtf8(const std::string& bytes)
{
    return !QString::fromUtf8(QByteArray::fromStdString(bytes)).contains(QChar::ReplacementCharacter);
}

} // namespace

THelpWindow::THelpWindow(std::unique_ptr<TChmFile> file, const QString& title)
    : QWidget(nullptr, Qt::Window), file_(std::move(file)), fileTitle_(title)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(title);
    profile_ = Engine().NewHelpProfile(this, [this](const QByteArray& encodedUrl) -> std::optional<R_Served> {
        std::string mime;
        std::string data;
        // Only the address's path is looked up: for "orrelin-help:/a.htm#b" the fragment stays
        // with the engine and "/a.htm" goes on.
        if (!Serve(UrlTextOf(QUrl::fromEncoded(encodedUrl).path(QUrl::FullyEncoded).toUtf8()), mime, data))
            return std::nullopt;
        return R_Served{QByteArray::fromStdString(mime), QByteArray::fromStdString(data), {}, {}};
    });
    view_ = Engine().NewView(*profile_, *this, this);

    // Back and forward, as in a browser: buttons above the page and Alt+Left, Alt+Right wherever
    // the focus is in the window.
    auto makeButton = [this](QStyle::StandardPixmap icon, const QString& text, const QString& key) {
        auto* button = new QToolButton(this);
        button->setIcon(style()->standardIcon(icon));
        button->setText(text);
        button->setToolTip(text + QStringLiteral(" (") + key + QLatin1Char(')'));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setAutoRaise(true);
        // A new window has no page to step to; UpdateButtons sets the state once a load finishes
        // or the address changes.
        button->setEnabled(false);
        return button;
    };
    back_ = makeButton(QStyle::SP_ArrowBack, QString::fromUtf8("戻る"), QStringLiteral("Alt+Left"));
    forward_ = makeButton(QStyle::SP_ArrowForward, QString::fromUtf8("進む"), QStringLiteral("Alt+Right"));
    connect(back_, &QToolButton::clicked, this, &THelpWindow::GoBack);
    connect(forward_, &QToolButton::clicked, this, &THelpWindow::GoForward);
    for (const auto& [key, step] : {std::pair{Qt::Key_Left, &THelpWindow::GoBack}, std::pair{Qt::Key_Right, &THelpWindow::GoForward}}) {
        auto* shortcut = new QShortcut(QKeySequence(Qt::ALT | key), this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, step);
    }
    // Esc closes the window, as it closes the program's other windows.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(4, 2, 4, 2);
    buttons->addWidget(back_);
    buttons->addWidget(forward_);
    buttons->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(buttons);
    layout->addWidget(view_->Widget());
    resize(760, 560);
}

void THelpWindow::GoBack()
{
    if (view_->CanGoBack())
        view_->GoBack();
}

void THelpWindow::GoForward()
{
    if (view_->CanGoForward())
        view_->GoForward();
}

void THelpWindow::ShowTitle()
{
    const QString page = view_->Title();
    setWindowTitle(page.isEmpty() ? fileTitle_ : page);
}

void THelpWindow::UpdateButtons()
{
    back_->setEnabled(view_->CanGoBack());
    forward_->setEnabled(view_->CanGoForward());
}

THelpWindow::~THelpWindow()
{
    // The page goes before its profile.
    view_.reset();
}

QString THelpWindow::Title() const
{
    return view_->Title();
}

void THelpWindow::ShowPage(const std::string& path)
{
    page_ = path;
    view_->Load(QUrl(QString::fromLatin1(kHelpScheme) + QLatin1Char(':') + QString::fromStdString(path)));
}

bool THelpWindow::Serve(const std::string& requested, std::string& mime, std::string& data) const
{
    // The written pages must be matched before the checks below, which refuse every path that
    // starts with "/:" and so would refuse these two as well.
    if (requested == kHelpContentsPage || requested == kHelpIndexPage) {
        const bool contents = requested == kHelpContentsPage;
        data = ListPage(contents ? "目次" : "索引", contents);
        mime = "text/html;charset=utf-8";
        return true;
    }
    const std::string path = NormalHelpPath(requested);
    // The file's own records ("#SYSTEM", "$FIftiMain", "::DataSpace/...") are no pages.
    if (path.empty() || path.starts_with("/#") || path.starts_with("/$") || path.starts_with("/:"))
        return false;
    // Until the read succeeds, mime and data are left untouched, so a false result leaves the
    // caller's strings as they were.
    std::optional<std::string> bytes = file_->Read(path);
    if (!bytes)
        return false;
    data = std::move(*bytes);
    mime = InCodePage932(GuessMimeType(path, data));
    // Text that decodes as UTF-8 is labelled so in place of the charset given above:
    // "text/html;charset=x" becomes "text/html;charset=utf-8". A type without ';' is kept whole
    // and gets the charset appended.
    if (mime.starts_with("text/") && IsUtf8(data))
        mime = mime.substr(0, mime.find(';')) + ";charset=utf-8";
    return true;
}

std::string THelpWindow::ListPage(const char* title, bool contents) const
{
    QString html = QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1</title></head><body><h1>%1</h1><ul>")
                       .arg(QString::fromUtf8(title));
    // The list is flat, and depth shows only as a margin: an entry of level 2 is indented by 3em.
    for (const THelpLink& link : contents ? file_->Contents() : file_->Index()) {
        const QString name = HtmlEscaped(link.Name);
        html += QStringLiteral("<li style=\"margin-left:%1em\">").arg(link.Level * 1.5);
        // An entry without a page is a plain heading. For the others both texts go in with one arg
        // call, because a second call would take the "%20" of an address such as "a%20b.htm" for a
        // placeholder.
        if (link.Local.empty())
            html += name;
        else
            html += QStringLiteral("<a href=\"%1\">%2</a>").arg(HtmlEscaped(link.Local), name);
        html += QStringLiteral("</li>");
    }
    html += QStringLiteral("</ul></body></html>");
    return html.toStdString();
}

std::unique_ptr<THelpControl> THelpControl::Load()
{
    if (!TChmLibrary::Load())
        return nullptr;
    return std::make_unique<THelpControl>();
}

THelpControl::~THelpControl()
{
    // Entries of closed windows hold null, which delete ignores.
    for (auto& [file, window] : windows_)
        delete window.data();
}

THelpWindow* THelpControl::Window(const std::string& file) const
{
    const auto it = windows_.find(file);
    return it == windows_.end() ? nullptr : it->second.data();
}

THelpWindow* THelpControl::WindowFor(const std::string& file)
{
    if (THelpWindow* window = Window(file))
        return window;
    const QString name = win::SjisToQString(file);
    std::unique_ptr<TChmFile> chm = TChmFile::Open(QFile::encodeName(name).toStdString());
    if (!chm)
        return nullptr;
    auto* window = new THelpWindow(std::move(chm), QFileInfo(name).completeBaseName());
    // The key is the path's bytes as the caller gave them, so another spelling of the same path
    // gets a window of its own. The assignment also replaces the null entry a closed window left;
    // a file that failed to open leaves none.
    windows_[file] = window;
    return window;
}

std::string KeywordPage(const std::vector<THelpLink>& index, const std::string& sjisKeywords)
{
    // The order of the keywords decides, not that of the index: "b;a" gives b's page even where a
    // stands first in the index. Entries without a page are passed over, so a bare heading of the
    // same name does not end the search.
    for (const QString& keyword : win::SjisToQString(sjisKeywords).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString wanted = keyword.trimmed();
        for (const THelpLink& link : index)
            if (!link.Local.empty() && QString::fromStdString(link.Name).compare(wanted, Qt::CaseInsensitive) == 0)
                return link.Local;
    }
    return {};
}

intptr_t THelpControl::HtmlHelpA(QWidget* caller, const char* file, unsigned command, uintptr_t data)
{
    if (!file)
        return 0;
    std::string page;
    THelpWindow* window = nullptr;
    // What `data` holds depends on the command: a topic's path in the file, a pointer to an
    // HH_AKLINK, or nothing that is read for the contents.
    switch (command) {
    case HH_DISPLAY_TOPIC:
        if (!(window = WindowFor(file)))
            return 0;
        page = data != 0 ? NormalHelpPath(reinterpret_cast<const char*>(data)) : window->File().DefaultTopic();
        break;
    case HH_DISPLAY_TOC:
        if (!(window = WindowFor(file)))
            return 0;
        page = window->File().Contents().empty() ? window->File().DefaultTopic() : kHelpContentsPage;
        break;
    case HH_KEYWORD_LOOKUP: {
        const auto* link = reinterpret_cast<const HH_AKLINK*>(data);
        // The record's size is checked before its other fields are read, and before a window is
        // made for it.
        if (!link || link->cbStruct < static_cast<int>(sizeof(HH_AKLINK)) || !(window = WindowFor(file)))
            return 0;
        page = KeywordPage(window->File().Index(), link->pszKeywords ? link->pszKeywords : "");
        if (page.empty() && link->fIndexOnFail)
            page = kHelpIndexPage;
        break;
    }
    default:
        return 0;
    }
    // A window made for this call stays hidden in windows_ when no page is found, and the next
    // command on the file uses it.
    if (page.empty())
        return 0;
    window->ShowPage(page);
    // Only a window not yet on screen is centred over the caller's, so one the user has placed
    // stays put. A caller's window of 1000 by 800 at (100, 100) puts the 760 by 560 help window at
    // (220, 220).
    if (caller && !window->isVisible())
        window->move(caller->window()->geometry().center() - window->rect().center());
    window->show();
    window->raise();
    window->activateWindow();
    return static_cast<intptr_t>(window->winId());
}

} // namespace web
