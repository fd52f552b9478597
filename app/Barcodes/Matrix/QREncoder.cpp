#include "Barcodes/Matrix/QREncoder.h"

#include "Barcodes/Matrix/ReedSolomonEncoder.h"

#include <QtGlobal>

#include <algorithm>
#include <array>
#include <cstdlib>

namespace QREncoder {

namespace {

// ISO/IEC 18004, Table 9: error-correction codewords per block and number of blocks, per level
// (L, M, Q, H) and version.
constexpr std::array<std::array<std::uint8_t, 41>, 4> checkCodewordsPerBlock = {{
    {0, 7, 10, 15, 20, 26, 18, 20, 24, 30, 18, 20, 24, 26, 30, 22, 24, 28, 30, 28, 28,
     28, 28, 30, 30, 26, 28, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30},
    {0, 10, 16, 26, 18, 24, 16, 18, 22, 22, 26, 30, 22, 22, 24, 24, 28, 28, 26, 26, 26,
     26, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28},
    {0, 13, 22, 18, 26, 18, 24, 18, 22, 20, 24, 28, 26, 24, 20, 30, 24, 28, 28, 26, 30,
     28, 30, 30, 30, 30, 28, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30},
    {0, 17, 28, 22, 16, 22, 28, 26, 26, 24, 28, 24, 28, 22, 24, 24, 30, 28, 28, 26, 28,
     30, 24, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30},
}};
constexpr std::array<std::array<std::uint8_t, 41>, 4> blockCounts = {{
    {0, 1, 1, 1, 1, 1, 2, 2, 2, 2, 4, 4, 4, 4, 4, 6, 6, 6, 6, 7, 8,
     8, 9, 9, 10, 12, 12, 12, 13, 14, 15, 16, 17, 18, 19, 19, 20, 21, 22, 24, 25},
    {0, 1, 1, 1, 2, 2, 4, 4, 4, 5, 5, 5, 8, 9, 9, 10, 10, 11, 13, 14, 16,
     17, 17, 18, 20, 21, 23, 25, 26, 28, 29, 31, 33, 35, 37, 38, 40, 43, 45, 47, 49},
    {0, 1, 1, 2, 2, 4, 4, 6, 6, 8, 8, 8, 10, 12, 16, 12, 17, 16, 18, 21, 20,
     23, 23, 25, 27, 29, 34, 34, 35, 38, 40, 43, 45, 48, 51, 53, 56, 59, 62, 65, 68},
    {0, 1, 1, 2, 4, 4, 4, 5, 6, 8, 8, 11, 11, 16, 16, 18, 16, 19, 21, 25, 25,
     25, 34, 30, 32, 35, 37, 40, 42, 45, 48, 51, 54, 57, 60, 63, 66, 70, 74, 77, 81},
}};

constexpr std::uint8_t darkBit = 0x01;
constexpr std::uint8_t functionCell = 0x10;
constexpr std::uint8_t reservedCell = 0x20;

constexpr char alphanumericCharacters[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:";

int levelIndex(int level)
{
    return (level >= levelL && level <= levelH) ? level - 1 : 0;
}

int symbolSize(int version)
{
    return 17 + 4 * version;
}

// Alignment-pattern centres of a version (ISO/IEC 18004, Annex E): 6, then evenly spaced up to
// size − 7 with an even step.
std::vector<int> alignmentCentres(int version)
{
    if (version < 2)
        return {};
    const int count = version / 7 + 2;
    const int step = version == 32 ? 26 : (version * 4 + count * 2 + 1) / (count * 2 - 2) * 2;
    std::vector<int> centres(std::size_t(count), 6);
    for (int index = count - 1, centre = symbolSize(version) - 7; index >= 1; --index, centre -= step)
        centres[std::size_t(index)] = centre;
    return centres;
}

int alphanumericValue(std::uint8_t byte)
{
    for (int value = 0; value < 45; ++value) {
        if (std::uint8_t(alphanumericCharacters[value]) == byte)
            return value;
    }
    return 0;
}

// Character-count field lengths (ISO/IEC 18004, Table 3) for versions 1-9, 10-26 and 27-40.
int countFieldBits(char mode, int version)
{
    const int group = version <= 9 ? 0 : (version <= 26 ? 1 : 2);
    switch (mode) {
    case 'N': return std::array{10, 12, 14}[group];
    case 'A': return std::array{9, 11, 13}[group];
    case 'K': return std::array{8, 10, 12}[group];
    default: return std::array{8, 16, 16}[group];
    }
}

int modeIndicator(char mode)
{
    switch (mode) {
    case 'N': return 0b0001;
    case 'A': return 0b0010;
    case 'K': return 0b1000;
    default: return 0b0100;
    }
}

class BitStream
{
public:
    void qr_bscan(int value, int bitCount)
    {
        for (int bit = bitCount - 1; bit >= 0; --bit)
            m_bits.push_back((value >> bit) & 1);
    }
    int size() const { return int(m_bits.size()); }
    std::vector<std::uint8_t> codewords(int count) const
    {
        std::vector<std::uint8_t> result(std::size_t(count), 0);
        for (int bit = 0; bit < size() && bit < count * 8; ++bit) {
            if (m_bits[std::size_t(bit)])
                result[std::size_t(bit / 8)] |= std::uint8_t(0x80 >> (bit % 8));
        }
        return result;
    }

private:
    std::vector<bool> m_bits;
};

// The alphanumeric characters of a segment as sent: in GS1 mode FNC1 ('[') is sent as '%' and a
// literal '%' as "%%" (ISO/IEC 18004, 7.4.8.1).
std::vector<std::uint8_t> alphanumericSegment(const std::uint8_t* bytes, int length, bool isGS1)
{
    std::vector<std::uint8_t> characters;
    for (int index = 0; index < length; ++index) {
        const std::uint8_t byte = bytes[index];
        if (isGS1 && byte == '[') {
            characters.push_back('%');
        } else {
            characters.push_back(byte);
            if (isGS1 && byte == '%')
                characters.push_back('%');
        }
    }
    return characters;
}

std::vector<std::uint8_t> qr_binary(int version, int dataCodewords, const std::string& modes, QByteArrayView input,
                                    bool isGS1)
{
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(input.data());
    const int length = int(input.size());
    BitStream stream;
    if (isGS1)
        stream.qr_bscan(0b0101, 4);
    int start = 0;
    while (start < length) {
        const char mode = modes[std::size_t(start)];
        int end = start;
        while (end < length && modes[std::size_t(end)] == mode)
            ++end;
        stream.qr_bscan(modeIndicator(mode), 4);
        if (mode == 'N') {
            stream.qr_bscan(end - start, countFieldBits(mode, version));
            for (int index = start; index < end; index += 3) {
                const int digits = std::min(3, end - index);
                int value = 0;
                for (int digit = 0; digit < digits; ++digit)
                    value = value * 10 + (bytes[index + digit] - '0');
                stream.qr_bscan(value, digits == 3 ? 10 : (digits == 2 ? 7 : 4));
            }
        } else if (mode == 'A') {
            const std::vector<std::uint8_t> characters = alphanumericSegment(bytes + start, end - start, isGS1);
            const int count = int(characters.size());
            stream.qr_bscan(count, countFieldBits(mode, version));
            for (int index = 0; index < count; index += 2) {
                if (index + 1 < count)
                    stream.qr_bscan(45 * alphanumericValue(characters[std::size_t(index)])
                                        + alphanumericValue(characters[std::size_t(index + 1)]),
                                    11);
                else
                    stream.qr_bscan(alphanumericValue(characters[std::size_t(index)]), 6);
            }
        } else {
            stream.qr_bscan(end - start, countFieldBits(mode, version));
            for (int index = start; index < end; ++index)
                stream.qr_bscan((isGS1 && bytes[index] == '[') ? 29 : bytes[index], 8);
        }
        start = end;
    }
    // Terminator, then zero bits to the end of the codeword; what passes the capacity is dropped.
    stream.qr_bscan(0, 4);
    const int usedCodewords = std::min(dataCodewords, (stream.size() + 7) / 8);
    std::vector<std::uint8_t> codewords = stream.codewords(dataCodewords);
    for (int index = usedCodewords; index < dataCodewords; ++index)
        codewords[std::size_t(index)] = (index - usedCodewords) % 2 == 0 ? 236 : 17;
    return codewords;
}

// Splits the data into blocks (the longer ones last), adds each block's check codewords and
// interleaves data and check codewords column by column (ISO/IEC 18004, 7.6).
std::vector<std::uint8_t> add_ecc(const std::vector<std::uint8_t>& data, int version, int dataCodewords, int blocks)
{
    const int totalCodewords = qr_total_codewords(version);
    const int checkPerBlock = (totalCodewords - dataCodewords) / blocks;
    const int shortLength = dataCodewords / blocks;
    const int longBlocks = dataCodewords % blocks;
    ReedSolomonEncoder encoder(285);
    encoder.setNumberOfSymbolsWithIndex(checkPerBlock, 0);

    std::vector<std::vector<std::uint8_t>> dataBlocks;
    std::vector<std::vector<std::uint8_t>> checkBlocks;
    std::vector<std::uint8_t> check(static_cast<std::size_t>(checkPerBlock), 0);
    int offset = 0;
    for (int block = 0; block < blocks; ++block) {
        const int length = shortLength + (block >= blocks - longBlocks ? 1 : 0);
        dataBlocks.emplace_back(data.begin() + offset, data.begin() + offset + length);
        offset += length;
        encoder.encodeDataWithLengthTo(dataBlocks.back().data(), length, check.data());
        checkBlocks.emplace_back(check.rbegin(), check.rend());
    }

    std::vector<std::uint8_t> stream;
    stream.reserve(std::size_t(totalCodewords));
    for (int column = 0; column <= shortLength; ++column) {
        for (const auto& block : dataBlocks) {
            if (column < int(block.size()))
                stream.push_back(block[std::size_t(column)]);
        }
    }
    for (int column = 0; column < checkPerBlock; ++column) {
        for (const auto& block : checkBlocks)
            stream.push_back(block[std::size_t(column)]);
    }
    return stream;
}

class Grid
{
public:
    explicit Grid(int size)
        : size(size)
        , cells(std::size_t(size * size), 0)
    {
    }
    std::uint8_t& at(int row, int column) { return cells[std::size_t(row * size + column)]; }
    void set(int row, int column, bool isDark, std::uint8_t kind) { at(row, column) = std::uint8_t(kind | (isDark ? darkBit : 0)); }

    int size;
    std::vector<std::uint8_t> cells;
};

void place_finder(Grid& grid, int top, int left)
{
    // The 7 × 7 pattern and its light separator, clipped at the symbol's edges.
    for (int row = -1; row <= 7; ++row) {
        for (int column = -1; column <= 7; ++column) {
            const int y = top + row;
            const int x = left + column;
            if (y < 0 || y >= grid.size || x < 0 || x >= grid.size)
                continue;
            const int ring = std::max(std::abs(row - 3), std::abs(column - 3));
            grid.set(y, x, ring != 2 && ring != 4, functionCell);
        }
    }
}

void place_align(Grid& grid, int centreRow, int centreColumn)
{
    for (int row = -2; row <= 2; ++row) {
        for (int column = -2; column <= 2; ++column)
            grid.set(centreRow + row, centreColumn + column, std::max(std::abs(row), std::abs(column)) != 1, functionCell);
    }
}

void setup_grid(Grid& grid, int version)
{
    const int size = grid.size;
    for (int index = 0; index < size; ++index) {
        grid.set(6, index, index % 2 == 0, reservedCell);
        grid.set(index, 6, index % 2 == 0, reservedCell);
    }
    place_finder(grid, 0, 0);
    place_finder(grid, 0, size - 7);
    place_finder(grid, size - 7, 0);
    const std::vector<int> centres = alignmentCentres(version);
    for (int row : centres) {
        for (int column : centres) {
            if (!(grid.at(row, column) & functionCell))
                place_align(grid, row, column);
        }
    }
    // Format information beside the finders, and the dark module above the lower one.
    for (int index = 0; index < 9; ++index) {
        if (!(grid.at(8, index) & (functionCell | reservedCell)))
            grid.set(8, index, false, reservedCell);
        if (!(grid.at(index, 8) & (functionCell | reservedCell)))
            grid.set(index, 8, false, reservedCell);
    }
    for (int index = 0; index < 8; ++index) {
        grid.set(8, size - 1 - index, false, reservedCell);
        grid.set(size - 1 - index, 8, false, reservedCell);
    }
    grid.set(size - 8, 8, true, reservedCell);
    if (version >= 7) {
        for (int row = size - 11; row < size - 8; ++row) {
            for (int column = 0; column < 6; ++column) {
                grid.set(row, column, false, reservedCell);
                grid.set(column, row, false, reservedCell);
            }
        }
    }
}

// Codeword bits in two-module columns from the right, alternately upwards and downwards, skipping
// the vertical timing pattern (ISO/IEC 18004, 7.7.3).
void populate_grid(Grid& grid, const std::vector<std::uint8_t>& codewords)
{
    const int size = grid.size;
    const int bitCount = int(codewords.size()) * 8;
    int bit = 0;
    for (int right = size - 1; right >= 1; right -= 2) {
        if (right == 6)
            right = 5;
        const bool isUpwards = ((right + 1) & 2) == 0;
        for (int step = 0; step < size; ++step) {
            const int row = isUpwards ? size - 1 - step : step;
            for (int offset = 0; offset < 2; ++offset) {
                const int column = right - offset;
                std::uint8_t& cell = grid.at(row, column);
                if (cell >= functionCell)
                    continue;
                const bool isDark = bit < bitCount
                    && ((codewords[std::size_t(bit / 8)] >> (7 - bit % 8)) & 1);
                cell = isDark ? darkBit : 0;
                ++bit;
            }
        }
    }
}

bool maskCondition(int mask, int row, int column)
{
    switch (mask) {
    case 0: return (row + column) % 2 == 0;
    case 1: return row % 2 == 0;
    case 2: return column % 3 == 0;
    case 3: return (row + column) % 3 == 0;
    case 4: return (row / 2 + column / 3) % 2 == 0;
    case 5: return (row * column) % 2 + (row * column) % 3 == 0;
    case 6: return ((row * column) % 2 + (row * column) % 3) % 2 == 0;
    default: return ((row + column) % 2 + (row * column) % 3) % 2 == 0;
    }
}

// Penalty of a masked grid: long runs, finder-like patterns and the balance of dark and light.
int evaluate(const std::vector<std::uint8_t>& colours, int size)
{
    const auto colour = [&](int row, int column) { return colours[std::size_t(row * size + column)]; };
    int penalty = 0;
    const auto scoreLine = [&](auto moduleAt) {
        int reference = moduleAt(0);
        int count = 0;
        for (int index = 0; index < size; ++index) {
            if (moduleAt(index) == reference) {
                ++count;
            } else {
                if (count > 5)
                    penalty += count + 3;
                count = 0;
                reference = moduleAt(index);
            }
        }
        if (count > 5)
            penalty += count + 3;
    };
    for (int column = 0; column < size; ++column)
        scoreLine([&](int row) { return colour(row, column); });
    for (int row = 0; row < size; ++row)
        scoreLine([&](int column) { return colour(row, column); });

    // Dark, light, three dark, light, dark: the last seven modules of a row or column, one bit
    // each, slide along the line, so every place costs one shift instead of seven comparisons.
    // Places start at 0 up to size - 8, so the window ends at 6 up to size - 2.
    constexpr unsigned finderLike = 0b1011101;
    constexpr unsigned windowMask = 0b1111111;
    for (int line = 0; line < size; ++line) {
        unsigned inColumn = 0;
        unsigned inRow = 0;
        for (int end = 0; end <= size - 2; ++end) {
            inColumn = ((inColumn << 1) | colour(end, line)) & windowMask;
            inRow = ((inRow << 1) | colour(line, end)) & windowMask;
            if (end >= 6)
                penalty += (inColumn == finderLike ? 40 : 0) + (inRow == finderLike ? 40 : 0);
        }
    }

    int darkModules = 0;
    for (std::uint8_t module : colours)
        darkModules += module;
    const int percent = (100 * darkModules) / (size * size);
    const int deviation = percent <= 50 ? (50 - percent) / 5 : (percent - 50) / 5;
    penalty += 10 * deviation;
    return penalty;
}

// The 15-bit format word: level and mask with their BCH(15,5) check bits, masked with 0x5412
// (ISO/IEC 18004, 7.9.1).
int formatWord(int level, int mask)
{
    static constexpr int levelBits[4] = {0b01, 0b00, 0b11, 0b10};   // L, M, Q, H
    const int data = (levelBits[levelIndex(level)] << 3) | mask;
    int remainder = data;
    for (int bit = 0; bit < 10; ++bit)
        remainder = (remainder << 1) ^ ((remainder >> 9) * 0x537);
    return ((data << 10) | (remainder & 0x3FF)) ^ 0x5412;
}

// The 18-bit version word with its BCH(18,6) check bits (ISO/IEC 18004, 7.10).
int versionWord(int version)
{
    int remainder = version;
    for (int bit = 0; bit < 12; ++bit)
        remainder = (remainder << 1) ^ ((remainder >> 11) * 0x1F25);
    return (version << 12) | (remainder & 0xFFF);
}

void add_format_info(Grid& grid, int level, int mask)
{
    const int size = grid.size;
    const int word = formatWord(level, mask);
    const auto bitAt = [word](int bit) { return ((word >> bit) & 1) != 0; };
    for (int bit = 0; bit <= 5; ++bit)
        grid.set(bit, 8, bitAt(bit), reservedCell);
    grid.set(7, 8, bitAt(6), reservedCell);
    grid.set(8, 8, bitAt(7), reservedCell);
    grid.set(8, 7, bitAt(8), reservedCell);
    for (int bit = 9; bit < 15; ++bit)
        grid.set(8, 14 - bit, bitAt(bit), reservedCell);
    for (int bit = 0; bit < 8; ++bit)
        grid.set(8, size - 1 - bit, bitAt(bit), reservedCell);
    for (int bit = 8; bit < 15; ++bit)
        grid.set(size - 15 + bit, 8, bitAt(bit), reservedCell);
}

void add_version_info(Grid& grid, int version)
{
    const int size = grid.size;
    const int word = versionWord(version);
    for (int bit = 0; bit < 18; ++bit) {
        const bool isDark = (word >> bit) & 1;
        grid.set(size - 11 + bit % 3, bit / 3, isDark, reservedCell);
        grid.set(bit / 3, size - 11 + bit % 3, isDark, reservedCell);
    }
}

} // namespace

int qr_total_codewords(int version)
{
    Q_ASSERT(version >= 1 && version <= maximumVersion);
    // The modules left after the function patterns and the format and version areas.
    int modules = (16 * version + 128) * version + 64;
    if (version >= 2) {
        const int alignments = version / 7 + 2;
        modules -= (25 * alignments - 10) * alignments - 55;
        if (version >= 7)
            modules -= 36;
    }
    return modules / 8;
}

int qr_blocks(int version, int level)
{
    return blockCounts[std::size_t(levelIndex(level))][std::size_t(version)];
}

int qr_data_codewords(int version, int level)
{
    const std::size_t index = std::size_t(levelIndex(level));
    return qr_total_codewords(version) - blockCounts[index][std::size_t(version)] * checkCodewordsPerBlock[index][std::size_t(version)];
}

bool in_alpha(std::uint8_t byte)
{
    return byte != 0 && std::char_traits<char>::find(alphanumericCharacters, 45, char(byte)) != nullptr;
}

std::string define_mode(QByteArrayView input, bool isGS1)
{
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(input.data());
    const int length = int(input.size());
    std::string modes(std::size_t(length), 'B');
    for (int index = 0; index < length; ++index) {
        const std::uint8_t byte = bytes[index];
        if (byte >= '0' && byte <= '9')
            modes[std::size_t(index)] = 'N';
        else if (in_alpha(byte) || (isGS1 && byte == '['))
            modes[std::size_t(index)] = 'A';
    }
    // Short runs cost more in their own segment than in the neighbouring one.
    const auto demoteShortRuns = [&](char from, char to) {
        int start = 0;
        while (start < length) {
            int end = start;
            while (end < length && modes[std::size_t(end)] == modes[std::size_t(start)])
                ++end;
            if (modes[std::size_t(start)] == from && end - start < 6) {
                for (int index = start; index < end; ++index)
                    modes[std::size_t(index)] = to;
            }
            start = end;
        }
    };
    demoteShortRuns('N', 'A');
    demoteShortRuns('A', 'B');
    return modes;
}

int estimate_binary_length(const std::string& modes, QByteArrayView input, bool isGS1)
{
    int bits = isGS1 ? 4 : 0;
    char current = 0;
    int positionInSegment = 0;
    for (std::size_t index = 0; index < modes.size(); ++index) {
        const char mode = modes[index];
        if (mode != current) {
            current = mode;
            positionInSegment = 0;
            bits += mode == 'N' ? 18 : mode == 'A' ? 17 : mode == 'K' ? 16 : 20;
        }
        switch (mode) {
        case 'N':
            bits += positionInSegment % 3 == 0 ? 4 : 3;
            ++positionInSegment;
            break;
        case 'A': {
            // In GS1 mode a literal '%' is sent twice.
            const int characters = (isGS1 && input[qsizetype(index)] == '%') ? 2 : 1;
            for (int character = 0; character < characters; ++character) {
                bits += positionInSegment % 2 == 0 ? 6 : 5;
                ++positionInSegment;
            }
            break;
        }
        case 'K':
            bits += 13;
            break;
        default:
            bits += 8;
            break;
        }
    }
    return bits;
}

int apply_bitmask(std::vector<std::uint8_t>& grid, int size)
{
    std::vector<std::uint8_t> colours(grid.size());
    int bestMask = 0;
    int bestPenalty = 0;
    for (int mask = 0; mask < 8; ++mask) {
        for (int row = 0; row < size; ++row) {
            for (int column = 0; column < size; ++column) {
                const std::uint8_t cell = grid[std::size_t(row * size + column)];
                std::uint8_t dark = cell & darkBit;
                if (cell < functionCell && maskCondition(mask, row, column))
                    dark ^= 1;
                colours[std::size_t(row * size + column)] = dark;
            }
        }
        const int penalty = evaluate(colours, size);
        if (mask == 0 || penalty < bestPenalty) {
            bestPenalty = penalty;
            bestMask = mask;
        }
    }
    for (int row = 0; row < size; ++row) {
        for (int column = 0; column < size; ++column) {
            std::uint8_t& cell = grid[std::size_t(row * size + column)];
            if (cell < functionCell && maskCondition(bestMask, row, column))
                cell ^= darkBit;
        }
    }
    return bestMask;
}

MatrixEncodeStatus encode(QByteArrayView input, ZBridge& record)
{
    record.clearMatrix();
    const bool isGS1 = record.inputMode == ZBridge::gs1InputMode;
    const std::string modes = define_mode(input, isGS1);
    const int estimatedBits = estimate_binary_length(modes, input, isGS1);
    const int baseLevel = (record.eccLevel >= levelL && record.eccLevel <= levelH) ? record.eccLevel : int(levelL);
    if (estimatedBits > 8 * qr_data_codewords(maximumVersion, baseLevel))
        return MatrixEncodeStatus::DataTooLong;

    int version = 1;
    while (8 * qr_data_codewords(version, baseLevel) < estimatedBits)
        ++version;
    if (record.sizeOption > version && record.sizeOption <= maximumVersion)
        version = record.sizeOption;
    int level = baseLevel;
    for (int higher = levelM; higher <= levelH; ++higher) {
        if (estimatedBits <= 8 * qr_data_codewords(version, higher))
            level = std::max(level, higher);
    }

    const int dataCodewords = qr_data_codewords(version, level);
    const std::vector<std::uint8_t> data = qr_binary(version, dataCodewords, modes, input, isGS1);
    const std::vector<std::uint8_t> codewords = add_ecc(data, version, dataCodewords, qr_blocks(version, level));

    Grid grid(symbolSize(version));
    setup_grid(grid, version);
    populate_grid(grid, codewords);
    const int mask = apply_bitmask(grid.cells, grid.size);
    add_format_info(grid, level, mask);
    if (version >= 7)
        add_version_info(grid, version);

    for (int row = 0; row < grid.size; ++row) {
        for (int column = 0; column < grid.size; ++column) {
            if (grid.at(row, column) & darkBit)
                record.zSetModuleWithYAndX(row, column);
        }
        record.rowHeights[row] = 1;
    }
    record.rows = grid.size;
    record.width = grid.size;
    record.height = grid.size;
    return MatrixEncodeStatus::Encoded;
}

} // namespace QREncoder
