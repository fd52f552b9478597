#include "Barcodes/Canvas/RunLengthDeflater.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// CMF 0x78: deflate with a 32 KiB window; FLG 0x01: the fastest level, and CMF * 256 + FLG a
// multiple of 31 (RFC 1950, 2.2).
constexpr char zlibHeader[2] = {0x78, 0x01};
constexpr quint32 adlerModulus = 65521;

constexpr int shortestMatch = 3;
constexpr int longestMatch = 258;
constexpr int endOfBlock = 256;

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

constexpr std::array<Code, 288> fixedCodes = [] {
    std::array<Code, 288> codes{};
    for (int symbol = 0; symbol < 288; ++symbol)
        codes[size_t(symbol)] = fixedCode(symbol);
    return codes;
}();

// A match of each length at distance 1, as sent: the length's code and extra bits (RFC 1951,
// 3.2.5), then distance code 0 in five bits, which are all zero.
constexpr std::array<Code, longestMatch + 1> runMatches = [] {
    constexpr int lengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                    31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
    constexpr int lengthExtraBits[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                         2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    constexpr int distanceCodeBits = 5;
    std::array<Code, longestMatch + 1> matches{};
    for (int length = shortestMatch; length <= longestMatch; ++length) {
        int index = 28;
        while (lengthBase[index] > length)
            --index;
        const Code code = fixedCode(257 + index);
        matches[size_t(length)] = {code.bits | (quint32(length - lengthBase[index]) << code.count),
                                   code.count + lengthExtraBits[index] + distanceCodeBits};
    }
    return matches;
}();

} // namespace

RunLengthDeflater::RunLengthDeflater(QByteArray& out) : m_out(out)
{
    m_out.append(zlibHeader, 2);
    // The last block (BFINAL 1), compressed with the fixed codes (BTYPE 01).
    putBits(0b011, 3);
}

void RunLengthDeflater::write(const uchar* bytes, qsizetype size)
{
    if (size <= 0)
        return;
    m_adler = quint32(adler32_z(m_adler, bytes, size_t(size)));
    qsizetype index = 0;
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
        repeatLast(end - index);
        index = end;
    }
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
    const Code end = fixedCodes[endOfBlock];
    putBits(end.bits, end.count);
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

inline void RunLengthDeflater::putBits(quint32 bits, int count)
{
    m_bits |= quint64(bits) << m_bitCount;
    m_bitCount += count;
    if (m_bitCount >= 32) {
        if (m_pendingSize + 8 > int(m_pending.size()))
            flushPending();
        for (int shift = 0; shift < 32; shift += 8)
            m_pending[size_t(m_pendingSize++)] = char(m_bits >> shift);
        m_bits >>= 32;
        m_bitCount -= 32;
    }
}

void RunLengthDeflater::flushPending()
{
    m_out.append(m_pending.data(), m_pendingSize);
    m_pendingSize = 0;
}

inline void RunLengthDeflater::literal(uchar value)
{
    const Code code = fixedCodes[value];
    putBits(code.bits, code.count);
    m_last = value;
}

void RunLengthDeflater::repeatLast(qsizetype count)
{
    while (count >= shortestMatch) {
        qsizetype length = std::min<qsizetype>(count, longestMatch);
        // Leave at least a shortest match, not one or two bytes, for the next step.
        if (count - length > 0 && count - length < shortestMatch)
            length = count - shortestMatch;
        const Code match = runMatches[size_t(length)];
        putBits(match.bits, match.count);
        count -= length;
    }
    for (; count > 0; --count)
        literal(uchar(m_last));
}
