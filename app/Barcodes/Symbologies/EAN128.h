#pragma once

#include "Barcodes/Symbologies/Code128.h"

// GS1-128: Code 128 whose data is a GS1 element string, led by FNC1 and with FNC1 as the
// separator after elements of variable length (GS1 General Specifications 5.4). The user types
// the application identifiers in brackets: [01]…[10]….
class EAN128 : public Code128
{
public:
    KWT_ENTRY_CLASS(EAN128, Code128, "EAN128")

    bool validateGS1() const override { return true; }
    qint64 maximumOfAllowedCharacters() const override { return 80; }
    // The content with the application identifiers in parentheses.
    QString caption() override;
    ModuleString completeEncodedBarcode() override;
    QString barcodeName() const override;

protected:
    // "[01]" → "(01)".
    static QString parenthesized(QString elementString);
};
