// Text between the node editors and the desktop's clipboard through the Edit commands, offscreen:
// what other programs of the desktop read has LF line ends, and text pasted in gives the node the
// same body whichever line ends it came with.
#include "app/MainWindowFixture.h"

#include "editors/TextEditor.h"
#include "pages/NoteSheet.h"
#include "pages/Page.h"
#include "platform/win/Codepage932.h"
#include "storage/TreeNode.h"
#include "storage/ui/TreeViewEx.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using namespace orrelin;
using win::literals::operator""_sj;

class MainEditClipboardTest : public testsupport::EditorWindowTest {
protected:
    void SetUp() override
    {
        EditorWindowTest::SetUp();
        OpenBook({{"plain", T_TreeNode::kDocTxt, "一行目\r\ntwo\r\n\r\nlast"_sj},
                  {"rich", T_TreeNode::kDocRtf,
                   "{\\rtf1\\ansi\\ansicpg932{\\fonttbl{\\f0\\fcharset128 Gothic;}}\\f0 \\'88\\'ea\\'8d\\'73\\'96\\'da\\par two\\par\\par last}"}});
    }
    // Shows the node and puts the focus into its editor.
    T_TextEditor& Edit(const std::string& title)
    {
        form.ActivePage()->Tree()->SelectNode(NodeTitled(title));
        Settle();
        T_TextEditor& editor = *form.ActiveNoteSheet()->GetEditor();
        editor.Control().setFocus();
        Settle();
        EXPECT_EQ(QApplication::focusWidget(), &editor.Control());
        return editor;
    }
};

TEST_F(MainEditClipboardTest, CopiedTextReachesTheDesktopWithLfLineEnds)
{
    for (const char* title : {"plain", "rich"}) {
        SCOPED_TRACE(title);
        T_TextEditor& editor = Edit(title);
        editor.SetSelection(0, editor.TextLength());
        QGuiApplication::clipboard()->clear();
        Execute("acEditCopy");
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->text(), QStringLiteral("一行目\ntwo\n\nlast"));
    }
}

TEST_F(MainEditClipboardTest, PastedTextGivesTheSameBodyWithLfOrCrLf)
{
    for (const char* title : {"plain", "rich"}) {
        SCOPED_TRACE(title);
        std::string bodies[2];
        std::string texts[2];
        const QString pasted[2] = {QStringLiteral("貼り付け\nsecond\n\nend"), QStringLiteral("貼り付け\r\nsecond\r\n\r\nend")};
        for (int i = 0; i < 2; ++i) {
            T_TextEditor& editor = Edit(title);
            editor.SetSelection(0, editor.TextLength());
            QGuiApplication::clipboard()->setText(pasted[i]);
            Execute("acEditPaste");
            Settle();
            texts[i] = editor.Text();
            T_NoteSheet& sheet = *form.ActiveNoteSheet();
            sheet.StoreText(false);
            bodies[i] = sheet.Node()->Body.Text();
        }
        EXPECT_EQ(texts[0], "貼り付け\r\nsecond\r\n\r\nend"_sj) << "LF";
        EXPECT_EQ(texts[1], "貼り付け\r\nsecond\r\n\r\nend"_sj) << "CR LF";
        EXPECT_EQ(bodies[0], bodies[1]);
    }
}

// A rich node holds text and its formats only. What a paste into it cannot take is said in the
// status bar: a picture (by the command or by Ctrl+V), the formatting of HTML, whose text comes
// in (the sender's plain text where there is one). Paste stays open for each.
TEST_F(MainEditClipboardTest, WhatARichPasteCannotTakeIsSaidInTheStatusBar)
{
    const std::string picture = "画像は貼り付けられません（リッチテキストには画像を入れられません）。"_sj;
    const std::string format = "HTMLの書式は貼り付けられません。テキストだけを貼り付けました。"_sj;
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    const struct {
        const char* name;
        bool byKey;
        std::function<void(QMimeData&)> fill;
        std::string inserted;
        std::string status;
    } cases[] = {
        {"picture", false, [&](QMimeData& d) { d.setImageData(image); }, "", picture},
        {"picture by Ctrl+V", true, [&](QMimeData& d) { d.setImageData(image); }, "", picture},
        {"HTML alone", false, [](QMimeData& d) { d.setHtml(QStringLiteral("<p><b>太字</b> text</p>")); }, "太字 text"_sj,
         format},
        {"HTML with text", false,
         [](QMimeData& d) {
             d.setHtml(QStringLiteral("<b>bold</b>"));
             d.setText(QStringLiteral("plain"));
         },
         "plain", format},
        {"text", false, [](QMimeData& d) { d.setText(QStringLiteral("plain")); }, "plain", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        T_TextEditor& editor = Edit("rich");
        editor.SetSelection(0, 0);
        const std::string before = editor.Text();
        form.SetStatusText(-1, "");
        auto* data = new QMimeData;
        c.fill(*data);
        QGuiApplication::clipboard()->setMimeData(data);
        if (c.byKey) {
            QTest::keyClick(&editor.Control(), Qt::Key_V, Qt::ControlModifier);
        } else {
            ASSERT_TRUE(Enabled("acEditPaste"));
            Execute("acEditPaste");
        }
        Settle();
        EXPECT_EQ(editor.Text(), c.inserted + before);
        EXPECT_EQ(form.SimpleText(), c.status);
        EXPECT_EQ(form.SimplePanel(), !c.status.empty());
    }
}

} // namespace
