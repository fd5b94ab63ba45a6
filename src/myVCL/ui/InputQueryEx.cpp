/*
 * Builds a one-line input window around an editable combo box and converts its texts between code
 * page 932 and Qt's strings. A caller fills it through SetValue and the public fields; Prepare
 * then sets selection, focus and size limits, and ShowModal runs the window and lifts those limits
 * again. While it is open, each change of the text re-checks the OK button, and text the user
 * edits is first cut down to AllowedChars. OK adds the text to the history before closing, so
 * GetValue can return both.
 */
#include "myVCL/ui/InputQueryEx.h"

#include "myVCL/ui/SysUtils.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Guard.h"
#include "platform/vcl/ui/Label.h"
#include "platform/win/Codepage932.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyleOptionFrame>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

namespace orrelin {

using namespace win::literals;

namespace {

// The history's drop-down count: items beyond it are dropped.
constexpr int kHistoryCount = 9;

// The input box. In the plain style it is drawn and behaves as a one-line edit: no arrow, no
// list, no stepping through the history with the wheel or the arrow keys.
class TInputCombo : public QComboBox {
public:
    using QComboBox::QComboBox;

    void SetPlain(bool plain)
    {
        plain_ = plain;
        // The combo box places its edit field on a resize; have it do so for the new style.
        QResizeEvent event(size(), size());
        QCoreApplication::sendEvent(this, &event);
        update();
    }
    void showPopup() override
    {
        // A click on the box also opens the list through this call, so stopping it here is enough
        // for the mouse.
        if (!plain_)
            QComboBox::showPopup();
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        if (!plain_) {
            QComboBox::paintEvent(event);
            return;
        }
        QPainter painter(this);
        QStyleOptionFrame frame;
        frame.initFrom(this);
        frame.lineWidth = FrameWidth();
        frame.state |= QStyle::State_Sunken;
        style()->drawPrimitive(QStyle::PE_PanelLineEdit, &frame, &painter, this);
    }
    void resizeEvent(QResizeEvent* event) override
    {
        QComboBox::resizeEvent(event);
        // The base class has just placed the edit with room for the arrow; in the plain style it
        // is now spread over the whole box.
        PlaceEdit();
    }
    void showEvent(QShowEvent* event) override
    {
        QComboBox::showEvent(event);
        PlaceEdit();
    }
    void wheelEvent(QWheelEvent* event) override
    {
        if (plain_)
            event->ignore();
        else
            QComboBox::wheelEvent(event);
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        static constexpr int kSteps[] = {Qt::Key_Up, Qt::Key_Down, Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_F4};
        if (plain_ && std::find(std::begin(kSteps), std::end(kSteps), event->key()) != std::end(kSteps)) {
            // An ignored key goes on to the parent window. Keys not in the list still reach the
            // combo in either style.
            event->ignore();
            return;
        }
        QComboBox::keyPressEvent(event);
    }

private:
    int FrameWidth() const { return style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this); }
    void PlaceEdit()
    {
        // There is no edit field until setEditable(true), and a resize may come earlier. With a
        // frame of 1, a box 169 wide gets an edit of 167.
        if (plain_ && lineEdit()) {
            const int f = FrameWidth();
            lineEdit()->setGeometry(rect().adjusted(f, f, -f, -f));
        }
    }

    bool plain_ = false;
};

} // namespace

