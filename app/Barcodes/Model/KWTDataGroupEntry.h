#pragma once

#include "Barcodes/Model/KWTDataEntry.h"

// A group of entries. So that a selection mixing groups and barcodes can be bound to the barcode
// parameter controls, a group answers every key it does not have with a neutral value and drops
// every value set for such a key.
class KWTDataGroupEntry : public KWTDataEntry
{
public:
    KWT_ENTRY_CLASS(KWTDataGroupEntry, KWTDataEntry, "KWTDataGroupEntry")

    bool isAddOn() const override { return false; }

    QVariant valueForUndefinedKey(const QString& key) const override;
    void setValueForUndefinedKey(const QVariant& value, const QString& key) override {}
};
