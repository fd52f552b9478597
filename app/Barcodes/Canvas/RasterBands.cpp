#include "Barcodes/Canvas/RasterBands.h"

#include <QGlyphRun>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QRawFont>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>
#include <vector>

namespace {

// Device pixels a shape's bounds are widened by on each side: the rasterizer rounds outlines to
// 1/64 pixel, and a shape given to a band it does not reach only costs time.
constexpr double rasterBandsShapeMargin = 2;

// Whether bands give the picture one pass gives on this painter (the raster engine on a device
// whose pixels are its coordinates, with no clip of the caller's for a band's clip to meet), and
// whether the shapes are many enough for them to pay.
bool rasterBandsApply(const QPainter& painter, qsizetype shapes, const RasterBands::Settings& settings)
{
    const int bandWidth = settings.bandWidth;
    const QPaintDevice* device = painter.device();
    const QPaintEngine* engine = painter.paintEngine();
    return device && engine && engine->type() == QPaintEngine::Raster && device->devicePixelRatio() == 1
        && !painter.hasClipping() && painter.combinedTransform().type() < QTransform::TxProject && bandWidth > 0
        && device->width() > bandWidth && shapes > settings.mostShapesInOnePass;
}

// For each band, the indexes of the shapes that reach into it, in their order.
std::vector<std::vector<qsizetype>> rasterBandsShapes(std::span<const QRectF> deviceBounds, int deviceWidth,
                                                      int bandWidth)
{
    std::vector<std::vector<qsizetype>> bands(size_t((deviceWidth + bandWidth - 1) / bandWidth));
    for (size_t index = 0; index < deviceBounds.size(); ++index) {
        const double left = std::floor(deviceBounds[index].left() - rasterBandsShapeMargin);
        const double right = std::ceil(deviceBounds[index].right() + rasterBandsShapeMargin);
        // Written so that NaN fails too: such a shape marks no pixel.
        if (!(right >= 0 && left < deviceWidth))
            continue;
        const int first = int(std::max(left, 0.0)) / bandWidth;
        const int last = int(std::min(right, double(deviceWidth - 1))) / bandWidth;
        for (int band = first; band <= last; ++band)
            bands[size_t(band)].push_back(qsizetype(index));
    }
    return bands;
}

// Calls draw once for each band that a shape reaches, with the painter clipped to the band and the
// indexes of those shapes.
void drawInRasterBands(QPainter& painter, std::span<const QRectF> deviceBounds, int bandWidth,
                       const std::function<void(const std::vector<qsizetype>&)>& draw)
{
    const QPaintDevice* device = painter.device();
    const std::vector<std::vector<qsizetype>> bands = rasterBandsShapes(deviceBounds, device->width(), bandWidth);
    for (size_t band = 0; band < bands.size(); ++band) {
        if (bands[band].empty())
            continue;
        painter.save();
        const QTransform world = painter.worldTransform();
        const bool viewTransformEnabled = painter.viewTransformEnabled();
        // The clip in device pixels.
        painter.setViewTransformEnabled(false);
        painter.resetTransform();
        painter.setClipRect(QRect(int(band) * bandWidth, 0, bandWidth, device->height()));
        painter.setViewTransformEnabled(viewTransformEnabled);
        painter.setWorldTransform(world);
        draw(bands[band]);
        painter.restore();
    }
}

} // namespace

void RasterBands::fillRects(QPainter& painter, std::span<const QRectF> rects, const QColor& color,
                            const Settings& settings)
{
    auto fill = [&](const std::vector<qsizetype>& indexes) {
        QPainterPath path;
        for (const qsizetype index : indexes)
            path.addRect(rects[size_t(index)]);
        path.setFillRule(Qt::WindingFill);
        painter.fillPath(path, color);
    };
    if (!rasterBandsApply(painter, qsizetype(rects.size()), settings)) {
        std::vector<qsizetype> all(rects.size());
        std::iota(all.begin(), all.end(), qsizetype(0));
        fill(all);
        return;
    }
    const QTransform device = painter.combinedTransform();
    std::vector<QRectF> deviceBounds;
    deviceBounds.reserve(rects.size());
    for (const QRectF& rect : rects)
        deviceBounds.push_back(device.mapRect(rect));
    drawInRasterBands(painter, deviceBounds, settings.bandWidth, fill);
}

void RasterBands::drawGlyphRun(QPainter& painter, const QGlyphRun& run, const Settings& settings)
{
    const QList<quint32> glyphs = run.glyphIndexes();
    const QList<QPointF> positions = run.positions();
    const qsizetype count = std::min(glyphs.size(), positions.size());
    if (!rasterBandsApply(painter, count, settings)) {
        painter.drawGlyphRun(QPointF(0, 0), run);
        return;
    }
    const QRawFont font = run.rawFont();
    // Hinting at the device's size moves a glyph's edges by about a pixel from the font's
    // bounds; a quarter em on every side (a turned glyph's height runs across the bands) leaves
    // room to spare.
    const double slack = font.pixelSize() / 4;
    const QTransform device = painter.combinedTransform();
    std::vector<QRectF> deviceBounds;
    deviceBounds.reserve(size_t(count));
    for (qsizetype index = 0; index < count; ++index) {
        const QRectF bounds = font.boundingRect(glyphs[index]).translated(positions[index]);
        deviceBounds.push_back(device.mapRect(bounds.adjusted(-slack, -slack, slack, slack)));
    }
    drawInRasterBands(painter, deviceBounds, settings.bandWidth, [&](const std::vector<qsizetype>& indexes) {
        QList<quint32> bandGlyphs;
        QList<QPointF> bandPositions;
        bandGlyphs.reserve(qsizetype(indexes.size()));
        bandPositions.reserve(qsizetype(indexes.size()));
        for (const qsizetype index : indexes) {
            bandGlyphs.append(glyphs[index]);
            bandPositions.append(positions[index]);
        }
        QGlyphRun bandRun = run;
        bandRun.setGlyphIndexes(bandGlyphs);
        bandRun.setPositions(bandPositions);
        painter.drawGlyphRun(QPointF(0, 0), bandRun);
    });
}
