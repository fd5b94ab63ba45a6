/*
 * Builds the widgets of one open notebook, a node tree beside a node list above the note editors,
 * and joins them through callbacks. The constructor makes the icons and menus first, then the
 * layout, then binds the parts, since each stage uses pointers set by the one before. Edits
 * reported by the tree or the notes meet in MarkModified, which sets the flag, redraws the tab
 * caption and tells the owner. SetState and SetSize take view settings by index and turn them into
 * splitter and visibility changes. The destructor cuts the callbacks before it frees the editors,
 * the list and the tree, in that order.
 */
#include "pages/Page.h"

#include "myVCL/SysUtils.h"
#include "pages/NodeListView.h"
#include "pages/NoteControl.h"
#include "pages/NoteSheet.h"
#include "pages/PageAttach.h"
#include "pages/TreeImages.h"
#include "platform/browser/WebContext.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/FileNames.h"
#include "platform/vcl/Format.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Guard.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/Prompter.h"
#include "platform/vcl/ui/Label.h"
#include "platform/vcl/ui/PageControl.h"
#include "platform/win/Codepage932.h"
#include "platform/win/Exception.h"
#include "platform/win/Files.h"
#include "storage/IniFile.h"
#include "storage/ui/TreeViewEx.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <numeric>
#include <stdexcept>

namespace orrelin {

using namespace win::literals;

namespace {

// Pixels for the list pane at the start, and the least height it gets when it is first shown
// without a height of its own.
constexpr int kInitialListHeight = 77;
constexpr int kInitialTreeWidth = 200;
// Pixels that must stay free: SetSize takes a pane size only when it is above this margin and
// leaves at least as much of the page beside it.
constexpr int kSizeMargin = 30;

// Work folders of all pages are numbered from one counter, so that two pages never pick the
// same name while neither has created its folder yet.
unsigned workFolderCounter = 0;

// `name` cut to at most `max` bytes, never inside a double-byte character.
std::string CutCaption(const std::string& name, int max)
{
    // Steps one whole character at a time and stops before the one that would pass `max`. With
    // three double-byte characters and `max` 5, pos goes 0, 2, 4; the third would end at 6, so 4
    // bytes are kept.
    size_t pos = 0;
    while (pos < name.size()) {
        const size_t length = win::CharLengthAt(name, pos);
        if (pos + length > static_cast<size_t>(max))
            break;
        pos += length;
    }
    return name.substr(0, pos);
}

// `from` must not be empty: an empty text is found at every position, and the loop would not end.
std::string ReplaceAll(std::string text, std::string_view from, std::string_view to)
{
    // The search goes on behind the inserted text, so a replacement that contains `from` is not
    // replaced again: "A&B" with "&" to "&&" gives "A&&B", and the next search starts at 3.
    for (size_t pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos + to.size()))
        text.replace(pos, from.size(), to);
    return text;
}

// Changes only the palette's base and text roles; a colour that converts to an invalid QColor
// leaves the widget's present one in place.
void SetColors(QWidget* widget, vcl::TColor back, vcl::TColor fore)
{
    QPalette palette = widget->palette();
    if (const QColor color = vcl::ToQColor(back); color.isValid())
        palette.setColor(QPalette::Base, color);
    if (const QColor color = vcl::ToQColor(fore); color.isValid())
        palette.setColor(QPalette::Text, color);
    widget->setPalette(palette);
}

} // namespace

// The record of trusted notebooks lies beside the settings file; a store without a file keeps it
// in memory.
TfraPage::TfraPage(T_IniFile& settings, QWidget* parent)
    : QWidget(parent), settings_(settings),
      trust_(T_NotebookTrust::RecordFileOf(settings))
{
    fileProp_.IconMenuVisible = 0xFF;
    // Filled before the menus and the bindings: BuildMenus draws its icon items from this list,
    // and GetTreeImages prefers it once it holds an image.
    userIcons_ = std::make_unique<vcl::TCustomImageList>();
    AddTreeImages16(*userIcons_);

    BuildMenus();
    BuildLayout();
    BindTree();
    BindList();
    BindNotes();
    BindAttachments();
    BindDateMenus();

    // Default names go in first, then the stored comma text overwrites as many as it holds, eight
    // at most. With two stored names, entries 3 to 8 keep their numbered defaults.
    for (int i = 0; i < 8; ++i)
        fileProp_.IconNames[static_cast<size_t>(i)] = vcl::Format("アイコン-&%d"_sj, {i + 1});
    vcl::TStringList names;
    names.SetCommaText(settings_.NewFileIconName);
    for (int i = 0; i < names.Count() && i < 8; ++i)
        fileProp_.IconNames[static_cast<size_t>(i)] = names[i];

    list_->IconNames = fileProp_.IconNames;
    SetState(kStateListVisible, false);
    setTabOrder(list_, notes_);
    UpdateCaption();
}

