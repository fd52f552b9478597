#pragma once

#include "Barcodes/Model/KWTGenericBarcode.h"

// MSI Plessey (Modified Plessey): each digit as its four bits, most significant first, a 0 bit
// "100" and a 1 bit "110". This symbology carries no check digit.
class MSIPlessey : public KWTGenericBarcode
{
public:
    KWT_ENTRY_CLASS(MSIPlessey, KWTGenericBarcode, "MSIPlessey")

    QString barcodeName() const override;
    // Twelve modules for a digit; six light modules for any other character.
    ModuleString encodeChar(char character) const override;
    ModuleString encodedStartSequence() const override;
    ModuleString encodedStopSequence() const override;
    bool generateChecksumIsPossible() const override { return false; }
};
