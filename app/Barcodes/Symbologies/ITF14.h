#pragma once

#include "Barcodes/Symbologies/CodeTwoOfFiveInterleaved.h"

// ITF-14: a 13-digit shipping-container number and its mod-10 check digit as Interleaved 2 of 5,
// with wide quiet zones (GS1 General Specifications 5.3.2).
class ITF14 : public CodeTwoOfFiveInterleaved
{
public:
    KWT_ENTRY_CLASS(ITF14, CodeTwoOfFiveInterleaved, "ITF14")

    QString barcodeName() const override;
    qint64 minimumOfAllowedCharacters() const override { return 13; }
    qint64 maximumOfAllowedCharacters() const override { return 13; }
    bool autoGenerateChecksum() const override { return true; }
    bool appendChecksumToCaption() const override { return true; }
    // Ten modules, at least 2.5 mm, left and right; half of that at the bottom and top.
    QRectF autoCalcedQuietZone() const override;
    bool supportLeftLightMarginIndicators() const override { return true; }
    bool supportRightLightMarginIndicators() const override { return true; }
    // Grouped as d dd ddddd ddddd c.
    QString caption() override;
};
