/*
 * Prints Code 128 barcodes to PDF files, then has the poppler tools describe and render the pages
 * and decodes the rendered cells, so what is checked is the finished paper and not the drawing
 * calls. The fixture supplies 25 numbered barcodes and a sheet of 24 cells, which makes two pages
 * with a single label on the second. A view gets its barcodes, sheet and per-sheet flag before
 * updateView(), and a printer gets the view's paper before its page sequence is taken and printed.
 * Further tests cover centring, page order with copies, and the asynchronous run with its success
 * flag.
 */
#include "Printing/BarcodePrintOperation.h"

#include "Application/PreferencePanels/DefaultBarcode.h"
#include "Decode.h"
#include "PrintFixtures.h"
#include "Printing/STVBarcodePrintView.h"
#include "TestSupport.h"

#include <QFile>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

using namespace PrintFixtures;

namespace {

// The sheet of the label test: margins left 20, right 20, top 40 and bottom 30 points, unequal
// so that a page printed upside down shows.
constexpr double leftMargin = 20;
constexpr double rightMargin = 20;
constexpr double topMargin = 40;
constexpr double bottomMargin = 30;
// 3 × 8 is 24 cells, one fewer than the fixture's 25 barcodes, so that a sheet run spills onto a
// second page.
constexpr int columns = 3;
constexpr int rows = 8;
constexpr int dotsPerInch = 300;

// Answers the tool's standard output, or an empty string if the tool is not found, does not finish
// within two minutes or exits with an error. Callers therefore see a failure as missing text, not
// as an error of its own.
QString runPrintTool(const char* name, const QStringList& arguments)
{
    const QString program = QStandardPaths::findExecutable(QString::fromLatin1(name));
    if (program.isEmpty())
        return {};
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(120000) || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString pdfInfo(const QString& path, const char* field)
{
    // MultilineOption lets ^ and $ match at each line of the output instead of at its two ends.
    // The field name goes into the pattern unescaped, so it must hold no pattern characters. A
    // field that is not there gives an empty string.
    const QRegularExpression line(QStringLiteral("^%1:\\s*(.*)$").arg(QLatin1String(field)),
                                  QRegularExpression::MultilineOption);
    return line.match(runPrintTool("pdfinfo", {path})).captured(1).trimmed();
}

QImage renderPage(const QString& pdf, int page, int resolution = dotsPerInch)
{
    // With -singlefile the tool adds just ".png" to the base name, so the page number is put into
    // it here: page 2 of labels.pdf becomes labels.pdf-2.png. If the tool fails, there is no file
    // to load and the image is null.
    const QString base = pdf + QStringLiteral("-%1").arg(page);
    runPrintTool("pdftoppm", {QStringLiteral("-r"), QString::number(resolution), QStringLiteral("-f"), QString::number(page),
                         QStringLiteral("-l"), QString::number(page), QStringLiteral("-png"), QStringLiteral("-singlefile"),
                         pdf, base});
    return QImage(base + QStringLiteral(".png"));
}

std::string decode(const QImage& image)
{
    // Image rows are padded to a multiple of four bytes, so the reader needs bytesPerLine() as the
    // stride as well as the width. An unreadable image gives an empty string, which is also what
    // the tests expect of a blank cell.
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    const TestDecode::Reading reading = TestDecode::readGrayImage(grey.constBits(), grey.width(), grey.height(),
                                                                  ZXing::BarcodeFormat::Code128,
                                                                  int(grey.bytesPerLine()));
    return reading.isValid ? reading.text : std::string();
}

// The cell in pixels of the page image, y down from the top, from the sheet's own figures.
QRect cellInPixels(int column, int row)
{
    // On A4 a cell is (595.28 - 40) / 3 = 185.09 points wide and (841.89 - 70) / 8 = 96.49 high.
    // At 300 / 72 = 4.17 pixels a point, column 1 starts at (20 + 185.09) × 4.17, about 854.5, and
    // toAlignedRect() widens outwards to whole pixels, here 854.
    const double cellWidth = (a4.width() - leftMargin - rightMargin) / columns;
    const double cellHeight = (a4.height() - topMargin - bottomMargin) / rows;
    const double scale = dotsPerInch / 72.0;
    return QRectF((leftMargin + column * cellWidth) * scale, (topMargin + row * cellHeight) * scale, cellWidth * scale,
                  cellHeight * scale)
        .toAlignedRect();
}

// Pads the number to two digits with zeros, so 7 gives "LBL-07".
std::string label(int number)
{
    return "LBL-" + QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0')).toStdString();
}

// Holds the barcodes, the sheet and a temporary folder for the PDF files and page images; the
// folder is deleted with the fixture after each test.
class BarcodePrintOperationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Stops here if the renderer is absent, since otherwise its absence would show up as cells
        // that do not decode.
        ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty()) << "poppler-utils is missing";
        for (int number = 1; number <= 25; ++number)
            barcodes.append(code128(QString::fromStdString(label(number))));
        // The rectangle carries left, bottom, right and top in that order, so the bottom margin
        // sits in y and the top margin in the height.
        labelSheet = sheet(columns, rows, a4, QRectF(leftMargin, bottomMargin, rightMargin, topMargin));
    }

    // Builds a view over the fixture's barcodes. A null sheet is allowed and gives each barcode a
    // page of its own. updateView() comes after the setters, before a caller reads pages() or
    // prints.
    std::shared_ptr<STVBarcodePrintView> laidOut(std::shared_ptr<STVLabel> sheet, bool oneBarcodePerSheet = false)
    {
        auto view = std::make_shared<STVBarcodePrintView>();
        view->setBarcodes(barcodes);
        view->setLabel(std::move(sheet));
        view->setOneBorcodePerSheet(oneBarcodePerSheet);
        view->updateView();
        return view;
    }

    // The name is resolved inside the temporary folder but no subfolder is created, which the test
    // of the unwritable file relies on.
    std::shared_ptr<QPrinter> pdfPrinter(const QString& name)
    {
        auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(folder.filePath(name));
        return printer;
    }

    // Prints every page to a PDF file as the print loop does, and answers its path.
    QString printToPdf(const STVBarcodePrintView& view, const QString& name)
    {
        const std::shared_ptr<QPrinter> printer = pdfPrinter(name);
        // The paper is set first because a PDF page takes the size the printer has when painting
        // begins on it. The check below is an EXPECT because fatal assertions cannot be used in a
        // function that returns a value.
        BarcodePrintOperation::applyPaperOfView(*printer, view);
        EXPECT_TRUE(BarcodePrintOperation::printPages(view, *printer,
                                                      BarcodePrintOperation::pageSequence(*printer, view.pages())));
        return printer->outputFileName();
    }

    QTemporaryDir folder;
    QList<std::shared_ptr<KWTGenericBarcode>> barcodes;
    std::shared_ptr<STVLabel> labelSheet;
};

} // namespace

