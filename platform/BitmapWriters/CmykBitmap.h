#pragma once

#include <QByteArray>

// A bitmap of four 8-bit inks a pixel (cyan, magenta, yellow, black; 0 no ink, 255 full ink)
// printed on paper white, without alpha. Rows follow one another without padding.
struct CmykBitmap
{
    int width = 0;
    int height = 0;
    QByteArray inks;   // width × height × 4 bytes, C M Y K per pixel

    static constexpr int bytesPerPixel = 4;

    bool isNull() const { return width <= 0 || height <= 0 || inks.size() != qsizetype(width) * height * bytesPerPixel; }
    qsizetype bytesPerLine() const { return qsizetype(width) * bytesPerPixel; }
    uchar* scanLine(int y) { return reinterpret_cast<uchar*>(inks.data()) + bytesPerLine() * y; }
    const uchar* constScanLine(int y) const { return reinterpret_cast<const uchar*>(inks.constData()) + bytesPerLine() * y; }
};
