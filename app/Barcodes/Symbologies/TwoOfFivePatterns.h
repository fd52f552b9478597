#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <cstddef>
#include <initializer_list>
#include <utility>

// The tables of the two-of-five family: each digit is five elements, two of them wide
// (ISO/IEC 16390 for Interleaved 2 of 5; Industrial and Matrix 2 of 5 use the same element table).
namespace TwoOfFivePatterns {

// Digit 0-9: the five elements from the left, 'N' narrow, 'W' wide.
inline constexpr std::array<const char*, 10> elements = {
    "NNWWN", "WNNNW", "NWNNW", "WWNNN", "NNWNW", "WNWNN", "NWWNN", "NNNWW", "WNNWN", "NWNWN",
};
// A character that is no digit: five narrow elements.
inline constexpr const char* noDigitElements = "NNNNN";

namespace Detail {

// Interleaved 2 of 5 writes narrow elements as one module and wide ones as three.
constexpr std::size_t interleavedPairModules = 18;

constexpr std::array<std::array<char, interleavedPairModules>, 100> interleavedPairTable()
{
    std::array<std::array<char, interleavedPairModules>, 100> table{};
    for (std::size_t pair = 0; pair < table.size(); ++pair) {
        const char* bars = elements[pair / 10];
        const char* spaces = elements[pair % 10];
        std::size_t at = 0;
        for (int element = 0; element < 5; ++element) {
            for (int module = 0; module < (bars[element] == 'N' ? 1 : 3); ++module)
                table[pair][at++] = '1';
            for (int module = 0; module < (spaces[element] == 'N' ? 1 : 3); ++module)
                table[pair][at++] = '0';
        }
    }
    return table;
}

} // namespace Detail

// Interleaved 2 of 5: the modules of every pair of digits, the first digit in the five bars and
// the second in the five spaces between them (index 10 × first + second), made at compile time.
inline constexpr auto interleavedPairs = Detail::interleavedPairTable();

// Industrial 2 of 5: five bars ("1" narrow, "111" wide), each followed by a one-module space.
inline constexpr std::array<const char*, 10> industrial = {
    "10101110111010", "11101010101110", "10111010101110", "11101110101010", "10101110101110",
    "11101011101010", "10111011101010", "10101011101110", "11101010111010", "10111010111010",
};
inline constexpr const char* industrialNoDigit = "00000000000000";

// Matrix 2 of 5: bar, space, bar, space, bar (wide = three modules), then a one-module space.
inline constexpr std::array<const char*, 10> matrix = {
    "1011100010", "1110101110", "1000101110", "1110001010", "1011101110",
    "1110111010", "1000111010", "1010001110", "1110100010", "1000100010",
};
inline constexpr const char* matrixNoDigit = "0000000000";

// The family's mod-10 check digit: the digits weighted from the left with evenWeight at
// positions 0, 2, 4, … and oddWeight at 1, 3, 5, …; with addDigitsOfProducts each product counts
// as the sum of its decimal digits. Empty for no digits.
inline QByteArray mod10CheckDigit(const QByteArray& digits, int evenWeight, int oddWeight,
                                  bool addDigitsOfProducts = false)
{
    if (digits.isEmpty())
        return {};
    int sum = 0;
    for (qsizetype index = 0; index < digits.size(); ++index) {
        const char digit = digits[index];
        if (digit < '0' || digit > '9')
            continue;
        const int product = (digit - '0') * (index % 2 == 0 ? evenWeight : oddWeight);
        sum += addDigitsOfProducts ? product / 10 + product % 10 : product;
    }
    const int remainder = sum % 10;
    return QByteArray(1, char('0' + (remainder == 0 ? 0 : 10 - remainder)));
}

// A caption grouped for reading: each separator goes in at its position of the string as the
// previous insertions left it; a position past the end is skipped.
inline QString groupedCaption(QString caption, std::initializer_list<std::pair<qsizetype, QChar>> insertions)
{
    for (const auto& [position, separator] : insertions) {
        if (position <= caption.size())
            caption.insert(position, separator);
    }
    return caption;
}

} // namespace TwoOfFivePatterns
