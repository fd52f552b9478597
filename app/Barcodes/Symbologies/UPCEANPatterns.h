#pragma once

#include "Barcodes/Model/ModuleString.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QStringView>

#include <array>
#include <cstddef>

// The tables the EAN/UPC family shares (ISO/IEC 15420, GS1 General Specifications 5.2).
namespace UPCEANPatterns {

// Number set A (odd parity), seven modules per digit, '1' a bar module. Set B is swapParity of
// these patterns, set C is swapHandedness of them.
inline constexpr std::array<const char*, 10> setA = {
    "0001101", "0011001", "0010011", "0111101", "0100011",
    "0110001", "0101111", "0111011", "0110111", "0001011",
};

// EAN-13: the sets of the six left-hand digits, chosen by the leading digit ('B' = set B).
inline constexpr std::array<const char*, 10> ean13Parity = {
    "AAAAAA", "AABABB", "AABBAB", "AABBBA", "ABAABB",
    "ABBAAB", "ABBBAA", "ABABAB", "ABABBA", "ABBABA",
};

// UPC-E with number system 0: the sets of the six digits, chosen by the check digit. Number
// system 1 uses the complement.
inline constexpr std::array<const char*, 10> upceParity = {
    "BBBAAA", "BBABAA", "BBAABA", "BBAAAB", "BABBAA",
    "BAABBA", "BAAABB", "BABABA", "BABAAB", "BAABAB",
};

// EAN-5 add-on: the sets of the five digits, chosen by the add-on's check value
// (1 = set A, 0 = set B).
inline constexpr std::array<std::array<int, 5>, 10> ean5_bp = {{
    {0, 0, 1, 1, 1}, {0, 1, 0, 1, 1}, {0, 1, 1, 0, 1}, {0, 1, 1, 1, 0}, {1, 0, 0, 1, 1},
    {1, 1, 0, 0, 1}, {1, 1, 1, 0, 0}, {1, 0, 1, 0, 1}, {1, 0, 1, 1, 0}, {1, 1, 0, 1, 0},
}};

inline bool isDigit(char character)
{
    return character >= '0' && character <= '9';
}

namespace Detail {

constexpr int patternModules = 7;
using PatternTable = std::array<std::array<char, patternModules>, 10>;

// Set A itself, set B (reversed complement) or set C (complement) of every set A pattern, made
// once at compile time: the encoders run for every keystroke and every barcode of a series.
constexpr PatternTable derivedPatterns(bool complemented, bool reversed)
{
    PatternTable table{};
    for (std::size_t digit = 0; digit < table.size(); ++digit) {
        for (int module = 0; module < patternModules; ++module) {
            const char a = setA[digit][reversed ? patternModules - 1 - module : module];
            table[digit][std::size_t(module)] = complemented ? (a == '0' ? '1' : '0') : a;
        }
    }
    return table;
}

inline constexpr PatternTable setATable = derivedPatterns(false, false);
inline constexpr PatternTable setB = derivedPatterns(true, true);
inline constexpr PatternTable setC = derivedPatterns(true, false);

// The seven modules without a copy: the tables live as long as the program.
inline ModuleString pattern(const char* modules)
{
    return ModuleString::fromRawData(modules, patternModules);
}

} // namespace Detail

// The set A pattern of a digit; empty for any other character.
inline ModuleString setAPattern(char digit)
{
    return isDigit(digit) ? Detail::pattern(setA[std::size_t(digit - '0')]) : ModuleString();
}

inline ModuleString setBPattern(char digit)
{
    return isDigit(digit) ? Detail::pattern(Detail::setB[std::size_t(digit - '0')].data()) : ModuleString();
}

inline ModuleString setCPattern(char digit)
{
    return isDigit(digit) ? Detail::pattern(Detail::setC[std::size_t(digit - '0')].data()) : ModuleString();
}

// Writes the pattern of a digit from one of the tables (Detail::setATable, setB, setC); nothing
// for any other character.
inline void writeDigit(ModuleWriter& writer, const Detail::PatternTable& set, char digit)
{
    if (isDigit(digit))
        writer.append(set[std::size_t(digit - '0')]);
}

namespace Detail {

// A digit's value, -1 for any other character.
inline int digitValue(char character)
{
    return isDigit(character) ? character - '0' : -1;
}

inline int digitValue(QChar character)
{
    return character.unicode() >= u'0' && character.unicode() <= u'9' ? character.unicode() - u'0' : -1;
}

template <typename Digits>
char mod10CheckDigitOf(Digits digits)
{
    int sum = 0;
    bool weightThree = true;
    for (qsizetype index = digits.size() - 1; index >= 0; --index) {
        if (const int value = digitValue(digits[index]); value >= 0)
            sum += value * (weightThree ? 3 : 1);
        weightThree = !weightThree;
    }
    return char('0' + (10 - sum % 10) % 10);
}

} // namespace Detail

// The EAN/UPC mod-10 check digit: weight 3 on the rightmost digit and every second one leftwards,
// 1 on the others; characters other than digits count for nothing but their place.
inline char mod10CheckDigit(QByteArrayView digits)
{
    return Detail::mod10CheckDigitOf(digits);
}

// The same of text read in place (validated content), without a copy into bytes.
inline char mod10CheckDigit(QStringView digits)
{
    return Detail::mod10CheckDigitOf(digits);
}

} // namespace UPCEANPatterns
