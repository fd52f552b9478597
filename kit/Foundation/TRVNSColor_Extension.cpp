/*
 * Forwards colour blends to SystemColor, with highlighting expressed as a blend towards white.
 */
#include "TRVNSColor_Extension.h"

#include "Drawing/SystemColor.h"

namespace TRVNSColorExtension {

QColor blendedColorWithFraction(const QColor& color, double fraction, const QColor& other)
{
    return SystemColor::blended(color, fraction, other);
}

QColor highlightWithLevel(const QColor& color, double level)
{
    // The white is opaque, so a translucent colour also gains alpha.
    return blendedColorWithFraction(color, level, QColor::fromRgbF(1, 1, 1, 1));
}

} // namespace TRVNSColorExtension