// The order matters throughout: callbacks are cut, files and the work folder are released, and the
// widgets go last, while the members they use still exist.
TfraPage::~TfraPage()
{
    destroying_ = true;
    // The browser panes outlive the page's members for a moment; they are served nothing more.
    if (webContext_) {
        webContext_->OnServe = nullptr;
        webContext_->OnServed = nullptr;
    }
    // The children go before the page's members, and the tree tells of every node it frees:
    // nothing of that may reach the page any more.
    tree_->OnChange = nullptr;
    tree_->OnDeletion = nullptr;
    tree_->OnDeletionsBegin = nullptr;
    tree_->OnDeletionsEnd = nullptr;
    tree_->OnNodeDropped = nullptr;
    tree_->OnEdited = nullptr;
    tree_->OnEditing = nullptr;
    tree_->OnKeyPress = nullptr;
    tree_->OnModified = nullptr;
    tree_->OnCopyAttachments = nullptr;
    list_->OnSelectItem = nullptr;
    list_->OnKeyPress = nullptr;
    notes_->OnChange = nullptr;
    notes_->OnChanging = nullptr;
    notes_->OnDateChange = nullptr;
    notes_->OnCaretMove = nullptr;
    notes_->OnEditorFileName = nullptr;
    notes_->OnOverwriteChange = nullptr;
    notes_->OnBrowserChange = nullptr;
    notes_->OnStatusText = nullptr;
    notes_->OnGetFileName = nullptr;
    notes_->OnGetTrusted = nullptr;
    notes_->OnAllowScripts = nullptr;
    notes_->OnLeaveNode = nullptr;
    notes_->OnAttachDblClick = nullptr;
    notes_->OnAttachQueryDrop = nullptr;
    notes_->OnAttachGetFiles = nullptr;
    attach_.reset();

    // An exception that leaves a destructor ends the program, so a failure to close the file or
    // delete the folder is dropped here.
    try {
        shareLock_.Close();
    } catch (...) {
    }
    loadedArea_.reset();
    // The work folder is deleted with its content, hence the check that it is not the temp folder
    // itself. SetTempFolder only picks a name, so the folder may never have been made.
    if (!workFolder_.empty() && workFolder_ != tempFolder_ && win::DirectoryExists(workFolder_)) {
        try {
            DeleteFolder(workFolder_);
        } catch (...) {
        }
    }
    // The node tabs store their texts into the nodes when they close: they go while the tree
    // still holds the nodes.
    delete notes_;
    notes_ = nullptr;
    // The list was given the tree in BindList, so it goes before it.
    delete list_;
    list_ = nullptr;
    delete tree_;
    // TreeReadOnly tests this pointer and answers false from here on.
    tree_ = nullptr;
}

// The menus are made before the widgets that show them, because the Bind methods hand these
// pointers on.
void TfraPage::BuildMenus()
{
    pmnIcon_ = new QMenu(this);
    for (int i = 0; i < 8; ++i) {
        QAction* item = pmnIcon_->addAction(win::SjisToQString(vcl::Format("アイコン-&%d"_sj, {i + 1})));
        item->setObjectName(QStringLiteral("pmnIcon%1").arg(i + 1));
        // The action carries the index of its icon in the image list, not its place in the menu;
        // the same index picks the picture below.
        item->setData(kChoosableIcons[static_cast<size_t>(i)]);
        item->setIcon(userIcons_->Icon(kChoosableIcons[static_cast<size_t>(i)]));
    }
    pmnIcon_->addSeparator();
    pmnIcon_->addAction(win::SjisToQString("チェック"_sj))->setObjectName(QStringLiteral("pmnIconCheck"));

    pmnNotes_ = new QMenu(this);
    pmnNotesZoom_ = pmnNotes_->addAction(win::SjisToQString("ブラウザ表示倍率(&Z)..."_sj));
    pmnNotesZoom_->setObjectName(QStringLiteral("pmnNotesZoom"));
    connect(pmnNotesZoom_, &QAction::triggered, this, vcl::GuardedSlot([this] { pmnNotesZoomClick(); }));
    pmnNotes_->addSeparator();
    pmnNotesPage_ = pmnNotes_->addMenu(win::SjisToQString("ページ(&P)"_sj));
    pmnNotesPage_->setObjectName(QStringLiteral("pmnNotesPage"));
    connect(pmnNotes_, &QMenu::aboutToShow, this, vcl::GuardedSlot([this] { pmnNotesPopup(); }));

    pmnDate_ = new QMenu(this);
    pmnDate_->addAction(win::SjisToQString("本日に設定(&T)"_sj))->setObjectName(QStringLiteral("pmnDateToday"));
    pmnDate_->addSeparator();
    pmnDate_->addAction(win::SjisToQString("カレンダー(&A)..."_sj))->setObjectName(QStringLiteral("pmnDateCalendar"));
    pmnDate_->addSeparator();
    pmnDate_->addAction(win::SjisToQString("クリアする(&C)"_sj))->setObjectName(QStringLiteral("pmnDateClear"));

    pmnProgress_ = new QMenu(this);
    // Eleven items from 0 to 100 in steps of ten, the number padded to three places in the text;
    // the plain percentage is kept as the action's data, so nothing has to parse the label.
    for (int percent = 0; percent <= 100; percent += 10)
        pmnProgress_->addAction(QStringLiteral("%1%").arg(percent, 3))->setData(percent);

    pmnWiki_ = new QMenu(this);
    QAction* wikiOpen = pmnWiki_->addAction(win::SjisToQString("関連付けで開く(&O)"_sj));
    wikiOpen->setObjectName(QStringLiteral("pmnWikiOpen"));
    connect(wikiOpen, &QAction::triggered, this, vcl::GuardedSlot([this] { pmnWikiOpenClick(); }));
    pmnWiki_->addSeparator();
    QAction* wikiShortcut = pmnWiki_->addAction(win::SjisToQString("ショートカットのコピー(&T)"_sj));
    wikiShortcut->setObjectName(QStringLiteral("pmnWikiShortcut"));
    connect(wikiShortcut, &QAction::triggered, this, vcl::GuardedSlot([this] { pmnWikiShortcutClick(); }));
}

