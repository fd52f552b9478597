/*
 * Turns bytes into a Data Matrix symbol drawn in a ZBridge record. encode() drives it: dm200encode
 * has CodewordEncoder write the codewords, switching between six modes as look_ahead_test advises,
 * and finishBase256Fields completes the binary fields. encode() then picks a size from
 * symbolTable, add_tail pads the data, ecc200 appends the check codewords, and writeSymbol draws
 * the borders and places the bits. The order matters: padding depends on the chosen size, and the
 * checks are computed over the padded data.
 */
#include "Barcodes/Matrix/DataMatrixEncoder.h"

#include "Barcodes/Matrix/ReedSolomonEncoder.h"

#include <QtGlobal>

#include <array>

namespace DataMatrixEncoder {

namespace {

// ISO/IEC 16022, Table 7, in the order the size choice walks through (R = rectangular).
constexpr SymbolAttributes symbolTable[symbolSizeCount] = {
    {10, 10, 10, 10, 3, 3, 5},          //  0
    {12, 12, 12, 12, 5, 5, 7},          //  1
    {8, 18, 8, 18, 5, 5, 7},            //  2 R
    {14, 14, 14, 14, 8, 8, 10},         //  3
    {8, 32, 8, 16, 10, 10, 11},         //  4 R
    {16, 16, 16, 16, 12, 12, 12},       //  5
    {12, 26, 12, 26, 16, 16, 14},       //  6 R
    {18, 18, 18, 18, 18, 18, 14},       //  7
    {20, 20, 20, 20, 22, 22, 18},       //  8
    {12, 36, 12, 18, 22, 22, 18},       //  9 R
    {22, 22, 22, 22, 30, 30, 20},       // 10
    {16, 36, 16, 18, 32, 32, 24},       // 11 R
    {24, 24, 24, 24, 36, 36, 24},       // 12
    {26, 26, 26, 26, 44, 44, 28},       // 13
    {16, 48, 16, 24, 49, 49, 28},       // 14 R
    {32, 32, 16, 16, 62, 62, 36},       // 15
    {36, 36, 18, 18, 86, 86, 42},       // 16
    {40, 40, 20, 20, 114, 114, 48},     // 17
    {44, 44, 22, 22, 144, 144, 56},     // 18
    {48, 48, 24, 24, 174, 174, 68},     // 19
    {52, 52, 26, 26, 204, 102, 42},     // 20
    {64, 64, 16, 16, 280, 140, 56},     // 21
    {72, 72, 18, 18, 368, 92, 36},      // 22
    {80, 80, 20, 20, 456, 114, 48},     // 23
    {88, 88, 22, 22, 576, 144, 56},     // 24
    {96, 96, 24, 24, 696, 174, 68},     // 25
    {104, 104, 26, 26, 816, 136, 56},   // 26
    {120, 120, 20, 20, 1050, 175, 68},  // 27
    {132, 132, 22, 22, 1304, 163, 62},  // 28
    {144, 144, 24, 24, 1558, 156, 62},  // 29
};

// Size numbers 1-30 (the 24 square sizes from the smallest, then the six rectangles) to indices.
constexpr int intsymbol[symbolSizeCount] = {
    0, 1, 3, 5, 7, 8, 10, 12, 13, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29,
    2, 4, 6, 9, 11, 14,
};

constexpr int padCodeword = 129;
// The pairs 00 to 99 take codewords 130 to 229, directly below the first latch.
constexpr int digitPairBase = 130;
constexpr int latchToC40 = 230;
constexpr int latchToBase256 = 231;
constexpr int fnc1Codeword = 232;
constexpr int readerProgrammingCodeword = 234;
constexpr int upperShift = 235;
constexpr int latchToX12 = 238;
constexpr int latchToText = 239;
constexpr int latchToEdifact = 240;
constexpr int unlatchCodeword = 254;
// Free for this use: the bytes EDIFACT accepts, 32 to 94, give every six-bit value except 31.
constexpr int edifactUnlatchValue = 31;
constexpr int c40UpperShiftValue = 30;
constexpr int c40Fnc1Value = 27;

// One entry of the C40 or Text character set: the shift set (0 basic, 1-3 Shift 1-3) and the value.
struct TripletCharacter
{
    std::uint8_t shift;
    std::uint8_t value;
};
using TripletTable = std::array<TripletCharacter, 128>;

// ISO/IEC 16022, Tables C.1 and C.2: C40 has the capital letters in its basic set and the small
// ones in Shift 3; Text swaps the two.
constexpr TripletTable makeTripletTable(bool isText)
{
    TripletTable table{};
    for (int byte = 0; byte < 128; ++byte) {
        TripletCharacter entry{};
        const bool isBasicLetter = isText ? (byte >= 'a' && byte <= 'z') : (byte >= 'A' && byte <= 'Z');
        const bool isShiftedLetter = isText ? (byte >= 'A' && byte <= 'Z') : (byte >= 'a' && byte <= 'z');
        // The basic set has the space at 3, the digits at 4 to 13 and its letters at 14 to 39,
        // which leaves 0 to 2 for the shifts. In C40 'A' is 0x41 & 0x1F = 1, then 1 - 1 + 14 = 14.
        if (byte < 32)
            entry = {1, std::uint8_t(byte)};
        else if (byte == ' ')
            entry = {0, 3};
        else if (byte >= '0' && byte <= '9')
            entry = {0, std::uint8_t(byte - '0' + 4)};
        else if (isBasicLetter)
            entry = {0, std::uint8_t((byte & 0x1F) - 1 + 14)};
        else if (byte >= 33 && byte <= 47)
            entry = {2, std::uint8_t(byte - 33)};
        else if (byte >= 58 && byte <= 64)
            entry = {2, std::uint8_t(byte - 58 + 15)};
        else if (byte >= 91 && byte <= 95)
            entry = {2, std::uint8_t(byte - 91 + 22)};
        else if (byte == 96)
            entry = {3, 0};
        else if (isShiftedLetter)
            entry = {3, std::uint8_t(byte & 0x1F)};
        else
            entry = {3, std::uint8_t(byte - 123 + 27)};   // { | } ~ DEL
        table[byte] = entry;
    }
    return table;
}

// Both tables are indexed by seven-bit values, so a byte above 127 must be reduced before the
// lookup.
constexpr TripletTable c40Table = makeTripletTable(false);
constexpr TripletTable textTable = makeTripletTable(true);

bool isDigit(std::uint8_t byte)
{
    return byte >= '0' && byte <= '9';
}

bool isx12(std::uint8_t byte)
{
    return byte == 13 || byte == '*' || byte == '>' || byte == ' ' || isDigit(byte) || (byte >= 'A' && byte <= 'Z');
}

// Needs a byte that isx12 accepts: anything else would fall through to the letter formula and give
// a meaningless value.
int x12Value(std::uint8_t byte)
{
    switch (byte) {
    case 13: return 0;
    case '*': return 1;
    case '>': return 2;
    case ' ': return 3;
    default: break;
    }
    return isDigit(byte) ? byte - '0' + 4 : byte - 'A' + 14;
}

// The ignored flag gives this test the signature of isEdifact, so that inSet can take either.
bool isX12Set(std::uint8_t byte, bool)
{
    return isx12(byte);
}

bool isEdifact(std::uint8_t byte, bool isGS1)
{
    // FNC1 has no EDIFACT value.
    return byte >= 32 && byte <= 94 && !(isGS1 && byte == '[');
}

// Codewords with a mark for those that belong to a Base256 field (randomised later).
struct CodewordStream
{
    // The two vectors always have the same length; append and truncate change both together.
    std::vector<std::uint8_t> codewords;
    std::vector<bool> isBase256;

