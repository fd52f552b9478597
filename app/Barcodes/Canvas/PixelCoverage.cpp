#include "Barcodes/Canvas/PixelCoverage.h"

#include <QImage>
#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <vector>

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
// draw: premultiplied ARGB32 or alpha only, that no copy shares, drawn in plain source-over
// without clip. Qt's span filler takes one call per row of a rectangle, which for tall, narrow
// bars costs more than the pixels.
QImage* directlyWritableImage(QPainter& painter)
{
    QPaintDevice* device = painter.device();
    if (!device || device->devType() != QInternal::Image)
        return nullptr;
    auto* image = static_cast<QImage*>(device);
    const bool writableFormat =
        image->format() == QImage::Format_ARGB32_Premultiplied || image->format() == QImage::Format_Alpha8;
    if (!writableFormat || !image->isDetached() || painter.hasClipping()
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

// An alpha value times alpha / 255, rounded.
uchar multiplied(uchar value, uint alpha)
{
    const uint product = uint(value) * alpha;
    return uchar((product + (product >> 8) + 0x80) >> 8);
}

// A premultiplied colour as a pixel of the bitmap: itself, or its alpha in alpha-only bitmaps.
template <typename Pixel>
Pixel pixelOf(QRgb premultiplied)
{
    if constexpr (std::is_same_v<Pixel, uchar>)
        return uchar(qAlpha(premultiplied));
    else
        return premultiplied;
}

uint alphaOf(QRgb pixel)
{
    return uint(qAlpha(pixel));
}

uint alphaOf(uchar pixel)
{
    return pixel;
}

// Source-over of one premultiplied colour (or alpha) on `count` pixels.
template <typename Pixel>
inline void blend(Pixel* pixels, int count, Pixel colour)
{
    const uint remaining = 255 - alphaOf(colour);
    if (remaining == 0) {
        std::fill_n(pixels, count, colour);
        return;
    }
    for (int x = 0; x < count; ++x)
        pixels[x] = Pixel(colour + multiplied(pixels[x], remaining));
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

// The same colour at a share of the pixel as atCoverage gives, premultiplied, from the colour's
// figures read once: a QColor asked for its value costs more than the blend of a short span.
class PixelCoverageShades
{
public:
    explicit PixelCoverageShades(const QColor& color)
        : m_rgba(color.rgba())
        , m_alphaF(color.alphaF())
    {
    }

    QRgb atCoverage(double coverage) const
    {
        if (coverage >= 1.0)
            return qPremultiply(m_rgba);
        const int alpha = int(std::lround(m_alphaF * coverage * 255.0));
        return qPremultiply(qRgba(qRed(m_rgba), qGreen(m_rgba), qBlue(m_rgba), alpha));
    }

private:
    QRgb m_rgba;
    double m_alphaF;
};

// A run of pixels of one row and what it gets.
struct Span
{
    int left = 0;
    int count = 0;
    double coverage = 0;
    QRgb premultiplied = 0;
};

// The rows [top, bottom) of one rectangle that get the same spans: its partly covered top row,
// its wholly covered rows or its partly covered bottom row.
struct Band
{
    int top = 0;
    int bottom = 0;
    std::array<Span, 3> spans;
    int spanCount = 0;
};

std::vector<Band> bandsOf(std::span<const QRectF> deviceRects, const QRectF& deviceBounds, const QColor& color)
{
    std::vector<Band> bands;
    const PixelCoverageShades shades(color);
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
            Band band;
            band.top = rows[size_t(row)].first;
            band.bottom = band.top + rows[size_t(row)].count;
            for (int column = 0; column < columnCount; ++column) {
                const double coverage = columns[size_t(column)].coverage * rows[size_t(row)].coverage;
                const QRgb premultiplied = shades.atCoverage(coverage);
                if (qAlpha(premultiplied) == 0)
                    continue;
                band.spans[size_t(band.spanCount++)] = {columns[size_t(column)].first, columns[size_t(column)].count,
                                                        coverage, premultiplied};
            }
            if (band.spanCount > 0)
                bands.push_back(band);
        }
    }
    return bands;
}

// Writes the bands into the bitmap. Between two rows where a band starts or ends every row gets
// the same spans, so a row that looked like the first of them before gets the first's result
// copied: one copy per row instead of a blend per span (bars drawn on a plain background).
// Pixel is QRgb for premultiplied ARGB32 and uchar for alpha only.
template <typename Pixel>
void writeBands(QImage& image, const std::vector<Band>& bands)
{
    uchar* bits = image.bits();
    const qsizetype bytesPerLine = image.bytesPerLine();
    auto line = [&](int y) { return reinterpret_cast<Pixel*>(bits + bytesPerLine * y); };
    std::vector<int> edges;
    for (const Band& band : bands) {
        edges.push_back(band.top);
        edges.push_back(band.bottom);
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    std::vector<const Band*> active;
    std::vector<Pixel> before;
    for (size_t edge = 0; edge + 1 < edges.size(); ++edge) {
        const int top = edges[edge];
        const int bottom = edges[edge + 1];
        active.clear();
        int left = image.width();
        int right = 0;
        for (const Band& band : bands) {
            if (band.top <= top && band.bottom >= bottom) {
                active.push_back(&band);
                left = std::min(left, band.spans[0].left);
                const Span& last = band.spans[size_t(band.spanCount - 1)];
                right = std::max(right, last.left + last.count);
            }
        }
        if (active.empty())
            continue;
        auto drawRow = [&](Pixel* pixels) {
            for (const Band* band : active) {
                for (int index = 0; index < band->spanCount; ++index) {
                    const Span& span = band->spans[size_t(index)];
                    blend(pixels + span.left, span.count, pixelOf<Pixel>(span.premultiplied));
                }
            }
        };
        const size_t width = size_t(right - left);
        before.assign(line(top) + left, line(top) + right);
        drawRow(line(top));
        for (int y = top + 1; y < bottom; ++y) {
            Pixel* pixels = line(y);
            if (std::memcmp(pixels + left, before.data(), width * sizeof(Pixel)) == 0)
                std::memcpy(pixels + left, line(top) + left, width * sizeof(Pixel));
            else
                drawRow(pixels);
        }
    }
}

} // namespace

void PixelCoverage::fillRects(QPainter& painter, std::span<const QRectF> deviceRects, const QColor& color)
{
    const QPaintDevice* device = painter.device();
    if (!device)
        return;
    const std::vector<Band> bands = bandsOf(deviceRects, QRectF(0, 0, device->width(), device->height()), color);
    if (QImage* image = directlyWritableImage(painter)) {
        if (image->format() == QImage::Format_Alpha8)
            writeBands<uchar>(*image, bands);
        else
            writeBands<QRgb>(*image, bands);
        return;
    }
    painter.save();
    painter.resetTransform();
    painter.setViewTransformEnabled(false);
    for (const Band& band : bands) {
        for (int index = 0; index < band.spanCount; ++index) {
            const Span& span = band.spans[size_t(index)];
            painter.fillRect(QRect(span.left, band.top, span.count, band.bottom - band.top),
                             atCoverage(color, span.coverage));
        }
    }
    painter.restore();
}

QRgb PixelCoverage::sourceOver(QRgb source, QRgb destination)
{
    return source + multiplied(destination, 255 - uint(qAlpha(source)));
}
