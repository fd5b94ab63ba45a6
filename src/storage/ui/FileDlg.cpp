/*
 * Wraps Qt's own file dialog and adds a row with the code and line-end lists to its grid. Callers
 * set the public fields, Prepare copies them into the dialog before it shows, and Execute brings
 * the file name and filter back after a confirmation. The list indexes take another path:
 * ComboChange stores each choice at once, so they keep a change even when the user then cancels.
 * Texts are code page 932 in the fields and are converted on the way in and out.
 */
#include "storage/ui/FileDlg.h"

#include "myVCL/ui/SysUtils.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Guard.h"
#include "platform/vcl/ui/Label.h"
#include "platform/win/Codepage932.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>

namespace orrelin {

using namespace win::literals;

namespace {

QStringList Items(const std::string& commaText)
{
    vcl::TStringList list;
    list.SetCommaText(commaText);
    QStringList items;
    for (int i = 0; i < list.Count(); ++i)
        items << win::SjisToQString(list[i]);
    return items;
}

// Qt name filters from "description|patterns" pairs; "*.*" is every file, one without an
// extension too.
QStringList NameFilters(const std::string& filter)
{
    // An empty filter splits into a single part, which makes no pair, so the result is an empty
    // list. A last description without patterns is dropped in the same way.
    const QStringList parts = win::SjisToQString(filter).split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i];
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& pattern : patterns) {
            pattern = pattern.trimmed();
            if (pattern == QLatin1String("*.*"))
                pattern = QStringLiteral("*");
        }
        // A description that shows its own patterns ("MeDoc(*.pdb,*.prc)") loses them, for Qt
        // reads the patterns from the trailing parentheses.
        if (description.endsWith(QLatin1Char(')'))) {
            const qsizetype open = description.lastIndexOf(QLatin1Char('('));
            // A description that consists only of parentheses is kept, as cutting it at position 0
            // would leave no text.
            if (open > 0)
                description.truncate(open);
        }
        // "MeDoc(*.pdb,*.prc)|*.pdb;*.prc" ends up as "MeDoc(*.pdb *.prc)": Qt separates patterns
        // by spaces, not by commas or semicolons.
        filters << description + QLatin1Char('(') + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return filters;
}

// Replaces the entries and selects `index`, or nothing when it is out of range. Clearing and
// adding both change the current index and send signals, so the caller sets filling_ around it.
void Fill(QComboBox& box, const std::string& items, int index)
{
    box.clear();
    box.addItems(Items(items));
    box.setCurrentIndex(index >= 0 && index < box.count() ? index : -1);
}

} // namespace

