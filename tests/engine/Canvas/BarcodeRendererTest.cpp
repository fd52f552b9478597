#include "Barcodes/Canvas/BarcodeRenderer.h"
#include "Barcodes/Matrix/DataMatrix.h"
#include "Barcodes/Matrix/QR.h"
#include "Barcodes/Symbologies/Code39.h"
#include "Barcodes/Symbologies/CodeTwoOfFiveInterleaved.h"

#include "Decode.h"
#include "TestSupport.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <thread>

namespace {

using ZXing::BarcodeFormat;
using BarcodeMaker = std::function<std::shared_ptr<KWTGenericBarcode>()>;

BarcodeRenderer::Options exportOptions()
{
    BarcodeRenderer::Options options;
    options.drawForExport = true;
    return options;
}

std::shared_ptr<KWTGenericBarcode> prepared(std::shared_ptr<KWTGenericBarcode> barcode, const QString& content)
{
    QFont font(TestSupport::loadTestFonts());
    font.setPointSizeF(10);
    barcode->setFont(font);
    barcode->setCalculateChecksum(false);
    barcode->setContent(content);
    return barcode;
}

// The image on white, as grey levels, read by zxing-cpp.
TestDecode::Reading readImage(const QImage& image, BarcodeFormat format)
{
    QImage onWhite(image.size(), QImage::Format_RGB32);
    onWhite.fill(Qt::white);
    {
        QPainter painter(&onWhite);
        painter.drawImage(0, 0, image);
    }
    const QImage grey = onWhite.convertToFormat(QImage::Format_Grayscale8);
    return TestDecode::readGrayImage(grey.constBits(), grey.width(), grey.height(), format,
                                     int(grey.bytesPerLine()));
}

// Share of pixels that are clearly red.
bool hasRedPixels(const QImage& image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x) {
            const QColor color = rgb.pixelColor(x, y);
            if (color.red() > 200 && color.green() < 80 && color.blue() < 80)
                return true;
        }
    return false;
}

bool hasDarkPixels(const QImage& image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x)
            if (qGray(rgb.pixel(x, y)) < 60)
                return true;
    return false;
}

QString runTool(const QString& program, const QStringList& arguments, int* status = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000))
        return {};
    if (status)
        *status = process.exitCode();
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString writeTemporary(const QTemporaryDir& folder, const QString& name, const QByteArray& data)
{
    const QString path = folder.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
        return {};
    return path;
}

struct SymbolCase
{
    const char* name;
    BarcodeMaker make;
    const char* content;
    BarcodeFormat format;
};

const SymbolCase symbolCases[] = {
    {"QRCode", [] { return std::shared_ptr<KWTGenericBarcode>(KWTDataEntry::create<QR>()); }, "Stavelo 1234 caf\xc3\xa9",
     BarcodeFormat::QRCode},
    {"DataMatrix", [] { return std::shared_ptr<KWTGenericBarcode>(KWTDataEntry::create<DataMatrix>()); },
     "Stavelo 1234", BarcodeFormat::DataMatrix},
    {"Code39", [] { return std::shared_ptr<KWTGenericBarcode>(KWTDataEntry::create<Code39>()); }, "CODE 39-TEST",
     BarcodeFormat::Code39},
    {"Interleaved2of5", [] { return std::shared_ptr<KWTGenericBarcode>(KWTDataEntry::create<CodeTwoOfFiveInterleaved>()); },
     "12345678", BarcodeFormat::ITF},
};

class RenderedSymbol : public testing::TestWithParam<SymbolCase>
{
};

} // namespace

