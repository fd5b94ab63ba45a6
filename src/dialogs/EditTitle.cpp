/*
 * Edits a node title that can be typed or filled from one of four sources: node text, editor
 * selection, current date and time, or first line. The caller sets the three source strings, then
 * Execute() runs the dialog; Prepare() enables the sources that have text, picks one and lets
 * Preset() write the title. The checked radio button is the current source, while Tag holds the
 * one to fall back on and is not set to the selection. done() can refuse to close, so an OK result
 * means that the title had a usable name.
 */
#include "dialogs/EditTitle.h"

#include "dialogs/Calendar.h"
#include "dialogs/CalendarDlg.h"
#include "myVCL/ui/SysUtils.h"
#include "myVCL/ui/TreeView.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/DateTime.h"
#include "platform/vcl/Guard.h"
#include "platform/vcl/Prompter.h"
#include "platform/vcl/ui/Label.h"
#include "platform/win/Codepage932.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace orrelin {

using namespace win::literals;

namespace {
constexpr int kMinWidth = 370;
constexpr int kHeight = 182;
} // namespace

TfrmEditTitle::TfrmEditTitle(QWidget* owner) : T_ModalForm(owner, "ノード名編集"_sj, nullptr)
{
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    lblTitle = new vcl::TLabel(win::SjisToQString("ノード名(&N)："_sj), this);
    edtTitle = new QLineEdit(this);
    lblTitle->setBuddy(edtTitle);

    grpInsert = new QGroupBox(win::SjisToQString("設定文字列(&S)："_sj), this);
    auto* group = new QButtonGroup(grpInsert);
    auto* columns = new QGridLayout(grpInsert);
    const std::array<std::string, 4> captions = {"ノードテキスト"_sj, "エディタ選択文字列"_sj, "現在日時"_sj,
                                                 "エディタ１行目"_sj};
    // Two columns, filled row by row: index 2 goes to row 1, column 0. The index is also the
    // source constant that Choice() returns.
    for (size_t i = 0; i < captions.size(); ++i) {
        rdoInsert[i] = new QRadioButton(win::SjisToQString(captions[i]), grpInsert);
        group->addButton(rdoInsert[i], static_cast<int>(i));
        columns->addWidget(rdoInsert[i], static_cast<int>(i / 2), static_cast<int>(i % 2));
        // clicked comes from the user alone, not from setChecked(), so SetChoice() does not
        // overwrite the title through this handler.
        connect(rdoInsert[i], &QRadioButton::clicked, this, vcl::GuardedSlot([this] { grpInsertClick(); }));
    }
    rdoInsert[kNodeText]->setChecked(true);

    Label1 = new vcl::TLabel(win::SjisToQString("日時書式(&D)："_sj), this);
    cmbTitleFormat = new QComboBox(this);
    cmbTitleFormat->setEditable(true);
    cmbTitleFormat->setInsertPolicy(QComboBox::NoInsert);
    cmbTitleFormat->setEditText(QStringLiteral("yyyy/mm/dd"));
    Label1->setBuddy(cmbTitleFormat);
    spbCalendar = new QToolButton(this);
    spbCalendar->setText(QStringLiteral("..."));
    // Without focus of its own, the button leaves the focus where it was when it is pressed.
    spbCalendar->setFocusPolicy(Qt::NoFocus);
    connect(spbCalendar, &QToolButton::clicked, this, vcl::GuardedSlot([this] { spbCalendarClick(); }));
    chkContinue = new QCheckBox(win::SjisToQString("連続作成(&C)"_sj), this);

    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(lblTitle);
    titleRow->addWidget(edtTitle, 1);
    auto* formatRow = new QHBoxLayout;
    formatRow->addWidget(Label1);
    formatRow->addWidget(cmbTitleFormat, 1);
    formatRow->addWidget(spbCalendar);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(titleRow);
    layout->addWidget(grpInsert);
    layout->addLayout(formatRow);
    layout->addLayout(MakeOkCancelRow(btnOk, btnCancel, chkContinue));

    // Only the width can change.
    setMinimumWidth(kMinWidth);
    // The layout may need more than the fixed height with a large font; the larger of the two
    // avoids cut-off controls.
    setFixedHeight(std::max(kHeight, sizeHint().height()));
}

void TfrmEditTitle::SetValue(int index, const std::string& value)
{
    if (index == 0) {
        edtTitle->setText(win::SjisToQString(value));
        edtTitle->selectAll();
    } else if (index == 1) {
        // Index 1 carries the whole format history, not just the current format. Other indexes are
        // ignored here, and GetValue() answers them with an empty string.
        SetComboHistoryText(*cmbTitleFormat, value);
    }
}

std::string TfrmEditTitle::GetValue(int index) const
{
    if (index == 0)
        return win::QStringToSjis(edtTitle->text());
    if (index == 1)
        return ComboHistoryText(*cmbTitleFormat);
    return {};
}

int TfrmEditTitle::Choice() const
{
    for (size_t i = 0; i < rdoInsert.size(); ++i)
        if (rdoInsert[i]->isChecked())
            return static_cast<int>(i);
    return kNodeText;
}

