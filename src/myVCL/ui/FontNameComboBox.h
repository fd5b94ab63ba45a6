#pragma once
// A drop-down list of font family names drawn by the combo itself: each row can show a small
// kind icon (TrueType or printer) and the name in its own face. Which families it lists comes
// from the shared family list through the filters and the two name lists; it can keep the font
// of another control in step with the chosen name.

#include "myVCL/FontNameComboBox.h"

#include <QComboBox>
#include <QPointer>

#include <functional>
#include <string>
#include <vector>

namespace orrelin {

// A family name as a document names a face: the font system tells families that several
// foundries make apart by a " [foundry]" behind the name ("Nimbus Sans [URW ]"), which no
// document's font name carries.
QString FamilyWithoutFoundry(const QString& family);
// The families of the screen, each once under its name without foundry, in the font system's
// order (the first foundry's face stands for the family).
std::vector<TFontFace> ScreenFontFaces();

class TFontNameComboBox : public QComboBox {
public:
    explicit TFontNameComboBox(QWidget* owner = nullptr);

    // The list every combo shares, built from the font system on first use.
    static const TFontFamilyList& SharedFontList();
    // Replaces the shared list (the font system's families, or a fixed list in tests); every
    // combo made afterwards lists from it.
    static void SetSharedFontList(TFontFamilyList list);

    // The chosen family (code page 932), "" when none. Setting a name that is not listed selects
    // the first family.
    std::string Value() const;
    void SetValue(std::string_view name);
    // Shows the face a text asks for: a listed family is chosen as SetValue chooses it; a name
    // that no family has (a face that is not installed) is shown as it is, with no row chosen,
    // and is the Value until a row is chosen.
    void ShowValue(std::string_view name);

    int ItemHeight() const noexcept { return itemHeight_; }
    void SetItemHeight(int height);

    TFontNameFilters CollectFilters() const noexcept { return rule_.CollectFilters; }
    void SetCollectFilters(TFontNameFilters filters);
    TFontNameFilters ExclusiveFilters() const noexcept { return rule_.ExclusiveFilters; }
    void SetExclusiveFilters(TFontNameFilters filters);
    const std::vector<std::string>& VisibleFontNames() const noexcept { return rule_.VisibleFontNames; }
    void SetVisibleFontNames(const std::vector<std::string>& names);
    const std::vector<std::string>& InvisibleFontNames() const noexcept { return rule_.InvisibleFontNames; }
    void SetInvisibleFontNames(const std::vector<std::string>& names);

    bool IconVisible() const noexcept { return iconVisible_; }
    void SetIconVisible(bool visible);
    TFontIconPriority IconPriority() const noexcept { return iconPriority_; }
    void SetIconPriority(TFontIconPriority priority);
    bool TextFontFace() const noexcept { return textFontFace_; }
    void SetTextFontFace(bool on);

    // A control whose font family follows Value; cleared when that control goes away.
    QWidget* ChangeControl() const { return changeControl_; }
    void SetChangeControl(QWidget* control);

    // The icon a row shows: 0 none, 1 TrueType, 2 printer.
    int RowIcon(int index) const;
    // The names listed, in order.
    std::vector<std::string> Names() const;

    // After every change of Value, by the user or by SetValue.
    std::function<void()> OnChange;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    class TRowDelegate;

    void Refill();
    void Changed();
    // The pixel height of the control's letters, the measure the rows are held to.
    int LetterHeight() const;

    TFontNameFilterRule rule_;
    int itemHeight_ = 16;
    bool iconVisible_ = true;
    TFontIconPriority iconPriority_ = fipTrueType;
    bool textFontFace_ = false;
    QPointer<QWidget> changeControl_;
    QMetaObject::Connection changeControlGone_;
    bool sizing_ = false;
    std::string unlisted_;  // the name ShowValue shows while no row is chosen
};

} // namespace orrelin
