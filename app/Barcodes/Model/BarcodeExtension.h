#pragma once

#include "Barcodes/Model/ModuleString.h"

#include <QByteArrayView>

// Module-string helpers that symbologies use to derive one pattern table from another. They work
// on bytes: a module string is '1' (bar) and '0' (space) characters.
namespace BarcodeExtension {

// The complement of a module string: every '0' becomes '1', every other character '0'. EAN/UPC
// right-hand (set C) patterns are the complements of set A (ISO/IEC 15420, Table 1).
ModuleString swapHandedness(QByteArrayView modules);

// The complement read backwards, last module first: EAN/UPC set B from set A.
ModuleString swapParity(QByteArrayView modules);

// The module string of a width pattern: digits '1' to '4' give the widths of alternating bar and
// space elements, bar first (the notation of the Code 128 and Telepen tables). Any other
// character adds nothing but still switches between bar and space, so '0' is a zero-width element.
ModuleString expandWidthPattern(QByteArrayView widthPattern);

} // namespace BarcodeExtension
