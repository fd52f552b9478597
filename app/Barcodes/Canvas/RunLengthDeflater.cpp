#include "Barcodes/Canvas/RunLengthDeflater.h"

#include <QtEndian>

#include <zlib.h>

// STV_PNG_SCALAR leaves out the SSE2 paths, as in the PNG writer, so that the portable code is
// built and tested too.
#if defined(__SSE2__) && !defined(STV_PNG_SCALAR)
#define STV_DEFLATE_SSE2 1
#include <emmintrin.h>
#else
#define STV_DEFLATE_SSE2 0
#endif

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <span>

namespace {

// CMF 0x78: deflate with a 32 KiB window; FLG 0x01: the fastest level, and CMF * 256 + FLG a
// multiple of 31 (RFC 1950, 2.2).
constexpr char zlibHeader[2] = {0x78, 0x01};
constexpr quint32 adlerModulus = 65521;

// The most bytes whose Adler-32 sums fit 32 bits before they are reduced (zlib's NMAX).
constexpr qsizetype adlerBytesPerReduction = 5552;

constexpr int shortestMatch = 3;
constexpr int longestMatch = 258;
constexpr int endOfBlock = 256;
constexpr int firstLengthSymbol = 257;
constexpr int lengthSymbols = 29;
constexpr int literalLengthSymbols = firstLengthSymbol + lengthSymbols;
constexpr int codeLengthSymbols = 19;
constexpr int longestLiteralLengthCode = 15;
constexpr int longestCodeLengthCode = 7;
// Bits that every match at distance 1 spends on its distance: code 0 of the fixed distance code,
// or of a dynamic distance code that has no other code (RFC 1951, 3.2.7).
constexpr int fixedDistanceBits = 5;
constexpr int dynamicDistanceBits = 1;
// Runs at least this long go into the Adler-32 in a few steps rather than byte by byte.
constexpr qsizetype shortestSummedRun = 64;
// Steps held before a block is written: bounds the buffer for large pictures of noise. The
// buffer starts smaller and grows.
constexpr size_t tokensPerBlock = size_t(1) << 17;
constexpr size_t firstTokenCapacity = size_t(1) << 15;

constexpr int lengthBase[lengthSymbols] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                           31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr int lengthExtraBits[lengthSymbols] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};

// The Adler-32 of `size` more bytes (zlib's adler32_z): with SSE2 sixteen bytes a step, their sum
// going to A and, weighted by how many bytes follow them in the step, to B.
quint32 runLengthAdler32(quint32 adler, const uchar* bytes, qsizetype size)
{
#if STV_DEFLATE_SSE2
    quint64 sumA = adler & 0xffffu;
    quint64 sumB = adler >> 16;
    const __m128i zero = _mm_setzero_si128();
    const __m128i firstWeights = _mm_setr_epi16(16, 15, 14, 13, 12, 11, 10, 9);
    const __m128i lastWeights = _mm_setr_epi16(8, 7, 6, 5, 4, 3, 2, 1);
    auto lanes = [](__m128i sums) {
        alignas(16) quint32 four[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(four), sums);
        return quint64(four[0]) + four[1] + four[2] + four[3];
    };
    while (size >= 16) {
        const qsizetype steps = std::min(size, adlerBytesPerReduction) / 16;
        // The bytes of the steps so far (A), summed once more before each step, and the bytes
        // weighted within their step.
        __m128i stepsA = zero;
        __m128i earlierA = zero;
        __m128i weighted = zero;
        for (qsizetype step = 0; step < steps; ++step, bytes += 16) {
            const __m128i sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
            earlierA = _mm_add_epi32(earlierA, stepsA);
            stepsA = _mm_add_epi32(stepsA, _mm_sad_epu8(sixteen, zero));
            weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpacklo_epi8(sixteen, zero), firstWeights));
            weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpackhi_epi8(sixteen, zero), lastWeights));
        }
        size -= steps * 16;
        sumB = (sumB + sumA * quint64(steps * 16) + 16 * lanes(earlierA) + lanes(weighted)) % adlerModulus;
        sumA = (sumA + lanes(stepsA)) % adlerModulus;
    }
    for (; size > 0; --size) {
        sumA += *bytes++;
        sumB += sumA;
    }
    return quint32((sumB % adlerModulus) << 16 | (sumA % adlerModulus));
