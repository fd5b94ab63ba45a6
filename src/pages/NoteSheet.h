#pragma once
// A node tab (T_NoteSheet): one node of an open notebook shown in the rich-text editor (rich-text
// nodes) or the plain-text editor (plain-text nodes), with the place of the node's date panel
// above the editor. The tab loads the node's body, caret and line marks into the editor, stores
// the edited text back into the node, answers accessors by index, and reports what happens in it
// through its events, which the node-tab control relays to the page.

#include "automation/BodyReplace.h"
#include "myVCL/LetterConvText.h"
#include "myVCL/Types.h"
#include "platform/vcl/Geometry.h"
#include "platform/vcl/ui/PageControl.h"

#include <QPoint>
#include <QSize>
#include <Qt>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class QIODevice;
class QMenu;
class QWidget;

namespace vcl {
class TCustomImageList;
class TStringList;
}

namespace orrelin {

class T_AttachListView;
class T_Browser;
class T_BrowserView;
class T_DatePanelEx;
class T_EditEx;
class T_NotePage;
class T_RichEditEx;
class T_TextEditor;
class T_TreeNode;

// The tab caption of a node title: cut to `maxWidth` bytes when that is above 4 and the title
// is longer, never inside a double-byte character, with "..." after a cut when `ellipsis`;
// every "&" doubled so that the tab shows it.
std::string NoteCaption(std::string_view title, int maxWidth, bool ellipsis);

// The image index of a node tab (the node-tab control's image list): 2 when locked, 1 more for
// a plain-text node, 4 more when read-only; else 8 more while an attachment handed out for
// editing locks the tab.
int NoteTabImage(bool locked, bool plainText, bool readOnly, bool attachmentEdited);

// The status text for what a paste into a rich node could not take (TRichEdit::TPasteLoss
// flags): a picture, when nothing else came, or the formatting of HTML.
std::string PasteLossText(unsigned losses);

// What CountTextOf counts: characters (UTF-16 code units), bytes, lines and rows of 20
// characters, line breaks left out.
struct R_TextCount {
    int64_t Chars = 0;
    int64_t Bytes = 0;
    int64_t Lines = 0;
    int64_t Rows = 0;
    friend bool operator==(const R_TextCount&, const R_TextCount&) = default;
};
R_TextCount CountTextOf(std::string_view text);

// html, wiki and mht nodes are meant for the browser view (exact, case-sensitive names).
bool IsBrowserExtension(std::string_view ext);

// Where the input-assist list of size `list` goes for a caret at `caret` (screen coordinates) in
// a line `lineHeight` high: under the caret's line when the list fits above the work area's
// bottom, else above the caret; at the caret's left, or right-aligned to the work area's right
// edge when it would cross it.
QPoint InputSupportPos(QPoint caret, int lineHeight, QSize list, const vcl::TRect& workArea);

// What the date panel of a tab is given; the panel takes it when it is made.
struct R_DatePanelSettings {
    static constexpr uint8_t kAllColumns = 63;
    QMenu* IconMenu = nullptr;   // the icon button's menu (not owned)
    QMenu* PopupMenu = nullptr;  // the panel's context menu (not owned)
    uint8_t Columns = kAllColumns;  // visible fields, one bit each
    std::string DateFormat;
};

class T_NoteSheet : public vcl::TTabSheet {
    Q_OBJECT

public:
    // Accessor indexes.
    enum : int {
        kFlagOverwrite = 1,
        kFlagReadOnly = 2,
        kIntSelStart = 3,
        kIntSelLength = 4,
        kStrSelText = 5,
        kFlagLocked = 6,
        kFlagDatePanelAlways = 7,
        kFlagBrowserView = 8,
        kFlagBrowserShowing = 9,
    };
    // DatePanelFlags bits: when the date panel shows although it is not always shown.
    enum : uint8_t { kDateOnProgress = 2, kDateOnDeadline = 0x10, kDateOnCompleted = 0x20 };

    explicit T_NoteSheet(T_NotePage& page, QWidget* parent = nullptr);
    ~T_NoteSheet() override;

    T_TreeNode* Node() const noexcept { return node_; }
    T_RichEditEx& RichEditor() noexcept { return *rich_; }
    T_EditEx& PlainEditor() noexcept { return *plain_; }
    // Where the date panel goes; shown as DatePanelAlways and DatePanelFlags ask.
    QWidget& DateContainer() noexcept { return *dateContainer_; }
    // Where the attachment list goes, below the editor; shown while the node has attachments.
    QWidget& AttachContainer() noexcept { return *attachContainer_; }
    // The attachment list; nullptr until the first node with attachments is shown.
    T_AttachListView* AttachList() const noexcept { return attachList_; }

