/*
 * Runs the template functions against a fake main window and compares one joined string of logged
 * calls, so the order, the texts and the absence of calls are checked together. A test sets the
 * fields of a FakeHost, hands its Seams() to the function and then reads the log. A new host is
 * built for each case, so nothing logged carries over. Japanese texts are passed in code page 932
 * and logged as UTF-8, which lets the expected strings stand as plain literals.
 */
#include "dialogs/Templates.h"

#include "support/CallLog.h"

#include "myVCL/Favo.h"
#include "platform/win/Codepage932.h"
#include "platform/win/Exception.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace orrelin;
using namespace win::literals;

namespace {

// The main window with one notebook /n/active.qon open; every call is logged (texts in UTF-8).
struct FakeHost {
    std::optional<std::string> active = std::string("/n/active.qon");
    int loadResult = 0;
    bool loadRaises = false;
    int answer = vcl::mrYes;
    int popups = 1;
    std::vector<std::string> log;

    // The closures hold this and PopupCount points at popups, so the FakeHost must stay alive and
    // in place while the returned value is in use.
    TTemplateHost Seams()
    {
        TTemplateHost h;
        h.ActiveFileName = [this] { return active; };
        h.SelectedNodeTitle = [] { return "見出し"_sj; };
        h.LoadTemplate = [this](const std::string& file, int mode) {
            // Logged before the raise, so a load that fails still shows in the log.
            log.push_back("load " + win::SjisToUtf8(file) + " " + std::to_string(mode));
            if (loadRaises)
                throw vcl::Exception("壊れています"_sj);
            return loadResult;
        };
        h.BeginBusy = [this](const std::string& text) { log.push_back("busy " + win::SjisToUtf8(text)); };
        h.EndBusy = [this] { log.push_back("idle"); };
        h.Message = [this](const std::string& text, vcl::TMsgDlgType type, vcl::TMsgDlgButtons) {
            // Any type other than mtError is logged as "ask"; the button set is not recorded.
            log.push_back((type == vcl::mtError ? "error " : "ask ") + win::SjisToUtf8(text));
            return answer;
        };
        h.UnlockFocus = [this] { log.push_back("unlock"); };
        h.PopupCount = &popups;
        return h;
    }
};

using testsupport::Joined;

} // namespace

TEST(ApplyTemplate, LoadsBelowTheSelectedNodeWhileBusy)
{
    // A result of -1 brings an error naming the file, while -2 ends silently. In the raising case
    // "idle" comes before the error, so the busy state must end even when the load throws. The
    // active notebook is refused before the busy state starts.
    const struct {
        const char* name;
        std::string file;
        int loadResult;
        bool raises;
        std::string log;
    } cases[] = {
        {"a notebook", "/t/memo.qon", 0, false, "busy 読込中...; load /t/memo.qon 1; idle"},
        {"cancelled by the page", "/t/memo.qon", -2, false, "busy 読込中...; load /t/memo.qon 1; idle"},
        {"no notebook file", "/t/memo.txt", -1, false,
         "busy 読込中...; load /t/memo.txt 1; idle; error Orrelin 用のファイルではありません。\r\n/t/memo.txt"},
        {"the load raises", "/t/memo.qon", 0, true, "busy 読込中...; load /t/memo.qon 1; idle; error 壊れています"},
        {"the active notebook itself", "/n/active.qon", 0, false, "error 自分自身にテンプレート適用はできません。"},
    };
    for (const auto& c : cases) {
        FakeHost host;
        host.loadResult = c.loadResult;
        host.loadRaises = c.raises;
        ApplyTemplate(host.Seams(), c.file, 1);
        EXPECT_EQ(Joined(host.log), c.log) << c.name;
    }
}

TEST(TemplateClick, AsksWithTheNodeTitleAndTheCaptionWithoutHotKey)
{
    // The question takes its name from the caption: "日報(&D)" is shown as "日報". A click loads with
    // mode 0.
    const struct {
        const char* name;
        std::string file;
        int answer;
        std::string log;
    } cases[] = {
        {"Yes applies with mode 0", "/t/日報.qon", vcl::mrYes,
         "ask 見出し ノードに 日報 を適用しますか？; busy 読込中...; load /t/日報.qon 0; idle"},
        {"No does nothing", "/t/日報.qon", vcl::mrNo, "ask 見出し ノードに 日報 を適用しますか？"},
        {"the active notebook itself is refused unasked", "/n/active.qon", vcl::mrYes,
         "error 自分自身にテンプレート適用はできません。"},
    };
    for (const auto& c : cases) {
        FakeHost host;
        host.answer = c.answer;
        TemplateClick(host.Seams(), win::Utf8ToSjis(c.file), "日報(&D)"_sj);
        EXPECT_EQ(Joined(host.log), c.log) << c.name;
    }

    // With no active notebook the click ends without a question or an error.
    FakeHost closed;
    closed.active.reset();
    TemplateClick(closed.Seams(), "/t/a.qon", "a");
    EXPECT_TRUE(closed.log.empty());
}

TEST(InputSupportClose, AppliesThePickedDocumentOfTheInputSupportFolder)
{
    T_FavoTreeEx tree;
    tree.AddDoc("入力支援"_sj, "/top-level/doc.qon");  // a document of that title is no folder
    // AddFolder returns the index that GetItem takes; the cast is needed to add entries below the
    // folder.
    auto* templates = static_cast<T_FavoNode*>(tree.GetItem(tree.AddFolder("テンプレート"_sj)));
    auto* support = static_cast<T_FavoNode*>(templates->GetItem(templates->AddFolder("入力支援"_sj)));
    support->AddDoc("挨拶"_sj, "/t/greeting.qon");
    support->AddFolder("sub");
    support->AddDoc("empty", "");

    // The pick is an index into the support folder: 0 is the greeting, 1 the folder, 2 the
    // document with an empty file name, and 3 is already past the end. The popup count falls by
    // one whatever was picked, but not below 0.
    const struct {
        const char* name;
        std::optional<int> pick;
        int popupsBefore;
        int popupsAfter;
        std::string log;
    } cases[] = {
        {"a document", 0, 1, 0, "unlock; busy 読込中...; load /t/greeting.qon 1; idle"},
        {"nothing picked", std::nullopt, 2, 1, "unlock"},
        {"a folder", 1, 1, 0, "unlock"},
        {"a document without a file", 2, 1, 0, "unlock"},
        {"past the end", 3, 1, 0, "unlock"},
        {"the count stays at 0", std::nullopt, 0, 0, "unlock"},
    };
    for (const auto& c : cases) {
        FakeHost host;
        host.popups = c.popupsBefore;
        InputSupportClose(host.Seams(), tree, c.pick);
        EXPECT_EQ(host.popups, c.popupsAfter) << c.name;
        EXPECT_EQ(Joined(host.log), c.log) << c.name;
    }

    // In a tree without the two folders pick 0 finds nothing, yet the focus is still unlocked.
    T_FavoTreeEx none;
    FakeHost host;
    InputSupportClose(host.Seams(), none, 0);
    EXPECT_EQ(Joined(host.log), "unlock");
}