    int size() const { return int(codewords.size()); }
    void append(int codeword, bool base256 = false)
    {
        Q_ASSERT(codeword >= 0 && codeword <= 255);
        codewords.push_back(std::uint8_t(codeword));
        isBase256.push_back(base256);
    }
    // Takes back a latch or the codewords of an unfinished character. The length must not exceed
    // the current size, or zeros would be added instead.
    void truncate(int length)
    {
        codewords.resize(length);
        isBase256.resize(length);
    }
};

// Writes the input as data codewords, without padding or Base256 lengths. It refers to the input
// and does not copy it, so the bytes must outlive the encoder.
class CodewordEncoder
{
public:
    CodewordEncoder(QByteArrayView input, bool isGS1)
        : m_input(reinterpret_cast<const std::uint8_t*>(input.data()))
        , m_view(input)
        , m_length(int(input.size()))
        , m_isGS1(isGS1)
    {
    }

    // Returns false when the stream grows far beyond the largest symbol, and then leaves lastMode
    // unwritten. On success add_tail needs that mode to know whether an unlatch is still due.
    bool run(CodewordStream& stream, int* lastMode);

private:
    // A range that passes the end of the input fails, so success also guarantees that this many
    // bytes are left.
    bool inSet(int from, int count, bool (*test)(std::uint8_t, bool)) const
    {
        if (from + count > m_length)
            return false;
        for (int index = from; index < from + count; ++index) {
            if (!test(m_input[index], m_isGS1))
                return false;
        }
        return true;
    }
    void appendAscii(CodewordStream& stream, int& position) const;
    void appendTripletValues(std::uint8_t byte, bool isText);
    void flushTriplets(CodewordStream& stream);
    void flushEdifact(CodewordStream& stream);

