/*
 * Holds the open notebooks as tabs: builds a page for each, gives it the shared settings, wires
 * its events and closes it again. A setter stores its value in this control and passes it on to
 * the open pages, and AddPage hands the stored values to pages opened later. A change of pane size
 * or list columns in one page comes back through the relays of BindPage to TreeResized,
 * ListResized or ListColumnsChanged, which copy it to the other pages unless eSYS_KEEPTREEWIDTH
 * lets pages keep their own layout. While such a copy runs, sharingLayout_ makes these three
 * ignore the notices it causes.
 */
#include "pages/PageControl.h"

#include "dialogs/AttachMove.h"
#include "dialogs/EditTitle.h"
#include "dialogs/FindList.h"
#include "dialogs/PastePos.h"
#include "dialogs/PopupImg.h"
#include "dialogs/PropEx.h"
#include "dialogs/Zoom.h"
#include "editors/EditEx.h"
#include "editors/EditorExData.h"
#include "myVCL/AquesTalk.h"
#include "myVCL/SysUtils.h"
#include "myVCL/ui/ListView.h"
#include "pages/FindReplace.h"
#include "pages/LinkFollow.h"
#include "pages/NodeListView.h"
#include "pages/NoteControl.h"
#include "pages/NoteSheet.h"
#include "pages/Page.h"
#include "pages/QonProtocolLog.h"
#include "pages/TreeImages.h"
#include "platform/vcl/DateTime.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/Prompter.h"
#include "platform/vcl/ui/Actions.h"
#include "platform/vcl/ui/ActiveControl.h"
#include "platform/win/Codepage932.h"
#include "platform/win/Exception.h"
#include "platform/win/PrivateFolders.h"
#include "storage/IniFile.h"
#include "storage/NotebookPreload.h"
#include "storage/ui/Password.h"
#include "storage/ui/TreeInitApply.h"
#include "storage/ui/TreeViewEx.h"

#include <QApplication>
#include <QLayout>
#include <QMenu>
#include <QVBoxLayout>

