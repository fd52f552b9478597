/*
 * Runs the stv-render program as a child process and judges it from outside, by its exit status,
 * its two output streams and the files it writes. A shared helper starts the program and collects
 * the results, and the tests hand it argument lists. The statuses follow one scheme: 0 for
 * success, 1 when a well-formed request cannot be carried out, 2 when the command line itself is
 * wrong. Files go into a temporary folder of each test, which is removed when the test ends.
 * Written files are checked by decoding them, by their first bytes or by the colour operators in
 * them.
 */
#include "Barcodes/Registry/BarcodeClassRegistry.h"
#include "Barcodes/Symbologies/EAN13.h"
#include "KeyedArchiver/KeyedArchiver.h"

#include "Decode.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct RenderRun
{
    // Stays -1 when the program did not start, crashed or ran out of time; no test expects that
    // value, so such a run fails the status check.
    int status = -1;
    QString out;
    QString err;
};

// Starts the program directly, without a shell, so arguments with spaces, braces or leading dashes
// arrive exactly as listed. It blocks until the program ends, for at most 60 seconds; after that
// the default result is returned and the QProcess destructor kills the process if it is still
// running.
RenderRun render(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral(STV_RENDER_PATH), arguments);
    RenderRun run;
    // The wait comes first because the exit status means something only once the process has
    // ended. A crash also counts as finished, hence the second condition.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.status = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

} // namespace

