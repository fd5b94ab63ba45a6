#include "myVCL/ui/SysUtils.h"

#include "platform/vcl/ui/QtPrompter.h"
#include "platform/win/Codepage932.h"

#include <QAbstractButton>
#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

using namespace orrelin;
using namespace win::literals;

namespace {

// A screen unlike the offscreen platform's own 800 x 600, so that a box placed by it shows that
// the placing asked vcl::Screen().
const vcl::TFixedScreen kScreen{1, {0, 0, 1000, 700}, {0, 0, 1000, 740}};

using win::Q;

// The real prompter and the fixed screen for one test. The box shown is handled by `act` as soon
// as it is the active modal widget and closed in any case, so the test never hangs on it.
class PlacedMessageDlgTest : public testing::Test {
protected:
    void WhenModalShows(std::function<void(QMessageBox&)> act)
    {
        auto* poll = new QTimer;
        QObject::connect(poll, &QTimer::timeout, [poll, act] {
            const QPointer<QMessageBox> box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            poll->stop();
            poll->deleteLater();
            act(*box);
            if (box && box->isVisible()) {
                ADD_FAILURE() << "the box was not closed by the test";
                box->done(-1);
            }
        });
        poll->start(5);
    }

    static void Press(QMessageBox& box, const std::string& sjis)
    {
        for (QAbstractButton* b : box.buttons())
            if (b->text() == Q(sjis))
                return b->click();
        ADD_FAILURE() << "no button " << win::SjisToUtf8(sjis);
    }

