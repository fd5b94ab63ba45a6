/*
 * Drives T_PageTextCommands without a real page: FakeHost plays the page and records what it is
 * asked for, while dialogs are replaced by callbacks or answered by a ScriptedPrompter. A test
 * fills the host's tree, opens editors for the nodes that need one, runs a command and then
 * compares nodes, bindings and counters. Editors are opened before the command, since opening one
 * empties the record of bindings. The encryption tests go further: they write the notebook to
 * bytes and read it back, so that the stored verifier is judged by whether the password opens the
 * result.
 */
#include "pages/PageTextCommands.h"

#include "editors/EditorEx.h"
#include "editors/EditorExCust.h"
#include "editors/EditorExData.h"
#include "myVCL/Types.h"
#include "myVCL/ui/ListView.h"
#include "pages/NodeListColumn.h"
#include "platform/win/Codepage932.h"
#include "platform/win/Exception.h"
#include "storage/Files.h"
#include "storage/ui/TreeViewEx.h"
#include "support/ScriptedPrompter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace orrelin;
using namespace win::literals;

namespace {

using win::Q;

// The node list's columns as the page's list has them.
class NodeList : public T_ListView {
public:
    std::unique_ptr<T_ColumnItemList> CreateColumnList() override { return std::make_unique<T_NodeListColumn>(); }
};

// One open notebook with its tree, plain editors of open node tabs and node list; two pages'
// password states; the shared editor definitions and list settings. Records what the commands
// asked of it.
class FakeHost : public T_PageTextHost {
public:
    FakeHost()
    {
        definitions.Add().SetFileMasks("*.txt");          // standard
        // Tests refer to the definitions by position: 0 is the standard one, used when no other
        // mask fits, 1 is html and 2 is md.
        definitions.Add().SetFileMasks("*.htm,*.html");
        definitions.Add().SetFileMasks("*.md");
        // The root is rich text, so it does not count as a plain text node in the extension tests.
        root = Add(nullptr, "root", false, "");
        list.SetColumnText(DefaultNodeListLayout());
    }

    T_TreeNode* Add(T_TreeNode* parent, const std::string& title, bool text, const std::string& ext)
    {
        T_TreeNode* node = T_TreeViewEx::AsNode(tree.Items().AddChild(parent, title));
        node->DocType = text ? T_TreeNode::kDocTxt : T_TreeNode::kDocRtf;
        node->Ext = ext;
        return node;
    }
    // A node tab showing `node` in the plain editor.
    T_EditorEx& Open(T_TreeNode* node)
    {
        // Opening the same node again destroys its earlier editor, so a reference returned for it
        // before must not be used any more.
        auto& editor = editors[node];
        editor = std::make_unique<T_EditorEx>();
        // Definitions are matched by file name, so the extension alone stands in for one: htm
        // becomes .htm.
        editor->SetFileName("." + node->Ext);
        BindEditorDefinition(*editor);
        // Forgets the bindings of all editors, not only this one, so that the map later holds just
        // those made by the command under test.
        bound.clear();
        return *editor;
    }

    T_TreeViewEx* ActiveTree() override { return noPage ? nullptr : &tree; }
    void MarkActiveModified() override { ++activeModified; }
    T_EditorEx* PlainEditorOf(T_TreeNode* node) override
    {
        auto found = editors.find(node);
        return found == editors.end() ? nullptr : found->second.get();
    }
    T_TreeNode* ActiveTabNode() override { return activeTab; }
    std::vector<T_EditorEx*> AllPlainEditors() override
    {
        // Follows the order of the map's keys, which are node pointers, and not that of the tabs
        // or the tree.
        std::vector<T_EditorEx*> all;
        for (auto& [node, editor] : editors)
            all.push_back(editor.get());
        return all;
    }
    void BindEditorDefinition(T_EditorEx& editor) override
    {
        // The name is read from the editor, so a command that changes an extension has to set the
        // editor's file name before it asks for the binding.
        bound[&editor] = definitions.ApplyToEditor(editor, editor.FileName());
    }
    std::vector<T_TreeNode*> extensionChanged;
    void ExtensionChanged(T_TreeNode* node) override { extensionChanged.push_back(node); }
    void CommandDone() override { ++commandsDone; }
    void BusyStart(const std::string& text) override { busy.push_back("start " + text); }
    void BusyEnd(const std::string& text) override { busy.push_back("end " + text); }
    T_PropList& EditorDefinitions() override { return definitions; }
    R_PagePassword& PagePassword(int pageIndex) override { return passwords.at(static_cast<size_t>(pageIndex)); }
    void MarkModified(int pageIndex) override { modifiedPages.push_back(pageIndex); }
    T_ListView* ActiveNodeList() override { return noPage ? nullptr : &list; }
    T_ListInit& ListSettings() override { return listSettings; }

