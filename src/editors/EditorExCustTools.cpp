/*
 * Binds the dialog's controls to editor settings: bracket pairs in a grid, reserved words in a
 * memo, and the colours and marks of the chosen element. Loading puts the data into the controls,
 * and user input comes back through signals and the colour boxes' OnChange. The bracket and word
 * binders keep edits to themselves until they are saved, whereas the colour binder writes straight
 * into the objects it points at. Program-made changes run inside a T_CustUpdate, so that they are
 * neither taken for input nor reported through OnChange. The controls must be bound before
 * anything is loaded.
 */
#include "editors/EditorExCustTools.h"

#include "editors/EditorExCust.h"
#include "platform/vcl/Guard.h"
#include "platform/win/Codepage932.h"
#include "platform/win/Exception.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>

#include <algorithm>

namespace orrelin {

using namespace win::literals;

namespace {

using win::Q;
using win::S;

// A binding the binders need is missing, or an element they cannot list was asked for.
constexpr std::array<vcl::TFontStyle, 4> kStyles = {vcl::TFontStyle::fsBold, vcl::TFontStyle::fsItalic,
                                                    vcl::TFontStyle::fsUnderline, vcl::TFontStyle::fsStrikeOut};

// The line without the blanks and control characters at either end (a full-width space stays).
std::string Trimmed(const QString& line)
{
    // Works on the code page 932 bytes. A full-width space is the pair 0x81 0x40, both above 0x20,
    // so it is kept.
    const std::string text = S(line);
    // The cast matters where char is signed: a lead byte such as 0x81 would be negative there,
    // count as a blank and be cut off.
    const auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    const auto first = std::find_if_not(text.begin(), text.end(), blank);
    // base() turns the reverse position into the one just past the last kept character. For a line
    // of blanks only, first is the end and last is the beginning, so the result is empty.
    const auto last = std::find_if_not(text.rbegin(), text.rend(), blank).base();
    return first < last ? std::string(first, last) : std::string();
}

} // namespace

// T_CustomCust ------------------------------------------------------------------------------------

void T_CustomCust::Changed()
{
    // Handlers call this after a change, and the check keeps a load or repaint in progress from
    // being reported as an edit.
    if (!Updating() && OnChange)
        OnChange(*this);
}

// T_FontColorCust ---------------------------------------------------------------------------------

T_FontColorCust::~T_FontColorCust()
{
    // The boxes outlive their binder in the dialog: they must no longer call it.
    SetColorBox(kForeground, nullptr);
    SetColorBox(kBackground, nullptr);
}

// A box has a single OnChange, so binding takes it over from whatever was set before. The previous
// box is released first, which also makes it harmless to bind the same box again; null just
// unbinds.
void T_FontColorCust::SetColorBox(int kind, T_ColorBox* box)
{
    if (kind != kForeground && kind != kBackground)
        return;
    T_ColorBox*& slot = kind == kForeground ? foreground_ : background_;
    if (slot)
        slot->OnChange = nullptr;
    slot = box;
    if (box)
        box->OnChange = [this, box] { ColorChange(box); };
}

// The index follows kStyles: 0 bold, 1 italic, 2 underline, 3 strikeout. The old connection is cut
// first, since a box bound twice would otherwise call StyleClick twice.
void T_FontColorCust::SetStyleCheckBox(int index, QCheckBox* box)
{
    if (index < 0 || index >= static_cast<int>(styles_.size()))
        return;
    const auto i = static_cast<size_t>(index);
    QObject::disconnect(styleHooks_[i]);
    styles_[i] = box;
    // clicked is emitted for user actions but not for setChecked, so SetStyle can set the boxes
    // without coming back here.
    if (box)
        styleHooks_[i] = connect(box, &QCheckBox::clicked, this, vcl::GuardedSlot([this] { StyleClick(); }));
}

// A style without a bound box counts as off.
vcl::TFontStyles T_FontColorCust::GetStyle() const
{
    vcl::TFontStyles style;
    for (size_t i = 0; i < styles_.size(); ++i)
        if (styles_[i] && styles_[i]->isChecked())
            style.Include(kStyles[i]);
    return style;
}

void T_FontColorCust::SetStyle(vcl::TFontStyles style)
{
    for (size_t i = 0; i < styles_.size(); ++i)
        if (styles_[i])
            styles_[i]->setChecked(style.Contains(kStyles[i]));
}

void T_FontColorCust::SetStylesEnabled(bool enabled)
{
    for (QCheckBox* box : styles_)
        if (box)
            box->setEnabled(enabled);
}

// Both accessors check the binding at the point of use, so the other methods can work with a
// reference and need no null test of their own.
T_ColorBox& T_FontColorCust::ForegroundBox() const
{
    if (!foreground_)
        vcl::AssertionFailure("EditorExCustTools");
    return *foreground_;
}

T_ColorBox& T_FontColorCust::BackgroundBox() const
{
    if (!background_)
        vcl::AssertionFailure("EditorExCustTools");
    return *background_;
}

// Callers hold a T_CustUpdate around this, so that a box reacting to the new value cannot write a
// half-shown colour back into the data.
void T_FontColorCust::ShowColor(const ted::TEditorColor& color)
{
    ForegroundBox().SetSelected(color.Color);
    BackgroundBox().SetSelected(color.BkColor);
    SetStyle(color.Style);
}

void T_FontColorCust::TakeColor(ted::TEditorColor& color) const
{
    color.Color = ForegroundBox().Selected();
    color.BkColor = BackgroundBox().Selected();
    color.Style = GetStyle();
}

// T_CustBrackets ----------------------------------------------------------------------------------

QTableWidget& T_CustBrackets::Grid() const
{
    if (!grid_)
        vcl::AssertionFailure("EditorExCustTools");
    return *grid_;
}

// Moves the binder to another grid, or detaches it on null. The stored colours belong to the rows
// of the old grid and are dropped with it; LoadFromBrackets has to fill the new one.
void T_CustBrackets::SetEditor(QTableWidget* grid)
{
    for (const QMetaObject::Connection& hook : gridHooks_)
        QObject::disconnect(hook);
    gridHooks_.clear();
    if (grid_)
        grid_->removeEventFilter(this);
    colors_.clear();
    grid_ = grid;
    if (!grid)
        return;
    gridHooks_.push_back(connect(grid, &QTableWidget::currentCellChanged, this,
                                 vcl::GuardedSlot([this] { SelectCell(); })));
    gridHooks_.push_back(connect(grid, &QTableWidget::cellChanged, this,
                                 vcl::GuardedSlot([this](int row, int) { StringsChange(row); })));
    // The filter on the grid is what catches Ctrl+Delete, see eventFilter.
    grid->installEventFilter(this);
}

// Rebuilds the rows and the parallel colors_, where entry i is the colour of row i. The cells and
// the colour must both be there before PaintRow, which reads them by row.
void T_CustBrackets::LoadFromBrackets(const std::vector<T_BracketPair>& brackets)
{
    T_CustUpdate update(*this);
    QTableWidget& grid = Grid();
    colors_.clear();
    grid.setRowCount(0);
    for (const T_BracketPair& pair : brackets) {
        const int row = grid.rowCount();
        grid.insertRow(row);
        grid.setItem(row, 0, new QTableWidgetItem(Q(pair.LeftBracket)));
        grid.setItem(row, 1, new QTableWidgetItem(Q(pair.RightBracket)));
        colors_.push_back(pair.ItemColor);
        PaintRow(row);
    }
    UpdateAddRow();
    // SelectCell ignores this move because an update is running, so the first pair's colour is
    // shown by hand below.
    grid.setCurrentCell(0, 0);
    // Checks that both boxes are bound even when the list of pairs is empty and no colour gets
    // shown.
    ForegroundBox();
    BackgroundBox();
    if (!colors_.empty())
        ShowColor(colors_.front());
}

void T_CustBrackets::SaveToBrackets(std::vector<T_BracketPair>& brackets) const
{
    brackets.clear();
    const auto text = [this](int row, int column) {
        const QTableWidgetItem* cell = Grid().item(row, column);
        return cell ? S(cell->text()) : std::string();
    };
    for (int row = 0; row < PairCount(); ++row) {
        std::string left = text(row, 0);
        std::string right = text(row, 1);
        if (!left.empty() && !right.empty())
            brackets.push_back({std::move(left), std::move(right), colors_[static_cast<size_t>(row)]});
    }
}

// The row for a new pair has no colour entry and cannot be deleted. Row and colour are removed
// inside one update so that no handler sees them out of step.
void T_CustBrackets::DeleteCurrentPair()
{
    QTableWidget& grid = Grid();
    const int row = grid.currentRow();
    if (row < 0 || row >= PairCount())
        return;
    {
        T_CustUpdate update(*this);
        grid.removeRow(row);
        colors_.erase(colors_.begin() + row);
        UpdateAddRow();
    }
    // Must follow the end of the update, since SelectCell does nothing while one runs. It shows
    // the colour of the pair that is now current.
    SelectCell();
    Changed();
}

// Keeps one spare row below the pairs while there are fewer than kMaxPairs, and none once that
// many are reached. With two pairs there are three rows; typing into the third makes three pairs,
// so a fourth row is added.
void T_CustBrackets::UpdateAddRow()
{
    QTableWidget& grid = Grid();
    const bool hasAddRow = grid.rowCount() > PairCount();
    const bool room = PairCount() < kMaxPairs;
    if (room && !hasAddRow)
        grid.insertRow(grid.rowCount());
    else if (!room && hasAddRow)
        grid.removeRow(grid.rowCount() - 1);
}

// Changing a cell's look emits cellChanged just as changing its text does. Callers therefore hold
// a T_CustUpdate, without which StringsChange would paint again in answer to its own painting.
void T_CustBrackets::PaintRow(int row)
{
    QTableWidget& grid = Grid();
    const ted::TEditorColor& color = colors_[static_cast<size_t>(row)];
    const QColor fore = vcl::ToQColor(color.Color);
    // clNone means no background of its own, so the row is painted with the window colour while
    // the stored value stays clNone.
    const QColor back = vcl::ToQColor(color.BkColor == vcl::clNone ? vcl::clWindow : color.BkColor);
    QFont font = grid.font();
    font.setBold(color.Style.Contains(vcl::TFontStyle::fsBold));
    font.setItalic(color.Style.Contains(vcl::TFontStyle::fsItalic));
    font.setUnderline(color.Style.Contains(vcl::TFontStyle::fsUnderline));
    font.setStrikeOut(color.Style.Contains(vcl::TFontStyle::fsStrikeOut));
    for (int column = 0; column < 2; ++column) {
        QTableWidgetItem* cell = grid.item(row, column);
        // A column that has not been typed into has no cell yet; StringsChange paints the row
        // again when it gets one.
        if (!cell)
            continue;
        // An empty brush returns the cell to the grid's default look when the colour has no valid
        // counterpart.
        cell->setForeground(fore.isValid() ? QBrush(fore) : QBrush());
        cell->setBackground(back.isValid() ? QBrush(back) : QBrush());
        cell->setFont(font);
    }
}

// On the row for a new pair the boxes keep what they show, and that becomes the colour of the pair
// typed there.
void T_CustBrackets::SelectCell()
{
    const int row = grid_ ? grid_->currentRow() : -1;
    if (Updating() || row < 0 || row >= PairCount())
        return;
    T_CustUpdate update(*this);
    ShowColor(colors_[static_cast<size_t>(row)]);
}

// Runs for a change in either column. Emptying a cell does not remove the pair: row and colour
// stay in step, and SaveToBrackets leaves the incomplete pair out.
void T_CustBrackets::StringsChange(int row)
{
    if (Updating())
        return;
    {
        T_CustUpdate update(*this);
        if (row == PairCount()) {
            // The row for a new pair got its first text: it takes the colour the boxes show.
            ted::TEditorColor color;
            TakeColor(color);
            colors_.push_back(color);
            PaintRow(row);
            UpdateAddRow();
        } else if (row < PairCount()) {
            PaintRow(row);  // a new cell of an existing row takes the row's look
        }
    }
    Changed();
}

// Replaces the style alone, so the pair's two colours stay exactly as they were loaded.
void T_CustBrackets::StyleClick()
{
    const int row = grid_ ? grid_->currentRow() : -1;
    if (Updating() || row < 0 || row >= PairCount())
        return;
    colors_[static_cast<size_t>(row)].Style = GetStyle();
    {
        T_CustUpdate update(*this);
        PaintRow(row);
    }
    Changed();
}

// Writes only the colour whose box changed. The other one is not read back from its box and keeps
// its stored value.
void T_CustBrackets::ColorChange(T_ColorBox* sender)
{
    const int row = grid_ ? grid_->currentRow() : -1;
    if (Updating() || row < 0 || row >= PairCount())
        return;
    ted::TEditorColor& color = colors_[static_cast<size_t>(row)];
    if (sender == &ForegroundBox())
        color.Color = sender->Selected();
    else if (sender == &BackgroundBox())
        color.BkColor = sender->Selected();
    {
        T_CustUpdate update(*this);
        PaintRow(row);
    }
    Changed();
}

bool T_CustBrackets::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == grid_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // The modifiers must match exactly, so plain Delete and Ctrl+Shift+Delete go on to the
        // grid. Returning true keeps the grid from handling the key as well.
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::ControlModifier) {
            DeleteCurrentPair();
            return true;
        }
    }
    return T_FontColorCust::eventFilter(watched, event);
}

