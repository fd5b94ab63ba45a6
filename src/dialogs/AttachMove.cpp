/*
 * Lets the user pick a notebook's tab as the target of a move or copy. Execute stores the files
 * and the source node, has BuildTree fill the tree from them, and runs the dialog; mrOk stands for
 * move and mrYes for copy. Each tree item carries an R_AttachMovePick of indices into files_,
 * which SelectedPick reads back both for UpdateButtons and for Execute's result. The indices hold
 * only as long as files_ is the list the tree was built from.
 */
#include "dialogs/AttachMove.h"

#include "platform/vcl/FileNames.h"
#include "platform/vcl/ui/Label.h"
#include "platform/vcl/ui/TreeView.h"
#include "platform/win/Codepage932.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace orrelin {

using namespace win::literals;

namespace {

// A read-only item shows its kind's icon dimmed.
QIcon Dimmed(const QIcon& icon)
{
    // The disabled look is stored as the new icon's normal pixmaps, so an enabled tree draws it
    // dimmed too.
    QIcon dimmed;
    for (int size : {16, 24, 32})
        dimmed.addPixmap(icon.pixmap(size, QIcon::Disabled));
    return dimmed;
}

} // namespace

TfrmAttachMove::TfrmAttachMove(QWidget* mainForm) : T_ModalForm(mainForm, "移動/コピー先選択"_sj, mainForm)
{
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint);

    const QIcon file = style()->standardIcon(QStyle::SP_DirIcon);
    const QIcon tab = style()->standardIcon(QStyle::SP_FileIcon);
    // The order matters: BuildTree picks images by the kImage constants, so these four must be
    // added as file, read-only file, tab, read-only tab.
    images_.Add(file);
    images_.Add(Dimmed(file));
    images_.Add(tab);
    images_.Add(Dimmed(tab));

    pnlHint = new vcl::TLabel(win::SjisToQString("移動元/先ノードを同時に開いて下さい"_sj), this);
    pnlHint->setAlignment(Qt::AlignCenter);
    pnlHint->setWordWrap(true);
    pnlHint->hide();

    TreeView1 = new vcl::TTreeView(this);
    TreeView1->setFrameShape(QFrame::NoFrame);
    TreeView1->SetHideSelection(false);
    TreeView1->SetReadOnly(true);
    TreeView1->SetShowRoot(false);
    TreeView1->SetImages(&images_);
    // Refusing each collapse keeps the tabs in view once BuildTree has expanded their file.
    TreeView1->OnCollapsing = [](vcl::TTreeView*, vcl::TTreeNode*, bool& allow) { allow = false; };
    TreeView1->OnChange = [this](vcl::TTreeView*, vcl::TTreeNode*) { UpdateButtons(); };

    pnlBottom = new QWidget(this);
    btnMove = MakeButton("移動(&M)"_sj, vcl::mrOk);
    btnCopy = MakeButton("コピー(&C)"_sj, vcl::mrYes);
    btnClose = MakeButton("キャンセル"_sj, vcl::mrCancel);
    // Qt makes push buttons in a dialog auto-default, which would let Enter in the tree press one
    // of them.
    for (QPushButton* button : {btnMove, btnCopy, btnClose})
        button->setAutoDefault(false);
    auto* buttons = new QHBoxLayout(pnlBottom);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addStretch();
    buttons->addWidget(btnMove);
    buttons->addWidget(btnCopy);
    buttons->addWidget(btnClose);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pnlHint, 1);
    layout->addWidget(TreeView1, 1);
    layout->addWidget(pnlBottom);

    // The size it is made with is the least it can be made.
    resize(320, 280);
    setMinimumSize(size());
}

TfrmAttachMove::~TfrmAttachMove()
{
    // The tree (a child, destroyed after the members) must not draw from the image list once
    // the list is gone.
    TreeView1->SetImages(nullptr);
}

