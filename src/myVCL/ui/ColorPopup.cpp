/*
 * Fills a menu with one grid of clickable colour cells and wraps Qt's colour dialog for choosing
 * further colours. The cells are created once; each time the menu is about to open, OnPopup may
 * adjust the settings, the grid is put back if the menu has dropped it, and the cells are
 * refreshed. A click on a cell hides the menu, asks the dialog if the other-colours entry was
 * clicked, and ends in OnClick with the colour. Colours confirmed in the dialog also enter a
 * history list, whose first names colour the history cells.
 */
#include "myVCL/ui/ColorPopup.h"

#include "myVCL/ColorPicker.h"

#include "platform/vcl/Classes.h"
#include "platform/vcl/Guard.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/Codepage932.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QToolBar>
#include <QFrame>
#include <QGridLayout>
#include <QMenu>
#include <QPainter>
#include <QWidgetAction>

#include <cstdio>

namespace orrelin {

using namespace win::literals;

namespace {

// One entry: a swatch cell, or a wide row with a caption (the automatic and other-colours rows).
class T_ColorCell : public QAbstractButton {
public:
    // Keeps a reference to the popup and reads FrameColor and CustomText() from it while painting,
    // so the popup must outlive its cells and a change there shows at the next repaint.
    T_ColorCell(const T_ColorPopup& popup, T_ColorPopup::TKind kind, vcl::TColor color, QWidget* parent)
        : QAbstractButton(parent), popup_(popup), kind_(kind), color_(color)
    {
        setFocusPolicy(Qt::StrongFocus);
        setMouseTracking(true);
        // Makes Qt repaint the cell when the mouse enters or leaves, which the raised frame in
        // paintEvent() depends on.
        setAttribute(Qt::WA_Hover);
    }
    T_ColorPopup::TKind Kind() const noexcept { return kind_; }
    vcl::TColor Color() const noexcept { return color_; }
    void SetColor(vcl::TColor color)
    {
        color_ = color;
        update();
    }
    QSize sizeHint() const override
    {
        if (kind_ == T_ColorPopup::kPalette || kind_ == T_ColorPopup::kHistory)
            return {18, 18};
        // A wide row is as long as a full line of 18-pixel cells, and its height follows the font.
        return {18 * T_ColorPopup::kColumns, fontMetrics().height() + 4};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QRect all = rect();
        QRect swatch = all;
        if (kind_ == T_ColorPopup::kAutomatic)
            swatch = QRect(0, (all.height() - 18) / 2, 18, 18);
        if (kind_ != T_ColorPopup::kOther) {
            // The squares are painted over one another. In an 18-pixel cell the black one is 16
            // wide, the grey one 12 and the colour 10, which leaves a two-pixel black ring around
            // a thin grey outline.
            if (color_ == popup_.FrameColor)
                p.fillRect(swatch.adjusted(1, 1, -1, -1), Qt::black);
            p.fillRect(swatch.adjusted(3, 3, -3, -3), QColor(128, 128, 128));
            p.fillRect(swatch.adjusted(4, 4, -4, -4), vcl::ToQColor(color_));
        }
        if (kind_ == T_ColorPopup::kAutomatic || kind_ == T_ColorPopup::kOther) {
            const QString text = kind_ == T_ColorPopup::kAutomatic ? win::SjisToQString("自動"_sj)
                                                                   : win::SjisToQString(popup_.CustomText());
            p.setPen(palette().color(QPalette::WindowText));
            p.drawText(all.adjusted(1, 1, -1, -1), Qt::AlignCenter | Qt::TextSingleLine, text);
        }
        // A raised frame around the entry under the mouse or with the focus.
        if (underMouse() || hasFocus()) {
            p.setPen(palette().color(QPalette::Light));
            p.drawLine(all.topLeft(), all.topRight());
            p.drawLine(all.topLeft(), all.bottomLeft());
            p.setPen(palette().color(QPalette::Dark));
            p.drawLine(all.bottomLeft(), all.bottomRight());
            p.drawLine(all.topRight(), all.bottomRight());
        }
    }

private:
    const T_ColorPopup& popup_;
    T_ColorPopup::TKind kind_;
    vcl::TColor color_;
};

// "ColorA" ... "ColorP", the names of the dialog's 16 custom colours.
std::string CustomColorName(int index) { return std::string("Color") + static_cast<char>('A' + index); }

} // namespace

// T_ColorDialog ------------------------------------------------------------------------------------

T_ColorDialog::T_ColorDialog(QWidget* owner) : dialog_(owner)
{
    dialog_.setOption(QColorDialog::DontUseNativeDialog);
}

int T_ColorDialog::ShowModal() { return dialog_.exec() == QDialog::Accepted ? vcl::mrOk : vcl::mrCancel; }

std::string T_ColorDialog::Caption() const { return win::QStringToSjis(dialog_.windowTitle()); }

vcl::TColor T_ColorDialog::Color() const { return vcl::FromQColor(dialog_.currentColor()); }

void T_ColorDialog::SetColor(vcl::TColor color)
{
    const QColor qcolor = vcl::ToQColor(color);
    // A colour that has no valid QColor opens the dialog on black.
    dialog_.setCurrentColor(qcolor.isValid() ? qcolor : QColor(Qt::black));
}

// Writes name=value pairs as comma text, for example ColorA=0000FF when the first slot holds the
// value 0xFF. QColorDialog keeps these slots for the whole process, so they are shared by all its
// dialogs.
std::string T_ColorDialog::CustomColors() const
{
    vcl::TStringList list;
    for (int i = 0; i < QColorDialog::customCount(); ++i) {
        char hex[8];
        // The mask limits the value to six hex digits, which with the closing zero fit the
        // eight-byte buffer.
        std::snprintf(hex, sizeof hex, "%06X", static_cast<unsigned>(vcl::FromQColor(QColorDialog::customColor(i))) & 0xFFFFFFu);
        list.Add(CustomColorName(i) + "=" + hex);
    }
    return list.CommaText();
}

void T_ColorDialog::SetCustomColors(const std::string& commaText)
{
    vcl::TStringList list;
    list.SetCommaText(commaText);
    for (int i = 0; i < QColorDialog::customCount(); ++i) {
        // Slots are matched by name, so the entries may come in any order, and a slot without an
        // entry is left alone.
        const std::string value = list.Values(CustomColorName(i));
        if (value.empty())
            continue;
        try {
            // stoul throws on text that does not start with a number and on one too large; the
            // mask drops whatever lies above the low 24 bits.
            const vcl::TColor color = static_cast<vcl::TColor>(std::stoul(value, nullptr, 16) & 0xFFFFFFu);
            QColorDialog::setCustomColor(i, vcl::ToQColor(color));
        } catch (const std::exception&) {
            // A damaged entry keeps the slot as it was.
        }
    }
}

// T_ColorPopup -------------------------------------------------------------------------------------

const std::array<vcl::TColor, 40>& T_ColorPopup::PaletteColors() { return colorpicker::PaletteColors(); }

T_ColorPopup::T_ColorPopup(QWidget* owner) : owner_(owner), customText_("その他の色..."_sj)
{
    historyColors_.fill(vcl::clWindow);
    QMenu* menu = Menu();
    gridAction_ = new QWidgetAction(menu);
    grid_ = new QWidget;
    QWidget* grid = grid_;
    auto* layout = new QGridLayout(grid);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);
    auto add = [this, grid](TKind kind, vcl::TColor color) {
        auto* cell = new T_ColorCell(*this, kind, color, grid);
        // The kind and colour are read at the moment of the click, so a cell recoloured by
        // RefreshCells() reports its new colour. With grid_ as the context, the connection ends
        // when the grid is destroyed.
        QObject::connect(cell, &QAbstractButton::clicked, grid_,
                         vcl::GuardedSlot([this, cell] { ClickEntry(cell->Kind(), cell->Color()); }));
        return cell;
    };
    automaticButton_ = add(kAutomatic, defaultColor_);
    layout->addWidget(automaticButton_, 0, 0, 1, kColumns);
    const auto& colors = PaletteColors();
    for (int i = 0; i < static_cast<int>(colors.size()); ++i) {
        QAbstractButton* cell = add(kPalette, colors[static_cast<size_t>(i)]);
        paletteButtons_.push_back(cell);
        // Row 0 belongs to the automatic entry. With 8 columns the last of the 40 colours, index
        // 39, lands in row 1 + 39 / 8 = 5, column 7, just above the separator in row 6.
        layout->addWidget(cell, 1 + i / kColumns, i % kColumns);
    }
    auto* separator = new QFrame(grid);
    separator->setFrameShape(QFrame::HLine);
    separator->setFrameShadow(QFrame::Sunken);
    separator_ = separator;
    layout->addWidget(separator, 6, 0, 1, kColumns);
    for (int i = 0; i < kHistoryCells; ++i) {
        QAbstractButton* cell = add(kHistory, historyColors_[static_cast<size_t>(i)]);
        historyButtons_.push_back(cell);
        layout->addWidget(cell, 7, i);
    }
    otherButton_ = add(kOther, vcl::clNone);
    layout->addWidget(otherButton_, 8, 0, 1, kColumns);
    // The action takes ownership of the grid, and the menu owns the action, so neither is deleted
    // by hand.
    gridAction_->setDefaultWidget(grid);
    menu->addAction(gridAction_);
    // The menu takes its entries from its items each time it opens (none here): the palette goes
    // back in after that, as this handler was connected after the menu's own.
    QObject::connect(menu, &QMenu::aboutToShow, grid_, vcl::GuardedSlot([this] { AboutToShow(); }));
    // A tool button drops its menu just below itself; the palette moves up onto the bar once
    // the menu has taken its place.
    struct ShowWatch : QObject {
        explicit ShowWatch(T_ColorPopup& popup, QObject* parent) : QObject(parent), popup_(popup) {}
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Show)
                popup_.PlaceOverToolBar();
            return false;
        }
        T_ColorPopup& popup_;
    };
    menu->installEventFilter(new ShowWatch(*this, grid_));
}

