// The main window driven from outside its commands, offscreen: files dropped on it, the Space
// key, the application turning inactive and active again, the active file name, the tray menu,
// stay-on-top, and what the loaded settings give the page control.
#include "app/MainForm.h"
#include "app/MainMessages.h"

#include "dialogs/DropSelect.h"
#include "editors/EditEx.h"
#include "editors/EditorExData.h"
#include "editors/RichEditEx.h"
#include "myVCL/ui/TaskTray.h"
#include "pages/AttachListView.h"
#include "pages/NoteControl.h"
#include "pages/NoteSheet.h"
#include "pages/Page.h"
#include "pages/PageControl.h"
#include "platform/vcl/Screen.h"
#include "platform/vcl/ui/Actions.h"
#include "platform/win/Clock.h"
#include "platform/win/Codepage932.h"
#include "storage/Files.h"
#include "storage/IniFile.h"
#include "storage/TreeNode.h"
#include "storage/ui/TreeViewEx.h"
#include "support/FileBytes.h"
#include "support/ScriptedPrompter.h"
#include "support/WindowGone.h"
#include "support/SettleWidgets.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <QUrl>

#include <QFontDatabase>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using orrelin::T_NoteSheet;
using orrelin::T_TreeNode;
using orrelin::TfraPage;
using orrelin::TfrmDropSelect;
using orrelin::TfrmOrrelin;
using testsupport::Spit;
using win::literals::operator""_sj;

// A notebook of a rich root and the nodes named, plain text unless named "r..."; "w..." nodes
// are wiki nodes, "ro..." nodes read-only, "long" holds many lines.
void WriteBook(const std::string& path, const std::vector<std::string>& titles)
{
    orrelin::T_NewNodeDefaults defaults;
    vcl::TTreeNodes nodes;
    nodes.SetNodeFactory(T_TreeNode::Factory(defaults));
    auto* root = static_cast<T_TreeNode*>(nodes.AddChild(nullptr, "root"));
    root->Body = "{\\rtf1 root\\par}";
    root->KeepIndex = -1;
    for (const std::string& title : titles) {
        auto* node = static_cast<T_TreeNode*>(nodes.AddChild(root, title));
        node->KeepIndex = -1;
        if (title.starts_with("r")) {
            node->Body = "{\\rtf1 " + title + "\\par}";
            node->ReadOnly = title.starts_with("ro");
            continue;
        }
        node->DocType = T_TreeNode::kDocTxt;
        node->Body = title + "\r\n";
        if (title.starts_with("w"))
            node->Ext = "wiki";
        if (title == "long")
            for (int i = 0; i < 500; ++i)
                node->Body.Append("line " + std::to_string(i) + "\r\n");
    }
    orrelin::T_NoteFile file;
    file.SaveToFile(path, {}, "", "", root);
}

T_TreeNode* FindTitle(const TfraPage& page, const std::string& title)
{
    for (vcl::TTreeNode* n = page.Tree()->Items().GetFirstNode(); n; n = n->GetNext())
        if (n->Text() == title)
            return orrelin::T_TreeViewEx::AsNode(n);
    return nullptr;
}

class MainMessagesTest : public testing::Test {
protected:
    MainMessagesTest() : form(Path("Orrelin.ini")) {}

    void Create()
    {
        form.FormCreate();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        // Nothing here depends on painting, and painting a plain-text editor inside the window
        // offscreen crashes in the editor engine.
        form.setUpdatesEnabled(false);
    }
    std::string Path(const std::string& name) const { return dir.filePath(QString::fromStdString(name)).toStdString(); }
    void Settle() { testsupport::SettleWidgets(clock); }

