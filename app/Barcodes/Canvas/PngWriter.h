#pragma once

#include <QByteArray>
#include <QList>
#include <QRgb>

#include <span>

class QImage;

// Writes a bitmap as a PNG file (ISO/IEC 15948): an 8-bit palette image when it has at most 256
// colours (bars, background and anti-aliased edges: the usual barcode), else 8-bit grey and alpha
// when every pixel is grey, else 8-bit RGBA. Rows are filtered "Up" (palette rows where that
// leaves less to compress): a row like the one above becomes zeros, which the deflate stream
// (RunLengthDeflater) stores as a few runs. The resolution goes into a pHYs chunk.
//
// A premultiplied bitmap is read as it is: only its colours are converted to the straight alpha
// that PNG stores, the way QImage converts them, so the file reads back as
// image.convertToFormat(QImage::Format_ARGB32). An 8-bit indexed bitmap keeps its indexes and
// the entries of its colour table that they use.
class PngWriter
{
public:
    // Empty for a null image.
    static QByteArray pngData(const QImage& image);

    // Premultiplied colours with straight alpha, exactly as QImage converts them: its vector code
    // rounds a little differently from qUnpremultiply.
    static QList<QRgb> straightColours(std::span<const QRgb> premultiplied);
};
