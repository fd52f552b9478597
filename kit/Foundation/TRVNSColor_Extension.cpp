#include "TRVNSColor_Extension.h"

#include <algorithm>

namespace TRVNSColorExtension {

QColor blendedColorWithFraction(const QColor& color, double fraction, const QColor& other)
{
    const double f = std::clamp(fraction, 0.0, 1.0);
    const QColor from = color.toRgb();
    const QColor to = other.toRgb();
    const auto mix = [f](double a, double b) { return a + (b - a) * f; };
    return QColor::fromRgbF(float(mix(from.redF(), to.redF())), float(mix(from.greenF(), to.greenF())),
                            float(mix(from.blueF(), to.blueF())), float(mix(from.alphaF(), to.alphaF())));
}

QColor highlightWithLevel(const QColor& color, double level)
{
    return blendedColorWithFraction(color, level, QColor::fromRgbF(1, 1, 1, 1));
}

} // namespace TRVNSColorExtension
