// Typing fields into the window below the main window, on an X server of the test's own: a small
// window with three line edits lies below the main window, ツール → 直前の窓に貼付 runs from the
// window's registry on three selected lines, and the line edits are read back; the user's
// clipboard holds what it held before.
#include "app/MainWindowFixture.h"
#include "editors/TextEditor.h"
#include "storage/IniFile.h"
#include "pages/NoteSheet.h"
#include "support/XSelectionOwner.h"

#include <QClipboard>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <array>

namespace {

using namespace orrelin;
using win::literals::operator""_sj;

// A window of another program, as far as the main window knows: three input fields.
class FieldWindow : public QWidget {
public:
    FieldWindow()
    {
        auto* layout = new QVBoxLayout(this);
        for (QLineEdit*& field : fields) {
            field = new QLineEdit(this);
            layout->addWidget(field);
        }
        setWindowTitle(QStringLiteral("fields"));
        setGeometry(40, 40, 300, 140);
        fields[0]->setFocus();
    }
    std::array<QLineEdit*, 3> fields{};
};

class PasteWindowX11Test : public testsupport::MainWindowTest {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X11 display";
        // Shown first, so that the main window, shown next, lies above it.
        target.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&target));
        MainWindowTest::SetUp();
        // The plain-text editor is not painted (see EditorWindowTest); nothing here looks at it.
        form.setUpdatesEnabled(false);
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    }

    // Runs the event loop until `done` holds or a generous deadline passes.
    template <class Done>
    bool WaitFor(Done done)
    {
        QDeadlineTimer deadline(20000);
        while (!done() && !deadline.hasExpired())
            QTest::qWait(20);
        return done();
    }

    // A notebook whose plain node "P" holds `text`, shown with all of its text selected in a
    // focused editor, ready for the command.
    T_TextEditor& SelectAllOf(const std::string& text)
    {
        testsupport::TestNotebook book;
        book.Add(book.root, "P", T_TreeNode::kDocTxt, text);
        book.SaveTo(Path("book.qon"));
        OpenNotebook(Path("book.qon"));
        T_NoteSheet& sheet = ShowNode("P");
        sheet.GetEditorControl()->setFocus();
        Settle();
        T_TextEditor& editor = *sheet.GetEditor();
        editor.SetSelection(0, editor.TextLength());
        form.Settings().PasteWait = 50;
        return editor;
    }

    FieldWindow target;
};

TEST_F(PasteWindowX11Test, TheLastWordOfEachLineGoesIntoTheFieldsOfTheWindowBelow)
{
    T_TextEditor& editor = SelectAllOf("name alpha\r\nvalue \"beta gamma\"\r\n日本 語句\r\n"_sj);

    auto* users = new QMimeData();
    users->setText(QStringLiteral("kept text"));
    users->setHtml(QStringLiteral("<i>kept</i>"));
    QGuiApplication::clipboard()->setMimeData(users);

    ASSERT_TRUE(Enabled("acToolPasteWindow"));
    Execute("acToolPasteWindow");  // a message that the desktop cannot do it would find no answer
    EXPECT_EQ(prompter.Pending(), 0);

    const QStringList expected{QStringLiteral("alpha"), QStringLiteral("beta gamma"), QStringLiteral("語句")};
    const auto typed = [&] {
        return QStringList{target.fields[0]->text(), target.fields[1]->text(), target.fields[2]->text()};
    };
    EXPECT_TRUE(WaitFor([&] { return typed() == expected; })) << typed().join(u'|').toStdString();
    EXPECT_EQ(editor.Text(), "name alpha\r\nvalue \"beta gamma\"\r\n日本 語句\r\n"_sj);

    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->text(), QStringLiteral("kept text"));
    EXPECT_EQ(data->html(), QStringLiteral("<i>kept</i>"));
}

// The window below loses the keyboard after the first field (to the program's own window, as
// when a window manager raises a window that takes no focus and leaves the focus where it was):
// no key after that reaches anything, the note stays as it was, the user's clipboard comes back
// and the command says why it stopped.
TEST_F(PasteWindowX11Test, AWindowThatIsNotActiveGetsNoMoreKeysAndTheNoteStaysAsItWas)
{
    const std::string text = "name alpha\r\nvalue beta\r\nlast gamma\r\n";
    T_TextEditor& editor = SelectAllOf(text);
    QGuiApplication::clipboard()->setText(QStringLiteral("kept text"));

    QObject::connect(target.fields[0], &QLineEdit::textChanged, &form, [this] { form.activateWindow(); });
    prompter.Answer(vcl::mrOk, "貼り付けの途中で直前の窓がキーボードを失ったため、貼り付けを中止しました"_sj);
    Execute("acToolPasteWindow");
    EXPECT_EQ(prompter.Pending(), 0);
    QTest::qWait(300);
    EXPECT_EQ(target.fields[0]->text(), QStringLiteral("alpha"));
    EXPECT_EQ(target.fields[1]->text(), QString());
    EXPECT_EQ(target.fields[2]->text(), QString());
    EXPECT_EQ(editor.Text(), text);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("kept text"));
}

// The user's clipboard held by a program that never answers cannot be kept to put back: the
// command stops before the window below is touched, and says why.
TEST_F(PasteWindowX11Test, AClipboardThatCannotBeKeptStopsThePasteBeforeAnyKey)
{
    const std::string text = "name alpha\r\n";
    T_TextEditor& editor = SelectAllOf(text);
    testsupport::XSelectionOwner owner;
    ASSERT_TRUE(owner.Own({{"UTF8_STRING", "the user's"}}, testsupport::XSelectionOwner::TMode::Silent));
    ASSERT_TRUE(WaitFor([] { return !QGuiApplication::clipboard()->ownsClipboard(); }));
    prompter.Answer(vcl::mrOk, "クリップボードの内容を持つプログラムが応答しないため、貼り付けを中止しました"_sj);
    Execute("acToolPasteWindow");
    EXPECT_EQ(prompter.Pending(), 0);
    QTest::qWait(300);
    EXPECT_EQ(target.fields[0]->text(), QString());
    EXPECT_TRUE(form.isActiveWindow());
    EXPECT_EQ(editor.Text(), text);
    EXPECT_FALSE(QGuiApplication::clipboard()->ownsClipboard());
}

} // namespace
