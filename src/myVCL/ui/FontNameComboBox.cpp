/*
 * Gathers the installed font families and shows a filtered choice of them in a combo that draws
 * its own rows. ScreenFontFaces feeds a family list shared by the combos; Refill puts what rule_
 * selects from it into rows, each with its kind bits, which the row delegate reads back while
 * painting. Setters that change the rule call Refill, which restores the value, while setters of
 * the icon and typeface looks only repaint. Changes of the value end in Changed, which updates the
 * bound control and then tells OnChange.
 */
#include "myVCL/ui/FontNameComboBox.h"

#include "platform/vcl/Guard.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/Codepage932.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QFontDatabase>
#include <QFontInfo>
#include <QPainter>
#include <QPalette>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QSet>
#include <QStyledItemDelegate>

#include <algorithm>
#include <memory>
#include <optional>

namespace orrelin {

namespace {

// Each row keeps its family's kind bits under this role, where RowIcon reads them. It lies above
// Qt::UserRole, clear of the roles Qt uses itself.
constexpr int kKindRole = Qt::UserRole + 1;
constexpr int kIconSize = 16;

} // namespace

// Only the last bracket pair is cut, and only with a blank before it and some name in front: "A
// [B] [C]" gives "A [B]", while "A[B]" comes back unchanged.
QString FamilyWithoutFoundry(const QString& family)
{
    static const QRegularExpression foundry(QStringLiteral("^(.+) \\[[^\\[\\]]*\\]$"));
    const QRegularExpressionMatch match = foundry.match(family);
    return match.hasMatch() ? match.captured(1) : family;
}

// What the font system reports, one face per family. Families the font system keeps for its own
// use are not for the screen's lists.
std::vector<TFontFace> ScreenFontFaces()
{
    std::vector<TFontFace> faces;
    QSet<QString> seen;
    for (const QString& family : QFontDatabase::families()) {
        if (QFontDatabase::isPrivateFamily(family))
            continue;
        const QString name = FamilyWithoutFoundry(family);
        // Names are compared without regard to case, so a second foundry's face, or the same name
        // in other letters, adds no further row.
        if (seen.contains(name.toCaseFolded()))
            continue;
        seen.insert(name.toCaseFolded());
        TFontFace face;
        face.Name = win::QStringToSjis(name);
        // The font system is asked by its own full name, foundry included, so the answers belong
        // to the very face that was met first.
        face.TypeBits = QFontDatabase::isSmoothlyScalable(family) ? kFontTrueType : kFontRaster;
        face.FixedPitch = QFontDatabase::isFixedPitch(family);
        const QList<QFontDatabase::WritingSystem> systems = QFontDatabase::writingSystems(family);
        // Japanese is tested first and wins. A face counts as a symbol font only when it has no
        // Latin letters; a text font that also holds symbols keeps the charset TFontFace starts
        // with.
        if (systems.contains(QFontDatabase::Japanese))
            face.Charset = kShiftJisCharset;
        else if (systems.contains(QFontDatabase::Symbol) && !systems.contains(QFontDatabase::Latin))
            face.Charset = kSymbolCharset;
        faces.push_back(std::move(face));
    }
    return faces;
}

namespace {

// Empty until first used or set. SharedFontList and SetSharedFontList both reach the list through
// here, so there is one copy for the whole program.
std::optional<TFontFamilyList>& SharedList()
{
    static std::optional<TFontFamilyList> list;
    return list;
}

// The two kind icons, drawn once: a double "T" for outline fonts and a small printer.
const QPixmap& KindIcon(int icon)
{
    // Drawn at the first call and not at program start, because a QPixmap needs the application
    // object to exist.
    static const QPixmap trueType = [] {
        QPixmap pixmap(kIconSize, kIconSize);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        QFont font(QStringLiteral("Sans Serif"));
        font.setPixelSize(11);
        font.setBold(true);
        p.setFont(font);
        p.setPen(QColor(0x80, 0x80, 0x80));
        p.drawText(QRect(0, 0, 11, 12), Qt::AlignCenter, QStringLiteral("T"));
        p.setPen(Qt::black);
        p.drawText(QRect(5, 4, 11, 12), Qt::AlignCenter, QStringLiteral("T"));
        return pixmap;
    }();
    static const QPixmap printer = [] {
        QPixmap pixmap(kIconSize, kIconSize);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setPen(Qt::black);
        p.setBrush(Qt::white);
        p.drawRect(4, 1, 7, 5);
        p.setBrush(QColor(0xC0, 0xC0, 0xC0));
        p.drawRect(1, 6, 13, 6);
        p.setBrush(Qt::white);
        p.drawRect(4, 10, 7, 4);
        return pixmap;
    }();
    // Anything but 1 gets the printer, so a caller must sort out 0, no icon, beforehand, as paint
    // does.
    return icon == 1 ? trueType : printer;
}

} // namespace

// Draws a row as the combo's owner: the kind icon, then the name, in its own face if asked.
class TFontNameComboBox::TRowDelegate : public QStyledItemDelegate {
public:
    // The combo is the delegate's parent and deletes it, so nobody else has to own it.
    explicit TRowDelegate(TFontNameComboBox& combo) : QStyledItemDelegate(&combo), combo_(combo) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The 20 extra pixels are the icon column of paint: 2 before the icon, 16 for it and 2
        // behind. They are added even while icons are hidden.
        return QSize(QStyledItemDelegate::sizeHint(option, index).width() + 20, combo_.ItemHeight());
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        const QPalette& palette = option.palette;
        painter->fillRect(option.rect, selected ? palette.highlight() : palette.base());
        // The background is already filled here, so a row without a valid index still shows as an
        // empty one.
        if (!index.isValid())
            return;
        painter->save();
        if (combo_.TextFontFace()) {
            QFont face(index.data(Qt::DisplayRole).toString());
            // Leaves 4 pixels of air in the row but never goes below 8: a row of 16 gives letters
            // of 12, a row of 10 gives 8 instead of 6.
            face.setPixelSize(std::max(8, combo_.ItemHeight() - 4));
            painter->setFont(face);
        } else {
            painter->setFont(combo_.font());
        }
        int textLeft = option.rect.left() + 2;
        if (combo_.IconVisible()) {
            const int icon = combo_.RowIcon(index.row());
            // A row without an icon still moves its text by the full column, so the names stay
            // aligned. The icon is centred in height: a row of 20 puts it 2 pixels down.
            if (icon != 0)
                painter->drawPixmap(option.rect.left() + 2, option.rect.top() + (option.rect.height() - kIconSize) / 2,
                                    KindIcon(icon));
            textLeft = option.rect.left() + 20;
        }
        QColor text = selected ? palette.highlightedText().color() : palette.text().color();
        // Comes after the choice by selection so that a disabled combo is grey even on its
        // selected row.
        if (!combo_.isEnabled())
            text = palette.color(QPalette::Disabled, QPalette::Text);
        painter->setPen(text);
        const QRect area(textLeft, option.rect.top(), option.rect.right() - textLeft, option.rect.height());
        painter->drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          index.data(Qt::DisplayRole).toString());
        painter->restore();
    }

