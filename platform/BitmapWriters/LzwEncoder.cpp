#include "BitmapWriters/LzwEncoder.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

constexpr int maximumBits = 12;
// TIFF clears the table when its next free code would be this (libtiff's CODE_MAX − 1), GIF when
// it is this (giflib's LZ_MAX_CODE).
constexpr int fullTiffTable = (1 << maximumBits) - 2;
constexpr int fullGifTable = (1 << maximumBits) - 1;
// Twice the codes a table holds, so probe chains stay short.
constexpr int slotBits = 13;
constexpr int slotCount = 1 << slotBits;

std::uint32_t slotIndex(std::uint32_t key)
{
    return (key * 2654435761u) >> (32 - slotBits);
}

// How many of the `count` symbols from `symbols` on equal `symbol`, eight compared at a time.
qsizetype sameSymbols(const uchar* symbols, qsizetype count, uchar symbol)
{
    qsizetype same = 0;
    if constexpr (std::endian::native == std::endian::little) {
        const std::uint64_t pattern = 0x0101010101010101ull * symbol;
        for (; same + 8 <= count; same += 8) {
            std::uint64_t eight;
            std::memcpy(&eight, symbols + same, sizeof eight);
            if (const std::uint64_t differ = eight ^ pattern)
                return same + std::countr_zero(differ) / 8;
        }
    }
    while (same < count && symbols[same] == symbol)
        ++same;
    return same;
}

// Codes packed high bit first (TIFF) or low bit first (GIF).
class BitWriter
{
public:
    BitWriter(std::vector<uchar>& out, bool highBitFirst)
        : m_out(out)
        , m_highBitFirst(highBitFirst)
    {
    }
    void put(int code, int bits)
    {
        if (m_highBitFirst) {
            m_buffer = (m_buffer << bits) | std::uint64_t(code);
            m_bits += bits;
            while (m_bits >= 8) {
                m_bits -= 8;
                m_out.push_back(uchar(m_buffer >> m_bits));
            }
        } else {
            m_buffer |= std::uint64_t(code) << m_bits;
            m_bits += bits;
            while (m_bits >= 8) {
                m_out.push_back(uchar(m_buffer));
                m_buffer >>= 8;
                m_bits -= 8;
            }
        }
    }
    void flush()
    {
        if (m_bits > 0)
            m_out.push_back(uchar(m_highBitFirst ? m_buffer << (8 - m_bits) : m_buffer));
        m_buffer = 0;
        m_bits = 0;
    }

private:
    std::vector<uchar>& m_out;
    bool m_highBitFirst;
    std::uint64_t m_buffer = 0;
    int m_bits = 0;
};

} // namespace

LzwEncoder::LzwEncoder(Form form, int symbolBits)
    : m_form(form)
    , m_symbolBits(symbolBits)
    , m_slots(slotCount)
    , m_runCodes(size_t(1) << symbolBits)
{
    resetTable();
}

void LzwEncoder::resetTable()
{
    if (++m_generation == 0) {
        std::fill(m_slots.begin(), m_slots.end(), Slot{});
        m_generation = 1;
    }
    for (const uchar symbol : m_symbolsWithRuns)
        m_runCodes[symbol].resize(2);
}

std::vector<std::uint16_t>& LzwEncoder::runCodes(uchar symbol)
{
    std::vector<std::uint16_t>& codes = m_runCodes[symbol];
    if (codes.empty()) {
        codes = {0, symbol};
        m_symbolsWithRuns.push_back(symbol);
    }
    return codes;
}

int LzwEncoder::find(int prefix, uchar symbol) const
{
    const std::uint32_t key = std::uint32_t(prefix) << 8 | symbol;
    for (std::uint32_t index = slotIndex(key);; index = (index + 1) & (slotCount - 1)) {
        const Slot& slot = m_slots[index];
        if (slot.generation != m_generation)
            return -1;
        if (slot.key == key)
            return slot.code;
    }
}

