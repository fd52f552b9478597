#include "BitmapWriters/TiffWriter.h"

#include "BitmapWriters/TiffLzwEncoder.h"

#include <QImage>

#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

namespace {

constexpr int samplesPerPixel = 4;

// A TIFF file growing in memory: libtiff writes through these procedures instead of a file.
struct MemoryFile
{
    QByteArray bytes;
    qint64 position = 0;
};

MemoryFile& memoryFile(thandle_t handle)
{
    return *static_cast<MemoryFile*>(handle);
}

tmsize_t readMemory(thandle_t handle, void* buffer, tmsize_t size)
{
    MemoryFile& file = memoryFile(handle);
    const tmsize_t available = std::max<tmsize_t>(0, std::min<tmsize_t>(size, file.bytes.size() - file.position));
    std::memcpy(buffer, file.bytes.constData() + file.position, size_t(available));
    file.position += available;
    return available;
}

tmsize_t writeMemory(thandle_t handle, void* buffer, tmsize_t size)
{
    MemoryFile& file = memoryFile(handle);
    const qint64 end = file.position + size;
    if (end > file.bytes.size()) {
        // Amortised growth: libtiff writes a strip at a time.
        if (end > file.bytes.capacity())
            file.bytes.reserve(std::max<qint64>(end, file.bytes.capacity() * 2));
        file.bytes.resize(end);
    }
    std::memcpy(file.bytes.data() + file.position, buffer, size_t(size));
    file.position = end;
    return size;
}

toff_t seekMemory(thandle_t handle, toff_t offset, int whence)
{
    MemoryFile& file = memoryFile(handle);
    qint64 position = qint64(offset);
    if (whence == SEEK_CUR)
        position += file.position;
    else if (whence == SEEK_END)
        position += file.bytes.size();
    if (position < 0)
        return toff_t(-1);
    file.position = position;
    return toff_t(position);
}

int closeMemory(thandle_t)
{
    return 0;
}

toff_t memorySize(thandle_t handle)
{
    return toff_t(memoryFile(handle).bytes.size());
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

// Writes one image of 4 samples a pixel; `setColourTags` adds what the samples mean and
// `scanLine` answers each row's bytes. Each row is a strip of its own, differenced and compressed
// here and handed to libtiff as it is: a row equal to the one before (most rows of a barcode)
// takes the compressed bytes of that one.
QByteArray writeTiff(int width, int height, double dotsPerInch, const std::function<void(TIFF*)>& setColourTags,
                     const std::function<const uchar*(int)>& scanLine)
{
    if (width <= 0 || height <= 0 || !(dotsPerInch > 0))
        return {};
    TIFFOpenOptions* openOptions = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(openOptions, ignoreMessage, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(openOptions, ignoreMessage, nullptr);
    MemoryFile file;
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
    if (written) {
        setColourTags(tiff);
        const qsizetype rowBytes = qsizetype(width) * samplesPerPixel;
        // The file is about as large as the strips of its distinct rows.
        file.bytes.reserve(1024);
        TiffLzwEncoder encoder;
        std::vector<uchar> differenced(size_t(rowBytes), 0);
        std::vector<uchar> strip;
        const uchar* previous = nullptr;
        for (int y = 0; y < height && written; ++y) {
            const uchar* row = scanLine(y);
            if (!previous || std::memcmp(row, previous, size_t(rowBytes)) != 0) {
                // Horizontal differencing (TIFF 6.0, section 14): each sample less the same
                // sample of the pixel before.
                std::memcpy(differenced.data(), row, samplesPerPixel);
                for (qsizetype index = samplesPerPixel; index < rowBytes; ++index)
                    differenced[size_t(index)] = uchar(row[index] - row[index - samplesPerPixel]);
                strip.clear();
                encoder.encode(differenced.data(), rowBytes, strip);
            }
            previous = row;
            written = TIFFWriteRawStrip(tiff, uint32_t(y), strip.data(), tmsize_t(strip.size())) >= 0;
        }
    }
    written = written && TIFFWriteDirectory(tiff);
    TIFFClose(tiff);
    if (!written)
        return {};
    return file.bytes;
}

} // namespace

QByteArray TiffWriter::tiffData(const QImage& image, double dotsPerInch)
{
    if (image.isNull())
        return {};
    // Bytes in the order TIFF stores them: R G B A, colours premultiplied.
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    if (rgba.isNull())
        return {};
    auto setColourTags = [](TIFF* tiff) {
        const uint16_t extraSamples[] = {EXTRASAMPLE_ASSOCALPHA};
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, extraSamples);
    };
    return writeTiff(rgba.width(), rgba.height(), dotsPerInch, setColourTags,
                     [&](int y) { return rgba.constScanLine(y); });
}

QByteArray TiffWriter::cmykTiffData(const CmykBitmap& bitmap, double dotsPerInch)
{
    if (bitmap.isNull())
        return {};
    auto setColourTags = [](TIFF* tiff) {
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_SEPARATED);
        TIFFSetField(tiff, TIFFTAG_INKSET, INKSET_CMYK);
    };
    return writeTiff(bitmap.width, bitmap.height, dotsPerInch, setColourTags,
                     [&](int y) { return bitmap.constScanLine(y); });
}
