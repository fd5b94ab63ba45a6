#pragma once
// The bar across the browser pane of a notebook the user does not trust: it says that the
// notebook's pages run no script, and its button allows them for the notebook.

#include <QFrame>

#include <functional>

class QPushButton;

namespace orrelin {

class T_ScriptsBar : public QFrame {
    Q_OBJECT

public:
    explicit T_ScriptsBar(QWidget* parent);

    QPushButton* AllowButton() const noexcept { return allow_; }
    // The user pressed the button.
    std::function<void()> OnAllow;

private:
    QPushButton* allow_;
};

} // namespace orrelin
