#pragma once
// The colour chooser that drops down under a colour button: a frame with two pages (the 40-colour
// palette between an "自動" row and a "その他の色..." row, and the list of system colours), the
// floating panel that hosts it, the arrow button that opens it, and the colour drop button whose
// main part shows the current colour as a swatch. The page shown when a picker closes is the page
// the next picker opens on. "その他の色..." closes the picker first and asks the colour dialog
// (through the prompter) once the drop-down has gone.

#include "myVCL/ColorPicker.h"
#include "myVCL/ui/DropButton.h"

#include <QFrame>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <string>

class QIcon;
class QListWidget;
class QTabWidget;

namespace orrelin {

class TfraColorPicker;

// The palette page: seven rows of eight cells, the first and last row each one wide entry.
class T_ColorGrid : public QWidget {
    Q_OBJECT

public:
    T_ColorGrid(TfraColorPicker& frame, QWidget* parent);

    colorpicker::TCell Current() const noexcept { return current_; }
    void SetCurrent(colorpicker::TCell cell);
    int ColWidth() const { return std::max(width() / colorpicker::kColumns, 1); }
    int RowHeight() const { return std::max(height() / colorpicker::kRows, 1); }
    QRect CellRect(colorpicker::TCell cell) const;
    // The 14 x 14 swatch of a cell (the automatic row's in its first cell).
    QRect SwatchRect(colorpicker::TCell cell) const;
    // A cursor key moves the current cell; false for any other key.
    bool MoveByKey(int key);

    std::function<void()> OnChoose;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    TfraColorPicker& frame_;
    colorpicker::TCell current_{0, 1};
    // The mouse is over the grid: the current entry shows raised.
    bool hot_ = false;
    QPoint pressPos_{-1, -1};
};

class TfraColorPicker : public QWidget {
    Q_OBJECT

public:
    explicit TfraColorPicker(QWidget* parent = nullptr);

    QTabWidget* PageControl1;
    T_ColorGrid* grdCustom;
    QListWidget* lstSystem;

    // The colour of the "自動" row.
    vcl::TColor DefaultColor = vcl::clWindowText;
    vcl::TColor SelectedColor() const noexcept { return selectedColor_; }
    // Marks `color` and selects its name in the system list when it is a system colour.
    void SetSelectedColor(vcl::TColor color);
    // The entry chosen: the palette page's current cell (clNone for "その他の色...") or the
    // selected system colour.
    vcl::TColor GetColor() const;
    bool OnPalettePage() const;

    // A key while the picker is open: the grid's cursor keys on the palette page, a letter's
    // search on the system page; false when the key belongs to the list box.
    bool HandleKey(int key);

    std::function<void(TfraColorPicker*)> OnChoose;

    // The page pickers open on (shared by all pickers).
    static int RememberedPage();
    static void RememberPage(int page);

private:
    void Choose();
    vcl::TColor selectedColor_ = vcl::clNone;
    QPoint listPress_{-1, -1};

    friend class T_ColorListWatch;
};

// The floating panel holding a picker frame.
class T_ColorPicker : public QFrame {
    Q_OBJECT

public:
    explicit T_ColorPicker(QWidget* parent = nullptr);
    TfraColorPicker* Frame;
};

class T_ColorPickerDrop : public dropbutton::T_DropCtrl {
    Q_OBJECT

public:
    explicit T_ColorPickerDrop(QWidget* parent = nullptr);
    ~T_ColorPickerDrop() override;

    vcl::TColor DefaultColor = vcl::clWindowText;
    vcl::TColor SelectedColor() const noexcept { return selectedColor_; }
    // The colour marked when the picker next opens.
    void SetSelectedColor(vcl::TColor color) noexcept { selectedColor_ = color; }
    // The open picker; none while closed.
    T_ColorPicker* Picker() const { return picker_; }

    std::function<void(T_ColorPickerDrop*, vcl::TColor color)> OnSelect;

protected:
    bool DoCreateDropDown(QWidget*& dropControl) override;
    void DoCloseDropDown() override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void PickerChosen();
    void AskOtherColor();

    QPointer<T_ColorPicker> picker_;
    QPointer<QWidget> savedActiveControl_;
    vcl::TColor selectedColor_ = vcl::clNone;
};

class T_ColorDropButton : public dropbutton::T_DropButton {
    Q_OBJECT

public:
    explicit T_ColorDropButton(QWidget* parent = nullptr);

    T_ColorPickerDrop* Arrow() const;
    // Draws `color` into the main part's 14 x 14 swatch.
    void SetSwatchColor(vcl::TColor color);
    vcl::TColor SwatchColor() const noexcept { return swatchColor_; }
    // The main part's click: the whole drop-down runs before it returns.
    void OpenPicker();

    // Asked before the picker opens: the colour of its "自動" row and the colour it marks.
    std::function<void(T_ColorDropButton*, vcl::TColor& defaultColor, vcl::TColor& selectedColor)> OnGetColors;
    std::function<void(T_ColorDropButton*, vcl::TColor color)> OnColorSelected;

private:
    vcl::TColor swatchColor_ = vcl::clNone;
};

// `button` shows `color` in its swatch and marks it when its picker next opens.
void ShowColor(T_ColorDropButton& button, vcl::TColor color);

// A colour drop button captioned `caption` (code page 932), 64 wide, showing `defaultColor` until
// the user picks a colour; its picker's "自動" row offers `defaultColor` and marks the colour the
// button shows, and a colour picked becomes the button's.
T_ColorDropButton* NewColorDropButton(QWidget* parent, const std::string& caption, vcl::TColor defaultColor);

// A 16 x 16 icon: a swatch of `color`, `inner` pixels wide, in the middle, the rest transparent.
QIcon ColorSwatch(vcl::TColor color, int inner = 14);

} // namespace orrelin
