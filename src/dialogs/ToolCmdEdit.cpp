/*
 * Edits one external tool in a form of five text fields and ten option boxes. ToolToEditor fills
 * the form and EditorToTool reads it back; the form itself never touches a tool, so a caller that
 * skips the second call on Cancel changes nothing. Text is converted between Shift_JIS and Qt
 * strings at this border. The buttons beside the fields open pickers or the parameter menu, and
 * each of them only changes the text of its field.
 */
#include "dialogs/ToolCmdEdit.h"

#include "myVCL/ui/BrowseDlg.h"
#include "myVCL/ui/SysUtils.h"
#include "platform/vcl/FileNames.h"
#include "platform/vcl/Guard.h"
#include "platform/vcl/ui/Label.h"
#include "platform/win/Codepage932.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace orrelin {

using namespace win::literals;

namespace {

using win::Q;

// The position of a caption is the numeric value of its TCmdOption, because SetOptions and
// GetOptions cast the index to the option. Reordering the captions alone would make the boxes set
// the wrong options.
constexpr const char* kOptionCaptions[10] = {
    "メインメニューに表示(&M)", "ポップアップメニューに表示(&I)", "非選択時は使用不可(&S)", "標準出力で置換(&O)",
    "TXT 時のみ使用(&T)",      "RTF 時のみ使用(&R)",          "RTF 時は RTFを 渡す(&U)", "Orrelin を最小化(&Q)",
    "非表示で起動(&H)",        "終了を待たない(&W)",
};

struct R_ParamCode {
    const char* Code;
    const char* Caption;
};
constexpr R_ParamCode kParamCodes[] = {
    {"%e", "%e Orrelin フルパス実行ファイル名"},
    {"%E", "%E Orrelin フルパス名"},
    {"%f", "%f qon テキストのフルパスファイル名"},
    {"%F", "%F qon テキストのフルパス名"},
    {"%t", "%t フルパス一時ファイル名 (ノードテキスト)"},
    {"%T", "%T 一時ファイルのディレクトリ名 (ノードテキスト)"},
};

// A file picker shown through the prompter, centred over the editor.
class TPickDialog : public vcl::TModalDialog {
public:
    TPickDialog(QWidget* owner, QFileDialog::FileMode mode, const QStringList& filters, const QString& current)
        : dialog_(owner)
    {
        dialog_.setFileMode(mode);
        dialog_.setNameFilters(filters);
        // A field holding /opt/x/run opens the picker in /opt/x with "run" chosen. A bare file
        // name is resolved against the current directory, and an empty field leaves the picker's
        // own starting place.
        if (!current.isEmpty()) {
            dialog_.setDirectory(QFileInfo(current).absolutePath());
            dialog_.selectFile(QFileInfo(current).fileName());
        }
        dialog_.setOption(QFileDialog::ReadOnly, false);
        CenterCommonDialog(dialog_, owner);
    }
    int ShowModal() override { return dialog_.exec() == QDialog::Accepted ? vcl::mrOk : vcl::mrCancel; }
    std::string Caption() const override { return win::QStringToSjis(dialog_.windowTitle()); }
    // value(0) gives an empty string when nothing is selected, where indexing the list would be
    // invalid.
    QString Chosen() const { return dialog_.selectedFiles().value(0); }

private:
    QFileDialog dialog_;
};

} // namespace

TfrmToolCmdEdit::TfrmToolCmdEdit(QWidget* owner) : T_ModalForm(owner, "外部ツール編集"_sj, owner)
{
    auto* grid = new QGridLayout;
    // Each field takes two grid rows, the label above and the edit with its button below: field 3
    // uses grid rows 6 and 7. The edit comes in by reference so that the member is set here; a
    // null `button` means the field has none.
    auto addRow = [this, grid](int row, const char* caption, QLineEdit*& edit, QToolButton** button, const char* buttonText) {
        auto* label = new vcl::TLabel(Q(win::Utf8ToSjis(caption)), this);
        edit = new QLineEdit(this);
        label->setBuddy(edit);
        grid->addWidget(label, row * 2, 0, 1, 2);
        grid->addWidget(edit, row * 2 + 1, 0);
        if (button) {
            *button = new QToolButton(this);
            (*button)->setText(QString::fromLatin1(buttonText));
            grid->addWidget(*button, row * 2 + 1, 1);
        }
    };
    addRow(0, "タイトル(&N)：", edtTitle, nullptr, "");
    addRow(1, "実行ファイル(&E)：", edtExec, &btnExec, "...");
    addRow(2, "引数(&P)：", edtParam, &btnParam, ">");
    addRow(3, "作業フォルダ(&D)： <通常は省略>", edtWork, &btnWork, "...");
    addRow(4, "作業ファイル名(&F)： <通常は省略> <フルパスまたはファイル名のみ>", edtWorkFile, &btnWorkFile, "...");

    auto* options = new QGridLayout;
    for (size_t bit = 0; bit < chkOptions.size(); ++bit) {
        chkOptions[bit] = new QCheckBox(Q(win::Utf8ToSjis(kOptionCaptions[bit])), this);
        // Five boxes to a column: bit 7 lands in row 2 of the second column.
        options->addWidget(chkOptions[bit], static_cast<int>(bit % 5), static_cast<int>(bit / 5));
    }

    pmnParam = new QMenu(this);
    for (const R_ParamCode& code : kParamCodes) {
        QAction* item = pmnParam->addAction(Q(win::Utf8ToSjis(code.Caption)));
        // Captured by value, as the slot runs long after this loop has ended.
        const QString value = QString::fromLatin1(code.Code);
        connect(item, &QAction::triggered, this, vcl::GuardedSlot([this, value] { InsertParam(value); }));
    }

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(options);
    layout->addLayout(MakeOkCancelRow(btnOk, btnCancel));
    // Comes after the layout is filled, so that the height hint counts every row.
    resize(480, sizeHint().height());

    connect(edtTitle, &QLineEdit::textChanged, this, vcl::GuardedSlot([this] { UpdateOk(); }));
    connect(btnExec, &QToolButton::clicked, this, vcl::GuardedSlot([this] { ChooseProgram(); }));
    connect(btnWork, &QToolButton::clicked, this, vcl::GuardedSlot([this] { ChooseFolder(); }));
    connect(btnWorkFile, &QToolButton::clicked, this, vcl::GuardedSlot([this] { ChooseWorkFile(); }));
    connect(btnParam, &QToolButton::clicked, this,
            vcl::GuardedSlot([this] { pmnParam->popup(btnParam->mapToGlobal(QPoint(0, btnParam->height()))); }));
}

