/*
 * Edits popup menus by turning each one into text, showing one text at a time as a tree, and
 * writing the texts back into the menus on OK. Execute fills texts_, SelectMenu stores the open
 * tree's text before loading another, and the entry methods work on the tree alone, so Cancel
 * leaves the menus unchanged. A second tree offers the commands; with the auto-hide box checked it
 * has to be kept in step with the menu tree. manager_ is set only while Execute runs.
 */
#include "dialogs/PopupCust.h"

#include "dialogs/CommandTree.h"
#include "myVCL/ui/SysUtils.h"
#include "platform/vcl/Guard.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/SysUtils.h"
#include "platform/vcl/ui/Label.h"
#include "platform/vcl/ui/Menus.h"
#include "platform/vcl/ui/TreeView.h"
#include "platform/vcl/ui/WaitCursor.h"
#include "platform/win/Codepage932.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace orrelin {

using namespace win::literals;

namespace {

// The dialog's own images after the manager's: closed and open group, the separator entry of the
// command tree, a submenu, two spare places and a separator of the menu tree.
enum : int { kImgGroup = 0, kImgGroupOpen = 1, kImgSeparatorCmd = 2, kImgSubmenu = 3, kImgSeparatorMenu = 6 };

const std::string& SeparatorText()
{
    static const std::string text = "-------- ";
    return text;
}

// Walks the menu depth first, so an item's line is followed by those of its children one level
// deeper. The line's kind comes from the action and caption alone: an item with neither an action
// nor the caption "-" is written as a submenu even if it has no children.
void AppendLines(const vcl::TMenuItem& menu, int level, std::vector<R_MenuLine>& lines)
{
    for (int i = 0; i < menu.Count(); ++i) {
        const vcl::TMenuItem* item = menu.Items(i);
        R_MenuLine line;
        line.Level = level;
        // The action decides before the caption does: an item captioned "-" that has an action is
        // written as a command.
        if (item->Caption() == "-" && !item->Action()) {
            line.Kind = TMenuEntryKind::Separator;
        } else if (item->Action()) {
            line.Kind = TMenuEntryKind::Command;
            line.Text = item->Action()->Name();
        } else {
            line.Kind = TMenuEntryKind::Submenu;
            line.Text = item->Caption();
        }
        lines.push_back(std::move(line));
        // The deepest level written is kMaxMenuLevel - 1; items below it are left out.
        if (item->Count() > 0 && level + 1 < kMaxMenuLevel)
            AppendLines(*item, level + 1, lines);
    }
}

} // namespace

std::string MenuToText(const vcl::TMenuItem& menu)
{
    std::vector<R_MenuLine> lines;
    AppendLines(menu, 0, lines);
    return MenuLinesToText(lines);
}

// Searches the lists in the order OfferedLists gives them, so of two actions with the same name
// the earlier one wins. The comparison is exact, including case, and a name not found gives null.
vcl::TAction* FindAction(const vcl::TActionManager& manager, std::string_view name, bool includeLinked)
{
    for (const vcl::TActionList* list : OfferedLists(manager, includeLinked))
        for (int i = 0; i < list->Count(); ++i)
            if (list->Actions(i)->Name() == name)
                return list->Actions(i);
    return nullptr;
}

void TextToMenu(vcl::TMenuItem& menu, std::string_view text, vcl::TActionManager& manager, bool includeLinked)
{
    if (text.empty())
        return;
    const R_MenuText read = ParseMenuText(text);
    if (read.Skipped > 0)
        qWarning("menu text of %s: %d malformed line(s) skipped", menu.Name.c_str(), read.Skipped);
    // Nothing readable (a damaged setting) keeps the menu as it is, as an empty text does.
    if (read.Lines.empty())
        return;
    menu.Clear();
    // The item last made on each level: the parent of the lines one level deeper.
    std::vector<vcl::TMenuItem*> last{&menu};
    for (const R_MenuLine& line : read.Lines) {
        // Cuts the stack back to the parent of this line. For levels 0, 1, 0 the stack is cut to
        // the menu, to the menu and the first item, and to the menu again. Levels may rise by at
        // most one from line to line: a bigger step would make resize fill the gap with null
        // parents.
        last.resize(static_cast<size_t>(line.Level) + 1);
        auto item = std::make_unique<vcl::TMenuItem>();
        switch (line.Kind) {
        case TMenuEntryKind::Command: item->SetAction(FindAction(manager, line.Text, includeLinked)); break;
        case TMenuEntryKind::Separator: item->SetCaption("-"); break;
        case TMenuEntryKind::Submenu: item->SetCaption(line.Text); break;
        }
        last.push_back(last.back()->Add(std::move(item)));
    }
}

// The command tree: groups are not dragged.
class TfrmPopupCust::CommandTree : public vcl::TTreeView {
public:
    explicit CommandTree(QWidget* parent) : vcl::TTreeView(parent) {}

protected:
    void startDrag(Qt::DropActions actions) override
    {
        // The selected node stands for the dragged one here, as it does in DropTarget and
        // MenuDragDrop.
        if (IsCommandSource(Selected()))
            vcl::TTreeView::startDrag(actions);
    }
};

