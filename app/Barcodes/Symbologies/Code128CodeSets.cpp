#include "Barcodes/Symbologies/Code128CodeSets.h"

#include "Barcodes/Model/BarcodeExtension.h"
#include "Barcodes/Symbologies/Code128Patterns.h"

#include <QtGlobal>

#include <algorithm>
#include <array>

namespace Code128CodeSets {

namespace {

using Code128Patterns::C128Modules;
using Code128Patterns::codeAValue;
using Code128Patterns::codeBValue;
using Code128Patterns::codeCValue;
using Code128Patterns::fnc1Value;
using Code128Patterns::shiftValue;
using Code128Patterns::startAValue;
using Code128Patterns::startBValue;
using Code128Patterns::startCValue;
using Code128Patterns::stopModules;

bool isDigit(char character)
{
    return character >= '0' && character <= '9';
}

bool isShiftLetter(char letter)
{
    return letter == 'a' || letter == 'b';
}

char upper(char letter)
{
    return isShiftLetter(letter) ? char(letter - 'a' + 'A') : letter;
}

char letterOfClass(BlockClass blockClass)
{
    switch (blockClass) {
    case BlockClass::ShiftA: return 'a';
    case BlockClass::LatchA: return 'A';
    case BlockClass::ShiftB: return 'b';
    case BlockClass::LatchC: return 'C';
    default: return 'B';   // latch B; smoothing leaves no other class
    }
}

constexpr BlockClass classifiedByte(unsigned byte)
{
    if (byte < 32 || (byte >= 128 && byte <= 159))
        return BlockClass::ShiftA;
    if (byte >= '0' && byte <= '9')
        return BlockClass::AnySet;
    if ((byte >= 32 && byte <= 95) || (byte >= 160 && byte <= 223))
        return BlockClass::AOrB;
    return BlockClass::ShiftB;
}

// The class of every byte, looked up for every byte of every keystroke.
constexpr std::array<BlockClass, 256> classOfByte = [] {
    std::array<BlockClass, 256> table{};
    for (unsigned byte = 0; byte < table.size(); ++byte)
        table[byte] = classifiedByte(byte);
    return table;
}();

// Blocks of maximal runs of one class. GS1-128 puts '[' (FNC1) with the digits.
BlockList blocksOf(QByteArrayView bytes, bool fnc1JoinsDigits)
{
    BlockList blocks;
    if (bytes.isEmpty())
        return blocks;
    // The current run is counted in a local and stored when it ends: counting in the list
    // itself makes every byte wait for the store of the one before.
    auto classOf = [fnc1JoinsDigits](char character) {
        return fnc1JoinsDigits && character == '[' ? BlockClass::AnySet
                                                   : classOfByte[static_cast<unsigned char>(character)];
    };
    Block run{1, classOf(bytes.front())};
    for (qsizetype index = 1; index < bytes.size(); ++index) {
        const BlockClass blockClass = classOf(bytes[index]);
        if (blockClass == run.blockClass) {
            ++run.length;
            continue;
        }
        blocks.push_back(run);
        run = {1, blockClass};
    }
    blocks.push_back(run);
    return blocks;
}

// One letter per byte: the set it is written in ('a'/'b' for a shifted character). Short content
// keeps it on the stack.
using Letters = QVarLengthArray<char, 128>;

Letters lettersOf(const BlockList& blocks)
{
    Letters letters;
    for (const Block& block : blocks)
        letters.insert(letters.size(), block.length, letterOfClass(block.blockClass));
    return letters;
}

// A leading run of shifted characters is cheaper latched: there is nothing to shift back to.
void latchLeadingShifts(Letters& letters)
{
    if (letters.isEmpty() || !isShiftLetter(letters.front()))
        return;
    const char shifted = letters.front();
    for (qsizetype i = 0; i < letters.size() && letters[i] == shifted; ++i)
        letters[i] = upper(shifted);
}

int startValueFor(char set)
{
    return set == 'A' ? startAValue : set == 'C' ? startCValue : startBValue;
}

int codeValueFor(char set)
{
    return set == 'A' ? codeAValue : set == 'C' ? codeCValue : codeBValue;
}

// Writes the data characters of letters already chosen, tracking the current set so that a set
// character is sent only on a real change (in sets A and B, CODE A and CODE B double as FNC4).
class DataWriter
{
public:
    DataWriter(QByteArrayView bytes, const Letters& letters, Symbol& symbol)
        : m_bytes(bytes), m_letters(letters), m_symbol(symbol)
    {
        m_current = upper(letters.front());
        symbol.append(startValueFor(m_current));
    }

    // Moves to the set of position i (latching where a shift cannot reach it, that is from set C)
    // and answers the set its character is written in.
    char enterSetOf(qsizetype i)
    {
        char set = upper(m_letters[i]);
        if (set == 'C' && !isDigitPair(i))
            set = 'B';   // a lone digit cannot be sent in set C
        const bool shifted = isShiftLetter(m_letters[i]) && m_current != 'C';
        if (!shifted && set != m_current) {
            m_symbol.append(codeValueFor(set));
            m_current = set;
        }
        return set;
    }

