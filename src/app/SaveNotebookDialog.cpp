/*
 * Wraps Qt's file dialog as the Save dialog of a notebook, turning code page 932 strings into
 * QString on the way in and back on the way out. The constructor sets up the dialog; ShowModal
 * runs it and FileName reads the choice. Filters arrive as pairs joined by "|" and pass through
 * QtNameFilters.
 */
#include "app/SaveNotebookDialog.h"

#include "myVCL/ui/SysUtils.h"
#include "platform/vcl/FileNames.h"
#include "platform/vcl/Format.h"
#include "platform/win/Codepage932.h"

#include <QFileInfo>

namespace orrelin {

using win::literals::operator""_sj;

std::string NotebookSaveFilter(const std::string& userFilter)
{
    const std::string standard = "ノートファイル(*.qon)|*.qon|すべてのファイル(*.*)|*.*"_sj;
    if (userFilter.empty())
        return standard;
    // For "*.txt" the first pair is a description ending in "(*.txt)" and the pattern "*.txt"; the
    // standard pairs follow.
    return vcl::Format("ユーザー定義(%s)|%s|%s"_sj, {userFilter, userFilter, standard});
}

QStringList QtNameFilters(const std::string& filter)
{
    const QStringList parts = win::SjisToQString(filter).split(QLatin1Char('|'));
    QStringList filters;
    // A last part without a partner is dropped, so a pattern always exists at i + 1.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString description = parts[i];
        QString patterns = parts[i + 1];
        // "*.a;*.b" becomes "*.a *.b", since Qt separates patterns by blanks.
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        patterns = patterns.simplified();
        // Qt reads the patterns from the last bracket of the text; a description that shows
        // them already needs no second copy.
        const QString bracketed = QLatin1Char('(') + patterns + QLatin1Char(')');
        filters << (description.endsWith(bracketed) ? description : description + QLatin1Char(' ') + bracketed);
    }
    return filters;
}

std::string WithDefaultExt(const std::string& fileName, const std::string& defaultExt)
{
    if (fileName.empty() || defaultExt.empty() || !vcl::ExtractFileExt(fileName).empty())
        return fileName;
    return fileName + "." + defaultExt;
}

TSaveNotebookDialog::TSaveNotebookDialog(QWidget* owner, const std::string& filter, const std::string& defaultExt,
                                         const std::string& folder, const std::string& fileName)
    : dialog_(owner)
{
    dialog_.setAcceptMode(QFileDialog::AcceptSave);
    dialog_.setFileMode(QFileDialog::AnyFile);
    dialog_.setNameFilters(QtNameFilters(filter));
    dialog_.setDefaultSuffix(win::SjisToQString(defaultExt));
    dialog_.setSizeGripEnabled(true);
    if (!folder.empty())
        dialog_.setDirectory(win::SjisToQString(folder));
    if (!fileName.empty())
        dialog_.selectFile(win::SjisToQString(fileName));
    CenterCommonDialog(dialog_, owner);
}

// Any result but Accepted counts as a cancel.
int TSaveNotebookDialog::ShowModal() { return dialog_.exec() == QDialog::Accepted ? vcl::mrOk : vcl::mrCancel; }

std::string TSaveNotebookDialog::Caption() const { return win::QStringToSjis(dialog_.windowTitle()); }

std::string TSaveNotebookDialog::FileName() const
{
    // value(0) gives an empty string for an empty list, where indexing would be out of range.
    const QString chosen = dialog_.selectedFiles().value(0);
    return chosen.isEmpty() ? std::string() : win::QStringToSjis(chosen);
}

} // namespace orrelin
