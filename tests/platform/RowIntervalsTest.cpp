/*
 * Checks the arithmetic on sets of rows held as lists of runs, where both ends of a run belong to
 * it. The tests share one idea of normal form: runs in rising order, none empty, with at least one
 * free row between neighbours. The fixed tables pin down that form and the row questions, while
 * combining is checked against a per-row model that Expand feeds, so no result is written out by
 * hand there.
 */
#include "platform/vcl/RowIntervals.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

using namespace vcl;

namespace {

// Each operation against a plain set of rows worked out row by row.
std::vector<int> Expand(const TRowIntervals& rows)
{
    std::vector<int> out;
    // A run whose last row lies before its first adds nothing. Keep runs short and below INT_MAX,
    // since ++row would overflow after that row.
    for (const auto& [first, last] : rows)
        for (int row = first; row <= last; ++row)
            out.push_back(row);
    return out;
}

TEST(RowIntervals, NormalFormJoinsOverlappingAndTouchingRunsAndDropsEmptyOnes)
{
    // {0, 2} and {3, 4} share no row but touch, as 2 + 1 = 3, so they become {0, 4}. {4, 2} is
    // empty and goes away. The last case ends at INT_MAX - 1, so the row after it still fits an
    // int.
    const struct {
        TRowIntervals in;
        TRowIntervals out;
    } cases[] = {
        {{}, {}},
        {{{5, 9}, {0, 2}}, {{0, 2}, {5, 9}}},
        {{{0, 2}, {3, 4}}, {{0, 4}}},
        {{{0, 5}, {2, 3}}, {{0, 5}}},
        {{{4, 2}, {7, 7}}, {{7, 7}}},
        {{{3, 3}, {1, 1}, {2, 2}, {9, 9}}, {{1, 3}, {9, 9}}},
        {{{0, INT_MAX - 1}, {INT_MAX - 1, INT_MAX - 1}}, {{0, INT_MAX - 1}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NormalRows(c.in), c.out) << testing::PrintToString(c.in);
}

TEST(RowIntervals, CombiningAgreesWithRowByRowSets)
{
    const TRowIntervals sets[] = {
        {}, {{0, 9}}, {{0, 0}, {2, 2}, {4, 4}, {6, 6}}, {{3, 5}}, {{5, 12}}, {{1, 1}, {3, 8}, {10, 10}},
    };
    for (const TRowIntervals& base : sets) {
        for (const TRowIntervals& rows : sets) {
            // The highest row in the sets is 12; a set reaching row 20 would write past these
            // tables.
            std::vector<bool> a(20), b(20);
            for (int r : Expand(base))
                a[static_cast<size_t>(r)] = true;
            for (int r : Expand(rows))
                b[static_cast<size_t>(r)] = true;
            for (const auto op : {TRowsOperation::Unite, TRowsOperation::Subtract, TRowsOperation::Toggle}) {
                std::vector<int> expected;
                for (int r = 0; r < 20; ++r) {
                    const bool x = a[static_cast<size_t>(r)], y = b[static_cast<size_t>(r)];
                    // Toggle keeps rows found in exactly one operand: {0, 9} with {5, 12} leaves 0
                    // to 4 and 10 to 12.
                    if (op == TRowsOperation::Unite ? x || y : op == TRowsOperation::Subtract ? x && !y : x != y)
                        expected.push_back(r);
                }
                const TRowIntervals combined = CombineRows(base, rows, op);
                EXPECT_EQ(Expand(combined), expected)
                    << testing::PrintToString(base) << " op " << static_cast<int>(op) << " " << testing::PrintToString(rows);
                // Expand gives the same rows for {0, 4}, {5, 9} as for {0, 9}, so a missed join
                // shows up only here.
                EXPECT_EQ(NormalRows(combined), combined) << "the result is in normal form";
            }
        }
    }
}

TEST(RowIntervals, IndexesBecomeRunsAndRunsAnswerRowQuestions)
{
    // The negative index is dropped, the second 3 adds nothing, and 3, 4, 5 join whatever their
    // order in the list.
    const TRowIntervals rows = RowsOfIndexes({9, 3, 4, -1, 5, 3, 12, 0});
    EXPECT_EQ(rows, (TRowIntervals{{0, 0}, {3, 5}, {9, 9}, {12, 12}}));
    EXPECT_EQ(RowCount(rows), 6);
    // The search is strictly after the given row, so -1 starts a walk over all rows, and a result
    // of -1 ends it. Row 6 lies in a gap and leads to 9.
    const struct {
        int after;
        int next;
    } steps[] = {{-1, 0}, {0, 3}, {3, 4}, {5, 9}, {6, 9}, {9, 12}, {12, -1}, {100, -1}};
    for (const auto& s : steps)
        EXPECT_EQ(NextRow(rows, s.after), s.next) << "after " << s.after;
    for (int row : {-1, 1, 2, 6, 13})
        EXPECT_FALSE(ContainsRow(rows, row)) << row;
    for (int row : {0, 3, 4, 5, 9, 12})
        EXPECT_TRUE(ContainsRow(rows, row)) << row;
    EXPECT_EQ(NextRow({}, -1), -1);
    EXPECT_EQ(RowCount({{0, INT_MAX - 1}}), static_cast<long long>(INT_MAX));
}

} // namespace
