/*
 * Checks that barcodes drawn to bitmaps, PDF and EPS come out with the right geometry, colours and
 * page size, and that they scan. Makers built by barcodeOf() give each test a fresh barcode,
 * BarcodeRenderer turns it into an image or file data, and the result is either decoded with
 * zxing-cpp or measured pixel by pixel. Pages are first turned back into pixels by Ghostscript or
 * Poppler, or searched as text for colour operators. The table symbolCases feeds both
 * RenderedSymbol tests; the other tests bring their own rows. The last tests cover messages,
 * threads and size limits.
 */
#include "Barcodes/Canvas/BarcodeRenderer.h"
#include "Barcodes/Matrix/DataMatrix.h"
#include "Barcodes/Matrix/QR.h"
#include "Barcodes/Symbologies/Codabar.h"
#include "Barcodes/Symbologies/Code128.h"
#include "Barcodes/Symbologies/Code39.h"
#include "Barcodes/Symbologies/Code39FullASCII.h"
#include "Barcodes/Symbologies/Code93.h"
#include "Barcodes/Symbologies/CodeTwoOfFiveInterleaved.h"
#include "Barcodes/Symbologies/EAN128.h"
#include "Barcodes/Symbologies/EAN13.h"
#include "Barcodes/Symbologies/EAN18.h"
#include "Barcodes/Symbologies/EAN8.h"
#include "Barcodes/Symbologies/ISBN13.h"
#include "Barcodes/Symbologies/ITF14.h"
#include "Barcodes/Symbologies/Identcode.h"
#include "Barcodes/Symbologies/Leitcode.h"
#include "Barcodes/Symbologies/OPC.h"
#include "Barcodes/Symbologies/PZN.h"
#include "Barcodes/Symbologies/UPC.h"

#include "CanvasTestSupport.h"
#include "Decode.h"
#include "TestSupport.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <ZXing/DecodeHints.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <thread>
#include <vector>

namespace {

using ZXing::BarcodeFormat;
using BarcodeMaker = std::function<std::shared_ptr<KWTGenericBarcode>()>;

// The settings of an exported file. With drawForExport a barcode without its own background is
// cleared to transparent instead of getting the screen's checkerboard, as
// BackgroundFollowsTheBarcodeAndTheExportMode shows.
BarcodeRenderer::Options exportOptions()
{
    BarcodeRenderer::Options options;
    options.drawForExport = true;
    return options;
}

// The image on white, as grey levels (read by zxing-cpp).
QImage greyOnWhite(const QImage& image)
{
    // An exported bitmap may be transparent between the bars. White is laid under it first,
    // because turning transparent pixels straight into grey levels would not give the light spaces
    // a reader needs.
    QImage onWhite(image.size(), QImage::Format_RGB32);
    onWhite.fill(Qt::white);
    {
        // The painter lives in its own scope so that painting has ended before onWhite is
        // converted.
        QPainter painter(&onWhite);
        painter.drawImage(0, 0, image);
    }
    return onWhite.convertToFormat(QImage::Format_Grayscale8);
}

// Decodes with the hints given. The grey copy is a local that outlives the call, since the reader
// gets a bare pointer into it. The bytes per line are passed along because QImage pads scan lines
// to 4 bytes: a grey image 417 pixels wide has lines of 420 bytes.
TestDecode::Reading readImage(const QImage& image, const ZXing::DecodeHints& hints)
{
    const QImage grey = greyOnWhite(image);
    return TestDecode::readGrayImageWithHints(grey.constBits(), grey.width(), grey.height(), hints,
                                              int(grey.bytesPerLine()));
}

// Shortcut for callers that need nothing but a format: the other hints keep their defaults and the
// overload above does the reading.
TestDecode::Reading readImage(const QImage& image, BarcodeFormat format)
{
    ZXing::DecodeHints hints;
    hints.setFormats(format);
    return readImage(image, hints);
}

// Share of pixels that are clearly red.
bool hasRedPixels(const QImage& image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x) {
            const QColor color = rgb.pixelColor(x, y);
            // One such pixel is enough. Smoothed glyph edges do not count: half red on white is
            // about (255, 128, 128), whose green and blue are over the limit of 80.
            if (color.red() > 200 && color.green() < 80 && color.blue() < 80)
                return true;
        }
    return false;
}

// Tells whether some pixel has a grey level below 60. Pure red has qGray 255 × 11 / 32 = 87, so
// red message text does not count as dark while black bars do. The conversion to RGB32 drops alpha
// without putting white behind the picture, so a transparent black pixel would count as dark.
bool hasDarkPixels(const QImage& image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x)
            if (qGray(rgb.pixel(x, y)) < 60)
                return true;
    return false;
}

// Runs a program to its end and returns its standard output as UTF-8. If it cannot be started or
// takes longer than 60 seconds, the result is empty and status stays untouched, so a caller who
// checks the status must preset it to a failing value such as -1.
QString runRendererTool(const QString& program, const QStringList& arguments, int* status = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000))
        return {};
    if (status)
        *status = process.exitCode();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Returns the path of the written file, or an empty string if it could not be opened or fully
// written. The QFile is a local and closes on return, so the data is on hand for a program started
// afterwards.
QString writeTemporary(const QTemporaryDir& folder, const QString& name, const QByteArray& data)
{
    const QString path = folder.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
        return {};
    return path;
}

// How a scanner is set up for a row.
enum class Reader {
    // Sets no special hint: hintsFor() then ignores add-ons and leaves the Code 39 and Codabar
    // modes off. GS1 sets none either; it only changes what the tests compare.
    Plain,
    AddOn,              // the EAN-2/EAN-5 add-on must be read too
    Code39Extended,     // full ASCII pairs (+A = 'a', …)
    CodabarStartStop,   // keep the start and stop letters
    GS1,                // a GS1 symbol ("]C1"): the data as sent, GS between elements
};

struct SymbolCase
{
    // In symbolCases this becomes the end of the GoogleTest name, so it must be unique there and
    // hold only letters and digits. The Poppler test also uses it as a file name.
    const char* name;
    // A function rather than a finished barcode: nothing is created while the static table is
    // initialised, and a test may change colours or widths without touching the barcode of another
    // test.
    BarcodeMaker make;
    BarcodeFormat format;
    Reader reader;
    // The full text the reader returns, so it includes check digits that content leaves out:
    // 1234567 as EAN-8 reads 12345670. Non-ASCII text is written as UTF-8 bytes. A hex escape
    // takes all hex digits that follow it, which is why the GS1-128 row splits its literal between
    // \x1d and 21XYZ.
    const char* decoded;
};

