#pragma once

#include <QByteArray>
#include <QList>
#include <QRgb>

#include <span>

class QImage;

// Writes bitmaps as GIF files (GIF89a) through giflib. GIF holds up to 256 colours and one
// transparent index, no partial alpha and no resolution: fully clear pixels take the transparent
// index, partly clear ones are laid over white. A bitmap of at most 255 colours (256 without
// clear pixels) keeps them exactly; one of more gets a median-cut palette.
// An 8-bit indexed bitmap is written from its indexes and colour table without looking at
// colours pixel by pixel. The image data is compressed by LzwEncoder, a row at a time, straight
// into the file's data sub-blocks; giflib writes the rest of the file.
class GifWriter
{
public:
    // GIF stores each side in 16 bits.
    static constexpr int maximumSide = 65535;

    // Empty for a null bitmap, a side longer than maximumSide, or when giflib fails.
    static QByteArray gifData(const QImage& image);

    struct ColourCount
    {
        QRgb colour;      // opaque
        quint32 pixels;   // how many pixels have it
    };
    // A palette of at most `size` colours for these distinct colours: the colours themselves when
    // there are no more, else median cut (Heckbert, 1982): the box of colours with the widest
    // channel is split at its median pixel until there are `size` boxes, each standing for the
    // pixel-weighted mean of its colours. `paletteIndexes` answers each colour's entry.
    static QList<QRgb> palette(std::span<const ColourCount> colours, int size, QList<int>* paletteIndexes);
};
