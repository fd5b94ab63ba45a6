/*
 * Adds a titled file entry to a folder picked in a tree of favourites, with the option to create
 * folders on the way. Execute() copies the caller's tree into tree_ and fills the view from the
 * copy; each view node carries a pointer to its folder in that copy. Both button handlers change
 * tree_ and set changed_, and Execute() copies the result back after OK. A new folder must
 * therefore be entered twice, in the model and in the view, with the view node pointing at the
 * model node.
 */
#include "dialogs/FavoAdd.h"

#include "dialogs/FavoAddFolder.h"
#include "dialogs/FavoView.h"
#include "myVCL/ui/SysUtils.h"
#include "platform/vcl/Guard.h"
#include "platform/vcl/SysUtils.h"
#include "platform/vcl/ui/Label.h"
#include "platform/vcl/ui/TreeView.h"
#include "platform/win/Codepage932.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orrelin {

using namespace win::literals;

namespace {

// Throws rather than aborts, so a broken link between view and model ends the current action with
// an exception.
void Check(bool condition)
{
    if (!condition)
        throw vcl::Exception("Assertion failure (FavoAdd)");
}

} // namespace

TfrmFavoAdd::TfrmFavoAdd(QWidget* owner) : T_ModalForm(owner, "お気に入りの追加"_sj, nullptr)
{
    lblTitle = new vcl::TLabel(win::SjisToQString("名前(&N)："_sj), this);
    edtTitle = new QLineEdit(this);
    lblTitle->setBuddy(edtTitle);
    lblTree = new vcl::TLabel(win::SjisToQString("フォルダ(&I)："_sj), this);
    tvwTree = new vcl::TTreeView(this);
    tvwTree->SetReadOnly(true);
    // The chosen folder stays marked while the focus is in the title field.
    tvwTree->SetHideSelection(false);
    lblTree->setBuddy(tvwTree);

    // OK adds the document before it closes, so it is no plain result button.
    btnOk = new QPushButton("OK", this);
    btnOk->setDefault(true);
    btnCancel = MakeButton("キャンセル"_sj, vcl::mrCancel);
    btnFolder = new QPushButton(win::SjisToQString("新規フォルダ(&W)..."_sj), this);
    // Enter stays with OK, also once this button has the focus after a new folder.
    btnFolder->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnFolder);
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblTitle);
    layout->addWidget(edtTitle);
    layout->addWidget(lblTree);
    layout->addWidget(tvwTree, 1);
    layout->addLayout(buttons);
    resize(360, 380);

    // The top node stays open, so its folders remain reachable.
    tvwTree->OnCollapsing = [](vcl::TTreeView*, vcl::TTreeNode* node, bool& allow) {
        if (node && !node->Parent())
            allow = false;
    };
    connect(edtTitle, &QLineEdit::textChanged, this,
            vcl::GuardedSlot([this](const QString& text) { btnOk->setEnabled(!text.isEmpty()); }));
    connect(btnFolder, &QPushButton::clicked, this, vcl::GuardedSlot([this] { btnFolderClick(); }));
    connect(btnOk, &QPushButton::clicked, this, vcl::GuardedSlot([this] { btnOkClick(); }));
}

TfrmFavoAdd::~TfrmFavoAdd()
{
    // The nodes point into tree_: they go first.
    tvwTree->Items().Clear();
}

int TfrmFavoAdd::Execute(T_FavoTree& tree, const std::string& title, const std::string& fileName)
{
    // The copy comes before the view is filled, because the nodes' pointers must lead into tree_
    // and not into the caller's tree.
    tree_.Assign(tree);
    changed_ = false;
    ShowFavoTree(*tvwTree, tree_, true);

    fileName_ = fileName;
    edtTitle->setText(win::SjisToQString(title));
    const int result = vcl::RunModal(*this);
    // Cancel drops folders created in the dialog as well, since they exist in the copy alone.
    if (result == vcl::mrOk && changed_)
        tree.Assign(tree_);
    return result;
}

void TfrmFavoAdd::Prepare()
{
    // textChanged does not fire when the text set equals the old one, for example empty on empty,
    // so the button's state is set here too.
    btnOk->setEnabled(!edtTitle->text().isEmpty());
    edtTitle->setFocus();
}