TEST_F(BarcodePrintOperationTest, LabelSheetCellsReadInReadingOrderWhereTheSheetHasThem)
{
    const QString pdf = printToPdf(*laidOut(labelSheet), QStringLiteral("labels.pdf"));
    EXPECT_EQ(pdfInfo(pdf, "Pages"), QStringLiteral("2"));
    // The PDF writer keeps page sizes in whole points.
    EXPECT_EQ(pdfInfo(pdf, "Page size"), QStringLiteral("595 x 842 pts (A4)"));
    // Counts on across both pages: page 1 takes 1 to 24, the first cell of page 2 is 25, and the
    // 23 cells after it must decode to nothing.
    int number = 1;
    for (int page = 1; page <= 2; ++page) {
        const QImage image = renderPage(pdf, page);
        ASSERT_FALSE(image.isNull());
        for (int row = 0; row < rows; ++row)
            for (int column = 0; column < columns; ++column, ++number) {
                SCOPED_TRACE(number);
                const std::string read = decode(image.copy(cellInPixels(column, row)));
                EXPECT_EQ(read, number <= 25 ? label(number) : std::string());
            }
    }
}

// Barcodes with the default colours, device CMYK black on device CMYK white, printed on a label
// sheet into a PDF file: each page sets them with DeviceCMYK's k operator (ISO 32000-1, 8.6.8)
// and no RGB colour; the file keeps the printer's document name and creator, and reads.
TEST_F(BarcodePrintOperationTest, ALabelSheetPrintedToAFileKeepsTheDefaultDeviceCmykColours)
{
    // The view is given these same shared barcodes, so the colours are set before it is laid out.
    // QColor's comparison includes the colour model, so an RGB black would fail the assertion.
    for (const auto& barcode : std::as_const(barcodes)) {
        DefaultBarcode::setDefaultParameterToBarcode(*barcode);
        ASSERT_EQ(barcode->barColor(), QColor::fromCmykF(0, 0, 0, 1));
    }
    const auto view = laidOut(labelSheet);
    const std::shared_ptr<QPrinter> printer = pdfPrinter(QStringLiteral("cmyk.pdf"));
    // The document name and the creator come back below as the file's Title and Creator.
    printer->setDocName(QStringLiteral("Shelf labels"));
    printer->setCreator(QStringLiteral("Stavelo"));
    BarcodePrintOperation::applyPaperOfView(*printer, *view);
    ASSERT_TRUE(BarcodePrintOperation::printPages(*view, *printer,
                                                  BarcodePrintOperation::pageSequence(*printer, view->pages())));
    QFile file(printer->outputFileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> pages = TestSupport::pdfPageContents(file.readAll());
    ASSERT_EQ(pages.size(), 2);
    for (const QByteArray& page : pages) {
        const QString content = QString::fromLatin1(page);
        // The leading (?:^|\s) makes the first 0 a whole operand, so that "10 0 0 1 k" would not
        // match.
        EXPECT_TRUE(content.contains(QRegularExpression(QStringLiteral(R"((?:^|\s)0 0 0 1 k\s)"))))
            << page.toStdString();
        EXPECT_TRUE(content.contains(QRegularExpression(QStringLiteral(R"((?:^|\s)0 0 0 0 k\s)"))));
        // Also rules out the general colour operators sc, scn and their stroking forms, through
        // which RGB could be set without rg or RG.
        EXPECT_FALSE(content.contains(QRegularExpression(QStringLiteral(R"((?:^|\s)(?:rg|RG|sc|scn|SC|SCN)\s)"))));
    }
    const QString pdf = printer->outputFileName();
    EXPECT_EQ(pdfInfo(pdf, "Page size"), QStringLiteral("595 x 842 pts (A4)"));
    EXPECT_EQ(pdfInfo(pdf, "Title"), QStringLiteral("Shelf labels"));
    EXPECT_EQ(pdfInfo(pdf, "Creator"), QStringLiteral("Stavelo"));
    // Page 2 holds barcode 25 in its first cell; reading it shows that the CMYK bars still render
    // with enough contrast.
    const QImage page2 = renderPage(pdf, 2);
    ASSERT_FALSE(page2.isNull());
    EXPECT_EQ(decode(page2.copy(cellInPixels(0, 0))), label(25));
}

TEST_F(BarcodePrintOperationTest, OneBarcodePerSheetFillsEachPageWithItsBarcode)
{
    const QString pdf = printToPdf(*laidOut(labelSheet, true), QStringLiteral("per-sheet.pdf"));
    EXPECT_EQ(pdfInfo(pdf, "Pages"), QStringLiteral("25"));
    // Page 7 belongs to the seventh barcode, which must fill all 24 cells.
    const QImage page7 = renderPage(pdf, 7);
    ASSERT_FALSE(page7.isNull());
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column)
            EXPECT_EQ(decode(page7.copy(cellInPixels(column, row))), "LBL-07") << column << ", " << row;
}

