#include "Barcodes/Canvas/PngWriter.h"

#include "Barcodes/Canvas/RunLengthDeflater.h"
#include "Barcodes/Canvas/ZlibDeflater.h"

#include <QImage>
#include <QtEndian>
#include <QList>
#include <QRgb>

#include <zlib.h>

// STV_PNG_SCALAR leaves out the SSE2 row paths, so that the portable code is built and tested too.
#if defined(__SSE2__) && !defined(STV_PNG_SCALAR)
#define STV_PNG_SSE2 1
#include <emmintrin.h>
#else
#define STV_PNG_SSE2 0
#endif

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

namespace {

constexpr int maximumPaletteColours = 256;

// The deflater of the image data; STV_PNG_ZLIB_DEFLATER builds the writer on zlib's instead.
#if defined(STV_PNG_ZLIB_DEFLATER)
using PngDeflater = ZlibDeflater;
#else
using PngDeflater = RunLengthDeflater;
#endif

// Filter types (ISO/IEC 15948, 9.2).
constexpr uchar filterNone = 0;
constexpr uchar filterUp = 2;

// PNG colour types (ISO/IEC 15948, 11.2.2).
constexpr uchar colourTypeIndexed = 3;
constexpr uchar colourTypeGreyAlpha = 4;
constexpr uchar colourTypeRgba = 6;

void appendUInt32(QByteArray& out, quint32 value)
{
    char bytes[4];
    qToBigEndian(value, bytes);
    out.append(bytes, 4);
}

// Ends a chunk: the CRC-32 of its type and data, which run from `typeAt` to the end of `out`.
void appendChunkCrc(QByteArray& out, qsizetype typeAt)
{
    const auto* crcFrom = reinterpret_cast<const Bytef*>(out.constData() + typeAt);
    appendUInt32(out, quint32(crc32_z(crc32_z(0, nullptr, 0), crcFrom, size_t(out.size() - typeAt))));
}

// Length, type, data and the CRC-32 of type and data.
void appendChunk(QByteArray& out, const char* type, const QByteArray& data)
{
    appendUInt32(out, quint32(data.size()));
    const qsizetype typeAt = out.size();
    out.append(type, 4);
    out.append(data);
    appendChunkCrc(out, typeAt);
}

// Colour → palette index through a small open-addressing table; the palette keeps the order in
// which colours first appear.
class PaletteIndex
{
public:
    // The colour's index, or -1 when it would be colour 257.
    int indexOf(QRgb colour)
    {
        quint32 slot = (colour * 0x9E3779B1u) >> (32 - slotBits);
        for (;;) {
            if (m_indexPlusOne[slot] == 0) {
                if (int(m_colours.size()) == maximumPaletteColours)
                    return -1;
                m_keys[slot] = colour;
                m_colours.push_back(colour);
                m_indexPlusOne[slot] = quint16(m_colours.size());
                return int(m_colours.size()) - 1;
            }
            if (m_keys[slot] == colour)
                return m_indexPlusOne[slot] - 1;
            slot = (slot + 1) & (slotCount - 1);
        }
    }

