#pragma once

#include "TRVRange.h"

#include <QtGlobal>

#include <memory>
#include <vector>

class KWTDataEntry;
class KWTGenericBarcode;

using KWTDataEntryPtr = std::shared_ptr<KWTDataEntry>;
using KWTDataEntryList = std::vector<KWTDataEntryPtr>;

// What the root of an entry tree reports to its owner (the document model): one message per
// visible change, sent by the tree itself. Every message is optional: the tree asks
// respondsToMessage() first, and the default implementations do nothing.
class KWTDataEntryDelegate
{
public:
    enum class Message {
        AttributesChangedOfDataEntry,
        DataEntryDidAddEntry,
        DataEntryDidInsertEntrysAtIndex,
        DataEntryDidRemoveEntry,
        DataEntryDidRemoveEntryInRange,
        DrawingAttributeChanged,
        BarcodeWorkAreaChanged,
    };

    virtual ~KWTDataEntryDelegate() = default;

    virtual bool respondsToMessage(Message message) const { return true; }

    // Name, description or colour label of the entry changed.
    virtual void attributesChangedOfDataEntry(KWTDataEntry* entry) {}
    virtual void dataEntryDidAddEntry(KWTDataEntry* parent, const KWTDataEntryPtr& entry) {}
    // One message for a whole run of entries inserted at index.
    virtual void dataEntryDidInsertEntrysAtIndex(KWTDataEntry* parent, const KWTDataEntryList& entries,
                                                 qsizetype index) {}
    virtual void dataEntryDidRemoveEntry(KWTDataEntry* parent, const KWTDataEntryPtr& entry) {}
    // The entries that were in the range are passed too: after the removal the range names other
    // entries, and a listener that keeps entries (the search results) must drop exactly these.
    virtual void dataEntryDidRemoveEntryInRange(KWTDataEntry* parent, TRVRange range,
                                                const KWTDataEntryList& removedEntries) {}
    // Colours, background or text outlines of the barcode changed; the geometry did not.
    virtual void drawingAttributeChanged(KWTGenericBarcode* barcode) {}
    // The barcode recomputed its work area.
    virtual void barcodeWorkAreaChanged(KWTGenericBarcode* barcode) {}
};
