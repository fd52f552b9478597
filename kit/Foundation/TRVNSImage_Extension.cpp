/*
 * Makes altered copies of bitmaps and draws bitmaps through a painter. The copying functions leave
 * their source untouched and answer a null image for a null one, while normalizeSize changes the
 * caller's image itself. Sizes are worked out in points, so a bitmap with a device pixel ratio
 * above 1 yields fewer pixels in the darkened and plain copies, but keeps its pixels and ratio
 * when tinted.
 */
#include "TRVNSImage_Extension.h"

#include <algorithm>

namespace TRVNSImage_Extension {

namespace {

QSize wholePointSize(const QImage& image)
{
    // Fractions are cut off, not rounded: 101 pixels at ratio 2 are 50.5 points and give 50. An
    // image under one point wide or high gives an empty size, which the callers answer with a null
    // image.
    const QSizeF points = image.deviceIndependentSize();
    return {int(points.width()), int(points.height())};
}

} // namespace

QImage bwTintedImageWithColor(const QImage& image, const QColor& color)
{
    if (image.isNull())
        return {};
    QImage tinted = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&tinted);
    painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    // The painter works in points on a bitmap with a pixel ratio, so the rectangle is the size in
    // points; that covers every pixel.
    painter.fillRect(QRectF(QPointF(0, 0), tinted.deviceIndependentSize()), color);
    painter.end();
    return tinted;
}

QImage& normalizeSize(QImage& image)
{
    if (!image.isNull())
        image.setDevicePixelRatio(1.0);
    // The same object comes back, so calls can be chained. An image 200 pixels wide at ratio 2
    // goes from 100 points to 200 without its pixels changing.
    return image;
}

// Both bitmaps are addressed row by row through their own scan lines, so sources with padded rows,
// other byte orders, 32-bit pixels without alpha or more pixels than points are first brought to the
// new bitmap's layout and size, and no read or write leaves its bitmap.
QImage darkenedImageWithColor(const QImage& image, const QColor& color)
{
    if (image.isNull())
        return {};
    const QSize size = wholePointSize(image);
    if (size.isEmpty())
        return {};
    const bool hasAlpha = image.hasAlphaChannel();
    const QImage::Format format = hasAlpha ? QImage::Format_RGBA8888_Premultiplied : QImage::Format_RGB888;
    const int bytesPerPixel = hasAlpha ? 4 : 3;
    QImage source = image.convertToFormat(format);
    source.setDevicePixelRatio(1.0);
    // The loops below use one x and y for both bitmaps, so their sizes must agree: 200 x 100
    // pixels at ratio 2 are scaled to 100 x 50.
    if (source.size() != size)
        source = source.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);

    const QColor rgb = color.toRgb();
    // White (component 1) lowers a byte by 1, black (component 0) by 256, which empties every
    // byte. A component of 0.2 gives 256 - 51 = 205, so a byte of 230 becomes 25 and one of 100
    // stops at 0.
    const int subtrahends[3] = {int(256.0 - double(rgb.redF()) * 255.0), int(256.0 - double(rgb.greenF()) * 255.0),
                                int(256.0 - double(rgb.blueF()) * 255.0)};
    QImage darkened(size, format);
    for (int y = 0; y < size.height(); ++y) {
        const uchar* from = source.constScanLine(y);
        uchar* to = darkened.scanLine(y);
        for (int x = 0; x < size.width(); ++x) {
            const uchar* sourcePixel = from + x * bytesPerPixel;
            uchar* pixel = to + x * bytesPerPixel;
            for (int component = 0; component < 3; ++component)
                pixel[component] = uchar(std::max(0, int(sourcePixel[component]) - subtrahends[component]));
            if (hasAlpha)
                pixel[3] = sourcePixel[3];
        }
    }
    return darkened;
}

QImage imageRefCopy(const QImage& image)
{
    const QSize size = wholePointSize(image);
    if (image.isNull() || size.isEmpty())
        return {};
    QImage copy(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so it is cleared before painting.
    copy.fill(Qt::transparent);
    QPainter painter(&copy);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(QPointF(0, 0), QSizeF(size)), image);
    painter.end();
    return copy;
}

void drawAtPointOperation(const QImage& image, QPainter& painter, QPointF point, QPainter::CompositionMode operation)
{
    drawAtPointOperationFraction(image, painter, point, operation, 1.0);
}

void drawAtPointOperationFraction(const QImage& image, QPainter& painter, QPointF point,
                                  QPainter::CompositionMode operation, double fraction)
{
    if (image.isNull())
        return;
    // Operation and opacity are set between save and restore, so the caller's painter keeps its
    // own.
    painter.save();
    painter.setCompositionMode(operation);
    // Multiplies with the opacity already set: 0.5 on the painter and a fraction of 0.5 draw at
    // 0.25.
    painter.setOpacity(painter.opacity() * fraction);
    painter.drawImage(QRectF(point, image.deviceIndependentSize()), image);
    painter.restore();
}

} // namespace TRVNSImage_Extension