    // The notebook "book.qon" (nodes as WriteBook) opened, node `shown` in its node tab.
    TfraPage& OpenBook(const std::vector<std::string>& titles, const std::string& shown)
    {
        WriteBook(Path("book.qon"), titles);
        form.OpenFileSpec(Path("book.qon"), false, false);
        Settle();
        TfraPage* page = form.ActivePage();
        EXPECT_NE(page, nullptr);
        page->ShowNode(FindTitle(*page, shown), false);
        Settle();
        return *page;
    }
    T_NoteSheet& Sheet()
    {
        T_NoteSheet* sheet = form.ActiveNoteSheet();
        EXPECT_NE(sheet, nullptr);
        return *sheet;
    }
    // A file of `bytes` in the test folder; its name.
    std::string File(const std::string& name, const std::string& bytes = "data")
    {
        Spit(Path(name), bytes);
        return Path(name);
    }

    // Drags `files` over `target` and drops them at its centre, as the desktop does.
    static void Drop(QWidget* target, const std::vector<std::string>& files)
    {
        QMimeData data;
        QList<QUrl> urls;
        for (const std::string& file : files)
            urls.append(QUrl::fromLocalFile(QFile::decodeName(QByteArray::fromStdString(file))));
        data.setUrls(urls);
        const QPointF at = QRectF(target->rect()).center();
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        EXPECT_TRUE(drop.isAccepted());
    }
    // The next question is the drop dialog, answered by choosing `item` and OK, or by Cancel
    // (item -1); `shown` receives the text of its link item.
    void AnswerDropDialog(int item, std::string* shown = nullptr)
    {
        prompter.AnswerDialog<TfrmDropSelect>([item, shown](TfrmDropSelect& dialog) {
            if (shown)
                *shown = win::QStringToSjis(dialog.rdoSelect[TfrmDropSelect::kDropLink]->text());
            if (item < 0) {
                dialog.btnCancel->click();
            } else {
                dialog.rdoSelect[static_cast<size_t>(item)]->click();
                dialog.btnOk->click();
            }
            return dialog.result();
        });
    }
    static void SetApplicationState(Qt::ApplicationState state)
    {
        QApplicationStateChangeEvent event(state);
        QApplication::sendEvent(qApp, &event);
    }

    win::TFakeClock clock;
    vcl::TFixedScreen screen{1, {0, 0, 1024, 740}, {0, 0, 1024, 768}};
    vcl::TScreenScope screenScope{screen};
    testsupport::ScriptedPrompter prompter;
    QTemporaryDir dir;
    TfrmOrrelin form;
};

// Without a writable notebook there is nothing to attach to or link into: the files open.
TEST_F(MainMessagesTest, DropsOpenNotebooksWithoutAskingWhenNothingWritableIsOpen)
{
    Create();
    WriteBook(Path("a.qon"), {"a"});
    WriteBook(Path("b.qon"), {"b"});
    Drop(&form, {Path("a.qon"), Path("b.qon")});
    Settle();
    ASSERT_EQ(form.Pages()->PageCount(), 2);
    EXPECT_EQ(form.Pages()->GetPage(0)->FileName, Path("a.qon"));
    EXPECT_EQ(form.Pages()->GetPage(1)->FileName, Path("b.qon"));

    const struct {
        const char* name;
        void (*lock)(TfraPage&);
    } cases[] = {
        {"read-only notebook", [](TfraPage& p) { p.SetState(TfraPage::kStateReadOnly, true); }},
        {"file not writable at load", [](TfraPage& p) { p.ReadOnlyFile = true; }},
    };
    for (const auto& c : cases) {
        WriteBook(Path("c.qon"), {"c"});
        TfraPage* active = form.ActivePage();
        c.lock(*active);
        Drop(form.ActivePage()->Tree(), {Path("c.qon")});
        Settle();
        EXPECT_EQ(form.ActivePage()->FileName, Path("c.qon")) << c.name;
        form.Pages()->DeletePage(form.Pages()->GetActivePageIndex());
        active->SetState(TfraPage::kStateReadOnly, false);
        active->ReadOnlyFile = false;
    }
    EXPECT_TRUE(prompter.Asked().empty());
}