// Two nested splitters: the outer one holds the tree pane and the page pane, the inner one, inside
// the page pane, the list and the notes. SetFirstPaneSize relies on the tree and the list being
// the first pane of their splitter.
void TfraPage::BuildLayout()
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    splTree_ = new QSplitter(Qt::Horizontal, this);
    // Dragging cannot shrink a pane to nothing, so a pane disappears only through hide(), which is
    // what GetState looks at.
    splTree_->setChildrenCollapsible(false);
    outer->addWidget(splTree_);

    // QSplitter places its children in the order they are created with it as parent: this pane
    // must be made before pnlPage to be the first one.
    pnlTree_ = new QWidget(splTree_);
    // As low as the splitter likes, but never narrower than its heading (the heading's own
    // minimum: its whole text) and its two buttons, in whatever font the heading gets.
    pnlTree_->setMinimumHeight(1);
    auto* treeBox = new QVBoxLayout(pnlTree_);
    treeBox->setContentsMargins(0, 0, 0, 0);
    treeBox->setSpacing(0);
    auto* header = new QWidget(pnlTree_);
    auto* headerBox = new QHBoxLayout(header);
    headerBox->setContentsMargins(0, 0, 0, 0);
    headerBox->setSpacing(0);
    pnlTreeHead_ = new vcl::TLabel(win::SjisToQString(" すべてのノード"_sj), header);
    spbSplit_ = new QToolButton(header);
    spbSplit_->setObjectName(QStringLiteral("spbSplit"));
    spbSplit_->setAutoRaise(true);
    spbSplit_->setArrowType(Qt::RightArrow);
    spbSplit_->setFocusPolicy(Qt::NoFocus);
    spbExplorer_ = new QToolButton(header);
    spbExplorer_->setObjectName(QStringLiteral("spbExplorer"));
    spbExplorer_->setAutoRaise(true);
    spbExplorer_->setText(QStringLiteral("\u00d7"));
    // The button takes no focus, so when the tree had it, SetState still finds it there and can
    // move it to the editor before the pane is hidden.
    spbExplorer_->setFocusPolicy(Qt::NoFocus);
    headerBox->addWidget(pnlTreeHead_, 1);
    headerBox->addWidget(spbSplit_);
    headerBox->addWidget(spbExplorer_);
    connect(spbExplorer_, &QToolButton::clicked, this,
            vcl::GuardedSlot([this] { SetState(kStateTreeVisible, false); }));
    connect(spbSplit_, &QToolButton::clicked, this, vcl::GuardedSlot([this] { ExchangeTreeWidth(); }));
    treeBox->addWidget(header);
    tree_ = new T_TreeViewEx(pnlTree_);
    tree_->setFrameShape(QFrame::NoFrame);
    treeBox->addWidget(tree_, 1);

    auto* pnlPage = new QWidget(splTree_);
    pnlPage->setMinimumSize(1, 1);
    auto* pageBox = new QVBoxLayout(pnlPage);
    pageBox->setContentsMargins(0, 0, 0, 0);
    splList_ = new QSplitter(Qt::Vertical, pnlPage);
    splList_->setChildrenCollapsible(false);
    pageBox->addWidget(splList_);
    // Made before pnlNotes_ so that the list is the upper pane.
    list_ = new T_NodeListView(splList_);
    list_->setMinimumSize(1, 1);
    pnlNotes_ = new QWidget(splList_);
    pnlNotes_->setMinimumSize(1, 1);
    auto* notesBox = new QVBoxLayout(pnlNotes_);
    notesBox->setContentsMargins(0, 0, 0, 0);
    notes_ = new T_NoteControl(*this);
    notes_->SetParent(pnlNotes_);
    notesBox->addWidget(notes_);

    // When the page grows or shrinks, the stretch factors give the difference to the second pane;
    // the tree and the list keep their size.
    splTree_->setStretchFactor(0, 0);
    splTree_->setStretchFactor(1, 1);
    splList_->setStretchFactor(0, 0);
    splList_->setStretchFactor(1, 1);
    // QSplitter treats these as shares of the room it has: one part tree to four parts page, and
    // below, one part list to six parts notes.
    splTree_->setSizes({kInitialTreeWidth, 4 * kInitialTreeWidth});
    splList_->setSizes({kInitialListHeight, 6 * kInitialListHeight});
    connect(splTree_, &QSplitter::splitterMoved, this, vcl::GuardedSlot([this] {
        // The owner may leave a handler unset, so it is tested before the call, as in the other
        // forwarding callbacks.
        if (OnTreeResize)
            OnTreeResize(this);
    }));
    connect(splList_, &QSplitter::splitterMoved, this, vcl::GuardedSlot([this] {
        // Dragging the handle counts as the user's choice: showing the list later keeps this
        // height instead of setting a third of the page.
        listHeightChosen_ = true;
        if (OnListResize)
            OnListResize(this);
    }));
}

