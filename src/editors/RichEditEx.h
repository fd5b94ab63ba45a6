#pragma once
// The editor of a node whose body is rich text (T_RichEditEx): the rich edit with edit marks plus
// an overwrite mode with a block caret (also for input-method results), bullets and a link style
// as character formats, links written in the text opened by double-click or Ctrl+click, options
// and indents addressed by index, locks that hold back change notifications and the loss of
// focus, RTF in and out, tab stops in character widths, a caret column that counts tabs, margins,
// IME colours and word selection by character class.

#include "editors/RichEdit.h"
#include "editors/TextEditor.h"
#include "myVCL/Types.h"
#include "platform/vcl/Graphics.h"

#include <QPoint>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

class QIODevice;
class QMenu;

namespace orrelin {

// Posted to the editor itself so that they run after the control has handled the current input.
inline constexpr uint32_t WM_CARETSHAPE = 0x8001;
inline constexpr uint32_t WM_DBLCLICKLINK = 0x8002;

// One pair of colours (R_ImeColor of the shared records) per composition attribute: input,
// target converted, converted, target not converted.
using R_ImeColors = std::array<R_ImeColor, 4>;

// The class of the character at byte `pos` of code page 932 text, for word selection:
// 0 tab and blank; 1 0-9, A-Z, a-z, "_"; 2 other single bytes; 3 full-width space;
// 4 full-width digits and Latin letters; 5 hiragana; 6 katakana; 7 kanji; 8 other double bytes.
int CharKind(std::string_view text, size_t pos);
// The run of characters of one CharKind class in `line` that holds the character at byte
// `offset` (a trail byte counts as its character): its first byte and the byte after its last.
// Both are `offset` at or past the end of the line.
std::pair<size_t, size_t> CharKindRun(std::string_view line, size_t offset);

class T_RichEditEx : public T_RichEdit {
    Q_OBJECT

public:
    explicit T_RichEditEx(QWidget* parent = nullptr);
    ~T_RichEditEx() override;

    // GetRtfText first removes trailing blank lines from the text and trailing blanks from the
    // lines of the RTF.
    bool TrimTrailing = false;
    // Links written in the text are live for the mouse cursor and the context menu.
    bool PatternLinks = false;
    // GetCaretPos counts a tab up to the next tab stop.
    bool TabAwareColumn = true;
    // The colour the link style gives; clNone leaves the colour alone.
    vcl::TColor LinkColor = vcl::clGreen;
    // Links open by Ctrl+click instead of double-click.
    bool CtrlClickOpen = false;
    // The caret becomes a block in overwrite mode.
    bool CaretShaping = true;
    // Input-method results overwrite in overwrite mode.
    bool ImeOverwrite = true;
    // The link style is never reported at the caret.
    bool LinkStyleOff = false;
    // The owner's context menu (not owned); its "PopupComponent" property names this editor while
    // it is up.
    QMenu* PopupMenu() const noexcept { return popupMenu_; }
    void SetPopupMenu(QMenu* menu) noexcept { popupMenu_ = menu; }
    // The folder of the notebook file that holds this editor, against which link paths starting
    // with "." resolve. Asked whenever a link is resolved, so that it follows the notebook file
    // wherever it is saved; the owner sets it once. Without it, or while it answers empty, the
    // current folder.
    std::function<std::string()> NotebookFolder;

    // Fired with the text of the link opened.
    std::function<void(const std::string& link)> OnLinkClick;
    // Fired when Insert toggles overwrite mode.
    std::function<void()> OnOverwriteChange;
    // Offered the existing file of a file, open or exec link under the mouse when the context
    // menu is asked for (the path is absolute); true when it showed a menu of its own, which then
    // replaces the usual popup.
    std::function<bool(const std::string& fileName, QPoint globalPos)> OnFileLinkMenu;

    // The text interface of this editor (see TextEditor.h): made with the editor, one for as long
    // as it lives.
    T_TextEditor& TextInterface() noexcept { return *textInterface_; }
    const T_TextEditor& TextInterface() const noexcept { return *textInterface_; }

    // Options by index: 0 bullets (read: the paragraph at the selection start begins with a
    // bullet), 1 link style, 2 word wrap, 5 read-only.
    bool GetOption(int index) const;
    void SetOption(int index, bool value);
    // Indents by index in points: 3 first line, 4 right.
    int GetIndent(int index) const;
    void SetIndent(int index, int value);

