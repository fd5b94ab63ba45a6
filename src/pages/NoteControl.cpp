#include "pages/NoteControl.h"

#include "editors/EditEx.h"
#include "editors/RichEditEx.h"
#include "editors/RichInitApply.h"
#include "pages/NotePage.h"
#include "pages/NoteSheet.h"
#include "platform/win/Codepage932.h"
#include "platform/win/Exception.h"
#include "storage/TreeNode.h"

namespace orrelin {

using namespace win::literals;

T_NoteControl::T_NoteControl(T_NotePage& page, QWidget* parent) : T_CustomPageControl(nullptr), page_(page)
{
    if (parent)
        SetParent(parent);
}

T_NoteControl::~T_NoteControl()
{
    destroying_ = true;
    // The tabs go with the control; their events must not reach it while it is half destroyed.
    for (int i = 0; i < PageCount(); ++i) {
        T_NoteSheet* sheet = static_cast<T_NoteSheet*>(Pages(i));
        sheet->OnModified = nullptr;
        sheet->OnLinkClick = nullptr;
        sheet->OnCaretMove = nullptr;
        sheet->OnOverwriteChange = nullptr;
        sheet->OnEditorFileName = nullptr;
        sheet->OnTextStored = nullptr;
        sheet->OnUnlock = nullptr;
        sheet->OnLeaveNode = nullptr;
        sheet->OnDateChange = nullptr;
    }
}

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
    if (sysOptions_.Contains(TSysOption::eSYS_TABRIGHTSELECT) && pos.x() != -1) {
        if (const vcl::TTabSheet* sheet = SheetOfTab(IndexOfTabAt(pos.x(), pos.y())))
            SelectSheet(sheet->PageIndex());
    }
    T_CustomPageControl::DoContextPopup(pos, handled);
}

T_NoteSheet* T_NoteControl::GetActiveSheet() const
{
    return static_cast<T_NoteSheet*>(ActivePage());
}

T_NoteSheet* T_NoteControl::GetSheet(int index) const
{
    if (index < 0 || index >= PageCount())
        throw vcl::Exception("ノードタブがありません。"_sj);
    return static_cast<T_NoteSheet*>(Pages(index));
}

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

void T_NoteControl::ApplySettings(T_NoteSheet& sheet)
{
    sheet.SysOptions = sysOptions_;
    sheet.SetFlag(T_NoteSheet::kFlagReadOnly, readOnly_);
    sheet.AttachEnabled = attachEnabled_;
    sheet.SetFlag(T_NoteSheet::kFlagDatePanelAlways, datePanelAlways_);
    sheet.SetDatePanelFlags(datePanelFlags_);
    sheet.TabWidth = tabWidth_;
    sheet.SetFlag(T_NoteSheet::kFlagBrowserView, browserView_);
    T_RichEditEx& rich = sheet.RichEditor();
    rich.SetOption(2, richWordWrap_);
    if (richInit_)
        ApplyToRich(*richInit_, rich);
    rich.SetMargins(margins_[0], margins_[1], margins_[2], margins_[3]);
    ApplyEditorSwitches(sheet);
}

void T_NoteControl::ApplyEditorSwitches(T_NoteSheet& sheet)
{
    const bool autoUrl = sysOptions_.Contains(TSysOption::eSYS_AUTOURL);
    T_EditEx& plain = sheet.PlainEditor();
    plain.SetUrlView(autoUrl);
    plain.LeftbarClickMarks = !sysOptions_.Contains(TSysOption::eSYS_EDITORNOCLICKMARK);
    T_RichEditEx& rich = sheet.RichEditor();
    rich.TrimTrailing = sysOptions_.Contains(TSysOption::eSYS_AUTOCUT_LINEEND);
    rich.PatternLinks = autoUrl;
    rich.CtrlClickOpen = sysOptions_.Contains(TSysOption::eSYS_LINKCTRLCLICK);
    rich.LinkStyleOff = sysOptions_.Contains(TSysOption::eSYS_RTFUNDERLINENOLINK);
    rich.UndoHistory().SetEnabled(sysOptions_.Contains(TSysOption::eSYS_RICHUNDO));
    rich.UndoHistory().AllowCharFormat = sysOptions_.Contains(TSysOption::eSYS_RICHUNDOATTR);
}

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
}

