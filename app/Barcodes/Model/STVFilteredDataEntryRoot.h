#pragma once

#include "Barcodes/Model/KWTDataEntry.h"

// The flat list of a search's results. Its children stay children of their real parents: adding
// them changes no parent link, no date and sends no message.
class STVFilteredDataEntryRoot : public KWTDataEntry
{
public:
    KWT_ENTRY_CLASS(STVFilteredDataEntryRoot, KWTDataEntry, "STVFilteredDataEntryRoot")

    void addFilteredObjects(const KWTDataEntryList& entries);
    // Drops every result that is one of the given entries or lies inside one of them: entries
    // removed from the document must leave the results too.
    void removeFilteredObjectsWithin(const KWTDataEntryList& removedEntries);
};
