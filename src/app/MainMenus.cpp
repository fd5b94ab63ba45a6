// The menus the main window fills from the active notebook just before they open (node icons,
// node colours, list extraction, date-panel columns, node history), the tool bands' popup,
// floating and button look-up, and the settings that go to process-wide values (day and month
// names, URL characters).
#include "app/MainForm.h"
#include "app/MainMenus.h"

#include "app/CommandImages.h"
#include "app/ListCommands.h"
#include "app/MenuImages.h"
#include "app/NotebookMenus.h"
#include "myVCL/ui/ToolButtonEx.h"
#include "editors/heFountain.h"
#include "pages/NodeListView.h"
#include "pages/Page.h"
#include "pages/PageControl.h"
#include "platform/vcl/DateTime.h"
#include "platform/vcl/Format.h"
#include "platform/vcl/Guard.h"
#include "platform/vcl/ui/ToolBar.h"
#include "platform/win/Codepage932.h"
#include "storage/IniFile.h"
#include "storage/TreeNode.h"
#include "storage/ui/TreeViewEx.h"

#include <QFont>
#include <QPainter>
#include <QToolBar>
#include <QToolButton>

#include <span>

namespace orrelin {

using win::literals::operator""_sj;

namespace {

// The order is the bit order of DatePanelVisible: an entry's place in the menu is its bit number,
// so 作成日, the third caption, is bit 2. Reordering the captions would attach them to other columns.
// They are kept as UTF-8 here and converted when the menu is built.
constexpr const char* kDatePanelColumns[] = {"アイコン(&I)", "進捗率(&P)", "作成日(&C)", "更新日(&U)", "期日(&O)", "完了日(&E)"};

// The list popup as designed: the extraction actions by name, "" for a separator.
constexpr const char* kListExLayout[] = {
    "acListExNode", "acListExNoend", "acListExLimit", "acListExToday", "acListExMarks", "acListExChecks",
    "acListExAttach", "", "acListExIcon1", "acListExIcon2", "acListExIcon3", "acListExIcon4", "acListExIcon5",
    "acListExIcon6", "acListExIcon7", "acListExIcon8", "", "acListExRoot"};

// The attachment list's menu: the attachment family in the order the family lists its commands.
// The list's own commands, then the edit menu's delete, which deletes the selected attachments
// while the list has the focus.
constexpr const char* kAttachLayout[] = {"acAttachEdit",   "acAttachEditAs", "acAttachMove", "acAttachOpen",
                                         "acAttachRename", "acAttachSaveAs", "",             "acEditDelete"};

// The band popup: the commands that show the bands and the tool-bar customisation.
constexpr const char* kBandLayout[] = {"acViewStandard", "acViewEdit", "acViewRich", "acViewNode", "acViewColorFmt",
                                       "acViewFont", "", "acViewCust"};

// The tree popup: the commands on the node under the mouse (the selected node), its moves in a
// submenu, and the colour submenu last. The clipboard's commands stay on the edit menu and their
// keys: コピー would share its access key with 子ノード追加, and a key two entries share only
// moves between them.
constexpr const char* kTreeHead[] = {"acNodeAddChild", "acNodeAdd", "acNodeRename", "acEditDelete", ""};
// These go into a submenu placed between kTreeHead and kTreeTail; the "" that ends kTreeHead draws
// the separator above it.
constexpr const char* kTreeMoves[] = {"acNodeUp", "acNodeDown", "acNodeLeft", "acNodeRight"};
constexpr const char* kTreeTail[] = {"acNodeSort", "", "acNodeCheck", "acNodeReadOnly", "acNodeIconDrop"};

// Node-colour image: the colour in the square (3, 3)-(13, 13).
QIcon ColorSquare(vcl::TColor color)
{
    QPixmap pixmap(16, 16);
    // A new pixmap has undefined content, so everything outside the square has to be cleared
    // first.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.fillRect(QRect(3, 3, 10, 10), vcl::ToQColor(color));
    painter.setPen(Qt::gray);
    // An outline drawn with a one-pixel pen is one pixel larger than its rectangle each way, so 9
    // by 9 covers pixels 3 to 12, exactly the rim of the 10 by 10 fill.
    painter.drawRect(QRect(3, 3, 9, 9));
    return QIcon(pixmap);
}

// Appends to `menu` an entry per name of `layout`: the command of that name, a separator for "".
void AddCommands(vcl::TMenuItem& menu, T_MainActions& actions, std::span<const char* const> layout)
{
    // An empty name is recognised by its first character being the terminator. It yields an entry
    // captioned "-" with no action; other entries start without a caption and are given their
    // action.
    for (const char* name : layout) {
        auto item = std::make_unique<vcl::TMenuItem>(*name ? std::string() : std::string("-"));
        item->SetAction(*name ? &actions[name] : nullptr);
        menu.Add(std::move(item));
    }
}

// The item's place among the entries of its recent list.
int EntryPosition(const vcl::TMenuItem& item, const T_CustomMru& list) { return item.MenuIndex() - list.FirstIndex(); }

} // namespace

// Creation ---------------------------------------------------------------------------------------

void TfrmOrrelin::CreateNotebookMenus()
{
    // Builds the menus once and hooks up the handlers that refresh them at each opening. It uses
    // actions_, imlMenu_ and toolButtons_, so those must exist already, and the other menu methods
    // dereference menus_, so they must come later.
    menus_ = new T_MainMenus(this);
    T_MainMenus& m = *menus_;

    m.Icon.Name = "pmnIcon";
    // The icon menu points to a list of its own because pmnIconPopup exchanges the content for the
    // notebook's icons, which must not alter the images of the other menus.
    m.IconImages = imlMenu_;
    m.Icon.SetImages(&m.IconImages);
    for (int i = 0; i < T_MainMenus::kIconItemCount; ++i) {
        // The numbered captions, アイコン-1 and so on, are placeholders; pmnIconPopup replaces them
        // with the notebook's icon names. Names and captions count from 1, while the slots in
        // IconItems count from 0.
        auto item = std::make_unique<vcl::TMenuItem>(vcl::Format("アイコン-&%d"_sj, {i + 1}));
        item->Name = "pmnIcon" + std::to_string(i + 1);
        item->SetImageIndex(IconMenuImage(kNodeIconImageBase, i));
        item->OnClick = [this](vcl::TObject* sender) { pmnIconMenuClick(sender); };
        m.IconItems[static_cast<size_t>(i)] = m.Icon.Items().Add(std::move(item));
    }
    m.Icon.Items().OnPopup = [this](vcl::TObject* sender) { pmnIconPopup(sender); };

    m.Node.Name = "pmnNode";
    m.Node.SetImages(&m.ColorImages);
    m.Node.Items().OnPopup = [this](vcl::TObject* sender) { pmnNodePopup(sender); };
    m.Tree.Name = "pmnTree";
    m.Tree.SetImages(&m.ColorImages);
    m.Tree.Items().OnPopup = [this](vcl::TObject* sender) { pmnTreePopup(sender); };
    AddCommands(m.Tree.Items(), *actions_, kTreeHead);
    auto treeMoves = std::make_unique<vcl::TMenuItem>("ノードの移動(&V)"_sj);
    AddCommands(*treeMoves, *actions_, kTreeMoves);
    m.Tree.Items().Add(std::move(treeMoves));
    AddCommands(m.Tree.Items(), *actions_, kTreeTail);
    auto treeColor = std::make_unique<vcl::TMenuItem>("文字の色(&L)"_sj);
    treeColor->Name = "pmnTreeColor";
    treeColor->OnPopup = [this](vcl::TObject* sender) { pmnTreeColorClick(sender); };
    // The pointer is kept because the colour entries are added to this submenu next and
    // pmnTreePopup enables or disables it.
    m.TreeColor = m.Tree.Items().Add(std::move(treeColor));
    // Needs both m.Node and m.TreeColor in place, as each colour gets an entry in either menu.
    BuildNodeColorMenus();

    // The extraction actions show the active notebook's icons from 9 on; the rest of their
    // images are the menu's.
    m.ListExImages = imlMenu_;
    actions_->ListEx().SetImages(&m.ListExImages);
    m.ListEx.Name = "pmnListEx";
    m.ListEx.SetImages(&m.ListExImages);
    AddCommands(m.ListEx.Items(), *actions_, kListExLayout);
    // The entries are bound to actions, so refreshing the actions is enough to bring the menu up
    // to date.
    m.ListEx.Items().OnPopup = [this](vcl::TObject*) { UpdateListExActions(); };

    m.DatePanel.Name = "pmnDatePanel";
    for (const char* caption : kDatePanelColumns) {
        auto item = std::make_unique<vcl::TMenuItem>(win::Utf8ToSjis(caption));
        item->OnClick = [this](vcl::TObject* sender) { pmnDatePanelMenuClick(sender); };
        m.DatePanel.Items().Add(std::move(item));
    }
    m.DatePanel.Items().OnPopup = [this](vcl::TObject* sender) { pmnDatePanelPopup(sender); };

    m.Prev.Name = "pmnPrev";
    m.Next.Name = "pmnNext";
    for (vcl::TPopupMenu* menu : {&m.Prev, &m.Next})
        menu->Items().OnPopup = [this](vcl::TObject* sender) { pmnMovePopup(sender); };
    for (T_CustomMru* list : {static_cast<T_CustomMru*>(&m.PrevMru), static_cast<T_CustomMru*>(&m.NextMru)}) {
        // Two visited nodes can have the same text. Dropping one of them would shift the entries
        // after it, and HistoryClick works out the history position from an entry's place in the
        // menu.
        list->AllowDuplicates = true;
        list->Accelerators.clear();
        list->OnClick = [this](vcl::TObject* sender) { HistoryClick(sender); };
    }

    m.Band.Name = "pmnMenu";
    m.Band.SetImages(&imlMenu_);
    AddCommands(m.Band.Items(), *actions_, kBandLayout);

    m.Attach.Name = "pmnAttach";
    m.Attach.SetImages(&imlMenu_);
    AddCommands(m.Attach.Items(), *actions_, kAttachLayout);

    // The actions and menus are passed by address, so menus_ has to stay alive as long as the tool
    // buttons can open them.
    toolButtons_->AddDropDownAction(&(*actions_)["acNodeIcon"], &m.Icon);
    toolButtons_->AddDropDownAction(&(*actions_)["acNodeColor"], &m.Node);
    toolButtons_->AddDropDownAction(&(*actions_)["acListVisible"], &m.ListEx);
    toolButtons_->AddDropDownAction(&(*actions_)["acMovePrev"], &m.Prev);
    toolButtons_->AddDropDownAction(&(*actions_)["acMoveNext"], &m.Next);
}

// Hands the finished menus to the pages and gives the tool bands their popup. It reads menus_,
// pages_ and bands_, so it belongs after all three are set up.
void TfrmOrrelin::BindNotebookMenus()
{
    pages_->SetPopupMenu(3, menus_->Tree.Menu());
    pages_->SetPopupMenu(4, menus_->Attach.Menu());
    pages_->SetPopupMenu(5, menus_->Node.Menu());
    pages_->SetDatePanelPopup(menus_->DatePanel.Menu());
    for (const Band& band : bands_) {
        if (!band.bar)
            continue;
        // Qt emits customContextMenuRequested only under this policy.
        band.bar->setContextMenuPolicy(Qt::CustomContextMenu);
        // The lambda keeps this pointer by value; it runs long after the loop variable is gone.
        QToolBar* bar = band.bar;
        connect(bar, &QWidget::customContextMenuRequested, this, vcl::GuardedSlot([this, bar](const QPoint& pos) {
            // Notes which band was clicked before the menu opens, so BandMenuIndex is right when
            // one of its commands runs.
            pmnMenuPopup(bar);
            const QPoint global = bar->mapToGlobal(pos);
            menus_->Band.Popup(global.x(), global.y());
        }));
    }
}

// Carries the settings over to the menus, the bands and the process-wide values. The colour
// entries must have been created by then, because they are only updated here, not made.
void TfrmOrrelin::ApplyMenuSettings()
{
    NormalizeUrlChars();
    ApplyDateNames();
    ApplyBandFloating();
    RefreshNodeColorMenus();
    SetNodeColorGlyph(settings_->NodeColorIndex);
}

// Node icons -------------------------------------------------------------------------------------

vcl::TPopupMenu& TfrmOrrelin::IconPopup() { return menus_->Icon; }

// Gives the icon entries the pictures, names and visibility of the active notebook. Without a
// page, or with a tree that has no images, the menu stays as it was last filled.
void TfrmOrrelin::pmnIconPopup(vcl::TObject*)
{
    TfraPage* page = ActivePage();
    if (!page || !page->Tree()->Images())
        return;
    T_MainMenus& m = *menus_;
    const vcl::TCustomImageList* own = page->UserIconImage() ? page->GetTreeImages() : nullptr;
    int base = kNodeIconImageBase;
    if (own) {
        // In a notebook's own list the pictures start at 0, or at kIconCount when the selected
        // node is of type kDocTxt. With no node selected the first set is used.
        const T_TreeNode* node = T_TreeViewEx::AsNode(page->Tree()->Selected());
        base = node && node->DocType == T_TreeNode::kDocTxt ? T_TreeNode::kIconCount : 0;
    }
    m.IconImages = own ? *own : imlMenu_;
    const R_FileProp& prop = *page->GetFileProp();
    for (int i = 0; i < T_MainMenus::kIconItemCount; ++i) {
        vcl::TMenuItem& item = *m.IconItems[static_cast<size_t>(i)];
        item.SetImageIndex(IconMenuImage(base, i));
        item.SetCaption(prop.IconNames[static_cast<size_t>(i)]);
        // Bit i of IconMenuVisible shows entry i: a value of 5 (binary 101) shows the first and
        // third entries and hides the second.
        item.SetVisible((prop.IconMenuVisible >> i & 1) != 0);
    }
}

void TfrmOrrelin::pmnIconMenuClick(vcl::TObject* sender)
{
    TfraPage* page = ActivePage();
    const auto* item = static_cast<const vcl::TMenuItem*>(sender);
    if (!page || page->GetState(TfraPage::kStateReadOnly))
        return;
    const vcl::TCustomImageList* own = page->UserIconImage() ? page->GetTreeImages() : nullptr;
    // The choice holds two numbers that must not be mixed up: ButtonImage is a slot in imlMenu_
    // for the tool button, while Icon is the number given to the node and the index into the
    // notebook's own list.
    const R_IconChoice choice = IconMenuChoice(item->ImageIndex(), item->MenuIndex(), own != nullptr);
    // The button shows the notebook's own icon from the slots kept for it.
    if (own)
        imlMenu_.Replace(choice.ButtonImage, own->Icon(choice.Icon));
    (*actions_)["acNodeIcon"].SetImageIndex(choice.ButtonImage);
    page->SetNodeIcon(choice.Icon);
}

// Node colours -----------------------------------------------------------------------------------

vcl::TPopupMenu& TfrmOrrelin::NodePopup() { return menus_->Node; }
vcl::TPopupMenu& TfrmOrrelin::TreePopup() { return menus_->Tree; }
vcl::TMenuItem& TfrmOrrelin::TreeColorMenu() { return *menus_->TreeColor; }
vcl::TCustomImageList& TfrmOrrelin::ColorImages() { return menus_->ColorImages; }

// Creates the colour entries and their images. It clears the images but not the menus, so a second
// call would add the entries again; later changes to the colours go through RefreshNodeColorMenus.
void TfrmOrrelin::BuildNodeColorMenus()
{
    T_MainMenus& m = *menus_;
    m.ColorImages.Clear();
    for (int i = 0; i < T_MainMenus::kNodeColorCount; ++i) {
        // Without settings the squares are black until RefreshNodeColorMenus paints the real
        // colours.
        m.ColorImages.Add(ColorSquare(settings_ ? settings_->NodeTextColors[static_cast<size_t>(i)] : vcl::clBlack));
        // Each colour appears twice, in the node-colour menu and in the tree popup's submenu. Both
        // entries are kept by index so that they can be updated as a pair.
        for (auto [parent, slot] : {std::pair{&m.Node.Items(), &m.NodeItems}, std::pair{m.TreeColor, &m.TreeItems}}) {
            auto item = std::make_unique<vcl::TMenuItem>();
            item->Name = std::string(parent == m.TreeColor ? "pmnTreeColor" : "pmnNode") + std::to_string(i + 1);
            // The image index doubles as the colour number: NodeColorMenuClick reads it back to
            // learn which colour was picked.
            item->SetImageIndex(i);
            item->OnClick = [this](vcl::TObject* sender) { NodeColorMenuClick(sender); };
            (*slot)[static_cast<size_t>(i)] = parent->Add(std::move(item));
        }
    }
}

// Brings both sets of entries in line with the settings. Images are replaced in place, so the
// image indexes, and with them the colour numbers, stay valid.
void TfrmOrrelin::RefreshNodeColorMenus()
{
    T_MainMenus& m = *menus_;
    for (int i = 0; i < T_MainMenus::kNodeColorCount; ++i) {
        const auto at = static_cast<size_t>(i);
        m.ColorImages.Replace(i, ColorSquare(settings_->NodeTextColors[at]));
        // Here a set bit hides, unlike IconMenuVisible: a NodeColorDisabled of 2 (binary 10) hides
        // the second colour and leaves the others.
        const bool hidden = (settings_->NodeColorDisabled >> i & 1) != 0;
        for (vcl::TMenuItem* item : {m.NodeItems[at], m.TreeItems[at]}) {
            item->SetCaption(settings_->NodeTextNames[at]);
            item->SetVisible(!hidden);
        }
    }
}

// Shows the chosen colour on the command's image. An index outside the colour table is ignored and
// the former image stays.
void TfrmOrrelin::SetNodeColorGlyph(int index)
{
    if (index < 0 || index >= T_MainMenus::kNodeColorCount)
        return;
    PaintColourBand(imlMenu_, img::NodeColour, vcl::ToQColor(settings_->NodeTextColors[static_cast<size_t>(index)]));
    // The image number does not change when its picture is repainted, so the actions using it are
    // refreshed explicitly.
    RefreshActionImages(actions_->Menu(), img::NodeColour);
}

// Picking a colour also carries out the colour command. The setting is written first, so that
// NodeColorIndex already names the new colour when the command runs.
void TfrmOrrelin::NodeColorMenuClick(vcl::TObject* sender)
{
    settings_->NodeColorIndex = static_cast<const vcl::TMenuItem*>(sender)->ImageIndex();
    SetNodeColorGlyph(settings_->NodeColorIndex);
    (*actions_)["acNodeColor"].Execute();
}

void TfrmOrrelin::pmnNodePopup(vcl::TObject*)
{
    // The colour the selected node already has is not offered again.
    const TfraPage* page = ActivePage();
    // With no page or no selected node this is null, and then every colour is enabled.
    const T_TreeNode* node = page ? T_TreeViewEx::AsNode(page->Tree()->Selected()) : nullptr;
    T_MainMenus& m = *menus_;
    for (int i = 0; i < T_MainMenus::kNodeColorCount; ++i) {
        const auto at = static_cast<size_t>(i);
        // Compared by colour value, not by index, so two entries set to the same colour are both
        // disabled.
        const bool current = node && node->FontColor == settings_->NodeTextColors[at];
        m.NodeItems[at]->SetEnabled(!current);
        m.TreeItems[at]->SetEnabled(!current);
    }
}

// pmnNodePopup updates the entries of both menus, so the submenu needs no code of its own.
void TfrmOrrelin::pmnTreeColorClick(vcl::TObject* sender) { pmnNodePopup(sender); }

void TfrmOrrelin::pmnTreePopup(vcl::TObject*)
{
    const TfraPage* page = ActivePage();
    // Only a read-only page disables the submenu; without a page it stays enabled.
    menus_->TreeColor->SetEnabled(!page || !page->GetState(TfraPage::kStateReadOnly));
}

// List extraction --------------------------------------------------------------------------------

vcl::TPopupMenu& TfrmOrrelin::ListExPopup() { return menus_->ListEx; }

// Brings the extraction actions in line with the active notebook: check marks, then icons, names
// and visibility, and finally the bold entry, which depends on the check marks.
void TfrmOrrelin::UpdateListExActions()
{
    T_MainMenus& m = *menus_;
    TfraPage* page = ActivePage();
    const T_NodeListView* list = page ? page->List() : nullptr;
    // Stays empty when there is no page or no list, which tells ListActionChecked that no
    // extraction is shown.
    std::optional<R_ListChoice> shown;
    if (list)
        shown = R_ListChoice{list->Mode(), list->IconFilter()};
    (*actions_)["acListExRoot"].SetChecked(settings_->ListModeRoot);
    // The extraction commands are spread over two action lists. Actions for which ListChoiceOf
    // finds no choice are skipped, so the checks of unrelated commands are left alone.
    for (vcl::TActionList* actions : {static_cast<vcl::TActionList*>(&actions_->Menu()), &actions_->ListEx()})
        for (int i = 0; i < actions->Count(); ++i) {
            vcl::TAction& action = *actions->Actions(i);
            if (ListChoiceOf(action.Name(), action.ImageIndex()))
                action.SetChecked(ListActionChecked(action.Name(), action.ImageIndex(), shown));
        }

    const vcl::TCustomImageList* own = page && page->UserIconImage() ? page->GetTreeImages() : nullptr;
    // Slots from kListIconImageBase on get the notebook's own icons or else the standard ones. The
    // standard ones have to be written back too, or the icons of the notebook active before would
    // remain.
    for (int i = 0; i < T_TreeNode::kIconCount; ++i)
        m.ListExImages.Replace(kListIconImageBase + i, own ? own->Icon(i) : imlMenu_.Icon(kNodeIconImageBase + i));
    for (int n = 0; n < T_MainMenus::kIconItemCount; ++n) {
        vcl::TAction& action = (*actions_)["acListExIcon" + std::to_string(n + 1)];
        // Without a page the icon commands are all hidden; otherwise bit n of IconMenuVisible
        // decides, as in the icon menu.
        action.SetVisible(page && (page->GetFileProp()->IconMenuVisible >> n & 1) != 0);
        if (page)
            action.SetCaption(page->GetFileProp()->IconNames[static_cast<size_t>(n)]);
        // Sets the same index again because the picture behind it was replaced above.
        action.SetImageIndex(action.ImageIndex());
    }

    // The current extraction stands out as the menu's default item.
    for (int i = 0; i < m.ListEx.Items().Count(); ++i)
        if (vcl::TAction* action = m.ListEx.Items()[i]->Action()) {
            // Separators have no action and are passed over. The font is set in either case, so an
            // entry that is no longer checked loses its bold type.
            QFont font = action->QtAction()->font();
            font.setBold(action->Checked());
            action->QtAction()->setFont(font);
        }
}

// Date-panel columns -----------------------------------------------------------------------------

vcl::TPopupMenu& TfrmOrrelin::DatePanelPopup() { return menus_->DatePanel; }

void TfrmOrrelin::pmnDatePanelPopup(vcl::TObject*)
{
    vcl::TMenuItem& items = menus_->DatePanel.Items();
    // Each bit stands for the entry at the same place: 5 (binary 101) checks アイコン and 作成日.
    const unsigned columns = settings_->DatePanelVisible.ToBits();
    for (int i = 0; i < items.Count(); ++i)
        items[i]->SetChecked((columns >> i & 1) != 0);
}

// Changes the column whose place in the menu was clicked, then stores the new set and passes it to
// the pages, so that the panels and the setting agree.
void TfrmOrrelin::pmnDatePanelMenuClick(vcl::TObject* sender)
{
    const int position = static_cast<const vcl::TMenuItem*>(sender)->MenuIndex();
    const auto columns = static_cast<uint8_t>(ToggleColumn(settings_->DatePanelVisible.ToBits(), position));
    settings_->DatePanelVisible = TPanelOptions::FromBits(columns);
    pages_->SetDatePanelColumns(columns);
}

// Node history -----------------------------------------------------------------------------------

vcl::TPopupMenu& TfrmOrrelin::PrevPopup() { return menus_->Prev; }
vcl::TPopupMenu& TfrmOrrelin::NextPopup() { return menus_->Next; }
T_MenuMru& TfrmOrrelin::PrevMru() { return menus_->PrevMru; }
T_MenuMru& TfrmOrrelin::NextMru() { return menus_->NextMru; }

// Refills the back or forward menu just before it opens, since the history may have changed
// meanwhile. Both menus share this handler and are told apart by their root item.
void TfrmOrrelin::pmnMovePopup(vcl::TObject* sender)
{
    const bool back = sender == &menus_->Prev.Items();
    T_MenuMru& list = back ? menus_->PrevMru : menus_->NextMru;
    // Cleared before the page is checked, so that no entries of a former notebook are left when
    // none is active.
    list.Clear();
    const TfraPage* page = ActivePage();
    if (!page)
        return;
    const T_TreeViewEx& tree = *page->Tree();
    const vcl::TStringList& history = tree.History();
    // Added oldest first, so that the entry nearest the current one ends on top.
    std::vector<int> positions = back ? PrevHistoryPositions(tree.HistoryIndex())
                                      : NextHistoryPositions(history.Count(), tree.HistoryIndex());
    list.BeginUpdate();
    // Walking backwards adds the first position last, and the entry added last ends on top.
    for (auto it = positions.rbegin(); it != positions.rend(); ++it)
        list.AddItem(history[*it], history[*it]);
    list.EndUpdate();
}

// Goes to the history entry behind a clicked menu item or a history action. Both kinds of sender
// arrive here, and each has its own way to a position.
void TfrmOrrelin::HistoryClick(vcl::TObject* sender)
{
    TfraPage* page = ActivePage();
    if (!page || !sender)
        return;
    T_TreeViewEx& tree = *page->Tree();
    T_MainMenus& m = *menus_;
    // Stays -1 when the sender belongs to none of the lists below, and GoHistory is then called
    // with that value.
    int target = -1;
    if (const auto* item = dynamic_cast<const vcl::TMenuItem*>(sender)) {
        // The two menus count differently: going back, the target follows from the number of
        // entries listed; going forward, from the tree's current history index. Either way the
        // place is taken relative to the list's first entry, so MenuIndex 3 with FirstIndex 1
        // means entry 2.
        if (item->Parent() == &m.Prev.Items())
            target = PrevHistoryTarget(m.PrevMru.GetCount(), EntryPosition(*item, m.PrevMru));
        else if (item->Parent() == &m.Next.Items())
            target = NextHistoryTarget(tree.HistoryIndex(), EntryPosition(*item, m.NextMru));
    } else if (const auto* action = dynamic_cast<const vcl::TAction*>(sender)) {
        // For an action of this list, its index is used directly as the history position.
        if (historyMru_ && action->ActionList() == &historyMru_->ActionList())
            target = action->Index();
    }
    tree.GoHistory(target);
}

// Tool bands -------------------------------------------------------------------------------------

vcl::TPopupMenu& TfrmOrrelin::BandPopup() { return menus_->Band; }

void TfrmOrrelin::pmnMenuPopup(QWidget* band)
{
    static constexpr std::pair<const char*, uint8_t> kIndexes[] = {{"tbrEdit", 1}, {"tbrRich", 2}, {"tbrNode", 3}};
    // The value 0 remains for a null band and for bands whose object name is not in the table.
    BandMenuIndex = 0;
    for (const auto& [name, index] : kIndexes)
        if (band && band->objectName() == QLatin1String(name))
            BandMenuIndex = index;
}

void TfrmOrrelin::ApplyBandFloating()
{
    // The option is a negative one: when it is set, the bands can no longer be floated.
    const bool unfloat = settings_->SysOptions.Contains(TSysOption::eSYS_TOOLBAR_UNFLOAT);
    for (const Band& band : bands_)
        if (band.bar)
            band.bar->setFloatable(!unfloat);
}

// Finds the button the user can actually see for an action, by comparing the action's address.
// Hidden bands and hidden buttons do not count; the first match in band order wins, and null means
// there is none.
vcl::TToolButton* TfrmOrrelin::FindToolButton(const vcl::TAction& action) const
{
    for (const Band& band : bands_) {
        if (!band.toolBar || !band.toolBar->isVisible())
            continue;
        for (int i = 0; i < band.toolBar->ButtonCount(); ++i) {
            vcl::TToolButton* button = band.toolBar->Buttons(i);
            if (button->Action() == &action && button->Visible())
                return button;
        }
    }
    return nullptr;
}

// Opens the action's drop-down at the lower left corner of its button. False means that no visible
// button with a menu was found and nothing opened, so DropNodeMenu has to place the menu itself.
bool TfrmOrrelin::DropToolButtonMenu(const vcl::TAction& action)
{
    const vcl::TToolButton* button = FindToolButton(action);
    const QToolButton* widget = button ? button->Widget() : nullptr;
    if (!widget || !button->DropdownMenu())
        return false;
    const QPoint below = widget->mapToGlobal(QPoint(0, widget->height()));
    button->DropdownMenu()->Popup(below.x(), below.y());
    return true;
}

// Opens the icon or the colour menu from a command. The tool button is the preferred place;
// failing that, the menu opens at the selected node in the tree.
void TfrmOrrelin::DropNodeMenu(bool icon)
{
    TfraPage* page = ActivePage();
    // The icon menu needs tree images to choose from; the colour menu does without them.
    if (!page || (icon && !page->GetTreeImages()))
        return;
    if (DropToolButtonMenu((*actions_)[icon ? "acNodeIcon" : "acNodeColor"]))
        return;
    vcl::TPopupMenu& menu = icon ? menus_->Icon : menus_->Node;
    // The tree is shown and scrolled to the selected node before its rectangle is read, as the
    // menu is placed by that rectangle.
    page->SetState(TfraPage::kStateTreeVisible, true);
    T_TreeViewEx* tree = page->Tree();
    tree->MakeNodeVisible(false);
    const QRect rect = tree->DisplayRect(tree->Selected(), true);
    if (icon) {
        // The page opens the icon menu itself, so `menu` is used for the colours only.
        page->PopupIconMenu(tree, tree->viewport()->mapToGlobal(rect.bottomLeft()));
        return;
    }
    // A point 8 pixels in and about two thirds down the row. The division comes first and drops
    // the remainder: a height of 20 gives 20 / 3 * 2 = 12.
    const QPoint at = tree->viewport()->mapToGlobal(QPoint(rect.left() + 8, rect.top() + rect.height() / 3 * 2));
    menu.Popup(at.x(), at.y());
}

// Process-wide settings --------------------------------------------------------------------------

void TfrmOrrelin::ApplyDateNames()
{
    const T_IniFile& s = *settings_;
    // The qualifier is needed, as the plain name would find this method itself. The four lists go
    // in the order long days, short days, long months, short months, and end up in the format
    // settings shared by the whole process.
    orrelin::ApplyDateNames({s.LongDayNames, s.ShortDayNames, s.LongMonthNames, s.ShortMonthNames}, vcl::FormatSettings());
}

// The setting takes back what SetUrlCharsEx returns, so it holds the function's result rather than
// the text as entered.
void TfrmOrrelin::NormalizeUrlChars() { settings_->UrlCharsEx = SetUrlCharsEx(settings_->UrlCharsEx); }

} // namespace orrelin
