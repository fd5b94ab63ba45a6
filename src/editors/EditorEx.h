#pragma once
// The system's plain-text editor control (T_EditorEx): the editor component plus row marks that
// follow their lines through edits, a choice of how a row is brought into view, wheel and page
// scrolling that leave no empty space below the last row, automatic wrap width, opening of links
// and mail addresses, Tab and Shift+Tab on a selection, the Insert key as overwrite toggle, and
// loading and saving of text files by character code.
//
// The editor owns the component's OnBeforeDelete and OnLinesChanged hooks (row marks follow the
// lines through them); callers use OnLinesChangedEx instead.

#include "editors/EditorExFile.h"
#include "editors/EditorExProp.h"
#include "editors/TextEditor.h"
#include "platform/teditor/Editor.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orrelin {

// One marked line: its 0-based number and its text with tabs expanded.
struct T_RowMark {
    int Line = 0;
    std::string Text;
    friend bool operator==(const T_RowMark&, const T_RowMark&) = default;
};
using T_RowMarkList = std::vector<T_RowMark>;

// Shifts the marks of `marks` after the line count changed by `delta`. `deletedLine` and
// `deletedCount` describe lines removed by a deletion (deletedLine -1: none); `ref` is the line
// the change happened at; `addAtRef` moves a mark on `ref` with the added lines. Marks that end
// on one line become one. Answers whether anything changed.
bool ShiftRowMarks(T_RowMarkList& marks, int delta, int newLineCount, int ref, bool addAtRef, int deletedLine,
                   int deletedCount);

class T_EditorEx : public ted::TEditor {
    Q_OBJECT

public:
    explicit T_EditorEx(QWidget* parent = nullptr);
    ~T_EditorEx() override;

    // The text interface of this editor (see TextEditor.h): made with the editor, one for as long
    // as it lives.
    T_TextEditor& TextInterface() noexcept { return *textInterface_; }
    const T_TextEditor& TextInterface() const noexcept { return *textInterface_; }

    // Properties ------------------------------------------------------------------------------
    // Copies a property set in (the component's part, the marks and colours, the six extras).
    void ApplyExProp(const T_EditorExProp& prop);
    // The editor's current properties.
    T_EditorExProp ExProp() const;
    const T_EditorExSettings& ExSettings() const noexcept { return ex_; }

    bool AutoWrap() const noexcept { return ex_.AutoWrap; }
    void SetAutoWrap(bool on);
    int WheelCount() const noexcept { return ex_.WheelCount; }
    void SetWheelCount(int rows) { ex_.WheelCount = rows; }
    T_eVisibleMode VisibleMode() const noexcept { return ex_.VisibleMode; }
    void SetVisibleMode(T_eVisibleMode mode) { ex_.VisibleMode = mode; }
    T_eSaveOptions SaveOptions() const noexcept { return ex_.SaveOptions; }
    void SetSaveOptions(T_eSaveOptions options) { ex_.SaveOptions = options; }
    bool SingleClickOpen() const noexcept { return singleClickOpen_; }
    void SetSingleClickOpen(bool on) { singleClickOpen_ = on; }
    // How far Page Up and Page Down go: 1 half a window, 2 a whole window.
    int PageScrollRange() const noexcept { return pageScrollRange_; }
    void SetPageScrollRange(int range) { pageScrollRange_ = range == 1 ? 1 : 2; }
    int HorzExtent() const noexcept { return horzExtent_; }
    void SetHorzExtent(int columns);
    void SetExMarks(const T_EditorExMarks& marks);
    void SetExColors(const T_EditorExColors& colors);

    // Links and mail addresses shown and opened; the default cursor is restored.
    void SetUrlView(bool on);

