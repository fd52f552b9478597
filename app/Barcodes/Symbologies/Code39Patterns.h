#pragma once

#include <array>
#include <cstddef>
#include <string_view>

// The Code 39 tables of ISO/IEC 16388.
namespace Code39Patterns {

struct CharacterPattern
{
    char character;
    // Nine elements, bar and space alternately from a bar; '1' wide, '0' narrow.
    const char* elements;
};

// c39_bp: every Code 39 character, '*' being the start/stop character.
inline constexpr std::array<CharacterPattern, 44> c39_bp = {{
    {'0', "000110100"}, {'1', "100100001"}, {'2', "001100001"}, {'3', "101100000"}, {'4', "000110001"},
    {'5', "100110000"}, {'6', "001110000"}, {'7', "000100101"}, {'8', "100100100"}, {'9', "001100100"},
    {'A', "100001001"}, {'B', "001001001"}, {'C', "101001000"}, {'D', "000011001"}, {'E', "100011000"},
    {'F', "001011000"}, {'G', "000001101"}, {'H', "100001100"}, {'I', "001001100"}, {'J', "000011100"},
    {'K', "100000011"}, {'L', "001000011"}, {'M', "101000010"}, {'N', "000010011"}, {'O', "100010010"},
    {'P', "001010010"}, {'Q', "000000111"}, {'R', "100000110"}, {'S', "001000110"}, {'T', "000010110"},
    {'U', "110000001"}, {'V', "011000001"}, {'W', "111000000"}, {'X', "010010001"}, {'Y', "110010000"},
    {'Z', "011010000"}, {'-', "010000101"}, {'.', "110000100"}, {' ', "011000100"}, {'*', "010010100"},
    {'$', "010101000"}, {'/', "010100010"}, {'+', "010001010"}, {'%', "000101010"},
}};

// The characters in the order of their check values 0 to 42; '*' has none.
inline constexpr std::string_view checkValueOrder = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%";

namespace Detail {

// Three wide elements of two modules, six narrow ones and the narrow inter-character gap.
constexpr std::size_t characterModules = 13;

struct Table
{
    std::array<std::array<char, characterModules>, 256> modules{};
    std::array<bool, 256> encodable{};
    // The check value of every character, -1 for characters without one.
    std::array<int, 256> checkValue{};
};

constexpr Table makeTable()
{
    Table table;
    for (const CharacterPattern& pattern : c39_bp) {
        const auto index = static_cast<unsigned char>(pattern.character);
        std::size_t at = 0;
        for (int element = 0; element < 9; ++element) {
            const char module = element % 2 == 0 ? '1' : '0';
            table.modules[index][at++] = module;
            if (pattern.elements[element] == '1')
                table.modules[index][at++] = module;
        }
        table.modules[index][at] = '0';
        table.encodable[index] = true;
    }
    for (std::size_t index = 0; index < table.checkValue.size(); ++index)
        table.checkValue[index] = -1;
    for (std::size_t value = 0; value < checkValueOrder.size(); ++value)
        table.checkValue[static_cast<unsigned char>(checkValueOrder[value])] = int(value);
    return table;
}

} // namespace Detail

// Every character's modules and check value, made at compile time: encoders look them up for
// every character of every keystroke.
inline constexpr Detail::Table table = Detail::makeTable();

} // namespace Code39Patterns
