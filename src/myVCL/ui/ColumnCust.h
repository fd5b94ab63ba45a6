#pragma once
// The editor of a list's column layout, a frame that a dialog hosts: a check list of the columns
// in display order (ticked = visible), the selected column's width and two buttons that move the
// selected column up or down. It edits its own copy of the layout (T_ColumnItemList); the host
// reads the result back as layout text.
//
// The first column always stays visible and first (see myVCL/ColumnCust.h).

#include "myVCL/Columns.h"

#include <QFrame>

#include <functional>
#include <string>

class QAction;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QToolBar;
class QToolButton;

namespace vcl {
class TUpDown;
}

namespace orrelin {

class TfraColumnCust : public QFrame {
public:
    explicit TfraColumnCust(QWidget* parent = nullptr);
    ~TfraColumnCust() override;

    // Loads a layout text (T_ColumnItemList's comma text) and fills the check list; the first
    // column is selected. No change notice.
    void SetText(const std::string& text);
    // The edited layout as text.
    std::string GetText() const;
    // Some edit happened since the frame was made.
    bool Modified() const { return modified_; }

    // After every edit made by the user (not while the frame fills itself).
    std::function<void(TfraColumnCust*)> OnChange;

    // The handlers of the components, public so that the host and tests may call them as the
    // components do.
    void lstColumnsClick();
    void lstColumnsClickCheck(QListWidgetItem* item);
    void edtColumnsWidthChange();
    // True when the typed character `key` is taken, at `caret` in the width field.
    bool edtColumnsWidthKeyPress(char key, int caret) const;
    void spbColumnsMoveClick(QToolButton* sender);

    QListWidget* lstColumns;
    QToolBar* tbrColumns;
    QWidget* pnlColumnsWidth;
    QLabel* lblColumnsWidth;
    QLineEdit* edtColumnsWidth;
    vcl::TUpDown* udColumnsWidth;
    QAction* tbnColumnsBar1;
    QWidget* pnlColumnsButton;
    QToolButton* spbColumnsUp;
    QToolButton* spbColumnsDown;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void UpdateButtons();
    void Changed();
    // The check-list item for `column`: its caption without the hot key, ticked when visible; the
    // first column's item cannot be unticked and is drawn dimmed.
    QListWidgetItem* MakeItem(const T_ColumnItem& column, bool first) const;

    T_ColumnItemList columns_;
    bool modified_ = false;
    int updateLock_ = 0;
};

} // namespace orrelin
