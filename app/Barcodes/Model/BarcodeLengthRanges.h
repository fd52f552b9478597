#pragma once

#include <QString>

#include <optional>

// The lengths a field takes: any (offsets), 0 or more (quiet zones) or only sizes above 0 (module
// width, bar height, width, font size).
enum class LengthRange { Any, ZeroOrMore, AboveZero };

// Which lengths a barcode attribute takes where the user gives it: in the document's inspector and
// in the default parameters alike.
namespace BarcodeLengthRanges {

// The range of an attribute by its key ("barWidth", "quietZoneTop", …); Any for an attribute that
// is no length.
LengthRange lengthRangeOfAttribute(const QString& attribute);
// The one check of a length for the model, whether typed, picked from a list that an earlier
// version may have filled with anything, or read from the stored default parameters: nothing for
// a length outside the range. A negative zero gives 0.
std::optional<float> lengthWithinRange(float points, LengthRange range);

} // namespace BarcodeLengthRanges
