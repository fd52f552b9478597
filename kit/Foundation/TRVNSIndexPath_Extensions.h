#pragma once

#include "TRVRange.h"

#include <QList>

// A path of indexes into a tree, from the root's child index down ("1.4.2").
using TRVIndexPath = QList<qsizetype>;

namespace TRVNSIndexPath_Extensions {

// The index at position 0; TRVNotFound for an empty path.
qsizetype firstIndex(const TRVIndexPath& path);
// The index at the last position; TRVNotFound for an empty path.
qsizetype lastIndex(const TRVIndexPath& path);
// The same path with its last index plus 1 ("1.4.2" → "1.4.3"); an empty path stays empty.
TRVIndexPath indexPathByIncrementingLastIndex(const TRVIndexPath& path);
// A copy with `index` at `position`, which must be below the path's length.
TRVIndexPath indexPathByReplacingIndexAtPositionWithIndex(const TRVIndexPath& path, qsizetype position, qsizetype index);

} // namespace TRVNSIndexPath_Extensions