    // Files -----------------------------------------------------------------------------------
    const T_TextFile& File() const noexcept { return file_; }
    const std::string& FileName() const noexcept { return file_.FileName; }
    void SetFileName(const std::string& name) { file_.FileName = name; }
    uint8_t CharCode() const noexcept { return file_.CharCode; }
    bool LfOnly() const noexcept { return file_.LfOnly; }
    bool WriteBom() const noexcept { return file_.WriteBom; }
    void LoadFromFile(const std::string& fileName, uint8_t code);
    void LoadFromBuffer(std::string_view bytes, uint8_t code);
    // Saves to FileName with the save options. Over a file that was not read whole (T_TextFile::
    // Lossy) the user is asked first; false when he declines.
    bool SaveToFile();

    // Row marks -------------------------------------------------------------------------------
    const T_RowMarkList& RowMarks() const noexcept { return rowMarks_; }
    const T_RowMarkList& SpareRowMarks() const noexcept { return spareRowMarks_; }
    T_RowMarkList& SpareRowMarks() noexcept { return spareRowMarks_; }
    bool IsRowMarked(int line) const;
    void SetRowMark(int line, bool on);
    void ClearRowMarks();
    // Moves the caret to the next marked line below (direction >= 0) or above it (< 0).
    bool JumpRowMark(int direction);

    // Rows and scrolling ----------------------------------------------------------------------
    // Row of a line: 0 without lines, a negative line as 0, the row count past the last line
    // and the row count + 1 beyond.
    int LineToRow(int line) const;
    void ShowRow(int row, T_eVisibleMode mode);
    void ScrollCaretIntoView() { ShowRow(Row(), ex_.VisibleMode); }
    // The first row that leaves no empty space below the last row.
    int LastTopRow() const;

    // Events ----------------------------------------------------------------------------------
    std::function<void()> OnOverwriteChange;
    // A link or mail address to open: its text ("mailto:" in front of a mail address) and its
    // token kind (21 link, 22 mail). Nothing is opened without it.
    std::function<void(const std::string& link, int kind)> OnLinkClick;
    // After a change that added or removed lines (old and new line count), marks already shifted.
    std::function<void(int, int)> OnLinesChangedEx;

    // Opens the link under the caret (posted by a click or a double click on a link).
    virtual void OpenLink();
    // Posts OpenLink to the event loop.
    void PostOpenLink();
    bool IsLinkCursor() const noexcept { return linkCursor_; }

    int LineCountSeen() const noexcept { return lineCountSeen_; }
    int DeletedLine() const noexcept { return deletedLine_; }

protected:
    std::unique_ptr<ted::TColorizer> DefaultColorizer() override;

    // The web address of kind 21 at the caret; T_EditEx opens it its own way.
    virtual void OpenUrl(const std::string& url);
    virtual void OpenMail(const std::string& address);

    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

public:
    void setVisible(bool visible) override;

private:
    void BeforeDelete(int64_t start, int64_t length);
    void LinesChanged(int oldCount, int newCount);
    void UpdateAutoWrap();
    void OnVerticalAction(int action);
    void SetLinkCursor(bool on);

    // Made where the interface class is defined.
    static std::unique_ptr<T_TextEditor> MakeTextInterface(T_EditorEx& editor);

    std::unique_ptr<T_TextEditor> textInterface_;
    T_EditorExSettings ex_;
    T_TextFile file_;
    T_RowMarkList rowMarks_;
    T_RowMarkList spareRowMarks_;
    int horzExtent_ = 1000;
    int lineCountSeen_ = 0;
    int deletedLine_ = -1;
    int deletedCount_ = 0;
    bool singleClickOpen_ = false;
    int pageScrollRange_ = 2;
    bool linkCursor_ = false;
};

// The run of one character class around the caret (see EditorEx.cpp); empty without rows.
std::string EditorCaretWord(const ted::TEditor& editor);
// Clears all lines and scrolls to the first row and column.
void ClearEditor(ted::TEditor& editor);
// Replaces all lines by `text` and scrolls to the first row and column: what ClearEditor and
// then setting the lines give, in one replacement of the text.
void ResetEditorText(ted::TEditor& editor, std::string_view text);

} // namespace orrelin
