#pragma once
// Sets of list rows kept as runs: [first, last] pairs, ascending, neither overlapping nor touching.
// A selection of every row is one run whatever the list's length, so that working on a selection
// costs by its runs, not by its rows.

#include <utility>
#include <vector>

namespace vcl {

using TRowIntervals = std::vector<std::pair<int, int>>;

// How a set of rows is laid onto another: added, taken away, or each row of it flipped.
enum class TRowsOperation { Unite, Subtract, Toggle };

// `rows` in the form above: sorted, overlapping and touching runs joined, empty runs dropped.
TRowIntervals NormalRows(TRowIntervals rows);
// `rows` laid onto `base` (both in the form above); the result is in that form too.
TRowIntervals CombineRows(const TRowIntervals& base, const TRowIntervals& rows, TRowsOperation operation);
// The runs of `indexes` (any order; repeats and negative indexes are ignored).
TRowIntervals RowsOfIndexes(std::vector<int> indexes);
bool ContainsRow(const TRowIntervals& rows, int row);
// The first row after `after` (-1: from the start), -1 when none.
int NextRow(const TRowIntervals& rows, int after);
long long RowCount(const TRowIntervals& rows);

} // namespace vcl
