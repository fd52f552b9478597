/*
 * Adds the quiet zones and caption grouping of a 14-digit container code to Interleaved 2 of 5.
 */
#include "Barcodes/Symbologies/ITF14.h"

#include "Barcodes/Symbologies/TwoOfFivePatterns.h"

#include <algorithm>

namespace {

// 2.5 mm in points.
constexpr double itf14MinimumQuietZonePoints = 7.0866142;
constexpr double itf14QuietZoneModules = 10;

} // namespace

QString ITF14::barcodeName() const
{
    return engineString(QStringLiteral("ITF14"));
}

QRectF ITF14::autoCalcedQuietZone() const
{
    // The minimum takes over once a module is narrower than about 0.71 points.
    const double horizontal = std::max(itf14QuietZoneModules * barWidth(), itf14MinimumQuietZonePoints);
    return {horizontal, horizontal / 2, horizontal, horizontal / 2};
}

QString ITF14::caption()
{
    // Inserting from the right keeps the positions further left valid.
    return TwoOfFivePatterns::groupedCaption(CodeTwoOfFiveInterleaved::caption(),
                                             {{13, u' '}, {8, u' '}, {3, u' '}, {1, u' '}});
}