TEST_F(BarcodePrintOperationTest, WithoutASheetEachBarcodeHasAPageOfItsOwn)
{
    const QString pdf = printToPdf(*laidOut(nullptr), QStringLiteral("pages.pdf"));
    EXPECT_EQ(pdfInfo(pdf, "Pages"), QStringLiteral("25"));
    // Samples the first, middle and last page. The whole page is decoded, since there are no cells
    // to cut out.
    for (const int page : {1, 13, 25})
        EXPECT_EQ(decode(renderPage(pdf, page, 150)), label(page)) << page;
}

TEST_F(BarcodePrintOperationTest, APageIsCentredOnThePrintersPaper)
{
    const auto view = laidOut(nullptr);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(QPageSize(QPageSize::A5));
    printer.setFullPage(true);   // the painter then starts at the paper's corner, as the image's does
    const QSizeF paper = printer.paperRect(QPrinter::Point).size();
    QImage image(int(paper.width()), int(paper.height()), QImage::Format_RGB32);
    image.fill(Qt::white);
    // A painter on an image stands in for the printer's: one pixel a point.
    QPainter painter(&image);
    // paintPage() works in the printer's dots, so they are scaled down to points; at 1200 dots per
    // inch the factor would be 0.06.
    painter.scale(72.0 / printer.resolution(), 72.0 / printer.resolution());
    BarcodePrintOperation::paintPage(painter, printer, *view, 1);
    painter.end();
    // Grows into the bounding box of all pixels darker than mid-grey; uniting with the initial
    // null rectangle gives the first pixel itself.
    QRect dark;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                dark |= QRect(x, y, 1, 1);
    ASSERT_FALSE(dark.isEmpty());
    // Sideways the ink must be centred to within 2 points. Vertically its centre need only fall
    // within the view's page as that page would lie when centred on the paper.
    EXPECT_NEAR(dark.center().x(), paper.width() / 2, 2);
    EXPECT_NEAR(dark.center().y(), paper.height() / 2, view->sizePerSheet().height() / 2);
}