void LzwEncoder::insert(int prefix, uchar symbol, int code)
{
    const std::uint32_t key = std::uint32_t(prefix) << 8 | symbol;
    std::uint32_t index = slotIndex(key);
    while (m_slots[index].generation == m_generation)
        index = (index + 1) & (slotCount - 1);
    m_slots[index] = Slot{key, std::uint16_t(code), m_generation};
    std::vector<std::uint16_t>& runs = m_runCodes[symbol];
    if (!runs.empty() && runs.back() == prefix)
        runs.push_back(std::uint16_t(code));
}

void LzwEncoder::encode(const uchar* symbols, qsizetype count, std::vector<uchar>& out)
{
    Q_ASSERT(count > 0);
    // Barcodes compress well: room for a tenth of the input at first.
    out.reserve(out.size() + size_t(count) / 10 + 64);
    const bool tiff = m_form == Form::Tiff;
    BitWriter writer(out, tiff);
    const int clearCode = 1 << m_symbolBits;
    const int endOfInformation = clearCode + 1;
    const int firstCode = clearCode + 2;
    resetTable();
    int bits = m_symbolBits + 1;
    int nextCode = firstCode;
    auto restart = [&] {
        resetTable();
        bits = m_symbolBits + 1;
        nextCode = firstCode;
    };
    // GIF widens after writing a code that left the next free code beyond the width.
    auto put = [&](int code) {
        writer.put(code, bits);
        if (!tiff && nextCode >= (1 << bits) && bits < maximumBits)
            ++bits;
    };
    // Writes the prefix's code and adds the prefix extended by the symbol as a new code.
    auto emitAndAdd = [&](int prefix, uchar symbol) {
        put(prefix);
        if (tiff) {
            insert(prefix, symbol, nextCode++);
            if (nextCode == fullTiffTable) {
                put(clearCode);
                restart();
            } else if (nextCode > (1 << bits) - 1) {
                ++bits;
            }
        } else if (nextCode >= fullGifTable) {
            put(clearCode);
            restart();
        } else {
            insert(prefix, symbol, nextCode++);
        }
    };

    put(clearCode);
    int current = symbols[0];
    // How many of one symbol `current` stands for when it is a run, else 0.
    int runSymbol = symbols[0];
    int runLength = 1;
    runCodes(uchar(runSymbol));
    qsizetype index = 1;
    while (index < count) {
        if (runLength > 0 && symbols[index] == runSymbol) {
            qsizetype same = 1 + sameSymbols(symbols + index + 1, count - index - 1, uchar(runSymbol));
            const std::vector<std::uint16_t>& runs = m_runCodes[size_t(runSymbol)];
            while (same > 0) {
                const int longest = int(runs.size()) - 1;
                const int step = int(std::min<qsizetype>(same, longest - runLength));
                if (step > 0) {
                    runLength += step;
                    current = runs[size_t(runLength)];
                    same -= step;
                    index += step;
                    continue;
                }
                // The longest run known, and one symbol more: a new code.
                emitAndAdd(current, uchar(runSymbol));
                current = runSymbol;
                runLength = 1;
                --same;
                ++index;
            }
            continue;
        }
        const uchar symbol = symbols[index++];
        const int extended = find(current, symbol);
        if (extended >= 0) {
            current = extended;
            runLength = 0;
            continue;
        }
        emitAndAdd(current, symbol);
        current = symbol;
        runSymbol = symbol;
        runLength = 1;
        if (m_runCodes[symbol].empty())
            runCodes(symbol);
    }
    if (tiff) {
        writer.put(current, bits);
        // The reader counts this last code's entry too before it reads End of Information.
        ++nextCode;
        if (nextCode == fullTiffTable) {
            writer.put(clearCode, bits);
            bits = m_symbolBits + 1;
        } else if (nextCode > (1 << bits) - 1) {
            ++bits;
        }
        writer.put(endOfInformation, bits);
    } else {
        put(current);
        put(endOfInformation);
    }
    writer.flush();
}
