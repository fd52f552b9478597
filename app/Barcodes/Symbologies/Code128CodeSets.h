#pragma once

#include "Barcodes/Model/ModuleString.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QVarLengthArray>

#include <vector>

// Code set selection and symbol characters of Code 128 (ISO/IEC 15417), shared by Code 128 and
// GS1-128. Every encoding keeps its working storage to itself, so encoders may run on any number
// of threads at once, and content has no length limit here.
namespace Code128CodeSets {

// The class of a run of bytes: the first four classify input bytes (parunmodd), the last three
// are the sets that smoothing leaves behind. Shift A and shift B survive smoothing where a single
// character is shifted instead of latched.
enum class BlockClass { ShiftA, AnySet, AOrB, ShiftB, LatchA, LatchB, LatchC };

struct Block
{
    qsizetype length = 0;
    BlockClass blockClass = BlockClass::AOrB;
};
// Kept on the stack for the usual few blocks.
using BlockList = QVarLengthArray<Block, 32>;

// One symbol as it is written: the symbol values from the start character on.
struct Symbol
{
    std::vector<int> values;

    void append(int value)
    {
        Q_ASSERT(value >= 0 && value <= 106);
        values.push_back(value);
    }
    // (start value + the sum of k × the k-th value after the start) mod 103.
    int checkValue() const;
    // The modules of the values, the check character and the stop character; empty for a symbol
    // without a start character.
    ModuleString modules() const;
};

// Control characters (and their Latin-1 counterparts 128-159) need set A, digits fit any set,
// lower case and 224-255 need set B, everything else fits A or B.
BlockClass parunmodd(unsigned char byte);
// Merges each run of neighbouring blocks of one class into one block.
void grwp(BlockList& blocks);
// Chooses a set for every block: set C for runs of four digits or more, otherwise the set that
// saves switches, with single characters shifted; then merges blocks that now share a set.
void dxsmooth(BlockList& blocks);

// Append one data character of set A, set B (a byte) or set C (two digit characters). Inline:
// the encoders call them for every character.
inline void c128_set_a(unsigned char byte, Symbol& symbol)
{
    if (byte < 32)
        symbol.append(byte + 64);
    else if (byte < 128)
        symbol.append(byte - 32);
    else if (byte < 160)
        symbol.append(byte - 64);
    else
        symbol.append(byte - 160);
}

inline void c128_set_b(unsigned char byte, Symbol& symbol)
{
    // Set B has no control characters; the encoders never send one here.
    Q_ASSERT((byte >= 32 && byte < 128) || byte >= 160);
    symbol.append(byte < 128 ? byte - 32 : byte - 160);
}

inline void c128_set_c(char firstDigit, char secondDigit, Symbol& symbol)
{
    symbol.append(10 * (firstDigit - '0') + (secondDigit - '0'));
}

// Code 128 for bytes of ISO/IEC 8859-1: start and data characters (no check character); bytes
// 128-255 are sent with FNC4. Empty bytes give an empty symbol.
Symbol encodeCode128(QByteArrayView bytes);
// GS1-128 for a reduced element string in which '[' stands for the FNC1 separator: start, FNC1
// and data characters (no check character). Empty input gives an empty symbol.
Symbol encodeGS1128(QByteArrayView elementString);

} // namespace Code128CodeSets
