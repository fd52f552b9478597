#pragma once

#include <array>

// The Codabar character table (AIM USS-Codabar; EN 798).
namespace CodabarPatterns {

struct CharacterPattern
{
    char character;
    // Seven elements, bar and space alternately from a bar; '1' wide, '0' narrow.
    const char* elements;
};

// codabar_bp: a character's row number is its check value (0-15 for the data characters, 16-19
// for the start/stop letters A-D).
inline constexpr std::array<CharacterPattern, 20> codabar_bp = {{
    {'0', "0000011"}, {'1', "0000110"}, {'2', "0001001"}, {'3', "1100000"}, {'4', "0010010"},
    {'5', "1000010"}, {'6', "0100001"}, {'7', "0100100"}, {'8', "0110000"}, {'9', "1001000"},
    {'-', "0001100"}, {'$', "0011000"}, {':', "1000101"}, {'/', "1010001"}, {'.', "1010100"},
    {'+', "0010101"}, {'A', "0011010"}, {'B', "0101001"}, {'C', "0001011"}, {'D', "0001110"},
}};

} // namespace CodabarPatterns
