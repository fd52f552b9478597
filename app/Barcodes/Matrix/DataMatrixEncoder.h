#pragma once

#include "Barcodes/Matrix/ZBridge.h"

#include <QByteArrayView>

#include <cstdint>
#include <optional>
#include <vector>

// Data Matrix ECC 200 (ISO/IEC 16022): bytes to data codewords with a look-ahead choice among the
// six encodation modes, padding, Reed-Solomon error correction, module placement and the finder
// and clock patterns of every data region. Pure functions over local buffers and constant tables,
// safe to call from several threads at once.
namespace DataMatrixEncoder {

// Encodation modes, numbered as the encoder uses them.
enum Mode { asciiMode = 1, c40Mode = 2, textMode = 3, x12Mode = 4, edifactMode = 5, base256Mode = 6 };

// The data codewords of the 144 × 144 symbol, the largest there is.
inline constexpr int maximumDataCodewords = 1558;

struct SymbolAttributes
{
    int rows;
    int columns;
    int regionHeight;           // one data region with its two pattern lines
    int regionWidth;
    int dataCodewords;
    int dataCodewordsPerBlock;
    int checkCodewordsPerBlock;
    bool isRectangular() const { return rows != columns; }
};

// The 30 symbol sizes in the order the size choice walks through them.
inline constexpr int symbolSizeCount = 30;
const SymbolAttributes& symbolAttributes(int index);

// The mode the next bytes are cheapest in, looking at most nine bytes ahead of position.
int look_ahead_test(QByteArrayView input, int position, int currentMode, bool isGS1);

// The data codewords of input (no padding), or nothing when they need more than
// maximumDataCodewords. lastMode receives the mode the stream ends in.
std::optional<std::vector<std::uint8_t>> dm200encode(const ZBridge& record, QByteArrayView input, int* lastMode);

// The complete symbol for input in record's matrix, with the options of record. An empty input
// encodes as "1". On DataTooLong the matrix stays empty.
MatrixEncodeStatus encode(QByteArrayView input, ZBridge& record);

} // namespace DataMatrixEncoder