template <class T>
BarcodeMaker barcodeOf(const char* content, const char* addOnContent = nullptr)
{
    // The lambda copies the two pointers, not the characters, so both strings must outlive the
    // maker; the literals passed here do. Each call creates a new barcode.
    return [=] {
        auto barcode = withTestCaption(KWTDataEntry::create<T>(), QString::fromUtf8(content));
        // The add-on is set only when one is given, so a null pointer leaves the barcode without
        // one.
        if (addOnContent)
            barcode->setAddOnContent(QString::fromLatin1(addOnContent));
        return barcode;
    };
}

// Turns a row into reader settings. Only the row's own format is looked for, so a symbol that can
// be taken for another type still has to read as the expected one.
ZXing::DecodeHints hintsFor(const SymbolCase& row)
{
    ZXing::DecodeHints hints;
    hints.setFormats(row.format);
    // With Require a symbol whose add-on is missing or unreadable is no result at all, so the
    // add-on rows cannot pass on their main digits alone. The other rows ignore add-ons.
    hints.setEanAddOnSymbol(row.reader == Reader::AddOn ? ZXing::EanAddOnSymbol::Require
                                                        : ZXing::EanAddOnSymbol::Ignore);
    hints.setTryCode39ExtendedMode(row.reader == Reader::Code39Extended);
    // Without this the reader leaves out the start and stop letters, and A1234B would come back as
    // 1234.
    hints.setReturnCodabarStartEnd(row.reader == Reader::CodabarStartStop);
    return hints;
}

// Every class zxing-cpp reads. Numbers and check digits from the published examples (GS1 General
// Specifications, ISO/IEC 15420 and 16388) that the symbology tests work out by hand.
const SymbolCase symbolCases[] = {
    {"QRCode", barcodeOf<QR>("Stavelo 1234 caf\xc3\xa9"), BarcodeFormat::QRCode, Reader::Plain,
     "Stavelo 1234 caf\xc3\xa9"},
    {"DataMatrix", barcodeOf<DataMatrix>("Stavelo 1234"), BarcodeFormat::DataMatrix, Reader::Plain, "Stavelo 1234"},
    {"EAN13", barcodeOf<EAN13>("400638133393"), BarcodeFormat::EAN13, Reader::Plain, "4006381333931"},
    {"EAN13WithEAN5", barcodeOf<EAN13>("400638133393", "52495"), BarcodeFormat::EAN13, Reader::AddOn,
     "4006381333931 52495"},
    {"EAN13WithEAN2", barcodeOf<EAN13>("400638133393", "12"), BarcodeFormat::EAN13, Reader::AddOn,
     "4006381333931 12"},
    {"EAN8", barcodeOf<EAN8>("1234567"), BarcodeFormat::EAN8, Reader::Plain, "12345670"},
    {"EANVelocity", barcodeOf<EANVelocity>("123456"), BarcodeFormat::EAN8, Reader::Plain, "01234565"},
    {"UPCA", barcodeOf<UPC_A>("03600029145"), BarcodeFormat::UPCA, Reader::Plain, "036000291452"},
    {"UPCE", barcodeOf<UPC_E>("0123456"), BarcodeFormat::UPCE, Reader::Plain, "01234565"},
    {"UPCAWithEAN5", barcodeOf<UPC_A>("03600029145", "52495"), BarcodeFormat::UPCA, Reader::AddOn,
     "036000291452 52495"},
    {"ISBN13", barcodeOf<ISBN13>("978316148410"), BarcodeFormat::EAN13, Reader::Plain, "9783161484100"},
    {"ISSN", barcodeOf<ISSN>("031784700"), BarcodeFormat::EAN13, Reader::Plain, "9770317847001"},
    {"ISMN", barcodeOf<ISMN>("23067118"), BarcodeFormat::EAN13, Reader::Plain, "9790230671187"},
    {"Code128", barcodeOf<Code128>("Stavelo-128 abc 4711"), BarcodeFormat::Code128, Reader::Plain,
     "Stavelo-128 abc 4711"},
    {"GS1128", barcodeOf<EAN128>("[01]12345678901231[10]ABC[21]XYZ"), BarcodeFormat::Code128, Reader::GS1,
     "011234567890123110ABC\x1d" "21XYZ"},
    {"SSCC18", barcodeOf<EAN18>("00614141123456789"), BarcodeFormat::Code128, Reader::GS1, "00006141411234567890"},
    {"Code39", barcodeOf<Code39>("CODE 39-TEST"), BarcodeFormat::Code39, Reader::Plain, "CODE 39-TEST"},
    {"Code39FullASCII", barcodeOf<Code39FullASCII>("Stavelo-39"), BarcodeFormat::Code39, Reader::Code39Extended,
     "Stavelo-39"},
    {"PZN", barcodeOf<PZN>("1234567"), BarcodeFormat::Code39, Reader::Plain, "-12345678"},
    {"Code93", barcodeOf<Code93>("TEST93"), BarcodeFormat::Code93, Reader::Plain, "TEST93"},
    {"Codabar", barcodeOf<Codabar>("A1234B"), BarcodeFormat::Codabar, Reader::CodabarStartStop, "A1234B"},
    {"Interleaved2of5", barcodeOf<CodeTwoOfFiveInterleaved>("12345678"), BarcodeFormat::ITF, Reader::Plain,
     "12345678"},
    {"ITF14", barcodeOf<ITF14>("1540014128876"), BarcodeFormat::ITF, Reader::Plain, "15400141288763"},
    {"Identcode", barcodeOf<Identcode>("56310243031"), BarcodeFormat::ITF, Reader::Plain, "563102430313"},
    {"Leitcode", barcodeOf<Leitcode>("2132412345601"), BarcodeFormat::ITF, Reader::Plain, "21324123456014"},
    {"OPC", barcodeOf<OPC>("123456789"), BarcodeFormat::ITF, Reader::Plain, "1234567897"},
};

// Carries one row of symbolCases into each TEST_P below. It holds no state of its own; the tests
// fetch the row with GetParam().
class RenderedSymbol : public testing::TestWithParam<SymbolCase>
{
};