#else
    return quint32(adler32_z(adler, bytes, size_t(size)));
#endif
}

// For each match length, the index of its length code (RFC 1951, 3.2.5).
constexpr std::array<quint8, longestMatch + 1> lengthIndexes = [] {
    std::array<quint8, longestMatch + 1> indexes{};
    int index = 0;
    for (int length = shortestMatch; length <= longestMatch; ++length) {
        while (index + 1 < lengthSymbols && lengthBase[index + 1] <= length)
            ++index;
        indexes[size_t(length)] = quint8(index);
    }
    return indexes;
}();

// The code-length symbols that repeat: the last length 3-6 times (16), zero 3-10 times (17) or
// zero 11-138 times (18), with their extra bits; and the order their lengths are sent in
// (RFC 1951, 3.2.7).
constexpr int repeatPrevious = 16;
constexpr int repeatZeros = 17;
constexpr int repeatManyZeros = 18;
constexpr int codeLengthExtraBits[codeLengthSymbols] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 3, 7};
constexpr int codeLengthOrder[codeLengthSymbols] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

struct Code
{
    quint32 bits = 0;   // in the order they are sent: Huffman codes reversed (RFC 1951, 3.1.1)
    int count = 0;
};

constexpr quint32 reversed(quint32 code, int count)
{
    quint32 result = 0;
    for (int bit = 0; bit < count; ++bit)
        result |= ((code >> bit) & 1u) << (count - 1 - bit);
    return result;
}

constexpr std::array<quint8, 256> reversedBytes = [] {
    std::array<quint8, 256> bytes{};
    for (quint32 byte = 0; byte < 256; ++byte)
        bytes[byte] = quint8(reversed(byte, 8));
    return bytes;
}();

// `reversed` for codes of up to 16 bits, a byte at a time.
quint32 reversedCode(quint32 code, int count)
{
    return ((quint32(reversedBytes[code & 0xff]) << 8) | reversedBytes[(code >> 8) & 0xff]) >> (16 - count);
}

// The fixed literal/length code (RFC 1951, 3.2.6).
constexpr Code fixedCode(int symbol)
{
    if (symbol < 144)
        return {reversed(0x30 + quint32(symbol), 8), 8};
    if (symbol < 256)
        return {reversed(0x190 + quint32(symbol - 144), 9), 9};
    if (symbol < 280)
        return {reversed(quint32(symbol - 256), 7), 7};
    return {reversed(0xC0 + quint32(symbol - 280), 8), 8};
}

constexpr std::array<Code, literalLengthSymbols> fixedCodes = [] {
    std::array<Code, literalLengthSymbols> codes{};
    for (int symbol = 0; symbol < literalLengthSymbols; ++symbol)
        codes[size_t(symbol)] = fixedCode(symbol);
    return codes;
}();

