#pragma once

#include "Barcodes/Symbologies/Code39.h"

// PZN, the German pharmacy product number: seven digits and a mod-11 check character as
// Code 39, with a '-' after the start character and "PZN - " before the caption.
class PZN : public Code39
{
public:
    KWT_ENTRY_CLASS(PZN, Code39, "PZN")

    QString barcodeName() const override;
    icu::UnicodeSet allowedCharacterSet() const override;
    QString humanReadableAllowedCharacterSet() const override { return QStringLiteral("[0-9]"); }
    qint64 minimumOfAllowedCharacters() const override { return 7; }
    qint64 maximumOfAllowedCharacters() const override { return 7; }
    ModuleString encodedStartSequence() const override;
    bool autoGenerateChecksum() const override { return true; }
    bool appendChecksumToCaption() const override { return true; }
    // The digits weighted 1 to 7 from the left, mod 11: a digit, or 'A' for 10.
    void generateChecksum() override;
    QString caption() override;
};