void TfrmEditTitle::SetChoice(int index)
{
    // An index outside 0..3 counts as the node text.
    if (index < 0 || index >= static_cast<int>(rdoInsert.size()))
        index = kNodeText;
    // Example: with the first line disabled and Tag at 2, SetChoice(3) checks 2. With Tag at 3 as
    // well, the remembered source is disabled too, so 0 is checked and Tag becomes 0.
    if (!rdoInsert[static_cast<size_t>(index)]->isEnabled()) {
        const bool rememberedOn = Tag >= 0 && Tag < static_cast<int>(rdoInsert.size())
                                  && rdoInsert[static_cast<size_t>(Tag)]->isEnabled();
        index = rememberedOn ? Tag : kNodeText;
    }
    rdoInsert[static_cast<size_t>(index)]->setChecked(true);
    // The selection exists for one showing at a time, so it is left out of Tag and the earlier
    // source can return when there is no selection.
    if (index != kSelection)
        Tag = index;
}

void TfrmEditTitle::Preset()
{
    std::string text;
    switch (Choice()) {
    case kNodeText: text = NodeText; break;
    case kSelection: text = SelText; break;
    // The time is taken at each call, so clicking this source again refreshes the title.
    case kDateTime: text = vcl::FormatDateTime(win::QStringToSjis(cmbTitleFormat->currentText()), vcl::Now()); break;
    case kFirstLine: text = FirstLine; break;
    default: break;
    }
    edtTitle->setText(win::SjisToQString(text));
}

void TfrmEditTitle::grpInsertClick()
{
    Preset();
    edtTitle->setFocus();
    edtTitle->selectAll();
}

void TfrmEditTitle::Prepare()
{
    if (QWidget* focused = focusWidget())
        focused->clearFocus();
    // The enabled states must be set before the choice below, since SetChoice() and the check on
    // Choice() both depend on them. Disabling a checked button does not uncheck it.
    rdoInsert[kSelection]->setEnabled(!SelText.empty());
    rdoInsert[kFirstLine]->setEnabled(!FirstLine.empty());
    // A selection wins over whatever was checked. Without one, an enabled source stays checked; a
    // disabled one, such as the selection left from the last showing, gives way to the remembered
    // source.
    const int remembered = Tag;
    if (!SelText.empty())
        SetChoice(kSelection);
    else if (!rdoInsert[static_cast<size_t>(Choice())]->isEnabled())
        SetChoice(remembered);
    Preset();
    edtTitle->selectAll();
    if (QLineEdit* edit = cmbTitleFormat->lineEdit())
        edit->deselect();
    // The first control takes the focus on showing, so typing replaces the selected title.
    edtTitle->setFocus();
}

int TfrmEditTitle::Execute()
{
    const int result = vcl::RunModal(*this);
    if (result == vcl::mrOk) {
        // A click on a radio button does not touch Tag, so the source the user ended with is
        // stored here, and only after OK.
        if (Choice() != kSelection)
            Tag = Choice();
    } else {
        chkContinue->setChecked(false);
    }
    return result;
}

void TfrmEditTitle::done(int result)
{
    // The title is judged after CleanCaption(), so one that is not empty as typed can still be
    // refused. Returning without the base call is what keeps the dialog open.
    if (result == vcl::mrOk && CleanCaption(win::QStringToSjis(edtTitle->text())).empty()) {
        // A node needs a name: the dialog stays for one.
        vcl::MessageDlg(EmptyTitleMessage(), vcl::mtWarning, {vcl::mbOK});
        edtTitle->setFocus();
        return;
    }
    // The format joins the history once the title has been accepted; a cancelled or refused dialog
    // leaves the history alone.
    if (result == vcl::mrOk)
        AddComboHistory(*cmbTitleFormat);
    T_ModalForm::done(result);
}

void TfrmEditTitle::spbCalendarClick()
{
    TfrmCalendar& calendar = PopupCalendar();
    // The handler stays with the calendar after this method returns, so it holds the dialog by a
    // QPointer, which turns null if the dialog is destroyed first. The format is read when the
    // calendar closes, not when it opens.
    calendar.OnClose = [dialog = QPointer<TfrmEditTitle>(this)](TfrmCalendar* sender) {
        if (!dialog || sender->Cancelled)
            return;
        const std::string format = win::QStringToSjis(dialog->cmbTitleFormat->currentText());
        dialog->edtTitle->setText(win::SjisToQString(CalendarDateText(format, sender->GetDate())));
        dialog->edtTitle->selectAll();
    };
    // A title that does not read as a date starts the calendar at today. Handler, date and
    // position are all set before the popup is shown.
    const auto typed = vcl::TryStrToDate(win::QStringToSjis(edtTitle->text()));
    calendar.SetDate(typed ? *typed : vcl::Date());
    calendar.PlaceAt(spbCalendar->mapToGlobal(QPoint(0, spbCalendar->height())));
    calendar.ShowPopup();
}

} // namespace orrelin
