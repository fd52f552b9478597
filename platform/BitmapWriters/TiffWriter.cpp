#include "BitmapWriters/TiffWriter.h"

#include "BitmapWriters/LzwEncoder.h"

#include <QImage>

#include <tiffio.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

namespace {

constexpr int samplesPerPixel = 4;

// A TIFF file growing in memory: libtiff writes through these procedures instead of a file.
// `bytes` is allocated ahead; `size` bytes of it are the file.
//
// A strip can be announced as a repeat of one written already (shareNextStrip): libtiff places a
// new strip where seeking to the end of the file answers, so the end answers the earlier strip's
// offset once, and the strip's write, which must then be that very strip, finds its bytes in
// place. Rows equal to the one above are stored once, however many rows show them.
struct MemoryFile
{
    QByteArray bytes;
    qint64 size = 0;
    qint64 position = 0;
    // Where the last strip appended at the end begins.
    qint64 lastAppended = -1;
    // The strip that the next seek to the end answers, and the write it expects there.
    qint64 sharedOffset = -1;
    qint64 sharedLength = 0;
    const char* sharedBytes = nullptr;
    qint64 expectedWrite = -1;
    qint64 expectedLength = 0;
    const char* expectedBytes = nullptr;

    // The next strip, these bytes, is the one stored at offset.
    void shareNextStrip(qint64 offset, const char* bytes, qint64 length)
    {
        sharedOffset = offset;
        sharedBytes = bytes;
        sharedLength = length;
    }
};

MemoryFile& memoryFile(thandle_t handle)
{
    return *static_cast<MemoryFile*>(handle);
}

tmsize_t readMemory(thandle_t handle, void* buffer, tmsize_t size)
{
    MemoryFile& file = memoryFile(handle);
    const tmsize_t available = std::max<tmsize_t>(0, std::min<tmsize_t>(size, file.size - file.position));
    std::memcpy(buffer, file.bytes.constData() + file.position, size_t(available));
    file.position += available;
    return available;
}

tmsize_t writeMemory(thandle_t handle, void* buffer, tmsize_t size)
{
    MemoryFile& file = memoryFile(handle);
    if (file.expectedWrite >= 0) {
        // A shared strip: the same bytes where they stand, or a failure rather than a file whose
        // strips point at the wrong data.
        // libtiff hands a raw strip's own bytes on: compared only when it did not.
        const bool same = file.position == file.expectedWrite && qint64(size) == file.expectedLength
            && (buffer == file.expectedBytes
                || std::memcmp(file.bytes.constData() + file.position, buffer, size_t(size)) == 0);
        file.expectedWrite = -1;
        if (!same)
            return 0;
        file.position += size;
        return size;
    }
    const qint64 end = file.position + size;
    if (end > file.bytes.size())
        file.bytes.resize(std::max<qint64>(end, file.bytes.size() * 2));
    std::memcpy(file.bytes.data() + file.position, buffer, size_t(size));
    file.position = end;
    file.size = std::max(file.size, end);
    return size;
}

toff_t seekMemory(thandle_t handle, toff_t offset, int whence)
{
    MemoryFile& file = memoryFile(handle);
    if (whence == SEEK_END && offset == 0 && file.sharedOffset >= 0) {
        file.position = file.sharedOffset;
        file.expectedWrite = file.sharedOffset;
        file.expectedLength = file.sharedLength;
        file.expectedBytes = file.sharedBytes;
        file.sharedOffset = -1;
        return toff_t(file.position);
    }
    qint64 position = qint64(offset);
    if (whence == SEEK_CUR)
        position += file.position;
    else if (whence == SEEK_END)
        position += file.size;
    if (position < 0)
        return toff_t(-1);
    file.position = position;
    if (whence == SEEK_END)
        file.lastAppended = position;
    return toff_t(position);
}

int closeMemory(thandle_t)
{
    return 0;
}

toff_t memorySize(thandle_t handle)
{
    return toff_t(memoryFile(handle).size);
}

int mapNothing(thandle_t, void**, toff_t*)
{
    return 0;
}

void unmapNothing(thandle_t, void*, toff_t) {}

// libtiff's messages go nowhere: a failed call answers no data.
int ignoreMessage(TIFF*, void*, const char*, const char*, va_list)
{
    return 1;
}

// The encoder's tables (some 100 KB) stay with the thread for its next file, as GIF's do.
LzwEncoder& tiffEncoder()
{
    thread_local LzwEncoder encoder(LzwEncoder::Form::Tiff, 8);
    return encoder;
}

// Where the rows of an image come from: whether a row is the same as the one above, and a row's
// samples in the file's order (asked only for rows unlike the one above).
struct RowSource
{
    std::function<bool(int)> sameAsAbove;
    std::function<const uchar*(int)> samples;
};

// Writes one image of 4 samples a pixel; `setColourTags` adds what the samples mean. Each row is
// a strip of its own, differenced and compressed here and handed to libtiff as it is: a row equal
// to the one above (most rows of a barcode) is neither compressed nor stored again, its strip is
// the one above.
QByteArray writeTiff(int width, int height, double dotsPerInch, const std::function<void(TIFF*)>& setColourTags,
                     const RowSource& rows)
{
    if (width <= 0 || height <= 0 || !(dotsPerInch > 0))
        return {};
    // The strips first, so that the file is allocated once at its size: every strip's place in
    // `strips`.
    const qsizetype rowBytes = qsizetype(width) * samplesPerPixel;
    QByteArray strips;
    std::vector<std::pair<size_t, size_t>> stripOfRow(static_cast<size_t>(height));
    {
        LzwEncoder& encoder = tiffEncoder();
        std::vector<uchar> differenced(size_t(rowBytes), 0);
        for (int y = 0; y < height; ++y) {
            if (y > 0 && rows.sameAsAbove(y)) {
                stripOfRow[size_t(y)] = stripOfRow[size_t(y) - 1];
                continue;
            }
            const uchar* row = rows.samples(y);
            // Horizontal differencing (TIFF 6.0, section 14): each sample less the same sample
            // of the pixel before.
            std::memcpy(differenced.data(), row, samplesPerPixel);
            for (qsizetype index = samplesPerPixel; index < rowBytes; ++index)
                differenced[size_t(index)] = uchar(row[index] - row[index - samplesPerPixel]);
            const auto start = size_t(strips.size());
            encoder.encode(differenced.data(), rowBytes, strips);
            stripOfRow[size_t(y)] = {start, size_t(strips.size()) - start};
        }
    }
    const auto fileBytes = qint64(strips.size());

    TIFFOpenOptions* openOptions = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(openOptions, ignoreMessage, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(openOptions, ignoreMessage, nullptr);
    MemoryFile file;
    // The header, the strips, their offsets and lengths, and the tags.
    file.bytes.resize(fileBytes + qint64(height) * 16 + 1024);
    TIFF* tiff = TIFFClientOpenExt("memory", "w", &file, readMemory, writeMemory, seekMemory, closeMemory, memorySize,
                                   mapNothing, unmapNothing, openOptions);
    TIFFOpenOptionsFree(openOptions);
    if (!tiff)
        return {};
    bool written = TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(width))
        && TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(height)) && TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8)
        && TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, samplesPerPixel)
        && TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG)
        && TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT)
        && TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW)
        && TIFFSetField(tiff, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL)
        && TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH)
        && TIFFSetField(tiff, TIFFTAG_XRESOLUTION, float(dotsPerInch))
        && TIFFSetField(tiff, TIFFTAG_YRESOLUTION, float(dotsPerInch))
        && TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 1);
    if (written)
        setColourTags(tiff);
    qint64 previousOffset = -1;
    for (int y = 0; y < height && written; ++y) {
        const auto& [start, length] = stripOfRow[size_t(y)];
        const bool shared = y > 0 && stripOfRow[size_t(y)] == stripOfRow[size_t(y) - 1];
        if (shared)
            file.shareNextStrip(previousOffset, strips.constData() + start, qint64(length));
        written = TIFFWriteRawStrip(tiff, uint32_t(y), strips.data() + start, tmsize_t(length)) >= 0;
        if (!shared)
            previousOffset = file.lastAppended;
    }
    written = written && TIFFWriteDirectory(tiff);
    TIFFClose(tiff);
    if (!written)
        return {};
    file.bytes.truncate(file.size);
    return file.bytes;
}

} // namespace