    const std::vector<QRgb>& colours() const { return m_colours; }

private:
    // Four times the largest palette: probes stay short.
    static constexpr int slotBits = 10;
    static constexpr quint32 slotCount = 1u << slotBits;
    std::array<QRgb, slotCount> m_keys{};
    std::array<quint16, slotCount> m_indexPlusOne{};   // 0: empty slot
    std::vector<QRgb> m_colours;
};

// The sum of the bytes taken as signed numbers, each by its size: what the heuristic below weighs.
uint magnitudeSum(const uchar* bytes, qsizetype size)
{
    uint sum = 0;
    qsizetype i = 0;
#if STV_PNG_SSE2
    const __m128i zero = _mm_setzero_si128();
    __m128i sums = zero;
    for (; i + 16 <= size; i += 16) {
        const __m128i value = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
        // |v| as signed is the smaller of v and 256 - v.
        sums = _mm_add_epi64(sums, _mm_sad_epu8(_mm_min_epu8(value, _mm_sub_epi8(zero, value)), zero));
    }
    sum = uint(_mm_cvtsi128_si32(sums)) + uint(_mm_cvtsi128_si32(_mm_unpackhi_epi64(sums, sums)));
#endif
    for (; i < size; ++i)
        sum += std::min<uint>(bytes[i], 256u - bytes[i]);
    return sum;
}

// Writes the row with the filter that the heuristic of ISO/IEC 15948 (12.8) picks from None and Up
// (the smaller sum of the filtered bytes taken as signed): rows of bars repeat the row above.
// `filtered` gets the filter type and the filtered bytes.
void filterRow(const uchar* row, const uchar* above, qsizetype size, uchar* filtered)
{
    if (above) {
        for (qsizetype i = 0; i < size; ++i)
            filtered[i + 1] = uchar(row[i] - above[i]);
        if (magnitudeSum(filtered + 1, size) < magnitudeSum(row, size)) {
            filtered[0] = filterUp;
            return;
        }
    }
    filtered[0] = filterNone;
    std::memcpy(filtered + 1, row, size_t(size));
}

// How many pixels from `from` on have the colour of the pixel at `from` (at least one).
int runLength(const QRgb* pixels, int from, int width)
{
    const QRgb colour = pixels[from];
    int end = from + 1;
#if STV_PNG_SSE2
    const __m128i four = _mm_set1_epi32(int(colour));
    for (; end + 4 <= width; end += 4) {
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + end));
        const uint equal = uint(_mm_movemask_epi8(_mm_cmpeq_epi32(next, four)));
        if (equal != 0xffff)
            return end + std::countr_one(equal) / 4 - from;
    }
#endif
    while (end < width && pixels[end] == colour)
        ++end;
    return end - from;
}

// Starts a chunk whose length is known only at its end; answers where its type starts.
qsizetype beginChunk(QByteArray& out, const char* type)
{
    appendUInt32(out, 0);
    const qsizetype typeAt = out.size();
    out.append(type, 4);
    return typeAt;
}

// The image data of a PNG file: one IDAT chunk holding a zlib stream of the filtered rows.
class ImageDataWriter
{
public:
    ImageDataWriter(QByteArray& out, qsizetype rowBytes)
        : m_out(out), m_rowBytes(rowBytes), m_chunkAt(beginChunk(out, "IDAT")), m_deflater(out)
    {
    }

    // A filtered row: its filter type byte, then the bytes.
    void writeRow(const uchar* filtered) { m_deflater.write(filtered, m_rowBytes + 1); }

    // A row equal to the one above it: filtered Up, it is all zeros.
    void writeUnchangedRow()
    {
        m_deflater.write(&filterUp, 1);
        m_deflater.writeRun(0, m_rowBytes);
    }

    // Ends the stream and the chunk; false when the data outgrows a chunk.
    bool finish()
    {
        m_deflater.finish();
        const qsizetype dataSize = m_out.size() - m_chunkAt - 4;
        if (dataSize > qsizetype(std::numeric_limits<qint32>::max()))
            return false;
        qToBigEndian(quint32(dataSize), m_out.data() + m_chunkAt - 4);
        appendChunkCrc(m_out, m_chunkAt);
        return true;
    }

private:
    QByteArray& m_out;
    qsizetype m_rowBytes = 0;
    qsizetype m_chunkAt = 0;
    PngDeflater m_deflater;
};

QByteArray header(const QImage& image, uchar colourType)
{
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    QByteArray ihdr;
    appendUInt32(ihdr, quint32(image.width()));
    appendUInt32(ihdr, quint32(image.height()));
    // Bit depth 8, then compression, filter method and interlace method 0.
    const char rest[5] = {8, char(colourType), 0, 0, 0};
    ihdr.append(rest, 5);
    appendChunk(png, "IHDR", ihdr);
    return png;
}

