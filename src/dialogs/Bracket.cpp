/*
 * Edits one bracket pair, its two strings and its font, and supplies the font helpers for that.
 * Execute copies the bracket into the edits and into font_, runs the form, and copies back only on
 * OK, so a cancelled dialog leaves the caller's bracket untouched. The font button changes font_
 * alone through ChooseColorFmtFont, and ShowFont then redraws the edits and the label from it.
 * UpdateOk follows the edits' text and keeps OK disabled while either string is empty.
 */
#include "dialogs/Bracket.h"

#include "myVCL/ui/ColorPicker.h"
#include "myVCL/ui/FontDialog.h"
#include "platform/vcl/Format.h"
#include "platform/vcl/Guard.h"
#include "platform/vcl/ui/Label.h"
#include "platform/win/Codepage932.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace orrelin {

using namespace win::literals;
using vcl::TFontStyle;

namespace {

using win::Q;

} // namespace

QFont ToQFont(const T_Font& font)
{
    QFont qfont(Q(font.Name));
    // QFont accepts only point sizes above zero, so a size of 0 or below keeps the size Qt gives a
    // new font.
    if (font.Size > 0)
        qfont.setPointSize(font.Size);
    qfont.setBold(font.Style.Contains(TFontStyle::fsBold));
    qfont.setItalic(font.Style.Contains(TFontStyle::fsItalic));
    qfont.setUnderline(font.Style.Contains(TFontStyle::fsUnderline));
    qfont.setStrikeOut(font.Style.Contains(TFontStyle::fsStrikeOut));
    return qfont;
}

void ShowInFont(QWidget& control, const T_Font& font)
{
    control.setFont(ToQFont(font));
    QPalette palette = control.palette();
    const QColor color = vcl::ToQColor(font.Color);
    // A colour that has no valid QColor leaves the control's present text colours in place. Both
    // roles are set because edits draw with Text and labels with WindowText.
    if (color.isValid()) {
        palette.setColor(QPalette::Text, color);
        palette.setColor(QPalette::WindowText, color);
    }
    control.setPalette(palette);
}

std::string FontDescription(const T_Font& font) { return vcl::Format("%s %dpt", {font.Name, font.Size}); }

bool ChooseColorFmtFont(QWidget* owner, T_Font& font)
{
    T_FontDialog dialog(owner);
    dialog.chkDefault->hide();
    // The "自動" row offers the colour a format's font starts with.
    T_ColorDropButton* color = NewColorDropButton(&dialog, "色(&C)"_sj, T_Font{}.Color);
    color->setObjectName(QStringLiteral("btnColor"));
    ShowColor(*color, font.Color);
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
        grid->addWidget(color, grid->rowCount(), 0, 1, grid->columnCount(), Qt::AlignLeft);
    else if (auto* box = qobject_cast<QBoxLayout*>(dialog.layout()))
        box->addWidget(color, 0, Qt::AlignLeft);
    // The choice carries name, size and styles into the dialog and back. The colour goes in as
    // well, but comes back from the drop button, not from the choice.
    R_FontChoice choice;
    choice.Name = font.Name;
    choice.Size = font.Size;
    SetStyles(choice, font.Style);
    choice.Color = font.Color;
    if (!dialog.Choose(choice))
        return false;
    font.Name = choice.Name;
    font.Size = choice.Size;
    font.Style = StylesOf(choice);
    font.Color = color->SwatchColor();
    return true;
}

TfrmBracket::TfrmBracket(QWidget* owner) : T_ModalForm(owner, "囲み文字列"_sj, owner)
{
    lblStr = new vcl::TLabel(Q("文字列(&L)："_sj), this);
    edtLeftStr = new QLineEdit(this);
    edtLeftStr->setObjectName(QStringLiteral("edtLeftStr"));
    edtRightStr = new QLineEdit(this);
    edtRightStr->setObjectName(QStringLiteral("edtRightStr"));
    lblStr->setBuddy(edtLeftStr);
    lblFont = new vcl::TLabel(this);
    btnFont = new QPushButton(Q("フォント(&F)..."_sj), this);
    // The slots below reach btnOk, which is assigned only when MakeOkCancelRow runs further down,
    // so no text may be set in the edits before that call.
    connect(btnFont, &QPushButton::clicked, this, vcl::GuardedSlot([this] { btnFontClick(); }));
    connect(edtLeftStr, &QLineEdit::textChanged, this, vcl::GuardedSlot([this] { UpdateOk(); }));
    connect(edtRightStr, &QLineEdit::textChanged, this, vcl::GuardedSlot([this] { UpdateOk(); }));

    auto* strings = new QHBoxLayout;
    strings->addWidget(lblStr);
    strings->addWidget(edtLeftStr);
    strings->addWidget(edtRightStr);
    auto* font = new QHBoxLayout;
    font->addWidget(lblFont, 1);
    font->addWidget(btnFont);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(strings);
    layout->addLayout(font);
    layout->addLayout(MakeOkCancelRow(btnOk, btnCancel));
    FixSize();
}

int TfrmBracket::Execute(T_Bracket& bracket)
{
    edtLeftStr->setText(Q(bracket.LeftStr));
    edtRightStr->setText(Q(bracket.RightStr));
    font_ = bracket.Font;
    ShowFont();
    const int result = vcl::RunModal(*this);
    // font_ may already hold a newly picked font here; with any result but OK it is dropped, as
    // the next Execute loads font_ again.
    if (result == vcl::mrOk) {
        bracket.LeftStr = win::QStringToSjis(edtLeftStr->text());
        bracket.RightStr = win::QStringToSjis(edtRightStr->text());
        bracket.Font = font_;
    }
    return result;
}

// Qt emits no textChanged when setText repeats the text already shown, for instance an empty
// string in a new edit, so OK's state is also set here.
void TfrmBracket::Prepare() { UpdateOk(); }

void TfrmBracket::btnFontClick()
{
    if (ChooseColorFmtFont(this, font_))
        ShowFont();
}

void TfrmBracket::ShowFont()
{
    ShowInFont(*edtLeftStr, font_);
    ShowInFont(*edtRightStr, font_);
    lblFont->setText(Q(FontDescription(font_)));
    // The label takes the font's colour but not its face or size, so the description stays in the
    // form's own font.
    QPalette palette = lblFont->palette();
    const QColor color = vcl::ToQColor(font_.Color);
    if (color.isValid())
        palette.setColor(QPalette::WindowText, color);
    lblFont->setPalette(palette);
}

// Only emptiness counts: "(" with an empty right string disables OK, while a single space on each
// side enables it.
void TfrmBracket::UpdateOk() { btnOk->setEnabled(!edtLeftStr->text().isEmpty() && !edtRightStr->text().isEmpty()); }

} // namespace orrelin
