#pragma once

#include "Barcodes/Canvas/BarcodeRenderer.h"

#include <QByteArray>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <optional>
#include <span>

class KWTGenericBarcode;

// One barcode as a file of an export type: PDF and EPS pages of exactly its size, or a bitmap
// at a resolution in RGB with alpha or (TIFF) CMYK. Export to a folder, mail attachments and
// stv-render write through here. Reentrant: nothing is shared between calls, so exports run on
// worker threads while the preview paints (the barcode must not change meanwhile).
class BarcodeExport
{
public:
    // The export type tags stored in settings and passed between the export sheets and writers.
    enum Type : int { PDF = 0, EPS = 1, TIFF = 2, JPEG = 3, JPEG2000 = 4, PNG = 5, GIF = 6 };

    struct TypeEntry
    {
        Type type;
        const char* extension;   // appended to file names, without the dot
    };
    static std::span<const TypeEntry> types();
    // The type of a tag; nothing for a tag that is none.
    static std::optional<Type> typeForTag(int tag);
    // The file extension of a tag ("pdf", "eps", "tiff", "jpg", "jp2", "png", "gif"); empty for none.
    static QString extensionForType(int tag);

    // The colour spaces of bitmaps, by the names export settings store.
    static QString calibratedRGBColorSpaceName() { return QStringLiteral("NSCalibratedRGBColorSpace"); }
    static QString deviceCMYKColorSpaceName() { return QStringLiteral("NSDeviceCMYKColorSpace"); }
    // Colour tag 0 of the export settings is RGB with alpha, every other tag CMYK.
    static QString colorSpaceNameForTag(int colorTag);

    // The pixels a frame of this size in points makes at a resolution: the resolution over 72 in
    // single precision, the frame widened to whole points, scaled, and rounded up to whole pixels.
    // Empty for a resolution of 0 and for sizes that are not finite or beyond int.
    static QSize pixelSizeForFrame(QSizeF points, uint dotsPerInch);

    // The bitmap file (tags TIFF to GIF) of the barcode at the resolution in the colour space:
    // the barcode in export mode stretched over pixelSizeForFrame(), recording exactly the
    // resolution. CMYK (inks over paper white, no alpha) is written for TIFF only; the other
    // types get RGB, JPEG laid over white. Empty for another tag, a resolution of 0, or a bitmap
    // beyond the renderer's pixel limit or beyond what the type can store.
    static QByteArray imageDataForBarcodeOfTypeWithResolutionAndColorSpaceName(const KWTGenericBarcode* barcode, int type,
                                                                               uint resolution,
                                                                               const QString& colorSpaceName);
    // The PDF or EPS page of the barcode in export mode: a barcode without background leaves the
    // page transparent. Empty for another tag or a page the vector writers refuse.
    static QByteArray vectorDataForBarcode(const KWTGenericBarcode* barcode, int type);
    // Any of the seven types: vectorDataForBarcode() or the bitmap file.
    static QByteArray dataForBarcode(const KWTGenericBarcode* barcode, int type, uint resolution,
                                     const QString& colorSpaceName);
};