    T_TreeViewEx tree;
    T_TreeNode* root = nullptr;
    T_PropList definitions;
    std::map<T_TreeNode*, std::unique_ptr<T_EditorEx>> editors;
    std::map<T_EditorEx*, int32_t> bound;  // editor -> Id of the definition bound last
    T_TreeNode* activeTab = nullptr;
    std::vector<R_PagePassword> passwords{2};
    NodeList list;
    T_ListInit listSettings;
    bool noPage = false;

    int activeModified = 0;
    int commandsDone = 0;
    std::vector<std::string> busy;
    std::vector<int> modifiedPages;
};

// Bindings are recorded by Id, while the tests name definitions by position.
int32_t IdOf(const T_PropList& list, int index) { return list.GetItem(index).Id; }

} // namespace

TEST(ChangeExtensions, WithoutPlainTextNodesOnlyWarns)
{
    FakeHost host;
    // Has a text extension but is a rich text node, so it must not count.
    host.Add(host.root, "rich", false, "txt");
    bool opened = false;
    T_PageTextDialogs dialogs;
    dialogs.ChangeExt = [&](auto&&...) { opened = true; };
    T_PageTextCommands commands(host, dialogs);

    testsupport::ScriptedPrompter prompter;
    prompter.Answer(vcl::mrOk, "テキストノードは存在しません。"_sj);
    commands.ChangeExtensions();
    ASSERT_EQ(prompter.Asked().size(), 1u);
    EXPECT_EQ(prompter.Asked()[0].type, vcl::mtWarning);
    EXPECT_FALSE(opened);

    host.noPage = true;
    commands.ChangeExtensions();  // no page: nothing, not even the warning
}

TEST(ChangeExtensions, RenamesEveryPlainTextNodeWithTheExtensionAndRebindsItsOpenEditor)
{
    FakeHost host;
    T_TreeNode* a = host.Add(host.root, "a", true, "TXT");
    T_TreeNode* b = host.Add(a, "b", true, "txt");
    T_TreeNode* rich = host.Add(host.root, "rich", false, "txt");
    T_TreeNode* other = host.Add(host.root, "other", true, "htm");
    T_EditorEx& editorB = host.Open(b);
    T_EditorEx& editorOther = host.Open(other);

    std::vector<R_ExtCount> shown;
    T_PageTextDialogs dialogs;
    dialogs.ChangeExt = [&](const std::vector<R_ExtCount>& extensions, const T_PageTextDialogs::TChangeExt& onChangeExt,
                            const T_PageTextDialogs::TJump&) {
        shown = extensions;
        onChangeExt("txt", "md");  // as the dialog's rename does
    };
    T_PageTextCommands commands(host, dialogs);

    commands.ChangeExtensions();
    // TXT and txt are counted together, under the spelling met first, a's TXT; the rich text
    // node's txt is left out. The order is not that of the bytes, where upper case would put TXT
    // ahead of htm.
    EXPECT_EQ(shown, (std::vector<R_ExtCount>{{"htm", 1}, {"TXT", 2}}));
    EXPECT_EQ(a->Ext, "md");
    EXPECT_EQ(b->Ext, "md");
    EXPECT_EQ(rich->Ext, "txt") << "a rich-text node keeps its extension";
    EXPECT_EQ(other->Ext, "htm");
    EXPECT_EQ(host.activeModified, 2);
    EXPECT_EQ(editorB.FileName(), ".md");
    // Comparing the whole map also proves that the editor of the htm node was not bound again.
    EXPECT_EQ(host.bound, (std::map<T_EditorEx*, int32_t>{{&editorB, IdOf(host.definitions, 2)}}));
    EXPECT_EQ(editorOther.FileName(), ".htm");
    EXPECT_EQ(host.commandsDone, 0) << "no renamed node is the active tab's";

    host.activeTab = b;
    // MD finds the md given above, as case is ignored. Nodes a and b are both renamed, yet
    // CommandDone comes once, for b, the node of the active tab.
    commands.ReplaceExtension("MD", "html");
    EXPECT_EQ(b->Ext, "html");
    EXPECT_EQ(host.bound[&editorB], IdOf(host.definitions, 1));
    EXPECT_EQ(host.commandsDone, 1);
}