namespace orrelin {

namespace {

// Longest wait before a hovered node opens while dragging; anything above is a broken setting.
constexpr int kMaxExpandTimer = 60000;
constexpr int kDefaultExpandTimer = 1000;
// Name of the dynamic property that CanChange sets on a page and Change reads back, so that each
// page remembers for itself whether its tree lacked the focus.
constexpr const char* kTreeUnfocused = "orrelinTreeUnfocused";

// The wait cursor and a disabled control for as long as it lives, errors included.
class BusyControl {
public:
    explicit BusyControl(QWidget& control) : control_(control)
    {
        // Qt stacks override cursors, so each one set here needs exactly the one restore in the
        // destructor; this is also why the class cannot be copied.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        control_.setEnabled(false);
    }
    ~BusyControl()
    {
        control_.setEnabled(true);
        QApplication::restoreOverrideCursor();
    }
    BusyControl(const BusyControl&) = delete;
    BusyControl& operator=(const BusyControl&) = delete;

private:
    QWidget& control_;
};

// The TreeExpandTimer setting, or the default for a value no timer can take.
int ExpandTimerInterval(int32_t setting)
{
    // Both limits are themselves accepted: 0 and 60000 stay as they are, while -1 and 60001 both
    // give 1000. The result is never negative, so the caller can cast it to unsigned.
    return setting < 0 || setting > kMaxExpandTimer ? kDefaultExpandTimer : setting;
}

} // namespace

// The view of the open notebooks the node buffers work on.
class T_PageControl::BufferPages : public T_NodeBufferPages {
public:
    explicit BufferPages(T_PageControl& control) : control_(control) {}
    std::vector<TfraPage*> OpenPages() const override { return control_.AllPages(); }
    TfraPage* ActivePage() const override { return control_.GetActivePage(); }
    void ActivatePage(TfraPage& page) override
    {
        // A negative index means the page has no tab to show. The tab already active is left
        // alone, because SetActivePageIndex runs DoChange even when the index stays the same.
        const int index = page.GetPageIndex();
        if (index >= 0 && index != control_.GetActivePageIndex())
            control_.SetActivePageIndex(index);
    }

private:
    T_PageControl& control_;
};

T_PageControl::T_PageControl(T_IniFile& settings, QWidget* parent)
    : T_CustomPageControl(parent), settings_(settings), protocolFactory_(std::make_unique<T_QonProtocolFactory>())
{
    ActivateRecent = false;
    AutoHide = true;
    SetOwnerDraw(false);
    setVisible(false);
    if (parent)
        parentForm_ = parent->window();
    wheelLines_ = QApplication::wheelScrollLines();

    pastePos_ = std::make_unique<TfrmPastePos>(this);
    attachMove_ = std::make_unique<TfrmAttachMove>(this);
    bufferPages_ = std::make_unique<BufferPages>(*this);
    // OnForgetFindNode is looked up at each call, so it may be assigned after the control has been
    // built.
    bufferPages_->ForgetFindNode = [this](T_TreeNode* node) {
        if (OnForgetFindNode)
            OnForgetFindNode(node);
    };
    // The buffers are built on the page view and the two dialogs, so those three have to exist
    // before this line.
    buffers_ = std::make_unique<T_NodeBuffers>(*bufferPages_, *pastePos_, *attachMove_);
    editorDefinitions_ = std::make_unique<T_PropList>();
    BindFindReplace();

    listSettings_ = std::make_unique<T_ListInit>();
    richSettings_ = std::make_unique<T_RichInit>();
    treeSettings_ = std::make_unique<T_TreeInit>();
    settings_.LoadListInit(*listSettings_);
    settings_.LoadRichInit(*richSettings_);
    settings_.LoadTreeInit(*treeSettings_);
    // These values are copied out of the settings here; later changes come in through the setters,
    // which also update the open pages.
    sysOptions_ = settings_.SysOptions;
    attachEditAction_ = settings_.AttachEditAction;
    attachEditFileSuffix_ = settings_.AttachEditFileSuffix;
    attachOpenAction_ = settings_.AttachOpenAction;
    attachOpenFileSuffix_ = settings_.AttachOpenFileSuffix;
    richMarkVisible_ = settings_.RichMarkVisible;
    nodeLinkPopupImg_ = settings_.NodeLinkPopupImg;
    if (!settings_.DateTimeFormat.empty())
        dateTimeFormat_ = settings_.DateTimeFormat;
    else
        dateTimeFormat_ = "yyyy/mm/dd";

    largeIcons_ = std::make_unique<vcl::TCustomImageList>();
    smallIcons_ = std::make_unique<vcl::TCustomImageList>();
    treeImages_ = std::make_unique<vcl::TCustomImageList>();
    // Needs both the loaded tree settings, for the icon size, and the image list made just above.
    LoadTreeImages();
    nodeMarks_ = NodeMarkPictures();

    // The library itself is loaded only when a speech link is followed.
    speech_ = std::make_unique<T_AquesTalk>(
        win::QStringToSjis(QCoreApplication::applicationDirPath()) + "/libAquesTalkDa.so");

    if (SchemeRegistration)
        SchemeRegistration(this, true);
}

T_PageControl::~T_PageControl()
{
    // The pages go first: their trees tell the buffers of every node they free.
    for (int i = PageCount() - 1; i >= 0; --i) {
        // An exception leaving a destructor would end the program, so one page that fails to close
        // must not keep the others from being freed. Counting down keeps the lower indexes valid
        // while sheets disappear.
        try {
            delete Pages(i);
        } catch (...) {
        }
    }
    try {
        // Released by hand while the page view and the dialogs it was built on still exist, rather
        // than left to the order of the members.
        buffers_.reset();
        if (SchemeRegistration)
            SchemeRegistration(this, false);
    } catch (...) {
    }
}

// Pages -------------------------------------------------------------------------------------------

TfraPage* T_PageControl::AddPage(const std::string& fileName)
{
    // The sheet joins the control before the page is made, so from here on PageCount() and
    // AllPages() take in the new tab. Several steps below rely on that or have to allow for it.
    auto* sheet = new vcl::TTabSheet(this);
    sheet->SetImageIndex(-1);
    sheet->SetPageControl(this);
    auto* page = new TfraPage(settings_, sheet);

    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);
    page->setObjectName(QString());
    FitHiddenPage(*page);
    // The page fills its sheet before it takes pane sizes.
    if (treeSettings_->AlignTop) {
        page->SetState(TfraPage::kStateTreeTop, true);
        page->SetSize(TfraPage::kSizeTreeHeight, treeSettings_->Height);
    } else {
        page->SetState(TfraPage::kStateTreeTop, false);
        page->SetSize(TfraPage::kSizeTreeWidth, treeSettings_->Width);
    }

    page->AttachEditAction = attachEditAction_;
    page->AttachEditFileSuffix = attachEditFileSuffix_;
    page->AttachOpenAction = attachOpenAction_;
    page->AttachOpenFileSuffix = attachOpenFileSuffix_;

    // The next number follows the highest one among the open pages without a file name. With
    // untitled pages 1 and 3 open the new one gets 4, the gap at 2 is not filled, and with none
    // open it gets 1. The new page is skipped because its own name is still empty at this point. A
    // page with a file name gets a number too, but it does not count while the name is set.
    int highest = 0;
    for (TfraPage* other : AllPages()) {
        if (other != page && other->FileName.empty())
            highest = std::max(highest, other->UntitledNumber);
    }
    page->UntitledNumber = highest + 1;
    page->FileName = fileName;

    // Menu kinds count from 1 and the array from 0, so kind 1 is taken from slot 0.
    for (int kind = 1; kind <= static_cast<int>(popupMenus_.size()); ++kind)
        page->SetPopupMenu(kind, popupMenus_[static_cast<size_t>(kind - 1)]);
    page->SetSysOptions(sysOptions_);
    page->SetTempFolder(GetTempFolder(false));
    page->SetState(TfraPage::kStateRichWordWrap, true);

