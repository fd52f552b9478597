#pragma once

#include <QString>

#include <optional>

// The lengths a field takes. Any finite length where no attribute is set (what a text reads as);
// where one is: offsets of either sign, quiet zones of 0 or more, and sizes (module width, bar
// height, width, font size) from maximumLength down to minimumSize. None beyond maximumLength
// either way.
enum class LengthRange { Any, EitherSign, ZeroOrMore, AboveZero };

// Which lengths a barcode attribute takes where the user gives it: in the document's inspector and
// in the default parameters alike.
namespace BarcodeLengthRanges {

// About 3.5 m: far beyond any label, and small enough that every size drawn from such lengths
// stays finite.
constexpr float maximumLength = 10000.0f;
// The least size, as the model stores it: 0.01 typed reads as this float (0.0099999998).
constexpr float minimumSize = 0.01f;

// The range of an attribute by its key ("barWidth", "quietZoneTop", …); Any for an attribute that
// is no length.
LengthRange lengthRangeOfAttribute(const QString& attribute);
// The one check of a length for the model, whether typed, picked from a list that an earlier
// version may have filled with anything, or read from the stored default parameters: nothing for
// a length outside the range. A negative zero gives 0.
std::optional<float> lengthWithinRange(float points, LengthRange range);

} // namespace BarcodeLengthRanges
