// The Edit commands by ordinal on a notebook in the file-tab control, offscreen: what each
// ordinal does to the focused control (plain editor, rich editor, tree, node list), when the
// update enables it, and the link texts.

#include "PageControlFixture.h"

#include "editors/EditEx.h"
#include "editors/RichEditEx.h"
#include "editors/TextEditor.h"
#include "myVCL/ui/BrowseDlg.h"
#include "pages/AttachListView.h"
#include "pages/NodeListView.h"
#include "pages/PageEditCommands.h"
#include "platform/vcl/ui/Actions.h"
#include "support/ScriptedPrompter.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QMimeData>

#include <string>
#include <vector>

using namespace orrelin;
using namespace win::literals;
using testsupport::PageControlFixture;

namespace {

using enum edit_ordinal::TEditOrdinal;

class PageEditCommandsTest : public PageControlFixture {
protected:
    TfraPage& OpenBook()
    {
        EXPECT_EQ(control->OpenFile(WriteBook("book.qon"), false, false), 1);
        Settle();
        return *control->GetActivePage();
    }
    // Selects the node titled `title` and waits until its node tab shows it.
    T_NoteSheet& Show(TfraPage& page, const std::string& title)
    {
        page.Tree()->SelectNode(FindTitle(page, title));
        Settle();
        T_NoteSheet* sheet = page.Notes()->GetActiveSheet();
        EXPECT_TRUE(sheet && sheet->Node() && sheet->Node()->Text() == title);
        return *sheet;
    }
    void Focus(QWidget& widget)
    {
        widget.setFocus();
        Settle();
    }
    bool Enabled(int ordinal)
    {
        action.SetEnabled(true);
        control->UpdateEditAction(action, ordinal);
        return action.Enabled();
    }
    static std::string Clipboard() { return win::QStringToSjis(QGuiApplication::clipboard()->text()); }
    static void SetClipboard(const std::string& sjis) { QGuiApplication::clipboard()->setText(win::SjisToQString(sjis)); }

