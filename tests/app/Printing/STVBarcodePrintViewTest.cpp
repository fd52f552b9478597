/*
 * Builds print views over barcodes of known size, lays them out with or without a label sheet, and
 * compares page counts, cell sizes and placements with hand-computed points. The helper laidOut
 * sets the inputs, runs the layout and returns the view for the queries that follow. Coordinates
 * run upwards and the pages are stacked in one frame, so page n starts n - 1 paper heights up,
 * while the cells of a page fill from its top row down. The last two tests paint a page into an
 * image and count pixels, and the final one also prints it to a PDF file.
 */
#include "Printing/STVBarcodePrintView.h"

#include "Barcodes/Canvas/BarcodeRenderer.h"
#include "Barcodes/Symbologies/UPC.h"
#include "Printing/BarcodePrintOperation.h"
#include "PrintFixtures.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace PrintFixtures;

namespace {

// In points. The expected cell sizes and positions below are written with three decimals, so a
// tighter tolerance would fail on their rounding.
constexpr double printViewTolerance = 0.001;

// Creates a separate barcode object per entry, so placements can be told apart by index although
// all frames are equal.
QList<std::shared_ptr<KWTGenericBarcode>> barcodesOfSize(qsizetype count, double width, double height)
{
    QList<std::shared_ptr<KWTGenericBarcode>> barcodes;
    for (qsizetype index = 0; index < count; ++index)
        barcodes.append(barcodeOfSize(width, height));
    return barcodes;
}

// Sets all inputs before the single explicit updateView, so the returned view reflects the whole
// combination. The 10 x 10 starting frame matches none of the expected results, so a frame left
// untouched by the layout would show.
std::unique_ptr<STVBarcodePrintView> laidOut(const QList<std::shared_ptr<KWTGenericBarcode>>& barcodes,
                                             std::shared_ptr<STVLabel> label, bool oneBarcodePerSheet = false,
                                             bool fit = false)
{
    auto view = std::make_unique<STVBarcodePrintView>(QRectF(0, 0, 10, 10));
    view->setBarcodes(barcodes);
    view->setLabel(std::move(label));
    view->setOneBorcodePerSheet(oneBarcodePerSheet);
    view->setShouldAdjustSizeToFit(fit);
    view->updateView();
    return view;
}

void expectPoint(QPointF actual, QPointF expected)
{
    EXPECT_NEAR(actual.x(), expected.x(), printViewTolerance);
    EXPECT_NEAR(actual.y(), expected.y(), printViewTolerance);
}

} // namespace

// The other tests derive their numbers from the sizes passed to the fixture. If the renderer's
// frame differed from them, those expectations would fail for reasons unrelated to layout.
TEST(STVBarcodePrintView, FixtureBarcodesHaveTheFramesAsked)
{
    const auto barcode = barcodeOfSize(20, 10);
    const QSizeF frame = BarcodeRenderer::frameForBarcode(barcode.get()).size();
    EXPECT_NEAR(frame.width(), 20, 1e-9);
    EXPECT_NEAR(frame.height(), 10, 1e-9);
}

TEST(STVBarcodePrintView, AFreshViewHasNothingLaidOut)
{
    const STVBarcodePrintView view(QRectF(0, 0, 10, 10));
    EXPECT_EQ(view.pages(), 0u);
    // A default QSizeF is -1 x -1, which differs from the 0 x 0 that a layout on an unusable sheet
    // reports further down.
    EXPECT_EQ(view.sizePerSheet(), QSizeF());
    EXPECT_FALSE(view.label());
    EXPECT_FALSE(view.oneBorcodePerSheet());
    EXPECT_FALSE(view.shouldAdjustSizeToFit());
}

