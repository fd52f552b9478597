#include "Barcodes/Canvas/BarcodeRenderer.h"
#include "Barcodes/Canvas/RasterBands.h"
#include "Barcodes/Matrix/DataMatrix.h"
#include "Barcodes/Matrix/QR.h"
#include "Barcodes/Symbologies/Code128.h"
#include "Barcodes/Symbologies/EAN13.h"

#include "Decode.h"
#include "TestSupport.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <string>

namespace {

// A band wider than any bitmap: everything in one pass, as Qt draws it.
constexpr int onePass = std::numeric_limits<int>::max();

std::shared_ptr<KWTGenericBarcode> bandsBarcode(std::shared_ptr<KWTGenericBarcode> barcode, const QString& content)
{
    QFont font(TestSupport::loadTestFonts());
    font.setPointSizeF(10);
    barcode->setFont(font);
    barcode->setCalculateChecksum(false);
    barcode->setContent(content);
    return barcode;
}

QImage bandsImage(const KWTGenericBarcode& barcode, double dotsPerInch, int bandWidth)
{
    BarcodeRenderer::Options options;
    options.drawForExport = true;
    options.rasterBandWidth = bandWidth;
    return BarcodeRenderer::image(&barcode, dotsPerInch, options);
}

// Where two bitmaps of one size differ: the count of pixels and the first of them.
std::string differingPixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size() || a.format() != b.format())
        return "different sizes or formats";
    qint64 count = 0;
    QPoint first(-1, -1);
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y)) {
                if (count++ == 0)
                    first = QPoint(x, y);
            }
        }
    }
    if (count == 0)
        return {};
    return std::to_string(count) + " pixels, the first at " + std::to_string(first.x()) + ", "
           + std::to_string(first.y());
}

struct BandCase
{
    const char* name;
    std::function<std::shared_ptr<KWTGenericBarcode>()> make;
    double dotsPerInch;
};

// Qt draws caption glyphs of more than 64 pixels as outlines and smaller ones from its glyph
// cache (10 pt: above and below 460 dpi); bars narrower than a pixel are filled as one path.
const BandCase bandCases[] = {
    {"EAN13WithEAN5CaptionAsOutlines",
     [] {
         auto barcode = bandsBarcode(KWTDataEntry::create<EAN13>(), QStringLiteral("400638133393"));
         barcode->setAddOnContent(QStringLiteral("52495"));
         return barcode;
     },
     600},
    {"EAN13WithEAN2InAnotherInkOnABackground",
     [] {
         auto barcode = bandsBarcode(KWTDataEntry::create<EAN13>(), QStringLiteral("400638133393"));
         barcode->setAddOnContent(QStringLiteral("12"));
         barcode->setShouldDrawBackground(true);
         barcode->setBackgroundColor(QColor(255, 250, 200));
         barcode->addOn()->setBarColor(QColor(160, 0, 40, 200));
         return barcode;
     },
     300},
    {"Code128BarsNarrowerThanAPixel",
     [] { return bandsBarcode(KWTDataEntry::create<Code128>(), QStringLiteral("0123456789").repeated(4)); }, 50},
    {"Code128CaptionFromTheGlyphCache",
     [] { return bandsBarcode(KWTDataEntry::create<Code128>(), QStringLiteral("Order 4711/0815-2026")); }, 300},
    {"Code128TranslucentCaptionAsOutlines",
     [] {
         auto barcode = bandsBarcode(KWTDataEntry::create<Code128>(), QStringLiteral("Order 4711/0815-2026"));
         barcode->setBarColor(QColor(0, 64, 160, 160));
         return barcode;
     },
     600},
    {"QRCode", [] { return bandsBarcode(KWTDataEntry::create<QR>(), QStringLiteral("Stavelo 1234")); }, 300},
    {"DataMatrix", [] { return bandsBarcode(KWTDataEntry::create<DataMatrix>(), QStringLiteral("Stavelo 1234")); },
     300},
};

class BandedBitmap : public testing::TestWithParam<BandCase>
{
};

} // namespace

// Bands of a few pixels cut through bars and glyphs everywhere; every pixel must still be the
// one a single pass draws.
TEST_P(BandedBitmap, HasThePixelsOfOnePass)
{
    const BandCase& row = GetParam();
    const auto barcode = row.make();
    ASSERT_TRUE(BarcodeRenderer::messageForBarcode(barcode.get()).isEmpty());
    const QImage reference = bandsImage(*barcode, row.dotsPerInch, onePass);
    ASSERT_FALSE(reference.isNull());
    for (const int bandWidth : {3, 40}) {
        SCOPED_TRACE(bandWidth);
        ASSERT_GT(reference.width(), bandWidth);
        EXPECT_EQ(differingPixels(bandsImage(*barcode, row.dotsPerInch, bandWidth), reference), "");
    }
}

INSTANTIATE_TEST_SUITE_P(Symbologies, BandedBitmap, testing::ValuesIn(bandCases),
                         [](const testing::TestParamInfo<BandCase>& info) { return std::string(info.param.name); });

// A long symbol at print resolution: many bands, caption glyphs as outlines.
TEST(RasterBands, LongCode128AtPrintResolutionIsOnePassAndDecodes)
{
    const QString digits = QStringLiteral("0123456789").repeated(20);
    const auto barcode = bandsBarcode(KWTDataEntry::create<Code128>(), digits);
    const QImage banded = bandsImage(*barcode, 600, RasterBands::defaultBandWidth);
    ASSERT_GT(banded.width(), 20 * RasterBands::defaultBandWidth);
    EXPECT_EQ(differingPixels(banded, bandsImage(*barcode, 600, onePass)), "");

    QImage grey(banded.size(), QImage::Format_RGB32);
    grey.fill(Qt::white);
    {
        QPainter painter(&grey);
        painter.drawImage(0, 0, banded);
    }
    grey = grey.convertToFormat(QImage::Format_Grayscale8);
    const TestDecode::Reading reading = TestDecode::readGrayImage(
        grey.constBits(), grey.width(), grey.height(), ZXing::BarcodeFormat::Code128, int(grey.bytesPerLine()));
    ASSERT_TRUE(reading.isValid) << reading.error;
    EXPECT_EQ(reading.text, digits.toStdString());
}

// Where a caller clips, bands would meet its clip: the caller's painter draws in one pass and
// keeps its clip.
TEST(RasterBands, LeavesAClippedPainterAsItWas)
{
    QImage banded(600, 20, QImage::Format_ARGB32_Premultiplied);
    banded.fill(Qt::transparent);
    QImage reference = banded;
    const QRectF bars[] = {QRectF(10.3, 2, 0.4, 16), QRectF(11.1, 2, 0.7, 16), QRectF(300.2, 2, 250.5, 16)};
    const QRect clip(0, 0, 400, 20);
    auto draw = [&](QImage& image, bool banded) {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setClipRect(clip);
        if (banded) {
            RasterBands::fillRects(painter, bars, Qt::black, 7);
            EXPECT_TRUE(painter.hasClipping());
            EXPECT_EQ(painter.clipBoundingRect(), QRectF(clip));
        } else {
            QPainterPath path;
            for (const QRectF& bar : bars)
                path.addRect(bar);
            path.setFillRule(Qt::WindingFill);
            painter.fillPath(path, Qt::black);
        }
    };
    draw(banded, true);
    draw(reference, false);
    EXPECT_EQ(differingPixels(banded, reference), "");
}