void TfraPage::BindTree()
{
    tree_->SetColor(settings_.TreeBackColor);
    tree_->SetFontColor(settings_.TreeForeColor);
    tree_->TreeForeColor = settings_.TreeForeColor;
    tree_->SetDragMode(vcl::TDragMode::dmAutomatic);
    tree_->SetHideSelection(false);
    tree_->IconMenu = pmnIcon_;
    tree_->SetMultiSelect(true);
    tree_->SetSiblingOnlySelect(true);
    tree_->OwnsNodeData = true;
    // popupMenus_ counts from 0 and SetPopupMenu from 1: entry 2 here is menu 3 there, and the
    // list's entry 4 is menu 5.
    tree_->SetPopupMenu(popupMenus_[2]);
    tree_->SetImages(GetTreeImages());

    tree_->OnChange = [this](vcl::TTreeView*, vcl::TTreeNode* node) { TreeChange(T_TreeViewEx::AsNode(node)); };
    tree_->OnDeletion = [this](vcl::TTreeView*, vcl::TTreeNode* node) { TreeDeletion(T_TreeViewEx::AsNode(node)); };
    tree_->OnDeletionsBegin = [this](vcl::TTreeView*) { list_->BeginRemoval(); };
    tree_->OnDeletionsEnd = [this](vcl::TTreeView*) { TreeDeletionsEnd(); };
    tree_->OnNodeDropped = [this](T_TreeViewEx*, QObject*, int, int, T_TreeNode* target, bool targetWasExpanded) {
        NodeDropped(targetWasExpanded, target);
    };
    tree_->OnEdited = [this](vcl::TTreeView*, vcl::TTreeNode* node, std::string& text) {
        TreeEdited(T_TreeViewEx::AsNode(node), text);
    };
    tree_->OnEditing = [this](vcl::TTreeView*, vcl::TTreeNode* node, bool& allow) {
        TreeEditing(T_TreeViewEx::AsNode(node), allow);
    };
    tree_->OnKeyPress = [this](vcl::TTreeView*, char& key) { TreeKeyPress(key); };
    tree_->OnModified = [this](T_TreeView*) { MarkModified(); };
    tree_->OnCopyAttachments = [this](T_TreeViewEx*, T_TreeNode* source, T_TreeNode* copy) {
        if (OnCopyAttachments)
            OnCopyAttachments(this, source, copy);
    };
}

void TfraPage::BindList()
{
    SetColors(list_, settings_.ListBackColor, settings_.ListForeColor);
    list_->SetTreeView(tree_);
    list_->SetSmallImages(GetTreeImages());
    list_->RowMenu = popupMenus_[4];
    list_->ProgressMenu = pmnProgress_;
    // The same menu object serves both date columns, so a change to its items shows in both.
    list_->DeadlineMenu = pmnDate_;
    list_->CompletedMenu = pmnDate_;
    list_->IconMenu = pmnIcon_;
    list_->OnSelectItem = [this](T_ListView*, const vcl::TListItem* item) { ListSelectItem(item); };
    list_->OnKeyPress = [this](T_NodeListView*, char& key) { ListKeyPress(key); };
}

