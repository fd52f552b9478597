/*
 * Turns image bytes into ARGB32 pixels, choosing a decoder by the leading bytes instead of the
 * file name. A path is loaded whole into memory and passed on to the data reader, which sends TIFF
 * to libtiff, JPEG 2000 to openjpeg and the rest to Qt. The two libraries read through small
 * callback sets that move a cursor over the caller's byte array, so that array must stay alive
 * during decoding. Failures come back as a null image with a reason in the error string, which
 * must not be a null pointer. A separate step flattens the result onto white as grey.
 */
#include "ImageFile.h"

#include <QFile>
#include <QPainter>

#include <openjpeg.h>
#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// Readers refuse files beyond this size: a test image is a few megabytes at most.
constexpr qint64 maximumFileBytes = 512 * 1024 * 1024;

// A read cursor over bytes it does not own; libtiff hands it back to the callbacks as the opaque
// handle.
struct MemoryFile
{
    const QByteArray* bytes;
    qint64 position = 0;
};

tmsize_t readTiffMemory(thandle_t handle, void* buffer, tmsize_t size)
{
    auto& file = *static_cast<MemoryFile*>(handle);
    // Seeking past the end is allowed, so the remainder can be negative and is raised to 0. With
    // 100 bytes, a request for 20 at position 90 gets 10, and at position 120 gets 0.
    const tmsize_t available = std::max<tmsize_t>(0, std::min<tmsize_t>(size, file.bytes->size() - file.position));
    std::memcpy(buffer, file.bytes->constData() + file.position, size_t(available));
    file.position += available;
    return available;
}

tmsize_t writeNothing(thandle_t, void*, tmsize_t)
{
    return -1;
}

toff_t seekTiffMemory(thandle_t handle, toff_t offset, int whence)
{
    auto& file = *static_cast<MemoryFile*>(handle);
    // The unsigned offset is read as signed so that a backward relative seek works: -8 from
    // position 20 gives 12. A result below 0 is refused and leaves the cursor where it was.
    qint64 position = qint64(offset);
    if (whence == SEEK_CUR)
        position += file.position;
    else if (whence == SEEK_END)
        position += file.bytes->size();
    if (position < 0)
        return toff_t(-1);
    file.position = position;
    return toff_t(position);
}

int closeNothing(thandle_t)
{
    return 0;
}

toff_t tiffMemorySize(thandle_t handle)
{
    return toff_t(static_cast<MemoryFile*>(handle)->bytes->size());
}

int mapNothing(thandle_t, void**, toff_t*)
{
    // Zero tells libtiff that the data cannot be mapped, so it goes through the read and seek
    // callbacks.
    return 0;
}

void unmapNothing(thandle_t, void*, toff_t) {}

int ignoreTiffMessage(TIFF*, void*, const char*, const char*, va_list)
{
    // A nonzero result marks the message as handled, which keeps libtiff from passing it to its
    // global handler and printing it.
    return 1;
}