TEST(SetNodeExt, IgnoresRichTextNodesAndRefusesNodesOfAnotherTree)
{
    FakeHost host;
    T_TreeNode* rich = host.Add(host.root, "rich", false, "");
    T_PageTextCommands commands(host, {});
    commands.SetNodeExt(rich, "txt");
    EXPECT_EQ(rich->Ext, "");
    EXPECT_EQ(host.activeModified, 0);

    FakeHost otherPage;
    T_TreeNode* foreign = otherPage.Add(otherPage.root, "foreign", true, "txt");
    // The refusal must come before any change: the node of the other host keeps txt.
    EXPECT_THROW(commands.SetNodeExt(foreign, "md"), vcl::Exception);
    EXPECT_EQ(foreign->Ext, "txt");
}

TEST(FindNodeByExt, SelectsTheNextMatchWhileBusyAndFindsALoneMatchAgain)
{
    FakeHost host;
    T_TreeNode* a = host.Add(host.root, "a", true, "txt");
    T_TreeNode* b = host.Add(host.root, "b", true, "htm");
    T_TreeNode* c = host.Add(host.root, "c", true, "TXT");
    T_PageTextCommands commands(host, {});

    host.tree.SelectNode(a);
    commands.FindNodeByExt("txt", 1);
    // From a the search goes on to c, matching TXT for txt. The next step forward passes the end
    // and comes round to a, and a step back from there comes round to c.
    EXPECT_EQ(host.tree.Selected(), c);
    commands.FindNodeByExt("txt", 1);
    EXPECT_EQ(host.tree.Selected(), a);
    commands.FindNodeByExt("txt", -1);
    EXPECT_EQ(host.tree.Selected(), c);

    host.tree.SelectNode(b);
    commands.FindNodeByExt("htm", 1);
    // The only match is the node where the search starts, so the search has to go all the way
    // round and accept it. With pl there is no match and the selection stays.
    EXPECT_EQ(host.tree.Selected(), b);
    commands.FindNodeByExt("pl", 1);
    EXPECT_EQ(host.tree.Selected(), b);

    const std::string text = "検索中..."_sj;
    // Five searches, each with one start and one end, the fruitless one included.
    ASSERT_EQ(host.busy.size(), 10u);
    for (size_t i = 0; i < host.busy.size(); i += 2) {
        EXPECT_EQ(host.busy[i], "start " + text);
        EXPECT_EQ(host.busy[i + 1], "end " + text);
    }
}

TEST(EditPlainTextFormats, PreselectsTheActiveTabsDefinition)
{
    // Case does not matter for the extension, so HTML picks position 1. Without a match, for rich
    // text, or without an active node tab, the choice falls back to 0, the standard definition.
    const struct {
        const char* name;
        bool text;
        const char* ext;
        bool tab;
        int index;
    } cases[] = {
        {"plain html", true, "HTML", true, 1},
        {"plain md", true, "md", true, 2},
        {"plain without a matching definition", true, "pl", true, 0},
        {"plain txt: the standard one's own mask is not looked at", true, "txt", true, 0},
        {"rich text", false, "html", true, 0},
        {"no node tab", true, "html", false, 0},
    };
    for (const auto& c : cases) {
        FakeHost host;
        T_TreeNode* node = host.Add(host.root, "n", c.text, c.ext);
        if (c.tab)
            host.activeTab = node;
        // A value that no case expects, so a dialog that was never opened fails the comparison.
        int preselected = -1;
        T_PageTextDialogs dialogs;
        dialogs.EditorSettings = [&](const T_PropList& list, int index, const T_PageTextDialogs::TApply&) {
            EXPECT_EQ(&list, &host.definitions);
            preselected = index;
        };
        T_PageTextCommands(host, dialogs).EditPlainTextFormats();
        EXPECT_EQ(preselected, c.index) << c.name;
    }
}

