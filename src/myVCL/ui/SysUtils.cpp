#include "myVCL/ui/SysUtils.h"

#include "platform/vcl/Classes.h"
#include "platform/vcl/SysUtils.h"
#include "platform/vcl/ui/Controls.h"
#include "platform/vcl/ui/FileDialogs.h"
#include "platform/vcl/ui/QtScreen.h"
#include "platform/vcl/ui/WindowTitle.h"
#include "platform/win/Codepage932.h"

#include <QApplication>
#include <QDir>
#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QFileDialog>
#include <QFontDialog>
#include <QMainWindow>
#include <QPointer>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QWindow>

#include <optional>
#include <vector>

namespace orrelin {

namespace {

std::optional<vcl::TRect> FrameOf(const QWidget* widget)
{
    if (!widget)
        return std::nullopt;
    return vcl::RectOf(widget->window()->frameGeometry());
}

// Moves its dialog to the centre of the reference window each time the dialog is shown; lives
// as the dialog's child.
class CentreOnShow : public QObject {
public:
    CentreOnShow(QDialog& dialog, const QWidget* reference) : QObject(&dialog), reference_(reference) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Not when the window system shows it again (a desktop switched back, say): the user's
        // place then stays.
        if (event->type() == QEvent::Show && !event->spontaneous())
            if (auto* dialog = qobject_cast<QDialog*>(watched)) {
                vcl::KeepTitleWhole(*dialog);
                Centre(*dialog);
            }
        return false;
    }

private:
    void Centre(QDialog& dialog) const
    {
        const QWidget* over = reference_ ? reference_.data() : dialog.parentWidget();
        if (!over)
            over = QApplication::activeWindow();
        if (over == &dialog)
            over = nullptr;
        const QSize size = dialog.frameGeometry().size();
        const vcl::TPoint at = CalcCenteredPos(FrameOf(over), size.width(), size.height());
        dialog.move(at.X, at.Y);
    }

    QPointer<const QWidget> reference_;
};

void Check(bool condition)
{
    if (!condition)
        throw vcl::Exception("Assertion failure (_SysUtils)");
}

} // namespace

vcl::TActionClient* FindActionClient(vcl::TActionClients& items, std::string_view caption)
{
    for (int i = 0; i < items.Count(); ++i)
        if (vcl::AnsiSameCaption(items[i]->Caption(), caption))
            return items[i];
    return nullptr;
}

vcl::TActionClient* FindActionBarItem(vcl::TActionMainMenuBar& menuBar, const std::vector<std::string>& path)
{
    Check(!path.empty());
    vcl::TActionClient* item = &menuBar.ActionClient();
    for (const std::string& caption : path) {
        item = FindActionClient(item->Items(), caption);
        Check(item != nullptr);
    }
    return item;
}

void SetActionBarStyle(vcl::TActionManager& manager, std::string_view styleName)
{
    const vcl::TActionBarStyle* style = vcl::FindActionBarStyle(styleName);
    Check(style != nullptr);
    if (manager.Style() != style)
        manager.SetStyle(style);
}

void SortActionsByCategory(vcl::TActionManager& manager, const std::vector<std::string>& categories)
{
    int next = 0;
    for (const std::string& category : categories) {
        // Moving action i to `next` (never after i) leaves the actions after i where they were.
        for (int i = 0; i < manager.Count(); ++i) {
            vcl::TAction* action = manager.Actions(i);
            if (vcl::AnsiSameCaption(action->Category(), category))
                action->SetIndex(next++);
        }
    }
}

int MessageDlgCentered(const QWidget* form, const std::string& message, vcl::TMsgDlgType type,
                       vcl::TMsgDlgButtons buttons)
{
    return MessageDlgCentered(FrameOf(form), message, type, buttons);
}

int MessageDlgAt(const QWidget* form, const std::string& message, vcl::TMsgDlgType type, vcl::TPoint& position,
                 vcl::TMsgDlgButtons buttons)
{
    return MessageDlgAt(FrameOf(form), message, type, position, buttons);
}

void CenterCommonDialog(QDialog& dialog, const QWidget* reference)
{
    if (auto* file = qobject_cast<QFileDialog*>(&dialog)) {
        file->setOption(QFileDialog::DontUseNativeDialog);
        vcl::ShowFileListInJapanese(*file);
    } else if (auto* font = qobject_cast<QFontDialog*>(&dialog))
        font->setOption(QFontDialog::DontUseNativeDialog);
    else if (auto* colour = qobject_cast<QColorDialog*>(&dialog))
        colour->setOption(QColorDialog::DontUseNativeDialog);
    dialog.installEventFilter(new CentreOnShow(dialog, reference));
}

