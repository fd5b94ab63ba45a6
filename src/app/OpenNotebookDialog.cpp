/*
 * Wraps Qt's file dialog for opening several existing files. Texts come in and go out in code page
 * 932 and are converted at this border, while the dialog itself works with QString. The
 * constructor sets up the filters, the start folder and the position; after ShowModal the caller
 * reads FileNames and FilterIndex.
 */
#include "app/OpenNotebookDialog.h"

#include "myVCL/ui/SysUtils.h"
#include "platform/win/Codepage932.h"


namespace orrelin {

QStringList NameFiltersOf(std::string_view filter)
{
    // Converted before splitting, because the second byte of a code page 932 character can have
    // the value of "|".
    QStringList parts = win::SjisToQString(filter).split(QLatin1Char('|'));
    QStringList filters;
    // Steps through pairs; a last description without patterns is left out.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i];
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& pattern : patterns) {
            pattern = pattern.trimmed();
            if (pattern == QLatin1String("*.*"))
                pattern = QStringLiteral("*");
        }
        // A description that ends in its own patterns ("Notes(*.qon)") shows them once.
        const QString own = QLatin1Char('(') + parts[i + 1] + QLatin1Char(')');
        // `own` is built from the patterns as written, before "*.*" was changed: "All(*.*)|*.*"
        // loses its "(*.*)" here and becomes "All(*)".
        if (description.endsWith(own))
            description.chop(own.size());
        filters.append(description + QLatin1Char('(') + patterns.join(QLatin1Char(' ')) + QLatin1Char(')'));
    }
    return filters;
}

TOpenNotebookDialog::TOpenNotebookDialog(QWidget* owner, std::string_view filter, const std::string& defaultExt,
                                         int filterIndex, const std::string& folder)
    : dialog_(owner)
{
    dialog_.setFileMode(QFileDialog::ExistingFiles);
    dialog_.setAcceptMode(QFileDialog::AcceptOpen);
    dialog_.setSizeGripEnabled(true);
    CenterCommonDialog(dialog_, owner);
    // No places bar.
    dialog_.setSidebarUrls({});
    dialog_.setDefaultSuffix(win::SjisToQString(defaultExt));
    const QStringList filters = NameFiltersOf(filter);
    dialog_.setNameFilters(filters);
    // front() must not be called on an empty list, hence the test. value() falls back on the first
    // filter when filterIndex - 1 is out of range.
    if (!filters.isEmpty())
        dialog_.selectNameFilter(filters.value(filterIndex - 1, filters.front()));
    if (!folder.empty())
        dialog_.setDirectory(win::SjisToQString(folder));
}

int TOpenNotebookDialog::ShowModal() { return dialog_.exec() == QDialog::Accepted ? vcl::mrOk : vcl::mrCancel; }

std::string TOpenNotebookDialog::Caption() const { return win::QStringToSjis(dialog_.windowTitle()); }

std::vector<std::string> TOpenNotebookDialog::FileNames() const
{
    std::vector<std::string> names;
    for (const QString& file : dialog_.selectedFiles())
        names.push_back(win::QStringToSjis(file));
    return names;
}

int TOpenNotebookDialog::FilterIndex() const
{
    // indexOf gives -1 for a filter that is not in the list, so the result is then 0.
    return static_cast<int>(dialog_.nameFilters().indexOf(dialog_.selectedNameFilter())) + 1;
}

} // namespace orrelin