TEST(STVBarcodePrintView, WithoutASheetEachBarcodeIsCentredOnAPageAsLargeAsTheLargest)
{
    // The page takes the largest width and the largest height separately: 100 from the first
    // barcode and 120 from the second. Three such pages stack to a frame 360 high.
    const auto view = laidOut({barcodeOfSize(100, 50), barcodeOfSize(80, 120), barcodeOfSize(60, 60)}, nullptr);
    EXPECT_EQ(view->pages(), 3u);
    EXPECT_NEAR(view->sizePerSheet().width(), 100, printViewTolerance);
    EXPECT_NEAR(view->sizePerSheet().height(), 120, printViewTolerance);
    EXPECT_NEAR(view->frame().height(), 360, printViewTolerance);
    TRVRange range;
    EXPECT_TRUE(view->knowsPageRange(&range));
    EXPECT_EQ(range, (TRVRange{1, 3}));
    EXPECT_NEAR(view->rectForPage(2).y(), 120, printViewTolerance);

    const QList<STVBarcodePrintView::Placement> page2 = view->placementsOnPage(2);
    ASSERT_EQ(page2.size(), 1);
    EXPECT_EQ(page2[0].barcodeIndex, 1);
    // Barcode 2 is 80 x 120 on a 100 x 120 page: x = (100 - 80) / 2 = 10, and y is the start of
    // page 2, 120, with no vertical slack. Barcode 3 is 60 x 60: x = 20 and y = 240 + (120 - 60) /
    // 2 = 270.
    expectPoint(page2[0].rect.topLeft(), QPointF(10, 120));
    expectPoint(view->placementsOnPage(3)[0].rect.topLeft(), QPointF(20, 270));
}

TEST(STVBarcodePrintView, CellsAreFilledFromTheTopLeftOfTheSheet)
{
    const auto view = laidOut(barcodesOfSize(2, 100, 50), sheet(2, 4, a4, QRectF(10, 10, 10, 10)));
    // Margins of 10 on all sides leave the paper less 20 in both directions, shared by 2 columns
    // and 4 rows.
    EXPECT_NEAR(view->cellSize().width(), 287.638, printViewTolerance);
    EXPECT_NEAR(view->cellSize().height(), 205.472, printViewTolerance);
    EXPECT_EQ(view->sizePerSheet(), a4);
    EXPECT_EQ(view->pages(), 1u);
    const QList<STVBarcodePrintView::Placement> placements = view->placementsOnPage(1);
    ASSERT_EQ(placements.size(), 2);
    // The second barcode goes to the right of the first, not below it. Its cell centre is x = 10 +
    // 1.5 * 287.638 = 441.457 and y = 10 + 3.5 * 205.4725 = 729.154; subtracting half of 100 x 50
    // gives the corner.
    expectPoint(placements[1].rect.topLeft(), QPointF(391.457, 704.154));
}

TEST(STVBarcodePrintView, TheLastPageIsPartlyFilledAndOneBarcodePerSheetFillsEveryCell)
{
    // One barcode more than the 3 x 8 = 24 cells, which forces a second page holding just the
    // barcode with zero-based index 24.
    const auto barcodes = barcodesOfSize(25, 40, 20);
    const auto label = sheet(3, 8);
    const auto filled = laidOut(barcodes, label);
    EXPECT_EQ(filled->pages(), 2u);
    EXPECT_NEAR(filled->frame().height(), 2 * a4.height(), printViewTolerance);
    EXPECT_EQ(filled->placementsOnPage(1).size(), 24);
    const QList<STVBarcodePrintView::Placement> page2 = filled->placementsOnPage(2);
    ASSERT_EQ(page2.size(), 1);
    EXPECT_EQ(page2[0].barcodeIndex, 24);
    const QSizeF cell = filled->cellSize();
    // The top-left cell of page 2, y-up: page 2 starts one paper height up.
    expectPoint(page2[0].rect.center(), QPointF(cell.width() / 2, 2 * a4.height() - cell.height() / 2));

    // With one barcode per sheet the page count equals the barcode count, and page n repeats
    // barcode n - 1 in all 24 cells.
    const auto perSheet = laidOut(barcodes, label, true);
    EXPECT_EQ(perSheet->pages(), 25u);
    for (const quint64 page : {1u, 7u, 25u}) {
        const QList<STVBarcodePrintView::Placement> placements = perSheet->placementsOnPage(page);
        ASSERT_EQ(placements.size(), 24);
        for (const STVBarcodePrintView::Placement& placement : placements)
            EXPECT_EQ(placement.barcodeIndex, qsizetype(page - 1));
    }
}

