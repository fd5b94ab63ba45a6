#include "pages/LinkFollow.h"

#include "editors/EditorExData.h"
#include "platform/vcl/FileNames.h"
#include "platform/vcl/Guard.h"
#include "platform/vcl/Format.h"
#include "platform/vcl/Prompter.h"
#include "platform/vcl/StrUtils.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/Codepage932.h"
#include "platform/win/DesktopOpener.h"
#include "platform/win/Files.h"

#include <QDesktopServices>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QUrl>

using namespace win::literals;

namespace orrelin {

namespace {

using vcl::StartsWith;

int browserLinkDepth = 0;

// Where the text after the colon at `colon` starts: every "/" right after it skipped, never the
// last character.
size_t AfterSlashes(std::string_view text, size_t colon)
{
    size_t start = colon + 1;
    while (start + 1 < text.size() && text[start] == '/')
        ++start;
    return std::min(start, text.size());
}

// The slashes skipped after a five-character prefix stand before a drive letter in links written
// elsewhere ("file:///C:/x"); here the first of them is the root of an absolute path.
std::string Rooted(std::string_view link, std::string path)
{
    return link.size() > 5 && link[5] == '/' ? "/" + path : path;
}

// Opens an existing file or folder: a program or a script with its run bit starts (with the
// arguments of `parameter` for an exec: link), anything else goes to the desktop's opener. An
// exec: link in a note of a trusted notebook runs as written; one of a notebook not trusted, what
// a page in the browser pane asks to run, and a file that opening would run, wait for the user's
// word, asked with the command line that would run.
void OpenOrRun(const std::string& path, bool exec, const std::string& parameter, bool unasked,
               const std::string& folder, T_LinkActions& actions)
{
    if (!actions.FileExists(path) && !actions.DirectoryExists(path))
        return;
    const TRunnableKind kind = actions.DirectoryExists(path) ? TRunnableKind::None : actions.RunnableKindOf(path);
    const bool ask = exec ? !unasked : kind != TRunnableKind::None;
    if (ask && !actions.ConfirmRun(parameter.empty() ? path : path + " " + parameter))
        return;
    if (kind == TRunnableKind::Program || kind == TRunnableKind::RunBit) {
        std::vector<std::string> argv{path};
        for (std::string& arg : SplitCommandLine(parameter))
            argv.push_back(std::move(arg));
        actions.StartProgram(argv, folder);
        return;
    }
    // A document, a folder, or a desktop entry the user agreed to start: the opener takes it.
    actions.OpenPath(path);
}

}  // namespace

TLinkRoute PageLinkRoute(std::string_view link, bool msdnIsIe)
{
    if (StartsWith(link, "becky:"))
        return TLinkRoute::Mail;
    for (std::string_view prefix : {"exec:", "file:", "node:", "open:", ">>> "}) {
        if (StartsWith(link, prefix))
            return TLinkRoute::PageControl;
    }
    // Secure web and file-transfer addresses go where plain web addresses go; looked up as a
    // node title they would only ever find nothing.
    for (std::string_view prefix : {"http:", "https:", "ftp:", "mailto:"}) {
        if (StartsWith(link, prefix))
            return TLinkRoute::Hyperlink;
    }
    if (StartsWith(link, "ms-help:"))
        return msdnIsIe ? TLinkRoute::Hyperlink : TLinkRoute::Help;
    return TLinkRoute::NodeTitle;
}

R_LinkTarget SplitLinkTarget(std::string_view text)
{
    const size_t colon = text.find(':');
    if (colon == std::string_view::npos)
        return {std::string(), std::string(text)};
    const std::string_view rest = text.substr(AfterSlashes(text, colon));
    const size_t question = rest.find('?');
    if (question == std::string_view::npos)
        return {std::string(rest), std::string()};
    return {vcl::Trim(rest.substr(0, question)), std::string(rest.substr(question + 1))};
}

std::string LinkPath(std::string_view path, std::string_view folder)
{
    std::string slashed;
    slashed.reserve(path.size());
    for (size_t i = 0; i < path.size();) {
        const size_t length = win::CharLengthAt(path, i);
        if (length == 1 && path[i] == '\\')
            slashed += '/';
        else
            slashed.append(path.substr(i, length));
        i += length;
    }
    if (slashed.empty() || slashed.front() != '/')
        slashed = vcl::IncludeTrailingPathDelimiter(folder) + slashed;
    return vcl::ExpandFileName(slashed);
}

void FollowNodeLink(const std::string& target, const std::string& parameter, T_LinkActions& actions)
{
    if (target == "kestrane/aquest" || target == "kestrane/aquest/") {
        std::string text = parameter;
        if (const size_t voice = text.find("voice="); voice != std::string::npos)
            text.erase(voice, 6);
        actions.Speak(text);
        return;
    }
    actions.OpenNodeLink(parameter.empty() ? target : target + "?" + parameter);
}

std::string LinkImageFile(std::string_view link, std::string_view masks, std::string_view folder, T_LinkActions& actions)
{
    if (!StartsWith(link, "file:") && !StartsWith(link, "open:") && !StartsWith(link, "exec:"))
        return {};
    const std::string_view rest = link.substr(AfterSlashes(link, 4));
    if (rest.empty())
        return {};
    bool matches = false;
    for (size_t from = 0; from <= masks.size() && !matches;) {
        size_t end = masks.find(';', from);
        if (end == std::string_view::npos)
            end = masks.size();
        const std::string mask = vcl::Trim(masks.substr(from, end - from));
        matches = !mask.empty() && MatchesMask(rest, mask);
        from = end + 1;
    }
    if (!matches)
        return {};
    const std::string path = LinkPath(Rooted(link, std::string(rest)), folder);
    return actions.FileExists(path) ? path : std::string();
}

void FollowLink(std::string_view link, const R_LinkContext& context, T_LinkActions& actions)
{
    if (StartsWith(link, ">>> ")) {
        if (!context.Gt3Enabled)
            return;
        std::string title(link.substr(4));
        while (!title.empty() && title.back() == ' ')
            title.pop_back();
        FollowNodeLink(std::string(), title, actions);
        return;
    }
    const R_LinkTarget split = SplitLinkTarget(link);
    if (StartsWith(link, "node:")) {
        // "node:/home/u/b.qon?/A/T" names another notebook by its absolute path: the slash that
        // the split skips is the root of that path here, not a separator.
        std::string target = split.Target;
        const bool speech = target == "kestrane/aquest" || target == "kestrane/aquest/";
        if (!speech && !split.Parameter.empty() && !target.empty() && link.size() > 5 && link[5] == '/')
            target = "/" + target;
        FollowNodeLink(target, split.Parameter, actions);
        return;
    }
    const bool exec = StartsWith(link, "exec:");
    const bool open = StartsWith(link, "open:");
    const bool file = StartsWith(link, "file:");
    if (!exec && !open && !file)
        return;

    // Addresses of other schemes pass unexpanded; they are never run as files.
    if (StartsWith(split.Target, "ms-help:") || StartsWith(split.Target, "becky:")) {
        if (context.FromBrowser && !actions.ConfirmRun(split.Target))
            return;
        if (StartsWith(split.Target, "becky:"))
            actions.OpenMail(split.Target.substr(6));
        else
            actions.OpenUrl(split.Target);
        return;
    }
    if (split.Target.empty())
        return;
    const std::string path = LinkPath(Rooted(link, split.Target), context.Folder);

    if (file) {
        // The file manager shows the file or the folder; nothing is opened or run.
        if (actions.DirectoryExists(path))
            actions.OpenPath(path);
        else if (actions.FileExists(path))
            actions.ShowInFolder(path);
        return;
    }
    OpenOrRun(path, exec, exec ? split.Parameter : std::string(), context.Trusted && !context.FromBrowser,
              context.Folder, actions);
}

void OpenLinkAddress(std::string_view address, T_LinkActions& actions)
{
    if (StartsWith(address, "http")) {
        actions.OpenUrl(std::string(address));
        return;
    }
    const QUrl url(win::SjisToQString(std::string(address)));
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("file")) {
        if (!url.isLocalFile() || !url.host().isEmpty())
            return;
        const std::string path = win::SjisPath(QFile::encodeName(url.toLocalFile()));
        OpenOrRun(path, false, {}, false, vcl::ExtractFileDir(path), actions);
        return;
    }
    // The program's own addresses and scripts have no program of their own to open them.
    for (const char* own : {"node", "qon", "qon-folder", "about", "javascript", "data", "blob", "mhtml"}) {
        if (scheme == QLatin1String(own))
            return;
    }
    if (!scheme.isEmpty())
        actions.OpenUrl(std::string(address));
}

