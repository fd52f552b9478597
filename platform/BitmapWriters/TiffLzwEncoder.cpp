#include "BitmapWriters/TiffLzwEncoder.h"

#include <algorithm>

namespace {

constexpr int clearCode = 256;
constexpr int endOfInformation = 257;
constexpr int firstCode = 258;
constexpr int minimumBits = 9;
constexpr int maximumBits = 12;
// The table is cleared when its next free code would be this (libtiff's CODE_MAX − 1).
constexpr int fullTable = (1 << maximumBits) - 2;
// Twice the codes a table holds, so probe chains stay short.
constexpr int slotCount = 1 << 13;

std::uint32_t slotIndex(std::uint32_t key)
{
    return (key * 2654435761u) >> (32 - 13);
}

// Codes packed high bit first.
class BitWriter
{
public:
    explicit BitWriter(std::vector<uchar>& out)
        : m_out(out)
    {
    }
    void put(int code, int bits)
    {
        m_buffer = (m_buffer << bits) | std::uint64_t(code);
        m_bits += bits;
        while (m_bits >= 8) {
            m_bits -= 8;
            m_out.push_back(uchar(m_buffer >> m_bits));
        }
    }
    void flush()
    {
        if (m_bits > 0)
            m_out.push_back(uchar(m_buffer << (8 - m_bits)));
        m_bits = 0;
    }

private:
    std::vector<uchar>& m_out;
    std::uint64_t m_buffer = 0;
    int m_bits = 0;
};

} // namespace

TiffLzwEncoder::TiffLzwEncoder()
    : m_slots(slotCount)
    , m_zeroRunCodes(size_t(fullTable) + 2)
{
    resetTable();
}

void TiffLzwEncoder::resetTable()
{
    if (++m_generation == 0) {
        std::fill(m_slots.begin(), m_slots.end(), Slot{});
        m_generation = 1;
    }
    m_zeroRunCodes[1] = 0;
    m_longestZeroRun = 1;
}

int TiffLzwEncoder::find(int prefix, uchar byte) const
{
    const std::uint32_t key = std::uint32_t(prefix) << 8 | byte;
    for (std::uint32_t index = slotIndex(key);; index = (index + 1) & (slotCount - 1)) {
        const Slot& slot = m_slots[index];
        if (slot.generation != m_generation)
            return -1;
        if (slot.key == key)
            return slot.code;
    }
}

void TiffLzwEncoder::insert(int prefix, uchar byte, int code)
{
    const std::uint32_t key = std::uint32_t(prefix) << 8 | byte;
    std::uint32_t index = slotIndex(key);
    while (m_slots[index].generation == m_generation)
        index = (index + 1) & (slotCount - 1);
    m_slots[index] = Slot{key, std::uint16_t(code), m_generation};
    if (byte == 0 && prefix == m_zeroRunCodes[size_t(m_longestZeroRun)])
        m_zeroRunCodes[size_t(++m_longestZeroRun)] = std::uint16_t(code);
}

void TiffLzwEncoder::encode(const uchar* bytes, qsizetype count, std::vector<uchar>& out)
{
    Q_ASSERT(count > 0);
    out.reserve(out.size() + size_t(count) * 3 / 2 + 8);
    BitWriter writer(out);
    resetTable();
    int bits = minimumBits;
    int maximumCode = (1 << bits) - 1;
    int nextCode = firstCode;
    // After each new code: a full table starts again, a code that no longer fits widens.
    auto added = [&] {
        ++nextCode;
        if (nextCode == fullTable) {
            writer.put(clearCode, bits);
            resetTable();
            bits = minimumBits;
            maximumCode = (1 << bits) - 1;
            nextCode = firstCode;
        } else if (nextCode > maximumCode) {
            ++bits;
            maximumCode = (1 << bits) - 1;
        }
    };

    writer.put(clearCode, bits);
    int current = bytes[0];
    // How many zeros `current` stands for when it is a run of zeros, else 0.
    int zeroRun = bytes[0] == 0 ? 1 : 0;
    qsizetype index = 1;
    while (index < count) {
        if (zeroRun > 0 && bytes[index] == 0) {
            // The zeros ahead, then as many as the known run codes take at once.
            qsizetype zeros = 1;
            while (index + zeros < count && bytes[index + zeros] == 0)
                ++zeros;
            while (zeros > 0) {
                const int step = int(std::min<qsizetype>(zeros, m_longestZeroRun - zeroRun));
                if (step > 0) {
                    zeroRun += step;
                    current = m_zeroRunCodes[size_t(zeroRun)];
                    zeros -= step;
                    index += step;
                    continue;
                }
                // The longest run known, and one zero more: a new code.
                writer.put(current, bits);
                insert(current, 0, nextCode);
                added();
                current = 0;
                zeroRun = 1;
                --zeros;
                ++index;
            }
            continue;
        }
        const uchar byte = bytes[index++];
        const int extended = find(current, byte);
        if (extended >= 0) {
            current = extended;
            zeroRun = 0;
            continue;
        }
        writer.put(current, bits);
        insert(current, byte, nextCode);
        added();
        current = byte;
        zeroRun = byte == 0 ? 1 : 0;
    }
    writer.put(current, bits);
    // The reader counts this last code's entry too before it reads End of Information.
    ++nextCode;
    if (nextCode == fullTable) {
        writer.put(clearCode, bits);
        bits = minimumBits;
    } else if (nextCode > maximumCode) {
        ++bits;
    }
    writer.put(endOfInformation, bits);
    writer.flush();
}
