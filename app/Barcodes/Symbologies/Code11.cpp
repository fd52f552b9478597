/*
 * Supplies the Code 11 patterns as module strings, '1' dark and '0' light, and works out the check
 * character, which is stored with setChecksum() rather than returned. Patterns are six or seven
 * modules wide, so symbol length depends on which characters occur.
 */
#include "Barcodes/Symbologies/Code11.h"

namespace {

constexpr int code11CheckModulus = 11;
constexpr int maximumWeight = 10;
constexpr int dashValue = 10;

} // namespace

QString Code11::barcodeName() const
{
    return engineString(QStringLiteral("Code11"));
}

icu::UnicodeSet Code11::allowedCharacterSet() const
{
    icu::UnicodeSet allowed;
    allowed.addAll(icu::UnicodeString(u"0123456789-"));
    return allowed;
}

QString Code11::humanReadableAllowedCharacterSet() const
{
    return QStringLiteral("[0-9-]");
}

ModuleString Code11::encodeChar(char character) const
{
    switch (character) {
    case '0': return "101011";
    case '1': return "1101011";
    case '2': return "1001011";
    case '3': return "1100101";
    case '4': return "1011011";
    case '5': return "1101101";
    case '6': return "1001101";
    case '7': return "1010011";
    case '8': return "1101001";
    case '9': return "110101";
    case '-': return "101101";
    default: return "000000";
    }
}

ModuleString Code11::encodedStartSequence() const
{
    return "1011001";
}

ModuleString Code11::encodedStopSequence() const
{
    return "1011001";
}

ModuleString Code11::encodedInterCharacterSequence() const
{
    // Every character pattern begins and ends with a bar, so without this light module
    // neighbouring bars would merge.
    return "0";
}

void Code11::generateChecksum()
{
    const QByteArray content = contentForEncoding().toLatin1();
    if (content.isEmpty()) {
        // Empty content clears the stored check character.
        setChecksum({});
        return;
    }
    // For "12-" the sum is 10×1 + 2×2 + 1×3 = 17, and 17 mod 11 gives '6'.
    int sum = 0;
    int weight = 1;
    for (qsizetype index = content.size() - 1; index >= 0; --index) {
        const char character = content[index];
        const int value = character == '-' ? dashValue : character - '0';
        sum += value * weight;
        // The eleventh character from the right weighs 1 again.
        weight = weight == maximumWeight ? 1 : weight + 1;
    }
    const int remainder = sum % code11CheckModulus;
    setChecksum(QByteArray(1, remainder == dashValue ? '-' : char('0' + remainder)));
}
