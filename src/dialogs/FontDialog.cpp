/*
 * Wraps the toolkit's font dialog so that callers deal in code page 932 names and plain records
 * instead of QFont. SetFont loads a record before the dialog runs, and Font builds one from the
 * current selection. Charset and colour bypass the QFont and travel through members.
 * ChooseFontData runs the whole sequence and touches the caller's font only after OK.
 */
#include "dialogs/FontDialog.h"

#include "platform/win/Codepage932.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QGridLayout>
#include <QLayout>

namespace orrelin {

using namespace win::literals;

T_FontDialog::T_FontDialog(QWidget* owner) : QFontDialog(owner)
{
    // The toolkit's own widgets, so that the box sits inside the dialog with its buttons.
    setOption(QFontDialog::DontUseNativeDialog);
    chkDefault = new QCheckBox(win::SjisToQString("デフォルト(&D)"_sj), this);
    chkDefault->setFont(QFont(win::SjisToQString("MS UI Gothic")));
    // rowCount() is one past the last used row, so the box lands below everything and spans the
    // full width.
    if (auto* grid = qobject_cast<QGridLayout*>(layout()))
        grid->addWidget(chkDefault, grid->rowCount(), 0, 1, grid->columnCount());
    else if (auto* box = qobject_cast<QBoxLayout*>(layout()))
        box->addWidget(chkDefault);
}

R_FontChoice T_FontDialog::Font() const
{
    const QFont font = currentFont();
    R_FontChoice choice;
    choice.Name = win::QStringToSjis(font.family());
    // A font sized in pixels reports -1 for both sizes; -1 + 0.5 truncates to 0, which SetFont
    // takes as "leave the size alone".
    choice.Size = font.pointSize() > 0 ? font.pointSize() : static_cast<int>(font.pointSizeF() + 0.5);
    choice.Bold = font.bold();
    choice.Italic = font.italic();
    choice.Underline = font.underline();
    choice.StrikeOut = font.strikeOut();
    choice.Charset = charset_;
    choice.Color = color_;
    return choice;
}

void T_FontDialog::SetFont(const R_FontChoice& choice)
{
    QFont font(win::SjisToQString(choice.Name));
    if (choice.Size > 0)
        font.setPointSize(choice.Size);
    font.setBold(choice.Bold);
    font.setItalic(choice.Italic);
    font.setUnderline(choice.Underline);
    font.setStrikeOut(choice.StrikeOut);
    setCurrentFont(font);
    charset_ = choice.Charset;
    color_ = choice.Color;
}

bool T_FontDialog::Execute() { return vcl::RunModal(*this) == vcl::mrOk; }

// Every result but Accepted becomes mrCancel.
int T_FontDialog::ShowModal() { return exec() == QDialog::Accepted ? vcl::mrOk : vcl::mrCancel; }

std::string T_FontDialog::Caption() const { return win::QStringToSjis(windowTitle()); }

bool ChooseFontData(QWidget* owner, T_FontData& font, bool withDefault)
{
    T_FontDialog dialog(owner);
    if (!withDefault)
        dialog.chkDefault->hide();
    R_FontChoice choice;
    choice.Name = font.FontName;
    choice.Size = font.FontSize;
    choice.Charset = font.FontCharset;
    dialog.SetFont(choice);
    if (!dialog.Execute())
        return false;
    // Only name, size and charset go back; styles and colour stay behind in the choice.
    choice = dialog.Font();
    font.FontName = choice.Name;
    font.FontSize = choice.Size;
    font.FontCharset = choice.Charset;
    return true;
}

} // namespace orrelin
