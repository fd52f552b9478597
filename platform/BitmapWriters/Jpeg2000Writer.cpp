#include "BitmapWriters/Jpeg2000Writer.h"

#include <QImage>
#include <QRect>

#include <openjpeg.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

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

// Tiles of about this many pixels a side: openjpeg holds one tile at a time, some 20 bytes a
// pixel of it, while the bitmap itself is all the memory that grows with the picture.
constexpr int jp2TargetTileSide = 512;
// A codestream numbers its tiles in 16 bits (ISO/IEC 15444-1, A.4.2): at most 255 × 255 tiles, so
// tiles of the widest bitmaps are wider.
constexpr int jp2MaximumTilesPerSide = 255;

// The side of the tiles along one side of the bitmap: the side split evenly, so that the last tile
// is about as large as the others and keeps every resolution level.
OPJ_UINT32 jp2TileSide(OPJ_UINT32 side)
{
    const OPJ_UINT32 tiles =
        std::clamp<OPJ_UINT32>((side + jp2TargetTileSide - 1) / jp2TargetTileSide, 1, jp2MaximumTilesPerSide);
    return (side + tiles - 1) / tiles;
}

// One tile's pixels as openjpeg takes them: the planes of red, green, blue and alpha one after the
// other, straight colours, fully clear pixels white, so that a reader that ignores the alpha shows
// the paper, not black.
void fillTile(const QImage& image, const QRect& area, std::vector<OPJ_BYTE>& planes)
{
    const QImage straight = image.copy(area).convertToFormat(QImage::Format_ARGB32);
    const size_t planeSize = size_t(area.width()) * size_t(area.height());
    planes.resize(planeSize * 4);
    OPJ_BYTE* red = planes.data();
    OPJ_BYTE* green = red + planeSize;
    OPJ_BYTE* blue = green + planeSize;
    OPJ_BYTE* alpha = blue + planeSize;
    size_t next = 0;
    for (int y = 0; y < area.height(); ++y) {
        const auto* pixels = reinterpret_cast<const QRgb*>(straight.constScanLine(y));
        for (int x = 0; x < area.width(); ++x, ++next) {
            const QRgb pixel = qAlpha(pixels[x]) == 0 ? qRgba(255, 255, 255, 0) : pixels[x];
            red[next] = OPJ_BYTE(qRed(pixel));
            green[next] = OPJ_BYTE(qGreen(pixel));
            blue[next] = OPJ_BYTE(qBlue(pixel));
            alpha[next] = OPJ_BYTE(qAlpha(pixel));
        }
    }
}

// The codestream of the bitmap, written a tile at a time.
QByteArray codestream(const QImage& image)
{
    const auto width = OPJ_UINT32(image.width());
    const auto height = OPJ_UINT32(image.height());
    opj_image_cmptparm_t componentParameters[4];
    std::memset(componentParameters, 0, sizeof componentParameters);
    for (opj_image_cmptparm_t& component : componentParameters) {
        component.dx = 1;
        component.dy = 1;
        component.w = width;
        component.h = height;
        component.prec = 8;
        component.sgnd = 0;
    }
    // The description of the components only: their pixels come tile by tile.
    const std::unique_ptr<opj_image_t, ImageDeleter> components(
        opj_image_tile_create(4, componentParameters, OPJ_CLRSPC_SRGB));
    if (!components)
        return {};
    components->x0 = 0;
    components->y0 = 0;
    components->x1 = width;
    components->y1 = height;
    components->comps[3].alpha = 1;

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
    const OPJ_UINT32 tileWidth = jp2TileSide(width);
    const OPJ_UINT32 tileHeight = jp2TileSide(height);
    parameters.tile_size_on = OPJ_TRUE;
    parameters.cp_tx0 = 0;
    parameters.cp_ty0 = 0;
    parameters.cp_tdx = int(tileWidth);
    parameters.cp_tdy = int(tileHeight);
    // Each resolution level halves the smallest side; the lowest must keep at least a pixel, in
    // the smallest tile as well (the last ones are nearly as large as the others).
    const OPJ_UINT32 shortestSide = std::min({width, height, tileWidth, tileHeight});
    int resolutions = 1;
    while (resolutions < 6 && (shortestSide >> resolutions) > 0)
        ++resolutions;
    parameters.numresolution = resolutions;
    if (!opj_setup_encoder(codec.get(), &parameters, components.get()))
        return {};

    MemoryStream output;
    const std::unique_ptr<opj_stream_t, StreamDeleter> stream(opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_FALSE));
    if (!stream)
        return {};
    opj_stream_set_write_function(stream.get(), writeMemory);
    opj_stream_set_skip_function(stream.get(), skipMemory);
    opj_stream_set_seek_function(stream.get(), seekMemory);
    opj_stream_set_user_data(stream.get(), &output, nullptr);
    if (!opj_start_compress(codec.get(), components.get(), stream.get()))
        return {};
    std::vector<OPJ_BYTE> planes;
    OPJ_UINT32 tileIndex = 0;
    for (OPJ_UINT32 top = 0; top < height; top += tileHeight) {
        for (OPJ_UINT32 left = 0; left < width; left += tileWidth, ++tileIndex) {
            const QRect area(int(left), int(top), int(std::min(tileWidth, width - left)),
                             int(std::min(tileHeight, height - top)));
            fillTile(image, area, planes);
            if (!opj_write_tile(codec.get(), tileIndex, planes.data(), OPJ_UINT32(planes.size()), stream.get()))
                return {};
        }
    }
    if (!opj_end_compress(codec.get(), stream.get()))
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
    const QByteArray stream = codestream(image);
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
