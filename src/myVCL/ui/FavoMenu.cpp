/*
 * Turns the tree of favourites into menus, action bar items and a list. The two QMenu builders
 * first clear the old favourites, then let MenuFiller walk the folders recursively; they differ in
 * who owns the document actions, the tree or the menu. The action bar builder walks the same tree
 * with a work list and only adds. In all the walks an entry that is not a T_FavoNode is taken to
 * be a document.
 */
#include "myVCL/ui/FavoMenu.h"

#include "platform/vcl/Guard.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/ui/ActionBars.h"
#include "platform/win/Codepage932.h"

#include <QListWidget>
#include <QMenu>

namespace orrelin {

namespace {

// Removes the sub-items after the last separator, or all of them when there is none.
void RemoveFavouriteItems(QMenu* menu)
{
    // The list is a copy, so removing actions does not disturb the index. With the entries Add,
    // separator, A, B the loop removes B, then A, and stops at the separator.
    const QList<QAction*> actions = menu->actions();
    for (qsizetype i = actions.size() - 1; i >= 0; --i) {
        QAction* action = actions[i];
        if (action->isSeparator())
            break;
        menu->removeAction(action);
        // A sub-menu owns its own menu action, so deleting the menu removes both. A plain action
        // is deleted only if this menu is its parent; one made with keepActions_ has no parent and
        // belongs to whoever took it from TakeKept.
        if (QMenu* sub = action->menu<QMenu*>())
            delete sub;
        else if (action->parent() == menu)
            delete action;
    }
}

class MenuFiller {
public:
    MenuFiller(const T_FavoTree& tree, const T_FavoTree::TExecute& handler, bool keepActions)
        : tree_(tree), handler_(handler), keepActions_(keepActions)
    {
    }

    void Fill(QMenu* menu, const T_FavoNode& folder)
    {
        for (int i = 0; i < folder.GetCount(); ++i) {
            const T_FavoItem* item = folder.GetItem(i);
            const QString caption = win::SjisToQString(item->Title);
            if (const auto* sub = dynamic_cast<const T_FavoNode*>(item)) {
                Fill(menu->addMenu(IconOf(T_FavoTree::ikFolder), caption), *sub);
                continue;
            }
            // Without a parent the action is owned by kept_ alone, which avoids a double delete by
            // the menu and the unique_ptr.
            auto* action = new QAction(IconOf(T_FavoTree::ikDocument), caption, keepActions_ ? nullptr : menu);
            action->setStatusTip(win::SjisToQString(static_cast<const T_FavoDoc*>(item)->FileName));
            // The handler is captured by value because handler_ refers to the caller's argument,
            // while the action can be triggered long after the build has returned.
            QObject::connect(action, &QAction::triggered, action,
                             vcl::GuardedSlot([handler = handler_, action] { handler(action); }));
            menu->addAction(action);
            if (keepActions_)
                kept_.emplace_back(action);
        }
    }

    std::vector<std::unique_ptr<QAction>> TakeKept() { return std::move(kept_); }

private:
    QIcon IconOf(T_FavoTree::TImageKind kind) const
    {
        return tree_.Images() ? tree_.Images()->Icon(tree_.GetImageIndex(kind)) : QIcon();
    }

    const T_FavoTree& tree_;
    const T_FavoTree::TExecute& handler_;
    bool keepActions_;
    std::vector<std::unique_ptr<QAction>> kept_;
};

} // namespace

void BuildActionMenu(T_FavoTree& tree, QMenu* item, const T_FavoNode* folder, const T_FavoTree::TExecute& onExecute)
{
    RemoveFavouriteItems(item);
    tree.SetActions({});
    MenuFiller filler(tree, onExecute, true);
    filler.Fill(item, folder ? *folder : tree);
    // Until this call the filler owns the new actions, so an exception during Fill frees them
    // along with it.
    tree.SetActions(filler.TakeKept());
}

void BuildActionMenu(const T_FavoTree& tree, vcl::TActionClient& item, const T_FavoNode* folder,
                     vcl::TActionList& actions, const vcl::TNotifyEvent& onExecute)
{
    // Folders nest without limit: a work list rather than recursion per level.
    std::vector<std::pair<vcl::TActionClient*, const T_FavoNode*>> pending{{&item, folder ? folder : &tree}};
    while (!pending.empty()) {
        // Taking from the back fills later folders first, yet the order shown is kept: for folders
        // A and B both sub-items already stand in their parent before B and then A are filled.
        auto [parent, node] = pending.back();
        pending.pop_back();
        for (int i = 0; i < node->GetCount(); ++i) {
            const T_FavoItem* entry = node->GetItem(i);
            vcl::TActionClient* client = parent->Items().Add();
            if (const auto* sub = dynamic_cast<const T_FavoNode*>(entry)) {
                client->SetCaption(sub->Title);
                client->SetImageIndex(tree.GetImageIndex(T_FavoTree::ikFolder));
                // The pointer is used after more siblings have been added to the same parent, so
                // Items().Add() must leave existing items at their address.
                pending.emplace_back(client, sub);
                continue;
            }
            vcl::TAction* action = actions.Add();
            action->SetCaption(entry->Title);
            action->SetHint(static_cast<const T_FavoDoc*>(entry)->FileName);
            action->SetImageIndex(tree.GetImageIndex(T_FavoTree::ikDocument));
            action->OnExecute = onExecute;
            client->SetAction(action);
        }
    }
}

void BuildMenu(const T_FavoTree& tree, QMenu* item, const T_FavoNode* folder, const T_FavoTree::TExecute& onClick)
{
    RemoveFavouriteItems(item);
    MenuFiller(tree, onClick, false).Fill(item, folder ? *folder : tree);
}

int FillInputSupportList(const T_FavoTreeEx& tree, QListWidget* listBox)
{
    listBox->clear();
    if (const T_FavoNode* folder = tree.GetInputSupportFolder()) {
        for (int i = 0; i < folder->GetCount(); ++i) {
            // Skipped sub-folders still count in the stored index. For a folder holding a
            // sub-folder and two documents, rows 0 and 1 carry 1 and 2, so callers must look up by
            // Qt::UserRole and not by row.
            if (dynamic_cast<const T_FavoNode*>(folder->GetItem(i)))
                continue;
            auto* entry = new QListWidgetItem(win::SjisToQString(folder->GetItem(i)->Title), listBox);
            entry->setData(Qt::UserRole, i);
        }
        if (listBox->count() > 0)
            listBox->setCurrentRow(0);
    }
    return listBox->count();
}

} // namespace orrelin
