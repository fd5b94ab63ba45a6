/*
 * Keeps a tray icon, the form's task-bar button and the form's visibility in step. Calls to the
 * setters and events of the form, caught by an event filter, meet in two private steps:
 * ShowTaskButton changes the window type and HideIntoTray hides the form. The icon's notifications
 * come back through the host to IconActivated and BalloonClicked, which run the program's handlers
 * or Restore. InTray is the condition for hiding anything, and hiddenInTray_ remembers that the
 * form was hidden by this class and not by the program.
 */
#include "myVCL/ui/TaskTray.h"

#include "platform/vcl/Guard.h"
#include "platform/vcl/ui/WindowFlags.h"
#include "platform/win/Codepage932.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QMenu>
#include <QStyle>
#include <QWidget>

namespace orrelin {

namespace {

constexpr std::size_t kTipBytes = 63;

// The tray is the context object of both connections, so Qt drops them when the tray goes. The
// constructor only stores the reference in the slots and calls nothing on the tray, which is still
// being constructed at that time.
class TSystemTrayIconHost : public T_TrayIconHost {
public:
    explicit TSystemTrayIconHost(T_TaskTray& tray)
    {
        QObject::connect(&icon_, &QSystemTrayIcon::activated, &tray,
                         vcl::GuardedSlot([&tray](QSystemTrayIcon::ActivationReason reason) {
                             tray.IconActivated(reason);
                         }));
        QObject::connect(&icon_, &QSystemTrayIcon::messageClicked, &tray,
                         vcl::GuardedSlot([&tray] { tray.BalloonClicked(); }));
    }
    bool Available() const override { return QSystemTrayIcon::isSystemTrayAvailable(); }
    void Add(const QIcon& icon, const QString& tip) override
    {
        icon_.setIcon(icon);
        icon_.setToolTip(tip);
        icon_.show();
    }
    void Remove() override { icon_.hide(); }
    void SetIcon(const QIcon& icon) override { icon_.setIcon(icon); }
    void SetTip(const QString& tip) override { icon_.setToolTip(tip); }

private:
    QSystemTrayIcon icon_;
};

// Raises a counter for the length of a scope, on each way out of it. A counter and not a flag, so
// that when a second notification arrives inside a handler the state stays set until the outermost
// scope ends.
struct TCount {
    int& count;
    explicit TCount(int& c) : count(c) { ++count; }
    ~TCount() { --count; }
};

} // namespace

std::unique_ptr<T_TrayIconHost> SystemTrayIconHost(T_TaskTray& tray)
{
    return std::make_unique<TSystemTrayIconHost>(tray);
}

// Steps by whole characters and stops before the one that would pass the limit. With 62
// single-byte characters followed by a double-byte one, the next end would be 64, so 62 bytes
// remain; with 61 before it, the end is 63 and the character stays.
std::string TrayTip(const std::string& text)
{
    std::size_t end = 0;
    while (end < text.size()) {
        const std::size_t next = end + win::CharLengthAt(text, end);
        if (next > kTipBytes)
            break;
        end = next;
    }
    return text.substr(0, end);
}

T_TaskTray::T_TaskTray(QWidget* form) : T_TaskTray(form, nullptr) {}

// The QObject base and form_ are set up before host_, so the default host can already use this
// object as a connection context. The form must not be null, as its event filter is installed at
// once.
T_TaskTray::T_TaskTray(QWidget* form, std::unique_ptr<T_TrayIconHost> host)
    : QObject(form), form_(form), host_(host ? std::move(host) : SystemTrayIconHost(*this))
{
    form->installEventFilter(this);
}

T_TaskTray::~T_TaskTray()
{
    RemoveIcon();
}

// Asks the host anew at each call, so the answer follows the desktop and is not the same as
// iconShown_.
bool T_TaskTray::InTray() const { return taskTray_ && host_->Available(); }

// Read from the window type itself and not from a stored flag; ShowTaskButton compares against it
// to skip a needless switch. With the form gone it counts as shown.
bool T_TaskTray::TaskButtonShown() const
{
    return !form_ || (form_->windowFlags() & Qt::WindowType_Mask) != Qt::Tool;
}

void T_TaskTray::SetTaskTray(bool value)
{
    if (value == taskTray_)
        return;
    taskTray_ = value;
    if (InTray())
        AddIcon();
    else
        RemoveIcon();
    // Hiding the button takes effect only together with the tray: with eBAR_HIDE set and no icon
    // available, the button is still shown.
    ShowTaskButton(!InTray() || taskBar_ != eBAR_HIDE);
    // Without the icon a form hidden in the tray could not be brought back.
    if (!InTray() && form_ && !form_->isVisible() && hiddenInTray_)
        Restore();
}

// The value is kept even while the tray is off; SetTaskTray applies it when the tray is switched
// on.
void T_TaskTray::SetTaskBar(T_eTaskBar value)
{
    if (value == taskBar_)
        return;
    taskBar_ = value;
    ShowTaskButton(!InTray() || taskBar_ != eBAR_HIDE);
}

void T_TaskTray::SetIcon(const QIcon& icon)
{
    icon_ = icon;
    if (iconShown_)
        host_->SetIcon(ShownIcon());
}

void T_TaskTray::SetTip(const std::string& text)
{
    tip_ = text;
    if (iconShown_)
        host_->SetTip(ShownTip());
}

void T_TaskTray::Restore()
{
    if (!form_)
        return;
    hiddenInTray_ = false;
    // The minimised state is cleared before show(), or the form would come back as a minimised
    // window. Other states, such as maximised, stay.
    form_->setWindowState(form_->windowState() & ~Qt::WindowMinimized);
    form_->show();
    if (taskBar_ != eBAR_HIDE)
        ShowTaskButton(true);
    // An open modal dialog blocks input to the form, so the dialog is the one brought to the
    // front.
    QWidget* active = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : form_.data();
    active->raise();
    active->activateWindow();
}

// The handlers get the cursor's position because the signal carries none. A single click restores
// the form unless OnClick sets handled; a double click has no default action here.
void T_TaskTray::IconActivated(QSystemTrayIcon::ActivationReason reason)
{
    const TCount message(iconMessage_);
    switch (reason) {
    case QSystemTrayIcon::Trigger: {
        bool handled = false;
        if (OnClick)
            OnClick(this, QCursor::pos(), handled);
        if (!handled)
            Restore();
        break;
    }
    case QSystemTrayIcon::DoubleClick:
        if (OnDblClick)
            OnDblClick(this);
        break;
    case QSystemTrayIcon::Context: {
        bool handled = false;
        if (OnContextPopup)
            OnContextPopup(this, QCursor::pos(), handled);
        if (!handled && PopupMenu)
            PopupMenu->popup(QCursor::pos());
        break;
    }
    case QSystemTrayIcon::MiddleClick:
    case QSystemTrayIcon::Unknown:
        break;
    }
}

void T_TaskTray::BalloonClicked()
{
    const TCount message(iconMessage_);
    if (OnBalloonClick)
        OnBalloonClick(this);
}

// Returns true only for a close it has turned into minimising or hiding, so that the form never
// sees that event; all others pass on. The flag is cleared on Show before the InTray test, so it
// is also right when the tray is not available.
bool T_TaskTray::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != form_)
        return false;
    if (event->type() == QEvent::Show)
        hiddenInTray_ = false;
    if (!InTray())
        return false;
    switch (event->type()) {
    case QEvent::Close:
        // Only the window manager's close (the title bar's button, its menu, a key of the
        // desktop); the program's own close, as its exit command, closes.
        if (!event->spontaneous() || closeAction_ == eCLOSE_EXIT)
            return false;
        // Ignoring the event tells Qt that the window stays open; returning true alone would only
        // keep the event from the form.
        event->ignore();
        if (closeAction_ == eCLOSE_MINIMIZE && taskBar_ == eBAR_SHOWMINIMIZE)
            form_->showMinimized();
        else
            HideIntoTray();
        return true;
    case QEvent::WindowStateChange:
        if (taskBar_ != eBAR_SHOWMINIMIZE && form_->isMinimized()) {
            // After the state change has run its course, not inside it.
            QMetaObject::invokeMethod(
                this,
                vcl::GuardedSlot([this] {
                    // Everything is tested again, since the form may have been restored or the
                    // settings changed before the queued call runs.
                    if (form_ && form_->isMinimized() && InTray() && taskBar_ != eBAR_SHOWMINIMIZE)
                        HideIntoTray();
                }),
                Qt::QueuedConnection);
        }
        return false;
    case QEvent::Show:
        // A show that ShowTaskButton itself causes is left out by switching_, as the switch is
        // then already under way.
        if (switching_ == 0 && taskBar_ != eBAR_HIDE)
            ShowTaskButton(true);
        return false;
    default:
        return false;
    }
}

