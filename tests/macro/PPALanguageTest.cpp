// The language tables the help's macro reference is made from: every example they show does
// what the reference says, so that the reference cannot drift from the interpreter.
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

// The built-in routines the reference lists are those the interpreter declares: a script calls
// each by its name (a wrong count of arguments names the routine, a name unknown does not).
TEST(PPALanguage, TheReferencesBuiltInRoutinesAreTheInterpreters)
{
    ASSERT_EQ(PPABuiltInPrototypes().size(), static_cast<size_t>(TPoorPascal::BuiltInCount));
    PPAHarness h;
    const std::string unknown = h.Run("NoSuchRoutine");
    for (const char* prototype : PPABuiltInPrototypes()) {
        std::string name(prototype);
        name = name.substr(name.find(' ') + 1);
        name = name.substr(0, name.find_first_of("(;"));
        EXPECT_NE(h.Run(name + "(1, 2, 3, 4, 5, 6)"), unknown) << name;
    }
}

} // namespace