// T_CustReserve -----------------------------------------------------------------------------------

void T_CustReserve::SetControl(int kind, QWidget* control)
{
    // Other kinds are ignored before the number is used as an index into hooks_.
    if (kind != kSortButton && kind != kCaseCheckBox && kind != kMemo)
        return;
    const auto i = static_cast<size_t>(kind);
    QObject::disconnect(hooks_[i]);
    switch (kind) {
    case kSortButton:
        // qobject_cast yields null for a widget of another class, so such a control ends up
        // unbound rather than misused; the same goes for the other two kinds.
        sortButton_ = qobject_cast<QPushButton*>(control);
        if (sortButton_)
            hooks_[i] = connect(sortButton_, &QPushButton::clicked, this, vcl::GuardedSlot([this] { SortClick(); }));
        break;
    case kCaseCheckBox:
        caseBox_ = qobject_cast<QCheckBox*>(control);
        if (caseBox_)
            hooks_[i] = connect(caseBox_, &QCheckBox::clicked, this, vcl::GuardedSlot([this] { Changed(); }));
        break;
    default:
        memo_ = qobject_cast<QPlainTextEdit*>(control);
        // Unlike clicked, textChanged is also emitted when the program sets the text, so loading
        // needs an update around it, and sorting is reported through this connection.
        if (memo_)
            hooks_[i] = connect(memo_, &QPlainTextEdit::textChanged, this, vcl::GuardedSlot([this] { Changed(); }));
        break;
    }
}

