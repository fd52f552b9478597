#pragma once

#include "Barcodes/Model/BarcodeExtension.h"
#include "Barcodes/Model/ModuleString.h"

#include <QByteArray>
#include <QByteArrayView>

#include <array>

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

// The set A pattern of a digit; empty for any other character.
inline ModuleString setAPattern(char digit)
{
    return isDigit(digit) ? ModuleString(setA[digit - '0']) : ModuleString();
}

inline ModuleString setBPattern(char digit)
{
    return BarcodeExtension::swapParity(setAPattern(digit));
}

inline ModuleString setCPattern(char digit)
{
    return BarcodeExtension::swapHandedness(setAPattern(digit));
}

// The EAN/UPC mod-10 check digit: weight 3 on the rightmost digit and every second one leftwards,
// 1 on the others.
inline char mod10CheckDigit(QByteArrayView digits)
{
    int sum = 0;
    bool weightThree = true;
    for (qsizetype index = digits.size() - 1; index >= 0; --index) {
        const char digit = digits[index];
        if (isDigit(digit))
            sum += (digit - '0') * (weightThree ? 3 : 1);
        weightThree = !weightThree;
    }
    return char('0' + (10 - sum % 10) % 10);
}

} // namespace UPCEANPatterns
