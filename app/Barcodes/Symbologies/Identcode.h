#pragma once

#include "Barcodes/Symbologies/CodeTwoOfFiveInterleaved.h"

// Identcode: the German parcel identification code, 11 digits and a check digit, as
// Interleaved 2 of 5.
class Identcode : public CodeTwoOfFiveInterleaved
{
public:
    KWT_ENTRY_CLASS(Identcode, CodeTwoOfFiveInterleaved, "Identcode")

    QString barcodeName() const override;
    qint64 minimumOfAllowedCharacters() const override { return 11; }
    qint64 maximumOfAllowedCharacters() const override { return 11; }
    bool autoGenerateChecksum() const override { return true; }
    bool appendChecksumToCaption() const override { return true; }
    // Weights 4, 9, 4, … from the leftmost digit; 10 minus the sum mod 10 (0 for a multiple of 10).
    void generateChecksum() override;
    // Grouped as dd.ddd ddd.ddd c.
    QString caption() override;
};
