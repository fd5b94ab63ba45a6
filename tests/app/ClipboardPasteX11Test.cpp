// Edit paste in the main window while another client of the test's own X server holds the
// clipboard: what it hands over is pasted as the toolkit's own paste would paste it; one that
// never answers costs the paste, which the status bar explains, and the window goes on.

#include "app/MainWindowFixture.h"
#include "editors/TextEditor.h"
#include "pages/NoteSheet.h"
#include "platform/vcl/Clipboard.h"
#include "support/XSelectionOwner.h"

#include <QClipboard>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace orrelin;
using testsupport::XSelectionOwner;
using win::literals::operator""_sj;

class ClipboardPasteX11Test : public testsupport::MainWindowTest {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X11 display";
        MainWindowTest::SetUp();
        // The plain-text editor is not painted (see EditorWindowTest); nothing here looks at it.
        form.setUpdatesEnabled(false);
        OpenBook({{"R", T_TreeNode::kDocRtf, "{\\rtf1 r}"}, {"P", T_TreeNode::kDocTxt, "p"}});
    }

    // The node's editor, focused, with the caret at the end of its text.
    T_TextEditor& EditorOf(const std::string& title)
    {
        T_NoteSheet& sheet = ShowNode(title);
        sheet.GetEditorControl()->setFocus();
        Settle();
        T_TextEditor& editor = *sheet.GetEditor();
        editor.SetSelection(editor.TextLength(), 0);
        return editor;
    }

    static bool Foreign()
    {
        QDeadlineTimer deadline(10000);
        while (QGuiApplication::clipboard()->ownsClipboard() && !deadline.hasExpired())
            QTest::qWait(20);
        return !QGuiApplication::clipboard()->ownsClipboard();
    }
};

TEST_F(ClipboardPasteX11Test, ASilentOwnerCostsThePasteNotTheWindow)
{
    XSelectionOwner owner;
    ASSERT_TRUE(owner.Own({{"UTF8_STRING", "never"}}, XSelectionOwner::TMode::Silent));
    ASSERT_TRUE(Foreign());
    for (const char* title : {"R", "P"}) {
        SCOPED_TRACE(title);
        T_TextEditor& editor = EditorOf(title);
        const std::string before = editor.Text();
        form.SetStatusText(-1, "");
        ASSERT_TRUE(Enabled("acEditPaste"));
        QElapsedTimer timer;
        timer.start();
        Execute("acEditPaste");
        // The clipboard's bound, far below the toolkit's five seconds whatever the machine's load.
        EXPECT_LT(timer.elapsed(), 3000);
        EXPECT_EQ(editor.Text(), before);
        EXPECT_EQ(form.SimpleText(), vcl::ClipboardUnreadText());
        // The keys that paste inside the editor itself take the same way.
        form.SetStatusText(-1, "");
        timer.restart();
        QTest::keyClick(&editor.Control(), Qt::Key_Insert, Qt::ShiftModifier);
        EXPECT_LT(timer.elapsed(), 3000);
        EXPECT_EQ(editor.Text(), before);
        EXPECT_EQ(form.SimpleText(), vcl::ClipboardUnreadText());
    }
    EXPECT_EQ(prompter.Pending(), 0);
}

// The owner's RTF goes into a rich node, its text into a plain one with the lines ended by CR LF,
// as the toolkit's paste of the program's own clipboard gives them.
TEST_F(ClipboardPasteX11Test, WhatTheOwnerOffersIsPastedAsTheToolkitPastesIt)
{
    XSelectionOwner owner;
    ASSERT_TRUE(owner.Own({{"UTF8_STRING", "one\ntwo 日本"}, {"text/rtf", "{\\rtf1 \\b bold\\b0  text}"}},
                          XSelectionOwner::TMode::Answer));
    ASSERT_TRUE(Foreign());
    T_TextEditor& rich = EditorOf("R");
    Execute("acEditPaste");
    EXPECT_EQ(rich.Text(), "rbold text");
    T_TextEditor& plain = EditorOf("P");
    Execute("acEditPaste");
    EXPECT_EQ(plain.Text(), "pone\r\ntwo 日本"_sj);
    EXPECT_EQ(form.SimpleText(), "");

    // The same text held by the program itself pastes the same.
    owner.Release();
    QGuiApplication::clipboard()->setText(QString::fromUtf8("one\ntwo 日本"));
    plain.SetText("p");
    plain.SetSelection(1, 0);
    Execute("acEditPaste");
    EXPECT_EQ(plain.Text(), "pone\r\ntwo 日本"_sj);
    EXPECT_EQ(prompter.Pending(), 0);
}

} // namespace
