#include "BitmapWriters/GifWriter.h"

#include "BitmapWriters/LzwEncoder.h"

#include <QHash>
#include <QImage>

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <numeric>

namespace {

constexpr int maximumColours = 256;
// Marks a clear pixel among the opaque colours keyed while counting.
constexpr QRgb clearKey = 0;

int writeToBuffer(GifFileType* gif, const GifByteType* bytes, int length)
{
    static_cast<QByteArray*>(gif->UserData)->append(reinterpret_cast<const char*>(bytes), length);
    return length;
}

// A premultiplied pixel as GIF shows it: clear, or opaque over white.
QRgb gifColour(QRgb premultiplied)
{
    const int alpha = qAlpha(premultiplied);
    if (alpha == 0)
        return clearKey;
    const int white = 255 - alpha;
    return qRgb(qRed(premultiplied) + white, qGreen(premultiplied) + white, qBlue(premultiplied) + white);
}

// A bitmap in GIF's terms: one palette index a pixel, the colours, and the transparent index.
struct IndexedBitmap
{
    QImage indexes;   // Format_Indexed8 or Format_Grayscale8: one byte a pixel
    std::array<uchar, maximumColours> remap{};   // the index each byte stands for
    QList<QRgb> colours;
    int transparentIndex = -1;
};

// Colours a byte index stands for, already as GIF shows them (clearKey for clear).
bool fromColourTable(const QImage& image, IndexedBitmap& bitmap)
{
    const QList<QRgb> table = image.colorTable();
    QHash<QRgb, int> entries;
    bool hasClear = false;
    for (const QRgb entry : table) {
        const QRgb colour = gifColour(qPremultiply(entry));
        if (colour == clearKey)
            hasClear = true;
        else
            entries.insert(colour, 0);
    }
    if (entries.size() + (hasClear ? 1 : 0) > maximumColours)
        return false;
    for (qsizetype index = 0; index < table.size(); ++index) {
        const QRgb colour = gifColour(qPremultiply(table[index]));
        if (colour == clearKey) {
            continue;
        }
        auto found = entries.find(colour);
        if (found.value() == 0) {
            bitmap.colours.append(colour);
            found.value() = int(bitmap.colours.size());
        }
        bitmap.remap[size_t(index)] = uchar(found.value() - 1);
    }
    if (hasClear) {
        bitmap.transparentIndex = int(bitmap.colours.size());
        for (qsizetype index = 0; index < table.size(); ++index) {
            if (gifColour(qPremultiply(table[index])) == clearKey)
                bitmap.remap[size_t(index)] = uchar(bitmap.transparentIndex);
        }
    }
    bitmap.indexes = image;
    return true;
}

// Counts the colours of any bitmap and maps its pixels to a palette of them.
bool fromPixels(const QImage& image, IndexedBitmap& bitmap)
{
    const QImage pixels = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (pixels.isNull())
        return false;
    QHash<QRgb, quint32> counts;
    for (int y = 0; y < pixels.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        int x = 0;
        while (x < pixels.width()) {
            // Runs of one pixel value are counted at once.
            int end = x + 1;
            while (end < pixels.width() && row[end] == row[x])
                ++end;
            counts[gifColour(row[x])] += quint32(end - x);
            x = end;
        }
    }
    const bool hasClear = counts.remove(clearKey);
    std::vector<GifWriter::ColourCount> colours;
    colours.reserve(size_t(counts.size()));
    for (auto count = counts.cbegin(); count != counts.cend(); ++count)
        colours.push_back({count.key(), count.value()});
    QList<int> paletteIndexes;
    bitmap.colours = GifWriter::palette(colours, maximumColours - (hasClear ? 1 : 0), &paletteIndexes);
    if (hasClear)
        bitmap.transparentIndex = int(bitmap.colours.size());
    QHash<QRgb, uchar> indexOfColour;
    indexOfColour.reserve(qsizetype(colours.size()));
    for (size_t index = 0; index < colours.size(); ++index)
        indexOfColour.insert(colours[index].colour, uchar(paletteIndexes[qsizetype(index)]));
    if (hasClear)
        indexOfColour.insert(clearKey, uchar(bitmap.transparentIndex));

    bitmap.indexes = QImage(pixels.size(), QImage::Format_Grayscale8);
    if (bitmap.indexes.isNull())
        return false;
    std::iota(bitmap.remap.begin(), bitmap.remap.end(), 0);
    for (int y = 0; y < pixels.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        uchar* out = bitmap.indexes.scanLine(y);
        QRgb last = row[0];
        uchar lastIndex = indexOfColour.value(gifColour(last));
        for (int x = 0; x < pixels.width(); ++x) {
            if (row[x] != last) {
                last = row[x];
                lastIndex = indexOfColour.value(gifColour(last));
            }
            out[x] = lastIndex;
        }
    }
    return true;
}

// The encoder's tables (some 100 KB) stay with the thread for its next file, so that a run of
// exports does not allocate and clear them afresh each time.
LzwEncoder& gifEncoder(int symbolBits)
{
    thread_local std::unique_ptr<LzwEncoder> encoder;
    if (!encoder || encoder->symbolBits() != symbolBits)
        encoder = std::make_unique<LzwEncoder>(LzwEncoder::Form::Gif, symbolBits);
    return *encoder;
}

struct GifCloser
{
    void operator()(GifFileType* gif) const { EGifCloseFile(gif, nullptr); }
};
struct ColourMapDeleter
{
    void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};

} // namespace

