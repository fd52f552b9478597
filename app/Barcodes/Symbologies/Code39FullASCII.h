#pragma once

#include "Barcodes/Symbologies/Code39.h"

// Code 39 Full ASCII (ISO/IEC 16388, Annex on full ASCII): lower-case letters and punctuation
// that Code 39 lacks are written as two-character sequences of $ / + % and a Code 39 character.
// The caption shows the text as typed; the check character is computed on the expanded text.
class Code39FullASCII : public Code39
{
public:
    KWT_ENTRY_CLASS(Code39FullASCII, Code39, "Code39FullASCII")

    QString barcodeName() const override;
    // Printable ASCII without '=' and '`'.
    icu::UnicodeSet allowedCharacterSet() const override;
    QString humanReadableAllowedCharacterSet() const override;
    // The validated text with each character Code 39 lacks replaced by its sequence.
    QString contentForEncoding() override;
};