T_ColorPopup::~T_ColorPopup() = default;

void T_ColorPopup::AboutToShow()
{
    // Called before the cells are refreshed, so that colours the handler sets show in this very
    // opening.
    if (OnPopup)
        OnPopup(this);
    QMenu* menu = Menu();
    if (!menu->actions().contains(gridAction_))
        menu->addAction(gridAction_);
    RefreshCells();
}

void T_ColorPopup::SetCustomText(const std::string& text)
{
    customText_ = text;
    otherButton_->update();
}

void T_ColorPopup::SetUseDefault(bool value)
{
    if (useDefault_ == value)
        return;
    useDefault_ = value;
    automaticButton_->setVisible(value);
}

void T_ColorPopup::SetUseCustom(bool value)
{
    if (useCustom_ == value)
        return;
    useCustom_ = value;
    // The separator follows the other-colours entry, not the history cells.
    separator_->setVisible(value);
    otherButton_->setVisible(value);
}

void T_ColorPopup::SetUseHist(bool value)
{
    if (useHist_ == value)
        return;
    useHist_ = value;
    for (QAbstractButton* cell : historyButtons_)
        cell->setVisible(value);
}

// Finds the tool bar at the point, either directly or as the parent of the widget there, and
// returns a height 2 pixels above its lower edge: 58 for a bar ending at 60. Without a tool bar
// the point's own y comes back.
int T_ColorPopup::PopupTop(QPoint point)
{
    QWidget* under = QApplication::widgetAt(point);
    QToolBar* bar = qobject_cast<QToolBar*>(under);
    if (!bar && under)
        bar = qobject_cast<QToolBar*>(under->parentWidget());
    if (!bar)
        return point.y();
    return bar->mapToGlobal(QPoint(0, bar->height())).y() - 2;
}

