#pragma once
// The bar across the browser pane of a notebook: it says that the notebook's pages run no
// script when the user does not trust it, with a button that allows them for the notebook, and
// carries a notice about what the pages of the notebook cannot show.

#include <QFrame>

#include <functional>

class QLabel;
class QPushButton;
class QWidget;

namespace orrelin {

class T_ScriptsBar : public QFrame {
    Q_OBJECT

public:
    explicit T_ScriptsBar(QWidget* parent);

    QPushButton* AllowButton() const noexcept { return allow_; }
    // The line that says the scripts are off, with its button.
    void SetScriptsOff(bool off);
    // The notice, in a line of its own; empty: none.
    void SetNotice(const QString& text);
    QString Notice() const;
    // Whether the bar has anything to say.
    bool HasContent() const;
    // The user pressed the button.
    std::function<void()> OnAllow;

private:
    QWidget* scriptsLine_;
    QPushButton* allow_;
    QLabel* notice_;
    bool scriptsOff_ = true;
};

} // namespace orrelin