QList<QRgb> GifWriter::palette(std::span<const ColourCount> colours, int size, QList<int>* paletteIndexes)
{
    paletteIndexes->clear();
    if (qsizetype(colours.size()) <= size) {
        QList<QRgb> exact;
        for (const ColourCount& colour : colours) {
            paletteIndexes->append(int(exact.size()));
            exact.append(colour.colour);
        }
        return exact;
    }
    std::vector<ColourCount> sorted(colours.begin(), colours.end());
    struct Box
    {
        size_t begin;
        size_t end;
    };
    auto channel = [](QRgb colour, int which) { return which == 0 ? qRed(colour) : which == 1 ? qGreen(colour) : qBlue(colour); };
    // The channel with the widest range in the box, and that range.
    auto widest = [&](const Box& box) {
        std::pair<int, int> best{0, -1};
        for (int which = 0; which < 3; ++which) {
            int low = 255;
            int high = 0;
            for (size_t index = box.begin; index < box.end; ++index) {
                low = std::min(low, channel(sorted[index].colour, which));
                high = std::max(high, channel(sorted[index].colour, which));
            }
            if (high - low > best.second)
                best = {which, high - low};
        }
        return best;
    };
    std::vector<Box> boxes{{0, sorted.size()}};
    while (int(boxes.size()) < size) {
        size_t chosen = boxes.size();
        std::pair<int, int> chosenChannel{0, 0};
        for (size_t index = 0; index < boxes.size(); ++index) {
            if (boxes[index].end - boxes[index].begin < 2)
                continue;
            const std::pair<int, int> range = widest(boxes[index]);
            if (range.second > chosenChannel.second) {
                chosen = index;
                chosenChannel = range;
            }
        }
        if (chosen == boxes.size())
            break;
        Box& box = boxes[chosen];
        std::sort(sorted.begin() + qsizetype(box.begin), sorted.begin() + qsizetype(box.end),
                  [&](const ColourCount& a, const ColourCount& b) {
                      return channel(a.colour, chosenChannel.first) < channel(b.colour, chosenChannel.first);
                  });
        quint64 total = 0;
        for (size_t index = box.begin; index < box.end; ++index)
            total += sorted[index].pixels;
        // The first colour past half the box's pixels starts the second box; both keep one.
        quint64 running = 0;
        size_t split = box.begin + 1;
        for (size_t index = box.begin; index + 1 < box.end; ++index) {
            running += sorted[index].pixels;
            split = index + 1;
            if (running * 2 >= total)
                break;
        }
        const Box upper{split, box.end};
        box.end = split;
        boxes.push_back(upper);
    }

    QHash<QRgb, int> boxOfColour;
    QList<QRgb> result;
    for (const Box& box : boxes) {
        quint64 sums[3] = {0, 0, 0};
        quint64 total = 0;
        for (size_t index = box.begin; index < box.end; ++index) {
            for (int which = 0; which < 3; ++which)
                sums[which] += quint64(channel(sorted[index].colour, which)) * sorted[index].pixels;
            total += sorted[index].pixels;
            boxOfColour.insert(sorted[index].colour, int(result.size()));
        }
        total = std::max<quint64>(total, 1);
        result.append(qRgb(int((sums[0] + total / 2) / total), int((sums[1] + total / 2) / total),
                           int((sums[2] + total / 2) / total)));
    }
    for (const ColourCount& colour : colours)
        paletteIndexes->append(boxOfColour.value(colour.colour));
    return result;
}

