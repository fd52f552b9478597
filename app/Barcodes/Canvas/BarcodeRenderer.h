#pragma once

#include "Barcodes/Canvas/RasterBands.h"
#include "BitmapWriters/CmykBitmap.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QRectF>
#include <QString>

#include <array>
#include <functional>
#include <optional>

class KWTGenericBarcode;
class QFont;
class QGlyphRun;
class QPainter;
class QPen;
class QTransform;

// Draws one barcode (with its add-on) through QPainter on any paint device: the screen, bitmaps,
// printers, PDF and EPS. The painter's coordinates are points (1/72 inch) with the origin at the
// top left of the barcode's frame; the barcode's own geometry is y-up and is flipped here once.
//
// Nothing is shared between calls: each call lays its texts out on its own, so barcodes can be
// drawn on worker threads while the main thread draws others (one barcode object must not be
// changed while it is drawn).
class BarcodeRenderer
{
public:
    struct Options
    {
        // Export mode: no checkerboard behind a barcode without background.
        bool drawForExport = false;
        // In export mode, leave the background of a barcode without background unpainted.
        bool drawEPSBasedExport = false;
        // The placeholder shown without a barcode, and whether it is the multiple-selection text.
        QString noBarcodeText;
        bool multipleSelection = false;
        // Where set, text laid out as glyphs (one glyph per character) is handed here instead of
        // being drawn: the run, its characters, the font it was laid out in, and the painter's
        // world transform and pen at that moment. A recording that plays glyphs back itself
        // keeps them as text, where a QPicture would keep only their outlines.
        std::function<void(const QGlyphRun& run, const QString& characters, const QFont& font,
                           const QTransform& transform, const QPen& pen)>
            glyphRunRecorder;
        // How rows of bars and glyphs are drawn in bands on bitmaps (see RasterBands). Only the
        // time depends on it, never a pixel.
        RasterBands::Settings rasterBands;
    };

    // The size every caller draws into: the default 160 × 160 pt without a barcode or with a
    // message to show, else the work area widened by the add-on.
    static QRectF frameForBarcode(const KWTGenericBarcode* barcode);
    static QRectF defaultFrame() { return QRectF(0, 0, 160, 160); }

    // The message shown instead of the symbol: the validation message, or the encoder's message
    // when the data does not fit the symbology. Empty when the symbol can be drawn.
    static QString messageForBarcode(const KWTGenericBarcode* barcode);

    // Draws the whole frame of the barcode (null: the placeholder).
    static void draw(QPainter& painter, const KWTGenericBarcode* barcode, const Options& options);

    // The most pixels a bitmap of a barcode may have: 2^28, a gigabyte at four bytes a pixel.
    static constexpr qint64 maximumBitmapPixels = qint64(1) << 28;
    // The pixels of a bitmap of a frame of `points` at the resolution, each side rounded up so that
    // the background reaches the last pixel. As reals: the sizes of absurd frames are told as well.
    static QSizeF bitmapPixelSize(QSizeF points, double dotsPerInch);
    // That size in whole pixels when it has at most maximumBitmapPixels pixels, nothing when it has
    // more or is not finite.
    static std::optional<QSize> bitmapSize(QSizeF points, double dotsPerInch);
    // Whether a bitmap of this many pixels may be allocated: not empty, at most maximumBitmapPixels.
    static bool isUsableBitmapSize(QSize pixels)
    {
        return !pixels.isEmpty() && qint64(pixels.width()) * pixels.height() <= maximumBitmapPixels;
    }

    // A bitmap of the frame: this many pixels, drawn at this many pixels a point along each
    // axis, recording the resolution.
    struct Bitmap
    {
        QSize pixels;
        QSizeF pixelsPerPoint;
        double dotsPerInch = 72;
    };
    // The bitmap of the frame at a resolution (bitmapSize(); empty beyond the limit).
    static Bitmap bitmapAtResolution(const KWTGenericBarcode* barcode, double dotsPerInch);

    // The barcode as a bitmap (transparent where nothing is painted in export mode), as a PDF
    // page and as an EPS file of exactly the frame's size. Each is empty when the frame is too
    // large for it: a bitmap beyond maximumBitmapPixels (checked before any bitmap is allocated),
    // a page beyond PdfDevice::isUsablePageSize().
    static QImage image(const KWTGenericBarcode* barcode, double dotsPerInch, const Options& options);
    static QImage image(const KWTGenericBarcode* barcode, const Bitmap& bitmap, const Options& options);
    // image() as the bytes of a PNG file with the same pixels and resolution (see PngWriter).
    static QByteArray pngData(const KWTGenericBarcode* barcode, double dotsPerInch, const Options& options);
    static QByteArray pngData(const KWTGenericBarcode* barcode, const Bitmap& bitmap, const Options& options);
    // image() as 8-bit palette indexes when the barcode is drawn in one ink: each index is a share
    // of ink, its colour-table entry (straight alpha) the ink at that share over the background.
    // Null for barcodes of several colours, messages and the placeholder.
    static QImage indexedImage(const KWTGenericBarcode* barcode, const Bitmap& bitmap, const Options& options);
    // The bitmap in four inks over paper white, without alpha: what a barcode without background
    // leaves clear is paper. A colour given in device CMYK keeps its components where it covers a
    // pixel wholly; other colours and mixtures convert from RGB as cmykFromRgb() does.
    static CmykBitmap cmykImage(const KWTGenericBarcode* barcode, const Bitmap& bitmap, const Options& options);
    // The naive conversion of an opaque colour: K = 1 − max(R, G, B), C = (1 − R − K) / (1 − K)
    // and likewise M and Y; black is K alone. Components 0 to 255.
    static std::array<uchar, 4> cmykFromRgb(QRgb rgb);
    static QByteArray pdfData(const KWTGenericBarcode* barcode, const Options& options, const QString& creator = {},
                              const QString& author = {});
    static QByteArray epsData(const KWTGenericBarcode* barcode, const Options& options);

    // The colour of messages about invalid content.
    static QColor messageColor() { return QColor(255, 0, 0); }

private:
    // draw(), leaving out the barcode's background (or the clearing in export mode) where the
    // caller has laid it already.
    static void drawFrame(QPainter& painter, const KWTGenericBarcode* barcode, const Options& options,
                          bool backgroundLaid);
    // A bitmap of the frame in the format, its pixels first set to `firstPixel`, then drawn on.
    static QImage paintedBitmap(const KWTGenericBarcode* barcode, const Bitmap& bitmap, const Options& options,
                                QImage::Format format, uint firstPixel, bool backgroundLaid);
};
