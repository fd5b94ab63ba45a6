#pragma once
// The paragraph dialog: alignment and indents of the selected paragraphs of a rich editor, shown
// on the last line of a two-line sample as they are typed, and three presets kept in the
// settings. The dialog shows the indents as the user sees them (the left edge of the other
// lines, the first line relative to it); the editor keeps the first line's indent and the
// other lines' offset from it.

#include "dialogs/ModalForm.h"
#include "storage/IniFile.h"

#include <array>

class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace richedit {
class TRichEdit;
}

namespace vcl {
class TUpDown;
}

namespace orrelin {

class T_RichEditEx;
class T_RichInit;

// A paragraph as the dialog shows it; values in points.
struct R_ParagraphView {
    int Alignment = 0;  // 0 left, 1 right, 2 centre
    int Left = 0;       // where the lines after the first start
    int Right = 0;
    int First = 0;      // the first line, from Left
    bool operator==(const R_ParagraphView&) const = default;
};
// Between the dialog's view and the editor's terms (alignment, first indent, left indent as the
// offset of the other lines, right indent).
R_ParagraphView ParagraphViewOf(const R_ParagraphPreset& paragraph);
R_ParagraphPreset ParagraphPresetOf(const R_ParagraphView& view);

class TfrmParagraph : public T_ModalForm {
public:
    // The presets are read from and stored into `settings`, which outlives the dialog.
    explicit TfrmParagraph(T_IniFile& settings, QWidget* owner = nullptr);

    // Starts on the paragraph at the editor's selection and the selection's font; on OK the
    // selected paragraphs take the alignment and indents, as one step of the editor's history.
    // The modal result.
    int Execute(const T_RichInit& settings, T_RichEditEx& editor);

    R_ParagraphView View() const;
    void SetView(const R_ParagraphView& view);
    // 0, 1 or 2 by the selected pattern button.
    int PresetIndex() const;
    void SavePreset();
    void LoadPreset();
    // The sample text by index: 0 記号, 1 漢字, 2 英字.
    void LoadSample(int index);

    QLineEdit* edtLeft;
    vcl::TUpDown* udLeft;
    QLineEdit* edtRight;
    vcl::TUpDown* udRight;
    QLineEdit* edtFirst;
    vcl::TUpDown* udFirst;
    QComboBox* cmbAlignment;
    richedit::TRichEdit* richSample;
    std::array<QRadioButton*, 3> rdoSample;
    std::array<QRadioButton*, 3> rdoPattern;
    std::array<QLabel*, 3> lblPattern;  // "left, right, first" of each preset
    QPushButton* spbLoad;
    QPushButton* spbSave;
    QPushButton* btnOk;
    QPushButton* btnCancel;

private:
    void ShowPresetCaptions();
    void ApplyToSample();

    T_IniFile& settings_;
    bool applying_ = false;
};

} // namespace orrelin
