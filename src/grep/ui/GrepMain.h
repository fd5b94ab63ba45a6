#pragma once
// The grep tool's main window: the result frame, the menus and tool bar, the settings for the
// life of the program. At start only the search dialog shows; the window itself first shows when
// a search dialog is closed with OK, and the tool ends when its first dialog is cancelled.

#include "grep/GrepSettings.h"

#include <QIcon>
#include <QMainWindow>

#include <functional>
#include <memory>

class QAction;
class QLabel;

namespace win {
class TInstanceReceiver;
}

namespace orrelin::grep {

class TfraPage;

class TfrmGrepMain : public QMainWindow {
public:
    // `settings` are loaded here and saved when the window closes.
    explicit TfrmGrepMain(std::unique_ptr<T_GrepIniFile> settings, QWidget* parent = nullptr);
    ~TfrmGrepMain() override;

    // Posts the first search, whose dialog starts in `folder` when one is given; the tool ends
    // when its dialog is cancelled.
    void StartFirstSearch(const std::string& folder = {});
    // Runs a search from the menu: a cancelled dialog keeps the window and its results.
    void FindGrep();
    // Opens the selected hit; with auto-close the window closes after a successful start.
    void FindOrrelin();
    // 1 or 3 lines of text per hit row, stored with the settings.
    void SetViewLineCount(int lines);
    // A later start of the tool: the window in use comes to the front (the search dialog or the
    // run's window while one is up); a main window not yet shown stays hidden.
    void BringForward();

    // Ends the program when the first search dialog is cancelled; tests replace it.
    std::function<void()> OnFirstSearchCancelled;

    static QString AppTitle();
    // The notebook program's icon, which the tool's windows show too.
    static QIcon AppIcon();
    T_GrepIniFile& Settings() { return *settings_; }
    TfraPage* Page() { return page_; }

    QAction* acFindGrep;
    QAction* acFindOrrelin;
    QAction* acSetAutoClose;
    QAction* acSetStayOnTop;
    QAction* acSetFullPath;
    QAction* acSetFullNode;
    QAction* acViewLines1;
    QAction* acViewLines3;
    QAction* acHelpAbout;
    QAction* acFileExit;
    QLabel* sbrStatus;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void SetCaption();
    void PlaceWindow();
    void ToggleOption(TGrepSysOption option, bool on);
    void UpdateActions();
    void ApplyStayOnTop();

    std::unique_ptr<T_GrepIniFile> settings_;
    TfraPage* page_;
};

// Makes `window` the receiver's: hand-overs of later starts bring it forward and open nothing.
void BindGrepInstance(win::TInstanceReceiver& receiver, TfrmGrepMain& window);

} // namespace orrelin::grep
