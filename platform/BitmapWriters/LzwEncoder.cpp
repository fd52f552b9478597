#include "BitmapWriters/LzwEncoder.h"

#include <QtEndian>

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

constexpr int maximumBits = 12;
constexpr int tableSize = 1 << maximumBits;
// TIFF clears the table when its next free code would be this (libtiff's CODE_MAX − 1), GIF when
// it is this (giflib's LZ_MAX_CODE).
constexpr int fullTiffTable = tableSize - 2;
constexpr int fullGifTable = tableSize - 1;
// Twice the codes a table holds, so probe chains stay short.
constexpr int slotBits = 13;
constexpr int slotCount = 1 << slotBits;
// The symbol of a first extension in the low 9 bits (noExtension when there is none, which no
// symbol equals), and whether the string has further extensions; the extension's code in the
// high 16 bits.
constexpr std::uint16_t symbolMask = 0x1FF;
constexpr std::uint16_t noExtension = 0x100;
constexpr std::uint16_t moreExtensions = 1u << 9;
// A symbol without run codes.
constexpr std::uint16_t noRun = 0xFFFF;
// The bytes written for each code: all the bits held, of which the whole bytes count.
constexpr qsizetype roomForACode = 8;
// Copies of a row that make it worth starting them with an empty table: an encoded stretch of
// copies then repeats several times.
constexpr qsizetype copiesWorthACycle = 16;

std::uint32_t slotIndex(std::uint32_t key)
{
    return (key * 2654435761u) >> (32 - slotBits);
}

// How many of the `count` symbols from `symbols` on equal `symbol`, eight compared at a time.
Q_ALWAYS_INLINE qsizetype sameSymbols(const uchar* symbols, qsizetype count, uchar symbol)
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

} // namespace

LzwEncoder::LzwEncoder(Form form, int symbolBits)
    : m_form(form)
    , m_symbolBits(symbolBits)
    , m_clearCode(1 << symbolBits)
    , m_first(tableSize, noExtension)
    , m_slots(slotCount)
    , m_runCodes(size_t(1) << symbolBits)
    , m_longestRun(size_t(1) << symbolBits, noRun)
{
}

void LzwEncoder::resetTable(Codes& codes)
{
    ++m_tableResets;
    if (++m_generation == 0) {
        std::fill(m_slots.begin(), m_slots.end(), Slot{});
        m_generation = 1;
    }
    // Codes past the symbols forget their extensions as they are added. Runs go back to the
    // symbol alone; only those grown since the last reset have anything to forget.
    std::fill_n(m_first.begin(), m_clearCode, noExtension);
    for (const uchar symbol : m_grownRuns) {
        m_runCodes[symbol].resize(2);
        m_longestRun[symbol] = symbol;
    }
    m_grownRuns.clear();
    codes.codeBits = m_symbolBits + 1;
    codes.nextCode = m_clearCode + 2;
}

void LzwEncoder::startRuns(uchar symbol)
{
    m_runCodes[symbol] = {0, symbol};
    m_longestRun[symbol] = symbol;
}

Q_ALWAYS_INLINE int LzwEncoder::findInSlots(int prefix, uchar symbol) const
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

Q_ALWAYS_INLINE void LzwEncoder::insertInSlots(int prefix, uchar symbol, int code)
{
    const std::uint32_t key = std::uint32_t(prefix) << 8 | symbol;
    std::uint32_t index = slotIndex(key);
    while (m_slots[index].generation == m_generation)
        index = (index + 1) & (slotCount - 1);
    m_slots[index] = Slot{key, std::uint16_t(code), m_generation};
}

uchar* LzwEncoder::grow(uchar* out)
{
    const qsizetype written = out - reinterpret_cast<uchar*>(m_out->data());
    m_out->resize(std::max(m_out->size() * 2, written + 4096));
    return reinterpret_cast<uchar*>(m_out->data()) + written;
}

uchar* LzwEncoder::outEnd() const
{
    return reinterpret_cast<uchar*>(m_out->data()) + m_out->size();
}

