#pragma once

#include <QList>

#include <functional>
#include <memory>

class QPainter;
class QPrinter;
class QWidget;
class STVBarcodePrintView;

// The print loop of a print view: each page of the chosen range goes onto one sheet of paper of
// a printer (a CUPS queue or a PDF file), drawn at its own size. With a label sheet the paper is
// exactly the sheet, so each cell prints where the sheet has it; without one each page is
// centred on the printer's paper.
class BarcodePrintOperation
{
public:
    // With a label sheet, sets the printer's paper to the sheet's width × height as stored
    // (portrait, never swapped), printed to the edges; without one, leaves the printer's paper.
    static void applyPaperOfView(QPrinter& printer, const STVBarcodePrintView& view);

    // The pages to print, in printing order: the printer's page range within 1 to pageCount
    // (all of them unless a range was chosen), first or last page first, and each page or the
    // whole run repeated for the copies that the printer does not make itself.
    static QList<quint64> pageSequence(const QPrinter& printer, quint64 pageCount);

    // Draws one page of the view onto a painter active on the printer.
    static void paintPage(QPainter& painter, const QPrinter& printer, const STVBarcodePrintView& view, quint64 page);

    // Prints the pages in order, a new sheet of paper between two; pagePrinted is told how many
    // pages are done after each. False when the printer (or its file) cannot be opened or
    // written; no pages leave the printer unopened. A PDF file printed in colour is written
    // through PdfDevice, so that device CMYK colours keep their inks.
    static bool printPages(const STVBarcodePrintView& view, QPrinter& printer, const QList<quint64>& pages,
                           const std::function<void(qsizetype pagesDone)>& pagePrinted = {});

    // Prints the view on a worker thread with a progress sheet on the window: the paper rule
    // above for the run, the printer's own paper back afterwards. The completion runs on the main
    // thread and learns whether the printer could be opened.
    static void runWithProgressSheet(std::shared_ptr<STVBarcodePrintView> view, std::shared_ptr<QPrinter> printer,
                                     QWidget* window, std::function<void(bool printed)> completion);
};
