#pragma once

#include <array>
#include <string_view>

// The Telepen character table, built from the Telepen coding rule rather than typed in.
namespace TelepenPatterns {

// A width pattern: the digits 1 and 3 give alternately bar and space widths in modules, bar
// first; 16 modules for every character. NUL-terminated.
using WidthPattern = std::array<char, 17>;

// Telepen writes a character as its seven bits, least significant first, and an eighth bit that
// makes the number of 1 bits even. A 1 bit is a narrow bar and a narrow space. A 0 bit is paired
// with the next 0 bit; with k 1 bits between them, the pair and those bits are a wide bar and a
// narrow space (k = 0), a wide bar and a wide space (k = 1), or a narrow bar and a wide space,
// k - 2 narrow bars and narrow spaces, and a narrow bar and a wide space (k >= 2).
constexpr WidthPattern widthPatternForCode(int code)
{
    bool bits[8] = {};
    int ones = 0;
    for (int bit = 0; bit < 7; ++bit) {
        bits[bit] = (code >> bit) & 1;
        ones += bits[bit] ? 1 : 0;
    }
    bits[7] = ones % 2 != 0;

    WidthPattern widths{};
    std::size_t length = 0;
    const auto append = [&](char bar, char space) {
        widths[length++] = bar;
        widths[length++] = space;
    };
    int bit = 0;
    while (bit < 8) {
        if (bits[bit]) {
            append('1', '1');
            ++bit;
            continue;
        }
        int partner = bit + 1;
        while (partner < 8 && bits[partner])
            ++partner;
        const int onesBetween = partner - bit - 1;
        if (onesBetween == 0) {
            append('3', '1');
        } else if (onesBetween == 1) {
            append('3', '3');
        } else {
            append('1', '3');
            for (int one = 0; one < onesBetween - 2; ++one)
                append('1', '1');
            append('1', '3');
        }
        bit = partner + 1;
    }
    return widths;
}

constexpr std::array<WidthPattern, 127> makeTeleTable()
{
    std::array<WidthPattern, 127> table{};
    for (int code = 0; code < 127; ++code)
        table[std::size_t(code)] = widthPatternForCode(code);
    return table;
}

// TeleTable: the width pattern of every character code 0-126. Code 127 has none.
inline constexpr std::array<WidthPattern, 127> TeleTable = makeTeleTable();

// The widths of an entry without its terminator.
constexpr std::string_view widthsOf(const WidthPattern& widths)
{
    std::size_t length = 0;
    while (length < widths.size() && widths[length] != '\0')
        ++length;
    return std::string_view(widths.data(), length);
}

// The start and stop characters.
inline constexpr char startCharacter = '_';
inline constexpr char stopCharacter = 'z';

} // namespace TelepenPatterns