// Code lengths of at most `longest` bits for symbols occurring `counts` times: a Huffman code,
// whose longest codes are shortened where they exceed the limit (symbols that do not occur get
// no code). A single symbol gets a partner, so that the code is complete for every decoder.
void codeLengths(std::span<const quint32> counts, int longest, std::span<quint8> lengths)
{
    constexpr int mostSymbols = literalLengthSymbols;
    // The symbols that occur, by rising count: each count with its symbol in the low bits.
    std::array<quint64, mostSymbols> symbols;
    int used = 0;
    for (size_t symbol = 0; symbol < counts.size(); ++symbol) {
        lengths[symbol] = 0;
        if (counts[symbol] > 0)
            symbols[size_t(used++)] = (quint64(counts[symbol]) << 16) | symbol;
    }
    if (used < 2) {
        const int symbol = used == 1 ? int(symbols[0] & 0xffff) : 0;
        lengths[size_t(symbol)] = 1;
        lengths[symbol == 0 ? 1 : 0] = 1;
        return;
    }
    std::sort(symbols.begin(), symbols.begin() + used);

    // Huffman's tree with two queues: the leaves by rising count, then the inner nodes, which
    // are made in rising weight (van Leeuwen). Every node's parent comes after it.
    std::array<quint64, 2 * mostSymbols> weights;
    std::array<int, 2 * mostSymbols> parents;
    for (int leaf = 0; leaf < used; ++leaf)
        weights[size_t(leaf)] = symbols[size_t(leaf)] >> 16;
    int nextLeaf = 0;
    int nextInner = used;
    const auto lightest = [&](int made) {
        if (nextLeaf < used && (nextInner >= made || weights[size_t(nextLeaf)] <= weights[size_t(nextInner)]))
            return nextLeaf++;
        return nextInner++;
    };
    const int root = 2 * used - 2;
    for (int made = used; made <= root; ++made) {
        const int first = lightest(made);
        const int second = lightest(made);
        weights[size_t(made)] = weights[size_t(first)] + weights[size_t(second)];
        parents[size_t(first)] = made;
        parents[size_t(second)] = made;
    }
    std::array<int, 2 * mostSymbols> depths;
    depths[size_t(root)] = 0;
    for (int node = root - 1; node >= 0; --node)
        depths[size_t(node)] = depths[size_t(parents[size_t(node)])] + 1;

    // How many codes of each length; deeper leaves move up to the limit, and then codes from
    // shorter lengths move down until the lengths fit a prefix code again (Kraft's sum).
    std::array<int, longestLiteralLengthCode + 1> lengthCounts{};
    for (int leaf = 0; leaf < used; ++leaf)
        ++lengthCounts[size_t(std::min(depths[size_t(leaf)], longest))];
    quint32 kraftSum = 0;   // in units of 2^-longest
    for (int length = 1; length <= longest; ++length)
        kraftSum += quint32(lengthCounts[size_t(length)]) << (longest - length);
    for (; kraftSum > (1u << longest); --kraftSum) {
        --lengthCounts[size_t(longest)];
        for (int length = longest - 1; length > 0; --length) {
            if (lengthCounts[size_t(length)] > 0) {
                --lengthCounts[size_t(length)];
                lengthCounts[size_t(length + 1)] += 2;
                break;
            }
        }
    }
    // The rarest symbols get the longest codes.
    int leaf = 0;
    for (int length = longest; length > 0; --length)
        for (int index = 0; index < lengthCounts[size_t(length)]; ++index)
            lengths[size_t(symbols[size_t(leaf++)] & 0xffff)] = quint8(length);
}

// The canonical codes of `lengths` (RFC 1951, 3.2.2).
void canonicalCodes(std::span<const quint8> lengths, std::span<Code> codes)
{
    std::array<quint32, longestLiteralLengthCode + 1> lengthCounts{};
    for (const quint8 length : lengths)
        ++lengthCounts[length];
    lengthCounts[0] = 0;
    std::array<quint32, longestLiteralLengthCode + 1> nextCodes{};
    quint32 code = 0;
    for (int length = 1; length <= longestLiteralLengthCode; ++length) {
        code = (code + lengthCounts[size_t(length - 1)]) << 1;
        nextCodes[size_t(length)] = code;
    }
    for (size_t symbol = 0; symbol < lengths.size(); ++symbol) {
        const int length = lengths[symbol];
        codes[symbol] = length > 0 ? Code{reversedCode(nextCodes[size_t(length)]++, length), length} : Code{};
    }
}

// The header of a block with dynamic codes for the literal/length symbols counted in `counts`,
// and a distance code of code 0 alone.
struct DynamicHeader
{
    explicit DynamicHeader(std::span<const quint32, literalLengthSymbols> counts);
    // The bits the header takes.
    quint64 bitCount() const;

