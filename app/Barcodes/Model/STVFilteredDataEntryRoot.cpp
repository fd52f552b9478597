/*
 * Both changes go through the base class's quiet child operations, and a removal tests each result
 * against the whole list of removed entries.
 */
#include "Barcodes/Model/STVFilteredDataEntryRoot.h"

void STVFilteredDataEntryRoot::addFilteredObjects(const KWTDataEntryList& entries)
{
    for (const KWTDataEntryPtr& entry : entries)
        appendChildWithoutLinking(entry);
}

void STVFilteredDataEntryRoot::removeFilteredObjectsWithin(const KWTDataEntryList& removedEntries)
{
    removeChildrenWithoutReporting([&removedEntries](const KWTDataEntryPtr& result) {
        return result->isDescendantOfNodeInArray(removedEntries);
    });
}