TEST_F(MainMessagesTest, DropOnTheAttachmentListAttachesWithoutAsking)
{
    Create();
    TfraPage& page = OpenBook({"n"}, "n");
    page.AttachFile(File("first.txt"));
    Settle();
    ASSERT_NE(Sheet().AttachList(), nullptr);
    ASSERT_TRUE(Sheet().AttachList()->isVisible());

    Drop(Sheet().AttachList()->viewport(), {File("second.txt"), Path("missing.txt"), File("third.txt")});
    Settle();
    std::vector<std::string> names;
    for (const orrelin::R_Attach& attach : Sheet().Node()->Attachments)
        names.push_back(attach.FileName);
    EXPECT_EQ(names, (std::vector<std::string>{"first.txt", "second.txt", "third.txt"}));
    EXPECT_TRUE(prompter.Asked().empty());
}

// A file too large for a notebook ends the drop: the files before it stay attached, those after
// it are not attached.
TEST_F(MainMessagesTest, OversizedAttachmentEndsTheDropWithAMessage)
{
    Create();
    TfraPage& page = OpenBook({"n"}, "n");
    page.AttachFile(File("first.txt"));
    Settle();
    {
        QFile big(QString::fromStdString(Path("big.bin")));
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        ASSERT_TRUE(big.resize(qint64{orrelin::kMaxRecordSize} + 1));  // sparse: no 16 MB written
    }
    File("fits.bin", std::string(16, 'x'));
    prompter.Answer(vcl::mrOk, "添付ファイルサイズが大きすぎます。\r\nbig.bin（16,777,216 バイト）\r\n"
                               "添付できるのは1ファイル16,777,215バイトまでです。"_sj);
    Drop(Sheet().AttachList()->viewport(), {File("before.txt"), Path("big.bin"), File("after.txt")});
    Settle();
    std::vector<std::string> names;
    for (const orrelin::R_Attach& attach : Sheet().Node()->Attachments)
        names.push_back(attach.FileName);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"before.txt", "first.txt"}));
    EXPECT_EQ(prompter.Asked().at(0).type, vcl::mtError);
}

// Anywhere else the dialog asks; Cancel leaves everything as it was, a choice does its part.
TEST_F(MainMessagesTest, DropElsewhereAsksWhatToDo)
{
    Create();
    TfraPage& page = OpenBook({"n", "wn"}, "n");
    ASSERT_TRUE(QDir(dir.path()).mkpath("sub"));
    File("sub/x.txt");
    const std::string file = Path("sub/x.txt");
    QWidget* tree = page.Tree();

    AnswerDropDialog(-1);
    Drop(tree, {file});
    Settle();
    EXPECT_EQ(form.Pages()->PageCount(), 1);
    EXPECT_TRUE(Sheet().Node()->Attachments.empty());
    EXPECT_EQ(Sheet().GetText(), "n\r\n");
    EXPECT_FALSE(page.Modified());

    const struct {
        std::string node;
        std::string item;  // the dialog's third item
        std::string inserted;
    } cases[] = {
        {"n", "<open:>", "<open:./sub/x.txt>"},
        {"wn", "[[[画像]]]"_sj, "[[[./sub/x.txt]]]"},
    };
    for (const auto& c : cases) {
        page.ShowNode(FindTitle(page, c.node), false);
        Settle();
        Sheet().SetSelection(0, 0);
        std::string shown;
        AnswerDropDialog(TfrmDropSelect::kDropLink, &shown);
        Drop(tree, {file});
        EXPECT_EQ(shown, c.item) << c.node;
        EXPECT_EQ(Sheet().GetText(), c.inserted + c.node + "\r\n");
    }

    AnswerDropDialog(TfrmDropSelect::kDropAttach);
    Drop(tree, {file});
    ASSERT_EQ(Sheet().Node()->Attachments.size(), 1u);
    EXPECT_EQ(Sheet().Node()->Attachments[0].FileName, "x.txt");

    // The dialog offers the last choice again.
    prompter.AnswerDialog<TfrmDropSelect>([](TfrmDropSelect& dialog) {
        EXPECT_EQ(dialog.ItemIndex(), TfrmDropSelect::kDropAttach);
        dialog.btnCancel->click();
        return dialog.result();
    });
    Drop(tree, {file});
}

