/*
 * Gives screens a numeric identifier and works out their dots per inch and the zoom factor against
 * 72 points. The QScreen overloads handle a null screen themselves and otherwise read the screen's
 * figures and pass them to the overloads taking plain values, which hold the arithmetic and need
 * no real display.
 */
#include "TRVNSScreen_Extension.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace {

constexpr double screenPointsPerInch = 72.0;
constexpr double millimetresPerInch = 25.4;

bool isKnownLength(double length)
{
    return std::isfinite(length) && length > 0.0;
}

} // namespace

namespace TRVNSScreenExtension {

quint32 displayID(const QString& screenName, qsizetype screenIndex)
{
    // FNV-1a, 32 bits (offset basis 2166136261, prime 16777619).
    quint32 hash = 2166136261u;
    // FNV-1a xors before it multiplies; swapping the two steps would change every identifier.
    const auto add = [&hash](quint8 byte) {
        hash ^= byte;
        hash *= 16777619u;
    };
    for (const char byte : screenName.toUtf8())
        add(quint8(byte));
    // Index 1 is hashed as the bytes 1, 0, 0, 0, whatever the byte order of the machine.
    const quint32 index = quint32(screenIndex);
    for (int shift = 0; shift < 32; shift += 8)
        add(quint8(index >> shift));
    // 0 stands for no display.
    return hash != 0 ? hash : 1;
}

quint32 displayID(const QScreen* screen)
{
    if (!screen)
        return 0;
    return displayID(screen->name(), QGuiApplication::screens().indexOf(screen));
}

QSizeF effectiveScreenResolution(QSizeF pixels, QSizeF physicalSizeMillimetres)
{
    // A missing or nonsensical figure would give a zero, negative or infinite zoom.
    if (!isKnownLength(physicalSizeMillimetres.width()) || !isKnownLength(physicalSizeMillimetres.height())
        || !isKnownLength(pixels.width()) || !isKnownLength(pixels.height()))
        return QSizeF(screenPointsPerInch, screenPointsPerInch);
    // 1920 pixels over 508 mm are 1920 / 20 inches = 96 dpi, which the scale factor below turns
    // into 96 / 72 = 1.33.
    return QSizeF(pixels.width() / (physicalSizeMillimetres.width() / millimetresPerInch),
                  pixels.height() / (physicalSizeMillimetres.height() / millimetresPerInch));
}

QSizeF effectiveScreenResolutionScaleFactor(QSizeF pixels, QSizeF physicalSizeMillimetres)
{
    return effectiveScreenResolution(pixels, physicalSizeMillimetres) / screenPointsPerInch;
}

QSizeF effectiveScreenResolution(const QScreen* screen)
{
    if (!screen)
        return QSizeF(screenPointsPerInch, screenPointsPerInch);
    return effectiveScreenResolution(QSizeF(screen->size()), screen->physicalSize());
}

QSizeF effectiveScreenResolutionScaleFactor(const QScreen* screen)
{
    return effectiveScreenResolution(screen) / screenPointsPerInch;
}

} // namespace TRVNSScreenExtension
