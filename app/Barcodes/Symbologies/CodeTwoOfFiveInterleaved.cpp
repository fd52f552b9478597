/*
 * Encodes digits two at a time, the first as bars and the second as the spaces between them.
 * encodedContent() and completeEncodedBarcode() both go through writeContent(), so the content's
 * modules are the same with and without the guards. Pairs of digits come from a ready-made table,
 * and other pairs are built element by element.
 */
#include "Barcodes/Symbologies/CodeTwoOfFiveInterleaved.h"

#include "Barcodes/Model/CharacterFunctions.h"
#include "Barcodes/Symbologies/TwoOfFivePatterns.h"

#include <QVarLengthArray>


QString CodeTwoOfFiveInterleaved::barcodeName() const
{
    return engineString(QStringLiteral("Code2/5Interleaved"));
}

void CodeTwoOfFiveInterleaved::writeContent(ModuleWriter& writer)
{
    // The digits with the check digit, read in place; an odd count gets a leading 0.
    const QString content = contentForEncoding();
    QVarLengthArray<char, 64> digits;
    const QByteArray check = calculateChecksum() ? checksum() : QByteArray();
    // The check digit counts towards the parity: 123 alone becomes 0123, but 123 with a check
    // digit already has four digits and gets no zero. The zero must go in first, as it shifts how
    // all later digits pair up.
    if ((content.size() + check.size()) % 2 != 0)
        digits.append('0');
    for (const QChar character : content)
        digits.append(CharacterFunctions::latin1(character));
    digits.append(check.constData(), check.size());

    auto isDigit = [](char character) { return character >= '0' && character <= '9'; };
    for (qsizetype index = 0; index + 1 < digits.size(); index += 2) {
        const char barDigit = digits[index];
        const char spaceDigit = digits[index + 1];
        if (isDigit(barDigit) && isDigit(spaceDigit)) {
            // The table is indexed by the pair's two-digit number, so 2 and 3 select entry 23.
            // Both characters must be digits, or the index could leave the table.
            writer.append(TwoOfFivePatterns::interleavedPairs[std::size_t(10 * (barDigit - '0') + (spaceDigit - '0'))]);
            continue;
        }
        // Bar and space alternate, one element from each character, so a digit paired with another
        // character still keeps its own widths.
        for (int element = 0; element < 5; ++element) {
            writer.fill(_getBarForDigitForBarNumber(barDigit, element) ? 1 : 3, '1');
            writer.fill(_getBarForDigitForBarNumber(spaceDigit, element) ? 1 : 3, '0');
        }
    }
}

ModuleString CodeTwoOfFiveInterleaved::encodedContent()
{
    // At most ten wide (3-module) elements per pair of digits.
    ModuleWriter writer((content().size() + checksum().size() + 1) / 2 * 30);
    writeContent(writer);
    return writer.take();
}

ModuleString CodeTwoOfFiveInterleaved::completeEncodedBarcode()
{
    // One buffer for the whole symbol: it is built for every keystroke and every drawing.
    const qsizetype pairs = (content().size() + checksum().size() + 1) / 2;
    return framedModules(qsizetype(TwoOfFivePatterns::Detail::interleavedPairModules) * pairs,
                         [this](ModuleWriter& writer) { writeContent(writer); });
}

ModuleString CodeTwoOfFiveInterleaved::encodedStartSequence() const
{
    // Two narrow bars and two narrow spaces; ending on a space lets the first digit begin with a
    // bar.
    return QByteArrayLiteral("1010");
}

ModuleString CodeTwoOfFiveInterleaved::encodedStopSequence() const
{
    return QByteArrayLiteral("11101");
}

bool CodeTwoOfFiveInterleaved::_getBarForDigitForBarNumber(char digit, int barNumber)
{
    Q_ASSERT(barNumber >= 0 && barNumber < 5);
    const char* elements = digit >= '0' && digit <= '9' ? TwoOfFivePatterns::elements[std::size_t(digit - '0')]
                                                        : TwoOfFivePatterns::noDigitElements;
    return elements[barNumber] == 'N';
}