// A PDF or EPS page as Ghostscript, an independent interpreter, rasterises it: grey levels at
// 300 dpi, an EPS cropped to its bounding box, no antialiasing.
QImage ghostscriptPage(const QByteArray& document, bool isEps)
{
    // Output that is no image gives a null QImage, which stays null through the conversion.
    // Callers check isNull() before they touch pixels.
    return QImage::fromData(TestSupport::ghostscriptOutput(
                                document, isEps, {QStringLiteral("-sDEVICE=pnggray"), QStringLiteral("-r300")}))
        .convertToFormat(QImage::Format_Grayscale8);
}

// Pixels on which two pages disagree about dark and light at a 50 % threshold: where a module
// edge of one lies away from the other's.
qsizetype moduleEdgeDifferences(const QImage& page, const QImage& reference)
{
    // Both pages must have the same size and one byte per pixel, since the loops take their bounds
    // from page and read the reference at the same places. The caller asserts equal sizes first,
    // and ghostscriptPage() delivers Grayscale8.
    qsizetype differences = 0;
    for (int y = 0; y < page.height(); ++y) {
        const uchar* row = page.constScanLine(y);
        const uchar* referenceRow = reference.constScanLine(y);
        for (int x = 0; x < page.width(); ++x)
            differences += (row[x] < 128) != (referenceRow[x] < 128);
    }
    return differences;
}

// An RGB colour operator of PDF (ISO 32000-1, 8.6.8) or PostScript, as a word of its own.
QRegularExpression rgbColourOperator()
{
    // The operator must stand between white space or at either end of the text, so a definition
    // such as /rg or a longer word does not match. The lower-case form sets the fill colour and
    // the upper-case form the stroke colour; case counts in the match.
    return QRegularExpression(QStringLiteral(R"((?:^|\s)(?:rg|RG|setrgbcolor)(?:\s|$))"));
}

} // namespace

// Takes each symbology from content to scanned text through a bitmap, and checks on the way that
// the bitmap has the size of the work area.
TEST_P(RenderedSymbol, DecodesFromA300DpiBitmap)
{
    const SymbolCase& row = GetParam();
    const auto barcode = row.make();
    // Must come first: a barcode with a message is drawn as red text in a 160 × 160 pt frame, and
    // the size and decoding checks below would fail without naming the cause.
    ASSERT_TRUE(BarcodeRenderer::messageForBarcode(barcode.get()).isEmpty());
    const QImage image = BarcodeRenderer::image(barcode.get(), 300, exportOptions());
    const QSizeF area = barcode->workAreaSizeWithAddOn();
    // A point is 300 / 72 = 4.17 pixels. The bitmap has whole pixels, rounded up, so it may be up
    // to one pixel larger: 100 pt is 416.67 and gives 417.
    EXPECT_NEAR(image.width(), area.width() * 300 / 72, 1.0);
    EXPECT_NEAR(image.height(), area.height() * 300 / 72, 1.0);
    const TestDecode::Reading reading = readImage(image, hintsFor(row));
    ASSERT_TRUE(reading.isValid) << reading.error;
    // GS1 rows compare bytes because their expected string holds the separator itself. In
    // [01]12345678901231[10]ABC[21]XYZ the element 01 has a fixed length and needs none, while 10
    // varies in length, so 0x1d stands between ABC and 21. The identifier ]C1 shows that the
    // symbol was read as GS1-128 and not as plain Code 128.
    if (row.reader == Reader::GS1) {
        EXPECT_EQ(reading.symbologyIdentifier, "]C1");
        EXPECT_EQ(reading.bytes, row.decoded);
    } else {
        EXPECT_EQ(reading.text, row.decoded);
    }
}

// Bars and spaces in the default device CMYK colours, written to PDF and EPS and rasterised by
// Ghostscript, which shows device black as a near-black: each module edge lies where it lies in
// the files of the same barcode with its colours converted to RGB first (which the files held
// before they kept device CMYK), and the symbol reads.
TEST_P(RenderedSymbol, PdfAndEpsInDeviceCmykKeepTheirModuleEdgesAndDecode)
{
    const SymbolCase& row = GetParam();
    const auto barcode = row.make();
    barcode->setBarColor(QColor::fromCmykF(0, 0, 0, 1));
    // White is given in CMYK as well, so that a drawn background brings no RGB operator into the
    // page.
    barcode->setBackgroundColor(QColor::fromCmykF(0, 0, 0, 0));
    // Copying the barcode keeps everything but the two colours equal, so a difference between the
    // pages can only come from the colour space. The copy is cast back to the barcode type, hence
    // the check for null.
    const auto inRgb = std::dynamic_pointer_cast<KWTGenericBarcode>(barcode->copy());
    ASSERT_TRUE(inRgb);
    inRgb->setBarColor(barcode->barColor().toRgb());
    inRgb->setBackgroundColor(barcode->backgroundColor().toRgb());
    for (const bool isEps : {false, true}) {
        SCOPED_TRACE(isEps ? "EPS" : "PDF");
        // Both barcodes go through this one lambda, so the pages compared come from the same
        // output path and options.
        const auto file = [&](const KWTGenericBarcode* drawn) {
            return isEps ? BarcodeRenderer::epsData(drawn, exportOptions())
                         : BarcodeRenderer::pdfData(drawn, exportOptions());
        };
        const QByteArray document = file(barcode.get());
        // An EPS is searched as it stands, a PDF through its first page's contents. If there is no
        // page, value(0) yields an empty array and the search for black below fails instead of
        // reading out of range.
        const QByteArray content = isEps ? document : TestSupport::pdfPageContents(document).value(0);
        // Device black is cyan, magenta and yellow 0 and black 1: k sets it in PDF, setcmykcolor
        // in PostScript. The white space or start of text in front keeps the first 0 from being
        // the tail of a longer number such as 10.
        const QRegularExpression black(isEps ? QStringLiteral(R"((?:^|\s)0 0 0 1 setcmykcolor\s)")
                                             : QStringLiteral(R"((?:^|\s)0 0 0 1 k\s)"));
        EXPECT_TRUE(QString::fromLatin1(content).contains(black)) << content.toStdString();
        // Every mark, add-ons and captions included, keeps the device CMYK colours (an EPS file's
        // prolog defines rg, its page begins after it).
        const QByteArray drawing = isEps ? content.mid(content.indexOf("%%EndPageSetup")) : content;
        EXPECT_FALSE(QString::fromLatin1(drawing).contains(rgbColourOperator())) << drawing.toStdString();
        const QImage page = ghostscriptPage(document, isEps);
        const QImage reference = ghostscriptPage(file(inRgb.get()), isEps);
        ASSERT_FALSE(page.isNull());
        ASSERT_EQ(page.size(), reference.size());
        // Device black comes out slightly lighter than RGB black, but both lie below the threshold
        // of 128. With equal grey classes a single differing pixel means a shifted edge, so no
        // tolerance is given.
        EXPECT_EQ(moduleEdgeDifferences(page, reference), 0);
        const TestDecode::Reading reading = readImage(page, hintsFor(row));
        ASSERT_TRUE(reading.isValid) << reading.error;
        if (row.reader == Reader::GS1) {
            EXPECT_EQ(reading.bytes, row.decoded);
        } else {
            EXPECT_EQ(reading.text, row.decoded);
        }
    }
}