    vcl::TAction action;
    testsupport::ScriptedPrompter prompter;
};

// One run of ordinals against a text editor: what the text, the selection and the clipboard are
// after each.
TEST_F(PageEditCommandsTest, EditorOrdinalsActOnTheFocusedEditor)
{
    struct Step {
        int ordinal;
        const char* text;       // the editor's text afterwards
        const char* selected;   // its selected text afterwards
        const char* clipboard;  // nullptr: not looked at
    };
    // Each run starts with the text "A" + CR LF.
    const Step steps[] = {
        {kSelectAll, "A\r\n", "A\r\n", nullptr},
        {kCopy, "A\r\n", "A\r\n", "A\r\n"},
        {kCut, "", "", "A\r\n"},
        {kUndo, "A\r\n", nullptr, nullptr},
        {kRedo, "", "", nullptr},
        {kPaste, "A\r\n", "", nullptr},
        {kSelectAll, "A\r\n", "A\r\n", nullptr},
        {kDelete, "", "", nullptr},
    };
    TfraPage& page = OpenBook();
    for (const bool rich : {false, true}) {
        SCOPED_TRACE(rich ? "rich editor" : "plain editor");
        T_NoteSheet& sheet = Show(page, "A");
        if (rich) {
            sheet.SetDocType(T_TreeNode::kDocRtf);
            Settle();
        }
        T_TextEditor& text = *sheet.GetEditor();
        text.SetText("A\r\n");
        Focus(text.Control());
        SetClipboard("x");
        for (const Step& step : steps) {
            SCOPED_TRACE("ordinal " + std::to_string(step.ordinal));
            EXPECT_TRUE(Enabled(step.ordinal));
            control->ExecuteEditCommand(step.ordinal);
            // The rich editor keeps a paragraph break of its own at the end.
            std::string got = text.Text();
            if (rich && got == "\r\n")
                got.clear();
            EXPECT_EQ(got, step.text);
            if (step.selected) {
                EXPECT_EQ(text.SelText(), step.selected);
            }
            if (step.clipboard) {
                // The rich editor hands the clipboard bare line feeds.
                std::string clipboard = Clipboard();
                std::erase(clipboard, '\r');
                std::string expected = step.clipboard;
                std::erase(expected, '\r');
                EXPECT_EQ(clipboard, expected);
            }
        }
    }
}

TEST_F(PageEditCommandsTest, TreeOrdinalsCopyCutAndDeleteNodes)
{
    TfraPage& page = OpenBook();
    Show(page, "C");
    Focus(*page.Tree());

    control->ExecuteEditCommand(kCopy);
    EXPECT_EQ(control->GetCopiedCount(), 1);
    EXPECT_TRUE(Enabled(kPaste));
    control->ExecuteEditCommand(kCut);
    EXPECT_EQ(control->GetCutCount(), 1);
    EXPECT_EQ(control->GetCopiedCount(), 0);
    // Select all acts on a title being edited only.
    EXPECT_FALSE(Enabled(kSelectAll));

    // Delete asks with the node's title; No keeps it, Yes deletes it and selects the node before.
    prompter.Answer(vcl::mrNo, "C を削除しますか？"_sj);
    control->ExecuteEditCommand(kDelete);
    EXPECT_NE(FindTitle(page, "C"), nullptr);
    prompter.Answer(vcl::mrYes, "C を削除しますか？"_sj);
    control->ExecuteEditCommand(kDelete);
    Settle();
    EXPECT_EQ(FindTitle(page, "C"), nullptr);
    ASSERT_NE(page.Tree()->Selected(), nullptr);
    EXPECT_EQ(page.Tree()->Selected()->Text(), "B");

    // The root can be neither cut nor deleted; the node link is always there.
    page.Tree()->SelectNode(page.Tree()->Items().GetFirstNode());
    Settle();
    Focus(*page.Tree());
    EXPECT_FALSE(Enabled(kCut));
    EXPECT_FALSE(Enabled(kDelete));
    EXPECT_TRUE(Enabled(kNodeLink));

    // The root is copied as any node is: pasted without its children, it is a node with its
    // title and text.
    ASSERT_TRUE(Enabled(kCopy));
    control->ExecuteEditCommand(kCopy);
    EXPECT_EQ(control->GetCopiedCount(), 1);
    TSysOptions options = control->SysOptions();
    options.Exclude(TSysOption::eSYS_CONFIRM_PASTEPOS);
    control->SetSysOptions(options);
    Show(page, "B");
    Focus(*page.Tree());
    prompter.Answer(vcl::mrYes, "1 個のノードを貼り付けますか？"_sj);
    prompter.Answer(vcl::mrNo, "配下ノードも貼り付けますか？"_sj);
    control->ExecuteEditCommand(kPaste);
    EXPECT_EQ(prompter.Pending(), 0);
    vcl::TTreeNode* root = page.Tree()->Items().GetFirstNode();
    vcl::TTreeNode* b = FindTitle(page, "B");
    ASSERT_NE(b, nullptr);
    ASSERT_GT(b->Count(), 0);
    const T_TreeNode* copy = T_TreeViewEx::AsNode(b->Item(b->Count() - 1));
    EXPECT_EQ(copy->Text(), root->Text());
    EXPECT_EQ(copy->Body.Text(), T_TreeViewEx::AsNode(root)->Body.Text());
    EXPECT_FALSE(copy->HasChildren());
}

TEST_F(PageEditCommandsTest, NodeListSelectsAllAndNothingElse)
{
    TfraPage& page = OpenBook();
    Show(page, "A");
    page.ShowList(0, false, -1);  // A and its siblings
    Settle();
    T_NodeListView& list = *page.List();
    ASSERT_GT(list.ItemCount(), 1);
    Focus(list);
    for (const int ordinal : {kCopy, kCut, kPaste, kDelete, kUndo})
        EXPECT_FALSE(Enabled(ordinal)) << ordinal;
    ASSERT_TRUE(Enabled(kSelectAll));
    control->ExecuteEditCommand(kSelectAll);
    EXPECT_EQ(list.SelCount(), list.ItemCount());
}

// When each ordinal is enabled, by the state of the page and the focused control.
TEST_F(PageEditCommandsTest, UpdateFollowsThePageAndTheFocusedControl)
{
    for (int ordinal = 0; ordinal <= 26; ++ordinal)
        EXPECT_FALSE(Enabled(ordinal)) << "no page, ordinal " << ordinal;

    TfraPage& page = OpenBook();
    T_NoteSheet& sheet = Show(page, "A");
    T_TextEditor& text = *sheet.GetEditor();
    Focus(text.Control());
    text.SetSelection(0, 0);
    QGuiApplication::clipboard()->clear();
    struct Case {
        int ordinal;
        bool enabled;
        const char* why;
    };
    const Case plain[] = {
        {kCopy, false, "nothing selected"},    {kCut, false, "nothing selected"},
        {kPaste, false, "empty clipboard"},    {kSelectAll, true, "always"},
        {kNodeLink, false, "plain editor"},    {kDelete, true, "writable"},
        {kToRichText, true, "plain node"},     {kNodesFromClipboard, false, "empty clipboard"},
        {kSaveProhibited, true, "writable file"}, {kSplit, true, "writable"},
    };
    for (const Case& c : plain)
        EXPECT_EQ(Enabled(c.ordinal), c.enabled) << c.ordinal << ": " << c.why;

    // A read-only page leaves only copy and the selections to the editor.
    text.SetSelection(0, 1);
    SetClipboard("x");
    control->ExecuteEditCommand(kReadOnly);
    EXPECT_TRUE(page.GetState(TfraPage::kStateReadOnly));
    action.SetChecked(false);
    EXPECT_TRUE(Enabled(kReadOnly));
    EXPECT_TRUE(action.Checked());
    const Case readOnly[] = {
        {kCopy, true, "selection"}, {kSelectAll, true, "always"}, {kCut, false, "read-only"},
        {kPaste, false, "read-only"}, {kDelete, false, "read-only"}, {kToRichText, false, "read-only"},
        {kNodesFromClipboard, false, "read-only page"},
    };
    for (const Case& c : readOnly)
        EXPECT_EQ(Enabled(c.ordinal), c.enabled) << c.ordinal << ": " << c.why;
    control->ExecuteEditCommand(kReadOnly);
    EXPECT_FALSE(page.GetState(TfraPage::kStateReadOnly));

    // Save prohibited toggles the page's flag and the check mark.
    control->ExecuteEditCommand(kSaveProhibited);
    EXPECT_TRUE(page.SaveProhibited);
    EXPECT_TRUE(Enabled(kSaveProhibited));
    EXPECT_TRUE(action.Checked());
}

// Paste format takes the character format of the RTF on the clipboard onto the selection,
// keeping the text; what the RTF leaves open comes from the selection.
TEST_F(PageEditCommandsTest, PasteFormatAppliesTheClipboardRtfFormat)
{
    using namespace richedit;
    const auto setRtf = [](const std::string& rtf) {
        auto* data = new QMimeData;
        data->setData(kRtfMimeType, QByteArray::fromStdString(rtf));
        data->setText("x");
        QGuiApplication::clipboard()->setMimeData(data);
    };
    TfraPage& page = OpenBook();
    T_NoteSheet& sheet = Show(page, "A");
    sheet.SetDocType(T_TreeNode::kDocRtf);
    Settle();
    T_RichEditEx& rich = sheet.RichEditor();
    T_TextEditor& text = *sheet.GetEditor();
    text.SetText("abc");
    Focus(rich);
    text.SetSelection(0, 2);

    SetClipboard("plain");
    EXPECT_FALSE(Enabled(kPasteFormat)) << "no RTF on the clipboard";

    setRtf("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset128 Courier New;}}"
           "{\\colortbl ;\\red0\\green0\\blue255;}\\f1\\fs28\\cf1\\b\\ul x}");
    ASSERT_TRUE(Enabled(kPasteFormat));
    control->ExecuteEditCommand(kPasteFormat);
    CHARFORMAT got = rich.GetCharFormat(SCF_SELECTION);
    EXPECT_EQ(got.dwEffects & (CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE | CFE_STRIKEOUT | CFE_AUTOCOLOR), CFE_BOLD | CFE_UNDERLINE);
    EXPECT_EQ(got.yHeight, 280);
    EXPECT_EQ(got.crTextColor, 0xFF0000u);
    EXPECT_EQ(got.szFaceName, "Courier New");
    EXPECT_EQ(got.bCharSet, 128);
    EXPECT_EQ(text.Text(), "abc");
    EXPECT_EQ(rich.GetCharFormat(SCF_SELECTION).dwEffects & CFE_BOLD, CFE_BOLD);
    text.SetSelection(2, 3);
    EXPECT_EQ(rich.GetCharFormat(SCF_SELECTION).dwEffects & CFE_BOLD, 0u) << "only the selection changes";

    // Neither fonts, colours nor sizes: the selection keeps its face and size, the colour becomes
    // automatic, and the effects are those the RTF leaves on.
    text.SetSelection(0, 2);
    setRtf("{\\rtf1 \\i x}");
    control->ExecuteEditCommand(kPasteFormat);
    got = rich.GetCharFormat(SCF_SELECTION);
    EXPECT_EQ(got.dwEffects & (CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE | CFE_AUTOCOLOR), CFE_ITALIC | CFE_AUTOCOLOR);
    EXPECT_EQ(got.yHeight, 280);
    EXPECT_EQ(got.szFaceName, "Courier New");

    rich.SetReadOnly(true);
    EXPECT_FALSE(Enabled(kPasteFormat)) << "read-only editor";
}

// The delete question says how many nodes below the chosen ones go with them.
TEST_F(PageEditCommandsTest, DeleteQuestionCountsTheNodesBelow)
{
    struct Case {
        std::vector<std::string> selected;
        std::string question;
    };
    const Case cases[] = {
        {{"C"}, "C を削除しますか？"_sj},
        {{"B"}, "B を削除しますか？\r\n配下の 1 個のノードも一緒に削除されます。"_sj},
        {{"A", "B"}, "2 項目を削除しますか？\r\n配下の 1 個のノードも一緒に削除されます。"_sj},
    };
    TfraPage& page = OpenBook();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.question);
        Show(page, c.selected.front());
        for (size_t i = 1; i < c.selected.size(); ++i)
            page.Tree()->Select(FindTitle(page, c.selected[i]), true);
        Focus(*page.Tree());
        ASSERT_EQ(page.Tree()->SelectionCount(), static_cast<int>(c.selected.size()));
        prompter.Answer(vcl::mrNo);
        control->ExecuteEditCommand(kDelete);
        ASSERT_EQ(prompter.Pending(), 0);
        EXPECT_EQ(prompter.Asked().back().text, c.question);
        for (const std::string& title : c.selected)
            EXPECT_NE(FindTitle(page, title), nullptr) << "No keeps " << title;
    }
}

