#include "storage/NodeBody.h"

#include "platform/win/Codepage932.h"
#include "support/FileBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <sstream>
#include <unistd.h>

namespace orrelin {
namespace {

using namespace win::literals;
namespace fs = std::filesystem;
using testsupport::Spit;

class BodyStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        path_ = fs::temp_directory_path() / ("orrelin-bodystore-" + std::to_string(::getpid()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Bodies of every size around a few bytes, back to back: "0", "11", "222", ...
        for (int k = 0; k < 300; ++k) {
            offsets_.push_back(static_cast<int64_t>(bytes_.size()));
            bodies_.push_back(std::string(static_cast<size_t>(k % 17), static_cast<char>('a' + k % 26)));
            bytes_ += bodies_.back();
        }
        Spit(path_, bytes_);
    }
    void TearDown() override { fs::remove(path_); }

    // A store of every body, its slot k holding body k.
    std::shared_ptr<T_BodyStore> Store() const
    {
        auto store = std::make_shared<T_BodyStore>(win::ReadOnlyFile(path_.string()));
        for (size_t k = 0; k < bodies_.size(); ++k)
            EXPECT_EQ(store->Add(offsets_[k], bodies_[k]), k);
        return store;
    }
    // The reader thread's report, waited for.
    static std::string StartAndWait(T_BodyStore& store)
    {
        std::promise<std::string> finished;
        store.Start([&finished](const std::string& problem) { finished.set_value(problem); });
        return finished.get_future().get();
    }

    fs::path path_;
    std::string bytes_;
    std::vector<int64_t> offsets_;
    std::vector<std::string> bodies_;
};

// Whoever comes first reads a body, the reader thread or the node: a node gets its own bytes in
// every order of asking, also while the thread runs.
TEST_F(BodyStoreTest, EveryNodeGetsItsBodyWhoeverReadsItFirst)
{
    enum Order { kWhileReading, kAfterReading, kBackwards };
    for (const Order order : {kWhileReading, kAfterReading, kBackwards}) {
        SCOPED_TRACE(order);
        auto store = Store();
        std::vector<T_NodeBody> nodes;
        for (uint32_t k = 0; k < bodies_.size(); ++k)
            nodes.emplace_back(store, k);
        std::promise<std::string> finished;
        store->Start([&finished](const std::string& problem) { finished.set_value(problem); });
        if (order == kAfterReading) {
            EXPECT_EQ(finished.get_future().get(), "");
        }
        for (size_t i = 0; i < nodes.size(); ++i) {
            const size_t k = order == kBackwards ? nodes.size() - 1 - i : i;
            EXPECT_EQ(nodes[k].Size(), bodies_[k].size());
            ASSERT_EQ(nodes[k].Text(), bodies_[k]) << k;
            EXPECT_FALSE(nodes[k].InFile());
        }
        if (order != kAfterReading) {
            EXPECT_EQ(finished.get_future().get(), "");
        }
    }
}

// A body belongs to the node that holds it: copies carry the text, a new text replaces the one in
// the file, and nodes outlive the store's file being closed.
TEST_F(BodyStoreTest, CopiesAndAssignmentsTakeTheText)
{
    auto store = Store();
    T_NodeBody first(store, 5), second(store, 6), third(store, 7), fourth(store, 8);
    EXPECT_TRUE(first.InFile());
    EXPECT_EQ(first.Size(), 5u);
    EXPECT_FALSE(first.Empty());
    EXPECT_EQ(StartAndWait(*store), "");
    store.reset();

    const T_NodeBody copy = first;
    EXPECT_EQ(copy, "fffff");
    EXPECT_EQ(first, "fffff");
    T_NodeBody assigned;
    assigned = second;
    EXPECT_EQ(assigned, "gggggg");
    third = std::string("new");
    EXPECT_FALSE(third.InFile());
    EXPECT_EQ(third, "new");
    fourth.Append("+");
    EXPECT_EQ(fourth, "iiiiiiii+");
    T_NodeBody moved = std::move(fourth);
    EXPECT_EQ(moved, "iiiiiiii+");
    std::ostringstream printed;
    printed << moved;
    EXPECT_EQ(printed.str(), "iiiiiiii+");
}

// Another program that cuts the file short or writes it in place after the load would give the
// nodes pieces of its file: no body read after that is taken, whoever reads it, and the reader
// thread says why. That holds as well for a write of the same size that leaves the file's time as
// it was, as a write within the grain of the file system's time stamps does. The notebook cannot
// be saved as if nothing had happened.
TEST_F(BodyStoreTest, AFileChangedAfterTheLoadGivesNoBodies)
{
    const auto writeTheirs = [this] {
        std::string theirs = bytes_;
        std::reverse(theirs.begin(), theirs.end());
        std::fstream out(path_, std::ios::in | std::ios::out | std::ios::binary);
        out.write(theirs.data(), static_cast<std::streamsize>(theirs.size()));
    };
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"cut short", [this] { fs::resize_file(path_, static_cast<uintmax_t>(offsets_[200])); }},
        {"written in place",
         [&] {
             writeTheirs();
             // The other program's write, at a time of its own whatever the clock's grain.
             fs::last_write_time(path_, fs::last_write_time(path_) + std::chrono::seconds(2));
         }},
        {"written in place within the time grain",
         [&] {
             const fs::file_time_type loaded = fs::last_write_time(path_);
             writeTheirs();
             fs::last_write_time(path_, loaded);
         }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        Spit(path_, bytes_);
        auto store = Store();
        T_NodeBody before(store, 2), early(store, 3), late(store, 299), edited(store, 298);
        EXPECT_EQ(before, "cc");  // read while the file was as loaded
        change();
        EXPECT_EQ(early, "");  // taken before the reader thread starts
        const std::string problem = "読み込みの後でファイルが他のプログラムによって書き換えられました。"_sj;
        EXPECT_EQ(StartAndWait(*store), problem);
        EXPECT_EQ(late, "");
        edited = std::string("the user's own text");

        // A save asks each body to be held: the lost ones say so, now and later, and so do
        // their copies; a body read in time or given a text holds.
        std::string why;
        EXPECT_TRUE(before.Hold(why));
        EXPECT_TRUE(edited.Hold(why));
        EXPECT_EQ(why, "");
        for (const T_NodeBody* lost : {&early, &late}) {
            why.clear();
            EXPECT_FALSE(lost->Hold(why));
            EXPECT_EQ(why, problem);
            EXPECT_FALSE(lost->InFile());
            EXPECT_TRUE(lost->Empty());
        }
        const T_NodeBody copy = late;
        EXPECT_FALSE(copy.Hold(why));
        T_NodeBody assigned;
        assigned = early;
        EXPECT_FALSE(assigned.Hold(why));
        assigned = std::string("typed");
        EXPECT_TRUE(assigned.Hold(why));
    }
}

TEST_F(BodyStoreTest, AStoreWithoutBodiesClosesItsFileAndStopsCleanly)
{
    auto empty = std::make_shared<T_BodyStore>(win::ReadOnlyFile(path_.string()));
    bool called = false;
    empty->Start([&called](const std::string&) { called = true; });
    EXPECT_FALSE(called);
    empty.reset();

    // A store that goes while its thread still reads: its nodes went before it.
    auto busy = Store();
    busy->Start({});
    busy.reset();
}

} // namespace
} // namespace orrelin
