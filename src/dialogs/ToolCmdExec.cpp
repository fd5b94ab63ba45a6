/*
 * Shows a small window over the main window while an external command runs. The constructor only
 * builds it; Attach then binds the runner, starts the clock that the timer handler reads, and
 * shows the window. The user's clicks either minimise the main window or ask the runner to cancel,
 * and closing by hand is refused.
 */
#include "dialogs/ToolCmdExec.h"

#include "automation/ExecDos.h"
#include "myVCL/ui/SysUtils.h"
#include "platform/vcl/Format.h"
#include "platform/vcl/Guard.h"
#include "platform/vcl/Prompter.h"
#include "platform/vcl/ui/Label.h"
#include "platform/win/Codepage932.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace orrelin {

using namespace win::literals;

TfrmToolCmdExec::TfrmToolCmdExec(QWidget* centreOver) : QDialog(centreOver), centreOver_(centreOver)
{
    setObjectName(QStringLiteral("frmToolCmdExec"));
    setWindowTitle(win::SjisToQString("外部コマンド"_sj));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setWindowFlag(Qt::WindowCloseButtonHint, false);
    setModal(false);

    auto* image = new vcl::TLabel(this);
    image->setPixmap(style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(32, 32));
    lblCaption = new vcl::TLabel(win::SjisToQString("外部コマンド実行中..."_sj), this);
    lblTitle = new vcl::TLabel(this);
    btnCancel = new QPushButton(win::SjisToQString("強制終了(&X)"_sj), this);
    btnMinmize = new QPushButton(win::SjisToQString("最小化(&M)"_sj), this);
    tmrElapsed = new QTimer(this);
    tmrElapsed->setInterval(1000);

    auto* texts = new QVBoxLayout;
    texts->addWidget(lblCaption);
    texts->addWidget(lblTitle);
    auto* top = new QHBoxLayout;
    top->addWidget(image);
    top->addLayout(texts, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnMinmize);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    setMinimumWidth(280);

    connect(btnCancel, &QPushButton::clicked, this, vcl::GuardedSlot([this] { btnCancelClick(); }));
    connect(btnMinmize, &QPushButton::clicked, this, vcl::GuardedSlot([this] {
        // Minimises the top-level window that holds centreOver_, not this one; without an owner
        // the click does nothing.
        if (QWidget* main = centreOver_ ? centreOver_->window() : nullptr)
            main->showMinimized();
    }));
    connect(tmrElapsed, &QTimer::timeout, this, vcl::GuardedSlot([this] { ShowElapsed(started_.elapsed()); }));
}

void TfrmToolCmdExec::Attach(T_ExecDos* runner, const std::string& title, bool timerVisible)
{
    runner_ = runner;
    lblTitle->setText(win::SjisToQString(title));
    // ShowElapsed gets its milliseconds from this clock, so it must run before the timer's first
    // tick.
    started_.start();
    // The new title may change the window's size, and the centring below uses width() and
    // height().
    adjustSize();
    if (centreOver_) {
        const QRect frame = centreOver_->window()->frameGeometry();
        move(frame.center() - QPoint(width() / 2, height() / 2));
    }
    show();
    if (timerVisible)
        tmrElapsed->start();
}

void TfrmToolCmdExec::ShowElapsed(qint64 elapsedMs)
{
    // Whole seconds, rounded down: 999 ms gives 0 and leaves the title in place, 2500 ms gives 2
    // and replaces the title with the count.
    const qint64 seconds = elapsedMs / 1000;
    if (seconds >= 1)
        lblTitle->setText(win::SjisToQString(vcl::Format("実行中(%2d 秒)..."_sj, {static_cast<int>(seconds)})));
}

void TfrmToolCmdExec::btnCancelClick()
{
    // Any answer but OK leaves the tool running. After OK the window stays up until its owner
    // frees it.
    if (MessageDlgCentered(this, "プロセスを強制終了します。"_sj, vcl::mtWarning, vcl::mbOKCancel) != vcl::mrOk)
        return;
    if (runner_)
        runner_->Cancel();
}

void TfrmToolCmdExec::closeEvent(QCloseEvent* event)
{
    // The window goes when the tool has ended; closing it by hand would hide a running tool.
    event->ignore();
}

} // namespace orrelin
