#pragma once

#include <QByteArray>

class QImage;

// Writes bitmaps as baseline JPEG (JFIF) files through Qt at quality 80, with the resolution in
// dots per inch. JPEG has no alpha: the bitmap is laid over white first, so what is clear in it
// comes out as the paper it would be printed on rather than as black. An 8-bit indexed bitmap is
// written from its indexes and colour table.
class JpegWriter
{
public:
    static constexpr int quality = 80;

    // Empty for a null bitmap or when the encoder fails.
    static QByteArray jpegData(const QImage& image, double dotsPerInch);
};
