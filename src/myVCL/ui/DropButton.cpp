/*
 * Builds three kinds of button on T_CustomDropButton. T_SpeedButton runs its enter and leave
 * handlers ahead of the shared hover logic. T_DropButton joins two partnered parts whose releases
 * reach PartMouseUp, which locks and disables the panel, pops up the menu and leaves WMEnable to
 * undo both from the event loop. T_DropCtrl passes open and close requests to its T_DropSession
 * and answers the session's callbacks.
 */
#include "myVCL/ui/DropButton.h"

#include "platform/vcl/Guard.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

namespace orrelin::dropbutton {

namespace {

// Apart from the drop buttons' slot: a colour picker and a calendar may each be open.
T_DropSession* runningDropCtrl = nullptr;

} // namespace

T_SpeedButton::T_SpeedButton(QWidget* parent) : T_CustomDropButton(parent) {}

void T_SpeedButton::MouseEnter(bool forwarded)
{
    // The count is above zero only while this button is notifying its partner, so a call arriving
    // then is an echo. The base class makes the same test, but too late to keep the handler below
    // from firing twice.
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
    // A notice forwarded by the partner gets this far too, so leaving either half of a pair fires
    // the handler.
    if (OnMouseLeave)
        OnMouseLeave(this);
    T_CustomDropButton::MouseLeave(forwarded);
}

QPixmap T_DropButton::ArrowGlyph()
{
    // Rows of 5, 3 and 1 pixels, centred on column 2. A new pixmap has undefined content, so it is
    // cleared before painting.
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
    // The arrow starts where the main part ends: 23 + 11 makes the panel 34 pixels wide.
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
    // The parts are child widgets, deleted by the QWidget base after this class's members are
    // gone, so the handlers that call back into this object come off first.
    mainButton_->OnMouseUp = nullptr;
    arrowButton_->OnMouseUp = nullptr;
}

void T_DropButton::BindMainPart()
{
    // Only one of the two handlers may be set: a release inside the part runs OnClick and then
    // OnMouseUp, so with both a single click would run the handler and open the menu as well.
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
    // The value is the width of the whole panel and the arrow keeps its own: 40 with an 11 pixel
    // arrow gives a main part of 29, with the arrow moved to x = 29.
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
    // Runs before the menu is shown, so a handler can still fill or change it.
    DoDropDown();
    // The panel comes back once the menu has gone, from the event loop.
    connect(DropDownMenu, &QMenu::aboutToHide, this,
            [this] { QMetaObject::invokeMethod(this, vcl::GuardedSlot([this] { WMEnable(); }), Qt::QueuedConnection); },
            Qt::SingleShotConnection);
    // popup() returns at once, so the panel stays locked and disabled after this method ends,
    // until the menu hides.
    DropDownMenu->popup(mainButton_->mapToGlobal(QPoint(0, mainButton_->height())));
}

void T_DropButton::WMEnable()
{
    if (lockCount_ > 0)
        --lockCount_;
    setEnabled(true);
}

// T_DropCtrl ---------------------------------------------------------------------------------------

T_DropCtrl::T_DropCtrl(QWidget* parent) : T_SpeedButton(parent), session_(*this, *this, runningDropCtrl) {}

T_DropCtrl::~T_DropCtrl()
{
    destroying_ = true;
    session_.Abandon();
}

T_DropCtrl* T_DropCtrl::Running()
{
    // The cast holds because only T_DropCtrl hands this slot to a session.
    return runningDropCtrl ? static_cast<T_DropCtrl*>(&runningDropCtrl->Button()) : nullptr;
}

bool T_DropCtrl::DoCreateDropDown(QWidget*& dropControl)
{
    bool cancel = false;
    if (OnCreateDropDown)
        OnCreateDropDown(this, dropControl, cancel);
    // A cancelled opening leaves no window behind, even one that a derived class had set
    // beforehand.
    if (cancel)
        dropControl = nullptr;
    return cancel;
}

void T_DropCtrl::DoCloseDropDown()
{
    if (OnCloseDropDown)
        OnCloseDropDown(this);
}

void T_DropCtrl::DropDown(bool post) { session_.DropDown(post); }

void T_DropCtrl::CloseUp() { session_.CloseUp(); }

void T_DropCtrl::DropOpening()
{
    // An opening started from code has had no mouse press, so the pressed look is set here.
    SetState(bsDown);
    update();
}

void T_DropCtrl::DropMouseMessage(QWidget* target, QEvent*)
{
    if (session_.ClosesOnPress(target, CloseOnAnyClick))
        CloseUp();
}

bool T_DropCtrl::DropWheel(QWheelEvent* event)
{
    wheelEvent(event);
    return true;
}

void T_DropCtrl::mousePressEvent(QMouseEvent* event)
{
    T_SpeedButton::mousePressEvent(event);
    // Posted, so that this press is finished before the drop-down opens; a direct call would
    // return only after it had closed.
    if (event->button() == Qt::LeftButton)
        DropDown(true);
}

} // namespace orrelin::dropbutton
