/*
 * These tests build a barcode view around real barcode objects and check two things: the frame it
 * takes and the pixels it paints. Frames are compared with the work area the barcode reports,
 * rounded up to whole pixels. Painting is checked by rendering the view into an image and then
 * searching that image for a colour, comparing it with another rendering or decoding it with
 * ZXing. The last test looks into the PDF and EPS data instead. A QApplication must already exist,
 * since widgets and fonts are created here.
 */
#include "Views/KWTBarcodeView.h"

#include "Barcodes/Symbologies/Code39.h"
#include "Barcodes/Symbologies/EAN128.h"
#include "Barcodes/Symbologies/EAN13.h"
#include "Bundle/Bundle.h"

#include "Decode.h"
#include "TestSupport.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QTest>

#include <ZXing/DecodeHints.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace {

// The font is set explicitly to a test font at 10 points, so the text under the bars does not
// depend on the system's default font.
template <class T>
std::shared_ptr<T> barcodeWith(const QString& content)
{
    std::shared_ptr<T> barcode = KWTDataEntry::create<T>();
    QFont font(TestSupport::loadTestFonts());
    font.setPointSizeF(10);
    barcode->setFont(font);
    barcode->setContent(content);
    return barcode;
}

// Each side is rounded up on its own, as a widget has whole pixels: 100.2 × 50 becomes 101 × 50,
// and no part of the work area is cut off.
QSize ceilSize(const QSizeF& size)
{
    return QSize(int(std::ceil(size.width())), int(std::ceil(size.height())));
}

// What the view paints, one pixel a point, on white.
QImage painted(KWTBarcodeView& view)
{
    QImage image(view.size(), QImage::Format_RGB32);
    // A new QImage holds uninitialised memory, so it has to be filled before the view draws on it.
    image.fill(Qt::white);
    view.render(&image);
    return image;
}

// The scan stops at the first match; an empty image answers false.
bool hasPixel(const QImage& image, const std::function<bool(QColor)>& test)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (test(image.pixelColor(x, y)))
                return true;
    return false;
}

// The margins accept slightly blended text: (255, 60, 60) counts as red, while a half-blended
// (255, 128, 128) does not.
bool isRed(QColor color)
{
    return color.red() > 200 && color.green() < 80 && color.blue() < 80;
}

QString barcodeViewDocumentString(const char* key)
{
    return Bundle::mainBundle().localizedString(QString::fromLatin1(key), QStringLiteral("DocumentStrings"));
}

} // namespace

TEST(KWTBarcodeView, FramesItselfToTheBarcodeAndItsAddOn)
{
    KWTBarcodeView view;
    const auto code39 = barcodeWith<Code39>(QStringLiteral("CODE39"));
    view.setBarcode(code39);
    EXPECT_EQ(view.bounds(), QRectF(QPointF(0, 0), code39->workAreaSize()));
    EXPECT_EQ(view.size(), ceilSize(code39->workAreaSize()));

    // The add-on widens the frame: the whole EAN-13 with its EAN-5 is painted inside it and scans.
    const auto ean = barcodeWith<EAN13>(QStringLiteral("400638133393"));
    ean->setAddOnContent(QStringLiteral("52495"));
    ean->setBarWidth(3);   // three pixels a module when painted at one pixel a point
    view.setBarcode(ean);
    view.setDrawForExport(true);
    const QSizeF withAddOn = ean->workAreaSizeWithAddOn();
    EXPECT_GT(withAddOn.width(), ean->workAreaSize().width());
    EXPECT_EQ(view.bounds(), QRectF(QPointF(0, 0), withAddOn));
    EXPECT_EQ(view.size(), ceilSize(withAddOn));

    const QImage grey = painted(view).convertToFormat(QImage::Format_Grayscale8);
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::EAN13);
    // With Require, ZXing rejects an EAN-13 whose add-on it cannot read, so a valid reading proves
    // that both parts were painted within the frame.
    hints.setEanAddOnSymbol(ZXing::EanAddOnSymbol::Require);
    // The stride is passed on its own because QImage pads its rows to multiples of four bytes, so
    // it can exceed the width.
    const TestDecode::Reading reading = TestDecode::readGrayImageWithHints(
        grey.constBits(), grey.width(), grey.height(), hints, int(grey.bytesPerLine()));
    ASSERT_TRUE(reading.isValid) << reading.error;
    EXPECT_EQ(reading.text, "4006381333931 52495");

    // A validation message takes the default frame whatever the work area, in red.
    const auto invalid = barcodeWith<EAN128>(QStringLiteral("01234"));   // no application identifier
    ASSERT_FALSE(invalid->validatedErrorString().isEmpty());
    view.setBarcode(invalid);
    EXPECT_EQ(view.bounds(), QRectF(0, 0, 160, 160));
    EXPECT_TRUE(hasPixel(painted(view), isRed));
}