void appendPhysicalSize(QByteArray& png, const QImage& image)
{
    if (image.dotsPerMeterX() <= 0 || image.dotsPerMeterY() <= 0)
        return;
    QByteArray phys;
    appendUInt32(phys, quint32(image.dotsPerMeterX()));
    appendUInt32(phys, quint32(image.dotsPerMeterY()));
    phys.append(char(1));   // unit: the metre
    appendChunk(png, "pHYs", phys);
}

// The colours with straight alpha (see PngWriter::straightColours).
QList<QRgb> straightColours(const std::vector<QRgb>& colours, bool premultiplied)
{
    if (!premultiplied)
        return QList<QRgb>(colours.begin(), colours.end());
    return PngWriter::straightColours(colours);
}

const QRgb* line(const QImage& image, int y)
{
    return reinterpret_cast<const QRgb*>(image.constScanLine(y));
}

// Which rows repeat the row above them: the rows of bars. The writers below look only at the others.
std::vector<bool> rowsSameAsAbove(const QImage& image)
{
    std::vector<bool> same(size_t(image.height()), false);
    const size_t rowBytes = size_t(image.width()) * size_t(image.depth() / 8);
    for (int y = 1; y < image.height(); ++y)
        same[size_t(y)] = std::memcmp(image.constScanLine(y), image.constScanLine(y - 1), rowBytes) == 0;
    return same;
}

// The palette indexes of a bitmap's rows, kept once for each row that differs from the row above:
// row y's indexes start at `rows[y]`, the same place as the row above's where they are alike.
struct IndexRows
{
    std::vector<uchar> storage; // the indexes that are not the bitmap's own bytes
    std::vector<const uchar*> rows;
};

// The index rows of a bitmap: `fill(y, indexes)` writes the indexes of each row that differs from
// the row above, or answers false when it cannot; rows like the one above share its indexes.
template <typename Fill>
std::optional<IndexRows> indexRows(const std::vector<bool>& sameAsAbove, int width, Fill fill)
{
    IndexRows rows;
    const auto distinctRows = size_t(std::count(sameAsAbove.begin(), sameAsAbove.end(), false));
    rows.storage.resize(distinctRows * size_t(width));
    rows.rows.resize(sameAsAbove.size());
    uchar* next = rows.storage.data();
    for (size_t y = 0; y < sameAsAbove.size(); ++y) {
        if (sameAsAbove[y]) {
            rows.rows[y] = rows.rows[y - 1];
            continue;
        }
        if (!fill(int(y), next))
            return std::nullopt;
        rows.rows[y] = next;
        next += width;
    }
    return rows;
}

// The palette file of the index rows with the palette's straight colours.
QByteArray indexedPng(const QImage& image, const QList<QRgb>& straightPalette, const IndexRows& rows)
{
    const int width = image.width();
    const int height = image.height();
    QByteArray png = header(image, colourTypeIndexed);
    QByteArray plte;
    QByteArray trns;
    qsizetype lastTranslucent = -1;
    for (const QRgb straight : straightPalette) {
        const char rgb[3] = {char(qRed(straight)), char(qGreen(straight)), char(qBlue(straight))};
        plte.append(rgb, 3);
        trns.append(char(qAlpha(straight)));
        if (qAlpha(straight) != 255)
            lastTranslucent = trns.size() - 1;
    }
    appendChunk(png, "PLTE", plte);
    // Entries past the last translucent one are opaque without being listed.
    if (lastTranslucent >= 0)
        appendChunk(png, "tRNS", trns.left(lastTranslucent + 1));
    appendPhysicalSize(png, image);

    ImageDataWriter data(png, width);
    std::vector<uchar> filtered(size_t(width) + 1);
    for (int y = 0; y < height; ++y) {
        if (y > 0 && rows.rows[size_t(y)] == rows.rows[size_t(y - 1)]) {
            data.writeUnchangedRow();
            continue;
        }
        const uchar* above = y > 0 ? rows.rows[size_t(y - 1)] : nullptr;
        filterRow(rows.rows[size_t(y)], above, width, filtered.data());
        data.writeRow(filtered.data());
    }
    if (!data.finish())
        return {};
    return png;
}

