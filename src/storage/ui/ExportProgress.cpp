/*
 * Runs a long export or import inside a modal dialog and shows how far it is. Execute queues
 * RunWork and enters the modal loop; the work then calls Progress, which redraws the label and
 * lets events through so that a cancel can arrive. While the work runs, a cancel only sets the
 * token, and RunWork closes the dialog once the work has returned or thrown. An exception waits in
 * failure_ until Execute has left the loop.
 */
#include "storage/ui/ExportProgress.h"

#include "platform/vcl/Format.h"
#include "platform/vcl/Guard.h"
#include "platform/vcl/Prompter.h"
#include "platform/vcl/ui/Label.h"
#include "platform/win/Codepage932.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace orrelin {

using namespace win::literals;

std::optional<std::string> ProgressText(const std::string& baseText, int counter, int total)
{
    // The negative codes are handled before the thinning below, which could otherwise swallow
    // them, since -3 is no multiple of ten.
    switch (counter) {
    case -3:
        return "ロード中..."_sj;
    case -2:
        return "保存中..."_sj;
    case -1:
        return std::string("Wait a moment...");
    default:
        break;
    }
    // With a total of 250, counter 17 gives nothing, while 20 and the final 250 are shown.
    if (total > 100 && counter % 10 != 0 && counter != total)
        return std::nullopt;
    // Without a total only the count appears: counter 7 gives "text(7)" instead of "text(7/0)".
    if (total == 0)
        return vcl::Format("%s(%d)", {baseText, counter});
    return vcl::Format("%s(%d/%d)", {baseText, counter, total});
}

TfrmExportProgress::TfrmExportProgress(QWidget* owner)
    : QDialog(owner), label_(new vcl::TLabel(this)), btnCancel_(new QPushButton(win::SjisToQString("中止"_sj), this))
{
    setObjectName(QStringLiteral("frmExportProgress"));
    label_->setObjectName(QStringLiteral("Label1"));
    btnCancel_->setObjectName(QStringLiteral("btnCancel"));
    label_->setMinimumWidth(220);
    auto* column = new QVBoxLayout(this);
    column->addWidget(label_);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(btnCancel_);
    row->addStretch();
    column->addLayout(row);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setModal(true);
    QObject::connect(btnCancel_, &QPushButton::clicked, this, vcl::GuardedSlot([this] { reject(); }));
}

void TfrmExportProgress::reject()
{
    token_.Cancel();
    // The work sees the token and returns; the dialog closes then.
    if (!running_)
        QDialog::reject();
}

int TfrmExportProgress::Execute(const std::string& text, TWork work)
{
    baseText_ = text;
    label_->setText(win::SjisToQString(text));
    work_ = std::move(work);
    // A token left set by an earlier run would stop this one at its first poll.
    token_.Reset();
    failure_ = nullptr;
    // The zero timer fires only when events are processed, so the work starts inside the loop that
    // exec opens below.
    QTimer::singleShot(0, this, vcl::GuardedSlot([this] { RunWork(); }));
    const int result = exec() == QDialog::Accepted ? vcl::mrOk : vcl::mrCancel;
    work_ = nullptr;
    if (failure_)
        std::rethrow_exception(std::exchange(failure_, nullptr));
    return result;
}

int TfrmExportProgress::ExecuteExport(TWork work)
{
    setWindowTitle(win::SjisToQString("エクスポート"_sj));
    return Execute("エクスポート中..."_sj, std::move(work));
}

int TfrmExportProgress::ExecuteImport(TWork work)
{
    setWindowTitle(win::SjisToQString("インポート"_sj));
    return Execute("インポート中..."_sj, std::move(work));
}

// Catches whatever the work throws, because an exception must not travel through Qt's event loop,
// and so that the cursor is restored and the dialog closed on that path too.
void TfrmExportProgress::RunWork()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool finished = false;
    running_ = true;
    try {
        finished = work_(*this);
    } catch (...) {
        failure_ = std::current_exception();
    }
    running_ = false;
    QApplication::restoreOverrideCursor();
    // Work that returns true still counts as cancelled when the token was set during its last
    // steps.
    done(finished && !token_.Cancelled() ? QDialog::Accepted : QDialog::Rejected);
}

void TfrmExportProgress::Progress(int counter, int total)
{
    if (const std::optional<std::string> text = ProgressText(baseText_, counter, total)) {
        label_->setText(win::SjisToQString(*text));
        label_->repaint();
    }
    // Runs for skipped reports too, so cancelling does not have to wait for the next tenth node.
    QCoreApplication::processEvents();
}

TExportProgressEvent TfrmExportProgress::ProgressEvent()
{
    return [this](int counter, int total) { Progress(counter, total); };
}

} // namespace orrelin