    const std::uint8_t* m_input;
    QByteArrayView m_view;
    int m_length;
    bool m_isGS1;
    std::vector<int> m_values;   // the C40, Text, X12 or EDIFACT values not yet written
};

// Writes one ASCII step and moves the position past the bytes used. Two digits share a codeword
// (42 gives 130 + 42 = 172), while a byte above 127 needs two (200 gives 235 and 73).
void CodewordEncoder::appendAscii(CodewordStream& stream, int& position) const
{
    const std::uint8_t byte = m_input[position];
    if (isDigit(byte) && position + 1 < m_length && isDigit(m_input[position + 1])) {
        stream.append(digitPairBase + (byte - '0') * 10 + (m_input[position + 1] - '0'));
        position += 2;
        return;
    }
    // In GS1 input the opening bracket stands for FNC1, not for itself.
    if (m_isGS1 && byte == '[') {
        stream.append(fnc1Codeword);
    } else if (byte > 127) {
        stream.append(upperShift);
        stream.append(byte - 127);
    } else {
        stream.append(byte + 1);
    }
    ++position;
}

// One character gives one to four values. In C40 'A' gives 14, 'a' gives 2 and 1, and byte 225
// gives 1 and 30 as upper shift, then 2 and 1 for the remaining 97.
void CodewordEncoder::appendTripletValues(std::uint8_t byte, bool isText)
{
    const TripletTable& table = isText ? textTable : c40Table;
    if (m_isGS1 && byte == '[') {
        m_values.push_back(1);
        m_values.push_back(c40Fnc1Value);
        return;
    }
    if (byte > 127) {
        m_values.push_back(1);
        m_values.push_back(c40UpperShiftValue);
        byte = std::uint8_t(byte - 128);
    }
    const TripletCharacter entry = table[byte];
    // Shift sets 1 to 3 are announced by the values 0 to 2.
    if (entry.shift > 0)
        m_values.push_back(entry.shift - 1);
    m_values.push_back(entry.value);
}

// Packs each complete group of three values into two codewords and keeps the rest, at most two
// values, for later. "ABC" is 14, 15, 16: 22400 + 600 + 16 + 1 = 23017, written as 89 and 233. The
// largest group, three times 39, gives 64000, so the first codeword is at most 250 and cannot be
// mistaken for the unlatch 254.
void CodewordEncoder::flushTriplets(CodewordStream& stream)
{
    std::size_t used = 0;
    while (m_values.size() - used >= 3) {
        const int packed = 1600 * m_values[used] + 40 * m_values[used + 1] + m_values[used + 2] + 1;
        stream.append(packed / 256);
        stream.append(packed % 256);
        used += 3;
    }
    m_values.erase(m_values.begin(), m_values.begin() + std::ptrdiff_t(used));
}

// Writes the buffered EDIFACT values, zero bits filling the last codeword (ISO/IEC 16022, 5.2.8).
void CodewordEncoder::flushEdifact(CodewordStream& stream)
{
    // Up to four six-bit values fill 24 bits from the top, and only the codewords they reach are
    // written. "ABC" with the unlatch is 1, 2, 3, 31, which gives 4, 32 and 223.
    std::uint32_t bits = 0;
    for (std::size_t index = 0; index < 4; ++index)
        bits = (bits << 6) | std::uint32_t(index < m_values.size() ? m_values[index] : 0);
    const int codewordCount = int((m_values.size() * 6 + 7) / 8);
    for (int index = 0; index < codewordCount; ++index)
        stream.append(int((bits >> (16 - 8 * index)) & 0xFF));
    m_values.clear();
}

// Runs the modes as a state machine. A latch or unlatch consumes no input, so the next turn
// decides afresh at the same byte. Every other mode is left to ASCII, which is therefore passed
// through between any two of them.
bool CodewordEncoder::run(CodewordStream& stream, int* lastMode)
{
    int mode = asciiMode;
    int position = 0;
    // Where the C40, Text or X12 value buffer was last empty after whole characters: the end of
    // the data goes back there when it leaves values that make no whole triplet.
    int wholeCharactersPosition = 0;
    int wholeCharactersCodewords = 0;
    // The stream size just after the latest Base256 latch; finding the same size later means that
    // the field is still empty.
    int base256RunStart = -1;

    while (position < m_length) {
        // Far beyond the largest symbol: no need to look at the rest.
        if (stream.size() > maximumDataCodewords + 2)
            return false;
        switch (mode) {
        case asciiMode: {
            // Digit pairs are taken before the look-ahead is asked, so digits met in ASCII are
            // paired even where it would prefer another mode.
            const std::uint8_t byte = m_input[position];
            if (isDigit(byte) && position + 1 < m_length && isDigit(m_input[position + 1])) {
                appendAscii(stream, position);
                break;
            }
            // X12 repeats the three-byte test below before each triplet. Without it here, a latch
            // could be undone at once with the same byte still waiting, and the loop would add
            // latches and unlatches until it gave up.
            int nextMode = look_ahead_test(m_view, position, asciiMode, m_isGS1);
            // X12 and EDIFACT cannot write every byte: enter them only for a run they can hold
            // up to the next point where they may be left.
            if ((nextMode == x12Mode && !inSet(position, 3, isX12Set))
                || (nextMode == edifactMode && !inSet(position, 3, isEdifact)))
                nextMode = asciiMode;
            switch (nextMode) {
            case c40Mode: stream.append(latchToC40); break;
            case textMode: stream.append(latchToText); break;
            case x12Mode: stream.append(latchToX12); break;
            case edifactMode: stream.append(latchToEdifact); break;
            case base256Mode:
                stream.append(latchToBase256);
                base256RunStart = stream.size();
                break;
            default:
                appendAscii(stream, position);
                break;
            }
            if (nextMode != asciiMode) {
                // The new mode starts at this same byte with an empty buffer, so the point to
                // return to lies directly after the latch.
                mode = nextMode;
                m_values.clear();
                wholeCharactersPosition = position;
                wholeCharactersCodewords = stream.size();
            }
            break;
        }
        case c40Mode:
        case textMode:
        case x12Mode: {
            // The mode can change only between triplets, because an unlatch is recognised only
            // where a new codeword pair would start. X12 also returns to ASCII when fewer than
            // three of its characters follow; with one value per character, its buffer is thus
            // empty when the data ends.
            if (m_values.empty()) {
                int nextMode = look_ahead_test(m_view, position, mode, m_isGS1);
                if (mode == x12Mode && !inSet(position, 3, isX12Set))
                    nextMode = asciiMode;
                if (nextMode != mode) {
                    stream.append(unlatchCodeword);
                    mode = asciiMode;
                    break;
                }
            }
            const std::uint8_t byte = m_input[position++];
            if (mode == x12Mode)
                m_values.push_back(x12Value(byte));
            else
                appendTripletValues(byte, mode == textMode);
            flushTriplets(stream);
            // Empty means that a character and a triplet end together. In C40 'a' gives two
            // values, so it takes three of them to get back here.
            if (m_values.empty()) {
                wholeCharactersPosition = position;
                wholeCharactersCodewords = stream.size();
            }
            break;
        }
        case edifactMode: {
            // Only here can the mode be left: the unlatch becomes the fourth value, the group
            // fills three whole codewords, and ASCII resumes on a codeword boundary.
            if (m_values.size() == 3) {
                const int nextMode = look_ahead_test(m_view, position, mode, m_isGS1);
                // Staying commits the next four bytes: this group's last and the next group's first three.
                if (nextMode != edifactMode || !inSet(position, 4, isEdifact)) {
                    m_values.push_back(edifactUnlatchValue);
                    flushEdifact(stream);
                    mode = asciiMode;
                    break;
                }
            }
            const std::uint8_t byte = m_input[position++];
            Q_ASSERT(isEdifact(byte, m_isGS1));
            // The low six bits are the value: 'A' (65) becomes 1 and a space stays 32.
            m_values.push_back(byte & 0x3F);
            if (m_values.size() == 4)
                flushEdifact(stream);
            break;
        }
        case base256Mode: {
            const int nextMode = look_ahead_test(m_view, position, mode, m_isGS1);
            // Leaving needs no unlatch codeword, because the length that finishBase256Fields
            // inserts tells where the field ends. FNC1 cannot be written inside a field, so its
            // bracket closes the field in GS1 input.
            if (nextMode != base256Mode || (m_isGS1 && m_input[position] == '[')) {
                mode = asciiMode;
                // A latch with no byte after it would read as a field running to the end of the symbol.
                if (stream.size() == base256RunStart) {
                    stream.truncate(stream.size() - 1);
                    // From ASCII the look-ahead would choose Base256 here again, for ever: this
                    // byte goes in ASCII.
                    appendAscii(stream, position);
                }
                break;
            }
            stream.append(m_input[position++], true);
            break;
        }
        default:
            Q_ASSERT(false);
            return false;
        }
    }

    switch (mode) {
    case c40Mode:
    case textMode:
    case x12Mode:
        if (!m_values.empty()) {
            // Values that make no whole triplet: finish the data from the last whole character on
            // in ASCII instead (ISO/IEC 16022, 5.2.5.2).
            stream.truncate(wholeCharactersCodewords);
            m_values.clear();
            stream.append(unlatchCodeword);
            position = wholeCharactersPosition;
            while (position < m_length)
                appendAscii(stream, position);
            // The unlatch is already written, and add_tail must not write a second one.
            mode = asciiMode;
        }
        break;
    case edifactMode:
        // Three values wait here, because bytes are committed in groups: three at the latch, then
        // four at each decision to stay. The unlatch completes the last group.
        m_values.push_back(edifactUnlatchValue);
        flushEdifact(stream);
        mode = asciiMode;
        break;
    case base256Mode:
        if (stream.size() == base256RunStart) {
            stream.truncate(stream.size() - 1);
            mode = asciiMode;
        }
        break;
    default:
        break;
    }
    *lastMode = mode;
    return true;
}

// Inserts the length of every Base256 field before it and randomises the fields with the
// 255-state algorithm (ISO/IEC 16022, 5.2.9 and Annex B.1).
std::vector<std::uint8_t> finishBase256Fields(const CodewordStream& stream)
{
    // Built as a copy, since each inserted length moves everything behind it. The lengths are
    // marked as Base256 as well, because they are randomised with their field.
    std::vector<std::uint8_t> codewords;
    std::vector<bool> isBase256;
    codewords.reserve(stream.codewords.size() + 8);
    int index = 0;
    while (index < stream.size()) {
        if (!stream.isBase256[index]) {
            codewords.push_back(stream.codewords[index]);
            isBase256.push_back(false);
            ++index;
            continue;
        }
        int runEnd = index;
        while (runEnd < stream.size() && stream.isBase256[runEnd])
            ++runEnd;
        const int runLength = runEnd - index;
        // Up to 249 bytes need one length codeword. A field of 300 needs two: 300 / 250 + 249 =
        // 250, then 300 % 250 = 50.
        if (runLength < 250) {
            codewords.push_back(std::uint8_t(runLength));
            isBase256.push_back(true);
        } else {
            codewords.push_back(std::uint8_t(runLength / 250 + 249));
            codewords.push_back(std::uint8_t(runLength % 250));
            isBase256.push_back(true);
            isBase256.push_back(true);
        }
        for (; index < runEnd; ++index) {
            codewords.push_back(stream.codewords[index]);
            isBase256.push_back(true);
        }
    }
    // Must wait until all lengths are in, because the added number depends on the final position.
    // A length of 3 in second place becomes 3 + 298 % 255 + 1 = 47. The sum is at most 510, so one
    // subtraction brings it back into a byte.
    for (std::size_t offset = 0; offset < codewords.size(); ++offset) {
        if (!isBase256[offset])
            continue;
        const int position = int(offset) + 1;
        int value = codewords[offset] + ((149 * position) % 255) + 1;
        if (value > 255)
            value -= 256;
        codewords[offset] = std::uint8_t(value);
    }
    return codewords;
}

// Fills the free data codewords: an unlatch when the data ends in C40, Text or X12, then the pad
// codeword, the later ones randomised with the 253-state algorithm (ISO/IEC 16022, 5.2.3, Annex B.1).
void add_tail(std::vector<std::uint8_t>& codewords, int position, int freeCodewords, int lastMode)
{
    // Data that fills the symbol exactly leaves nothing to write here, and a closing C40, Text or
    // X12 part then ends without an unlatch.
    const int end = position + freeCodewords;
    if (position < end && (lastMode == c40Mode || lastMode == textMode || lastMode == x12Mode))
        codewords[position++] = unlatchCodeword;
    if (position < end)
        codewords[position++] = padCodeword;
    // The input "1" is codeword 50 in a symbol with room for three. The plain 129 follows, and the
    // third is 129 + 447 % 253 + 1 = 324, less 254, which is 70. Results stay between 1 and 254.
    for (; position < end; ++position) {
        int value = padCodeword + ((149 * (position + 1)) % 253) + 1;
        if (value > 254)
            value -= 254;
        codewords[position] = std::uint8_t(value);
    }
}

// Error correction of every interleaved block; the check codewords follow the data codewords.
// In the 144 × 144 symbol the blocks' check codewords start with those of blocks 8 and 9.
void ecc200(std::vector<std::uint8_t>& codewords, int dataCodewords, int dataBlock, int checkBlock, bool skew)
{
    // The added 2 matters for the largest size alone: 1558 data codewords are two short of ten
    // blocks of 156, and 1560 / 156 gives 10. For the other sizes it does not change the quotient.
    const int blocks = (dataCodewords + 2) / dataBlock;
    ReedSolomonEncoder encoder(301);
    encoder.setNumberOfSymbolsWithIndex(checkBlock, 1);
    std::vector<std::uint8_t> blockData;
    std::vector<std::uint8_t> check(std::size_t(checkBlock), 0);
    for (int block = 0; block < blocks; ++block) {
        blockData.clear();
        // Codewords are dealt to the blocks in turn. In the largest symbol blocks 0 to 7 get 156
        // of them and blocks 8 and 9 get 155.
        for (int index = block; index < dataCodewords; index += blocks)
            blockData.push_back(codewords[index]);
        encoder.encodeDataWithLengthTo(blockData.data(), int(blockData.size()), check.data());
        // The encoder's array is read from its end, so its last element is placed first.
        int source = checkBlock - 1;
        for (int index = block; index < checkBlock * blocks; index += blocks) {
            int target = dataCodewords + index;
            // There the data ends on a codeword of block 7, so the checks carry on with block 8:
            // its first one goes to offset 8 - 8 = 0 and that of block 0 to offset 2.
            if (skew)
                target += block < 8 ? 2 : -8;
            codewords[target] = check[source--];
        }
    }
}

// Module placement of ISO/IEC 16022, Annex F: every cell of the mapping matrix gets the number of
// its codeword and bit (codeword × 8 + bit, bit 7 the most significant), or a fixed colour.
class Placement
{
public:
    static constexpr int unfilled = -1;
    static constexpr int fixedLight = -2;
    static constexpr int fixedDark = -3;

