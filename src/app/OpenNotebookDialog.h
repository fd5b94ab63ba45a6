#pragma once
// The Open dialog of the main window: several existing notebook files, chosen in a file dialog
// that is centred over the window and run through the prompter, so that tests answer it.

#include "platform/vcl/Prompter.h"

#include <QFileDialog>
#include <QStringList>

#include <string>
#include <string_view>
#include <vector>

namespace orrelin {

// Qt name filters from a filter text of "description|patterns" pairs (patterns separated by
// ";"): each description keeps its text, and its patterns stand in the trailing parentheses Qt
// reads them from. "*.*" means every file, also one without an extension.
QStringList NameFiltersOf(std::string_view filter);

class TOpenNotebookDialog : public vcl::TModalDialog {
public:
    // `filterIndex` counts from 1; one outside the filters chooses the first.
    TOpenNotebookDialog(QWidget* owner, std::string_view filter, const std::string& defaultExt, int filterIndex,
                        const std::string& folder);

    int ShowModal() override;
    std::string Caption() const override;

    // The files chosen, in the order the dialog lists them (code page 932).
    std::vector<std::string> FileNames() const;
    // The filter chosen, counted from 1.
    int FilterIndex() const;

    QFileDialog& Dialog() { return dialog_; }

private:
    QFileDialog dialog_;
};

} // namespace orrelin
