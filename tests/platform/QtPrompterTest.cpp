#include "platform/vcl/ui/QtPrompter.h"

#include "platform/vcl/ui/WindowTitle.h"
#include "platform/win/Codepage932.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace win::literals;

namespace {

using win::Q;

// Installs the real prompter for one test; the box it shows is answered by `act` as soon as it
// is the active modal widget, and closed in any case, so the test never hangs on it.
class QtPrompterTest : public testing::Test {
protected:
    void WhenModalShows(std::function<void(QDialog&)> act)
    {
        auto* poll = new QTimer;
        QObject::connect(poll, &QTimer::timeout, [poll, act] {
            const QPointer<QDialog> dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            poll->stop();
            poll->deleteLater();
            act(*dialog);
            if (dialog && dialog->isVisible()) {
                ADD_FAILURE() << "the modal dialog was not closed by the test";
                dialog->done(-1);
            }
        });
        poll->start(5);
    }

    // The buttons of a box from left to right.
    static QList<QAbstractButton*> ButtonsInOrder(QMessageBox& box)
    {
        QList<QAbstractButton*> buttons = box.buttons();
        std::sort(buttons.begin(), buttons.end(), [&box](QAbstractButton* a, QAbstractButton* b) {
            return a->mapTo(&box, QPoint()).x() < b->mapTo(&box, QPoint()).x();
        });
        return buttons;
    }

    static QAbstractButton* ButtonNamed(QMessageBox& box, const std::string& sjis)
    {
        for (QAbstractButton* b : box.buttons())
            if (b->text() == Q(sjis))
                return b;
        return nullptr;
    }

    vcl::TQtPrompter prompter_;
    const vcl::TPrompterScope scope_{prompter_};
};

class NamedDialog : public QDialog, public vcl::TModalDialog {
public:
    int ShowModal() override { return exec(); }
    std::string Caption() const override { return win::QStringToSjis(windowTitle()); }
};

} // namespace

TEST_F(QtPrompterTest, MessageDialogShowsTheButtonsInTheLibrarysOrder)
{
    QStringList seen;
    QString caption;
    QString defaultText;
    Qt::TextFormat format = Qt::AutoText;
    WhenModalShows([&](QDialog& dialog) {
        auto& box = static_cast<QMessageBox&>(dialog);
        caption = box.windowTitle();
        format = box.textFormat();
        for (QAbstractButton* b : ButtonsInOrder(box))
            seen << b->text();
        if (box.defaultButton())
            defaultText = box.defaultButton()->text();
        ButtonNamed(box, "すべてはい(&A)"_sj)->click();
    });
    EXPECT_EQ(vcl::MessageDlg("<b>a</b> の変更を保存しますか？"_sj, vcl::mtConfirmation, vcl::mbYesAllNoAllCancel),
              vcl::mrYesToAll);
    EXPECT_EQ(caption, Q("確認"_sj));
    EXPECT_EQ(format, Qt::PlainText);  // names from a notebook are never taken for markup
    EXPECT_EQ(seen, (QStringList{Q("はい(&Y)"_sj), Q("いいえ(&N)"_sj), Q("キャンセル"_sj), Q("すべていいえ(&O)"_sj),
                                 Q("すべてはい(&A)"_sj)}));
    EXPECT_EQ(defaultText, Q("はい(&Y)"_sj));
}

TEST_F(QtPrompterTest, SystemBoxTakesItsDefaultAndEscapeFromTheFlags)
{
    QApplication::setApplicationDisplayName("Orrelin");
    QString caption;
    QString defaultText;
    WhenModalShows([&](QDialog& dialog) {
        auto& box = static_cast<QMessageBox&>(dialog);
        caption = box.windowTitle();
        defaultText = box.defaultButton() ? box.defaultButton()->text() : QString();
        QTest::keyClick(&box, Qt::Key_Escape);
    });
    EXPECT_EQ(vcl::MessageBox("消しますか？"_sj, {}, win::MB_YESNOCANCEL | win::MB_ICONWARNING | win::MB_DEFBUTTON2),
              win::IDCANCEL);
    EXPECT_EQ(caption, "Orrelin");
    EXPECT_EQ(defaultText, Q("いいえ(&N)"_sj));

    WhenModalShows([&](QDialog& dialog) {
        auto& box = static_cast<QMessageBox&>(dialog);
        caption = box.windowTitle();
        ButtonNamed(box, "再試行(&R)"_sj)->click();
    });
    EXPECT_EQ(vcl::MessageBox("失敗しました"_sj, "題名"_sj, win::MB_RETRYCANCEL), win::IDRETRY);
    EXPECT_EQ(caption, Q("題名"_sj));
}