QByteArray TiffWriter::tiffData(const QImage& image, double dotsPerInch)
{
    if (image.isNull())
        return {};
    auto setColourTags = [](TIFF* tiff) {
        const uint16_t extraSamples[] = {EXTRASAMPLE_ASSOCALPHA};
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, extraSamples);
    };
    const int width = image.width();
    // Samples in the order TIFF stores them: R G B A, colours premultiplied.
    std::vector<uchar> samples(size_t(width) * samplesPerPixel);
    auto sameRows = [&](const QImage& rows, qsizetype bytes) {
        return [&rows, bytes](int y) { return std::memcmp(rows.constScanLine(y), rows.constScanLine(y - 1), size_t(bytes)) == 0; };
    };
    if (image.format() == QImage::Format_Indexed8) {
        // Indexes are compared and only the rows that differ looked up in the colour table.
        std::array<std::array<uchar, samplesPerPixel>, 256> palette{};
        const QList<QRgb> table = image.colorTable();
        for (qsizetype index = 0; index < std::min<qsizetype>(table.size(), 256); ++index) {
            const QRgb colour = qPremultiply(table[index]);
            palette[size_t(index)] = {uchar(qRed(colour)), uchar(qGreen(colour)), uchar(qBlue(colour)), uchar(qAlpha(colour))};
        }
        auto indexedSamples = [&](int y) {
            const uchar* indexes = image.constScanLine(y);
            for (int x = 0; x < width; ++x)
                std::memcpy(samples.data() + size_t(x) * samplesPerPixel, palette[indexes[x]].data(), samplesPerPixel);
            return static_cast<const uchar*>(samples.data());
        };
        return writeTiff(width, image.height(), dotsPerInch, setColourTags, {sameRows(image, width), indexedSamples});
    }
    const QImage pixels = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (pixels.isNull())
        return {};
    auto pixelSamples = [&](int y) {
        const auto* row = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        uchar* out = samples.data();
        for (int x = 0; x < width; ++x, out += samplesPerPixel) {
            out[0] = uchar(qRed(row[x]));
            out[1] = uchar(qGreen(row[x]));
            out[2] = uchar(qBlue(row[x]));
            out[3] = uchar(qAlpha(row[x]));
        }
        return static_cast<const uchar*>(samples.data());
    };
    return writeTiff(width, pixels.height(), dotsPerInch, setColourTags,
                     {sameRows(pixels, qsizetype(width) * samplesPerPixel), pixelSamples});
}

QByteArray TiffWriter::cmykTiffData(const CmykBitmap& bitmap, double dotsPerInch)
{
    if (bitmap.isNull())
        return {};
    auto setColourTags = [](TIFF* tiff) {
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_SEPARATED);
        TIFFSetField(tiff, TIFFTAG_INKSET, INKSET_CMYK);
    };
    const size_t rowBytes = size_t(bitmap.bytesPerLine());
    return writeTiff(bitmap.width, bitmap.height, dotsPerInch, setColourTags,
                     {[&](int y) { return std::memcmp(bitmap.constScanLine(y), bitmap.constScanLine(y - 1), rowBytes) == 0; },
                      [&](int y) { return bitmap.constScanLine(y); }});
}
