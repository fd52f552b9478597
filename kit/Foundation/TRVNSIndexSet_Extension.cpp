/*
 * Builds the complement of an index set within a range by testing each index of the range in
 * ascending order.
 */
#include "TRVNSIndexSet_Extension.h"

namespace TRVNSIndexSet_Extension {

TRVIndexSet invertedIndexSetForRange(const TRVIndexSet& indexes, TRVRange range)
{
    TRVIndexSet inverted;
    for (qsizetype index = range.location; index < range.end(); ++index) {
        // Indexes arrive in ascending order, so the end hint is always right and saves a search.
        if (!indexes.contains(index))
            inverted.insert(inverted.end(), index);
    }
    return inverted;
}

} // namespace TRVNSIndexSet_Extension
