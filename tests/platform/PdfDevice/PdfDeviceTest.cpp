/*
 * Draws small pages through PdfDevice and judges the finished bytes from outside: poppler's
 * programs report sizes, fonts, text and pixels, Ghostscript rasterises pages and separates inks,
 * and regular expressions search page content for colour operators. The helpers at the top do this
 * reading back and answer a failed program with an empty or marked result instead of stopping the
 * test. Placement is compared in pixels at a stated resolution, with worked numbers or with Qt's
 * raster drawing as the reference. Later tests hand small PDF files straight to DeviceCmykColours,
 * or make the finishing of streams fail through a global hook that must be taken out again.
 */
#include "PdfDevice/PdfDevice.h"

#include "PdfDevice/DeviceCmykColours.h"

#include "TestSupport.h"

#include <QBuffer>
#include <QDeadlineTimer>
#include <QFile>
#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextLayout>
#include <QtMath>

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <functional>
#include <new>
#include <thread>
#include <vector>

// The files are read back with poppler-utils (pdfinfo, pdffonts, pdftoppm), an independent PDF reader.
namespace {

using Format = PdfDevice::Format;

QByteArray renderPdf(QSizeF size, const std::function<void(QPainter&)>& draw, const QString& creator = {},
                     const QString& author = {})
{
    return PdfDevice::render(size, Format::Pdf, draw, creator, author);
}

// Keeps one PDF in a temporary folder that is deleted with the object. The methods return strings
// and images already loaded into memory, so a result may be used after a temporary Poppler is
// gone, as in Poppler(pdf).raster(144).
class Poppler
{
public:
    explicit Poppler(const QByteArray& pdf)
    {
        m_path = m_folder.filePath(QStringLiteral("document.pdf"));
        QFile file(m_path);
        // The file object is local to the constructor, so it is closed, and its data flushed,
        // before a program opens the path.
        if (file.open(QIODevice::WriteOnly))
            file.write(pdf);
    }

    // Runs a program on the document and returns what it prints. A program that cannot start,
    // takes over a minute or exits with an error yields a text such as "<pdfinfo failed: ...>",
    // which then turns up in the message of the failed comparison.
    QString run(const QString& program, QStringList arguments) const
    {
        // The path goes last, after the options. A program that needs an argument behind the path
        // cannot be run through here.
        arguments.append(m_path);
        QProcess process;
        process.start(program, arguments);
        if (!process.waitForFinished(60000) || process.exitCode() != 0)
            return QStringLiteral("<%1 failed: %2>").arg(program, QString::fromUtf8(process.readAllStandardError()));
        return QString::fromUtf8(process.readAllStandardOutput());
    }

    // The -box option makes pdfinfo print the MediaBox line that mediaBox() looks for, and the
    // encoding lets names outside ASCII be compared as they are.
    QString info() const { return run(QStringLiteral("pdfinfo"), {QStringLiteral("-box"), QStringLiteral("-enc"), QStringLiteral("UTF-8")}); }

    // Font names listed by pdffonts, each with whether it is embedded.
    QStringList fonts() const
    {
        const QStringList lines = run(QStringLiteral("pdffonts"), {}).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QStringList fonts;
        for (qsizetype index = 2; index < lines.size(); ++index) {   // after the heading and its rule
            const QStringList fields = lines.at(index).split(QLatin1Char(' '), Qt::SkipEmptyParts);
            // Counted from the end, since a font type may itself contain a space. In
            // "ABCDEF+DejaVuSans CID TrueType Identity-H yes yes yes 5 0" there are 9 fields, and
            // field 9 - 5 = 4 is the first "yes", the embedded column; the subset and Unicode
            // columns and the two numbers of the object follow it.
            const bool isEmbedded = fields.size() > 4 && fields.at(fields.size() - 5) == QLatin1String("yes");
            fonts.append(fields.value(0) + (isEmbedded ? QStringLiteral(" embedded") : QString()));
        }
        return fonts;
    }

    // The text of the page as pdftotext extracts it.
    QString text() const
    {
        QProcess process;
        // Started directly rather than through run(), because the "-" that sends the text to
        // standard output has to come after the path.
        process.start(QStringLiteral("pdftotext"), {QStringLiteral("-q"), m_path, QStringLiteral("-")});
        process.waitForFinished(60000);
        return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    }

    // Renders the first page. With -singlefile the program adds only ".png" to the base name and
    // no page number, so the name to load is known beforehand. If no picture was written the
    // result is a null image, whose size and ink bounds are empty.
    QImage raster(int dotsPerInch) const
    {
        const QString base = m_folder.filePath(QStringLiteral("page"));
        QProcess process;
        process.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dotsPerInch),
                                                   QStringLiteral("-png"), QStringLiteral("-singlefile"), m_path, base});
        process.waitForFinished(60000);
        return QImage(base + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
    }

private:
    QTemporaryDir m_folder;
    QString m_path;
};

// The line gives left, bottom, right and top, so width and height are differences: "0 0 100 50"
// becomes a rectangle at the origin, 100 wide and 50 high. Without such a line the rectangle is
// null.
QRectF mediaBox(const QString& info)
{
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral(R"(MediaBox:\s+(\S+)\s+(\S+)\s+(\S+)\s+(\S+))")).match(info);
    if (!match.hasMatch())
        return {};
    const double left = match.captured(1).toDouble();
    const double bottom = match.captured(2).toDouble();
    return QRectF(left, bottom, match.captured(3).toDouble() - left, match.captured(4).toDouble() - bottom);
}

// Finds the line that begins with the field's name and returns the rest of it, trimmed, or an
// empty string if there is none. The name goes into the pattern as it is, so the runs of spaces in
// "Page    1 size" must match pdfinfo's padding.
QString infoField(const QString& info, const QString& field)
{
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("^%1:\\s*(.*)$").arg(field), QRegularExpression::MultilineOption).match(info);
    return match.captured(1).trimmed();
}

// The smallest rectangle holding every pixel darker than mid-grey.
QRect inkBounds(const QImage& image)
{
    // Starts as a null rectangle, which uniting ignores: the first dark pixel becomes the bounds,
    // and a blank page leaves them empty.
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // On white paper a softened black edge counts as ink once it covers a little more than
            // half of the pixel.
            if (qGray(image.pixel(x, y)) < 128)
                bounds |= QRect(x, y, 1, 1);
        }
    }
    return bounds;
}

// Compares the four edges one by one, so a failure tells which side is off. A shifted drawing and
// one of the wrong size are both caught.
void expectNear(QRect actual, QRect expected, int tolerance)
{
    EXPECT_NEAR(actual.left(), expected.left(), tolerance);
    EXPECT_NEAR(actual.top(), expected.top(), tolerance);
    EXPECT_NEAR(actual.right(), expected.right(), tolerance);
    EXPECT_NEAR(actual.bottom(), expected.bottom(), tolerance);
}

// The document rasterised by Ghostscript, an independent PostScript and PDF interpreter; an EPS
// page is cropped to its bounding box.
QImage ghostscriptRaster(const QByteArray& document, Format format, int dotsPerInch)
{
    // Output that is not a picture gives a null image; the callers assert against that before they
    // measure.
    return QImage::fromData(TestSupport::ghostscriptOutput(
                                document, format == Format::Eps,
                                {QStringLiteral("-sDEVICE=pnggray"), QStringLiteral("-r%1").arg(dotsPerInch)}))
        .convertToFormat(QImage::Format_RGB32);
}

QFont dejaVuSans(double pointSize)
{
    TestSupport::loadTestFonts();
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(pointSize);
    return font;
}

// The operands and operator as one word of the text: "0 0 0 1 k" is not found in "0 0 0 1 kx".
bool contentHasOperation(const QByteArray& text, const char* operation)
{
    // The operation is escaped because its decimal points would otherwise match any character, as
    // in "0.2 0.4 0.6 0.8 k".
    const QString pattern =
        QStringLiteral(R"((?:^|\s)%1(?:\s|$))").arg(QRegularExpression::escape(QLatin1String(operation)));
    return QRegularExpression(pattern).match(QString::fromLatin1(text)).hasMatch();
}