TEST(StvRender, AnswersUsageErrorsWithStatus2)
{
    struct Row
    {
        const char* name;
        QStringList arguments;
        // A fragment that must occur in the error output. All rows share status 2, so only the
        // text shows that the program refused for the intended reason.
        const char* message;
    };
    // The three length rows cover different ways to fail: inf and nan parse as floating-point
    // numbers but are not finite, and 1e39 fits a double but exceeds the largest float, about
    // 3.4e38.
    const Row rows[] = {
        {"unknown class", {"--class", "NoSuchCode", "--content", "1"}, "unknown barcode class"},
        {"abstract class", {"--class", "KWTGeneric2DBarcode", "--content", "1"}, "unknown barcode class"},
        {"unknown option", {"--class", "QR", "--content", "1", "--colour"}, "unknown option"},
        {"unknown key", {"--class", "QR", "--content", "1", "--set", "colour=1"}, "unknown key"},
        {"value of the wrong kind", {"--class", "QR", "--content", "1", "--set", "barWidth=wide"}, "is not a value"},
        {"resolution without bitmap", {"--class", "QR", "--content", "1", "--dpi", "600"}, "--dpi goes with --png"},
        {"class without content", {"--class", "QR"}, "--content"},
        {"both sources", {"--class", "QR", "--content", "1", "--unarchive", "x"}, "either"},
        {"add-on on a class without", {"--class", "QR", "--content", "1", "--addon", "12"}, "takes no add-on"},
        {"infinite length", {"--class", "QR", "--content", "1", "--set", "barWidth=inf"}, "is not a value"},
        {"length that is not a number", {"--class", "QR", "--content", "1", "--set", "height=nan"}, "is not a value"},
        {"length beyond a float", {"--class", "QR", "--content", "1", "--set", "fontOffset=1e39"}, "is not a value"},
        {"unknown export type", {"--class", "QR", "--content", "1", "--export", "bmp", "qr.bmp"}, "unknown export type"},
        {"export without file", {"--class", "QR", "--content", "1", "--export", "png"}, "needs a file"},
        {"no resolution", {"--class", "QR", "--content", "1", "--export", "png", "qr.png", "--dpi", "0"}, "--dpi needs"},
        {"CMYK other than TIFF", {"--class", "QR", "--content", "1", "--png", "qr.png", "--cmyk"}, "--cmyk goes with TIFF"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const RenderRun run = render(row.arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_TRUE(run.err.contains(QLatin1String(row.message))) << run.err.toStdString();
    }
}

// One run builds the barcode from options, prints it and archives it; a second run knows only the
// archive and must print the same text.
TEST(StvRender, ArchivesAndReadsBackTheSameBarcode)
{
    QTemporaryDir folder;
    const QString archive = folder.filePath(QStringLiteral("qr.plist"));
    const RenderRun written = render({"--class", "QR", "--content", "Stavelo", "--set", "barWidth=2", "--info", "--modules",
                                "--archive", archive});
    ASSERT_EQ(written.status, 0) << written.err.toStdString();
    // The output ends with a newline, and without SkipEmptyParts the split would add an empty last
    // entry and upset the count. Entries 0 to 20 are the module rows, 21 to 25 the information
    // lines.
    const QStringList lines = written.out.split(u'\n', Qt::SkipEmptyParts);
    // Version 1 QR Code: 21 × 21 modules, 4-module quiet zones at 2 pt a module.
    ASSERT_EQ(lines.size(), 21 + 5);
    EXPECT_EQ(lines[0].size(), 21);
    EXPECT_EQ(lines[0].left(7), QStringLiteral("1111111"));   // finder pattern
    EXPECT_EQ(lines[21], QStringLiteral("caption: Stavelo"));
    // 21 modules and two quiet zones of 4 make 29 modules, and 29 × 2 pt = 58 pt on each side.
    EXPECT_EQ(lines[23], QStringLiteral("workArea: 58 58"));

    // The two switches are given in the other order than before, so equal output also shows that
    // their order does not matter.
    const RenderRun read = render({"--unarchive", archive, "--modules", "--info"});
    ASSERT_EQ(read.status, 0) << read.err.toStdString();
    EXPECT_EQ(read.out, written.out);
}

TEST(StvRender, RefusedArchiveIsAnErrorAndBadContentIsNot)
{
    QTemporaryDir folder;
    const QString damaged = folder.filePath(QStringLiteral("damaged.plist"));
    QFile file(damaged);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The text starts with the signature of a binary property list, so it looks like an archive at
    // first and has to be refused for what follows.
    file.write("bplist00 not really");
    // Closing flushes the buffered bytes to disk before the other process opens the file.
    file.close();
    const RenderRun refused = render({"--unarchive", damaged, "--info"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(refused.err.contains(QLatin1String("refused")));
    EXPECT_TRUE(refused.out.isEmpty());

    // Too much data for the largest Data Matrix: a message, not a failure of the program.
    const RenderRun tooLong = render({"--class", "DataMatrix", "--content", QString(4000, u'x'), "--info"});
    EXPECT_EQ(tooLong.status, 0);
    // The pattern wants a visible character after the label, so an empty message would not pass.
    EXPECT_TRUE(tooLong.out.contains(QRegularExpression(QStringLiteral("\nencodingError: \\S"))));
}

// The bitmap is read back by zxing-cpp on white (it is transparent where nothing is drawn) and
// carries the resolution asked for: 300 dpi is 11811 dots per metre, 600 dpi 23622.
TEST(StvRender, WritesAReadablePngAtTheAskedResolution)
{
    struct Row
    {
        // Empty in the first row, which therefore checks the resolution used when --dpi is not
        // given: 300 dpi.
        QStringList resolution;
        int dotsPerMeter;
    };
    for (const Row& row : {Row{{}, 11811}, Row{{"--dpi", "600"}, 23622}}) {
        SCOPED_TRACE(row.dotsPerMeter);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("ean13.png"));
        const RenderRun run = render(QStringList{"--class", "EAN13", "--content", "400638133393", "--png", path}
                                     + row.resolution);
        ASSERT_EQ(run.status, 0) << run.err.toStdString();
        const QImage image(path, "PNG");
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.dotsPerMeterX(), row.dotsPerMeter);
        EXPECT_EQ(image.dotsPerMeterY(), row.dotsPerMeter);

        // RGB32 has no alpha channel. Converting the transparent bitmap straight to grey would
        // lose the difference between undrawn areas and dark bars, so it is painted over white
        // first.
        QImage onWhite(image.size(), QImage::Format_RGB32);
        onWhite.fill(Qt::white);
        // The painter is a temporary and finishes at the end of this statement, before the image
        // is converted below.
        QPainter(&onWhite).drawImage(0, 0, image);
        const QImage grey = onWhite.convertToFormat(QImage::Format_Grayscale8);
        // QImage pads each row to a multiple of 4 bytes, so a grey row 10 pixels wide takes 12
        // bytes. The reader needs that stride or the rows would appear skewed.
        const TestDecode::Reading reading = TestDecode::readGrayImage(grey.constBits(), grey.width(), grey.height(),
                                                                      ZXing::BarcodeFormat::EAN13,
                                                                      int(grey.bytesPerLine()));
        ASSERT_TRUE(reading.isValid) << reading.error;
        EXPECT_EQ(reading.text, "4006381333931");   // GS1 check digit of 400638133393
    }
}

// Values are taken as they stand, also where they look like options of Qt or of the tool; --help
// and --dpi count only where an option stands.
TEST(StvRender, ValuesThatLookLikeOptionsAreValues)
{
    for (const char* content : {"-reverse", "-platform", "-h", "--help", "--dpi"}) {
        SCOPED_TRACE(content);
        const RenderRun run = render({"--class", "Code128", "--content", content, "--info"});
        EXPECT_EQ(run.status, 0) << run.err.toStdString();
        // The newline belongs to the comparison: the first line must be the caption with exactly
        // this content and nothing after it.
        EXPECT_TRUE(run.out.startsWith(QStringLiteral("caption: %1\n").arg(QLatin1String(content)))) << run.out.toStdString();
    }
    // There is no --content here, which otherwise gives status 2; a request for help wins over
    // that check.
    const RenderRun help = render({"--class", "QR", "--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.startsWith(QLatin1String("usage: stv-render")));
}

// These command lines are well formed, so the answer is status 1 and not 2: the program fails on
// the size or on the device.
TEST(StvRender, RefusesOutputsTooLargeAndReportsWriteErrors)
{
    QTemporaryDir folder;
    struct Row
    {
        const char* name;
        QStringList arguments;
        const char* message;
    };
    // Code 128 "1234" without quiet zones is 57 modules: at 300 pt a module, 17,100 pt wide.
    const QStringList wide = {"--class", "Code128", "--content", "1234", "--set", "calcQuietZone=0", "--set",
                              "quietZone={{0, 0}, {0, 0}}", "--set", "barWidth=300"};
    // At 2400 dpi the side of 5800 pt gives 5800 × 2400 / 72 = 193333.3 pixels, rounded up to the
    // 193334 in the message below.
    const QStringList tall = {"--class", "QR", "--content", "1", "--set", "barWidth=200"};   // 29 × 200 pt
    // On Linux /dev/full accepts an open but fails each write for lack of space, which brings out
    // errors that appear only while writing. /dev/zero never ends, so it has to be refused before
    // it is read to the end.
    const Row rows[] = {
        {"bitmap", tall + QStringList{"--png", folder.filePath("qr.png"), "--dpi", "2400"},
         "the bitmap would be 193334 × 193334 pixels; lower the resolution"},
        {"PDF page", wide + QStringList{"--pdf", folder.filePath("wide.pdf")}, "at most 14400 pt"},
        {"EPS page", wide + QStringList{"--eps", folder.filePath("wide.eps")}, "at most 14400 pt"},
        {"full device", {"--class", "QR", "--content", "1", "--archive", "/dev/full"}, "No space left on device"},
        {"device read", {"--unarchive", "/dev/zero"}, "Not a regular file"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const RenderRun run = render(row.arguments);
        EXPECT_EQ(run.status, 1);
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(row.message))) << run.err.toStdString();
    }
    // The refused bitmap, PDF and EPS were all aimed at this folder, and none may leave a partial
    // file behind.
    EXPECT_TRUE(QDir(folder.path()).isEmpty());
}

// zxing-cpp looks for one symbol unless asked for all: looking for several, it gives up with an
// assertion on a linear symbol found on many lines of a high-resolution bitmap.
TEST(ZxDecode, ReadsOneSymbolOfAHighResolutionBitmap)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("ean13.png"));
    // The background is drawn because the decoder program gets the file as it is, without the
    // painting over white that the PNG test does.
    ASSERT_EQ(render({"--class", "EAN13", "--content", "400638133393", "--set", "shouldDrawBackground=1", "--png", path,
                      "--dpi", "400"})
                  .status, 0);
    QProcess process;
    process.start(QStringLiteral(ZXDECODE_PATH), {QStringLiteral("--format"), QStringLiteral("EAN-13"), path});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
    // The line holds the path, the format, the symbology identifier ]E0 and the text, whose
    // thirteenth digit is the check digit added to the twelve given.
    EXPECT_EQ(QString::fromUtf8(process.readAllStandardOutput()), path + QStringLiteral(": EAN-13 ]E0 4006381333931\n"));
}

// Every export type through the export code, each file starting as its type does.
TEST(StvRender, ExportsEveryType)
{
    struct Row
    {
        const char* type;
        QStringList extra;
        QByteArray signature;
    };
    // Signatures with zero bytes carry an explicit length. Built from the bare literal, the JP2
    // one would end at its first byte and be empty, and startsWith accepts every file for an empty
    // prefix.
    const Row rows[] = {
        {"pdf", {}, "%PDF-"},
        {"eps", {}, "%!PS-Adobe-3.0 EPSF-3.0"},
        {"tiff", {}, QByteArray("II*\0", 4)},
        {"tiff", {"--cmyk"}, QByteArray("II*\0", 4)},
        {"jpeg", {}, "\xff\xd8\xff"},
        {"jp2", {"--dpi", "150"}, QByteArray("\0\0\0\x0cjP  \r\n\x87\n", 12)},
        {"png", {}, "\x89PNG\r\n\x1a\n"},
        {"gif", {}, "GIF89a"},
    };
    QTemporaryDir folder;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.type);
        // The type serves as the file extension, so both TIFF rows use the same path and the CMYK
        // file replaces the first one.
        const QString path = folder.filePath(QStringLiteral("ean13.%1").arg(QLatin1String(row.type)));
        const RenderRun run =
            render(QStringList{"--class", "EAN13", "--content", "400638133393", "--export", row.type, path} + row.extra);
        ASSERT_EQ(run.status, 0) << run.err.toStdString();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(file.readAll().startsWith(row.signature));
    }
}

