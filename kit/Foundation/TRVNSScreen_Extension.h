#pragma once

#include <QSizeF>

class QScreen;

// The physical resolution of a display, for the real-size zoom: at 100 % an object of 72 points
// should measure one inch on the screen.
namespace TRVExtension {

// Dots per inch along x and y from a display's pixel count and its physical size in millimetres.
// A display that reports no physical size (0 mm, or no usable figure) counts as 72 by 72 dpi.
QSizeF effectiveScreenResolution(QSizeF pixels, QSizeF physicalSizeMillimetres);
// The resolution divided by 72 points per inch, per axis.
QSizeF effectiveScreenResolutionScaleFactor(QSizeF pixels, QSizeF physicalSizeMillimetres);

// The same for a screen, counted in the device-independent pixels that widgets are laid out in;
// no screen counts as 72 by 72 dpi.
QSizeF effectiveScreenResolution(const QScreen* screen);
QSizeF effectiveScreenResolutionScaleFactor(const QScreen* screen);

} // namespace TRVExtension
