/*
 * Prints a view by turning the printer's settings into a list of page numbers and painting one
 * listed page on each sheet of paper. Two loops share the same centring step: a colour PDF file
 * gets a fresh painter per page on a PdfDevice, everything else one painter on the QPrinter for
 * the whole run. The paper must be set before printing starts, because the centring reads its size
 * from the printer. The progress run does these steps in order, moves the loop to an operation
 * queue and puts the printer's layout back at the end.
 */
#include "Printing/BarcodePrintOperation.h"

#include "Barcodes/DocumentStrings.h"
#include "Bundle/StringFormat.h"
#include "Dispatch/OperationQueue.h"
#include "PdfDevice/PdfDevice.h"
#include "Printing/STVBarcodePrintView.h"
#include "ProgressSheet/TRVProgressWindowController.h"

#include <QPageLayout>
#include <QPaintEngine>
#include <QPainter>
#include <QPrinter>

#include <algorithm>
#include <atomic>

void BarcodePrintOperation::applyPaperOfView(QPrinter& printer, const STVBarcodePrintView& view)
{
    if (!view.isLabelLayout())
        return;
    // Qt's default matching may snap to a standard size a few points away. The sheet would then be
    // centred on the wrong paper, and a 2-point difference in width would shift each cell by 1
    // point.
    const QPageSize paper(view.sizePerSheet(), QPageSize::Point, QString(), QPageSize::ExactMatch);
    QPageLayout layout(paper, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Point);
    layout.setMode(QPageLayout::FullPageMode);
    printer.setPageLayout(layout);
    // paintPage() asks the printer for this setting and then starts at the paper's corner instead
    // of the printable area's.
    printer.setFullPage(true);
}

QList<quint64> BarcodePrintOperation::pageSequence(const QPrinter& printer, quint64 pageCount)
{
    QList<quint64> sequence;
    // Without this return, a chosen range would clamp to 0 at both ends and yield a page 0.
    if (pageCount == 0)
        return sequence;
    quint64 first = 1;
    quint64 last = pageCount;
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        // Both ends are pulled into the document: of 10 pages, 8 to 20 gives 8 to 10, and 12 to 15
        // gives page 10 alone. An end before the start counts as the start, so 5 to 2 prints page
        // 5.
        first = std::min(quint64(printer.fromPage()), pageCount);
        last = std::clamp(quint64(std::max(printer.toPage(), printer.fromPage())), first, pageCount);
    }
    const bool lastFirst = printer.pageOrder() == QPrinter::LastPageFirst;
    // A printer that makes copies itself gets each page once; repeating pages here too would
    // multiply the copies.
    const int copies = printer.supportsMultipleCopies() ? 1 : std::max(printer.copyCount(), 1);
    const bool collate = printer.collateCopies();
    const quint64 pages = last - first + 1;
    // At most one of the outer and inner loops repeats. Two copies of pages 1 and 2 come out as 1
    // 2 1 2 collated and 1 1 2 2 otherwise; last page first, the collated run is 2 1 2 1.
    for (int run = 0; run < (collate ? copies : 1); ++run)
        for (quint64 step = 0; step < pages; ++step)
            for (int copy = 0; copy < (collate ? 1 : copies); ++copy)
                sequence.append(lastFirst ? last - step : first + step);
    return sequence;
}

namespace {

// One page of the view centred on paper of the given size; the painter's device units are
// pixelsPerPoint to a point, and its origin lies at the given point of the paper.
void paintPageOnPaper(QPainter& painter, QSizeF paper, QPointF origin, double pixelsPerPoint,
                      const STVBarcodePrintView& view, quint64 page)
{
    const QSizeF sheet = view.sizePerSheet();
    painter.save();
    // Scaling comes first so that both shifts below are in points.
    painter.scale(pixelsPerPoint, pixelsPerPoint);
    // Moves the zero point from where the painter starts back to the paper's corner, so the
    // centring uses the whole paper.
    painter.translate(-origin);
    // A 300 x 200 view on 595 x 842 paper starts at 147.5, 321. A view larger than the paper gets
    // a negative shift and overhangs equally on opposite sides.
    painter.translate((paper.width() - sheet.width()) / 2, (paper.height() - sheet.height()) / 2);
    view.drawPage(painter, page);
    painter.restore();
}

// A printer that writes a PDF file in colour (not the print preview, which paints on an engine
// of its own). Printed in grey, Qt's PDF writer does the conversion that was asked for.
bool writesPdfFileInColour(const QPrinter& printer)
{
    return printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()
        && printer.colorMode() == QPrinter::Color && printer.paintEngine()
        && printer.paintEngine()->type() == QPaintEngine::Pdf;
}

// The file through the PDF device rather than Qt's PDF writer, which writes every colour as RGB:
// device CMYK colours keep their inks. The pages are the printer's paper, its document name the
// file's title.
bool printPagesToPdfFile(const STVBarcodePrintView& view, const QPrinter& printer, const QList<quint64>& pages,
                         const std::function<void(qsizetype)>& pagePrinted)
{
    const QSizeF paper = printer.paperRect(QPrinter::Point).size();
    PdfDevice device(printer.outputFileName(), paper, PdfDevice::Format::Pdf);
    if (!printer.creator().isEmpty())
        device.setCreator(printer.creator());
    if (!printer.docName().isEmpty())
        device.setTitle(printer.docName());
    for (qsizetype index = 0; index < pages.size(); ++index) {
        // A new page is asked for only between two pages, so three pages take two calls.
        if (index > 0 && !device.newPage(paper))
            return false;
        QPainter painter;
        if (!painter.begin(&device))
            return false;
        paintPageOnPaper(painter, paper, QPointF(0, 0), 1.0, view, pages.at(index));
        // Ends the painter before the next newPage() or finish(), so no painter is active on the
        // device then.
        painter.end();
        if (pagePrinted)
            pagePrinted(index + 1);
    }
    return device.finish();
}

} // namespace