TEST(BarcodePrintOperation, PageSequenceFollowsRangeOrderAndCopies)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    // The rows with copies expect the repeats in the sequence itself, which presumes a printer
    // that makes no copies of its own.
    ASSERT_FALSE(printer.supportsMultipleCopies());
    // A from of 0 stands for all pages. With four pages the range 3 to 9 is cut to 3 and 4; two
    // copies of pages 1 and 2 run 1, 2, 1, 2 when collated and 1, 1, 2, 2 when not.
    const struct {
        const char* name;
        int from, to, copies;
        bool collate;
        QPrinter::PageOrder order;
        QList<quint64> pages;
    } cases[] = {
        {"all", 0, 0, 1, false, QPrinter::FirstPageFirst, {1, 2, 3, 4}},
        {"range", 2, 3, 1, false, QPrinter::FirstPageFirst, {2, 3}},
        {"range beyond the last page", 3, 9, 1, false, QPrinter::FirstPageFirst, {3, 4}},
        {"last page first", 0, 0, 1, false, QPrinter::LastPageFirst, {4, 3, 2, 1}},
        {"collated copies", 1, 2, 2, true, QPrinter::FirstPageFirst, {1, 2, 1, 2}},
        {"uncollated copies", 1, 2, 2, false, QPrinter::FirstPageFirst, {1, 1, 2, 2}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // One printer serves all rows, so each row sets all five settings and nothing carries over
        // from the row before.
        printer.setPrintRange(row.from > 0 ? QPrinter::PageRange : QPrinter::AllPages);
        printer.setFromTo(row.from, row.to);
        printer.setCopyCount(row.copies);
        printer.setCollateCopies(row.collate);
        printer.setPageOrder(row.order);
        EXPECT_EQ(BarcodePrintOperation::pageSequence(printer, 4), row.pages);
    }
    // The printer still holds the last row's range and copy count here; without pages the sequence
    // is empty regardless.
    EXPECT_TRUE(BarcodePrintOperation::pageSequence(printer, 0).isEmpty());
}

TEST_F(BarcodePrintOperationTest, ARunWithProgressPrintsAndGivesThePrinterItsPaperBack)
{
    QWidget window;
    window.show();
    const std::shared_ptr<QPrinter> printer = pdfPrinter(QStringLiteral("run.pdf"));
    // Letter differs from the A4 of the sheet, so the check after the run shows that the printer's
    // own size was restored.
    printer->setPageSize(QPageSize(QPageSize::Letter));
    // Stays empty until the handler is called, which separates "not finished" from "finished with
    // false".
    std::optional<bool> printed;
    BarcodePrintOperation::runWithProgressSheet(laidOut(labelSheet), printer, &window, [&](bool ok) { printed = ok; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return printed.has_value(); }, 20000));
    EXPECT_EQ(printed, std::optional<bool>(true));
    EXPECT_EQ(printer->pageLayout().pageSize().id(), QPageSize::Letter);
    EXPECT_EQ(pdfInfo(printer->outputFileName(), "Pages"), QStringLiteral("2"));
}

TEST_F(BarcodePrintOperationTest, AFileThatCannotBeWrittenIsReportedAsNotPrinted)
{
    QWidget window;
    // The folder in this path does not exist, so the output file cannot be opened.
    const std::shared_ptr<QPrinter> printer = pdfPrinter(QStringLiteral("missing-folder/run.pdf"));
    std::optional<bool> printed;
    BarcodePrintOperation::runWithProgressSheet(laidOut(nullptr), printer, &window, [&](bool ok) { printed = ok; });
    // The failure has to reach the handler too: a run that ended without calling it would fail
    // here after 20 seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return printed.has_value(); }, 20000));
    EXPECT_EQ(printed, std::optional<bool>(false));
}