    // List layout: the shared one, or the first page's while pages share their layout.
    T_NodeListView* list = page->List();
    std::string columns = listSettings_->ColumnText;
    int listHeight = listSettings_->Height;
    // The new sheet is already counted, so more than one page means that another was open before.
    // Its list is read directly, and its columns and height then take the place of those in the
    // list settings.
    if (PageCount() > 1 && !sysOptions_.Contains(TSysOption::eSYS_KEEPTREEWIDTH)) {
        if (TfraPage* first = GetPage(0); first && first != page) {
            columns = first->List()->GetColumnText();
            listHeight = first->GetSize(TfraPage::kSizeListHeight);
        }
    }
    if (!columns.empty())
        list->SetColumnText(columns);
    page->SetSize(TfraPage::kSizeListHeight, listHeight);

    page->ListSettings = listSettings_.get();
    page->SetListColumnAction(listColumnAction_);
    list->DateFormat = dateTimeFormat_;

    T_NoteControl* notes = page->Notes();
    notes->SetDatePanelPopup(datePanelMenu_);
    notes->SetDatePanelColumns(datePanelColumns_);
    notes->SetDateFormat(dateTimeFormat_);
    notes->SetDatePanelVisible(sysOptions_.Contains(TSysOption::eSYS_VISIBLEDATE));
    notes->SetDatePanelFlags(datePanelFlags_);
    notes->SetEditMarksVisible(richMarkVisible_);
    notes->SetTabWidth(richSettings_->NewTabSize);
    notes->SetImageLists(T_NoteControl::kImagesLarge, largeIcons_.get());
    notes->SetImageLists(T_NoteControl::kImagesSmall, smallIcons_.get());
    notes->SetBrowserView(settings_.UseBrowser);
    notes->OnMhtText = [this](T_NoteControl*, const std::string& text) { browserText_ = text; };
    // Goes over all the pages again, the new one included, since the hover handler is made inside
    // that setter.
    SetNodeLinkPopupImg(nodeLinkPopupImg_);

    ApplyTreeSettings(*page);

    notes->SetImeColors(richSettings_->ImeColors);
    notes->SetCaretPosTab(richSettings_->CaretPosTab);
    notes->ApplyRichInit(*richSettings_);
    notes->SetEditMarks(richSettings_->EditMarks);
    const vcl::TRect& border = richSettings_->BorderWidth;
    notes->SetMargins(border.Left, border.Top, border.Right, border.Bottom);

    // The layout relays are bound only after the sizes and columns have been set, so that setting
    // up a new page does not report back as a change by the user and spread to the other pages.
    BindPage(*page);
    // Cleared at the end, so that nothing done during the setup leaves a freshly opened notebook
    // marked as modified.
    page->SetState(TfraPage::kStateModified, false);
    page->UpdateCaption();
    return page;
}

// The tree's images, colours, font and expand delay, and the node list's font, from the shared
// settings.
void T_PageControl::ApplyTreeSettings(TfraPage& page)
{
    T_TreeViewEx& tree = *page.Tree();
    // A null image list is how the tree is told to show no icons; the loaded images stay in
    // treeImages_ for when they are wanted again.
    page.SetTreeImages(treeSettings_->IconVisible ? treeImages_.get() : nullptr);
    ApplyNodeMarks(tree);
    ApplyToTree(*treeSettings_, tree);
    tree.ExpandTimer().SetInterval(static_cast<unsigned>(ExpandTimerInterval(settings_.TreeExpandTimer)));
    // The cast picks the font part of the tree settings, so the node list is drawn in the same
    // font as the tree.
    ApplyToList(static_cast<const T_FontData&>(*treeSettings_), *page.List());
}

// A page in a tab that has not been shown yet still has the size of a new widget, and would
// take any pane size given to it as too large for it: it is laid out at the size of the shown
// tab first.
void T_PageControl::FitHiddenPage(TfraPage& page)
{
    auto* sheet = qobject_cast<vcl::TTabSheet*>(page.parentWidget());
    const vcl::TTabSheet* active = ActivePage();
    if (!sheet)
        return;
    if (!active || sheet == active) {
        // The first page of the control shows only once the event loop runs, and its sheet's
        // layout skips it until then: it takes the sheet's size here, before its panes do.
        page.setGeometry(sheet->contentsRect());
        return;
    }
    // A sheet that already has the size of the shown one needs no new layout.
    if (sheet->size() == active->size())
        return;
    sheet->setGeometry(active->geometry());
    // The sheet's layout goes first because it gives the page the size that the page's own layout
    // then divides. Invalidating makes activate() calculate anew at once instead of waiting for
    // the tab to be shown.
    for (QLayout* layout : {sheet->layout(), page.layout()}) {
        if (layout) {
            layout->invalidate();
            layout->activate();
        }
    }
}