T_BrowserLinkScope::T_BrowserLinkScope()
{
    ++browserLinkDepth;
}

T_BrowserLinkScope::~T_BrowserLinkScope()
{
    --browserLinkDepth;
}

bool T_BrowserLinkScope::Active()
{
    return browserLinkDepth > 0;
}

// Desktop actions -------------------------------------------------------------------------------

void T_DesktopLinkActions::StartProgram(const std::vector<std::string>& argv, const std::string& folder)
{
    if (argv.empty())
        return;
    QStringList arguments;
    for (size_t i = 1; i < argv.size(); ++i)
        arguments << win::SjisToQString(argv[i]);
    QProcess::startDetached(QFile::decodeName(win::NativePath(argv[0])), arguments,
                            folder.empty() ? QString() : QFile::decodeName(win::NativePath(folder)));
}

void ReportNoDesktopOpener(const std::string& shown)
{
    vcl::MessageDlg("\""_sj + shown + "\" を開けません。\r\nデスクトップで開くためのプログラム（xdg-open など）が見つかりません。"_sj,
                    vcl::mtError, {vcl::mbOK});
}

std::string OpenerFailureText(const std::string& shown, int exitCode)
{
    // The codes the desktop's opener documents for its failures.
    std::string reason;
    switch (exitCode) {
    case 1: reason = "開き方の指定が正しくありません"_sj; break;
    case 2: reason = "開くファイルがありません"_sj; break;
    case 3: reason = "開くためのプログラムが見つかりません"_sj; break;
    case 4: reason = "開くプログラムが失敗しました"_sj; break;
    default: break;
    }
    const std::string code = exitCode < 0 ? "異常終了"_sj : vcl::Format("終了コード %d"_sj, {exitCode});
    return "\""_sj + shown + "\" を開けません。\r\nデスクトップの開くプログラムが失敗を報告しました（"_sj + code
           + (reason.empty() ? std::string() : "："_sj + reason) + "）。"_sj;
}

