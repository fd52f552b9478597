/*
 * Derives colours from other colours and paints with them: a swatch image and a line one device
 * pixel thick. The alpha helpers rebuild a colour in its own colour space, so it keeps its kind,
 * and drawing goes through CGColor to get a plain sRGB value. The line is worked out in device
 * pixels and mapped back to user space only for the final fill.
 */
#include "Themes/TRVNSColor_ThemeExtension.h"

#include "TRVNSBezierPath_Extension.h"

#include <QPainter>
#include <QWidget>

#include <cmath>

namespace TRVNSColorExtension {

PlatformColor colorWithAlphaComponent(const PlatformColor& color, double alpha)
{
    // Components are read by position: three for RGB, one for white, four for CMYK. The given
    // alpha replaces the old one and is not multiplied with it.
    const QList<double> c = color.components();
    switch (color.colorSpace()) {
    case PlatformColor::ColorSpace::CalibratedRGB:
    case PlatformColor::ColorSpace::DeviceRGB:
        return PlatformColor::rgb(c[0], c[1], c[2], alpha, color.colorSpace());
    case PlatformColor::ColorSpace::CalibratedWhite:
    case PlatformColor::ColorSpace::DeviceWhite:
        return PlatformColor::white(c[0], alpha, color.colorSpace());
    case PlatformColor::ColorSpace::DeviceCMYK:
        return PlatformColor::cmyk(c[0], c[1], c[2], c[3], alpha);
    case PlatformColor::ColorSpace::Catalog:
        break;
    }
    const std::optional<PlatformColor> fallback = color.fallback();
    // A catalog colour keeps its names, and the alpha goes into its fallback through a recursive
    // call. Without a fallback, the resolved plain colour is converted and used instead.
    return PlatformColor::catalog(color.catalogName(), color.colorName(),
                                  colorWithAlphaComponent(fallback ? *fallback : PlatformColor::fromColor(color.color()), alpha));
}

PlatformColor disabledColor(const PlatformColor& color)
{
    // An alpha of 0.7 becomes 0.35; a transparent colour stays at 0.
    return colorWithAlphaComponent(color, color.alpha() / 2);
}

bool isTransparent(const PlatformColor& color)
{
    return color.alpha() == 0.0;
}

QColor CGColor(const PlatformColor& color)
{
    return color.color().toRgb();
}

QImage colorImageWithSize(const PlatformColor& color, QSizeF size)
{
    // The size is rounded and raised to at least one pixel each way, as a painter cannot open an
    // empty image: 15.6 by 0 becomes 16 by 1.
    QImage image(size.toSize().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    image.fill(CGColor(color));   // replaces: a transparent colour leaves transparent pixels
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QRectF bounds(QPointF(0, 0), QSizeF(image.size()));
    if (isTransparent(color)) {
        // Aliased lines fill the pixel right of and below each whole coordinate: corner pixel to corner pixel.
        painter.setPen(QPen(Qt::black, 0));
        const QRectF corners = bounds.adjusted(0, 0, -1, -1);
        painter.drawPath(TRVNSBezierPathExtension::bezierPathWith45CrossInRect(corners).toPainterPath());
    }
    // The frame is four filled rectangles; without a pen, no outline widens them past one pixel.
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    const double w = bounds.width();
    const double h = bounds.height();
    painter.drawRect(QRectF(0, 0, w, 1));
    painter.drawRect(QRectF(0, h - 1, w, 1));
    painter.drawRect(QRectF(0, 0, 1, h));
    painter.drawRect(QRectF(w - 1, 0, 1, h));
    return image;
}

void bwDrawPixelThickLineAtPosition(QPainter& painter, const PlatformColor& color, int position, int inset,
                                    const QRectF& rect, const QWidget* view, bool horizontal, bool flip)
{
    if (!view)
        return;
    // Work in device pixels: the painter's device transform carries the widget's pixel ratio.
    const QTransform toDevice = painter.deviceTransform();
    const QRectF deviceRect = toDevice.mapRect(rect);
    // Rounding outward covers each touched pixel: a span from 10.3 to 20.2 becomes 10 to 21, 11
    // pixels.
    const double left = std::floor(deviceRect.left());
    const double top = std::floor(deviceRect.top());
    const double right = std::ceil(deviceRect.right());
    const double bottom = std::ceil(deviceRect.bottom());
    const int widthPixels = int(right - left);
    const int heightPixels = int(bottom - top);
    if (widthPixels <= 0 || heightPixels <= 0)
        return;
    // Positions count from 0, hence the extra 1: among 11 pixels, position 0 flips to 10, the last
    // one.
    if (flip)
        position = (horizontal ? heightPixels : widthPixels) - position - 1;

    QRectF line;
    if (horizontal) {
        // The user space's minimum-y edge is the device's top unless the user space is y-up.
        const double row = toDevice.m22() >= 0 ? top + position : bottom - 1 - position;
        line = QRectF(left + inset, row, widthPixels - 2.0 * inset, 1);
    } else {
        // A mirrored x axis puts the minimum-x edge on the device's right, so columns count back
        // from there: with right at 21, position 0 is column 20.
        const double column = toDevice.m11() >= 0 ? left + position : right - 1 - position;
        line = QRectF(column, top + inset, 1, heightPixels - 2.0 * inset);
    }
    // An inset can use up the whole length: 11 pixels with an inset of 6 leave -1.
    if (line.width() <= 0 || line.height() <= 0)
        return;
    // Saving keeps the changed hint, pen and brush out of the caller's later drawing.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Fill the pixels directly: device coordinates through the inverse of the device transform.
    const QTransform fromDevice = toDevice.inverted();
    painter.setPen(Qt::NoPen);
    painter.setBrush(CGColor(color));
    painter.drawPolygon(fromDevice.map(QPolygonF(line)));
    painter.restore();
}

} // namespace TRVNSColorExtension