// The relays that pass an event to a handler of this control test that handler when the event
// comes, so it may be set or cleared while pages are open. The lambdas hold this control and in
// part the page by reference, which works because the control deletes its pages before it goes
// itself.
void T_PageControl::BindPage(TfraPage& page)
{
    page.ProtocolFactory = protocolFactory_.get();
    page.OnBrowserChange = [this](TfraPage*) {
        if (OnBrowserChange)
            OnBrowserChange(this);
    };
    page.OnCaretMove = [this](TfraPage*) {
        if (OnCaretMove)
            OnCaretMove(this);
    };
    page.OnNoteChange = [this](TfraPage*) {
        if (OnNoteChange)
            OnNoteChange(this);
    };
    page.OnOverwriteChange = [this](TfraPage*) {
        if (OnOverwriteChange)
            OnOverwriteChange(this);
    };
    page.OnNodeChange = [this](TfraPage*, T_TreeNode*) {
        if (OnNodeChange)
            OnNodeChange(this);
    };
    // Pages in the background may report status text too; only that of the active page is passed
    // on.
    page.OnStatusText = [this](TfraPage* sender, const std::string& text) {
        if (sender == GetActivePage() && OnActiveStatusText)
            OnActiveStatusText(this, text);
    };
    // A handler set on the control takes over link following completely; FollowLink is used only
    // without one.
    page.OnLink = [this](TfraPage* sender, const std::string& link) {
        if (OnFollowLink)
            OnFollowLink(this, sender, link);
        else
            FollowLink(link);
    };
    page.LinkActions = &LinkActions();
    page.OnPassword = [this, &page](T_NoteFile&, const std::string& hint, std::string& password) {
        RequestPassword(&page, hint, password);
    };
    page.OnEditorFileName = [this](TfraPage*, T_NoteSheet* sheet) {
        if (sheet)
            BindEditorDefinition(sheet->PlainEditor());
    };
    // Unlike the other relays this one is bound only if the handler is already there, so a page
    // added earlier keeps its own OnChooseSaveAttachment empty. If the handler is cleared later,
    // the relay answers false.
    if (OnChooseSaveAttachment)
        page.OnChooseSaveAttachment = [this](TfraPage* sender, const std::string& name, std::string& fileName) {
            return OnChooseSaveAttachment && OnChooseSaveAttachment(sender, name, fileName);
        };
    page.OnChooseAttachFiles = [this](TfraPage* sender, std::vector<std::string>& files) {
        return OnChooseAttachFiles && OnChooseAttachFiles(sender, files);
    };
    page.OnOpenWith = [this](const std::string& path) { return OnOpenWith && OnOpenWith(path); };
    // A dropped node keeps the selection when the paste-position dialog says so.
    page.GetSelectInserted = [this] { return pastePos_->GetSelectInserted(); };
    page.OnShowCalendar = [](TfraPage* sender, const TfraPage::R_CalendarRequest& request) {
        sender->ShowCalendar(request);
    };
    page.OnTreeResize = [this](TfraPage* sender) { TreeResized(*sender); };
    page.OnListResize = [this](TfraPage* sender) { ListResized(*sender); };
    T_NodeListView* list = page.List();
    // Each notice has room for one handler. Binding over an existing one would silently cut off
    // whoever set it, so this stops with an error instead.
    if (list->OnColumnsChanged || list->OnColumnResized)
        throw vcl::Exception("Assertion failure (PageControl): the node list's column notices are bound already");
    list->OnColumnsChanged = [this, &page](T_ListView*) { ListColumnsChanged(page); };
    list->OnColumnResized = [this, &page](T_ListView*) { ListColumnsChanged(page); };
    buffers_->BindPage(page);
    // The zoom dialog of the node-tab menu: the remembered zoom presets the custom value, the
    // pane's own zoom the choice; the pane follows each choice while the dialog is open.
    page.OnEditZoom = [this](TfraPage*, const R_ZoomEdit& edit) -> std::optional<std::string> {
        TfrmZoom dialog(ParentForm());
        dialog.SetZoom(edit.Setting);
        dialog.SetZoom(edit.PaneZoom);
        // Set after both SetZoom calls, so that filling the dialog does not already change the
        // pane. Holding the edit by reference is possible because the dialog is modal and ends
        // before this handler returns.
        dialog.OnChange = [&edit](TfrmZoom* sender) {
            if (edit.OnChange)
                edit.OnChange(sender->GetZoom());
        };
        // No value tells the caller that the dialog was cancelled; the pane may by then have
        // followed choices made in it.
        if (vcl::RunModal(dialog) != vcl::mrOk)
            return std::nullopt;
        return dialog.GetZoom();
    };
    page.OnEditTitle = [this](TfraPage*, R_TitleEdit& edit) { return RunTitleDialog(edit); };
}

