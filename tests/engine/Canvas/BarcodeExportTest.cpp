/*
 * Barcodes are exported to bytes, written to a temporary folder and handed to command-line
 * readers, whose exit status and printed output are then checked. A table of bitmap types paired
 * with colour spaces drives several tests, so one loop covers TIFF in both spaces as well as JPEG,
 * JPEG 2000, PNG and GIF. Other tests skip the files and check the sizing arithmetic, the tag
 * tables, the CMYK conversion and the cases that give no data. The tools have to be installed,
 * because a program that cannot start counts as a failed run.
 */
#include "Barcodes/Canvas/BarcodeExport.h"
#include "Barcodes/Canvas/BarcodeRenderer.h"
#include "Barcodes/Matrix/DataMatrix.h"
#include "Barcodes/Matrix/QR.h"
#include "Barcodes/Symbologies/Code128.h"
#include "Barcodes/Symbologies/EAN128.h"
#include "Barcodes/Symbologies/EAN13.h"

#include "ImageFile.h"
#include "TestSupport.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <tiffio.h>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>

// Exported files are checked by outside readers (libtiff's tiffinfo, ImageMagick, openjpeg's
// opj_dump, exiftool, pngcheck, giflib's giftext, poppler) and read back by zxing-cpp through
// zxdecode, as a user's other programs would read them.
namespace {

using Maker = std::function<std::shared_ptr<KWTGenericBarcode>()>;

// The tables below store the addresses of these two strings, and one test tells CMYK apart by
// comparing addresses, so new entries should point here and not to copies.
const QString rgb = BarcodeExport::calibratedRGBColorSpaceName();
const QString cmyk = BarcodeExport::deviceCMYKColorSpaceName();

// The same object is handed back, so the call can wrap a create expression directly.
std::shared_ptr<KWTGenericBarcode> withTestFont(std::shared_ptr<KWTGenericBarcode> barcode)
{
    QFont font(TestSupport::loadTestFonts());
    font.setPointSizeF(10);
    barcode->setFont(font);
    return barcode;
}

// GS1 check digit of 400638133393 is 1.
std::shared_ptr<KWTGenericBarcode> ean13()
{
    std::shared_ptr<KWTGenericBarcode> barcode = withTestFont(KWTDataEntry::create<EAN13>());
    // Counted from the left, the digits in odd places add up to 20 and those in even places to 23;
    // 20 + 3 × 23 = 89, and 1 is missing to the next ten.
    barcode->setContent(QStringLiteral("400638133393"));
    return barcode;
}

struct ToolRun
{
    // The value -1 stays when the program did not start, crashed or ran out of time, so a check
    // for 0 catches those cases as well.
    int status = -1;
    QString out;
};

// Blocks until the program ends, for at most 60 seconds.
ToolRun runExportTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    ToolRun run;
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.status = process.exitCode();
    // Error output is appended to standard output, so the checks find a message on either stream
    // and failures can print both.
    run.out = QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
    return run;
}

// The directory is removed together with this object, so returned paths are valid only while it
// lives. Writing the same name and type again replaces the earlier file.
class ExportFolder
{
public:
    // Writes the barcode's file of the type and answers its path ("" when there is no data).
    QString write(const KWTGenericBarcode* barcode, int type, uint dotsPerInch, const QString& colorSpace,
                  const QString& name)
    {
        const QByteArray data = BarcodeExport::dataForBarcode(barcode, type, dotsPerInch, colorSpace);
        if (data.isEmpty())
            return {};
        const QString path =
            m_folder.filePath(name + QLatin1Char('.') + BarcodeExport::extensionForType(type));
        QFile file(path);
        // A short write counts as a failure too. The file is closed when the function returns, so
        // its data is complete before a reader opens the path.
        if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
            return {};
        return path;
    }

private:
    QTemporaryDir m_folder;
};

