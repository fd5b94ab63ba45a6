#pragma once
// "外部コマンド": the window shown while an external tool runs. It names the tool, counts the
// seconds when asked to, and stops the tool on request (after a warning) through its runner.
// Modeless and on top; the caller frees it when the tool has ended.

#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>

#include <string>

class QLabel;
class QPushButton;

namespace orrelin {

class T_ExecDos;

class TfrmToolCmdExec : public QDialog {
    Q_OBJECT

public:
    // `centreOver`: the main window.
    explicit TfrmToolCmdExec(QWidget* centreOver);

    // Binds the window to the running command, shows the title and the window, and starts the
    // one-second timer when `timerVisible`.
    void Attach(T_ExecDos* runner, const std::string& title, bool timerVisible);
    // The second line after `elapsedMs` of running: the seconds once at least one has passed.
    void ShowElapsed(qint64 elapsedMs);

    QLabel* lblCaption;
    QLabel* lblTitle;
    QPushButton* btnCancel;
    QPushButton* btnMinmize;
    QTimer* tmrElapsed;

    void btnCancelClick();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override {}

private:
    T_ExecDos* runner_ = nullptr;
    QWidget* centreOver_;
    QElapsedTimer started_;
};

} // namespace orrelin
