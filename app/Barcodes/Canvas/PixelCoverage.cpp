#include "Barcodes/Canvas/PixelCoverage.h"

#include <QImage>
#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// A run of pixels along one axis and the share of each that the rectangle covers.
struct PixelRun
{
    int first = 0;
    int count = 0;
    double coverage = 0;
};

// The partly covered pixel before the whole ones, the whole ones and the partly covered pixel
// after them; one run when the rectangle starts and ends inside one pixel.
int pixelRuns(double from, double to, std::array<PixelRun, 3>& runs)
{
    const double firstWhole = std::ceil(from);
    const double endWhole = std::floor(to);
    if (endWhole < firstWhole) {
        runs[0] = {int(std::floor(from)), 1, to - from};
        return 1;
    }
    int count = 0;
    if (firstWhole > from)
        runs[count++] = {int(firstWhole) - 1, 1, firstWhole - from};
    if (endWhole > firstWhole)
        runs[count++] = {int(firstWhole), int(endWhole - firstWhole), 1.0};
    if (to > endWhole)
        runs[count++] = {int(endWhole), 1, to - endWhole};
    return count;
}

// The bitmap under the painter when writing its pixels directly gives what the painter would
// draw: premultiplied ARGB32 that no copy shares, drawn in plain source-over without clip.
// Qt's span filler takes one call per row of a rectangle, which for tall, narrow bars costs
// more than the pixels.
QImage* directlyWritableImage(QPainter& painter)
{
    QPaintDevice* device = painter.device();
    if (!device || device->devType() != QInternal::Image)
        return nullptr;
    auto* image = static_cast<QImage*>(device);
    if (image->format() != QImage::Format_ARGB32_Premultiplied || !image->isDetached() || painter.hasClipping()
        || painter.compositionMode() != QPainter::CompositionMode_SourceOver || painter.opacity() != 1.0)
        return nullptr;
    return image;
}

// Each channel of a premultiplied pixel times alpha / 255, rounded.
QRgb multiplied(QRgb pixel, uint alpha)
{
    quint32 redBlue = (pixel & 0xff00ff) * alpha;
    redBlue = ((redBlue + ((redBlue >> 8) & 0xff00ff) + 0x800080) >> 8) & 0xff00ff;
    quint32 alphaGreen = ((pixel >> 8) & 0xff00ff) * alpha;
    alphaGreen = (alphaGreen + ((alphaGreen >> 8) & 0xff00ff) + 0x800080) & 0xff00ff00;
    return redBlue | alphaGreen;
}

// Source-over of one premultiplied colour on `count` pixels.
inline void blend(QRgb* pixels, int count, QRgb colour)
{
    const uint remaining = 255 - qAlpha(colour);
    if (remaining == 0) {
        std::fill_n(pixels, count, colour);
        return;
    }
    for (int x = 0; x < count; ++x)
        pixels[x] = colour + multiplied(pixels[x], remaining);
}

// The colour at a share of the pixel, in steps of 1/255 as anti-aliased fills blend coverage.
QColor atCoverage(const QColor& color, double coverage)
{
    if (coverage >= 1.0)
        return color;
    QColor partial = color;
    partial.setAlpha(int(std::lround(color.alphaF() * coverage * 255.0)));
    return partial;
}

} // namespace

void PixelCoverage::fillRects(QPainter& painter, std::span<const QRectF> deviceRects, const QColor& color)
{
    const QPaintDevice* device = painter.device();
    if (!device)
        return;
    QImage* image = directlyWritableImage(painter);
    uchar* bits = image ? image->bits() : nullptr;
    const qsizetype bytesPerLine = image ? image->bytesPerLine() : 0;
    const QRectF deviceBounds(0, 0, device->width(), device->height());
    painter.save();
    painter.resetTransform();
    painter.setViewTransformEnabled(false);
    std::array<PixelRun, 3> columns;
    std::array<PixelRun, 3> rows;
    for (const QRectF& deviceRect : deviceRects) {
        // Pixels outside the device are not drawn; clipping first keeps every coordinate small.
        const QRectF rect = deviceRect.normalized() & deviceBounds;
        if (rect.isEmpty())
            continue;
        const int columnCount = pixelRuns(rect.left(), rect.right(), columns);
        const int rowCount = pixelRuns(rect.top(), rect.bottom(), rows);
        for (int row = 0; row < rowCount; ++row) {
            std::array<QColor, 3> colors;
            std::array<QRgb, 3> premultiplied{};
            for (int column = 0; column < columnCount; ++column) {
                colors[size_t(column)] = atCoverage(color, columns[size_t(column)].coverage * rows[size_t(row)].coverage);
                premultiplied[size_t(column)] = qPremultiply(colors[size_t(column)].rgba());
            }
            if (!bits) {
                for (int column = 0; column < columnCount; ++column) {
                    if (colors[size_t(column)].alpha() > 0)
                        painter.fillRect(QRect(columns[size_t(column)].first, rows[size_t(row)].first,
                                               columns[size_t(column)].count, rows[size_t(row)].count),
                                         colors[size_t(column)]);
                }
                continue;
            }
            // Row by row, each row in one pass: bars are tall and narrow.
            const int endY = rows[size_t(row)].first + rows[size_t(row)].count;
            for (int y = rows[size_t(row)].first; y < endY; ++y) {
                auto* line = reinterpret_cast<QRgb*>(bits + bytesPerLine * y);
                for (int column = 0; column < columnCount; ++column) {
                    if (qAlpha(premultiplied[size_t(column)]) > 0)
                        blend(line + columns[size_t(column)].first, columns[size_t(column)].count,
                              premultiplied[size_t(column)]);
                }
            }
        }
    }
    painter.restore();
}
