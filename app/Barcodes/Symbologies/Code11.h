#pragma once

#include "Barcodes/Model/KWTGenericBarcode.h"

// Code 11 (USD-8): digits and '-', one narrow space between characters, always with one mod-11
// check character (C).
class Code11 : public KWTGenericBarcode
{
public:
    KWT_ENTRY_CLASS(Code11, KWTGenericBarcode, "Code11")

    QString barcodeName() const override;
    icu::UnicodeSet allowedCharacterSet() const override;
    QString humanReadableAllowedCharacterSet() const override;
    // Five elements, narrow one module and wide two; six light modules for a character Code 11
    // does not have.
    ModuleString encodeChar(char character) const override;
    ModuleString encodedStartSequence() const override;
    ModuleString encodedStopSequence() const override;
    ModuleString encodedInterCharacterSequence() const override;
    bool autoGenerateChecksum() const override { return true; }
    bool appendChecksumToCaption() const override { return false; }
    // Weights 1 to 10 from the rightmost character, repeating; '-' counts 10, and a remainder of 10
    // is written '-'.
    void generateChecksum() override;
};
