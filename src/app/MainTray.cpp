// The notification-area icon of the main window and its menu.
#include "app/MainForm.h"

#include "myVCL/ui/TaskTray.h"
#include "platform/vcl/Guard.h"
#include "platform/win/Codepage932.h"
#include "storage/IniFile.h"

#include <QMenu>

namespace orrelin {

using win::literals::operator""_sj;

// Builds the tray menu and the tray object. It has to run before ApplyTrayOptions and
// ApplyTrayModes, which use taskTray_ without testing it. Menu and tray object are children of the
// window and go with it.
void TfrmOrrelin::CreateTaskTray()
{
    pmnTray_ = new QMenu(this);
    pmnTray_->setObjectName(QStringLiteral("pmnTray"));
    pmnTrayShow_ = pmnTray_->addAction(win::SjisToQString("表示する(&V)"_sj));
    pmnTrayShow_->setObjectName(QStringLiteral("pmnTrayShow"));
    pmnTray_->setDefaultAction(pmnTrayShow_);
    pmnTrayExit_ = pmnTray_->addAction(win::SjisToQString("終了(&X)"_sj));
    pmnTrayExit_->setObjectName(QStringLiteral("pmnTrayExit"));
    taskTray_ = new T_TaskTray(this);
    taskTray_->PopupMenu = pmnTray_;
    connect(pmnTrayShow_, &QAction::triggered, this, vcl::GuardedSlot([this] { taskTray_->Restore(); }));
    // Closing the window runs the shut-down.
    connect(pmnTrayExit_, &QAction::triggered, this, vcl::GuardedSlot([this] { close(); }));
}

void TfrmOrrelin::ApplyTrayOptions()
{
    // Comes first because it switches the tray icon on or off, and the test below asks whether the
    // window is in the tray before it may stay hidden.
    ApplyTrayModes();
    const TSysOptions& options = settings_->SysOptions;
    // Where the desktop has no notification area the window shows, or it could not be reached.
    if (!(taskTray_->InTray() && options.Contains(TSysOption::eSYS_HIDETRAYSTART)))
        show();
}

void TfrmOrrelin::ApplyTrayModes()
{
    // Without eSYS_SHOWTASKBAR the task-bar button is hidden and eSYS_TRAYMINTASKBAR is not looked
    // at; it only chooses between the two ways of showing it.
    const TSysOptions& options = settings_->SysOptions;
    if (!options.Contains(TSysOption::eSYS_SHOWTASKBAR))
        taskTray_->SetTaskBar(eBAR_HIDE);
    else if (options.Contains(TSysOption::eSYS_TRAYMINTASKBAR))
        taskTray_->SetTaskBar(eBAR_SHOWMINIMIZE);
    else
        taskTray_->SetTaskBar(eBAR_SHOW);
    taskTray_->SetCloseAction(options.Contains(TSysOption::eSYS_TRAYCLOSEMINIMIZE) ? eCLOSE_MINIMIZE : eCLOSE_TRAY);
    taskTray_->SetTaskTray(options.Contains(TSysOption::eSYS_TASKTRAY));
}

} // namespace orrelin
