#pragma once
// Binders of the editor settings dialog: small controllers that tie a group of the dialog's
// controls to one part of an editor definition. The colour binder edits the definition's colours
// and marks in place; the bracket binder works on its own copy of the bracket pairs until they are
// saved; the reserved-word binder ties the word memo, its sort button and the case box. Each hooks
// its controls itself and reports every change through OnChange, except while it is updating.

#include "editors/EditorExData.h"
#include "editors/EditorExProp.h"
#include "platform/vcl/Graphics.h"

#include <QObject>

#include <array>
#include <functional>
#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QWidget;

namespace orrelin {

class T_ColorBox;

class T_CustomCust : public QObject {
public:
    // Fires OnChange unless updating.
    virtual void Changed();
    void BeginUpdate() noexcept { ++updateCount_; }
    void EndUpdate() noexcept { --updateCount_; }
    bool Updating() const noexcept { return updateCount_ > 0; }

    std::function<void(T_CustomCust& sender)> OnChange;

private:
    int updateCount_ = 0;
};

// BeginUpdate for as long as it lives.
class T_CustUpdate {
public:
    explicit T_CustUpdate(T_CustomCust& cust) : cust_(cust) { cust_.BeginUpdate(); }
    ~T_CustUpdate() { cust_.EndUpdate(); }
    T_CustUpdate(const T_CustUpdate&) = delete;
    T_CustUpdate& operator=(const T_CustUpdate&) = delete;

private:
    T_CustomCust& cust_;
};

// A binder with a foreground and a background colour box and up to four style boxes (bold,
// italic, underline, strikeout).
class T_FontColorCust : public T_CustomCust {
public:
    enum { kForeground = 0, kBackground = 1 };
    ~T_FontColorCust() override;
    // Binds the foreground (0) or background (1) box; other kinds do nothing.
    void SetColorBox(int kind, T_ColorBox* box);
    // Binds style box 0 to 3 (bold, italic, underline, strikeout); null leaves the slot empty.
    void SetStyleCheckBox(int index, QCheckBox* box);
    // The styles whose bound box is checked.
    vcl::TFontStyles GetStyle() const;
    void SetStyle(vcl::TFontStyles style);
    void SetStylesEnabled(bool enabled);

protected:
    virtual void StyleClick() = 0;
    virtual void ColorChange(T_ColorBox* sender) = 0;
    // The bound boxes; fails with the binder's assertion when one is missing.
    T_ColorBox& ForegroundBox() const;
    T_ColorBox& BackgroundBox() const;
    // Shows `color` in the two boxes and the style boxes.
    void ShowColor(const ted::TEditorColor& color);
    // `color` as the boxes show it.
    void TakeColor(ted::TEditorColor& color) const;

private:
    T_ColorBox* foreground_ = nullptr;
    T_ColorBox* background_ = nullptr;
    std::array<QCheckBox*, 4> styles_{};
    std::array<QMetaObject::Connection, 4> styleHooks_;
};

// The bracket pairs in a two-column grid (left bracket, right bracket), at most ten. The grid ends
// with an empty row to type a new pair into while there is room for one; Ctrl+Delete deletes the
// current pair.
class T_CustBrackets : public T_FontColorCust {
public:
    static constexpr int kMaxPairs = 10;

    void SetEditor(QTableWidget* grid);
    void LoadFromBrackets(const std::vector<T_BracketPair>& brackets);
    // Replaces the pairs with the grid's; rows with an empty part are dropped.
    void SaveToBrackets(std::vector<T_BracketPair>& brackets) const;
    // Deletes the current row's pair and its colour.
    void DeleteCurrentPair();
    // The pairs the grid holds (the row for a new pair not counted).
    int PairCount() const noexcept { return static_cast<int>(colors_.size()); }

protected:
    void StyleClick() override;
    void ColorChange(T_ColorBox* sender) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SelectCell();
    void StringsChange(int row);
    // Keeps the row for a new pair while there is room for one, and only then.
    void UpdateAddRow();
    void PaintRow(int row);
    QTableWidget& Grid() const;

    QTableWidget* grid_ = nullptr;
    std::vector<QMetaObject::Connection> gridHooks_;
    // One colour per pair row, in row order.
    std::vector<ted::TEditorColor> colors_;
};

// The reserved words: a memo with one word a line, a sort button and a case box.
class T_CustReserve : public T_CustomCust {
public:
    enum { kSortButton = 0, kCaseCheckBox = 1, kMemo = 3 };
    // Binds the control of `kind`; other kinds do nothing.
    void SetControl(int kind, QWidget* control);
    void LoadFromWordList(const std::vector<std::string>& words, bool caseSensitive);
    // The memo's lines trimmed, blank ones dropped, and the case box.
    void SaveToWordList(std::vector<std::string>& words, bool& caseSensitive) const;
    // Sorts the lines without regard to case; an already sorted memo is left alone.
    void SortClick();

private:
    QPushButton* sortButton_ = nullptr;
    QCheckBox* caseBox_ = nullptr;
    QPlainTextEdit* memo_ = nullptr;
    std::array<QMetaObject::Connection, 4> hooks_;
};

// The colour elements of a definition in a list: the fountain's colours of its kind, the
// selection colour, the emphasis colour and the marks. A selected element shows in the boxes and
// the sample; a change in the boxes goes straight into the element.
class T_CustColors : public T_FontColorCust {
public:
    void SetListBox(QListWidget* list);
    // Item 0 is enabled with the background box; item 1 (the unify button) only while the first
    // element is selected.
    void SetBkControls(std::vector<QWidget*> controls) { bkControls_ = std::move(controls); }
    void SetStyleControls(std::vector<QWidget*> controls) { styleControls_ = std::move(controls); }

    // What the list edits: the shown definition's parts (null: left out).
    T_FountainData* Fountain = nullptr;
    ted::TEditorMarks* Marks = nullptr;
    T_EditorExMarks* ExMarks = nullptr;
    ted::TEditorViewInfo* View = nullptr;
    QLabel* SamplePanel = nullptr;

    // Rebuilds the list and selects its first element.
    void Fill();
    // Gives the double-byte colour the plain-character colour, for the kinds that have one.
    void CopyAnkToDbcs();
    // Every colour element's background that is not a highlight colour becomes `color`.
    void UnifyBackground(vcl::TColor color);
    // The colour or mark of list row `row`; null when it is the other kind or out of range.
    ted::TEditorColor* ElementColor(int row) const;
    ted::TEditorMark* ElementMark(int row) const;
    void SelectionChanged();

protected:
    void StyleClick() override;
    void ColorChange(T_ColorBox* sender) override;

private:
    struct TElement {
        std::string Label;  // code page 932
        ted::TEditorColor* Color = nullptr;
        ted::TEditorMark* Mark = nullptr;
    };
    void WriteBoxes();
    void RefreshSample();

    QListWidget* list_ = nullptr;
    QMetaObject::Connection listHook_;
    std::vector<QWidget*> bkControls_;
    std::vector<QWidget*> styleControls_;
    std::vector<TElement> elements_;
};

} // namespace orrelin
