#include "BitmapWriters/GifWriter.h"
#include "BitmapWriters/Jpeg2000Writer.h"
#include "BitmapWriters/JpegWriter.h"
#include "BitmapWriters/LzwEncoder.h"
#include "BitmapWriters/TiffWriter.h"

#include "ImageFile.h"
#include "TestSupport.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>

#include <gif_lib.h>
#include <gtest/gtest.h>
#include <tiffio.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

namespace {

// Pixels a barcode bitmap holds: clear paper, opaque ink, and edges of ink at part coverage.
QImage sampleBitmap(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y) {
        auto* pixels = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            switch ((x / 3 + y) % 4) {
            case 0: pixels[x] = 0; break;
            case 1: pixels[x] = qRgba(0, 0, 0, 255); break;
            case 2: pixels[x] = qPremultiply(qRgba(0, 64, 160, 128)); break;
            default: pixels[x] = qRgba(200, 30, 10, 255); break;
            }
        }
    }
    return image;
}

// A TIFF file read back through libtiff: tags and raw sample rows.
class TiffFile
{
public:
    explicit TiffFile(const QByteArray& data)
        : m_path(m_folder.filePath(QStringLiteral("image.tiff")))
    {
        QFile file(m_path);
        if (file.open(QIODevice::WriteOnly))
            file.write(data);
        file.close();
        m_tiff = TIFFOpen(m_path.toLocal8Bit().constData(), "r");
    }
    ~TiffFile()
    {
        if (m_tiff)
            TIFFClose(m_tiff);
    }
    bool isOpen() const { return m_tiff; }
    uint16_t tag16(uint32_t tag) const
    {
        uint16_t value = 0;
        TIFFGetFieldDefaulted(m_tiff, tag, &value);
        return value;
    }
    float resolution(uint32_t tag) const
    {
        float value = 0;
        TIFFGetField(m_tiff, tag, &value);
        return value;
    }
    std::vector<uint16_t> extraSamples() const
    {
        uint16_t count = 0;
        uint16_t* samples = nullptr;
        if (!TIFFGetField(m_tiff, TIFFTAG_EXTRASAMPLES, &count, &samples))
            return {};
        return std::vector<uint16_t>(samples, samples + count);
    }
    QByteArray row(uint32_t y) const
    {
        QByteArray bytes(TIFFScanlineSize(m_tiff), Qt::Uninitialized);
        if (TIFFReadScanline(m_tiff, bytes.data(), y, 0) != 1)
            return {};
        return bytes;
    }

private:
    QTemporaryDir m_folder;
    QString m_path;
    TIFF* m_tiff = nullptr;
};

// A GIF file read by giflib's own decoder: its first image in colours, clear pixels as 0.
QImage readWithGiflib(const QByteArray& gif)
{
    struct Source
    {
        const QByteArray* bytes;
        qsizetype offset = 0;
    } source{&gif};
    const InputFunc read = [](GifFileType* file, GifByteType* bytes, int length) {
        auto* from = static_cast<Source*>(file->UserData);
        const int count = int(std::min<qsizetype>(length, from->bytes->size() - from->offset));
        std::memcpy(bytes, from->bytes->constData() + from->offset, size_t(count));
        from->offset += count;
        return count;
    };
    int error = 0;
    GifFileType* file = DGifOpen(&source, read, &error);
    if (!file)
        return {};
    QImage image;
    if (DGifSlurp(file) == GIF_OK && file->ImageCount == 1) {
        const SavedImage& saved = file->SavedImages[0];
        const ColorMapObject* map = saved.ImageDesc.ColorMap ? saved.ImageDesc.ColorMap : file->SColorMap;
        GraphicsControlBlock control{};
        control.TransparentColor = NO_TRANSPARENT_COLOR;
        DGifSavedExtensionToGCB(file, 0, &control);
        image = QImage(saved.ImageDesc.Width, saved.ImageDesc.Height, QImage::Format_ARGB32);
        for (int y = 0; y < image.height(); ++y) {
            auto* pixels = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const int index = saved.RasterBits[qsizetype(y) * image.width() + x];
                const GifColorType colour = map->Colors[index];
                pixels[x] = index == control.TransparentColor ? 0u : qRgb(colour.Red, colour.Green, colour.Blue);
            }
        }
    }
    DGifCloseFile(file, &error);
    return image;
}