// A bitmap type in one colour space.
struct Variant
{
    // Serves both as the file's base name and as the trace label in failures.
    const char* name;
    int type;
    const QString* colorSpace;
};
// CMYK is paired with TIFF alone; the other types are exported in RGB.
const Variant bitmapVariants[] = {
    {"rgb-tiff", BarcodeExport::TIFF, &rgb}, {"cmyk-tiff", BarcodeExport::TIFF, &cmyk},
    {"jpeg", BarcodeExport::JPEG, &rgb},     {"jp2", BarcodeExport::JPEG2000, &rgb},
    {"png", BarcodeExport::PNG, &rgb},       {"gif", BarcodeExport::GIF, &rgb},
};

// The raw samples of a TIFF file's row.
QByteArray tiffRow(const QString& path, uint32_t y)
{
    TIFF* tiff = TIFFOpen(path.toLocal8Bit().constData(), "r");
    if (!tiff)
        return {};
    // The scanline size comes from the file's own header, so the caller can check it against the
    // expected width times four samples. Any failure gives an empty array, which that check also
    // catches.
    QByteArray row(TIFFScanlineSize(tiff), Qt::Uninitialized);
    if (TIFFReadScanline(tiff, row.data(), y, 0) != 1)
        row.clear();
    TIFFClose(tiff);
    return row;
}

} // namespace

TEST(BarcodeExport, SizesBitmapsFromWholePointsAndASinglePrecisionScale)
{
    struct Row
    {
        QSizeF points;
        uint dotsPerInch;
        QSize pixels;
        // Worked out from the width: 417 pixels × 4 bytes = 1668.
        int bytesPerRow;
    };
    const Row rows[] = {
        {{100, 50}, 72, {100, 50}, 400},
        // 416.67 × 208.33 rounded up.
        {{100, 50}, 300, {417, 209}, 1668},
        // Widened to 96 × 61 pt first.
        {{95.5, 60.2}, 150, {200, 128}, 800},
        // 96 / 72 is a little over 4/3 in single precision: 3 pt make more than 4 pixels.
        {{3, 3}, 96, {5, 5}, 20},
        {{100, 50}, 0, {}, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.dotsPerInch);
        // Points are rounded up to whole numbers first, then scaled by dpi / 72 and rounded up
        // again. For 60.2 pt at 150 dpi this gives 61 × 2.0833 = 127.08, so 128 pixels.
        const QSize pixels = BarcodeExport::pixelSizeForFrame(row.points, row.dotsPerInch);
        // A resolution of 0 has to answer a default QSize, which is empty, so the row length is
        // not compared for it.
        EXPECT_EQ(pixels, row.pixels);
        // RGBA, 4 bytes a pixel, no padding.
        if (!pixels.isEmpty()) {
            EXPECT_EQ(pixels.width() * 4, row.bytesPerRow);
        }
    }
}

TEST(BarcodeExport, NamesTheTypesAndColourSpacesByTheirTags)
{
    const QStringList extensions = {"pdf", "eps", "tiff", "jpg", "jp2", "png", "gif"};
    // The tag is the position in the list, so the order of the extensions is part of what is
    // tested.
    for (int tag = 0; tag < 7; ++tag)
        EXPECT_EQ(BarcodeExport::extensionForType(tag), extensions[tag]);
    // Tags run from 0 to 6; 7 and -1 lie just outside.
    EXPECT_TRUE(BarcodeExport::extensionForType(7).isEmpty());
    EXPECT_FALSE(BarcodeExport::typeForTag(-1));
    EXPECT_EQ(BarcodeExport::colorSpaceNameForTag(0), QStringLiteral("NSCalibratedRGBColorSpace"));
    EXPECT_EQ(BarcodeExport::colorSpaceNameForTag(1), QStringLiteral("NSDeviceCMYKColorSpace"));
}

