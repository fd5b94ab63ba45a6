// The texts of every window the program opens besides the main window: labels show their text as
// it stands, never as markup, a label's access key leads to a control, and no access key is
// given twice among the controls seen together.
#include "dialogs/About.h"
#include "dialogs/AttachMove.h"
#include "dialogs/Bracket.h"
#include "dialogs/CalendarDlg.h"
#include "dialogs/ChangeExt.h"
#include "dialogs/ColDetail.h"
#include "dialogs/ColorFmt.h"
#include "dialogs/ColorFmtTitle.h"
#include "dialogs/DropSelect.h"
#include "dialogs/EditExt.h"
#include "dialogs/EditTitle.h"
#include "dialogs/FavoAdd.h"
#include "dialogs/FavoAddFolder.h"
#include "dialogs/FavoEdit.h"
#include "dialogs/FavoEditSub.h"
#include "dialogs/FindList.h"
#include "dialogs/FindPageEx.h"
#include "dialogs/Fuzzy.h"
#include "dialogs/KeyBind.h"
#include "dialogs/LetterConvDialog.h"
#include "dialogs/ListMode.h"
#include "dialogs/Memo.h"
#include "dialogs/NodeConcat.h"
#include "dialogs/NodeSort.h"
#include "dialogs/NodeSplit.h"
#include "dialogs/Option.h"
#include "dialogs/Paragraph.h"
#include "dialogs/PastePos.h"
#include "dialogs/PopupCust.h"
#include "dialogs/PropEx.h"
#include "dialogs/Relation.h"
#include "dialogs/Search.h"
#include "dialogs/TabGroup.h"
#include "dialogs/TabGroupEdit.h"
#include "dialogs/TabSet.h"
#include "dialogs/ToolCmd.h"
#include "dialogs/ToolCmdEdit.h"
#include "dialogs/ToolCmdExec.h"
#include "dialogs/ToolCust.h"
#include "dialogs/Zoom.h"
#include "editors/EditorExCust.h"
#include "editors/EditorExCustTitle.h"
#include "myVCL/ui/InputQueryEx.h"
#include "storage/ui/Export.h"
#include "storage/ui/ExportProgress.h"
#include "storage/ui/Import.h"
#include "storage/ui/Password.h"
#include "storage/ui/RichExport.h"

#include "platform/vcl/ui/WindowTitle.h"
#include "platform/win/Codepage932.h"
#include "platform/win/FileAssociation.h"
#include "support/DialogTexts.h"

#include "storage/IniFile.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace orrelin;