void TfraPage::BindNotes()
{
    notes_->SetAttachEnabled(true);
    notes_->setFocusPolicy(Qt::NoFocus);
    notes_->SetPopupMenu(pmnNotes_);
    notes_->OnChanging = [this](vcl::TPageControl*, bool&) { NoteChanging(); };
    notes_->OnChange = [this](vcl::TPageControl*) { NoteChange(); };
    // The dates are shown in the list as well, so its row is redrawn when the notes change one.
    notes_->OnDateChange = [this](T_NoteControl*) { RefreshListRow(); };
    notes_->OnCaretMove = [this](T_NoteControl*) {
        if (OnCaretMove)
            OnCaretMove(this);
    };
    notes_->OnEditorFileName = [this](T_NoteControl*, T_NoteSheet* sheet) {
        if (OnEditorFileName)
            OnEditorFileName(this, sheet);
    };
    notes_->OnOverwriteChange = [this](T_NoteControl*) {
        if (OnOverwriteChange)
            OnOverwriteChange(this);
    };
    notes_->OnBrowserChange = [this](T_NoteControl*) {
        if (OnBrowserChange)
            OnBrowserChange(this);
    };
    notes_->OnStatusText = [this](T_NoteControl*, const std::string& text) {
        if (OnStatusText)
            OnStatusText(this, text);
    };
    notes_->OnGetFileName = [this](T_NoteControl*, std::string& name) { GetFileNameForTab(name); };
    // Trusted is read at the moment the notes ask, so a change made by ChangeTrust needs no copy
    // kept up to date here.
    notes_->OnGetTrusted = [this](T_NoteControl*, bool& trusted) { trusted = Trusted; };
    notes_->OnAllowScripts = [this](T_NoteControl*) { ChangeTrust(true); };
    notes_->SetIconMenu(pmnIcon_);
    notes_->SetWikiPopup(pmnWiki_);
}

// The tree is reset last: the list shows its nodes, and the sheets store their texts into them as
// they close, so both must let go while the nodes exist.
void TfraPage::Clear()
{
    list_->Clear();
    notes_->CloseOtherSheets();
    tree_->ResetRoot("ルート"_sj);
}

// State and sizes ---------------------------------------------------------------------------------

bool TfraPage::TreeAtTop() const
{
    // The splitter's orientation is the only record of where the tree stands, so there is no flag
    // to keep in step with it.
    return splTree_->orientation() == Qt::Vertical;
}

// Measures the whole page, not the pane's splitter. Every index other than kSizeTreeWidth gets the
// height.
int TfraPage::ClientExtent(int index) const
{
    return index == kSizeTreeWidth ? width() : height();
}

bool TfraPage::GetState(int index) const
{
    switch (index) {
    case kStateModified:
        return modified_;
    case kStateReadOnly:
        return tree_->ReadOnly();
    case kStateTreeVisible:
        // isHidden() tells of the pane's own flag. isVisible() would also be false while the whole
        // page is out of sight, for instance behind another file tab.
        return !pnlTree_->isHidden();
    case kStateRichWordWrap:
        return richWordWrap_;
    case kStateTreeTop:
        return TreeAtTop();
    case kStateListVisible:
        return !list_->isHidden();
    default:
        return false;
    }
}

