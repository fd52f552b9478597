#pragma once

#include "Barcodes/Symbologies/Telepen.h"

// Numeric Telepen: each pair of digits shares one Telepen character (code 27 + the pair's value),
// so twice as many digits fit; the check character is computed over the pair codes.
class TelepenNum : public Telepen
{
public:
    KWT_ENTRY_CLASS(TelepenNum, Telepen, "TelepenNum")

    QString barcodeName() const override;
    icu::UnicodeSet allowedCharacterSet() const override;
    QString humanReadableAllowedCharacterSet() const override { return QStringLiteral("[0-9]"); }
    qint64 maximumOfAllowedCharacters() const override { return 60; }
    // The digit pairs (an odd count gets a leading 0) and their check character.
    ModuleString encodedContent() override;
};