// The palette file of a 32-bit bitmap, or empty when it has more than 256 colours.
QByteArray palettePng(const QImage& image, const std::vector<bool>& sameAsAbove, bool premultiplied)
{
    const int width = image.width();
    PaletteIndex palette;
    const std::optional<IndexRows> rows = indexRows(sameAsAbove, width, [&](int y, uchar* indexes) {
        const QRgb* pixels = line(image, y);
        // Rows are runs of one colour: each run is looked up once.
        for (int x = 0; x < width;) {
            const int index = palette.indexOf(pixels[x]);
            if (index < 0)
                return false;
            const int length = runLength(pixels, x, width);
            std::memset(indexes + x, index, size_t(length));
            x += length;
        }
        return true;
    });
    if (!rows)
        return {};
    return indexedPng(image, straightColours(palette.colours(), premultiplied), *rows);
}

// Rows of indexes are long runs of one index: both helpers below pass over eight indexes equal to
// the eight before them in one step.
inline quint64 eightAt(const uchar* bytes)
{
    quint64 eight = 0;
    std::memcpy(&eight, bytes, 8);
    return eight;
}

// Marks the indexes that the row uses.
void markUsed(const uchar* row, int width, std::array<bool, maximumPaletteColours>& used)
{
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        if (x > 0 && eightAt(row + x) == eightAt(row + x - 8))
            continue;
        for (int i = x; i < x + 8; ++i)
            used[row[i]] = true;
    }
    for (; x < width; ++x)
        used[row[x]] = true;
}

// The row's indexes mapped to new ones.
void mapRow(const uchar* row, int width, const std::array<uchar, maximumPaletteColours>& newIndex, uchar* out)
{
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        if (x > 0 && eightAt(row + x) == eightAt(row + x - 8)) {
            std::memcpy(out + x, out + x - 8, 8);
            continue;
        }
        for (int i = x; i < x + 8; ++i)
            out[i] = newIndex[row[i]];
    }
    for (; x < width; ++x)
        out[x] = newIndex[row[x]];
}

// The palette file of an 8-bit indexed bitmap with the entries of its colour table that its
// pixels use; empty when a pixel has no entry.
QByteArray colourTablePng(const QImage& image, const std::vector<bool>& sameAsAbove)
{
    const int width = image.width();
    const int height = image.height();
    const QList<QRgb> table = image.colorTable();
    std::array<bool, maximumPaletteColours> used{};
    for (int y = 0; y < height; ++y) {
        if (!sameAsAbove[size_t(y)])
            markUsed(image.constScanLine(y), width, used);
    }
    // Unused entries are left out; the others keep their order.
    std::array<uchar, maximumPaletteColours> newIndex{};
    QList<QRgb> palette;
    bool sameIndexes = true;
    for (int index = 0; index < maximumPaletteColours; ++index) {
        if (!used[size_t(index)])
            continue;
        if (index >= table.size())
            return {};
        newIndex[size_t(index)] = uchar(palette.size());
        sameIndexes = sameIndexes && palette.size() == index;
        palette.append(table[index]);
    }
    // Where no entry before a used one is left out (the shades of one ink use them all), the
    // bitmap's rows are the index rows as they stand.
    if (sameIndexes) {
        IndexRows rows;
        rows.rows.resize(size_t(height));
        for (int y = 0; y < height; ++y)
            rows.rows[size_t(y)] = sameAsAbove[size_t(y)] ? rows.rows[size_t(y - 1)] : image.constScanLine(y);
        return indexedPng(image, palette, rows);
    }
    const std::optional<IndexRows> rows = indexRows(sameAsAbove, width, [&](int y, uchar* indexes) {
        mapRow(image.constScanLine(y), width, newIndex, indexes);
        return true;
    });
    return indexedPng(image, palette, *rows);
}

