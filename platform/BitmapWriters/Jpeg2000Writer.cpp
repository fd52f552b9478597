#include "BitmapWriters/Jpeg2000Writer.h"

#include <QImage>

#include <openjpeg.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace {

// The codestream growing in memory: openjpeg writes through these procedures.
struct MemoryStream
{
    QByteArray bytes;
    qint64 position = 0;
};

OPJ_SIZE_T writeMemory(void* buffer, OPJ_SIZE_T size, void* userData)
{
    auto& stream = *static_cast<MemoryStream*>(userData);
    const qint64 end = stream.position + qint64(size);
    if (end > stream.bytes.size())
        stream.bytes.resize(end);
    std::memcpy(stream.bytes.data() + stream.position, buffer, size);
    stream.position = end;
    return size;
}

OPJ_OFF_T skipMemory(OPJ_OFF_T count, void* userData)
{
    auto& stream = *static_cast<MemoryStream*>(userData);
    if (stream.position + count < 0)
        return -1;
    stream.position += count;
    return count;
}

OPJ_BOOL seekMemory(OPJ_OFF_T position, void* userData)
{
    auto& stream = *static_cast<MemoryStream*>(userData);
    if (position < 0)
        return OPJ_FALSE;
    stream.position = position;
    return OPJ_TRUE;
}

void ignoreMessage(const char*, void*) {}

struct CodecDeleter
{
    void operator()(opj_codec_t* codec) const { opj_destroy_codec(codec); }
};
struct ImageDeleter
{
    void operator()(opj_image_t* image) const { opj_image_destroy(image); }
};
struct StreamDeleter
{
    void operator()(opj_stream_t* stream) const { opj_stream_destroy(stream); }
};

// The image as openjpeg's components: colours with straight alpha. Fully clear pixels are
// white, so that a reader that ignores the alpha shows the paper, not black.
std::unique_ptr<opj_image_t, ImageDeleter> componentsOfImage(const QImage& image)
{
    const QImage straight = image.convertToFormat(QImage::Format_ARGB32);
    if (straight.isNull())
        return {};
    const int width = straight.width();
    const int height = straight.height();
    opj_image_cmptparm_t parameters[4];
    std::memset(parameters, 0, sizeof parameters);
    for (opj_image_cmptparm_t& component : parameters) {
        component.dx = 1;
        component.dy = 1;
        component.w = OPJ_UINT32(width);
        component.h = OPJ_UINT32(height);
        component.prec = 8;
        component.sgnd = 0;
    }
    std::unique_ptr<opj_image_t, ImageDeleter> components(opj_image_create(4, parameters, OPJ_CLRSPC_SRGB));
    if (!components)
        return {};
    components->x0 = 0;
    components->y0 = 0;
    components->x1 = OPJ_UINT32(width);
    components->y1 = OPJ_UINT32(height);
    components->comps[3].alpha = 1;
    OPJ_INT32* red = components->comps[0].data;
    OPJ_INT32* green = components->comps[1].data;
    OPJ_INT32* blue = components->comps[2].data;
    OPJ_INT32* alpha = components->comps[3].data;
    for (int y = 0; y < height; ++y) {
        const auto* pixels = reinterpret_cast<const QRgb*>(straight.constScanLine(y));
        const qsizetype row = qsizetype(y) * width;
        for (int x = 0; x < width; ++x) {
            const QRgb pixel = qAlpha(pixels[x]) == 0 ? qRgba(255, 255, 255, 0) : pixels[x];
            red[row + x] = qRed(pixel);
            green[row + x] = qGreen(pixel);
            blue[row + x] = qBlue(pixel);
            alpha[row + x] = qAlpha(pixel);
        }
    }
    return components;
}

QByteArray codestream(opj_image_t* components)
{
    const std::unique_ptr<opj_codec_t, CodecDeleter> codec(opj_create_compress(OPJ_CODEC_J2K));
    if (!codec)
        return {};
    opj_set_error_handler(codec.get(), ignoreMessage, nullptr);
    opj_set_warning_handler(codec.get(), ignoreMessage, nullptr);
    opj_set_info_handler(codec.get(), ignoreMessage, nullptr);

    opj_cparameters_t parameters;
    opj_set_default_encoder_parameters(&parameters);
    parameters.irreversible = 1;   // the 9/7 wavelet
    parameters.tcp_mct = 1;        // colour transform of red, green and blue
    parameters.tcp_numlayers = 1;
    parameters.cp_fixed_quality = 1;
    parameters.tcp_distoratio[0] = Jpeg2000Writer::qualityDecibels;
    // Each resolution level halves the smallest side; the lowest must keep at least a pixel.
    const OPJ_UINT32 shortestSide = std::min(components->x1, components->y1);
    int resolutions = 1;
    while (resolutions < 6 && (shortestSide >> resolutions) > 0)
        ++resolutions;
    parameters.numresolution = resolutions;
    if (!opj_setup_encoder(codec.get(), &parameters, components))
        return {};

    MemoryStream output;
    const std::unique_ptr<opj_stream_t, StreamDeleter> stream(opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_FALSE));
    if (!stream)
        return {};
    opj_stream_set_write_function(stream.get(), writeMemory);
    opj_stream_set_skip_function(stream.get(), skipMemory);
    opj_stream_set_seek_function(stream.get(), seekMemory);
    opj_stream_set_user_data(stream.get(), &output, nullptr);
    if (!opj_start_compress(codec.get(), components, stream.get()) || !opj_encode(codec.get(), stream.get())
        || !opj_end_compress(codec.get(), stream.get()))
        return {};
    return output.bytes;
}