// A name that would end its link early is refused with a message; the other files of the drop
// are still linked.
TEST_F(MainMessagesTest, NamesThatWouldBreakTheirLinkAreRefused)
{
    Create();
    OpenBook({"n"}, "n");
    Sheet().SetSelection(0, 0);
    AnswerDropDialog(TfrmDropSelect::kDropLink);
    prompter.Answer(vcl::mrOk, "リンクにできません"_sj);
    Drop(form.ActivePage()->Tree(), {File("a>b.txt"), File("ok.txt")});
    Settle();
    EXPECT_EQ(Sheet().GetText(), "<open:./ok.txt>n\r\n");
    EXPECT_NE(prompter.Asked().back().text.find("a>b.txt"), std::string::npos);
}

TEST(LinkNameFits, RefusesWhatWouldEndTheLink)
{
    const struct {
        std::string name;
        bool plain;
        bool wiki;
    } cases[] = {
        {"./a b/c.txt", true, true},
        {"a>b.txt", false, true},
        {"a]]]b.txt", true, false},
        {"a]b]]c", true, true},
        {"name]", true, false},  // "[[[name]]]]" would end before the last "]"
        {"a\nb", false, false},
        {"a\tb", false, false},
        {"表]]]"_sj, true, false},
        {"\x83\x5D]]x", true, true},  // a trail byte 0x5D is no bracket
    };
    for (const auto& c : cases) {
        EXPECT_EQ(orrelin::LinkNameFits(c.name, false), c.plain) << c.name;
        EXPECT_EQ(orrelin::LinkNameFits(c.name, true), c.wiki) << c.name;
    }
}

TEST_F(MainMessagesTest, ActiveFileNameForFileLinks)
{
    Create();
    ASSERT_TRUE(form.Pages()->OnGetActiveFileName);
    EXPECT_EQ(form.Pages()->OnGetActiveFileName(), "");
    form.Pages()->NewFile();
    Settle();
    ASSERT_NE(form.ActivePage(), nullptr);
    EXPECT_EQ(form.GetActiveFileName(), "") << "an unsaved notebook has no file name";
    OpenBook({"n"}, "n");
    EXPECT_EQ(form.GetActiveFileName(), Path("book.qon"));
    EXPECT_EQ(form.Pages()->OnGetActiveFileName(), Path("book.qon"));
}

// Space pages a node that cannot be edited, or any node while the tree has the focus; in an
// editable node it types a blank.
TEST_F(MainMessagesTest, SpacePagesTheNodeViewWhereItCannotType)
{
    Create();
    OpenBook({"long"}, "long");
    auto& editor = Sheet().PlainEditor();
    QScrollBar* bar = editor.verticalScrollBar();
    auto press = [&](QWidget* target, Qt::KeyboardModifiers modifiers) {
        target->setFocus();
        // A typed key goes to the control that has the focus.
        QTest::keyClick(form.focusWidget(), Qt::Key_Space, modifiers);
        QCoreApplication::processEvents();
    };

    press(&editor, Qt::NoModifier);
    EXPECT_EQ(bar->value(), 0);
    EXPECT_EQ(Sheet().GetText().substr(0, 5), " long");

    press(form.ActivePage()->Tree(), Qt::NoModifier);
    const int onePage = bar->value();
    EXPECT_GT(onePage, 0);

    // Taking the focus brings the editor's caret back into view.
    Sheet().SetFlag(T_NoteSheet::kFlagReadOnly, true);
    editor.setFocus();
    QCoreApplication::processEvents();
    const int before = bar->value();
    press(&editor, Qt::NoModifier);
    EXPECT_EQ(bar->value(), before + onePage);
    press(&editor, Qt::ShiftModifier);
    EXPECT_EQ(bar->value(), before);
    EXPECT_EQ(Sheet().GetText().substr(0, 5), " long");
}

