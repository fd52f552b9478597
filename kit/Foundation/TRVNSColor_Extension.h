#pragma once

#include <QColor>

// Colour blends as the platform's colour class makes them: every component, alpha included, is
// mixed linearly in RGB.
namespace TRVNSColorExtension {

// The colour moved the fraction (0 to 1, clamped) of the way towards the other colour.
QColor blendedColorWithFraction(const QColor& color, double fraction, const QColor& other);
// The colour moved the level of the way towards white: the look of an inactive window's controls.
QColor highlightWithLevel(const QColor& color, double level);

} // namespace TRVNSColorExtension