// Puts one word on a line: "begin" and "end" become "begin\nend". The update keeps the textChanged
// this causes from being reported as an edit.
void T_CustReserve::LoadFromWordList(const std::vector<std::string>& words, bool caseSensitive)
{
    if (!memo_ || !caseBox_)
        vcl::AssertionFailure("EditorExCustTools");
    T_CustUpdate update(*this);
    std::string text;
    for (const std::string& word : words)
        text += (text.empty() ? "" : "\n") + word;
    memo_->setPlainText(Q(text));
    caseBox_->setChecked(caseSensitive);
}

// Blank lines and the blanks around a word are dropped from the result only; the memo keeps its
// text. Order and duplicates are preserved.
void T_CustReserve::SaveToWordList(std::vector<std::string>& words, bool& caseSensitive) const
{
    if (!memo_ || !caseBox_)
        vcl::AssertionFailure("EditorExCustTools");
    words.clear();
    for (const QString& line : memo_->toPlainText().split(QLatin1Char('\n'))) {
        std::string word = Trimmed(line);
        if (!word.empty())
            words.push_back(std::move(word));
    }
    caseSensitive = caseBox_->isChecked();
}

// Sorts whole lines without regard to case, so "end", "Begin" becomes "Begin", "end", and empty
// lines come first. No update is held here: the new text has to reach Changed through textChanged.
void T_CustReserve::SortClick()
{
    if (!memo_)
        return;
    const QStringList lines = memo_->toPlainText().split(QLatin1Char('\n'));
    QStringList sorted = lines;
    sorted.sort(Qt::CaseInsensitive);
    // An already sorted memo is left as it is: no change to report.
    if (sorted != lines)
        memo_->setPlainText(sorted.join(QLatin1Char('\n')));
}