// Unknown indexes are ignored. The cases for the tree's visibility and place return early when
// nothing changes, so sizes and focus stay untouched.
void TfraPage::SetState(int index, bool value)
{
    switch (index) {
    case kStateModified:
        if (value) {
            MarkModified();
        } else {
            // The notes are cleared while modified_ is still true: a report of a change that comes
            // back meanwhile ends at once in MarkModified and does not reach the owner.
            notes_->SetModified(false);
            modified_ = false;
            UpdateCaption();
        }
        break;
    case kStateReadOnly:
        tree_->SetReadOnly(value);
        notes_->SetReadOnly(value);
        break;
    case kStateTreeVisible:
        if (GetState(kStateTreeVisible) == value)
            return;
        if (value) {
            pnlTree_->show();
        } else {
            // Hiding a widget that has the focus makes Qt pick another one; the focus is given to
            // the visible editor first, if there is one.
            if (tree_->hasFocus()) {
                if (QWidget* editor = VisibleEditor())
                    editor->setFocus();
            }
            pnlTree_->hide();
        }
        break;
    case kStateRichWordWrap:
        richWordWrap_ = value;
        notes_->SetRichWordWrap(value);
        break;
    case kStateSaveProhibited:
        SaveProhibited = value;
        UpdateCaption();
        break;
    case kStateTreeTop:
        if (value == TreeAtTop())
            return;
        // The orientation must change before the size is set: SetSize drops a tree height while
        // the tree is at the side and a tree width while it is on top. A kept size of 0 is dropped
        // too, and the splitter's own division stays.
        splTree_->setOrientation(value ? Qt::Vertical : Qt::Horizontal);
        if (value)
            SetSize(kSizeTreeHeight, keepTreeHeight_);
        else
            SetSize(kSizeTreeWidth, keepTreeWidth_);
        if (vcl::TTreeNode* selected = tree_->Selected())
            tree_->MakeVisible(selected);
        break;
    case kStateListVisible:
        if (value) {
            // For a page 600 high the limit is 570: a list of 580 is cut to 570. A lower list
            // without a chosen height gets max(77, 200) = 200, and on a page 150 high max(77, 50)
            // = 77.
            const int limit = ClientExtent(kSizeListHeight) - kSizeMargin;
            const bool tooTall = list_->height() >= limit;
            list_->show();
            if (tooTall) {
                SetFirstPaneSize(splList_, limit);
            } else if (!listHeightChosen_) {
                // No height stored or set by the user: a third of the page, as a stored height
                // out of range gets, rather than the few rows of the initial size.
                SetFirstPaneSize(splList_, std::max(kInitialListHeight, ClientExtent(kSizeListHeight) / 3));
                listHeightChosen_ = true;
            }
            if (!listShownOnce_) {
                listShownOnce_ = true;
                list_->RecreateWnd();
            }
            list_->SyncToNode(T_TreeViewEx::AsNode(tree_->Selected()));
            // A negative index means that no row has the focus, and then there is nothing to
            // scroll to.
            if (const int row = list_->ItemFocused(); row >= 0)
                list_->MakeVisible(row, false);
        } else {
            if (list_->hasFocus()) {
                if (QWidget* editor = VisibleEditor())
                    editor->setFocus();
            }
            list_->hide();
        }
        break;
    default:
        break;
    }
}

// Gives the pane's present extent without regard to the orientation: with the tree on top, its
// width is that of the page. SetSize, in contrast, takes only the size that the splitter can
// change.
int TfraPage::GetSize(int index) const
{
    switch (index) {
    case kSizeTreeWidth:
        return pnlTree_->width();
    case kSizeTreeHeight:
        return pnlTree_->height();
    case kSizeListHeight:
        return list_->height();
    default:
        return 0;
    }
}

// Sets a pane's size from a stored or kept value. Zero, negative, unknown and wrongly oriented
// sizes are ignored, and a size that does not fit becomes a third of the page.
void TfraPage::SetSize(int index, int value)
{
    if (value <= 0)
        return;
    if ((index == kSizeTreeWidth && TreeAtTop()) || (index == kSizeTreeHeight && !TreeAtTop()))
        return;
    if (index != kSizeTreeWidth && index != kSizeTreeHeight && index != kSizeListHeight)
        return;
    // The value is remembered as given, before the range check below, because the page may not
    // have its real size yet. At a width of 300 a stored 280 would become 100; once the page is
    // shown at 1000, SetShownTreeSize applies the 280.
    if (index != kSizeListHeight && !isVisible())
        unshownTreeSize_ = std::make_pair(index, value);
    // For an extent of 900 the values 31 to 870 are kept; 30 or 871 becomes 300.
    const int client = ClientExtent(index);
    if (value <= kSizeMargin || value > client - kSizeMargin)
        value = client / 3;
    if (index == kSizeListHeight) {
        list_->HandleNeeded();
        SetFirstPaneSize(splList_, value);
        // Also set when the value was replaced by a third, so that showing the list does not
        // choose a height again.
        listHeightChosen_ = true;
        return;
    }
    SetFirstPaneSize(splTree_, value);
    if (vcl::TTreeNode* selected = tree_->Selected())
        tree_->MakeVisible(selected);
}

// The first notebook's page is made while the file tabs are still hidden, at a size of no
// meaning, and it shows at that size before the window's layout gives it its own: the tree
// takes its size again at the first size the page has while shown.
void TfraPage::SetShownTreeSize()
{
    if (!unshownTreeSize_ || !isVisible())
        return;
    // Copied and cleared before the call, so the size is taken once and later resizes leave the
    // user's width alone. SetSize still drops it if the tree has changed sides meanwhile.
    const auto [index, value] = *unshownTreeSize_;
    unshownTreeSize_.reset();
    SetSize(index, value);
}

void TfraPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    SetShownTreeSize();
}

// Gives the first pane `size` and the second the rest of what both have now: {200, 800} with 300
// becomes {300, 700}. The second pane is asked for at least 1, even when `size` exceeds the total.
void TfraPage::SetFirstPaneSize(QSplitter* splitter, int size)
{
    const QList<int> sizes = splitter->sizes();
    int total = std::accumulate(sizes.begin(), sizes.end(), 0);
    // Without a layout so far the panes report no size; the splitter's own extent less its handle
    // stands in for their sum.
    if (total <= 0) {
        const int extent = splitter->orientation() == Qt::Horizontal ? splitter->width() : splitter->height();
        total = extent - splitter->handleWidth();
    }
    splitter->setSizes({size, std::max(1, total - size)});
}