bool OpenWithDesktop(const QUrl& url, const std::string& shown)
{
    const auto failed = [shown](int exitCode) {
        vcl::Guarded([&] { vcl::MessageDlg(OpenerFailureText(shown, exitCode), vcl::mtError, {vcl::mbOK}); });
    };
    switch (win::StartDesktopOpener(url, failed)) {
    case win::TOpenerStart::Started:
        return true;
    case win::TOpenerStart::NotStarted:
        vcl::MessageDlg("\""_sj + shown + "\" を開けません。\r\nデスクトップの開くプログラム（"_sj
                            + win::QStringToSjis(win::DesktopOpenerProgram()) + "）を起動できません。"_sj,
                        vcl::mtError, {vcl::mbOK});
        return false;
    case win::TOpenerStart::NoOpener:
        break;
    }
    // Without the opener program, Qt's own look-up (a browser the environment names, a portal)
    // is the last try; it fails only when it finds nothing to hand the address to.
    if (QDesktopServices::openUrl(url))
        return true;
    ReportNoDesktopOpener(shown);
    return false;
}

void T_DesktopLinkActions::OpenPath(const std::string& path)
{
    OpenWithDesktop(QUrl::fromLocalFile(QFile::decodeName(win::NativePath(path))), path);
}

void T_DesktopLinkActions::OpenUrl(const std::string& url)
{
    OpenWithDesktop(QUrl(win::SjisToQString(url)), url);
}

void T_DesktopLinkActions::ShowInFolder(const std::string& path)
{
    OpenPath(vcl::ExtractFileDir(path));
}

void T_DesktopLinkActions::OpenNodeLink(const std::string& target)
{
    if (OnOpenNodeLink)
        OnOpenNodeLink(target);
}

void T_DesktopLinkActions::Speak(const std::string& text)
{
    if (OnSpeak)
        OnSpeak(text);
}

void T_DesktopLinkActions::OpenMail(const std::string& text)
{
    if (OnOpenMail)
        OnOpenMail(text);
}

bool T_DesktopLinkActions::ConfirmRun(const std::string& commandLine)
{
    const std::string text = vcl::Format("%s\r\n\r\nこのリンクはプログラムを実行します。実行しますか？"_sj, {commandLine});
    // いいえ is the default: a double click that ends on Enter runs nothing.
    return vcl::MessageBox(text, {}, win::MB_YESNO | win::MB_ICONWARNING | win::MB_DEFBUTTON2) == win::IDYES;
}

bool T_DesktopLinkActions::FileExists(const std::string& path)
{
    return win::FileExists(path);
}

bool T_DesktopLinkActions::DirectoryExists(const std::string& path)
{
    return win::DirectoryExists(path);
}

TRunnableKind T_DesktopLinkActions::RunnableKindOf(const std::string& path)
{
    try {
        return RunnableFileKind(path);
    } catch (...) {
        // A file that cannot be read is taken as runnable: the user decides.
        return TRunnableKind::RunBit;
    }
}

}  // namespace orrelin
