#pragma once
// The colour palette that drops down from the text-colour and background-colour buttons: a row
// for the automatic colour, the 40 palette colours in 8 columns, a row of recently chosen custom
// colours and a row that opens the colour dialog. The entry of the current colour (FrameColor)
// is framed. Colours are the class library's values (system colours allowed).

#include "platform/vcl/Graphics.h"
#include "platform/vcl/Prompter.h"
#include "platform/vcl/ui/Menus.h"

#include <QColorDialog>
#include <QPoint>

#include <array>
#include <functional>
#include <string>
#include <vector>

class QAbstractButton;
class QWidget;
class QWidgetAction;

namespace orrelin {

// The colour dialog of "その他の色...", run through the prompter: its custom colours come from and
// go back to a comma text ("ColorA=BBGGRR" ... as hexadecimal).
class T_ColorDialog : public vcl::TModalDialog {
public:
    explicit T_ColorDialog(QWidget* owner = nullptr);
    int ShowModal() override;
    std::string Caption() const override;
    vcl::TColor Color() const;
    void SetColor(vcl::TColor color);
    std::string CustomColors() const;
    void SetCustomColors(const std::string& commaText);
    QColorDialog& Dialog() { return dialog_; }

private:
    QColorDialog dialog_;
};

// A popup menu (it drops down from a tool button like any other) whose one entry is the palette.
class T_ColorPopup : public vcl::TPopupMenu {
public:
    // Entry kinds.
    enum TKind : uint8_t { kSeparator = 0, kPalette = 1, kAutomatic = 2, kHistory = 3, kOther = 4 };
    static constexpr int kColumns = 8;
    static constexpr int kHistoryCells = 8;
    static constexpr int kHistoryMax = 9;

    // `owner`: the window the colour dialog is centred over.
    explicit T_ColorPopup(QWidget* owner = nullptr);
    ~T_ColorPopup() override;
    T_ColorPopup(const T_ColorPopup&) = delete;
    T_ColorPopup& operator=(const T_ColorPopup&) = delete;

    // The colour last clicked; the colour dialog starts from it.
    vcl::TColor LastColor = 0;
    // The colour dialog's custom colours, kept between dialogs (comma text).
    std::string CustomColors;
    // The entry with this colour is framed; clNone: none.
    vcl::TColor FrameColor = vcl::clNone;

    // Colour names, most recent first (comma text). The history cells take their colours in
    // order; a name that is no colour leaves its cell as it was.
    const std::string& History() const noexcept { return history_; }
    void SetHistory(const std::string& commaText);
    vcl::TColor DefaultColor() const noexcept { return defaultColor_; }
    void SetDefaultColor(vcl::TColor color);
    const std::string& CustomText() const noexcept { return customText_; }
    // The caption of the other-colours row (code page 932).
    void SetCustomText(const std::string& text);

    // Which rows show: the automatic row, the separator with the other-colours row, the history
    // cells. The palette keeps its eight columns whatever is hidden.
    bool UseDefault() const noexcept { return useDefault_; }
    void SetUseDefault(bool value);
    bool UseCustom() const noexcept { return useCustom_; }
    void SetUseCustom(bool value);
    bool UseHist() const noexcept { return useHist_; }
    void SetUseHist(bool value);

    // Opens the palette at a screen point; a point on a tool bar puts the palette's top 2 pixels
    // above the bar's bottom edge, so that it overlaps the bar as it does when it drops from one
    // of the bar's buttons.
    void Popup(int x, int y);
    // The top of a palette opened at `point`: the bar's bottom edge minus 2 when a tool bar (or a
    // button on one) lies under the point, else the point's own y.
    static int PopupTop(QPoint point);

    // The colours of the palette cells (row by row) and of the history cells.
    static const std::array<vcl::TColor, 40>& PaletteColors();
    vcl::TColor HistoryColor(int index) const { return historyColors_.at(static_cast<size_t>(index)); }

    // The buttons of the entries (for keys and tests): palette cell `index` (row by row), history
    // cell `index`, the automatic row and the other-colours row.
    QAbstractButton* PaletteButton(int index) const { return paletteButtons_.at(static_cast<size_t>(index)); }
    QAbstractButton* HistoryButton(int index) const { return historyButtons_.at(static_cast<size_t>(index)); }
    QAbstractButton* AutomaticButton() const noexcept { return automaticButton_; }
    QAbstractButton* OtherButton() const noexcept { return otherButton_; }

    // A colour was chosen.
    std::function<void(T_ColorPopup* sender, vcl::TColor color)> OnClick;
    // Before the palette opens (the owner sets FrameColor here).
    std::function<void(T_ColorPopup* sender)> OnPopup;

    // The entry of `kind` with `color` was clicked: the other-colours entry first asks the colour
    // dialog (Cancel ends the click with no event; OK enters the colour into the history).
    void ClickEntry(TKind kind, vcl::TColor color);

private:
    void AddHistory(vcl::TColor color);
    void RefreshCells();
    void AboutToShow();
    bool PlaceOverToolBar();

    QWidget* owner_;
    QWidget* grid_;
    QWidgetAction* gridAction_;
    std::string history_;
    std::string customText_;
    vcl::TColor defaultColor_ = vcl::clWindowText;
    std::array<vcl::TColor, kHistoryCells> historyColors_;
    std::vector<QAbstractButton*> paletteButtons_;
    std::vector<QAbstractButton*> historyButtons_;
    QAbstractButton* automaticButton_ = nullptr;
    QAbstractButton* otherButton_ = nullptr;
    QWidget* separator_ = nullptr;
    bool useDefault_ = true;
    bool useCustom_ = true;
    bool useHist_ = true;
};

} // namespace orrelin
