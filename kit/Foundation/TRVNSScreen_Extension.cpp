#include "TRVNSScreen_Extension.h"

#include <QScreen>

#include <cmath>

namespace {

constexpr double pointsPerInch = 72.0;
constexpr double millimetresPerInch = 25.4;

bool isKnownLength(double length)
{
    return std::isfinite(length) && length > 0.0;
}

} // namespace

namespace TRVExtension {

QSizeF effectiveScreenResolution(QSizeF pixels, QSizeF physicalSizeMillimetres)
{
    // A missing or nonsensical figure would give a zero, negative or infinite zoom.
    if (!isKnownLength(physicalSizeMillimetres.width()) || !isKnownLength(physicalSizeMillimetres.height())
        || !isKnownLength(pixels.width()) || !isKnownLength(pixels.height()))
        return QSizeF(pointsPerInch, pointsPerInch);
    return QSizeF(pixels.width() / (physicalSizeMillimetres.width() / millimetresPerInch),
                  pixels.height() / (physicalSizeMillimetres.height() / millimetresPerInch));
}

QSizeF effectiveScreenResolutionScaleFactor(QSizeF pixels, QSizeF physicalSizeMillimetres)
{
    return effectiveScreenResolution(pixels, physicalSizeMillimetres) / pointsPerInch;
}

QSizeF effectiveScreenResolution(const QScreen* screen)
{
    if (!screen)
        return QSizeF(pointsPerInch, pointsPerInch);
    return effectiveScreenResolution(QSizeF(screen->size()), screen->physicalSize());
}

QSizeF effectiveScreenResolutionScaleFactor(const QScreen* screen)
{
    return effectiveScreenResolution(screen) / pointsPerInch;
}

} // namespace TRVExtension
