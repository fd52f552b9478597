/*
 * Turns a barcode and a type tag into file bytes. dataForBarcode() sends PDF and EPS to the vector
 * path and every other tag to the bitmap path, which works out the pixel size, has BarcodeRenderer
 * draw at that size and hands the image to the format's writer. Failures come back as empty data,
 * so callers test for emptiness.
 */
#include "Barcodes/Canvas/BarcodeExport.h"

#include "Barcodes/Canvas/BarcodeRenderer.h"
#include "BitmapWriters/GifWriter.h"
#include "BitmapWriters/Jpeg2000Writer.h"
#include "BitmapWriters/JpegWriter.h"
#include "BitmapWriters/TiffWriter.h"

#include <cmath>
#include <limits>

namespace {

// The lookups compare the type field, not the row position. Static storage keeps the span from
// types() valid after the call.
constexpr BarcodeExport::TypeEntry typeTable[] = {
    {BarcodeExport::PDF, "pdf"},  {BarcodeExport::EPS, "eps"}, {BarcodeExport::TIFF, "tiff"},
    {BarcodeExport::JPEG, "jpg"}, {BarcodeExport::JPEG2000, "jp2"}, {BarcodeExport::PNG, "png"},
    {BarcodeExport::GIF, "gif"},
};

// Returns a fresh object each time, so vectorDataForBarcode() can change its copy without
// affecting other exports.
BarcodeRenderer::Options exportOptions()
{
    BarcodeRenderer::Options options;
    options.drawForExport = true;
    return options;
}

} // namespace

std::span<const BarcodeExport::TypeEntry> BarcodeExport::types()
{
    return typeTable;
}

std::optional<BarcodeExport::Type> BarcodeExport::typeForTag(int tag)
{
    for (const TypeEntry& entry : typeTable) {
        if (entry.type == tag)
            return entry.type;
    }
    return std::nullopt;
}

QString BarcodeExport::extensionForType(int tag)
{
    for (const TypeEntry& entry : typeTable) {
        if (entry.type == tag)
            return QString::fromLatin1(entry.extension);
    }
    return {};
}

QString BarcodeExport::colorSpaceNameForTag(int colorTag)
{
    return colorTag == 0 ? calibratedRGBColorSpaceName() : deviceCMYKColorSpaceName();
}

QSize BarcodeExport::pixelSizeForFrame(QSizeF points, uint dotsPerInch)
{
    // The scale is kept in single precision: 300 dpi gives 4.1666665, not 4.16666…67, which
    // decides the last pixel of some sizes.
    const float scale = float(dotsPerInch) / 72.0f;
    // For 100.2 points at 300 dpi, the width is first widened to 101 points, then 101 times
    // 4.1666665 gives about 420.83, rounded up to 421 pixels.
    const double width = std::ceil(std::ceil(points.width()) * double(scale));
    const double height = std::ceil(std::ceil(points.height()) * double(scale));
    constexpr double largest = double(std::numeric_limits<int>::max());
    // The comparisons are negated so that NaN, which fails both, is rejected too. This must come
    // before the casts, because converting an out-of-range double to int is undefined.
    if (dotsPerInch == 0 || !(width >= 1 && width <= largest) || !(height >= 1 && height <= largest))
        return {};
    return QSize(int(width), int(height));
}

QByteArray BarcodeExport::imageDataForBarcodeOfTypeWithResolutionAndColorSpaceName(const KWTGenericBarcode* barcode,
                                                                                   int type, uint resolution,
                                                                                   const QString& colorSpaceName)
{
    // Relies on the bitmap tags being contiguous, 2 to 6; a new bitmap type outside that range
    // would be turned away here.
    if (type < TIFF || type > GIF)
        return {};
    const QSizeF frame = BarcodeRenderer::frameForBarcode(barcode).size();
    // A frame with a zero side gives an empty size, so the divisions below never divide by zero.
    // The scale comes from the rounded pixels: 421 over 100.2 is about 4.20, slightly more than
    // 300 over 72.
    const QSize pixels = pixelSizeForFrame(frame, resolution);
    if (pixels.isEmpty())
        return {};
    // The frame stretched over the whole bitmap.
    const BarcodeRenderer::Bitmap bitmap{
        pixels, QSizeF(pixels.width() / frame.width(), pixels.height() / frame.height()), double(resolution)};
    const BarcodeRenderer::Options options = exportOptions();
    const double dotsPerInch = bitmap.dotsPerInch;
    // A barcode in one ink goes to the writers that take them as palette indexes, without a
    // pass over its pixels in colour.
    auto indexedOrImage = [&] {
        // A null indexed image means the palette form is not available, and the colour image is
        // drawn instead. Being a lambda, it draws only in the cases that call it.
        const QImage indexed = BarcodeRenderer::indexedImage(barcode, bitmap, options);
        return indexed.isNull() ? BarcodeRenderer::image(barcode, bitmap, options) : indexed;
    };
    switch (type) {
    case TIFF:
        // Any name other than the calibrated RGB one, even an empty one, selects CMYK.
        if (colorSpaceName != calibratedRGBColorSpaceName())
            return TiffWriter::cmykTiffData(BarcodeRenderer::cmykImage(barcode, bitmap, options), dotsPerInch);
        return TiffWriter::tiffData(indexedOrImage(), dotsPerInch);
    case JPEG:
        return JpegWriter::jpegData(indexedOrImage(), dotsPerInch);
    case JPEG2000:
        return Jpeg2000Writer::jp2Data(indexedOrImage(), dotsPerInch);
    case PNG:
        return BarcodeRenderer::pngData(barcode, bitmap, options);
    case GIF: {
        // GIF stores no more pixels a side than this: no need to draw more.
        if (pixels.width() > GifWriter::maximumSide || pixels.height() > GifWriter::maximumSide)
            return {};
        return GifWriter::gifData(indexedOrImage());
    }
    }
    return {};
}

QByteArray BarcodeExport::vectorDataForBarcode(const KWTGenericBarcode* barcode, int type)
{
    BarcodeRenderer::Options options = exportOptions();
    // Set for PDF as well as EPS.
    options.drawEPSBasedExport = true;
    if (type == PDF)
        return BarcodeRenderer::pdfData(barcode, options);
    if (type == EPS)
        return BarcodeRenderer::epsData(barcode, options);
    return {};
}

QByteArray BarcodeExport::dataForBarcode(const KWTGenericBarcode* barcode, int type, uint resolution,
                                         const QString& colorSpaceName)
{
    // Resolution and colour space have no effect on vector types. An unknown tag falls through to
    // the bitmap function, whose range test returns empty data.
    if (type == PDF || type == EPS)
        return vectorDataForBarcode(barcode, type);
    return imageDataForBarcodeOfTypeWithResolutionAndColorSpaceName(barcode, type, resolution, colorSpaceName);
}