QImage readTiff(const QByteArray& data, QString* error)
{
    TIFFOpenOptions* openOptions = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(openOptions, ignoreTiffMessage, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(openOptions, ignoreTiffMessage, nullptr);
    MemoryFile file{&data};
    TIFF* tiff = TIFFClientOpenExt("memory", "r", &file, readTiffMemory, writeNothing, seekTiffMemory, closeNothing,
                                   tiffMemorySize, mapNothing, unmapNothing, openOptions);
    TIFFOpenOptionsFree(openOptions);
    if (!tiff) {
        *error = QStringLiteral("not a TIFF file libtiff reads");
        return {};
    }
    // Starting from 0 means an absent size tag yields a null image, which the check below turns
    // into an error.
    uint32_t width = 0;
    uint32_t height = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    // libtiff converts every photometric interpretation it knows (CMYK included) to RGBA with
    // premultiplied alpha, bytes R G B A.
    QImage image(int(width), int(height), QImage::Format_RGBA8888_Premultiplied);
    // libtiff writes rows of exactly width * 4 bytes with no padding, so the image's stride has to
    // match. The null test comes first so that bits() is not used on an image that could not be
    // allocated.
    const bool read = !image.isNull() && image.bytesPerLine() == qsizetype(width) * 4
        && TIFFReadRGBAImageOriented(tiff, width, height, reinterpret_cast<uint32_t*>(image.bits()),
                                     ORIENTATION_TOPLEFT, 0);
    TIFFClose(tiff);
    if (!read) {
        *error = QStringLiteral("libtiff could not decode the image");
        return {};
    }
    return image.convertToFormat(QImage::Format_ARGB32);
}

// Like MemoryFile, but the position stays between 0 and the data size: skips are clamped and seeks
// outside that range are refused.
struct MemoryStream
{
    const QByteArray* bytes;
    qint64 position = 0;
};

OPJ_SIZE_T readJ2kMemory(void* buffer, OPJ_SIZE_T size, void* userData)
{
    auto& stream = *static_cast<MemoryStream*>(userData);
    const qint64 available = std::min<qint64>(qint64(size), stream.bytes->size() - stream.position);
    // openjpeg takes -1, not 0, as the end of the stream.
    if (available <= 0)
        return OPJ_SIZE_T(-1);
    std::memcpy(buffer, stream.bytes->constData() + stream.position, size_t(available));
    stream.position += available;
    return OPJ_SIZE_T(available);
}

OPJ_OFF_T skipJ2kMemory(OPJ_OFF_T count, void* userData)
{
    auto& stream = *static_cast<MemoryStream*>(userData);
    const qint64 target = std::clamp<qint64>(stream.position + count, 0, stream.bytes->size());
    const OPJ_OFF_T skipped = target - stream.position;
    stream.position = target;
    return skipped;
}

OPJ_BOOL seekJ2kMemory(OPJ_OFF_T position, void* userData)
{
    auto& stream = *static_cast<MemoryStream*>(userData);
    if (position < 0 || position > stream.bytes->size())
        return OPJ_FALSE;
    stream.position = position;
    return OPJ_TRUE;
}

void ignoreJ2kMessage(const char*, void*) {}

QImage readJpeg2000(const QByteArray& data, bool isCodestream, QString* error)
{
    std::unique_ptr<opj_codec_t, void (*)(opj_codec_t*)> codec(
        opj_create_decompress(isCodestream ? OPJ_CODEC_J2K : OPJ_CODEC_JP2), opj_destroy_codec);
    std::unique_ptr<opj_stream_t, void (*)(opj_stream_t*)> stream(opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_TRUE),
                                                                  opj_stream_destroy);
    if (!codec || !stream) {
        *error = QStringLiteral("openjpeg could not start");
        return {};
    }
    opj_set_error_handler(codec.get(), ignoreJ2kMessage, nullptr);
    opj_set_warning_handler(codec.get(), ignoreJ2kMessage, nullptr);
    opj_set_info_handler(codec.get(), ignoreJ2kMessage, nullptr);
    MemoryStream input{&data};
    opj_stream_set_read_function(stream.get(), readJ2kMemory);
    opj_stream_set_skip_function(stream.get(), skipJ2kMemory);
    opj_stream_set_seek_function(stream.get(), seekJ2kMemory);
    // The null third argument means openjpeg has no function to free the user data, which is a
    // local here.
    opj_stream_set_user_data(stream.get(), &input, nullptr);
    opj_stream_set_user_data_length(stream.get(), OPJ_UINT64(data.size()));
    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    opj_image_t* rawComponents = nullptr;
    if (!opj_setup_decoder(codec.get(), &parameters) || !opj_read_header(stream.get(), codec.get(), &rawComponents)) {
        *error = QStringLiteral("not a JPEG 2000 file openjpeg reads");
        return {};
    }
    // Owned from here on, so the later error returns free the image as well.
    std::unique_ptr<opj_image_t, void (*)(opj_image_t*)> components(rawComponents, opj_image_destroy);
    if (!opj_decode(codec.get(), stream.get(), components.get()) || !opj_end_decompress(codec.get(), stream.get())) {
        *error = QStringLiteral("openjpeg could not decode the image");
        return {};
    }
    const OPJ_UINT32 count = components->numcomps;
    if (count == 0) {
        *error = QStringLiteral("the image has no components");
        return {};
    }
    const opj_image_comp_t& first = components->comps[0];
    for (OPJ_UINT32 index = 0; index < count; ++index) {
        const opj_image_comp_t& component = components->comps[index];
        // One index addresses the same pixel in each component, so subsampled planes are refused.
        // The 16-bit limit also keeps the scaling within int: 65535 * 255 is about 16.7 million.
        if (component.w != first.w || component.h != first.h || component.prec < 1 || component.prec > 16) {
            *error = QStringLiteral("components of different sizes are not read");
            return {};
        }
    }
    // Grey or RGB, each optionally followed by alpha, scaled to 8 bits.
    const bool colour = count >= 3;
    // Two components are grey and alpha, four are RGB and alpha. With five or more, the first
    // three are used as colour and the image is treated as opaque.
    const int alphaComponent = count == 2 || count == 4 ? int(count) - 1 : -1;
    auto sample = [&](OPJ_UINT32 component, qsizetype index) {
        const opj_image_comp_t& c = components->comps[component];
        // Signed samples are shifted to start at 0, so an 8-bit -128 becomes 0. Adding half the
        // maximum before dividing rounds to nearest: a 10-bit 512 gives (130560 + 511) / 1023 =
        // 128.
        int value = c.data[index] + (c.sgnd ? 1 << (c.prec - 1) : 0);
        value = std::clamp(value, 0, (1 << c.prec) - 1);
        return int((value * 255 + ((1 << c.prec) - 1) / 2) / ((1 << c.prec) - 1));
    };
    QImage image(int(first.w), int(first.h), QImage::Format_ARGB32);
    if (image.isNull()) {
        *error = QStringLiteral("the image is too large");
        return {};
    }
    for (int y = 0; y < image.height(); ++y) {
        auto* pixels = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const qsizetype index = qsizetype(y) * image.width() + x;
            const int red = sample(0, index);
            const int green = colour ? sample(1, index) : red;
            const int blue = colour ? sample(2, index) : red;
            const int alpha = alphaComponent >= 0 ? sample(OPJ_UINT32(alphaComponent), index) : 255;
            pixels[x] = qRgba(red, green, blue, alpha);
        }
    }
    return image;
}

} // namespace