// The strip's widgets descend from the member dialog_, which deletes them with itself. dialog_
// must therefore be constructed before them.
T_OpenDialog::T_OpenDialog(QWidget* owner)
    : CodeItems("自動選択,SHIFT-JIS,JIS,EUC,Unicode,Big-Unicode,UTF-8"_sj),
      ReturnItems("改行=自動,改行=CR+LF,改行=LF,改行=CR"_sj),
      dialog_(owner),
      panel_(new QWidget(&dialog_)),
      label_(new vcl::TLabel(win::SjisToQString("文字コード(&C):"_sj), panel_)),
      cmbCode_(new QComboBox(panel_)),
      cmbReturn_(new QComboBox(panel_))
{
    // The strip exists only in Qt's own dialog; the desktop's would drop it.
    dialog_.setOption(QFileDialog::DontUseNativeDialog);
    dialog_.setSizeGripEnabled(true);
    dialog_.setSidebarUrls(UsualPlaces());
    panel_->setObjectName(QStringLiteral("Panel1"));
    label_->setObjectName(QStringLiteral("Label1"));
    cmbCode_->setObjectName(QStringLiteral("cmbCode"));
    cmbReturn_->setObjectName(QStringLiteral("cmbReturn"));
    label_->setBuddy(cmbCode_);

    // The two lists share the file-type box's column: the code list takes what the line-end list
    // and its 8-pixel gap leave, also when the dialog is resized.
    auto* row = new QHBoxLayout(panel_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(cmbCode_, 1);
    row->addWidget(cmbReturn_, 0);
    // Keeps a long code name from widening the box and pushing the line-end list aside.
    cmbCode_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // The strip goes into a new last row of the dialog's grid. The row number is read once,
    // because adding the label already raises rowCount and the panel would land one row lower.
    // Adding the label also moves it from panel_ to the dialog itself.
    if (auto* grid = qobject_cast<QGridLayout*>(dialog_.layout())) {
        const int at = grid->rowCount();
        grid->addWidget(label_, at, 0);
        grid->addWidget(panel_, at, 1);
    }
    QObject::connect(cmbCode_, &QComboBox::currentIndexChanged, cmbCode_,
                     vcl::GuardedSlot([this] { ComboChange(cmbCode_); }));
    QObject::connect(cmbReturn_, &QComboBox::currentIndexChanged, cmbReturn_,
                     vcl::GuardedSlot([this] { ComboChange(cmbReturn_); }));
    CenterCommonDialog(dialog_, owner);
}

void T_OpenDialog::ComboChange(QComboBox* sender)
{
    // Without this test, refilling the lists in Prepare would overwrite the caller's indexes;
    // ReturnIndex, for example, would become -1 whenever there is no line-end list.
    if (filling_)
        return;
    if (sender == cmbCode_)
        CodeIndex = cmbCode_->currentIndex();
    else if (sender == cmbReturn_)
        ReturnIndex = cmbReturn_->currentIndex();
}

void T_OpenDialog::Prepare()
{
    dialog_.setAcceptMode(Saving() ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog_.setFileMode(Saving() ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // Qt asks before overwriting unless told not to, so the flag is passed inverted.
    dialog_.setOption(QFileDialog::DontConfirmOverwrite, !OverwritePrompt);
    if (!Title.empty())
        dialog_.setWindowTitle(win::SjisToQString(Title));
    const QStringList filters = NameFilters(Filter);
    if (!filters.isEmpty()) {
        dialog_.setNameFilters(filters);
        // FilterIndex counts from 1 and the list from 0, so 1 selects the first filter. An index
        // outside the list falls back to the first as well.
        dialog_.selectNameFilter(filters.value(FilterIndex - 1, filters.front()));
    }
    dialog_.setDefaultSuffix(win::SjisToQString(DefaultExt));
    const QFileInfo file(win::SjisToQString(FileName));
    // InitialDir wins over the folder of an absolute FileName; with neither, the dialog's current
    // folder stays.
    if (!InitialDir.empty())
        dialog_.setDirectory(win::SjisToQString(InitialDir));
    else if (file.isAbsolute())
        dialog_.setDirectory(file.absolutePath());
    // Only the bare name is selected, because a full path would move the dialog away from the
    // folder set above.
    dialog_.selectFile(FileName.empty() ? QString() : file.fileName());

    filling_ = true;
    Fill(*cmbCode_, CodeItems, CodeIndex);
    const bool withReturn = !ReturnItems.empty() && ReturnWidth > 0;
    Fill(*cmbReturn_, withReturn ? ReturnItems : std::string(), ReturnIndex);
    filling_ = false;
    cmbReturn_->setFixedWidth(std::max(ReturnWidth, 1));
    cmbReturn_->setVisible(withReturn);
    // The label is no longer a child of panel_, so hiding the panel alone would leave it standing.
    label_->setVisible(!OldStyle);
    panel_->setVisible(!OldStyle);
}

int T_OpenDialog::ShowModal() { return dialog_.exec() == QDialog::Accepted ? vcl::mrOk : vcl::mrCancel; }

std::string T_OpenDialog::Caption() const { return win::QStringToSjis(dialog_.windowTitle()); }

bool T_OpenDialog::Execute()
{
    if (vcl::RunModal(*this) != vcl::mrOk || dialog_.selectedFiles().isEmpty())
        return false;
    FileName = win::QStringToSjis(dialog_.selectedFiles().front());
    // Picking the third filter sets FilterIndex to 3. Of two identical filters the first is
    // reported, and a filter not found leaves the index as it was.
    const qsizetype filter = dialog_.nameFilters().indexOf(dialog_.selectedNameFilter());
    if (filter >= 0)
        FilterIndex = static_cast<int>(filter) + 1;
    return true;
}

} // namespace orrelin
