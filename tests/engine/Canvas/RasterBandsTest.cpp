#include "Barcodes/Canvas/RasterBands.h"
#include "Barcodes/Canvas/BarcodeRenderer.h"
#include "Barcodes/Symbologies/Code128.h"
#include "Barcodes/Symbologies/EAN13.h"

#include "CanvasTestSupport.h"
#include "Decode.h"
#include "TestSupport.h"

#include <QGlyphRun>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

// A band wider than any bitmap: everything in one pass, as Qt draws it.
constexpr int onePass = std::numeric_limits<int>::max();

// Bands of the width however few the shapes.
RasterBands::Settings bandsOf(int width)
{
    return RasterBands::Settings{width, 0};
}

// As files are drawn, with their bands.
BarcodeRenderer::Options fileOptions()
{
    BarcodeRenderer::Options options;
    options.drawForExport = true;
    return options;
}

BarcodeRenderer::Options bandsOptions(int bandWidth)
{
    BarcodeRenderer::Options options = fileOptions();
    options.rasterBands = bandsOf(bandWidth);
    return options;
}

QImage bandsImage(const KWTGenericBarcode& barcode, double dotsPerInch, int bandWidth)
{
    return BarcodeRenderer::image(&barcode, dotsPerInch, bandsOptions(bandWidth));
}

// Where two bitmaps of one size differ: the count of pixels and the first of them.
std::string differingPixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size() || a.format() != b.format())
        return "different sizes or formats";
    qint64 count = 0;
    QPoint first(-1, -1);
    for (int y = 0; y < a.height(); ++y) {
        if (std::memcmp(a.constScanLine(y), b.constScanLine(y), size_t(a.bytesPerLine())) == 0)
            continue;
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
// cache (10 pt: above and below 460 dpi); bars narrower than a pixel, with fractional edges, are
// filled as one path.
const BandCase bandCases[] = {
    {"EAN13WithEAN5CaptionAsOutlines",
     [] {
         auto barcode = withTestCaption(KWTDataEntry::create<EAN13>(), QStringLiteral("400638133393"));
         barcode->setAddOnContent(QStringLiteral("52495"));
         return barcode;
     },
     600},
    {"EAN13WithEAN2InAnotherInkOnABackground",
     [] {
         auto barcode = withTestCaption(KWTDataEntry::create<EAN13>(), QStringLiteral("400638133393"));
         barcode->setAddOnContent(QStringLiteral("12"));
         barcode->setShouldDrawBackground(true);
         barcode->setBackgroundColor(QColor(255, 250, 200));
         barcode->addOn()->setBarColor(QColor(160, 0, 40, 200));
         return barcode;
     },
     300},
    {"EAN13BarsNarrowerThanAPixel",
     [] { return withTestCaption(KWTDataEntry::create<EAN13>(), QStringLiteral("400638133393")); }, 61},
    {"Code128BarsNarrowerThanAPixel",
     [] { return withTestCaption(KWTDataEntry::create<Code128>(), QStringLiteral("0123456789").repeated(4)); }, 50},
    {"Code128CaptionFromTheGlyphCache",
     [] { return withTestCaption(KWTDataEntry::create<Code128>(), QStringLiteral("Order 4711/0815-2026")); }, 300},
    {"Code128TranslucentCaptionAsOutlines",
     [] {
         auto barcode = withTestCaption(KWTDataEntry::create<Code128>(), QStringLiteral("Order 4711/0815-2026"));
         barcode->setBarColor(QColor(0, 64, 160, 160));
         return barcode;
     },
     600},
    // A text wider than the symbol is shrunk to it: glyphs under a scale of their own.
    {"Code128InfoTextShrunkToTheSymbol",
     [] {
         auto barcode = withTestCaption(KWTDataEntry::create<Code128>(), QStringLiteral("4711"));
         barcode->setInfoString(QStringLiteral("Warehouse 7, shelf 12, crate 0815: handle with care"));
         return barcode;
     },
     600},
};

class BandedBitmap : public testing::TestWithParam<BandCase>
{
};

} // namespace