    std::array<quint8, literalLengthSymbols> literalLengths;
    int literalCodes = 0;   // lengths sent: up to the last used symbol
    // The code lengths of both codes, run-length coded: a code-length symbol and its extra bits.
    struct Step
    {
        quint8 symbol;
        quint8 extra;
    };
    std::array<Step, literalLengthSymbols + 1> steps;
    int stepCount = 0;
    std::array<quint8, codeLengthSymbols> codeLengthLengths;
    int codeLengthCodes = 0;   // lengths sent, in `codeLengthOrder`
};

DynamicHeader::DynamicHeader(std::span<const quint32, literalLengthSymbols> counts)
{
    codeLengths(counts, longestLiteralLengthCode, literalLengths);
    literalCodes = literalLengthSymbols;
    while (literalCodes > firstLengthSymbol && literalLengths[size_t(literalCodes - 1)] == 0)
        --literalCodes;

    std::array<quint8, literalLengthSymbols + 1> allLengths;
    std::copy_n(literalLengths.begin(), literalCodes, allLengths.begin());
    allLengths[size_t(literalCodes)] = dynamicDistanceBits;   // distance code 0
    const int lengthCount = literalCodes + 1;
    const auto add = [&](int symbol, int extra) { steps[size_t(stepCount++)] = {quint8(symbol), quint8(extra)}; };
    for (int index = 0; index < lengthCount;) {
        const quint8 length = allLengths[size_t(index)];
        int repeats = 1;
        while (index + repeats < lengthCount && allLengths[size_t(index + repeats)] == length)
            ++repeats;
        index += repeats;
        if (length == 0) {
            for (; repeats >= 11; repeats -= std::min(repeats, 138))
                add(repeatManyZeros, std::min(repeats, 138) - 11);
            if (repeats >= 3) {
                add(repeatZeros, repeats - 3);
                repeats = 0;
            }
        } else {
            add(length, 0);
            for (--repeats; repeats >= 3; repeats -= std::min(repeats, 6))
                add(repeatPrevious, std::min(repeats, 6) - 3);
        }
        for (; repeats > 0; --repeats)
            add(length, 0);
    }

    std::array<quint32, codeLengthSymbols> stepCounts{};
    for (int step = 0; step < stepCount; ++step)
        ++stepCounts[steps[size_t(step)].symbol];
    codeLengths(stepCounts, longestCodeLengthCode, codeLengthLengths);
    codeLengthCodes = codeLengthSymbols;
    while (codeLengthCodes > 4 && codeLengthLengths[size_t(codeLengthOrder[codeLengthCodes - 1])] == 0)
        --codeLengthCodes;
}

quint64 DynamicHeader::bitCount() const
{
    // BFINAL, BTYPE, HLIT, HDIST, HCLEN, then three bits per code-length code length.
    quint64 bits = 3 + 5 + 5 + 4 + 3 * quint64(codeLengthCodes);
    for (int step = 0; step < stepCount; ++step)
        bits += codeLengthLengths[steps[size_t(step)].symbol] + codeLengthExtraBits[steps[size_t(step)].symbol];
    return bits;
}

} // namespace

RunLengthDeflater::RunLengthDeflater(QByteArray& out)
    : m_out(out), m_tokens(new Token[firstTokenCapacity]), m_tokenEnd(m_tokens.get()),
      m_tokenLimit(m_tokens.get() + firstTokenCapacity)
{
    m_out.append(zlibHeader, 2);
}

void RunLengthDeflater::write(const uchar* bytes, qsizetype size)
{
    if (size <= 0)
        return;
    qsizetype index = 0;
    qsizetype summed = 0;   // the bytes already in the Adler-32
    while (index < size) {
        const uchar value = bytes[index];
        if (value != m_last) {
            literal(value);
            ++index;
            continue;
        }
        // Filtered rows are mostly long runs of zeros: compare eight bytes at a time.
        qsizetype end = index + 1;
        const quint64 eightValues = quint64(value) * 0x0101010101010101u;
        for (quint64 eight = 0; end + 8 <= size; end += 8) {
            std::memcpy(&eight, bytes + end, 8);
            if (eight != eightValues)
                break;
        }
        while (end < size && bytes[end] == value)
            ++end;
        if (end - index >= shortestSummedRun) {
            m_adler = runLengthAdler32(m_adler, bytes + summed, index - summed);
            sumRun(value, end - index);
            summed = end;
        }
        repeatLast(end - index);
        index = end;
    }
    m_adler = runLengthAdler32(m_adler, bytes + summed, size - summed);
}