// A barcode in device CMYK colours exported from the command line keeps them: DeviceCMYK's k
// operator in the PDF's page (ISO 32000-1, 8.6.8) and setcmykcolor in the EPS, no RGB colour.
TEST(StvRender, ExportsCmykColoursAsDeviceCmyk)
{
    // The colours reach the program through an archive: the barcode is built and archived in this
    // process, then exported by the other. Cyan bars and a background without ink give two colours
    // that are easy to tell apart in the output.
    registerBarcodeClasses();
    auto barcode = KWTDataEntry::create<EAN13>();
    barcode->setContent(QStringLiteral("400638133393"));
    barcode->setBarColor(QColor::fromCmykF(1, 0, 0, 0));
    barcode->setBackgroundColor(QColor::fromCmykF(0, 0, 0, 0));
    QTemporaryDir folder;
    const QString archive = TestSupport::writeFile(folder.path(), QStringLiteral("cyan.plist"),
                                                   KeyedArchiver::archivedDataWithRootObject(barcode));
    const QString pdfPath = folder.filePath(QStringLiteral("cyan.pdf"));
    const QString epsPath = folder.filePath(QStringLiteral("cyan.eps"));
    // Both files come from a single run, so this also covers a repeated --export option.
    const RenderRun run = render({"--unarchive", archive, "--export", "pdf", pdfPath, "--export", "eps", epsPath});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    QFile pdf(pdfPath);
    QFile eps(epsPath);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly) && eps.open(QIODevice::ReadOnly));
    const QList<QByteArray> pages = TestSupport::pdfPageContents(pdf.readAll());
    ASSERT_EQ(pages.size(), 1);
    const QByteArray epsText = eps.readAll();
    // The EPS page begins after the prolog, which defines rg.
    const QByteArray epsPage = epsText.mid(epsText.indexOf("%%EndPageSetup"));
    // Finds a pattern only between white space or at the start of the text, so "0 0 0 0 k" is not
    // found inside "1 0 0 0 k". The pattern goes into the expression unescaped; alternatives need
    // a group of their own, or the surrounding conditions would apply to only one of them.
    const auto has = [](const QByteArray& text, const char* pattern) {
        return QRegularExpression(QStringLiteral(R"((?:^|\s)%1\s)").arg(QLatin1String(pattern)))
            .match(QString::fromLatin1(text))
            .hasMatch();
    };
    EXPECT_TRUE(has(pages.first(), "1 0 0 0 k")) << pages.first().toStdString();
    EXPECT_TRUE(has(pages.first(), "0 0 0 0 k"));
    // In PDF rg sets the fill colour and RG the stroke colour, so both are excluded.
    EXPECT_FALSE(has(pages.first(), "(?:rg|RG)"));
    EXPECT_TRUE(has(epsPage, "1 0 0 0 setcmykcolor")) << epsPage.toStdString();
    EXPECT_FALSE(has(epsPage, "(?:rg|setrgbcolor)"));
}

// The subfolder named in the path does not exist in the fresh temporary folder, so the file cannot
// be created. The command line itself is valid, hence status 1.
TEST(StvRender, AnswersAnExportItCannotWriteWithStatus1)
{
    QTemporaryDir folder;
    const RenderRun unwritable = render({"--class", "EAN13", "--content", "400638133393", "--export", "tiff",
                                         folder.filePath(QStringLiteral("missing/ean13.tiff"))});
    EXPECT_EQ(unwritable.status, 1);
    EXPECT_TRUE(unwritable.err.contains(QLatin1String("cannot write"))) << unwritable.err.toStdString();
}