// The file with straight colours: 8-bit grey and alpha, or RGBA. Empty when grey and alpha were
// asked for and a pixel has colour.
QByteArray straightPng(const QImage& image, const std::vector<bool>& sameAsAbove, bool premultiplied,
                       uchar colourType)
{
    const int width = image.width();
    const int height = image.height();
    const bool grey = colourType == colourTypeGreyAlpha;
    const qsizetype rowBytes = qsizetype(width) * (grey ? 2 : 4);
    QByteArray png = header(image, colourType);
    appendPhysicalSize(png, image);

    ImageDataWriter data(png, rowBytes);
    std::vector<uchar> row(static_cast<size_t>(rowBytes));
    std::vector<uchar> above(static_cast<size_t>(rowBytes));
    std::vector<uchar> filtered(size_t(rowBytes) + 1);
    for (int y = 0; y < height; ++y) {
        if (sameAsAbove[size_t(y)]) {
            data.writeUnchangedRow();
            continue;
        }
        std::swap(row, above);
        // Only rows that differ from the row above are converted, each the way QImage converts
        // (see PngWriter::straightColours).
        const QImage straightRow = premultiplied
            ? QImage(image.constScanLine(y), width, 1, QImage::Format_ARGB32_Premultiplied)
                  .convertToFormat(QImage::Format_ARGB32)
            : QImage();
        if (premultiplied && straightRow.isNull())
            return {};
        const QRgb* pixels = premultiplied ? line(straightRow, 0) : line(image, y);
        uchar* bytes = row.data();
        for (int x = 0; x < width; ++x) {
            const QRgb pixel = pixels[x];
            if (grey) {
                if (qRed(pixel) != qGreen(pixel) || qGreen(pixel) != qBlue(pixel))
                    return {};
                *bytes++ = uchar(qRed(pixel));
            } else {
                *bytes++ = uchar(qRed(pixel));
                *bytes++ = uchar(qGreen(pixel));
                *bytes++ = uchar(qBlue(pixel));
            }
            *bytes++ = uchar(qAlpha(pixel));
        }
        // Up throughout: these rows are few, and weighing None against them costs more than the
        // few bytes it saves.
        filtered[0] = filterUp;
        for (qsizetype i = 0; i < rowBytes; ++i)
            filtered[size_t(i) + 1] = uchar(row[size_t(i)] - (y > 0 ? above[size_t(i)] : 0));
        data.writeRow(filtered.data());
    }
    if (!data.finish())
        return {};
    return png;
}

} // namespace

QList<QRgb> PngWriter::straightColours(std::span<const QRgb> premultiplied)
{
    if (premultiplied.empty())
        return {};
    QImage row(int(premultiplied.size()), 1, QImage::Format_ARGB32_Premultiplied);
    std::memcpy(row.scanLine(0), premultiplied.data(), premultiplied.size() * sizeof(QRgb));
    row.convertTo(QImage::Format_ARGB32);
    const auto* straight = reinterpret_cast<const QRgb*>(row.constScanLine(0));
    return QList<QRgb>(straight, straight + premultiplied.size());
}

QByteArray PngWriter::pngData(const QImage& image)
{
    if (image.isNull())
        return {};
    if (image.format() == QImage::Format_Indexed8) {
        QByteArray png = colourTablePng(image, rowsSameAsAbove(image));
        if (!png.isEmpty()) {
            appendChunk(png, "IEND", QByteArray());
            return png;
        }
    }
    const bool premultiplied = image.format() == QImage::Format_ARGB32_Premultiplied;
    const QImage pixels = (premultiplied || image.format() == QImage::Format_ARGB32)
        ? image
        : image.convertToFormat(QImage::Format_ARGB32);
    if (pixels.isNull())
        return {};
    // Half the bytes of RGBA for the many greys of black bars and text on white at high
    // resolutions.
    const std::vector<bool> sameAsAbove = rowsSameAsAbove(pixels);
    QByteArray png = palettePng(pixels, sameAsAbove, premultiplied);
    if (png.isEmpty())
        png = straightPng(pixels, sameAsAbove, premultiplied, colourTypeGreyAlpha);
    if (png.isEmpty())
        png = straightPng(pixels, sameAsAbove, premultiplied, colourTypeRgba);
    if (png.isEmpty())
        return {};
    appendChunk(png, "IEND", QByteArray());
    return png;
}
