#include "myVCL/ClipTabPaste.h"

#include "platform/vcl/Classes.h"
#include "platform/vcl/Clipboard.h"
#include "platform/win/Codepage932.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMimeData>
#include <QThread>

#include <algorithm>
#include <exception>

namespace orrelin {

namespace {

// How often and how long the target is checked to have become the active window.
constexpr int kActivateTries = 501;
constexpr int kActivateStepMs = 2;
// What the target gets to take a paste or a TAB before the next key, and the clipboard to settle.
constexpr int kSettleMs = 100;

void ProcessEventsFor(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    QCoreApplication::processEvents();
    while (timer.elapsed() < milliseconds) {
        QThread::msleep(static_cast<unsigned long>(std::min<qint64>(5, milliseconds - timer.elapsed())));
        QCoreApplication::processEvents();
    }
}

// Counts a running paste for as long as it lives.
class TBusy {
public:
    explicit TBusy(int& count) : count_(count) { ++count_; }
    ~TBusy() { --count_; }
    TBusy(const TBusy&) = delete;
    TBusy& operator=(const TBusy&) = delete;

private:
    int& count_;
};

} // namespace

T_ClipTabPaste::T_ClipTabPaste(std::unique_ptr<win::TForeignWindow> window)
    : Pause(ProcessEventsFor), window_(std::move(window))
{
}

T_ClipTabPaste::~T_ClipTabPaste() = default;

std::vector<std::string> T_ClipTabPaste::Fields(std::string_view text)
{
    std::string lines(text);
    std::string::size_type at = 0;
    while ((at = lines.find('\t', at)) != std::string::npos) {
        lines.replace(at, 1, "\r\n");
        at += 2;
    }
    vcl::TStringList list;
    list.SetText(lines);
    std::vector<std::string> fields;
    for (int i = 0; i < list.Count(); ++i)
        fields.push_back(list[i]);
    return fields;
}

TPasteOutcome T_ClipTabPaste::Paste(std::string_view text, uintptr_t ownWindow)
{
    if (text.empty())
        return TPasteOutcome::Done;
    if (busyCount_ > 0 || !window_)
        return busyCount_ > 0 ? TPasteOutcome::Busy : TPasteOutcome::Unavailable;
    const TBusy busy(busyCount_);
    if (!window_->FindBelow(ownWindow))
        return TPasteOutcome::NoWindowBelow;
    // What is kept is a copy: the clipboard put back is the program's own.
    vcl::TClipboardContents saved = vcl::ReadWholeClipboard();
    if (!saved.Read())
        return TPasteOutcome::ClipboardUnread;
    window_->Activate();
    Pause(0);
    for (int i = 0; i < kActivateTries && !window_->IsActive(); ++i)
        Pause(kActivateStepMs);
    Pause(Delay);
    if (!window_->IsActive())
        return TPasteOutcome::NotActive;

    TPasteOutcome outcome = TPasteOutcome::Failed;
    try {
        outcome = TypeFields(text);
    } catch (const std::exception&) {
        // A failure while typing ends the typing; the user's clipboard comes back regardless.
    }
    Pause(kSettleMs);
    QClipboard* clipboard = QGuiApplication::clipboard();
    std::unique_ptr<QMimeData> copy = saved.TakeCopy();
    if (copy->formats().isEmpty())
        clipboard->clear();
    else
        clipboard->setMimeData(copy.release());
    Pause(0);
    return outcome;
}

TPasteOutcome T_ClipTabPaste::TypeFields(std::string_view text)
{
    window_->Activate();
    QClipboard* clipboard = QGuiApplication::clipboard();
    const std::vector<std::string> fields = Fields(text);
    // Right before each key: a key for a window that is not the active one would go to whichever
    // is, the program's own editor among them.
    const auto key = [this](void (win::TForeignWindow::*send)()) {
        if (!window_->IsActive())
            return false;
        (window_.get()->*send)();
        Pause(kSettleMs);
        return true;
    };
    for (size_t i = 0; i < fields.size(); ++i) {
        Pause(kSettleMs);
        if (!fields[i].empty()) {
            clipboard->setText(win::SjisToQString(fields[i]));
            Pause(0);
            if (!key(&win::TForeignWindow::SendPaste))
                return TPasteOutcome::LostKeyboard;
        }
        if (i + 1 < fields.size() && !key(&win::TForeignWindow::SendTab))
            return TPasteOutcome::LostKeyboard;
    }
    if (text.back() == '\t' && !key(&win::TForeignWindow::SendTab))
        return TPasteOutcome::LostKeyboard;
    return TPasteOutcome::Done;
}

} // namespace orrelin