// Maps the numbers 1 to 5 to the fields from top to bottom. ToolToEditor and EditorToTool both
// rely on this numbering. Any other index gives null, which SetText ignores and GetText answers
// with an empty string.
QLineEdit* TfrmToolCmdEdit::Edit(int index) const
{
    switch (index) {
    case 1: return edtTitle;
    case 2: return edtExec;
    case 3: return edtParam;
    case 4: return edtWork;
    case 5: return edtWorkFile;
    default: return nullptr;
    }
}

void TfrmToolCmdEdit::SetText(int index, const std::string& text)
{
    if (QLineEdit* edit = Edit(index))
        edit->setText(Q(text));
}

std::string TfrmToolCmdEdit::GetText(int index) const
{
    const QLineEdit* edit = Edit(index);
    return edit ? win::QStringToSjis(edit->text()) : std::string();
}

void TfrmToolCmdEdit::SetOptions(TCmdOptions options)
{
    // Sets every box, ticked or not, so nothing remains from options set earlier.
    for (size_t bit = 0; bit < chkOptions.size(); ++bit)
        chkOptions[bit]->setChecked(options.Contains(static_cast<TCmdOption>(bit)));
}

TCmdOptions TfrmToolCmdEdit::GetOptions() const
{
    TCmdOptions options;
    for (size_t bit = 0; bit < chkOptions.size(); ++bit)
        if (chkOptions[bit]->isChecked())
            options.Include(static_cast<TCmdOption>(bit));
    return options;
}

void TfrmToolCmdEdit::Prepare()
{
    // textChanged does not fire for a title that was empty from the start, so a new tool needs
    // this call to have OK disabled.
    UpdateOk();
    edtTitle->setFocus();
}

void TfrmToolCmdEdit::UpdateOk()
{
    const QString title = edtTitle->text();
    // "-" is refused because the tool list shows a tool with that title as a separator.
    btnOk->setEnabled(!title.isEmpty() && title != QLatin1String("-"));
}

void TfrmToolCmdEdit::ChooseProgram()
{
    TPickDialog picker(this, QFileDialog::ExistingFile,
                       {Q("実行ファイル(*)"_sj), Q("すべてのファイル(*)"_sj)}, edtExec->text());
    if (vcl::RunModal(picker) != vcl::mrOk)
        return;
    edtExec->setText(picker.Chosen());
    edtExec->setFocus();
}

void TfrmToolCmdEdit::ChooseFolder()
{
    T_BrowseDialog browse(this);
    browse.Folder = win::QStringToSjis(edtWork->text());
    // On Cancel the field keeps its text.
    if (browse.Execute())
        edtWork->setText(win::SjisToQString(browse.Folder));
}

void TfrmToolCmdEdit::ChooseWorkFile()
{
    // AnyFile also accepts a name that does not exist yet, unlike the picker for the program.
    TPickDialog picker(this, QFileDialog::AnyFile, {Q("すべてのファイル(*)"_sj)}, edtWorkFile->text());
    if (vcl::RunModal(picker) == vcl::mrOk)
        edtWorkFile->setText(picker.Chosen());
}

void TfrmToolCmdEdit::InsertParam(const QString& code)
{
    // Goes in at the cursor and replaces selected text: "-x " with the cursor at its end becomes
    // "-x %f". The focus then returns to the field so that typing can go on.
    edtParam->insert(code);
    edtParam->setFocus();
}

void ToolToEditor(const T_ToolCmd& tool, TfrmToolCmdEdit& editor)
{
    editor.SetText(1, tool.Title);
    editor.SetText(2, tool.Exec);
    editor.SetText(3, tool.Param);
    editor.SetText(4, tool.Work);
    editor.SetText(5, tool.WorkFile);
    editor.SetOptions(tool.Options);
}

// Overwrites all six members, with the options built anew from the boxes, so it suits an empty
// tool as well as an existing one. Call it only after OK.
void EditorToTool(const TfrmToolCmdEdit& editor, T_ToolCmd& tool)
{
    tool.Title = editor.GetText(1);
    tool.Exec = editor.GetText(2);
    tool.Param = editor.GetText(3);
    tool.Work = editor.GetText(4);
    tool.WorkFile = editor.GetText(5);
    tool.Options = editor.GetOptions();
}

} // namespace orrelin
