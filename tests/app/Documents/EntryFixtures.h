#pragma once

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

} // namespace EntryFixtures
