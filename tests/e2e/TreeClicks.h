#pragma once
// A click on a node of the active notebook's tree in the running main window, as a user selects
// a node: the node's tab shows it once the click has gone through.

#include "E2eSupport.h"

#include "app/MainForm.h"
#include "pages/NoteSheet.h"
#include "pages/Page.h"
#include "platform/win/Codepage932.h"
#include "storage/TreeNode.h"
#include "storage/ui/TreeViewEx.h"

#include <QTest>

#include <gtest/gtest.h>

namespace e2e {

inline void ClickTreeNode(orrelin::TfrmOrrelin& window, const QString& title)
{
    orrelin::T_TreeViewEx& tree = *window.ActivePage()->Tree();
    const QModelIndexList found = tree.model()->match(tree.model()->index(0, 0), Qt::DisplayRole, title, 1,
                                                      Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(found.size(), 1) << title.toStdString() << " is not in the tree";
    tree.scrollTo(found.value(0));
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualRect(found.value(0)).center());
    ASSERT_TRUE(WaitUntil([&] {
        orrelin::T_NoteSheet* sheet = window.ActiveNoteSheet();
        return sheet && sheet->Node() && sheet->Node()->Text() == win::QStringToSjis(title);
    })) << title.toStdString() << " did not open";
}

} // namespace e2e
