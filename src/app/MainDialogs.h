#pragma once
// The save dialog every command of the main window opens, shown through the prompter so that a
// test answers it as it answers any other question.

#include "storage/ui/FileDlg.h"

#include <string>

namespace orrelin {

// A save dialog: `title` (code page 932; empty: the platform's own), starting with `fileName`,
// asking before it overwrites, the folder must exist; centred over `owner` each time it shows.
// It has no code strip: the file is saved as it is.
class TSaveFileDialog : public T_SaveDialog {
public:
    TSaveFileDialog(QWidget* owner, const std::string& title, const std::string& fileName);
};

} // namespace orrelin
