/*
 * Runs the image helpers on small images built in memory and compares single pixels with values
 * worked out by hand. The darkening test feeds the same three colour bytes through several pixel
 * layouts, row lengths and pixel ratios, so a helper that confuses byte order, row padding or
 * points with pixels gives a wrong byte. The other tests cover tinting, copying on a worker
 * thread, size normalizing and drawing through a painter, with null images where a helper must
 * pass them through.
 */
#include "TRVNSImage_Extension.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace TRVNSImage_Extension;

namespace {

// A 5 x 3 source whose pixels hold colour bytes 200, 77 and 60 (all opaque, or at alpha 220 where the
// format has alpha), in any pixel layout. Rows may be padded: the padding holds 0xEE, which must never
// show up as a pixel.
struct Source {
    const char* name;
    QImage::Format format;
    int bytesPerLine;   // 0: Qt's own row length
    qreal devicePixelRatio;
    bool hasAlpha;
};

// The image may point into the buffer without owning it, so the two must stay together. Moving the
// struct keeps the vector's heap block and the pointer valid; a copy's image would still refer to
// the first struct's buffer.
struct OwnedImage {
    std::vector<uchar> buffer;
    QImage image;
};

OwnedImage makeSource(const Source& row)
{
    // At two pixels a point this makes 10 x 6 pixels, which still measure 5 x 3 points.
    const QSize pixels = QSize(5, 3) * int(row.devicePixelRatio);
    OwnedImage owned;
    QImage packed(pixels, row.hasAlpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    // Store the premultiplied bytes as they are: 200, 77, 60 at alpha 220.
    packed.fill(row.hasAlpha ? qRgba(200, 77, 60, 220) : qRgb(200, 77, 60));
    // The conversion rearranges the bytes for the layout under test while the colour and alpha
    // values stay the same.
    packed = packed.convertToFormat(row.format);
    if (row.bytesPerLine == 0) {
        owned.image = packed;
    } else {
        owned.buffer.assign(size_t(row.bytesPerLine) * size_t(pixels.height()), 0xEE);
        // Qt pads its own rows to four bytes, so a five-pixel RGB888 row takes 16 bytes rather
        // than 15. The smaller of the two row lengths is copied, which keeps the copy inside both
        // buffers.
        const size_t usedBytes = size_t(packed.bytesPerLine());
        for (int y = 0; y < pixels.height(); ++y)
            std::copy_n(packed.constScanLine(y), std::min(usedBytes, size_t(row.bytesPerLine)),
                        owned.buffer.data() + size_t(y) * size_t(row.bytesPerLine));
        owned.image = QImage(owned.buffer.data(), pixels.width(), pixels.height(), row.bytesPerLine, row.format);
    }
    owned.image.setDevicePixelRatio(row.devicePixelRatio);
    return owned;
}

const Source sources[] = {
    {"RGBA, bytes in RGBA order", QImage::Format_RGBA8888_Premultiplied, 0, 1, true},
    {"ARGB32, bytes in native order", QImage::Format_ARGB32_Premultiplied, 0, 1, true},
    {"RGB32: four bytes a pixel, no alpha", QImage::Format_RGB32, 0, 1, false},
    {"RGB888 with padded rows", QImage::Format_RGB888, 5 * 3 + 13, 1, false},
    {"RGBA with padded rows", QImage::Format_RGBA8888_Premultiplied, 64, 1, true},
    {"two pixels a point", QImage::Format_RGBA8888_Premultiplied, 0, 2, true},
};

} // namespace

TEST(TRVNSImageExtension, DarkensEachColourByteByTheColoursComplement)
{
    struct Darkening {
        const char* name;
        QColor colour;
        // Subtraction stops at 0 instead of wrapping round: with 77 to take away, 200 becomes 123,
        // 77 becomes 0, and 60 becomes 0 as well.
        int red, green, blue;   // expected bytes from source bytes 200, 77, 60
    };
    // 256 - 255 c, truncated: 77 for 0.7 (the pressed-icon grey), 1 for white, 256 for black.
    const Darkening darkenings[] = {
        {"grey 0.7", QColor::fromRgbF(0.7f, 0.7f, 0.7f), 123, 0, 0},
        {"white", QColor(Qt::white), 199, 76, 59},
        {"black", QColor(Qt::black), 0, 0, 0},
    };
    for (const Source& source : sources) {
        SCOPED_TRACE(source.name);
        const OwnedImage owned = makeSource(source);
        for (const Darkening& row : darkenings) {
            SCOPED_TRACE(row.name);
            const QImage darkened = darkenedImageWithColor(owned.image, row.colour);
            // The size is in points, so the source with two pixels a point also comes out as 5 x 3
            // pixels.
            ASSERT_EQ(darkened.size(), QSize(5, 3));
            // Whatever layout goes in, the result has one of two formats, both with red first.
            // That is why the loop below can read bytes 0, 1 and 2 as red, green and blue.
            ASSERT_EQ(darkened.format(), source.hasAlpha ? QImage::Format_RGBA8888_Premultiplied : QImage::Format_RGB888);
            const int bytesPerPixel = source.hasAlpha ? 4 : 3;
            for (int y = 0; y < 3; ++y) {
                for (int x = 0; x < 5; ++x) {
                    const uchar* pixel = darkened.constScanLine(y) + x * bytesPerPixel;
                    ASSERT_EQ(pixel[0], row.red) << x << ", " << y;
                    ASSERT_EQ(pixel[1], row.green) << x << ", " << y;
                    ASSERT_EQ(pixel[2], row.blue) << x << ", " << y;
                    if (source.hasAlpha) {
                        // Alpha stays at 220: darkening touches the colour bytes alone.
                        ASSERT_EQ(pixel[3], 220) << x << ", " << y;
                    }
                }
            }
        }
    }
    EXPECT_TRUE(darkenedImageWithColor(QImage(), Qt::gray).isNull());
}

TEST(TRVNSImageExtension, TintsEveryPixelAtItsOwnOpacity)
{
    QImage glyph(4, 1, QImage::Format_ARGB32);
    glyph.setPixel(0, 0, qRgba(0, 0, 0, 255));
    glyph.setPixel(1, 0, qRgba(0, 0, 0, 128));   // a half-transparent edge
    glyph.setPixel(2, 0, qRgba(0, 0, 0, 0));
    glyph.setPixel(3, 0, qRgba(10, 200, 30, 255));
    // Back in a format that is not premultiplied, the half-transparent pixel reads as full red at
    // alpha 128. Premultiplied, its red byte would be about 128 and would hide the tint's real
    // colour.
    const QImage tinted = bwTintedImageWithColor(glyph, Qt::red).convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(tinted.pixel(0, 0), qRgba(255, 0, 0, 255));
    EXPECT_EQ(qAlpha(tinted.pixel(1, 0)), 128);
    EXPECT_EQ(qRed(tinted.pixel(1, 0)), 255);
    EXPECT_EQ(qGreen(tinted.pixel(1, 0)), 0);
    EXPECT_EQ(qAlpha(tinted.pixel(2, 0)), 0);
    EXPECT_EQ(tinted.pixel(3, 0), qRgba(255, 0, 0, 255));

    // Fully transparent pixels must stay 0, so the tint may not fill the empty area around a
    // glyph.
    QImage clear(3, 3, QImage::Format_ARGB32_Premultiplied);
    clear.fill(Qt::transparent);
    const QImage stillClear = bwTintedImageWithColor(clear, Qt::red);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(stillClear.pixel(x, y), 0u);
}

TEST(TRVNSImageExtension, CopiesAtWholePointSizeOnAWorkerThread)
{
    // 107 x 202 pixels at ten pixels a point: 10.7 by 20.2 points.
    QImage image(107, 202, QImage::Format_RGB32);
    image.fill(qRgb(10, 20, 30));
    image.setDevicePixelRatio(10);
    QImage copy;
    std::thread worker([&] { copy = imageRefCopy(image); });
    // The join must come before copy is read, as the worker writes it without a lock.
    worker.join();
    // The fractions of 10.7 and 20.2 are dropped, not rounded, and the copy has one pixel for each
    // whole point.
    ASSERT_EQ(copy.size(), QSize(10, 20));
    EXPECT_EQ(copy.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(copy.pixel(5, 10), qRgb(10, 20, 30));
    EXPECT_TRUE(imageRefCopy(QImage()).isNull());
}

TEST(TRVNSImageExtension, NormalizesTheSizeToThePixelSize)
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.setDevicePixelRatio(2);
    EXPECT_EQ(image.deviceIndependentSize(), QSizeF(20, 15));
    // The 40 x 30 pixels measured 20 x 15 points at ratio 2; after normalizing, one pixel is one
    // point.
    EXPECT_EQ(normalizeSize(image).deviceIndependentSize(), QSizeF(40, 30));
    QImage none;
    EXPECT_TRUE(normalizeSize(none).isNull());
}

TEST(TRVNSImageExtension, DrawsAtAPointWithOperationAndFraction)
{
    QImage dot(2, 2, QImage::Format_ARGB32_Premultiplied);
    dot.fill(qRgba(0, 0, 255, 255));
    QImage canvas(6, 6, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    drawAtPointOperation(dot, painter, {1, 1}, QPainter::CompositionMode_SourceOver);
    drawAtPointOperationFraction(dot, painter, {4, 4}, QPainter::CompositionMode_SourceOver, 0.5);
    // The helper must put back the opacity and composition mode it used, or later drawing with the
    // same painter would come out faded.
    EXPECT_EQ(painter.opacity(), 1.0);
    EXPECT_EQ(painter.compositionMode(), QPainter::CompositionMode_SourceOver);
    painter.end();
    EXPECT_EQ(canvas.pixel(1, 1), qRgb(0, 0, 255));
    // The dots cover pixels 1 to 2 and 4 to 5, so pixel 3 between them must stay white.
    EXPECT_EQ(canvas.pixel(3, 3), qRgb(255, 255, 255));
    // Red falls from 255 to about half, while blue is 255 in both colours and does not change. The
    // tolerance of 1 allows for rounding.
    EXPECT_NEAR(qRed(canvas.pixel(4, 4)), 128, 1);   // half blue over white
    EXPECT_EQ(qBlue(canvas.pixel(4, 4)), 255);
}
