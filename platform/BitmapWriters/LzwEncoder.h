#pragma once

#include <QtGlobal>

#include <cstdint>
#include <vector>

// LZW compression in the two forms bitmap files use, each exactly as its reference library writes
// it:
// - TIFF (TIFF 6.0, section 13; libtiff): 8-bit symbols, codes of 9 to 12 bits packed high bit
//   first, widths growing one code early, a Clear code when the table is full, one strip at a time.
// - GIF (GIF89a, appendix F; giflib): symbols of 2 to 8 bits, codes packed low bit first, widths
//   growing when a code no longer fits, a Clear code when the table is full.
// Each stream starts with a Clear code and ends with End of Information.
//
// Runs of one symbol (differenced TIFF rows, GIF rows of bars and spaces) are taken in one step a
// code: the strings of one repeated symbol are added to the table in order of length, so the code
// of each length is kept apart and a run needs no table look-up per symbol.
class LzwEncoder
{
public:
    enum class Form { Tiff, Gif };

    // `symbolBits`: 8 for TIFF; GIF's minimum code size (2 to 8).
    LzwEncoder(Form form, int symbolBits);

    // Appends the compressed stream of these symbols (at least one) to `out`.
    void encode(const uchar* symbols, qsizetype count, std::vector<uchar>& out);

private:
    struct Slot
    {
        std::uint32_t key = 0;          // prefix code << 8 | symbol
        std::uint16_t code = 0;
        std::uint16_t generation = 0;   // the slot is empty unless it matches the table's
    };

    void resetTable();
    // The code of the prefix extended by the symbol, or -1.
    int find(int prefix, uchar symbol) const;
    void insert(int prefix, uchar symbol, int code);
    // The run codes of a symbol, started with the symbol itself when it has none yet.
    std::vector<std::uint16_t>& runCodes(uchar symbol);

    Form m_form;
    int m_symbolBits;
    std::vector<Slot> m_slots;
    std::uint16_t m_generation = 0;
    // m_runCodes[s][n] is the code of n symbols s, for n from 1 to the longest in the table.
    std::vector<std::vector<std::uint16_t>> m_runCodes;
    std::vector<uchar> m_symbolsWithRuns;
};
