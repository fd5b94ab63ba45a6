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
#include <QMimeData>

#include <gtest/gtest.h>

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

} // namespace
