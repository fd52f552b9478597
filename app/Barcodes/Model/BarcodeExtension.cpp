/*
 * Turns byte patterns into module strings by complementing, by complementing and reversing, or by
 * expanding digit widths into runs.
 */
#include "Barcodes/Model/BarcodeExtension.h"

#include <algorithm>

namespace BarcodeExtension {

ModuleString swapHandedness(QByteArrayView modules)
{
    ModuleString swapped(modules.size(), '0');
    for (qsizetype index = 0; index < modules.size(); ++index) {
        if (modules[index] == '0')
            swapped[index] = '1';
    }
    return swapped;
}

ModuleString swapParity(QByteArrayView modules)
{
    ModuleString swapped = swapHandedness(modules);
    std::reverse(swapped.begin(), swapped.end());
    return swapped;
}

ModuleString expandWidthPattern(QByteArrayView widthPattern)
{
    // The widths are summed first so that the buffer is allocated once. This test must match the
    // one in the second loop, or uninitialised bytes would remain or the buffer would overflow.
    qsizetype length = 0;
    for (const char element : widthPattern) {
        if (element >= '1' && element <= '4')
            length += element - '0';
    }
    // Filled in place: QByteArray's append of repeated characters costs more than the modules.
    ModuleString modules(length, Qt::Uninitialized);
    char* module = modules.data();
    bool isBar = true;
    for (const char element : widthPattern) {
        if (element >= '1' && element <= '4')
            module = std::fill_n(module, element - '0', isBar ? '1' : '0');
        // Runs for skipped characters too: "212" gives "11011", and "102" gives "111".
        isBar = !isBar;
    }
    return modules;
}

} // namespace BarcodeExtension