// Any RGB colour operator (ISO 32000-1, 8.6.8; cairo's PostScript prolog binds rg to setrgbcolor).
bool contentSetsRgb(const QByteArray& text)
{
    return QRegularExpression(QStringLiteral(R"((?:^|\s)(?:rg|RG|setrgbcolor)(?:\s|$))"))
        .match(QString::fromLatin1(text))
        .hasMatch();
}

// The page's inks at 72 dpi as Ghostscript separates them for a CMYK press: 4 bytes a pixel,
// cyan, magenta, yellow and black.
QByteArray ghostscriptInks(const QByteArray& document, Format format, QSize pagePixels)
{
    const QByteArray inks = TestSupport::ghostscriptOutput(
        document, format == Format::Eps,
        {QStringLiteral("-sDEVICE=bitcmyk"), QStringLiteral("-dGrayValues=256"), QStringLiteral("-r72")});
    // Output of any other size is turned into an empty array, so a caller that has checked for
    // emptiness can index pixels without running over the end. A page of 100 by 50 needs 20,000
    // bytes.
    return inks.size() == qsizetype(pagePixels.width()) * pagePixels.height() * 4 ? inks : QByteArray();
}

std::array<int, 4> ghostscriptInksAt(const QByteArray& inks, int pageWidth, QPoint pixel)
{
    // Rows follow each other from the top without padding: pixel (20, 25) of a page 100 wide
    // begins at byte (25 * 100 + 20) * 4 = 10080. The pixel must lie on the page.
    const qsizetype at = (qsizetype(pixel.y()) * pageWidth + pixel.x()) * 4;
    // Through uchar, because a plain char may be signed and would turn full ink, 255, into -1.
    return {uchar(inks.at(at)), uchar(inks.at(at + 1)), uchar(inks.at(at + 2)), uchar(inks.at(at + 3))};
}

} // namespace

TEST(PdfDevice, PageIsExactlyTheGivenSizeInPoints)
{
    // Whole and fractional sizes, a very narrow page and the largest square accepted; 14400.01 is
    // among the sizes refused in a later test.
    for (const QSizeF size : {QSizeF(100, 50), QSizeF(100.5, 50.25), QSizeF(0.75, 2000), QSizeF(14400, 14400)}) {
        SCOPED_TRACE(testing::Message() << size.width() << " x " << size.height());
        const Poppler poppler(renderPdf(size, [](QPainter&) {}));
        EXPECT_EQ(mediaBox(poppler.info()), QRectF(QPointF(0, 0), size));
    }
}

TEST(PdfDevice, EachPageHasItsOwnExactSize)
{
    const QList<QSizeF> sizes = {QSizeF(95.5, 60.2), QSizeF(160, 160), QSizeF(20.25, 300)};
    PdfDevice device(sizes.first(), Format::Pdf);
    for (qsizetype index = 0; index < sizes.size(); ++index) {
        if (index > 0) {
            // Called while no painter is active: the painter below belongs to one turn of the loop
            // and has ended before the next page is asked for.
            ASSERT_TRUE(device.newPage(sizes.at(index)));
        }
        EXPECT_EQ(device.sizePoints(), sizes.at(index));
        QPainter painter(&device);
        // The integer metric rounds a fractional page up, so that it covers the whole page: 95.5
        // gives 96 and 20.25 gives 21.
        EXPECT_EQ(painter.device()->width(), qCeil(sizes.at(index).width()));
        painter.fillRect(QRectF(QPointF(), sizes.at(index)), Qt::black);
    }
    ASSERT_TRUE(device.finish());
    const Poppler poppler(device.data());
    // With a page range pdfinfo lists the size of every page in it under a numbered heading,
    // instead of one size for the document.
    const QString info = poppler.run(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"),
                                                                 QStringLiteral("-l"), QStringLiteral("3")});
    EXPECT_EQ(infoField(info, QStringLiteral("Pages")), QStringLiteral("3"));
    EXPECT_EQ(infoField(info, QStringLiteral("Page    1 size")), QStringLiteral("95.5 x 60.2 pts"));
    EXPECT_EQ(infoField(info, QStringLiteral("Page    2 size")), QStringLiteral("160 x 160 pts"));
    EXPECT_EQ(infoField(info, QStringLiteral("Page    3 size")), QStringLiteral("20.25 x 300 pts"));
}

TEST(PdfDevice, AnUnusableNextPageOrAnActivePainterFailsTheDocument)
{
    PdfDevice tooLarge(QSizeF(100, 50), Format::Pdf);
    // The refusal lasts: although the first page was usable, finish() then fails as well and there
    // is an error to show.
    EXPECT_FALSE(tooLarge.newPage(QSizeF(14400.01, 50)));
    EXPECT_FALSE(tooLarge.finish());
    EXPECT_FALSE(tooLarge.errorString().isEmpty());

    PdfDevice painting(QSizeF(100, 50), Format::Pdf);
    QPainter painter(&painting);
    // The painter is still drawing on the current page here, so the page cannot be closed.
    EXPECT_FALSE(painting.newPage(QSizeF(100, 50)));
    painter.end();

    PdfDevice eps(QSizeF(100, 50), Format::Eps);
    // An EPS file describes a single page, so even a usable size is refused.
    EXPECT_FALSE(eps.newPage(QSizeF(100, 50)));
}

TEST(PdfDevice, EpsIsBoundedByTheWholePageNotItsInk)
{
    struct Case {
        QSizeF size;
        const char* boundingBox;
        const char* exactBoundingBox;
    };
    // The plain bounding box holds integers and is rounded outwards, 100.5 by 50.25 becoming 101
    // by 51, while the high-resolution one keeps the fractions.
    for (const Case& example : {Case{QSizeF(100, 50), "%%BoundingBox: 0 0 100 50\n", "%%HiResBoundingBox: 0 0 100 50\n"},
                                Case{QSizeF(100.5, 50.25), "%%BoundingBox: 0 0 101 51\n",
                                     "%%HiResBoundingBox: 0 0 100.5 50.25\n"}}) {
        SCOPED_TRACE(example.boundingBox);
        const QByteArray eps = PdfDevice::render(example.size, Format::Eps, [](QPainter& painter) {
            painter.fillRect(QRectF(40, 20, 10, 5), Qt::black);   // ink in the middle only
        });
        EXPECT_TRUE(eps.startsWith("%!PS-Adobe-3.0 EPSF-3.0\n"));
        EXPECT_TRUE(eps.contains(example.boundingBox)) << eps.left(400).toStdString();
        EXPECT_TRUE(eps.contains(example.exactBoundingBox));
        // The high-resolution comment does not contain this text, its "%%" being followed by
        // "HiRes", so the count is of the plain box alone.
        EXPECT_EQ(eps.count("%%BoundingBox:"), 1);
    }
}

// Measured from the bottom edge, where both page descriptions put their origin: the top of the ink
// in points. At 1440 dpi a pixel row is 0.05 pt.
TEST(PdfDevice, EpsDrawingLandsWhereThePdfDrawingDoes)
{
    constexpr int dotsPerInch = 1440;
    constexpr double pixelsPerPoint = dotsPerInch / 72.0;
    // The fractional heights matter: the integer box of a page 50.25 high is 51, and a drawing
    // placed from the top of that box would sit 0.75 pt too high.
    for (const double height : {50.0, 50.25, 72.78}) {
        SCOPED_TRACE(height);
        const auto draw = [](QPainter& painter) { painter.fillRect(QRectF(10, 2, 30, 10), Qt::black); };
        double inkTop[2] = {};
        for (const Format format : {Format::Pdf, Format::Eps}) {
            const QImage page = ghostscriptRaster(PdfDevice::render(QSizeF(60, height), format, draw), format, dotsPerInch);
            ASSERT_FALSE(page.isNull());
            const QRect ink = inkBounds(page);
            ASSERT_FALSE(ink.isEmpty());
            // Pixel rows count down from the top, so the distance from the bottom is a difference.
            // For a height of 50 the page has 1000 rows and the ink starts at row 40: (1000 - 40)
            // / 20 = 48 pt. The comparison used as index puts PDF in slot 0 and EPS in slot 1.
            inkTop[format == Format::Eps] = (page.height() - ink.top()) / pixelsPerPoint;
        }
        // The PDF is held to the true position, 2 pt below the top edge, and the EPS then to the
        // PDF, both within one pixel row.
        EXPECT_NEAR(inkTop[0], height - 2, 0.05);
        EXPECT_NEAR(inkTop[1], inkTop[0], 0.05);
    }
}