TEST(BarcodeExport, WritesFilesOutsideReadersAcceptWithTheirParameters)
{
    const std::shared_ptr<KWTGenericBarcode> barcode = ean13();
    ExportFolder folder;
    struct Check
    {
        // The two JPEG 2000 checks have different names, so each reads a file of its own.
        const char* name;
        int type;
        const QString* colorSpace;
        QString program;
        QStringList arguments;   // the file is appended
        QStringList expected;    // each must appear in the output
        QStringList absent;
    };
    // PNG and JPEG 2000 store the resolution per metre: 300 / 0.0254 = 11811.02, written as 11811.
    // For JPEG, identify prints the quality and then the horizontal resolution, hence "80 300".
    const Check checks[] = {
        {"rgb-tiff", BarcodeExport::TIFF, &rgb, "tiffinfo", {},
         {"Compression Scheme: LZW", "Photometric Interpretation: RGB color", "Extra Samples: 1<assoc-alpha>",
          "Samples/Pixel: 4", "Resolution: 300, 300 pixels/inch"},
         {}},
        {"cmyk-tiff", BarcodeExport::TIFF, &cmyk, "tiffinfo", {},
         {"Compression Scheme: LZW", "Photometric Interpretation: separated", "InkSet: 1", "Samples/Pixel: 4",
          "Resolution: 300, 300 pixels/inch"},
         {"Extra Samples"}},
        {"jpeg", BarcodeExport::JPEG, &rgb, "identify", {"-format", "%Q %x\n"}, {"80 300"}, {}},
        {"jp2", BarcodeExport::JPEG2000, &rgb, "opj_dump", {"-i"},
         {"numcomps=4", "qmfbid=0"}, {}},
        {"jp2-resolution", BarcodeExport::JPEG2000, &rgb, "exiftool", {"-n", "-DisplayXResolution", "-DisplayYResolution"},
         {"Display X Resolution            : 11811", "Display Y Resolution            : 11811"}, {}},
        {"png", BarcodeExport::PNG, &rgb, "pngcheck", {"-v"}, {"11811x11811 pixels/meter", "No errors detected"}, {}},
        {"gif", BarcodeExport::GIF, &rgb, "giftext", {}, {"Transparency on: yes", "Transparent Index:"}, {}},
    };
    // Without a background there are clear pixels to store, which the GIF check for a transparent
    // index needs.
    barcode->setShouldDrawBackground(false);
    for (const Check& check : checks) {
        SCOPED_TRACE(check.name);
        const QString path = folder.write(barcode.get(), check.type, 300, *check.colorSpace, QString::fromLatin1(check.name));
        ASSERT_FALSE(path.isEmpty());
        const ToolRun run = runExportTool(check.program, check.arguments + QStringList{path});
        // The status is asserted before the text is searched, so a missing or failing tool is
        // reported with its own output.
        ASSERT_EQ(run.status, 0) << check.program.toStdString() << ": " << run.out.toStdString();
        for (const QString& expected : check.expected)
            EXPECT_TRUE(run.out.contains(expected)) << expected.toStdString() << " not in:\n" << run.out.toStdString();
        for (const QString& absent : check.absent)
            EXPECT_FALSE(run.out.contains(absent)) << absent.toStdString() << " in:\n" << run.out.toStdString();
    }
    // Every component of 8 bits, unsigned.
    const ToolRun dump = runExportTool("opj_dump", {"-i", folder.write(barcode.get(), BarcodeExport::JPEG2000, 300, rgb, "jp2")});
    // The word boundary keeps a longer number starting with 8 from matching. Four matches agree
    // with the numcomps=4 checked above.
    EXPECT_EQ(dump.out.count(QRegularExpression(QStringLiteral("prec=8\\b"))), 4) << dump.out.toStdString();
}