TEST_P(RenderedSymbol, DecodesFromA300DpiBitmap)
{
    const SymbolCase& row = GetParam();
    const auto barcode = prepared(row.make(), QString::fromUtf8(row.content));
    ASSERT_TRUE(BarcodeRenderer::messageForBarcode(barcode.get()).isEmpty());
    const QImage image = BarcodeRenderer::image(barcode.get(), 300, exportOptions());
    const QSizeF area = barcode->workAreaSizeWithAddOn();
    EXPECT_NEAR(image.width(), area.width() * 300 / 72, 1.0);
    EXPECT_NEAR(image.height(), area.height() * 300 / 72, 1.0);
    const TestDecode::Reading reading = readImage(image, row.format);
    ASSERT_TRUE(reading.isValid) << reading.error;
    EXPECT_EQ(reading.text, row.content);
}

INSTANTIATE_TEST_SUITE_P(Symbologies, RenderedSymbol, testing::ValuesIn(symbolCases),
                         [](const testing::TestParamInfo<SymbolCase>& info) { return std::string(info.param.name); });

TEST(BarcodeRenderer, PdfOfAQRCodeRasterisedByPopplerDecodes)
{
    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    ASSERT_FALSE(pdftoppm.isEmpty()) << "poppler-utils is missing";
    const auto barcode = prepared(KWTDataEntry::create<QR>(), QStringLiteral("https://example.com/stavelo?id=42"));
    const QByteArray pdf = BarcodeRenderer::pdfData(barcode.get(), exportOptions());
    ASSERT_FALSE(pdf.isEmpty());
    QTemporaryDir folder;
    const QString path = writeTemporary(folder, QStringLiteral("qr.pdf"), pdf);
    int status = -1;
    runTool(pdftoppm, {QStringLiteral("-r"), QStringLiteral("600"), QStringLiteral("-png"), QStringLiteral("-singlefile"),
                       path, folder.filePath(QStringLiteral("qr"))},
            &status);
    ASSERT_EQ(status, 0);
    const QImage page(folder.filePath(QStringLiteral("qr.png")));
    ASSERT_FALSE(page.isNull());
    const TestDecode::Reading reading = readImage(page, BarcodeFormat::QRCode);
    ASSERT_TRUE(reading.isValid) << reading.error;
    EXPECT_EQ(reading.text, "https://example.com/stavelo?id=42");
}

TEST(BarcodeRenderer, PdfPageAndEpsBoundingBoxAreTheFrame)
{
    // A barcode with a validation message always takes the 160 × 160 pt frame.
    const auto invalid = prepared(KWTDataEntry::create<Code39>(), QStringLiteral("ABC"));
    invalid->setValidatedErrorString(QStringLiteral("The content is not valid."));
    const QByteArray pdf = BarcodeRenderer::pdfData(invalid.get(), exportOptions());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("/MediaBox \\[\\s*0 0 160 160\\s*\\]"))
                    .match(QString::fromLatin1(pdf)).hasMatch());
    const QByteArray eps = BarcodeRenderer::epsData(invalid.get(), exportOptions());
    EXPECT_TRUE(eps.startsWith("%!PS-Adobe-3.0 EPSF-3.0"));
    EXPECT_TRUE(eps.contains("%%BoundingBox: 0 0 160 160"));

    // A valid one takes its work area, fractions included.
    const auto barcode = prepared(KWTDataEntry::create<Code39>(), QStringLiteral("ABC"));
    const QSizeF area = barcode->workAreaSizeWithAddOn();
    const QRegularExpressionMatch box = QRegularExpression(
        QStringLiteral("/MediaBox \\[\\s*0 0 ([0-9.]+) ([0-9.]+)\\s*\\]"))
        .match(QString::fromLatin1(BarcodeRenderer::pdfData(barcode.get(), exportOptions())));
    ASSERT_TRUE(box.hasMatch());
    EXPECT_NEAR(box.captured(1).toDouble(), area.width(), 0.01);
    EXPECT_NEAR(box.captured(2).toDouble(), area.height(), 0.01);
}

