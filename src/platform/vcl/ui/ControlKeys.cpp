#include "platform/vcl/ui/ControlKeys.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCoreApplication>
#include <QFocusFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QObject>
#include <QPalette>
#include <QPointer>

#include <algorithm>
#include <utility>

namespace vcl {

namespace {

// While it is installed on the control, the control claims every key offered to the shortcuts:
// Qt then hands the key to the control itself. Filters installed last run first, so this one
// answers before the control's own and before any recorder watching it.
class TShortcutShield final : public QObject {
public:
    explicit TShortcutShield(QObject& control) : control_(&control) { control.installEventFilter(this); }
    ~TShortcutShield() override
    {
        // The key may have closed the control's window.
        if (control_)
            control_->removeEventFilter(this);
    }
    TShortcutShield(const TShortcutShield&) = delete;
    TShortcutShield& operator=(const TShortcutShield&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != control_ || event->type() != QEvent::ShortcutOverride)
            return false;
        event->accept();
        return true;
    }

private:
    QPointer<QObject> control_;
};

void SendKeyToControl(QObject& control, QKeyEvent& event)
{
    const TShortcutShield shield(control);
    QCoreApplication::sendEvent(&control, &event);
}

} // namespace

void PressKeyOnControl(QObject& control, int key, Qt::KeyboardModifiers modifiers, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    SendKeyToControl(control, press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    SendKeyToControl(control, release);
}

namespace {

// The access key of a group box holding radio buttons: to the checked one. Qt's group box goes
// to the child that last had the focus, which need not be the one checked now.
class TCheckedRadioKey final : public QObject {
public:
    TCheckedRadioKey(QGroupBox& group, QList<QAbstractButton*> buttons) : QObject(&group), buttons_(std::move(buttons))
    {
        group.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Shortcut || static_cast<QGroupBox*>(watched)->isCheckable())
            return false;
        for (QAbstractButton* button : buttons_) {
            if (button->isChecked() && button->isEnabled() && button->isVisible()) {
                button->setFocus(Qt::ShortcutFocusReason);
                return true;
            }
        }
        return false;
    }

private:
    QList<QAbstractButton*> buttons_;
};

} // namespace

void TabStopOnChecked(const QList<QAbstractButton*>& buttons)
{
    if (!buttons.isEmpty()) {
        if (auto* group = qobject_cast<QGroupBox*>(buttons.front()->parentWidget()))
            new TCheckedRadioKey(*group, buttons);
    }
    const auto place = [buttons] {
        // With none checked every button stays a stop, so that Tab still reaches the group.
        if (std::none_of(buttons.begin(), buttons.end(), [](const QAbstractButton* b) { return b->isChecked(); }))
            return;
        for (QAbstractButton* button : buttons) {
            const Qt::FocusPolicy policy = button->focusPolicy();
            button->setFocusPolicy(button->isChecked() ? Qt::FocusPolicy(policy | Qt::TabFocus)
                                                       : Qt::FocusPolicy(policy & ~Qt::TabFocus));
        }
    };
    for (QAbstractButton* button : buttons)
        QObject::connect(button, &QAbstractButton::toggled, button, [place](bool checked) {
            if (checked)
                place();
        });
    place();
}

namespace {

// Puts the frame on the view when it gets the focus and takes it off when the focus goes: a
// frame left on its view would show again with it, focused or not.
class TFocusFrameKeeper final : public QObject {
public:
    explicit TFocusFrameKeeper(QAbstractItemView& view) : QObject(&view), view_(view), frame_(new QFocusFrame(&view))
    {
        QPalette palette = frame_->palette();
        palette.setColor(QPalette::WindowText, palette.color(QPalette::Active, QPalette::Highlight));
        frame_->setPalette(palette);
        frame_->hide();
        view.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The frame goes with the window it was put in, which may go before the view.
        if (watched != &view_ || !frame_)
            return false;
        if (event->type() == QEvent::FocusIn) {
            const QAbstractItemModel* model = view_.model();
            if (!view_.currentIndex().isValid() && model && model->rowCount(view_.rootIndex()) > 0)
                view_.setCurrentIndex(model->index(0, 0, view_.rootIndex()));
            frame_->setWidget(&view_);
            frame_->show();
        } else if (event->type() == QEvent::FocusOut) {
            frame_->setWidget(nullptr);
            frame_->hide();
        }
        return false;
    }

private:
    QAbstractItemView& view_;
    QPointer<QFocusFrame> frame_;
};

} // namespace

void ShowFocusFrame(QAbstractItemView& view) { new TFocusFrameKeeper(view); }

} // namespace vcl