    // The options the tab reads (the control's copy of the system options).
    TSysOptions SysOptions;
    // The node's line marks are put back into the plain-text editor when it is shown.
    bool RestoreLineMarks = false;
    // The page locked the tab because an attachment of its node is being edited.
    bool LockedForAttachment = false;
    bool AttachEnabled = false;
    // Tab stops of rich-text nodes, in characters (2, 4 or 8).
    int TabWidth = 8;
    R_DatePanelSettings DatePanelSettings;
    // The system icons of the attachment list (not owned).
    vcl::TCustomImageList* LargeImages = nullptr;
    vcl::TCustomImageList* SmallImages = nullptr;
    // The browser pane; nullptr until the browser view first shows a node, and after it is off.
    T_Browser* BrowserPane() const;
    // The page's BrowserNotice changed: the bar across the pane shows the new one.
    void BrowserNoticeChanged();
    // Gives the keyboard to the browser pane; nothing while there is none.
    void FocusBrowserPane();
    // The menu of the browser pane showing a wiki node (not owned).
    QMenu* WikiPopup = nullptr;
    QMenu* AttachPopup() const noexcept { return attachPopup_; }
    void SetAttachPopup(QMenu* menu);

    bool Locked() const noexcept { return locked_; }
    bool Modified() const noexcept { return modified_; }
    void SetModified(bool value) noexcept { modified_ = value; }
    bool ModifiedAtStore() const noexcept { return modifiedAtStore_; }
    bool DatePanelAlways() const noexcept { return datePanelAlways_; }
    bool BrowserView() const noexcept { return browserView_; }
    uint8_t DatePanelFlags() const noexcept { return datePanelFlags_; }
    void SetDatePanelFlags(uint8_t flags);

    // Accessors by index; see the enum above. For a tab without a node, or a node of another
    // doctype, they answer false, 0 or empty and change nothing.
    bool GetFlag(int index) const;
    void SetFlag(int index, bool value);
    int64_t GetInt(int index) const;
    void SetInt(int index, int64_t value);
    std::string GetStr(int index) const;
    void SetStr(int index, std::string_view value);

    // Shows `node` (nullptr empties the tab); nothing when it is shown already.
    void SetNode(T_TreeNode* node);
    // Copies the editor's text, caret and line marks into the node; `leaving` when the tab is
    // about to show another node or close.
    void StoreText(bool leaving);
    // Loads the node's body again, the modified state as at the last store.
    void ReloadText();

    // Rich editor for a rich-text node, plain editor for a plain-text node, else nullptr.
    T_TextEditor* GetEditor() const;
    QWidget* GetEditorControl() const;
    std::string GetText() const;
    void SetSelection(int64_t start, int64_t length);
    // x: the caret's column, y: its line. A plain editor whose left bar numbers logical lines
    // counts in logical lines, else in rows; (0, 0) without a node.
    QPoint GetCaretPos() const;
    // Brings the caret's line to the middle of the editor.
    void ScrollToCaret();
    // The selection when there is one, else the word at the caret, trimmed.
    std::string GetSelectedWord() const;
    bool HasMultiLineSelection() const;
    // Counts the selection, or the whole text when nothing is selected.
    R_TextCount CountText() const;
    // Writes the node's text into `stream` from its start, and sets the position back there:
    // the selection unless `whole` (when there is one), else everything; a rich-text node as RTF
    // with `asRtf` (a selection written as RTF leaves the position at its end).
    void WriteToStream(QIODevice& stream, bool asRtf, bool whole);
    // Puts the lines read from `stream` (CR LF after each) in place of the selection, and selects
    // them, or in place of the whole text when nothing is selected; RTF with `asRtf` for a
    // rich-text node. Nothing when the stream holds no line.
    void ReplaceFromStream(QIODevice& stream, bool asRtf);
    // Converts the width, case or tabs of the selection in the shown editor, its repainting held
    // back; the tab turns modified when the text changed.
    void ConvertLetters(const TLetterConvOptions& options);
    // Places the input-assist list at the caret of the shown editor and shows it; the editor keeps
    // the focus (its kill-focus lock) until UnlockFocus. Nothing for a tab without an editor.
    void ShowInputSupport(QWidget& list);
    // Ends the kill-focus lock of the shown editor that the input-assist list took.
    void UnlockFocus();
    // Turns the node between rich text (0) and plain text (1), its text kept as plain text.
    void SetDocType(uint8_t docType);
    std::string GetCaption() const { return Caption(); }
    void SetCaption(std::string_view title);
    void UpdateTabImage();

    // The date panel of this tab: its visibility again from the node's dates and progress.
    void LoadDatePanel();
    // The date panel's icon button shows the node's icon again.
    void RefreshDateIcon();
    T_DatePanelEx& DatePanel() noexcept { return *datePanel_; }
    // Closes an open calendar of the date panel; true when one was open.
    bool CloseDropDown();
    // The attachment list again from the node's attachments.
    void FillAttachList();
    // The attachment list's colours again from its attachments' edit copies.
    void RepaintAttachList();