// The menu tree: only submenu captions are edited, trimmed; entries are dragged within it and
// commands dropped on it from the command tree.
class TfrmPopupCust::MenuTree : public vcl::TTreeView {
public:
    MenuTree(TfrmPopupCust& form) : vcl::TTreeView(&form), form_(form) {}

    bool CanEdit(vcl::TTreeNode* node) override
    {
        if (!IsSubmenu(node) || !vcl::TTreeView::CanEdit(node))
            return false;
        // The editor is not open yet while this question is being answered. The posted call runs
        // later, when UpdateButtons can see the editing state and disable the buttons.
        Post([this] { form_.UpdateButtons(); });
        return true;
    }
    // A submenu shows its caption as the menu does, without the access-key mark; its edit opens
    // on the caption as the menu takes it, so the key can be kept or changed.
    std::string EditCaption(const vcl::TTreeNode* node) const override
    {
        const R_CommandNode* data = CommandNodeOf(node);
        return data && data->kind == R_CommandNode::Submenu ? data->name : vcl::TTreeView::EditCaption(node);
    }
    void Edit(vcl::TTreeNode* node, const std::optional<std::string>& text) override
    {
        // Without a text there is nothing to take over. A text that is blank after trimming is
        // refused as well, so a submenu keeps its old name.
        if (node && text) {
            const std::string trimmed = vcl::Trim(*text);
            auto* data = std::any_cast<R_CommandNode>(&node->Data);
            if (trimmed.empty() || !data)
                return;
            // The name keeps the access-key mark for the menu while the tree shows the caption
            // without it: " &File " is stored as "&File" and shown as "File".
            data->name = trimmed;
            vcl::TTreeView::Edit(node, vcl::StripHotkey(trimmed));
        }
    }
    void DragOver(QObject* source, int x, int y, vcl::TDragState state, bool& accept) override
    {
        form_.MenuDragOver(source, x, y, state, accept);
    }
    void DragDrop(QObject* source, int x, int y) override { form_.MenuDragDrop(source, x, y); }
    void DoEndDrag(QObject* target, int x, int y) override
    {
        // Comes at the end of a drag wherever it was dropped, so the timers and marks are also
        // cleared when the drop was refused or made outside the tree.
        vcl::TTreeView::DoEndDrag(target, x, y);
        form_.MenuEndDrag();
    }

protected:
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override
    {
        // The base class closes the editor first, so that UpdateButtons finds editing over and
        // enables the buttons again.
        vcl::TTreeView::closeEditor(editor, hint);
        form_.UpdateButtons();
    }

private:
    TfrmPopupCust& form_;
};

// True for commands and also for the separator and submenu entries, which can be added like
// commands; group headings and nodes without data are refused.
bool TfrmPopupCust::IsCommandSource(const vcl::TTreeNode* node)
{
    const R_CommandNode* data = CommandNodeOf(node);
    return data && data->kind != R_CommandNode::Group;
}

bool TfrmPopupCust::IsSubmenu(const vcl::TTreeNode* node)
{
    const R_CommandNode* data = CommandNodeOf(node);
    return data && data->kind == R_CommandNode::Submenu;
}

vcl::TAction* TfrmPopupCust::ActionOf(const vcl::TTreeNode* node)
{
    const R_CommandNode* data = CommandNodeOf(node);
    return data ? data->action : nullptr;
}

