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
    // A strip's bytes as stored, compressed.
    QByteArray rawStrip(uint32_t strip) const
    {
        QByteArray bytes(qsizetype(TIFFRawStripSize(m_tiff, strip)), Qt::Uninitialized);
        if (bytes.isEmpty() || TIFFReadRawStrip(m_tiff, strip, bytes.data(), bytes.size()) != bytes.size())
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

// Whether the codes of the GIF's one image, read as GIF89a (appendix F) reads them, stand for
// `pixels` indexes and end with End of Information and nothing after it but the zero bits that
// fill its last byte: the readers above stop at the last pixel and look no further.
bool gifCodesEndWithEndOfInformation(const QByteArray& gif, qsizetype pixels)
{
    const auto* bytes = reinterpret_cast<const uchar*>(gif.constData());
    qsizetype at = 13;
    if (gif.size() < at)
        return false;
    if (bytes[10] & 0x80)
        at += 3 * (qsizetype(2) << (bytes[10] & 7));
    // Extensions are skipped sub-block by sub-block up to the image.
    while (at + 1 < gif.size() && bytes[at] == 0x21) {
        for (at += 2; at < gif.size() && bytes[at] != 0; at += bytes[at] + 1) { }
        ++at;
    }
    if (at + 11 > gif.size() || bytes[at] != 0x2C || (bytes[at + 9] & 0x80))
        return false;
    const int symbolBits = bytes[at + 10];
    std::vector<uchar> codes;
    for (at += 11; at < gif.size() && bytes[at] != 0; at += bytes[at] + 1)
        codes.insert(codes.end(), bytes + at + 1, bytes + std::min<qsizetype>(gif.size(), at + 1 + bytes[at]));

    const int clear = 1 << symbolBits;
    std::vector<std::vector<uchar>> table(size_t(clear) + 2);
    for (int symbol = 0; symbol < clear; ++symbol)
        table[size_t(symbol)] = {uchar(symbol)};
    int width = symbolBits + 1;
    int previous = -1;
    qsizetype decoded = 0;
    size_t bit = 0;
    while (bit + size_t(width) <= codes.size() * 8) {
        int code = 0;
        for (int index = 0; index < width; ++index, ++bit)
            code |= ((codes[bit / 8] >> (bit % 8)) & 1) << index;
        if (code == clear) {
            table.resize(size_t(clear) + 2);
            width = symbolBits + 1;
            previous = -1;
            continue;
        }
        if (code == clear + 1) {
            const bool zeroFill = bit % 8 == 0 || (codes[bit / 8] >> (bit % 8)) == 0;
            return decoded == pixels && (bit + 7) / 8 == codes.size() && zeroFill;
        }
        if (code > int(table.size()) || (code == int(table.size()) && previous < 0))
            return false;
        if (previous >= 0 && table.size() < 4096) {
            std::vector<uchar> entry = table[size_t(previous)];
            entry.push_back(code < int(table.size()) ? table[size_t(code)][0] : entry[0]);
            table.push_back(std::move(entry));
            if (int(table.size()) == 1 << width && width < 12)
                ++width;
        }
        decoded += qsizetype(table[size_t(code)].size());
        previous = code;
    }
    return false;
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
    // Palette indexes in runs of 1 to 19 pixels, some shorter and some longer than the eight a
    // step of the writer passes over, of opaque and translucent entries.
    QImage indexed(613, 5, QImage::Format_Indexed8);
    indexed.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0), qRgba(0, 64, 160, 128), qRgba(200, 30, 10, 0)});
    for (int y = 0; y < indexed.height(); ++y) {
        int run = y;
        for (int x = 0; x < indexed.width(); run += 3) {
            for (int end = std::min(indexed.width(), x + 1 + run % 19); x < end; ++x)
                indexed.scanLine(y)[x] = uchar(run % 4);
        }
    }
    // More rows than one strip holds, rows repeating.
    const QImage images[] = {sampleBitmap(301, 97), noise, flat, indexed};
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

