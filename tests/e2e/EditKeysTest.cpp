// The edit keys (Del, Ctrl+X, Ctrl+C, Ctrl+V, Ctrl+Z, Ctrl+Y, Ctrl+A) pressed by a user in each
// text control of the shown main window: the node editors, the notepad, the find dialog's text
// box and a node title being renamed. The keys come as real key events to the focused widget, so
// that the window's shortcuts (whose default keys are these) and the action updater, which
// refreshes an action as its key is offered to the shortcuts, both take part. Every case checks
// what a user of a text control expects: the text, the clipboard and the selection afterwards,
// and that the control still takes a typed character.
#include "E2eSupport.h"
#include "TreeClicks.h"

#include "app/MainForm.h"
#include "dialogs/Memo.h"
#include "dialogs/Search.h"
#include "editors/EditEx.h"
#include "editors/RichEditEx.h"
#include "editors/TextEditor.h"
#include "pages/NoteSheet.h"
#include "pages/Page.h"
#include "pages/PageControl.h"
#include "pages/PageControlFixture.h"
#include "platform/vcl/Prompter.h"
#include "platform/vcl/ui/Actions.h"
#include "platform/vcl/ui/QtScreen.h"
#include "platform/win/Codepage932.h"
#include "storage/TreeNode.h"
#include "storage/ui/TreeViewEx.h"
#include "support/ScriptedPrompter.h"
#include "support/XTestInput.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

using e2e::WaitUntil;
using orrelin::TfrmOrrelin;

// Texts as the tests compare them: UTF-8.
const std::string kText = "abcdef";
const std::string kClipboard = "XY";

struct Row {
    const char* name;
    QKeyCombination key;  // with its modifiers
    bool selection;       // "cd" selected; otherwise the caret after "ab"
    std::vector<QKeyCombination> prelude;  // pressed before the key
    std::string before;                    // the text right before the key
    std::string after;                     // the text afterwards
    std::string clipboard;                 // afterwards; kClipboard was on it before
    const char* selected;                  // the selection afterwards; nullptr: not checked
};

const QKeyCombination kX(Qt::Key_X);
const QKeyCombination kUndo = Qt::ControlModifier | Qt::Key_Z;
const QKeyCombination kRedo = Qt::ControlModifier | Qt::Key_Y;

// What a text control does with each key, from "abcdef" with the caret after "ab" or with "cd"
// selected, and "XY" on the clipboard.
const std::vector<Row>& Rows()
{
    static const std::vector<Row> rows = {
        {"Del", Qt::Key_Delete, false, {}, kText, "abdef", kClipboard, ""},
        {"Del", Qt::Key_Delete, true, {}, kText, "abef", kClipboard, ""},
        {"Ctrl+X", Qt::ControlModifier | Qt::Key_X, false, {}, kText, kText, kClipboard, ""},
        {"Ctrl+X", Qt::ControlModifier | Qt::Key_X, true, {}, kText, "abef", "cd", ""},
        {"Ctrl+C", Qt::ControlModifier | Qt::Key_C, false, {}, kText, kText, kClipboard, ""},
        {"Ctrl+C", Qt::ControlModifier | Qt::Key_C, true, {}, kText, kText, "cd", "cd"},
        {"Ctrl+V", Qt::ControlModifier | Qt::Key_V, false, {}, kText, "abXYcdef", kClipboard, ""},
        {"Ctrl+V", Qt::ControlModifier | Qt::Key_V, true, {}, kText, "abXYef", kClipboard, ""},
        // Typing "x" first: Ctrl+Z takes it back, and after that Ctrl+Y brings it again.
        {"Ctrl+Z", kUndo, false, {kX}, "abxcdef", kText, kClipboard, nullptr},
        {"Ctrl+Z", kUndo, true, {kX}, "abxef", kText, kClipboard, nullptr},
        {"Ctrl+Y", kRedo, false, {kX, kUndo}, kText, "abxcdef", kClipboard, nullptr},
        {"Ctrl+Y", kRedo, true, {kX, kUndo}, kText, "abxef", kClipboard, nullptr},
        {"Ctrl+A", Qt::ControlModifier | Qt::Key_A, false, {}, kText, kText, kClipboard, "abcdef"},
        {"Ctrl+A", Qt::ControlModifier | Qt::Key_A, true, {}, kText, kText, kClipboard, "abcdef"},
    };
    return rows;
}