TEST(KWTBarcodeView, ShowsThePlaceholderOrTheMultipleSelectionTextInGrey)
{
    KWTBarcodeView view;
    EXPECT_EQ(view.bounds(), QRectF(0, 0, 160, 160));
    EXPECT_EQ(view.noBarcodeText(), barcodeViewDocumentString("PleaseSelectABarcode"));
    // A failed lookup could hand back the key on both sides of the comparison above; this makes
    // sure a real translation was found.
    EXPECT_NE(view.noBarcodeText(), QStringLiteral("PleaseSelectABarcode"));
    const QImage placeholder = painted(view);
    // White paper has a red value of 255 and fails the limit of 230, so a match means something
    // was drawn.
    auto isGreyText = [](QColor color) { return color.red() < 230 && color == color.toRgb() && !isRed(color); };
    EXPECT_TRUE(hasPixel(placeholder, isGreyText));
    EXPECT_FALSE(hasPixel(placeholder, isRed));

    // The multiple-selection text is exactly the placeholder drawn with that text.
    view.setMultiplySelection(true);
    EXPECT_TRUE(view.placeHolderIsMultiplySelection());
    const QImage multiple = painted(view);
    EXPECT_NE(multiple, placeholder);
    KWTBarcodeView reference;
    reference.setNoBarcodeText(barcodeViewDocumentString("MultiplySelection"));
    EXPECT_EQ(painted(reference), multiple);

    // A barcode is drawn whatever the placeholder mode.
    const auto code39 = barcodeWith<Code39>(QStringLiteral("CODE39"));
    // Multiple selection is still switched on here, yet the frame follows the barcode.
    view.setBarcode(code39);
    EXPECT_EQ(view.bounds(), QRectF(QPointF(0, 0), code39->workAreaSize()));
}

TEST(KWTBarcodeView, ReframesOnlyWhenAskedOrWhenTheSelectionModeChanges)
{
    const auto code39 = barcodeWith<Code39>(QStringLiteral("CODE39"));
    KWTBarcodeView view(code39);
    const QSize framed = ceilSize(code39->workAreaSize());
    ASSERT_EQ(view.size(), framed);

    // The view does not observe its barcode: a wider symbol shows after setNeedsUpdate().
    code39->setBarWidth(code39->barWidth() * 2);
    // The symbol must outgrow even the rounded-up width, or the unchanged size below would prove
    // nothing.
    ASSERT_GT(code39->workAreaSize().width(), double(framed.width()));
    EXPECT_EQ(view.size(), framed);
    view.setNeedsUpdate();
    EXPECT_EQ(view.size(), ceilSize(code39->workAreaSize()));

    // The same selection mode again changes nothing; a new one re-frames.
    view.resize(10, 10);
    view.setMultiplySelection(false);
    EXPECT_EQ(view.size(), QSize(10, 10));
    view.setMultiplySelection(true);
    EXPECT_EQ(view.size(), ceilSize(code39->workAreaSize()));
}

TEST(KWTBarcodeView, DrawsTheFocusRingOnlyOnScreenWithFocus)
{
    KWTBarcodeView view(barcodeWith<Code39>(QStringLiteral("CODE39")));
    const QColor ring = view.palette().color(QPalette::Highlight);
    // The comparison is exact, so pixels blended with the highlight colour do not count.
    auto hasRing = [&](const QImage& image) { return hasPixel(image, [&](QColor color) { return color == ring; }); };
    view.show();
    // A widget reports focus only while its window is active, and focus arrives through the event
    // loop, hence the activation here and the wait below.
    QApplication::setActiveWindow(&view);
    view.setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.hasFocus(); }));
    EXPECT_TRUE(hasRing(painted(view)));
    // The view keeps its focus during this step, so the missing ring can come only from the export
    // flag.
    view.setDrawForExport(true);
    EXPECT_FALSE(hasRing(painted(view)));
    view.setDrawForExport(false);
    view.clearFocus();
    EXPECT_FALSE(hasRing(painted(view)));
}

TEST(KWTBarcodeView, PdfAndEpsOfARectangleHaveExactlyItsSize)
{
    KWTBarcodeView view(barcodeWith<Code39>(QStringLiteral("CODE39")));
    const QRectF canvas(0, 0, 100, 50);
    const QString pdf = QString::fromLatin1(view.dataWithPDFInsideRect(canvas));
    // The pattern allows for white space inside the brackets but fixes the four numbers.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("/MediaBox \\[\\s*0 0 100 50\\s*\\]")).match(pdf).hasMatch());
    const QByteArray eps = view.dataWithEPSInsideRect(canvas);
    EXPECT_TRUE(eps.startsWith("%!PS-Adobe-3.0 EPSF-3.0"));
    // The closing newline pins the last number, so a height of 500 would not match.
    EXPECT_TRUE(eps.contains("%%BoundingBox: 0 0 100 50\n"));
}