TEST_F(MainMessagesTest, InactiveApplicationKeepsTheRichEditorReadOnly)
{
    Create();
    OpenBook({"r1", "ro2"}, "r1");
    auto readOnly = [this] { return Sheet().RichEditor().GetOption(5); };
    ASSERT_FALSE(readOnly());

    SetApplicationState(Qt::ApplicationInactive);
    EXPECT_TRUE(readOnly());
    SetApplicationState(Qt::ApplicationHidden);
    SetApplicationState(Qt::ApplicationActive);
    EXPECT_FALSE(readOnly()) << "the editor is writable again";

    // A read-only node shown while the application was inactive stays read-only.
    SetApplicationState(Qt::ApplicationInactive);
    T_TreeNode* readOnlyNode = FindTitle(*form.ActivePage(), "ro2");
    readOnlyNode->ReadOnly = true;
    form.ActivePage()->ShowNode(readOnlyNode, false);
    Settle();
    ASSERT_EQ(Sheet().Node()->Text(), "ro2");
    SetApplicationState(Qt::ApplicationActive);
    EXPECT_TRUE(readOnly());
}

TEST_F(MainMessagesTest, TrayMenuShowsAndExits)
{
    Create();
    ASSERT_NE(form.TaskTray(), nullptr);
    QMenu* menu = form.TrayMenu();
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(win::QStringToSjis(form.TrayShowItem()->text()), "表示する(&V)"_sj);
    EXPECT_EQ(win::QStringToSjis(form.TrayExitItem()->text()), "終了(&X)"_sj);
    EXPECT_EQ(menu->defaultAction(), form.TrayShowItem());
    EXPECT_EQ(form.TaskTray()->PopupMenu, menu);

    form.hide();
    form.TrayShowItem()->trigger();
    EXPECT_TRUE(form.isVisible());
    form.TrayExitItem()->trigger();
    EXPECT_FALSE(form.isVisible());
}

TEST_F(MainMessagesTest, StayOnTopFollowsTheOption)
{
    Create();
    EXPECT_FALSE(form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(form.minimumSize(), QSize(360, 160));
    const QRect bounds = form.geometry();
    // The change keeps the shown window's native window: one made again would have a page shown
    // in it draw its first frame anew through OpenGL, which can crash a software rasteriser.
    const QWindow* native = form.windowHandle();
    const WId id = form.winId();
    testsupport::TGoneCounter counter(form);
    for (bool on : {true, false}) {
        if (on)
            form.Settings().SysOptions.Include(orrelin::TSysOption::eSYS_STAYONTOP);
        else
            form.Settings().SysOptions.Exclude(orrelin::TSysOption::eSYS_STAYONTOP);
        form.ApplyStayOnTop();
        EXPECT_EQ(form.windowFlags().testFlag(Qt::WindowStaysOnTopHint), on);
        EXPECT_EQ(form.windowHandle(), native);
        EXPECT_EQ(form.winId(), id);
        EXPECT_EQ(form.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint), on) << "the window system is told";
        EXPECT_EQ(counter.gone, 0) << "the window went away for a while";
        EXPECT_EQ(form.Actions()["acViewStayOnTop"].Checked(), on);
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(form.geometry(), bounds);
    }
}

