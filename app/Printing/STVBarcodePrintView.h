#pragma once

#include "TRVRange.h"

#include <QGlyphRun>
#include <QList>
#include <QObject>
#include <QPen>
#include <QPicture>
#include <QRectF>
#include <QSizeF>
#include <QTransform>

#include <memory>

class KWTGenericBarcode;
class QPainter;
class STVLabel;

// The pages a print of barcodes lays out: one barcode per page, centred on a page as large as the
// largest barcode, or the cells of a label sheet filled in reading order (every cell of a page
// with the same barcode in one-barcode-per-sheet mode), each barcode optionally scaled to its
// cell. It keeps one vector picture per barcode, recorded in export mode.
//
// View coordinates are y-up with the pages stacked upwards, page 1 at the bottom; drawPage() flips
// once per page. Nothing here is a widget: the print panel's preview and the printer both draw
// through drawPage(). A layout is a snapshot: changing the sheet or its fields shows only after
// the next updateView().
class STVBarcodePrintView : public QObject
{
    Q_OBJECT

public:
    // Where one barcode picture is drawn: its rectangle at its own size in view coordinates, and
    // the scale applied about the rectangle's centre.
    struct Placement
    {
        qsizetype barcodeIndex = 0;
        QRectF rect;
        double scale = 1;
        QRectF drawnRect() const;
    };

    // Empty lists, no sheet, both switches off, a zero page size and no pages.
    explicit STVBarcodePrintView(const QRectF& frame = {}, QObject* parent = nullptr);
    ~STVBarcodePrintView() override;

    // Replaces the barcodes to print, in print order; no layout.
    void setBarcodes(const QList<std::shared_ptr<KWTGenericBarcode>>& barcodes);
    const QList<std::shared_ptr<KWTGenericBarcode>>& barcodesArray() const { return m_barcodesArray; }

    std::shared_ptr<STVLabel> label() const { return m_label; }
    // No layout; announces labelChanged().
    void setLabel(std::shared_ptr<STVLabel> label);
    bool oneBorcodePerSheet() const { return m_oneBarcodePerSheet; }
    // Lays out again, then announces oneBorcodePerSheetChanged().
    void setOneBorcodePerSheet(bool oneBarcodePerSheet);
    bool shouldAdjustSizeToFit() const { return m_shouldAdjustSizeToFit; }
    // Lays out again.
    void setShouldAdjustSizeToFit(bool shouldAdjustSizeToFit);

    // Records the pictures anew and computes the page size, the page count and the frame.
    void updateView();

    QSizeF sizePerSheet() const { return m_sizePerSheet; }
    quint64 pages() const { return m_pages; }
    QRectF frame() const { return m_frame; }
    // Whether the layout uses a sheet.
    bool isLabelLayout() const { return m_layout.hasLabel; }
    // The size of one cell of the sheet; empty without one, or when nothing can be printed on it.
    QSizeF cellSize() const { return m_layout.cellSize; }

    // Always true; the range runs from page 1 over every page.
    bool knowsPageRange(TRVRange* range) const;
    // (0, (page - 1) × sheet height, sheet width, sheet height); pages count from 1.
    QRectF rectForPage(quint64 page) const;

    // The pictures that show inside the page's rectangle, the page's own and any reaching in from
    // a neighbouring page, in drawing order.
    QList<Placement> placementsOnPage(quint64 page) const;
    // Draws the page onto a painter whose origin is the page's top left corner, y down, in
    // points, clipped to the page.
    void drawPage(QPainter& painter, quint64 page) const;

    // The picture of a barcode and the size it was recorded at.
    const QPicture& pictureAt(qsizetype barcodeIndex) const { return m_pictures.at(barcodeIndex); }
    QSizeF pictureSizeAt(qsizetype barcodeIndex) const { return m_pictureSizes.at(barcodeIndex); }

Q_SIGNALS:
    void labelChanged();
    void oneBorcodePerSheetChanged();

private:
    // The layout in force, taken from the sheet when updateView() ran.
    struct Layout
    {
        bool hasLabel = false;
        bool oneBarcodePerSheet = false;
        bool adjustSizeToFit = false;
        QSizeF paper;
        QRectF border; // effective margins: x left, y bottom, width right, height top
        quint64 columns = 0;
        quint64 cells = 0;
        QSizeF cellSize;
    };

    // The barcode index of a cell of a page (both from 0), or -1 when no barcode is left for it.
    qsizetype barcodeIndexForCell(quint64 pageIndex, quint64 cell) const;
    Placement placementForCell(quint64 pageIndex, quint64 cell, qsizetype barcodeIndex) const;
    // How many pages away a picture can still reach into a page.
    quint64 neighbourPagesReached() const;

    QList<std::shared_ptr<KWTGenericBarcode>> m_barcodesArray;
    QList<QPicture> m_pictures;
    // The text of each picture, kept as glyphs to draw over it: a picture keeps glyphs only as
    // outlines, which print many times larger and slower than text.
    struct RecordedGlyphRun
    {
        QGlyphRun run;
        QTransform transform;
        QPen pen;
    };
    QList<QList<RecordedGlyphRun>> m_glyphRuns;
    QList<QSizeF> m_pictureSizes;
    std::shared_ptr<STVLabel> m_label;
    bool m_oneBarcodePerSheet = false;
    bool m_shouldAdjustSizeToFit = false;
    QSizeF m_sizePerSheet;
    quint64 m_pages = 0;
    QRectF m_frame;
    QSizeF m_largestSize;
    Layout m_layout;
};