TfrmPopupCust::TfrmPopupCust(QWidget* owner)
    : T_ModalForm(owner, "ポップアップメニューカスタマイズ"_sj, nullptr), tmrScroll(150), tmrExpand(500)
{
    // The trees come first because the code below relies on them: the command tree wrapper, the
    // label's buddy, the layout and the event filters.
    tvwCmd = new CommandTree(this);
    commands_ = std::make_unique<T_CommandTree>(*tvwCmd);
    tvwCmd->SetReadOnly(true);
    tvwCmd->SetHideSelection(false);
    tvwCmd->SetDragMode(vcl::TDragMode::dmAutomatic);
    tvwMenu = new MenuTree(*this);
    tvwMenu->SetHideSelection(false);
    tvwMenu->SetDragMode(vcl::TDragMode::dmAutomatic);
    tvwMenu->SetInsertMarkColor(vcl::clNavy);
    lblCmd = new vcl::TLabel(win::SjisToQString("登録可能なコマンド(&C)："_sj), this);
    lblCmd->setBuddy(tvwCmd);
    cmbMenu = new QComboBox(this);
    lblMenu = new vcl::TLabel(win::SjisToQString("メニュー(&M)："_sj), this);
    lblMenu->setBuddy(cmbMenu);

    const auto speedButton = [this](const std::string& caption) {
        auto* button = new QToolButton(this);
        button->setText(win::SjisToQString(caption));
        // A click on one of these buttons leaves the focus in the tree, so the keys handled by
        // eventFilter go on working there.
        button->setFocusPolicy(Qt::NoFocus);
        return button;
    };
    spbUp = speedButton("上へ"_sj);
    spbDown = speedButton("下へ"_sj);
    spbLeft = speedButton("左へ"_sj);
    spbRight = speedButton("右へ"_sj);
    spbEdit = speedButton("名前の変更"_sj);
    spbInit = speedButton("初期化"_sj);
    spbAdd = speedButton(">>");
    spbAdd->setArrowType(Qt::RightArrow);
    spbDel = speedButton("<<");
    spbDel->setArrowType(Qt::LeftArrow);
    chkAutoHide = new QCheckBox(win::SjisToQString("登録済みコマンドは表示しない(&H)"_sj), this);
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
    QHBoxLayout* bottom = MakeOkCancelRow(ok, cancel, chkAutoHide);
    btnOk = ok;
    btnCancel = cancel;

    auto* left = new QVBoxLayout;
    left->addWidget(lblCmd);
    left->addWidget(tvwCmd, 1);
    auto* middle = new QVBoxLayout;
    middle->addStretch();
    middle->addWidget(spbAdd);
    middle->addWidget(spbDel);
    middle->addStretch();
    auto* moves = new QHBoxLayout;
    for (QToolButton* button : {spbUp, spbDown, spbLeft, spbRight, spbEdit})
        moves->addWidget(button);
    moves->addStretch();
    moves->addWidget(spbInit);
    auto* right = new QVBoxLayout;
    right->addWidget(lblMenu);
    right->addWidget(cmbMenu);
    right->addWidget(tvwMenu, 1);
    right->addLayout(moves);
    auto* panels = new QHBoxLayout;
    panels->addLayout(left, 1);
    panels->addLayout(middle);
    panels->addLayout(right, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(panels, 1);
    layout->addLayout(bottom);
    resize(560, 420);
    // Read back after the resize, so the size set there is also the smallest the user can shrink
    // the form to.
    designedSize_ = size();
    setMinimumSize(designedSize_);
    setSizeGripEnabled(true);

    const auto drawSubmenusBlue = [](vcl::TTreeView*, vcl::TTreeNode* node, vcl::TTreeItemDraw& draw) {
        // Selected rows and the drop target keep their own text colour, since blue would be hard
        // to read on a highlight.
        if (IsSubmenu(node) && !node->DropTarget() && !draw.Selected)
            draw.TextColor = QColor(0, 0, 255);
    };
    tvwCmd->OnCustomDrawItem = drawSubmenusBlue;
    tvwMenu->OnCustomDrawItem = drawSubmenusBlue;
    tvwCmd->OnChange = [this](vcl::TTreeView*, vcl::TTreeNode*) { UpdateButtons(); };
    tvwMenu->OnChange = [this](vcl::TTreeView*, vcl::TTreeNode*) { UpdateButtons(); };
    // Qt delivers key presses to the tree widget but mouse events to its viewport, so eventFilter
    // has to watch both objects of each tree.
    tvwCmd->installEventFilter(this);
    tvwCmd->viewport()->installEventFilter(this);
    tvwMenu->installEventFilter(this);
    tvwMenu->viewport()->installEventFilter(this);

    tmrScroll.OnTimer = [this] {
        if (scrollLines_ != 0)
            tvwMenu->ScrollLines(scrollLines_);
    };
    tmrExpand.OnTimer = [this] {
        // Fires once per hover: the timer turns itself off before opening the node. The node is
        // tested again because it may have been opened, or lost its children, since the timer was
        // started.
        tmrExpand.SetEnabled(false);
        if (hover_ && hover_->HasChildren() && !hover_->Expanded())
            hover_->SetExpanded(true);
    };
    // The activated signal comes from the user's choice only, so the setCurrentIndex call in
    // SelectMenu does not lead back here.
    connect(cmbMenu, &QComboBox::activated, this, vcl::GuardedSlot([this](int index) { SelectMenu(index); }));
    connect(chkAutoHide, &QCheckBox::clicked, this, vcl::GuardedSlot([this] {
        if (manager_)
            BuildCommandTree();
    }));
    connect(spbAdd, &QToolButton::clicked, this, vcl::GuardedSlot([this] {
        AddCommand(tvwCmd->Selected(), tvwMenu->Selected(), dpBefore);
    }));
    connect(spbDel, &QToolButton::clicked, this, vcl::GuardedSlot([this] { DeleteEntry(); }));
    connect(spbUp, &QToolButton::clicked, this, vcl::GuardedSlot([this] { MoveUp(); }));
    connect(spbDown, &QToolButton::clicked, this, vcl::GuardedSlot([this] { MoveDown(); }));
    connect(spbLeft, &QToolButton::clicked, this, vcl::GuardedSlot([this] { MoveLeft(); }));
    connect(spbRight, &QToolButton::clicked, this, vcl::GuardedSlot([this] { MoveRight(); }));
    connect(spbEdit, &QToolButton::clicked, this, vcl::GuardedSlot([this] { StartRename(); }));
    connect(spbInit, &QToolButton::clicked, this, vcl::GuardedSlot([this] { ResetMenu(); }));
}

// The tree widgets are children of the form, and Qt deletes them after the form's own members are
// gone. Timers, change handlers and event filters are therefore detached here, and before the
// trees are cleared, since clearing can change the selection and call UpdateButtons on a form
// being taken down.
TfrmPopupCust::~TfrmPopupCust()
{
    tmrScroll.SetEnabled(false);
    tmrExpand.SetEnabled(false);
    tvwCmd->OnChange = nullptr;
    tvwMenu->OnChange = nullptr;
    tvwCmd->removeEventFilter(this);
    tvwCmd->viewport()->removeEventFilter(this);
    tvwMenu->removeEventFilter(this);
    tvwMenu->viewport()->removeEventFilter(this);
    tvwCmd->Items().Clear();
    tvwMenu->Items().Clear();
}

// The menus and the manager have to live until this returns, as the menus are rewritten after the
// modal loop. `defaults` pairs with `menus` by position.
int TfrmPopupCust::Execute(vcl::TActionManager& manager, const std::vector<vcl::TMenuItem*>& menus,
                           const std::vector<std::string>& defaults, int index, bool includeLinked)
{
    {
        const vcl::TWaitCursor wait;
        cmbMenu->clear();
        // Marks that no menu is open. Otherwise SelectMenu would store the tree left from the
        // previous run into the new texts, or return early when asked for the same index.
        menuIndex_ = -1;
        includeLinked_ = includeLinked;
        manager_ = &manager;
        defaults_ = defaults;
        // Gives each menu a default, empty where the caller passed fewer, so that indexing by menu
        // is in range. An empty default hides the reset button.
        defaults_.resize(menus.size());
        // Has to run before the trees are filled, because their nodes take image numbers counted
        // from imageBase_.
        BuildImages();
        texts_.clear();
        for (const vcl::TMenuItem* menu : menus) {
            const std::string caption = menu->Caption().empty() ? menu->Name : menu->Caption();
            cmbMenu->addItem(win::SjisToQString(caption));
            texts_.push_back(MenuToText(*menu));
        }
        // The menu goes before the command tree, since with auto-hide on the command tree leaves
        // out what the menu tree already uses. An index out of range opens no menu, and OK then
        // changes nothing.
        SelectMenu(index);
        BuildCommandTree();
    }
    UpdateButtons();
    const int result = vcl::RunModal(*this);
    if (result == vcl::mrOk && menuIndex_ >= 0) {
        // The other menus' texts were stored when the user switched away from them; the one still
        // open exists only in the tree until now.
        texts_[static_cast<size_t>(menuIndex_)] = GetMenuText();
        // Each menu is rebuilt from its text, including those the user did not touch.
        for (size_t i = 0; i < menus.size(); ++i)
            TextToMenu(*menus[i], texts_[i], manager, includeLinked);
    }
    // Cleared so that a later signal, such as a click on the auto-hide box, does not reach a
    // manager that may be gone.
    manager_ = nullptr;
    return result;
}

// Clears what a drag may have left behind in an earlier run before the form is used again.
void TfrmPopupCust::Prepare()
{
    MenuEndDrag();
    UpdateButtons();
    tvwMenu->setFocus();
}

void TfrmPopupCust::reject()
{
    // Esc while renaming ends the renaming only.
    if (tvwMenu->IsEditing())
        return;
    T_ModalForm::reject();
}

// The manager's icons keep their own numbers, so an action's ImageIndex can be used as it is, and
// the dialog's icons follow. With 40 icons in the manager, the closed group is 40, a submenu 43
// and the menu tree's separator 46.
void TfrmPopupCust::BuildImages()
{
    images_.Clear();
    const vcl::TCustomImageList* managerImages = manager_ ? manager_->Images() : nullptr;
    const int count = managerImages ? managerImages->Count() : 0;
    for (int i = 0; i < count; ++i)
        images_.Add(managerImages->Icon(i));
    imageBase_ = count;
    const QStyle* look = style();
    images_.Add(look->standardIcon(QStyle::SP_DirClosedIcon));
    images_.Add(look->standardIcon(QStyle::SP_DirOpenIcon));
    images_.Add(SeparatorIcon(false));
    images_.Add(look->standardIcon(QStyle::SP_ArrowRight));
    // The two empty icons hold places 4 and 5, so that the next one lands on kImgSeparatorMenu.
    // The order of these calls has to match the enum.
    images_.Add(QIcon());
    images_.Add(QIcon());
    images_.Add(SeparatorIcon(false));
    tvwCmd->SetImages(&images_);
    tvwMenu->SetImages(&images_);
}

// Going from menu 0 to menu 2 writes the tree into texts_[0], sets the index, then loads
// texts_[2]. Choosing the open menu again returns at once, so its edits are not replaced by the
// older stored text.
void TfrmPopupCust::SelectMenu(int index)
{
    if (index == menuIndex_ || index < 0 || index >= static_cast<int>(texts_.size()))
        return;
    const vcl::TWaitCursor wait;
    if (menuIndex_ >= 0)
        texts_[static_cast<size_t>(menuIndex_)] = GetMenuText();
    menuIndex_ = index;
    cmbMenu->setCurrentIndex(index);
    spbInit->setVisible(!defaults_[static_cast<size_t>(index)].empty());
    LoadMenuText(texts_[static_cast<size_t>(index)]);
}

// GetNext walks through all levels, so commands inside submenus count too. Separators, submenus
// and commands whose action was not found have no action and add no name.
std::vector<std::string> TfrmPopupCust::UsedActionNames() const
{
    std::vector<std::string> names;
    for (const vcl::TTreeNode* node = tvwMenu->Items().GetFirstNode(); node; node = node->GetNext())
        if (const vcl::TAction* action = ActionOf(node))
            names.push_back(action->Name());
    return names;
}

void TfrmPopupCust::BuildCommandTree()
{
    if (!manager_)
        return;
    const vcl::TWaitCursor wait;
    vcl::TTreeNodes& items = tvwCmd->Items();
    items.BeginUpdate();
    items.Clear();
    T_CommandTree& tree = *commands_;
    tree.GroupImage = imageBase_ + kImgGroup;
    tree.GroupOpenImage = imageBase_ + kImgGroupOpen;
    tree.AddEntry(nullptr, "区切り"_sj, imageBase_ + kImgSeparatorCmd, {R_CommandNode::Separator, nullptr, {}});
    tree.AddEntry(nullptr, "親メニュー"_sj, imageBase_ + kImgSubmenu, {R_CommandNode::Submenu, nullptr, {}});
    // With the box unchecked the list is empty, so no action counts as used.
    const std::vector<std::string> used = chkAutoHide->isChecked() ? UsedActionNames() : std::vector<std::string>{};
    // The first test picks the actions worth offering; the second tells which of them the menu
    // tree uses already, compared by name.
    tree.AddGroups(
        OfferedLists(*manager_, includeLinked_), "すべてのコマンド"_sj,
        // Actions captioned only when their menu opens have nothing to show here.
        [](const vcl::TAction& action) { return action.Visible() && !action.Caption().empty(); },
        [&used](const vcl::TAction& action) { return std::find(used.begin(), used.end(), action.Name()) != used.end(); });
    items.EndUpdate();
    tvwCmd->SetSelected(items.GetFirstNode());
    UpdateButtons();
}

// Sets both what the node shows and the data it is written back from. The two differ: a command
// shows its action's caption but is stored under the action's name, and a submenu's stored name
// keeps its access key.
void TfrmPopupCust::SetMenuNode(vcl::TTreeNode* node, const R_MenuLine& line)
{
    R_CommandNode data;
    int image = -1;
    std::string text;
    switch (line.Kind) {
    case TMenuEntryKind::Separator:
        data.kind = R_CommandNode::Separator;
        text = SeparatorText();
        image = imageBase_ + kImgSeparatorMenu;
        break;
    case TMenuEntryKind::Submenu:
        data.kind = R_CommandNode::Submenu;
        data.name = line.Text;
        text = vcl::StripHotkey(line.Text);
        image = imageBase_ + kImgSubmenu;
        break;
    case TMenuEntryKind::Command:
        data.kind = R_CommandNode::Command;
        data.name = line.Text;
        // Looked up again by name each time, so a loaded text is matched against the manager of
        // the current run.
        data.action = manager_ ? FindAction(*manager_, line.Text, includeLinked_) : nullptr;
        // A command whose action is gone keeps its name, so that nothing is lost unasked. A
        // command reads as in the command tree, without its access key.
        text = data.action ? vcl::StripHotkey(data.action->Caption()) : line.Text;
        image = data.action ? data.action->ImageIndex() : -1;
        break;
    }
    node->SetText(text);
    node->SetImageIndex(image);
    // The same image is set for the selected state, so the icon does not change when the entry is
    // selected.
    node->SetSelectedIndex(image);
    node->Data = std::move(data);
}

// A null parent puts the entry at the top level.
vcl::TTreeNode* TfrmPopupCust::AddMenuNode(vcl::TTreeNode* parent, const R_MenuLine& line)
{
    vcl::TTreeNode* node = tvwMenu->Items().AddChild(parent, {});
    SetMenuNode(node, line);
    return node;
}

void TfrmPopupCust::LoadMenuText(const std::string& text)
{
    vcl::TTreeNodes& items = tvwMenu->Items();
    items.BeginUpdate();
    items.Clear();
    // The same level stack as in TextToMenu, with null at the bottom standing for the tree's top
    // level. For levels 0, 1, 1, 0 the two middle lines become children of the first and the last
    // one starts a new top entry.
    std::vector<vcl::TTreeNode*> last{nullptr};
    for (const R_MenuLine& line : ParseMenuText(text).Lines) {
        last.resize(static_cast<size_t>(line.Level) + 1);
        last.push_back(AddMenuNode(last.back(), line));
    }
    items.EndUpdate();
    tvwMenu->SetSelected(items.GetFirstNode());
    // Which commands are hidden depends on the menu just loaded, so the whole command tree is
    // built again.
    if (chkAutoHide->isChecked())
        BuildCommandTree();
    UpdateButtons();
}

// The reverse of LoadMenuText: visits the tree in display order, which puts each parent ahead of
// its children as the text needs.
std::string TfrmPopupCust::GetMenuText() const
{
    std::vector<R_MenuLine> lines;
    for (const vcl::TTreeNode* node = tvwMenu->Items().GetFirstNode(); node; node = node->GetNext()) {
        const R_CommandNode* data = CommandNodeOf(node);
        if (!data)
            continue;
        R_MenuLine line;
        // Dragging and moving can nest entries deeper than the text may hold. Such an entry is
        // written at the deepest level allowed, so one directly below that level becomes a sibling
        // following its parent.
        line.Level = std::min(node->Level(), kMaxMenuLevel - 1);
        switch (data->kind) {
        case R_CommandNode::Separator: line.Kind = TMenuEntryKind::Separator; break;
        case R_CommandNode::Submenu:
            line.Kind = TMenuEntryKind::Submenu;
            line.Text = data->name;
            break;
        default:
            line.Kind = TMenuEntryKind::Command;
            // A command without an action is written under the name it was loaded with, so it
            // survives an edit of the menu.
            line.Text = data->action ? data->action->Name() : data->name;
            break;
        }
        lines.push_back(std::move(line));
    }
    return MenuLinesToText(lines);
}

// Makes a new menu entry from a command tree node. `position` matters only with a target: before
// it, after it, or as its first child. Separators and submenus can be added any number of times,
// as they are not hidden afterwards.
void TfrmPopupCust::AddCommand(vcl::TTreeNode* command, vcl::TTreeNode* target, int position)
{
    const R_CommandNode* source = CommandNodeOf(command);
    if (!source || source->kind == R_CommandNode::Group)
        return;
    vcl::TTreeNodes& items = tvwMenu->Items();
    // With entries in the menu but none selected there is no place to insert at. Only an empty
    // menu accepts an entry without a target.
    if (!target && items.Count() > 0)
        return;
    R_MenuLine line;
    switch (source->kind) {
    case R_CommandNode::Separator: line.Kind = TMenuEntryKind::Separator; break;
    case R_CommandNode::Submenu:
        line.Kind = TMenuEntryKind::Submenu;
        line.Text = "親メニュー"_sj;
        break;
    default:
        line.Kind = TMenuEntryKind::Command;
        line.Text = source->action->Name();
        break;
    }
    vcl::TTreeNode* node = nullptr;
    if (!target) {
        node = items.AddChild(nullptr, {});
    } else if (position == dpBefore) {
        node = items.Insert(target, {});
    } else if (position == dpAfter) {
        // Insert places a node in front of another one, so "after" means before the next sibling,
        // or at the end of the level when there is none.
        vcl::TTreeNode* next = target->GetNextSibling();
        node = next ? items.Insert(next, {}) : items.Add(target, {});
    } else {
        node = items.AddChildFirst(target, {});
    }
    SetMenuNode(node, line);
    tvwMenu->MakeVisible(node);
    tvwMenu->SetSelected(node);
    // A new submenu starts with a stock caption, so its editor opens at once. The node's data has
    // to be set by then, because CanEdit accepts submenus only.
    if (source->kind == R_CommandNode::Submenu)
        tvwMenu->EditText(node);
    else if (source->kind == R_CommandNode::Command && chkAutoHide->isChecked())
        commands_->Hide(source->action);
    UpdateButtons();
}

void TfrmPopupCust::DeleteEntry()
{
    vcl::TTreeNode* entry = tvwMenu->Selected();
    if (!entry || tvwMenu->IsEditing())
        return;
    // Deleting an entry also removes its descendants, and their actions have to return to the
    // command tree. Suppose a submenu holds Copy twice and Paste once, and Paste is also at the
    // top level: `going` is Copy, Copy, Paste, `staying` has Paste, and only one Copy goes back.
    // This comes before the deletion, while the nodes can still be read.
    if (chkAutoHide->isChecked()) {
        std::vector<vcl::TAction*> going;
        // GetNext visits a node's descendants directly after it, so the first node outside the
        // entry ends the walk.
        for (vcl::TTreeNode* node = entry; node && (node == entry || node->HasAsParent(entry)); node = node->GetNext())
            if (vcl::TAction* action = ActionOf(node))
                going.push_back(action);
        // An action that stays elsewhere in the menu stays out of the command tree.
        std::vector<vcl::TAction*> staying;
        for (vcl::TTreeNode* node = tvwMenu->Items().GetFirstNode(); node; node = node->GetNext())
            if (node != entry && !node->HasAsParent(entry))
                if (vcl::TAction* action = ActionOf(node))
                    staying.push_back(action);
        std::vector<vcl::TAction*> back;
        for (vcl::TAction* action : going) {
            if (std::find(staying.begin(), staying.end(), action) != staying.end() ||
                std::find(back.begin(), back.end(), action) != back.end())
                continue;
            // An action the command tree still holds, for example one it never hid, is not put in
            // a second time.
            if (!commands_->Holds(action))
                back.push_back(action);
        }
        for (vcl::TAction* action : back)
            commands_->Reinsert(action);
    }
    entry->Delete();
    UpdateButtons();
}

// Swaps with the sibling above and stays on the same level; the first entry of a submenu does not
// leave it this way.
void TfrmPopupCust::MoveUp()
{
    vcl::TTreeNode* node = tvwMenu->Selected();
    vcl::TTreeNode* previous = node ? node->GetPrevSibling() : nullptr;
    if (!previous || tvwMenu->IsEditing())
        return;
    node->MoveTo(previous, vcl::TNodeAttachMode::naInsert);
    tvwMenu->SetSelected(node);
    UpdateButtons();
}

void TfrmPopupCust::MoveDown()
{
    vcl::TTreeNode* node = tvwMenu->Selected();
    vcl::TTreeNode* next = node ? node->GetNextSibling() : nullptr;
    if (!next || tvwMenu->IsEditing())
        return;
    // Moves the neighbour instead of the selected node, since naInsert places in front of its
    // target. With A, B, C and B selected, C goes before B and the result is A, C, B.
    next->MoveTo(node, vcl::TNodeAttachMode::naInsert);
    tvwMenu->SetSelected(node);
    UpdateButtons();
}

// Makes the entry the last child of the submenu right above it. If the sibling above is missing or
// is not a submenu, nothing happens.
void TfrmPopupCust::MoveRight()
{
    vcl::TTreeNode* node = tvwMenu->Selected();
    vcl::TTreeNode* previous = node ? node->GetPrevSibling() : nullptr;
    if (!IsSubmenu(previous) || tvwMenu->IsEditing())
        return;
    node->MoveTo(previous, vcl::TNodeAttachMode::naAddChild);
    tvwMenu->MakeVisible(node);
    tvwMenu->SetSelected(node);
    UpdateButtons();
}

// Takes the entry out of its submenu and puts it right behind that submenu, with its own children.
// Siblings that followed it stay inside.
void TfrmPopupCust::MoveLeft()
{
    vcl::TTreeNode* node = tvwMenu->Selected();
    vcl::TTreeNode* parent = node ? node->Parent() : nullptr;
    if (!parent || tvwMenu->IsEditing())
        return;
    // When the parent is the last on its level, adding at the end of that level gives the same
    // place as inserting before a next sibling.
    if (vcl::TTreeNode* after = parent->GetNextSibling())
        node->MoveTo(after, vcl::TNodeAttachMode::naInsert);
    else
        node->MoveTo(parent, vcl::TNodeAttachMode::naAdd);
    tvwMenu->SetSelected(node);
    UpdateButtons();
}

void TfrmPopupCust::StartRename()
{
    vcl::TTreeNode* node = tvwMenu->Selected();
    if (IsSubmenu(node) && !tvwMenu->IsEditing())
        tvwMenu->EditText(node);
}

// Puts the default into the tree only. texts_ gets it when another menu is chosen or on OK, so
// Cancel still discards the reset.
void TfrmPopupCust::ResetMenu()
{
    if (menuIndex_ < 0 || defaults_[static_cast<size_t>(menuIndex_)].empty())
        return;
    if (MessageDlgCentered(this, "メニューを初期化しますか？"_sj, vcl::mtConfirmation, vcl::mbYesNo) != vcl::mrYes)
        return;
    const vcl::TWaitCursor wait;
    LoadMenuText(defaults_[static_cast<size_t>(menuIndex_)]);
}

// The conditions mirror the early returns in the move, delete and rename methods; a change to one
// side needs the same on the other. It has to be called after anything that alters the selection,
// the order of entries or the editing state.
void TfrmPopupCust::UpdateButtons()
{
    // The enabled state is more than display: the Insert key and a double click in the command
    // tree test it before adding.
    spbAdd->setEnabled(IsCommandSource(tvwCmd->Selected()));
    const vcl::TTreeNode* node = tvwMenu->Selected();
    const bool editing = tvwMenu->IsEditing();
    spbDel->setEnabled(node && !editing);
    spbUp->setEnabled(node && !editing && node->GetPrevSibling());
    spbDown->setEnabled(node && !editing && node->GetNextSibling());
    spbRight->setEnabled(node && !editing && IsSubmenu(node->GetPrevSibling()));
    spbLeft->setEnabled(node && !editing && node->Parent());
    spbEdit->setEnabled(node && !editing && IsSubmenu(node));
}

// Decides whether a drop is allowed and where it goes, for both the drag feedback and the drop, so
// the two agree. Null means refused, and `position` is then left as it was.
vcl::TTreeNode* TfrmPopupCust::DropTarget(QObject* source, int x, int y, int& position) const
{
    vcl::TTreeNode* target = tvwMenu->GetNodeAt(x, y);
    if (!target)
        return nullptr;
    if (source == tvwMenu) {
        const vcl::TTreeNode* dragged = tvwMenu->Selected();
        // An entry cannot be dropped on itself or below itself, which would cut its branch off
        // from the tree.
        if (!dragged || target == dragged || target->HasAsParent(dragged))
            return nullptr;
    } else if (source != tvwCmd || !IsCommandSource(tvwCmd->Selected())) {
        return nullptr;
    }
    const QRect row = tvwMenu->DisplayRect(target, false);
    const int offset = y - row.top();
    const int height = std::max(1, row.height());
    // A submenu's row is split in thirds and any other row in halves. In a row 18 high, offsets 0
    // to 5 of a submenu mean before, 6 to 11 into and 12 to 17 after; for a command, 0 to 8 mean
    // before and 9 to 17 after.
    if (IsSubmenu(target))
        position = offset * 3 < height ? dpBefore : offset * 3 < height * 2 ? dpInto : dpAfter;
    else
        position = offset * 2 < height ? dpBefore : dpAfter;
    return target;
}

void TfrmPopupCust::MenuDragOver(QObject* source, int x, int y, vcl::TDragState state, bool& accept)
{
    if (state == vcl::TDragState::dsDragLeave) {
        MenuEndDrag();
        accept = false;
        return;
    }
    int position = dpBefore;
    vcl::TTreeNode* target = DropTarget(source, x, y, position);
    accept = target != nullptr;
    // The highlight is taken away first and set again only for a drop into a submenu, so that it
    // and the insert mark are not shown together.
    tvwMenu->SetDropTarget(nullptr);
    if (!target) {
        tvwMenu->SetInsertMark(nullptr, false);
    } else if (position == dpInto) {
        // The dropped entry becomes the first child, so in an open submenu the line above the
        // current first child shows the exact place. A closed or empty one is highlighted itself.
        if (target->Expanded() && target->HasChildren()) {
            tvwMenu->SetInsertMark(target->GetFirstChild(), false);
        } else {
            tvwMenu->SetInsertMark(nullptr, false);
            tvwMenu->SetDropTarget(target);
        }
    } else {
        tvwMenu->SetInsertMark(target, position == dpAfter);
    }
    // A collapsed submenu held under the mouse opens after a while.
    vcl::TTreeNode* hover = target && position == dpInto && target->HasChildren() && !target->Expanded() ? target : nullptr;
    // The timer restarts only when the hovered node changes. Restarting on each mouse move would
    // keep a submenu from opening while the mouse trembles over it.
    if (hover != hover_) {
        hover_ = hover;
        tmrExpand.SetEnabled(false);
        tmrExpand.SetEnabled(hover_ != nullptr);
    }
    const int rowHeight = std::max(1, tvwMenu->ItemHeight());
    // Taken from the mouse position and not from `target`, so scrolling also works over rows that
    // refuse the drop, such as the dragged entry itself.
    const vcl::TTreeNode* over = tvwMenu->GetNodeAt(x, y);
    // The top and bottom rows of the view are the scroll zones. With rows 18 high in a view of
    // 200, y below 18 scrolls up until the first node is on top, and y from 182 scrolls down as
    // long as a node is under the mouse.
    if (y < rowHeight && tvwMenu->TopItem() != tvwMenu->Items().GetFirstNode())
        scrollLines_ = -1;
    else if (y >= tvwMenu->ClientHeight() - rowHeight && over)
        scrollLines_ = 1;
    else
        scrollLines_ = 0;
    tmrScroll.SetEnabled(scrollLines_ != 0);
}

void TfrmPopupCust::MenuDragDrop(QObject* source, int x, int y)
{
    int position = dpBefore;
    // Worked out before MenuEndDrag resets the drag state, and again from the coordinates, without
    // relying on the last drag-over event.
    vcl::TTreeNode* target = DropTarget(source, x, y, position);
    MenuEndDrag();
    if (!target)
        return;
    if (source == tvwCmd) {
        AddCommand(tvwCmd->Selected(), target, position);
        return;
    }
    // Not null here: for a drag within the menu tree, DropTarget returns a target only if a node
    // is selected.
    vcl::TTreeNode* dragged = tvwMenu->Selected();
    if (position == dpBefore) {
        dragged->MoveTo(target, vcl::TNodeAttachMode::naInsert);
    } else if (position == dpAfter) {
        vcl::TTreeNode* next = target->GetNextSibling();
        // The entry already stands right after the target; going on would insert it in front of
        // itself.
        if (next == dragged)
            return;
        if (next)
            dragged->MoveTo(next, vcl::TNodeAttachMode::naInsert);
        else
            dragged->MoveTo(target, vcl::TNodeAttachMode::naAdd);
    } else {
        dragged->MoveTo(target, vcl::TNodeAttachMode::naAddChildFirst);
    }
    tvwMenu->MakeVisible(dragged);
    tvwMenu->SetSelected(dragged);
    UpdateButtons();
}

// Can be called with no drag under way, as Prepare does. Dropping hover_ along with the timer
// makes sure no node pointer is kept that a later edit could delete.
void TfrmPopupCust::MenuEndDrag()
{
    tmrScroll.SetEnabled(false);
    tmrExpand.SetEnabled(false);
    hover_ = nullptr;
    scrollLines_ = 0;
    tvwMenu->SetInsertMark(nullptr, false);
    tvwMenu->SetDropTarget(nullptr);
    tvwMenu->viewport()->update();
}

bool TfrmPopupCust::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<const QKeyEvent*>(event);
        // Key combinations are left to the tree; only plain keys have a meaning here. Key presses
        // are settled in this branch and do not go on to the base class filter.
        if (key->modifiers() != Qt::NoModifier)
            return false;
        bool handled = false;
        if (watched == tvwCmd)
            CmdKey(key->key(), handled);
        else if (watched == tvwMenu)
            MenuKey(key->key(), handled);
        return handled;
    }
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == tvwCmd->viewport() && spbAdd->isEnabled()) {
            AddCommand(tvwCmd->Selected(), tvwMenu->Selected(), dpBefore);
            return true;
        }
        if (watched == tvwMenu->viewport()) {
            const vcl::TTreeNode* node = tvwMenu->Selected();
            // A double click deletes an entry without children, an empty submenu included. One
            // with children keeps the tree's own response to a double click.
            if (node && !node->HasChildren() && !tvwMenu->IsEditing()) {
                DeleteEntry();
                return true;
            }
        }
    }
    return T_ModalForm::eventFilter(watched, event);
}

void TfrmPopupCust::CmdKey(int key, bool& handled)
{
    if (key == Qt::Key_Insert && spbAdd->isEnabled()) {
        AddCommand(tvwCmd->Selected(), tvwMenu->Selected(), dpBefore);
        handled = true;
    }
}

void TfrmPopupCust::MenuKey(int key, bool& handled)
{
    // While a caption is being edited, Delete and F2 stay unhandled, so that Delete cannot remove
    // the entry being renamed.
    if (tvwMenu->IsEditing())
        return;
    if (key == Qt::Key_Delete) {
        DeleteEntry();
        handled = true;
    } else if (key == Qt::Key_F2) {
        StartRename();
        handled = true;
    }
}

} // namespace orrelin
