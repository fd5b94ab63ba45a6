/*
 * Manages a row of note tabs: it picks the tab a node is shown in, creates and closes tabs, and
 * stores a tab's text before another node replaces its own or DeletePage removes it. Settings are
 * kept in members here; a setter changes the member and then pushes the value into the existing
 * sheets, while CreateSheet gives the members to a new sheet through ApplySettings. Sheet events
 * come in through the lambdas of BindEvents, which handle them here, pass them to the page or
 * forward them to the control's own handlers. Those lambdas capture the control, so they have to
 * be cut before it is torn down.
 */
#include "pages/NoteControl.h"

#include "editors/EditEx.h"
#include "editors/RichEditEx.h"
#include "editors/RichInitApply.h"
#include "pages/NotePage.h"
#include "pages/NoteSheet.h"
#include "platform/win/Codepage932.h"
#include "platform/win/Exception.h"
#include "storage/TreeNode.h"

#include <QPainter>
#include <QPixmap>

namespace orrelin {

using namespace win::literals;

namespace {

constexpr int kTabImageSize = 16;

// A sheet of paper; its lines coloured for rich text, grey for plain text.
void DrawPaper(QPainter& p, bool plainText)
{
    // The sheet leaves the lower left and lower right corners partly free for the marks that are
    // drawn over it afterwards.
    p.setPen(QColor(96, 96, 96));
    p.setBrush(Qt::white);
    p.drawRect(2, 1, 10, 13);
    const QColor lines[] = {plainText ? QColor(128, 128, 128) : QColor(192, 0, 0),
                            plainText ? QColor(128, 128, 128) : QColor(0, 0, 192),
                            plainText ? QColor(128, 128, 128) : QColor(0, 128, 0)};
    // The three lines lie at y = 4, 7 and 10, inside the frame that starts at y = 1 and is 13
    // high.
    for (int i = 0; i < 3; ++i) {
        p.setPen(lines[i]);
        p.drawLine(4, 4 + 3 * i, 10, 4 + 3 * i);
    }
}

void DrawLock(QPainter& p)
{
    p.setPen(QColor(128, 96, 0));
    p.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree, so 180 * 16 is the upper half of the circle.
    // The body is drawn after it and covers its lower ends.
    p.drawArc(9, 6, 6, 6, 0, 180 * 16);
    p.setBrush(QColor(224, 176, 0));
    p.drawRect(8, 9, 7, 6);
}

void DrawReadOnly(QPainter& p)
{
    // The cross takes the same lower left corner as the dot of DrawAttachEdited; the two do not
    // meet, because no image index below 12 has both bits 4 and 8.
    p.setPen(QPen(QColor(208, 0, 0), 2));
    p.drawLine(1, 14, 6, 9);
    p.drawLine(1, 9, 6, 14);
}

void DrawAttachEdited(QPainter& p)
{
    p.setPen(QColor(0, 0, 160));
    p.setBrush(QColor(64, 128, 255));
    p.drawEllipse(1, 9, 5, 5);
}

} // namespace

// Builds the images so that the index itself is a set of bits: 1 plain text, 2 lock, 4 read-only
// cross, 8 attachment dot. Index 5 (4 + 1) is a plain sheet with the cross, index 10 (8 + 2) a
// rich sheet with lock and dot. The order of adding is therefore part of the contract with whoever
// computes a tab's image index.
vcl::TCustomImageList MakeNoteTabImages()
{
    vcl::TCustomImageList images;
    for (int index = 0; index < 12; ++index) {
        QPixmap pixmap(kTabImageSize, kTabImageSize);
        // A new QPixmap holds undefined pixels until it is filled, and the area around the paper
        // has to stay transparent.
        pixmap.fill(Qt::transparent);
        {
            // The painter lives in its own block so that it has finished before the pixmap is
            // copied into an icon.
            QPainter p(&pixmap);
            DrawPaper(p, index & 1);
            if (index & 2)
                DrawLock(p);
            if (index & 4)
                DrawReadOnly(p);
            if (index & 8)
                DrawAttachEdited(p);
        }
        images.Add(QIcon(pixmap));
    }
    return images;
}

// The base is built without a parent because setting one creates a sheet, and a sheet needs page_
// and the settings members, which exist only once the base is done. The image list is attached
// first, so the first tab already finds it.
T_NoteControl::T_NoteControl(T_NotePage& page, QWidget* parent)
    : T_CustomPageControl(nullptr), page_(page), tabImages_(MakeNoteTabImages())
{
    SetImages(&tabImages_);
    if (parent)
        SetParent(parent);
}

T_NoteControl::~T_NoteControl()
{
    // From here on ShowNode returns -1 instead of touching the tabs.
    destroying_ = true;
    // The tabs go with the control; their events must not reach it while it is half destroyed.
    for (int i = 0; i < PageCount(); ++i)
        UnbindEvents(*static_cast<T_NoteSheet*>(Pages(i)));
    // tabImages_ is a member and is destroyed before the base class part, which would otherwise
    // keep a pointer to a list that is gone.
    SetImages(nullptr);
}

// Counterpart of BindEvents and BindLinkHover: each handler they set captures the control and must
// be cleared here. An event added there needs its line here too, or a sheet could call into a
// control being destroyed.
void T_NoteControl::UnbindEvents(T_NoteSheet& sheet)
{
    sheet.OnModified = nullptr;
    sheet.OnLinkClick = nullptr;
    sheet.OnCaretMove = nullptr;
    sheet.OnOverwriteChange = nullptr;
    sheet.OnEditorFileName = nullptr;
    sheet.OnTextStored = nullptr;
    sheet.OnUnlock = nullptr;
    sheet.OnLeaveNode = nullptr;
    sheet.OnDateChange = nullptr;
    sheet.OnAttachDblClick = nullptr;
    sheet.OnAttachEndDrag = nullptr;
    sheet.OnAttachQueryDrop = nullptr;
    sheet.OnAttachGetFiles = nullptr;
    sheet.OnBrowserChange = nullptr;
    sheet.OnStatusText = nullptr;
    sheet.OnGetFileName = nullptr;
    sheet.OnMhtText = nullptr;
    sheet.OnGetTrusted = nullptr;
    sheet.OnAllowScripts = nullptr;
    sheet.PlainEditor().OnLinkHover = nullptr;
}

// Gaining a parent also creates a sheet, so a control placed in a window starts with an empty tab
// that ShowNode can fill. A null parent creates none.
void T_NoteControl::SetParent(QWidget* parent)
{
    T_CustomPageControl::SetParent(parent);
    if (parent)
        CreateSheet();
}

bool T_NoteControl::CanChange()
{
    return T_CustomPageControl::CanChange() && ChangeEnabled;
}

void T_NoteControl::DoContextPopup(QPoint pos, bool& handled)
{
    // An x of -1 means that the menu was not opened at a mouse position, as with the keyboard, so
    // there is no tab to look up. The tab is selected before the base opens the menu, so that the
    // menu acts on the tab that was clicked.
    if (sysOptions_.Contains(TSysOption::eSYS_TABRIGHTSELECT) && pos.x() != -1) {
        if (const vcl::TTabSheet* sheet = SheetOfTab(IndexOfTabAt(pos.x(), pos.y())))
            SelectSheet(sheet->PageIndex());
    }
    T_CustomPageControl::DoContextPopup(pos, handled);
}

T_NoteSheet* T_NoteControl::GetActiveSheet() const
{
    // The cast relies on CreateSheet being the source of the pages, all of them T_NoteSheet. The
    // result is null while no page is active, so callers have to test it.
    return static_cast<T_NoteSheet*>(ActivePage());
}

T_NoteSheet* T_NoteControl::GetSheet(int index) const
{
    // An index outside the pages throws rather than returning null; callers with an uncertain
    // index, such as DeletePage and SelectSheet, check the range first.
    if (index < 0 || index >= PageCount())
        throw vcl::Exception("ノードタブがありません。"_sj);
    return static_cast<T_NoteSheet*>(Pages(index));
}

// The order matters: settings go in before the events are bound, so that applying them does not
// report through the control's handlers, and both are in place before the sheet joins the pages.
// The sheet has no node yet; ShowNode gives it one.
T_NoteSheet* T_NoteControl::CreateSheet()
{
    auto* sheet = new T_NoteSheet(page_, this);
    sheet->SetImageIndex(-1);
    ApplySettings(*sheet);
    BindEvents(*sheet);
    sheet->SetPageControl(this);
    sheet->RichEditor().show();
    return sheet;
}

// Brings a new sheet to the state the setters have given the existing ones. A setting that gets a
// member and a setter has to be applied here as well, or tabs opened later would lack it.
void T_NoteControl::ApplySettings(T_NoteSheet& sheet)
{
    sheet.SysOptions = sysOptions_;
    // Only the control's own flag counts here, since the sheet has no node yet; UpdateReadOnly
    // combines it with the node's.
    sheet.SetFlag(T_NoteSheet::kFlagReadOnly, readOnly_);
    sheet.AttachEnabled = attachEnabled_;
    sheet.DatePanelSettings = datePanel_;
    sheet.SetFlag(T_NoteSheet::kFlagDatePanelAlways, datePanelAlways_);
    sheet.SetDatePanelFlags(datePanelFlags_);
    sheet.TabWidth = tabWidth_;
    sheet.LargeImages = largeImages_;
    sheet.SmallImages = smallImages_;
    sheet.SetFlag(T_NoteSheet::kFlagBrowserView, browserView_);
    ApplyPopups(sheet);
    T_RichEditEx& rich = sheet.RichEditor();
    rich.SetOption(2, richWordWrap_);
    ApplyRichLooks(rich);
    rich.SetMargins(margins_[0], margins_[1], margins_[2], margins_[3]);
    BindLinkHover(sheet.PlainEditor());
    ApplyEditorSwitches(sheet);
}

void T_NoteControl::ApplyRichLooks(T_RichEditEx& rich) const
{
    // The font, the IME colours and the marks are optional: until one has been set, the editor
    // keeps what it has.
    if (font_)
        ApplyToRich(*font_, rich);
    rich.TabAwareColumn = caretPosTab_;
    if (imeColors_)
        rich.SetImeColors(*imeColors_);
    if (editMarks_) {
        for (int i = 0; i < T_EditMarks::kCount; ++i) {
            // The array that SetEditMarks takes has 4 entries and [] does not check, so kCount
            // must not exceed that.
            const R_EditMark& mark = (*editMarks_)[static_cast<size_t>(i)];
            rich.EditMarks().GetItem(i).SetColor(mark.Color);
            rich.EditMarks().GetItem(i).SetEnabled(mark.Visible);
        }
    }
    rich.EditMarks().SetVisible(editMarksVisible_);
}

void T_NoteControl::ApplyPopups(T_NoteSheet& sheet) const
{
    sheet.PlainEditor().SetPopupMenu(plainPopup_);
    sheet.RichEditor().SetPopupMenu(richPopup_);
    sheet.SetAttachPopup(attachPopup_);
    sheet.WikiPopup = wikiPopup_;
}

// Translates the system options into editor switches, for a new sheet and again whenever
// SetSysOptions changes them. It reads sysOptions_, which therefore has to be stored before the
// call. Automatic links and Ctrl+click each drive both editors, so the plain and the rich one
// behave alike.
void T_NoteControl::ApplyEditorSwitches(T_NoteSheet& sheet)
{
    const bool autoUrl = sysOptions_.Contains(TSysOption::eSYS_AUTOURL);
    const bool ctrlClick = sysOptions_.Contains(TSysOption::eSYS_LINKCTRLCLICK);
    T_EditEx& plain = sheet.PlainEditor();
    plain.SetUrlView(autoUrl);
    // This option is worded negatively: having it in the set turns the marks off.
    plain.LeftbarClickMarks = !sysOptions_.Contains(TSysOption::eSYS_EDITORNOCLICKMARK);
    plain.SetSingleClickOpen(ctrlClick);
    T_RichEditEx& rich = sheet.RichEditor();
    rich.TrimTrailing = sysOptions_.Contains(TSysOption::eSYS_AUTOCUT_LINEEND);
    rich.PatternLinks = autoUrl;
    rich.CtrlClickOpen = ctrlClick;
    rich.LinkStyleOff = sysOptions_.Contains(TSysOption::eSYS_RTFUNDERLINENOLINK);
    rich.UndoHistory().SetEnabled(sysOptions_.Contains(TSysOption::eSYS_RICHUNDO));
    rich.UndoHistory().AllowCharFormat = sysOptions_.Contains(TSysOption::eSYS_RICHUNDOATTR);
}

// The control's handlers are tested when an event arrives, not when it is bound, so they can be
// assigned or cleared at any time without rebinding the tabs. Where a handler answers through a
// reference (accept, files, fileName, trusted) and none is set, the sheet's own value stays as it
// was.
void T_NoteControl::BindEvents(T_NoteSheet& sheet)
{
    sheet.OnModified = [this](T_NoteSheet*) { SheetModified(); };
    sheet.OnLinkClick = [this](T_NoteSheet*, const std::string& link) {
        if (!link.empty())
            page_.FollowLink(*this, link);
    };
    sheet.OnCaretMove = [this](T_NoteSheet*) {
        if (OnCaretMove)
            OnCaretMove(this);
    };
    sheet.OnOverwriteChange = [this](T_NoteSheet*) {
        if (OnOverwriteChange)
            OnOverwriteChange(this);
    };
    sheet.OnEditorFileName = [this](T_NoteSheet* s) {
        if (OnEditorFileName)
            OnEditorFileName(this, s);
    };
    sheet.OnLeaveNode = [this](T_NoteSheet*, T_TreeNode* node) {
        if (OnLeaveNode)
            OnLeaveNode(this, node);
    };
    sheet.OnDateChange = [this](T_NoteSheet*) {
        if (OnDateChange)
            OnDateChange(this);
    };
    sheet.OnTextStored = [this](T_NoteSheet* s) { SheetTextStored(*s); };
    sheet.OnUnlock = [this](T_NoteSheet* s) { SheetUnlocked(*s); };
    sheet.OnAttachDblClick = [this](T_NoteSheet*) {
        if (attachEnabled_ && OnAttachDblClick)
            OnAttachDblClick(this);
    };
    sheet.OnAttachEndDrag = [this](T_NoteSheet*) {
        if (OnAttachEndDrag)
            OnAttachEndDrag(this);
    };
    sheet.OnAttachQueryDrop = [this](T_NoteSheet*, Qt::DropAction effect, bool& accept) {
        if (OnAttachQueryDrop)
            OnAttachQueryDrop(this, effect, accept);
    };
    sheet.OnAttachGetFiles = [this](T_NoteSheet*, vcl::TStringList& files) {
        if (OnAttachGetFiles)
            OnAttachGetFiles(this, files);
    };
    // Browser changes and status texts are forwarded only from the active tab, so that a page
    // still loading in a background tab does not overwrite what is displayed for the front one.
    sheet.OnBrowserChange = [this](T_NoteSheet* s) {
        if (IsActive(s) && OnBrowserChange)
            OnBrowserChange(this);
    };
    sheet.OnStatusText = [this](T_NoteSheet* s, const std::string& text) {
        if (IsActive(s) && OnStatusText)
            OnStatusText(this, text);
    };
    sheet.OnGetFileName = [this](T_NoteSheet*, std::string& fileName) {
        if (OnGetFileName)
            OnGetFileName(this, fileName);
    };
    sheet.OnMhtText = [this](T_NoteSheet*, const std::string& text) {
        if (OnMhtText)
            OnMhtText(this, text);
    };
    sheet.OnGetTrusted = [this](T_NoteSheet*, bool& trusted) {
        if (OnGetTrusted)
            OnGetTrusted(this, trusted);
    };
    sheet.OnAllowScripts = [this](T_NoteSheet*) {
        if (OnAllowScripts)
            OnAllowScripts(this);
    };
}

bool T_NoteControl::IsActive(const T_NoteSheet* sheet) const
{
    return sheet && sheet == GetActiveSheet();
}

// Reports only the first change: modified_ stays set until SetModified(false), and edits until
// then return early, so the page is not called on each keystroke. The flag is set before the call,
// so a further change raised inside it ends here.
void T_NoteControl::SheetModified()
{
    if (modified_)
        return;
    modified_ = true;
    page_.NotesModified(*this);
}

void T_NoteControl::SheetTextStored(T_NoteSheet& sheet)
{
    // The stored body is replaced by its normalized form. Cutting line ends follows the same
    // option as TrimTrailing in ApplyEditorSwitches, so editor and stored text agree.
    if (T_TreeNode* node = sheet.Node())
        node->Body = NormalizeTextBody(node->Body.Text(), sysOptions_.Contains(TSysOption::eSYS_AUTOCUT_LINEEND));
}

// Closing the first other unlocked tab keeps at most one unlocked tab, as ShowNode does.
void T_NoteControl::SheetUnlocked(T_NoteSheet& sheet)
{
    for (int i = 0; i < PageCount(); ++i) {
        T_NoteSheet* other = GetSheet(i);
        // The sheet that raised the event is skipped, so it is not deleted while its own handler
        // runs. The return after the deletion matters as well, because the page indexes have
        // shifted.
        if (other != &sheet && !other->Locked()) {
            DeletePage(i);
            return;
        }
    }
}

// Which tab shows a node: a tab that shows it already or has none takes it; else the first
// unlocked tab stores its text and takes it; else a new tab at the front does.
int T_NoteControl::ShowNode(T_TreeNode* node)
{
    if (!node)
        throw vcl::Exception("表示するノードがありません。"_sj);
    // Callers have to expect -1 here; SelectSheet ignores it.
    if (destroying_)
        return -1;
    const bool keepMarks = sysOptions_.Contains(TSysOption::eSYS_KEEPLINEMARK);
    for (int i = 0; i < PageCount(); ++i) {
        T_NoteSheet* sheet = GetSheet(i);
        if (sheet->Node() == node || !sheet->Node()) {
            // An empty tab restores marks like any other: a node that showed without its marks
            // would store the editor's empty list over them when left.
            if (!sheet->Node())
                sheet->RestoreLineMarks = keepMarks;
            sheet->SetNode(node);
            return i;
        }
    }
    // Reached only when no tab shows the node and none is empty. With tabs A (locked) and B
    // (unlocked), showing C stores B's text and returns 1; with both locked, a new tab goes to the
    // front, giving C, A, B and the result 0.
    for (int i = 0; i < PageCount(); ++i) {
        T_NoteSheet* sheet = GetSheet(i);
        if (!sheet->Locked()) {
            // Set before SetNode, which loads the node and needs to know by then whether to
            // restore its marks.
            sheet->RestoreLineMarks = keepMarks;
            // The text goes to the old node while the sheet still refers to it; after SetNode the
            // edits would have no way back to that node.
            sheet->StoreText(true);
            sheet->SetNode(node);
            return i;
        }
    }
    T_NoteSheet* sheet = CreateSheet();
    sheet->RestoreLineMarks = keepMarks;
    // Moved to the front before the node is set, so the tab is already at the index that is
    // returned.
    sheet->SetPageIndex(0);
    sheet->SetNode(node);
    return 0;
}

int T_NoteControl::ShowNodeActive(T_TreeNode* node)
{
    const int index = ShowNode(node);
    SelectSheet(index);
    return index;
}

// Does nothing for the tab already active or an index outside the pages, including the -1 of
// ShowNode.
void T_NoteControl::SelectSheet(int index)
{
    if (index == GetActiveSheetIndex() || index < 0 || index >= PageCount())
        return;
    // The update object covers the sheet about to appear for the whole switch and ends when the
    // method returns.
    T_SheetUpdate update(*GetSheet(index));
    SelectPage(index);
}

// Passing nullptr finds the first tab without a node, since the pointers are simply compared.
int T_NoteControl::IndexOfNode(const T_TreeNode* node) const
{
    for (int i = 0; i < PageCount(); ++i) {
        if (static_cast<T_NoteSheet*>(Pages(i))->Node() == node)
            return i;
    }
    return -1;
}

void T_NoteControl::CloseNode(const T_TreeNode* node)
{
    const int index = IndexOfNode(node);
    if (index >= 0)
        DeletePage(index);
}

// Runs from the last tab down, so that a deletion does not shift the indexes still to visit. With
// four tabs and tab 2 active it deletes 3, skips 2, then deletes 1 and 0. The index read at the
// start stays right for the comparison, because the active tab moves only once the loop is below
// it.
void T_NoteControl::CloseOtherSheets()
{
    const int active = GetActiveSheetIndex();
    for (int i = PageCount() - 1; i >= 0; --i) {
        if (i != active)
            DeletePage(i);
    }
}

// Goes downwards for the same reason as CloseOtherSheets: with five tabs and tab 1 active it
// deletes 4, 3 and 2. If no tab is active (-1), the condition lets every tab go.
void T_NoteControl::CloseRightSheets()
{
    const int active = GetActiveSheetIndex();
    for (int i = PageCount() - 1; i > active; --i)
        DeletePage(i);
}

// Every way of closing a tab in this class ends here, so this is the place that stores the text
// before the sheet goes. An index outside the pages is ignored.
void T_NoteControl::DeletePage(int index)
{
    if (index < 0 || index >= PageCount())
        return;
    T_NoteSheet* sheet = GetSheet(index);
    sheet->StoreText(true);
    const T_NoteSheet* active = GetActiveSheet();
    const QWidget* editor = active ? active->GetEditorControl() : nullptr;
    // The focus has to be read before the deletion, which may take it away; it is given back at
    // the end to the editor of whichever tab is then active.
    const bool hadFocus = editor && editor->hasFocus();
    const int activeIndex = GetActiveSheetIndex();
    // A background tab is first moved to the active tab's position and deleted there. With four
    // tabs, tab 2 active and tab 0 closing, tab 0 moves to position 2 and the active tab slides to
    // 1; after the deletion the remaining tabs are in their former order.
    if (PageCount() > 1 && activeIndex >= 0 && index != activeIndex) {
        sheet->SetPageIndex(activeIndex);
        index = activeIndex;
    }
    T_CustomPageControl::DeletePage(index);
    if (hadFocus && PageCount() > 0) {
        // The active tab may have changed, so its editor is looked up again, and a hidden one is
        // not focused.
        if (QWidget* now = GetActiveSheet() ? GetActiveSheet()->GetEditorControl() : nullptr; now && now->isVisible())
            now->setFocus();
    }
}

void T_NoteControl::StoreAllTexts(bool leaving)
{
    for (int i = 0; i < PageCount(); ++i)
        GetSheet(i)->StoreText(leaving);
}

// A tab is read-only when the control is or when its node is, so clearing the control's flag does
// not unlock a protected node. To be called again after a node's ReadOnly changes, as the flag is
// copied into the sheet.
void T_NoteControl::UpdateReadOnly()
{
    for (int i = 0; i < PageCount(); ++i) {
        T_NoteSheet* sheet = GetSheet(i);
        const T_TreeNode* node = sheet->Node();
        sheet->SetFlag(T_NoteSheet::kFlagReadOnly, readOnly_ || (node && node->ReadOnly));
    }
}

void T_NoteControl::SetReadOnly(bool value)
{
    if (readOnly_ == value)
        return;
    readOnly_ = value;
    UpdateReadOnly();
}

void T_NoteControl::SetSysOptions(const TSysOptions& options)
{
    if (sysOptions_ == options)
        return;
    sysOptions_ = options;
    // Multi-line tabs are a property of the control, so they are set once, outside the loop over
    // the sheets.
    SetMultiLine(sysOptions_.Contains(TSysOption::eSYS_NOTES_MULTILINE));
    for (int i = 0; i < PageCount(); ++i) {
        T_NoteSheet* sheet = GetSheet(i);
        sheet->SysOptions = sysOptions_;
        ApplyEditorSwitches(*sheet);
        sheet->PlainEditor().SetPageScrollRange(sysOptions_.Contains(TSysOption::eSYS_SCROLL_HALF) ? 1 : 2);
    }
}

void T_NoteControl::SetTabWidth(int width)
{
    tabWidth_ = width;
    for (int i = 0; i < PageCount(); ++i)
        GetSheet(i)->TabWidth = width;
}

void T_NoteControl::SetAttachEnabled(bool value)
{
    attachEnabled_ = value;
    for (int i = 0; i < PageCount(); ++i)
        GetSheet(i)->AttachEnabled = value;
}

void T_NoteControl::SetDatePanelVisible(bool value)
{
    if (datePanelAlways_ == value)
        return;
    datePanelAlways_ = value;
    for (int i = 0; i < PageCount(); ++i)
        GetSheet(i)->SetFlag(T_NoteSheet::kFlagDatePanelAlways, value);
}

void T_NoteControl::SetDatePanelFlags(uint8_t flags)
{
    datePanelFlags_ = flags;
    for (int i = 0; i < PageCount(); ++i)
        GetSheet(i)->SetDatePanelFlags(flags);
}

void T_NoteControl::SetBrowserView(bool value)
{
    browserView_ = value;
    // The active tab is remembered before the loop and made active again after it, so that
    // switching the view in the other sheets cannot leave one of them in front.
    T_NoteSheet* active = GetActiveSheet();
    for (int i = 0; i < PageCount(); ++i)
        GetSheet(i)->SetFlag(T_NoteSheet::kFlagBrowserView, value);
    if (active)
        SetActivePage(active);
}

void T_NoteControl::SetRichWordWrap(bool value)
{
    richWordWrap_ = value;
    for (int i = 0; i < PageCount(); ++i) {
        T_NoteSheet* sheet = GetSheet(i);
        // One update per sheet, ending with each pass of the loop, so that rewrapping a long text
        // is enclosed by it.
        T_SheetUpdate update(*sheet);
        sheet->RichEditor().SetOption(2, value);
    }
}

// Kept apart by what they set, so that a later setter of one part (the font, the marks) holds
// for new tabs as it holds for the existing ones.
void T_NoteControl::ApplyRichInit(const T_RichInit& settings)
{
    font_ = T_FontData(settings);
    caretPosTab_ = settings.CaretPosTab;
    imeColors_ = settings.ImeColors;
    editMarks_ = settings.EditMarks;
    for (int i = 0; i < PageCount(); ++i)
        ApplyToRich(settings, GetSheet(i)->RichEditor());
}

void T_NoteControl::SetFont(const T_FontData& font)
{
    font_ = T_FontData(font);
    for (int i = 0; i < PageCount(); ++i)
        ApplyToRich(*font_, GetSheet(i)->RichEditor());
}

void T_NoteControl::SetCaretPosTab(bool value)
{
    caretPosTab_ = value;
    for (int i = 0; i < PageCount(); ++i)
        GetSheet(i)->RichEditor().TabAwareColumn = value;
}

void T_NoteControl::SetImeColors(const R_ImeColors& colors)
{
    imeColors_ = colors;
    for (int i = 0; i < PageCount(); ++i)
        GetSheet(i)->RichEditor().SetImeColors(colors);
}

void T_NoteControl::SetEditMarks(const std::array<R_EditMark, 4>& marks)
{
    editMarks_ = marks;
    // Goes through ApplyRichLooks, which sets the font, column mode and IME colours again along
    // with the marks.
    for (int i = 0; i < PageCount(); ++i)
        ApplyRichLooks(GetSheet(i)->RichEditor());
}

void T_NoteControl::SetEditMarksVisible(bool value)
{
    editMarksVisible_ = value;
    for (int i = 0; i < PageCount(); ++i)
        GetSheet(i)->RichEditor().EditMarks().SetVisible(value);
}

void T_NoteControl::SetPopupMenu(int kind, QMenu* menu)
{
    switch (kind) {
    case kPopupPlainEditor:
        plainPopup_ = menu;
        break;
    case kPopupRichEditor:
        richPopup_ = menu;
        break;
    case kPopupAttachList:
        attachPopup_ = menu;
        break;
    default:
        // An unknown kind changes nothing, so the sheets need no pass either.
        return;
    }
    for (int i = 0; i < PageCount(); ++i)
        ApplyPopups(*GetSheet(i));
}

void T_NoteControl::SetWikiPopup(QMenu* menu)
{
    wikiPopup_ = menu;
    for (int i = 0; i < PageCount(); ++i)
        GetSheet(i)->WikiPopup = menu;
}

void T_NoteControl::SetIconMenu(QMenu* menu)
{
    datePanel_.IconMenu = menu;
    for (int i = 0; i < PageCount(); ++i)
        GetSheet(i)->DatePanelSettings.IconMenu = menu;
}

void T_NoteControl::SetDatePanelPopup(QMenu* menu)
{
    datePanel_.PopupMenu = menu;
    for (int i = 0; i < PageCount(); ++i)
        GetSheet(i)->DatePanelSettings.PopupMenu = menu;
}

void T_NoteControl::SetDatePanelColumns(uint8_t columns)
{
    // No columns at all is taken to mean all of them. The sheets below get the stored value, not
    // the argument, so a 0 does not reach them.
    datePanel_.Columns = columns == 0 ? R_DatePanelSettings::kAllColumns : columns;
    for (int i = 0; i < PageCount(); ++i)
        GetSheet(i)->DatePanelSettings.Columns = datePanel_.Columns;
}

void T_NoteControl::SetDateFormat(const std::string& format)
{
    datePanel_.DateFormat = format;
    for (int i = 0; i < PageCount(); ++i)
        GetSheet(i)->DatePanelSettings.DateFormat = format;
}

void T_NoteControl::SetImageLists(int kind, vcl::TCustomImageList* images)
{
    if (kind == kImagesLarge)
        largeImages_ = images;
    else if (kind == kImagesSmall)
        smallImages_ = images;
    else
        return;
    // Both lists are handed out again whichever kind was set. Only pointers are kept, so the lists
    // must outlive their use by the sheets.
    for (int i = 0; i < PageCount(); ++i) {
        GetSheet(i)->LargeImages = largeImages_;
        GetSheet(i)->SmallImages = smallImages_;
    }
}

void T_NoteControl::SetLinkHover(LinkHoverEvent handler)
{
    linkHover_ = std::move(handler);
    // Every editor is bound again because setting or clearing the handler decides whether it has a
    // hover event at all.
    for (int i = 0; i < PageCount(); ++i)
        BindLinkHover(GetSheet(i)->PlainEditor());
}

// Without a handler the editor has none, so that it does not even look for links under the mouse.
void T_NoteControl::BindLinkHover(T_EditEx& plain)
{
    if (!linkHover_) {
        plain.OnLinkHover = nullptr;
        return;
    }
    // The handler is read from linkHover_ at the time of the call, and it receives the editor
    // under the mouse rather than the control.
    plain.OnLinkHover = [this, editor = &plain](const std::string& link) {
        if (linkHover_)
            linkHover_(editor, link);
    };
}

void T_NoteControl::RefreshIcons()
{
    for (int i = 0; i < PageCount(); ++i)
        GetSheet(i)->RefreshDateIcon();
}

void T_NoteControl::RefreshIconOf(const T_TreeNode* node)
{
    const int index = IndexOfNode(node);
    if (index >= 0)
        GetSheet(index)->RefreshDateIcon();
}

void T_NoteControl::SetMargins(int left, int top, int right, int bottom)
{
    margins_ = {left, top, right, bottom};
    for (int i = 0; i < PageCount(); ++i)
        GetSheet(i)->RichEditor().SetMargins(left, top, right, bottom);
}

void T_NoteControl::RefreshLinks()
{
    const bool autoUrl = sysOptions_.Contains(TSysOption::eSYS_AUTOURL);
    for (int i = 0; i < PageCount(); ++i) {
        T_EditEx& plain = GetSheet(i)->PlainEditor();
        // Switching the links off first makes the next call a real change, so that the editor
        // works them out again; with the option off they simply stay off.
        plain.SetUrlView(false);
        plain.SetUrlView(autoUrl);
    }
}

// Clearing the flag arms SheetModified again, so the next edit is reported to the page. Setting it
// to true does not notify the page, and it keeps later edits quiet as well.
void T_NoteControl::SetModified(bool value)
{
    modified_ = value;
    for (int i = 0; i < PageCount(); ++i)
        GetSheet(i)->SetModified(value);
}

} // namespace orrelin
