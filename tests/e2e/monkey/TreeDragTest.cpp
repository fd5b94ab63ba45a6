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
    std::string SelectedTitle() const
    {
        const vcl::TTreeNode* selected = window->ActivePage()->Tree()->Selected();
        return selected ? win::SjisToQString(selected->Text()).toStdString() : std::string("(none)");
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
    // The last two nodes are an HTML and a wiki page, shown in the browser pane when selected.
    ASSERT_NO_FATAL_FAILURE(StartWindow(monkey::TBook::Pages));
    const std::vector<std::string> before = Titles();
    ASSERT_EQ(before.size(), 5u);
    ASSERT_EQ(before[3], "HTMLページ");
    ASSERT_EQ(before[4], "ウィキ");

    // Pressed on a page node, moved down in four steps to the empty area and let go, Escape a
    // while later (the release does not always end the drag's loop: then Escape does); or
    // Escape while the button is still down, which cancels the drag. The press selects the node;
    // afterwards Up selects the one above it.
    struct Round {
        const char* row;   // the node's row, as a fraction of the rows shown
        bool escapeHeld;
        size_t node;       // its index in `before`
    };
    for (const Round& round : {Round{"1.00", false, 4}, Round{"0.70", false, 3}, Round{"1.00", true, 4},
                               Round{"0.70", true, 3}, Round{"1.00", false, 4}, Round{"1.00", true, 4}}) {
        SCOPED_TRACE(std::string(round.escapeHeld ? "Escape held, " : "let go, ") + before[round.node]);
        const std::string drag = std::string("drag row 0.50 ") + round.row + " tree 0.50 0.95 4";
        const std::vector<std::string> steps = round.escapeHeld
                                                   ? std::vector<std::string>{drag + " esc", "wait 500"}
                                                   : std::vector<std::string>{drag, "wait 2000", "key Esc"};
        ASSERT_EQ(Run(steps), "");
        ASSERT_EQ(Titles(), before) << "a node let go where no node is moved";
        ASSERT_EQ(SelectedTitle(), before[round.node]) << "the press selects the node";
        ASSERT_EQ(Run({"key Up", "wait 300"}), "");
        EXPECT_EQ(SelectedTitle(), before[round.node - 1]) << "Up after the drag selects the node above";
    }
}

} // namespace
