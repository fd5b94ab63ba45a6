// The main window built offscreen with its own settings folder: its creation, the command
// families that reach the page control by ordinal, the find scope, the node icon, the caption,
// the status panels and the busy state.
#include "app/MainForm.h"

#include "editors/EditorExData.h"
#include "pages/Page.h"
#include "pages/PageControl.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/IniFiles.h"
#include "platform/vcl/Screen.h"
#include "platform/vcl/ui/ActionBars.h"
#include "platform/vcl/ui/ToolBar.h"
#include "platform/win/Codepage932.h"
#include "storage/IniFile.h"
#include "storage/ui/TreeViewEx.h"
#include "support/ScriptedPrompter.h"

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QWindow>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using orrelin::TActionFamily;
using orrelin::TFindOption;
using orrelin::TfrmOrrelin;
using win::literals::operator""_sj;

// The window with the page control behind a counter: every command and update that would reach
// the page control is recorded, and updates leave the action enabled.
class CountingForm : public TfrmOrrelin {
public:
    using TfrmOrrelin::TfrmOrrelin;

    std::vector<std::pair<TActionFamily, int>> executed;
    std::vector<std::pair<TActionFamily, int>> updated;

protected:
    void ExecutePageCommand(TActionFamily family, int ordinal) override { executed.emplace_back(family, ordinal); }
    void UpdatePageAction(TActionFamily family, vcl::TAction& action, int ordinal) override
    {
        updated.emplace_back(family, ordinal);
        action.SetEnabled(true);
    }
};

class MainFormTest : public testing::Test {
protected:
    MainFormTest() : form(dir.filePath("Orrelin.ini").toStdString()) {}

    void Create()
    {
        form.FormCreate();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    }

    vcl::TAction& Action(const char* name) { return form.Actions()[name]; }
    // Writes the settings file that a window made afterwards reads; its name.
    std::string WriteSettings(const char* text)
    {
        QFile ini(dir.filePath("Orrelin.ini"));
        EXPECT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(text);
        return dir.filePath("Orrelin.ini").toStdString();
    }

    vcl::TFixedScreen screen{1, {0, 0, 1024, 740}, {0, 0, 1024, 768}};
    vcl::TScreenScope screenScope{screen};
    testsupport::ScriptedPrompter prompter;
    QTemporaryDir dir;
    CountingForm form;
};

const std::pair<const char*, std::pair<TActionFamily, int>> kForwarded[] = {
    {"acEditUndo", {TActionFamily::Edit, 26}},   {"acEditAttach", {TActionFamily::Edit, 0}},
    {"acEditPaste", {TActionFamily::Edit, 15}},  {"acFindFirst", {TActionFamily::Find, 0}},
    {"acFindToken", {TActionFamily::Find, 4}},   {"acMarkAttach", {TActionFamily::Mark, 0}},
    {"acMarkSetEdit", {TActionFamily::Mark, 7}}, {"acNodeAdd", {TActionFamily::Node, 0}},
    {"acNodeNext", {TActionFamily::Node, 18}},   {"acNodeCollapseChild", {TActionFamily::Node, 3}},
    {"acRichBold", {TActionFamily::Rich, 0}},    {"acRichEditColor", {TActionFamily::Rich, 5}},
    {"acRichExt", {TActionFamily::Rich, 21}},
};

TEST_F(MainFormTest, BuildsWithItsOwnSettingsAndNoNotebook)
{
    Create();
    ASSERT_NE(form.Pages(), nullptr);
    EXPECT_TRUE(form.Pages()->isHidden());
    EXPECT_EQ(form.ActivePage(), nullptr);
    EXPECT_EQ(form.Settings().FileName(), dir.filePath("Orrelin.ini").toStdString());
    EXPECT_EQ(form.windowTitle(), win::SjisToQString(form.Settings().AppCaption));
    for (int i = 0; i < TfrmOrrelin::kStatusPanelCount; ++i)
        EXPECT_EQ(form.PanelText(i), "") << i;
    // The node-icon action shows the settings' icon: entry IconNum of the icon order.
    const int iconOrder[] = {2, 3, 4, 5, 6, 7, 8, 11, 9, 10};
    EXPECT_EQ(Action("acNodeIcon").ImageIndex(), 125 + iconOrder[form.Settings().IconNum]);
}