// Makes one test per row and TEST_P, named after the row, so a failure report shows the symbology
// instead of an index.
INSTANTIATE_TEST_SUITE_P(Symbologies, RenderedSymbol, testing::ValuesIn(symbolCases),
                         [](const testing::TestParamInfo<SymbolCase>& info) { return std::string(info.param.name); });

// Measures each bar in the picture instead of asking the barcode: it goes down the middle of every
// dark module, notes where ink starts and where it stops, and compares guard bars with data bars.
TEST(BarcodeRenderer, EANBarsShareTheirTopEdgeAndGuardBarsReachLower)
{
    // ISO/IEC 15420: all bars of an EAN-13 start level at the top; the guard bars extend further
    // down than the data bars, into the line of the human-readable digits.
    const auto barcode = barcodeOf<EAN13>("400638133393")();
    constexpr double dotsPerInch = 288;   // 4 pixels a point
    constexpr double scale = dotsPerInch / 72;
    const QImage image = greyOnWhite(BarcodeRenderer::image(barcode.get(), dotsPerInch, exportOptions()));
    const ModuleString modules = barcode->completeEncodedBarcode();
    ASSERT_EQ(modules.size(), 95);
    auto isDark = [&](int x, int y) { return qGray(image.pixel(x, y)) < 128; };
    // The dark modules of the guards in the 95 modules of an EAN-13: 101 at 0 to 2, 42 modules of
    // digits, 01010 at 45 to 49, 42 more, and 101 at 92 to 94.
    const std::set<int> guardModules = {0, 2, 46, 48, 92, 94};
    std::set<int> tops;
    int guardBottom = 0;
    int dataBottom = 0;
    for (int module = 0; module < 95; ++module) {
        if (modules[module] != '1')
            continue;
        // The half module puts the column in the middle of the bar, away from its smoothed edges.
        // Positions are in points; scale makes pixels of them.
        const int x = int((barcode->firstBarPosition() + (module + 0.5) * barcode->barWidth()) * scale);
        int top = 0;
        while (top < image.height() && !isDark(x, top))
            ++top;
        int bottom = top;
        // Stops at the first light pixel, so caption digits below a data bar are not taken for
        // part of the bar as long as a gap separates them.
        while (bottom < image.height() && isDark(x, bottom))
            ++bottom;
        tops.insert(top);
        (guardModules.count(module) ? guardBottom : dataBottom) = bottom;
    }
    ASSERT_FALSE(tops.empty());
    EXPECT_LE(*tops.rbegin() - *tops.begin(), 1);
    EXPECT_GT(*tops.begin(), 0);   // the top quiet zone stays light
    // Four pixels are one point at this resolution, so the guard bars must reach more than a point
    // below the data bars.
    EXPECT_GT(guardBottom, dataBottom + 4);
}

// Draws on a device already filled with blue and looks at two pixels of the quiet zone. Blue tells
// the two export modes apart: one clears what was there, the other leaves it. The barcode's own
// background wins over both.
TEST(BarcodeRenderer, BackgroundFollowsTheBarcodeAndTheExportMode)
{
    // The checkerboard tile is 10 × 10 pt with light-grey lower-left and upper-right quarters.
    const QColor painted(0, 0, 255);   // what the device held before the barcode was drawn
    const QColor own(255, 255, 0);
    struct Row
    {
        const char* what;
        bool shouldDrawBackground;
        bool drawForExport;
        bool drawEPSBasedExport;
        // Expected at pixel (2, 2), and the next field at (2, 7): the two left quarters of the
        // first checkerboard tile, which differ only when the checkerboard is drawn.
        QColor upperLeftQuarter;
        QColor lowerLeftQuarter;
    };
    const Row rows[] = {
        {"own background on screen", true, false, false, own, own},
        {"own background even in EPS-based export", true, true, true, own, own},
        {"checkerboard on screen", false, false, false, Qt::white, Qt::lightGray},
        {"cleared in export", false, true, false, Qt::transparent, Qt::transparent},
        {"left alone in EPS-based export", false, true, true, painted, painted},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const auto barcode = barcodeOf<Code39>("ABC")();
        barcode->setBackgroundColor(own);
        barcode->setShouldDrawBackground(row.shouldDrawBackground);
        BarcodeRenderer::Options options;
        options.drawForExport = row.drawForExport;
        options.drawEPSBasedExport = row.drawEPSBasedExport;
        const QSize size = BarcodeRenderer::frameForBarcode(barcode.get()).size().toSize();
        // One pixel is one point here, since the painter is not scaled. The format needs an alpha
        // channel, or the cleared background could not be told from an opaque colour.
        QImage image(size, QImage::Format_ARGB32);
        image.fill(painted);
        {
            QPainter painter(&image);
            BarcodeRenderer::draw(painter, barcode.get(), options);
        }
        // The top-left tile lies in the quiet zone, clear of bars and text.
        EXPECT_EQ(image.pixelColor(2, 2).rgba(), row.upperLeftQuarter.rgba());
        EXPECT_EQ(image.pixelColor(2, 7).rgba(), row.lowerLeftQuarter.rgba());
    }
}

