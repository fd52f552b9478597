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

// The value of every alphanumeric character (ISO/IEC 18004, Table 5), 0 for other bytes.
constexpr std::array<std::uint8_t, 256> alphanumericValues = [] {
    std::array<std::uint8_t, 256> values{};
    for (int value = 0; value < 45; ++value)
        values[std::uint8_t(alphanumericCharacters[value])] = std::uint8_t(value);
    return values;
}();

int alphanumericValue(std::uint8_t byte)
{
    return alphanumericValues[byte];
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

// Bits most significant first, packed into codewords as they come.
class BitStream
{
public:
    explicit BitStream(int expectedCodewords) { m_bytes.reserve(std::size_t(expectedCodewords) + 8); }
    // Appends the bitCount (at most 24) low bits of value.
    void qr_bscan(int value, int bitCount)
    {
        m_pending = (m_pending << bitCount) | (std::uint32_t(value) & ((1u << bitCount) - 1));
        m_pendingBits += bitCount;
        while (m_pendingBits >= 8) {
            m_pendingBits -= 8;
            m_bytes.push_back(std::uint8_t(m_pending >> m_pendingBits));
        }
        m_size += bitCount;
    }
    int size() const { return m_size; }
    // The first count codewords, the last one filled up with zero bits and missing ones zero.
    std::vector<std::uint8_t> codewords(int count) const
    {
        std::vector<std::uint8_t> result = m_bytes;
        if (m_pendingBits > 0)
            result.push_back(std::uint8_t(m_pending << (8 - m_pendingBits)));
        result.resize(std::size_t(count), 0);
        return result;
    }

private:
    std::vector<std::uint8_t> m_bytes;
    std::uint32_t m_pending = 0;   // the bits not yet in m_bytes, in the low m_pendingBits bits
    int m_pendingBits = 0;
    int m_size = 0;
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
    BitStream stream(dataCodewords);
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

    std::vector<std::uint8_t> stream(std::size_t(totalCodewords), 0);
    // The check codewords of block b, the one sent first last, at checks[b · checkPerBlock …].
    std::vector<std::uint8_t> checks(std::size_t(blocks * checkPerBlock), 0);
    int offset = 0;
    for (int block = 0; block < blocks; ++block) {
        const int length = shortLength + (block >= blocks - longBlocks ? 1 : 0);
        for (int column = 0; column < length; ++column) {
            // Column shortLength holds only the long blocks' last codewords.
            const int position = column < shortLength ? column * blocks + block
                                                      : shortLength * blocks + block - (blocks - longBlocks);
            stream[std::size_t(position)] = data[std::size_t(offset + column)];
        }
        encoder.encodeDataWithLengthTo(data.data() + offset, length, checks.data() + block * checkPerBlock);
        offset += length;
    }
    for (int column = 0; column < checkPerBlock; ++column) {
        for (int block = 0; block < blocks; ++block)
            stream[std::size_t(dataCodewords + column * blocks + block)]
                = checks[std::size_t(block * checkPerBlock + checkPerBlock - 1 - column)];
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
    // The next bit: the codeword and its bit; the remainder bits after the last codeword are light.
    const std::uint8_t* codeword = codewords.data();
    const std::uint8_t* const end = codeword + codewords.size();
    unsigned bitMask = 0x80;
    for (int right = size - 1; right >= 1; right -= 2) {
        if (right == 6)
            right = 5;
        const bool isUpwards = ((right + 1) & 2) == 0;
        for (int step = 0; step < size; ++step) {
            const int row = isUpwards ? size - 1 - step : step;
            for (int offset = 0; offset < 2; ++offset) {
                std::uint8_t& cell = grid.at(row, right - offset);
                if (cell >= functionCell)
                    continue;
                if (codeword == end) {
                    cell = 0;
                    continue;
                }
                cell = (*codeword & bitMask) ? darkBit : 0;
                bitMask >>= 1;
                if (bitMask == 0) {
                    bitMask = 0x80;
                    ++codeword;
                }
            }
        }
    }
}

constexpr bool maskCondition(int mask, int row, int column)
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

// The mask choice works on bit lines: one bit per module, 64 modules to a word, bit c of word
// c / 64 for module c, so that one word operation handles up to 64 lines at once.
constexpr int wordBits = 64;
constexpr int maximumSize = 17 + 4 * maximumVersion;
constexpr int maximumWords = (maximumSize + wordBits - 1) / wordBits;
using Word = std::uint64_t;

// Every mask repeats after 12 rows and after 12 columns (its periods are 2, 3, 4 and 6).
constexpr int maskPeriod = 12;
using MaskPatterns = std::array<std::array<std::array<Word, maximumWords>, maskPeriod>, 8>;

// Along rows: [mask][row mod 12] holds bit c for every column c the mask inverts in that row.
// Along columns: [mask][column mod 12] holds bit r for every row r it inverts in that column.
constexpr MaskPatterns makeMaskPatterns(bool isAlongRows)
{
    MaskPatterns patterns{};
    for (int mask = 0; mask < 8; ++mask) {
        for (int line = 0; line < maskPeriod; ++line) {
            for (int module = 0; module < maximumWords * wordBits; ++module) {
                if (isAlongRows ? maskCondition(mask, line, module) : maskCondition(mask, module, line))
                    patterns[std::size_t(mask)][std::size_t(line)][std::size_t(module / wordBits)] |= Word(1) << (module % wordBits);
            }
        }
    }
    return patterns;
}

constexpr MaskPatterns rowMaskPatterns = makeMaskPatterns(true);
constexpr MaskPatterns columnMaskPatterns = makeMaskPatterns(false);

// Transposes a 64 × 64 bit block in place: bit c of block[r] trades places with bit r of block[c]
// (Hacker's Delight, 7-3).
void transposeBlock(Word* block)
{
    Word swapMask = 0x00000000FFFFFFFFull;
    for (int width = 32; width != 0; width >>= 1, swapMask ^= swapMask << width) {
        for (int k = 0; k < wordBits; k = ((k | width) + 1) & ~width) {
            const Word exchange = ((block[k] >> width) ^ block[k | width]) & swapMask;
            block[k] ^= exchange << width;
            block[k | width] ^= exchange;
        }
    }
}

// A square of size × size modules as bit lines of Words words each, padded with zero bits and
// zero lines up to whole words in both directions.
template <int Words>
struct BitSquare
{
    std::array<Word, Words * wordBits * Words> words{};

    Word* line(int index) { return words.data() + index * Words; }
    const Word* line(int index) const { return words.data() + index * Words; }

    BitSquare transposed() const
    {
        BitSquare result;
        std::array<Word, wordBits> block;
        for (int blockRow = 0; blockRow < Words; ++blockRow) {
            for (int blockColumn = 0; blockColumn < Words; ++blockColumn) {
                for (int index = 0; index < wordBits; ++index)
                    block[std::size_t(index)] = line(blockRow * wordBits + index)[blockColumn];
                transposeBlock(block.data());
                for (int index = 0; index < wordBits; ++index)
                    result.line(blockColumn * wordBits + index)[blockRow] = block[std::size_t(index)];
            }
        }
        return result;
    }
};

// The number of set bits. The baseline x86-64 target has no population-count instruction, so
// std::popcount is a library call; these two are inline.
// For words with few bits set, as the run and finder-like words mostly are: one step per bit.
int sparseBitCount(Word word)
{
    int count = 0;
    for (; word != 0; word &= word - 1)
        ++count;
    return count;
}

// For any word: sums of bit pairs, nibbles and bytes, then of all bytes at once.
int bitCount(Word word)
{
    word -= (word >> 1) & 0x5555555555555555ull;
    word = (word & 0x3333333333333333ull) + ((word >> 2) & 0x3333333333333333ull);
    word = (word + (word >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    return int((word * 0x0101010101010101ull) >> 56);
}

// The run and finder-like penalties of every line crossing the given lines: lines[j] holds module
// j of each crossing line, so the crossing lines are scanned side by side, one bit each.
//
// Runs: a module counts when it continues the run before it, and so does the first module of a
// line; a stretch of at least six counting modules costs their number plus three. A stretch of c
// counting modules holds c − 5 windows of six, and each stretch has one first such window, so the
// cost is the number of all-counting windows of six plus eight for each one that starts a stretch.
// Finder-like: dark, light, three dark, light, dark, ending anywhere from the seventh module to
// the last but one, 40 each.
template <int Words>
int crossingPenalty(const Word* lines, int size, const Word* valid)
{
    // counting[k]: the crossing lines whose modules j − k … j all count.
    Word counting[7][Words] = {};
    int windows = 0;
    int stretches = 0;
    int finderLike = 0;
    for (int j = 0; j < size; ++j) {
        const Word* current = lines + j * Words;
        for (int word = 0; word < Words; ++word) {
            const Word counts = j == 0 ? valid[word] : ~(current[word] ^ current[word - Words]) & valid[word];
            for (int k = 6; k > 0; --k)
                counting[k][word] = counting[k - 1][word] & counts;
            counting[0][word] = counts;
            windows += sparseBitCount(counting[5][word]);
            stretches += sparseBitCount(counting[5][word] & ~counting[6][word]);
            if (j >= 6 && j <= size - 2) {
                const Word* first = current - 6 * Words;
                finderLike += sparseBitCount(first[word] & ~first[word + Words] & first[word + 2 * Words] & first[word + 3 * Words]
                                             & first[word + 4 * Words] & ~first[word + 5 * Words] & current[word]);
            }
        }
    }
    return windows + 8 * stretches + 40 * finderLike;
}

// The masked modules of one direction: lines of the dark bits with the mask's pattern applied to
// the data cells.
template <int Words>
void applyPattern(const BitSquare<Words>& dark, const BitSquare<Words>& data, const MaskPatterns::value_type& pattern,
                  int size, BitSquare<Words>& masked)
{
    for (int line = 0, phase = 0; line < size; ++line, phase = phase + 1 == maskPeriod ? 0 : phase + 1) {
        for (int word = 0; word < Words; ++word)
            masked.line(line)[word] = dark.line(line)[word] ^ (pattern[std::size_t(phase)][std::size_t(word)] & data.line(line)[word]);
    }
}

// The mask with the lowest penalty (runs, finder-like patterns, balance of dark and light), lower
// numbers winning ties.
template <int Words>
int chooseMask(const std::vector<std::uint8_t>& grid, int size)
{
    BitSquare<Words> darkRows;
    BitSquare<Words> dataRows;
    for (int row = 0; row < size; ++row) {
        const std::uint8_t* cells = grid.data() + row * size;
        for (int column = 0; column < size; ++column) {
            darkRows.line(row)[column / wordBits] |= Word(cells[column] & darkBit) << (column % wordBits);
            dataRows.line(row)[column / wordBits] |= Word(cells[column] < functionCell) << (column % wordBits);
        }
    }
    const BitSquare<Words> darkColumns = darkRows.transposed();
    const BitSquare<Words> dataColumns = dataRows.transposed();
    Word valid[Words];
    for (int word = 0; word < Words; ++word) {
        const int bits = std::clamp(size - word * wordBits, 0, wordBits);
        valid[word] = bits == wordBits ? ~Word(0) : (Word(1) << bits) - 1;
    }

    BitSquare<Words> rows;
    BitSquare<Words> columns;
    int bestMask = 0;
    int bestPenalty = 0;
    for (int mask = 0; mask < 8; ++mask) {
        applyPattern(darkRows, dataRows, rowMaskPatterns[std::size_t(mask)], size, rows);
        applyPattern(darkColumns, dataColumns, columnMaskPatterns[std::size_t(mask)], size, columns);
        // Down the rows lie the columns, and the other way round.
        int penalty = crossingPenalty<Words>(rows.words.data(), size, valid)
            + crossingPenalty<Words>(columns.words.data(), size, valid);
        int darkModules = 0;
        for (int line = 0; line < size; ++line) {
            for (int word = 0; word < Words; ++word)
                darkModules += bitCount(rows.line(line)[word]);
        }
        const int percent = (100 * darkModules) / (size * size);
        const int deviation = percent <= 50 ? (50 - percent) / 5 : (percent - 50) / 5;
        penalty += 10 * deviation;
        if (mask == 0 || penalty < bestPenalty) {
            bestPenalty = penalty;
            bestMask = mask;
        }
    }
    return bestMask;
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
    Q_ASSERT(size > 0 && size <= maximumSize && grid.size() == std::size_t(size * size));
    const int words = (size + wordBits - 1) / wordBits;
    const int bestMask = words == 1 ? chooseMask<1>(grid, size) : words == 2 ? chooseMask<2>(grid, size) : chooseMask<3>(grid, size);
    for (int row = 0; row < size; ++row) {
        const auto& pattern = rowMaskPatterns[std::size_t(bestMask)][std::size_t(row % maskPeriod)];
        std::uint8_t* cells = grid.data() + row * size;
        for (int column = 0; column < size; ++column) {
            const bool isInverted = (pattern[std::size_t(column / wordBits)] >> (column % wordBits)) & 1;
            cells[column] ^= std::uint8_t(isInverted && cells[column] < functionCell);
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

    for (int row = 0; row < grid.size; ++row)
        record.setRowFromCells(row, &grid.at(row, 0), grid.size);
    record.rowHeights.assign(size_t(grid.size), 1);
    record.rows = grid.size;
    record.width = grid.size;
    record.height = grid.size;
    return MatrixEncodeStatus::Encoded;
}

} // namespace QREncoder
