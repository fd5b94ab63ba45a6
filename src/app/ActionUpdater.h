#pragma once
// Keeps the enabled and checked states of the main window's actions current, as the class
// library does whenever the program goes idle. Two moments matter to a user:
// - a key that is some action's shortcut: Qt matches keys only against enabled actions, so the
//   actions bound to that key are updated just before the match (on the shortcut-override event
//   Qt sends ahead of it), and a shortcut works as soon as its command applies;
// - the buttons on the visible tool bars: after each user input and each notice of the window
//   (Schedule), one pass updates their actions once the event loop runs again.
// Menus update their entries themselves when they open.

#include <QObject>

#include <vector>

class QKeyEvent;
class QWidget;

namespace vcl {
class TActionList;
}

namespace orrelin {

class T_ActionUpdater : public QObject {
public:
    // Watches the input to `window` (installed on the application) for the actions of `lists`.
    T_ActionUpdater(QWidget& window, std::vector<vcl::TActionList*> lists);
    ~T_ActionUpdater() override;

    // One pass over the tool-bar actions once the event loop runs; calls in between coalesce.
    void Schedule();
    // The pass itself: the actions of the buttons on the window's visible tool bars.
    void UpdateBarActions();
    // The actions whose shortcut is the key of `event`.
    void UpdateShortcutActions(const QKeyEvent& event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool InWindow(QObject* object) const;

    QWidget& window_;
    std::vector<vcl::TActionList*> lists_;
    bool scheduled_ = false;
};

} // namespace orrelin