TfrmInputQueryEx::TfrmInputQueryEx(QWidget* owner)
    : QDialog(owner), lblTitle(new vcl::TLabel(this)), cmbInput(new TInputCombo(this)),
      btnOk(new QPushButton(QStringLiteral("OK"), this)), btnCancel(new QPushButton(win::SjisToQString("キャンセル"_sj), this))
{
    setObjectName(QStringLiteral("frmInputQueryEx"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    cmbInput->setObjectName(QStringLiteral("cmbInput"));
    cmbInput->setEditable(true);
    // Qt would otherwise add the text to the list on Enter; here only the OK button adds to the
    // history.
    cmbInput->setInsertPolicy(QComboBox::NoInsert);
    cmbInput->setMaxCount(kHistoryCount);
    // Keeps Qt from completing what is typed with an entry of the history.
    cmbInput->setCompleter(nullptr);
    cmbInput->setMinimumWidth(169);
    lblTitle->setBuddy(cmbInput);
    btnOk->setDefault(true);
    auto* column = new QVBoxLayout(this);
    column->addWidget(lblTitle);
    column->addWidget(cmbInput);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(btnOk);
    row->addWidget(btnCancel);
    column->addLayout(row);
    // Comes after setEditable, because the plain style can only place an edit field that exists.
    SetUseHistory(false);
    QObject::connect(cmbInput, &QComboBox::editTextChanged, this, vcl::GuardedSlot([this] { UpdateOkButton(); }));
    // textEdited reports only what the user does. Text set by SetValue is therefore not filtered,
    // and the setText in DropDisallowedChars does not call it again.
    QObject::connect(cmbInput->lineEdit(), &QLineEdit::textEdited, this,
                     vcl::GuardedSlot([this] { DropDisallowedChars(); }));
    QObject::connect(btnOk, &QPushButton::clicked, this, vcl::GuardedSlot([this] {
        if (!btnOk->isEnabled())
            return;
        // Done before accept() so that the history already holds the text when the caller reads
        // it. It runs in the plain style too.
        AddComboHistory(*cmbInput);
        accept();
    }));
    QObject::connect(btnCancel, &QPushButton::clicked, this, vcl::GuardedSlot([this] { reject(); }));
    CenterCommonDialog(*this, owner);
}

void TfrmInputQueryEx::SetCaption(const std::string& caption) { setWindowTitle(win::SjisToQString(caption)); }

void TfrmInputQueryEx::SetInputWidth(int chars)
{
    InputWidth = chars;
    const int width = cmbInput->fontMetrics().horizontalAdvance(QString(chars, QLatin1Char('W')));
    // The present minimum, 169 at first, is the lower bound: with a "W" of 10 pixels, 20
    // characters give 200, and a later call with 10 leaves it at 200.
    cmbInput->setMinimumWidth(std::max(cmbInput->minimumWidth(), width));
    adjustSize();
}

void TfrmInputQueryEx::SetUseHistory(bool value)
{
    useHistory_ = value;
    static_cast<TInputCombo*>(cmbInput)->SetPlain(!value);
}

void TfrmInputQueryEx::DropDisallowedChars()
{
    if (AllowedChars.empty())
        return;
    // Typed and pasted text alike: what the user put in is kept only where it is allowed.
    const QString allowed = win::SjisToQString(AllowedChars);
    QLineEdit* edit = cmbInput->lineEdit();
    const QString text = edit->text();
    const int cursor = edit->cursorPosition();
    QString kept;
    int keptCursor = cursor;
    for (int i = 0; i < text.size(); ++i) {
        if (allowed.contains(text[i]))
            kept += text[i];
        else if (i < cursor)
            --keptCursor;
    }
    if (kept == text)
        return;
    // setText moves the caret to the end, so the position is set after it.
    edit->setText(kept);
    edit->setCursorPosition(keptCursor);
}

void TfrmInputQueryEx::SetValue(int index, const std::string& value)
{
    switch (index) {
    case 0:
        lblTitle->setText(win::SjisToQString(value));
        break;
    case 1:
        // Choosing no row empties the edit field, so this has to come before the new text is set.
        cmbInput->setCurrentIndex(-1);
        cmbInput->setEditText(win::SjisToQString(value));
        break;
    case 2: {
        vcl::TStringList items;
        items.SetCommaText(value);
        cmbInput->clear();
        for (int i = 0; i < items.Count(); ++i)
            cmbInput->addItem(win::SjisToQString(items[i]));
        // The first item replaces the input text, so a different start text must be set after the
        // history, not before it.
        if (cmbInput->count() > 0)
            cmbInput->setCurrentIndex(0);
        break;
    }
    default:
        break;
    }
    UpdateOkButton();
}

std::string TfrmInputQueryEx::GetValue(int index) const
{
    switch (index) {
    case 0:
        return win::QStringToSjis(lblTitle->text());
    case 1:
        return win::QStringToSjis(cmbInput->currentText());
    case 2: {
        vcl::TStringList items;
        for (int i = 0; i < cmbInput->count(); ++i)
            items.Add(win::QStringToSjis(cmbInput->itemText(i)));
        return items.CommaText();
    }
    default:
        return {};
    }
}

void TfrmInputQueryEx::UpdateOkButton()
{
    // Blanks are left out only for this test: "  " counts as empty, but " a " is accepted and
    // returned with its blanks.
    btnOk->setEnabled(AllowEmpty || !cmbInput->currentText().trimmed().isEmpty());
}

void TfrmInputQueryEx::Prepare()
{
    // AllowEmpty is a plain field whose change raises no signal, so the button is checked again
    // before the window shows.
    UpdateOkButton();
    QLineEdit* edit = cmbInput->lineEdit();
    if (SelectAll) {
        edit->selectAll();
    } else {
        edit->deselect();
        edit->end(false);
    }
    cmbInput->setFocus();
    // The window can be widened, never narrowed below its laid-out width, and keeps its height.
    adjustSize();
    // Read after adjustSize, so that the limits match the final layout.
    setMinimumWidth(width());
    setMinimumHeight(height());
    setMaximumHeight(height());
}

int TfrmInputQueryEx::ShowModal()
{
    if (!SelectAll) {
        // Showing the window selects the text of the focused box; put the caret back at its end.
        QTimer::singleShot(0, this, vcl::GuardedSlot([this] {
            cmbInput->lineEdit()->deselect();
            cmbInput->lineEdit()->end(false);
        }));
    }
    const int result = exec();
    // Without this the limits of one showing would hold in the next Prepare, and the window could
    // not shrink or grow in height to fit a new caption line.
    setMinimumSize(0, 0);
    setMaximumHeight(QWIDGETSIZE_MAX);
    // Any ending other than OK, such as Escape or the close box, counts as Cancel.
    return result == QDialog::Accepted ? vcl::mrOk : vcl::mrCancel;
}

std::string TfrmInputQueryEx::Caption() const { return win::QStringToSjis(windowTitle()); }

} // namespace orrelin
