/*
 * Maps each digit to bars and spaces, to stand between a fixed start and stop pattern.
 */
#include "Barcodes/Symbologies/MSIPlessey.h"

#include "Barcodes/Symbologies/Telepen.h"
#include "Barcodes/Symbologies/TelepenNum.h"

QString MSIPlessey::barcodeName() const
{
    return engineString(QStringLiteral("MSIPlessey"));
}

ModuleString MSIPlessey::encodeChar(char character) const
{
    if (character < '0' || character > '9')
        return "000000";
    const int digit = character - '0';
    ModuleString modules;
    // Digit 5 is 0101 and becomes 100 110 100 110; each bit begins with a bar and ends with a
    // space.
    for (int bit = 3; bit >= 0; --bit)
        modules += (digit >> bit) & 1 ? "110" : "100";
    return modules;
}

ModuleString MSIPlessey::encodedStartSequence() const
{
    return "110";
}

ModuleString MSIPlessey::encodedStopSequence() const
{
    return "1001";
}
