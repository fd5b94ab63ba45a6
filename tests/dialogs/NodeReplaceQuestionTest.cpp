// The question a replace-all under a node asks for each node.
#include "dialogs/Search.h"

#include "platform/vcl/Prompter.h"
#include "ShowDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace orrelin;
using testsupport::ShowActive;

namespace {

// A button's letter answers alone, as with Alt and as in the program's other questions; Escape
// cancels. Whatever has the focus in the box.
TEST(NodeReplaceQuestion, ALetterAnswersWithOrWithoutAlt)
{
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int result;
    } cases[] = {
        {Qt::Key_Y, Qt::NoModifier, vcl::mrYes},  {Qt::Key_N, Qt::NoModifier, vcl::mrNo},
        {Qt::Key_Y, Qt::AltModifier, vcl::mrYes}, {Qt::Key_N, Qt::AltModifier, vcl::mrNo},
        {Qt::Key_Escape, Qt::NoModifier, vcl::mrCancel},
    };
    for (const Case& c : cases) {
        for (const bool onCheckBox : {false, true}) {
            SCOPED_TRACE(QKeySequence(c.key | c.modifiers).toString().toStdString());
            SCOPED_TRACE(onCheckBox);
            TfrmMsgDlgReplace dialog(nullptr);
            dialog.Prepare();
            ShowActive(dialog);
            if (onCheckBox)
                dialog.chkYesToAll->setFocus();
            QTest::keyClick(QApplication::focusWidget(), c.key, c.modifiers);
            EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.isVisible(); }));
            EXPECT_EQ(dialog.result(), c.result);
        }
    }
}

// The question stands next to its icon, read from the left, however wide the buttons make the box.
TEST(NodeReplaceQuestion, TheQuestionStandsBesideItsIcon)
{
    TfrmMsgDlgReplace dialog(nullptr);
    ShowActive(dialog);
    const QLabel* icon = nullptr;
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        if (!label->pixmap().isNull())
            icon = label;
    ASSERT_NE(icon, nullptr);
    const QRect text = dialog.lblText->geometry();
    // No more than the layout's spacing between them.
    EXPECT_LE(text.left() - icon->geometry().right(), 20);
    EXPECT_TRUE(dialog.lblText->alignment() & Qt::AlignLeft);
}

} // namespace
