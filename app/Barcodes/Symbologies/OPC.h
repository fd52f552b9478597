#pragma once

#include "Barcodes/Symbologies/CodeTwoOfFiveInterleaved.h"

// OPC, the optical product code: nine digits and a check digit as Interleaved 2 of 5.
class OPC : public CodeTwoOfFiveInterleaved
{
public:
    KWT_ENTRY_CLASS(OPC, CodeTwoOfFiveInterleaved, "OPC")

    QString barcodeName() const override;
    qint64 minimumOfAllowedCharacters() const override { return 9; }
    qint64 maximumOfAllowedCharacters() const override { return 9; }
    bool autoGenerateChecksum() const override { return true; }
    bool appendChecksumToCaption() const override { return true; }
    // Weights 2, 1, 2, … from the leftmost digit, each product counted as the sum of its digits;
    // 10 minus the total mod 10 (0 for a multiple of 10).
    void generateChecksum() override;
    // Grouped as ddddd-dddd-c.
    QString caption() override;
};