TEST(STVBarcodePrintView, MarginsWiderThanThePaperCountAsNone)
{
    // Top and bottom together exceed the height; left and right still apply.
    const auto view = laidOut(barcodesOfSize(1, 40, 20), sheet(1, 1, a4, QRectF(10, 500, 30, 400)));
    EXPECT_NEAR(view->cellSize().width(), a4.width() - 40, printViewTolerance);
    EXPECT_NEAR(view->cellSize().height(), a4.height(), printViewTolerance);
    // The left margin of 10 still shifts the centre sideways. Vertically 500 + 400 exceeds the
    // paper, so both are dropped and the centre is at half the paper height.
    expectPoint(view->placementsOnPage(1)[0].rect.center(), QPointF(10 + (a4.width() - 40) / 2, a4.height() / 2));
}

TEST(STVBarcodePrintView, FitScalesAboutTheCellCentreAndAlsoEnlarges)
{
    // The fit leaves 5 points of the cell free in each direction, so a 65 x 45 cell offers 60 x
    // 40. At scale 3 the 20 x 10 barcode is drawn 60 x 30, centred at x = (65 - 60) / 2 = 2.5 and
    // y = (45 - 30) / 2 = 7.5.
    const auto barcodes = barcodesOfSize(1, 20, 10);
    const auto label = sheet(1, 1, QSizeF(65, 45));
    const STVBarcodePrintView::Placement placement = laidOut(barcodes, label, false, true)->placementsOnPage(1)[0];
    EXPECT_NEAR(placement.scale, 3, 1e-9);   // the smaller of 60 / 20 and 40 / 10
    expectPoint(placement.drawnRect().topLeft(), QPointF(2.5, 7.5));
    EXPECT_NEAR(placement.drawnRect().width(), 60, printViewTolerance);
    // Without the fit option the scale has to be exactly 1, hence the zero tolerance.
    EXPECT_NEAR(laidOut(barcodes, label)->placementsOnPage(1)[0].scale, 1, 0);
}

TEST(STVBarcodePrintView, ACellOfFivePointsOrLessDrawsTheBarcodeUnscaled)
{
    // Taking off the 5 free points leaves a width of 0 or -1, which would give a zero or negative
    // scale. The height of 45 leaves room, so the width alone triggers the fallback to 1.
    for (const double side : {5.0, 4.0}) {
        SCOPED_TRACE(side);
        const auto view = laidOut(barcodesOfSize(1, 20, 10), sheet(1, 1, QSizeF(side, 45)), false, true);
        EXPECT_EQ(view->placementsOnPage(1)[0].scale, 1);
    }
}

TEST(STVBarcodePrintView, ABarcodeLargerThanItsCellReachesIntoItsNeighbours)
{
    // Four 40 pt rows on a 160 pt page: a 100 pt tall barcode reaches 30 pt beyond its cell.
    const auto view = laidOut(barcodesOfSize(5, 20, 100), sheet(1, 4, QSizeF(50, 160)));
    // The top cell spans y 120 to 160 with its centre at 140, so a barcode 100 tall covers 90 to
    // 190. QRectF::top() is the smaller y, which is the lower edge in these upward coordinates.
    const QRectF first = view->placementsOnPage(1)[0].rect;
    EXPECT_NEAR(first.top(), 90, printViewTolerance);
    EXPECT_NEAR(first.bottom(), 190, printViewTolerance);
    // Page 2 lies above page 1: the top cell of page 1 reaches into it and is drawn there too.
    const QList<STVBarcodePrintView::Placement> page2 = view->placementsOnPage(2);
    // Page 2 covers y 160 to 320. Barcode 0 ends at 190 and crosses into it; barcode 1 is centred
    // at 100, ends at 150 and does not. Barcode 4 is the one whose own cell is on page 2.
    ASSERT_EQ(page2.size(), 2);
    EXPECT_EQ(page2[0].barcodeIndex, 0);
    EXPECT_EQ(page2[1].barcodeIndex, 4);
}

TEST(STVBarcodePrintView, NothingToLayOutGivesNoPages)
{
    // No barcodes means no pages, with or without a sheet. The frame collapses to zero size, and
    // asking for page 1 gives an empty list.
    const auto withoutSheet = laidOut({}, nullptr);
    EXPECT_EQ(withoutSheet->pages(), 0u);
    EXPECT_EQ(withoutSheet->frame(), QRectF(0, 0, 0, 0));
    EXPECT_EQ(laidOut({}, sheet(3, 8))->pages(), 0u);
    EXPECT_TRUE(withoutSheet->placementsOnPage(1).isEmpty());
}

