/*
 * Lets the user pick a font name, size and styles with a live sample. SetFont loads a choice into
 * the controls, Execute runs the dialog and Font reads the result back; Choose chains the three.
 * Name, size, charset and colour are held in members, while the four styles live only in their
 * check boxes. ChooseFontData wraps the same dialog for a record that has no styles.
 */
#include "myVCL/ui/FontDialog.h"

#include "myVCL/ui/FontNameComboBox.h"
#include "platform/vcl/FontFaces.h"
#include "platform/vcl/Guard.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/Codepage932.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <array>
#include <vector>

namespace orrelin {

using namespace win::literals;

namespace {

constexpr std::array<int, 16> kSizes{8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

using win::Q;

} // namespace

namespace {

// The style flags of a choice beside the styles they stand for.
std::array<std::pair<bool R_FontChoice::*, vcl::TFontStyle>, 4> StyleFlags()
{
    // Pairing member pointers with styles lets StylesOf and SetStyles share one table, so a style
    // added here is converted both ways.
    return {{{&R_FontChoice::Bold, vcl::TFontStyle::fsBold},
             {&R_FontChoice::Italic, vcl::TFontStyle::fsItalic},
             {&R_FontChoice::Underline, vcl::TFontStyle::fsUnderline},
             {&R_FontChoice::StrikeOut, vcl::TFontStyle::fsStrikeOut}}};
}

} // namespace

vcl::TFontStyles StylesOf(const R_FontChoice& choice)
{
    vcl::TFontStyles styles;
    for (const auto& [flag, style] : StyleFlags()) {
        if (choice.*flag)
            styles.Include(style);
    }
    return styles;
}

void SetStyles(R_FontChoice& choice, vcl::TFontStyles styles)
{
    // Assigns all four flags, so a style missing from the set is cleared and not left as it was.
    for (const auto& [flag, style] : StyleFlags())
        choice.*flag = styles.Contains(style);
}

T_FontDialog::T_FontDialog(QWidget* owner) : QDialog(owner)
{
    setWindowTitle(Q("フォント"_sj));
    auto* grid = new QGridLayout(this);
    auto* lblName = new QLabel(Q("フォント名(&F):"_sj), this);
    cmbFontName = new TFontNameComboBox(this);
    cmbFontName->setObjectName(QStringLiteral("cmbFontName"));
    cmbFontName->setMinimumWidth(220);
    lblName->setBuddy(cmbFontName);
    auto* lblSize = new QLabel(Q("サイズ(&S):"_sj), this);
    cmbFontSize = new QComboBox(this);
    cmbFontSize->setObjectName(QStringLiteral("cmbFontSize"));
    cmbFontSize->setEditable(true);
    // A typed size such as 13 is usable without being added to the list.
    cmbFontSize->setInsertPolicy(QComboBox::NoInsert);
    // Filled before the text signal is connected: the first item added becomes current, and a
    // connected handler would overwrite size_ with 8.
    for (int size : kSizes)
        cmbFontSize->addItem(QString::number(size));
    lblSize->setBuddy(cmbFontSize);
    chkBold = new QCheckBox(Q("太字(&B)"_sj), this);
    chkItalic = new QCheckBox(Q("斜体(&I)"_sj), this);
    chkUnderline = new QCheckBox(Q("下線(&U)"_sj), this);
    chkStrikeOut = new QCheckBox(Q("取り消し線(&K)"_sj), this);
    lblSample = new QLabel(QStringLiteral("AaBbYyZz あア亜"), this);
    lblSample->setMinimumHeight(48);
    lblSample->setAlignment(Qt::AlignCenter);
    lblSample->setFrameShape(QFrame::StyledPanel);
    chkDefault = new QCheckBox(Q("デフォルト(&D)"_sj), this);
    chkDefault->setFont(vcl::WindowsFont("MS UI Gothic", 9));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setText(Q("キャンセル"_sj));

    grid->addWidget(lblName, 0, 0);
    grid->addWidget(lblSize, 0, 1);
    grid->addWidget(cmbFontName, 1, 0);
    grid->addWidget(cmbFontSize, 1, 1);
    grid->addWidget(chkBold, 2, 0);
    grid->addWidget(chkItalic, 2, 1);
    grid->addWidget(chkUnderline, 3, 0);
    grid->addWidget(chkStrikeOut, 3, 1);
    grid->addWidget(lblSample, 4, 0, 1, 2);
    grid->addWidget(buttons, 5, 0, 1, 2);
    grid->addWidget(chkDefault, 6, 0, 1, 2);

    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    cmbFontName->OnChange = [this] {
        name_ = cmbFontName->Value();
        ShowSample();
    };
    connect(cmbFontSize, &QComboBox::currentTextChanged, this, vcl::GuardedSlot([this](const QString& text) {
        // The text changes with each keystroke, so half-typed input is normal. " 13 " gives 13,
        // while an empty text, "12.5", "0" and "1639" leave size_ as it was, and the sample keeps
        // the last good size.
        bool ok = false;
        const int size = text.trimmed().toInt(&ok);
        // A text that is no size keeps the last one.
        if (ok && size > 0 && size <= 1638)
            size_ = size;
        ShowSample();
    }));
    for (QCheckBox* box : {chkBold, chkItalic, chkUnderline, chkStrikeOut})
        connect(box, &QCheckBox::toggled, this, vcl::GuardedSlot([this] { ShowSample(); }));
    // Nothing has been signalled yet, so the first sample has to be drawn by hand.
    ShowSample();
}

void T_FontDialog::ShowSample()
{
    // Drawn in the face the text is drawn in: a name that is not installed by its stand-in.
    QFont font(vcl::ResolveFontFamilySjis(cmbFontName->Value()));
    // QFont needs a point size above zero; the checks in the size handler and in SetFont reject
    // anything else before it gets into size_.
    font.setPointSize(size_);
    font.setBold(chkBold->isChecked());
    font.setItalic(chkItalic->isChecked());
    font.setUnderline(chkUnderline->isChecked());
    font.setStrikeOut(chkStrikeOut->isChecked());
    lblSample->setFont(font);
}

R_FontChoice T_FontDialog::Font() const
{
    R_FontChoice choice;
    // Name and size come from the members, not from the controls' text: with "abc" typed as the
    // size, the last valid one is returned. Charset and colour have no control here and come back
    // as SetFont stored them.
    choice.Name = name_;
    choice.Size = size_;
    choice.Bold = chkBold->isChecked();
    choice.Italic = chkItalic->isChecked();
    choice.Underline = chkUnderline->isChecked();
    choice.StrikeOut = chkStrikeOut->isChecked();
    choice.Charset = charset_;
    choice.Color = color_;
    return choice;
}

void T_FontDialog::SetFont(const R_FontChoice& choice)
{
    // A face that is not installed shows by its own name, as the text asks for it, and stays the
    // choice until the user picks another family.
    cmbFontName->ShowValue(choice.Name);
    // Set after ShowValue, so the requested name stands whatever OnChange may have stored during
    // that call.
    name_ = choice.Name;
    // A size of zero or less counts as not given: the previous size stays and is written back into
    // the box below.
    if (choice.Size > 0)
        size_ = choice.Size;
    cmbFontSize->setCurrentText(QString::number(size_));
    chkBold->setChecked(choice.Bold);
    chkItalic->setChecked(choice.Italic);
    chkUnderline->setChecked(choice.Underline);
    chkStrikeOut->setChecked(choice.StrikeOut);
    charset_ = choice.Charset;
    color_ = choice.Color;
    // The check boxes signal only when their state changes, so a choice with the same styles as
    // before still needs this call to show its name.
    ShowSample();
}

bool T_FontDialog::Execute() { return vcl::RunModal(*this) == vcl::mrOk; }

bool T_FontDialog::Choose(R_FontChoice& choice)
{
    // The caller's choice is written only after OK; on cancel it keeps its old values, though the
    // dialog's controls have been changed.
    SetFont(choice);
    if (!Execute())
        return false;
    choice = Font();
    return true;
}

// Anything but Accepted, such as closing the window by its frame, counts as cancel.
int T_FontDialog::ShowModal() { return exec() == QDialog::Accepted ? vcl::mrOk : vcl::mrCancel; }

std::string T_FontDialog::Caption() const { return win::QStringToSjis(windowTitle()); }

bool ChooseFontData(QWidget* owner, T_FontData& font, bool withDefault)
{
    T_FontDialog dialog(owner);
    if (!withDefault)
        dialog.chkDefault->hide();
    // The record keeps no style: a bold or italic choice would be dropped without a word.
    for (QCheckBox* style : {dialog.chkBold, dialog.chkItalic, dialog.chkUnderline, dialog.chkStrikeOut})
        style->hide();
    // Only name, size and charset pass between the record and the dialog, in both directions. The
    // record is written after OK alone, so a cancelled dialog leaves it whole.
    R_FontChoice choice;
    choice.Name = font.FontName;
    choice.Size = font.FontSize;
    choice.Charset = font.FontCharset;
    if (!dialog.Choose(choice))
        return false;
    font.FontName = choice.Name;
    font.FontSize = choice.Size;
    font.FontCharset = choice.Charset;
    return true;
}

} // namespace orrelin
