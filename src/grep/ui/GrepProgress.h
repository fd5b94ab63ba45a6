#pragma once
// The window of one run: the search worker reads the files on threads of its own while this
// small modal window shows the file being read; Cancel or Esc ends the run, and the hits found so
// far stay. Hits reach the owner in their order, on the GUI thread, while the run goes on.

#include "grep/GrepSearch.h"
#include "platform/vcl/Prompter.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <thread>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace orrelin::grep {

// Asks for the password of an enciphered notebook; asked again after a wrong one, it says so.
class TfrmPassword : public QDialog, public vcl::TModalDialog {
public:
    TfrmPassword(const std::string& fileName, const std::string& hint, bool rejected, QWidget* parent = nullptr);
    int ShowModal() override { return exec(); }
    std::string Caption() const override;

    QLabel* lblRejected;  // "パスワードが違います。", shown only after a wrong password
    QLabel* lblFileName;
    QLabel* lblHint;
    QLineEdit* edtPassword;
    QCheckBox* chkSkipAll;
    QPushButton* btnOk;
    QPushButton* btnCancel;
};

class TfrmProgress : public QDialog, public vcl::TModalDialog {
public:
    explicit TfrmProgress(QWidget* parent = nullptr);
    ~TfrmProgress() override;

    // Raised on the GUI thread for every hit, in order.
    std::function<void(const T_FindItem& hit)> OnHit;

    // Runs `request` while the window shows: OK when the run ended by itself, Cancel when it was
    // stopped. `threads` as T_GrepSearch takes it. Skipped files and the file data as the run
    // left them are kept for the caller.
    int Execute(const T_GrepRequest& request, int threads = 0);
    const std::vector<T_SkippedFile>& Skipped() const { return skipped_; }
    const R_FileData& FileData() const { return fileData_; }

    void Prepare() override;
    int ShowModal() override { return exec(); }
    std::string Caption() const override;

    QLabel* lblFileName;
    QPushButton* btnCancel;

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    void Start();
    void Finished(bool completed);

    std::unique_ptr<T_GrepSearch> search_;
    std::thread thread_;
    bool started_ = false;
    bool running_ = false;
    std::vector<T_SkippedFile> skipped_;
    R_FileData fileData_;
};

} // namespace orrelin::grep