TEST_F(PageEditCommandsTest, AttachmentListSelectsAllAndDeletesAfterAsking)
{
    TfraPage& page = OpenBook();
    T_NoteSheet& sheet = Show(page, "A");
    for (const char* name : {"one.txt", "two.txt"}) {
        const std::string file = Path(name);
        QFile out(QString::fromStdString(file));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("x");
        out.close();
        page.AttachFile(file);
    }
    Settle();
    ASSERT_NE(sheet.AttachList(), nullptr);
    Focus(*sheet.AttachList());
    EXPECT_FALSE(Enabled(kDelete));  // nothing selected
    EXPECT_FALSE(Enabled(kCopy));
    ASSERT_TRUE(Enabled(kSelectAll));
    control->ExecuteEditCommand(kSelectAll);
    EXPECT_EQ(sheet.AttachList()->SelectedRows().size(), 2u);
    ASSERT_TRUE(Enabled(kDelete));
    // A notebook file that could not be opened for writing leaves the list nothing to do.
    page.ReadOnlyFile = true;
    EXPECT_FALSE(Enabled(kSelectAll));
    EXPECT_FALSE(Enabled(kDelete));
    page.ReadOnlyFile = false;

    prompter.Answer(vcl::mrNo, "選択ファイルを削除しますか？"_sj);
    control->ExecuteEditCommand(kDelete);
    EXPECT_EQ(sheet.Node()->Attachments.size(), 2u);
    prompter.Answer(vcl::mrYes, "選択ファイルを削除しますか？"_sj);
    control->ExecuteEditCommand(kDelete);
    EXPECT_TRUE(sheet.Node()->Attachments.empty());
}

