/*
 * Renders three barcodes to a 300 dpi bitmap and to PNG data and checks that the two agree. Each
 * table row makes a fresh barcode and gives it a font, background, bar colour and content. The
 * same barcode and options then go to image() and pngData(), the PNG bytes are decoded again, and
 * pixels and resolution are compared. Last, the decoded picture is put on white and read by a
 * barcode reader, so a row passes only if it also scans.
 */
#include "Barcodes/Canvas/BarcodeRenderer.h"
#include "Barcodes/Matrix/QR.h"
#include "Barcodes/Symbologies/Code128.h"
#include "Barcodes/Symbologies/EAN13.h"

#include "Decode.h"
#include "TestSupport.h"

#include <QColor>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using ZXing::BarcodeFormat;

struct PngCase
{
    const char* name;
    std::function<std::shared_ptr<KWTGenericBarcode>()> make;
    // Goes to setContent() without a check digit. For 400638133393 the weighted sum is 20 + 3 × 23
    // = 89, so the check digit is 1 and the reader returns thirteen digits.
    const char* content;
    bool drawsBackground;
    QColor barColor;
    BarcodeFormat format;
    const char* decoded;   // what a scanner reads
};

const PngCase pngCases[] = {
    // GS1 check digit of 400638133393 is 1.
    {"EAN-13 on its background", [] { return KWTDataEntry::create<EAN13>(); }, "400638133393", true, Qt::black,
     BarcodeFormat::EAN13, "4006381333931"},
    // Coloured bars on nothing: the edges are partly transparent colour.
    {"Code 128 without background", [] { return KWTDataEntry::create<Code128>(); }, "Order 4711/0815", false,
     QColor(0, 64, 160), BarcodeFormat::Code128, "Order 4711/0815"},
    {"QR Code", [] { return KWTDataEntry::create<QR>(); }, "Stavelo", true, Qt::black, BarcodeFormat::QRCode, "Stavelo"},
};

QImage onWhiteAsGrey(const QImage& image)
{
    QImage onWhite(image.size(), QImage::Format_RGB32);
    onWhite.fill(Qt::white);
    {
        // The inner scope ends the painter before onWhite is converted.
        QPainter painter(&onWhite);
        painter.drawImage(0, 0, image);
    }
    return onWhite.convertToFormat(QImage::Format_Grayscale8);
}

} // namespace

// The PNG file holds exactly the bitmap's pixels and resolution, whatever form it is stored in.
TEST(BarcodeRendererPng, HoldsTheBitmapsPixelsAndResolutionAndScans)
{
    QFont font(TestSupport::loadTestFonts());
    font.setPointSizeF(10);
    BarcodeRenderer::Options options;
    options.drawForExport = true;
    for (const PngCase& row : pngCases) {
        SCOPED_TRACE(row.name);
        const std::shared_ptr<KWTGenericBarcode> barcode = row.make();
        barcode->setFont(font);
        barcode->setShouldDrawBackground(row.drawsBackground);
        barcode->setBarColor(row.barColor);
        barcode->setContent(QString::fromLatin1(row.content));

        const QImage bitmap = BarcodeRenderer::image(barcode.get(), 300, options);
        const QByteArray png = BarcodeRenderer::pngData(barcode.get(), 300, options);
        ASSERT_TRUE(png.startsWith("\x89PNG\r\n\x1a\n"));
        const QImage read = QImage::fromData(png, "PNG");
        ASSERT_FALSE(read.isNull());
        // QImages of different formats compare unequal, so both go to ARGB32 first.
        EXPECT_EQ(read.convertToFormat(QImage::Format_ARGB32), bitmap.convertToFormat(QImage::Format_ARGB32));
        // 300 dpi in pixels per metre, as PNG stores it.
        EXPECT_EQ(read.dotsPerMeterX(), 11811);
        EXPECT_EQ(read.dotsPerMeterY(), 11811);

        const QImage grey = onWhiteAsGrey(read);
        // Scan lines are padded to 4 bytes, so the row length goes along with the width.
        EXPECT_EQ(TestDecode::readGrayImage(grey.constBits(), grey.width(), grey.height(), row.format,
                                            int(grey.bytesPerLine()))
                      .text,
                  row.decoded);
    }
}