// The plain-text editors' definitions come from the ".edt" file beside the settings at start,
// with drag-and-drop editing off in each; without a usable definition the standard one is made.
// A file that cannot be read is reported, and nothing is written back at start.
TEST_F(MainFormTest, EditorDefinitionsAreLoadedBesideTheSettings)
{
    struct Case {
        const char* what;
        std::optional<std::string> file;
        std::vector<std::string> titles;
        bool reported;
    };
    const Case cases[] = {
        {"no file", std::nullopt, {"標準"_sj}, false},
        {"two definitions",
         "<Properties version=\"1.1\"><item title=\"text\"/><item title=\"html\"/></Properties>",
         {"text", "html"}, false},
        {"broken XML", "<Properties version=\"1.1\"><item title=\"a\">", {"標準"_sj}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir folder;
        const std::string edt = folder.filePath("Orrelin.edt").toStdString();
        if (c.file) {
            QFile out(QString::fromStdString(edt));
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(c.file->data(), static_cast<qint64>(c.file->size()));
        }
        if (c.reported)
            prompter.Answer(vcl::mrOk, "タグが対応しません。"_sj);
        CountingForm window(folder.filePath("Orrelin.ini").toStdString());
        window.FormCreate();
        const orrelin::T_PropList& definitions = window.Pages()->EditorDefinitions();
        ASSERT_EQ(definitions.Count(), static_cast<int>(c.titles.size()));
        for (int i = 0; i < definitions.Count(); ++i) {
            EXPECT_EQ(definitions.GetItem(i).Title, c.titles[static_cast<size_t>(i)]);
            EXPECT_FALSE(definitions.GetItem(i).Prop.Caret.SelMove);
        }
        if (!c.file) {
            const orrelin::T_PropItem& standard = definitions.GetItem(0);
            EXPECT_FALSE(standard.Prop.Leftbar.Visible);
            EXPECT_EQ(standard.Prop.Margin.Line, 4);
            EXPECT_FALSE(standard.Prop.Marks.Underline.Visible);
        }
        EXPECT_EQ(QFile::exists(QString::fromStdString(edt)), c.file.has_value());
        EXPECT_EQ(definitions.FileName(), edt);
        EXPECT_EQ(prompter.Pending(), 0);
    }
}

// The record of trusted notebooks, beside the settings, is the user's alone from the start: one
// that an older version left open to other accounts is not so until a notebook is opened.
TEST_F(MainFormTest, TheTrustRecordIsTheUsersAloneFromTheStart)
{
    const QString record = dir.filePath(QStringLiteral("Orrelin.trust"));
    QFile file(record);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("0123\t/home/u/a.qon\n");
    file.close();
    const QFile::Permissions open = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther;
    ASSERT_TRUE(QFile::setPermissions(record, open));
    Create();
    EXPECT_EQ(QFile::permissions(record) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser), QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(form.ActivePage(), nullptr) << "no notebook was opened";
    QFile kept(record);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("0123\t/home/u/a.qon\n")) << "what it records stays";
}

TEST_F(MainFormTest, ForwardedCommandsDoNothingBeforeThePageControlExists)
{
    for (const auto& [name, expected] : kForwarded) {
        vcl::TAction& action = Action(name);
        action.Update();
        action.OnExecute(&action);
        EXPECT_TRUE(action.Enabled()) << name;
    }
    for (const char* name : {"acFindTitleOnly", "acFindAllNode", "acNodeIcon", "acRichEditorFmt"}) {
        vcl::TAction& action = Action(name);
        action.Update();
        action.OnExecute(&action);
        EXPECT_FALSE(action.Checked()) << name;
    }
    EXPECT_TRUE(form.executed.empty());
    EXPECT_TRUE(form.updated.empty());
    EXPECT_EQ(form.Settings().FindData.FindOptions.ToBits(), orrelin::TFindOptions{}.ToBits());
}

