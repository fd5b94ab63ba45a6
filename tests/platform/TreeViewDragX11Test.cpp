// A node dragged in the tree with the real mouse on a virtual X server. The X11 drag owns its drag
// object and deletes it once the drag is cancelled or dropped. When the end of the drag comes
// inside a wait that runs in the drag's own loop and handles every event (as the browser pane's
// wait for a page did), the deletion runs in that wait, and the drag returns with its object
// gone. The tree must end the drag without reading the object: it learns where the node was let
// go from the drop itself.

#include "platform/vcl/ui/TreeView.h"
#include "support/XTestInput.h"

#include <QDrag>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using vcl::TTreeNode;

class DraggedTree : public vcl::TTreeView {
public:
    void DoStartDrag() override { ++started; }
    void DoEndDrag(QObject* target, int, int) override { endedOn.push_back(target); }

    int started = 0;
    std::vector<QObject*> endedOn;
};

class TreeViewDragX11Test : public testing::Test {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X11 display";
        if (!input.Usable())
            GTEST_SKIP() << "the server's test extension is not available";
        first = tree.Items().AddChild(nullptr, "first");
        second = tree.Items().AddChild(nullptr, "second");
        last = tree.Items().AddChild(nullptr, "last");
        tree.SetDragMode(vcl::TDragMode::dmAutomatic);
        tree.resize(240, 320);
        tree.show();
        tree.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
    }

    QPoint Global(QPoint inViewport) const { return tree.viewport()->mapToGlobal(inViewport); }

    DraggedTree tree;
    TTreeNode* first = nullptr;
    TTreeNode* second = nullptr;
    TTreeNode* last = nullptr;
    testsupport::XTestInput input;
};

TEST_F(TreeViewDragX11Test, ADragWhoseObjectGoesInItsOwnLoopEndsWithoutReadingIt)
{
    struct Round {
        const char* name;
        bool escape;  // ended by Escape with the button down, else by letting go over the empty area
    };
    for (const Round& round : {Round{"Escape", true}, Round{"let go", false}}) {
        SCOPED_TRACE(round.name);
        const int startedBefore = tree.started;
        tree.endedOn.clear();

        // Once the drag has begun, a wait of the kind the browser pane made while a page was
        // being shown runs inside the drag's loop and handles every event meanwhile, so the end
        // of the drag comes in it: the X11 drag deletes its object there, in the wait, and its
        // own loop returns only after the wait.
        std::atomic<bool> waiting = false;
        bool waited = false;
        bool goneInWait = false;
        QTimer platform;
        QObject::connect(&platform, &QTimer::timeout, [&] {
            const QList<QDrag*> drags = tree.findChildren<QDrag*>();
            if (waited || tree.started == startedBefore || drags.isEmpty())
                return;
            waited = true;
            const QPointer<QDrag> drag = drags.last();
            QEventLoop wait;
            QObject::connect(drag, &QObject::destroyed, &wait, &QEventLoop::quit);
            QTimer::singleShot(10000, &wait, &QEventLoop::quit);
            waiting = true;
            wait.exec();
            goneInWait = drag.isNull();
        });
        platform.start(10);

        // The drag runs its own loop until it ends, so the hand moves on a thread of its own:
        // pressed on the last node, down to the empty area in four steps, and once the wait runs,
        // Escape or the release.
        const QPoint from = Global(tree.DisplayRect(last, true).center());
        const QPoint to(from.x(), Global(QPoint(0, tree.viewport()->height() - 20)).y());
        std::thread hand([&] {
            using namespace std::chrono_literals;
            input.MoveTo(from);
            std::this_thread::sleep_for(100ms);
            input.Button(1, true);
            for (int step = 1; step <= 4; ++step) {
                std::this_thread::sleep_for(60ms);
                input.MoveTo(from + (to - from) * step / 4);
            }
            for (int i = 0; i < 500 && !waiting; ++i)
                std::this_thread::sleep_for(20ms);
            std::this_thread::sleep_for(100ms);
            if (round.escape)
                input.Tap(Qt::Key_Escape);
            input.Button(1, false);
        });
        const bool ended = QTest::qWaitFor([&] { return !tree.endedOn.empty(); }, 10000);
        hand.join();
        platform.stop();

        ASSERT_TRUE(ended) << "the drag ended";
        EXPECT_GT(tree.started, startedBefore) << "the drag began";
        EXPECT_TRUE(waited && goneInWait) << "the drag object went in the wait, the case this test is about";
        EXPECT_EQ(tree.endedOn, std::vector<QObject*>{nullptr}) << "let go where no tree takes it";
        EXPECT_EQ(tree.Items().Count(), 3);
        EXPECT_EQ(first->GetNextSibling(), second);
        EXPECT_EQ(second->GetNextSibling(), last) << "nothing moved";
    }
}

} // namespace