private:
    TFontNameComboBox& combo_;
};

const TFontFamilyList& TFontNameComboBox::SharedFontList()
{
    std::optional<TFontFamilyList>& list = SharedList();
    if (!list)
        // The desktop's printing goes through the same font system, so no printer adds families
        // of its own; none is marked as found on a printer only.
        list = TFontFamilyList::Build(ScreenFontFaces(), nullptr);
    return *list;
}

// Combos that already exist are not told; they keep their rows until something makes them call
// Refill.
void TFontNameComboBox::SetSharedFontList(TFontFamilyList list) { SharedList() = std::move(list); }

TFontNameComboBox::TFontNameComboBox(QWidget* owner) : QComboBox(owner)
{
    setEditable(false);
    setItemDelegate(new TRowDelegate(*this));
    // A name no family has (ShowValue) is the placeholder text, which reads as the value, not
    // as a hint.
    QPalette letters = palette();
    // Each group takes its own button text colour, so an unlisted name still looks disabled when
    // the combo is.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        letters.setColor(group, QPalette::PlaceholderText, letters.color(group, QPalette::ButtonText));
    setPalette(letters);
    // Qt sends activated only for a choice by the user, not for setCurrentIndex. That is why
    // SetValue and ShowValue call Changed themselves, and why one change is not reported twice.
    connect(this, &QComboBox::activated, this, vcl::GuardedSlot([this](int) { Changed(); }));
    Refill();
}