// libtiff leaves a byte unwritten where it aligns the directory: the file must not show what that
// memory held before, whatever it held.
TEST(TiffWriter, WritesTheSameBytesWhateverTheMemoryHeldBefore)
{
    // Some of the sizes leave the strips an odd number of bytes long.
    for (int width = 30; width < 36; ++width) {
        SCOPED_TRACE(width);
        const QImage image = sampleBitmap(width, 7);
        auto written = [&](char fill) {
            // Blocks of about the file's size, filled and freed, for the writer's buffers to reuse.
            for (qsizetype size = 512; size < 64 * 1024; size += 256)
                QByteArray(size, fill).detach();
            return TiffWriter::tiffData(image, 300);
        };
        const QByteArray ones = written(char(0xFF));
        ASSERT_FALSE(ones.isEmpty());
        EXPECT_EQ(written('\0'), ones);
    }
}

// The same bitmap written by libtiff's own LZW encoder, one row a strip with horizontal
// differencing.
QByteArray cmykTiffByLibtiff(const CmykBitmap& bitmap)
{
    QTemporaryDir folder;
    const QByteArray path = folder.filePath(QStringLiteral("libtiff.tiff")).toLocal8Bit();
    TIFF* tiff = TIFFOpen(path.constData(), "w");
    if (!tiff)
        return {};
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(bitmap.width));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(bitmap.height));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, CmykBitmap::bytesPerPixel);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_SEPARATED);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    TIFFSetField(tiff, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 1);
    QByteArray row;
    for (int y = 0; y < bitmap.height; ++y) {
        // libtiff differences the row in place.
        row = QByteArray(reinterpret_cast<const char*>(bitmap.constScanLine(y)), bitmap.bytesPerLine());
        TIFFWriteScanline(tiff, row.data(), uint32_t(y), 0);
    }
    TIFFClose(tiff);
    QFile file(QString::fromLocal8Bit(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A CMYK bitmap whose rows' horizontal differences, samples of `width` pixels, are `rows`.
CmykBitmap inksWithDifferences(int width, const std::vector<std::vector<uchar>>& rows)
{
    CmykBitmap bitmap{width, int(rows.size()), {}};
    bitmap.inks.resize(qsizetype(bitmap.width) * bitmap.height * CmykBitmap::bytesPerPixel);
    for (int y = 0; y < bitmap.height; ++y) {
        uchar* inks = bitmap.scanLine(y);
        for (qsizetype index = 0; index < bitmap.bytesPerLine(); ++index) {
            const uchar before = index < CmykBitmap::bytesPerPixel ? 0 : inks[index - CmykBitmap::bytesPerPixel];
            inks[index] = uchar(before + rows[size_t(y)][size_t(index)]);
        }
    }
    return bitmap;
}

// Every strip is the code for code stream libtiff writes: rows whose differenced samples are runs
// of one value, grey pixels (three equal samples and another, of values new to the code table and
// values it holds), four and more equal samples and single ones, long enough to widen the codes
// to 12 bits and fill the table several times a row; and rows that nearly fill the table with
// noise of two values before grey pixels of new values, so that these reach its last codes.
TEST(TiffWriter, CompressesRowsExactlyAsLibtiffDoes)
{
    constexpr int width = 12000;
    constexpr size_t rowSamples = size_t(width) * CmykBitmap::bytesPerPixel;
    quint32 seed = 0;
    auto random = [&seed](int below) {
        seed = seed * 1664525u + 1013904223u;
        return int((seed >> 8) % quint32(below));
    };
    std::vector<std::vector<std::vector<uchar>>> bitmaps;
    for (const quint32 start : {1u, 2u, 3u, 4u}) {
        seed = start;
        std::vector<std::vector<uchar>> rows(2);
        for (std::vector<uchar>& differences : rows) {
            while (differences.size() < rowSamples) {
                const uchar value = uchar(1 + random(255));
                switch (random(4)) {
                case 0:
                    differences.insert(differences.end(), size_t(1 + random(30)), 0);
                    break;
                case 1:
                    differences.insert(differences.end(), 3, value);
                    differences.push_back(uchar(random(3) == 0 ? 0 : random(256)));
                    break;
                case 2:
                    differences.insert(differences.end(), size_t(4 + random(4)), value);
                    break;
                default:
                    differences.push_back(value);
                }
            }
            differences.resize(rowSamples);
        }
        bitmaps.push_back(rows);
    }
    std::vector<std::vector<uchar>> lateGreys;
    for (int noise = 33000; noise < 33012; ++noise) {
        std::vector<uchar> differences;
        while (differences.size() < size_t(noise))
            differences.push_back(uchar(random(2)));
        for (int grey = 2; grey < 256; ++grey)
            differences.insert(differences.end(), {uchar(grey), uchar(grey), uchar(grey), 0});
        differences.resize(rowSamples, 0);
        lateGreys.push_back(differences);
    }
    bitmaps.push_back(lateGreys);

    for (size_t index = 0; index < bitmaps.size(); ++index) {
        SCOPED_TRACE(index);
        const CmykBitmap bitmap = inksWithDifferences(width, bitmaps[index]);
        const TiffFile ours(TiffWriter::cmykTiffData(bitmap, 300));
        const TiffFile libtiffs(cmykTiffByLibtiff(bitmap));
        ASSERT_TRUE(ours.isOpen());
        ASSERT_TRUE(libtiffs.isOpen());
        for (int y = 0; y < bitmap.height; ++y) {
            ASSERT_EQ(ours.row(uint32_t(y)), bitmap.inks.mid(y * bitmap.bytesPerLine(), bitmap.bytesPerLine()))
                << "row " << y;
            EXPECT_EQ(ours.rawStrip(uint32_t(y)), libtiffs.rawStrip(uint32_t(y))) << "strip " << y;
        }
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
            if (qAlpha(expected) == 255) {
                EXPECT_LE(std::abs(qBlue(got) - qBlue(expected)), 6) << x;
            }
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
        {"rows of noise repeated", {300, 200}, 256, [&](int x, int y) { return noise(x, y / 45); }},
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
        EXPECT_TRUE(gifCodesEndWithEndOfInformation(gif, qsizetype(row.size.width()) * row.size.height()));
        EXPECT_EQ(readWithImageMagick(gif, row.size), expected);
        EXPECT_EQ(QImage::fromData(gif, "GIF").convertToFormat(QImage::Format_ARGB32), expected);
    }
}

// A row and the rows below that repeat it are encoded as copies whose codes repeat between
// clears of the table: every number of copies (some of them whole repeats, others with copies
// left over), tables filled by a few copies or by one alone, copies at the start of the image and
// at its end, read back exactly.
TEST(GifWriter, WritesRowsRepeatedAnyNumberOfTimesThatGiflibReadsBackExactly)
{
    struct Case
    {
        const char* name;
        int width;
        int colours;
        std::vector<int> copies;
    };
    std::vector<int> manyCounts;
    for (int count = 15; count <= 40; ++count)
        manyCounts.push_back(count);
    // Rows of noise: the wider, the fewer copies fill the table.
    const Case cases[] = {
        {"five copies fill the table", 1500, 256, manyCounts},
        {"two copies fill the table", 2500, 256, {16, 17, 18}},
        {"one copy fills the table", 8000, 256, {16, 17}},
        {"the table never fills", 300, 256, {16, 40}},
    };
    auto index = [](const Case& row, int x, int pattern) {
        const quint32 seed = quint32(x) * 2654435761u ^ quint32(pattern + 1) * 40503u;
        return int((seed * 1664525u + 1013904223u) >> 24) % row.colours;
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        QList<QRgb> table;
        for (int colour = 0; colour < row.colours; ++colour)
            table.append(qRgb(colour, 255 - colour, (colour * 7) % 256));
        for (const int copies : row.copies) {
            SCOPED_TRACE(copies);
            // The copies below a different first row, and above a different last row.
            for (const bool copiesFirst : {false, true}) {
                QImage indexed(row.width, copies + 1, QImage::Format_Indexed8);
                indexed.setColorTable(table);
                for (int y = 0; y < indexed.height(); ++y) {
                    const bool other = copiesFirst ? y == copies : y == 0;
                    for (int x = 0; x < row.width; ++x)
                        indexed.scanLine(y)[x] = uchar(index(row, x, other ? 1 : 0));
                }
                const QByteArray gif = GifWriter::gifData(indexed);
                EXPECT_EQ(readWithGiflib(gif), indexed.convertToFormat(QImage::Format_ARGB32));
                EXPECT_TRUE(gifCodesEndWithEndOfInformation(gif, qsizetype(row.width) * indexed.height()));
            }
        }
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
