#pragma once

#include "Barcodes/Symbologies/EAN128.h"

// SSCC-18, the serial shipping container code: GS1-128 with the single element AI 00. The user
// types the 17 data digits; the class adds the AI and the mod-10 check digit.
class EAN18 : public EAN128
{
public:
    KWT_ENTRY_CLASS(EAN18, EAN128, "EAN18")

    icu::UnicodeSet allowedCharacterSet() const override;
    QString humanReadableAllowedCharacterSet() const override { return QStringLiteral("[0-9]"); }
    qint64 maximumOfAllowedCharacters() const override { return 17; }
    qint64 minimumOfAllowedCharacters() const override { return 17; }
    // "[00]", the 17 digits (cut, and padded with '0' on the right) and their check digit.
    QString contentForValidation() const override;
    bool contentForValidationIsPreValidated() const override { return true; }
    QString caption() override;
    QString barcodeName() const override;
};