enum class Kind { PlainNode, RichNode, Memo, FindBox, NodeTitle };

const char* KindName(Kind kind)
{
    switch (kind) {
    case Kind::PlainNode: return "PlainTextNode";
    case Kind::RichNode: return "RichTextNode";
    case Kind::Memo: return "Notepad";
    case Kind::FindBox: return "FindDialogText";
    case Kind::NodeTitle: return "NodeTitleRename";
    }
    return "?";
}

void PrintTo(Kind kind, std::ostream* os) { *os << KindName(kind); }

// The text a kind's control holds right before the row's key and afterwards. The rows give what
// text controls do; two kinds keep rules of their own.
std::pair<std::string, std::string> Expected(const Row& row, Kind kind)
{
    const bool rich = kind == Kind::RichNode || kind == Kind::Memo;
    const bool singleLine = kind == Kind::FindBox || kind == Kind::NodeTitle;
    // The rich editors' many-step undo keeps typing over a selection as two steps, the deletion
    // of the selection and the typed character: one Ctrl+Z takes back the character alone.
    const std::string typedOverUndone = "abef";
    if (rich && row.selection && row.key == kUndo)
        return {row.before, typedOverUndone};
    if (rich && row.selection && row.key == kRedo)
        return {typedOverUndone, row.after};
    // Single-line boxes have Ctrl+Z but no redo key, and the window's redo command is off while
    // they have the keys.
    if (singleLine && row.key == kRedo)
        return {row.before, row.before};
    return {row.before, row.after};
}

// The control a case runs in: its text and selection as the control holds them, and the widget
// that must hold the focus.
struct Control {
    std::function<std::string()> text;
    std::function<std::string()> selected;
    QPointer<QWidget> widget;
    // Windows that must still be shown afterwards, besides the main window.
    std::vector<QPointer<QWidget>> windows;
};

// Node titles of the notebook; kText is the one renamed.
const QString kPlainTitle = QStringLiteral("平文");
const QString kRichTitle = QStringLiteral("書式付き");

