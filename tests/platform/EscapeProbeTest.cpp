#include "platform/vcl/ui/EscapeProbe.h"

#include "support/ModalAnswers.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QWindow>
#include <QVBoxLayout>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

#include <gtest/gtest.h>

namespace {

// Input that arrives while the work runs: queued as a window system would queue it.
void PostKey(QWidget& target, int key, const QString& text = {})
{
    QCoreApplication::postEvent(&target, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));
    QCoreApplication::postEvent(&target, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, text));
}

TEST(EscapeProbe, RecordsEscAndSwallowsOtherInputWhileItLives)
{
    QLineEdit edit;
    edit.show();
    (void)QTest::qWaitForWindowExposed(&edit);
    edit.setFocus();
    {
        vcl::TEscapeProbe probe;
        PostKey(edit, Qt::Key_A, "a");
        EXPECT_FALSE(probe.Pressed());
        EXPECT_TRUE(edit.text().isEmpty());  // typing under the work is swallowed
        PostKey(edit, Qt::Key_Escape);
        EXPECT_TRUE(probe.Pressed());
        EXPECT_TRUE(probe.Pressed());  // stays seen
        probe.Reset();
        EXPECT_FALSE(probe.Pressed());
    }
    // The filter goes with the probe.
    PostKey(edit, Qt::Key_B, "b");
    QCoreApplication::processEvents();
    EXPECT_EQ(edit.text(), "b");
}

TEST(EscapeProbe, MouseClicksUnderTheWorkDoNothing)
{
    QPushButton button("x");
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&] { ++clicks; });
    button.show();
    (void)QTest::qWaitForWindowExposed(&button);
    vcl::TEscapeProbe probe;
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_FALSE(probe.Pressed());
    EXPECT_EQ(clicks, 0);
}

// The stop button of the working window takes its clicks; every other button, in that window
// or another, stays still, and keys are only watched for Esc.
TEST(EscapeProbe, ClicksReachTheButtonLetThroughAndNoOther)
{
    QWidget window;
    auto* stop = new QPushButton("stop", &window);
    auto* other = new QPushButton("other", &window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(stop);
    layout->addWidget(other);
    QPushButton elsewhere("elsewhere");
    window.show();
    elsewhere.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&elsewhere));
    struct Case {
        QPushButton* button;
        int clicks;
    };
    const Case cases[] = {{stop, 1}, {other, 0}, {&elsewhere, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button->text().toStdString());
        int clicks = 0;
        const QMetaObject::Connection counted = QObject::connect(c.button, &QPushButton::clicked, [&] { ++clicks; });
        vcl::TEscapeProbe probe;
        probe.LetThrough(stop);
        // Queued at the top-level window, as a click of the window system comes.
        QWidget* top = c.button->window();
        const QPoint at = c.button->mapTo(top, c.button->rect().center());
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
            QCoreApplication::postEvent(top->windowHandle(),
                                        new QMouseEvent(type, at, top->mapToGlobal(at), Qt::LeftButton,
                                                        type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                                                        Qt::NoModifier));
        PostKey(*c.button, Qt::Key_Space, " ");
        EXPECT_FALSE(probe.Pressed());
        EXPECT_EQ(clicks, c.clicks);
        PostKey(*c.button, Qt::Key_Escape);
        EXPECT_TRUE(probe.Pressed());
        QObject::disconnect(counted);
    }
}

TEST(EscapeProbe, PollingInATightLoopSeesEscAndKeepsIt)
{
    QLineEdit edit;
    edit.show();
    (void)QTest::qWaitForWindowExposed(&edit);
    vcl::TEscapeProbe probe;
    EXPECT_FALSE(probe.Poll());
    PostKey(edit, Qt::Key_Escape);
    // A loop that polls after every small step learns of the key within a few milliseconds.
    bool seen = false;
    for (QElapsedTimer timer; !seen && (!timer.isValid() || timer.elapsed() < 5000);) {
        if (!timer.isValid())
            timer.start();
        seen = probe.Poll();
    }
    EXPECT_TRUE(seen);
    EXPECT_TRUE(probe.Poll());
    EXPECT_TRUE(probe.Pressed());
}

// A question the work asks while the probe lives gets every key and click; Esc given to it
// answers the question and does not stop the work; Esc after it does.
TEST(EscapeProbe, AQuestionAskedUnderTheWorkGetsItsOwnInput)
{
    QLineEdit edit;
    edit.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
    vcl::TEscapeProbe probe;
    testsupport::ModalAnswers answers;
    struct Case {
        const char* what;
        std::function<void(QMessageBox&)> answer;
        QMessageBox::StandardButton expected;
    };
    const Case cases[] = {
        {"click", [](QMessageBox& box) { QTest::mouseClick(box.button(QMessageBox::No), Qt::LeftButton); },
         QMessageBox::No},
        {"Enter", [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Return); }, QMessageBox::Yes},
        {"Esc", [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); }, QMessageBox::Cancel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        answers.Then([&c](QDialog& d) { c.answer(dynamic_cast<QMessageBox&>(d)); });
        QMessageBox box(QMessageBox::Question, "q", "go on?", QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::Cancel);
        EXPECT_EQ(box.exec(), c.expected);
        EXPECT_TRUE(answers.Unanswered.empty());
        answers.Unanswered.clear();
        EXPECT_FALSE(probe.Pressed());
    }
    // A dialog with a field: typing reaches it.
    answers.Then([](QDialog& d) {
        QTest::keyClicks(d.findChild<QLineEdit*>(), "abc");
        QTest::keyClick(d.findChild<QLineEdit*>(), Qt::Key_Return);
    });
    QDialog dialog;
    auto* field = new QLineEdit(&dialog);
    (new QVBoxLayout(&dialog))->addWidget(field);
    QObject::connect(field, &QLineEdit::returnPressed, &dialog, &QDialog::accept);
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(field->text(), "abc");
    EXPECT_TRUE(answers.Unanswered.empty());
    EXPECT_FALSE(probe.Pressed());
    // Between the questions the work is watched again.
    PostKey(edit, Qt::Key_X, "x");
    PostKey(edit, Qt::Key_Escape);
    EXPECT_TRUE(probe.Pressed());
    EXPECT_TRUE(edit.text().isEmpty());
}

// Work started under a modal window (the window that runs it) is guarded there as well: the
// window's own input is swallowed and its Esc stops the work.
TEST(EscapeProbe, TheModalWindowTheWorkRunsUnderIsGuarded)
{
    QDialog dialog;
    auto* field = new QLineEdit(&dialog);
    (new QVBoxLayout(&dialog))->addWidget(field);
    bool pressed = false;
    QString typed;
    QTimer::singleShot(0, &dialog, [&] {
        vcl::TEscapeProbe probe;
        PostKey(*field, Qt::Key_A, "a");
        PostKey(*field, Qt::Key_Escape);
        pressed = probe.Pressed();
        typed = field->text();
        dialog.accept();
    });
    dialog.exec();
    EXPECT_TRUE(pressed);
    EXPECT_TRUE(typed.isEmpty());
}

} // namespace
