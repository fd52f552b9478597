#pragma once

#include <QSizeF>
#include <QString>
#include <QtGlobal>

class QScreen;

// The physical resolution of a display, for the real-size zoom: at 100 % an object of 72 points
// should measure one inch on the screen.
namespace TRVNSScreenExtension {

// A number that names a display, 0 for none. Here it is the 32-bit FNV-1a hash of the screen's
// name (QScreen::name(), UTF-8) followed by its index among QGuiApplication::screens() as four
// bytes, little-endian: the same screen gets the same number while the set of screens stays as it
// is, and two screens get different numbers even when they share a name.
quint32 displayID(const QString& screenName, qsizetype screenIndex);
quint32 displayID(const QScreen* screen);

// Dots per inch along x and y from a display's pixel count and its physical size in millimetres.
// A display that reports no physical size (0 mm, or no usable figure) counts as 72 by 72 dpi.
QSizeF effectiveScreenResolution(QSizeF pixels, QSizeF physicalSizeMillimetres);
// The resolution divided by 72 points per inch, per axis.
QSizeF effectiveScreenResolutionScaleFactor(QSizeF pixels, QSizeF physicalSizeMillimetres);

// The same for a screen, counted in the device-independent pixels that widgets are laid out in;
// no screen counts as 72 by 72 dpi.
QSizeF effectiveScreenResolution(const QScreen* screen);
QSizeF effectiveScreenResolutionScaleFactor(const QScreen* screen);

} // namespace TRVNSScreenExtension
