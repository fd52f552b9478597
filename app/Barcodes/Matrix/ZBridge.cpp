#include "Barcodes/Matrix/ZBridge.h"

#include <QtGlobal>

#include <algorithm>
#include <cstring>

namespace {

bool isInside(int y, int x)
{
    return y >= 0 && y < ZBridge::maximumRows && x >= 0 && x < ZBridge::maximumColumns;
}

} // namespace

void ZBridge::zSetModuleWithYAndX(int y, int x)
{
    Q_ASSERT(isInside(y, x));
    if (!isInside(y, x))
        return;
    modules[y][x / modulesPerByte] |= std::uint8_t(1u << (x % modulesPerByte));
}

void ZBridge::zUnsetModuleWithYAndX(int y, int x)
{
    Q_ASSERT(isInside(y, x));
    if (!isInside(y, x))
        return;
    modules[y][x / modulesPerByte] &= std::uint8_t(~(1u << (x % modulesPerByte)));
}

bool ZBridge::isModuleSetWithYAndX(int y, int x) const
{
    if (!isInside(y, x))
        return false;
    return (modules[y][x / modulesPerByte] >> (x % modulesPerByte)) & 1u;
}

void ZBridge::setRowFromCells(int y, const std::uint8_t* cells, int count)
{
    Q_ASSERT(count >= 0 && count <= maximumColumns && isInside(y, 0));
    if (count <= 0 || count > maximumColumns || !isInside(y, 0))
        return;
    std::uint8_t* bytes = modules[y];
    for (int first = 0; first < count; first += modulesPerByte) {
        const int length = std::min(modulesPerByte, count - first);
        std::uint8_t byte = 0;
        for (int bit = 0; bit < length; ++bit)
            byte |= std::uint8_t((cells[first + bit] & 1u) << bit);
        // Modules after the last one keep their colour.
        const std::uint8_t written = std::uint8_t((1u << length) - 1);
        bytes[first / modulesPerByte] = std::uint8_t((bytes[first / modulesPerByte] & ~written) | byte);
    }
}

void ZBridge::clearMatrix()
{
    std::memset(modules, 0, sizeof modules);
    std::memset(rowHeights, 0, sizeof rowHeights);
    rows = 0;
    width = 0;
    height = 0;
}
