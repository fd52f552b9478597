#pragma once

#include "BitmapWriters/CmykBitmap.h"

#include <QByteArray>

class QImage;

// Writes bitmaps as baseline TIFF files (TIFF 6.0) through libtiff: LZW compressed with
// horizontal differencing (LzwEncoder), one row a strip, 8 bits a sample, the resolution in
// pixels per inch.
// - RGB: red, green, blue and associated (premultiplied) alpha, the form QImage keeps in
//   Format_ARGB32_Premultiplied. An 8-bit indexed bitmap is written from its indexes and colour
//   table; any other format is converted first.
// - CMYK: four separated inks (ink set CMYK) and no alpha.
// Reentrant: every call has its own libtiff handle and buffer.
class TiffWriter
{
public:
    // Empty for a null bitmap or when libtiff fails.
    static QByteArray tiffData(const QImage& image, double dotsPerInch);
    static QByteArray cmykTiffData(const CmykBitmap& bitmap, double dotsPerInch);
};
