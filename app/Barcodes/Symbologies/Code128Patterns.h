#pragma once

#include <array>
#include <string_view>

// The Code 128 symbol characters (ISO/IEC 15417, Table 1): element widths in modules, bar first,
// indexed by symbol value. Shared by Code 128, GS1-128 and SSCC-18.
namespace Code128Patterns {

inline constexpr std::array<std::string_view, 106> C128Table = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212", "221213",
    "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211", "221132",
    "221231", "213212", "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211",
    "212123", "212321", "232121", "111323", "131123", "131321", "112313", "132113", "132311", "211313",
    "231113", "231311", "112133", "112331", "132131", "113123", "113321", "133121", "313121", "211331",
    "231131", "213113", "213311", "213131", "311123", "311321", "331121", "312113", "312311", "332111",
    "314111", "221411", "431111", "111224", "111422", "121124", "121421", "141122", "141221", "112214",
    "112412", "122114", "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111",
    "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311", "113141",
    "114131", "311141", "411131", "211412", "211214", "211232",
};

// The stop character with its final two-module bar.
inline constexpr std::string_view stopPattern = "2331112";

namespace Detail {

constexpr std::size_t characterModules = 11;
constexpr std::size_t stopModules = 13;

template<std::size_t Modules>
constexpr std::array<char, Modules> modulesOf(std::string_view widths)
{
    std::array<char, Modules> modules{};
    std::size_t at = 0;
    bool isBar = true;
    for (const char width : widths) {
        for (int module = 0; module < width - '0'; ++module)
            modules[at++] = isBar ? '1' : '0';
        isBar = !isBar;
    }
    return modules;
}

constexpr std::array<std::array<char, characterModules>, C128Table.size()> characterModuleTable()
{
    std::array<std::array<char, characterModules>, C128Table.size()> table{};
    for (std::size_t value = 0; value < table.size(); ++value)
        table[value] = modulesOf<characterModules>(C128Table[value]);
    return table;
}

} // namespace Detail

// The eleven modules of every symbol character, and the thirteen of the stop character, made at
// compile time: encoders write them straight into the module string.
inline constexpr auto C128Modules = Detail::characterModuleTable();
inline constexpr auto stopModules = Detail::modulesOf<Detail::stopModules>(stopPattern);

// Symbol values with a meaning of their own. In sets A and B, CODE A (in set A) and CODE B (in
// set B) are FNC4.
inline constexpr int shiftValue = 98;
inline constexpr int codeCValue = 99;
inline constexpr int codeBValue = 100;
inline constexpr int codeAValue = 101;
inline constexpr int fnc1Value = 102;
inline constexpr int startAValue = 103;
inline constexpr int startBValue = 104;
inline constexpr int startCValue = 105;
inline constexpr int checkModulus = 103;

} // namespace Code128Patterns
