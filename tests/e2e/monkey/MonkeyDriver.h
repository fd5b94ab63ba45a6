#pragma once
// Runs the actions of the random-input test on the real main window: pointer and keys through
// the X server (XTEST), the input method's text to the focused control. The driver is a timer
// chain, not a loop: when an action starts an event loop of its own (a drag, a popup menu, a
// modal box), the next steps run inside it, as a user's next keys would.
//
// It keeps the run inside the program: file dialogs are closed at once (a random Enter there
// could write anywhere), a modal window that outstays a dozen actions gets Escape, and after each
// save the file is read back against the notebook in memory.

#include "monkey/MonkeyActions.h"

#include <QEventLoop>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QTimer>

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace orrelin {
class TfrmOrrelin;
}
namespace testsupport {
class XTestInput;
}

namespace monkey {

class TMonkeyDriver : public QObject {
public:
    TMonkeyDriver(orrelin::TfrmOrrelin& window, testsupport::XTestInput& input);

    // The password the save check opens enciphered files with.
    std::string Password;
    // Told of each action as it starts, with its index.
    std::function<void(size_t index, const TAction& action)> OnAction;

    // Runs `actions` and leaves every event loop they opened; the first fault found (a save that
    // does not read back as the notebook, the main window gone), empty when none.
    std::string Run(const std::vector<TAction>& actions);

    // Saves not read back: a question or a menu was open, the notebook was an untitled one,
    // saving it was prohibited, or the save left it modified (the keys went elsewhere, the save
    // was declined or failed).
    struct TSkipped {
        int waiting = 0;
        int untitled = 0;
        int prohibited = 0;
        int unsaved = 0;
    };
    // How many saves were read back and skipped, how many file dialogs were closed.
    int SavesChecked() const { return savesChecked_; }
    const TSkipped& SavesSkipped() const { return savesSkipped_; }
    int FileDialogsClosed() const { return fileDialogsClosed_; }

private:
    // One step of an action; true from `run` asks for it to run again after its delay.
    struct TStep {
        std::function<bool()> run;
        int delayMs;
    };
    // A step that runs once.
    static TStep Do(std::function<void()> work, int delayMs)
    {
        return {[work = std::move(work)] {
                    work();
                    return false;
                },
                delayMs};
    }

    void Tick();
    void Schedule(int delayMs);
    void Expand(const TAction& action);
    void AddClick(const TPlace& place, unsigned button, int clicks);
    void AddDrag(const TAction& action);
    void AddMenuMoves(const std::string& moves);
    // A left click where `where` answers when the first of its steps runs; none for nullopt.
    void AddClickIf(std::function<std::optional<QPoint>()> where);
    void AddSave();
    void Look();
    // Closes popups and modal windows and ends a drag; true once only the run's own loop is left.
    bool WindDown();
    void Fail(std::string fault);

    QPoint Resolve(const TPlace& place) const;
    QRect AreaRect(const TPlace& place) const;
    QRect RowRect(double fy) const;
    QRect ButtonRect(double fy) const;
    QRect TabsRect() const;

    orrelin::TfrmOrrelin& window_;
    testsupport::XTestInput& input_;
    QTimer timer_;
    QEventLoop loop_;
    int runLevel_ = 0;
    std::vector<TAction> actions_;
    size_t next_ = 0;
    std::deque<TStep> steps_;
    bool finishing_ = false;
    int windDownTicks_ = 0;
    std::string fault_;
    int savesChecked_ = 0;
    TSkipped savesSkipped_;
    int fileDialogsClosed_ = 0;
    QPointer<QWidget> lastModal_;
    int modalActions_ = 0;
};

} // namespace monkey
