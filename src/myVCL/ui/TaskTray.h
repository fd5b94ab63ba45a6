#pragma once
// The program's icon in the notification area. It shows or hides the form's task-bar button and
// turns minimising and closing the form (by the window manager: the title bar's buttons) into
// hiding it in the tray, from where a click on the icon brings it back.
//
// Where the desktop has no notification area the icon cannot be shown, and then nothing is
// hidden either: minimising minimises, closing closes and the task-bar button stays, so that the
// user never loses the window.

#include <QIcon>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QSystemTrayIcon>

#include <functional>
#include <memory>
#include <string>

class QMenu;
class QWidget;

namespace orrelin {

enum T_eTaskBar { eBAR_HIDE, eBAR_SHOW, eBAR_SHOWMINIMIZE };
enum T_eCloseAction { eCLOSE_EXIT, eCLOSE_TRAY, eCLOSE_MINIMIZE };

class T_TaskTray;

// The icon as the desktop holds it. The system's (SystemTrayIconHost) reports its notifications
// to the tray's IconActivated and BalloonClicked; tests put a stand-in here.
class T_TrayIconHost {
public:
    virtual ~T_TrayIconHost() = default;
    virtual bool Available() const = 0;
    virtual void Add(const QIcon& icon, const QString& tip) = 0;
    virtual void Remove() = 0;
    virtual void SetIcon(const QIcon& icon) = 0;
    virtual void SetTip(const QString& tip) = 0;
};

std::unique_ptr<T_TrayIconHost> SystemTrayIconHost(T_TaskTray& tray);

// The tip as the icon shows it: at most 63 bytes (code page 932), cut before a double-byte
// character that would not fit whole.
std::string TrayTip(const std::string& text);

class T_TaskTray : public QObject {
public:
    // Watches `form`, the window it hides into the tray, and is owned by it.
    explicit T_TaskTray(QWidget* form);
    T_TaskTray(QWidget* form, std::unique_ptr<T_TrayIconHost> host);
    ~T_TaskTray() override;

    int BalloonTimeout = 30;    // seconds
    QMenu* PopupMenu = nullptr;  // not owned
    // A click on the icon; Handled keeps the form where it is.
    std::function<void(T_TaskTray* sender, QPoint mousePos, bool& handled)> OnClick;
    std::function<void(T_TaskTray* sender)> OnDblClick;
    // Before the tray menu pops up; Handled keeps it closed.
    std::function<void(T_TaskTray* sender, QPoint mousePos, bool& handled)> OnContextPopup;
    std::function<void(T_TaskTray* sender)> OnBalloonClick;

    T_eCloseAction CloseAction() const { return closeAction_; }
    void SetCloseAction(T_eCloseAction value) { closeAction_ = value; }
    T_eTaskBar TaskBar() const { return taskBar_; }
    void SetTaskBar(T_eTaskBar value);
    bool TaskTray() const { return taskTray_; }
    void SetTaskTray(bool value);
    // Empty: the application's icon.
    const QIcon& Icon() const { return icon_; }
    void SetIcon(const QIcon& icon);
    // Code page 932; empty: the application's title.
    const std::string& Tip() const { return tip_; }
    void SetTip(const std::string& text);
    // True while a notification of the icon is handled.
    bool WMTaskIconMsg() const { return iconMessage_ > 0; }

    // The icon is in the notification area: TaskTray is set and the desktop has one.
    bool InTray() const;
    bool TaskButtonShown() const;
    // Brings the form back from the tray (or from minimised) and to the front.
    void Restore();

    // Notifications of the icon.
    void IconActivated(QSystemTrayIcon::ActivationReason reason);
    void BalloonClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void AddIcon();
    void RemoveIcon();
    void ShowTaskButton(bool shown);
    void HideIntoTray();
    QIcon ShownIcon() const;
    QString ShownTip() const;

    QPointer<QWidget> form_;
    std::unique_ptr<T_TrayIconHost> host_;
    T_eCloseAction closeAction_ = eCLOSE_TRAY;
    T_eTaskBar taskBar_ = eBAR_SHOW;
    bool taskTray_ = false;
    bool iconShown_ = false;
    bool hiddenInTray_ = false;  // hidden by minimising or closing into the tray
    QIcon icon_;
    std::string tip_;
    int iconMessage_ = 0;
    int switching_ = 0;  // the task-bar button is being switched
};

} // namespace orrelin