TEST_F(PageEditCommandsTest, LinkTextsReplaceTheSelection)
{
    TfraPage& page = OpenBook();
    T_NoteSheet& sheet = Show(page, "B");
    T_TextEditor& text = *sheet.GetEditor();
    Focus(text.Control());

    text.SetText("xy");
    text.SetSelection(1, 1);
    control->ExecuteEditCommand(kNodeLink);
    EXPECT_EQ(text.Text(), "x<node:B>");

    control->ExecuteEditCommand(kNodeLinkBlank);
    EXPECT_EQ(text.Text(), "x<node:B><node:>");

    // Cancel in the program dialog still writes the link, with no path.
    prompter.AnswerDialog<T_LinkPathDialog>([](T_LinkPathDialog& d) {
        EXPECT_EQ(d.Kind(), T_LinkPathDialog::kExec);
        return vcl::mrCancel;
    });
    control->ExecuteEditCommand(kExecLink);
    EXPECT_EQ(text.Text(), "x<node:B><node:><exec:>");

    // A folder link asks with the folder picker, which starts in the link folder and leaves it.
    const std::string folder = temp.path().toStdString();
    settings.LinkFilePath = folder;
    prompter.AnswerDialog<T_BrowseWindow>([&](T_BrowseWindow& d) {
        EXPECT_EQ(d.lblTitle->text(), QString::fromUtf8("開くフォルダを選択。"));
        EXPECT_EQ(d.SelectedPath(), folder);
        QTest::mouseClick(d.btnOk, Qt::LeftButton);
        return d.result();
    });
    control->ExecuteEditCommand(kFileLink);
    EXPECT_EQ(text.Text(), "x<node:B><node:><exec:><file:" + folder + ">");
    EXPECT_EQ(settings.LinkFilePath, folder);
}