TEST(STVBarcodePrintView, ASheetWithCountsOutsideOneTo999LaysOutNoPages)
{
    const struct {
        // The cases are zero columns, zero rows, one column above the limit, and a row count too
        // large for 32 bits, which would make a layout looping over cells run practically without
        // end.
        quint64 columns;
        quint64 rows;
    } counts[] = {{0, 8}, {3, 0}, {1000, 1}, {1, quint64(1) << 40}};
    for (const auto& count : counts) {
        SCOPED_TRACE(count.columns);
        for (const bool oneBarcodePerSheet : {false, true}) {
            const auto view = laidOut(barcodesOfSize(3, 40, 20), sheet(count.columns, count.rows), oneBarcodePerSheet);
            EXPECT_EQ(view->pages(), 0u);
            EXPECT_TRUE(view->placementsOnPage(1).isEmpty());
        }
    }
    // The upper limit itself is accepted: 999 cells in one row hold the three barcodes on a single
    // page.
    EXPECT_EQ(laidOut(barcodesOfSize(3, 40, 20), sheet(999, 1))->pages(), 1u);
}

// Paper no printer takes (beyond 14,400 pt, below 3 pt), or margins that leave the cells no room,
// lay out nothing, on no paper: no page of such a sheet ever reaches a printer.
TEST(STVBarcodePrintView, ASheetNothingCanBePrintedOnLaysOutNoPagesOnNoPaper)
{
    // The sizes reach from almost the largest float to far below a point. The last case has
    // ordinary paper, but margins of 50 + 50 use up exactly its height of 100; they don't exceed
    // it, so they are not dropped as too wide and the cells get no height.
    const struct {
        const char* what;
        QSizeF paper;
        QRectF margins;
    } sheets[] = {
        {"1e30 points", QSizeF(1e30, 1e30), QRectF()},
        {"3.4e38 points", QSizeF(3.4e38, 3.4e38), QRectF()},
        {"20,000 x 30,000 points", QSizeF(20000, 30000), QRectF()},
        {"1e-30 points", QSizeF(1e-30, 1e-30), QRectF()},
        {"margins that fill the paper", QSizeF(100, 100), QRectF(0, 50, 0, 50)},
    };
    for (const auto& example : sheets) {
        SCOPED_TRACE(example.what);
        for (const bool oneBarcodePerSheet : {false, true}) {
            const auto view =
                laidOut(barcodesOfSize(3, 40, 20), sheet(2, 2, example.paper, example.margins), oneBarcodePerSheet);
            EXPECT_EQ(view->pages(), 0u);
            // The size must be 0 x 0, not the paper asked for, so a caller reading it cannot pick
            // up an unusable page size.
            EXPECT_EQ(view->sizePerSheet(), QSizeF(0, 0));
            EXPECT_TRUE(view->placementsOnPage(1).isEmpty());
        }
    }
    // 14,400 points is still allowed. With a single cell per sheet the three barcodes need three
    // pages.
    EXPECT_EQ(laidOut(barcodesOfSize(3, 40, 20), sheet(1, 1, QSizeF(14400, 14400)))->pages(), 3u);
}

// A negative margin would put the cells, and the barcodes in them, beyond the paper's edge.
TEST(STVBarcodePrintView, NegativeMarginsCountAsNone)
{
    const auto view = laidOut(barcodesOfSize(1, 40, 20), sheet(1, 1, a4, QRectF(-100, 10, -100, 10)));
    // This is the check that tells the cases apart: with -100 on both sides applied, the cell
    // would be 200 points wider yet its centre would stay in the middle of the paper.
    EXPECT_NEAR(view->cellSize().width(), a4.width(), printViewTolerance);
    EXPECT_NEAR(view->cellSize().height(), a4.height() - 20, printViewTolerance);
    expectPoint(view->placementsOnPage(1)[0].rect.center(), QPointF(a4.width() / 2, a4.height() / 2));
}

