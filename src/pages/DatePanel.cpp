/*
 * Builds the bar that shows and edits a node's icon, progress and dates. A T_DatePanelEx scrolls
 * one T_DateToolBar, which holds the icon panel, the progress panel and four T_MonthPanel widgets.
 * A user's change climbs through the OnChange callbacks from button to panel to bar to the outer
 * widget, and the bar recomputes the remaining days before it passes the change on. Values set
 * from outside through T_DatePanelEx raise no OnChange, so that class calls UpdateRemaining
 * itself. A date of 0 means no date throughout, and captions are built as code page 932 strings.
 */
#include "pages/DatePanel.h"

#include "myVCL/SysUtils.h"
#include "platform/vcl/Format.h"
#include "platform/vcl/Guard.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/Screen.h"
#include "platform/win/Codepage932.h"
#include "storage/TreeNode.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QTableView>

#include <cmath>

namespace orrelin {

using namespace win::literals;

namespace {

// Positions in the bar's array of date panels. Indexes below kIndexDeadline are the created and
// updated dates, which get today's date in place of 0 and cannot be cleared by a click.
constexpr int kIndexDeadline = 2;
constexpr int kIndexCompleted = 3;

QDate ToQDate(vcl::TDateTime value)
{
    const vcl::TDateParts parts = vcl::DecodeDate(value);
    return QDate(parts.Year, parts.Month, parts.Day);
}

// An invalid date, or one that cannot be encoded, becomes 0 and so counts as no date.
vcl::TDateTime FromQDate(const QDate& date)
{
    return date.isValid() ? vcl::TryEncodeDate(date.year(), date.month(), date.day()).value_or(0) : 0;
}

// Widths are given for 96 dpi: 102 becomes 153 at 144 dpi. A dpi of 0 leaves the width as it is.
int ScaledWidth(QWidget* widget, int width)
{
    const qreal dpi = widget->logicalDpiX();
    return dpi > 0 ? static_cast<int>(std::lround(width * dpi / 96.0)) : width;
}

} // namespace

// Date rules -------------------------------------------------------------------------------------

vcl::TDateTime NodeDateValue(const std::string& text)
{
    if (text.empty())
        return 0;
    const auto value = vcl::TryStrToDateTime(text);
    // The whole part of the value is the day and the fraction the time, so rounding down drops the
    // time: 18:00 is a fraction of 0.75.
    return value ? std::floor(*value) : 0;
}

std::string NodeDateText(vcl::TDateTime date)
{
    return date == 0 ? std::string() : vcl::FormatDateTime("yyyy/mm/dd", date);
}

int NextProgressStep(int value)
{
    // Clicks go 0, 50, 100, 0. Values from the menu join in at the next step: 30 goes to 50 and 70
    // to 100; -1 goes to 50.
    if (value < 50)
        return 50;
    if (value >= 100)
        return 0;
    return 100;
}

std::string ProgressCaption(int value)
{
    return value == -1 ? "進捗：---%"_sj : vcl::Format("進捗：%d%%"_sj, {value});
}

std::string DatePlaceholder(const std::string& format, vcl::TDateTime today)
{
    // An exception for a format that cannot be applied passes through to the caller;
    // T_MonthPanel::SetFormat catches it.
    std::string text = vcl::FormatDateTime(format, today);
    for (size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if ((byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC)) {
            ++i;  // a double-byte character is never a digit here
            continue;
        }
        if (byte >= '0' && byte <= '9')
            text[i] = '-';
    }
    return text;
}

std::optional<R_RemainingDays> RemainingDays(vcl::TDateTime deadline, vcl::TDateTime completed, int progress,
                                             vcl::TDateTime today)
{
    if (deadline == 0 || completed != 0 || progress == 100)
        return std::nullopt;
    R_RemainingDays result;
    // Both sides are rounded down first, so the time of day does not count: deadline 45001.0 and
    // today 45000.7 give 1 day, where the plain difference of 0.3 would give 0.
    result.Days = static_cast<int>(std::floor(deadline) - std::floor(today));
    result.Text = vcl::Format("<残り %d 日>"_sj, {result.Days});
    if (result.Days < 0)
        result.Color = QColor(255, 0, 0);
    else if (result.Days > 1)
        result.Color = QColor(0, 0, 255);
    else
        result.Color = QColor(255, 0, 255);
    return result;
}

// T_MonthButton ----------------------------------------------------------------------------------

T_MonthButton::T_MonthButton(QWidget* parent) : T_DropButton(parent)
{
    SetGlyph(dropbutton::T_DropButton::ArrowGlyph());
    resize(11, 22);
}

T_MonthButton::~T_MonthButton()
{
    // The calendar is created without a parent, so the button has to delete it.
    delete calendar_;
    calendar_ = nullptr;
}

void T_MonthButton::SetDate(vcl::TDateTime date)
{
    // Picking the day already stored closes the calendar without a change event.
    if (date == date_)
        return;
    // Stored before the callback runs, because T_MonthPanel's handler reads the date back through
    // Date() to build its caption.
    date_ = date;
    if (OnChange)
        OnChange(this, date_);
}

bool T_MonthButton::DoCreateDropDown(QWidget*& dropControl)
{
    if (T_DropButton::DoCreateDropDown(dropControl))
        return true;
    QWidget* anchor = GetPartner() ? GetPartner() : this;
    QPoint point = anchor->mapToGlobal(QPoint(0, anchor->height()));
    // OnBeforeDrop works on a copy: it can change the day the calendar opens at, while date_ stays
    // until the user picks one.
    vcl::TDateTime date = date_;
    if (OnBeforeDrop)
        OnBeforeDrop(this, date, point);

    delete calendar_;  // one calendar per button
    calendar_ = new QCalendarWidget;
    calendar_->setObjectName(QStringLiteral("MonthCalendar"));
    MakeDropWindow(*calendar_);
    // Without a date the calendar opens at today; date_ is still 0 and stays so if the calendar is
    // closed with Escape.
    calendar_->setSelectedDate(ToQDate(date != 0 ? date : vcl::Date()));
    calendar_->adjustSize();
    // Needs the size that adjustSize has just set, to keep the whole calendar inside the screen's
    // work area.
    const vcl::TRect placed =
        FitRectToArea(vcl::Bounds(point.x(), point.y(), calendar_->width(), calendar_->height()), vcl::Screen().WorkArea());
    calendar_->move(placed.Left, placed.Top);
    connect(calendar_, &QCalendarWidget::clicked, this, vcl::GuardedSlot([this](QDate) {
        TakeCalendarDate();
        CloseUp();
    }));
    calendar_->show();
    dropControl = calendar_;
    return false;
}

void T_MonthButton::DoCloseDropDown()
{
    T_DropButton::DoCloseDropDown();
    delete calendar_;
    calendar_ = nullptr;
    // The text button may have been pressed to open the calendar, so it is put back to its raised
    // state and repainted. Without a partner of this type nothing happens.
    if (auto* partner = qobject_cast<T_CustomDropButton*>(GetPartner())) {
        partner->SetState(bsUp);
        partner->update();
    }
}

void T_MonthButton::TakeCalendarDate()
{
    if (calendar_)
        SetDate(FromQDate(calendar_->selectedDate()));
}

void T_MonthButton::keyPressEvent(QKeyEvent* event)
{
    if (!calendar_) {
        T_DropButton::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The date is taken before closing: DoCloseDropDown deletes the calendar, and
        // TakeCalendarDate does nothing without one.
        TakeCalendarDate();
        CloseUp();
        return;
    case Qt::Key_Escape:
        CloseUp();
        return;
    default:
        // The calendar's days answer the arrow and page keys.
        auto* days = calendar_->findChild<QTableView*>();
        ForwardKey(days ? static_cast<QWidget*>(days) : calendar_, event);
        return;
    }
}

// T_MonthPanel -----------------------------------------------------------------------------------

T_MonthPanel::T_MonthPanel(int index, QWidget* parent)
    : QWidget(parent), index_(index), textButton_(new T_SpeedButton(this)), monthButton_(new T_MonthButton(this))
{
    static const std::array<std::string, 4> kLabels{"作成"_sj, "更新"_sj, "期日"_sj, "完了"_sj};
    // The index must be 0 to 3; the array access does not check it.
    label_ = kLabels[static_cast<size_t>(index)] + "："_sj;
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(textButton_);
    layout->addWidget(monthButton_);
    textButton_->setObjectName(QStringLiteral("DateText%1").arg(index));
    monthButton_->setObjectName(QStringLiteral("DateDrop%1").arg(index));
    textButton_->setFixedSize(ScaledWidth(this, 102), 22);
    textButton_->Margin = 2;
    monthButton_->setFixedSize(11, 22);
    // Each button is told of the other; the month button also uses its partner as the anchor under
    // which the calendar opens.
    textButton_->SetPartner(monthButton_);
    monthButton_->SetPartner(textButton_);

    // Runs for changes that reach the month button directly, from the calendar or from TextClick.
    // lastDate_ keeps the last real date when the date is cleared, so that the next click can
    // restore it.
    monthButton_->OnChange = [this](T_MonthButton*, vcl::TDateTime date) {
        if (date != 0)
            lastDate_ = date;
        RefreshCaption();
        if (OnChange)
            OnChange(this);
    };
    if (index_ < kIndexDeadline) {
        // Created and updated are chosen from the calendar only.
        textButton_->OnMouseDown = [this](T_CustomDropButton*, Qt::MouseButton button) {
            if (button != Qt::LeftButton || monthButton_->Dropping())
                return;
            textButton_->ResetPress();
            // The panel stays disabled while the calendar is open; OnCloseDropDown below enables
            // it again.
            setEnabled(false);
            monthButton_->DropDown(true);
        };
        monthButton_->OnCloseDropDown = [this](T_DropButton*) { setEnabled(true); };
        SetDate(vcl::Date());
    } else {
        textButton_->OnClick = [this](T_CustomDropButton*) { TextClick(); };
    }
    RefreshCaption();
}

void T_MonthPanel::SetDate(vcl::TDateTime date)
{
    // The handler is taken off for the call, so a date loaded into the panel is not reported as a
    // user's change. What the handler would have done to lastDate_ and the caption is therefore
    // repeated here.
    const auto keep = monthButton_->OnChange;
    monthButton_->OnChange = nullptr;
    monthButton_->SetDate(date);
    monthButton_->OnChange = keep;
    if (date != 0)
        lastDate_ = date;
    RefreshCaption();
}

void T_MonthPanel::TextClick()
{
    // Switches between no date and the last one: 2024/05/01 is cleared by one click and returns
    // with the next. Calls the button's SetDate, not the panel's, so that the change is reported.
    if (Date() != 0)
        monthButton_->SetDate(0);
    else
        monthButton_->SetDate(lastDate_ != 0 ? lastDate_ : vcl::Date());
}

bool T_MonthPanel::SetFormat(const std::string& format)
{
    std::string placeholder;
    try {
        // Tried out in a local first: if the format throws, format_ and placeholder_ are
        // untouched. Both must be set before UpdateWidth and RefreshCaption, which read them.
        placeholder = DatePlaceholder(format, vcl::Date());
    } catch (const std::exception&) {
        return false;
    }
    format_ = format;
    placeholder_ = placeholder;
    UpdateWidth();
    RefreshCaption();
    return true;
}

void T_MonthPanel::SetOverride(const std::string& text, const QColor& color)
{
    overrideText_ = text;
    overrideColor_ = color;
    RefreshCaption();
}

void T_MonthPanel::RefreshCaption()
{
    // A real date comes first, then the override, then the placeholder. The override stands
    // without the label, and the other two cases reset the colour it may have left.
    const vcl::TDateTime date = Date();
    if (date != 0) {
        textButton_->SetCaption(label_ + vcl::FormatDateTime(format_, date));
        textButton_->SetCaptionColor(QColor());
    } else if (!overrideText_.empty()) {
        textButton_->SetCaption(overrideText_);
        textButton_->SetCaptionColor(overrideColor_);
    } else {
        textButton_->SetCaption(label_ + placeholder_);
        textButton_->SetCaptionColor(QColor());
    }
}

void T_MonthPanel::UpdateWidth()
{
    try {
        // Measures a fixed date with a two-digit month and day, so the width does not depend on
        // the date shown. The extra "9" and the 8 pixels leave room at the sides. If the format
        // throws, the old width stays.
        const std::string widest = "9"_sj + label_ + vcl::FormatDateTime(format_, vcl::EncodeDate(2099, 12, 23));
        const int width = textButton_->fontMetrics().horizontalAdvance(win::SjisToQString(widest)) + 8;
        textButton_->setFixedWidth(width);
    } catch (const std::exception&) {
    }
}

void T_MonthPanel::showEvent(QShowEvent* event)
{
    // The constructor only sets a preliminary width; here it is measured with the font the button
    // has when it is shown.
    UpdateWidth();
    QWidget::showEvent(event);
}

void T_MonthPanel::ResetHover()
{
    textButton_->UpdateTracking();
    monthButton_->UpdateTracking();
}

// T_DropPanel ------------------------------------------------------------------------------------

T_DropPanel::T_DropPanel(QWidget* parent)
    : QWidget(parent), mainButton_(new T_SpeedButton(this)), arrowButton_(new T_SpeedButton(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(mainButton_);
    layout->addWidget(arrowButton_);
    mainButton_->setFixedSize(23, 22);
    arrowButton_->setFixedSize(11, 22);
    arrowButton_->SetGlyph(dropbutton::T_DropButton::ArrowGlyph());
    mainButton_->SetPartner(arrowButton_);
    arrowButton_->SetPartner(mainButton_);
    // Only the arrow opens the menu at this level. What the main button does is left to the
    // derived panels: the icon panel opens the same menu, the progress panel takes a step.
    arrowButton_->OnMouseDown = [this](T_CustomDropButton*, Qt::MouseButton button) { DropMenu(button); };
}

void T_DropPanel::DropMenu(Qt::MouseButton button)
{
    // dropCount_ is 1 from here until EndDrop, so a further press cannot open the menu a second
    // time.
    if (button != Qt::LeftButton || !PopupMenu || dropCount_ > 0)
        return;
    ++dropCount_;
    setEnabled(false);
    mainButton_->ResetPress();
    arrowButton_->ResetPress();
    // EndDrop is queued, so the panel stays disabled until the event that hides the menu has been
    // handled. The connection is made anew for each drop and has to be single-shot, or every later
    // closing would run EndDrop once more for each earlier drop.
    connect(PopupMenu, &QMenu::aboutToHide, this,
            [this] { QMetaObject::invokeMethod(this, vcl::GuardedSlot([this] { EndDrop(); }), Qt::QueuedConnection); },
            Qt::SingleShotConnection);
    // popup returns at once, without waiting for a choice; the panel's state is restored in
    // EndDrop.
    PopupMenu->popup(mainButton_->mapToGlobal(QPoint(0, mainButton_->height())));
}

void T_DropPanel::EndDrop()
{
    if (dropCount_ > 0)
        --dropCount_;
    setEnabled(true);
    ResetHover();
}

void T_DropPanel::ResetHover()
{
    mainButton_->UpdateTracking();
    arrowButton_->UpdateTracking();
}

// T_IconPanel ------------------------------------------------------------------------------------

T_IconPanel::T_IconPanel(QWidget* parent) : T_DropPanel(parent)
{
    MainButton()->setObjectName(QStringLiteral("IconButton"));
    ArrowButton()->setObjectName(QStringLiteral("IconDrop"));
    MainButton()->OnMouseDown = [this](T_CustomDropButton*, Qt::MouseButton button) { DropMenu(button); };
}

void T_IconPanel::UpdateIcon(const T_TreeNode* node, const vcl::TCustomImageList* images)
{
    // Without a node, or with one that has no owner, the picture shown so far stays.
    if (!node || !node->Owner())
        return;
    if (!images || images->Count() == 0) {
        MainButton()->setEnabled(false);
        ArrowButton()->setEnabled(false);
        MainButton()->SetGlyph(QPixmap());
        return;
    }
    MainButton()->setEnabled(true);
    ArrowButton()->setEnabled(true);
    QPixmap glyph(17, 17);
    glyph.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap is handed to the button. The 16-pixel
        // icon starts at 1,1, which leaves a transparent row and column at the top and left.
        QPainter painter(&glyph);
        const QRect place(1, 1, 16, 16);
        images->Icon(node->ImageIndex()).paint(&painter, place);
        const int overlay = node->OverlayIndex();
        // An overlay index outside 0 to 2 draws nothing. The index is looked up in kOverlayImages,
        // so overlay 2 draws image 12.
        if (overlay >= 0 && overlay < static_cast<int>(kOverlayImages.size()))
            images->Icon(kOverlayImages[static_cast<size_t>(overlay)]).paint(&painter, place);
    }
    MainButton()->SetGlyph(glyph);
}

// T_ProgressPanel --------------------------------------------------------------------------------

T_ProgressPanel::T_ProgressPanel(QWidget* parent) : T_DropPanel(parent), stepMenu_(new QMenu(this))
{
    MainButton()->setObjectName(QStringLiteral("ProgressButton"));
    ArrowButton()->setObjectName(QStringLiteral("ProgressDrop"));
    MainButton()->setFixedWidth(ScaledWidth(this, 64));
    MainButton()->Margin = 2;
    stepMenu_->setObjectName(QStringLiteral("ProgressMenu"));
    for (int i = 0; i <= 10; ++i) {
        // The number is padded to three places, so "  0%", " 50%" and "100%" have the same length.
        QAction* item = stepMenu_->addAction(win::SjisToQString(vcl::Format("%3d%%", {i * 10})));
        connect(item, &QAction::triggered, this, vcl::GuardedSlot([this, i] { Step(i * 10); }));
    }
    PopupMenu = stepMenu_;
    MainButton()->OnClick = [this](T_CustomDropButton*) { Step(NextProgressStep(progress_)); };
    SetProgress(0);
}

T_ProgressPanel::~T_ProgressPanel() = default;

void T_ProgressPanel::SetProgress(int value)
{
    // Sets the value and caption silently. Step is the way for clicks and menu choices and adds
    // the change event.
    progress_ = value;
    MainButton()->SetCaption(ProgressCaption(value));
}

void T_ProgressPanel::Step(int value)
{
    SetProgress(value);
    if (OnChange)
        OnChange(this);
}

// T_DateToolBar ----------------------------------------------------------------------------------

T_DateToolBar::T_DateToolBar(QWidget* parent)
    : QWidget(parent), iconPanel_(new T_IconPanel(this)), progressPanel_(new T_ProgressPanel(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    // The layout holds the bar at its size hint, so it grows and shrinks with the panels' widths
    // and visibility.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(iconPanel_);
    layout->addWidget(progressPanel_);
    for (int i = 0; i < 4; ++i) {
        auto* panel = new T_MonthPanel(i, this);
        datePanels_[static_cast<size_t>(i)] = panel;
        layout->addWidget(panel);
        // Set only after the panel is constructed, so today's date set in its constructor does not
        // reach UpdateRemaining while later panels are still missing.
        panel->OnChange = [this](T_MonthPanel*) {
            UpdateRemaining();
            if (OnChange)
                OnChange(this);
        };
        // Closes any other open calendar when this one is about to drop. The cast holds because
        // the callback is set on month buttons only.
        panel->MonthButton()->OnCreateDropDown = [this](T_DropButton* sender, QWidget*&, bool&) {
            CloseOtherDropDowns(static_cast<T_MonthButton*>(sender));
        };
    }
    progressPanel_->OnChange = [this](T_DropPanel*) {
        UpdateRemaining();
        if (OnChange)
            OnChange(this);
    };
    UpdateRemaining();
}

void T_DateToolBar::UpdateRemaining()
{
    T_MonthPanel* completion = datePanels_[kIndexCompleted];
    // The tooltip is cleared first and set again only while the remaining days hide the field's
    // label, as it then names the field.
    completion->TextButton()->setToolTip(QString());
    const auto remaining = RemainingDays(datePanels_[kIndexDeadline]->Date(), completion->Date(),
                                         progressPanel_->Progress(), vcl::Date());
    if (!remaining) {
        completion->SetOverride({}, {});
        return;
    }
    completion->SetOverride(remaining->Text, remaining->Color);
    completion->TextButton()->setToolTip(win::SjisToQString("完了日"_sj));
}

void T_DateToolBar::CloseOtherDropDowns(const T_MonthButton* keep)
{
    for (T_MonthPanel* panel : datePanels_)
        if (panel->MonthButton() != keep && panel->MonthButton()->DroppedDown())
            panel->MonthButton()->CloseUp();
}

// T_DatePanelEx ----------------------------------------------------------------------------------

T_DatePanelEx::T_DatePanelEx(QWidget* parent) : QScrollArea(parent), bar_(new T_DateToolBar)
{
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The scroll area takes ownership of the bar, which was created without a parent.
    setWidget(bar_);
    // The bar keeps its own size; when the panel is narrower, the horizontal scroll bar appears.
    setWidgetResizable(false);
    bar_->OnChange = [this](T_DateToolBar*) {
        if (OnChange)
            OnChange(this);
    };
    setFixedHeight(bar_->sizeHint().height());
}

// An index outside 0 to 3 throws std::out_of_range from the array's at(), whereas SetDate ignores
// it.
vcl::TDateTime T_DatePanelEx::GetDate(int index) const { return bar_->DatePanel(index)->Date(); }

void T_DatePanelEx::SetDate(int index, vcl::TDateTime date)
{
    if (index < 0 || index > 3)
        return;
    if (index < kIndexDeadline && date == 0)
        date = vcl::Date();
    bar_->DatePanel(index)->SetDate(date);
    // The panel's SetDate raises no event, so the bar's handler does not run and the remaining
    // days have to be refreshed here.
    bar_->UpdateRemaining();
}

int T_DatePanelEx::GetProgress() const { return bar_->ProgressPanel()->Progress(); }

void T_DatePanelEx::SetProgress(int value)
{
    bar_->ProgressPanel()->SetProgress(value);
    bar_->UpdateRemaining();
}

void T_DatePanelEx::SetFormat(const std::string& format)
{
    // The first panel's format stands for all four, since they are set together.
    if (format.empty() || format == bar_->DatePanel(0)->Format())
        return;
    // A format that cannot be applied already fails at the first panel, before any other is
    // changed, so the four stay alike.
    for (int i = 0; i < 4; ++i)
        if (!bar_->DatePanel(i)->SetFormat(format))
            return;
    bar_->adjustSize();
}

void T_DatePanelEx::SetIconMenu(QMenu* menu) { bar_->IconPanel()->PopupMenu = menu; }

void T_DatePanelEx::SetVisibleFields(uint8_t bits)
{
    if (bits == visibleFields_)
        return;
    visibleFields_ = bits;
    bar_->IconPanel()->setVisible((bits & ePANEL_ICON) != 0);
    bar_->ProgressPanel()->setVisible((bits & ePANEL_PROGRESS) != 0);
    // Shifting ePANEL_BEGIN gives 4, 8, 0x10 and 0x20, the bits of the four dates in index order.
    for (int i = 0; i < 4; ++i)
        bar_->DatePanel(i)->setVisible((bits & (ePANEL_BEGIN << i)) != 0);
    bar_->adjustSize();
}

void T_DatePanelEx::SetReadOnly(bool value)
{
    ResetHover();
    readOnly_ = value;
    bar_->IconPanel()->ArrowButton()->setEnabled(!value);
    bar_->ProgressPanel()->ArrowButton()->setEnabled(!value);
    for (int i = 0; i < 4; ++i)
        bar_->DatePanel(i)->MonthButton()->setEnabled(!value);
    bar_->setEnabled(!value);
}

bool T_DatePanelEx::CloseDropDown()
{
    // Opening a calendar closes the others through CloseOtherDropDowns, so stopping at the first
    // open one is enough.
    for (int i = 0; i < 4; ++i) {
        T_MonthButton* button = bar_->DatePanel(i)->MonthButton();
        if (button->DroppedDown()) {
            button->CloseUp();
            return true;
        }
    }
    return false;
}

void T_DatePanelEx::UpdateIcon(const T_TreeNode* node, const vcl::TCustomImageList* images)
{
    bar_->IconPanel()->UpdateIcon(node, images);
    // The icon panel's UpdateIcon enables the arrow whenever there are images, which would undo
    // SetReadOnly, so it is disabled again.
    if (readOnly_)
        bar_->IconPanel()->ArrowButton()->setEnabled(false);
}

void T_DatePanelEx::ResetHover()
{
    // Scrolling or a change of the read-only state alters what lies under a mouse that has not
    // moved, so every button is made to check its highlight again.
    bar_->IconPanel()->ResetHover();
    bar_->ProgressPanel()->ResetHover();
    for (int i = 0; i < 4; ++i)
        bar_->DatePanel(i)->ResetHover();
}

void T_DatePanelEx::scrollContentsBy(int dx, int dy)
{
    ResetHover();
    QScrollArea::scrollContentsBy(dx, dy);
}

} // namespace orrelin
