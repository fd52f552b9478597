/*
 * Draws the same rectangles with QPainter's anti-aliased fillRect and with
 * PixelCoverage::fillRects, for each combination of rectangles, background and ink, and compares
 * the bitmaps channel by channel. Both go through filled(), which prepares the background and the
 * painter alike, so only the drawing callback can cause a difference. Results are compared in one
 * common 32-bit format, whatever format was painted on.
 */
#include "Barcodes/Canvas/PixelCoverage.h"

#include "TestSupport.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

struct CoverageCase
{
    const char* name;
    std::vector<QRectF> rects;   // device pixels
};

// In the case with fractional edges, x runs from 2.3 to 6.7 and y from 1.75 to 11.35. Columns 2
// and 6 are each covered by 0.7 and row 1 by 0.25, so the corner pixel at 2, 1 gets 0.7 * 0.25 =
// 0.175 of the ink.
const CoverageCase coverageCases[] = {
    {"whole pixels", {QRectF(2, 3, 5, 7)}},
    {"fractional edges on every side", {QRectF(2.3, 1.75, 4.4, 9.6)}},
    {"inside one pixel", {QRectF(3.2, 4.1, 0.5, 0.7)}},
    {"one pixel wide across two pixels", {QRectF(5.6, 2.5, 1.0, 3.0)}},
    {"bars one module apart", {QRectF(1.25, 0.4, 2.1, 12.3), QRectF(4.35, 0.4, 1.05, 12.3), QRectF(6.4, 2.9, 3.15, 9.8)}},
    {"partly outside the bitmap", {QRectF(-3.5, -2.25, 6.0, 5.0), QRectF(14.5, 10.5, 9.0, 9.0)}},
};

struct Background
{
    const char* name;
    QImage::Format format;
    QColor color;
    QColor everyThirdRow = QColor();   // invalid: plain
};

// Premultiplied and alpha-only bitmaps are written directly; other formats go through the painter.
const Background backgrounds[] = {
    {"transparent", QImage::Format_ARGB32_Premultiplied, Qt::transparent},
    {"white", QImage::Format_ARGB32_Premultiplied, Qt::white},
    // Rows that differ from the ones before them.
    {"striped", QImage::Format_ARGB32_Premultiplied, QColor(255, 255, 255, 96), QColor(200, 0, 0)},
    {"yellow, no alpha channel", QImage::Format_RGB32, QColor(250, 230, 40)},
    {"alpha only, clear", QImage::Format_Alpha8, Qt::transparent},
    {"alpha only, partly covered", QImage::Format_Alpha8, QColor(0, 0, 0, 96)},
};

// One opaque ink, which replaces fully covered pixels, and one translucent ink, which has to be
// blended with the background even there.
const QColor barColors[] = {Qt::black, QColor(0, 64, 160, 128)};

QImage filled(const Background& background, const std::function<void(QPainter&)>& draw)
{
    QImage image(16, 16, background.format);
    image.fill(background.color);
    // The stripes are stored as premultiplied 32-bit pixels straight into the scan lines, so
    // everyThirdRow may only be set for a background in that format; in an Alpha8 bitmap the write
    // would run past the row.
    if (background.everyThirdRow.isValid()) {
        for (int y = 0; y < image.height(); y += 3)
            std::fill_n(reinterpret_cast<QRgb*>(image.scanLine(y)), image.width(), qPremultiply(background.everyThirdRow.rgba()));
    }
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    draw(painter);
    painter.end();
    // Compared premultiplied, as stored: straight colours of nearly transparent pixels magnify
    // rounding.
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Both images must have the same size and 32 bits to the pixel, as filled() returns them. The
// result is the worst single channel of any pixel, not a sum, so one wrong pixel is not averaged
// away.
int largestChannelDifference(const QImage& a, const QImage& b)
{
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = reinterpret_cast<const QRgb*>(a.constScanLine(y))[x];
            const QRgb q = reinterpret_cast<const QRgb*>(b.constScanLine(y))[x];
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    }
    return largest;
}

} // namespace

// The same picture as Qt's anti-aliased outline rasterizer, up to its rounding of coverage to
// 1/256 pixel steps.
TEST(PixelCoverage, FillsLikeTheAntialiasedRasterizer)
{
    for (const CoverageCase& row : coverageCases) {
        for (const Background& background : backgrounds) {
            for (const QColor& color : barColors) {
                SCOPED_TRACE(testing::Message() << row.name << ", " << background.name << ", alpha " << color.alpha());
                const QImage general = filled(background, [&](QPainter& painter) {
                    for (const QRectF& rect : row.rects)
                        painter.fillRect(rect, color);
                });
                const QImage covered = filled(background, [&](QPainter& painter) {
                    // A transform the rectangles must not go through.
                    painter.scale(3, 3);
                    // The rectangles are device pixels already: put through the scale above, the
                    // first case would start at 6, 9 instead of 2, 3.
                    PixelCoverage::fillRects(painter, row.rects, color);
                });
                EXPECT_LE(largestChannelDifference(general, covered), 2);
                // Guards against a case in which neither fill leaves a mark, which the comparison
                // above would accept.
                EXPECT_NE(covered, filled(background, [](QPainter&) {}));
            }
        }
    }
}
