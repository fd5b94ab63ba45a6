// Dragging files out of a list: when a drag starts, which files it offers, and whether the drop
// happens.

#include "myVCL/ui/Drag.h"

#include "platform/win/Codepage932.h"
#include "platform/win/Files.h"

#include <QFile>
#include <QUrl>
#include <QWidget>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace orrelin;
using namespace win::literals;

namespace {

// A drag whose loop is a test's drop target: it records what was offered and, when told to,
// takes the URLs as a target does when the drop lands.
struct DragRig {
    // Declared before drag, which is built from its address, so the form also outlives the drag at
    // destruction.
    QWidget form;
    T_Drag drag{&form};
    std::vector<std::string> files{"/tmp/a.txt", "/tmp/資料 1.doc"_sj};
    int runs = 0;
    int ended = 0;
    bool takeDrop = false;
    QList<QUrl> offered;
    QList<QUrl> dropped;
    Qt::DropActions effects;
    // Starts true so that the later check for false can pass only if RunDrag ran and found drops
    // switched off on the form.
    bool acceptDropsDuringDrag = true;

    // The handlers capture this, so a rig has to stay where it was built; the tests make a fresh
    // one in place for each case.
    DragRig()
    {
        form.setAcceptDrops(true);
        drag.Handle = &form;
        drag.OnGetFiles = [this](T_Drag*, vcl::TStringList& list) {
            for (const std::string& f : files)
                list.Add(f);
        };
        drag.OnEndDrag = [this](T_Drag*) { ++ended; };
        // Stands in for the modal drag loop and returns at once, so everything it recorded can be
        // checked as soon as TrackMouseMove returns.
        drag.RunDrag = [this](T_FileMimeData* data, Qt::DropActions okEffects) {
            ++runs;
            effects = okEffects;
            acceptDropsDuringDrag = form.acceptDrops();
            offered = QList<QUrl>();
            // Reads the file list directly instead of through urls(), because urls() is the
            // request that makes the drag ask its owner. What was offered can thus be seen without
            // a drop.
            for (int i = 0; i < data->Files().Count(); ++i)
                offered.append(QUrl::fromLocalFile(QFile::decodeName(win::NativePath(data->Files()[i]))));
            // Leaving before urls() is called models a drag that ends without a drop: the owner is
            // never asked.
            if (!takeDrop)
                return Qt::IgnoreAction;
            dropped = data->urls();
            // A second request of the same drop does not ask again.
            data->urls();
            return dropped.isEmpty() ? Qt::IgnoreAction : Qt::MoveAction;
        };
    }
};

// The distance counts for each axis alone, not along the diagonal: (-7, 7) is almost 10 pixels
// away and still starts nothing, while (-3, 12) starts because of its 12 pixels down.
TEST(Drag, StartsOnlyAfterEightPixelsWithTheLeftButton)
{
    struct Case {
        Qt::MouseButton pressed;
        QPoint moveBy;
        // The buttons down during the move, separate from the one pressed: a right press followed
        // by a move with the left button held must not start a drag.
        Qt::MouseButtons held;
        bool starts;
    };
    const Case cases[] = {
        {Qt::LeftButton, {0, 0}, Qt::LeftButton, false},
        {Qt::LeftButton, {7, 0}, Qt::LeftButton, false},
        {Qt::LeftButton, {-7, 7}, Qt::LeftButton, false},
        {Qt::LeftButton, {8, 0}, Qt::LeftButton, true},
        {Qt::LeftButton, {0, -8}, Qt::LeftButton, true},
        {Qt::LeftButton, {-3, 12}, Qt::LeftButton, true},
        {Qt::RightButton, {20, 20}, Qt::RightButton, false},
        {Qt::RightButton, {20, 20}, Qt::LeftButton, false},
        {Qt::LeftButton, {20, 20}, Qt::NoButton, false},  // released before moving
    };
    for (const Case& c : cases) {
        DragRig rig;
        const QPoint start(30, 30);
        rig.drag.TrackMouseDown(c.pressed, start);
        rig.drag.TrackMouseMove(c.held, start + c.moveBy);
        EXPECT_EQ(rig.runs, c.starts ? 1 : 0) << c.moveBy.x() << "," << c.moveBy.y();
        // OnEndDrag comes once for a drag that ran and not at all for a movement that started
        // none.
        EXPECT_EQ(rig.ended, rig.runs);
        if (c.starts) {
            EXPECT_EQ(rig.drag.StartPoint(), QPoint(-1, -1)) << "a new press is needed for the next drag";
        }
    }
}

TEST(Drag, OffersTheOwnersFilesAsFileUrls)
{
    DragRig rig;
    rig.drag.OkEffects = Qt::MoveAction;
    rig.drag.TrackMouseDown(Qt::LeftButton, {5, 5});
    rig.drag.TrackMouseMove(Qt::LeftButton, {5, 20});
    ASSERT_EQ(rig.runs, 1);
    // Asserted, not expected, because the next lines index into the list.
    ASSERT_EQ(rig.offered.size(), 2);
    EXPECT_EQ(rig.offered[0].toLocalFile(), QStringLiteral("/tmp/a.txt"));
    EXPECT_EQ(rig.offered[1].toLocalFile(), QString::fromUtf8("/tmp/資料 1.doc"));
    EXPECT_EQ(rig.effects, Qt::DropActions(Qt::MoveAction));
    EXPECT_FALSE(rig.acceptDropsDuringDrag) << "the form must not take its own files back";
    EXPECT_TRUE(rig.form.acceptDrops());
}

// The owner is asked when the target takes the drop, once; refused or unasked, the target gets
// no files.
TEST(Drag, DropHappensOnlyWhenTheOwnerAllowsIt)
{
    struct Case {
        const char* what;
        bool handler;
        bool cancel;
        bool throws;
        bool dropped;
    };
    const Case cases[] = {
        {"allowed", true, false, false, true},
        {"refused", true, true, false, false},
        {"no handler", false, false, false, false},
        {"handler failed", true, false, true, false},
    };
    for (const Case& c : cases) {
        DragRig rig;
        rig.takeDrop = true;
        int asked = 0;
        // Without a handler nobody can consent, and that counts as a refusal.
        if (c.handler)
            rig.drag.OnQueryDrop = [&](T_Drag*, Qt::DropAction, bool& cancel) {
                // Counted before the throw, so the failing handler shows up as asked too.
                ++asked;
                if (c.throws)
                    throw std::runtime_error("disk full");
                cancel = c.cancel;
            };
        rig.drag.TrackMouseDown(Qt::LeftButton, {0, 0});
        rig.drag.TrackMouseMove(Qt::LeftButton, {9, 9});
        // One question, although RunDrag calls urls() twice on a drop: the first answer has to
        // hold for the second request.
        EXPECT_EQ(asked, c.handler ? 1 : 0) << c.what;
        EXPECT_EQ(rig.dropped.size(), c.dropped ? 2 : 0) << c.what;
        // OnEndDrag must arrive even when the handler threw, and the exception must not escape
        // TrackMouseMove, or the test would stop here.
        EXPECT_EQ(rig.ended, 1) << c.what;
    }
}

TEST(Drag, NothingRunsWithoutAnOwnerForTheFiles)
{
    DragRig rig;
    rig.drag.OnGetFiles = nullptr;
    rig.drag.TrackMouseDown(Qt::LeftButton, {0, 0});
    // 30 pixels are well past the threshold, so the drag does start; with no source of files it
    // skips RunDrag, yet still reports its end through OnEndDrag.
    EXPECT_EQ(rig.drag.TrackMouseMove(Qt::LeftButton, {0, 30}), Qt::IgnoreAction);
    EXPECT_EQ(rig.runs, 0);
    EXPECT_EQ(rig.ended, 1);
}

} // namespace