void T_TaskTray::AddIcon()
{
    if (iconShown_)
        return;
    host_->Add(ShownIcon(), ShownTip());
    iconShown_ = true;
}

void T_TaskTray::RemoveIcon()
{
    if (!iconShown_)
        return;
    host_->Remove();
    iconShown_ = false;
}

void T_TaskTray::ShowTaskButton(bool shown)
{
    if (!form_ || TaskButtonShown() == shown)
        return;
    const TCount switching(switching_);
    // A window without a task-bar button is a tool window. The window manager reads the type when
    // the window is mapped, so a shown window is hidden around the change; its native window stays
    // (a page shown in it draws through OpenGL, and a window made again can crash the rasteriser).
    const bool visible = form_->isVisible();
    if (visible)
        form_->hide();
    // Only the type bits are replaced; the other window flags, such as title-bar hints, are
    // carried over.
    vcl::SetWindowFlagsInPlace(*form_, (form_->windowFlags() & ~Qt::WindowType_Mask) | (shown ? Qt::Window : Qt::Tool));
    if (visible) {
        form_->show();
        form_->raise();
        form_->activateWindow();
    }
}

// Hides before clearing the minimised state, because clearing it on a visible window would bring
// the window up first.
void T_TaskTray::HideIntoTray()
{
    hiddenInTray_ = true;
    form_->hide();
    // Shown again from the tray it comes back as it was before it was minimised.
    form_->setWindowState(form_->windowState() & ~Qt::WindowMinimized);
}

// Falls back from the own icon to the application's and then to one of the style.
QIcon T_TaskTray::ShownIcon() const
{
    if (!icon_.isNull())
        return icon_;
    if (!QApplication::windowIcon().isNull())
        return QApplication::windowIcon();
    return QApplication::style()->standardIcon(QStyle::SP_DesktopIcon);
}

// The limit counts bytes of code page 932, so the display name is converted to it, cut there and
// converted back for Qt.
QString T_TaskTray::ShownTip() const
{
    const std::string text = tip_.empty() ? win::QStringToSjis(QApplication::applicationDisplayName()) : tip_;
    return win::SjisToQString(TrayTip(text));
}

} // namespace orrelin
