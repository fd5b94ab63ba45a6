#include "myVCL/ui/DropButton.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWheelEvent>

namespace orrelin::dropbutton {

namespace {

T_DropCtrl* runningDropCtrl = nullptr;

bool IsWithin(const QWidget* widget, const QWidget* container)
{
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (w == container)
            return true;
    return false;
}

} // namespace

T_SpeedButton::T_SpeedButton(QWidget* parent) : T_CustomDropButton(parent) {}

void T_SpeedButton::MouseEnter(bool forwarded)
{
    if (ForwardCount() > 0)
        return;
    if (OnMouseEnter)
        OnMouseEnter(this);
    T_CustomDropButton::MouseEnter(forwarded);
}

void T_SpeedButton::MouseLeave(bool forwarded)
{
    if (ForwardCount() > 0)
        return;
    if (OnMouseLeave)
        OnMouseLeave(this);
    T_CustomDropButton::MouseLeave(forwarded);
}

QPixmap T_DropButton::ArrowGlyph()
{
    QPixmap glyph(5, 3);
    glyph.fill(Qt::transparent);
    QPainter painter(&glyph);
    painter.setPen(Qt::black);
    painter.drawLine(0, 0, 4, 0);
    painter.drawLine(1, 1, 3, 1);
    painter.drawPoint(2, 2);
    return glyph;
}

T_DropButton::T_DropButton(QWidget* parent) : T_DropButton(parent, {}, {}) {}

T_DropButton::T_DropButton(QWidget* parent, const PartFactory& arrowClass, const PartFactory& mainClass)
    : QWidget(parent)
{
    const auto make = [this](const PartFactory& factory) -> T_CustomDropButton* {
        return factory ? factory(this) : new T_SpeedButton(this);
    };
    mainButton_ = make(mainClass);
    mainButton_->SetFlat(true);
    mainButton_->SetPressPartner(true);
    mainButton_->setGeometry(0, 0, 23, 22);

    arrowButton_ = make(arrowClass);
    arrowButton_->SetGlyph(ArrowGlyph());
    arrowButton_->SetFlat(true);
    arrowButton_->setGeometry(mainButton_->width(), 0, 11, 22);
    arrowButton_->OnMouseUp = [this](T_CustomDropButton* sender, Qt::MouseButton button, QPoint) {
        PartMouseUp(sender, button);
    };

    mainButton_->SetPartner(arrowButton_);
    arrowButton_->SetPartner(mainButton_);
    BindMainPart();
    setFixedSize(mainButton_->width() + arrowButton_->width(), 22);
}

T_DropButton::~T_DropButton()
{
    mainButton_->OnMouseUp = nullptr;
    arrowButton_->OnMouseUp = nullptr;
}

void T_DropButton::BindMainPart()
{
    if (onButtonClick_) {
        mainButton_->OnMouseUp = nullptr;
        mainButton_->OnClick = [this](T_CustomDropButton*) { DoButtonClick(); };
    } else {
        mainButton_->OnClick = nullptr;
        mainButton_->OnMouseUp = [this](T_CustomDropButton* sender, Qt::MouseButton button, QPoint) {
            PartMouseUp(sender, button);
        };
    }
}

void T_DropButton::SetOnButtonClick(std::function<void(T_DropButton*)> handler)
{
    onButtonClick_ = std::move(handler);
    BindMainPart();
}

void T_DropButton::SetButtonCaption(const std::string& text) { mainButton_->SetCaption(text); }

void T_DropButton::SetButtonHeight(int value)
{
    mainButton_->resize(mainButton_->width(), value);
    arrowButton_->resize(arrowButton_->width(), value);
    setFixedSize(mainButton_->width() + arrowButton_->width(), value);
}

void T_DropButton::SetButtonMargin(int value)
{
    if (mainButton_->Margin == value)
        return;
    mainButton_->Margin = value;
    mainButton_->update();
}

void T_DropButton::SetButtonWidth(int value)
{
    mainButton_->resize(value - arrowButton_->width(), mainButton_->height());
    arrowButton_->move(mainButton_->width(), arrowButton_->y());
    setFixedSize(mainButton_->width() + arrowButton_->width(), height());
}

void T_DropButton::DoDropDown()
{
    if (OnDropDown)
        OnDropDown(this);
}

void T_DropButton::DoButtonClick()
{
    if (onButtonClick_)
        onButtonClick_(this);
}

void T_DropButton::PartMouseUp(T_CustomDropButton*, Qt::MouseButton button)
{
    if (!DropDownMenu || button != Qt::LeftButton || lockCount_ > 0)
        return;
    ++lockCount_;
    setEnabled(false);
    DoDropDown();
    // The panel comes back once the menu has gone, from the event loop.
    connect(DropDownMenu, &QMenu::aboutToHide, this,
            [this] { QMetaObject::invokeMethod(this, [this] { WMEnable(); }, Qt::QueuedConnection); },
            Qt::SingleShotConnection);
    DropDownMenu->popup(mainButton_->mapToGlobal(QPoint(0, mainButton_->height())));
}

void T_DropButton::WMEnable()
{
    if (lockCount_ > 0)
        --lockCount_;
    setEnabled(true);
}

// T_DropCtrl ---------------------------------------------------------------------------------------

T_DropCtrl::T_DropCtrl(QWidget* parent) : T_SpeedButton(parent) {}

T_DropCtrl::~T_DropCtrl()
{
    destroying_ = true;
    if (runningDropCtrl == this) {
        qApp->removeEventFilter(this);
        runningDropCtrl = nullptr;
        ShowCaret();
    }
    if (waitLoop_)
        waitLoop_->quit();
}

T_DropCtrl* T_DropCtrl::Running() { return runningDropCtrl; }

bool T_DropCtrl::DoCreateDropDown(QWidget*& dropControl)
{
    bool cancel = false;
    if (OnCreateDropDown)
        OnCreateDropDown(this, dropControl, cancel);
    if (cancel)
        dropControl = nullptr;
    return cancel;
}

void T_DropCtrl::DoCloseDropDown()
{
    if (OnCloseDropDown)
        OnCloseDropDown(this);
}

void T_DropCtrl::DropDown(bool post)
{
    if (dropping_)
        return;
    QWidget* control = dropControl_;
    if (DoCreateDropDown(control))
        return;
    dropControl_ = control;
    ClearDragging();
    if (post) {
        QMetaObject::invokeMethod(this, [this] { WMDropDown(); }, Qt::QueuedConnection);
        return;
    }
    WMDropDown();
    if (!droppedDown_)
        return;
    QEventLoop loop;
    waitLoop_ = &loop;
    QPointer<T_DropCtrl> self(this);
    loop.exec();
    if (!self)
        return;
    waitLoop_ = nullptr;
    Finish();
}

void T_DropCtrl::WMDropDown()
{
    SetState(bsDown);
    update();
    dropping_ = true;
    try {
        Open();
    } catch (...) {
        Finish();
        throw;
    }
}

void T_DropCtrl::Open()
{
    if (droppedDown_)
        return;
    if (runningDropCtrl && runningDropCtrl != this)
        runningDropCtrl->CloseUp();
    runningDropCtrl = this;
    droppedDown_ = true;
    HideCaret();
    qApp->installEventFilter(this);
}

void T_DropCtrl::CloseUp()
{
    if (!droppedDown_)
        return;
    droppedDown_ = false;
    if (waitLoop_) {
        waitLoop_->quit();
        return;
    }
    if (!finishQueued_) {
        finishQueued_ = true;
        QMetaObject::invokeMethod(this, [this] { Finish(); }, Qt::QueuedConnection);
    }
}

void T_DropCtrl::Finish()
{
    finishQueued_ = false;
    if (!dropping_)
        return;
    droppedDown_ = false;
    qApp->removeEventFilter(this);
    ShowCaret();
    if (runningDropCtrl == this)
        runningDropCtrl = nullptr;
    if (!destroying_)
        DoCloseDropDown();
    dropping_ = false;
    dropControl_ = nullptr;
    ClearDragging();
    ResetPress();
    if (!destroying_)
        UpdateTracking();
}

// The caret blinks in the focused field although the keys now go to the drop-down; the text
// editors can hide theirs.
void T_DropCtrl::HideCaret()
{
    caretHidden_ = false;
    QWidget* focus = QApplication::focusWidget();
    if (auto* edit = qobject_cast<QTextEdit*>(focus)) {
        caretWidth_ = edit->cursorWidth();
        edit->setCursorWidth(0);
        caretHidden_ = true;
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(focus)) {
        caretWidth_ = plain->cursorWidth();
        plain->setCursorWidth(0);
        caretHidden_ = true;
    }
    caretOwner_ = caretHidden_ ? focus : nullptr;
}

void T_DropCtrl::ShowCaret()
{
    if (!caretHidden_)
        return;
    caretHidden_ = false;
    if (auto* edit = qobject_cast<QTextEdit*>(caretOwner_.data()))
        edit->setCursorWidth(caretWidth_);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(caretOwner_.data()))
        plain->setCursorWidth(caretWidth_);
    caretOwner_ = nullptr;
}