// A bitmap is rounded up to whole pixels; its last row and column are background too, however
// little of them the frame covers, and so is everything with a translucent background.
TEST(BarcodeRenderer, BitmapBackgroundReachesEveryPixel)
{
    const auto barcode = barcodeOf<Code128>("Order 4711/0815-2026")();
    const QSizeF frame = BarcodeRenderer::frameForBarcode(barcode.get()).size();
    bool endsInsideAPixel = false;
    for (const QColor background : {QColor(255, 255, 224), QColor(0, 128, 255, 100)}) {
        barcode->setBackgroundColor(background);
        for (const double dotsPerInch : {72.0, 150.0, 300.0, 301.0, 600.0}) {
            SCOPED_TRACE(dotsPerInch);
            const double rows = frame.height() * dotsPerInch / 72;
            endsInsideAPixel = endsInsideAPixel || rows - std::floor(rows) < 0.5;
            // Premultiplied pixels hold the colour already scaled by alpha, so the expected value
            // is premultiplied too: (0, 128, 255) at alpha 100 is stored as (0, 50, 100).
            const QImage image = BarcodeRenderer::image(barcode.get(), dotsPerInch, exportOptions())
                                     .convertToFormat(QImage::Format_ARGB32_Premultiplied);
            ASSERT_FALSE(image.isNull());
            // Reads the stored 32-bit value straight from the scan line, which works because the
            // image was just converted to a format with one QRgb per pixel.
            const auto pixel = [&image](int x, int y) { return reinterpret_cast<const QRgb*>(image.constScanLine(y))[x]; };
            const int right = image.width() - 1;
            const int bottom = image.height() - 1;
            for (const QPoint corner : {QPoint(0, 0), QPoint(right, 0), QPoint(0, bottom), QPoint(right, bottom)})
                EXPECT_EQ(pixel(corner.x(), corner.y()), qPremultiply(background.rgba())) << corner.x() << "," << corner.y();
            int minimumAlpha = 255;
            for (int y = 0; y <= bottom; ++y)
                for (int x = 0; x <= right; ++x)
                    minimumAlpha = std::min(minimumAlpha, qAlpha(pixel(x, y)));
            // Bars and text painted over the background can only raise alpha, so the lowest value
            // in the picture must be the background's own. A row or column covered in part would
            // fall below it.
            EXPECT_EQ(minimumAlpha, background.alpha());
        }
    }
    // The table holds a resolution where rounding to the nearest pixel would have left a row out.
    EXPECT_TRUE(endsInsideAPixel);
}

// Bitmaps of one ink are drawn as its coverage and shaded afterwards: the same picture as
// drawing the colours themselves, up to rounding.
TEST(BarcodeRenderer, BitmapIsThePictureThePainterDraws)
{
    struct Row
    {
        const char* what;
        BarcodeMaker make;
        bool background;
        QColor bars;
    };
    const Row rows[] = {
        {"EAN-13 with its caption on white", barcodeOf<EAN13>("400638133393", "12"), true, Qt::black},
        {"Code 128, translucent blue on nothing", barcodeOf<Code128>("Order 4711/0815"), false, QColor(0, 64, 160, 160)},
        {"QR Code on yellow", barcodeOf<QR>("Stavelo"), true, QColor(90, 0, 0)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const auto barcode = row.make();
        barcode->setShouldDrawBackground(row.background);
        barcode->setBackgroundColor(QColor(255, 250, 200));
        barcode->setBarColor(row.bars);
        const double dotsPerInch = 300;
        const QImage bitmap = BarcodeRenderer::image(barcode.get(), dotsPerInch, exportOptions());
        // Same size and format as the bitmap, because the two are compared below by their raw
        // stored values. It starts transparent, so whatever shows up was painted by draw().
        QImage painted(bitmap.size(), QImage::Format_ARGB32_Premultiplied);
        painted.fill(Qt::transparent);
        // Logical 72 dpi: font point sizes are points, as image() paints.
        painted.setDotsPerMeterX(int(std::lround(72.0 / 0.0254)));
        painted.setDotsPerMeterY(int(std::lround(72.0 / 0.0254)));
        {
            QPainter painter(&painted);
            // Drawing is in points with 72 to the inch; the scale of 300 / 72 brings it to the
            // bitmap's pixels. The font size is not scaled a second time, because the image itself
            // claims 72 dpi: 72 / 0.0254 rounds to 2835 dots per metre.
            painter.scale(dotsPerInch / 72, dotsPerInch / 72);
            BarcodeRenderer::draw(painter, barcode.get(), exportOptions());
        }
        // The loop below casts scan lines to QRgb and compares premultiplied values, which has a
        // meaning only if image() returns this very format.
        ASSERT_EQ(bitmap.format(), QImage::Format_ARGB32_Premultiplied);
        int largest = 0;
        for (int y = 0; y < bitmap.height(); ++y) {
            const auto* a = reinterpret_cast<const QRgb*>(bitmap.constScanLine(y));
            const auto* b = reinterpret_cast<const QRgb*>(painted.constScanLine(y));
            // The last row: the painter fills the background on whole pixels only.
            if (y == bitmap.height() - 1)
                break;
            // The last column is left out for the same reason as the last row.
            for (int x = 0; x < bitmap.width() - 1; ++x)
                largest = std::max({largest, std::abs(qRed(a[x]) - qRed(b[x])), std::abs(qGreen(a[x]) - qGreen(b[x])),
                                    std::abs(qBlue(a[x]) - qBlue(b[x])), std::abs(qAlpha(a[x]) - qAlpha(b[x]))});
        }
        // The largest difference in a colour or alpha channel, out of 255. Two levels leave room
        // for rounding in the two ways of blending and for nothing visible.
        EXPECT_LE(largest, 2);
    }
}

TEST(BarcodeRenderer, DrawsMatrixModulesWithoutAntialiasing)
{
    // 100 dpi makes a module a fraction of a pixel wide: smoothed edges would leave grey pixels.
    const auto barcode = barcodeOf<QR>("Stavelo")();
    // On opaque white, black and white are the only colours allowed and a smoothed edge would be a
    // grey between them. Transparent pixels would turn black in RGB32 and could hide such an edge.
    barcode->setShouldDrawBackground(true);
    barcode->setBackgroundColor(Qt::white);
    const QImage image =
        BarcodeRenderer::image(barcode.get(), 100, exportOptions()).convertToFormat(QImage::Format_RGB32);
    bool onlyBlackAndWhite = true;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            onlyBlackAndWhite = onlyBlackAndWhite
                                && (image.pixel(x, y) == qRgb(0, 0, 0) || image.pixel(x, y) == qRgb(255, 255, 255));
    EXPECT_TRUE(onlyBlackAndWhite);
}

// Uses H because its two upright stems are easy to find: one pixel row through the caption gives
// the left edge of every stem, and from these the step between letters and the centre of the text.
TEST(BarcodeRenderer, SpreadsCaptionsByAtMostOneCharacterAndCentresThem)
{
    // DejaVu Sans Mono advances every character by 1233/2048 em: 6.02 pt at 10 pt.
    constexpr double advancePoints = 10.0 * 1233 / 2048;
    constexpr double scale = 4;   // 288 dpi
    struct Row
    {
        const char* what;
        const char* content;
        double barWidthPoints;   // 0: the default
        // Three letters in a wide symbol get one advance of their own and one of extra space, 2 ×
        // 6.02 = 12.04 pt or 48.2 pixels a step. Four letters over a symbol that is too narrow
        // keep the plain advance of 24.1 pixels.
        double glyphStepPoints;  // from one glyph to the next; 0: a single glyph
    };
    const Row rows[] = {
        {"one character is centred, not spread", "H", 0, 0},
        {"spare room spaces letters by one advance at most", "HHH", 0, 2 * advancePoints},
        {"text wider than the symbol overhangs it unscaled", "HHHH", 0.15, advancePoints},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const auto barcode = barcodeOf<Code39>(row.content)();
        if (row.barWidthPoints > 0)
            barcode->setBarWidth(row.barWidthPoints);
        barcode->setShouldDrawBackground(true);
        barcode->setBackgroundColor(Qt::white);
        const QImage image = greyOnWhite(BarcodeRenderer::image(barcode.get(), 72 * scale, exportOptions()));
        // Below the bars only the caption is drawn. A row through the upper half of its ink
        // (above the cross bars) crosses each H in its two stems.
        const int belowBars =
            int((BarcodeRenderer::frameForBarcode(barcode.get()).height() - barcode->bottomPositionForBarIndex(0)) * scale) + 2;
        auto rowHasInk = [&](int y) {
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 128)
                    return true;
            return false;
        };
        int inkTop = belowBars;
        while (inkTop < image.height() && !rowHasInk(inkTop))
            ++inkTop;
        int inkBottom = inkTop;
        while (inkBottom < image.height() && rowHasInk(inkBottom))
            ++inkBottom;
        // A fifth of the way down the ink is above the cross bar in the middle of an H. Lower
        // down, the cross bar would join the two stems into a single run.
        const int y = inkTop + (inkBottom - inkTop) / 5;
        std::vector<int> stemLefts;
        int right = -1;
        bool inStem = false;
        for (int x = 0; x < image.width(); ++x) {
            const bool dark = qGray(image.pixel(x, y)) < 128;
            // A stem begins where a dark pixel follows a light one, so only its first column is
            // stored; right ends as the last dark column of the whole caption.
            if (dark && !inStem)
                stemLefts.push_back(x);
            if (dark)
                right = x;
            inStem = dark;
        }
        const qsizetype glyphs = qsizetype(std::strlen(row.content));
        ASSERT_EQ(qsizetype(stemLefts.size()), 2 * glyphs);   // an H has two stems
        const double symbolCentre = (barcode->firstBarPosition() + barcode->width() / 2) * scale;
        // right is the last dark column itself, so 1 is added to get the outer edge before the
        // middle is taken. The tolerance of 2 pixels is half a point.
        EXPECT_NEAR((stemLefts.front() + right + 1) / 2.0, symbolCentre, 2.0);
        // Every letter puts two entries in the list, so entry 2 × glyph is a left stem. Comparing
        // left stems with left stems gives the step without knowing the width of an H.
        for (qsizetype glyph = 1; glyph < glyphs; ++glyph)
            EXPECT_NEAR(stemLefts[2 * glyph] - stemLefts[2 * (glyph - 1)], row.glyphStepPoints * scale, 1.5);
    }
}