TEST_F(MainFormTest, ForwardedCommandsReachThePageControlWithTheirOrdinal)
{
    Create();
    for (const auto& [name, expected] : kForwarded) {
        form.executed.clear();
        vcl::TAction& action = Action(name);
        action.OnExecute(&action);
        ASSERT_EQ(form.executed.size(), 1u) << name;
        EXPECT_EQ(form.executed[0], expected) << name;
    }
}

TEST_F(MainFormTest, UpdatesAskThePageControlExceptWhereTheWindowDecides)
{
    Create();
    struct Case {
        const char* name;
        std::optional<std::pair<TActionFamily, int>> asked;
        std::optional<bool> enabled;  // none: left as it was
    };
    const Case cases[] = {
        {"acEditCopy", {{TActionFamily::Edit, 5}}, true},
        {"acFindReplace", {{TActionFamily::Find, 3}}, true},
        {"acMarkSet", {{TActionFamily::Mark, 6}}, true},
        {"acNodeRename", {{TActionFamily::Node, 11}}, true},
        // Collapse and expand one level have no update: their state is left alone.
        {"acNodeCollapseChild", std::nullopt, std::nullopt},
        {"acNodeExpandChild", std::nullopt, std::nullopt},
        // Without a node tab whose editor has the focus the format family is off.
        {"acRichBold", std::nullopt, false},
        {"acRichExt", std::nullopt, false},
        {"acRichEditorFmt", std::nullopt, std::nullopt},
        // Without a notebook the node icon and colour are off.
        {"acNodeIcon", std::nullopt, false},
        {"acNodeColor", std::nullopt, false},
        // Without a notebook there is nothing to save.
        {"acFileSave", std::nullopt, false},
        // Families whose commands come later stay off.
        {"acViewFolder", std::nullopt, false},
    };
    for (const Case& c : cases) {
        form.updated.clear();
        vcl::TAction& action = Action(c.name);
        for (bool before : {false, true}) {
            action.SetEnabled(before);
            action.Update();
            EXPECT_EQ(action.Enabled(), c.enabled.value_or(before)) << c.name;
        }
        if (c.asked) {
            ASSERT_EQ(form.updated.size(), 2u) << c.name;
            for (const auto& asked : form.updated)
                EXPECT_EQ(asked, *c.asked) << c.name;
        } else {
            EXPECT_TRUE(form.updated.empty()) << c.name;
        }
    }
}

TEST_F(MainFormTest, ShortcutKeysReachTheirCommand)
{
    Create();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        std::pair<TActionFamily, int> expected;
    };
    const Case cases[] = {
        {Qt::Key_F, Qt::ControlModifier, {TActionFamily::Find, 0}},
        {Qt::Key_F3, Qt::ShiftModifier, {TActionFamily::Find, 2}},
        {Qt::Key_F6, Qt::NoModifier, {TActionFamily::Mark, 6}},
        {Qt::Key_Down, Qt::ControlModifier, {TActionFamily::Mark, 2}},
        {Qt::Key_F2, Qt::NoModifier, {TActionFamily::Node, 11}},
        {Qt::Key_Z, Qt::ControlModifier, {TActionFamily::Edit, 26}},
    };
    for (const Case& c : cases) {
        form.executed.clear();
        QTest::keyClick(&form, c.key, c.modifiers);
        ASSERT_EQ(form.executed.size(), 1u) << QKeySequence(c.key | c.modifiers).toString().toStdString();
        EXPECT_EQ(form.executed[0], c.expected);
    }
}

