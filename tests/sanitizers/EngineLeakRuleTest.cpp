#include "sanitizers/EngineLeakRule.h"

#include <gtest/gtest.h>

namespace orrelin::sanitizers {
namespace {

using enum TFrameLibrary;

// Only a leak the engine allocated itself is taken for the engine's; one that a system function
// allocated for a caller is ours, whatever lies below it, since the frame of ours that called
// the system function may be missing from the stack.
TEST(EngineLeakRuleTest, OnlyTheEngineRightAfterTheAllocatorMakesALeakTheEngines)
{
    struct Case {
        const char* what;
        std::vector<TFrameLibrary> stack;
        bool engines;
    };
    const Case cases[] = {
        {"the engine allocates", {Allocator, Engine, Engine, System}, true},
        {"the engine allocates through two allocator frames", {Allocator, Allocator, Engine}, true},
        {"a system function (qstrdup) with our frame skipped", {Allocator, System, Engine, Engine}, false},
        {"a system function called by us", {Allocator, System, Program, Engine}, false},
        {"our call-back allocates", {Allocator, Program, Engine}, false},
        {"a system library alone", {Allocator, System, System}, false},
        {"no frame past the allocator", {Allocator}, false},
        {"no frame", {}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EnginesLeak(c.stack), c.engines) << c.what;
}

} // namespace
} // namespace orrelin::sanitizers
