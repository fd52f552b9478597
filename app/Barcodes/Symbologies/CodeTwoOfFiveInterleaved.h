#pragma once

#include "Barcodes/Symbologies/CodeTwoOfFiveIndustrial.h"

// Interleaved 2 of 5 (ISO/IEC 16390): digits in pairs, the first of a pair in the five bars, the
// second in the five spaces between them; an odd count gets a leading 0 that the caption leaves out.
class CodeTwoOfFiveInterleaved : public CodeTwoOfFiveIndustrial
{
public:
    KWT_ENTRY_CLASS(CodeTwoOfFiveInterleaved, CodeTwoOfFiveIndustrial, "CodeTwoOfFiveInterleaved")

    QString barcodeName() const override;
    ModuleString encodedContent() override;
    ModuleString encodedStartSequence() const override;
    ModuleString encodedStopSequence() const override;
    // Start, encodedContent() and stop in one buffer (a subclass changing encodedContent()
    // overrides this too).
    ModuleString completeEncodedBarcode() override;

    // Whether element barNumber (0-4) of a digit is narrow; a character that is no digit has
    // five narrow elements.
    static bool _getBarForDigitForBarNumber(char digit, int barNumber);

private:
    // The modules of encodedContent(), written on.
    void writeContent(ModuleWriter& writer);
};