std::string TFontNameComboBox::Value() const
{
    // A chosen row comes first. The user can pick a row while unlisted_ still holds a name, and
    // that name then no longer counts.
    return currentIndex() >= 0 ? win::QStringToSjis(itemText(currentIndex())) : unlisted_;
}

void TFontNameComboBox::SetValue(std::string_view name)
{
    const int index = FontValueIndex(Names(), name);
    // Must be read before the clear below. Going from an unlisted name to no row leaves the index
    // at -1, yet Value changes, so Changed has to run.
    const bool wasUnlisted = !unlisted_.empty();
    unlisted_.clear();
    setPlaceholderText({});
    if (index == currentIndex() && !wasUnlisted)
        return;
    setCurrentIndex(index);
    Changed();
}

void TFontNameComboBox::ShowValue(std::string_view name)
{
    const std::vector<std::string> names = Names();
    const int index = FontValueIndex(names, name);
    // An index alone does not prove a match, since FontValueIndex can fall back to the first
    // family for an unknown name. The name found is therefore compared again.
    if (name.empty() || (index >= 0 && vcl::AnsiSameText(names[static_cast<size_t>(index)], name))) {
        SetValue(name);
        return;
    }
    // Showing the same unlisted name again changes nothing, so OnChange stays quiet. Refill relies
    // on this when it puts such a name back.
    if (currentIndex() < 0 && unlisted_ == name)
        return;
    unlisted_ = std::string(name);
    // With no row chosen the box reads its placeholder text.
    setPlaceholderText(win::SjisToQString(unlisted_));
    setCurrentIndex(-1);
    Changed();
}

// Entry i is the text of row i, which lets SetValue use an index found in this list directly as a
// row number.
std::vector<std::string> TFontNameComboBox::Names() const
{
    std::vector<std::string> names;
    names.reserve(static_cast<size_t>(count()));
    for (int i = 0; i < count(); ++i)
        names.push_back(win::QStringToSjis(itemText(i)));
    return names;
}

int TFontNameComboBox::RowIcon(int index) const
{
    // Also covers -1, no row chosen.
    if (index < 0 || index >= count())
        return 0;
    return FontIconOf(itemData(index, kKindRole).toUInt(), rule_.CollectFilters, iconPriority_);
}

void TFontNameComboBox::Refill()
{
    // Value and the unlisted state must be saved first, because clear() takes the chosen row away.
    const std::string value = Value();
    const bool unlisted = currentIndex() < 0 && !unlisted_.empty();
    {
        // Keeps listeners from seeing the half-built list. The block ends before the value is
        // restored.
        const QSignalBlocker quiet(this);
        clear();
        for (const TFontFamily& family : rule_.Select(SharedFontList())) {
            addItem(win::SjisToQString(family.Name));
            setItemData(count() - 1, QVariant::fromValue(family.Kind), kKindRole);
        }
        // Qt may make the first added row current by itself. If row 0 stayed current and the old
        // family had been filtered out, SetValue would land on row 0, see no difference and skip
        // Changed although Value is new. Starting from -1, a restored family runs Changed even
        // when it is the same as before.
        setCurrentIndex(-1);
    }
    if (unlisted)
        ShowValue(value);
    else if (!value.empty())
        SetValue(value);
}

void TFontNameComboBox::Changed()
{
    // The control is updated before OnChange, so a handler finds it already in step. Only the
    // family is replaced; its size and style stay.
    if (changeControl_) {
        QFont font = changeControl_->font();
        font.setFamily(win::SjisToQString(Value()));
        changeControl_->setFont(font);
    }
    if (OnChange)
        OnChange();
}