// The scope radio group over the find options word.
TEST_F(MainFormTest, FindScopeFollowsTheOptionsWord)
{
    Create();
    using O = TFindOption;
    struct Case {
        orrelin::TFindOptions word;
        const char* checked;
    };
    const Case cases[] = {
        {{}, "acFindCurrent"},
        {{O::eFIND_CHILD}, "acFindCurrent"},
        {{O::eFIND_TREE}, "acFindAllNode"},
        {{O::eFIND_TREE, O::eFIND_CHILD}, "acFindChildNode"},
        {{O::eFIND_TITLEONLY}, "acFindTitleOnly"},
        {{O::eFIND_TITLEONLY, O::eFIND_TREE}, "acFindTitleOnly"},
        {{O::eFIND_TITLEONLY, O::eFIND_TREE, O::eFIND_CHILD}, "acFindTitleOnly"},
    };
    for (const Case& c : cases) {
        form.Settings().FindData.FindOptions = c.word;
        for (const char* name : {"acFindTitleOnly", "acFindCurrent", "acFindAllNode", "acFindChildNode"}) {
            vcl::TAction& action = Action(name);
            action.Update();
            EXPECT_EQ(action.Checked(), std::string(name) == c.checked) << name << " for " << c.word.ToBits();
        }
        // The child-nodes scope is greyed unless it is the current one.
        EXPECT_EQ(Action("acFindChildNode").Enabled(), std::string(c.checked) == "acFindChildNode") << c.word.ToBits();
    }
}

TEST_F(MainFormTest, ChoosingAScopeRewritesOnlyItsBits)
{
    Create();
    using O = TFindOption;
    struct Case {
        orrelin::TFindOptions before;
        const char* action;
        orrelin::TFindOptions after;
    };
    const Case cases[] = {
        {{O::eFIND_TITLEONLY, O::eFIND_TREE}, "acFindCurrent", {}},
        {{O::eFIND_TITLEONLY, O::eFIND_TREE, O::eFIND_CHILD}, "acFindCurrent", {O::eFIND_CHILD}},
        {{O::eFIND_CASE}, "acFindTitleOnly", {O::eFIND_CASE, O::eFIND_TITLEONLY}},
        {{O::eFIND_TITLEONLY, O::eFIND_CHILD, O::eFIND_WORD}, "acFindAllNode", {O::eFIND_TREE, O::eFIND_WORD}},
        {{O::eFIND_TITLEONLY, O::eFIND_REXP}, "acFindChildNode", {O::eFIND_TREE, O::eFIND_CHILD, O::eFIND_REXP}},
    };
    for (const Case& c : cases) {
        form.Settings().FindData.FindOptions = c.before;
        vcl::TAction& action = Action(c.action);
        action.OnExecute(&action);
        EXPECT_EQ(form.Settings().FindData.FindOptions.ToBits(), c.after.ToBits()) << c.action;
    }
    // Chosen through the class library, the greyed child-nodes scope changes nothing.
    form.Settings().FindData.FindOptions = {O::eFIND_TREE};
    EXPECT_FALSE(Action("acFindChildNode").Execute());
    EXPECT_EQ(form.Settings().FindData.FindOptions.ToBits(), orrelin::TFindOptions{O::eFIND_TREE}.ToBits());
    // Any other scope through the class library takes effect.
    EXPECT_TRUE(Action("acFindTitleOnly").Execute());
    EXPECT_TRUE(form.Settings().FindData.FindOptions.Contains(O::eFIND_TITLEONLY));
}