void RunLengthDeflater::writeRun(uchar value, qsizetype count)
{
    if (count <= 0)
        return;
    sumRun(value, count);
    if (value != m_last) {
        literal(value);
        --count;
    }
    repeatLast(count);
}

void RunLengthDeflater::sumRun(uchar value, qsizetype count)
{
    // The sums over `count` equal bytes: A grows by count × value, and B by count × A plus
    // value × (1 + 2 + … + count).
    const quint64 sumA = m_adler & 0xffffu;
    const quint64 sumB = m_adler >> 16;
    const quint64 n = quint64(count) % adlerModulus;
    const quint64 triangle = (count % 2 == 0) ? (quint64(count / 2) % adlerModulus) * (quint64(count + 1) % adlerModulus)
                                              : n * (quint64((count + 1) / 2) % adlerModulus);
    const quint64 newB = (sumB + n * sumA + (triangle % adlerModulus) * value) % adlerModulus;
    const quint64 newA = (sumA + n * value) % adlerModulus;
    m_adler = quint32((newB << 16) | newA);
}

void RunLengthDeflater::finish()
{
    writeBlock(true);
    flushPending();
    while (m_bitCount > 0) {
        m_pending[size_t(m_pendingSize++)] = char(m_bits & 0xff);
        m_bits >>= 8;
        m_bitCount = std::max(0, m_bitCount - 8);
    }
    flushPending();
    const char bytes[4] = {char(m_adler >> 24), char(m_adler >> 16), char(m_adler >> 8), char(m_adler)};
    m_out.append(bytes, 4);
}

void RunLengthDeflater::writeBlock(bool isLast)
{
    m_tokenCounts[endOfBlock] = 1;

    // The counts of the literal/length symbols, and the bits both kinds of block spend alike.
    std::array<quint32, literalLengthSymbols> counts{};
    std::copy_n(m_tokenCounts.begin(), endOfBlock + 1, counts.begin());
    quint64 matches = 0;
    quint64 extraBits = 0;
    for (int length = shortestMatch; length <= longestMatch; ++length) {
        const quint32 count = m_tokenCounts[size_t(matchOffset + length)];
        const int index = lengthIndexes[size_t(length)];
        counts[size_t(firstLengthSymbol + index)] += count;
        matches += count;
        extraBits += quint64(count) * quint64(lengthExtraBits[index]);
    }
    const DynamicHeader header(counts);
    quint64 fixedBits = 3 + extraBits + matches * fixedDistanceBits;
    quint64 dynamicBits = header.bitCount() + extraBits + matches * dynamicDistanceBits;
    for (int symbol = 0; symbol < literalLengthSymbols; ++symbol) {
        fixedBits += quint64(counts[size_t(symbol)]) * quint64(fixedCodes[size_t(symbol)].count);
        dynamicBits += quint64(counts[size_t(symbol)]) * header.literalLengths[size_t(symbol)];
    }

    const quint32 finalBit = isLast ? 1 : 0;
    std::array<Code, literalLengthSymbols> dynamicCodes;
    std::span<const Code> codes = fixedCodes;
    int distanceBits = fixedDistanceBits;
    if (dynamicBits < fixedBits) {
        canonicalCodes(header.literalLengths, dynamicCodes);
        codes = dynamicCodes;
        distanceBits = dynamicDistanceBits;
        std::array<Code, codeLengthSymbols> codeLengthCodes;
        canonicalCodes(header.codeLengthLengths, codeLengthCodes);
        putBits(finalBit | (0b10 << 1), 3);
        putBits(quint32(header.literalCodes - firstLengthSymbol), 5);
        putBits(0, 5);   // one distance code
        putBits(quint32(header.codeLengthCodes - 4), 4);
        for (int index = 0; index < header.codeLengthCodes; ++index)
            putBits(header.codeLengthLengths[size_t(codeLengthOrder[index])], 3);
        for (int step = 0; step < header.stepCount; ++step) {
            const DynamicHeader::Step& next = header.steps[size_t(step)];
            const Code code = codeLengthCodes[next.symbol];
            putBits(code.bits | (quint32(next.extra) << code.count), code.count + codeLengthExtraBits[next.symbol]);
        }
    } else {
        putBits(finalBit | (0b01 << 1), 3);
    }

    // Each step as sent: a match is its length code, extra bits and distance code 0, all zero bits.
    std::array<Code, tokenCount> tokenCodes;
    std::copy_n(codes.begin(), endOfBlock + 1, tokenCodes.begin());
    for (int length = shortestMatch; length <= longestMatch; ++length) {
        const int index = lengthIndexes[size_t(length)];
        const Code code = codes[size_t(firstLengthSymbol + index)];
        tokenCodes[size_t(matchOffset + length)] = {code.bits | (quint32(length - lengthBase[index]) << code.count),
                                                    code.count + lengthExtraBits[index] + distanceBits};
    }
    // The bits stay in locals here: stores of output bytes could otherwise alias the members.
    quint64 bits = m_bits;
    int bitCount = m_bitCount;
    for (const Token* token = m_tokens.get(); token != m_tokenEnd; ++token) {
        const Code code = tokenCodes[*token];
        bits |= quint64(code.bits) << bitCount;
        bitCount += code.count;
        if (bitCount >= 32) {
            putWord(quint32(bits));
            bits >>= 32;
            bitCount -= 32;
        }
    }
    m_bits = bits;
    m_bitCount = bitCount;
    putBits(tokenCodes[endOfBlock].bits, tokenCodes[endOfBlock].count);
    m_tokenEnd = m_tokens.get();
    m_tokenCounts.fill(0);
}

