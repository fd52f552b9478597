#pragma once

#include "Barcodes/Model/KWTGenericBarcode.h"

// Codabar (AIM USS-Codabar, EN 798): digits and - $ : / . + between start and stop letters A-D,
// which the user types as part of the content; an optional mod-16 check character stands in front
// of the stop letter.
class Codabar : public KWTGenericBarcode
{
public:
    KWT_ENTRY_CLASS(Codabar, KWTGenericBarcode, "Codabar")

    QString barcodeName() const override;
    icu::UnicodeSet allowedCharacterSet() const override;
    QString humanReadableAllowedCharacterSet() const override;
    // The table pattern, narrow one module and wide two, then the inter-character gap.
    ModuleString encodeChar(char character) const override;
    // The validated content with the check character (when on) in front of its last character.
    QString contentForEncoding() override;
    // Each character of contentForEncoding(): start, data, check character and stop are all in it.
    ModuleString encodedContent() override;
    // contentForEncoding(): the caption shows start, data, check character and stop.
    QString caption() override;
    // Mod 16 over the check values of every encoded character, start and stop letters included,
    // the sum that readers verify; none for two characters or fewer.
    void generateChecksum() override;

    // The check value (0-19) of a character; 0 for one that Codabar does not have.
    static int indexFromCodeword(char character);
    // The character of a check value 0-19.
    static char charForIndex(int index);
};
