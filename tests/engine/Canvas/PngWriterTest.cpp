#include "Barcodes/Canvas/PngWriter.h"

#include "TestSupport.h"

#include <QImage>

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace {

// Vertical bars of the given colours, a few rows of noise from `noiseColours` colours in the
// middle (like a caption) and bars again: rows repeat, runs cross the longest deflate match.
QImage barsAndNoise(int width, int height, QImage::Format format, std::vector<QRgb> barColours, int noiseColours,
                    bool greyNoise = false)
{
    QImage image(width, height, format);
    std::mt19937 random(width * 7919 + height);
    std::vector<QRgb> noise;
    for (int index = 0; index < noiseColours; ++index) {
        const int red = int(random() % 256);
        const int alpha = index % 3 == 0 ? int(random() % 256) : 255;
        noise.push_back(greyNoise ? qPremultiply(qRgba(red, red, red, alpha))
                                  : qPremultiply(qRgba(red, int(random() % 256), int(random() % 256), alpha)));
    }
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        const bool noisy = noiseColours > 0 && y >= height / 3 && y < height / 3 + 5;
        for (int x = 0; x < width; ++x)
            line[x] = noisy ? noise[random() % noise.size()] : barColours[size_t(x / 7 + x / 300) % barColours.size()];
    }
    image.setDotsPerMeterX(11811);
    image.setDotsPerMeterY(23622);
    return image;
}

// Rows of indexes into a table of `tableSize` colours, some translucent: bars of `barIndexes`
// entries, every `indexStep`th from the first, and a band of noise over the whole table in the
// middle when `noisy`.
QImage indexedBars(int width, int height, int tableSize, int barIndexes, bool noisy, int indexStep = 1)
{
    QImage image(width, height, QImage::Format_Indexed8);
    QList<QRgb> table;
    for (int index = 0; index < tableSize; ++index)
        table.append(qRgba(index, 255 - index, 80, index % 4 == 0 ? 255 - index : 255));
    image.setColorTable(table);
    std::mt19937 random(width + height);
    for (int y = 0; y < height; ++y) {
        uchar* line = image.scanLine(y);
        const bool noise = noisy && y >= height / 2 && y < height / 2 + 3;
        for (int x = 0; x < width; ++x)
            line[x] = uchar(noise ? random() % uint(tableSize) : uint(x / 5) % uint(barIndexes) * uint(indexStep));
    }
    image.setDotsPerMeterX(11811);
    image.setDotsPerMeterY(23622);
    return image;
}

constexpr int palette = 3;
constexpr int greyAndAlpha = 4;
constexpr int rgba = 6;

struct WriterCase
{
    const char* name;
    std::function<QImage()> make;
    int colourType;   // PNG colour type: 3 palette, 4 grey and alpha, 6 RGBA
};

const QRgb opaqueBlack = qRgb(0, 0, 0);
const QRgb opaqueWhite = qRgb(255, 255, 255);
// Premultiplied: half-transparent blue, and nothing.
const QRgb translucentBlue = qPremultiply(qRgba(0, 64, 160, 128));
const QRgb transparent = qRgba(0, 0, 0, 0);