// T_CustColors ------------------------------------------------------------------------------------

void T_CustColors::SetListBox(QListWidget* list)
{
    QObject::disconnect(listHook_);
    list_ = list;
    if (list)
        listHook_ = connect(list, &QListWidget::currentRowChanged, this,
                            vcl::GuardedSlot([this] { SelectionChanged(); }));
}

// Lists the elements of whatever is bound: Fountain, View, Marks, ExMarks. The entries hold
// pointers into those objects, so they must outlive the list, and Fill has to run again when one
// of them is replaced. An entry has either a colour or a mark, which is how the other methods tell
// the two apart.
void T_CustColors::Fill()
{
    if (!list_)
        return;
    elements_.clear();
    if (Fountain) {
        // Each kind's elements, by colour name; a null name stands for the view's selection colour.
        static const std::array<std::vector<std::pair<const char*, const char*>>, kFountainKindCount> tables = {{
            {{"普通の文字", "Ank"}, {"文字列", "Str"}, {"数値", "Int"}, {"記号", "Symbol"}, {"コメント", "Comment"},
             {"選択範囲", "Select"}, {"検索一致", "Hit"}, {"メール", "Mail"}, {"ＵＲＬ", "Url"}},
            {{"普通の文字", "Ank"}, {"文字列", "Str"}, {"数値", "Int"}, {"記号", "Symbol"}, {"コメント", "Comment"},
             {"選択範囲", nullptr}, {"プリプロセッサ", "PreProcessor"}},
            {{"普通の文字", "Ank"}, {"文字列", "Str"}, {"数値", "Int"}, {"記号", "Symbol"}, {"コメント", "Comment"},
             {"選択範囲", nullptr}, {"アセンブラ", "AsmBlock"}},
            {{"普通の文字", "Ank"}, {"タグ", "TagColor"}, {"エレメント", "TagElement"}, {"属性名", "TagAttribute"},
             {"属性値", "TagAttributeValue"}, {"文字列", "Str"}, {"選択範囲", nullptr}, {"＆", "Ampersand"},
             {"メール", "Mail"}, {"ＵＲＬ", "Url"}},
            {{"普通の文字", "Ank"}, {"文字列", "Str"}, {"数値", "Int"}, {"記号", "Symbol"}, {"コメント", "Comment"},
             {"選択範囲", nullptr}},
            {{"タグ", "TagColor"}, {"エレメント", "TagElement"}, {"属性名", "TagAttribute"},
             {"属性値", "TagAttributeValue"}, {"文字列", "Str"}, {"スクリプト", "Script"}, {"コメント", "Comment"},
             {"選択範囲", nullptr}, {"＆", "Ampersand"}, {"メール", "Mail"}, {"ＵＲＬ", "Url"}},
            {{"普通の文字", "Ank"}, {"数値", "Int"}, {"記号", "Symbol"}, {"コメント", "Comment"},
             {"選択範囲", nullptr}, {"変数", "PerlVar"}, {"ヒアドキュメント", "Here"}, {"＆", "Ampersand"},
             {"q//", "LiteralQuotation"}, {"m//", "Pattern"}, {"バッククォート", "BackQuotation"},
             {"ダブルクォート", "DoubleQuotation"}, {"シングルクォート", "SingleQuotation"}},
        }};
        // The kind's numeric value picks the table, so the tables must stand in the order of
        // T_FountainKind; a new kind needs its own table at the matching place.
        const auto kind = static_cast<size_t>(Fountain->Kind);
        if (kind >= tables.size())
            vcl::AssertionFailure("EditorExCustTools");
        for (const auto& [label, name] : tables[kind]) {
            // Without a View the selection entry is left out. The first table is the exception: it
            // has a selection colour in Fountain under the name "Select".
            ted::TEditorColor* color = name ? &Fountain->Color(name) : View ? &View->Colors.Select : nullptr;
            if (color)
                elements_.push_back({win::Utf8ToSjis(label), color, nullptr});
        }
        elements_.push_back({"強調"_sj, &Fountain->Reserve, nullptr});
    }
    if (Marks) {
        elements_.push_back({"改行マーク"_sj, nullptr, &Marks->RetMark});
        elements_.push_back({"[EOF]マーク"_sj, nullptr, &Marks->EofMark});
        elements_.push_back({"折り返しマーク"_sj, nullptr, &Marks->WrapMark});
        elements_.push_back({"アンダーライン"_sj, nullptr, &Marks->Underline});
    }
    if (ExMarks) {
        elements_.push_back({"半角空白マーク"_sj, nullptr, &ExMarks->SpaceMark});
        elements_.push_back({"全角空白マーク"_sj, nullptr, &ExMarks->DBSpaceMark});
        elements_.push_back({"Tabマーク"_sj, nullptr, &ExMarks->TabMark});
        elements_.push_back({"折り返し線"_sj, nullptr, &ExMarks->WrapLine});
    }
    {
        // elements_ is complete before the box is touched, because selecting a row calls
        // SelectionChanged, which looks the row up there even during an update.
        T_CustUpdate update(*this);
        list_->clear();
        for (const TElement& element : elements_)
            list_->addItem(Q(element.Label));
        list_->setCurrentRow(0);
    }
    // Brings the controls up to date also when the list is empty and selecting row 0 had no
    // effect.
    SelectionChanged();
}