// Codes packed high bit first (TIFF) or low bit first (GIF). Each write stores the eight bytes
// the bits held may reach and moves on by the whole ones, the rest kept for the next code: no
// branch on when a byte is full. At most 36 bits (three 12-bit codes) are written at once: with
// fewer than 8 left over, at most 43 are held, and every shift stays below 64.
template <LzwEncoder::Form form>
Q_ALWAYS_INLINE void LzwEncoder::putBits(Codes& codes, std::uint64_t bits, int count)
{
    if (codes.end - codes.out < roomForACode) {
        codes.out = grow(codes.out);
        codes.end = outEnd();
    }
    codes.bufferedBits += count;
    std::uint64_t bytes;
    if constexpr (form == Form::Tiff) {
        codes.bitBuffer = (codes.bitBuffer << count) | bits;
        bytes = qToBigEndian(codes.bitBuffer << (64 - codes.bufferedBits));
    } else {
        codes.bitBuffer |= bits << (codes.bufferedBits - count);
        bytes = qToLittleEndian(codes.bitBuffer);
    }
    std::memcpy(codes.out, &bytes, sizeof bytes);
    const int whole = codes.bufferedBits / 8;
    codes.out += whole;
    codes.bufferedBits -= whole * 8;
    if constexpr (form == Form::Gif)
        codes.bitBuffer >>= whole * 8;
}

// GIF widens after writing a code that left the next free code beyond the width.
template <LzwEncoder::Form form>
Q_ALWAYS_INLINE void LzwEncoder::put(Codes& codes, int code)
{
    putBits<form>(codes, std::uint64_t(code), codes.codeBits);
    if constexpr (form == Form::Gif) {
        if (codes.nextCode >= (1 << codes.codeBits) && codes.codeBits < maximumBits)
            ++codes.codeBits;
    }
}

Q_ALWAYS_INLINE bool LzwEncoder::keepsTiffWidth(const Codes& codes, int strings)
{
    return codes.nextCode + strings < std::min(1 << codes.codeBits, fullTiffTable);
}

Q_ALWAYS_INLINE void LzwEncoder::afterTiffString(Codes& codes)
{
    if (keepsTiffWidth(codes, 0))
        return;
    if (codes.nextCode == fullTiffTable) {
        put<Form::Tiff>(codes, m_clearCode);
        resetTable(codes);
    } else {
        ++codes.codeBits;
    }
}

Q_ALWAYS_INLINE void LzwEncoder::addString(int prefix, uchar symbol, int code)
{
    std::uint32_t* firsts = m_first.data();
    firsts[code] = noExtension;
    std::uint32_t& first = firsts[prefix];
    if ((first & symbolMask) == noExtension) {
        first = std::uint32_t(code) << 16 | symbol;
    } else {
        first |= moreExtensions;
        insertInSlots(prefix, symbol, code);
    }
}

template <LzwEncoder::Form form>
Q_ALWAYS_INLINE void LzwEncoder::emitAndAdd(Codes& codes, int prefix, uchar symbol)
{
    put<form>(codes, prefix);
    if (form == Form::Gif && codes.nextCode >= fullGifTable) {
        put<form>(codes, m_clearCode);
        resetTable(codes);
        return;
    }
    const int code = codes.nextCode++;
    addString(prefix, symbol, code);
    if (m_longestRun[symbol] == prefix) {
        std::vector<std::uint16_t>& runs = m_runCodes[symbol];
        if (runs.size() == 2)
            m_grownRuns.push_back(symbol);
        runs.push_back(std::uint16_t(code));
        m_longestRun[symbol] = std::uint16_t(code);
    }
    if constexpr (form == Form::Tiff)
        afterTiffString(codes);
}

// The codes of `prefix`, of `fresh` and of two `fresh`, in one store, and the strings they add:
// `prefix` and `fresh`, two `fresh`, two `fresh` and `next`. No string holds `fresh` yet, and the
// table takes the three strings keeping the code width (keepsTiffWidth()).
Q_ALWAYS_INLINE void LzwEncoder::addGreyPixel(Codes& codes, int prefix, uchar fresh, uchar next)
{
    Q_ASSERT(keepsTiffWidth(codes, 3));
    const int bits = codes.codeBits;
    const int code = codes.nextCode;
    putBits<Form::Tiff>(codes, std::uint64_t(prefix) << (2 * bits) | std::uint64_t(fresh) << bits | std::uint64_t(code + 1),
                        3 * bits);
    codes.nextCode = code + 3;

    addString(prefix, fresh, code);
    std::uint32_t* firsts = m_first.data();
    firsts[fresh] = std::uint32_t(code + 1) << 16 | fresh;
    firsts[code + 1] = std::uint32_t(code + 2) << 16 | next;
    firsts[code + 2] = noExtension;
    // Two `fresh` are the first run of it past the symbol alone.
    if (m_longestRun[fresh] == noRun)
        startRuns(fresh);
    m_runCodes[fresh].push_back(std::uint16_t(code + 1));
    m_grownRuns.push_back(fresh);
    m_longestRun[fresh] = std::uint16_t(code + 1);
}

