#pragma once
// The version dialog "バージョン情報": the program's name, version, legal notice and web address.
// One shows at a time; a click on the address hands it to the desktop's browser and closes the
// dialog.

#include "dialogs/ModalForm.h"

#include <functional>
#include <string>

class QLabel;
class QPushButton;

namespace orrelin {

// What the dialog shows (code page 932); an empty entry shows as empty.
struct R_VersionInfo {
    std::string ProductName;
    std::string ProductVersion;
    std::string LegalCopyright;
    std::string Url;
};

class TfrmAbout : public T_ModalForm {
public:
    // Centred over `mainWindow` while it is visible, else on the screen.
    TfrmAbout(const R_VersionInfo& info, QWidget* mainWindow);

    // Opens the web address (the desktop's browser unless a test gives its own).
    std::function<void(const std::string& url)> OnOpenUrl;
    void lblUrlClick();

    QLabel* lblTitle;
    QLabel* lblVersion;
    QLabel* lblCopyright;
    QLabel* lblUrl;
    QPushButton* btnOk;


protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Shows the version dialog modally unless one is already showing; `openUrl` (when given) takes
// the web address instead of the desktop's browser.
void ShowAboutBox(const R_VersionInfo& info, QWidget* mainWindow,
                  std::function<void(const std::string& url)> openUrl = {});
// True while the version dialog shows.
bool AboutBoxShowing();

} // namespace orrelin