class EditKeys : public testing::TestWithParam<Kind> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.Ok());
        const QString book = home.Notes(QStringLiteral("keys.qon"));
        {
            testsupport::NotebookFixture fixture;
            fixture.Plain(win::QStringToSjis(kPlainTitle));
            orrelin::T_TreeNode* rich = fixture.Plain(win::QStringToSjis(kRichTitle));
            rich->DocType = orrelin::T_TreeNode::kDocRtf;
            rich->Body = "{\\rtf1 rich\\par}";
            fixture.Plain(win::Utf8ToSjis(kText));
            fixture.Save(win::QStringToSjis(book));
        }
        window = std::make_unique<TfrmOrrelin>(win::QStringToSjis(home.Path("config") + QStringLiteral("/Orrelin.ini")));
        window->FormCreate();
        window->resize(900, 640);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        ASSERT_NO_FATAL_FAILURE(Activate(*window));
        window->OpenFileSpec(win::QStringToSjis(book), false, false);
        ASSERT_TRUE(WaitUntil([&] { return window->Pages()->PageCount() == 1; }));
    }

    static void Activate(QWidget& w)
    {
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    }

    // A key as the user presses it: to the focused widget, its shortcut override first.
    static void Key(QKeyCombination key)
    {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr) << "nothing has the keyboard focus";
        QTest::keyClick(focus, key.key(), key.keyboardModifiers());
        QCoreApplication::processEvents();
    }

    // A click into the editor's text, as a user gives it the focus.
    static void ClickInto(QWidget& control)
    {
        const QPoint p(control.width() / 2, 8);
        QWidget* target = control.childAt(p) ? control.childAt(p) : &control;
        QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(&control, p));
        ASSERT_TRUE(WaitUntil([&] {
            QWidget* focus = QApplication::focusWidget();
            return focus && (focus == &control || control.isAncestorOf(focus));
        })) << "the editor took no focus";
    }

    // Opens the kind's control once for all cases.
    void Open()
    {
        switch (GetParam()) {
        case Kind::PlainNode:
        case Kind::FindBox: ASSERT_NO_FATAL_FAILURE(e2e::ClickTreeNode(*window, kPlainTitle)); break;
        case Kind::RichNode: ASSERT_NO_FATAL_FAILURE(e2e::ClickTreeNode(*window, kRichTitle)); break;
        case Kind::NodeTitle: ASSERT_NO_FATAL_FAILURE(e2e::ClickTreeNode(*window, QString::fromStdString(kText))); break;
        case Kind::Memo:
            window->Actions()["acViewMemo"].Execute();
            ASSERT_TRUE(WaitUntil([&] {
                orrelin::T_RichEditEx* editor = window->Memo().GetActiveEditor();
                return editor && editor->isVisible();
            })) << "the notepad did not show";
            break;
        }
    }

    // `editor` takes kText and the focus.
    static void Fill(orrelin::T_TextEditor& editor, Control& control)
    {
        editor.SetText(win::Utf8ToSjis(kText));
        ASSERT_NO_FATAL_FAILURE(ClickInto(editor.Control()));
        control = {[&editor] { return win::SjisToUtf8(editor.Text()); },
                   [&editor] { return win::SjisToUtf8(editor.SelText()); }, &editor.Control(), {}};
    }

    // The case in the kind's control, filled with kText and focused; the control is left as the
    // next case expects to find it.
    void With(const std::function<void(const Control&)>& run)
    {
        // Stays false when the control could not be had or put back: the cases after it stop.
        ready = false;
        switch (GetParam()) {
        case Kind::PlainNode:
        case Kind::RichNode: {
            orrelin::T_NoteSheet* sheet = window->ActiveNoteSheet();
            ASSERT_TRUE(sheet && sheet->GetEditor());
            Control control;
            ASSERT_NO_FATAL_FAILURE(Fill(*sheet->GetEditor(), control));
            run(control);
            break;
        }
        case Kind::Memo: {
            orrelin::T_RichEditEx* editor = window->Memo().GetActiveEditor();
            ASSERT_NE(editor, nullptr);
            Control control;
            ASSERT_NO_FATAL_FAILURE(Fill(editor->TextInterface(), control));
            run(control);
            break;
        }
        case Kind::FindBox: {
            // The dialog is modal: the prompter hands it over, and the case runs in it while it
            // shows as the modal run would show it.
            bool ran = false;
            prompter.AnswerDialog<orrelin::TfrmSearch>([&](orrelin::TfrmSearch& dialog) {
                ran = true;
                InFindDialog(dialog, run);
                dialog.hide();
                return vcl::mrCancel;
            });
            ASSERT_NO_FATAL_FAILURE(Key(Qt::ControlModifier | Qt::Key_F));
            ASSERT_TRUE(ran) << "Ctrl+F opened no find dialog";
            ASSERT_NO_FATAL_FAILURE(Activate(*window));
            break;
        }
        case Kind::NodeTitle: {
            orrelin::T_TreeViewEx& tree = *window->ActivePage()->Tree();
            if (QApplication::focusWidget() != &tree)
                tree.setFocus();
            ASSERT_NO_FATAL_FAILURE(Key(Qt::Key_F2));
            ASSERT_TRUE(WaitUntil([&] { return tree.IsEditing(); })) << "F2 started no rename";
            QPointer<QLineEdit> edit = tree.EditBox();
            ASSERT_NE(edit, nullptr);
            ASSERT_EQ(edit->text().toStdString(), kText);
            ASSERT_EQ(QApplication::focusWidget(), edit.data());
            run({[edit] { return edit ? edit->text().toStdString() : std::string("(closed)"); },
                 [edit] { return edit ? edit->selectedText().toStdString() : std::string(); }, edit.data(), {}});
            // Esc leaves the title as it was.
            ASSERT_NO_FATAL_FAILURE(Key(Qt::Key_Escape));
            ASSERT_TRUE(WaitUntil([&] { return !tree.IsEditing(); })) << "Esc did not end the rename";
            ASSERT_EQ(tree.Selected() ? win::SjisToUtf8(tree.Selected()->Text()) : std::string(), kText);
            break;
        }
        }
        ready = true;
    }

    void InFindDialog(orrelin::TfrmSearch& dialog, const std::function<void(const Control&)>& run)
    {
        dialog.setWindowModality(Qt::ApplicationModal);
        dialog.show();
        ASSERT_NO_FATAL_FAILURE(Activate(dialog));
        QComboBox& box = *dialog.cmbFindStr;
        box.setEditText(QString::fromStdString(kText));
        ASSERT_TRUE(WaitUntil([&] {
            QWidget* focus = QApplication::focusWidget();
            return focus && (focus == &box || box.isAncestorOf(focus));
        })) << "the find text has no focus";
        QLineEdit* edit = box.lineEdit();
        run({[edit] { return edit->text().toStdString(); }, [edit] { return edit->selectedText().toStdString(); },
             &box, {&dialog}});
    }

    e2e::PrivateHome home;
    vcl::TQtScreen screen;
    vcl::TScreenScope screenScope{screen};
    testsupport::ScriptedPrompter prompter;
    std::unique_ptr<TfrmOrrelin> window;
    bool ready = false;
};