TEST(EditPlainTextFormats, ApplyingTakesTheEditedListRebindsEveryEditorAndSaves)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string file = folder.filePath("orrelin.edt").toStdString();

    FakeHost host;
    // Applying the edits writes the definitions to this file, which is read back at the end.
    host.definitions.SetFileName(file);
    T_TreeNode* pl = host.Add(host.root, "pl", true, "pl");
    T_TreeNode* md = host.Add(host.root, "md", true, "md");
    T_EditorEx& editorPl = host.Open(pl);
    T_EditorEx& editorMd = host.Open(md);

    T_PageTextDialogs dialogs;
    dialogs.EditorSettings = [&](const T_PropList& list, int, const T_PageTextDialogs::TApply& apply) {
        T_PropList edited;
        edited.Assign(list);
        // The two edits move both editors: pl, so far on the standard definition, gets position 3,
        // and md loses its mask at position 2 and falls back to 0.
        edited.Add().SetFileMasks("*.pl");
        edited.GetItem(2).SetFileMasks("*.markdown");
        apply(edited);
    };
    T_PageTextCommands(host, dialogs).EditPlainTextFormats();

    ASSERT_EQ(host.definitions.Count(), 4);
    EXPECT_EQ(host.definitions.GetItem(3).GetFileMasks(), "*.pl");
    EXPECT_EQ(host.bound, (std::map<T_EditorEx*, int32_t>{{&editorPl, IdOf(host.definitions, 3)},
                                                          {&editorMd, IdOf(host.definitions, 0)}}));
    EXPECT_EQ(host.commandsDone, 1);

    T_PropList saved;
    saved.LoadFromFile(file);
    ASSERT_EQ(saved.Count(), 4);
    EXPECT_EQ(saved.GetItem(3).GetFileMasks(), "*.pl");
    EXPECT_EQ(saved.GetItem(2).GetFileMasks(), "*.markdown");
}

// Without a dialog of its own the command opens the editor settings dialog: the active node's
// definition preselected, drag and drop shown unsupported, and OK handing the edits back.
TEST(EditPlainTextFormats, OpensTheEditorSettingsDialogByDefault)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    FakeHost host;
    host.definitions.SetFileName(folder.filePath("orrelin.edt").toStdString());
    host.activeTab = host.Add(host.root, "n", true, "md");
    testsupport::ScriptedPrompter prompter;
    prompter.AnswerDialog<TfrmEditorExCust>([](TfrmEditorExCust& dialog) {
        EXPECT_EQ(dialog.cmbTitle->currentIndex(), 2);
        EXPECT_FALSE(dialog.chkSelMove->isEnabled());
        EXPECT_EQ(win::QStringToSjis(dialog.chkSelMove->text()), SelMoveUnsupportedCaption());
        // A click flips the box, so the check for true at the end relies on AutoIndent being off
        // in a new definition.
        dialog.chkAutoIndent->click();
        dialog.btnOk->click();
        return dialog.result();
    });
    T_PageTextCommands(host, T_PageTextDialogs{}).EditPlainTextFormats();
    EXPECT_TRUE(host.definitions.GetItem(2).Prop.Caret.AutoIndent);
    EXPECT_EQ(host.commandsDone, 1);
}

