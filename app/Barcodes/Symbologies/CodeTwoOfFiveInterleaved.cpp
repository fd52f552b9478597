#include "Barcodes/Symbologies/CodeTwoOfFiveInterleaved.h"

#include "Barcodes/Symbologies/TwoOfFivePatterns.h"

#include <algorithm>

QString CodeTwoOfFiveInterleaved::barcodeName() const
{
    return engineString(QStringLiteral("Code2/5Interleaved"));
}

ModuleString CodeTwoOfFiveInterleaved::encodedContent()
{
    QByteArray digits = contentForEncoding().toLatin1();
    if (calculateChecksum() && !checksum().isEmpty())
        digits += checksum();
    if (digits.size() % 2 != 0)
        digits.prepend('0');

    // Filled in place, at most ten wide (3-module) elements per pair of digits.
    ModuleString modules(digits.size() / 2 * 30, Qt::Uninitialized);
    char* module = modules.data();
    for (qsizetype index = 0; index + 1 < digits.size(); index += 2) {
        const char barDigit = digits[index];
        const char spaceDigit = digits[index + 1];
        for (int element = 0; element < 5; ++element) {
            module = std::fill_n(module, _getBarForDigitForBarNumber(barDigit, element) ? 1 : 3, '1');
            module = std::fill_n(module, _getBarForDigitForBarNumber(spaceDigit, element) ? 1 : 3, '0');
        }
    }
    modules.truncate(module - modules.data());
    return modules;
}

ModuleString CodeTwoOfFiveInterleaved::encodedStartSequence() const
{
    return ModuleString("1010");
}

ModuleString CodeTwoOfFiveInterleaved::encodedStopSequence() const
{
    return ModuleString("11101");
}

bool CodeTwoOfFiveInterleaved::_getBarForDigitForBarNumber(char digit, int barNumber)
{
    Q_ASSERT(barNumber >= 0 && barNumber < 5);
    const char* elements = digit >= '0' && digit <= '9' ? TwoOfFivePatterns::elements[std::size_t(digit - '0')]
                                                        : TwoOfFivePatterns::noDigitElements;
    return elements[barNumber] == 'N';
}
