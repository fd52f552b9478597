#pragma once

#include "Barcodes/Model/KWTDataEntryUndoables.h"
#include "Barcodes/Model/KWTDataGroupEntry.h"
#include "Barcodes/Symbologies/Code128.h"

// Small entries for the document tests: Code 128 takes any text as content.
namespace EntryFixtures {

inline std::shared_ptr<KWTGenericBarcode> code128(const QString& name, const QString& content, const QString& descr = {})
{
    auto barcode = KWTDataEntry::create<Code128>();
    barcode->setName(name);
    barcode->setContent(content);
    barcode->setDescr(descr);
    return barcode;
}

inline std::shared_ptr<KWTDataGroupEntry> group(const QString& name)
{
    auto entry = KWTDataEntry::create<KWTDataGroupEntry>();
    entry->setName(name);
    return entry;
}

// For steps taken outside any document: the tree of that root is the one open tree.
inline KWTDataEntryUndoables::OpenTrees onlyTreeOf(const KWTDataEntryPtr& root)
{
    return [tree = std::weak_ptr<KWTDataEntry>(root)](const KWTDataEntry& candidate) {
        return tree.lock().get() == &candidate ? KWTDataEntryUndoables::TreeAccess::Open
                                               : KWTDataEntryUndoables::TreeAccess::Closed;
    };
}

} // namespace EntryFixtures
