#pragma once
// The font bar: font name, size and character set of the selection in the active rich-text
// node. Choosing from a list applies at once; Enter applies what was typed; Esc goes back to the
// selection's values. The bar follows the caret, and is off for plain-text and read-only nodes.

#include "myVCL/Types.h"

#include <QObject>

#include <functional>
#include <optional>
#include <string>

class QComboBox;
class QToolBar;

namespace orrelin {

class T_NoteSheet;
class TFontNameComboBox;
class T_RichEditEx;

// The item of the character-set combo for `charset`, and the character set of an item.
int CharsetItemIndex(int charset);
int CharsetOfItem(int index);
// A size typed into the size combo: the number plus 0.1, rounded; nullopt for no number.
std::optional<int> TypedFontSize(const std::string& text);

class T_FontBar : public QObject {
public:
    // Fills the band `pnlFont` with the size and character-set combos; the font-name combo comes
    // on first need (CreateFontNameCombo).
    explicit T_FontBar(QToolBar& pnlFont);

    // Makes the font-name combo (nothing when it exists), preset from `preset`.
    void CreateFontNameCombo(const R_FontData& preset);
    // Enables the combos (when the font-name combo exists).
    void Enable(bool enabled);
    // The combos from the selection of the active node tab's rich editor.
    void Sync();
    // The choice as the settings keep it; nullopt before the font-name combo exists.
    std::optional<R_FontData> Choice() const;

    // The node tab whose rich editor the bar acts on: the active one while it shows a rich-text
    // node, else nullptr.
    std::function<T_NoteSheet*()> RichSheet;

    QToolBar& Band() const noexcept { return band_; }
    TFontNameComboBox* FontNameCombo = nullptr;
    QComboBox* cmbFontSize;
    QComboBox* cmbFontCharset;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    T_RichEditEx* Editor() const;
    void ApplyName(const std::string& name);
    void ApplySize(int points);
    void ApplyCharset(int charset);
    void Changed(QComboBox* sender);
    void CloseUp(QComboBox* sender);
    // True when the key is used up.
    bool KeyDown(QComboBox* sender, int key);
    void FocusEditor();

    QToolBar& band_;
    int lock_ = 0;
    int fontCharset_ = 128;
    std::string fontName_;
    std::string fontSize_ = "9";
};

} // namespace orrelin
