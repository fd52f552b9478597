#include "Barcodes/Model/BarcodeLengthRanges.h"

#include "Barcodes/Model/BarcodeKeys.h"

#include <cmath>
#include <utility>

LengthRange BarcodeLengthRanges::lengthRangeOfAttribute(const QString& attribute)
{
    // The barcode's setters take any finite length, since files may hold one; a size of 0 or less,
    // or a negative quiet zone, leaves no symbol to export.
    static const std::pair<const QString&, LengthRange> ranges[] = {
        {BarcodeKeys::barWidth, LengthRange::AboveZero},       {BarcodeKeys::height, LengthRange::AboveZero},
        {BarcodeKeys::width, LengthRange::AboveZero},          {BarcodeKeys::fontSize, LengthRange::AboveZero},
        {BarcodeKeys::quietZoneTop, LengthRange::ZeroOrMore},  {BarcodeKeys::quietZoneBottom, LengthRange::ZeroOrMore},
        {BarcodeKeys::quietZoneLeft, LengthRange::ZeroOrMore}, {BarcodeKeys::quietZoneRight, LengthRange::ZeroOrMore},
        {BarcodeKeys::fontOffset, LengthRange::EitherSign},    {BarcodeKeys::addonOffset, LengthRange::EitherSign},
    };
    for (const auto& [key, range] : ranges)
        if (key == attribute)
            return range;
    return LengthRange::Any;
}

std::optional<float> BarcodeLengthRanges::lengthWithinRange(float points, LengthRange range)
{
    if (!std::isfinite(points))
        return std::nullopt;
    // A finite length near the largest float still makes a symbol of endless size once it is
    // multiplied by the modules and added to the quiet zones.
    if (range != LengthRange::Any && std::abs(points) > maximumLength)
        return std::nullopt;
    if ((range == LengthRange::ZeroOrMore && points < 0)
        || (range == LengthRange::AboveZero && !(points >= minimumSize)))
        return std::nullopt;
    // "-0" reads as a negative zero, which would show as "-0.00 mm".
    return points == 0 ? 0.0f : points;
}
