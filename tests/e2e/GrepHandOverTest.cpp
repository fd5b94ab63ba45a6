// The hand-over from the grep tool to the notebook program: the grep tool finds a hit in a
// notebook and starts the real Orrelin binary with the hit's "file?node,start,length" text as its one
// argument; that start hands it to the running instance, which opens the notebook at the node
// with exactly the hit's bytes selected.
#include "E2eSupport.h"
#include "Notebooks.h"
#include "RunningWindow.h"

#include "app/MainForm.h"
#include "editors/TextEditor.h"
#include "grep/GrepSearch.h"
#include "grep/HandOver.h"
#include "myVCL/ui/InstanceWindow.h"
#include "pages/NoteSheet.h"
#include "pages/Page.h"
#include "pages/PageControl.h"
#include "platform/vcl/ui/QtScreen.h"
#include "support/ScriptedPrompter.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

using e2e::PrivateHome;
using e2e::WaitUntil;
using win::literals::operator""_sj;

// The variables of the private home for the programs this process starts, for one test.
class HomeEnvironment {
public:
    explicit HomeEnvironment(const PrivateHome& home)
    {
        const QProcessEnvironment env = home.Environment();
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
            saved_.emplace_back(name, qgetenv(name));
            qputenv(name, env.value(QString::fromLatin1(name)).toLocal8Bit());
        }
    }
    ~HomeEnvironment()
    {
        for (const auto& [name, value] : saved_)
            qputenv(name, value);
    }

private:
    std::vector<std::pair<const char*, QByteArray>> saved_;
};

TEST(GrepHandOver, TheRunningNotebookProgramSelectsTheHitOfTheGrepTool)
{
    PrivateHome home;
    ASSERT_TRUE(home.Ok());
    const QString book = home.Notes(QStringLiteral("book.qon"));
    e2e::WriteNotebook(book);

    e2e::RunningWindow running(home);
    ASSERT_NO_FATAL_FAILURE(running.Start());
    orrelin::TfrmOrrelin& window = running.window;

    orrelin::grep::T_GrepRequest request;
    request.Find.FindStr = "本文"_sj;
    request.Find.Folder = win::QStringToSjis(home.Path("notes"));
    request.Find.FileMask = "*.qon";
    orrelin::grep::T_GrepSearch search(request, 1);
    ASSERT_TRUE(search.Run());
    ASSERT_EQ(search.Hits().size(), 1u);
    const orrelin::grep::T_FindItem& hit = search.Hits()[0];
    EXPECT_EQ(orrelin::grep::OpenFileSpec(hit), win::QStringToSjis(book) + "?\\第一章\\節B,6,4"_sj);

    {
        const HomeEnvironment environment(home);
        ASSERT_TRUE(orrelin::grep::StartNotebookProgram(win::QStringToSjis(home.Program()), hit));
    }

    orrelin::T_PageControl& pages = *window.Pages();
    ASSERT_TRUE(WaitUntil([&] { return pages.PageCount() == 1; })) << "the running window opened nothing";
    EXPECT_EQ(pages.GetPage(0)->FileName, win::QStringToSjis(book));
    ASSERT_TRUE(WaitUntil([&] {
        orrelin::T_NoteSheet* sheet = window.ActiveNoteSheet();
        return sheet && sheet->Node() && sheet->Node()->Text() == "節B"_sj;
    })) << "節B was not selected";
    orrelin::T_TextEditor& editor = *window.ActiveNoteSheet()->GetEditor();
    EXPECT_EQ(editor.SelStart(), hit.SelStart);
    EXPECT_EQ(editor.SelLength(), hit.SelLength);
    EXPECT_EQ(editor.SelText(), "本文"_sj);
}

} // namespace