TEST_F(MainMessagesTest, LoadedSettingsReachThePageControl)
{
    Spit(Path("Orrelin.ini"), "[NodeDatePanel]\r\nDateTimeFormat=yyyy-mm-dd\r\n"
                              "[LetterConv]\r\nZen2Han=1\r\nActivePageIndex=2\r\n"
                              "[Main]\r\nAttachOpenAction=view\r\nNodeSorts=,eNSORT_REVERSE\r\n"
                              "[SysOption]\r\nSysOptions=,eSYS_STAYONTOP,eSYS_AUTOURL\r\n");
    TfrmOrrelin configured(Path("Orrelin.ini"));
    configured.FormCreate();
    orrelin::T_PageControl& pages = *configured.Pages();
    EXPECT_EQ(pages.DateTimeFormat(), "yyyy-mm-dd");
    EXPECT_TRUE(pages.LetterConvOptions.Zen2Han);
    EXPECT_EQ(pages.LetterConvOptions.ActivePageIndex, 2);
    EXPECT_TRUE(pages.NodeSortOptions.Contains(orrelin::TNodeSortOption::eNSORT_REVERSE));
    EXPECT_TRUE(pages.SysOptions().Contains(orrelin::TSysOption::eSYS_AUTOURL));
    EXPECT_TRUE(configured.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(configured.isVisible()) << "without a notification area the window shows";
    WriteBook(Path("book.qon"), {"n"});
    configured.OpenFileSpec(Path("book.qon"), false, false);
    EXPECT_EQ(pages.GetActivePage()->AttachOpenAction, "view");
}

TEST_F(MainMessagesTest, StatusShowsFileSizeAndFont)
{
    Create();
    const struct {
        int64_t size;
        const char* shown;
    } sizes[] = {{0, "0 KB"}, {1, "1 KB"}, {1024, "1 KB"}, {1025, "2 KB"}, {1024 * 1500, "1,500 KB"}};
    const std::string file = Path("sized.qon");
    TfraPage* page = form.Pages()->AddPage(file);
    form.Pages()->SetActivePageIndex(0);
    for (const auto& c : sizes) {
        Spit(file, std::string(static_cast<size_t>(c.size), 'x'));
        form.UpdateStatus(3);
        EXPECT_EQ(form.PanelText(3), c.shown) << c.size;
    }

    orrelin::T_TreeViewEx& tree = *page->Tree();
    tree.ResetRoot("R");
    tree.SetSelected(tree.Items().GetFirstNode());
    auto* node = orrelin::T_TreeViewEx::AsNode(tree.Items().GetFirstNode());
    node->DocType = T_TreeNode::kDocRtf;
    // The font of the notebook's node tabs by the name the font bar and the dialogs give it,
    // also where this system lacks the face; the tip then names the installed family that draws
    // it instead.
    const QStringList installed = QFontDatabase::families();
    ASSERT_FALSE(installed.isEmpty());
    for (const std::string& face : {"ＭＳ ゴシック"_sj, win::QStringToSjis(installed.front())}) {
        orrelin::T_FontData font;
        font.FontName = face;
        font.FontSize = 11;
        page->Notes()->SetFont(font);
        form.UpdateStatus(7);
        EXPECT_EQ(form.PanelText(7), "Page Font： "_sj + face + " 11 pt");
        QString tip = QStringLiteral("(no panel)");
        for (const QLabel* panel : form.findChild<QStatusBar*>(QStringLiteral("sbrStatus"))->findChildren<QLabel*>())
            if (win::QStringToSjis(panel->text()) == form.PanelText(7))
                tip = panel->toolTip();
        if (installed.contains(win::SjisToQString(face))) {
            EXPECT_EQ(tip, QString()) << face;
        } else {
            const QString prefix = win::SjisToQString("表示フォント： "_sj);
            ASSERT_TRUE(tip.startsWith(prefix)) << tip.toStdString();
            EXPECT_TRUE(installed.contains(tip.mid(prefix.size()))) << tip.toStdString() << " is not installed";
        }
    }
    node->DocType = T_TreeNode::kDocTxt;
    node->Ext = "txt";
    // The standard definition the window made at start names the editor.
    form.UpdateStatus(7);
    EXPECT_EQ(form.PanelText(7), "標準"_sj);
}

} // namespace