// Returns the modal result. destNode and destFileIndex are written only after a move or copy with
// a tab selected; on cancel they keep the caller's values.
int TfrmAttachMove::Execute(const T_AttachMoveFiles& files, int sourceFileIndex, T_TreeNode*& destNode,
                            int& destFileIndex, T_TreeNode* sourceNode)
{
    if (QWidget* focused = focusWidget())
        focused->clearFocus();
    files_ = files;
    sourceNode_ = sourceNode;
    // An index outside the list, such as -1, counts as no source file and rules out moving, as
    // does a read-only source. The range is tested before the element is read.
    moveAllowed_ = sourceFileIndex >= 0 && sourceFileIndex < static_cast<int>(files_.size()) &&
                   !files_[static_cast<size_t>(sourceFileIndex)].ReadOnly;
    // The three fields above are set first because a change of selection during the rebuild leads
    // to UpdateButtons, which reads them. The call after it covers a rebuild that selects nothing.
    BuildTree();
    UpdateButtons();
    const int result = vcl::RunModal(*this);
    if (result == vcl::mrOk || result == vcl::mrYes) {
        // The buttons were enabled, so a node tab of a notebook is selected.
        if (const std::optional<R_AttachMovePick> pick = SelectedPick(); pick && pick->Tab >= 0) {
            // File items are the top-level items in the order of files_, so the parent's index
            // equals pick->File. For the third tab of the second file the pick is {1, 2}:
            // destFileIndex becomes 1 and destNode is files_[1].Tabs[2].Node.
            destFileIndex = TreeView1->Selected()->Parent()->Index();
            destNode = files_[static_cast<size_t>(pick->File)].Tabs[static_cast<size_t>(pick->Tab)].Node;
        }
    }
    return result;
}

void TfrmAttachMove::Prepare() { UpdateButtons(); }

std::optional<R_AttachMovePick> TfrmAttachMove::SelectedPick() const
{
    const vcl::TTreeNode* selected = TreeView1->Selected();
    if (!selected)
        return std::nullopt;
    // The pointer form of any_cast gives null instead of throwing when the item holds no pick.
    if (const auto* pick = std::any_cast<R_AttachMovePick>(&selected->Data))
        return *pick;
    return std::nullopt;
}

void TfrmAttachMove::BuildTree()
{
    vcl::TTreeNodes& items = TreeView1->Items();
    // Deselecting first keeps SelectedPick from reading an old item while Clear removes them.
    TreeView1->SetSelected(nullptr);
    items.Clear();
    // With the hint shown the tree stays empty, so SelectedPick finds nothing.
    if (AttachMoveTreeHidden(files_)) {
        TreeView1->hide();
        pnlHint->show();
        return;
    }
    pnlHint->hide();
    TreeView1->show();
    items.BeginUpdate();
    for (size_t f = 0; f < files_.size(); ++f) {
        const R_AttachMoveFile& file = files_[f];
        vcl::TTreeNode* fileItem = items.AddChild(nullptr, vcl::ExtractFileName(file.FileName));
        fileItem->SetImageIndex(file.ReadOnly ? kImageReadOnlyFile : kImageFile);
        // The image of a selected item is set separately; giving both the same index keeps the
        // icon from changing on selection.
        fileItem->SetSelectedIndex(fileItem->ImageIndex());
        // A tab of -1 marks the file's own item, which Execute does not take as a target.
        fileItem->Data = R_AttachMovePick{static_cast<int>(f), -1};
        for (size_t t = 0; t < file.Tabs.size(); ++t) {
            vcl::TTreeNode* tabItem = items.AddChild(fileItem, file.Tabs[t].Caption);
            tabItem->SetImageIndex(file.ReadOnly ? kImageReadOnlyTab : kImageTab);
            tabItem->SetSelectedIndex(tabItem->ImageIndex());
            // The source node's own tab is drawn as cut, to show where the attachment comes from.
            tabItem->SetCut(file.Tabs[t].Node == sourceNode_);
            tabItem->Data = R_AttachMovePick{static_cast<int>(f), static_cast<int>(t)};
        }
        // Expanded only now, when its tabs exist.
        fileItem->SetExpanded(true);
    }
    items.EndUpdate();
    // The first item is a file, so the dialog opens with the pick {0, -1}; with no items nothing
    // is selected.
    if (vcl::TTreeNode* first = items.GetFirstNode()) {
        TreeView1->SetSelected(first);
        TreeView1->setFocus();
    }
}

void TfrmAttachMove::UpdateButtons()
{
    // Execute relies on these states: a disabled button cannot end the dialog with its result.
    const R_AttachMoveButtons allowed = AttachMoveButtons(files_, SelectedPick(), sourceNode_, moveAllowed_);
    btnMove->setEnabled(allowed.Move);
    btnCopy->setEnabled(allowed.Copy);
}

} // namespace orrelin