namespace {

// One entry of the window list: the name is only a label for failure messages and for picking
// windows by prefix, while make builds the window on demand. Nothing is constructed when the list
// is made, so a test can skip an entry without ever creating its widget. The name is a bare
// pointer and must outlive the entry, which the string literals used here do.
struct Window {
    const char* name;
    std::function<std::unique_ptr<QWidget>(QWidget* owner)> make;
};

// Builds an entry for a window class whose constructor can be called with the owner alone. W must
// derive from QWidget, since the unique_ptr<W> made here is handed out as a unique_ptr<QWidget>.
template <class W>
Window Plain(const char* name)
{
    // The lambda returns a unique_ptr<W>, and std::function converts it to the base type. Deleting
    // through QWidget is sound because its destructor is virtual.
    return {name, [](QWidget* owner) { return std::make_unique<W>(owner); }};
}

// Holds the objects that some window constructors need besides the owner. GoogleTest makes a new
// fixture for each test, so no window sees state left by another test. The tests take the list
// from Windows(), make one window per loop pass and destroy it before the next.
class DialogTextsTest : public testing::Test {
protected:
    // Every window with its own controls, made as the program makes it.
    std::vector<Window> Windows()
    {
        // Classes that need more than the owner are written out, the others go through Plain. The
        // lambdas that capture this use the fixture's members when they are called, so the list
        // must not outlive the fixture. The checks run over this list alone: a new window is
        // covered once it has an entry here.
        return {
            {"TfrmAbout", [](QWidget* owner) { return std::make_unique<TfrmAbout>(R_VersionInfo{"Orrelin", "1.0", "(c)", "https://example.org/"}, owner); }},
            Plain<TfrmAttachMove>("TfrmAttachMove"),
            Plain<TfrmBracket>("TfrmBracket"),
            Plain<TfrmCalendarDlg>("TfrmCalendarDlg"),
            Plain<TfrmChangeExt>("TfrmChangeExt"),
            Plain<TfrmColDetail>("TfrmColDetail"),
            Plain<TfrmColorFmt>("TfrmColorFmt"),
            Plain<TfrmColorFmtTitle>("TfrmColorFmtTitle"),
            Plain<TfrmDropSelect>("TfrmDropSelect"),
            Plain<TfrmEditExt>("TfrmEditExt"),
            Plain<TfrmEditTitle>("TfrmEditTitle"),
            Plain<TfrmFavoAdd>("TfrmFavoAdd"),
            Plain<TfrmFavoAddFolder>("TfrmFavoAddFolder"),
            Plain<TfrmFavoEdit>("TfrmFavoEdit"),
            Plain<TfrmFavoEditSub>("TfrmFavoEditSub"),
            Plain<TfrmFindList>("TfrmFindList"),
            Plain<TfrmFindPageEx>("TfrmFindPageEx"),
            {"TfrmFuzzy", [this](QWidget* owner) { return std::make_unique<TfrmFuzzy>(owner, fuzzy_); }},
            Plain<TfrmKeyBind>("TfrmKeyBind"),
            Plain<TfrmLetterConv>("TfrmLetterConv"),
            Plain<TfrmListMode>("TfrmListMode"),
            Plain<TfrmMemo>("TfrmMemo"),
            Plain<TfrmNodeConcat>("TfrmNodeConcat"),
            Plain<TfrmNodeSort>("TfrmNodeSort"),
            Plain<TfrmNodeSplit>("TfrmNodeSplit"),
            Plain<TfrmOption>("TfrmOption"),
            {"TfrmParagraph", [this](QWidget* owner) { return std::make_unique<TfrmParagraph>(settings_, owner); }},
            Plain<TfrmPastePos>("TfrmPastePos"),
            Plain<TfrmPopupCust>("TfrmPopupCust"),
            Plain<TfrmPropEx>("TfrmPropEx"),
            {"TfrmRelation", [this](QWidget* owner) { return std::make_unique<TfrmRelation>(association_, owner); }},
            Plain<TfrmSearch>("TfrmSearch"),
            Plain<TfrmReplace>("TfrmReplace"),
            Plain<TfrmMsgDlgReplace>("TfrmMsgDlgReplace"),
            Plain<TfrmTabGroup>("TfrmTabGroup"),
            Plain<TfrmTabGroupEdit>("TfrmTabGroupEdit"),
            Plain<TfrmTabSet>("TfrmTabSet"),
            Plain<TfrmToolCmd>("TfrmToolCmd"),
            Plain<TfrmToolCmdEdit>("TfrmToolCmdEdit"),
            Plain<TfrmToolCmdExec>("TfrmToolCmdExec"),
            Plain<TfrmToolCust>("TfrmToolCust"),
            Plain<TfrmZoom>("TfrmZoom"),
            Plain<TfrmEditorExCust>("TfrmEditorExCust"),
            Plain<TfrmEditorExCustTitle>("TfrmEditorExCustTitle"),
            Plain<TfrmInputQueryEx>("TfrmInputQueryEx"),
            Plain<TfrmExport>("TfrmExport"),
            Plain<TfrmExportProgress>("TfrmExportProgress"),
            Plain<TfrmImport>("TfrmImport"),
            Plain<TfrmPassword>("TfrmPassword"),
            Plain<TfrmRichExport>("TfrmRichExport"),
            Plain<TfrmRichExportTitle>("TfrmRichExportTitle"),
        };
    }