void appendBigEndian16(QByteArray& bytes, quint16 value)
{
    const uchar big[2] = {uchar(value >> 8), uchar(value)};
    bytes.append(reinterpret_cast<const char*>(big), 2);
}

void appendBigEndian32(QByteArray& bytes, quint32 value)
{
    const uchar big[4] = {uchar(value >> 24), uchar(value >> 16), uchar(value >> 8), uchar(value)};
    bytes.append(reinterpret_cast<const char*>(big), 4);
}

// A box (ISO/IEC 15444-1, I.4): its length, its type and what it holds.
QByteArray box(const char type[5], const QByteArray& contents)
{
    QByteArray bytes;
    appendBigEndian32(bytes, quint32(8 + contents.size()));
    bytes.append(type, 4);
    bytes.append(contents);
    return bytes;
}

// The resolution in pixels per metre as N / D × 10^E with 16-bit N and D (I.5.3.7.2): whole
// pixels per metre as PNG records them (300 dpi: 11811), in steps of 10^E beyond 65535.
QByteArray displayResolution(double dotsPerInch)
{
    double numerator = std::round(dotsPerInch / 0.0254);
    int exponent = 0;
    while (numerator > 65535 && exponent < 127) {
        numerator = std::round(numerator / 10);
        ++exponent;
    }
    constexpr quint16 denominator = 1;
    QByteArray contents;
    for (int axis = 0; axis < 2; ++axis) {   // vertical, then horizontal
        appendBigEndian16(contents, quint16(numerator));
        appendBigEndian16(contents, denominator);
    }
    contents.append(char(exponent));
    contents.append(char(exponent));
    return box("res ", box("resd", contents));
}

} // namespace

QByteArray Jpeg2000Writer::jp2Data(const QImage& image, double dotsPerInch)
{
    if (image.isNull() || !(dotsPerInch > 0))
        return {};
    const std::unique_ptr<opj_image_t, ImageDeleter> components = componentsOfImage(image);
    if (!components)
        return {};
    const QByteArray stream = codestream(components.get());
    if (stream.isEmpty())
        return {};

    // I.5.1 signature, I.5.2 file type ("jp2 ", compatible with "jp2 ").
    QByteArray file = box("jP  ", QByteArray("\x0d\x0a\x87\x0a", 4));
    QByteArray fileType("jp2 ");
    appendBigEndian32(fileType, 0);
    fileType.append("jp2 ");
    file.append(box("ftyp", fileType));

    // I.5.3.1 image header: 4 components of 8 unsigned bits, compressed as JPEG 2000 (7).
    QByteArray imageHeader;
    appendBigEndian32(imageHeader, quint32(image.height()));
    appendBigEndian32(imageHeader, quint32(image.width()));
    appendBigEndian16(imageHeader, 4);
    imageHeader.append(char(7));   // bits per component − 1, unsigned
    imageHeader.append(char(7));
    imageHeader.append(char(0));   // colour space known
    imageHeader.append(char(0));   // no intellectual property box
    // I.5.3.3 colour specification: enumerated sRGB (16).
    QByteArray colour;
    colour.append(char(1));
    colour.append(char(0));
    colour.append(char(0));
    appendBigEndian32(colour, 16);
    // I.5.3.6 channel definition: red, green, blue, then the opacity of the whole image.
    QByteArray channels;
    appendBigEndian16(channels, 4);
    const quint16 definitions[4][3] = {{0, 0, 1}, {1, 0, 2}, {2, 0, 3}, {3, 1, 0}};
    for (const auto& definition : definitions) {
        for (const quint16 field : definition)
            appendBigEndian16(channels, field);
    }
    file.append(box("jp2h", box("ihdr", imageHeader) + box("colr", colour) + box("cdef", channels)
                                + displayResolution(dotsPerInch)));
    file.append(box("jp2c", stream));
    return file;
}