    // Nesting update: the first level holds back both editors' updates and the tab's change
    // notices; the last EndUpdate releases them. An EndUpdate without BeginUpdate does nothing.
    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const noexcept { return updateCount_; }

    std::function<void(T_NoteSheet*)> OnModified;
    std::function<void(T_NoteSheet*, const std::string& link)> OnLinkClick;
    std::function<void(T_NoteSheet*)> OnCaretMove;
    std::function<void(T_NoteSheet*)> OnOverwriteChange;
    std::function<void(T_NoteSheet*)> OnEditorFileName;
    std::function<void(T_NoteSheet*)> OnTextStored;
    std::function<void(T_NoteSheet*)> OnUnlock;
    std::function<void(T_NoteSheet*, T_TreeNode* node)> OnLeaveNode;
    std::function<void(T_NoteSheet*)> OnDateChange;
    // The attachment list and the browser pane fire these.
    std::function<void(T_NoteSheet*)> OnAttachDblClick;
    std::function<void(T_NoteSheet*)> OnAttachEndDrag;
    // Over no window of the program: whether the dragged attachments may drop there.
    std::function<void(T_NoteSheet*, Qt::DropAction effect, bool& accept)> OnAttachQueryDrop;
    std::function<void(T_NoteSheet*, vcl::TStringList& files)> OnAttachGetFiles;
    std::function<void(T_NoteSheet*)> OnBrowserChange;
    std::function<void(T_NoteSheet*, const std::string& text)> OnStatusText;
    // The notebook's file name for the browser view; stays empty for an unsaved notebook.
    std::function<void(T_NoteSheet*, std::string& fileName)> OnGetFileName;
    // An mht node is about to be shown; the text is its whole body.
    std::function<void(T_NoteSheet*, const std::string& text)> OnMhtText;
    // Whether the user trusts the notebook (its pages run their scripts); unbound: trusted.
    std::function<void(T_NoteSheet*, bool& trusted)> OnGetTrusted;
    // The user allowed the scripts of the notebook from the browser pane's bar.
    std::function<void(T_NoteSheet*)> OnAllowScripts;

    // The shown plain-text node's extension changed: an html, wiki or mht node now shows in the
    // browser pane when the browser view is on, any other in the plain editor.
    void ExtensionChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void SizeAttachList();
    bool IsRich() const;
    bool IsPlain() const;
    void SetReadOnly(bool value);
    void SetLocked(bool value);
    void SetBrowserView(bool value);
    // Shows the editor of the doctype (isText: plain text).
    void UpdateView(bool isText);
    // The browser view of html, wiki and mht nodes (BrowserView.cpp). True when the browser
    // took the node.
    bool ShowBrowserView();
    void LoadRich();
    void LoadPlain();
    void RestoreRowMarks();
    void UpdateDateContainer();
    // The user changed a date or the progress: the panel's values go into the node.
    void DatePanelChange();
    void HideAttachList();
    // The browser pane of the browser view is showing the node; never until the pane exists.
    bool BrowserShowing() const;
    // The node keeps the scroll position of the page its pane shows (BrowserView.cpp).
    void StoreBrowserTop();
    // Stops and hides the browser pane, when there is one.
    void HideBrowser();
    void NotifyModified();
    void CaretMoved();

    T_NotePage& page_;
    // The browser view; made at the first html, wiki or mht node shown with BrowserView on.
    std::unique_ptr<T_BrowserView> browser_;
    T_TreeNode* node_ = nullptr;
    QWidget* dateContainer_ = nullptr;
    T_DatePanelEx* datePanel_ = nullptr;
    QWidget* attachContainer_ = nullptr;
    QMenu* attachPopup_ = nullptr;
    T_AttachListView* attachList_ = nullptr;
    T_RichEditEx* rich_ = nullptr;
    T_EditEx* plain_ = nullptr;
    bool locked_ = false;
    bool modified_ = false;
    bool modifiedAtStore_ = false;
    bool datePanelAlways_ = false;
    bool browserView_ = false;
    uint8_t datePanelFlags_ = 0;
    int updateCount_ = 0;
    bool destroying_ = false;
};

// Holds one update level of a node tab for as long as it lives, exceptions included.
class T_SheetUpdate {
public:
    explicit T_SheetUpdate(T_NoteSheet& sheet) : sheet_(sheet) { sheet_.BeginUpdate(); }
    ~T_SheetUpdate() { sheet_.EndUpdate(); }
    T_SheetUpdate(const T_SheetUpdate&) = delete;
    T_SheetUpdate& operator=(const T_SheetUpdate&) = delete;

private:
    T_NoteSheet& sheet_;
};

} // namespace orrelin