void BarcodePrintOperation::paintPage(QPainter& painter, const QPrinter& printer, const STVBarcodePrintView& view,
                                      quint64 page)
{
    // Without the full page the painter starts at the printable area's corner.
    const QPointF origin = printer.fullPage() ? QPointF(0, 0) : printer.pageRect(QPrinter::Point).topLeft();
    // The resolution is in dots per inch and a point is 1/72 inch: at 600 dpi one point is about
    // 8.33 pixels.
    paintPageOnPaper(painter, printer.paperRect(QPrinter::Point).size(), origin, printer.resolution() / 72.0, view,
                     page);
}

bool BarcodePrintOperation::printPages(const STVBarcodePrintView& view, QPrinter& printer, const QList<quint64>& pages,
                                       const std::function<void(qsizetype)>& pagePrinted)
{
    // Nothing to print opens nothing: no blank sheet comes out.
    if (pages.isEmpty())
        return true;
    // Decided before a painter begins on the printer, since Qt's own PDF engine would otherwise
    // open the same output file.
    if (writesPdfFileInColour(printer))
        return printPagesToPdfFile(view, printer, pages, pagePrinted);
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    for (qsizetype index = 0; index < pages.size(); ++index) {
        if (index > 0 && !printer.newPage())
            return false;
        paintPage(painter, printer, view, pages.at(index));
        if (pagePrinted)
            pagePrinted(index + 1);
    }
    // Success also depends on the painter ending properly, not just on the pages having been
    // drawn.
    return painter.end();
}

void BarcodePrintOperation::runWithProgressSheet(std::shared_ptr<STVBarcodePrintView> view,
                                                 std::shared_ptr<QPrinter> printer, QWidget* window,
                                                 std::function<void(bool printed)> completion)
{
    // Both settings are saved before applyPaperOfView() overwrites them.
    const QPageLayout ownLayout = printer->pageLayout();
    const bool ownFullPage = printer->fullPage();
    applyPaperOfView(*printer, *view);
    const QList<quint64> pages = pageSequence(*printer, view->pages());
    const qsizetype total = pages.size();

    auto controller = TRVProgressWindowController::create();
    // The maximum is at least 1, so a run without pages does not get a range from 1 to 0.
    const auto descriptor = controller->setupAsDeterminateWithTitleMinValueMaxValueInitialValueAllowCancel(
        documentString("PrintProgressTitle"), 1, double(std::max<qsizetype>(total, 1)), 1, false);
    // Shared by the worker, which writes it, and the completion handler, which reads it. It starts
    // as false, so only a finished successful run reports true.
    auto printed = std::make_shared<std::atomic<bool>>(false);
    // The shared pointers are captured by value and keep the view and the printer alive while the
    // worker uses them.
    controller->operationQueue().addOperation([view, printer, pages, descriptor, printed, total] {
        const QString format = documentString("PrintProgressPage");
        *printed = printPages(*view, *printer, pages, [&](qsizetype done) {
            descriptor->setCurrentValue(double(done));
            descriptor->setProgressDescription(stringWithFormat(format, {qint64(done), qint64(total)}));
        });
    });
    controller->beginProgressSheetForWindowCompletionHandler(
        window, [controller, view, printer, ownLayout, ownFullPage, printed, completion](bool) {
            // The paper goes back before the completion is called, so the caller finds the printer
            // with its own layout again.
            printer->setPageLayout(ownLayout);
            printer->setFullPage(ownFullPage);
            if (completion)
                completion(printed->load());
        });
}
