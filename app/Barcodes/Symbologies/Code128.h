#pragma once

#include "Barcodes/Model/KWTGenericBarcode.h"

// Code 128 (ISO/IEC 15417) of printable ASCII text, with the code sets A, B and C chosen
// automatically and the mod-103 check character always present (inside the symbol only: the
// caption shows the text alone).
class Code128 : public KWTGenericBarcode
{
public:
    KWT_ENTRY_CLASS(Code128, KWTGenericBarcode, "Code128")

    icu::UnicodeSet allowedCharacterSet() const override;
    QString humanReadableAllowedCharacterSet() const override;
    bool autoGenerateChecksum() const override { return true; }
    bool appendChecksumToCaption() const override { return false; }
    // Ten modules, at least 2.5 mm, left and right; half of that at the bottom and top.
    QRectF autoCalcedQuietZone() const override;
    bool supportLeftLightMarginIndicators() const override { return true; }
    bool supportRightLightMarginIndicators() const override { return true; }
    // The whole symbol in one pass: start, data with set changes, check and stop characters.
    ModuleString completeEncodedBarcode() override;
    QString barcodeName() const override;
};
