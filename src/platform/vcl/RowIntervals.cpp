/*
 * Row sets are handled here as sorted runs with inclusive ends. NormalRows and RowsOfIndexes bring
 * loose input into that form, and CombineRows takes two such sets and produces a third.
 * ContainsRow and NextRow find their run by bisection, so they are right only on rows already in
 * that form.
 */
#include "platform/vcl/RowIntervals.h"

#include <algorithm>

namespace vcl {

TRowIntervals NormalRows(TRowIntervals rows)
{
    std::erase_if(rows, [](const auto& run) { return run.first > run.second; });
    std::sort(rows.begin(), rows.end());
    TRowIntervals merged;
    merged.reserve(rows.size());
    // After the sort a run can only meet the last merged one. The larger end is kept, since a run
    // may lie inside the one before: 2-9 followed by 3-4 stays 2-9.
    for (const auto& run : rows) {
        // Touching runs join too: 3-4 and 5-9 are 3-9.
        if (!merged.empty() && static_cast<long long>(run.first) <= static_cast<long long>(merged.back().second) + 1)
            merged.back().second = std::max(merged.back().second, run.second);
        else
            merged.push_back(run);
    }
    return merged;
}

TRowIntervals CombineRows(const TRowIntervals& base, const TRowIntervals& rows, TRowsOperation operation)
{
    // One sweep over the points where either set starts or ends a run.
    struct Edge {
        // Wider than a row, because the closing edge of a run that ends at INT_MAX lies one past
        // it.
        long long at;
        int set;     // 0 base, 1 rows
        int change;  // +1 a run starts, -1 one ends
    };
    std::vector<Edge> edges;
    edges.reserve(2 * (base.size() + rows.size()));
    for (const auto& [first, last] : base) {
        edges.push_back({first, 0, +1});
        edges.push_back({static_cast<long long>(last) + 1, 0, -1});
    }
    for (const auto& [first, last] : rows) {
        edges.push_back({first, 1, +1});
        edges.push_back({static_cast<long long>(last) + 1, 1, -1});
    }
    std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.at < b.at; });
    auto in = [operation](bool inBase, bool inRows) {
        switch (operation) {
        case TRowsOperation::Unite: return inBase || inRows;
        case TRowsOperation::Subtract: return inBase && !inRows;
        case TRowsOperation::Toggle: return inBase != inRows;
        }
        return false;
    };
    TRowIntervals result;
    int depth[2] = {0, 0};
    long long start = 0;
    bool inside = false;
    for (size_t i = 0; i < edges.size();) {
        const long long at = edges[i].at;
        // All edges at one point are counted before the state is judged, so their order in the
        // sort does not matter. Uniting 1-3 with 4-6, one run ends and the other starts at 4, the
        // state stays inside, and the edge at 7 closes a single run 1-6.
        for (; i < edges.size() && edges[i].at == at; ++i)
            depth[edges[i].set] += edges[i].change;
        const bool now = in(depth[0] > 0, depth[1] > 0);
        if (now && !inside)
            start = at;
        else if (!now && inside)
            result.emplace_back(static_cast<int>(start), static_cast<int>(at - 1));
        inside = now;
    }
    // No run is left open: past the last edge both depths are 0, which is outside for all three
    // operations.
    return result;
}

TRowIntervals RowsOfIndexes(std::vector<int> indexes)
{
    std::sort(indexes.begin(), indexes.end());
    TRowIntervals rows;
    for (const int index : indexes) {
        if (index < 0)
            continue;
        // A repeat or the next row extends the last run: 5, 3, 4, 4, 9 give 3-5 and 9-9.
        if (!rows.empty() && index <= rows.back().second + 1)
            rows.back().second = std::max(rows.back().second, index);
        else
            rows.emplace_back(index, index);
    }
    return rows;
}

bool ContainsRow(const TRowIntervals& rows, int row)
{
    // Only the last run that starts at or before the row can hold it.
    auto it = std::upper_bound(rows.begin(), rows.end(), row, [](int r, const auto& run) { return r < run.first; });
    return it != rows.begin() && row <= std::prev(it)->second;
}

int NextRow(const TRowIntervals& rows, int after)
{
    // The first run that ends after `after`.
    auto it = std::upper_bound(rows.begin(), rows.end(), after, [](int a, const auto& run) { return a < run.second; });
    // Inside a run the answer is the next row, before a run its first row: with 2-4 and 8-9, 2
    // gives 3, 4 gives 8 and 9 gives -1.
    return it == rows.end() ? -1 : std::max(it->first, after + 1);
}

long long RowCount(const TRowIntervals& rows)
{
    long long count = 0;
    for (const auto& [first, last] : rows)
        count += static_cast<long long>(last) - first + 1;
    return count;
}

} // namespace vcl
