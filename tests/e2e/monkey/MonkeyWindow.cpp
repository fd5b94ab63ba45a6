#include "monkey/MonkeyWindow.h"

#include "app/MainDesktop.h"
#include "pages/LinkFollow.h"
#include "pages/NoteControl.h"
#include "pages/Page.h"
#include "pages/PageControl.h"
#include "platform/vcl/ui/Actions.h"
#include "platform/win/Codepage932.h"
#include "storage/ui/Password.h"
#include "support/GlDrivers.h"
#include "support/XTestInput.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>


namespace monkey {

namespace {

// Commands whose work lies outside the window: ending the program, other programs and windows
// (grep tool, external tools, macros, help, typing into another window, opening attachments),
// registering file types, and those that would put the notebook out of the run's reach (closing
// it, prohibiting its saves, enciphering it with a password the check does not know). Their
// actions do nothing here.
constexpr const char* kLeftOut[] = {
    "acFileExit",      "acFileClose",       "acFileCloseAll", "acFileCloseOther", "acFileCloseRight", "acEditReadFile",
    "acFindGrep",
    "acToolCmd1",      "acToolCmd2",        "acToolCmd3",     "acToolMac1",       "acToolMac2",       "acToolMac3",
    "acToolMacButton", "acToolPasteWindow", "acToolRelation", "acToolCrypt",      "acHelpUser",       "acHelpEdit",
    "acHelpContents",  "acHelpMacro",       "acHelpPpa",      "acAttachOpen",     "acAttachEdit",     "acAttachEditAs"};

// The desktop of the run: nothing leaves the program.
class TQuietDesktop : public orrelin::T_MainDesktop {
public:
    bool OpenHelp(const std::string&) override { return false; }
    bool KeywordHelp(const std::string&, const std::string&) override { return false; }
    bool HelpContents(const std::string&) override { return false; }
    bool StartProgram(const std::string&, const std::vector<std::string>&) override { return false; }
    orrelin::TPasteOutcome PasteFields(const std::string&, int) override { return orrelin::TPasteOutcome::Unavailable; }
    void OpenUrl(const std::string&) override {}
};

// Link following of the run: links within the program are followed, nothing outside starts.
class TQuietLinks : public orrelin::T_LinkActions {
public:
    explicit TQuietLinks(orrelin::T_LinkActions& desktop) : desktop_(desktop) {}
    void StartProgram(const std::vector<std::string>&, const std::string&) override {}
    void OpenPath(const std::string&) override {}
    void OpenUrl(const std::string&) override {}
    void ShowInFolder(const std::string&) override {}
    void OpenNodeLink(const std::string& target) override { desktop_.OpenNodeLink(target); }
    void Speak(const std::string&) override {}
    void OpenMail(const std::string&) override {}
    bool ConfirmRun(const std::string&) override { return false; }
    bool FileExists(const std::string& path) override { return desktop_.FileExists(path); }
    bool DirectoryExists(const std::string& path) override { return desktop_.DirectoryExists(path); }
    orrelin::TRunnableKind RunnableKindOf(const std::string& path) override { return desktop_.RunnableKindOf(path); }

private:
    orrelin::T_LinkActions& desktop_;
};

} // namespace

int TMonkeyPrompter::RunModal(vcl::TModalDialog& dialog)
{
    if (auto* password = dynamic_cast<orrelin::TfrmPassword*>(&dialog)) {
        dialog.Prepare();
        password->edtPassword->setText(QString::fromLatin1(kPassword));
        password->btnOk->click();
        return password->result();
    }
    return vcl::TQtPrompter::RunModal(dialog);
}

MonkeyWindowTest::MonkeyWindowTest() : input(std::make_unique<testsupport::XTestInput>()) {}

// A window that showed a page leaves the GL driver loaded, so that a sanitized build names its
// leaks.
MonkeyWindowTest::~MonkeyWindowTest()
{
    testsupport::KeepGlDriversLoaded();
}

void MonkeyWindowTest::StartWindow(TBook book)
{
    ASSERT_TRUE(home.Ok());
    ASSERT_TRUE(input->Usable()) << "no XTEST on this display";
    const QString notebook = home.Notes(QStringLiteral("monkey.qon"));
    WriteBook(book, win::QStringToSjis(notebook));

    window = std::make_unique<orrelin::TfrmOrrelin>(win::QStringToSjis(home.Path("config") + QStringLiteral("/Orrelin.ini")));
    window->SetDesktop(std::make_unique<TQuietDesktop>());
    window->FormCreate();
    window->resize(1000, 720);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    links = std::make_unique<TQuietLinks>(window->Pages()->LinkActions());
    window->Pages()->SetLinkActions(links.get());
    for (const char* name : kLeftOut)
        window->Actions()[name].OnExecute = [](vcl::TObject*) {};
    window->OpenFileSpec(win::QStringToSjis(notebook), false, false);
    ASSERT_TRUE(e2e::WaitUntil([&] { return window->ActivePage() != nullptr; })) << "the notebook did not open";
    if (book == TBook::Pages && !window->ActivePage()->Notes()->BrowserView())
        window->Actions()["acViewBrowser"].Execute();
}

} // namespace monkey
