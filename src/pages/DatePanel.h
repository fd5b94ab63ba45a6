#pragma once
// The node date panel: the bar above a node tab's editor that shows and edits the node's icon,
// progress and four dates (created, updated, deadline, completed). Each date has a text button
// and a small drop button that opens a month calendar; the progress button steps through 0, 50
// and 100 % and its arrow offers ten-percent steps; the icon button shows the node's icon and
// drops down the page's icon menu. While a deadline is set and the node is not completed, the
// completion field shows the days remaining in colour. Every change the user makes is reported
// through one change event; the node tab writes the values into the node.

#include "myVCL/ui/DropButton.h"
#include "myVCL/ui/DropButtonEx.h"
#include "platform/vcl/DateTime.h"

#include <QColor>
#include <QScrollArea>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class QCalendarWidget;
class QMenu;

namespace vcl {
class TCustomImageList;
}

namespace orrelin {

class T_TreeNode;
using dropbutton::T_SpeedButton;

// Visible-field bits of the panel, in display order from the left.
enum : uint8_t {
    ePANEL_ICON = 1,
    ePANEL_PROGRESS = 2,
    ePANEL_BEGIN = 4,
    ePANEL_CHANGE = 8,
    ePANEL_LIMIT = 0x10,
    ePANEL_END = 0x20,
};

// Date rules of the panel ------------------------------------------------------------------------

// The date of a node's date text ("yyyy/mm/dd", a time may follow); 0 when empty or no date.
vcl::TDateTime NodeDateValue(const std::string& text);
// The node's text of a date: "yyyy/mm/dd", empty for 0.
std::string NodeDateText(vcl::TDateTime date);
// What a click on the progress button makes of `value`: below 50 gives 50, 100 or more gives 0,
// anything else 100.
int NextProgressStep(int value);
// "進捗：%d%%", or "進捗：---%" for -1.
std::string ProgressCaption(int value);
// The text that stands for a missing date: `format` applied to `today` with every digit a "-".
std::string DatePlaceholder(const std::string& format, vcl::TDateTime today);

// The days left to a deadline, as the completion field shows them.
struct R_RemainingDays {
    int Days = 0;
    std::string Text;  // "<残り %d 日>"
    QColor Color;      // red overdue, fuchsia today or tomorrow, blue later
};
// Nothing without a deadline, with a completion date, or with progress exactly 100.
std::optional<R_RemainingDays> RemainingDays(vcl::TDateTime deadline, vcl::TDateTime completed, int progress,
                                             vcl::TDateTime today);

// The images a node's overlay index (0 mark, 1 check, 2 both) draws over its icon.
inline constexpr std::array<int, 3> kOverlayImages{0, 1, 12};

// Widgets ----------------------------------------------------------------------------------------

// The drop button of a date: opens a month calendar under its partner (the date's text button).
class T_MonthButton : public T_DropButton {
    Q_OBJECT

public:
    explicit T_MonthButton(QWidget* parent = nullptr);
    ~T_MonthButton() override;

    vcl::TDateTime Date() const noexcept { return date_; }
    // Stores a date that differs from the stored one and fires OnChange.
    virtual void SetDate(vcl::TDateTime date);
    QCalendarWidget* Calendar() const { return calendar_; }

    std::function<void(T_MonthButton*, vcl::TDateTime date)> OnChange;
    // Before the calendar is made: may change the date shown and the point (screen coordinates)
    // where the calendar's top-left corner goes.
    std::function<void(T_MonthButton*, vcl::TDateTime& date, QPoint& point)> OnBeforeDrop;

protected:
    bool DoCreateDropDown(QWidget*& dropControl) override;
    void DoCloseDropDown() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void TakeCalendarDate();

    vcl::TDateTime date_ = 0;
    QCalendarWidget* calendar_ = nullptr;
};

// One date of the panel: a text button with the label and the date, and its month button.
class T_MonthPanel : public QWidget {
    Q_OBJECT

public:
    // `index` 0 created, 1 updated, 2 deadline, 3 completed.
    T_MonthPanel(int index, QWidget* parent = nullptr);

    int Index() const noexcept { return index_; }
    vcl::TDateTime Date() const { return monthButton_->Date(); }
    // Stores the date without a change event.
    void SetDate(vcl::TDateTime date);
    // A format that cannot be applied leaves the previous one and
    // answers false.
    bool SetFormat(const std::string& format);
    const std::string& Format() const noexcept { return format_; }
    // Shown in place of the placeholder while there is no date; empty: none.
    void SetOverride(const std::string& text, const QColor& color);
    std::string Caption() const { return textButton_->Caption(); }
    QColor CaptionColor() const { return textButton_->CaptionColor(); }