// The box is a child of the active window; the window may be destroyed while the box is shown
// (a message from elsewhere closing it), and the box goes with it, once.
TEST_F(QtPrompterTest, TheWindowUnderABoxMayGoWhileItIsShown)
{
    auto* window = new QWidget;
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QWidget* parent = nullptr;
    WhenModalShows([&](QDialog& dialog) {
        parent = dialog.parentWidget();
        delete window;
    });
    EXPECT_EQ(vcl::MessageDlg("保存しますか？"_sj, vcl::mtConfirmation, vcl::mbYesNoCancel), vcl::mrCancel);
    EXPECT_EQ(parent, window);
}

// A box is wide enough for the title bar to show its title whole, however short its message:
// the program's name over a macro's ShowMessage, a caption a caller gives.
TEST_F(QtPrompterTest, EveryBoxIsWideEnoughForItsTitle)
{
    QApplication::setApplicationDisplayName(QStringLiteral("OrrelinⅢ"));
    const std::function<void()> boxes[] = {
        [] { vcl::MessageDlg("OK", vcl::mtCustom, vcl::TMsgDlgButtons{vcl::mbOK}); },
        [] { vcl::MessageDlg("x", vcl::mtWarning, vcl::TMsgDlgButtons{vcl::mbOK}); },
        [] { vcl::MessageBox("x", "ノートの保存についての確認"_sj, win::MB_OK); },
    };
    for (const auto& box : boxes) {
        int width = 0;
        int wanted = 0;
        WhenModalShows([&](QDialog& dialog) {
            width = dialog.width();
            wanted = vcl::TitleBarWidth(dialog);
            dialog.done(0);
        });
        box();
        EXPECT_GE(width, wanted);
        EXPECT_GT(width, 0);
    }
}

TEST_F(QtPrompterTest, RunsAPreparedDialogInItsOwnLoop)
{
    NamedDialog dialog;
    dialog.setWindowTitle("named");
    WhenModalShows([](QDialog& shown) { shown.done(vcl::mrOk); });
    EXPECT_EQ(vcl::RunModal(dialog), vcl::mrOk);
}

// Should the window system give the keys to no window as a question goes, the window it was
// asked over has them once it is answered: a box, the system box and a prepared dialog alike.
TEST_F(QtPrompterTest, TheWindowAskedOverHasTheKeysAgainOnceTheQuestionIsAnswered)
{
    QMainWindow main;
    main.show();
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    NamedDialog dialog;
    const std::function<void()> questions[] = {
        [] { vcl::MessageDlg("置換しますか？"_sj, vcl::mtConfirmation, vcl::mbYesNo); },
        [] { vcl::MessageBox("x", "", win::MB_OK); },
        [&] { vcl::RunModal(dialog); },
    };
    for (const auto& question : questions) {
        WhenModalShows([&](QDialog& shown) {
            shown.done(0);
            QApplication::setActiveWindow(nullptr);
        });
        question();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&main));
    }
}

// With no window of the program active (a dialog gone a moment ago), a box belongs to the main
// window and opens over it.
TEST_F(QtPrompterTest, WithNoActiveWindowABoxBelongsToTheMainWindow)
{
    QMainWindow main;
    main.setGeometry(300, 200, 400, 300);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    QApplication::setActiveWindow(nullptr);
    ASSERT_EQ(QApplication::activeWindow(), nullptr);
    QWidget* parent = nullptr;
    WhenModalShows([&](QDialog& dialog) {
        parent = dialog.parentWidget();
        dialog.done(0);
    });
    vcl::MessageDlg("x", vcl::mtInformation, vcl::TMsgDlgButtons{vcl::mbOK});
    EXPECT_EQ(parent, &main);
}

// A box opens centred over its window at the size it ends up with, also when its title needs
// more room than its message.
TEST_F(QtPrompterTest, ABoxOpensCentredOverItsWindowAtItsOwnSize)
{
    QMainWindow main;
    main.setGeometry(200, 150, 600, 400);
    main.show();
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    for (const std::string& caption : {std::string("x"), "ノートの保存についての確認、ノートの保存についての確認"_sj}) {
        QRect shown;
        WhenModalShows([&](QDialog& dialog) {
            shown = dialog.frameGeometry();
            dialog.done(0);
        });
        vcl::MessageBox("x", caption, win::MB_OK);
        EXPECT_LE((shown.center() - main.frameGeometry().center()).manhattanLength(), 2)
            << shown.x() << "," << shown.y() << " " << shown.width() << "x" << shown.height();
    }
}