TEST_F(MainFormTest, CaptionNamesTheActiveNotebook)
{
    Create();
    const QString base = win::SjisToQString(form.Settings().AppCaption);
    EXPECT_EQ(form.windowTitle(), base);

    const std::string file = dir.filePath("note.qon").toStdString();
    orrelin::TfraPage* page = form.Pages()->AddPage(file);
    form.Pages()->SetActivePageIndex(0);
    ASSERT_EQ(form.ActivePage(), page);
    EXPECT_EQ(form.windowTitle(), QString::fromStdString(file) + " - " + base);

    // Modified and read-only show in the tab and the status bar, not in the caption.
    page->SetState(orrelin::TfraPage::kStateModified, true);
    form.UpdateAllStatus();
    EXPECT_EQ(form.windowTitle(), QString::fromStdString(file) + " - " + base);
    EXPECT_EQ(form.PanelText(2), "");
    page->SetState(orrelin::TfraPage::kStateReadOnly, true);
    form.UpdateAllStatus();
    EXPECT_EQ(form.windowTitle(), QString::fromStdString(file) + " - " + base);
    EXPECT_EQ(form.PanelText(2), "編集禁止"_sj);
    page->SetState(orrelin::TfraPage::kStateReadOnly, false);
    page->SaveProhibited = true;
    form.UpdateAllStatus();
    EXPECT_EQ(form.PanelText(2), "保存禁止"_sj);

    // An untitled notebook goes by its tab caption.
    page->FileName.clear();
    page->UpdateCaption();
    form.UpdateStatus(-2);
    EXPECT_EQ(form.windowTitle(), win::SjisToQString(page->GetCaption(0)) + " - " + base);
    EXPECT_FALSE(page->GetCaption(0).empty());

    // The last notebook closed: back to the base caption with empty panels.
    form.Pages()->DeletePage(0);
    EXPECT_EQ(form.ActivePage(), nullptr);
    EXPECT_EQ(form.windowTitle(), base);
    for (int i = 0; i < TfrmOrrelin::kStatusPanelCount; ++i)
        EXPECT_EQ(form.PanelText(i), "") << i;
}

TEST_F(MainFormTest, CaptionModesOfMacrosAndKeystrokes)
{
    Create();
    const QString base = win::SjisToQString(form.Settings().AppCaption);
    const std::pair<uint8_t, QString> cases[] = {
        {TfrmOrrelin::kCaptionMacro, "[マクロ実行中] - test.PPA"},
        {TfrmOrrelin::kCaptionKeyRecord, "[キーボード操作記録中](ページ切替禁止)"},
        {TfrmOrrelin::kCaptionKeyPlay, "[キーボード操作再生中]"},
        {TfrmOrrelin::kCaptionNormal, base},
    };
    form.MacroName = "test.PPA";
    for (const auto& [mode, caption] : cases) {
        form.CaptionMode = mode;
        form.UpdateStatus(-2);
        EXPECT_EQ(form.windowTitle(), caption) << int(mode);
    }
}

TEST_F(MainFormTest, NodeIconActionAppliesTheIconOfItsImage)
{
    Create();
    orrelin::TfraPage* page = form.Pages()->AddPage("");
    form.Pages()->SetActivePageIndex(0);
    ASSERT_EQ(form.ActivePage(), page);
    orrelin::T_TreeViewEx& tree = *page->Tree();
    tree.ResetRoot("R");
    vcl::TTreeNode* root = tree.Items().GetFirstNode();
    tree.SetSelected(root);
    vcl::TAction& action = Action("acNodeIcon");
    const std::pair<int, int> cases[] = {{125, 0}, {140, 0}, {136, 11}, {151, 11}, {129, 4}};
    for (const auto& [image, icon] : cases) {
        action.SetImageIndex(image);
        action.OnExecute(&action);
        EXPECT_EQ(static_cast<orrelin::T_TreeNode*>(root)->IconNumber(), icon) << image;
    }
}

TEST_F(MainFormTest, BusyPhasesNestAndKeepTheirTextInView)
{
    Create();
    form.BeginBusy("読み込み中..."_sj);
    form.BeginBusy("検索中..."_sj);
    EXPECT_EQ(form.BusyCount(), 2);
    EXPECT_NE(QApplication::overrideCursor(), nullptr);
    // A panel refreshed meanwhile does not push the busy text away.
    form.SetStatusText(0, "1 : 1");
    EXPECT_TRUE(form.SimplePanel());
    EXPECT_EQ(form.SimpleText(), "検索中..."_sj);
    EXPECT_EQ(form.StatusBar()->currentMessage(), QString("検索中..."));

    form.EndBusy("");
    EXPECT_EQ(form.BusyCount(), 1);
    EXPECT_TRUE(form.SimplePanel());
    EXPECT_NE(QApplication::overrideCursor(), nullptr);

    form.EndBusy("");
    EXPECT_EQ(form.BusyCount(), 0);
    EXPECT_FALSE(form.SimplePanel());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(form.PanelText(0), "1 : 1");

    // A final text stays as the simple text after the phase.
    form.BeginBusy("検索中..."_sj);
    form.EndBusy("ページ検索中止"_sj);
    EXPECT_TRUE(form.SimplePanel());
    EXPECT_EQ(form.SimpleText(), "ページ検索中止"_sj);
    form.SetStatusText(-1, "");
    EXPECT_FALSE(form.SimplePanel());
}

