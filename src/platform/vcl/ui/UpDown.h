#pragma once
// The class library's up-down control: two small arrow buttons beside an edit (its associate)
// that step a number between Min and Max. The number lives in the edit's text, as with the
// system's control: the position is read back from the text, and a step writes the new position
// into it. The Up and Down keys in the edit step as the buttons do.

#include <QWidget>

#include <functional>

class QLineEdit;
class QToolButton;

namespace vcl {

// The position that `text` gives: the number it holds, kept inside [min, max]; `last` when it
// holds no number (empty, a lone "-", letters).
int UpDownPosition(const QString& text, int min, int max, int last);

class TUpDown : public QWidget {
public:
    explicit TUpDown(QWidget* parent = nullptr);

    // The edit whose text shows the position; its text is set to the current position at once.
    void SetAssociate(QLineEdit* edit);

    int Min() const { return min_; }
    int Max() const { return max_; }
    // Both ends at once (min <= max); the position is kept inside them.
    void SetRange(int min, int max);

    // Read from the associate's text (see UpDownPosition); the last position set without one.
    int Position() const;
    // Clamped into the range; shown in the associate.
    void SetPosition(int value);

    // One step up (+1) or down (-1) from the current position, as a click on an arrow does.
    void Step(int delta);
    // How far one step moves the position.
    int Increment = 1;

    // After a click on an arrow, the position already changed.
    std::function<void(TUpDown*)> OnClick;

    QToolButton* btnUp;
    QToolButton* btnDown;

    // As tall as the associate, so that each arrow takes half its height.
    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* associate_ = nullptr;
    int min_ = 0;
    int max_ = 100;
    mutable int position_ = 0;
};

} // namespace vcl
