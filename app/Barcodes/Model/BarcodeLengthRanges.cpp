#include "Barcodes/Model/BarcodeLengthRanges.h"

#include "Barcodes/Model/BarcodeKeys.h"

#include <cmath>
#include <utility>

LengthRange BarcodeLengthRanges::lengthRangeOfAttribute(const QString& attribute)
{
    // The barcode's setters take any finite length, since files may hold one; a size of 0 or less,
    // or a negative quiet zone, leaves no symbol to export. Offsets take any length.
    static const std::pair<const QString&, LengthRange> ranges[] = {
        {BarcodeKeys::barWidth, LengthRange::AboveZero},       {BarcodeKeys::height, LengthRange::AboveZero},
        {BarcodeKeys::width, LengthRange::AboveZero},          {BarcodeKeys::fontSize, LengthRange::AboveZero},
        {BarcodeKeys::quietZoneTop, LengthRange::ZeroOrMore},  {BarcodeKeys::quietZoneBottom, LengthRange::ZeroOrMore},
        {BarcodeKeys::quietZoneLeft, LengthRange::ZeroOrMore}, {BarcodeKeys::quietZoneRight, LengthRange::ZeroOrMore},
        {BarcodeKeys::fontOffset, LengthRange::Any},           {BarcodeKeys::addonOffset, LengthRange::Any},
    };
    for (const auto& [key, range] : ranges)
        if (key == attribute)
            return range;
    return LengthRange::Any;
}

std::optional<float> BarcodeLengthRanges::lengthWithinRange(float points, LengthRange range)
{
    if (!std::isfinite(points) || (range == LengthRange::ZeroOrMore && points < 0)
        || (range == LengthRange::AboveZero && !(points > 0)))
        return std::nullopt;
    // "-0" reads as a negative zero, which would show as "-0.00 mm".
    return points == 0 ? 0.0f : points;
}