TEST(BarcodeExport, EveryBitmapTypeScansAt300Dpi)
{
    struct Symbol
    {
        const char* name;
        // A function instead of a finished barcode, so that each object is created inside the
        // loop, when the test runs.
        Maker make;
        const char* content;
        // Null where the symbol has no add-on; the decoder is then run without its add-on option.
        const char* addOn;
        const char* format;   // zxdecode's name
        const char* decoded;
    };
    const Symbol symbols[] = {
        {"EAN-13 with EAN-5", [] { return withTestFont(KWTDataEntry::create<EAN13>()); }, "400638133393", "52495", "EAN-13",
         "4006381333931 52495"},
        {"Code 128", [] { return withTestFont(KWTDataEntry::create<Code128>()); }, "Order 4711/0815", nullptr, "Code128",
         "Order 4711/0815"},
        {"QR Code", [] { return withTestFont(KWTDataEntry::create<QR>()); }, "Stavelo export", nullptr, "QRCode",
         "Stavelo export"},
        {"Data Matrix", [] { return withTestFont(KWTDataEntry::create<DataMatrix>()); }, "Stavelo export", nullptr,
         "DataMatrix", "Stavelo export"},
    };
    for (const Symbol& symbol : symbols) {
        SCOPED_TRACE(symbol.name);
        const std::shared_ptr<KWTGenericBarcode> barcode = symbol.make();
        barcode->setContent(QString::fromLatin1(symbol.content));
        QStringList arguments{"--format", symbol.format};
        if (symbol.addOn) {
            barcode->setAddOnContent(QString::fromLatin1(symbol.addOn));
            arguments.append("--addon");
        }
        // A new folder for each symbol, because the file names repeat from one symbol to the next.
        ExportFolder folder;
        QStringList files;
        for (const Variant& variant : bitmapVariants) {
            files.append(folder.write(barcode.get(), variant.type, 300, *variant.colorSpace, QString::fromLatin1(variant.name)));
            ASSERT_FALSE(files.last().isEmpty()) << variant.name;
        }
        // One run decodes all files of the symbol, so each output line has to be matched to its
        // file by the path it starts with.
        const ToolRun run = runExportTool(QStringLiteral(ZXDECODE_PATH), arguments + files);
        EXPECT_EQ(run.status, 0) << run.out.toStdString();
        // One line a symbol found ("FILE: FORMAT IDENTIFIER TEXT"); zxing-cpp may also report the
        // EAN-13 alone from rows the add-on does not reach.
        const QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
        for (const QString& file : std::as_const(files)) {
            // One fitting line per file is enough. A line for the EAN-13 alone ends in
            // 4006381333931 and does not satisfy the search, as the expected ending includes the
            // add-on's digits.
            EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const QString& line) {
                return line.startsWith(file + QLatin1Char(':')) && line.endsWith(QLatin1Char(' ') + QString::fromLatin1(symbol.decoded));
            })) << file.toStdString() << ":\n" << run.out.toStdString();
        }
    }
}

