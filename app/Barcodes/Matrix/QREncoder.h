#pragma once

#include "Barcodes/Matrix/ZBridge.h"

#include <QByteArrayView>

#include <cstdint>
#include <string>
#include <vector>

// QR Code (ISO/IEC 18004), versions 1 to 40: numeric, alphanumeric and byte segments, the
// smallest version that holds the data at the requested level with the level then raised as far
// as that version allows, Reed-Solomon error correction, function patterns, data placement, the
// mask with the lowest penalty, and format and version information. Pure functions over local
// buffers and constant tables, safe to call from several threads at once.
namespace QREncoder {

enum Level { levelL = 1, levelM = 2, levelQ = 3, levelH = 4 };

inline constexpr int maximumVersion = 40;

// ISO/IEC 18004, Table 9.
int qr_total_codewords(int version);
int qr_data_codewords(int version, int level);
int qr_blocks(int version, int level);

bool in_alpha(std::uint8_t byte);
// One mode letter per input byte: N numeric, A alphanumeric, B byte.
std::string define_mode(QByteArrayView input, bool isGS1);
// An upper bound of the bits the segments need, counting the longest character-count fields.
int estimate_binary_length(const std::string& modes, QByteArrayView input, bool isGS1);

// The mask (0-7) whose penalty is the lowest for the grid, lower numbers winning ties.
// Cells: bit 0 the colour, 0x10 function pattern, 0x20 reserved; others are data cells.
int apply_bitmask(std::vector<std::uint8_t>& grid, int size);

// The symbol for input in record's matrix; the level comes from record.eccLevel, a requested
// version from record.sizeOption. On DataTooLong the matrix stays empty.
MatrixEncodeStatus encode(QByteArrayView input, ZBridge& record);

} // namespace QREncoder
