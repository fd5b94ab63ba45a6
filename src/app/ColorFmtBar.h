#pragma once
// The colour-format bar: a combo box of the named colour formats ("定型色付け") with a button
// that applies the chosen one to the selection (or the whole text) of the active rich-text node,
// and a button that opens the format editor. The formats themselves, and the routine that
// colours, come through T_ColorFmtSource; without one the bar holds no format and is off.

#include <QObject>

#include <functional>
#include <string>

class QComboBox;
class QToolBar;
class QToolButton;

namespace orrelin {

class T_NoteSheet;
class T_RichEditEx;
class TfraPage;

// What the bar needs of the colour formats.
struct T_ColorFmtSource {
    std::function<int()> Count;
    std::function<std::string(int index)> Name;
    std::function<int(int index)> Id;
    // Colours the editor's selection, or its whole text when nothing is selected, with the format
    // at `index`; true when anything was coloured.
    std::function<bool(int index, T_RichEditEx& editor)> Apply;
};

class T_ColorFmtBar : public QObject {
public:
    // Fills the band `pnlColorFmt`.
    explicit T_ColorFmtBar(QToolBar& pnlColorFmt);

    T_ColorFmtSource Formats;
    int FormatCount() const;
    // The combo from the formats, the format chosen before kept when it is still there; the combo
    // and the apply button are on only while formats exist.
    void RefreshColorFmtList();
    // Applies the format at `index` to the active node: an error for a read-only or plain-text
    // node; nothing without formats or a node tab.
    void ColorFmtClick(int index);
    // Colours the rich node of `sheet` with the format at `index`, the view and the caret kept
    // where they were.
    void ApplyColorFmtAt(int index, T_NoteSheet& sheet);

    // The active node tab and its page; the busy state; the format editor.
    std::function<T_NoteSheet*()> ActiveSheet;
    std::function<TfraPage*()> ActivePage;
    std::function<void(const std::string& text)> BeginBusy;
    std::function<void()> EndBusy;
    std::function<void()> EditFormats;

    QComboBox* cmbColorFmt;
    QToolButton* spbColorFmtExec;
    QToolButton* spbColorFmtEdit;
};

} // namespace orrelin