QImage ImageFile::readData(const QByteArray& data, QString* error)
{
    // The explicit lengths keep the zero bytes in the signatures, where a plain C string would
    // stop. The two forms are little-endian and big-endian TIFF.
    if (data.startsWith(QByteArray("II*\0", 4)) || data.startsWith(QByteArray("MM\0*", 4)))
        return readTiff(data, error);
    if (data.startsWith(QByteArray("\0\0\0\x0cjP  \r\n\x87\n", 12)))
        return readJpeg2000(data, false, error);
    if (data.startsWith(QByteArray("\xff\x4f\xff\x51", 4)))
        return readJpeg2000(data, true, error);
    const QImage image = QImage::fromData(data);
    if (image.isNull()) {
        *error = QStringLiteral("not an image file");
        return {};
    }
    return image.convertToFormat(QImage::Format_ARGB32);
}

QImage ImageFile::read(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return {};
    }
    if (file.size() > maximumFileBytes) {
        *error = QStringLiteral("the file is larger than %1 bytes").arg(maximumFileBytes);
        return {};
    }
    // The read is capped as well, since size() may not tell how much a device or a growing file
    // will deliver.
    return readData(file.read(maximumFileBytes), error);
}

QImage ImageFile::greyOnWhite(const QImage& image)
{
    // A null image passes straight through, so a caller can chain this onto read() and test once,
    // with the error text intact.
    if (image.isNull())
        return {};
    // Painting over white makes a fully clear pixel white whatever colour it stores; black at
    // alpha 128 becomes grey 127.
    QImage onWhite(image.size(), QImage::Format_RGB32);
    onWhite.fill(Qt::white);
    {
        // The inner scope ends the painter before the finished image is converted.
        QPainter painter(&onWhite);
        painter.drawImage(0, 0, image);
    }
    return onWhite.convertToFormat(QImage::Format_Grayscale8);
}