void LzwEncoder::encode(const uchar* symbols, qsizetype count, QByteArray& out)
{
    Q_ASSERT(count > 0);
    // Barcodes compress well: room for a tenth of the input at first.
    out.reserve(out.size() + count / 10 + 64);
    begin(out);
    add(symbols, count);
    finish();
}

void LzwEncoder::begin(QByteArray& out)
{
    m_out = &out;
    const qsizetype written = out.size();
    out.resize(std::max(out.capacity(), written + roomForACode));
    m_codes = Codes{};
    m_codes.out = reinterpret_cast<uchar*>(out.data()) + written;
    m_codes.end = outEnd();
    resetTable(m_codes);
    m_current = -1;
    if (m_form == Form::Tiff)
        put<Form::Tiff>(m_codes, m_clearCode);
    else
        put<Form::Gif>(m_codes, m_clearCode);
}

void LzwEncoder::add(const uchar* symbols, qsizetype count)
{
    Q_ASSERT(m_out);
    if (count <= 0)
        return;
    if (m_form == Form::Tiff)
        addSymbols<Form::Tiff>(symbols, count);
    else
        addSymbols<Form::Gif>(symbols, count);
}

template <LzwEncoder::Form form>
void LzwEncoder::addSymbols(const uchar* symbols, qsizetype count)
{
    qsizetype index = 0;
    if (m_current < 0) {
        m_current = symbols[0];
        m_runSymbol = symbols[0];
        m_runLength = 1;
        if (m_longestRun[symbols[0]] == noRun)
            startRuns(symbols[0]);
        index = 1;
    }
    // The state is kept in locals while the loop runs.
    Codes codes = m_codes;
    int current = m_current;
    int runSymbol = m_runSymbol;
    int runLength = m_runLength;
    // After a code is written: the string so far is the symbol alone, the start of a run.
    auto startAt = [&](uchar symbol) {
        current = symbol;
        runSymbol = symbol;
        runLength = 1;
        if (m_longestRun[symbol] == noRun)
            startRuns(symbol);
    };
    while (index < count) {
        if (runLength > 0 && symbols[index] == runSymbol) {
            const uchar symbol = symbols[index];
            qsizetype same = 1 + sameSymbols(symbols + index + 1, count - index - 1, symbol);
            const std::vector<std::uint16_t>& runs = m_runCodes[symbol];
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
                emitAndAdd<form>(codes, current, symbol);
                current = symbol;
                runLength = 1;
                --same;
                ++index;
            }
            continue;
        }
        // Down the table as long as each string's first extension is the next symbol.
        const std::uint32_t* firsts = m_first.data();
        const qsizetype walked = index;
        while (index < count) {
            const std::uint32_t first = firsts[current];
            if ((first & symbolMask) != symbols[index])
                break;
            current = int(first >> 16);
            ++index;
        }
        if (index != walked)
            runLength = 0;
        if (index == count)
            break;
        if constexpr (form == Form::Tiff) {
            // A grey pixel's differenced samples: three of a kind, then another. While the table
            // holds no string with the value, its codes are known without a look-up: the string
            // so far, the value, and two of it. Taken while the three codes keep one width and
            // leave the table short of full.
            const uchar fresh = symbols[index];
            if (index + 3 < count && symbols[index + 1] == fresh && symbols[index + 2] == fresh
                && symbols[index + 3] != fresh && (firsts[fresh] & symbolMask) == noExtension
                && keepsTiffWidth(codes, 3)) {
                // A symbol alone as `current` was just written, and the run path takes the same
                // symbol after it.
                Q_ASSERT(current != fresh);
                addGreyPixel(codes, current, fresh, symbols[index + 3]);
                index += 4;
                startAt(symbols[index - 1]);
                continue;
            }
        }
        const uchar symbol = symbols[index++];
        const int extended = (firsts[current] & moreExtensions) ? findInSlots(current, symbol) : -1;
        if (extended >= 0) {
            current = extended;
            runLength = 0;
            continue;
        }
        emitAndAdd<form>(codes, current, symbol);
        startAt(symbol);
    }
    m_codes = codes;
    m_current = current;
    m_runSymbol = runSymbol;
    m_runLength = runLength;
}