// The same through ImageMagick: raw RGBA from `convert`, clear pixels as 0.
QImage readWithImageMagick(const QByteArray& gif, QSize size)
{
    QProcess convert;
    convert.start(QStringLiteral("convert"), {QStringLiteral("gif:-"), QStringLiteral("rgba:-")});
    convert.write(gif);
    convert.closeWriteChannel();
    if (!convert.waitForFinished(60000) || convert.exitCode() != 0)
        return {};
    const QByteArray rgba = convert.readAllStandardOutput();
    if (rgba.size() != qsizetype(size.width()) * size.height() * 4)
        return {};
    QImage image(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y) {
        const auto* samples = reinterpret_cast<const uchar*>(rgba.constData()) + qsizetype(y) * size.width() * 4;
        auto* pixels = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x, samples += 4)
            pixels[x] = samples[3] == 0 ? 0u : qRgba(samples[0], samples[1], samples[2], samples[3]);
    }
    return image;
}

} // namespace

// Read back by libtiff's own decoder: the compressed rows must be exactly the pixels.
TEST(TiffWriter, WritesRgbWithAssociatedAlphaLosslessly)
{
    // Noise fills the compressor's code table many times a row; a long flat row makes long runs.
    QImage noise(1500, 3, QImage::Format_ARGB32_Premultiplied);
    quint32 seed = 1;
    for (int y = 0; y < noise.height(); ++y) {
        auto* pixels = reinterpret_cast<QRgb*>(noise.scanLine(y));
        for (int x = 0; x < noise.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            pixels[x] = qPremultiply(seed);
        }
    }
    QImage flat(20000, 3, QImage::Format_ARGB32_Premultiplied);
    flat.fill(Qt::black);
    flat.setPixel(7, 1, qRgb(255, 0, 0));
    // More rows than one strip holds, rows repeating.
    const QImage images[] = {sampleBitmap(301, 97), noise, flat};
    for (const QImage& image : images) {
        SCOPED_TRACE(image.width());
        const TiffFile tiff(TiffWriter::tiffData(image, 300));
        ASSERT_TRUE(tiff.isOpen());
        EXPECT_EQ(tiff.tag16(TIFFTAG_COMPRESSION), COMPRESSION_LZW);
        EXPECT_EQ(tiff.tag16(TIFFTAG_PHOTOMETRIC), PHOTOMETRIC_RGB);
        EXPECT_EQ(tiff.tag16(TIFFTAG_SAMPLESPERPIXEL), 4);
        EXPECT_EQ(tiff.tag16(TIFFTAG_BITSPERSAMPLE), 8);
        EXPECT_EQ(tiff.extraSamples(), std::vector<uint16_t>{EXTRASAMPLE_ASSOCALPHA});
        EXPECT_EQ(tiff.tag16(TIFFTAG_RESOLUTIONUNIT), RESUNIT_INCH);
        EXPECT_EQ(tiff.resolution(TIFFTAG_XRESOLUTION), 300.0f);
        EXPECT_EQ(tiff.resolution(TIFFTAG_YRESOLUTION), 300.0f);
        const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
        for (int y = 0; y < image.height(); ++y) {
            ASSERT_EQ(tiff.row(uint32_t(y)),
                      QByteArray(reinterpret_cast<const char*>(rgba.constScanLine(y)), image.width() * 4))
                << "row " << y;
        }
    }
}

