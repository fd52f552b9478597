#include "Barcodes/Matrix/ZBridge.h"

#include <QtGlobal>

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

void ZBridge::clearMatrix()
{
    std::memset(modules, 0, sizeof modules);
    std::memset(rowHeights, 0, sizeof rowHeights);
    rows = 0;
    width = 0;
    height = 0;
}