// Closes the tab at the index together with its page. The page is deleted before its sheet, so
// that its tree and everything bound to it go while the tab control is still whole.
void T_PageControl::DeletePage(int index)
{
    TfraPage* page = GetPage(index);
    if (!page) {
        // A sheet without a notebook page has nothing to wind up, so the base class removes it
        // alone.
        T_CustomPageControl::DeletePage(index);
        return;
    }
    // The find list is closed while the tree it belongs to still exists.
    if (OnCloseFindListOf && page->Tree())
        OnCloseFindListOf(page->Tree());

    BusyControl busy(*this);
    // Only closing the active tab moves the selection: to the tab at its right, or to the one
    // before when it was the last.
    if (index == GetActivePageIndex() && PageCount() > 1)
        SetActivePageIndex(index + 1 < PageCount() ? index + 1 : index - 1);

    // The index is still right here, since selecting another tab does not move any. With tabs 0, 1
    // and 2, closing the active tab 1 selects 2, which becomes 1 once the sheet is gone; closing
    // the active tab 2 selects 1.
    vcl::TTabSheet* sheet = Pages(index);
    sheet->SetTabVisible(false);
    Invalidate();
    setUpdatesEnabled(false);
    try {
        // An error while the page is freed is swallowed so that the steps below still run:
        // painting has to be switched on again and the empty sheet has to go.
        delete page;
    } catch (...) {
    }
    setUpdatesEnabled(true);
    T_CustomPageControl::DeletePage(index);
    update();
}