TEST_P(EditKeys, EachEditKeyActsOnTheFocusedTextAlone)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    for (const Row& row : Rows()) {
        SCOPED_TRACE(std::string(row.name) + (row.selection ? ", \"cd\" selected" : ", caret after \"ab\""));
        QGuiApplication::clipboard()->setText(QString::fromStdString(kClipboard));
        With([&](const Control& control) {
            ASSERT_NO_FATAL_FAILURE(Key(Qt::Key_Home));
            ASSERT_NO_FATAL_FAILURE(Key(Qt::Key_Right));
            ASSERT_NO_FATAL_FAILURE(Key(Qt::Key_Right));
            if (row.selection) {
                ASSERT_NO_FATAL_FAILURE(Key(Qt::ShiftModifier | Qt::Key_Right));
                ASSERT_NO_FATAL_FAILURE(Key(Qt::ShiftModifier | Qt::Key_Right));
            }
            ASSERT_EQ(control.selected(), row.selection ? "cd" : "");
            for (const QKeyCombination key : row.prelude)
                ASSERT_NO_FATAL_FAILURE(Key(key));
            const auto [before, expected] = Expected(row, GetParam());
            ASSERT_EQ(control.text(), before) << "the keys before the one under test went wrong";
            QWidget* focus = QApplication::focusWidget();
            ASSERT_TRUE(control.widget && focus && (focus == control.widget || control.widget->isAncestorOf(focus)))
                << "the focus left the control";

            ASSERT_NO_FATAL_FAILURE(Key(row.key));
            const std::string after = control.text();
            EXPECT_EQ(after, expected);
            EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), row.clipboard);
            if (row.selected) {
                EXPECT_EQ(control.selected(), row.selected);
            }

            // The program lives on: its windows show and the control takes a typed character.
            EXPECT_TRUE(window->isVisible());
            for (const QPointer<QWidget>& shown : control.windows)
                EXPECT_TRUE(shown && shown->isVisible());
            ASSERT_NO_FATAL_FAILURE(Key(Qt::Key_End));
            ASSERT_NO_FATAL_FAILURE(Key(Qt::Key_Z));
            EXPECT_EQ(control.text(), after + "z");
        });
        if (!ready)
            return;
    }
}

INSTANTIATE_TEST_SUITE_P(Controls, EditKeys,
                         testing::Values(Kind::PlainNode, Kind::RichNode, Kind::Memo, Kind::FindBox, Kind::NodeTitle),
                         [](const testing::TestParamInfo<Kind>& info) { return std::string(KindName(info.param)); });

// Replace-all in a plain node of many lines, by the keys alone: Ctrl+H opens the replace dialog,
// the two texts are typed, Alt+A replaces in the whole node and the replace is confirmed. Every
// hit is replaced, an editor mark stays on its line, typing goes on at the end, and two Ctrl+Z take
// back the typing and then the whole replace.
class ReplaceAllKeys : public EditKeys {};

