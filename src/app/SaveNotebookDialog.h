#pragma once
// The Save dialog of a notebook, shown through the prompter (vcl::RunModal) so that a test
// answers it as a user would. The filter texts are the class library's: description and pattern
// pairs joined by "|", patterns separated by ";".

#include "platform/vcl/Prompter.h"

#include <QFileDialog>

#include <string>

namespace orrelin {

// The notebook filter of the Save dialog: the built-in one, or the user's own pattern first.
std::string NotebookSaveFilter(const std::string& userFilter);
// A class-library filter as the name filters of a Qt file dialog.
QStringList QtNameFilters(const std::string& filter);
// `fileName` with "." + `defaultExt` appended when it has no extension and `defaultExt` is set.
std::string WithDefaultExt(const std::string& fileName, const std::string& defaultExt);

class TSaveNotebookDialog : public vcl::TModalDialog {
public:
    // Opens in `folder` with `fileName` proposed (either may be empty); asks before overwriting,
    // offers only folders that exist and is centred over `owner`.
    TSaveNotebookDialog(QWidget* owner, const std::string& filter, const std::string& defaultExt,
                        const std::string& folder, const std::string& fileName);

    int ShowModal() override;
    std::string Caption() const override;
    // The file chosen (code page 932); empty when none.
    std::string FileName() const;

    QFileDialog& Dialog() { return dialog_; }

private:
    QFileDialog dialog_;
};

} // namespace orrelin