    // The layout follows from the size alone and is complete once the constructor returns; the
    // codeword values are looked up later, in writeSymbol.
    Placement(int rows, int columns)
        : m_rows(rows)
        , m_columns(columns)
        , m_cells(std::size_t(rows * columns), unfilled)
    {
        run();
    }
    int cell(int row, int column) const { return m_cells[std::size_t(row * m_columns + column)]; }

private:
    int& at(int row, int column) { return m_cells[std::size_t(row * m_columns + column)]; }

    // Coordinates above or left of the matrix wrap to the opposite edge, with a shift that depends
    // on the size. In a 10 × 10 matrix row 2, column -2 becomes column 8 and row 2 + 4 - 14 % 8 =
    // 0. The row is wrapped first because its shift can push the column below zero.
    void module(int row, int column, int codeword, int bit)
    {
        if (row < 0) {
            row += m_rows;
            column += 4 - ((m_rows + 4) % 8);
        }
        if (column < 0) {
            column += m_columns;
            row += 4 - ((m_columns + 4) % 8);
        }
        at(row, column) = codeword * 8 + bit;
    }

    // The regular shape: the eight bits of one codeword, most significant first.
    void utah(int row, int column, int codeword)
    {
        // The given row and column are those of the lower right module, bit 0. The shape has two
        // modules in its top row and three in each of the two below.
        module(row - 2, column - 2, codeword, 7);
        module(row - 2, column - 1, codeword, 6);
        module(row - 1, column - 2, codeword, 5);
        module(row - 1, column - 1, codeword, 4);
        module(row - 1, column, codeword, 3);
        module(row, column - 2, codeword, 2);
        module(row, column - 1, codeword, 1);
        module(row, column, codeword, 0);
    }