// A barcode's bitmap is mostly rows equal to the one above: their strips point at one stored copy
// instead of repeating it (a 300-dpi EAN-13 took 157 KB with a copy a row, 17 KB without).
TEST(TiffWriter, StoresARowEqualToTheOneAboveOnce)
{
    QImage bars(1200, 400, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < bars.height(); ++y) {
        auto* pixels = reinterpret_cast<QRgb*>(bars.scanLine(y));
        for (int x = 0; x < bars.width(); ++x)
            pixels[x] = x % 7 < 3 ? qRgb(0, 0, 0) : x % 7 == 3 ? qPremultiply(qRgba(0, 0, 0, 96)) : qRgb(255, 255, 255);
    }
    // The last rows differ from the ones above: each stands on its own again.
    for (int y = 395; y < bars.height(); ++y)
        bars.setPixel(y, y, qRgb(200, 30, 30));
    const QByteArray file = TiffWriter::tiffData(bars, 300);
    const QByteArray oneRow = TiffWriter::tiffData(bars.copy(0, 0, bars.width(), 1), 300);
    const QByteArray lastRow = TiffWriter::tiffData(bars.copy(0, 399, bars.width(), 1), 300);
    // Each further row costs its strip's offset and length, and a row unlike the one above its
    // strip besides.
    EXPECT_LE(file.size(), oneRow.size() + 5 * lastRow.size() + 399 * 8);
    const TiffFile tiff(file);
    ASSERT_TRUE(tiff.isOpen());
    const QImage rgba = bars.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    for (int y = 0; y < bars.height(); ++y) {
        ASSERT_EQ(tiff.row(uint32_t(y)),
                  QByteArray(reinterpret_cast<const char*>(rgba.constScanLine(y)), bars.width() * 4))
            << "row " << y;
    }
}

TEST(TiffWriter, WritesCmykAsSeparatedInksWithoutAlpha)
{
    CmykBitmap bitmap{5, 70, QByteArray(5 * 70 * 4, Qt::Uninitialized)};
    for (qsizetype index = 0; index < bitmap.inks.size(); ++index)
        bitmap.inks[index] = char(index * 7);
    const TiffFile tiff(TiffWriter::cmykTiffData(bitmap, 150));
    ASSERT_TRUE(tiff.isOpen());
    EXPECT_EQ(tiff.tag16(TIFFTAG_COMPRESSION), COMPRESSION_LZW);
    EXPECT_EQ(tiff.tag16(TIFFTAG_PHOTOMETRIC), PHOTOMETRIC_SEPARATED);
    EXPECT_EQ(tiff.tag16(TIFFTAG_INKSET), INKSET_CMYK);
    EXPECT_EQ(tiff.tag16(TIFFTAG_SAMPLESPERPIXEL), 4);
    EXPECT_TRUE(tiff.extraSamples().empty());
    EXPECT_EQ(tiff.resolution(TIFFTAG_XRESOLUTION), 150.0f);
    for (int y = 0; y < bitmap.height; ++y)
        ASSERT_EQ(tiff.row(uint32_t(y)), bitmap.inks.mid(y * 20, 20)) << "row " << y;
}

TEST(TiffWriter, AnswersNothingForNoBitmap)
{
    EXPECT_TRUE(TiffWriter::tiffData(QImage(), 300).isEmpty());
    EXPECT_TRUE(TiffWriter::cmykTiffData(CmykBitmap{}, 300).isEmpty());
}

// JPEG has no alpha: clear paper is white, not black; quality and resolution are Qt's to write.
TEST(JpegWriter, LaysClearPixelsOverWhiteAndRecordsTheResolution)
{
    QImage image(32, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    for (int y = 0; y < 16; ++y)
        std::fill_n(reinterpret_cast<QRgb*>(image.scanLine(y)) + 16, 16, qRgb(0, 0, 0));
    const QByteArray jpeg = JpegWriter::jpegData(image, 300);
    ASSERT_TRUE(jpeg.startsWith("\xff\xd8"));
    QBuffer buffer;
    buffer.setData(jpeg);
    QImageReader reader(&buffer, "jpeg");
    const QImage read = reader.read().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(read.size(), image.size());
    EXPECT_GE(qGray(read.pixel(3, 8)), 250);
    EXPECT_LE(qGray(read.pixel(28, 8)), 5);
    EXPECT_EQ(qRound(read.dotsPerMeterX() * 0.0254), 300);
}

// Lossy, but flat areas come back within a few levels and alpha keeps clear and opaque apart;
// the smallest images (fewer resolution levels than the default) are written too.
TEST(Jpeg2000Writer, WritesAJp2FileThatDecodesToThePicture)
{
    for (const QSize size : {QSize(120, 60), QSize(1, 1), QSize(3, 2)}) {
        SCOPED_TRACE(size.width());
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        for (int y = 0; y < size.height(); ++y) {
            auto* pixels = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = size.width() / 2; x < size.width(); ++x)
                pixels[x] = qRgb(0, 64, 160);
        }
        const QByteArray jp2 = Jpeg2000Writer::jp2Data(image, 300);
        ASSERT_TRUE(jp2.startsWith(QByteArray("\0\0\0\x0cjP  \r\n\x87\n", 12)));
        QString error;
        const QImage read = ImageFile::readData(jp2, &error);
        ASSERT_EQ(read.size(), size) << error.toStdString();
        // Pixels of tiny images all lie next to the edge between the halves, where the wavelet rings.
        if (size.width() < 16)
            continue;
        for (int x : {0, size.width() - 1}) {
            const QRgb expected = image.convertToFormat(QImage::Format_ARGB32).pixel(x, 0);
            const QRgb got = read.pixel(x, 0);
            EXPECT_LE(std::abs(qAlpha(got) - qAlpha(expected)), 3) << x;
            if (qAlpha(expected) == 255)
                EXPECT_LE(std::abs(qBlue(got) - qBlue(expected)), 6) << x;
        }
    }
}