    // Parent of every window made in the loops. Each window is also held by a unique_ptr; its
    // destructor takes it off the parent's child list, so the owner does not delete it a second
    // time.
    QWidget owner_;
    R_Fuzzy fuzzy_{};
    T_IniFile settings_{nullptr, ""};
    // Must stay declared before association_, whose initialiser calls dir_.filePath: members are
    // initialised in the order of declaration. Destruction runs the other way, so the temporary
    // folder is removed only after association_ is gone.
    QTemporaryDir dir_;
    win::TFileAssociation association_{QStringLiteral("/opt/Orrelin"), dir_.filePath(QStringLiteral("data")),
                                       dir_.filePath(QStringLiteral("config"))};
};

TEST_F(DialogTextsTest, LabelsShowTheirTextAsItStands)
{
    // The helper returns the offending texts, and comparing that list with an empty one makes a
    // failure print them next to the window's name. EXPECT rather than ASSERT lets the loop go on,
    // so one run reports every window that fails.
    for (const Window& window : Windows()) {
        const std::unique_ptr<QWidget> widget = window.make(&owner_);
        EXPECT_EQ(testsupport::MarkupLabels(*widget), std::vector<std::string>{}) << window.name;
    }
}

TEST_F(DialogTextsTest, EveryAccessKeyOfALabelLeadsToAControl)
{
    // In Qt the "&" of a QLabel works as an access key only once setBuddy has named a control; the
    // key then moves the focus to that control. A label with a key but no buddy therefore promises
    // a key that does nothing.
    for (const Window& window : Windows()) {
        const std::unique_ptr<QWidget> widget = window.make(&owner_);
        EXPECT_EQ(testsupport::KeyedLabelsWithoutBuddy(*widget), std::vector<std::string>{}) << window.name;
    }
}

TEST_F(DialogTextsTest, NoAccessKeyIsGivenTwiceAmongControlsSeenTogether)
{
    // Qt treats a shortcut shared by two active controls as ambiguous, so the key no longer simply
    // triggers one of them. The windows are not shown here, so being seen together has to be
    // judged from the way the controls are nested; AccessKeyCheck below tries this on a dialog
    // that is also never shown.
    for (const Window& window : Windows()) {
        const std::unique_ptr<QWidget> widget = window.make(&owner_);
        EXPECT_EQ(testsupport::DuplicateAccessKeys(*widget), std::vector<std::string>{}) << window.name;
    }
}

// A key shown in brackets after a caption is that caption's access key, and quotation brackets
// come in pairs.
TEST_F(DialogTextsTest, CaptionsGiveTheKeysTheyShowAndCloseTheirQuotes)
{
    // Both checks run on the same instance, so each window is built once. A caption ending in
    // "(F)" without the "&" would show a key that does not work, which is the kind of slip the
    // first check is for.
    for (const Window& window : Windows()) {
        const std::unique_ptr<QWidget> widget = window.make(&owner_);
        EXPECT_EQ(testsupport::KeysShownWithoutAccessKey(*widget), std::vector<std::string>{}) << window.name;
        EXPECT_EQ(testsupport::UnpairedCornerBrackets(*widget), std::vector<std::string>{}) << window.name;
    }
}

// An access key is a letter or digit: "(&)" would show empty brackets.
TEST_F(DialogTextsTest, EveryAccessKeyIsALetterOrDigit)
{
    for (const Window& window : Windows()) {
        const std::unique_ptr<QWidget> widget = window.make(&owner_);
        EXPECT_EQ(testsupport::AccessKeysOfNoLetter(*widget), std::vector<std::string>{}) << window.name;
    }
}

// The tab-group dialogs name each of their lists and the name field.
TEST_F(DialogTextsTest, TheTabGroupDialogsLabelTheirListsAndNameField)
{
    for (const Window& window : Windows()) {
        // The prefix picks two entries, TfrmTabGroup and TfrmTabGroupEdit; TfrmTabSet does not
        // match. The choice rests on the name strings in the list, so if those were renamed the
        // loop would check nothing and still pass.
        if (std::string(window.name).starts_with("TfrmTabGroup")) {
            const std::unique_ptr<QWidget> widget = window.make(&owner_);
            EXPECT_EQ(testsupport::UnlabelledFields(*widget), std::vector<std::string>{}) << window.name;
        }
    }
}

// Shown, each window is wide enough for the title bar to show its title whole; so is the
// extension dialog under the title the text-extension command gives it.
TEST_F(DialogTextsTest, EveryWindowIsWideEnoughForItsTitle)
{
    std::vector<Window> windows = Windows();
    // The same class appears a second time because its title can be replaced after construction,
    // and the longer title needs its own measurement. The caption is set before the window is
    // first shown. SetCaption takes Shift-JIS bytes, hence the conversion from QString.
    windows.push_back({"TfrmEditExt titled by the command", [](QWidget* owner) {
                           auto dialog = std::make_unique<TfrmEditExt>(owner);
                           dialog->SetCaption(win::QStringToSjis(QStringLiteral("テキスト拡張子の変更")));
                           return dialog;
                       }});
    for (const Window& window : windows) {
        const std::unique_ptr<QWidget> widget = window.make(&owner_);
        // A widget made as a plain child of the owner has no title bar, so there is no title to
        // measure.
        if (!widget->isWindow())
            continue;
        // A window's layout settles its size when it is shown, and processEvents delivers the
        // events still queued from that. Reading width() earlier could give a size the user never
        // sees.
        widget->show();
        QApplication::processEvents();
        EXPECT_GE(widget->width(), vcl::TitleBarWidth(*widget)) << window.name << ": " << widget->windowTitle().toStdString();
        widget->hide();
    }
}

// Tries the helpers on captions and a dialog with known answers. Without it, an empty result in
// the tests above could also mean that the search finds nothing at all.
TEST(AccessKeyCheck, FindsKeysGivenTwiceOnlyWhereTheyShowTogether)
{
    EXPECT_EQ(testsupport::AccessKey(QStringLiteral("検索(&F)")), QChar(u'F'));
    // "&&" stands for a literal ampersand and is passed over, so the key comes from the later
    // "&x". It is returned in upper case, which lets "&x" and "&X" count as the same key.
    EXPECT_EQ(testsupport::AccessKey(QStringLiteral("a && b (&x)")), QChar(u'X'));
    // With only an escaped ampersand there is no key, and the null QChar says so.
    EXPECT_TRUE(testsupport::AccessKey(QStringLiteral("a && b")).isNull());

    QWidget dialog;
    // Everything made with new below ends up under dialog, the pages through addTab, so Qt deletes
    // it all when dialog goes out of scope.
    auto* tabs = new QTabWidget(&dialog);
    auto* one = new QWidget;
    auto* two = new QWidget;
    tabs->addTab(one, QStringLiteral("one"));
    tabs->addTab(two, QStringLiteral("two"));
    // Both boxes use the key C, but they sit on different tab pages and so must not be reported.
    new QCheckBox(QStringLiteral("&Case"), one);
    new QCheckBox(QStringLiteral("&Complete"), two);
    EXPECT_TRUE(testsupport::DuplicateAccessKeys(dialog).empty()) << "different pages never show together";
    // This button lies outside the tab pages and is visible beside either of them. C now clashes
    // with "&Case" while page one is open and with "&Complete" while page two is, and two entries
    // are expected.
    new QPushButton(QStringLiteral("&Close"), &dialog);
    EXPECT_EQ(testsupport::DuplicateAccessKeys(dialog).size(), 2u);
}

} // namespace
