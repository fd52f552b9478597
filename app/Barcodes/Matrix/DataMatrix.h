/*
 * Plugs the Data Matrix encoder into the generic 2D barcode class: the overrides supply its name,
 * the characters it accepts with their limit, and encoding through a ZBridge record.
 */
#pragma once

#include "Barcodes/Matrix/KWTGeneric2DBarcode.h"

// Data Matrix ECC 200 (ISO/IEC 16022) in square sizes chosen automatically.
class DataMatrix : public KWTGeneric2DBarcode
{
public:
    KWT_ENTRY_CLASS(DataMatrix, KWTGeneric2DBarcode, "DataMatrix")

    icu::UnicodeSet allowedCharacterSet() const override;
    QString humanReadableAllowedCharacterSet() const override;
    qint64 maximumOfAllowedCharacters() const override { return 2335; }
    bool zbridgeBased() const override { return true; }
    ZBridge* initZBridge() override;
    void encodeContentWithZBridge() override;
    QString barcodeName() const override;
};