    vcl::TQtPrompter prompter_;
    const vcl::TPrompterScope prompterScope_{prompter_};
    const vcl::TScreenScope screenScope_{kScreen};
};

TEST_F(PlacedMessageDlgTest, CentredOverTheFormsWindowInsideTheScreen)
{
    QWidget form;
    form.setGeometry(700, 100, 400, 300);  // sticks out on the right of the fixed screen
    form.show();
    QLineEdit* inside = new QLineEdit(&form);
    QPoint at;
    QSize size;
    WhenModalShows([&](QMessageBox& box) {
        at = box.pos();
        size = box.frameGeometry().size();
        Press(box, "いいえ(&N)"_sj);
    });
    EXPECT_EQ(MessageDlgCentered(inside, "置換しますか？"_sj, vcl::mtConfirmation, vcl::mbYesNo), vcl::mrNo);
    ASSERT_FALSE(size.isEmpty());
    const QRect frame = form.frameGeometry();
    const vcl::TPoint expected =
        CalcCenteredPos(vcl::Bounds(frame.x(), frame.y(), frame.width(), frame.height()), size.width(), size.height());
    EXPECT_EQ(at, QPoint(expected.X, expected.Y));
    EXPECT_LE(at.x() + size.width(), 1000) << "pulled back onto the screen";
}

TEST_F(PlacedMessageDlgTest, OpensWhereItWasLeftKeptOnTheScreenAndHandsBackWhereItClosed)
{
    vcl::TPoint position{5000, 100};  // on a monitor that is gone
    QPoint at;
    QSize size;
    WhenModalShows([&](QMessageBox& box) {
        at = box.pos();
        size = box.frameGeometry().size();
        box.move(250, 300);  // the user drags it
        Press(box, "はい(&Y)"_sj);
    });
    EXPECT_EQ(MessageDlgAt(nullptr, "置換しますか？"_sj, vcl::mtConfirmation, position, vcl::mbYesAllNoAllCancel),
              vcl::mrYes);
    ASSERT_FALSE(size.isEmpty());
    EXPECT_EQ(at, QPoint(1000 - size.width(), 100));
    EXPECT_EQ(position, (vcl::TPoint{250, 300}));

    WhenModalShows([&](QMessageBox& box) {
        at = box.pos();
        QTest::keyClick(&box, Qt::Key_Escape);
    });
    EXPECT_EQ(MessageDlgAt(nullptr, "置換しますか？"_sj, vcl::mtConfirmation, position, vcl::mbYesAllNoAllCancel),
              vcl::mrCancel);
    EXPECT_EQ(at, QPoint(250, 300));
    EXPECT_EQ(position, (vcl::TPoint{250, 300}));
}

// The standard dialogs keep their size and open centred over the window of their reference,
// kept inside the screen, each time they are shown.
TEST(CenterCommonDialogTest, TheStandardDialogsOpenCentredOverTheirReference)
{
    const vcl::TScreenScope screen(kScreen);
    QWidget owner;
    owner.setGeometry(600, 200, 300, 200);
    owner.show();
    struct Case {
        const char* name;
        std::function<std::unique_ptr<QDialog>(QWidget*)> make;
        std::function<bool(QDialog&)> drawnByQt;
    };
    const Case cases[] = {
        {"file",
         [](QWidget* parent) { return std::make_unique<QFileDialog>(parent); },
         [](QDialog& d) { return static_cast<QFileDialog&>(d).testOption(QFileDialog::DontUseNativeDialog); }},
        {"font",
         [](QWidget* parent) { return std::make_unique<QFontDialog>(parent); },
         [](QDialog& d) { return static_cast<QFontDialog&>(d).testOption(QFontDialog::DontUseNativeDialog); }},
        {"colour",
         [](QWidget* parent) { return std::make_unique<QColorDialog>(parent); },
         [](QDialog& d) { return static_cast<QColorDialog&>(d).testOption(QColorDialog::DontUseNativeDialog); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<QDialog> dialog = c.make(&owner);
        CenterCommonDialog(*dialog);
        EXPECT_TRUE(c.drawnByQt(*dialog));
        for (int showing = 0; showing < 2; ++showing) {
            dialog->show();
            const QSize size = dialog->frameGeometry().size();
            const QRect frame = owner.frameGeometry();
            const vcl::TPoint expected = CalcCenteredPos(vcl::Bounds(frame.x(), frame.y(), frame.width(), frame.height()),
                                                         size.width(), size.height());
            EXPECT_EQ(dialog->pos(), QPoint(expected.X, expected.Y));
            EXPECT_LE(dialog->pos().x() + size.width(), 1000);
            dialog->hide();
            dialog->move(0, 0);  // moved away between showings
        }
    }
}

// Every window the program shows opens inside the screen area: one nobody placed is centred over
// its owner's window, one with a place of its own (stored bounds, or where the user left it) is
// moved inside, and windows the rule does not concern keep the place they were given.
TEST(KeepWindowsOnScreenTest, WindowsOpenInsideTheScreenArea)
{
    const vcl::TScreenScope screen(kScreen);
    QObject keeper;
    KeepWindowsOnScreen(keeper);
    QWidget owner;
    owner.setGeometry(600, 450, 500, 300);  // past the area's right and bottom
    owner.show();
    enum class Place { CentredOverOwner, AtBottomRight, AtTopLeft, Kept, LeftAlone };
    struct Case {
        const char* name;
        Qt::WindowFlags flags;
        bool owned;
        std::optional<QPoint> placed;  // none: never placed
        Place expected;
    };
    const Case cases[] = {
        {"never placed, owned", Qt::Window, true, std::nullopt, Place::CentredOverOwner},
        {"owned dialog placed below", Qt::Dialog, true, QPoint(900, 650), Place::AtBottomRight},
        {"right and below", Qt::Window, false, QPoint(900, 650), Place::AtBottomRight},
        {"left and above", Qt::Tool, false, QPoint(-50, -40), Place::AtTopLeft},
        {"inside", Qt::Window, false, QPoint(100, 120), Place::Kept},
        {"popup", Qt::Popup, false, QPoint(900, 650), Place::LeftAlone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window(c.owned ? &owner : nullptr, c.flags);
        window.resize(300, 200);
        if (c.placed)
            window.move(*c.placed);
        window.show();
        const QRect frame = window.frameGeometry();
        switch (c.expected) {
        case Place::CentredOverOwner: {
            const QRect over = owner.frameGeometry();
            const vcl::TPoint at = CalcCenteredPos(vcl::Bounds(over.x(), over.y(), over.width(), over.height()),
                                                   frame.width(), frame.height());
            EXPECT_EQ(frame.topLeft(), QPoint(at.X, at.Y));
            break;
        }
        case Place::AtBottomRight: EXPECT_EQ(frame.bottomRight(), QPoint(999, 699)); break;
        case Place::AtTopLeft: EXPECT_EQ(frame.topLeft(), QPoint(0, 0)); break;
        case Place::Kept: EXPECT_EQ(frame.topLeft(), *c.placed); break;
        case Place::LeftAlone: EXPECT_GT(frame.right(), 999); break;
        }
        if (c.expected != Place::LeftAlone) {
            EXPECT_LE(frame.right(), 999);
            EXPECT_LE(frame.bottom(), 699);
            // Shown again after the user dragged it off the area: back inside.
            window.hide();
            window.move(950, 690);
            window.show();
            EXPECT_EQ(window.frameGeometry().bottomRight(), QPoint(999, 699));
        }
    }
}

// A widget that is a window to Qt but whose native window lies inside another window (a web view
// embedded in a pane) is part of that window: it keeps the place its holder gives it, even one
// that would lie off the screen were it a window of its own.
TEST(KeepWindowsOnScreenTest, AWindowEmbeddedInAnotherIsLeftWhereItIs)
{
    const vcl::TScreenScope screen(kScreen);
    QObject keeper;
    KeepWindowsOnScreen(keeper);
    QWidget host;
    host.setGeometry(600, 450, 500, 300);
    QWindow* holder = new QWindow;
    QWidget* container = QWidget::createWindowContainer(holder, &host);
    container->setGeometry(0, 0, 500, 300);
    host.show();
    QWidget view;
    view.winId();
    view.windowHandle()->setParent(holder);
    view.setGeometry(-30, -20, 480, 280);
    view.show();
    EXPECT_EQ(view.geometry(), QRect(-30, -20, 480, 280));
    EXPECT_EQ(view.windowHandle()->parent(), holder);
    view.hide();
}

// A window that nobody placed and that has no owner opens over the program's main window, not
// at the screen's corner.
TEST(KeepWindowsOnScreenTest, AnUnownedWindowNobodyPlacedOpensOverTheMainWindow)
{
    const vcl::TScreenScope screen(kScreen);
    QObject keeper;
    KeepWindowsOnScreen(keeper);
    QMainWindow main;
    main.setGeometry(500, 300, 400, 300);
    main.show();
    for (const Qt::WindowType type : {Qt::Dialog, Qt::Window}) {
        QWidget box(nullptr, type);
        box.resize(200, 100);
        box.show();
        const QRect frame = box.frameGeometry();
        const QRect over = main.frameGeometry();
        const vcl::TPoint at = CalcCenteredPos(vcl::Bounds(over.x(), over.y(), over.width(), over.height()),
                                               frame.width(), frame.height());
        EXPECT_EQ(frame.topLeft(), QPoint(at.X, at.Y)) << type;
    }
}

// Typed as a user would, then taken into the history as a dialog's OK button does.
class AddComboHistoryTest : public testing::Test {
protected:
    AddComboHistoryTest()
    {
        combo.setEditable(true);
        combo.setMaxCount(8);
        combo.show();
    }

    void Type(const QString& text)
    {
        combo.lineEdit()->clear();
        QTest::keyClicks(combo.lineEdit(), text);
        AddComboHistory(combo);
    }
    // Japanese text comes from the input method, as one committed string.
    void Commit(const QString& text)
    {
        combo.lineEdit()->clear();
        combo.lineEdit()->insert(text);
        AddComboHistory(combo);
    }

    QStringList Items() const
    {
        QStringList items;
        for (int i = 0; i < combo.count(); ++i)
            items << combo.itemText(i);
        return items;
    }

    QComboBox combo;
};

TEST_F(AddComboHistoryTest, TenEntriesKeepTheNewestEight)
{
    for (int i = 1; i <= 10; ++i)
        Type(QString("entry%1").arg(i));
    EXPECT_EQ(Items(), (QStringList{"entry10", "entry9", "entry8", "entry7", "entry6", "entry5", "entry4", "entry3"}));
    EXPECT_EQ(combo.currentIndex(), 0);
    EXPECT_EQ(combo.currentText(), "entry10");
}

TEST_F(AddComboHistoryTest, AnEqualEntryMovesUpInTheNewCaseAndAnEmptyTextAddsNothing)
{
    for (const char* text : {"alpha", "beta", "gamma"})
        Type(text);
    Type("BETA");
    EXPECT_EQ(Items(), (QStringList{"BETA", "gamma", "alpha"}));
    EXPECT_EQ(combo.currentText(), "BETA");

    Type("");
    EXPECT_EQ(Items(), (QStringList{"BETA", "gamma", "alpha"}));

    // Two katakana whose second bytes look like "A" and "a" in the program's text are different.
    Commit(Q("ア"_sj));
    Commit(Q("ャ"_sj));
    EXPECT_EQ(Items(), (QStringList{Q("ャ"_sj), Q("ア"_sj), "BETA", "gamma", "alpha"}));
}

// A window stored larger than the screen area comes back as large as the area; a floating bar
// pulled in where another bar of the same window lies goes beside it, not on it.
TEST(KeepWindowsOnScreenTest, TooLargeWindowsShrinkAndPulledInBarsKeepApart)
{
    const vcl::TScreenScope screen(kScreen);
    QObject keeper;
    KeepWindowsOnScreen(keeper);
    QWidget large;
    large.setGeometry(-20, -30, 1400, 900);
    large.show();
    EXPECT_EQ(large.frameGeometry(), QRect(0, 0, 1000, 700));

    QWidget owner;
    owner.setGeometry(100, 100, 500, 300);
    owner.show();
    QWidget first(&owner, Qt::Tool | Qt::FramelessWindowHint);
    first.setGeometry(1300, 100, 200, 30);
    first.show();
    EXPECT_EQ(first.frameGeometry(), QRect(800, 100, 200, 30));
    QWidget second(&owner, Qt::Tool | Qt::FramelessWindowHint);
    second.setGeometry(1600, 100, 200, 30);
    second.show();
    EXPECT_EQ(second.frameGeometry(), QRect(800, 130, 200, 30));
}

} // namespace
