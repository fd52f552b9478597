#include "Documents/VisibleWindowFrame.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace {

// The frame's extent along one axis, shrunk to the screen's and, when shrunk or moved, placed
// inside it.
void fitAxis(double* origin, double* length, double screenOrigin, double screenLength, bool move)
{
    if (*length > screenLength) {
        *length = screenLength;
        move = true;
    }
    if (move)
        *origin = std::clamp(*origin, screenOrigin, screenOrigin + screenLength - *length);
}

} // namespace

std::optional<QRect> visibleWindowFrame(const QRectF& frame, const QList<QRect>& availableGeometries)
{
    const bool finite = std::isfinite(frame.x()) && std::isfinite(frame.y()) && std::isfinite(frame.width())
        && std::isfinite(frame.height());
    if (!finite || frame.width() <= 0 || frame.height() <= 0 || availableGeometries.isEmpty())
        return std::nullopt;

    // The screen holding the largest part of the frame; the primary one when none holds any.
    qsizetype target = -1;
    double largestArea = 0;
    for (qsizetype i = 0; i < availableGeometries.size(); ++i) {
        const QRectF part = frame.intersected(QRectF(availableGeometries[i]));
        const double area = part.width() * part.height();
        if (area > largestArea) {
            largestArea = area;
            target = i;
        }
    }
    const bool move = target < 0;
    const QRectF screen(availableGeometries[move ? 0 : target]);

    double x = frame.x();
    double y = frame.y();
    double width = frame.width();
    double height = frame.height();
    fitAxis(&x, &width, screen.x(), screen.width(), move);
    fitAxis(&y, &height, screen.y(), screen.height(), move);
    // Every figure now lies within reach of a screen, so rounding to pixels cannot overflow.
    return QRect(int(std::lround(x)), int(std::lround(y)), std::max(1, int(std::lround(width))),
                 std::max(1, int(std::lround(height))));
}

QList<QRect> availableScreenGeometries()
{
    QList<QRect> geometries;
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (primary)
        geometries.append(primary->availableGeometry());
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen != primary)
            geometries.append(screen->availableGeometry());
    return geometries;
}

QRectF platformFrameFromWindowFrame(const QRectF& frame, const QRect& primaryScreen)
{
    const double screenBottom = primaryScreen.y() + primaryScreen.height();
    return {frame.x(), screenBottom - (frame.y() + frame.height()), frame.width(), frame.height()};
}

QRectF windowFrameFromPlatformFrame(const QRectF& frame, const QRect& primaryScreen)
{
    // The conversion is its own inverse.
    return platformFrameFromWindowFrame(frame, primaryScreen);
}

QRect primaryScreenGeometry()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect();
}
