#pragma once

#include "Barcodes/Matrix/KWTGeneric2DBarcode.h"

// QR Code (ISO/IEC 18004), versions 1 to 40, at the highest error-correction level the smallest
// version allows.
class QR : public KWTGeneric2DBarcode
{
public:
    KWT_ENTRY_CLASS(QR, KWTGeneric2DBarcode, "QR")

    icu::UnicodeSet allowedCharacterSet() const override;
    QString humanReadableAllowedCharacterSet() const override;
    qint64 maximumOfAllowedCharacters() const override { return 4296; }
    bool zbridgeBased() const override { return true; }
    void encodeContentWithZBridge() override;
    QString barcodeName() const override;
};
