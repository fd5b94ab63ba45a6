// Action lists the random-input run found faults with, cut down to the few actions that showed
// them, each run again as it was found: the program must live through them and every save must
// read back.
#include "monkey/MonkeyActions.h"
#include "monkey/MonkeyBooks.h"
#include "monkey/MonkeyDriver.h"
#include "monkey/MonkeyWindow.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct FoundRun {
    const char* name;
    monkey::TBook book;
    std::vector<const char*> actions;
};

void PrintTo(const FoundRun& run, std::ostream* os) { *os << run.name; }

const FoundRun kFoundRuns[] = {
    // A page node clicked makes the browser pane, which waits for its first blank page; keys
    // typed meanwhile ran at once: Del asked to delete the node, the Y of the typing answered
    // Yes, and the node's tab went while its pane was still being made.
    {"KeysWhileTheFirstPageIsMade",
     monkey::TBook::Pages,
     {"click row 0.72 0.69", "key F10", "key Del", "key PgDown", "type ru3b1q91", "type Y2k"}},
};

class FoundRuns : public monkey::MonkeyWindowTest, public testing::WithParamInterface<FoundRun> {};

TEST_P(FoundRuns, TheProgramLivesThroughThem)
{
    ASSERT_NO_FATAL_FAILURE(StartWindow(GetParam().book));
    std::vector<monkey::TAction> actions;
    for (const char* line : GetParam().actions) {
        const std::optional<monkey::TAction> action = monkey::ParseAction(line);
        ASSERT_TRUE(action) << line;
        actions.push_back(*action);
    }
    actions.push_back(*monkey::ParseAction("save"));
    monkey::TMonkeyDriver driver(*window, *input);
    driver.Password = monkey::kPassword;
    EXPECT_EQ(driver.Run(actions), "");
    EXPECT_TRUE(window->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Monkey, FoundRuns, testing::ValuesIn(kFoundRuns),
                         [](const testing::TestParamInfo<FoundRun>& info) { return std::string(info.param.name); });

} // namespace
