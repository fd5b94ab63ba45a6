#pragma once
// A borderless popup window: Esc closes it, and so does a click elsewhere (the window system
// closes popups then). Each time it closes, however it closes, PopupClosed runs once.

#include <QWidget>

namespace orrelin {

class T_PopupForm : public QWidget {
protected:
    explicit T_PopupForm(QWidget* parent);

    virtual void PopupClosed() = 0;
    // Shown and not yet closed.
    bool Open() const noexcept { return open_; }

    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool open_ = false;
};

} // namespace orrelin