    // The first position listed takes the most significant bit. Negative positions are resolved
    // here, so module() gets coordinates inside the matrix and does not shift them.
    void corner(const int (&positions)[8][2], int codeword)
    {
        for (int bit = 0; bit < 8; ++bit) {
            int row = positions[bit][0];
            int column = positions[bit][1];
            row = row < 0 ? m_rows + row : row;
            column = column < 0 ? m_columns + column : column;
            module(row, column, codeword, 7 - bit);
        }
    }

    void run()
    {
        // Negative numbers count from the far edge (-1 the last row or column).
        static constexpr int cornerA[8][2] = {{-1, 0}, {-1, 1}, {-1, 2}, {0, -2}, {0, -1}, {1, -1}, {2, -1}, {3, -1}};
        static constexpr int cornerB[8][2] = {{-3, 0}, {-2, 0}, {-1, 0}, {0, -4}, {0, -3}, {0, -2}, {0, -1}, {1, -1}};
        static constexpr int cornerC[8][2] = {{-3, 0}, {-2, 0}, {-1, 0}, {0, -2}, {0, -1}, {1, -1}, {2, -1}, {3, -1}};
        static constexpr int cornerD[8][2] = {{-1, 0}, {-1, -1}, {0, -3}, {0, -2}, {0, -1}, {1, -3}, {1, -2}, {1, -1}};
        // The number goes up with each shape placed, so the order of this walk is the order of the
        // codewords in the symbol. Changing a step or the order of the tests would assign the bits
        // to other modules.
        int codeword = 0;
        int row = 4;
        int column = 0;
        do {
            if (row == m_rows && column == 0)
                corner(cornerA, codeword++);
            // This corner and the next exclude each other, since a width that is 4 modulo 8 is
            // divisible by 4. Both fill the cell at the current row and column, so the sweep below
            // skips it.
            if (row == m_rows - 2 && column == 0 && m_columns % 4 != 0)
                corner(cornerB, codeword++);
            if (row == m_rows - 2 && column == 0 && m_columns % 8 == 4)
                corner(cornerC, codeword++);
            if (row == m_rows + 4 && column == 2 && m_columns % 8 == 0)
                corner(cornerD, codeword++);
            // Up and to the right, then down and to the left.
            do {
                // A cell already filled by an earlier shape uses up no codeword number.
                if (row < m_rows && column >= 0 && at(row, column) == unfilled)
                    utah(row, column, codeword++);
                row -= 2;
                column += 2;
            } while (row >= 0 && column < m_columns);
            row += 1;
            column += 3;
            do {
                if (row >= 0 && column < m_columns && at(row, column) == unfilled)
                    utah(row, column, codeword++);
                row += 2;
                column -= 2;
            } while (row < m_rows && column >= 0);
            row += 3;
            column += 1;
        } while (row < m_rows || column < m_columns);
        // The fixed pattern of the lower right corner when it stays unfilled.
        if (at(m_rows - 1, m_columns - 1) == unfilled) {
            // A 10 × 10 matrix, for example, has 100 modules but its 12 codewords fill only 96,
            // which leaves these four.
            at(m_rows - 1, m_columns - 1) = fixedDark;
            at(m_rows - 2, m_columns - 2) = fixedDark;
            at(m_rows - 1, m_columns - 2) = fixedLight;
            at(m_rows - 2, m_columns - 1) = fixedLight;
        }
    }

