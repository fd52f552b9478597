/*
 * Supplies the digit patterns, guards and check digit of Industrial 2 of 5, and serves as the base
 * class whose generateChecksum() the related symbologies inherit.
 */
#include "Barcodes/Symbologies/CodeTwoOfFiveIndustrial.h"

#include "Barcodes/Symbologies/CodeTwoOfFiveInterleaved.h"
#include "Barcodes/Symbologies/CodeTwoOfFiveMatrix.h"
#include "Barcodes/Symbologies/ITF14.h"
#include "Barcodes/Symbologies/Identcode.h"
#include "Barcodes/Symbologies/Leitcode.h"
#include "Barcodes/Symbologies/OPC.h"
#include "Barcodes/Symbologies/TwoOfFivePatterns.h"

QString CodeTwoOfFiveIndustrial::barcodeName() const
{
    return engineString(QStringLiteral("Code2/5Industrial"));
}

ModuleString CodeTwoOfFiveIndustrial::encodeChar(char character) const
{
    // The range test also protects the table index below; other characters get a separate pattern
    // instead.
    if (character < '0' || character > '9')
        return ModuleString(TwoOfFivePatterns::industrialNoDigit);
    return ModuleString(TwoOfFivePatterns::industrial[std::size_t(character - '0')]);
}

ModuleString CodeTwoOfFiveIndustrial::encodedStartSequence() const
{
    // Two wide bars and a narrow one, each followed by a narrow space; the last space separates
    // the guard from the first digit.
    return ModuleString("1110111010");
}

ModuleString CodeTwoOfFiveIndustrial::encodedStopSequence() const
{
    return ModuleString("1110101110");
}

void CodeTwoOfFiveIndustrial::generateChecksum()
{
    setChecksum(TwoOfFivePatterns::mod10CheckDigit(contentForEncoding().toLatin1(), 3, 1));
}