TEST_F(MainFormTest, PageControlEventsReachTheWindow)
{
    Create();
    form.Pages()->OnBusyStart(form.Pages(), "保存中..."_sj);
    EXPECT_EQ(form.BusyCount(), 1);
    form.Pages()->OnStatusText(form.Pages(), "途中"_sj);
    EXPECT_EQ(form.SimpleText(), "途中"_sj);
    form.Pages()->OnBusyEnd(form.Pages(), "");
    EXPECT_EQ(form.BusyCount(), 0);
    EXPECT_FALSE(form.SimplePanel());
}

TEST_F(MainFormTest, ToolBarsTakeTheUsersLayoutByActionName)
{
    CountingForm withLayout(WriteSettings("[ControlBars]\r\n"
                                          "tbrStandard=\"buttons=acFileSave,,acRichBold,acNoSuchAction\",enabled=1,"
                                          "floating=0,pos.x=0,pos.y=0,visible=1\r\n"));
    withLayout.FormCreate();
    auto* bar = withLayout.findChild<vcl::TToolBar*>("tbrStandard");
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->ButtonCount(), 3);
    EXPECT_EQ(bar->Buttons(0)->Action(), &withLayout.Actions()["acFileSave"]);
    EXPECT_EQ(bar->Buttons(0)->Style(), vcl::TToolButtonStyle::tbsButton);
    EXPECT_TRUE(bar->Buttons(1)->IsSeparator());
    EXPECT_EQ(bar->Buttons(2)->Action(), &withLayout.Actions()["acRichBold"]);
    EXPECT_EQ(bar->Buttons(2)->Style(), vcl::TToolButtonStyle::tbsCheck);
    EXPECT_FALSE(bar->isHidden());
}

// Where a tool bar is taken by its handle: within the grip at its left end.
QPoint HandleOf(const QToolBar& bar) { return {8, bar.height() / 2}; }