// Null means either no such row or a row that is a mark, so callers ask for the colour first, then
// for the mark.
ted::TEditorColor* T_CustColors::ElementColor(int row) const
{
    return row >= 0 && row < static_cast<int>(elements_.size()) ? elements_[static_cast<size_t>(row)].Color : nullptr;
}

ted::TEditorMark* T_CustColors::ElementMark(int row) const
{
    return row >= 0 && row < static_cast<int>(elements_.size()) ? elements_[static_cast<size_t>(row)].Mark : nullptr;
}

// Loads the selected element into the boxes and enables what applies to it. A colour uses
// everything; a mark has just a foreground, so the background and style controls are disabled.
void T_CustColors::SelectionChanged()
{
    ForegroundBox();
    BackgroundBox();
    const int row = list_ ? list_->currentRow() : -1;
    // While this lives, WriteBoxes returns early, so filling the boxes cannot write the previous
    // element's values into the new one.
    T_CustUpdate update(*this);
    const auto enable = [](const std::vector<QWidget*>& controls, size_t from, size_t to, bool on) {
        // The upper bound is cut to the number of controls given, so a dialog may bind fewer than
        // the two that bkControls_ is addressed for.
        for (size_t i = from; i < std::min(to, controls.size()); ++i)
            controls[i]->setEnabled(on);
    };
    if (const ted::TEditorColor* color = ElementColor(row)) {
        enable(bkControls_, 0, 1, true);
        enable(styleControls_, 0, styleControls_.size(), true);
        BackgroundBox().setEnabled(true);
        SetStylesEnabled(true);
        ShowColor(*color);
        // The second background control is enabled for the first element only: on at row 0, off at
        // row 1.
        enable(bkControls_, 1, 2, row == 0);
    } else if (const ted::TEditorMark* mark = ElementMark(row)) {
        enable(bkControls_, 0, 2, false);
        enable(styleControls_, 0, styleControls_.size(), false);
        BackgroundBox().setEnabled(false);
        SetStylesEnabled(false);
        ForegroundBox().SetSelected(mark->Color);
    } else if (row >= 0) {
        // A selected row without an entry means the list box and elements_ have come apart. No
        // selection at all, row -1, is allowed.
        throw vcl::Exception("inner error");
    }
    RefreshSample();
}

