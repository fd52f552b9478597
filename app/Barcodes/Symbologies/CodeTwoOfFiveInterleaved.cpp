#include "Barcodes/Symbologies/CodeTwoOfFiveInterleaved.h"

#include "Barcodes/Symbologies/TwoOfFivePatterns.h"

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

    ModuleString modules;
    for (qsizetype index = 0; index + 1 < digits.size(); index += 2) {
        const char barDigit = digits[index];
        const char spaceDigit = digits[index + 1];
        for (int element = 0; element < 5; ++element) {
            modules += _getBarForDigitForBarNumber(barDigit, element) ? "1" : "111";
            modules += _getBarForDigitForBarNumber(spaceDigit, element) ? "0" : "000";
        }
    }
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