// Without a background nothing is painted in the quiet zone: clear where the type has alpha,
// white in JPEG, paper in CMYK.
TEST(BarcodeExport, LeavesTheQuietZoneOfABarcodeWithoutBackgroundClear)
{
    const std::shared_ptr<KWTGenericBarcode> barcode = ean13();
    barcode->setShouldDrawBackground(false);
    ExportFolder folder;
    // 2 pt in from the left, halfway down: inside the 11-module quiet zone.
    const QSize pixels = BarcodeExport::pixelSizeForFrame(BarcodeRenderer::frameForBarcode(barcode.get()).size(), 300);
    // At 300 dpi, 8 pixels are 8 × 72 / 300 = 1.92 pt.
    const QPoint quiet(8, pixels.height() / 2);
    for (const Variant& variant : bitmapVariants) {
        SCOPED_TRACE(variant.name);
        const QString path = folder.write(barcode.get(), variant.type, 300, *variant.colorSpace, QString::fromLatin1(variant.name));
        QString error;
        const QImage image = ImageFile::read(path, &error);
        // A file that cannot be read gives a null image of size 0 × 0, so this also stops the test
        // before a pixel is fetched from it.
        ASSERT_EQ(image.size(), pixels) << error.toStdString();
        const QRgb pixel = image.pixel(quiet);
        // JPEG has no alpha channel and the CMYK file is read back as opaque, so both have to show
        // white. The limit of 250 leaves room for JPEG's lossy compression.
        if (variant.type == BarcodeExport::JPEG || variant.colorSpace == &cmyk) {
            EXPECT_EQ(qAlpha(pixel), 255);
            EXPECT_GE(qGray(pixel), 250);
        } else {
            EXPECT_EQ(qAlpha(pixel), 0);
        }
    }

    // The CMYK file's own samples: paper is no ink, the default black bars are black ink alone.
    const QString cmykPath = folder.write(barcode.get(), BarcodeExport::TIFF, 300, cmyk, "samples");
    const QByteArray row = tiffRow(cmykPath, uint32_t(quiet.y()));
    // Four samples of one byte for each pixel: cyan, magenta, yellow and black, which is also why
    // the offset below is multiplied by 4.
    ASSERT_EQ(row.size(), pixels.width() * 4);
    EXPECT_EQ(row.mid(quiet.x() * 4, 4), QByteArray(4, '\0'));
    // The length is given because the literal starts with zero bytes and would otherwise be taken
    // as an empty string.
    EXPECT_TRUE(row.contains(QByteArray("\0\0\0\xff", 4)));

    // The PDF page stays transparent there.
    const QString pdf = folder.write(barcode.get(), BarcodeExport::PDF, 0, rgb, "page");
    ASSERT_FALSE(pdf.isEmpty());
    // Cuts off ".pdf"; pdftocairo adds ".png" to the output name itself.
    const QString rendered = pdf.chopped(4) + QStringLiteral("-rendered");
    // At 72 dpi one pixel is one point, so column 2 below lies 2 pt from the left edge.
    ASSERT_EQ(runExportTool("pdftocairo", {"-png", "-transp", "-r", "72", "-singlefile", pdf, rendered}).status, 0);
    const QImage page(rendered + QStringLiteral(".png"));
    ASSERT_FALSE(page.isNull());
    EXPECT_EQ(qAlpha(page.pixel(2, page.height() / 2)), 0);
}

TEST(BarcodeExport, KeepsTheComponentsOfADeviceCmykInk)
{
    const std::shared_ptr<KWTGenericBarcode> barcode = ean13();
    // QColor's CMYK components run from 0 to 255, and these appear in the bitmap as the bytes 0a
    // c8 1e 28. A detour through RGB would not keep them.
    barcode->setBarColor(QColor::fromCmyk(10, 200, 30, 40));
    barcode->setBackgroundColor(QColor::fromCmyk(0, 0, 25, 0));
    const QSize pixels = BarcodeExport::pixelSizeForFrame(BarcodeRenderer::frameForBarcode(barcode.get()).size(), 300);
    BarcodeRenderer::Options options;
    options.drawForExport = true;
    const QSizeF frame = BarcodeRenderer::frameForBarcode(barcode.get()).size();
    // The scale is taken from the rounded-up pixel size, separately for each axis, so the drawing
    // fills the bitmap to its edges: 417 pixels for 100 pt give 4.17 instead of 4.1667.
    const CmykBitmap bitmap = BarcodeRenderer::cmykImage(
        barcode.get(), {pixels, QSizeF(pixels.width() / frame.width(), pixels.height() / frame.height()), 300}, options);
    ASSERT_FALSE(bitmap.isNull());
    const QByteArray middle(reinterpret_cast<const char*>(bitmap.constScanLine(bitmap.height / 2)), bitmap.bytesPerLine());
    // The row begins in the quiet zone, so its first pixel is pure background; the yellow of 25 is
    // 0x19.
    EXPECT_EQ(middle.left(4), QByteArray("\0\0\x19\0", 4));
    // Halfway down, the row crosses the bars, so the bar ink must occur in it unchanged.
    EXPECT_TRUE(middle.contains(QByteArray("\x0a\xc8\x1e\x28", 4)));
}

