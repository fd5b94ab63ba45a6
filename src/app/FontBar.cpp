/*
 * Carries the values of three combos to the selection of a rich-text editor and back. A pick from
 * a list runs CloseUp, which stores the picked value in a field, gives the editor the focus and
 * reloads the combos from the selection, and then Changed, which applies the stored value. This
 * order matters, because after the reload the combos no longer hold the pick. Keys reach KeyDown
 * through the event filter and apply the combo's present content directly. The counter lock_ keeps
 * Changed from applying anything while code fills the combos.
 */
#include "app/FontBar.h"

#include "editors/RichBatch.h"
#include "editors/RichEditEx.h"
#include "myVCL/ui/FontNameComboBox.h"
#include "pages/NoteSheet.h"
#include "platform/richedit/RichEditDefs.h"
#include "platform/vcl/Guard.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/Codepage932.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolBar>

#include <array>
#include <cmath>
#include <cstdlib>

namespace orrelin {

using namespace win::literals;
using namespace richedit;

namespace {

constexpr int kTwipsPerPoint = 20;
constexpr std::array<int, 16> kSizes{8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};
// The character sets in the order of the combo's items.
constexpr std::array<int, 7> kCharsets{128, 0, 161, 162, 186, 238, 204};

bool ListShown(const QComboBox* combo) { return combo->view() && combo->view()->isVisible(); }

} // namespace

int CharsetItemIndex(int charset)
{
    // Starts at 1 because item 0 is also the answer for a character set that is not in the table:
    // 238 gives 5, while 128 and 77 both give 0.
    for (size_t i = 1; i < kCharsets.size(); ++i)
        if (kCharsets[i] == charset)
            return static_cast<int>(i);
    return 0;
}

int CharsetOfItem(int index)
{
    // A combo without a current item reports -1, which falls to 128 like any other index outside
    // the table.
    return index >= 0 && index < static_cast<int>(kCharsets.size()) ? kCharsets[static_cast<size_t>(index)] : 128;
}

std::optional<int> TypedFontSize(const std::string& text)
{
    const std::string trimmed = vcl::Trim(text);
    if (trimmed.empty())
        return std::nullopt;
    char* end = nullptr;
    const double value = std::strtod(trimmed.c_str(), &end);
    // The whole trimmed text must be a number, so "12pt" is refused because parsing stops at the
    // p. The range test comes before the rounding: 10.5 becomes 10.6 and then 11, while 0.95 is
    // refused although it would round to 1.
    if (end != trimmed.c_str() + trimmed.size() || !std::isfinite(value) || value < 1 || value > 1638)
        return std::nullopt;
    return static_cast<int>(std::lround(value + 0.1));
}

T_FontBar::T_FontBar(QToolBar& pnlFont) : QObject(&pnlFont), band_(pnlFont)
{
    cmbFontSize = new QComboBox(&band_);
    cmbFontSize->setObjectName(QStringLiteral("cmbFontSize"));
    cmbFontSize->setEditable(true);
    cmbFontSize->setInsertPolicy(QComboBox::NoInsert);
    for (int size : kSizes)
        cmbFontSize->addItem(QString::number(size));
    cmbFontSize->setMinimumContentsLength(3);
    cmbFontCharset = new QComboBox(&band_);
    cmbFontCharset->setObjectName(QStringLiteral("cmbFontCharset"));
    // The names must stay in the order of kCharsets, since the item index is the one link between
    // a name and its character set.
    for (const char* name : {"日本語", "欧文", "ギリシャ語", "トルコ語", "バルト言語", "中央ヨーロッパ言語", "キリル言語"})
        cmbFontCharset->addItem(QString::fromUtf8(name));
    band_.addWidget(cmbFontSize);
    band_.addWidget(cmbFontCharset);
    for (QComboBox* combo : {cmbFontSize, cmbFontCharset}) {
        combo->installEventFilter(this);
        // Keys typed into an editable combo go to its line edit, so that needs the filter too; the
        // character-set combo has no line edit.
        if (combo->lineEdit())
            combo->lineEdit()->installEventFilter(this);
        connect(combo, &QComboBox::activated, this, vcl::GuardedSlot([this, combo](int) {
            CloseUp(combo);
            Changed(combo);
        }));
        // Off until the bar is first shown and then follows the node (Enable).
        combo->setEnabled(false);
    }
}

void T_FontBar::CreateFontNameCombo(const R_FontData& preset)
{
    if (FontNameCombo)
        return;
    ++lock_;
    FontNameCombo = new TFontNameComboBox(&band_);
    FontNameCombo->setObjectName(QStringLiteral("FontNameCombo"));
    // Neither printer-only nor vertical-writing faces: the text is set for the screen.
    FontNameCombo->SetCollectFilters(kDefaultCollectFilters - TFontNameFilters{fnfPrinter});
    FontNameCombo->SetItemHeight(12);
    // Placed before the band's first action, so the name stands ahead of the size although it is
    // created later.
    band_.insertWidget(band_.actions().value(0), FontNameCombo);
    FontNameCombo->installEventFilter(this);
    connect(FontNameCombo, &QComboBox::activated, this, vcl::GuardedSlot([this](int) {
        CloseUp(FontNameCombo);
        Changed(FontNameCombo);
    }));
    FontNameCombo->ShowValue(preset.FontName);
    // A preset size that is not among the items leaves the combo as it is, while fontSize_ still
    // takes the preset text.
    const int size = cmbFontSize->findText(win::SjisToQString(preset.FontSize));
    if (size >= 0)
        cmbFontSize->setCurrentIndex(size);
    cmbFontCharset->setCurrentIndex(CharsetItemIndex(preset.Charset));
    fontName_ = preset.FontName;
    fontSize_ = preset.FontSize;
    fontCharset_ = preset.Charset;
    QWidget::setTabOrder(FontNameCombo, cmbFontSize);
    QWidget::setTabOrder(cmbFontSize, cmbFontCharset);
    --lock_;
    Enable(false);
}

void T_FontBar::Enable(bool enabled)
{
    if (!FontNameCombo)
        return;
    const T_NoteSheet* sheet = RichSheet ? RichSheet() : nullptr;
    // A read-only sheet wins over `enabled`; with no sheet the caller's wish alone decides.
    const bool on = enabled && !(sheet && sheet->GetFlag(T_NoteSheet::kFlagReadOnly));
    for (QComboBox* combo : {static_cast<QComboBox*>(FontNameCombo), cmbFontSize, cmbFontCharset})
        combo->setEnabled(on);
}

T_RichEditEx* T_FontBar::Editor() const
{
    T_NoteSheet* sheet = RichSheet ? RichSheet() : nullptr;
    return sheet ? &sheet->RichEditor() : nullptr;
}

void T_FontBar::Sync()
{
    const T_RichEditEx* editor = Editor();
    if (!editor)
        return;
    const CHARFORMAT format = editor->GetCharFormat();
    ++lock_;
    // The face the text asks for, also when it is not installed and a stand-in draws it.
    if (FontNameCombo)
        FontNameCombo->ShowValue(format.szFaceName);
    // Heights are in twips, so 240 shows as 12; the integer division drops a fraction, and 210
    // shows as 10. Setting the text instead of an index also shows sizes that are not in the list.
    cmbFontSize->setCurrentText(QString::number(format.yHeight / kTwipsPerPoint));
    cmbFontCharset->setCurrentIndex(CharsetItemIndex(format.bCharSet));
    --lock_;
}

std::optional<R_FontData> T_FontBar::Choice() const
{
    if (!FontNameCombo)
        return std::nullopt;
    R_FontData data;
    data.Charset = CharsetOfItem(cmbFontCharset->currentIndex());
    data.FontName = FontNameCombo->Value();
    data.FontSize = win::QStringToSjis(cmbFontSize->currentText());
    return data;
}

void T_FontBar::ApplyName(const std::string& name)
{
    T_RichEditEx* editor = Editor();
    if (!editor || name.empty())
        return;
    const T_RichBatch batch(*editor);
    CHARFORMAT cf;
    // The mask limits the change to the face, so the size and the other attributes of the
    // selection are left alone.
    cf.dwMask = CFM_FACE;
    cf.szFaceName = name;
    editor->SetCharFormat(SCF_SELECTION, cf);
}

void T_FontBar::ApplySize(int points)
{
    T_RichEditEx* editor = Editor();
    if (!editor || points <= 0)
        return;
    const T_RichBatch batch(*editor);
    CHARFORMAT cf;
    cf.dwMask = CFM_SIZE;
    cf.yHeight = points * kTwipsPerPoint;
    editor->SetCharFormat(SCF_SELECTION, cf);
}

void T_FontBar::ApplyCharset(int charset)
{
    T_RichEditEx* editor = Editor();
    if (!editor)
        return;
    const T_RichBatch batch(*editor);
    CHARFORMAT cf;
    cf.dwMask = CFM_CHARSET;
    cf.bCharSet = static_cast<uint8_t>(charset);
    editor->SetCharFormat(SCF_SELECTION, cf);
}

void T_FontBar::Changed(QComboBox* sender)
{
    // Does nothing while code fills the combos, while the list is still open, while the bar is
    // hidden, or when there is no rich-text node to change.
    if (lock_ > 0 || ListShown(sender) || !band_.isVisible() || !Editor())
        return;
    if (sender == cmbFontCharset)
        ApplyCharset(fontCharset_);
    else if (sender == cmbFontSize)
        ApplySize(TypedFontSize(fontSize_).value_or(9));
    else
        ApplyName(fontName_);
    Sync();
}

void T_FontBar::CloseUp(QComboBox* sender)
{
    if (sender == cmbFontCharset)
        fontCharset_ = CharsetOfItem(sender->currentIndex());
    else if (sender == cmbFontSize)
        fontSize_ = win::QStringToSjis(sender->currentText());
    else
        fontName_ = FontNameCombo->Value();
    FocusEditor();
    Sync();
}

bool T_FontBar::KeyDown(QComboBox* sender, int key)
{
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (sender == cmbFontCharset) {
            ApplyCharset(CharsetOfItem(sender->currentIndex()));
        } else if (sender == cmbFontSize) {
            // A text that is no number changes nothing.
            if (const auto points = TypedFontSize(win::QStringToSjis(sender->currentText())))
                ApplySize(*points);
        } else {
            ApplyName(FontNameCombo->Value());
        }
        // With the list still open the focus stays in the combo; otherwise Sync replaces the typed
        // text by what the selection now has.
        if (!ListShown(sender)) {
            Sync();
            FocusEditor();
        }
        return true;
    case Qt::Key_Escape:
        Sync();
        FocusEditor();
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
        // An arrow key opens a closed list; with the list open the key is passed on, so that it
        // can move through the items.
        if (ListShown(sender))
            return false;
        sender->showPopup();
        return true;
    default:
        return false;
    }
}

void T_FontBar::FocusEditor()
{
    T_RichEditEx* editor = Editor();
    if (editor && editor->isVisible())
        editor->setFocus();
}

bool T_FontBar::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        QComboBox* combo = qobject_cast<QComboBox*>(watched);
        // The watched object may be a combo's line edit, whose parent is the combo.
        if (!combo && watched->parent())
            combo = qobject_cast<QComboBox*>(watched->parent());
        if (combo && (combo == FontNameCombo || combo == cmbFontSize || combo == cmbFontCharset)
            && KeyDown(combo, static_cast<QKeyEvent*>(event)->key()))
            return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace orrelin
