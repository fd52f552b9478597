#pragma once

#include <QList>
#include <QRect>
#include <QRectF>

#include <optional>

// Where a document window saved with this frame opens on the screens there are now, so that it
// always opens visibly: a frame that is not finite or has no area is ignored (nullopt); one
// larger than its screen's available geometry is shrunk to it; one outside every screen is moved
// onto the primary screen, keeping its size where it fits. A frame that is at least partly on a
// screen otherwise stays where it was. availableGeometries holds the screens' available
// geometries, the primary screen first.
std::optional<QRect> visibleWindowFrame(const QRectF& frame, const QList<QRect>& availableGeometries);

// The available geometries of the application's screens, the primary screen first.
QList<QRect> availableScreenGeometries();

// A window frame in the platform's screen coordinates (origin at the bottom left of the primary
// screen, y upwards) from one in Qt's (origin top left, y downwards), and back.
QRectF platformFrameFromWindowFrame(const QRectF& frame, const QRect& primaryScreen);
QRectF windowFrameFromPlatformFrame(const QRectF& frame, const QRect& primaryScreen);

// The full geometry of the primary screen; empty without a screen.
QRect primaryScreenGeometry();