void T_ColorPopup::Popup(int x, int y) { Menu()->popup(QPoint(x, PopupTop(QPoint(x, y)))); }

bool T_ColorPopup::PlaceOverToolBar()
{
    QMenu* menu = Menu();
    // The pixel just above the menu: the button it dropped from, when it dropped from one.
    const QPoint above(menu->x() + 1, menu->y() - 1);
    const int top = PopupTop(above);
    // An unchanged height means no tool bar was found, and a height equal to the menu's means it
    // is already in place. For a menu at 62 under a bar ending at 62, the probe is at 61 and the
    // result is 60, so the menu moves up by 2.
    if (top == above.y() || top == menu->y())
        return false;
    menu->move(menu->x(), top);
    return true;
}

void T_ColorPopup::SetHistory(const std::string& commaText)
{
    // The full text is kept, though only the first kHistoryCells names are shown; AddHistory()
    // builds on it. When there are fewer names, the remaining cells keep their colours.
    history_ = commaText;
    vcl::TStringList names;
    names.SetCommaText(commaText);
    for (int i = 0; i < kHistoryCells && i < names.Count(); ++i) {
        try {
            historyColors_[static_cast<size_t>(i)] = vcl::StringToColor(names[i]);
        } catch (const std::exception&) {
            // The cell keeps its colour.
        }
    }
    RefreshCells();
}

void T_ColorPopup::SetDefaultColor(vcl::TColor color)
{
    defaultColor_ = color;
    RefreshCells();
}

void T_ColorPopup::RefreshCells()
{
    static_cast<T_ColorCell*>(automaticButton_)->SetColor(defaultColor_);
    for (int i = 0; i < kHistoryCells; ++i)
        static_cast<T_ColorCell*>(historyButtons_[static_cast<size_t>(i)])->SetColor(historyColors_[static_cast<size_t>(i)]);
    // The palette colours are fixed, but the black ring depends on FrameColor, so these cells
    // still need a repaint.
    for (QAbstractButton* cell : paletteButtons_)
        cell->update();
}

void T_ColorPopup::AddHistory(vcl::TColor color)
{
    vcl::TStringList names;
    names.SetCommaText(history_);
    // The newest colour goes first and the oldest names fall off the end beyond kHistoryMax. An
    // equal name already in the list is not looked for, so a repeated colour takes another place.
    names.Insert(0, vcl::ColorToString(color));
    while (names.Count() > kHistoryMax)
        names.Delete(names.Count() - 1);
    SetHistory(names.CommaText());
}

// Cancelling the dialog returns early: LastColor, CustomColors and the history stay as they were
// and OnClick is not called. Colours clicked directly in the grid do not enter the history.
void T_ColorPopup::ClickEntry(TKind kind, vcl::TColor color)
{
    if (kind == kSeparator)
        return;
    Menu()->hide();
    if (kind == kOther) {
        T_ColorDialog dialog(owner_);
        dialog.SetCustomColors(CustomColors);
        dialog.SetColor(LastColor);
        if (vcl::RunModal(dialog) != vcl::mrOk)
            return;
        CustomColors = dialog.CustomColors();
        color = dialog.Color();
        AddHistory(color);
    }
    // Set before OnClick, so the handler already sees the new value and the next dialog starts
    // from it.
    LastColor = color;
    if (OnClick)
        OnClick(this, color);
}

} // namespace orrelin