// Stores the boxes directly in the bound object, with no separate save step. A colour takes
// foreground, background and style together, a mark its foreground only.
void T_CustColors::WriteBoxes()
{
    const int row = list_ ? list_->currentRow() : -1;
    if (Updating())
        return;
    if (ted::TEditorColor* color = ElementColor(row))
        TakeColor(*color);
    else if (ted::TEditorMark* mark = ElementMark(row))
        mark->Color = ForegroundBox().Selected();
    else
        return;
    // The sample is redrawn before the report, so a listener to OnChange finds it already current.
    RefreshSample();
    Changed();
}

void T_CustColors::StyleClick() { WriteBoxes(); }

void T_CustColors::ColorChange(T_ColorBox*) { WriteBoxes(); }

// Draws the sample from the stored element, not from the boxes. Palette and font are changed as
// copies and set at the end; with nothing selected the panel stays as it is.
void T_CustColors::RefreshSample()
{
    const int row = list_ ? list_->currentRow() : -1;
    if (!SamplePanel)
        return;
    QPalette palette = SamplePanel->palette();
    QFont font = SamplePanel->font();
    const auto show = [&](vcl::TColor fore, vcl::TColor back, vcl::TFontStyles style) {
        const QColor foreColor = vcl::ToQColor(fore);
        const QColor backColor = vcl::ToQColor(back == vcl::clNone ? vcl::clWindow : back);
        // A colour without a valid counterpart leaves that part of the panel's present palette in
        // place.
        if (foreColor.isValid())
            palette.setColor(QPalette::WindowText, foreColor);
        if (backColor.isValid())
            palette.setColor(QPalette::Window, backColor);
        font.setBold(style.Contains(vcl::TFontStyle::fsBold));
        font.setItalic(style.Contains(vcl::TFontStyle::fsItalic));
        font.setUnderline(style.Contains(vcl::TFontStyle::fsUnderline));
        font.setStrikeOut(style.Contains(vcl::TFontStyle::fsStrikeOut));
    };
    if (const ted::TEditorColor* color = ElementColor(row))
        show(color->Color, color->BkColor, color->Style);
    else if (const ted::TEditorMark* mark = ElementMark(row))
        show(mark->Color, vcl::clWindow, {});
    else
        return;
    SamplePanel->setPalette(palette);
    SamplePanel->setFont(font);
}