TEST_F(ReplaceAllKeys, ReplaceAllInALongPlainNodeIsOneUndoStepAndKeepsTheMarks)
{
    ASSERT_NO_FATAL_FAILURE(e2e::ClickTreeNode(*window, kPlainTitle));
    orrelin::T_NoteSheet* sheet = window->ActiveNoteSheet();
    ASSERT_TRUE(sheet && sheet->GetEditor());
    orrelin::T_TextEditor& editor = *sheet->GetEditor();
    std::string original;
    std::string replaced;
    for (int i = 0; i < 3000; ++i) {
        const std::string rest = " " + std::to_string(i) + " 行の本文です\r\n";
        original += "line" + rest;
        replaced += "XLINEX" + rest;
    }
    editor.SetText(win::Utf8ToSjis(original));
    ASSERT_NO_FATAL_FAILURE(ClickInto(editor.Control()));
    ASSERT_NO_FATAL_FAILURE(Key(Qt::ControlModifier | Qt::Key_Home));
    for (int i = 0; i < 5; ++i)
        ASSERT_NO_FATAL_FAILURE(Key(Qt::Key_Down));
    window->Actions()["acMarkSetEdit"].Execute();
    orrelin::T_EditEx& plain = sheet->PlainEditor();
    ASSERT_TRUE(plain.IsRowMarked(5));

    bool asked = false;
    prompter.AnswerDialog<orrelin::TfrmReplace>([&](orrelin::TfrmReplace& dialog) {
        asked = true;
        dialog.setWindowModality(Qt::ApplicationModal);
        dialog.show();
        dialog.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
        const auto focusIn = [](QWidget& box) {
            return WaitUntil([&] {
                QWidget* focus = QApplication::focusWidget();
                return focus && (focus == &box || box.isAncestorOf(focus));
            });
        };
        EXPECT_TRUE(focusIn(*dialog.cmbFindStr)) << "the find text has no focus";
        QTest::keyClicks(QApplication::focusWidget(), "line");
        Key(Qt::Key_Tab);
        EXPECT_TRUE(focusIn(*dialog.cmbReplaceStr)) << "Tab did not lead to the replacement";
        QTest::keyClicks(QApplication::focusWidget(), "XLINEX");
        EXPECT_FALSE(dialog.chkConfirm->isChecked());
        // The button's access key, from the keyboard of the X server: the path a user's key takes.
        testsupport::XTestInput input;
        EXPECT_TRUE(input.Usable() && input.Tap(Qt::Key_A, Qt::AltModifier));
        EXPECT_TRUE(WaitUntil([&] { return dialog.result() == vcl::mrAll; })) << "Alt+A did not press ノード内全て置換";
        dialog.hide();
        return dialog.result();
    });
    prompter.Answer(vcl::mrYes, win::Utf8ToSjis("全ての置換を確定しますか"));
    ASSERT_NO_FATAL_FAILURE(Key(Qt::ControlModifier | Qt::Key_H));
    ASSERT_TRUE(asked) << "Ctrl+H opened no replace dialog";
    ASSERT_NO_FATAL_FAILURE(Activate(*window));
    EXPECT_TRUE(win::SjisToUtf8(editor.Text()) == replaced) << "not every hit replaced";
    EXPECT_TRUE(plain.IsRowMarked(5));
    EXPECT_EQ(editor.LineCount(), 3001);

    ASSERT_NO_FATAL_FAILURE(ClickInto(editor.Control()));
    ASSERT_NO_FATAL_FAILURE(Key(Qt::ControlModifier | Qt::Key_End));
    QTest::keyClicks(&editor.Control(), "z");
    EXPECT_TRUE(win::SjisToUtf8(editor.Text()) == replaced + "z") << "the typing did not go to the end";
    ASSERT_NO_FATAL_FAILURE(Key(Qt::ControlModifier | Qt::Key_Z));
    EXPECT_TRUE(win::SjisToUtf8(editor.Text()) == replaced) << "the first Ctrl+Z did not take back the typing alone";
    ASSERT_NO_FATAL_FAILURE(Key(Qt::ControlModifier | Qt::Key_Z));
    EXPECT_TRUE(win::SjisToUtf8(editor.Text()) == original) << "the second Ctrl+Z did not take back the whole replace";
    EXPECT_TRUE(plain.IsRowMarked(5));
}

} // namespace
