/*
 * Asks how and where to export notes, and leaves writing the export to others. Execute copies the
 * caller's settings into a working record, fills the controls from it and runs the dialog. The
 * export button opens a save dialog that suits the format, and only a chosen file closes the
 * window as accepted. The controls are then read back and the whole record goes to the caller;
 * after a cancel the caller's settings stay as they were.
 */
#include "storage/ui/Export.h"

#include "myVCL/ui/SysUtils.h"
#include "platform/vcl/FileNames.h"
#include "platform/vcl/Format.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Guard.h"
#include "platform/vcl/ui/Label.h"
#include "platform/win/Codepage932.h"
#include "platform/win/Files.h"
#include "storage/ui/FileDlg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cstdlib>

namespace orrelin {

using namespace win::literals;

// Replaces characters that Windows forbids in file names, and the comma, with "_": "a/b:c" becomes
// "a_b_c". Double-byte characters are copied whole, because a trail byte can equal "\" (the second
// byte of "ソ" is 0x5C) and replacing it would break the character.
std::string SafeFileName(std::string_view name)
{
    std::string out;
    out.reserve(name.size());
    for (size_t i = 0; i < name.size(); ++i) {
        if (win::IsDBCSLeadByte(name[i]) && i + 1 < name.size()) {
            out += name.substr(i, 2);
            ++i;
        } else if (std::string_view("\"*,/:;<>?\\|").find(name[i]) != std::string_view::npos) {
            out += '_';
        } else {
            out += name[i];
        }
    }
    return out;
}

// The order matters: a choice is stored as its position here plus 1, so moving a name would change
// the meaning of saved settings.
std::string SaveCodeNames() { return "Shift-JIS,JIS,EUC,Unicode,Big-Unicode,UTF-8"; }
// The extra first entry shifts the names by one: Shift-JIS is at position 1 here and at 0 in the
// save list.
std::string OpenCodeNames() { return "自動判定,"_sj + SaveCodeNames(); }

namespace {

using win::Q;

// The node font's size as a number; 9 when the text is none.
int FontSizeOf(const std::string& text)
{
    char* end = nullptr;
    // The whole text must be a positive number: "12" gives 12, while "10.5" stops at the point and
    // gives 9.
    const long size = std::strtol(text.c_str(), &end, 10);
    return text.empty() || *end != '\0' || size <= 0 ? 9 : static_cast<int>(size);
}

// Qt makes radio buttons with the same parent exclude each other, so each group passes its own box
// as `parent`.
QRadioButton* AddRadio(QLayout& layout, const std::string& caption, QWidget* parent)
{
    auto* button = new QRadioButton(Q(caption), parent);
    layout.addWidget(button);
    return button;
}

} // namespace

TNodeFontDialog::TNodeFontDialog(QWidget* owner, const QFont& font) : dialog_(owner)
{
    dialog_.chkDefault->hide();
    R_FontChoice choice;
    choice.Name = win::QStringToSjis(font.family());
    // pointSize is -1 for a font whose size was set in pixels.
    choice.Size = font.pointSize() > 0 ? font.pointSize() : 9;
    choice.Bold = font.bold();
    choice.Italic = font.italic();
    choice.Underline = font.underline();
    choice.StrikeOut = font.strikeOut();
    dialog_.SetFont(choice);
    CenterCommonDialog(dialog_, owner);
}

int TNodeFontDialog::ShowModal() { return dialog_.ShowModal(); }

std::string TNodeFontDialog::Caption() const { return dialog_.Caption(); }

TfrmExport::TfrmExport(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmExport"));
    setWindowTitle(Q("テキスト エクスポート"_sj));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* column = new QVBoxLayout(this);

    auto* format = new QGroupBox(Q("出力種別(&K)："_sj), this);
    auto* formatColumn = new QVBoxLayout(format);
    grpFormat[0] = AddRadio(*formatColumn, "階層化テキスト"_sj, format);
    grpFormat[1] = AddRadio(*formatColumn, "MeDoc", format);
    grpFormat[2] = AddRadio(*formatColumn, "階層化リッチテキスト"_sj, format);
    column->addWidget(format);
    // A change of format fires toggled twice, for the button going off and the one going on;
    // UpdateControls works from the current state, so the second run does no harm. No format
    // button may be checked before the controls below exist.
    for (QRadioButton* button : grpFormat)
        QObject::connect(button, &QRadioButton::toggled, this, vcl::GuardedSlot([this] { UpdateControls(); }));

    auto* node = new QGroupBox(Q("開始ノード(&S)："_sj), this);
    auto* nodeColumn = new QVBoxLayout(node);
    grpNode[0] = AddRadio(*nodeColumn, "ルートノードから"_sj, node);
    grpNode[1] = AddRadio(*nodeColumn, "現在のノードから"_sj, node);
    // Execute does not set this pair from the record, so a new dialog starts with the current
    // node.
    grpNode[1]->setChecked(true);
    column->addWidget(node);

    auto* fontRow = new QHBoxLayout;
    btnNodeFont = new QPushButton(Q("ノードフォント(&F)..."_sj), this);
    lblNodeFont = new vcl::TLabel(this);
    fontRow->addWidget(btnNodeFont);
    fontRow->addWidget(lblNodeFont, 1);
    column->addLayout(fontRow);
    QObject::connect(btnNodeFont, &QPushButton::clicked, this, vcl::GuardedSlot([this] { btnNodeFontClick(); }));

    const QFont gothic(Q("ＭＳ ゴシック"_sj));
    auto* marks = new QGridLayout;
    lblNodeMark = new vcl::TLabel(Q("ノード開始マーク文字列(&M)："_sj), this);
    edtNodeMark = new QLineEdit(this);
    edtNodeMark->setFont(gothic);
    lblNodeMark->setBuddy(edtNodeMark);
    Label1 = new vcl::TLabel(Q("(省略可: // や ■など)"_sj), this);
    lblNestMark = new vcl::TLabel(Q("ネスト判定文字(&N)："_sj), this);
    edtNestMark = new QLineEdit(this);
    edtNestMark->setFont(gothic);
    edtNestMark->setMaxLength(1);
    lblNestMark->setBuddy(edtNestMark);
    Label2 = new vcl::TLabel(Q("(半角１文字指定 <省略時インポート不可>)"_sj), this);
    marks->addWidget(lblNodeMark, 0, 0, 1, 2);
    marks->addWidget(edtNodeMark, 1, 0);
    marks->addWidget(Label1, 1, 1);
    marks->addWidget(lblNestMark, 2, 0, 1, 2);
    marks->addWidget(edtNestMark, 3, 0);
    marks->addWidget(Label2, 3, 1);
    column->addLayout(marks);

    chkTitleRet = new QCheckBox(Q("ノードタイトルとネスト判定文字は同一行(&R)"_sj), this);
    chkAutoExec = new QCheckBox(Q("保存後に関連付け実行(&A) <インストール予約>"_sj), this);
    column->addWidget(chkTitleRet);
    column->addWidget(chkAutoExec);

    auto* buttons = new QHBoxLayout;
    btnConv = new QPushButton(Q("エクスポート(&E)..."_sj), this);
    btnClose = new QPushButton(Q("キャンセル"_sj), this);
    btnConv->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(btnConv);
    buttons->addWidget(btnClose);
    column->addLayout(buttons);
    QObject::connect(btnConv, &QPushButton::clicked, this, vcl::GuardedSlot([this] { btnConvClick(); }));
    QObject::connect(btnClose, &QPushButton::clicked, this, vcl::GuardedSlot([this] { reject(); }));
    resize(285, 300);
    CenterCommonDialog(*this, owner);
}

// The button's position is the stored format number: 0 layered text, 1 MeDoc, 2 layered rich text.
// With no button checked the answer is 0.
int TfrmExport::Format() const
{
    for (int i = 0; i < 3; ++i) {
        if (grpFormat[i]->isChecked())
            return i;
    }
    return 0;
}

// Enables only what the chosen format uses: marks and title line for 0 and 2, automatic opening
// for 1, the node font for 2. Disabled controls keep their values, and Execute still stores them.
void TfrmExport::UpdateControls()
{
    const int format = Format();
    const bool marks = format != 1;
    for (QWidget* w : {static_cast<QWidget*>(edtNodeMark), static_cast<QWidget*>(edtNestMark),
                       static_cast<QWidget*>(lblNodeMark), static_cast<QWidget*>(lblNestMark),
                       static_cast<QWidget*>(Label1), static_cast<QWidget*>(Label2)})
        w->setEnabled(marks);
    chkTitleRet->setEnabled(format != 1);
    chkAutoExec->setEnabled(format == 1);
    btnNodeFont->setEnabled(format == 2);
    lblNodeFont->setEnabled(format == 2);
}

void TfrmExport::ShowNodeFont()
{
    const R_FontDataEx& font = export_.NodeFont;
    // The label keeps its own family and size and previews only styles and colour; name and size
    // appear as text, such as "Arial 10pt".
    QFont shown = lblNodeFont->font();
    shown.setBold(font.FontStyles.Contains(TFontStyle::fsBold));
    shown.setItalic(font.FontStyles.Contains(TFontStyle::fsItalic));
    shown.setUnderline(font.FontStyles.Contains(TFontStyle::fsUnderline));
    shown.setStrikeOut(font.FontStyles.Contains(TFontStyle::fsStrikeOut));
    lblNodeFont->setFont(shown);
    QPalette palette = lblNodeFont->palette();
    const QColor colour = vcl::ToQColor(font.FontColor);
    if (colour.isValid())
        palette.setColor(QPalette::WindowText, colour);
    lblNodeFont->setPalette(palette);
    lblNodeFont->setText(Q(vcl::Format("%s %spt", {font.FontName, font.FontSize})));
}

int TfrmExport::Execute(R_Export& store, const std::string& nodeTitle, const std::string& noteFileName)
{
    export_ = store;
    nodeTitle_ = nodeTitle;
    noteFileName_ = noteFileName;
    // A stored number of 3 or more has no button and falls back to the first format.
    grpFormat[export_.Format < 3 ? export_.Format : 0]->setChecked(true);
    ShowNodeFont();
    edtNodeMark->setText(Q(export_.NodeMark));
    edtNestMark->setText(Q(export_.NestMark));
    // The box means the opposite of TitleRet, so the value is inverted here and again when it is
    // read back.
    chkTitleRet->setChecked(!export_.TitleRet);
    chkAutoExec->setChecked(export_.AutoExec);
    // Needed even after the setChecked above, since a button that was already checked sends no
    // toggled signal.
    UpdateControls();
    if (QWidget* focused = focusWidget())
        focused->clearFocus();
    const int result = vcl::RunModal(*this);
    if (result != vcl::mrCancel) {
        export_.Format = static_cast<uint8_t>(Format());
        export_.NodeMark = win::QStringToSjis(edtNodeMark->text());
        export_.NestMark = win::QStringToSjis(edtNestMark->text());
        export_.TitleRet = !chkTitleRet->isChecked();
        export_.AutoExec = chkAutoExec->isChecked();
        export_.FromRoot = grpNode[0]->isChecked();
        store = export_;
    }
    return result;
}

// Escape and the window's close button end exec as rejected, and so count as a cancel.
int TfrmExport::ShowModal() { return exec() == QDialog::Accepted ? vcl::mrOk : vcl::mrCancel; }

std::string TfrmExport::Caption() const { return win::QStringToSjis(windowTitle()); }

void TfrmExport::btnNodeFontClick()
{
    // Refers to the working record, so a new font reaches the caller only if the export dialog
    // itself is accepted.
    R_FontDataEx& font = export_.NodeFont;
    QFont start(Q(font.FontName), FontSizeOf(font.FontSize));
    start.setBold(font.FontStyles.Contains(TFontStyle::fsBold));
    start.setItalic(font.FontStyles.Contains(TFontStyle::fsItalic));
    start.setUnderline(font.FontStyles.Contains(TFontStyle::fsUnderline));
    start.setStrikeOut(font.FontStyles.Contains(TFontStyle::fsStrikeOut));
    TNodeFontDialog dialog(this, start);
    if (vcl::RunModal(dialog) != vcl::mrOk)
        return;
    // The dialog edits neither the character set nor the colour: both stay as they were.
    const R_FontChoice chosen = dialog.Font();
    font.FontName = chosen.Name;
    font.FontSize = std::to_string(chosen.Size);
    font.FontStyles = StylesOf(chosen);
    ShowNodeFont();
}

// Suggests the node's title, or for an export from the root the notebook's file name without its
// extension. The new extension is added last, so a title "1.2" gives "1.2.txt"; an empty name
// stays empty and does not become ".txt".
std::string TfrmExport::DefaultFileName(std::string_view extension) const
{
    std::string name;
    if (grpNode[1]->isChecked())
        name = nodeTitle_;
    else if (!noteFileName_.empty())
        name = vcl::ChangeFileExt(vcl::ExtractFileName(noteFileName_), "");
    name = SafeFileName(name);
    return name.empty() ? name : name + "." + std::string(extension);
}

std::string TfrmExport::InitialFolder() const
{
    // The folder of the last export while it is there, else the notebook's own.
    const std::string last = vcl::ExtractFileDir(export_.FileName);
    if (!last.empty() && win::DirectoryExists(last))
        return last;
    // A notebook without a file name gives an empty folder.
    return noteFileName_.empty() ? std::string() : vcl::ExtractFileDir(noteFileName_);
}

void TfrmExport::btnConvClick()
{
    // Cancelling the save dialog leaves this window open with its choices intact.
    if (Format() == 0 ? ChooseTextFile() : ChooseOtherFile())
        done(QDialog::Accepted);
}

bool TfrmExport::ChooseTextFile()
{
    T_SaveDialog dialog(this);
    dialog.CodeItems = SaveCodeNames();
    // The stored code counts from 1 and the list from 0: UTF-8 is 6 in the record and 5 here. A
    // stored 0 selects the first entry.
    dialog.CodeIndex = export_.SaveFileCode > 0 ? export_.SaveFileCode - 1 : 0;
    dialog.DefaultExt = "txt";
    // Reads DefaultExt, so that must be set first.
    dialog.FileName = DefaultFileName(dialog.DefaultExt);
    dialog.Filter = "テキストファイル(*.txt)|*.txt|すべてのファイル(*.*)|*.*"_sj;
    dialog.FilterIndex = 1;
    dialog.InitialDir = InitialFolder();
    dialog.ReturnItems = "改行=CR+LF,改行=LF"_sj;
    dialog.ReturnIndex = export_.LineBreak;
    dialog.OverwritePrompt = true;
    if (!dialog.Execute())
        return false;
    export_.FileName = dialog.FileName;
    // Any index but 1 is stored as 0, which is CR+LF; a negative code index below becomes 1, the
    // first code.
    export_.LineBreak = static_cast<uint8_t>(dialog.ReturnIndex == 1 ? 1 : 0);
    export_.SaveFileCode = static_cast<uint8_t>(dialog.CodeIndex >= 0 ? dialog.CodeIndex + 1 : 1);
    return true;
}

bool TfrmExport::ChooseOtherFile()
{
    const bool medoc = Format() == 1;
    T_SaveDialog dialog(this);
    dialog.OldStyle = true;  // a plain save dialog: no code to choose
    // Only formats 1 and 2 get here, so what is not MeDoc is rich text. The stored line break and
    // character code are left unchanged.
    dialog.DefaultExt = medoc ? "pdb" : "rtf";
    dialog.FileName = DefaultFileName(dialog.DefaultExt);
    dialog.Filter = (medoc ? "MeDoc(*.pdb,*.prc)|*.pdb;*.prc"_sj : "リッチテキスト(*.rtf)|*.rtf"_sj) +
                    "|すべてのファイル(*.*)|*.*"_sj;
    dialog.FilterIndex = 1;
    dialog.InitialDir = InitialFolder();
    dialog.OverwritePrompt = true;
    if (!dialog.Execute())
        return false;
    export_.FileName = dialog.FileName;
    return true;
}

} // namespace orrelin
