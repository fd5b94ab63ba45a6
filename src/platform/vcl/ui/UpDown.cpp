/*
 * Arrow clicks and the Up and Down keys of the associated edit both end in Step, which reads the
 * number from the edit's text, adds the increment and writes the clamped result back. The stored
 * position backs the text up: it is refreshed on each read and stands in when the text holds no
 * number. Without an associate it is the only record of the position.
 */
#include "platform/vcl/ui/UpDown.h"

#include "platform/vcl/Guard.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace vcl {

namespace {

constexpr int kArrowWidth = 16;

} // namespace

int UpDownPosition(const QString& text, int min, int max, int last)
{
    bool ok = false;
    const long long value = text.trimmed().toLongLong(&ok);
    // A number too long for long long fails here as letters do and gives last; one that only
    // exceeds int is clamped: 5000000000 in 0 to 100 gives 100.
    if (!ok)
        return last;
    return static_cast<int>(std::clamp<long long>(value, min, max));
}

TUpDown::TUpDown(QWidget* parent) : QWidget(parent)
{
    auto makeArrow = [this](Qt::ArrowType arrow, int delta) {
        auto* button = new QToolButton(this);
        button->setArrowType(arrow);
        button->setAutoRepeat(true);
        // Without a focus policy the arrows leave the cursor in the edit when clicked.
        button->setFocusPolicy(Qt::NoFocus);
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Ignored);
        button->setFixedWidth(kArrowWidth);
        connect(button, &QToolButton::clicked, this, [this, delta] {
            Guarded([&] {
                Step(delta);
                if (OnClick)
                    OnClick(this);
            });
        });
        return button;
    };
    btnUp = makeArrow(Qt::UpArrow, +1);
    btnDown = makeArrow(Qt::DownArrow, -1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(btnUp);
    layout->addWidget(btnDown);
    // The control keeps the height it asks for: a row with room to spare must not stretch the
    // arrows into bars.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize TUpDown::sizeHint() const
{
    const int height = associate_ ? associate_->sizeHint().height() : 2 * kArrowWidth;
    return {kArrowWidth, height};
}

void TUpDown::SetAssociate(QLineEdit* edit)
{
    if (associate_)
        associate_->removeEventFilter(this);
    associate_ = edit;
    updateGeometry();
    if (associate_) {
        associate_->installEventFilter(this);
        associate_->setText(QString::number(position_));
    }
}

void TUpDown::SetRange(int min, int max)
{
    min_ = min;
    // std::clamp needs min <= max, so a reversed pair collapses: (5, 3) becomes 5 to 5.
    max_ = std::max(min, max);
    const int clamped = std::clamp(position_, min_, max_);
    if (clamped != position_)
        SetPosition(clamped);
}

int TUpDown::Position() const
{
    if (associate_)
        position_ = UpDownPosition(associate_->text(), min_, max_, position_);
    return position_;
}

void TUpDown::SetPosition(int value)
{
    position_ = std::clamp(value, min_, max_);
    // An equal text stays untouched, since setText would move the cursor and clear the undo
    // history.
    if (associate_ && associate_->text() != QString::number(position_))
        associate_->setText(QString::number(position_));
}

// With text "7", Increment 5 and range 0 to 100, two steps down give 2, then 0 by clamping.
void TUpDown::Step(int delta) { SetPosition(Position() + delta * Increment); }

bool TUpDown::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == associate_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() == Qt::NoModifier && (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)) {
            Guarded([&] {
                Step(key->key() == Qt::Key_Up ? +1 : -1);
                if (OnClick)
                    OnClick(this);
            });
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace vcl