QByteArray GifWriter::gifData(const QImage& image)
{
    if (image.isNull() || image.width() > maximumSide || image.height() > maximumSide)
        return {};
    IndexedBitmap bitmap;
    const bool indexed = image.format() == QImage::Format_Indexed8 && fromColourTable(image, bitmap);
    if (!indexed && !fromPixels(image, bitmap))
        return {};

    // A colour map holds a power of two entries, at least two.
    const int used = int(bitmap.colours.size()) + (bitmap.transparentIndex >= 0 ? 1 : 0);
    int mapSize = 2;
    while (mapSize < used)
        mapSize *= 2;
    const std::unique_ptr<ColorMapObject, ColourMapDeleter> map(GifMakeMapObject(mapSize, nullptr));
    if (!map)
        return {};
    for (int index = 0; index < mapSize; ++index) {
        const QRgb colour = index < bitmap.colours.size() ? bitmap.colours[index] : qRgb(255, 255, 255);
        map->Colors[index] = GifColorType{GifByteType(qRed(colour)), GifByteType(qGreen(colour)), GifByteType(qBlue(colour))};
    }

    QByteArray data;
    int error = 0;
    std::unique_ptr<GifFileType, GifCloser> gif(EGifOpen(&data, writeToBuffer, &error));
    if (!gif)
        return {};
    EGifSetGifVersion(gif.get(), true);
    if (EGifPutScreenDesc(gif.get(), image.width(), image.height(), 8, 0, map.get()) == GIF_ERROR)
        return {};
    if (bitmap.transparentIndex >= 0) {
        GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, 0, bitmap.transparentIndex};
        GifByteType extension[4];
        EGifGCBToExtension(&control, extension);
        if (EGifPutExtension(gif.get(), GRAPHICS_EXT_FUNC_CODE, 4, extension) == GIF_ERROR)
            return {};
    }
    if (EGifPutImageDesc(gif.get(), 0, 0, image.width(), image.height(), false, nullptr) == GIF_ERROR)
        return {};
    // giflib has written the minimum code size of the colour map (at least 2 bits); the codes
    // are ours, a row at a time, straight into the file. A row and the rows below that repeat it
    // (most rows of a barcode) are mapped once and handed over as copies.
    const int width = image.width();
    const qsizetype codesStart = data.size();
    // Barcodes compress well: room for an eighth of the pixels at first.
    data.reserve(codesStart + qsizetype(width) * image.height() / 8 + 1024);
    LzwEncoder& encoder = gifEncoder(std::max(2, map->BitsPerPixel));
    encoder.begin(data);
    std::vector<uchar> row(static_cast<size_t>(width));
    for (int y = 0; y < image.height();) {
        const uchar* indexes = bitmap.indexes.constScanLine(y);
        for (int x = 0; x < width; ++x)
            row[size_t(x)] = bitmap.remap[indexes[x]];
        int copies = 1;
        while (y + copies < image.height()
               && std::memcmp(indexes, bitmap.indexes.constScanLine(y + copies), size_t(width)) == 0)
            ++copies;
        encoder.addRepeated(row.data(), width, copies);
        y += copies;
    }
    encoder.finish();
    // The codes are cut into data sub-blocks of up to 255 bytes, each after its length, in place:
    // from the last block on, each moves right by the length bytes before it.
    const qsizetype codeBytes = data.size() - codesStart;
    const qsizetype blocks = (codeBytes + 254) / 255;
    data.resize(codesStart + codeBytes + blocks);
    char* bytes = data.data() + codesStart;
    for (qsizetype block = blocks - 1; block >= 0; --block) {
        const qsizetype length = std::min<qsizetype>(255, codeBytes - block * 255);
        std::memmove(bytes + block * 256 + 1, bytes + block * 255, size_t(length));
        bytes[block * 256] = char(length);
    }
    if (EGifPutCodeNext(gif.get(), nullptr) == GIF_ERROR || EGifCloseFile(gif.release(), &error) == GIF_ERROR)
        return {};
    return data;
}
