#pragma once

#include "Barcodes/Model/KWTGenericBarcode.h"

#include <QByteArrayView>

// Code 93 (AIM USS-93): digits, capitals, space and - . $ / + %, between '*' start and stop
// characters, always with the two mod-47 check characters C and K. A check value of 43 to 46 is a
// shift character; checksum() holds it as its placeholder byte (0xF5-0xF8).
class Code93 : public KWTGenericBarcode
{
public:
    KWT_ENTRY_CLASS(Code93, KWTGenericBarcode, "Code93")

    QString barcodeName() const override;
    icu::UnicodeSet allowedCharacterSet() const override;
    QString humanReadableAllowedCharacterSet() const override;
    // The character's widths as modules, nine in all; Code 93 has no inter-character gap.
    ModuleString encodeChar(char character) const override;
    ModuleString encodedStartSequence() const override;
    // The '*' pattern followed by the one-module termination bar.
    ModuleString encodedStopSequence() const override;
    bool autoGenerateChecksum() const override { return true; }
    bool appendChecksumToCaption() const override { return false; }
    // C over the content with weights 1-20, then K over the content and C with weights 1-15.
    void generateChecksum() override;

    // The value (0-47) of a character or placeholder byte; 0 for one that Code 93 does not have.
    static int indexFromCodeword(char character);
    // The character of a value; '0' for a value outside the table.
    static char charForIndex(int index);
    // The sum of value × weight, weights 1 to maximumWeight counted from the rightmost character
    // and starting again after maximumWeight, mod 47.
    static int checksumForString(QByteArrayView characters, int maximumWeight);
};
