#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QChar>
#include <QStringView>
#include <QVarLengthArray>

// Small byte-string helpers shared by the byte-level encoders (Code 128, GS1, Data Matrix, QR,
// pharmacode). They work on bytes, never on text.
namespace CharacterFunctions {

// '0'..'9' give 0..9; any other character its code minus 55, so 'A' gives 10.
int ctoi(char character);
// 0..9 give '0'..'9'; any other value the character value + 55, so 10 gives 'A'.
char itoc(int value);
// The index of the first occurrence of the character in the set; 0 when absent (the same answer
// as for a character at index 0).
int posn(QByteArrayView set, char character);
// Appends the source to the destination.
void concat(QByteArray& destination, QByteArrayView source);
// Whether the characters at position and position + 1 are both digits (false past the end).
bool istwodigits(QByteArrayView string, qsizetype position);
// Writes a GS1 application identifier in parentheses, with at least two digits: 1 → "(01)",
// 235 → "(235)", 8003 → "(8003)".
void itostr(QByteArray& destination, int aiValue);

// The UTF-8 of a text, kept on the stack for the usual short content (ASCII text is copied unit
// by unit), for encoders that need the content's bytes only while they encode.
using Utf8Bytes = QVarLengthArray<char, 256>;
Utf8Bytes utf8(QStringView text);

// The byte QString::toLatin1() makes of one character ('?' beyond Latin-1), for encoders that read
// validated content in place instead of converting it whole.
inline char latin1(QChar character)
{
    return character.unicode() < 256 ? char(character.unicode()) : '?';
}

} // namespace CharacterFunctions