// DejaVu Sans joins "fi" into one ligature glyph; spread letter by letter, each letter still
// stands on its own: four separate letters, not two joined pairs.
TEST(BarcodeRenderer, SpreadsLettersThatTheFontWouldJoin)
{
    constexpr double scale = 4;   // 288 dpi
    const auto barcode = barcodeOf<Code128>("fifi")();
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(10);
    barcode->setFont(font);
    barcode->setShouldDrawBackground(true);
    barcode->setBackgroundColor(Qt::white);
    const QImage image = greyOnWhite(BarcodeRenderer::image(barcode.get(), 72 * scale, exportOptions()));
    const int belowBars =
        int((BarcodeRenderer::frameForBarcode(barcode.get()).height() - barcode->bottomPositionForBarIndex(0)) * scale) + 2;
    // Counts runs of columns that hold ink anywhere below the bars. Whole columns are searched,
    // not one row, so the dot and the stem of an i fall into one run. Two ligatures would give 2
    // runs, separate letters give 4.
    int letters = 0;
    bool inLetter = false;
    for (int x = 0; x < image.width(); ++x) {
        bool inked = false;
        for (int y = belowBars; y < image.height() && !inked; ++y)
            inked = qGray(image.pixel(x, y)) < 128;
        letters += inked && !inLetter;
        inLetter = inked;
    }
    EXPECT_EQ(letters, 4);
}

// Reads the PDF through a second renderer, independent of Qt and Ghostscript. Needs pdftoppm on
// the search path and fails, rather than skips, when it is absent.
TEST(BarcodeRenderer, PdfRasterisedByPopplerDecodes)
{
    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    ASSERT_FALSE(pdftoppm.isEmpty()) << "poppler-utils is missing";
    const SymbolCase rows[] = {
        {"qr", barcodeOf<QR>("https://example.com/stavelo?id=42"), BarcodeFormat::QRCode, Reader::Plain,
         "https://example.com/stavelo?id=42"},
        {"code128", barcodeOf<Code128>("Stavelo PDF 0123456789"), BarcodeFormat::Code128, Reader::Plain,
         "Stavelo PDF 0123456789"},
    };
    QTemporaryDir folder;
    for (const SymbolCase& row : rows) {
        SCOPED_TRACE(row.name);
        const auto barcode = row.make();
        const QByteArray pdf = BarcodeRenderer::pdfData(barcode.get(), exportOptions());
        ASSERT_FALSE(pdf.isEmpty());
        const QString name = QString::fromLatin1(row.name);
        const QString path = writeTemporary(folder, name + QStringLiteral(".pdf"), pdf);
        // Preset to a failing value: runRendererTool() leaves it alone when the program does not
        // finish.
        int status = -1;
        runRendererTool(pdftoppm, {QStringLiteral("-r"), QStringLiteral("600"), QStringLiteral("-png"),
                           QStringLiteral("-singlefile"), path, folder.filePath(name)},
                &status);
        ASSERT_EQ(status, 0);
        // With -singlefile pdftoppm adds only .png to the given name and no page number, which
        // makes this path predictable.
        const QImage page(folder.filePath(name + QStringLiteral(".png")));
        ASSERT_FALSE(page.isNull());
        const TestDecode::Reading reading = readImage(page, hintsFor(row));
        ASSERT_TRUE(reading.isValid) << reading.error;
        EXPECT_EQ(reading.text, row.decoded);
    }
}

