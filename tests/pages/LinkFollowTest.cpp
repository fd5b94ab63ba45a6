/*
 * Feeds links to FollowLink and OpenLinkAddress together with a FakeLinkActions, then compares the
 * calls it recorded, joined into one line, with the text a case expects. BooksFolder supplies the
 * files and folders those links can name, and the fake's answer field decides whether a question
 * is agreed to. An empty expected text means that the link led to no action. The later tables
 * check the helper functions for pictures, routes, targets, command lines and paths by their
 * results alone. The last test leaves the fake aside and checks the flags of the question that
 * T_DesktopLinkActions puts to a scripted prompter.
 */
#include "pages/LinkFollow.h"

#include "FakeLinkActions.h"
#include "platform/win/Codepage932.h"
#include "support/ScriptedPrompter.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

using namespace orrelin;
using namespace win::literals;

namespace {

using testsupport::FakeLinkActions;

// Puts " / " between entries, so a question followed by a start reads "ask /books/tool x /
// start|/books/tool|x in /books". No entries give "", which is how the tables state that nothing
// happened.
std::string Join(const std::vector<std::string>& lines)
{
    std::string all;
    // The separator depends on the text gathered so far and not on the position, so an empty entry
    // at the front would leave no trace in the result.
    for (const std::string& line : lines)
        all += (all.empty() ? "" : " / ") + line;
    return all;
}

// Has no trailing slash. The expected texts spell the folder out as "/books", so a change here has
// to be repeated in them and in the paths of BooksFolder.
const std::string kBooks = "/books";

// Returns a new object per call, so a case starts with its own record of calls and cannot see
// those of the case before it.
FakeLinkActions BooksFolder()
{
    FakeLinkActions actions;
    // The kind decides what a link may do with the file. In the open: cases a None file is opened
    // at once, RunBit and Program files are asked about and then started, and a DesktopEntry is
    // asked about and then opened. The Japanese names are code page 932 bytes, where the second
    // byte of 表 equals "\", so code that swaps backslashes byte by byte would break these paths.
    actions.files = {
        {"/books/tool", TRunnableKind::Program},
        {"/books/sub/tool", TRunnableKind::Program},
        {"/books/memo.txt", TRunnableKind::None},
        {"/books/run.sh", TRunnableKind::RunBit},
        {"/books/app.desktop", TRunnableKind::DesktopEntry},
        {"/books/setup.exe", TRunnableKind::Program},
        {"/usr/bin/prog", TRunnableKind::Program},
        {"/books/資料/表.txt"_sj, TRunnableKind::None},
        {"/books/ツール/表示"_sj, TRunnableKind::Program},
    };
    actions.folders = {"/", "/books/sub", "/books/資料"_sj};
    return actions;
}

struct FollowCase {
    // Becomes part of the googletest name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    std::string link;
    bool fromBrowser;
    // What the fake replies when asked. It has no bearing on a case whose expected text holds no
    // "ask".
    bool answer;
    // A started program reads "start|program|argument|... in folder". An argument that is itself
    // "|" therefore shows up as "|||", as in the case with shell words.
    std::string expected;
};

class FollowLinkTable : public testing::TestWithParam<FollowCase> {};

TEST_P(FollowLinkTable, ActsAsTheLinkSays)
{
    const FollowCase& c = GetParam();
    FakeLinkActions actions = BooksFolder();
    actions.answer = c.answer;
    // Trusted keeps its default here. The exec: cases outside a browser expect a start without a
    // question, so they also pin that default; FollowLinkUntrusted covers the other value.
    R_LinkContext context;
    context.Folder = kBooks;
    // Needed by the ">>> " cases, which would otherwise do nothing, as the test
    // Gt3LinesNeedTheSetting shows.
    context.Gt3Enabled = true;
    context.FromBrowser = c.fromBrowser;
    FollowLink(c.link, context, actions);
    EXPECT_EQ(Join(actions.calls), c.expected) << c.link;
}

// Some expectations are easy to misread. "exec:tool?; rm -rf / $(reboot) | cat" starts the tool
// with seven plain arguments, while "exec:;rm -rf ~" does nothing because no file has that name.
// "open:run.sh?x" starts the script without x, so open: drops the parameter that exec: would pass
// on. "Node:/A" does nothing because prefixes are compared with their case.
INSTANTIATE_TEST_SUITE_P(
    Links, FollowLinkTable,
    testing::Values(
        // exec: runs the program with its parameter split into arguments, never through a shell.
        FollowCase{"ExecRelative", "exec:tool", false, false, "start|/books/tool in /books"},
        FollowCase{"ExecDotSlash", "exec:./sub/tool?-a \"b c\"", false, false, "start|/books/sub/tool|-a|b c in /books"},
        FollowCase{"ExecBackslashes", "exec:.\\sub\\tool", false, false, "start|/books/sub/tool in /books"},
        FollowCase{"ExecAbsolute", "exec:/usr/bin/prog?x", false, false, "start|/usr/bin/prog|x in /books"},
        FollowCase{"ExecShellWordsStayWords", "exec:tool?; rm -rf / $(reboot) | cat", false, false,
                   "start|/books/tool|;|rm|-rf|/|$(reboot)|||cat in /books"},
        FollowCase{"ExecShellCommandIsNoFile", "exec:;rm -rf ~", false, false, ""},
        FollowCase{"ExecSubstitutionIsNoFile", "exec:$(reboot)", false, false, ""},
        FollowCase{"ExecDocumentOpens", "exec:memo.txt?ignored", false, false, "open /books/memo.txt"},
        FollowCase{"ExecMissing", "exec:nothing", false, false, ""},
        FollowCase{"ExecEmpty", "exec:", false, false, ""},
        FollowCase{"ExecFromPageRefused", "exec:tool", true, false, "ask /books/tool"},
        FollowCase{"ExecFromPageAgreed", "exec:tool?x", true, true, "ask /books/tool x / start|/books/tool|x in /books"},
        FollowCase{"ExecJapanese", "exec:.\\ツール\\表示"_sj, false, false, "start|/books/ツール/表示 in /books"_sj},
        // open: hands documents to the opener; what the opener would run waits for the user.
        FollowCase{"OpenDocument", "open:memo.txt", false, false, "open /books/memo.txt"},
        FollowCase{"OpenJapaneseTrailByte", "open:./資料/表.txt"_sj, false, false, "open /books/資料/表.txt"_sj},
        FollowCase{"OpenJapaneseBackslashes", "open:.\\資料\\表.txt"_sj, false, false, "open /books/資料/表.txt"_sj},
        FollowCase{"OpenFolder", "open:sub", false, false, "open /books/sub"},
        FollowCase{"OpenScriptRefused", "open:run.sh", false, false, "ask /books/run.sh"},
        FollowCase{"OpenScriptAgreed", "open:run.sh?x", false, true, "ask /books/run.sh / start|/books/run.sh in /books"},
        FollowCase{"OpenProgramRefused", "open:setup.exe", false, false, "ask /books/setup.exe"},
        FollowCase{"OpenDesktopEntryRefused", "open:app.desktop", false, false, "ask /books/app.desktop"},
        FollowCase{"OpenDesktopEntryAgreed", "open:app.desktop", false, true, "ask /books/app.desktop / open /books/app.desktop"},
        FollowCase{"OpenDocumentFromPage", "open:memo.txt", true, false, "open /books/memo.txt"},
        FollowCase{"OpenParentEscapes", "open:../books/memo.txt", false, false, "open /books/memo.txt"},
        FollowCase{"OpenMissing", "open:/no/such", false, false, ""},
        FollowCase{"OpenHelpAddress", "open:ms-help://MS.VSCC/x.htm", false, false, "url ms-help://MS.VSCC/x.htm"},
        FollowCase{"OpenHelpFromPage", "open:ms-help://x", true, false, "ask ms-help://x"},
        FollowCase{"OpenMail", "open:becky:<id@host>", false, false, "mail <id@host>"},
        // file: shows the file in its folder, or opens the folder; it never opens or runs.
        FollowCase{"FileShowsFile", "file:memo.txt", false, false, "show /books/memo.txt"},
        FollowCase{"FileShowsProgram", "file:tool", false, false, "show /books/tool"},
        FollowCase{"FileShowsScriptFromPage", "file:run.sh", true, false, "show /books/run.sh"},
        FollowCase{"FileOpensFolder", "file:///books/sub", false, false, "open /books/sub"},
        FollowCase{"FileJapaneseFolder", "file:.\\資料"_sj, false, false, "open /books/資料"_sj},
        FollowCase{"FileMissing", "file:/no/such", false, false, ""},
        FollowCase{"FileRootFolder", "file:/", false, false, "open /"},
        FollowCase{"FileRootFolderSlashes", "file:///", false, false, "open /"},
        // node: and ">>> " links name nodes.
        FollowCase{"NodePath", "node:/A/T", false, false, "node A/T"},
        FollowCase{"NodeOtherNotebook", "node:/home/u/b.qon?/A/T", false, false, "node /home/u/b.qon?/A/T"},
        FollowCase{"NodeRelativeNotebook", "node:b.qon?/A/T", false, false, "node b.qon?/A/T"},
        FollowCase{"NodeJapanese", "node:/表/ノード"_sj, false, false, "node 表/ノード"_sj},
        FollowCase{"NodeFromPage", "node:/A", true, false, "node A"},
        FollowCase{"NodeSpeech", "node:kestrane/aquest?voice=こんにちは"_sj, false, false, "speak こんにちは"_sj},
        FollowCase{"NodeSpeechSlash", "node:/kestrane/aquest/?T", false, false, "speak T"},
        FollowCase{"NodeSpeechEmpty", "node:kestrane/aquest?", false, false, "speak "},
        FollowCase{"Gt3Title", ">>> Title   ", false, false, "node ?Title"},
        FollowCase{"Gt3Japanese", ">>> 表題"_sj, true, false, "node ?表題"_sj},
        // Other prefixes are not this part's.
        FollowCase{"UpperCaseNode", "Node:/A", false, false, ""},
        FollowCase{"HttpIsNotHere", "http://example.com/", false, false, ""},
        FollowCase{"NoPrefix", "tool", false, false, ""}),
    [](const testing::TestParamInfo<FollowCase>& info) { return std::string(info.param.name); });

// In a notebook the user does not trust, an exec: link runs nothing without the user's word,
// asked with the command line it would run; the other links act as in a trusted one.
TEST(FollowLinkUntrusted, AnExecLinkAsksWithItsCommandLine)
{
    struct Case {
        const char* what;
        std::string link;
        bool answer;
        std::string expected;
    };
    // The question shows the parameter as written, quotes included, while the start shows it
    // split: -c "touch marker" becomes the two arguments -c and touch marker. The memo.txt case
    // shows that the question does not depend on the file being a program.
    const Case cases[] = {
        {"refused", "exec:tool?-c \"touch marker\"", false, "ask /books/tool -c \"touch marker\""},
        {"agreed", "exec:tool?-c \"touch marker\"", true,
         "ask /books/tool -c \"touch marker\" / start|/books/tool|-c|touch marker in /books"},
        {"absolute, agreed", "exec:/usr/bin/prog", true, "ask /usr/bin/prog / start|/usr/bin/prog in /books"},
        {"a document asks too", "exec:memo.txt", false, "ask /books/memo.txt"},
        {"open: asks as before", "open:run.sh", false, "ask /books/run.sh"},
        {"file: shows", "file:tool", false, "show /books/tool"},
        {"node: goes", "node:/A", false, "node A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Made anew inside the loop; a shared object would carry the calls of earlier cases into
        // the comparison.
        FakeLinkActions actions = BooksFolder();
        actions.answer = c.answer;
        R_LinkContext context;
        context.Folder = kBooks;
        // FromBrowser is left at its default, so the questions expected for exec: links come from
        // this setting.
        context.Trusted = false;
        FollowLink(c.link, context, actions);
        EXPECT_EQ(Join(actions.calls), c.expected) << c.link;
    }
}

TEST(OpenLinkAddress, WebAddressesGoOutLocalFilesOpenAsAskedAndOwnSchemesStay)
{
    struct Case {
        const char* what;
        std::string address;
        bool answer;
        std::string expected;
    };
    // The function gets no context, so the folder a program starts in has to be worked out from
    // the address: /books/tool starts in /books. The escaped path is UTF-8 behind its percent
    // signs (%E8%A1%A8 is 表) and must arrive as code page 932 to match the listed file. A file
    // address that names a host leads to no action, even though the same path exists locally.
    const Case cases[] = {
        {"web", "http://example.invalid/a?b=1", false, "url http://example.invalid/a?b=1"},
        {"secure web", "https://example.invalid/", false, "url https://example.invalid/"},
        {"mail", "mailto:a@example.invalid", false, "url mailto:a@example.invalid"},
        {"document", "file:///books/memo.txt", false, "open /books/memo.txt"},
        {"folder", "file:///books/sub", false, "open /books/sub"},
        {"escaped Japanese path", "file:///books/%E8%B3%87%E6%96%99/%E8%A1%A8.txt", false, "open /books/資料/表.txt"_sj},
        {"program refused", "file:///books/tool", false, "ask /books/tool"},
        {"program agreed", "file:///books/tool", true, "ask /books/tool / start|/books/tool in /books"},
        {"script refused", "file:///books/run.sh", false, "ask /books/run.sh"},
        {"desktop entry agreed", "file:///books/app.desktop", true, "ask /books/app.desktop / open /books/app.desktop"},
        {"missing file", "file:///books/none.txt", false, ""},
        {"file on another host", "file://host/books/memo.txt", false, ""},
        {"node", "node:/Home", false, ""},
        {"written page", "qon://doc/3", false, ""},
        {"script", "javascript:alert(1)", false, ""},
        {"data", "data:text/html,<b>x</b>", false, ""},
        {"blank", "about:blank", false, ""},
        {"no scheme", "memo.txt", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeLinkActions actions = BooksFolder();
        actions.answer = c.answer;
        OpenLinkAddress(c.address, actions);
        EXPECT_EQ(Join(actions.calls), c.expected);
    }
}

TEST(FollowLink, Gt3LinesNeedTheSetting)
{
    FakeLinkActions actions;
    R_LinkContext context;
    context.Folder = kBooks;
    // The same kind of line leads to "node ?Title" in the table above, where the setting is on.
    context.Gt3Enabled = false;
    FollowLink(">>> Title", context, actions);
    EXPECT_TRUE(actions.calls.empty());
}

// The picture a link under the mouse points to: file:, open: and exec: links whose path matches
// one of the masks and names an existing file.
TEST(LinkImageFile, PicturesOfFileOpenAndExecLinks)
{
    FakeLinkActions actions;
    actions.files = {{"/books/a.png", TRunnableKind::None}, {"/books/写真.JPG"_sj, TRunnableKind::None},
                     {"/pics/b.gif", TRunnableKind::None}, {"/books/memo.txt", TRunnableKind::None}};
    // Untidy on purpose of the check: a blank before the first mask, blanks around ";" and an
    // empty mask between two of them. The blanks must be trimmed for a.png to match, and the empty
    // mask must match nothing, or memo.txt would count as a picture.
    const std::string masks = " *.png ; *.jpg;;*.gif";
    // An empty file means that there is no picture. "file:c.png" passes the masks but is not among
    // the files, while memo.txt exists and fails the masks, so both conditions are tested apart.
    const struct {
        const char* name;
        std::string link;
        std::string file;
    } cases[] = {
        {"relative file link", "file:a.png", "/books/a.png"},
        {"dot-relative open link", "open:./a.png", "/books/a.png"},
        {"absolute exec link", "exec:///pics/b.gif", "/pics/b.gif"},
        {"mask ignores case, Japanese name", "file:写真.JPG"_sj, "/books/写真.JPG"_sj},
        {"no matching mask", "file:memo.txt", ""},
        {"missing file", "file:c.png", ""},
        {"other prefix", "node:a.png", ""},
        {"http address", "http://example.com/a.png", ""},
        {"prefix alone", "file:", ""},
        {"empty", "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LinkImageFile(c.link, masks, kBooks, actions), c.file) << c.name;
    // The file exists, so the empty result comes from the mask list: no masks means no pictures,
    // not every file.
    EXPECT_EQ(LinkImageFile("file:a.png", "", kBooks, actions), "") << "no masks";
}

TEST(PageLinkRoute, ByPrefix)
{
    struct Case {
        std::string link;
        bool msdnIsIe;
        TLinkRoute route;
    };
    const Case cases[] = {
        {"becky:<id@host>", false, TLinkRoute::Mail},
        {"exec:tool", false, TLinkRoute::PageControl},
        {"file:/x", false, TLinkRoute::PageControl},
        {"node:/A", false, TLinkRoute::PageControl},
        {"open:x", false, TLinkRoute::PageControl},
        {">>> T", false, TLinkRoute::PageControl},
        {"http://example.com/", false, TLinkRoute::Hyperlink},
        {"https://example.com/", false, TLinkRoute::Hyperlink},
        {"ftp://example.com/f", false, TLinkRoute::Hyperlink},
        {"mailto:a@b", false, TLinkRoute::Hyperlink},
        {"ms-help://x", false, TLinkRoute::Help},
        {"ms-help://x", true, TLinkRoute::Hyperlink},
        {"Node:/A", false, TLinkRoute::NodeTitle},
        {"HTTP://example.com/", false, TLinkRoute::NodeTitle},
        {">>>T", false, TLinkRoute::NodeTitle},
        {"表題"_sj, false, TLinkRoute::NodeTitle},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PageLinkRoute(c.link, c.msdnIsIe), c.route) << c.link;
}

TEST(SplitLinkTarget, TargetAndParameter)
{
    struct Case {
        std::string text;
        R_LinkTarget expected;
    };
    const Case cases[] = {
        {"exec:notepad.exe?memo.txt", {"notepad.exe", "memo.txt"}},
        {"node:/A/T", {"A/T", ""}},
        {"node:///A", {"A", ""}},
        {"node:/", {"/", ""}},
        {"exec: tool \t?a?b", {"tool", "a?b"}},
        {"no colon", {"", "no colon"}},
        {"node:/表?ソ"_sj, {"表"_sj, "ソ"_sj}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplitLinkTarget(c.text), c.expected) << c.text;
}

TEST(SplitCommandLine, WindowsRules)
{
    struct Case {
        std::string line;
        std::vector<std::string> expected;
    };
    // Backslashes count only in front of a quote. Seen without the C++ escapes, a\"b gives a"b,
    // a\\"b c" gives a\b c because the pair becomes one backslash and the quote opens a group, and
    // a\b stays as it is. A doubled quote inside a group stands for one quote.
    const Case cases[] = {
        {"", {}},
        {"  a   b\t", {"a", "b"}},
        {"\"a b\" c", {"a b", "c"}},
        {"a\\\"b", {"a\"b"}},
        {"a\\\\\"b c\"", {"a\\b c"}},
        {"a\\b", {"a\\b"}},
        {"\"a\"\"b\"", {"a\"b"}},
        // The trail byte of this character is "\": the quote after it still closes the group.
        {"\"表\" x"_sj, {"表"_sj, "x"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplitCommandLine(c.line), c.expected) << c.line;
}

TEST(LinkPath, NativeAbsolutePaths)
{
    struct Case {
        std::string path;
        std::string folder;
        std::string expected;
    };
    // The folder may end in a slash without doubling it, and an absolute path ignores it. In 表\ソ
    // the bytes hold two backslash values in a row: the first is the trail byte of 表 and must
    // stay, the second is the separator and becomes "/".
    const Case cases[] = {
        {"a.txt", "/books", "/books/a.txt"},
        {"./a.txt", "/books/", "/books/a.txt"},
        {".\\sub\\a.txt", "/books", "/books/sub/a.txt"},
        {"../x", "/books/sub", "/books/x"},
        {"/etc/x", "/books", "/etc/x"},
        {"表\\ソ"_sj, "/books", "/books/表/ソ"_sj},
        {"./能/表"_sj, "/ノート"_sj, "/ノート/能/表"_sj},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LinkPath(c.path, c.folder), c.expected) << c.path;
}

}  // namespace

namespace {

// The question before an exec: link of a notebook not trusted runs names the command line, and
// いいえ is its default: a double click on the link that ends on Enter runs nothing.
TEST(DesktopLinkActionsTest, TheRunQuestionNamesTheCommandAndDefaultsToNo)
{
    // Both replies are run, so a ConfirmRun that returned a fixed value would fail one of them.
    for (const int answer : {win::IDYES, win::IDNO}) {
        testsupport::ScriptedPrompter prompter;
        prompter.Answer(answer, "/bin/sh -c x");
        T_DesktopLinkActions actions;
        EXPECT_EQ(actions.ConfirmRun("/bin/sh -c x"), answer == win::IDYES);
        // Has to stop the test on failure, because front() on an empty list is undefined.
        ASSERT_EQ(prompter.Asked().size(), 1u);
        const unsigned flags = prompter.Asked().front().flags;
        // The lowest four bits of the flags hold the button set and the bits of 0xF00 the default
        // button. With MB_YESNO the second button is No.
        EXPECT_EQ(flags & 0xF, win::MB_YESNO);
        EXPECT_EQ(flags & 0xF00, win::MB_DEFBUTTON2);
    }
}

} // namespace