TEST(PdfDevice, CreatorAndAuthorAreTheDocumentInformation)
{
    // The author has letters outside ASCII, so the name also tests how the string is encoded in
    // the file.
    const Poppler poppler(renderPdf(QSizeF(100, 50), [](QPainter&) {}, QStringLiteral("Stavelo 1.0"),
                                    QStringLiteral("Zoë Ångström")));
    const QString info = poppler.info();
    EXPECT_EQ(infoField(info, QStringLiteral("Creator")), QStringLiteral("Stavelo 1.0"));
    EXPECT_EQ(infoField(info, QStringLiteral("Author")), QStringLiteral("Zoë Ångström"));
}

TEST(PdfDevice, TextStaysTextWithItsFontEmbedded)
{
    const QFont font = dejaVuSans(20);
    const Poppler poppler(renderPdf(QSizeF(120, 50), [&](QPainter& painter) {
        painter.setFont(font);
        painter.drawText(QPointF(10, 35), QStringLiteral("HELLO"));
    }));
    const QStringList fonts = poppler.fonts();
    ASSERT_EQ(fonts.size(), 1) << fonts.join(QLatin1Char('|')).toStdString();
    // An embedded subset carries a tag of six letters and a plus sign before its name. The tag can
    // differ between documents, so only the end of the name is compared.
    EXPECT_TRUE(fonts.first().endsWith(QLatin1String("+DejaVuSans embedded"))) << fonts.first().toStdString();
}

// Font faces outlive their documents: each later document must still embed the very file its
// text was laid out with (PostScript names of the DejaVu files), whichever came before it.
TEST(PdfDevice, EachDocumentEmbedsTheFontFileItsTextWasLaidOutWith)
{
    // Both faces come up a second time after the other has been used, so a font file remembered
    // from the wrong document would show in a later round.
    for (const bool isBold : {false, true, false, true}) {
        SCOPED_TRACE(isBold ? "bold" : "regular");
        QFont font = dejaVuSans(20);
        font.setBold(isBold);
        const Poppler poppler(renderPdf(QSizeF(120, 50), [&](QPainter& painter) {
            painter.setFont(font);
            painter.drawText(QPointF(10, 35), QStringLiteral("HELLO"));
        }));
        const QStringList fonts = poppler.fonts();
        ASSERT_EQ(fonts.size(), 1) << fonts.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(fonts.first().endsWith(isBold ? QLatin1String("+DejaVuSans-Bold embedded")
                                                  : QLatin1String("+DejaVuSans embedded")))
            << fonts.first().toStdString();
    }
}

TEST(PdfDevice, TextAsOutlinesEmbedsNoFont)
{
    const QFont font = dejaVuSans(20);
    const Poppler poppler(renderPdf(QSizeF(120, 50), [&](QPainter& painter) {
        QPainterPath outlines;
        // The letters are turned into a path before the device sees them; what it receives is a
        // shape to fill, with no font attached.
        outlines.addText(QPointF(10, 35), font, QStringLiteral("HELLO"));
        painter.fillPath(outlines, Qt::black);
    }));
    EXPECT_EQ(poppler.fonts(), QStringList());
    // An empty page has no fonts either, so the ink shows that the word was really drawn.
    EXPECT_FALSE(inkBounds(poppler.raster(72)).isEmpty());
}