// Bands of a few pixels cut through bars and glyphs everywhere; a band as wide as the bitmap and
// one a pixel narrower meet the edge where banding starts. Every pixel must still be the one a
// single pass draws.
TEST_P(BandedBitmap, HasThePixelsOfOnePass)
{
    const BandCase& row = GetParam();
    const auto barcode = row.make();
    ASSERT_TRUE(BarcodeRenderer::messageForBarcode(barcode.get()).isEmpty());
    const QImage reference = bandsImage(*barcode, row.dotsPerInch, onePass);
    ASSERT_FALSE(reference.isNull());
    for (const int bandWidth : {3, 40, reference.width() - 1, reference.width()}) {
        SCOPED_TRACE(bandWidth);
        EXPECT_EQ(differingPixels(bandsImage(*barcode, row.dotsPerInch, bandWidth), reference), "");
    }
}

INSTANTIATE_TEST_SUITE_P(Symbologies, BandedBitmap, testing::ValuesIn(bandCases),
                         [](const testing::TestParamInfo<BandCase>& info) { return std::string(info.param.name); });

// A caller's painter that turns the barcode: bars no longer apart on the device, glyphs turned
// with them.
TEST(RasterBands, TurnedBarcodeHasThePixelsOfOnePass)
{
    auto barcode = withTestCaption(KWTDataEntry::create<EAN13>(), QStringLiteral("400638133393"));
    barcode->setAddOnContent(QStringLiteral("52495"));
    const QSizeF frame = BarcodeRenderer::frameForBarcode(barcode.get()).size();
    const struct
    {
        double degrees;
        double scale;
    } turns[] = {{90, 2.6}, {17, 4.2}, {-33, 1.3}};
    for (const auto& turn : turns) {
        SCOPED_TRACE(turn.degrees);
        auto draw = [&](int bandWidth) {
            QImage image(int(frame.width() * turn.scale * 1.5), int(frame.width() * turn.scale * 1.5),
                         QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
            QPainter painter(&image);
            painter.translate(image.width() / 2.0 + 0.37, image.height() / 2.0 + 0.61);
            painter.rotate(turn.degrees);
            painter.scale(turn.scale, turn.scale);
            painter.translate(-frame.width() / 2, -frame.height() / 2);
            BarcodeRenderer::draw(painter, barcode.get(), bandsOptions(bandWidth));
            return image;
        };
        const QImage reference = draw(onePass);
        for (const int bandWidth : {5, 64})
            EXPECT_EQ(differingPixels(draw(bandWidth), reference), "") << bandWidth;
    }
}

namespace {

// Bars of fractional widths and edges, two overlapping, two straddling the edges of bands of 4
// and 16, one wholly and one partly outside the bitmap.
const QRectF bandsBars[] = {
    QRectF(1.3, 2.2, 0.45, 30.5),  QRectF(2.05, 2.2, 0.7, 30.5),   QRectF(3.4, 6.75, 1.0, 20.0),
    QRectF(3.9, 6.75, 2.35, 24.1), QRectF(15.2, 1.5, 1.7, 33.3),   QRectF(31.55, 3.2, 0.3, 25.0),
    QRectF(-9.0, 0, 4.5, 40),      QRectF(-1.25, 10.5, 2.0, 10.0), QRectF(58.6, 4.4, 12.0, 20.0),
};

struct BandsTransform
{
    const char* name;
    QTransform transform;
};

const BandsTransform bandsTransforms[] = {
    {"identity", QTransform()},
    {"scaled and moved by fractions", QTransform::fromScale(1.37, 0.83) * QTransform::fromTranslate(0.29, 3.61)},
    {"flipped upwards", QTransform(0.9, 0, 0, -1.1, 2.4, 44.7)},
    {"turned by 90 degrees", QTransform().translate(45.3, 1.2).rotate(90)},
    {"turned by 23 degrees", QTransform().translate(12.5, -4.3).rotate(23)},
    {"sheared", QTransform(1, 0, 0.4, 1, 0.5, 0)},
};

QImage bandsCanvas()
{
    QImage image(64, 48, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(250, 245, 230));
    return image;
}

// Glyphs of a serif face, overlapping and at fractional positions, at a size the raster engine
// draws as outlines (large) or from its glyph cache (small).
QGlyphRun bandsGlyphRun(double pixelSize)
{
    const QRawFont font(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf"), pixelSize);
    QGlyphRun run;
    run.setRawFont(font);
    const QList<quint32> glyphs = font.glyphIndexesForString(QStringLiteral("W@g&Qj%"));
    QList<QPointF> positions;
    for (qsizetype index = 0; index < glyphs.size(); ++index)
        positions.append(QPointF(-3.3 + double(index) * pixelSize * 0.55, pixelSize * (0.8 + 0.07 * double(index))));
    run.setGlyphIndexes(glyphs);
    run.setPositions(positions);
    return run;
}

class BandedShapes : public testing::TestWithParam<BandsTransform>
{
};

} // namespace

TEST_P(BandedShapes, BarsHaveThePixelsOfOnePathFilledByQt)
{
    const QColor ink(20, 40, 120, 170);
    QImage reference = bandsCanvas();
    {
        QPainter painter(&reference);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setTransform(GetParam().transform);
        QPainterPath path;
        for (const QRectF& bar : bandsBars)
            path.addRect(bar);
        path.setFillRule(Qt::WindingFill);
        painter.fillPath(path, ink);
    }
    for (const int bandWidth : {1, 4, 16}) {
        QImage banded = bandsCanvas();
        {
            QPainter painter(&banded);
            painter.setRenderHint(QPainter::Antialiasing, true);
            painter.setTransform(GetParam().transform);
            RasterBands::fillRects(painter, bandsBars, ink, bandsOf(bandWidth));
        }
        EXPECT_EQ(differingPixels(banded, reference), "") << "bands of " << bandWidth;
    }
}

TEST_P(BandedShapes, GlyphsHaveThePixelsOfOneRunDrawnByQt)
{
    const QColor ink(120, 20, 40, 190);
    // 40 pixels and more: outlines; 12: the glyph cache.
    for (const double pixelSize : {40.0, 71.5, 12.0}) {
        const QGlyphRun run = bandsGlyphRun(pixelSize);
        auto draw = [&](const std::function<void(QPainter&)>& glyphs) {
            QImage image(int(pixelSize * 4.2), int(pixelSize * 3), QImage::Format_ARGB32_Premultiplied);
            image.fill(QColor(250, 245, 230));
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing, true);
            painter.setRenderHint(QPainter::TextAntialiasing, true);
            painter.setPen(ink);
            painter.setTransform(GetParam().transform);
            glyphs(painter);
            return image;
        };
        const QImage reference = draw([&](QPainter& painter) { painter.drawGlyphRun(QPointF(0, 0), run); });
        for (const int bandWidth : {2, 7, 32}) {
            const QImage banded =
                draw([&](QPainter& painter) { RasterBands::drawGlyphRun(painter, run, bandsOf(bandWidth)); });
            EXPECT_EQ(differingPixels(banded, reference), "") << pixelSize << " pixels, bands of " << bandWidth;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Transforms, BandedShapes, testing::ValuesIn(bandsTransforms),
                         [](const testing::TestParamInfo<BandsTransform>& info) {
                             std::string name;
                             for (const char* c = info.param.name; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c)))
                                     name += *c;
                             return name;
                         });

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
            RasterBands::fillRects(painter, bars, Qt::black, bandsOf(7));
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

// A bitmap of two device pixels to the point: its painter's coordinates are not its pixels.
TEST(RasterBands, BitmapOfTwoPixelsToThePointHasThePixelsOfOnePass)
{
    const QRectF bars[] = {QRectF(3.3, 2, 0.4, 16), QRectF(4.1, 2, 0.7, 16), QRectF(20.6, 3, 9.3, 14)};
    const QColor ink(0, 0, 0, 150);
    const QGlyphRun run = bandsGlyphRun(15);
    auto draw = [&](bool banded) {
        QImage image(160, 80, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(2);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(ink);
        if (banded) {
            RasterBands::fillRects(painter, bars, ink, bandsOf(5));
            RasterBands::drawGlyphRun(painter, run, bandsOf(5));
        } else {
            QPainterPath path;
            for (const QRectF& bar : bars)
                path.addRect(bar);
            path.setFillRule(Qt::WindingFill);
            painter.fillPath(path, ink);
            painter.drawGlyphRun(QPointF(0, 0), run);
        }
        return image;
    };
    EXPECT_EQ(differingPixels(draw(true), draw(false)), "");
}

namespace {

// A paint engine other than the raster engine (a PDF or a picture, say) that notes what reaches
// it: a file keeps every clip and every fill it is given.
class BandsRecordingEngine : public QPaintEngine
{
public:
    BandsRecordingEngine()
        : QPaintEngine(QPaintEngine::AllFeatures)
    {
    }
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState& state) override
    {
        if (state.state() & (DirtyClipRegion | DirtyClipPath | DirtyClipEnabled))
            ++clipChanges;
    }
    void drawPath(const QPainterPath& path) override { paths.push_back(path); }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override { }
    void drawTextItem(const QPointF&, const QTextItem&) override { ++textItems; }
    Type type() const override { return QPaintEngine::User; }

    int clipChanges = 0;
    int textItems = 0;
    std::vector<QPainterPath> paths;
};

class BandsRecordingDevice : public QPaintDevice
{
public:
    QPaintEngine* paintEngine() const override { return &engine; }
    mutable BandsRecordingEngine engine;

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth: return 2000;
        case PdmHeight: return 100;
        case PdmWidthMM: return 706;
        case PdmHeightMM: return 35;
        case PdmNumColors: return std::numeric_limits<int>::max();
        case PdmDepth: return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 72;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        }
        return 0;
    }
};

} // namespace

