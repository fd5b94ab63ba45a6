/*
 * Checks the progress dialog that runs an export or import as a callback: it shows itself, calls
 * the work, closes, and turns the work's true or false into OK or Cancel. The work reports through
 * the progress calls and has to poll the cancel token itself. One dialog object can serve several
 * runs.
 */
#include "storage/ui/ExportProgress.h"

#include "platform/vcl/Prompter.h"
#include "platform/win/Codepage932.h"
#include "platform/win/Exception.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <stdexcept>

namespace orrelin {
namespace {

using namespace win::literals;

struct TextCase {
    int counter;
    int total;
    std::optional<std::string> text;
};

TEST(ExportProgress, LabelTexts)
{
    const std::string base = "エクスポート中..."_sj;
    // With 250 in total, 7 gives no new text and 10 does, while with 100 in total 7 is shown as
    // well. A total of 0 leaves just the counter in the brackets, and the negative counters select
    // fixed messages.
    const TextCase cases[] = {
        {7, 250, std::nullopt},
        {10, 250, base + "(10/250)"},
        {250, 250, base + "(250/250)"},
        {7, 100, base + "(7/100)"},
        {7, 0, base + "(7)"},
        {-1, 250, std::string("Wait a moment...")},
        {-2, 0, "保存中..."_sj},
        {-3, 0, "ロード中..."_sj},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(ProgressText(base, c.counter, c.total), c.text) << c.counter << "/" << c.total;
}

// The work runs inside the dialog, which shows its progress and closes with OK.
TEST(ExportProgress, RunsTheWorkAndShowsItsProgress)
{
    TfrmExportProgress dialog;
    std::vector<QString> shown;
    const int result = dialog.ExecuteExport([&](TfrmExportProgress& d) {
        EXPECT_TRUE(d.isVisible());
        for (int i = 1; i <= 3; ++i) {
            d.ProgressEvent()(i, 3);
            // The label is read straight after the call, so it must have changed by the time the
            // call returns.
            shown.push_back(d.Label().text());
        }
        return true;
    });
    EXPECT_EQ(result, vcl::mrOk);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(win::QStringToSjis(dialog.windowTitle()), "エクスポート"_sj);
    EXPECT_EQ(win::QStringToSjis(shown.back()), "エクスポート中...(3/3)"_sj);
    EXPECT_EQ(win::QStringToSjis(dialog.CancelButton().text()), "中止"_sj);
}

// The Cancel button and Esc both set the token the work polls; the dialog then closes with
// Cancel, and the next run starts uncancelled.
TEST(ExportProgress, CancelButtonAndEscStopTheWork)
{
    TfrmExportProgress dialog;
    for (const bool byKey : {false, true}) {
        int steps = 0;
        const int result = dialog.ExecuteImport([&](TfrmExportProgress& d) {
            for (; steps < 1000; ++steps) {
                if (d.CancelToken().Cancelled())
                    return false;
                // The cancel arrives in step 5, that step still finishes, and the poll at the
                // start of the next pass sees it, which leaves steps at 6. The limit of 1000 ends
                // the loop if no cancel comes through.
                if (steps == 5) {
                    if (byKey)
                        QTest::keyClick(&d, Qt::Key_Escape);
                    else
                        QTest::mouseClick(&d.CancelButton(), Qt::LeftButton);
                }
                d.Progress(steps, 0);
            }
            return true;
        });
        EXPECT_EQ(result, vcl::mrCancel) << byKey;
        EXPECT_EQ(steps, 6) << byKey;
        EXPECT_FALSE(dialog.isVisible());
    }
    EXPECT_EQ(dialog.ExecuteImport([](TfrmExportProgress& d) { return !d.CancelToken().Cancelled(); }), vcl::mrOk);
}

TEST(ExportProgress, WhatTheWorkRaisesComesOutAfterTheDialogClosed)
{
    TfrmExportProgress dialog;
    EXPECT_THROW(dialog.Execute("x", [](TfrmExportProgress&) -> bool { throw vcl::Exception("boom"); }),
                 vcl::Exception);
    EXPECT_FALSE(dialog.isVisible());
}

} // namespace
} // namespace orrelin