    int m_rows;
    int m_columns;
    std::vector<int> m_cells;
};

void writeSymbol(const SymbolAttributes& symbol, const std::vector<std::uint8_t>& codewords, ZBridge& record)
{
    const int regionRows = symbol.rows / symbol.regionHeight;
    const int regionColumns = symbol.columns / symbol.regionWidth;
    // The border takes one module on each side of a region. The 32 × 32 symbol has four regions of
    // 16 × 16, each with 14 × 14 modules for data, so its mapping matrix is 28 × 28: 784 bits for
    // 62 + 36 = 98 codewords.
    const int regionDataHeight = symbol.regionHeight - 2;
    const int regionDataWidth = symbol.regionWidth - 2;
    const int mappingRows = regionRows * regionDataHeight;
    const int mappingColumns = regionColumns * regionDataWidth;
    Q_ASSERT(symbol.rows <= ZBridge::maximumRows && symbol.columns <= ZBridge::maximumColumns);

    // The finder pattern (solid left column and bottom row) and the clock track (alternating top
    // row and right column) of every data region; rows here count from the top.
    for (int regionTop = 0; regionTop < symbol.rows; regionTop += symbol.regionHeight) {
        for (int regionLeft = 0; regionLeft < symbol.columns; regionLeft += symbol.regionWidth) {
            for (int column = 0; column < symbol.regionWidth; ++column) {
                record.zSetModuleWithYAndX(regionTop + symbol.regionHeight - 1, regionLeft + column);
                if (column % 2 == 0)
                    record.zSetModuleWithYAndX(regionTop, regionLeft + column);
            }
            for (int row = 0; row < symbol.regionHeight; ++row) {
                record.zSetModuleWithYAndX(regionTop + row, regionLeft);
                // Counted from the bottom, so the track starts dark at the solid row. Region
                // heights are even, which leaves the top right module light, in agreement with the
                // top row.
                if ((symbol.regionHeight - 1 - row) % 2 == 0)
                    record.zSetModuleWithYAndX(regionTop + row, regionLeft + symbol.regionWidth - 1);
            }
        }
    }

    const Placement placement(mappingRows, mappingColumns);
    for (int row = 0; row < mappingRows; ++row) {
        for (int column = 0; column < mappingColumns; ++column) {
            const int cell = placement.cell(row, column);
            // Cell 19, for example, is bit 3 of codeword 2. A fixedLight cell stays light because
            // it is negative.
            bool isDark = false;
            if (cell == Placement::fixedDark)
                isDark = true;
            else if (cell >= 0)
                isDark = (codewords[std::size_t(cell / 8)] >> (cell % 8)) & 1;
            // Moves the module past the borders: one for the first edge and two more for each
            // region crossed. In the 32 × 32 symbol mapping row 14 lands on row 1 + 14 + 2 = 17.
            if (isDark)
                record.zSetModuleWithYAndX(1 + row + 2 * (row / regionDataHeight),
                                           1 + column + 2 * (column / regionDataWidth));
        }
    }

    record.rows = symbol.rows;
    record.height = symbol.rows;
    record.width = symbol.columns;
    // Each row has height 1, so the total height equals the number of rows.
    record.rowHeights.assign(size_t(symbol.rows), 1);
}

} // namespace

// The index follows the order of symbolTable, not the size numbers 1 to 30 that sizeOption uses.
const SymbolAttributes& symbolAttributes(int index)
{
    Q_ASSERT(index >= 0 && index < symbolSizeCount);
    return symbolTable[index];
}

// Estimates the codewords each mode would need for the next bytes, at most nine, and returns the
// cheapest mode. The starting counts include the price of a latch. For two bytes of 200 seen from
// ASCII, ASCII costs 4 and Base256 1.25 + 2 = 3.25, so Base256 is chosen.
int look_ahead_test(QByteArrayView input, int position, int currentMode, bool isGS1)
{
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(input.data());
    const int length = int(input.size());
    // Counts in single precision, increments added in double precision and stored back.
    float asciiCount = 0.0f;
    float c40Count = 1.0f;
    float textCount = 1.0f;
    float x12Count = 1.0f;
    float edifactCount = 1.0f;
    float base256Count = 1.25f;
    // Outside ASCII every other mode costs one more, for the way back through ASCII. The current
    // mode is then reset to 0, which favours staying.
    if (currentMode != asciiMode) {
        asciiCount = 1.0f;
        c40Count = 2.0f;
        textCount = 2.0f;
        x12Count = 2.0f;
        edifactCount = 2.0f;
        base256Count = 2.25f;
    }
    switch (currentMode) {
    case c40Mode: c40Count = 0.0f; break;
    case textMode: textCount = 0.0f; break;
    case x12Mode: x12Count = 0.0f; break;
    case edifactMode: edifactCount = 0.0f; break;
    case base256Mode: base256Count = 0.0f; break;
    default: asciiCount = 0.0f; break;
    }
    const auto add = [](float& count, double increment) { count = float(double(count) + increment); };

    for (int index = position; index < length && index <= position + 8; ++index) {
        const std::uint8_t byte = bytes[index];
        const bool isHigh = byte > 127;
        const int reduced = isHigh ? byte - 127 : byte;
        const bool isCommon = reduced == ' ' || (reduced >= '0' && reduced <= '9');

        // A digit counts half a codeword, as if it always had a partner to form a pair.
        add(asciiCount, isDigit(byte) ? 0.5 : 1.0);
        if (isHigh)
            add(asciiCount, 1.0);

        // Three values share two codewords, so a character of the basic set costs 2/3 and one that
        // needs a shift 4/3.
        add(c40Count, (isCommon || (reduced >= 'A' && reduced <= 'Z')) ? 2.0 / 3.0 : 4.0 / 3.0);
        if (isHigh)
            add(c40Count, 4.0 / 3.0);

        add(textCount, (isCommon || (reduced >= 'a' && reduced <= 'z')) ? 2.0 / 3.0 : 4.0 / 3.0);
        if (isHigh)
            add(textCount, 4.0 / 3.0);

        add(x12Count, isx12(byte) ? 2.0 / 3.0 : 4.0);

        add(edifactCount, (byte >= 32 && byte <= 94) ? 3.0 / 4.0 : 6.0);
        if (isGS1 && byte == '[')
            add(edifactCount, 6.0);
        // The last five bytes of the input each cost EDIFACT 6 more, which steers the choice to
        // other modes near the end.
        if (index >= length - 5)
            add(edifactCount, 6.0);

        add(base256Count, (isGS1 && byte == '[') ? 4.0 : 1.0);
    }

    // Ties go to the mode tested first, and ASCII is returned only when its count is strictly the
    // lowest. "ABCDEFGHI" seen from ASCII costs C40 and X12 1 + 9 × 2/3 = 7 each, and C40 is
    // returned.
    if (c40Count <= asciiCount && c40Count <= textCount && c40Count <= x12Count && c40Count <= edifactCount
        && c40Count <= base256Count)
        return c40Mode;
    if (x12Count <= textCount && x12Count <= edifactCount && x12Count <= base256Count && x12Count <= asciiCount)
        return x12Mode;
    if (textCount <= edifactCount && textCount <= base256Count && textCount <= asciiCount)
        return textMode;
    if (edifactCount <= base256Count && edifactCount <= asciiCount)
        return edifactMode;
    if (base256Count <= asciiCount)
        return base256Mode;
    return asciiMode;
}

// Returns the data codewords without padding and checks, or nothing when they exceed the largest
// symbol. The last mode is written only on success, and its pointer may be null.
std::optional<std::vector<std::uint8_t>> dm200encode(const ZBridge& record, QByteArrayView input, int* lastMode)
{
    const bool isGS1 = record.inputMode == ZBridge::gs1InputMode;
    CodewordStream stream;
    stream.codewords.reserve(std::size_t(input.size()) + 16);
    stream.isBase256.reserve(std::size_t(input.size()) + 16);
    // These markers must precede the data. They are ASCII codewords, which fits the mode the
    // encoder starts in.
    if (isGS1)
        stream.append(fnc1Codeword);
    if (record.optionFlags & ZBridge::readerProgrammingFlag)
        stream.append(readerProgrammingCodeword);

    int mode = asciiMode;
    CodewordEncoder encoder(input, isGS1);
    if (!encoder.run(stream, &mode))
        return std::nullopt;
    // The capacity counts everything: the end of the data and the Base256 length prefixes included.
    std::vector<std::uint8_t> codewords = finishBase256Fields(stream);
    if (int(codewords.size()) > maximumDataCodewords)
        return std::nullopt;
    if (lastMode)
        *lastMode = mode;
    return codewords;
}

MatrixEncodeStatus encode(QByteArrayView input, ZBridge& record)
{
    record.clearMatrix();
    static constexpr char emptyReplacement[] = "1";
    // Empty input is encoded as the digit 1. The replacement is static because the view still
    // points to it after this block.
    if (input.isEmpty())
        input = QByteArrayView(emptyReplacement, 1);
    int lastMode = asciiMode;
    std::optional<std::vector<std::uint8_t>> data = dm200encode(record, input, &lastMode);
    if (!data)
        return MatrixEncodeStatus::DataTooLong;
    const int dataLength = int(data->size());

    // Capacities never fall along the table, so the first entry that fits is the smallest. Longer
    // data than the maximum was refused above.
    int index = 0;
    while (index < symbolSizeCount - 1 && symbolTable[index].dataCodewords < dataLength)
        ++index;
    // One step is enough: no two rectangles are neighbours, the last entry is square, and the next
    // entry holds at least as much. Ten codewords thus move from 8 × 32 to 16 × 16.
    if (record.shapeOption == ZBridge::squareShapesOnly && symbolTable[index].isRectangular())
        ++index;
    MatrixEncodeStatus status = MatrixEncodeStatus::Encoded;
    // A value outside 1 to 30 leaves the automatic choice. A larger size than needed is honoured,
    // while one that is too small is replaced and reported: with ten codewords, size 3 is 14 × 14
    // with room for 8, so the automatic choice stays.
    if (record.sizeOption >= 1 && record.sizeOption <= symbolSizeCount) {
        const int requested = intsymbol[record.sizeOption - 1];
        if (requested > index)
            index = requested;
        else if (requested < index)
            status = MatrixEncodeStatus::EncodedLargerThanRequested;
    }
    const SymbolAttributes& symbol = symbolTable[index];
    const int blocks = (symbol.dataCodewords + 2) / symbol.dataCodewordsPerBlock;
    // The length was read before this move. Resizing now reserves the places for padding and
    // checks, which add_tail and ecc200 write by index.
    std::vector<std::uint8_t> codewords = std::move(*data);
    codewords.resize(std::size_t(symbol.dataCodewords + blocks * symbol.checkCodewordsPerBlock), 0);
    add_tail(codewords, dataLength, symbol.dataCodewords - dataLength, lastMode);
    // Padding must be complete by now, since the check codewords cover it. The flag selects the
    // shifted check order of the last table entry, 144 × 144.
    ecc200(codewords, symbol.dataCodewords, symbol.dataCodewordsPerBlock, symbol.checkCodewordsPerBlock,
           index == symbolSizeCount - 1);
    writeSymbol(symbol, codewords, record);
    return status;
}

} // namespace DataMatrixEncoder
