#pragma once
// The Esc key during long work on the GUI thread (a find over a tree, a replace-all, filling
// the result list). While a probe lives, an application event filter records Esc and swallows
// every other key and mouse input, so the user can interrupt the work but not start anything
// else under it. Pressed() lets pending events through the filter and answers whether Esc came.
//
// The probe guards the work, not the questions the work asks: while a modal window other than
// the one that was up when the probe was made is shown (a confirmation box, a dialog), the
// filter steps aside, so that window gets every key and click, its Esc included; the modality
// itself keeps the rest of the program still. Between two questions Esc stops the work again.

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <chrono>

namespace vcl {

// True while a modal window is up that is not `guarded` (the modal window the watched work
// started under, or none): a question asked during the work, which must get its own input.
bool ModalQuestionShowing(const QWidget* guarded);

class TEscapeProbe : public QObject {
public:
    TEscapeProbe();
    ~TEscapeProbe() override;
    TEscapeProbe(const TEscapeProbe&) = delete;
    TEscapeProbe& operator=(const TEscapeProbe&) = delete;

    // Processes pending events; true once Esc has been pressed since the probe was made.
    bool Pressed();
    // As Pressed, for loops that poll after every small step: events are let through only when
    // some milliseconds have passed since they last were, so that the work does not spend its
    // time in the event loop. An Esc already seen is answered at once.
    bool Poll();
    // Forgets an Esc already seen.
    void Reset() { pressed_ = false; }
    // Clicks on `widget` reach it while the probe lives: the button of the working window that
    // stops the work as Esc does.
    void LetThrough(QWidget* widget) { letThrough_ = widget; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool LetsThrough(QObject* watched, QEvent* event) const;

    bool pressed_ = false;
    std::chrono::steady_clock::time_point lastPoll_{};
    // The modal window that was up when the work started; its input belongs to the work.
    QPointer<QWidget> guarded_;
    QPointer<QWidget> letThrough_;
};

} // namespace vcl