void TFontNameComboBox::SetItemHeight(int height)
{
    if (height == itemHeight_)
        return;
    itemHeight_ = height;
    // Letters higher than the row shrink to it, but not below a readable 12 pixels.
    if (itemHeight_ < LetterHeight()) {
        QFont smaller = font();
        // With a height of 10 and letters of 15 the font becomes 12 pixels. That change of font
        // runs changeEvent, which finds the row lower than the letters and raises itemHeight_ to
        // their height.
        smaller.setPixelSize(std::max(itemHeight_, 12));
        setFont(smaller);
    }
    // The rows are measured again only when the list is made anew; Refill puts the value back.
    Refill();
}

// QFontInfo gives the real pixel size even for a font set in points, where QFont::pixelSize would
// answer -1.
int TFontNameComboBox::LetterHeight() const { return QFontInfo(font()).pixelSize(); }

void TFontNameComboBox::SetCollectFilters(TFontNameFilters filters)
{
    // An unchanged set must not reach Refill, which would run Changed for the chosen family. The
    // other rule setters return early in the same way.
    if (filters == rule_.CollectFilters)
        return;
    rule_.CollectFilters = filters;
    Refill();
}

void TFontNameComboBox::SetExclusiveFilters(TFontNameFilters filters)
{
    if (filters == rule_.ExclusiveFilters)
        return;
    // The new set is worked out from the old one and the one asked for together, not stored
    // directly.
    rule_.ExclusiveFilters = NextExclusiveFilters(rule_.ExclusiveFilters, filters);
    Refill();
}

void TFontNameComboBox::SetVisibleFontNames(const std::vector<std::string>& names)
{
    if (names == rule_.VisibleFontNames)
        return;
    // The list being assigned goes first and the opposite list second; SetInvisibleFontNames
    // passes them the other way round.
    AssignFontNames(rule_.VisibleFontNames, rule_.InvisibleFontNames, names);
    Refill();
}

void TFontNameComboBox::SetInvisibleFontNames(const std::vector<std::string>& names)
{
    if (names == rule_.InvisibleFontNames)
        return;
    AssignFontNames(rule_.InvisibleFontNames, rule_.VisibleFontNames, names);
    Refill();
}

void TFontNameComboBox::SetIconVisible(bool visible)
{
    if (visible == iconVisible_)
        return;
    iconVisible_ = visible;
    update();
    // The drop-down list is a widget of its own, so repainting the combo alone would leave an open
    // list as it was. The rows stay the same, so no Refill is needed and Changed does not run.
    view()->viewport()->update();
}

void TFontNameComboBox::SetIconPriority(TFontIconPriority priority)
{
    if (priority == iconPriority_)
        return;
    iconPriority_ = priority;
    update();
    view()->viewport()->update();
}

void TFontNameComboBox::SetTextFontFace(bool on)
{
    if (on == textFontFace_)
        return;
    textFontFace_ = on;
    update();
    view()->viewport()->update();
}

void TFontNameComboBox::SetChangeControl(QWidget* control)
{
    if (control == changeControl_)
        return;
    // Otherwise the end of the former control would clear the pointer to the new one.
    disconnect(changeControlGone_);
    changeControl_ = control;
    if (!control)
        return;
    changeControlGone_ = connect(control, &QObject::destroyed, this,
                                 vcl::GuardedSlot([this] { changeControl_ = nullptr; }));
    // The control is already bound here. If this moves the combo to another row, Changed writes
    // that row's family back, so a control whose family is not listed takes the one SetValue falls
    // back to.
    SetValue(win::QStringToSjis(control->font().family()));
}

void TFontNameComboBox::resizeEvent(QResizeEvent* event)
{
    QComboBox::resizeEvent(event);
    // The rows follow the control's height; a change of font made by that does not size again.
    if (sizing_ || event->size().height() < 7)
        return;
    sizing_ = true;
    SetItemHeight(event->size().height() - 6);
    sizing_ = false;
}

void TFontNameComboBox::changeEvent(QEvent* event)
{
    QComboBox::changeEvent(event);
    if (event->type() == QEvent::FontChange && itemHeight_ < LetterHeight()) {
        // Set directly and not through SetItemHeight, whose Refill would run Changed although only
        // the letters grew. The new layout of the view measures the rows again.
        itemHeight_ = LetterHeight();
        view()->doItemsLayout();
    } else if (event->type() == QEvent::EnabledChange) {
        update();
    }
}

} // namespace orrelin