    // The whole content as RTF, every line ended by CR LF.
    std::string GetRtfText();
    // Replaces the content (RTF, or plain text when it is no RTF); the history is emptied.
    void SetRtfText(std::string_view text);
    // Replaces the selection by RTF.
    void InsertRtf(std::string_view text);
    // Writes the selection as RTF; raises vcl::Exception when the device refuses.
    void SaveSelectionToStream(QIODevice& stream);
    // The selection takes the default face, character set and size, automatic colour, no style.
    void ResetSelAttributes();
    // Empties the content; new text starts in the default format.
    void Clear();

    // Hold back repainting and every notification of the control (changes, the selection,
    // protected text) until the last UnlockUpdate, which sends none of them afterwards: for the
    // editor's own format work, which tells the owner nothing.
    void LockUpdate();
    void UnlockUpdate();
    int UpdateLock() const noexcept { return updateLock_; }
    // Changes between BeginBatch and the matching EndBatch (a replace-all, a macro) are one step
    // of the history, or of the control's own undo while the history is off, and one change
    // notice, fired by the last EndBatch when anything changed. They nest. The control still asks
    // before it changes protected text.
    void BeginBatch();
    void EndBatch();
    void LockKillFocus() noexcept { ++killFocusLock_; }
    void UnlockKillFocus() noexcept
    {
        if (killFocusLock_ > 0)
            --killFocusLock_;
    }
    int KillFocusLock() const noexcept { return killFocusLock_; }

    // x: the caret's column, y: its line.
    QPoint GetCaretPos() const;
    void CenterCaretLine();
    void SelectCaretWord();
    std::string GetCaretWord() const;
    // Tab stops every `width` characters (8, 4 or 2; 0 puts all stops at 0), for the whole text
    // or only the selection.
    void SetTabWidth(int width, bool selectionOnly);
    void SetMargins(int left, int top, int right, int bottom);
    const std::array<int, 4>& Margins() const noexcept { return margins_; }
    void SetImeColors(const R_ImeColors& colors);

    // Opens the link at the caret (at ClickPos with `atClickPos`); true when OnLinkClick was fired.
    bool OpenLinkAtCaret(bool atClickPos);

    int ClickPos() const noexcept { return clickPos_; }
    uint32_t SavedEventMask() const noexcept { return savedEventMask_; }
    int ImeOverwriteCount() const noexcept { return imeOverwriteCount_; }
    // The font height in pixels that tab stops and the caret are measured in.
    int FontHeight() const;
    // The tab width in characters (8, 4 or 2) that the tab stops of the selection's paragraph
    // stand for.
    int TabWidthAtCaret() const;

    void DefaultWndProc(richedit::TMessage& message) override;

protected:
    void Change() override;
    void SelectionChange() override;
    void KeyDown(uint16_t& key, Qt::KeyboardModifiers shift) override;
    virtual void Click(Qt::KeyboardModifiers modifiers);
    virtual void DblClick();

    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    struct LinkHit {
        int pos = 0;        // the character under the mouse
        std::string line;   // its line
        int start = 0;      // the link's text in the line
        int length = 0;
    };
    bool LinkAtPoint(QPoint point, LinkHit& hit) const;
    bool IsLinkStyle(int pos) const;
    void SelectLinkRun();
    void SetBullets(bool on);
    // Paragraph `paragraph` begins with a bullet (the bullet character and its blank).
    bool HasBullet(size_t paragraph) const;
    void SetLinkStyle(bool on);
    void CaretShape(bool recreate);
    void ImeResult(const std::string& result);
    void ImeEnd();
    void WordRange(int& from, int& to) const;
    void TrimTrailingLines();

    // Made where the interface class is defined.
    static std::unique_ptr<T_TextEditor> MakeTextInterface(T_RichEditEx& editor);

    std::unique_ptr<T_TextEditor> textInterface_;
    std::array<int, 4> margins_{};
    QMenu* popupMenu_ = nullptr;
    int clickPos_ = 0;
    uint32_t savedEventMask_ = 0;
    int killFocusLock_ = 0;
    int imeOverwriteCount_ = 0;
    int updateLock_ = 0;
    int batch_ = 0;
    bool batchChanged_ = false;  // a change notice was held back by the open batch
    unsigned batchEdits_ = 0;    // the control's edit count when the batch began
    bool clicked_ = false;
};

} // namespace orrelin
