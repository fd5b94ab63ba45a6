// The language tables the help's macro reference is made from: every example they show does
// what the reference says, so that the reference cannot drift from the interpreter. (The built-in
// routines need no such test: the interpreter declares them from the same table.)
#include "PPATestSupport.h"

#include "macro/PPALanguage.h"

#include <gtest/gtest.h>

#include <string>

using namespace orrelin;
using testsupport::PPAHarness;

namespace {

TEST(PPALanguage, EveryExampleOfTheReferenceWritesWhatItShows)
{
    PPAHarness h;
    for (const auto& constructs : {PPAStatements(), PPAOperators()}) {
        ASSERT_FALSE(constructs.empty());
        for (const R_PPAConstruct& c : constructs)
            EXPECT_EQ(h.Run(c.Example), std::string(c.Output) + "\n") << c.Syntax << ": " << c.Example;
    }
}

} // namespace
