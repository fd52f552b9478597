#pragma once

#include <array>

// The Code 93 table (AIM USS-93).
namespace Code93Patterns {

// The placeholder bytes of the four shift characters ($) (%) (/) (+). They are no text: they only
// ever stand in check characters, never in typed content.
inline constexpr char shiftDollar = char(0xF5);
inline constexpr char shiftPercent = char(0xF6);
inline constexpr char shiftSlash = char(0xF7);
inline constexpr char shiftPlus = char(0xF8);

struct CharacterPattern
{
    char character;
    // Six element widths in modules, bar and space alternately from a bar; nine modules in all.
    const char* widths;
};

// c93_bp: a character's row number is its value (0-42 the data characters, 43-46 the shift
// characters, 47 the start/stop character '*').
inline constexpr std::array<CharacterPattern, 48> c93_bp = {{
    {'0', "131112"}, {'1', "111213"}, {'2', "111312"}, {'3', "111411"}, {'4', "121113"},
    {'5', "121212"}, {'6', "121311"}, {'7', "111114"}, {'8', "131211"}, {'9', "141111"},
    {'A', "211113"}, {'B', "211212"}, {'C', "211311"}, {'D', "221112"}, {'E', "221211"},
    {'F', "231111"}, {'G', "112113"}, {'H', "112212"}, {'I', "112311"}, {'J', "122112"},
    {'K', "132111"}, {'L', "111123"}, {'M', "111222"}, {'N', "111321"}, {'O', "121122"},
    {'P', "131121"}, {'Q', "212112"}, {'R', "212211"}, {'S', "211122"}, {'T', "211221"},
    {'U', "221121"}, {'V', "222111"}, {'W', "112122"}, {'X', "112221"}, {'Y', "122121"},
    {'Z', "123111"}, {'-', "121131"}, {'.', "311112"}, {' ', "311211"}, {'$', "321111"},
    {'/', "112131"}, {'+', "113121"}, {'%', "211131"},
    {shiftDollar, "121221"}, {shiftPercent, "312111"}, {shiftSlash, "311121"}, {shiftPlus, "122211"},
    {'*', "111141"},
}};

} // namespace Code93Patterns