// The tables in Fill have a line for "Ank" but none for this second colour, so the copy makes it
// follow the user's choice, including background and style. The key is spelled "Dbcs" for the
// Editor kind and "DBCS" for the four others named; the remaining kinds are left alone.
void T_CustColors::CopyAnkToDbcs()
{
    if (!Fountain)
        return;
    switch (Fountain->Kind) {
    case T_FountainKind::Editor:
        Fountain->Color("Dbcs") = Fountain->Color("Ank");
        break;
    case T_FountainKind::Cpp:
    case T_FountainKind::Delphi:
    case T_FountainKind::Java:
    case T_FountainKind::Perl:
        Fountain->Color("DBCS") = Fountain->Color("Ank");
        break;
    default:
        break;
    }
}

// Marks are passed over, and so are elements whose background is one of the two highlight colours,
// which keeps a selection drawn in them recognisable. OnChange is not raised here, so reporting
// the change is up to the caller.
void T_CustColors::UnifyBackground(vcl::TColor color)
{
    for (const TElement& element : elements_)
        if (element.Color && element.Color->BkColor != vcl::clHighlight && element.Color->BkColor != vcl::clMenuHighlight)
            element.Color->BkColor = color;
    // The selected element may have just changed, so its box and the sample are loaded again.
    SelectionChanged();
}

} // namespace orrelin