void T_NoteControl::SheetModified()
{
    if (modified_)
        return;
    modified_ = true;
    page_.NotesModified(*this);
}

void T_NoteControl::SheetTextStored(T_NoteSheet& sheet)
{
    if (T_TreeNode* node = sheet.Node())
        node->Body = NormalizeTextBody(node->Body, sysOptions_.Contains(TSysOption::eSYS_AUTOCUT_LINEEND));
}

// Closing the first other unlocked tab keeps at most one unlocked tab, as ShowNode does.
void T_NoteControl::SheetUnlocked(T_NoteSheet& sheet)
{
    for (int i = 0; i < PageCount(); ++i) {
        T_NoteSheet* other = GetSheet(i);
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
    for (int i = 0; i < PageCount(); ++i) {
        T_NoteSheet* sheet = GetSheet(i);
        if (!sheet->Locked()) {
            sheet->RestoreLineMarks = keepMarks;
            sheet->StoreText(true);
            sheet->SetNode(node);
            return i;
        }
    }
    T_NoteSheet* sheet = CreateSheet();
    sheet->RestoreLineMarks = keepMarks;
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

void T_NoteControl::SelectSheet(int index)
{
    if (index == GetActiveSheetIndex() || index < 0 || index >= PageCount())
        return;
    T_SheetUpdate update(*GetSheet(index));
    SelectPage(index);
}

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

void T_NoteControl::CloseOtherSheets()
{
    const int active = GetActiveSheetIndex();
    for (int i = PageCount() - 1; i >= 0; --i) {
        if (i != active)
            DeletePage(i);
    }
}

void T_NoteControl::CloseRightSheets()
{
    const int active = GetActiveSheetIndex();
    for (int i = PageCount() - 1; i > active; --i)
        DeletePage(i);
}

void T_NoteControl::DeletePage(int index)
{
    if (index < 0 || index >= PageCount())
        return;
    T_NoteSheet* sheet = GetSheet(index);
    sheet->StoreText(true);
    const T_NoteSheet* active = GetActiveSheet();
    const QWidget* editor = active ? active->GetEditorControl() : nullptr;
    const bool hadFocus = editor && editor->hasFocus();
    const int activeIndex = GetActiveSheetIndex();
    if (PageCount() > 1 && activeIndex >= 0 && index != activeIndex) {
        sheet->SetPageIndex(activeIndex);
        index = activeIndex;
    }
    T_CustomPageControl::DeletePage(index);
    if (hadFocus && PageCount() > 0) {
        if (QWidget* now = GetActiveSheet() ? GetActiveSheet()->GetEditorControl() : nullptr; now && now->isVisible())
            now->setFocus();
    }
}

void T_NoteControl::StoreAllTexts(bool leaving)
{
    for (int i = 0; i < PageCount(); ++i)
        GetSheet(i)->StoreText(leaving);
}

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
    for (int i = 0; i < PageCount(); ++i) {
        T_NoteSheet* sheet = GetSheet(i);
        sheet->SysOptions = sysOptions_;
        ApplyEditorSwitches(*sheet);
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
        T_SheetUpdate update(*sheet);
        sheet->RichEditor().SetOption(2, value);
    }
}

void T_NoteControl::ApplyRichInit(const T_RichInit& settings)
{
    richInit_ = std::make_unique<T_RichInit>();
    settings.AssignTo(*richInit_);
    richInit_->CaretPosTab = settings.CaretPosTab;
    for (int i = 0; i < PageCount(); ++i)
        ApplyToRich(*richInit_, GetSheet(i)->RichEditor());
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
        plain.SetUrlView(false);
        plain.SetUrlView(autoUrl);
    }
}

void T_NoteControl::SetModified(bool value)
{
    modified_ = value;
    for (int i = 0; i < PageCount(); ++i)
        GetSheet(i)->SetModified(value);
}

} // namespace orrelin