    // SHIFT when the character's set is not the current one (only ever between A and B).
    void shiftInto(char set)
    {
        if (set != m_current)
            m_symbol.append(shiftValue);
    }

    // FNC4 in the current set A or B.
    void appendFnc4()
    {
        m_symbol.append(m_current == 'A' ? codeAValue : codeBValue);
    }

    // Writes position i in the set given and answers how many bytes it took.
    qsizetype writeCharacter(qsizetype i, char set)
    {
        if (set == 'C') {
            c128_set_c(m_bytes[i], m_bytes[i + 1], m_symbol);
            return 2;
        }
        shiftInto(set);
        const auto byte = static_cast<unsigned char>(m_bytes[i]);
        if (set == 'A')
            c128_set_a(byte, m_symbol);
        else
            c128_set_b(byte, m_symbol);
        return 1;
    }

private:
    bool isDigitPair(qsizetype i) const
    {
        return i + 1 < m_bytes.size() && isDigit(m_bytes[i]) && isDigit(m_bytes[i + 1]);
    }

    QByteArrayView m_bytes;
    const Letters& m_letters;
    Symbol& m_symbol;
    char m_current = 'B';
};

// ISO/IEC 15417, 4.3.4.2: a run of bytes 128-255 (five or more, or three or more at the end)
// latches extended mode with FNC4 FNC4; other high bytes take a single FNC4 each. Inside a
// latched run, fewer than five low bytes are shifted back one by one rather than unlatched.
QByteArray extendedFlagsOf(QByteArrayView bytes)
{
    const qsizetype length = bytes.size();
    QByteArray flags(length, ' ');
    for (qsizetype i = 0; i < length; ++i) {
        if (static_cast<unsigned char>(bytes[i]) >= 128)
            flags[i] = 'f';
    }
    qsizetype run = 0;
    for (qsizetype i = 0; i < length; ++i) {
        run = flags[i] == 'f' ? run + 1 : 0;
        if (run >= 5) {
            for (qsizetype j = 0; j < 5; ++j)
                flags[i - j] = 'F';
        }
        if (run >= 3 && i == length - 1) {
            for (qsizetype j = 0; j < 3; ++j)
                flags[i - j] = 'F';
        }
    }
    for (qsizetype i = 1; i < length; ++i) {
        if (flags[i - 1] != 'F' || flags[i] != ' ')
            continue;
        qsizetype lowBytes = 0;
        while (i + lowBytes < length && flags[i + lowBytes] == ' ')
            ++lowBytes;
        if (lowBytes < 5) {
            for (qsizetype k = 0; k < lowBytes; ++k)
                flags[i + k] = 'n';
        }
    }
    return flags;
}

} // namespace

int Symbol::checkValue() const
{
    if (values.empty())
        return 0;
    // Weights taken mod 103 keep each term below 103 × 107, so the sum cannot overflow for any
    // symbol that fits in memory, and needs no division per value.
    long long sum = values.front();
    int weight = 0;
    for (std::size_t k = 1; k < values.size(); ++k) {
        if (++weight == Code128Patterns::checkModulus)
            weight = 0;
        sum += (long long)weight * values[k];
    }
    return int(sum % Code128Patterns::checkModulus);
}

ModuleString Symbol::modules() const
{
    if (values.empty())
        return {};
    const auto characterModules = qsizetype(C128Modules.front().size());
    ModuleWriter writer(characterModules * qsizetype(values.size() + 1) + qsizetype(stopModules.size()));
    for (const int value : values)
        writer.append(C128Modules[std::size_t(value)]);
    writer.append(C128Modules[std::size_t(checkValue())]);
    writer.append(stopModules);
    return writer.take();
}

BlockClass parunmodd(unsigned char byte)
{
    return classOfByte[byte];
}

void grwp(BlockList& blocks)
{
    // In place: a merged block never overtakes the block being read.
    qsizetype merged = 0;
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        if (merged > 0 && blocks[merged - 1].blockClass == blocks[i].blockClass)
            blocks[merged - 1].length += blocks[i].length;
        else
            blocks[merged++] = blocks[i];
    }
    blocks.resize(merged);
}

