#pragma once

#include "Barcodes/Model/KWTGenericBarcode.h"

// Industrial 2 of 5: digits only, each as five bars of which two are wide, the spaces all
// narrow; an optional mod-10 check digit that the whole two-of-five family shares.
class CodeTwoOfFiveIndustrial : public KWTGenericBarcode
{
public:
    KWT_ENTRY_CLASS(CodeTwoOfFiveIndustrial, KWTGenericBarcode, "CodeTwoOfFiveIndustrial")

    QString barcodeName() const override;
    ModuleString encodeChar(char character) const override;
    ModuleString encodedStartSequence() const override;
    ModuleString encodedStopSequence() const override;
    // Weights 3, 1, 3, … from the leftmost digit; 10 minus the sum mod 10 (0 for a multiple of 10).
    void generateChecksum() override;
};
