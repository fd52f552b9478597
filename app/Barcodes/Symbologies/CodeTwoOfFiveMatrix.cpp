/*
 * Replaces the digit patterns and guards of the Industrial class with those of Matrix 2 of 5, and
 * inherits its checksum.
 */
#include "Barcodes/Symbologies/CodeTwoOfFiveMatrix.h"

#include "Barcodes/Symbologies/TwoOfFivePatterns.h"

QString CodeTwoOfFiveMatrix::barcodeName() const
{
    return engineString(QStringLiteral("Code2/5Matrix"));
}

ModuleString CodeTwoOfFiveMatrix::encodeChar(char character) const
{
    if (character < '0' || character > '9')
        return ModuleString(TwoOfFivePatterns::matrixNoDigit);
    return ModuleString(TwoOfFivePatterns::matrix[std::size_t(character - '0')]);
}

ModuleString CodeTwoOfFiveMatrix::encodedStartSequence() const
{
    return ModuleString("1111101010");
}

ModuleString CodeTwoOfFiveMatrix::encodedStopSequence() const
{
    // Both ends share one pattern, so changing the start sequence changes the stop sequence too.
    return encodedStartSequence();
}
