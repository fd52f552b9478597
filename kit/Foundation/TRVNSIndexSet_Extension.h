#pragma once

#include "TRVRange.h"

#include <set>

// An ordered set of indexes.
using TRVIndexSet = std::set<qsizetype>;

namespace TRVNSIndexSet_Extension {

// The indexes of `range` that `indexes` does not hold: {2, 3} over (0, 5) gives {0, 1, 4}.
TRVIndexSet invertedIndexSetForRange(const TRVIndexSet& indexes, TRVRange range);

} // namespace TRVNSIndexSet_Extension
