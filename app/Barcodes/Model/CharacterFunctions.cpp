/*
 * Converts between digits, characters and byte strings for the encoders, without keeping any
 * state. The conversions do not report bad input: a value outside the expected range still gives
 * some result, so callers check beforehand where it matters.
 */
#include "Barcodes/Model/CharacterFunctions.h"

#include <algorithm>

namespace CharacterFunctions {

namespace {

bool isDigit(char character)
{
    return character >= '0' && character <= '9';
}

} // namespace

int ctoi(char character)
{
    if (isDigit(character))
        return character - '0';
    return character - 'A' + 10;
}

char itoc(int value)
{
    if (value >= 0 && value <= 9)
        return char('0' + value);
    return char(value - 10 + 'A');
}

int posn(QByteArrayView set, char character)
{
    const qsizetype index = set.indexOf(character);
    return index < 0 ? 0 : int(index);
}

void concat(QByteArray& destination, QByteArrayView source)
{
    destination.append(source);
}

bool istwodigits(QByteArrayView string, qsizetype position)
{
    // The bounds are tested first, so neither character is read unless both exist.
    return position >= 0 && position + 1 < string.size() && isDigit(string[position]) && isDigit(string[position + 1]);
}

void itostr(QByteArray& destination, int aiValue)
{
    // Assignment, not append: earlier content of the destination is dropped.
    destination = "(";
    if (aiValue >= 1000)
        destination.append(itoc(aiValue / 1000 % 10));
    // Tested against the whole value, so a zero in the hundreds is still written: 1005 gives
    // "(1005)". Above 9999 the leading digits are lost: 12345 gives "(2345)".
    if (aiValue >= 100)
        destination.append(itoc(aiValue / 100 % 10));
    destination.append(itoc(aiValue / 10 % 10));
    destination.append(itoc(aiValue % 10));
    destination.append(')');
}

Utf8Bytes utf8(QStringView text)
{
    // One byte per UTF-16 unit is exact only while the text is ASCII; the branch below resizes.
    Utf8Bytes bytes(text.size());
    char* byte = bytes.data();
    for (const QChar character : text) {
        if (character.unicode() >= 0x80) {
            // Beyond ASCII: Qt's converter, for all of the text.
            const QByteArray converted = text.toUtf8();
            bytes.resize(converted.size());
            std::copy(converted.begin(), converted.end(), bytes.begin());
            return bytes;
        }
        *byte++ = char(character.unicode());
    }
    return bytes;
}

} // namespace CharacterFunctions
