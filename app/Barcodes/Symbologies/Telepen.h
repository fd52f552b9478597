#pragma once

#include "Barcodes/Model/KWTGenericBarcode.h"

// Telepen (SB Electronic Systems): printable ASCII text, one 16-module pattern per character,
// between the start '_' and the stop 'z', always with a mod-127 check character. The check
// character is a byte and may be NUL.
class Telepen : public KWTGenericBarcode
{
public:
    KWT_ENTRY_CLASS(Telepen, KWTGenericBarcode, "Telepen")

    QString barcodeName() const override;
    // Printable ASCII without '=' and '`', the set Code 39 Full ASCII takes too.
    icu::UnicodeSet allowedCharacterSet() const override;
    QString humanReadableAllowedCharacterSet() const override;
    qint64 maximumOfAllowedCharacters() const override { return 30; }
    // The expanded table entry of the character code; nothing for codes above 126.
    ModuleString encodeChar(char character) const override;
    ModuleString encodedStartSequence() const override;
    ModuleString encodedStopSequence() const override;
    bool autoGenerateChecksum() const override { return true; }
    bool appendChecksumToCaption() const override { return false; }
    // The code that brings the byte sum of contentForEncoding() to a multiple of 127.
    void generateChecksum() override;

protected:
    // 127 - (sum mod 127), or 0 when the sum is a multiple of 127.
    static int checkCodeForSum(int sum);
};