void dxsmooth(BlockList& blocks)
{
    using C = BlockClass;
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        C& current = blocks[i].blockClass;
        const qsizetype length = blocks[i].length;
        // The next block before its own smoothing, the previous one after it. The last block has
        // no next one; AnySet stands for that, a class the tests below never ask for.
        const C next = i + 1 < blocks.size() ? blocks[i + 1].blockClass : C::AnySet;
        if (i == 0) {
            if (current == C::AnySet)
                current = length >= 4 ? C::LatchC : C::AOrB;
            if (current == C::ShiftA)
                current = C::LatchA;
            if (current == C::AOrB && next == C::ShiftA)
                current = C::LatchA;
            if (current == C::AOrB)
                current = C::LatchB;
            continue;
        }
        const C last = blocks[i - 1].blockClass;
        if (current == C::AnySet && length >= 4)
            current = C::LatchC;
        if (current == C::AnySet)
            current = C::AOrB;
        if (current == C::AOrB && last == C::LatchA)
            current = C::LatchA;
        if (current == C::AOrB && last == C::LatchB)
            current = C::LatchB;
        if (current == C::AOrB && next == C::ShiftA)
            current = C::LatchA;
        if (current == C::AOrB && next == C::ShiftB)
            current = C::LatchB;
        if (current == C::AOrB)
            current = C::LatchB;
        if (current == C::ShiftA && length > 1)
            current = C::LatchA;
        if (current == C::ShiftB && length > 1)
            current = C::LatchB;
        if (current == C::ShiftA && last == C::LatchA)
            current = C::LatchA;
        if (current == C::ShiftB && last == C::LatchB)
            current = C::LatchB;
        if (current == C::ShiftA && last == C::LatchC)
            current = C::LatchA;
        if (current == C::ShiftB && last == C::LatchC)
            current = C::LatchB;
    }
    grwp(blocks);
}

Symbol encodeCode128(QByteArrayView bytes)
{
    Symbol symbol;
    const qsizetype length = bytes.size();
    if (length == 0)
        return symbol;

    // Extended mode only matters where bytes 128-255 occur; plain ASCII needs no flags.
    const bool hasHighBytes = std::any_of(bytes.begin(), bytes.end(), [](char byte) {
        return static_cast<unsigned char>(byte) >= 128;
    });
    const QByteArray flags = hasHighBytes ? extendedFlagsOf(bytes) : QByteArray();
    symbol.values.reserve(std::size_t(2 * length + 2));
    BlockList blocks = blocksOf(bytes, false);
    dxsmooth(blocks);

    // Set C takes digit pairs: an odd run gives a digit to its neighbour.
    if (blocks.front().blockClass == BlockClass::LatchC && blocks.front().length % 2 == 1) {
        --blocks.front().length;
        if (blocks.size() == 1)
            blocks.push_back({1, BlockClass::LatchB});
        else
            ++blocks[1].length;
    }
    for (qsizetype i = 1; i < blocks.size(); ++i) {
        if (blocks[i].blockClass == BlockClass::LatchC && blocks[i].length % 2 == 1) {
            --blocks[i].length;
            ++blocks[i - 1].length;
        }
    }

    Letters letters = lettersOf(blocks);
    latchLeadingShifts(letters);

    DataWriter writer(bytes, letters, symbol);
    bool extendedLatched = false;
    for (qsizetype i = 0; i < length;) {
        const char set = writer.enterSetOf(i);
        if (set != 'C' && hasHighBytes) {
            // Extended mode concerns sets A and B only; set C digit pairs are never shifted.
            if (flags[i] == 'F' && !extendedLatched) {
                writer.appendFnc4();
                writer.appendFnc4();
                extendedLatched = true;
            } else if (flags[i] == ' ' && extendedLatched) {
                writer.appendFnc4();
                writer.appendFnc4();
                extendedLatched = false;
            }
            const bool isHigh = static_cast<unsigned char>(bytes[i]) >= 128;
            if (isHigh != extendedLatched)
                writer.appendFnc4();
        }
        i += writer.writeCharacter(i, set);
    }
    return symbol;
}

Symbol encodeGS1128(QByteArrayView elementString)
{
    Symbol symbol;
    const qsizetype length = elementString.size();
    if (length == 0)
        return symbol;

    symbol.values.reserve(std::size_t(length + 4));
    BlockList blocks = blocksOf(elementString, true);
    dxsmooth(blocks);
    Letters letters = lettersOf(blocks);

    // Even out each run of set C digits (FNC1 ends a run): an odd run sends its first digit in
    // set B, or its last one when the symbol starts with the run.
    qsizetype runStart = 0;
    qsizetype runLength = 0;
    for (qsizetype i = 0; i <= length; ++i) {
        const bool inRun = i < length && letters[i] == 'C' && elementString[i] != '[';
        if (inRun) {
            if (runLength == 0)
                runStart = i;
            ++runLength;
            continue;
        }
        if (runLength % 2 == 1)
            letters[runStart == 0 ? runStart + runLength - 1 : runStart] = 'B';
        runLength = 0;
    }
    for (qsizetype i = 1; i + 1 < length; ++i) {
        if (letters[i] == 'C' && letters[i - 1] == 'B' && letters[i + 1] == 'B')
            letters[i] = 'B';
    }
    latchLeadingShifts(letters);

    DataWriter writer(elementString, letters, symbol);
    symbol.append(fnc1Value);
    for (qsizetype i = 0; i < length;) {
        if (elementString[i] == '[') {
            // FNC1 exists in every set, so it never needs a set change of its own.
            symbol.append(fnc1Value);
            ++i;
            continue;
        }
        const char set = writer.enterSetOf(i);
        i += writer.writeCharacter(i, set);
    }
    return symbol;
}

} // namespace Code128CodeSets