// Another paint engine gets the bars as one path and the glyphs as one run, never a clip.
TEST(RasterBands, OtherPaintEnginesGetOnePassWithoutClips)
{
    std::vector<QRectF> bars;
    for (int index = 0; index < 200; ++index)
        bars.emplace_back(double(index) * 9.5, 10, 3.25, 60);
    BandsRecordingDevice device;
    {
        QPainter painter(&device);
        RasterBands::fillRects(painter, bars, Qt::black, bandsOf(16));
        RasterBands::drawGlyphRun(painter, bandsGlyphRun(300), bandsOf(16));
    }
    EXPECT_EQ(device.engine.clipChanges, 0);
    ASSERT_EQ(device.engine.paths.size(), size_t(1));
    EXPECT_EQ(device.engine.paths.front().elementCount(), 5 * qsizetype(bars.size()));
    EXPECT_EQ(device.engine.textItems, 1);
}

// A long symbol at print resolution as files draw it: many bands, a caption of 200 glyphs.
TEST(RasterBands, LongCode128AtPrintResolutionHasThePixelsOfOnePass)
{
    const auto barcode = withTestCaption(KWTDataEntry::create<Code128>(), QStringLiteral("0123456789").repeated(20));
    const QImage banded = BarcodeRenderer::image(barcode.get(), 600, fileOptions());
    ASSERT_GT(banded.width(), 20 * RasterBands::Settings().bandWidth);
    EXPECT_EQ(differingPixels(banded, bandsImage(*barcode, 600, onePass)), "");
}

