#pragma once
// The "open with" chooser: the desktop's applications that take a file's type, and a way to pick
// any program file instead. It only asks; the caller starts what was chosen.

#include "dialogs/ModalForm.h"
#include "platform/win/DesktopApplications.h"

#include <QString>

#include <vector>

class QLabel;
class QListWidget;
class QPushButton;

namespace orrelin {

class TfrmOpenWith : public T_ModalForm {
public:
    // `file`: the file to open (its name is shown); `applications` in the order to list them.
    TfrmOpenWith(QWidget* mainForm, const QString& file, std::vector<win::TDesktopApplication> applications);

    // After OK: the program file picked through btnOther, or else the listed application chosen
    // (nullptr when neither).
    const QString& Program() const { return program_; }
    const win::TDesktopApplication* Application() const;

    QLabel* Label1;
    QListWidget* lstApps;
    QPushButton* btnOther;
    QPushButton* btnOk;
    QPushButton* btnCancel;

private:
    void ChooseProgram();

    std::vector<win::TDesktopApplication> applications_;
    QString program_;
};

} // namespace orrelin
