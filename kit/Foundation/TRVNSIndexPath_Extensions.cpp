/*
 * Reads and edits index paths by value: the editing functions work on a copy and leave the
 * caller's path unchanged.
 */
#include "TRVNSIndexPath_Extensions.h"

namespace TRVNSIndexPath_Extensions {

qsizetype firstIndex(const TRVIndexPath& path)
{
    // The check comes first because first() and last() need a non-empty list.
    return path.isEmpty() ? TRVNotFound : path.first();
}

qsizetype lastIndex(const TRVIndexPath& path)
{
    return path.isEmpty() ? TRVNotFound : path.last();
}

TRVIndexPath indexPathByIncrementingLastIndex(const TRVIndexPath& path)
{
    TRVIndexPath result = path;
    if (!result.isEmpty())
        ++result.last();
    return result;
}

TRVIndexPath indexPathByReplacingIndexAtPositionWithIndex(const TRVIndexPath& path, qsizetype position, qsizetype index)
{
    Q_ASSERT(position >= 0 && position < path.size());
    TRVIndexPath result = path;
    // Where assertions are compiled out, a position outside the path gives an unchanged copy.
    if (position >= 0 && position < result.size())
        result[position] = index;
    return result;
}

} // namespace TRVNSIndexPath_Extensions