inline void RunLengthDeflater::putBits(quint32 bits, int count)
{
    m_bits |= quint64(bits) << m_bitCount;
    m_bitCount += count;
    if (m_bitCount >= 32) {
        putWord(quint32(m_bits));
        m_bits >>= 32;
        m_bitCount -= 32;
    }
}

inline void RunLengthDeflater::putWord(quint32 word)
{
    if (m_pendingSize + 4 > int(m_pending.size()))
        flushPending();
    qToLittleEndian(word, m_pending.data() + m_pendingSize);
    m_pendingSize += 4;
}

void RunLengthDeflater::flushPending()
{
    m_out.append(m_pending.data(), m_pendingSize);
    m_pendingSize = 0;
}

inline void RunLengthDeflater::addToken(Token token)
{
    *m_tokenEnd++ = token;
    ++m_tokenCounts[token];
    if (m_tokenEnd == m_tokenLimit) [[unlikely]]
        makeRoomForTokens();
}

void RunLengthDeflater::makeRoomForTokens()
{
    const size_t size = size_t(m_tokenEnd - m_tokens.get());
    if (size >= tokensPerBlock) {
        writeBlock(false);
        return;
    }
    std::unique_ptr<Token[]> larger(new Token[2 * size]);
    std::copy_n(m_tokens.get(), size, larger.get());
    m_tokens = std::move(larger);
    m_tokenEnd = m_tokens.get() + size;
    m_tokenLimit = m_tokens.get() + 2 * size;
}

inline void RunLengthDeflater::literal(uchar value)
{
    addToken(value);
    m_last = value;
}

void RunLengthDeflater::repeatLast(qsizetype count)
{
    while (count >= shortestMatch) {
        qsizetype length = std::min<qsizetype>(count, longestMatch);
        // Leave at least a shortest match, not one or two bytes, for the next step.
        if (count - length > 0 && count - length < shortestMatch)
            length = count - shortestMatch;
        addToken(Token(matchOffset + length));
        count -= length;
    }
    for (; count > 0; --count)
        literal(uchar(m_last));
}
