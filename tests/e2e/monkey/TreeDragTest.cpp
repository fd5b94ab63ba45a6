// A node dragged in the tree with the real mouse, through the X server, and let go over the
// tree's empty area: nothing moves, the program goes on, and the keys work afterwards. The drag
// runs an event loop of its own, which may end on a later key than the release; nothing of the
// drag may be read once it has ended.
#include "monkey/MonkeyActions.h"
#include "monkey/MonkeyDriver.h"
#include "monkey/MonkeyWindow.h"

#include "app/MainForm.h"
#include "pages/NoteSheet.h"
#include "pages/Page.h"
#include "platform/win/Codepage932.h"
#include "storage/TreeNode.h"
#include "storage/ui/TreeViewEx.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

class TreeDrag : public monkey::MonkeyWindowTest {
protected:
    std::vector<std::string> Titles() const
    {
        std::vector<std::string> titles;
        for (const vcl::TTreeNode* node = window->ActivePage()->Tree()->Items().GetFirstNode(); node; node = node->GetNext())
            titles.push_back(win::SjisToQString(node->Text()).toStdString());
        return titles;
    }
    std::string Run(const std::vector<std::string>& lines)
    {
        std::vector<monkey::TAction> actions;
        for (const std::string& line : lines) {
            const std::optional<monkey::TAction> action = monkey::ParseAction(line);
            EXPECT_TRUE(action) << line;
            if (action)
                actions.push_back(*action);
        }
        monkey::TMonkeyDriver driver(*window, *input);
        return driver.Run(actions);
    }
};

TEST_F(TreeDrag, ANodeLetGoOverTheEmptyAreaStaysAndTheKeysWorkAfterwards)
{
    // The last node is a wiki page, shown in the browser pane when it is selected.
    ASSERT_NO_FATAL_FAILURE(StartWindow(monkey::TBook::Pages));
    const std::vector<std::string> before = Titles();
    ASSERT_EQ(before.back(), "ウィキ");

    // Pressed on the last row, moved down in four steps to the empty area, let go; Escape a
    // while later. The release does not always end the drag's loop: then Escape does.
    std::vector<std::string> rounds;
    for (int i = 0; i < 4; ++i)
        rounds.insert(rounds.end(), {"drag row 0.50 1.00 tree 0.50 0.95 4", "wait 2000", "key Esc"});
    EXPECT_EQ(Run(rounds), "");
    EXPECT_EQ(Titles(), before) << "a node let go where no node is moved";

    // Keys still go where they should: Down in the tree selects the next node.
    EXPECT_EQ(Run({"click row 0.50 0.00", "key Down"}), "");
    const orrelin::T_TreeNode* selected = orrelin::T_TreeViewEx::AsNode(window->ActivePage()->Tree()->Selected());
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(win::SjisToQString(selected->Text()).toStdString(), before.at(1));
}

} // namespace