namespace {

// Whether the window system shows `widget` as a window of its own: a top-level window, a dialog
// or a tool window whose native window lies on the desktop. A widget that is a window to Qt but
// whose native window sits inside another window (a web view embedded in a pane) is part of that
// window's contents: the window system neither frames nor places it, and moving it would shift
// what it shows inside its holder.
bool ShownAsWindow(const QWidget& widget)
{
    const Qt::WindowType type = widget.windowType();
    if (!widget.isWindow() || (type != Qt::Window && type != Qt::Dialog && type != Qt::Tool))
        return false;
    const QWindow* handle = widget.windowHandle();
    return !handle || (!handle->parent() && !handle->property("_q_embedded_native_parent_handle").value<WId>());
}

// The window a window that has no place of its own yet opens over: its owner's window, else the
// active window, else the program's main window; none when there is none of them.
const QWidget* WindowToCentreOver(const QWidget& window)
{
    if (const QWidget* owner = window.parentWidget())
        return owner->window();
    if (const QWidget* active = QApplication::activeWindow(); active && active != &window)
        return active;
    for (const QWidget* top : QApplication::topLevelWidgets())
        if (top != &window && qobject_cast<const QMainWindow*>(top) && top->isVisible())
            return top;
    return nullptr;
}

// The frames of the other shown tool windows of the same owner (the floating bars, the notepad):
// a tool window pulled onto the screen does not come to lie on them.
std::vector<vcl::TRect> OtherToolFrames(const QWidget& window)
{
    if (window.windowType() != Qt::Tool)
        return {};
    return ToolWindowFrames(window.parentWidget() ? window.parentWidget()->window() : nullptr, &window);
}

// How PlaceOnScreen placed a window.
enum class TPlacing { LeftAlone, Centred, Fitted };

TPlacing PlaceWindow(QWidget& window)
{
    if (!vcl::InstalledScreen() || !ShownAsWindow(window)
        || (window.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)))
        return TPlacing::LeftAlone;
    if (!window.testAttribute(Qt::WA_Moved)) {
        // Left to the window manager, it may open partly off the screen, or at its corner.
        const QRect frame = window.frameGeometry();
        const vcl::TPoint at = CalcCenteredPos(FrameOf(WindowToCentreOver(window)), frame.width(), frame.height());
        if (at.X != frame.x() || at.Y != frame.y())
            window.move(at.X, at.Y);
        return TPlacing::Centred;
    }
    const vcl::TRect client = vcl::RectOf(window.geometry());
    const vcl::TRect fitted = FitWindowToScreen(client, vcl::FrameMarginsOf(window), OtherToolFrames(window));
    if (fitted != client)
        window.setGeometry(vcl::QRectOf(fitted));
    return TPlacing::Fitted;
}

// Applies PlaceOnScreen to each window shown by the program; lives as the owner's child. A
// window whose frame was only guessed when it was placed is placed once more as soon as the
// window system has framed it (under X11 once it is on the screen), so that a guess too small
// leaves no title bar off the screen: from the bounds a restored window was to have, or from
// where the program put the window (centred, or moved by its own code as it showed). Where the
// window system puts it meanwhile (inside a frame not yet placed, say) does not count.
class PlaceOnShow : public QObject {
public:
    explicit PlaceOnShow(QObject& owner) : QObject(&owner) { qApp->installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Show:
            // Not when the window system shows it again (a desktop switched back, say): the user's
            // place then stays.
            if (!event->spontaneous() && watched->isWidgetType())
                if (auto* widget = static_cast<QWidget*>(watched); ShownAsWindow(*widget))
                    Place(*widget);
            break;
        case QEvent::Expose:
        case QEvent::Move:
        case QEvent::Resize:
            if (!unframed_.empty())
                Reframe(watched, *event);
            break;
        default:
            break;
        }
        return false;
    }