// Finds the page size in the finished files as text, once for a barcode that shows a message and
// once for a valid one, and compares it with the frame the renderer should use.
TEST(BarcodeRenderer, PdfPageAndEpsBoundingBoxAreTheFrame)
{
    // A barcode with a validation message always takes the 160 × 160 pt frame.
    const auto invalid = barcodeOf<EAN128>("01234")();   // no application identifier
    ASSERT_FALSE(invalid->validatedErrorString().isEmpty());
    const QByteArray pdf = BarcodeRenderer::pdfData(invalid.get(), exportOptions());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("/MediaBox \\[\\s*0 0 160 160\\s*\\]"))
                    .match(QString::fromLatin1(pdf)).hasMatch());
    const QByteArray eps = BarcodeRenderer::epsData(invalid.get(), exportOptions());
    EXPECT_TRUE(eps.startsWith("%!PS-Adobe-3.0 EPSF-3.0"));
    EXPECT_TRUE(eps.contains("%%BoundingBox: 0 0 160 160"));

    // A valid one takes its work area, fractions included.
    const auto barcode = withTestCaption(KWTDataEntry::create<Code39>(), QStringLiteral("ABC"));
    const QSizeF area = barcode->workAreaSizeWithAddOn();
    // Captures width and height as decimal numbers, so a page rounded to whole points would miss
    // the work area by more than the 0.01 pt allowed.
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
        const auto barcode = withTestCaption(KWTDataEntry::create<Code39>(), QStringLiteral("ABC123"));
        barcode->setConvertTextToVector(outlines);
        const QString path = writeTemporary(folder, outlines ? QStringLiteral("o.pdf") : QStringLiteral("t.pdf"),
                                            BarcodeRenderer::pdfData(barcode.get(), exportOptions()));
        // A tool that fails returns an empty string, the line count becomes 0 - 2 = -2, and both
        // branches below fail. A failed run therefore cannot pass for a file without fonts.
        const QString listing = runRendererTool(pdffonts, {path});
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

// The caption takes the bar colour's device CMYK whether it stays text in its embedded font or
// becomes outlines; a validation message keeps its own RGB red on RGB white.
TEST(BarcodeRenderer, PdfAndEpsMarksKeepTheColourSpaceOfTheirOwnColour)
{
    const QColor magenta = QColor::fromCmykF(0, 1, 0, 0);
    const struct
    {
        const char* name;
        BarcodeMaker make;
        bool outlines;
        const char* pdfColour;
        const char* epsColour;
        // True when the page may hold CMYK operators and no RGB ones, false for the exact reverse.
        // The message row expects rg in its EPS too, because the file's prolog defines that
        // operator.
        bool setsCmyk;
    } rows[] = {
        {"caption in its font", barcodeOf<EAN13>("400638133393"), false, "0 1 0 0 k", "0 1 0 0 setcmykcolor", true},
        {"caption as outlines", barcodeOf<EAN13>("400638133393"), true, "0 1 0 0 k", "0 1 0 0 setcmykcolor", true},
        {"validation message", barcodeOf<EAN128>("01234"), false, "1 0 0 rg", "1 0 0 rg", false},
    };
    const QRegularExpression cmykOperator(QStringLiteral(R"((?:^|\s)(?:k|K|setcmykcolor)(?:\s|$))"));
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto barcode = row.make();
        barcode->setBarColor(magenta);
        // CMYK white keeps a drawn background from adding an RGB operator to the caption rows,
        // which must have none.
        barcode->setBackgroundColor(QColor::fromCmykF(0, 0, 0, 0));
        barcode->setConvertTextToVector(row.outlines);
        const QByteArray pdfPage =
            TestSupport::pdfPageContents(BarcodeRenderer::pdfData(barcode.get(), exportOptions())).value(0);
        const QByteArray eps = BarcodeRenderer::epsData(barcode.get(), exportOptions());
        const QByteArray epsPage = eps.mid(eps.indexOf("%%EndPageSetup"));
        // Looks for the operation as a whole word or phrase. Its text is escaped first, so that no
        // character in it is taken as part of the pattern.
        const auto has = [](const QByteArray& text, const char* operation) {
            return QString::fromLatin1(text).contains(QRegularExpression(
                QStringLiteral(R"((?:^|\s)%1(?:\s|$))").arg(QRegularExpression::escape(QLatin1String(operation)))));
        };
        EXPECT_TRUE(has(pdfPage, row.pdfColour)) << pdfPage.toStdString();
        EXPECT_TRUE(has(epsPage, row.epsColour)) << epsPage.toStdString();
        // Text in its font is shown between BT and ET; outlines are paths.
        EXPECT_EQ(has(pdfPage, "BT"), !row.outlines);
        for (const QByteArray& page : {pdfPage, epsPage}) {
            EXPECT_EQ(QString::fromLatin1(page).contains(rgbColourOperator()), !row.setsCmyk) << page.toStdString();
            EXPECT_EQ(QString::fromLatin1(page).contains(cmykOperator), row.setsCmyk);
        }
    }
}