TEST(BarcodeRenderer, PdfEmbedsTheCaptionFontUnlessTextBecomesOutlines)
{
    const QString pdffonts = QStandardPaths::findExecutable(QStringLiteral("pdffonts"));
    ASSERT_FALSE(pdffonts.isEmpty()) << "poppler-utils is missing";
    QTemporaryDir folder;
    for (const bool outlines : {false, true}) {
        const auto barcode = prepared(KWTDataEntry::create<Code39>(), QStringLiteral("ABC123"));
        barcode->setConvertTextToVector(outlines);
        const QString path = writeTemporary(folder, outlines ? QStringLiteral("o.pdf") : QStringLiteral("t.pdf"),
                                            BarcodeRenderer::pdfData(barcode.get(), exportOptions()));
        const QString listing = runTool(pdffonts, {path});
        // pdffonts prints two header lines, then one line per font.
        const qsizetype fonts = listing.split(u'\n', Qt::SkipEmptyParts).size() - 2;
        if (outlines) {
            EXPECT_EQ(fonts, 0) << listing.toStdString();
        } else {
            EXPECT_GE(fonts, 1) << listing.toStdString();
            EXPECT_TRUE(listing.contains(QStringLiteral("DejaVu"))) << listing.toStdString();
        }
    }
}

TEST(BarcodeRenderer, ShowsMessagesInRedInTheDefaultFrame)
{
    const auto invalid = prepared(KWTDataEntry::create<Code39>(), QStringLiteral("ABC"));
    invalid->setValidatedErrorString(QStringLiteral("The content is not valid."));
    // Data far beyond the largest QR Code (2953 bytes at level L).
    const auto tooLong = prepared(KWTDataEntry::create<QR>(), QString(4000, u'x'));
    ASSERT_FALSE(tooLong->encodingErrorString().isEmpty());
    for (const auto& barcode : {invalid, tooLong}) {
        EXPECT_EQ(BarcodeRenderer::frameForBarcode(barcode.get()), QRectF(0, 0, 160, 160));
        const QImage image = BarcodeRenderer::image(barcode.get(), 72, exportOptions());
        EXPECT_EQ(image.size(), QSize(160, 160));
        EXPECT_TRUE(hasRedPixels(image));
        EXPECT_FALSE(hasDarkPixels(image));
    }
}

TEST(BarcodeRenderer, PlaceholderIsGreyText)
{
    BarcodeRenderer::Options options;
    options.noBarcodeText = QStringLiteral("Please select a barcode");
    const QImage image = BarcodeRenderer::image(nullptr, 72, options);
    EXPECT_EQ(image.size(), QSize(160, 160));
    EXPECT_FALSE(hasRedPixels(image));
    EXPECT_FALSE(hasDarkPixels(image));
    bool hasText = false;
    for (int y = 0; y < image.height() && !hasText; ++y)
        for (int x = 0; x < image.width() && !hasText; ++x)
            hasText = qGray(image.pixel(x, y)) < 230;
    EXPECT_TRUE(hasText);
}

TEST(BarcodeRenderer, DrawsOnAWorkerThreadWhileTheMainThreadDraws)
{
    auto drawMany = [](int count, bool* allRead) {
        *allRead = true;
        for (int index = 0; index < count; ++index) {
            const std::string content = "T" + std::to_string(index);
            const auto barcode = prepared(KWTDataEntry::create<QR>(), QString::fromStdString(content));
            const QImage image = BarcodeRenderer::image(barcode.get(), 150, exportOptions());
            const auto withCaption = prepared(KWTDataEntry::create<Code39>(), QString::fromStdString(content));
            BarcodeRenderer::pdfData(withCaption.get(), exportOptions());
            if (readImage(image, BarcodeFormat::QRCode).text != content)
                *allRead = false;
        }
    };
    bool workerRead = false;
    bool mainRead = false;
    std::thread worker(drawMany, 50, &workerRead);
    drawMany(20, &mainRead);
    worker.join();
    EXPECT_TRUE(workerRead);
    EXPECT_TRUE(mainRead);
}