const WriterCase writerCases[] = {
    {"one column", [] { return barsAndNoise(1, 300, QImage::Format_ARGB32_Premultiplied, {opaqueBlack}, 0); }, palette},
    {"rows one byte short of two longest matches",
     [] {
         return barsAndNoise(515, 40, QImage::Format_ARGB32_Premultiplied, {opaqueBlack, opaqueWhite}, 0);
     },
     palette},
    {"rows just over two longest matches",
     [] { return barsAndNoise(518, 40, QImage::Format_ARGB32_Premultiplied, {opaqueWhite}, 0); }, palette},
    {"translucent bars and a noisy caption",
     [] {
         return barsAndNoise(1029, 60, QImage::Format_ARGB32_Premultiplied, {translucentBlue, transparent}, 200);
     },
     palette},
    {"too many colours for a palette",
     [] {
         return barsAndNoise(260, 30, QImage::Format_ARGB32_Premultiplied, {opaqueBlack, translucentBlue}, 300);
     },
     rgba},
    {"straight alpha",
     [] {
         return barsAndNoise(259, 20, QImage::Format_ARGB32, {opaqueBlack, transparent}, 100);
     },
     palette},
    {"straight alpha, many colours",
     [] {
         return barsAndNoise(130, 20, QImage::Format_ARGB32, {opaqueBlack, transparent}, 400);
     },
     rgba},
    {"no alpha channel",
     [] {
         return barsAndNoise(300, 20, QImage::Format_RGB32, {opaqueBlack, opaqueWhite}, 0);
     },
     palette},
    {"many greys",
     [] {
         return barsAndNoise(300, 20, QImage::Format_ARGB32_Premultiplied, {opaqueBlack, opaqueWhite}, 600, true);
     },
     greyAndAlpha},
    {"indexed, few entries of a full table used", [] { return indexedBars(301, 30, 256, 3, false); }, palette},
    {"indexed, every entry used", [] { return indexedBars(700, 30, 256, 2, true); }, palette},
    {"indexed, entries left unused between those used", [] { return indexedBars(301, 30, 256, 3, false, 7); }, palette},
    {"indexed, a short table", [] { return indexedBars(64, 10, 7, 7, false); }, palette},
    // Written as QImage shows the indexes without an entry.
    {"indexed, indexes past the table", [] { return indexedBars(64, 10, 7, 9, false); }, palette},
};

} // namespace

// Qt's PNG reader (libpng) reads back exactly the bitmap's colours and its resolution.
TEST(PngWriter, FileReadsBackAsTheBitmap)
{
    for (const WriterCase& row : writerCases) {
        SCOPED_TRACE(row.name);
        const QImage image = row.make();
        const QByteArray png = PngWriter::pngData(image);
        const QImage read = QImage::fromData(png, "PNG");
        ASSERT_FALSE(read.isNull());
        // The colour type byte of the IHDR chunk, after the signature, chunk length, type and sizes.
        ASSERT_GT(png.size(), 25);
        EXPECT_EQ(int(png[25]), row.colourType);
        EXPECT_EQ(read.convertToFormat(QImage::Format_ARGB32), image.convertToFormat(QImage::Format_ARGB32));
        EXPECT_EQ(read.dotsPerMeterX(), 11811);
        EXPECT_EQ(read.dotsPerMeterY(), 23622);
    }
}

// Random sizes, colour counts and formats: whichever deflater and row paths the build uses, the
// file reads back as the bitmap.
TEST(PngWriter, RandomBitmapsReadBackAsTheBitmap)
{
    const QImage::Format formats[] = {QImage::Format_ARGB32_Premultiplied, QImage::Format_ARGB32,
                                      QImage::Format_RGB32};
    std::mt19937 random(29);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        const int width = 1 + int(random() % 700);
        const int height = 1 + int(random() % 50);
        std::vector<QRgb> bars;
        for (int count = 1 + int(random() % 4); count > 0; --count)
            bars.push_back(qPremultiply(qRgba(int(random() % 256), int(random() % 256), int(random() % 256),
                                              random() % 2 ? 255 : int(random() % 256))));
        const int noiseColours = int(random() % 3) * int(random() % 400);
        const QImage image = barsAndNoise(width, height, formats[random() % 3], bars, noiseColours, random() % 4 == 0);
        const QImage read = QImage::fromData(PngWriter::pngData(image), "PNG");
        ASSERT_FALSE(read.isNull());
        EXPECT_EQ(read.convertToFormat(QImage::Format_ARGB32), image.convertToFormat(QImage::Format_ARGB32));
    }
}

TEST(PngWriter, NullImageGivesNoFile)
{
    EXPECT_TRUE(PngWriter::pngData(QImage()).isEmpty());
}