namespace {

// Types a new password into TfrmPassword2 and presses OK (or Cancel).
std::function<int(TfrmPassword2&)> NewPassword(const std::string& password, const std::string& hint,
                                               bool ok = true)
{
    // Captures copies, because the prompter runs this after the arguments of NewPassword are gone.
    return [=](TfrmPassword2& dialog) {
        dialog.edtPassword->setText(Q(password));
        dialog.edtConfirm->setText(Q(password));
        dialog.SetValue(2, hint);
        (ok ? dialog.btnOk : dialog.btnCancel)->click();
        return dialog.result();
    };
}

struct Loaded {
    int result = 0;
    std::vector<std::string> hintsAsked;
    std::vector<std::string> titles;
};

// Reads `bytes` answering the password requests with `answers` in turn (then giving up).
Loaded Load(const std::string& bytes, std::vector<std::string> answers)
{
    T_TreeViewEx tree;
    T_TreeNode* root = T_TreeViewEx::AsNode(tree.Items().AddChild(nullptr, "root"));
    T_NoteFile reader;
    Loaded loaded;
    size_t next = 0;
    reader.OnPassword = [&](T_NoteFile&, const std::string& hint, std::string& password) {
        loaded.hintsAsked.push_back(hint);
        // When the answers run out the password is left empty, which the reader takes as giving
        // up. With one wrong answer there are two requests and the result is kLoadCancelled.
        password = next < answers.size() ? answers[next++] : std::string();
    };
    loaded.result = reader.LoadFromBytes(bytes, root, {}, false);
    for (vcl::TTreeNode* node = root->GetFirstChild(); node; node = node->GetNextSibling())
        loaded.titles.push_back(node->Text());
    return loaded;
}

} // namespace

TEST(ToggleEncryption, ThePagesVerifierOpensTheSavedNotebookWithThatPasswordOnly)
{
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    FakeHost host;
    host.Add(host.root, "秘密のノード"_sj, true, "txt")->Body = "本文"_sj;
    T_PageTextCommands commands(host, {});
    // Hands the writer only the page's verifier and hint; the password itself is not needed for
    // saving.
    const auto save = [&](const R_PagePassword& page) {
        T_NoteFile writer;
        writer.Verifier = page.Verifier;
        writer.PasswordHint = page.Hint;
        return writer.WriteToBytes({}, work.path().toStdString(), "", host.root);
    };

    {
        testsupport::ScriptedPrompter prompter;
        prompter.AnswerDialog<TfrmPassword2>(NewPassword("鍵123"_sj, "ヒント"_sj));
        std::string newHistory;
        // Page 1 has no verifier yet, so the command asks for a new password. The hint goes to the
        // front of the comma-separated history: ヒント before a,b.
        commands.ToggleEncryption(1, "a,b", newHistory);
        EXPECT_EQ(prompter.Asked().at(0).text, "暗号化パスワード入力"_sj);
        EXPECT_EQ(newHistory, "ヒント,a,b"_sj);
    }
    EXPECT_EQ(host.modifiedPages, std::vector<int>{1});
    EXPECT_EQ(host.passwords[0].Verifier, "") << "only the page asked for";
    const std::string enciphered = save(host.passwords[1]);
    EXPECT_EQ(enciphered.find("秘密のノード"_sj), std::string::npos);

    // The wrong password comes first, which shows that the reader asks again, with the hint each
    // time, before the right one opens the notebook.
    const Loaded right = Load(enciphered, {"違う"_sj, "鍵123"_sj});
    EXPECT_EQ(right.result, kLoadOk);
    EXPECT_EQ(right.hintsAsked, (std::vector<std::string>{"ヒント"_sj, "ヒント"_sj}));
    EXPECT_EQ(right.titles, std::vector<std::string>{"秘密のノード"_sj});
    EXPECT_EQ(Load(enciphered, {"違う"_sj}).result, kLoadCancelled);

    {
        testsupport::ScriptedPrompter prompter;
        prompter.Answer(vcl::mrYes, "暗号化を解除しますか？"_sj);
        std::string newHistory;
        // Now the page has a verifier, and the same command asks whether to remove it. Yes empties
        // both verifier and hint, marks the page modified once more and leaves the history as
        // passed in.
        commands.ToggleEncryption(1, "x", newHistory);
        EXPECT_EQ(newHistory, "x");
    }
    EXPECT_EQ(host.modifiedPages, (std::vector<int>{1, 1}));
    EXPECT_EQ(host.passwords[1].Verifier, "");
    EXPECT_EQ(host.passwords[1].Hint, "");
    const Loaded plain = Load(save(host.passwords[1]), {});
    EXPECT_EQ(plain.result, kLoadOk);
    EXPECT_TRUE(plain.hintsAsked.empty());
    EXPECT_EQ(plain.titles, std::vector<std::string>{"秘密のノード"_sj});
}