std::string TfraPage::UntitledName() const { return vcl::Format("(無題 %d)"_sj, {UntitledNumber}); }

std::string TfraPage::GetCaption(int index) const
{
    // caption_ holds "&" doubled for the tab; here it is single again, with the modified mark
    // still at the end: "A&&B *" gives "A&B *".
    return index == 0 ? ReplaceAll(caption_, "&&", "&") : std::string();
}

// Settings pushed in -------------------------------------------------------------------------------

void TfraPage::SetPopupMenu(int index, QMenu* menu)
{
    if (index < 1 || index > static_cast<int>(popupMenus_.size()))
        return;
    // Kept under index - 1, then passed on: 3 goes to the tree, 5 to the list's rows, 1 and 2 to
    // the notes under the same number, and 4 to the notes as their number 3.
    popupMenus_[static_cast<size_t>(index - 1)] = menu;
    switch (index) {
    case 3:
        tree_->SetPopupMenu(menu);
        break;
    case 5:
        list_->RowMenu = menu;
        break;
    case 1:
    case 2:
        notes_->SetPopupMenu(index, menu);
        break;
    case 4:
        notes_->SetPopupMenu(3, menu);
        break;
    default:
        break;
    }
}

void TfraPage::SetSysOptions(const TSysOptions& options)
{
    if (options.ToBits() != sysOptions_.ToBits()) {
        tree_->AddChildLast = options.Contains(TSysOption::eSYS_ADDCHILDLAST);
        tree_->SetAutoExpand(options.Contains(TSysOption::eSYS_AUTOEXPAND));
        // Qt views always draw double-buffered: nothing to switch for eSYS_TREEDOUBLEBUFFERED.
        tree_->History().SetDuplicates(options.Contains(TSysOption::eSYS_NODEHISTNODUPLICATES)
                                           ? vcl::TDuplicates::dupIgnore
                                           : vcl::TDuplicates::dupAccept);
        // The option decides the type of new nodes only while the notebook's NewEditor is 0;
        // otherwise the tree's default type is left as it is.
        if (fileProp_.NewEditor == 0)
            tree_->SetDefaultDocType(options.Contains(TSysOption::eSYS_DEFAULT_RTF) ? T_TreeNode::kDocRtf
                                                                                     : T_TreeNode::kDocTxt);
        notes_->SetSysOptions(options);
        // Stored before UpdateCaption, which reads the extension option from it. The caption is
        // renewed even for equal options, since it depends on settings_.FileTabMax as well.
        sysOptions_ = options;
    }
    UpdateCaption();
}

void TfraPage::SetTempFolder(const std::string& folder)
{
    // Setting the same folder again keeps the work folder already in use; a new name would part
    // the page from the files in it.
    if (folder == tempFolder_)
        return;
    tempFolder_ = folder;
    const std::string base = vcl::IncludeTrailingPathDelimiter(folder);
    // Names run through three hexadecimal digits, F001, F002 and on to FFFF, then F000. 4096
    // attempts try each number once, and the first name without a folder is taken; the folder is
    // not created here.
    for (int attempt = 0; attempt < 4096; ++attempt) {
        ++workFolderCounter;
        workFolder_ = base + "F" + vcl::IntToHex(workFolderCounter & 0xFFF, 3);
        if (!win::DirectoryExists(workFolder_))
            break;
    }
}

void TfraPage::SetTreeImages(vcl::TCustomImageList* images)
{
    if (!images) {
        tree_->SetImages(nullptr);
        return;
    }
    // Kept as the fallback: GetTreeImages returns it only when userIcons_ holds no image. The list
    // then takes whatever the tree was given, so both draw from one set.
    treeImages_ = images;
    tree_->SetImages(GetTreeImages());
    list_->SetSmallImages(tree_->Images());
}

vcl::TCustomImageList* TfraPage::GetTreeImages() const
{
    return userIcons_ && userIcons_->Count() > 0 ? userIcons_.get() : treeImages_;
}

// -1 when the page's direct parent is not a tab sheet, which includes a page without a parent.
int TfraPage::GetPageIndex() const
{
    const auto* sheet = dynamic_cast<const vcl::TTabSheet*>(parentWidget());
    return sheet ? sheet->PageIndex() : -1;
}

// Raises until SetTempFolder has chosen a name. The name alone is returned: whether the folder
// exists is for the caller to see to.
const std::string& TfraPage::GetWorkFolder() const
{
    if (workFolder_.empty())
        throw vcl::Exception("作業フォルダーが設定されていません。"_sj);
    return workFolder_;
}