// A bitmap larger than a tile both ways goes out a tile at a time (the codestream's SIZ segment,
// ISO/IEC 15444-1, A.5.1, names tiles smaller than the image), from an indexed bitmap as from its
// pixels, and decodes whole, across the tiles' edges too.
TEST(Jpeg2000Writer, WritesABitmapLargerThanATileInTilesThatDecodeWhole)
{
    const QSize size(1300, 700);
    QImage indexed(size, QImage::Format_Indexed8);
    const QList<QRgb> colours = {qRgba(0, 0, 0, 0), qRgba(0, 0, 0, 255), qRgba(0, 64, 160, 255)};
    indexed.setColorTable(colours);
    // Blocks of 16 × 16 pixels, so that the middle of each is far from its edges.
    const auto block = [](int x, int y) { return (x / 16 + y / 16) % 3; };
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            indexed.scanLine(y)[x] = uchar(block(x, y));
    const QByteArray jp2 = Jpeg2000Writer::jp2Data(indexed, 300);
    EXPECT_EQ(Jpeg2000Writer::jp2Data(indexed.convertToFormat(QImage::Format_ARGB32_Premultiplied), 300), jp2);

    const qsizetype siz = jp2.indexOf(QByteArray("\xff\x4f\xff\x51", 4));
    ASSERT_GT(siz, 0);
    // Offsets from the segment's length field: Xsiz, Ysiz, XTsiz and YTsiz.
    const auto field = [&](int offset) { return qFromBigEndian<quint32>(jp2.constData() + siz + 4 + offset); };
    EXPECT_EQ(field(4), quint32(size.width()));
    EXPECT_EQ(field(8), quint32(size.height()));
    EXPECT_LT(field(20), quint32(size.width())); // XTsiz
    EXPECT_LT(field(24), quint32(size.height())); // YTsiz

    QString error;
    const QImage read = ImageFile::readData(jp2, &error).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(read.size(), size) << error.toStdString();
    int wrong = 0;
    for (int y = 8; y < size.height(); y += 16) {
        for (int x = 8; x < size.width(); x += 16) {
            const QRgb expected = colours.at(block(x, y));
            const QRgb got = read.pixel(x, y);
            // Lossy at the writer's quality, a little more so next to a tile's edge.
            const bool close = std::abs(qAlpha(got) - qAlpha(expected)) <= 6
                && (qAlpha(expected) == 0
                    || (std::abs(qRed(got) - qRed(expected)) <= 6 && std::abs(qGreen(got) - qGreen(expected)) <= 6
                        && std::abs(qBlue(got) - qBlue(expected)) <= 6));
            wrong += close ? 0 : 1;
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST(GifWriter, KeepsUpTo255ColoursExactlyWithTheTransparentIndex)
{
    // The same picture from an indexed bitmap and from its pixels.
    QImage indexed(40, 20, QImage::Format_Indexed8);
    indexed.setColorTable({qRgba(0, 0, 0, 0), qRgba(0, 0, 0, 255), qRgba(0, 64, 160, 128), qRgba(200, 30, 10, 255),
                           qRgba(9, 9, 9, 0)});
    for (int y = 0; y < indexed.height(); ++y)
        for (int x = 0; x < indexed.width(); ++x)
            indexed.scanLine(y)[x] = uchar((x / 3 + y) % 5);
    const QImage image = indexed.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (const QImage& source : {image, indexed}) {
        SCOPED_TRACE(source.format());
        const QByteArray gif = GifWriter::gifData(source);
        ASSERT_TRUE(gif.startsWith("GIF89a"));
        const QImage read = QImage::fromData(gif, "GIF").convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(read.size(), image.size());
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                // Partly clear pixels as they show on white.
                const QRgb premultiplied = reinterpret_cast<const QRgb*>(image.constScanLine(y))[x];
                const int white = 255 - qAlpha(premultiplied);
                const QRgb expected = qAlpha(premultiplied) == 0
                    ? 0u
                    : qRgb(qRed(premultiplied) + white, qGreen(premultiplied) + white, qBlue(premultiplied) + white);
                const QRgb got = qAlpha(read.pixel(x, y)) == 0 ? 0u : read.pixel(x, y);
                ASSERT_EQ(got, expected) << x << ',' << y;
            }
        }
    }
}

// Noise fills the code table many times over and runs through every code width; few colours
// make the smallest codes.
TEST(GifWriter, CompressesNoiseThatReadsBackExactly)
{
    for (const int colours : {2, 200}) {
        SCOPED_TRACE(colours);
        QImage indexed(300, 200, QImage::Format_Indexed8);
        QList<QRgb> table;
        for (int index = 0; index < colours; ++index)
            table.append(qRgb(index, 255 - index, (index * 7) % 256));
        indexed.setColorTable(table);
        quint32 seed = 7;
        for (int y = 0; y < indexed.height(); ++y) {
            for (int x = 0; x < indexed.width(); ++x) {
                seed = seed * 1664525u + 1013904223u;
                // Runs as well as noise.
                indexed.scanLine(y)[x] = x % 50 < 20 ? 0 : uchar((seed >> 16) % quint32(colours));
            }
        }
        const QImage read = QImage::fromData(GifWriter::gifData(indexed), "GIF").convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(read, indexed.convertToFormat(QImage::Format_RGB32));
    }
}

// Every path of the LZW encoder, read back by giflib, ImageMagick and Qt: long runs (a run past
// the longest known one, tables cleared inside runs), rows that repeat, noise that extends strings
// in many ways and fills the table again and again, the smallest and largest code sizes, and
// images of one column or one pixel.
TEST(GifWriter, WritesImagesThatGiflibAndImageMagickReadBackExactly)
{
    struct Case
    {
        const char* name;
        QSize size;
        int colours;
        std::function<int(int x, int y)> index;
    };
    // Runs of 1 to 40 pixels, the same in every row, with a shade between bar and space.
    auto barcodeRow = [](int x, int) {
        quint32 seed = 11;
        int start = 0;
        for (int run = 0;; ++run) {
            seed = seed * 1664525u + 1013904223u;
            start += 1 + int((seed >> 16) % 40);
            if (x < start)
                return x + 1 == start ? 2 : run % 2;
        }
    };
    auto noise = [](int x, int y) {
        const quint32 seed = quint32(x) * 2654435761u ^ quint32(y) * 40503u;
        return int((seed * 1664525u + 1013904223u) >> 24);
    };
    const Case cases[] = {
        {"long runs", {9000, 3}, 2, [](int x, int y) { return (x / (700 * (y + 1))) % 2; }},
        {"one colour", {4000, 40}, 1, [](int, int) { return 0; }},
        {"barcode rows", {1200, 80}, 3, barcodeRow},
        {"noise in 256 colours", {300, 200}, 256, noise},
        {"noise in 2 colours", {300, 200}, 2, [&](int x, int y) { return noise(x, y) % 2; }},
        {"one column", {1, 300}, 2, [](int, int y) { return (y / 7) % 2; }},
        {"one pixel", {1, 1}, 2, [](int, int) { return 1; }},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        QImage indexed(row.size, QImage::Format_Indexed8);
        QList<QRgb> table;
        for (int index = 0; index < row.colours; ++index)
            table.append(qRgb(index, 255 - index, (index * 7) % 256));
        indexed.setColorTable(table);
        for (int y = 0; y < indexed.height(); ++y)
            for (int x = 0; x < indexed.width(); ++x)
                indexed.scanLine(y)[x] = uchar(row.index(x, y));
        const QImage expected = indexed.convertToFormat(QImage::Format_ARGB32);
        const QByteArray gif = GifWriter::gifData(indexed);
        EXPECT_EQ(readWithGiflib(gif), expected);
        EXPECT_EQ(readWithImageMagick(gif, row.size), expected);
        EXPECT_EQ(QImage::fromData(gif, "GIF").convertToFormat(QImage::Format_ARGB32), expected);
    }
}

// Symbols handed over in parts of any size make the stream one call makes.
TEST(LzwEncoder, WritesTheSameStreamFromSymbolsInParts)
{
    std::vector<uchar> symbols(30000);
    quint32 seed = 5;
    for (size_t index = 0; index < symbols.size(); ++index) {
        seed = seed * 1664525u + 1013904223u;
        symbols[index] = uchar(index % 3000 < 1200 ? index / 3000 % 5 : (seed >> 16) % 5);
    }
    for (const LzwEncoder::Form form : {LzwEncoder::Form::Tiff, LzwEncoder::Form::Gif}) {
        const int symbolBits = form == LzwEncoder::Form::Tiff ? 8 : 3;
        SCOPED_TRACE(symbolBits);
        QByteArray whole;
        LzwEncoder(form, symbolBits).encode(symbols.data(), qsizetype(symbols.size()), whole);
        QByteArray parts("head");
        LzwEncoder encoder(form, symbolBits);
        encoder.begin(parts);
        qsizetype offset = 0;
        for (const qsizetype part : {1, 0, 7, 1199, 2, 5000, 10000}) {
            encoder.add(symbols.data() + offset, part);
            offset += part;
        }
        encoder.add(symbols.data() + offset, qsizetype(symbols.size()) - offset);
        encoder.finish();
        EXPECT_EQ(parts, "head" + whole);
    }
}

TEST(GifWriter, CutsManyColoursToAPaletteOfNearColours)
{
    // 16 × 16 × 16 colours, each twice as common as the last in one corner.
    std::vector<GifWriter::ColourCount> colours;
    for (int red = 0; red < 16; ++red)
        for (int green = 0; green < 16; ++green)
            for (int blue = 0; blue < 16; ++blue)
                colours.push_back({qRgb(red * 17, green * 17, blue * 17), quint32(1 + red + green)});
    QList<int> indexes;
    const QList<QRgb> palette = GifWriter::palette(colours, 255, &indexes);
    EXPECT_EQ(palette.size(), 255);
    ASSERT_EQ(indexes.size(), qsizetype(colours.size()));
    int worst = 0;
    for (size_t index = 0; index < colours.size(); ++index) {
        const QRgb colour = colours[index].colour;
        const QRgb entry = palette[indexes[qsizetype(index)]];
        worst = std::max({worst, std::abs(qRed(colour) - qRed(entry)), std::abs(qGreen(colour) - qGreen(entry)),
                          std::abs(qBlue(colour) - qBlue(entry))});
    }
    // 4096 colours in 255 boxes: a box spans about 2.5 steps of 17 per channel.
    EXPECT_LE(worst, 40);

    // Few colours stay themselves.
    const GifWriter::ColourCount few[] = {{qRgb(1, 2, 3), 5}, {qRgb(200, 0, 0), 1}};
    EXPECT_EQ(GifWriter::palette(few, 255, &indexes), (QList<QRgb>{qRgb(1, 2, 3), qRgb(200, 0, 0)}));
    EXPECT_EQ(indexes, (QList<int>{0, 1}));
}

TEST(GifWriter, RefusesSidesGifCannotStore)
{
    EXPECT_TRUE(GifWriter::gifData(QImage()).isEmpty());
    QImage wide(GifWriter::maximumSide + 1, 1, QImage::Format_ARGB32_Premultiplied);
    wide.fill(Qt::black);
    EXPECT_TRUE(GifWriter::gifData(wide).isEmpty());
    wide = QImage(GifWriter::maximumSide, 1, QImage::Format_ARGB32_Premultiplied);
    wide.fill(Qt::black);
    EXPECT_FALSE(GifWriter::gifData(wide).isEmpty());
}