// Finds the page as a direct child of its sheet, under any object name. Null when there is no
// sheet at the index or when the sheet holds no page, so callers have to test the result.
TfraPage* T_PageControl::GetPage(int index) const
{
    vcl::TTabSheet* sheet = vcl::TPageControl::Pages(index);
    return sheet ? sheet->findChild<TfraPage*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

std::vector<TfraPage*> T_PageControl::AllPages() const
{
    // Sheets without a page are left out, so a position in this list is not necessarily a tab
    // index. The list is a copy and does not follow pages that are opened or closed later.
    std::vector<TfraPage*> pages;
    for (int i = 0; i < PageCount(); ++i) {
        if (TfraPage* page = GetPage(i))
            pages.push_back(page);
    }
    return pages;
}

int T_PageControl::GetActivePageIndex() const { return ActivePageIndex(); }

// DoChange runs on every call, even for the tab that is already active; callers that want no
// change notice in that case compare the index first.
void T_PageControl::SetActivePageIndex(int index)
{
    SelectPage(index);
    DoChange();
}

TfraPage* T_PageControl::GetActivePage() const { return GetPage(GetActivePageIndex()); }

T_NoteSheet* T_PageControl::GetActiveSheet() const
{
    TfraPage* page = GetActivePage();
    if (!page)
        return nullptr;
    T_NoteSheet* sheet = page->Notes()->GetActiveSheet();
    // A sheet that shows no node counts as no sheet, so callers may use Node() of the result
    // without a test.
    return sheet && sheet->Node() ? sheet : nullptr;
}

int T_PageControl::IndexOfTree(const T_TreeViewEx* tree) const
{
    for (int i = 0; i < PageCount(); ++i) {
        if (TfraPage* page = GetPage(i); page && page->Tree() == tree)
            return i;
    }
    return -1;
}

bool T_PageControl::GetTreeAlignTop() const
{
    const TfraPage* page = GetActivePage();
    return page ? page->GetState(TfraPage::kStateTreeTop) : treeSettings_->AlignTop;
}

int T_PageControl::GetCopiedCount() const { return buffers_->GetCopiedCount(); }
int T_PageControl::GetCutCount() const { return buffers_->GetCutCount(); }
bool T_PageControl::CopiedNodesLost() const { return buffers_->NodesLost(); }

// Tab-control behaviour ----------------------------------------------------------------------------

QWidget* T_PageControl::ActiveControl() const
{
    // A control built without a parent has no parent form yet and asks the window it is in.
    return vcl::ActiveControl(parentForm_ ? *parentForm_ : *window());
}

void T_PageControl::SetParent(QWidget* parent)
{
    T_CustomPageControl::SetParent(parent);
    if (parent)
        parentForm_ = parent->window();
}

void T_PageControl::SetAllowChange(bool value)
{
    if (value == AllowChange())
        return;
    T_CustomPageControl::SetAllowChange(value);
    if (TfraPage* page = GetActivePage())
        page->Notes()->ChangeEnabled = value;
}

bool T_PageControl::CanChange()
{
    const bool allowed = T_CustomPageControl::CanChange();
    if (allowed) {
        // The switch has only been allowed and not yet made, so the active page is still the one
        // being left. It notes whether its tree lacked the focus, for Change to read when the user
        // comes back to it.
        if (TfraPage* page = GetActivePage())
            page->setProperty(kTreeUnfocused, !page->Tree()->hasFocus());
    }
    return allowed;
}

void T_PageControl::Change()
{
    T_CustomPageControl::Change();
    try {
        TfraPage* page = GetActivePage();
        T_NoteSheet* sheet = page ? page->Notes()->GetActiveSheet() : nullptr;
        // A page that was never left has no such property, which reads as false, so the focus is
        // not moved on its first showing. Nor is it moved while the window is hidden.
        if (!sheet || !page->property(kTreeUnfocused).toBool() || !window()->isVisible())
            return;
        // The document type of the node decides which of the sheet's two editors gets the focus; a
        // sheet without a node falls to the rich editor.
        QWidget* editor = sheet->Node() && sheet->Node()->DocType == T_TreeNode::kDocTxt
                              ? static_cast<QWidget*>(&sheet->PlainEditor())
                              : static_cast<QWidget*>(&sheet->RichEditor());
        if (editor->isVisible())
            editor->setFocus();
    } catch (...) {
    }
}

void T_PageControl::DoContextPopup(QPoint pos, bool& handled)
{
    // An x of -1 marks a request that did not come from the mouse. The tab is then -1 as well, and
    // no menu opens.
    const bool byMouse = pos.x() != -1;
    const int tab = byMouse ? IndexOfTabAt(pos.x(), pos.y()) : -1;
    if (byMouse && sysOptions_.Contains(TSysOption::eSYS_TABRIGHTSELECT)) {
        // The position in the strip is turned into its sheet first, because SetActivePageIndex
        // takes the sheet's page index. The tab is selected before the menu opens, so the menu's
        // commands meet the clicked notebook as the active one.
        if (const vcl::TTabSheet* sheet = SheetOfTab(tab); sheet && sheet->PageIndex() != GetActivePageIndex())
            SetActivePageIndex(sheet->PageIndex());
    }
    // The menu belongs to the tabs: it never opens over the empty part of the strip.
    handled = true;
    if (tab >= 0 && PopupMenu())
        PopupMenu()->popup(mapToGlobal(pos));
    T_CustomPageControl::DoContextPopup(pos, handled);
}

// Shared settings ------------------------------------------------------------------------------------

void T_PageControl::SetDateTimeFormat(const std::string& format)
{
    // A trial run: a format that makes FormatDateTime throw is dropped before anything has
    // changed, and the control and all pages keep the one they had.
    try {
        (void)vcl::FormatDateTime(format, vcl::Now());
    } catch (...) {
        return;
    }
    dateTimeFormat_ = format;
    for (TfraPage* page : AllPages()) {
        page->List()->DateFormat = format;
        page->List()->viewport()->update();
        page->Notes()->SetDateFormat(format);
    }
}

void T_PageControl::SetDatePanelPopup(QMenu* menu)
{
    // Kept for AddPage, which gives it to pages opened later; the loop serves those already open.
    // The setters that follow work the same way.
    datePanelMenu_ = menu;
    for (TfraPage* page : AllPages())
        page->Notes()->SetDatePanelPopup(menu);
}

void T_PageControl::SetDatePanelColumns(uint8_t columns)
{
    datePanelColumns_ = columns;
    for (TfraPage* page : AllPages())
        page->Notes()->SetDatePanelColumns(columns);
}

void T_PageControl::SetDatePanelFlags(uint8_t flags)
{
    datePanelFlags_ = flags;
    for (TfraPage* page : AllPages())
        page->Notes()->SetDatePanelFlags(flags);
}

void T_PageControl::SetNodeLinkPopupImg(bool on)
{
    nodeLinkPopupImg_ = on;
    // Stays empty when the option is off, and passing the empty handler on is what removes the
    // preview from the open pages.
    T_NoteControl::LinkHoverEvent preview;
    if (on) {
        preview = [this](T_EditEx* editor, const std::string& link) { ShowLinkImage(editor, link); };
    } else if (popupImg_) {
        // Switching the option off also takes away a picture that is showing at that moment.
        popupImg_->hide();
    }
    for (TfraPage* page : AllPages())
        page->Notes()->SetLinkHover(preview);
}

void T_PageControl::SetPopupMenu(int kind, QMenu* menu)
{
    // Kinds outside 1 to the size of the array are ignored, which also keeps the index below from
    // leaving it.
    if (kind < 1 || kind > static_cast<int>(popupMenus_.size()))
        return;
    popupMenus_[static_cast<size_t>(kind - 1)] = menu;
    for (TfraPage* page : AllPages())
        page->SetPopupMenu(kind, menu);
}

void T_PageControl::SetRichMarkVisible(bool on)
{
    richMarkVisible_ = on;
    for (TfraPage* page : AllPages())
        page->Notes()->SetEditMarksVisible(on);
    if (TfraPage* page = GetActivePage()) {
        if (T_NoteSheet* sheet = page->Notes()->GetActiveSheet())
            sheet->RichEditor().viewport()->update();
    }
}

void T_PageControl::SetAttachAction(int kind, const std::string& text)
{
    // Each kind picks a pair of member pointers, one into this control and one into the page, so
    // that the store and the loop are written once. An unknown kind returns before either pointer
    // is used.
    std::string T_PageControl::*field = nullptr;
    std::string TfraPage::*pageField = nullptr;
    switch (kind) {
    case 10:
        field = &T_PageControl::attachOpenFileSuffix_;
        pageField = &TfraPage::AttachOpenFileSuffix;
        break;
    case 11:
        field = &T_PageControl::attachOpenAction_;
        pageField = &TfraPage::AttachOpenAction;
        break;
    case 12:
        field = &T_PageControl::attachEditAction_;
        pageField = &TfraPage::AttachEditAction;
        break;
    case 13:
        field = &T_PageControl::attachEditFileSuffix_;
        pageField = &TfraPage::AttachEditFileSuffix;
        break;
    default:
        return;
    }
    this->*field = text;
    for (TfraPage* page : AllPages())
        page->*pageField = text;
}

void T_PageControl::SetSysOptions(const TSysOptions& options)
{
    // The old options have to be read before they are replaced below. Only the step from own
    // layouts to a shared one moves panes; in the other direction each page simply keeps what it
    // has.
    const bool keptOwn = sysOptions_.Contains(TSysOption::eSYS_KEEPTREEWIDTH);
    if (keptOwn && !options.Contains(TSysOption::eSYS_KEEPTREEWIDTH)) {
        for (TfraPage* page : AllPages())
            MoveTreeToShared(*page);
    }
    sysOptions_ = options;
    for (TfraPage* page : AllPages()) {
        page->SetSysOptions(options);
        ApplyNodeMarks(*page->Tree());
    }
}

// The node images of the tree settings' icon size; none for a size the settings do not know.
void T_PageControl::LoadTreeImages()
{
    // Cleared first, so an unknown icon size leaves the list empty rather than with the images of
    // the size before.
    treeImages_->Clear();
    if (const std::optional<QSize> size = TreeImageSize(treeSettings_->IconSize)) {
        AddTreeImages(*treeImages_, *size);
        BuildOverlayImages(*treeImages_);
    }
    appliedIconSize_ = treeSettings_->IconSize;
}

// The marks right of the titles of read-only nodes and of nodes with attachments; the
// attachment marks show only while the option asks for them.
void T_PageControl::ApplyNodeMarks(T_TreeViewEx& tree) const
{
    const bool attachments = sysOptions_.Contains(TSysOption::eSYS_ATTACHBMP);
    // Each glyph pairs a picture with a switch that shows it; the plain read-only mark does not
    // depend on the option.
    tree.ReadOnlyGlyph = {nodeMarks_.ReadOnlyNode, true};
    tree.AttachGlyph = {nodeMarks_.Attach, attachments};
    tree.ReadOnlyAttachGlyph = {nodeMarks_.ReadAttach, attachments};
    tree.viewport()->update();
}

// The shared layout: tree side and size from the tree settings, list height and columns from the
// list settings.
void T_PageControl::MoveTreeToShared(TfraPage& page)
{
    FitHiddenPage(page);
    // Without this flag a resize notice from the calls below would reach TreeResized or
    // ListResized, which would write the settings being applied and pass them on to the other
    // pages.
    sharingLayout_ = true;
    // The side is set before the size, because it decides whether the tree's height or its width
    // is the one that counts.
    page.SetState(TfraPage::kStateTreeTop, treeSettings_->AlignTop);
    if (treeSettings_->AlignTop)
        page.SetSize(TfraPage::kSizeTreeHeight, treeSettings_->Height);
    else
        page.SetSize(TfraPage::kSizeTreeWidth, treeSettings_->Width);
    page.SetSize(TfraPage::kSizeListHeight, listSettings_->Height);
    if (!listSettings_->ColumnText.empty())
        page.List()->SetColumnText(listSettings_->ColumnText);
    sharingLayout_ = false;
}

void T_PageControl::SetTreeAlignTop(bool on)
{
    // Stored even when pages keep their own layout, since AddPage reads it for the next page.
    treeSettings_->AlignTop = on;
    auto move = [this, on](TfraPage& page) {
        FitHiddenPage(page);
        page.SetState(TfraPage::kStateTreeTop, on);
        if (on)
            page.SetSize(TfraPage::kSizeTreeHeight, treeSettings_->Height);
        else
            page.SetSize(TfraPage::kSizeTreeWidth, treeSettings_->Width);
    };
    if (sysOptions_.Contains(TSysOption::eSYS_KEEPTREEWIDTH)) {
        // With own layouts only the active page changes sides, and no shared size is given to it.
        if (TfraPage* page = GetActivePage())
            page->SetState(TfraPage::kStateTreeTop, on);
        return;
    }
    for (TfraPage* page : AllPages())
        move(*page);
}

void T_PageControl::SetListColumnAction(QAction* action)
{
    listColumnAction_ = action;
    for (TfraPage* page : AllPages())
        page->SetListColumnAction(action);
}

// Layout sharing ------------------------------------------------------------------------------------

void T_PageControl::TreeResized(TfraPage& page)
{
    // The notice comes from a size that is just being copied to this page, not from the user.
    if (sharingLayout_)
        return;
    // Height and width are shared separately. If a tree at the side is pulled to a width of 250,
    // the stored width becomes 250 and the other pages with the tree at the side follow, while
    // those with the tree on top stay as they are.
    const bool top = page.GetState(TfraPage::kStateTreeTop);
    const int index = top ? TfraPage::kSizeTreeHeight : TfraPage::kSizeTreeWidth;
    const int size = page.GetSize(index);
    (top ? treeSettings_->Height : treeSettings_->Width) = size;
    // The size has been stored by now, so even with own layouts a new page starts with the size
    // last used.
    if (sysOptions_.Contains(TSysOption::eSYS_KEEPTREEWIDTH))
        return;
    sharingLayout_ = true;
    for (TfraPage* other : AllPages()) {
        if (other != &page && other->GetState(TfraPage::kStateTreeTop) == top) {
            FitHiddenPage(*other);
            other->SetSize(index, size);
        }
    }
    sharingLayout_ = false;
}

void T_PageControl::ListResized(TfraPage& page)
{
    if (sharingLayout_)
        return;
    // The list height is shared whichever side the tree is on, so there is no test of the side as
    // in TreeResized.
    const int height = page.GetSize(TfraPage::kSizeListHeight);
    listSettings_->Height = height;
    if (sysOptions_.Contains(TSysOption::eSYS_KEEPTREEWIDTH))
        return;
    sharingLayout_ = true;
    for (TfraPage* other : AllPages()) {
        if (other != &page) {
            FitHiddenPage(*other);
            other->SetSize(TfraPage::kSizeListHeight, height);
        }
    }
    sharingLayout_ = false;
}

void T_PageControl::ListColumnsChanged(TfraPage& page)
{
    if (sharingLayout_)
        return;
    const std::string layout = page.List()->GetColumnText();
    listSettings_->ColumnText = layout;
    if (sysOptions_.Contains(TSysOption::eSYS_KEEPTREEWIDTH))
        return;
    sharingLayout_ = true;
    for (TfraPage* other : AllPages()) {
        if (other == &page)
            continue;
        T_NodeListView* list = other->List();
        list->BeginUpdate();
        // The flag and the update lock have to be undone on an error as well: a flag left set
        // would make the three layout notices return early from then on. The error still goes on
        // to the caller.
        try {
            list->SetColumnText(layout);
        } catch (...) {
            list->EndUpdate();
            sharingLayout_ = false;
            throw;
        }
        list->EndUpdate();
    }
    sharingLayout_ = false;
}

// Relays and services --------------------------------------------------------------------------------

void T_PageControl::RequestPassword(TfraPage*, const std::string& hint, std::string& password)
{
    // The namespace has to be written out, because the member of the same name would otherwise
    // hide the free function.
    orrelin::RequestPassword(settings_.Password3, hint, password, parentForm_);
}

void T_PageControl::BindEditorDefinition(T_EditorEx& editor)
{
    // The definition is chosen by the editor's file name, which is why BindPage calls this
    // whenever a sheet reports one. The wheel and link settings below are applied whether or not
    // there are any definitions.
    if (editorDefinitions_->Count() > 0)
        editorDefinitions_->ApplyToEditor(editor, editor.FileName());
    editor.SetWheelCount(wheelLines_);
    editor.SetUrlView(sysOptions_.Contains(TSysOption::eSYS_AUTOURL));
}

void T_PageControl::ShowTree()
{
    TfraPage* page = GetActivePage();
    if (!page)
        return;
    // The tree is made visible first, since a hidden widget does not get the focus.
    page->SetState(TfraPage::kStateTreeVisible, true);
    try {
        page->Tree()->setFocus();
    } catch (...) {
    }
}

void T_PageControl::RefreshLinks()
{
    for (TfraPage* page : AllPages())
        page->Notes()->RefreshLinks();
}

int T_PageControl::ShowMessageDlg(const std::string& text, int dialogType, int buttons)
{
    // Left empty when there is no parent form, and the message box then gets no frame to be
    // centred over.
    std::optional<vcl::TRect> over;
    if (parentForm_) {
        const QRect frame = parentForm_->frameGeometry();
        over = vcl::Bounds(frame.x(), frame.y(), frame.width(), frame.height());
    }
    return MessageDlgCentered(over, text, static_cast<vcl::TMsgDlgType>(dialogType),
                              vcl::TMsgDlgButtons::FromBits(static_cast<uint16_t>(buttons)));
}

void T_PageControl::SetProgressEvent(int kind, std::function<void(T_PageControl*, const std::string&)> handler)
{
    // An unknown kind returns here, before the find progress hears of it.
    switch (kind) {
    case 0:
        OnBusyStart = handler;
        break;
    case 1:
        OnBusyEnd = handler;
        break;
    case 2:
        OnStatusText = handler;
        break;
    default:
        return;
    }
    if (OnBindFindProgress) {
        // The find progress knows nothing of this control, so the relay adds it as the first
        // argument. An empty handler gives an empty relay, which is still passed on so that
        // clearing a handler reaches the find progress too.
        std::function<void(const std::string&)> relay;
        if (handler)
            relay = [this, handler](const std::string& text) { handler(this, text); };
        OnBindFindProgress(kind, relay);
    }
}

// ExecuteRichCommand and UpdateRichAction: PageRichCommands.cpp.

} // namespace orrelin
