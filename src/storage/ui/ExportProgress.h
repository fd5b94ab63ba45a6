#pragma once
// The small modal dialog in front of a long export or import: it shows how far the work is and
// lets the user stop it. The work runs inside the dialog's modal loop, started by a queued call
// once the dialog shows; it reports through Progress and polls CancelToken, which the Cancel
// button and Esc set. The dialog closes when the work returns.

#include "storage/Export.h"

#include <QDialog>

#include <exception>
#include <functional>
#include <optional>
#include <string>

class QLabel;
class QPushButton;
class QWidget;

namespace orrelin {

class TfrmExportProgress : public QDialog {
public:
    explicit TfrmExportProgress(QWidget* owner = nullptr);

    // The work; false when it was cancelled.
    using TWork = std::function<bool(TfrmExportProgress&)>;

    // Shows `text` (code page 932), runs `work` inside the modal loop and closes: vcl::mrOk, or
    // vcl::mrCancel when the user cancelled. What the work raises is passed on after the dialog
    // closed.
    int Execute(const std::string& text, TWork work);
    // The same with the caption "エクスポート" / "インポート" and their texts.
    int ExecuteExport(TWork work);
    int ExecuteImport(TWork work);

    // `counter` of `total` done; -1, -2 and -3 announce the last steps. Lets the dialog's own
    // events through, so that Cancel can be pressed.
    void Progress(int counter, int total);
    // The progress event that feeds this dialog.
    TExportProgressEvent ProgressEvent();
    const T_CancelToken& CancelToken() const noexcept { return token_; }

    std::string BaseText() const { return baseText_; }
    QLabel& Label() { return *label_; }
    QPushButton& CancelButton() { return *btnCancel_; }

    void reject() override;

private:
    void RunWork();

    QLabel* label_;
    QPushButton* btnCancel_;
    std::string baseText_;
    TWork work_;
    T_CancelToken token_;
    std::exception_ptr failure_;
    bool running_ = false;
};

// The text the dialog shows for a progress report, or nothing when the report leaves it as it is
// (above 100 nodes only every tenth and the last are shown).
std::optional<std::string> ProgressText(const std::string& baseText, int counter, int total);

} // namespace orrelin