private:
    struct Unframed {
        QPointer<QWidget> window;
        vcl::TRect wanted;
    };

    void Place(QWidget& window)
    {
        const vcl::TRect before = vcl::RectOf(window.geometry());
        const TPlacing placing = PlaceWindow(window);
        std::erase_if(unframed_, [&](const Unframed& u) { return !u.window || u.window == &window; });
        if (placing != TPlacing::LeftAlone && window.isVisible() && !vcl::FrameMeasured(window))
            unframed_.push_back({&window, placing == TPlacing::Fitted ? before : vcl::RectOf(window.geometry())});
    }

    static bool PlacedOnScreen(const QWidget& window)
    {
        return vcl::InstalledScreen() && ShownAsWindow(window)
               && !(window.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized));
    }

    void Reframe(QObject* watched, const QEvent& event)
    {
        for (size_t i = 0; i < unframed_.size(); ++i) {
            QWidget* window = unframed_[i].window;
            if (!window) {
                unframed_.erase(unframed_.begin() + static_cast<std::ptrdiff_t>(i--));
                continue;
            }
            if (watched != window && watched != window->windowHandle())
                continue;
            // The program's own move or resize (a box centring itself at the size it has taken).
            if (watched == window && event.type() != QEvent::Expose && !event.spontaneous()) {
                unframed_[i].wanted = vcl::RectOf(window->geometry());
                return;
            }
            if (!vcl::FrameMeasured(*window))
                return;
            const vcl::TRect wanted = unframed_[i].wanted;
            unframed_.erase(unframed_.begin() + static_cast<std::ptrdiff_t>(i));
            if (!PlacedOnScreen(*window) || !window->isVisible())
                return;
            const vcl::TRect fitted = FitWindowToScreen(wanted, vcl::FrameMarginsOf(*window), OtherToolFrames(*window));
            if (fitted != vcl::RectOf(window->geometry()))
                window->setGeometry(vcl::QRectOf(fitted));
            return;
        }
    }

    std::vector<Unframed> unframed_;
};

} // namespace

QList<QUrl> UsualPlaces()
{
    QList<QUrl> places{QUrl(QStringLiteral("file:"))};
    const auto add = [&places](const QString& folder) {
        const QUrl place = QUrl::fromLocalFile(QDir::cleanPath(folder));
        if (!folder.isEmpty() && QDir(folder).exists() && !places.contains(place))
            places.append(place);
    };
    add(QDir::homePath());
    add(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
    add(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    QStringList drives;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        const QString root = volume.rootPath();
        if (volume.isValid() && volume.isReady() &&
            (root.startsWith(QLatin1String("/media/")) || root.startsWith(QLatin1String("/run/media/")) ||
             root.startsWith(QLatin1String("/mnt/"))))
            drives.append(root);
    }
    drives.sort();
    for (const QString& drive : drives)
        add(drive);
    return places;
}

void PlaceOnScreen(QWidget& window)
{
    PlaceWindow(window);
}

std::vector<vcl::TRect> ToolWindowFrames(const QWidget* owner, const QWidget* except)
{
    std::vector<vcl::TRect> frames;
    for (const QWidget* other : QApplication::topLevelWidgets())
        if (other != except && other->isVisible() && other->windowType() == Qt::Tool && ShownAsWindow(*other)
            && (other->parentWidget() ? other->parentWidget()->window() : nullptr) == owner)
            frames.push_back(vcl::RectOf(other->frameGeometry()));
    return frames;
}

void KeepWindowsOnScreen(QObject& owner)
{
    new PlaceOnShow(owner);
}

void AddComboHistory(QComboBox& comboBox)
{
    const QString text = comboBox.currentText();
    if (text.isEmpty())
        return;
    // Compared as the program's texts, as the comma-text histories compare theirs.
    const std::string sjis = win::QStringToSjis(text);
    for (int i = comboBox.count() - 1; i >= 0; --i)
        if (vcl::AnsiSameText(win::QStringToSjis(comboBox.itemText(i)), sjis))
            comboBox.removeItem(i);
    // A full combo box takes no item (maxCount): room is made first.
    const int max = comboBox.maxCount();
    while (comboBox.count() > 0 && comboBox.count() >= max)
        comboBox.removeItem(comboBox.count() - 1);
    if (max > 0)
        comboBox.insertItem(0, text);
    comboBox.setCurrentIndex(0);
    if (comboBox.isEditable())
        comboBox.setEditText(text);
}

std::string ComboHistoryText(const QComboBox& comboBox)
{
    vcl::TStringList items;
    for (int i = 0; i < comboBox.count(); ++i)
        items.Add(win::QStringToSjis(comboBox.itemText(i)));
    return items.CommaText();
}

void SetComboHistoryText(QComboBox& comboBox, const std::string& commaText)
{
    vcl::TStringList items;
    items.SetCommaText(commaText);
    comboBox.clear();
    for (int i = 0; i < items.Count(); ++i)
        comboBox.addItem(win::SjisToQString(items[i]));
    if (comboBox.count() > 0)
        comboBox.setCurrentIndex(0);
}

} // namespace orrelin