TEST(ToggleEncryption, CancelLeavesThePageUnmodified)
{
    FakeHost host;
    T_PageTextCommands commands(host, {});
    testsupport::ScriptedPrompter prompter;
    // Both password fields are filled in alike, so only the Cancel button separates this from a
    // password that would be accepted.
    prompter.AnswerDialog<TfrmPassword2>(NewPassword("abc", "h", false));
    std::string newHistory;
    commands.ToggleEncryption(0, "a", newHistory);
    EXPECT_EQ(host.passwords[0].Verifier, "");
    EXPECT_TRUE(host.modifiedPages.empty());
    EXPECT_EQ(newHistory, "a");
}

TEST(EditListColumns, OkAppliesTheLayoutWithTheBuiltInColumnsAndDefaultKeepsItForNewPages)
{
    // Shows the parent column, which the default layout hides, and hides 期日, so an applied layout
    // cannot be mistaken for an untouched list.
    const std::string stored = [] {
        T_NodeListColumn layout;
        layout.SetText("");
        layout.Items(layout.IndexOfCaption("親ノード名"_sj))->SetVisible(true);
        layout.Items(layout.IndexOfCaption("期日"_sj))->SetVisible(false);
        return layout.GetText();
    }();
    const struct {
        const char* name;
        bool ok;
        bool asDefault;
    } cases[] = {{"cancel", false, false}, {"ok", true, false}, {"ok and default", true, true}};
    for (const auto& c : cases) {
        FakeHost host;
        host.listSettings.ColumnText = "before";
        const std::string before = host.list.GetColumnText();
        std::string seen;
        T_PageTextDialogs dialogs;
        // No value stands for Cancel, after which list and settings must both be unchanged.
        // Otherwise the layout goes to the list, and asDefault puts it into ListSettings as well.
        dialogs.ColumnDetail = [&](const std::string& layout) -> std::optional<R_ColumnChoice> {
            seen = layout;
            if (!c.ok)
                return std::nullopt;
            return R_ColumnChoice{stored, c.asDefault};
        };
        T_PageTextCommands(host, dialogs).EditListColumns();
        EXPECT_EQ(seen, before) << c.name;
        EXPECT_EQ(host.list.GetColumnText(), c.ok ? stored : before) << c.name;
        EXPECT_EQ(host.listSettings.ColumnText, c.asDefault ? stored : "before") << c.name;
        // The cast holds because NodeList::CreateColumnList builds a T_NodeListColumn.
        const auto& ids = static_cast<T_NodeListColumn*>(host.list.ColumnList())->VisibleIds();
        EXPECT_EQ(std::count(ids.begin(), ids.end(), eCOL_PARENT), c.ok ? 1 : 0) << c.name;
    }
}

TEST(EditListColumns, ALayoutMissingColumnsGetsThemBack)
{
    FakeHost host;
    T_PageTextDialogs dialogs;
    dialogs.ColumnDetail = [](const std::string&) -> std::optional<R_ColumnChoice> {
        // A single column, quoted as one item because it contains commas itself.
        return R_ColumnChoice{"\"alignment=0,caption=" + "ノード名"_sj + ",visible=1,width=120\"", false};
    };
    T_PageTextCommands(host, dialogs).EditListColumns();
    const auto* columns = host.list.ColumnList();
    ASSERT_EQ(columns->Count(), kNodeListColumnCount);
    // The given column keeps its place and its width of 120, and the missing ones follow it, with
    // 添付ファイル数 last, at the count less one.
    EXPECT_EQ(columns->Items(0)->Width, 120);
    EXPECT_EQ(columns->IndexOfCaption("添付ファイル数"_sj), kNodeListColumnCount - 1);
}