TEST(LinkPathOfTest, PathsInsideTheNotebookFolderAreRelative)
{
    struct Case {
        const char* path;
        const char* notebook;
        const char* expected;
    };
    const Case cases[] = {
        {"/notes/sub/tool.sh", "/notes/book.qon", "./sub/tool.sh"},
        {"/notes/tool.sh", "/notes/book.qon", "./tool.sh"},
        {"/other/tool.sh", "/notes/book.qon", "/other/tool.sh"},
        {"/notesx/tool.sh", "/notes/book.qon", "/notesx/tool.sh"},  // a folder that only starts alike
        {"/Notes/tool.sh", "/notes/book.qon", "/Notes/tool.sh"},    // names compare exactly
        {"/notes/tool.sh", "", "/notes/tool.sh"},                   // untitled
    };
    for (const Case& c : cases)
        EXPECT_EQ(LinkPathOf(c.path, c.notebook), c.expected) << c.path;
}

TEST_F(PageEditCommandsTest, NodesFromClipboardAskWithTheCountAndKind)
{
    TfraPage& page = OpenBook();
    page.Tree()->SetDefaultDocType(T_TreeNode::kDocTxt);
    Show(page, "A");
    Focus(*page.Tree());

    SetClipboard("one\r\n  \r\ntwo\r\n");
    prompter.Answer(vcl::mrCancel, "2 項目を TXT で作成しますか？\r\n\r\n(いいえ=RTF)"_sj);
    control->ExecuteEditCommand(kNodesFromClipboard);
    EXPECT_EQ(FindTitle(page, "one"), nullptr);

    prompter.Answer(vcl::mrNo, "2 項目を TXT"_sj);
    control->ExecuteEditCommand(kNodesFromClipboard);
    ASSERT_NE(FindTitle(page, "one"), nullptr);
    ASSERT_NE(FindTitle(page, "two"), nullptr);
    EXPECT_EQ(FindTitle(page, "two")->DocType, T_TreeNode::kDocRtf);

    // Only blank lines: the question counts none.
    SetClipboard(" \r\n\t\r\n");
    prompter.Answer(vcl::mrCancel, "0 項目を"_sj);
    control->ExecuteEditCommand(kNodesFromClipboard);
}

} // namespace
