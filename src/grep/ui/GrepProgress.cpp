/*
 * Runs one search on a worker thread behind a modal window and asks for notebook passwords on the
 * way. Execute builds the search, the first show event queues Start, and Start sets the callbacks
 * and launches the thread. Hits, file names and the end of the run come back as queued calls on
 * the GUI thread; the password question is the one callback that holds the worker until it is
 * answered. Finished joins the thread, keeps the results and ends the modal loop.
 */
#include "grep/ui/GrepProgress.h"

#include "grep/ui/Utf8Text.h"
#include "platform/vcl/FileNames.h"
#include "platform/vcl/Guard.h"
#include "platform/vcl/ui/Label.h"
#include "platform/win/Codepage932.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPalette>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace orrelin::grep {

TfrmPassword::TfrmPassword(const std::string& fileName, const std::string& hint, bool rejected, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(Q("パスワード入力"));
    auto* layout = new QVBoxLayout(this);
    lblRejected = new vcl::TLabel(Q("パスワードが違います。"), this);
    QPalette warning = lblRejected->palette();
    warning.setColor(QPalette::WindowText, Qt::red);
    lblRejected->setPalette(warning);
    // Built in either case and merely hidden on the first question, so lblRejected can be read
    // however the dialog was opened.
    lblRejected->setVisible(rejected);
    layout->addWidget(lblRejected);
    layout->addWidget(new vcl::TLabel(Q("暗号化ファイルのパスワードを入力してください。"), this));
    lblFileName = new vcl::TLabel(Q("ファイル名：") + win::SjisToQString(vcl::ExtractFileName(fileName)), this);
    layout->addWidget(lblFileName);
    auto* row = new QHBoxLayout;
    edtPassword = new QLineEdit(this);
    edtPassword->setEchoMode(QLineEdit::Password);
    auto* label = new vcl::TLabel(Q("パスワード(&P)："), this);
    label->setBuddy(edtPassword);
    row->addWidget(label);
    row->addWidget(edtPassword, 1);
    layout->addLayout(row);
    lblHint = new vcl::TLabel(Q("ヒント：") + win::SjisToQString(hint), this);
    layout->addWidget(lblHint);
    chkSkipAll = new QCheckBox(Q("以降すべて無視する(&I)"), this);
    layout->addWidget(chkSkipAll);
    auto* buttons = new QHBoxLayout;
    btnOk = new QPushButton(QStringLiteral("OK"), this);
    btnOk->setDefault(true);
    btnCancel = new QPushButton(Q("キャンセル"), this);
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

std::string TfrmPassword::Caption() const { return win::QStringToSjis(windowTitle()); }

TfrmProgress::TfrmProgress(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Grep"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new vcl::TLabel(Q("検索中..."), this));
    lblFileName = new vcl::TLabel(this);
    lblFileName->setMinimumWidth(360);
    layout->addWidget(lblFileName);
    auto* row = new QHBoxLayout;
    btnCancel = new QPushButton(Q("中止"), this);
    row->addStretch();
    row->addWidget(btnCancel);
    row->addStretch();
    layout->addLayout(row);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmProgress::reject);
}

TfrmProgress::~TfrmProgress()
{
    // Cancel comes first so that Run can end early, then the join: a std::thread destroyed while
    // joinable ends the process. The worker also holds a plain pointer to the search, which has to
    // outlive it.
    if (search_)
        search_->Cancel();
    if (thread_.joinable())
        thread_.join();
}

std::string TfrmProgress::Caption() const { return win::QStringToSjis(windowTitle()); }

int TfrmProgress::Execute(const T_GrepRequest& request, int threads)
{
    search_ = std::make_unique<T_GrepSearch>(request, threads);
    // A malformed regular expression is the caller's to report, before the window shows.
    search_->Prepare();
    skipped_.clear();
    fileData_ = request.File;
    started_ = false;
    return vcl::RunModal(*this);
}

void TfrmProgress::Prepare() { lblFileName->clear(); }

void TfrmProgress::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A window can be shown more than once during a run, but the worker must start only once.
    // Execute clears the flag, so the same window can serve another run.
    if (!started_) {
        started_ = true;
        QMetaObject::invokeMethod(this, vcl::GuardedSlot([this] { Start(); }), Qt::QueuedConnection);
    }
}

void TfrmProgress::Start()
{
    if (!search_)
        return;
    QPointer<TfrmProgress> self(this);
    // The hit is captured by value because the queued call runs after this callback may have
    // returned to the worker.
    search_->OnHit = [self](const T_FindItem& hit) {
        QMetaObject::invokeMethod(self, vcl::GuardedSlot([self, hit] {
            if (self && self->OnHit)
                self->OnHit(hit);
        }), Qt::QueuedConnection);
    };
    search_->OnFile = [self](const std::string& fileName) {
        QMetaObject::invokeMethod(self, vcl::GuardedSlot([self, fileName] {
            if (!self)
                return;
            const QFontMetrics metrics(self->lblFileName->font());
            self->lblFileName->setText(metrics.elidedText(win::SjisToQString(fileName), Qt::ElideMiddle,
                                                          self->lblFileName->width()));
        }), Qt::QueuedConnection);
    };
    T_GrepSearch* search = search_.get();
    search_->OnPassword = [self, search](T_QonFile& file, const std::string& fileName, bool& skipAll,
                                         std::string& password, const std::string& hint) {
        const bool rejected = file.PasswordRejected();
        // Capturing by reference works only because the call blocks: the worker's locals stay
        // alive until the dialog has closed. If the dialog is cancelled, or the run was already
        // stopped, password and skipAll keep the values they came in with.
        QMetaObject::invokeMethod(self, vcl::GuardedSlot([&] {
            if (!self || search->Cancelled())
                return;
            TfrmPassword dialog(fileName, hint, rejected, self);
            if (vcl::RunModal(dialog) == QDialog::Accepted) {
                password = win::QStringToSjis(dialog.edtPassword->text());
                skipAll = dialog.chkSkipAll->isChecked();
            }
        }), Qt::BlockingQueuedConnection);
    };
    running_ = true;
    thread_ = std::thread([self, search] {
        const bool completed = search->Run();
        // Posted after Run has returned, so the hits and file names queued before it are delivered
        // first.
        QMetaObject::invokeMethod(self, vcl::GuardedSlot([self, completed] {
            if (self)
                self->Finished(completed);
        }), Qt::QueuedConnection);
    });
}

void TfrmProgress::Finished(bool completed)
{
    running_ = false;
    // The worker has nothing left to do but return, so the join is short. The results are read
    // after it, when the thread no longer touches the search.
    if (thread_.joinable())
        thread_.join();
    skipped_ = search_->Skipped();
    fileData_ = search_->FileData();
    done(completed ? QDialog::Accepted : QDialog::Rejected);
}

void TfrmProgress::reject()
{
    // The run ends at its next file or node; the window closes when it has.
    if (running_) {
        // Finished later closes the window through done, which does not come back here.
        search_->Cancel();
        return;
    }
    QDialog::reject();
}

} // namespace orrelin::grep