void LzwEncoder::writeCurrentAndClear()
{
    // As the end of a stream, with Clear in the place of End of Information: a decoder takes the
    // last code's entry and reads Clear at the width it reads End of Information.
    put<Form::Gif>(m_codes, m_current);
    put<Form::Gif>(m_codes, m_clearCode);
    resetTable(m_codes);
    m_current = -1;
}

void LzwEncoder::addRepeated(const uchar* symbols, qsizetype count, qsizetype times)
{
    Q_ASSERT(m_out);
    if (m_form != Form::Gif || times < copiesWorthACycle || count <= 0) {
        for (qsizetype copy = 0; copy < times; ++copy)
            add(symbols, count);
        return;
    }
    if (m_current >= 0)
        writeCurrentAndClear();
    // Where the bits after a Clear begin: a byte offset into the stream and the bits of that
    // byte already written.
    auto bitPosition = [this] {
        return std::pair<qsizetype, int>(m_codes.out - reinterpret_cast<uchar*>(m_out->data()), m_codes.bufferedBits);
    };
    const auto [cycleByte, cycleBit] = bitPosition();
    qsizetype copies = 0;
    while (copies < times) {
        const Codes before = m_codes;
        const qsizetype beforeByte = before.out - reinterpret_cast<uchar*>(m_out->data());
        const int current = m_current;
        const int runSymbol = m_runSymbol;
        const int runLength = m_runLength;
        const std::uint64_t resets = m_tableResets;
        add(symbols, count);
        if (m_tableResets == resets) {
            ++copies;
            continue;
        }
        if (copies == 0) {
            // One copy fills the table alone: no stretch of copies repeats.
            for (++copies; copies < times; ++copies)
                add(symbols, count);
            return;
        }
        // This copy filled the table: it goes back, and the table is cleared before it instead.
        // The stream since the first copy then repeats for every `copies` copies.
        m_codes = before;
        m_codes.out = reinterpret_cast<uchar*>(m_out->data()) + beforeByte;
        m_codes.end = outEnd();
        m_current = current;
        m_runSymbol = runSymbol;
        m_runLength = runLength;
        writeCurrentAndClear();
        const auto [endByte, endBit] = bitPosition();
        const qint64 cycleBits = qint64(endByte - cycleByte) * 8 + endBit - cycleBit;
        // The stretch's bytes, with room to read eight at a time past its last.
        std::vector<uchar> cycle(size_t(endByte - cycleByte) + 1 + sizeof(std::uint64_t), 0);
        std::memcpy(cycle.data(), m_out->constData() + cycleByte, size_t(endByte - cycleByte) + 1);
        const qsizetype cycleCopies = copies;
        for (; times - copies >= cycleCopies; copies += cycleCopies) {
            for (qint64 bit = cycleBit; bit < cycleBit + cycleBits; bit += 32) {
                std::uint64_t eight;
                std::memcpy(&eight, cycle.data() + bit / 8, sizeof eight);
                const int length = int(std::min<qint64>(32, cycleBit + cycleBits - bit));
                const std::uint64_t bits = (qFromLittleEndian(eight) >> (bit % 8)) & ((std::uint64_t(1) << length) - 1);
                putBits<Form::Gif>(m_codes, bits, length);
            }
        }
        // After the last whole stretch the table is empty, as at the first copy.
        for (; copies < times; ++copies)
            add(symbols, count);
        return;
    }
}

void LzwEncoder::finish()
{
    Q_ASSERT(m_out);
    Codes& codes = m_codes;
    if (m_current < 0) {
        // Copies of a row ended the symbols with a Clear (addRepeated): nothing is pending.
        Q_ASSERT(m_form == Form::Gif);
        put<Form::Gif>(codes, m_clearCode + 1);
    } else if (m_form == Form::Tiff) {
        put<Form::Tiff>(codes, m_current);
        // The reader counts this last code's entry too before it reads End of Information.
        ++codes.nextCode;
        afterTiffString(codes);
        put<Form::Tiff>(codes, m_clearCode + 1);
    } else {
        put<Form::Gif>(codes, m_current);
        put<Form::Gif>(codes, m_clearCode + 1);
    }
    // The bits left already stand in the last byte, filled up with zeros.
    const qsizetype written = codes.out - reinterpret_cast<uchar*>(m_out->data());
    m_out->resize(written + (codes.bufferedBits > 0 ? 1 : 0));
    m_codes = Codes{};
    m_out = nullptr;
}
