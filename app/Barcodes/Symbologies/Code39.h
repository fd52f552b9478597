#pragma once

#include "Barcodes/Model/KWTGenericBarcode.h"

// Code 39 (ISO/IEC 16388): digits, capitals, space and - . $ / + %, between '*' start and stop
// characters, with an optional mod-43 check character.
class Code39 : public KWTGenericBarcode
{
public:
    KWT_ENTRY_CLASS(Code39, KWTGenericBarcode, "Code39")

    QString barcodeName() const override;
    // '*' is left out: it is the start/stop character, and inside the data it would end the symbol.
    icu::UnicodeSet allowedCharacterSet() const override;
    QString humanReadableAllowedCharacterSet() const override;
    ModuleString encodeChar(char character) const override;
    ModuleString encodedStartSequence() const override;
    ModuleString encodedStopSequence() const override;
    // Start, encodedContent() and stop in one buffer (a subclass changing encodedContent()
    // overrides this too).
    ModuleString completeEncodedBarcode() override;
    // The check values of contentForEncoding() added up, mod 43, as a character.
    void generateChecksum() override;

    // The check value (0-42) of a character; 0 for one that Code 39 has no value for.
    static int indexFromCodeword(char character);
    // The character of a check value 0-42.
    static char charForIndex(int index);
};