TEST(STVBarcodePrintView, TheSheetAndOneBarcodePerSheetAnnounceTheirChangesAfterTheLayout)
{
    // updateView is not called here, so the page count seen below comes from the setters laying
    // out by themselves.
    STVBarcodePrintView view;
    view.setBarcodes(barcodesOfSize(3, 40, 20));
    QSignalSpy labelSpy(&view, &STVBarcodePrintView::labelChanged);
    quint64 pagesWhenAnnounced = 0;
    // Reads the page count inside the signal handler. Three barcodes on a 2 x 2 sheet make 1 page
    // before the change and 3 after it, so a signal sent ahead of the layout would record 1.
    QObject::connect(&view, &STVBarcodePrintView::oneBorcodePerSheetChanged, &view,
                     [&] { pagesWhenAnnounced = view.pages(); });
    view.setLabel(sheet(2, 2));
    EXPECT_EQ(labelSpy.size(), 1);
    view.setOneBorcodePerSheet(true);
    EXPECT_EQ(pagesWhenAnnounced, 3u);
    // Removing the sheet counts as a change and is announced as well.
    view.setLabel(nullptr);
    EXPECT_EQ(labelSpy.size(), 2);
}

TEST(STVBarcodePrintView, InvalidContentPrintsAsItsRedMessage)
{
    // UPC-E has number systems 0 and 1 only.
    auto invalid = KWTDataEntry::create<UPC_E>();
    // The leading 2 is the number system, which makes the content invalid. The assertion below
    // confirms that the renderer has a message to draw before its pixels are searched for.
    invalid->setContent(QStringLiteral("2123456"));
    ASSERT_FALSE(BarcodeRenderer::messageForBarcode(invalid.get()).isEmpty());
    const auto view = laidOut({invalid}, nullptr);
    ASSERT_EQ(view->pages(), 1u);
    const QSize size = view->sizePerSheet().toSize();
    QImage page(size, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    view->drawPage(painter, 1);
    painter.end();
    qsizetype red = 0;
    // Counts clearly red pixels. The thresholds leave out pale, antialiased edges, and more than
    // 20 hits are required so that a few stray pixels don't pass for a message.
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            red += qRed(page.pixel(x, y)) > 200 && qGreen(page.pixel(x, y)) < 80 && qBlue(page.pixel(x, y)) < 80;
    EXPECT_GT(red, 20);
}

TEST(STVBarcodePrintView, CaptionsDrawWhereTheRendererDrawsThemAndPrintAsText)
{
    const auto barcode = code128(QStringLiteral("ABC-123"));
    ASSERT_TRUE(barcode->drawCaption());
    const auto view = laidOut({barcode}, nullptr);
    ASSERT_EQ(view->pages(), 1u);
    constexpr double scale = 4;
    // Renders into an image of fixed size and scale for both drawing routes, so their pixels can
    // be compared one to one. Four pixels per point give the small caption text enough detail.
    auto drawn = [&](const std::function<void(QPainter&)>& draw) {
        QImage image((view->sizePerSheet() * scale).toSize(), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.scale(scale, scale);
        draw(painter);
        return image;
    };
    const QImage page = drawn([&](QPainter& painter) { view->drawPage(painter, 1); });
    const QImage direct = drawn([&](QPainter& painter) {
        BarcodeRenderer::Options options;
        options.drawForExport = true;
        BarcodeRenderer::draw(painter, barcode.get(), options);
    });
    // The caption band: below the bars, down to the frame's bottom edge.
    const int captionTop = int((view->sizePerSheet().height() - barcode->captionBaselinePosition() - 8) * scale);
    // dark counts caption pixels in the direct rendering; different counts positions where the two
    // grey values are more than 96 apart, which tolerates small antialiasing differences.
    qsizetype dark = 0;
    qsizetype different = 0;
    for (int y = std::max(captionTop, 0); y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            dark += qGray(direct.pixel(x, y)) < 128;
            different += std::abs(qGray(page.pixel(x, y)) - qGray(direct.pixel(x, y))) > 96;
        }
    }
    // Makes sure there is a caption to compare. The limit is 5 percent of its dark pixels: 200
    // dark ones allow at most 9 differing.
    ASSERT_GT(dark, 100);
    EXPECT_LT(different, dark / 20);

    // The folder and the PDF in it vanish with this object, so the file is read before the test
    // ends.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(folder.filePath(QStringLiteral("labels.pdf")));
    ASSERT_TRUE(BarcodePrintOperation::printPages(*view, printer, BarcodePrintOperation::pageSequence(printer, 1)));
    QFile pdf(printer.outputFileName());
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    // An embedded font: the caption is text, not outlines.
    EXPECT_TRUE(pdf.readAll().contains("/FontFile"));
}