std::string TfraPage::GetWorkDir() const
{
    return vcl::IncludeTrailingPathDelimiter(GetWorkFolder());
}

// Modification -------------------------------------------------------------------------------------

void TfraPage::MarkModified()
{
    // While the lock is held a change is not marked, and it is not made up for at the unlock. Once
    // marked, further edits stop here, so the owner hears of the first one only, until the state
    // is cleared.
    if (modifyLock_ > 0 || modified_)
        return;
    // Set before the owner is called, so that a change made inside its handler does not call it
    // again.
    modified_ = true;
    UpdateCaption();
    if (OnModified)
        OnModified(this);
}

bool TfraPage::HeldByReplace(const T_NoteSheet* sheet) const
{
    return std::find(replaceSheets_.begin(), replaceSheets_.end(), sheet) != replaceSheets_.end();
}

// Holds a sheet for the lifetime of this object. A null `sheet` adds to the count only. The count
// goes up last: if push_back throws, the destructor does not run, and nothing is left to take
// back.
T_ReplaceHold::T_ReplaceHold(TfraPage& page, const T_NoteSheet* sheet) : page_(page), sheet_(sheet)
{
    if (sheet_)
        page_.replaceSheets_.push_back(sheet_);
    ++page_.replaceHolds_;
}

T_ReplaceHold::~T_ReplaceHold()
{
    --page_.replaceHolds_;
    if (!sheet_)
        return;
    // Takes out one entry, so a sheet held twice stays held until the second hold ends. The
    // pointer is only compared, not followed.
    const auto held = std::find(page_.replaceSheets_.begin(), page_.replaceSheets_.end(), sheet_);
    if (held != page_.replaceSheets_.end())
        page_.replaceSheets_.erase(held);
}

// The lock counts, so calls may nest; marking works again after as many unlocks as locks.
void TfraPage::LockModified()
{
    ++modifyLock_;
}

void TfraPage::UnlockModified()
{
    if (modifyLock_ <= 0)
        throw std::logic_error("TfraPage::UnlockModified: the modify lock is not held");
    --modifyLock_;
}

// With a limit of 5 and extensions off, "R&D notes.txt" becomes "R&D notes", then "R&D n...", then
// "R&&D n...", and " *" follows when modified. A limit of 0 or less cuts nothing.
void TfraPage::UpdateCaption()
{
    std::string caption;
    if (!FileName.empty()) {
        caption = vcl::ExtractFileName(FileName);
        if (!sysOptions_.Contains(TSysOption::eSYS_CAPTIONEXT))
            caption = vcl::ChangeFileExt(caption, "");
        const int max = settings_.FileTabMax;
        if (max > 0 && static_cast<int>(caption.size()) > max)
            caption = CutCaption(caption, max) + "...";
    } else {
        caption = UntitledName();
    }
    // Doubled after the cut, so that the limit counts the name's own bytes and no pair is split; a
    // single "&" would be taken as a shortcut mark in the tab.
    caption = ReplaceAll(caption, "&", "&&");
    if (modified_)
        caption += SaveProhibited ? " +" : " *";
    caption_ = caption;
    // A page outside a tab sheet only keeps the text in caption_.
    if (auto* sheet = dynamic_cast<vcl::TTabSheet*>(parentWidget()))
        sheet->SetCaption(caption_);
}

// `dialogType` is the number of a vcl::TMsgDlgType and `buttons` the bits of a button set, of
// which the low 16 are used. The dialog is centred on the top-level window with its frame, not on
// the page.
int TfraPage::ShowMessageDlg(const std::string& text, int dialogType, int buttons)
{
    const QWidget* main = window();
    const QRect frame = main->frameGeometry();
    return MessageDlgCentered(vcl::Bounds(frame.x(), frame.y(), frame.width(), frame.height()), text,
                              static_cast<vcl::TMsgDlgType>(dialogType),
                              vcl::TMsgDlgButtons::FromBits(static_cast<uint16_t>(buttons)));
}

// T_NotePage ---------------------------------------------------------------------------------------

bool TfraPage::TreeReadOnly() const
{
    return tree_ && tree_->ReadOnly();
}

int TfraPage::MaxEditTabWidth() const
{
    return settings_.MaxEditTabWidth;
}

bool TfraPage::MaxEditTabEllipse() const
{
    return settings_.MaxEditTabEllipse;
}

int TfraPage::EditUndoMax() const
{
    return settings_.EditUndoMax;
}

void TfraPage::NotesModified(T_NoteControl&)
{
    // Edits in the notes take the same way as edits in the tree, so the modify lock holds back
    // both.
    MarkModified();
}

} // namespace orrelin
