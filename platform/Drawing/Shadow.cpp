/*
 * Draws content with a shadow made from the content's own shape. drawWithShadow calls content
 * once, on a transparent layer covering the whole device, then tints and blurs a copy of that
 * layer and draws the copy, offset, beneath the original. Layers are kept in device pixels, so the
 * painter's scale has to be applied to offset and blur by hand.
 */
#include "Drawing/Shadow.h"

#include <QImage>
#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Three box blurs of the alpha channel come close to a Gaussian of the given standard deviation;
// the colour channels are premultiplied by one colour, so they scale with alpha.
void blurPremultiplied(QImage& image, double sigmaPixels)
{
    if (sigmaPixels <= 0)
        return;
    const int radius = std::max(1, int(std::lround(sigmaPixels * std::sqrt(3.0))));
    const int width = image.width(), height = image.height();
    std::vector<QRgb> line;
    auto boxPass = [&](int count, int length, auto pixelAt) {
        line.resize(size_t(length));
        for (int index = 0; index < count; ++index) {
            // The pass writes back into the image, so it reads from a copy of the line; otherwise
            // pixels already blurred would enter later sums.
            for (int i = 0; i < length; ++i)
                line[size_t(i)] = *pixelAt(index, i);
            int sum[4] = {0, 0, 0, 0};
            auto add = [&](int i, int sign) {
                // Pixels beyond the ends count as transparent while the divisor stays the full
                // span, so the shadow fades towards the image's edges.
                if (i < 0 || i >= length)
                    return;
                const QRgb p = line[size_t(i)];
                sum[0] += sign * qAlpha(p);
                sum[1] += sign * qRed(p);
                sum[2] += sign * qGreen(p);
                sum[3] += sign * qBlue(p);
            };
            // Primes the window for pixel 0 except for its last pixel, which the loop below adds
            // first. Each step then adds one pixel and drops one, so the cost does not grow with
            // the radius.
            for (int i = -radius; i < radius; ++i)
                add(i, 1);
            const int span = 2 * radius + 1;
            for (int i = 0; i < length; ++i) {
                add(i + radius, 1);
                *pixelAt(index, i) = qRgba(sum[1] / span, sum[2] / span, sum[3] / span, sum[0] / span);
                add(i - radius, -1);
            }
        }
    };
    // All four channels are averaged with the same window and divisor, so no colour exceeds its
    // alpha and the pixels stay valid premultiplied values.
    for (int pass = 0; pass < 3; ++pass) {
        boxPass(height, width, [&](int y, int x) { return reinterpret_cast<QRgb*>(image.scanLine(y)) + x; });
        boxPass(width, height, [&](int x, int y) { return reinterpret_cast<QRgb*>(image.scanLine(y)) + x; });
    }
}

} // namespace

void drawWithShadow(QPainter& painter, const Shadow& shadow, const std::function<void(QPainter&)>& content)
{
    QPaintDevice* device = painter.device();
    const double pixelRatio = device->devicePixelRatioF();
    // Rounding up keeps a partly covered last pixel: a width of 101 at ratio 1.5 gives 152 pixels.
    const QSize pixelSize(int(std::ceil(device->width() * pixelRatio)), int(std::ceil(device->height() * pixelRatio)));
    QImage layer(pixelSize, QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(pixelRatio);
    layer.fill(Qt::transparent);
    {
        QPainter layerPainter(&layer);
        // Content starts with these settings of the caller's painter; any other painter state is
        // at its default in the layer.
        layerPainter.setRenderHints(painter.renderHints());
        layerPainter.setPen(painter.pen());
        layerPainter.setBrush(painter.brush());
        layerPainter.setFont(painter.font());
        layerPainter.setWorldTransform(painter.worldTransform());
        content(layerPainter);
    }

    QImage shadowLayer = layer;
    {
        QPainter tint(&shadowLayer);
        // SourceIn replaces the colour but scales it by the alpha already there, so the copy keeps
        // the content's shape and soft edges.
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(QRectF(QPointF(0, 0), QSizeF(pixelSize) / pixelRatio), shadow.shadowColor.color());
    }
    // The world transform's scale sizes the offset and blur; its orientation does not turn the offset.
    const QTransform transform = painter.worldTransform();
    const double scaleX = std::hypot(transform.m11(), transform.m12());
    const double scaleY = std::hypot(transform.m21(), transform.m22());
    // The platform blurs with a standard deviation of half the radius.
    blurPremultiplied(shadowLayer, shadow.shadowBlurRadius / 2 * std::max(scaleX, scaleY) * pixelRatio);
    // A positive shadow height means upward while device y runs down, hence the minus: an offset
    // of (0, -2) at scale 2 becomes (0, 4), below the content.
    const QPointF offset(shadow.shadowOffset.width() * scaleX, -shadow.shadowOffset.height() * scaleY);

    painter.save();
    // The layers already contain the world transform, so drawing them with it still set would
    // apply it twice. The painter's clip stays in force.
    painter.resetTransform();
    painter.drawImage(offset, shadowLayer);
    painter.drawImage(QPointF(0, 0), layer);
    painter.restore();
}
