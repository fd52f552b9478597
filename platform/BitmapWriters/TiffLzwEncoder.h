#pragma once

#include <QtGlobal>

#include <cstdint>
#include <vector>

// TIFF's LZW compression (TIFF 6.0, section 13), as libtiff writes it: codes of 9 to 12 bits
// packed high bit first, a Clear code first, widths growing one code early, a Clear code when
// the table is full, and End of Information last. One strip is encoded at a time; the table's
// memory is kept from strip to strip.
//
// Long runs of zeros (the usual content of differenced barcode rows) are taken in one step per
// code: strings of zeros are extended in a known order, so the code of each length is kept
// apart and a run never needs a table look-up per byte.
class TiffLzwEncoder
{
public:
    TiffLzwEncoder();

    // Appends the compressed strip of these bytes (at least one) to `out`.
    void encode(const uchar* bytes, qsizetype count, std::vector<uchar>& out);

private:
    struct Slot
    {
        std::uint32_t key = 0;        // prefix code << 8 | byte
        std::uint16_t code = 0;
        std::uint16_t generation = 0;   // the slot is empty unless it matches the table's
    };

    void resetTable();
    // The code of the prefix extended by the byte, or -1.
    int find(int prefix, uchar byte) const;
    void insert(int prefix, uchar byte, int code);

    std::vector<Slot> m_slots;
    std::uint16_t m_generation = 0;
    // m_zeroRunCodes[n] is the code of n zero bytes, for n up to m_longestZeroRun.
    std::vector<std::uint16_t> m_zeroRunCodes;
    int m_longestZeroRun = 1;
};