// A drag of the tool bar by its handle, let go at `drop` (screen coordinates), with moves in
// between as the mouse makes them.
void DragByHandle(QToolBar& bar, QPoint drop)
{
    const QPoint handle = HandleOf(bar);
    const QPoint start = bar.mapToGlobal(handle);
    auto send = [&bar](QEvent::Type type, QPoint global, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent event(type, QPointF(bar.mapFromGlobal(global)), QPointF(global), button, held, Qt::NoModifier);
        QApplication::sendEvent(&bar, &event);
    };
    send(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    for (int step = 1; step <= 10; ++step)
        send(QEvent::MouseMove, start + (drop - start) * step / 10, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, drop, Qt::LeftButton, Qt::NoButton);
}

// The stored entry of the band `name` as name=value pairs.
vcl::TStringList StoredBand(const QTemporaryDir& dir, const char* name)
{
    vcl::TStringList entry;
    entry.SetCommaText(vcl::TMemIniFile(dir.filePath("Orrelin.ini").toStdString()).ReadString("ControlBars", name, ""));
    return entry;
}

// Tool bars float where the settings put them: a shown one in a window of its own at its stored
// place, of its undocked size, a hidden one unseen at its place. A bar the user drags off the
// tool-bar area is stored floating where it was let go, and the next start floats it there.
TEST_F(MainFormTest, ToolBarsFloatWhereTheSettingsPutThemAndWhereTheUserLeftThem)
{
    // The window reads its settings when it is made.
    CountingForm window(WriteSettings("[ControlBars]\r\n"
                                      "tbrRich=enabled=1,floating=1,pos.x=300,pos.y=400,visible=1\r\n"
                                      "tbrNode=enabled=1,floating=1,pos.x=50,pos.y=60,visible=0\r\n"));
    window.FormCreate();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto* rich = window.findChild<vcl::TToolBar*>("tbrRich");
    auto* node = window.findChild<vcl::TToolBar*>("tbrNode");
    auto* edit = window.findChild<vcl::TToolBar*>("tbrEdit");
    ASSERT_TRUE(rich && node && edit);
    EXPECT_TRUE(rich->isFloating());
    EXPECT_TRUE(rich->isVisible());
    EXPECT_EQ(rich->geometry(), QRect(QPoint(300, 400), rich->sizeHint()));
    EXPECT_TRUE(node->isFloating());
    EXPECT_TRUE(node->isHidden());
    EXPECT_EQ(node->pos(), QPoint(50, 60));
    EXPECT_FALSE(edit->isFloating());

    const QPoint drop = window.mapToGlobal(QPoint(window.width() / 2, window.height() - 120));
    DragByHandle(*edit, drop);
    ASSERT_TRUE(edit->isFloating());
    const QPoint left = edit->pos();
    EXPECT_EQ(left, drop - HandleOf(*edit));
    EXPECT_TRUE(window.close());

    const struct {
        const char* band;
        QPoint pos;
        const char* visible;
    } stored[] = {{"tbrRich", {300, 400}, "1"}, {"tbrNode", {50, 60}, "0"}, {"tbrEdit", left, "1"}};
    for (const auto& s : stored) {
        SCOPED_TRACE(s.band);
        const vcl::TStringList entry = StoredBand(dir, s.band);
        EXPECT_EQ(entry.Values("floating"), "1");
        EXPECT_EQ(entry.Values("pos.x"), std::to_string(s.pos.x()));
        EXPECT_EQ(entry.Values("pos.y"), std::to_string(s.pos.y()));
        EXPECT_EQ(entry.Values("visible"), s.visible);
    }
    EXPECT_EQ(StoredBand(dir, "tbrStandard").Values("floating"), "0");

    CountingForm again(dir.filePath("Orrelin.ini").toStdString());
    again.FormCreate();
    auto* editAgain = again.findChild<vcl::TToolBar*>("tbrEdit");
    ASSERT_NE(editAgain, nullptr);
    EXPECT_TRUE(editAgain->isFloating());
    EXPECT_EQ(editAgain->pos(), left);
}

// The font band floated by the settings comes back whole and over the main window: its boxes
// are made when it first shows, after it floated at the size it had without them, and it floats
// before the main window is there to stay over.
TEST_F(MainFormTest, AFloatingFontBandComesBackWholeAndOverTheMainWindow)
{
    CountingForm window(WriteSettings("[ControlBars]\r\npnlFont=enabled=1,floating=1,pos.x=300,pos.y=400,visible=1\r\n"));
    window.FormCreate();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto* font = window.findChild<QToolBar*>("pnlFont");
    ASSERT_TRUE(font && font->isFloating() && font->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return font->size() == font->sizeHint(); }, 5000))
        << font->width() << "x" << font->height() << " instead of " << font->sizeHint().width() << "x"
        << font->sizeHint().height();
    EXPECT_EQ(font->pos(), QPoint(300, 400));
    ASSERT_TRUE(font->windowHandle());
    EXPECT_TRUE(QTest::qWaitFor([&] { return font->windowHandle()->transientParent() == window.windowHandle(); }, 5000))
        << "the bar stays over the main window";
    EXPECT_TRUE(font->isVisible());
}

TEST_F(MainFormTest, ExitActionClosesTheWindow)
{
    Create();
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(Action("acFileExit").Execute());
    EXPECT_FALSE(form.isVisible());
}

} // namespace