void T_DropCtrl::DropMouseMessage(QWidget* target, QEvent*)
{
    if (!dropControl_ || CloseOnAnyClick || !IsWithin(target, dropControl_))
        CloseUp();
}

void T_DropCtrl::ForwardKey(QWidget* target, QKeyEvent* event)
{
    if (!target)
        return;
    QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->text(), event->isAutoRepeat(),
                   static_cast<ushort>(event->count()));
    forwarding_ = true;
    QCoreApplication::sendEvent(target, &copy);
    forwarding_ = false;
}

void T_DropCtrl::ForwardWheel(QWidget* target, QWheelEvent* event)
{
    if (!target)
        return;
    QWheelEvent copy(event->position(), event->globalPosition(), event->pixelDelta(), event->angleDelta(),
                     event->buttons(), event->modifiers(), event->phase(), event->inverted());
    forwarding_ = true;
    QCoreApplication::sendEvent(target, &copy);
    forwarding_ = false;
}

void T_DropCtrl::mousePressEvent(QMouseEvent* event)
{
    T_SpeedButton::mousePressEvent(event);
    if (event->button() == Qt::LeftButton)
        DropDown(true);
}

bool T_DropCtrl::eventFilter(QObject* watched, QEvent* event)
{
    if (!droppedDown_ || runningDropCtrl != this || forwarding_)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (auto* target = qobject_cast<QWidget*>(watched); target && target->isWidgetType())
            DropMouseMessage(target, event);
        return false;
    case QEvent::Wheel:
        // The wheel turns what the drop-down shows, not what lies under the mouse.
        if (watched == this || !watched->isWidgetType())
            return false;
        wheelEvent(static_cast<QWheelEvent*>(event));
        return true;
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (event->type() == QEvent::KeyPress && key->key() == Qt::Key_Alt)
            CloseUp();
        if (watched == this || !watched->isWidgetType())
            return false;
        if (event->type() == QEvent::KeyPress)
            keyPressEvent(key);
        else
            keyReleaseEvent(key);
        return true;
    }
    case QEvent::ShortcutOverride:
        event->accept();
        return true;
    case QEvent::Close:
        if (watched->isWidgetType() && watched != dropControl_) {
            auto* widget = static_cast<QWidget*>(watched);
            if (widget->isWindow() && widget->windowType() != Qt::ToolTip && widget->windowType() != Qt::Popup)
                CloseUp();
        }
        return false;
    case QEvent::WindowActivate:
        if (watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow() && watched != dropControl_
            && watched != window())
            CloseUp();
        return false;
    case QEvent::ApplicationStateChange:
        if (static_cast<QApplicationStateChangeEvent*>(event)->applicationState() != Qt::ApplicationActive)
            CloseUp();
        return false;
    default:
        return false;
    }
}

} // namespace orrelin::dropbutton
