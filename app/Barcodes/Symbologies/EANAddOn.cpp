/*
 * Encodes the two- and five-digit supplements that stand beside a main barcode. Both writers fetch
 * the content, check its length and derive from it one small number that picks set A or B for each
 * digit. No check digit is written, so the choice of sets alone carries that number to the reader.
 */
#include "Barcodes/Symbologies/EANAddOn.h"

#include "Barcodes/Model/CharacterFunctions.h"
#include "Barcodes/Symbologies/UPCEANPatterns.h"

QString EAN2::barcodeName() const
{
    return engineString(QStringLiteral("EAN2"));
}

void EAN2::writeContent(ModuleWriter& writer)
{
    const QString digits = contentForEncoding();
    if (digits.size() != 2)
        return;
    const char first = CharacterFunctions::latin1(digits[0]);
    const char second = CharacterFunctions::latin1(digits[1]);
    // The value mod 4 picks the sets: 0 AA, 1 AB, 2 BA, 3 BB.
    const int value = ((first - '0') * 10 + (second - '0')) % 4;
    using namespace UPCEANPatterns;
    // For 34 the value is 2, so 3 is written from set B and 4 from set A.
    writeDigit(writer, value >= 2 ? Detail::setB : Detail::setATable, first);
    writer.append(encodedSeparatorSequence());
    writeDigit(writer, value % 2 == 1 ? Detail::setB : Detail::setATable, second);
}

QString EAN5::barcodeName() const
{
    return engineString(QStringLiteral("EAN5"));
}

void EAN5::writeContent(ModuleWriter& writer)
{
    const QString digits = contentForEncoding();
    if (digits.size() != 5)
        return;
    char bytes[5];
    for (int index = 0; index < 5; ++index)
        bytes[index] = CharacterFunctions::latin1(digits[index]);
    auto value = [&bytes](int index) { return bytes[index] - '0'; };
    // For 52495 this is 3 × 14 + 9 × 11 = 141, so row 1 of the table picks the sets.
    const int check = (3 * (value(0) + value(2) + value(4)) + 9 * (value(1) + value(3))) % 10;
    using namespace UPCEANPatterns;
    const ModuleString separator = encodedSeparatorSequence();
    for (int index = 0; index < 5; ++index) {
        if (index > 0)
            writer.append(separator);
        writeDigit(writer, ean5_bp[check][index] == 1 ? Detail::setATable : Detail::setB, bytes[index]);
    }
}
