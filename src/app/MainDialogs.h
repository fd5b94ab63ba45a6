#pragma once
// The save dialog every command of the main window opens, shown through the prompter so that a
// test answers it as it answers any other question.

#include "platform/vcl/Prompter.h"

#include <QFileDialog>

#include <string>

namespace orrelin {

// A save dialog: `title` (code page 932; empty: the platform's own), starting with `fileName`,
// asking before it overwrites, the folder must exist; centred over `owner` each time it shows.
class TSaveFileDialog : public vcl::TModalDialog {
public:
    TSaveFileDialog(QWidget* owner, const std::string& title, const std::string& fileName);
    int ShowModal() override;
    std::string Caption() const override;
    // The file chosen (code page 932); empty before OK.
    const std::string& FileName() const noexcept { return fileName_; }
    // What a user's choice leaves behind; the dialog's own OK sets it.
    void SetFileName(std::string fileName) { fileName_ = std::move(fileName); }

    QFileDialog& Dialog() { return dialog_; }

private:
    QFileDialog dialog_;
    std::string fileName_;
};

} // namespace orrelin