    T_SpeedButton* TextButton() const noexcept { return textButton_; }
    T_MonthButton* MonthButton() const noexcept { return monthButton_; }
    void ResetHover();

    std::function<void(T_MonthPanel*)> OnChange;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void TextClick();
    void RefreshCaption();
    void UpdateWidth();

    int index_;
    std::string label_;
    std::string format_ = "yyyy/mm/dd";
    std::string placeholder_ = "----/--/--";
    std::string overrideText_;
    QColor overrideColor_;
    vcl::TDateTime lastDate_ = 0;
    T_SpeedButton* textButton_;
    T_MonthButton* monthButton_;
};

// A main button and an arrow button that pop up a menu under the main button.
class T_DropPanel : public QWidget {
    Q_OBJECT

public:
    explicit T_DropPanel(QWidget* parent = nullptr);

    QMenu* PopupMenu = nullptr;  // not owned
    int DropCount() const noexcept { return dropCount_; }
    T_SpeedButton* MainButton() const noexcept { return mainButton_; }
    T_SpeedButton* ArrowButton() const noexcept { return arrowButton_; }
    void ResetHover();

    std::function<void(T_DropPanel*)> OnChange;

protected:
    // Pops up the menu for a left press when one is set and none is up.
    void DropMenu(Qt::MouseButton button);

private:
    void EndDrop();

    T_SpeedButton* mainButton_;
    T_SpeedButton* arrowButton_;
    int dropCount_ = 0;
};

class T_IconPanel : public T_DropPanel {
    Q_OBJECT

public:
    explicit T_IconPanel(QWidget* parent = nullptr);
    // The node's icon (with its mark overlay) from `images`; without images the panel is
    // disabled and shows none.
    void UpdateIcon(const T_TreeNode* node, const vcl::TCustomImageList* images);
};

class T_ProgressPanel : public T_DropPanel {
    Q_OBJECT

public:
    explicit T_ProgressPanel(QWidget* parent = nullptr);
    ~T_ProgressPanel() override;

    int Progress() const noexcept { return progress_; }
    void SetProgress(int value);
    QMenu* StepMenu() const noexcept { return stepMenu_; }

private:
    void Step(int value);

    int progress_ = 0;
    QMenu* stepMenu_;
};

class T_DateToolBar : public QWidget {
    Q_OBJECT

public:
    explicit T_DateToolBar(QWidget* parent = nullptr);

    T_IconPanel* IconPanel() const noexcept { return iconPanel_; }
    T_ProgressPanel* ProgressPanel() const noexcept { return progressPanel_; }
    T_MonthPanel* DatePanel(int index) const { return datePanels_.at(static_cast<size_t>(index)); }
    // The completion field from the deadline, the completion date and the progress.
    void UpdateRemaining();
    void CloseOtherDropDowns(const T_MonthButton* keep);

    std::function<void(T_DateToolBar*)> OnChange;

private:
    T_IconPanel* iconPanel_;
    T_ProgressPanel* progressPanel_;
    std::array<T_MonthPanel*, 4> datePanels_{};
};

class T_DatePanelEx : public QScrollArea {
    Q_OBJECT

public:
    explicit T_DatePanelEx(QWidget* parent = nullptr);

    T_DateToolBar* Bar() const noexcept { return bar_; }
    vcl::TDateTime GetDate(int index) const;
    // Dates 0 and 1 show today for 0.
    void SetDate(int index, vcl::TDateTime date);
    int GetProgress() const;
    void SetProgress(int value);
    // The date format of the four dates; a format that cannot be applied keeps the previous one.
    void SetFormat(const std::string& format);
    void SetIconMenu(QMenu* menu);
    uint8_t GetVisibleFields() const noexcept { return visibleFields_; }
    void SetVisibleFields(uint8_t bits);
    bool ReadOnly() const noexcept { return readOnly_; }
    void SetReadOnly(bool value);
    // Closes the first open calendar; true when one was open.
    bool CloseDropDown();
    void UpdateIcon(const T_TreeNode* node, const vcl::TCustomImageList* images);
    // The buttons light up again where the mouse really is.
    void ResetHover();

    // Any date or progress change the user made.
    std::function<void(T_DatePanelEx*)> OnChange;

protected:
    void scrollContentsBy(int dx, int dy) override;

private:
    T_DateToolBar* bar_;
    uint8_t visibleFields_ = 0x3F;
    bool readOnly_ = false;
};

} // namespace orrelin