// A barcode that cannot be encoded must show its reason instead of bars. The test follows the
// message from its key to the text, the frame and the pixels.
TEST(BarcodeRenderer, ShowsMessagesInRedInTheDefaultFrame)
{
    struct Row
    {
        const char* what;
        BarcodeMaker make;
        const char* messageKey;
    };
    const Row rows[] = {
        {"GS1-128 without an application identifier", barcodeOf<EAN128>("01234"), "GS1AIStartError"},
        {"UPC-E outside number systems 0 and 1", barcodeOf<UPC_E>("2123456"), "UPCENumberSystemError"},
        // Far beyond the largest QR Code (2953 bytes at level L, ISO/IEC 18004 Table 7).
        {"QR Code too long", [] { return withTestCaption(KWTDataEntry::create<QR>(), QString(4000, u'x')); }, "EEDataToLong"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const auto barcode = row.make();
        const QString expected = KWTGenericBarcode::engineString(QString::fromLatin1(row.messageKey));
        ASSERT_NE(expected, QString::fromLatin1(row.messageKey));   // a real text, not the key
        EXPECT_EQ(BarcodeRenderer::messageForBarcode(barcode.get()), expected);
        EXPECT_EQ(BarcodeRenderer::frameForBarcode(barcode.get()), QRectF(0, 0, 160, 160));
        // At 72 dpi a point is a pixel, so the 160 pt frame gives exactly 160 pixels a side.
        const QImage image = BarcodeRenderer::image(barcode.get(), 72, exportOptions());
        EXPECT_EQ(image.size(), QSize(160, 160));
        EXPECT_TRUE(hasRedPixels(image));
        // Bars would be dark, while red text has a grey level of 87 and stays above the limit of
        // 60. This shows that only the message was drawn.
        EXPECT_FALSE(hasDarkPixels(image));
    }
}

// Without a barcode the renderer takes a null pointer and draws the text from the options in the
// same 160 × 160 pt frame. No pixel may be below grey level 60, yet one must be below 230.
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

// Draws on two threads at once to show that the renderer keeps no state that one drawing could
// spoil for the other. Each thread creates its own barcodes, so only what lies inside the
// libraries and the renderer is shared.
TEST(BarcodeRenderer, DrawsOnAWorkerThreadWhileTheMainThreadDraws)
{
    auto drawMany = [](int count, bool* allRead) {
        *allRead = true;
        for (int index = 0; index < count; ++index) {
            const std::string content = "T" + std::to_string(index);
            const auto barcode = withTestCaption(KWTDataEntry::create<QR>(), QString::fromStdString(content));
            const QImage image = BarcodeRenderer::image(barcode.get(), 150, exportOptions());
            const auto withCaption = withTestCaption(KWTDataEntry::create<Code39>(), QString::fromStdString(content));
            // Run for its side effect alone: it puts caption fonts and PDF output to work on both
            // threads at the same time. The bitmap is what gets checked.
            BarcodeRenderer::pdfData(withCaption.get(), exportOptions());
            if (readImage(image, BarcodeFormat::QRCode).text != content)
                *allRead = false;
        }
    };
    bool workerRead = false;
    bool mainRead = false;
    // The worker makes 50 rounds and this thread 20. The flags are plain bools, so the worker's
    // flag may be read only after join().
    std::thread worker(drawMany, 50, &workerRead);
    drawMany(20, &mainRead);
    worker.join();
    EXPECT_TRUE(workerRead);
    EXPECT_TRUE(mainRead);
}

// Bitmaps hold at most 2^28 pixels (16384 × 16384): the last size taken and the first refused, each
// side rounded up, and sizes that are not finite.
TEST(BarcodeRenderer, BitmapSizeStopsAtTheSizeLimit)
{
    struct Row
    {
        QSizeF points;
        double dotsPerInch;
        // Empty when the size is refused. 2^28 is 268435456, so 16384 × 16384 just fits, while
        // 16384.01 rounds up to 16385 and does not. The long strip one pixel high fits too; one
        // pixel wider is refused even at height 0. At 2400 dpi, 2640 × 3300 pt would be 88000 ×
        // 110000 pixels.
        std::optional<QSize> pixels;
    };
    const Row rows[] = {
        {QSizeF(16384, 16384), 72, QSize(16384, 16384)},
        {QSizeF(8192, 8192), 144, QSize(16384, 16384)},
        {QSizeF(16384.01, 16384), 72, std::nullopt},
        {QSizeF(268435456, 1), 72, QSize(268435456, 1)},
        {QSizeF(268435457, 0), 72, std::nullopt},
        {QSizeF(2640, 3300), 2400, std::nullopt},
        {QSizeF(qInf(), 10), 72, std::nullopt},
        {QSizeF(qQNaN(), 10), 72, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.points.width() << " x " << row.points.height() << " pt at "
                                        << row.dotsPerInch << " dpi");
        EXPECT_EQ(BarcodeRenderer::bitmapSize(row.points, row.dotsPerInch), row.pixels);
    }
}

// A barcode too large for a bitmap or a page gives no data rather than gigabytes or an abort:
// 2640 × 3300 pt at 2400 dpi would be 9.5 GB; 17,000 pt and 16.5 million pt are beyond the
// largest PDF page.
TEST(BarcodeRenderer, BarcodesTooLargeForTheirOutputGiveNoData)
{
    const auto barcode = withTestCaption(KWTDataEntry::create<Code128>(), QStringLiteral("1234"));
    barcode->setCalcQuietZone(false);
    barcode->setQuietZone(QRectF(0, 0, 0, 0));
    // With the quiet zone at zero the width is the number of modules times the bar width, so
    // dividing a wanted width by this count gives the bar width that produces it.
    const double modules = double(barcode->completeEncodedBarcode().size());
    barcode->setHeight(3300);
    barcode->setBarWidth(2640 / modules);
    EXPECT_TRUE(BarcodeRenderer::image(barcode.get(), 2400, exportOptions()).isNull());
    EXPECT_TRUE(BarcodeRenderer::pngData(barcode.get(), 2400, exportOptions()).isEmpty());
    // The same barcode that is too large as a bitmap at 2400 dpi still fits a page, so the limits
    // of bitmap and page are separate.
    EXPECT_FALSE(BarcodeRenderer::pdfData(barcode.get(), exportOptions()).isEmpty());

    for (const double width : {17000.0, 16.5e6}) {
        SCOPED_TRACE(width);
        barcode->setBarWidth(width / modules);
        EXPECT_TRUE(BarcodeRenderer::pdfData(barcode.get(), exportOptions()).isEmpty());
        EXPECT_TRUE(BarcodeRenderer::epsData(barcode.get(), exportOptions()).isEmpty());
    }
}
