/*
 * Encodes Code 93 characters by searching one pattern table and derives the two check characters
 * from the same table. A row's position is the character's check value, so indexFromCodeword() and
 * charForIndex() are inverses within the table, and reordering rows would change every checksum.
 * generateChecksum() ties these helpers together and stores C and K through setChecksum().
 */
#include "Barcodes/Symbologies/Code93.h"

#include "Barcodes/Model/BarcodeExtension.h"
#include "Barcodes/Symbologies/Code93Patterns.h"

namespace {

constexpr int code93CheckModulus = 47;
constexpr int maximumWeightC = 20;
constexpr int maximumWeightK = 15;

} // namespace

QString Code93::barcodeName() const
{
    return engineString(QStringLiteral("Code93"));
}

icu::UnicodeSet Code93::allowedCharacterSet() const
{
    icu::UnicodeSet allowed;
    // '*' is left out because it is the start and stop character.
    allowed.addAll(icu::UnicodeString(u"0123456789 ABCDEFGHIJKLMNOPQRSTUVWXYZ-.$/+%"));
    return allowed;
}

QString Code93::humanReadableAllowedCharacterSet() const
{
    return QStringLiteral("[0-9A-Z-.$/+% ]");
}

ModuleString Code93::encodeChar(char character) const
{
    for (const Code93Patterns::CharacterPattern& pattern : Code93Patterns::c93_bp) {
        if (pattern.character == character)
            return BarcodeExtension::expandWidthPattern(pattern.widths);
    }
    return {};
}

ModuleString Code93::encodedStartSequence() const
{
    return encodeChar('*');
}

ModuleString Code93::encodedStopSequence() const
{
    return encodeChar('*') + '1';
}

void Code93::generateChecksum()
{
    QByteArray characters = contentForEncoding().toLatin1();
    if (characters.isEmpty()) {
        // Without this exit, empty content would get the check characters 00, since both sums
        // would be 0.
        setChecksum({});
        return;
    }
    const char checkC = charForIndex(checksumForString(characters, maximumWeightC));
    // C must be appended before K is computed, because K covers it. For AB, C is 11 × 1 + 10 × 2 =
    // 31, which is V; K is then 31 × 1 + 11 × 2 + 10 × 3 = 83, mod 47 = 36, which is '-'.
    characters += checkC;
    const char checkK = charForIndex(checksumForString(characters, maximumWeightK));
    QByteArray checksum;
    checksum.append(checkC);
    checksum.append(checkK);
    setChecksum(checksum);
}

int Code93::indexFromCodeword(char character)
{
    for (std::size_t index = 0; index < Code93Patterns::c93_bp.size(); ++index) {
        if (Code93Patterns::c93_bp[index].character == character)
            return int(index);
    }
    return 0;
}

char Code93::charForIndex(int index)
{
    if (index < 0 || std::size_t(index) >= Code93Patterns::c93_bp.size())
        return '0';
    return Code93Patterns::c93_bp[std::size_t(index)].character;
}

int Code93::checksumForString(QByteArrayView characters, int maximumWeight)
{
    Q_ASSERT(maximumWeight > 0);
    int sum = 0;
    int weight = 1;
    for (qsizetype index = characters.size() - 1; index >= 0; --index) {
        // Reducing at every step keeps the sum below 47, so it cannot overflow however long the
        // content is.
        sum = (sum + indexFromCodeword(characters[index]) * weight) % code93CheckModulus;
        weight = weight == maximumWeight ? 1 : weight + 1;
    }
    return sum;
}
