#pragma once

#include "Barcodes/Symbologies/CodeTwoOfFiveIndustrial.h"

// Matrix 2 of 5: each digit as three bars and two spaces, two of the five elements wide; the
// check digit is the family's.
class CodeTwoOfFiveMatrix : public CodeTwoOfFiveIndustrial
{
public:
    KWT_ENTRY_CLASS(CodeTwoOfFiveMatrix, CodeTwoOfFiveIndustrial, "CodeTwoOfFiveMatrix")

    QString barcodeName() const override;
    ModuleString encodeChar(char character) const override;
    ModuleString encodedStartSequence() const override;
    ModuleString encodedStopSequence() const override;
};