TEST(PdfDevice, GlyphRunsBecomeOutlines)
{
    const QFont font = dejaVuSans(20);
    QTextLayout layout(QStringLiteral("HELLO"), font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const Poppler poppler(renderPdf(QSizeF(120, 50), [&](QPainter& painter) {
        // Drawn through QPainter's own call, the run arrives as shapes. The device's static
        // drawGlyphRun, used in the next test, is the way to keep it as text.
        for (const QGlyphRun& run : layout.glyphRuns())
            painter.drawGlyphRun(QPointF(10, 5), run);
    }));
    EXPECT_EQ(poppler.fonts(), QStringList());
    EXPECT_FALSE(inkBounds(poppler.raster(72)).isEmpty());
}

// A laid-out run handed to the device stays text, and lands where Qt's raster engine draws the
// run with the transform and clip set just before it (which QPainter passes on lazily).
TEST(PdfDevice, LaidOutGlyphRunsStayTextWhereQtDrawsThem)
{
    QTextLayout layout(QStringLiteral("HELLO"), dejaVuSans(20));
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    // The drawing below uses only the first run, so the word must not have been split into
    // several.
    ASSERT_EQ(runs.size(), 1);
    // Shared by the PDF and the reference, which differ only in the call that draws the run. The
    // clip is set before the transform and so stays in page points, while the run's position (2,
    // 3) goes through it: 20 + 2 * 1.5 = 23 across and 5 + 3 = 8 down.
    auto draw = [&](QPainter& painter, const std::function<void(const QGlyphRun&)>& drawRun) {
        painter.setClipRect(QRectF(0, 0, 72, 50));   // cuts the word in its third letter
        painter.translate(20, 5);
        painter.scale(1.5, 1);
        drawRun(runs.first());
    };
    bool drewOnPdf = false;
    const Poppler poppler(renderPdf(QSizeF(200, 50), [&](QPainter& painter) {
        draw(painter, [&](const QGlyphRun& run) { drewOnPdf = PdfDevice::drawGlyphRun(painter, QPointF(2, 3), run); });
    }));
    EXPECT_TRUE(drewOnPdf);
    const QStringList fonts = poppler.fonts();
    ASSERT_EQ(fonts.size(), 1) << fonts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(fonts.first().endsWith(QLatin1String("+DejaVuSans embedded"))) << fonts.first().toStdString();
    // The clip hides part of the word on the page, yet the whole word can still be extracted,
    // because it was written as text.
    EXPECT_EQ(poppler.text(), QStringLiteral("HELLO"));

    // The page of 200 by 50 pt at two pixels a point, which is the 144 dpi that poppler is asked
    // for below.
    QImage reference(400, 100, QImage::Format_RGB32);
    reference.fill(Qt::white);
    {
        // The painter ends with this block, before the image is measured.
        QPainter painter(&reference);
        painter.scale(2, 2);
        draw(painter, [&](const QGlyphRun& run) {
            EXPECT_FALSE(PdfDevice::drawGlyphRun(painter, QPointF(2, 3), run));   // not a PDF: nothing drawn
            painter.drawGlyphRun(QPointF(2, 3), run);
        });
    }
    const QRect expected = inkBounds(reference);
    ASSERT_FALSE(expected.isEmpty());
    // Two pixels are one point at this resolution, which leaves room for the two renderers to
    // smooth glyph edges differently.
    expectNear(inkBounds(poppler.raster(144)), expected, 2);
}

// Qt's own raster engine draws the same text in the same font as the reference: the PDF's
// glyphs must land on the same baseline, at the same size and with the same advances.
TEST(PdfDevice, TextLandsWhereQtDrawsIt)
{
    struct Case {
        const char* name;
        std::function<void(QPainter&)> draw;
    };
    const Case cases[] = {
        {"plain", [](QPainter& p) { p.drawText(QPointF(10, 35), QStringLiteral("HELLO WAVE")); }},
        {"justified",
         [](QPainter& p) {
             // Forcing is needed because this single line is also the last of its paragraph, which
             // justification would otherwise leave unstretched.
             p.drawText(QRectF(10, 10, 180, 40), Qt::AlignJustify | Qt::TextJustificationForced, QStringLiteral("A B C"));
         }},
    };
    const QFont font = dejaVuSans(20);
    for (const Case& example : cases) {
        SCOPED_TRACE(example.name);
        const Poppler poppler(renderPdf(QSizeF(200, 50), [&](QPainter& painter) {
            painter.setFont(font);
            example.draw(painter);
        }));
        QImage reference(400, 100, QImage::Format_RGB32);
        reference.fill(Qt::white);
        {
            QPainter painter(&reference);
            painter.scale(2, 2);
            QFont referenceFont = font;
            // A point size would be scaled by the image's own resolution, 20 pt becoming about
            // 26.7 pixels at 96 dpi. A pixel size leaves the painter's scale of 2 as the only
            // enlargement.
            referenceFont.setPixelSize(20);   // exactly 20 pt at 72 dpi
            painter.setFont(referenceFont);
            example.draw(painter);
        }
        const QRect expected = inkBounds(reference);
        // Were the reference blank, a blank PDF page would match it.
        ASSERT_FALSE(expected.isEmpty());
        expectNear(inkBounds(poppler.raster(144)), expected, 2);
    }
}

TEST(PdfDevice, ShapesLandWhereTheyWereDrawnInYDownPoints)
{
    struct Case {
        const char* name;
        std::function<void(QPainter&)> draw;
        QRect inkAt144Dpi;   // the drawn rectangle in points, doubled
    };
    // The even-odd case is used again by its index, 5, after the loop, so a new case belongs at
    // the end or the index must follow.
    const Case cases[] = {
        {"filled rectangle", [](QPainter& p) { p.fillRect(QRectF(10, 5, 30, 20), Qt::black); }, QRect(20, 10, 60, 40)},
        {"translated and scaled",
         [](QPainter& p) {
             // The translation is not scaled, as it was set first: the rectangle covers 50 to 70
             // across and 10 to 30 down in points, which doubled gives (100, 20) and a size of 40
             // by 40.
             p.translate(50, 10);
             p.scale(2, 0.5);
             p.fillRect(QRectF(0, 0, 10, 40), Qt::black);
         },
         QRect(100, 20, 40, 40)},
        {"clipped before a later translation",
         [](QPainter& p) {
             // The clip keeps the coordinates it was set in. Had it moved with the translation,
             // ink would reach to 50 pt instead of 30.
             p.setClipRect(QRectF(0, 0, 30, 50));
             p.translate(20, 0);
             p.fillRect(QRectF(0, 0, 40, 10), Qt::black);   // 20…60, clipped at 30
         },
         QRect(40, 0, 20, 20)},
        {"clip undone by restore",
         [](QPainter& p) {
             p.save();
             // The rectangle drawn after the restore lies wholly outside this clip, so a clip that
             // stayed in force would leave the page blank.
             p.setClipRect(QRectF(0, 0, 5, 5));
             p.restore();
             p.fillRect(QRectF(60, 30, 10, 10), Qt::black);
         },
         QRect(120, 60, 20, 20)},
        {"stroked line with flat caps",
         [](QPainter& p) {
             // The pen's width spreads evenly about y = 25, from 20 to 30. Flat caps end at the
             // line's end points; square ones would add 5 pt at either end.
             p.setPen(QPen(Qt::black, 10, Qt::SolidLine, Qt::FlatCap));
             p.drawLine(QPointF(10, 25), QPointF(90, 25));
         },
         QRect(20, 40, 160, 20)},
        {"even-odd polygon hole stays empty",
         [](QPainter& p) {
             QPainterPath path;
             path.setFillRule(Qt::OddEvenFill);
             path.addRect(10, 10, 30, 30);
             path.addRect(20, 20, 10, 10);
             p.fillPath(path, Qt::black);
             // White is not ink, so this must leave the bounds at the path's outer square. If it
             // came out in the black set before it, they would stretch to 61 pt.
             p.fillRect(QRectF(60, 10, 1, 1), Qt::white);
         },
         QRect(20, 20, 60, 60)},
    };
    for (const Case& example : cases) {
        SCOPED_TRACE(example.name);
        const QImage page = Poppler(renderPdf(QSizeF(100, 50), example.draw)).raster(144);
        // Checked first because the expected rectangles hold only at two pixels a point, and
        // because a failed rendering has size zero.
        ASSERT_EQ(page.size(), QSize(200, 100));
        expectNear(inkBounds(page), example.inkAt144Dpi, 1);
    }
    // The hole of the even-odd path.
    const QImage page = Poppler(renderPdf(QSizeF(100, 50), cases[5].draw)).raster(144);
    // Pixel (50, 50) is the point (25, 25), the middle of the inner square. The bounds alone
    // cannot tell a filled hole from an empty one.
    EXPECT_EQ(qGray(page.pixel(50, 50)), 255);
}

TEST(PdfDevice, ImagesKeepTheirColoursAndPlace)
{
    // Two pixels stretched to 40 by 20 pt: red covers 20 to 40 across and blue 40 to 60. The
    // samples at 30 and 50 are the middles of the halves, clear of any blending at the seam, and
    // the last two lie to the left of the picture and below it.
    QImage image(2, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgb(255, 0, 0));
    image.setPixel(1, 0, qRgba(0, 0, 255, 255));
    const QImage page = Poppler(renderPdf(QSizeF(100, 50), [&](QPainter& painter) {
                            painter.drawImage(QRectF(20, 10, 40, 20), image);
                        })).raster(72);
    EXPECT_EQ(page.pixel(30, 20), qRgb(255, 0, 0));
    EXPECT_EQ(page.pixel(50, 20), qRgb(0, 0, 255));
    EXPECT_EQ(page.pixel(10, 20), qRgb(255, 255, 255));
    EXPECT_EQ(page.pixel(30, 35), qRgb(255, 255, 255));
}

TEST(PdfDevice, TranslucentColoursKeepTheirAlpha)
{
    for (const QColor& black : {QColor(0, 0, 0), QColor::fromCmykF(0, 0, 0, 1)}) {
        SCOPED_TRACE(black.spec() == QColor::Cmyk ? "CMYK" : "RGB");
        QColor halfBlack = black;
        halfBlack.setAlphaF(0.5);
        // Opaque on the left, half transparent on the right.
        const auto draw = [&](QPainter& painter) {
            painter.fillRect(QRectF(0, 0, 50, 50), black);
            painter.fillRect(QRectF(50, 0, 50, 50), halfBlack);
        };
        // Half way to white from the colour as the reader shows it (a reader may show device
        // black lighter than RGB black).
        const QImage page = Poppler(renderPdf(QSizeF(100, 50), draw)).raster(72);
        // Both samples come from the same rendering. If opaque black shows as grey 35, the
        // translucent half is expected at (35 + 255) / 2 = 145; with a true black it is 127.5.
        EXPECT_NEAR(qGray(page.pixel(75, 25)), (qGray(page.pixel(25, 25)) + 255) / 2.0, 3);
        // EPS has no transparency: the translucent part becomes a picture in RGB.
        const QImage eps = ghostscriptRaster(PdfDevice::render(QSizeF(100, 50), Format::Eps, draw), Format::Eps, 72);
        ASSERT_FALSE(eps.isNull());
        // Here the expectation comes from the colour's own RGB conversion, not from the opaque
        // half beside it, since only the translucent part is in RGB.
        EXPECT_NEAR(qGray(eps.pixel(75, 25)), (qGray(black.rgb()) + 255) / 2.0, 3);
    }
}

// Colours keep the colour space they are given: the PDF operators for DeviceCMYK and DeviceRGB
// (ISO 32000-1, 8.6.8, Table 74) and PostScript's setcmykcolor.
TEST(PdfDevice, CmykColoursAreWrittenAsDeviceCmykAndRgbAsRgb)
{
    const QColor cmykBlack = QColor::fromCmykF(0, 0, 0, 1);
    const QColor cyan = QColor::fromCmykF(1, 0, 0, 0);
    const QFont font = dejaVuSans(20);
    struct Case
    {
        const char* name;
        Format format;
        std::function<void(QPainter&)> draw;
        // Operand and operator together. In PDF the lower-case operators set the fill colour and
        // the upper-case ones the stroke colour, so a stroked line needs K where a filled shape
        // needs k.
        QList<const char*> operations;
        // Checked in both directions: a CMYK-only page must be free of RGB operators, and a page
        // with an RGB colour must have one.
        bool setsRgb;
    };
    // The CMYK text case is drawn again after the loop through its index, 3, so the order matters.
    const Case cases[] = {
        {"CMYK fill",
         Format::Pdf,
         [&](QPainter& p) { p.fillRect(QRectF(10, 10, 20, 20), cmykBlack); },
         {"0 0 0 1 k"},
         false},
        {"CMYK stroke",
         Format::Pdf,
         [&](QPainter& p) {
             p.setPen(QPen(cyan, 2));
             p.drawLine(QPointF(10, 10), QPointF(90, 10));
         },
         {"1 0 0 0 K"},
         false},
        {"CMYK components between 0 and 1",
         Format::Pdf,
         [](QPainter& p) { p.fillRect(QRectF(10, 10, 20, 20), QColor::fromCmykF(0.2, 0.4, 0.6, 0.8)); },
         {"0.2 0.4 0.6 0.8 k"},
         false},
        {"CMYK text in its embedded font",
         Format::Pdf,
         [&](QPainter& p) {
             p.setFont(font);
             p.setPen(QColor::fromCmykF(0, 1, 0, 0));
             p.drawText(QPointF(10, 35), QStringLiteral("HELLO"));
         },
         {"0 1 0 0 k"},
         false},
        {"CMYK glyph outlines",
         Format::Pdf,
         [&](QPainter& p) {
             QPainterPath outlines;
             outlines.addText(QPointF(10, 35), font, QStringLiteral("HELLO"));
             p.fillPath(outlines, QColor::fromCmykF(0, 0, 1, 0));
         },
         {"0 0 1 0 k"},
         false},
        {"translucent CMYK",
         Format::Pdf,
         [&](QPainter& p) { p.fillRect(QRectF(10, 10, 20, 20), QColor::fromCmykF(1, 0, 0, 0, 0.5)); },
         {"1 0 0 0 k"},
         false},
        {"RGB fill",
         Format::Pdf,
         [](QPainter& p) { p.fillRect(QRectF(10, 10, 20, 20), QColor(255, 0, 0)); },
         {"1 0 0 rg"},
         true},
        // Both convert to the same RGB black: they must not become one colour.
        {"CMYK black beside RGB black",
         Format::Pdf,
         [&](QPainter& p) {
             // Black changes from CMYK to RGB and back, so the content has to switch colour spaces
             // twice between colours that look alike.
             p.fillRect(QRectF(10, 10, 20, 20), cmykBlack);
             p.fillRect(QRectF(40, 10, 20, 20), QColor(0, 0, 0));
             p.fillRect(QRectF(70, 10, 20, 20), cmykBlack);
         },
         {"0 0 0 1 k", "0 0 0 rg"},
         true},
        {"CMYK fill in EPS",
         Format::Eps,
         [&](QPainter& p) { p.fillRect(QRectF(10, 10, 20, 20), cyan); },
         {"1 0 0 0 setcmykcolor"},
         false},
        {"RGB fill in EPS",
         Format::Eps,
         [](QPainter& p) { p.fillRect(QRectF(10, 10, 20, 20), QColor(255, 0, 0)); },
         {"1 0 0 rg"},
         true},
    };
    for (const Case& example : cases) {
        SCOPED_TRACE(example.name);
        const QByteArray document = PdfDevice::render(QSizeF(100, 50), example.format, example.draw);
        ASSERT_FALSE(document.isEmpty());
        // An EPS file is searched as it stands. PDF page content has to be taken out of its stream
        // first, as compressed data would hide the operators.
        QByteArray content = document;
        if (example.format == Format::Pdf) {
            // Setting the CMYK colours changes the length of streams, which moves the objects
            // behind them; the table of offsets has to agree with the final file.
            EXPECT_TRUE(TestSupport::pdfCrossReferencesMatch(document));
            const QList<QByteArray> pages = TestSupport::pdfPageContents(document);
            ASSERT_EQ(pages.size(), 1);
            content = pages.first();
        }
        for (const char* operation : example.operations)
            EXPECT_TRUE(contentHasOperation(content, operation)) << operation << "\n" << content.toStdString();
        // The EPS prolog defines rg for setrgbcolor.
        EXPECT_EQ(
            contentSetsRgb(example.format == Format::Eps ? content.mid(content.indexOf("%%EndPageSetup")) : content),
            example.setsRgb)
            << content.toStdString();
    }
    // The text keeps its embedded font.
    const Poppler poppler(PdfDevice::render(QSizeF(120, 50), Format::Pdf, cases[3].draw));
    ASSERT_EQ(poppler.fonts().size(), 1);
    EXPECT_TRUE(poppler.fonts().first().endsWith(QLatin1String("+DejaVuSans embedded")));
}

// Separated for a CMYK press by Ghostscript, black is black ink alone and cyan cyan alone, also
// beside translucent drawing and RGB colours on the same page.
TEST(PdfDevice, CmykColoursPrintWithTheirOwnInksAlone)
{
    const auto draw = [](QPainter& painter) {
        // White as the absence of all four inks, laid under the whole page: the sample of bare
        // paper must come out without any ink.
        painter.fillRect(QRectF(0, 0, 100, 50), QColor::fromCmykF(0, 0, 0, 0));
        painter.fillRect(QRectF(10, 10, 20, 30), QColor::fromCmykF(0, 0, 0, 1));
        painter.fillRect(QRectF(40, 10, 20, 30), QColor::fromCmykF(1, 0, 0, 0));
        // The red is there only as an RGB neighbour; its own inks depend on the conversion and are
        // not compared.
        painter.fillRect(QRectF(70, 10, 20, 30), QColor(255, 0, 0));
    };
    const auto withTranslucentCorner = [&](QPainter& painter) {
        draw(painter);
        // Placed in the top right corner, away from the three sampled points, so it can affect
        // them only through the way the page is composed.
        painter.fillRect(QRectF(90, 0, 10, 5), QColor(0, 0, 255, 100));
    };
    const std::array<int, 4> black{0, 0, 0, 255};
    const std::array<int, 4> cyan{255, 0, 0, 0};
    const std::array<int, 4> paper{0, 0, 0, 0};
    for (const Format format : {Format::Pdf, Format::Eps}) {
        for (const bool translucent : {false, true}) {
            SCOPED_TRACE(testing::Message()
                         << (format == Format::Pdf ? "PDF" : "EPS") << (translucent ? ", translucent corner" : ""));
            const QByteArray document = translucent ? PdfDevice::render(QSizeF(100, 50), format, withTranslucentCorner)
                                                    : PdfDevice::render(QSizeF(100, 50), format, draw);
            const QByteArray inks = ghostscriptInks(document, format, QSize(100, 50));
            ASSERT_FALSE(inks.isEmpty());
            // The samples are the middle of the black rectangle, the middle of the cyan one and a
            // point in the bottom left margin.
            EXPECT_EQ(ghostscriptInksAt(inks, 100, QPoint(20, 25)), black);
            EXPECT_EQ(ghostscriptInksAt(inks, 100, QPoint(50, 25)), cyan);
            EXPECT_EQ(ghostscriptInksAt(inks, 100, QPoint(5, 45)), paper);
        }
    }
}

// Every RGB colour within a few 16-bit steps of a CMYK colour's RGB conversion stays an RGB
// colour of its own, drawn before or after the CMYK colour.
TEST(PdfDevice, RgbColoursBesideACmykColourStayRgb)
{
    constexpr int steps = 8;
    const QColor cyan = QColor::fromCmykF(1, 0, 0, 0);
    const QRgba64 converted = cyan.toRgb().rgba64();
    // Steps towards the middle of the range, so that the 16-bit value cannot wrap: 65535 with step
    // 7 becomes 65528, and 0 becomes 7.
    const auto near = [](quint16 component, int step) {
        return quint16(component < 0x8000 ? component + step : component - step);
    };
    for (const bool cmykFirst : {true, false}) {
        SCOPED_TRACE(cmykFirst ? "CMYK first" : "CMYK last");
        const QByteArray pdf = renderPdf(QSizeF(100, 50), [&](QPainter& painter) {
            if (cmykFirst)
                painter.fillRect(QRectF(0, 0, 1, 1), cyan);
            // This makes 8 * 8 * 8 = 512 colours, the first of them equal to the conversion
            // itself. The eight shades of blue for one red and green are painted over each other,
            // which does not matter, as only the operators are counted.
            for (int red = 0; red < steps; ++red)
                for (int green = 0; green < steps; ++green)
                    for (int blue = 0; blue < steps; ++blue)
                        painter.fillRect(QRectF(red, green, 1, 1),
                                         QColor::fromRgba64(near(converted.red(), red), near(converted.green(), green),
                                                            near(converted.blue(), blue)));
            // With the CMYK colour drawn last in both rounds, it follows RGB colours that may have
            // taken values close to its placeholder.
            painter.fillRect(QRectF(0, 0, 1, 1), cyan);
        });
        const QList<QByteArray> pages = TestSupport::pdfPageContents(pdf);
        ASSERT_EQ(pages.size(), 1);
        const QString content = QString::fromLatin1(pages.first());
        // An RGB colour equal to the CMYK colour's placeholder moves by a 16-bit step, and may
        // then be its neighbour: one colour operator fewer.
        EXPECT_GE(content.count(QRegularExpression(QStringLiteral(R"((?:^|\s)rg\s)"))), steps * steps * steps - 1);
        // Cyan is set once, or twice when it also comes first. The two counts must be equal: one k
        // operator more than there are cyan ones would mean that an RGB colour had been taken for
        // CMYK.
        EXPECT_EQ(content.count(QRegularExpression(QStringLiteral(R"((?:^|\s)k\s)"))), cmykFirst ? 2 : 1);
        EXPECT_EQ(content.count(QRegularExpression(QStringLiteral(R"((?:^|\s)1 0 0 0 k\s)"))), cmykFirst ? 2 : 1);
    }
}

// Every stream of the file is compressed (flate), whether it sets CMYK colours or not: page
// content, the font program and the font's character map.
TEST(PdfDevice, EveryStreamIsCompressed)
{
    const QFont font = dejaVuSans(20);
    for (const QColor& colour : {QColor(0, 0, 0), QColor::fromCmykF(0, 0, 0, 1)}) {
        SCOPED_TRACE(colour.spec() == QColor::Cmyk ? "CMYK" : "RGB");
        const QByteArray pdf = renderPdf(QSizeF(120, 50), [&](QPainter& painter) {
            painter.fillRect(QRectF(0, 0, 10, 10), colour);
            painter.setFont(font);
            painter.setPen(colour);
            painter.drawText(QPointF(10, 35), QStringLiteral("HELLO"));
        });
        // Latin-1 turns every byte into one character, so the binary streams do not disturb the
        // search. The pattern below may not pass a second "obj", which stops the dictionary of an
        // object without a stream from being joined to a later one.
        const QString text = QString::fromLatin1(pdf);
        // Each stream's dictionary: from its object's "obj" to "stream".
        const QRegularExpression stream(QStringLiteral(R"(\bobj\b((?:(?!\bobj\b).)*?)\bstream\r?\n)"),
                                        QRegularExpression::DotMatchesEverythingOption);
        int streams = 0;
        for (const QRegularExpressionMatch& match : stream.globalMatch(text)) {
            ++streams;
            EXPECT_TRUE(match.captured(1).contains(QLatin1String("/Filter /FlateDecode")))
                << match.captured(1).toStdString();
        }
        // Without a minimum the loop would also pass if the pattern matched nothing.
        EXPECT_GE(streams, 3);
        EXPECT_TRUE(TestSupport::pdfCrossReferencesMatch(pdf));
        EXPECT_EQ(Poppler(pdf).text(), QStringLiteral("HELLO"));
    }
}

namespace {

// A PDF file written as cairo writes one (ISO 32000-1, 7.5): the objects numbered from 1 in the
// order given, a cross-reference table with their offsets, object 2 the catalog.
QByteArray handWrittenPdf(const QList<QByteArray>& objects)
{
    QByteArray pdf = "%PDF-1.5\n";
    QList<qsizetype> offsets;
    for (qsizetype index = 0; index < objects.size(); ++index) {
        // Taken before the object is appended, so it is the position of the object's number, which
        // is where a table entry has to point.
        offsets.append(pdf.size());
        pdf += QByteArray::number(index + 1) + " 0 obj\n" + objects.at(index) + "\nendobj\n";
    }
    const qsizetype table = pdf.size();
    // Entry 0 heads the list of free objects, which is why the table counts one entry more than
    // there are objects. An entry is 20 bytes long: ten digits, a space, five digits, a space, the
    // letter, then a space and the line end.
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    // The root is fixed as object 2, so callers have to put the catalog second in their list.
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 2 0 R >>\nstartxref\n"
        + QByteArray::number(table) + "\n%%EOF\n";
    return pdf;
}

// A page's content that sets the placeholder of a CMYK cyan, then an RGB red.
QByteArray contentSettingCyan(DeviceCmykColours& colours)
{
    // Pass the same object whose finishedPdf is to edit the file, as the placeholder is obtained
    // from it.
    const QRgba64 cyan = colours.colourForCairo(QColor::fromCmykF(1, 0, 0, 0), 1.0);
    // The 16-bit components are written as fractions of 65535 with six decimals, so a full
    // component reads 1.000000. The red that follows is an ordinary RGB colour and must come
    // through unchanged.
    return QByteArray::number(cyan.red() / 65535.0, 'f', 6) + ' ' + QByteArray::number(cyan.green() / 65535.0, 'f', 6)
        + ' ' + QByteArray::number(cyan.blue() / 65535.0, 'f', 6) + " rg 0 0 10 10 re f\n1 0 0 rg 20 0 10 10 re f\n";
}

// These objects refer to each other by number and so rely on their place in the list: page tree 1,
// catalog 2, page 3, content 4. The stream's length goes fifth.
const QByteArray handWrittenPageTree = "<< /Type /Pages /Kids [ 3 0 R ] /Count 1 >>";
const QByteArray handWrittenCatalog = "<< /Type /Catalog /Pages 1 0 R >>";
const QByteArray handWrittenPage = "<< /Type /Page /Parent 1 0 R /MediaBox [ 0 0 100 50 ] /Contents 4 0 R\n"
                                   "   /Group << /Type /Group /S /Transparency /I true /CS /DeviceRGB >> >>";

} // namespace

// A content stream that cairo compressed itself is inflated, has its placeholders set as CMYK
// colours and is compressed again.
TEST(PdfDevice, CompressedContentGetsItsCmykColoursToo)
{
    DeviceCmykColours colours(true);
    // The stream's length below is that of the compressed bytes. It stands in an object of its
    // own, so an edit has to change that object along with the stream.
    const QByteArray compressed = qCompress(contentSettingCyan(colours)).mid(4); // after Qt's length: a zlib stream
    const QByteArray pdf = handWrittenPdf({
        handWrittenPageTree,
        handWrittenCatalog,
        handWrittenPage,
        "<< /Length 5 0 R /Filter /FlateDecode >>\nstream\n" + compressed + "\nendstream",
        QByteArray::number(compressed.size()),
    });
    // Makes sure that the hand-made input is sound, so that a failure further down belongs to the
    // editing.
    ASSERT_TRUE(TestSupport::pdfCrossReferencesMatch(pdf));

    const QByteArray finished = colours.finishedPdf(pdf);
    EXPECT_TRUE(TestSupport::pdfCrossReferencesMatch(finished));
    const QList<QByteArray> pages = TestSupport::pdfPageContents(finished);
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(contentHasOperation(pages.first(), "1 0 0 0 k")) << pages.first().toStdString();
    EXPECT_TRUE(contentHasOperation(pages.first(), "1 0 0 rg"));
    // The page's transparency group names DeviceRGB as its colour space; a page that now sets CMYK
    // colours is expected to lose it.
    EXPECT_FALSE(finished.contains("/Group"));
    EXPECT_EQ(Poppler(finished).run(QStringLiteral("pdfinfo"), {}).contains(QLatin1String("Pages:")), true);
}

// A file the editor cannot read whole, or whose edits would not fit together, is written as it
// came: never a broken file where a readable one was.
TEST(PdfDevice, DamagedOrUnusualPdfStaysAsItIs)
{
    DeviceCmykColours colours(true);
    const QByteArray content = contentSettingCyan(colours);
    const QByteArray length = QByteArray::number(content.size());
    // Uncompressed here, so that the lengths and offsets altered below are easy to reason about.
    const QByteArray stream = "<< /Length 5 0 R >>\nstream\n" + content + "\nendstream";
    const QByteArray intact =
        handWrittenPdf({handWrittenPageTree, handWrittenCatalog, handWrittenPage, stream, length});
    ASSERT_TRUE(TestSupport::pdfCrossReferencesMatch(intact));
    // The intact file is edited: the damaged ones below differ from it in one thing each.
    ASSERT_NE(colours.finishedPdf(intact), intact);

    // A copy is made because replace() changes the array it is called on. Object 6, the second
    // stream, is supplied by the case that uses this page.
    const QByteArray pageWithTwoContents =
        QByteArray(handWrittenPage).replace("/Contents 4 0 R", "/Contents [ 4 0 R 6 0 R ]");
    // The last entry before the trailer belongs to object 5, and the byte just ahead of the match
    // is the final digit of its offset. Raising it by one makes the entry miss by a byte; a 9
    // would become a colon, which is no offset at all.
    QByteArray tableOffByOne = intact;
    const qsizetype contentEntry = tableOffByOne.lastIndexOf(" 00000 n \n", tableOffByOne.indexOf("trailer"));
    tableOffByOne[contentEntry - 1] = char(tableOffByOne[contentEntry - 1] + 1); // the length object's entry
    // The two wrong lengths miss by 8 bytes, one too long and one too short. The missing length
    // object is number 9 in a file of five.
    const struct
    {
        const char* name;
        QByteArray pdf;
    } cases[] = {
        {"a length that runs past the stream's end",
         handWrittenPdf({handWrittenPageTree, handWrittenCatalog, handWrittenPage, stream,
                         QByteArray::number(content.size() + 8)})},
        {"a length that stops short of it",
         handWrittenPdf({handWrittenPageTree, handWrittenCatalog, handWrittenPage, stream,
                         QByteArray::number(content.size() - 8)})},
        {"a length object that is missing",
         handWrittenPdf({handWrittenPageTree, handWrittenCatalog, handWrittenPage,
                         QByteArray(stream).replace("5 0 R", "9 0 R"), length})},
        {"two streams sharing one length object",
         handWrittenPdf({handWrittenPageTree, handWrittenCatalog, pageWithTwoContents, stream, length, stream})},
        {"a table entry that misses its object", tableOffByOne},
        {"a file cut short", intact.left(intact.size() / 2)},
        {"a file cut in its table", intact.left(intact.indexOf("trailer") - 5)},
        {"a cross-reference stream instead of a table", QByteArray(intact).replace("xref\n0 6", "6 0 obj\n<<>>")},
        {"an update section", QByteArray(intact).replace("/Root 2 0 R", "/Root 2 0 R /Prev 9")},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // Compared byte for byte, so even a harmless partial edit would count as a failure.
        EXPECT_EQ(colours.finishedPdf(row.pdf), row.pdf);
    }

    // A page tree that lists its page over and over (or itself) ends; the page is edited once.
    const QList<QByteArray> objects = {"<< /Type /Pages /Kids [ 3 0 R 1 0 R 3 0 R 1 0 R ] /Count 1 >>", handWrittenCatalog,
                                 handWrittenPage, stream, length};
    const QByteArray looping = colours.finishedPdf(handWrittenPdf(objects));
    // Offsets that still match show that the repeated page was not edited twice over.
    EXPECT_TRUE(TestSupport::pdfCrossReferencesMatch(looping));
    const QList<QByteArray> pages = TestSupport::pdfPageContents(looping);
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(contentHasOperation(pages.first(), "1 0 0 0 k")) << pages.first().toStdString();
}

// Also in a document of enough pages that their streams are finished on several threads.
TEST(PdfDevice, EachPageKeepsTheColourSpacesOfItsColours)
{
    constexpr qsizetype pageCount = 100;
    PdfDevice device(QSizeF(100, 50), Format::Pdf);
    // The four colours repeat over the pages, so only the pages with index 1, 5, 9 and so on are
    // RGB. A mix-up of streams between threads would put an operator on the wrong page.
    const QList<QColor> colours = {QColor::fromCmykF(0, 0, 0, 1), QColor(0, 0, 0), QColor::fromCmykF(0, 0, 0, 1),
                                   QColor::fromCmykF(0, 0, 0, 1)};
    const auto colourOfPage = [&](qsizetype index) { return colours.at(index % colours.size()); };
    for (qsizetype index = 0; index < pageCount; ++index) {
        if (index > 0) {
            // The width repeats with the same period, from 100 to 130 pt. The third page has index
            // 2 and so is 120 wide, which is checked at the end.
            ASSERT_TRUE(device.newPage(QSizeF(100 + 10 * (index % colours.size()), 50)));
        }
        QPainter painter(&device);
        painter.fillRect(QRectF(10, 10, 20, 20), colourOfPage(index));
    }
    ASSERT_TRUE(device.finish());
    const QByteArray pdf = device.data();
    EXPECT_TRUE(TestSupport::pdfCrossReferencesMatch(pdf));
    const QList<QByteArray> pages = TestSupport::pdfPageContents(pdf);
    ASSERT_EQ(pages.size(), pageCount);
    for (qsizetype index = 0; index < pages.size(); ++index) {
        SCOPED_TRACE(index);
        const bool isCmyk = colourOfPage(index).spec() == QColor::Cmyk;
        // Both operators are tested on every page, so the right one must be there and the other
        // absent.
        EXPECT_EQ(contentHasOperation(pages.at(index), "0 0 0 1 k"), isCmyk);
        EXPECT_EQ(contentHasOperation(pages.at(index), "0 0 0 rg"), !isCmyk);
    }
    // A page that sets a CMYK colour loses cairo's RGB transparency group; the others keep it.
    // cairo writes the page objects in the order of the pages.
    const QRegularExpression pageObject(QStringLiteral(R"(/Type /Page\b(?!s)(.*?)\bendobj\b)"),
                                        QRegularExpression::DotMatchesEverythingOption);
    // The matches carry no page number, so they are counted along. The final comparison with
    // pageCount shows that neither a page was missed nor another object taken for one.
    qsizetype pageIndex = 0;
    for (const QRegularExpressionMatch& match : pageObject.globalMatch(QString::fromLatin1(pdf))) {
        SCOPED_TRACE(pageIndex);
        EXPECT_EQ(match.captured(1).contains(QLatin1String("/Group")), colourOfPage(pageIndex).spec() != QColor::Cmyk);
        ++pageIndex;
    }
    EXPECT_EQ(pageIndex, pageCount);
    const Poppler poppler(pdf);
    const QString info =
        poppler.run(QStringLiteral("pdfinfo"),
                    {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("3")});
    EXPECT_EQ(infoField(info, QStringLiteral("Page    3 size")), QStringLiteral("120 x 50 pts"));
}

namespace {

// Which thread fails to finish a stream: the one that finishes the document or one it starts.
std::thread::id documentFinishingThread;
// The hook has no arguments of use for this, so its orders and its findings pass through these
// variables. The test resets them for each row before the device finishes, and they are atomic
// because several threads may run the hook at once.
std::atomic<bool> failsOnTheFinishingThread = false;
std::atomic<bool> hasFailedToFinishAStream = false;
// Lets the test distinguish a failure that did not happen from one that could not, as no second
// thread ever ran the hook.
std::atomic<bool> aStartedThreadFinishedAStream = false;
// Set after one wait that led to nothing, so that the remaining streams do not cost ten seconds
// each.
std::atomic<bool> hasWaitedInVain = false;

// Fails the first stream that the chosen thread finishes, as when memory runs out. The other
// threads wait meanwhile, so that the chosen one gets a stream to fail on; but only once: where
// no thread of the chosen kind runs (none could be started), the streams go by without a wait.
void failingStreamFinishing(std::size_t)
{
    const bool onTheFinishingThread = std::this_thread::get_id() == documentFinishingThread;
    if (!onTheFinishingThread)
        aStartedThreadFinishedAStream = true;
    // True when the current thread is of the chosen kind, whether that is the finishing thread or
    // a started one.
    if (onTheFinishingThread == failsOnTheFinishingThread) {
        // The exchange hands out the failure once. If several started threads arrive together, one
        // throws and the others return normally.
        if (!hasFailedToFinishAStream.exchange(true))
            throw std::bad_alloc();
        return;
    }
    if (hasWaitedInVain)
        return;
    // Without this wait the other threads could take every stream before the chosen one gets any.
    // The limit keeps the test from hanging when no chosen thread exists.
    const QDeadlineTimer deadline(10000);
    while (!hasFailedToFinishAStream && !deadline.hasExpired())
        std::this_thread::yield();
    if (!hasFailedToFinishAStream)
        hasWaitedInVain = true;
}

// The hook is shared by the whole program, so it has to be removed on every way out, including the
// early continue and a failed assertion. The destructor sets it to null and does not bring back an
// earlier hook, so these must not be nested.
struct ScopedStreamFinishingHook
{
    explicit ScopedStreamFinishingHook(DeviceCmykColours::StreamFinishingHook hook)
    {
        DeviceCmykColours::setStreamFinishingHook(hook);
    }
    ~ScopedStreamFinishingHook() { DeviceCmykColours::setStreamFinishingHook(nullptr); }
};

} // namespace

// A stream whose finishing fails, on whichever thread, fails the document with a reason; the
// threads are all joined and the program goes on.
TEST(PdfDevice, AStreamThatCannotBeFinishedFailsTheDocument)
{
    const struct
    {
        const char* what;
        int pages; // the streams of 64 pages are finished on several threads
        bool failsOnTheFinishingThread;
    } cases[] = {
        {"one page", 1, true},
        {"many pages, on a thread of their own", 64, false},
        {"many pages, on the thread that finishes the document", 64, true},
    };
    QStringList rowsWithoutAStartedThread;
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        // With one processor the streams are all finished on the one thread.
        if (row.pages > 1 && std::thread::hardware_concurrency() < 2)
            continue;
        // The state is set up before the hook is installed, so no thread can see values left from
        // the previous row.
        documentFinishingThread = std::this_thread::get_id();
        failsOnTheFinishingThread = row.failsOnTheFinishingThread;
        hasFailedToFinishAStream = false;
        aStartedThreadFinishedAStream = false;
        hasWaitedInVain = false;
        // Declared before the device and therefore destroyed after it, so the hook stays in place
        // for the device's whole life.
        const ScopedStreamFinishingHook hook(failingStreamFinishing);
        PdfDevice device(QSizeF(100, 50), Format::Pdf);
        for (int index = 0; index < row.pages; ++index) {
            if (index > 0) {
                ASSERT_TRUE(device.newPage(QSizeF(100, 50)));
            }
            // The painter is a temporary that ends with this statement, which leaves the device
            // free for the next page.
            QPainter(&device).fillRect(QRectF(10, 10, 20, 20), QColor::fromCmykF(0, 0, 0, 1));
        }
        const bool finished = device.finish();
        // Under a limit of threads none may start; the document is then finished on its own
        // thread alone, and a row that fails a started thread has nothing to show.
        if (!row.failsOnTheFinishingThread && !aStartedThreadFinishedAStream) {
            rowsWithoutAStartedThread << QString::fromLatin1(row.what);
            continue;
        }
        // A failed document has to be reported in full: finish() says so, there is a reason, and
        // no half-written data is handed out.
        EXPECT_FALSE(finished);
        EXPECT_TRUE(hasFailedToFinishAStream);
        EXPECT_FALSE(device.errorString().isEmpty());
        EXPECT_TRUE(device.data().isEmpty());
    }
    // The hook is gone by now. An ordinary page must still come out whole, so the failures above
    // may not leave shared state behind.
    const QByteArray pdf =
        renderPdf(QSizeF(100, 50), [](QPainter& painter) { painter.fillRect(QRectF(10, 10, 20, 20), Qt::black); });
    EXPECT_TRUE(TestSupport::pdfCrossReferencesMatch(pdf));
    // Skipping comes last, after the other rows and the final page have been checked, and names
    // the rows that could not be tried.
    if (!rowsWithoutAStartedThread.isEmpty())
        GTEST_SKIP() << "no thread could be started for: "
                     << rowsWithoutAStartedThread.join(QStringLiteral(", ")).toStdString();
}