TEST(BarcodeExport, ConvertsRgbToCmykByTheNaiveFormula)
{
    struct Row
    {
        QRgb rgb;
        std::array<uchar, 4> cmyk;
    };
    // K is 255 minus the largest component, and the other inks are scaled by 255 − K. For black
    // that divisor is 0, so the expected answer is black ink alone. The 127.5 in the last row is
    // rounded up to 128.
    const Row rows[] = {
        {qRgb(255, 255, 255), {0, 0, 0, 0}},
        {qRgb(0, 0, 0), {0, 0, 0, 255}},
        {qRgb(255, 0, 0), {0, 255, 255, 0}},
        // K = 127; M = (255 − 64 − 127) / 128 × 255 = 127.5; Y = 128 / 128 × 255.
        {qRgb(128, 64, 0), {0, 128, 255, 127}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(BarcodeRenderer::cmykFromRgb(row.rgb), row.cmyk) << std::hex << row.rgb;
}

TEST(BarcodeExport, DrawsInvalidContentAsTheMessagePanelInEveryType)
{
    // GS1-128 content without an application identifier.
    const std::shared_ptr<KWTGenericBarcode> barcode = withTestFont(KWTDataEntry::create<EAN128>());
    barcode->setContent(QStringLiteral("01234"));
    // The test depends on the renderer having a message for this content; otherwise the loop would
    // examine an ordinary barcode.
    ASSERT_FALSE(BarcodeRenderer::messageForBarcode(barcode.get()).isEmpty());
    ExportFolder folder;
    for (const Variant& variant : bitmapVariants) {
        SCOPED_TRACE(variant.name);
        QString error;
        const QImage image =
            ImageFile::read(folder.write(barcode.get(), variant.type, 72, *variant.colorSpace, QString::fromLatin1(variant.name)), &error);
        // At 72 dpi one pixel is one point, so the image has the size of the message panel, 160 ×
        // 160 pt, and not that of the barcode's work area.
        ASSERT_EQ(image.size(), QSize(160, 160)) << error.toStdString();
        // Some of the message is red.
        bool red = false;
        // Both loops end at the first red pixel. The thresholds leave room for smoothed edges,
        // JPEG loss and the conversion back from CMYK.
        for (int y = 0; y < 160 && !red; ++y)
            for (int x = 0; x < 160 && !red; ++x)
                red = qRed(image.pixel(x, y)) > 200 && qGreen(image.pixel(x, y)) < 80 && qBlue(image.pixel(x, y)) < 80;
        EXPECT_TRUE(red);
    }
    // The PDF page must take the panel's size as well, although no resolution is given.
    const ToolRun info = runExportTool("pdfinfo", {folder.write(barcode.get(), BarcodeExport::PDF, 0, rgb, "message")});
    EXPECT_TRUE(info.out.contains(QRegularExpression(QStringLiteral("Page size:\\s+160 x 160 pts")))) << info.out.toStdString();
}

TEST(BarcodeExport, AnswersNoDataForWhatCannotBeMade)
{
    const std::shared_ptr<KWTGenericBarcode> barcode = ean13();
    for (const Variant& variant : bitmapVariants) {
        SCOPED_TRACE(variant.name);
        // A resolution of 0 has no pixel size, so the answer is empty data.
        EXPECT_TRUE(BarcodeExport::imageDataForBarcodeOfTypeWithResolutionAndColorSpaceName(barcode.get(), variant.type, 0,
                                                                                           *variant.colorSpace)
                        .isEmpty());
        // Far beyond the renderer's pixel limit.
        EXPECT_TRUE(BarcodeExport::imageDataForBarcodeOfTypeWithResolutionAndColorSpaceName(barcode.get(), variant.type,
                                                                                           60000, *variant.colorSpace)
                        .isEmpty());
    }
    // Vector types and unknown tags are not bitmaps.
    for (const int tag : {int(BarcodeExport::PDF), int(BarcodeExport::EPS), 7, -1})
        EXPECT_TRUE(BarcodeExport::imageDataForBarcodeOfTypeWithResolutionAndColorSpaceName(barcode.get(), tag, 300, rgb).isEmpty());
    // The general export function also answers empty data for an unknown tag.
    EXPECT_TRUE(BarcodeExport::dataForBarcode(barcode.get(), 7, 300, rgb).isEmpty());
}
