/*
 * Keeps the modules as bits in one byte vector that has two layouts: bytesPerRow bytes a row while
 * the symbol is being written, or fewer once packed. m_keptBytesPerRow tells which layout holds
 * and must change together with the vector, since row offsets are computed from it. Writes go back
 * to the wide layout first, while reads work in either one.
 */
#include "Barcodes/Matrix/ZBridge.h"

#include <QtGlobal>

#include <algorithm>

namespace {

bool isInside(int y, int x)
{
    return y >= 0 && y < ZBridge::maximumRows && x >= 0 && x < ZBridge::maximumColumns;
}

} // namespace

// The pointer holds only until modules next grows or changes layout, so fetch it again for each
// row. For y = 2 the vector grows to at least 429 bytes and the row starts at byte 286.
std::uint8_t* ZBridge::rowBytes(int y)
{
    unpackRows();
    const size_t end = size_t(y + 1) * bytesPerRow;
    if (modules.size() < end)
        modules.resize(end, 0);
    return modules.data() + size_t(y) * bytesPerRow;
}

void ZBridge::zSetModuleWithYAndX(int y, int x)
{
    Q_ASSERT(isInside(y, x));
    if (!isInside(y, x))
        return;
    rowBytes(y)[x / modulesPerByte] |= std::uint8_t(1u << (x % modulesPerByte));
}

void ZBridge::zUnsetModuleWithYAndX(int y, int x)
{
    Q_ASSERT(isInside(y, x));
    if (!isInside(y, x))
        return;
    unpackRows();
    // A row not kept yet is light already.
    const size_t index = size_t(y) * bytesPerRow + size_t(x / modulesPerByte);
    if (index < modules.size())
        modules[index] &= std::uint8_t(~(1u << (x % modulesPerByte)));
}

bool ZBridge::isModuleSetWithYAndX(int y, int x) const
{
    // Columns past the kept bytes of a packed row are light.
    if (!isInside(y, x) || x / modulesPerByte >= m_keptBytesPerRow)
        return false;
    // The column test above matters here: with 3 bytes kept, x = 21 would give byte 3, which
    // belongs to the next row.
    const size_t index = size_t(y) * size_t(m_keptBytesPerRow) + size_t(x / modulesPerByte);
    if (index >= modules.size())
        return false;
    return (modules[index] >> (x % modulesPerByte)) & 1u;
}

void ZBridge::setRowFromCells(int y, const std::uint8_t* cells, int count)
{
    Q_ASSERT(count >= 0 && count <= maximumColumns && isInside(y, 0));
    if (count <= 0 || count > maximumColumns || !isInside(y, 0))
        return;
    std::uint8_t* bytes = rowBytes(y);
    for (int first = 0; first < count; first += modulesPerByte) {
        const int length = std::min(modulesPerByte, count - first);
        std::uint8_t byte = 0;
        for (int bit = 0; bit < length; ++bit)
            byte |= std::uint8_t((cells[first + bit] & 1u) << bit);
        // Modules after the last one keep their colour.
        const std::uint8_t written = std::uint8_t((1u << length) - 1);
        // With count = 10 the second byte covers 3 modules, so written is 0b111 and bits 3 to 6
        // stay as they were.
        bytes[first / modulesPerByte] = std::uint8_t((bytes[first / modulesPerByte] & ~written) | byte);
    }
}

void ZBridge::clearMatrix()
{
    modules.clear();
    m_keptBytesPerRow = bytesPerRow;
    rowHeights.clear();
    rows = 0;
    width = 0;
    height = 0;
}

void ZBridge::packRows()
{
    if (m_keptBytesPerRow != bytesPerRow)
        return;
    const size_t rowCount = modules.size() / bytesPerRow;
    size_t kept = 0;
    // Each row is scanned from the right only down to the widest extent found so far, as narrower
    // rows cannot change the result.
    for (size_t row = 0; row < rowCount; ++row)
        for (size_t column = bytesPerRow; column > kept; --column)
            if (modules[row * bytesPerRow + column - 1] != 0) {
                kept = column;
                break;
            }
    std::vector<std::uint8_t> packed(rowCount * kept);
    for (size_t row = 0; row < rowCount; ++row)
        std::copy_n(modules.begin() + std::ptrdiff_t(row * bytesPerRow), kept,
                    packed.begin() + std::ptrdiff_t(row * kept));
    modules = std::move(packed);
    m_keptBytesPerRow = int(kept);
    rowHeights.shrink_to_fit();
}

void ZBridge::unpackRows()
{
    if (m_keptBytesPerRow == bytesPerRow)
        return;
    const size_t kept = size_t(m_keptBytesPerRow);
    // An all-light matrix packs to zero bytes a row, which loses its row count and would divide by
    // zero here; its modules still read as light.
    const size_t rowCount = kept == 0 ? 0 : modules.size() / kept;
    std::vector<std::uint8_t> unpacked(rowCount * bytesPerRow, 0);
    for (size_t row = 0; row < rowCount; ++row)
        std::copy_n(modules.begin() + std::ptrdiff_t(row * kept), kept,
                    unpacked.begin() + std::ptrdiff_t(row * bytesPerRow));
    modules = std::move(unpacked);
    m_keptBytesPerRow = bytesPerRow;
}