T_FavoNode* TfrmFavoAdd::SelectedFolder() const
{
    // The cast asks for exactly T_FavoNode*, so code that fills Data must store that pointer type.
    // Having no selected node, or one without a folder, raises the exception from Check().
    const vcl::TTreeNode* node = tvwTree->Selected();
    Check(node != nullptr);
    T_FavoNode* const* folder = std::any_cast<T_FavoNode*>(&node->Data);
    Check(folder != nullptr && *folder != nullptr);
    return *folder;
}

void TfrmFavoAdd::btnFolderClick()
{
    TfrmFavoAddFolder dialog(this);
    if (vcl::RunModal(dialog) != vcl::mrOk)
        return;
    const std::string name = dialog.Name();
    T_FavoNode* folder = SelectedFolder();

    // The model: after the last subfolder that sorts at or before the name, else first.
    int position = 0;
    // The search runs backwards and skips documents. With A, a document and C in the folder, the
    // name B stops at A and gets position 1, ahead of the document; a name equal to an existing
    // one goes after it.
    for (int i = folder->GetCount() - 1; i >= 0; --i) {
        const auto* sub = dynamic_cast<const T_FavoNode*>(folder->GetItem(i));
        if (sub && vcl::AnsiCompareText(sub->Title, name) <= 0) {
            position = i + 1;
            break;
        }
    }
    const int added = folder->AddFolder(name);
    // The folder is created first and then moved to its place, so it has to be fetched again by
    // its new position.
    folder->Move(added, position);
    auto* created = static_cast<T_FavoNode*>(folder->GetItem(position));

    // The view shows folders only: after the last child that sorts at or before the name.
    vcl::TTreeNode* parent = tvwTree->Selected();
    vcl::TTreeNodes& items = tvwTree->Items();
    vcl::TTreeNode* before = nullptr;
    for (int i = parent->Count() - 1; i >= 0; --i) {
        if (vcl::AnsiCompareText(parent->Item(i)->Text(), name) <= 0) {
            before = parent->Item(i);
            break;
        }
    }
    vcl::TTreeNode* node = nullptr;
    // Three cases, because Insert() needs a node to stand in front of: no earlier sibling puts the
    // folder first, a following sibling takes it in front, and otherwise it goes last.
    if (!before)
        node = items.AddChildFirst(parent, name);
    else if (vcl::TTreeNode* next = before->GetNextSibling())
        node = items.Insert(next, name);
    else
        node = items.AddChild(parent, name);
    node->SetImageIndex(tree_.GetImageIndex(T_FavoTree::ikFolder));
    node->SetSelectedIndex(tree_.GetImageIndex(T_FavoTree::ikOpenFolder));
    // `created` has the type T_FavoNode*, which is what SelectedFolder() looks for.
    node->Data = created;
    tvwTree->MakeVisible(node);
    // Selecting the new folder makes it the target of the next OK and the parent of the next new
    // folder.
    tvwTree->SetSelected(node);
    changed_ = true;
}

void TfrmFavoAdd::btnOkClick()
{
    if (!btnOk->isEnabled())
        return;
    T_FavoNode* folder = SelectedFolder();
    const std::string title = win::QStringToSjis(edtTitle->text());
    // The cast gives null when nothing was found, and then the document is simply added.
    if (auto* existing = dynamic_cast<T_FavoDoc*>(folder->Find(title, T_FavoNode::kDocuments, false))) {
        // Yes keeps the existing entry and changes just its file name; No adds a second entry with
        // the same title; any other answer returns to the open dialog with nothing changed.
        switch (MessageDlgCentered(this, "既存を上書きしますか？"_sj, vcl::mtConfirmation, vcl::mbYesNoCancel)) {
        case vcl::mrYes:
            existing->FileName = fileName_;
            break;
        case vcl::mrNo:
            folder->AddDoc(title, fileName_);
            break;
        default:
            return;
        }
    } else {
        folder->AddDoc(title, fileName_);
    }
    // changed_ must be set before the dialog ends, since Execute() copies nothing back without it.
    changed_ = true;
    done(vcl::mrOk);
}

} // namespace orrelin