TEST(PdfDevice, WritesToAFileOrAnOpenDevice)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("page.pdf"));
    {
        PdfDevice device(path, QSizeF(100, 50), Format::Pdf);
        QPainter painter(&device);
        painter.fillRect(QRectF(0, 0, 10, 10), Qt::black);
        // Ended by hand, since the painter would otherwise still be active when finish() is called
        // in the same block.
        painter.end();
        EXPECT_TRUE(device.finish()) << device.errorString().toStdString();
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().startsWith("%PDF-"));

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // Nothing calls finish() here. The buffer is declared outside the block, so it is still
        // there when the device's destructor writes to it.
        PdfDevice device(&buffer, QSizeF(100, 50), Format::Eps);
        QPainter(&device).fillRect(QRectF(0, 0, 10, 10), Qt::black);
    }   // the destructor finishes
    EXPECT_TRUE(buffer.data().contains("%%BoundingBox: 0 0 100 50\n"));
}

TEST(PdfDevice, UnusableSizeOrPathFailsWithAnError)
{
    // Beyond 14,400 pt a side (the largest PDF page) or not finite.
    for (const QSizeF size : {QSizeF(0, 50), QSizeF(100, -1), QSizeF(qQNaN(), 50), QSizeF(14400.01, 50),
                              QSizeF(50, 16.5e6), QSizeF(qInf(), 50)}) {
        SCOPED_TRACE(testing::Message() << size.width() << " x " << size.height());
        // The size is refused at each stage: by the check alone, by a painter that wants to begin
        // and by finish(), so a caller that ignores one of them still learns of it.
        EXPECT_FALSE(PdfDevice::isUsablePageSize(size));
        PdfDevice device(size, Format::Pdf);
        QPainter painter;
        EXPECT_FALSE(painter.begin(&device));
        EXPECT_FALSE(device.finish());
        EXPECT_FALSE(device.errorString().isEmpty());
        EXPECT_TRUE(device.data().isEmpty());
    }
    QTemporaryDir folder;
    // The size is fine this time, but the folder does not exist, so the file cannot be created.
    PdfDevice device(folder.filePath(QStringLiteral("missing/folder/page.pdf")), QSizeF(100, 50), Format::Pdf);
    EXPECT_FALSE(device.finish());
    EXPECT_FALSE(device.errorString().isEmpty());
}

TEST(PdfDevice, DevicesOnSeveralThreadsDrawIndependently)
{
    const QFont font = dejaVuSans(12);
    std::atomic<int> documentsWithEmbeddedText = 0;
    std::vector<std::thread> threads;
    for (int index = 0; index < 4; ++index) {
        // The index is captured by value because the loop goes on changing it. The font and the
        // counter are shared by reference, which holds because the threads are joined before
        // either goes out of scope.
        threads.emplace_back([&font, &documentsWithEmbeddedText, index] {
            for (int round = 0; round < 5; ++round) {
                const QByteArray pdf = renderPdf(QSizeF(100, 50), [&](QPainter& painter) {
                    painter.setFont(font);
                    painter.drawText(QPointF(5, 30), QStringLiteral("Thread %1").arg(index));
                    painter.fillRect(QRectF(5, 35, 50, 5), Qt::black);
                });
                // This key of a font descriptor points to an embedded TrueType program; its
                // presence shows that the document kept its text as text.
                if (pdf.contains("/FontFile2"))
                    ++documentsWithEmbeddedText;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    // Four threads with five documents each. The count is read only after the joins, when no
    // thread can add to it.
    EXPECT_EQ(documentsWithEmbeddedText, 20);
}
