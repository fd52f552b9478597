#pragma once

#include "Barcodes/Symbologies/CodeTwoOfFiveInterleaved.h"

// Leitcode: the German parcel routing code, 13 digits and a check digit, as Interleaved 2 of 5.
class Leitcode : public CodeTwoOfFiveInterleaved
{
public:
    KWT_ENTRY_CLASS(Leitcode, CodeTwoOfFiveInterleaved, "Leitcode")

    QString barcodeName() const override;
    qint64 minimumOfAllowedCharacters() const override { return 13; }
    qint64 maximumOfAllowedCharacters() const override { return 13; }
    bool autoGenerateChecksum() const override { return true; }
    bool appendChecksumToCaption() const override { return true; }
    // Weights 4, 9, 4, … from the leftmost digit; 10 minus the sum mod 10 (0 for a multiple of 10).
    void generateChecksum() override;
    // Grouped as ddddd.ddd.ddd.dd c.
    QString caption() override;
};
