#include "platform/vcl/ui/QtPrompter.h"

#include "platform/vcl/ui/Controls.h"
#include "platform/vcl/ui/WindowTitle.h"
#include "platform/win/Codepage932.h"

#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>

#include <map>
#include <optional>

namespace vcl {

namespace {

using win::Q;

// The button texts of the system message box, in UTF-8.
const char* SystemButtonText(int result)
{
    switch (result) {
    case win::IDOK: return "OK";
    case win::IDCANCEL: return "キャンセル";
    case win::IDABORT: return "中止(&A)";
    case win::IDRETRY: return "再試行(&R)";
    case win::IDIGNORE: return "無視(&I)";
    case win::IDYES: return "はい(&Y)";
    case win::IDNO: return "いいえ(&N)";
    case win::IDTRYAGAIN: return "再実行(&T)";
    case win::IDCONTINUE: return "続行(&C)";
    default: return "";
    }
}

// The button texts of the class library's message dialog: the results up to mrNo are the system
// box's numbers and take its texts.
const char* DialogButtonText(int result)
{
    switch (result) {
    case mrAll: return "すべて(&A)";
    case mrNoToAll: return "すべていいえ(&O)";
    case mrYesToAll: return "すべてはい(&A)";
    default: return SystemButtonText(result);
    }
}

QMessageBox::Icon SystemIcon(unsigned flags)
{
    switch (flags & win::MB_ICONMASK) {
    case win::MB_ICONERROR: return QMessageBox::Critical;
    case win::MB_ICONQUESTION: return QMessageBox::Question;
    case win::MB_ICONWARNING: return QMessageBox::Warning;
    case win::MB_ICONINFORMATION: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

QString ProgramName()
{
    const QString name = QApplication::applicationDisplayName();
    return name.isEmpty() ? QApplication::applicationName() : name;
}

// The window a box or dialog opens over and belongs to: the active one, else the program's main
// window (no window of the program may have the keys just then: a dialog closed a moment ago).
QWidget* OwnerWindow()
{
    if (QWidget* active = QApplication::activeWindow())
        return active;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow*>(top) && top->isVisible())
            return top;
    return nullptr;
}

// Gives the keys back, once a question is answered, to the window it was asked over. Under X11
// the window manager chooses the window that takes the keys when a dialog goes; once a page's
// own window inside the main window has had them, it may choose none of the program's, and its
// keys then reach no window until a click.
class KeysBack {
public:
    KeysBack() : window_(OwnerWindow()) {}
    ~KeysBack()
    {
        if (window_ && window_->isVisible() && !window_->isMinimized())
            window_->activateWindow();
    }
    KeysBack(const KeysBack&) = delete;
    KeysBack& operator=(const KeysBack&) = delete;

private:
    QPointer<QWidget> window_;
};

std::optional<TRect> ActiveFrame()
{
    if (const QWidget* owner = OwnerWindow())
        return RectOf(owner->frameGeometry());
    return std::nullopt;
}

// Moves `dialog`, at the size it has now, to the centre of `over`'s frame (of the screen when
// there is none), kept inside the screen `over` lies on.
void CentreOver(QWidget& dialog, const QWidget* over)
{
    QRect area = over ? over->frameGeometry() : QRect();
    const QScreen* screen = over ? over->screen() : QApplication::primaryScreen();
    const QRect screenArea = screen ? screen->availableGeometry() : QRect();
    if (area.isEmpty())
        area = screenArea;
    QRect placed(QPoint(), dialog.frameGeometry().size());
    placed.moveCenter(area.center());
    if (!screenArea.isEmpty()) {
        placed.moveRight(std::min(placed.right(), screenArea.right()));
        placed.moveBottom(std::min(placed.bottom(), screenArea.bottom()));
        placed.moveLeft(std::max(placed.left(), screenArea.left()));
        placed.moveTop(std::max(placed.top(), screenArea.top()));
    }
    dialog.move(placed.topLeft());
}

void CentreOverActiveWindow(QWidget& dialog)
{
    dialog.adjustSize();
    CentreOver(dialog, OwnerWindow());
}

// A box that takes the place its placement asks for, else the centre of its window, and reports
// where it is. QMessageBox settles its size only while it is being shown, so the place is taken
// after its own show handling, before the window appears on the screen.
class PlacedBox : public QMessageBox {
public:
    PlacedBox(QMessageBox::Icon icon, const QString& caption, const QString& text, QWidget* parent,
              TDlgPlacement* placement)
        : QMessageBox(icon, caption, text, QMessageBox::NoButton, parent), placement_(placement)
    {
    }

protected:
    void showEvent(QShowEvent* event) override
    {
        QMessageBox::showEvent(event);
        // Qt sizes the box for its text and buttons, and leaves too little for a title bar's
        // icon and buttons beside the title.
        KeepTitleWhole(*this);
        if (placement_ && placement_->Place) {
            const QSize size = frameGeometry().size();
            const std::optional<TRect> over = placement_->Over ? placement_->Over : ActiveFrame();
            const TPoint at = placement_->Place(over, placement_->Position, size.width(), size.height());
            move(at.X, at.Y);
        } else {
            CentreOver(*this, parentWidget() ? parentWidget()->window() : nullptr);
        }
        shown_ = true;
        Record();
    }
    void moveEvent(QMoveEvent* event) override
    {
        QMessageBox::moveEvent(event);
        Record();
    }
    void hideEvent(QHideEvent* event) override
    {
        Record();
        QMessageBox::hideEvent(event);
    }

private:
    // Moves before the box is shown are Qt's own layout, not a place the user chose.
    void Record()
    {
        if (placement_ && shown_)
            placement_->Position = TPoint{pos().x(), pos().y()};
    }

    TDlgPlacement* placement_;
    bool shown_ = false;
};

// Shows a box over the active window (else the main window) with the buttons in the order given
// (no reordering by the desktop's conventions) and answers the result of the button pressed. The
// box lives on the heap as a child of that window: should the window be destroyed while the box
// is shown, the box goes with it (the answer is then the escape result).
int Ask(const QString& caption, const QString& text, QMessageBox::Icon icon, const TMessageButtons& buttons,
        const char* (*buttonText)(int), TDlgPlacement* placement = nullptr)
{
    const KeysBack keysBack;
    QPointer<QMessageBox> box = new PlacedBox(icon, caption, text, OwnerWindow(), placement);
    box->setTextFormat(Qt::PlainText);
    std::map<QAbstractButton*, int> resultOf;
    for (int result : buttons.Results) {
        // One role for all keeps the order; default and escape are set by hand.
        QPushButton* button = box->addButton(QString::fromUtf8(buttonText(result)), QMessageBox::ActionRole);
        resultOf[button] = result;
        if (result == buttons.Default)
            box->setDefaultButton(button);
        if (result == buttons.Escape)
            box->setEscapeButton(button);
    }
    box->exec();
    if (!box)
        return buttons.Escape;
    const auto found = resultOf.find(box->clickedButton());
    delete box.data();
    return found != resultOf.end() ? found->second : buttons.Escape;
}

} // namespace

int TQtPrompter::MessageBox(const std::string& text, const std::string& caption, unsigned flags)
{
    return Ask(caption.empty() ? ProgramName() : Q(caption), Q(text), SystemIcon(flags), ButtonsOf(flags),
               SystemButtonText);
}

int TQtPrompter::MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons,
                            TDlgPlacement* placement)
{
    struct Kind {
        const char* caption;  // UTF-8; null: the program's name
        QMessageBox::Icon icon;
    };
    static constexpr Kind kKinds[] = {
        {"警告", QMessageBox::Warning},
        {"エラー", QMessageBox::Critical},
        {"情報", QMessageBox::Information},
        {"確認", QMessageBox::Question},
        {nullptr, QMessageBox::NoIcon},
    };
    const int index = static_cast<int>(type);
    const Kind& kind = kKinds[index >= 0 && index <= static_cast<int>(mtCustom) ? index : static_cast<int>(mtCustom)];
    return Ask(kind.caption ? QString::fromUtf8(kind.caption) : ProgramName(), Q(text), kind.icon, ButtonsOf(buttons),
               DialogButtonText, placement);
}

int TQtPrompter::RunModal(TModalDialog& dialog)
{
    const KeysBack keysBack;
    if (auto* widget = dynamic_cast<QWidget*>(&dialog); widget && !widget->parentWidget())
        CentreOverActiveWindow(*widget);
    return dialog.ShowModal();
}

} // namespace vcl