// The symbol that took one pass the longest: 3,000 digits at 600 dpi (129,059 pixels wide), drawn
// as a file is, read back by a scanner across
// the bars.
TEST(RasterBands, LargeCode128AtPrintResolutionDecodes)
{
    QString digits;
    for (int index = 0; index < 3000; ++index)
        digits += QChar(u'0' + index % 10);
    const auto barcode = withTestCaption(KWTDataEntry::create<Code128>(), digits);
    const QImage coverage = BarcodeRenderer::indexedImage(
        barcode.get(), BarcodeRenderer::bitmapAtResolution(barcode.get(), 600), fileOptions());
    ASSERT_EQ(coverage.format(), QImage::Format_Indexed8);
    ASSERT_GT(coverage.width(), 129'000);
    // Rows through the bars' middle, each coverage byte as grey (its palette index is the share
    // of ink).
    const int top = coverage.height() / 4;
    constexpr int rows = 8;
    std::vector<uchar> grey(size_t(coverage.width()) * rows);
    for (int row = 0; row < rows; ++row) {
        const uchar* line = coverage.constScanLine(top + row);
        for (int x = 0; x < coverage.width(); ++x)
            grey[size_t(row) * size_t(coverage.width()) + size_t(x)] = uchar(255 - line[x]);
    }
    const TestDecode::Reading reading =
        TestDecode::readGrayImage(grey.data(), coverage.width(), rows, ZXing::BarcodeFormat::Code128);
    ASSERT_TRUE(reading.isValid) << reading.error;
    EXPECT_EQ(reading.text, digits.toStdString());
}
