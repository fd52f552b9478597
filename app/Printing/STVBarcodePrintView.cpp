#include "Printing/STVBarcodePrintView.h"

#include "Barcodes/Canvas/BarcodeRenderer.h"
#include "Barcodes/Model/KWTGenericBarcode.h"
#include "Dispatch/OperationQueue.h"
#include "Labels/STVLabel.h"
#include "PdfDevice/PdfDevice.h"

#include <QHash>
#include <QPainter>
#include <QRawFont>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Fitting leaves this much of a cell free, in points, in the tighter direction.
constexpr double fitInset = 5;
// Below this many barcodes a worker costs more than it saves.
constexpr qsizetype picturesPerTask = 16;

} // namespace

QRectF STVBarcodePrintView::Placement::drawnRect() const
{
    const QPointF centre = rect.center();
    const QSizeF size = rect.size() * scale;
    return QRectF(centre.x() - size.width() / 2, centre.y() - size.height() / 2, size.width(), size.height());
}

STVBarcodePrintView::STVBarcodePrintView(const QRectF& frame, QObject* parent)
    : QObject(parent)
    , m_frame(frame)
{
}

STVBarcodePrintView::~STVBarcodePrintView() = default;

void STVBarcodePrintView::setBarcodes(const QList<std::shared_ptr<KWTGenericBarcode>>& barcodes)
{
    m_barcodesArray = barcodes;
}

void STVBarcodePrintView::setLabel(std::shared_ptr<STVLabel> label)
{
    m_label = std::move(label);
    Q_EMIT labelChanged();
}

void STVBarcodePrintView::setOneBorcodePerSheet(bool oneBarcodePerSheet)
{
    m_oneBarcodePerSheet = oneBarcodePerSheet;
    updateView();
    Q_EMIT oneBorcodePerSheetChanged();
}

void STVBarcodePrintView::setShouldAdjustSizeToFit(bool shouldAdjustSizeToFit)
{
    m_shouldAdjustSizeToFit = shouldAdjustSizeToFit;
    updateView();
}

namespace {

// Text recorded on a worker thread. Fonts belong to the thread that made them (their faces go
// when it ends), so only what rebuilds the glyphs on this thread is kept.
struct TextRecord
{
    QString characters;
    QFont font;
    QString family;
    QList<QPointF> positions;
    QTransform transform;
    QPen pen;
};

// The glyphs of the characters in this thread's copy of the font the worker used; an invalid run
// when that font cannot be had here.
QGlyphRun rebuiltGlyphRun(const TextRecord& record, QHash<QString, QRawFont>& fonts)
{
    const QString key = record.font.key() + u'\n' + record.family;
    auto found = fonts.constFind(key);
    if (found == fonts.constEnd()) {
        QFont font = record.font;
        QRawFont rawFont = QRawFont::fromFont(font);
        if (rawFont.familyName() != record.family) {
            // A fallback family stood in for characters the font lacks.
            font.setFamily(record.family);
            rawFont = QRawFont::fromFont(font);
        }
        found = fonts.insert(key, rawFont.familyName() == record.family ? rawFont : QRawFont());
    }
    const QRawFont& rawFont = found.value();
    if (!rawFont.isValid())
        return {};
    const QList<quint32> glyphs = rawFont.glyphIndexesForString(record.characters);
    if (glyphs.size() != record.positions.size() || glyphs.contains(0))
        return {};
    QGlyphRun run;
    run.setRawFont(rawFont);
    run.setGlyphIndexes(glyphs);
    run.setPositions(record.positions);
    return run;
}

// The picture of a barcode with its text as outlines, as a picture keeps drawn glyphs.
QPicture pictureWithOutlinedText(const KWTGenericBarcode* barcode)
{
    BarcodeRenderer::Options options;
    options.drawForExport = true;
    QPicture picture;
    QPainter painter(&picture);
    BarcodeRenderer::draw(painter, barcode, options);
    painter.end();
    return picture;
}

} // namespace

void STVBarcodePrintView::updateView()
{
    // The pictures are recorded on every core, each barcode by one worker, and all of them are
    // done before this returns: the barcodes stay untouched by anyone else meanwhile. Their text
    // is kept apart and its glyphs made anew on this thread.
    const qsizetype barcodeCount = m_barcodesArray.size();
    m_pictures = QList<QPicture>(barcodeCount);
    m_glyphRuns = QList<QList<RecordedGlyphRun>>(barcodeCount);
    m_pictureSizes = QList<QSizeF>(barcodeCount);
    std::vector<std::vector<TextRecord>> texts(static_cast<size_t>(barcodeCount));
    QPicture* pictures = m_pictures.data();
    QSizeF* sizes = m_pictureSizes.data();
    std::vector<TextRecord>* textRecords = texts.data();
    const std::shared_ptr<KWTGenericBarcode>* barcodes = m_barcodesArray.constData();
    auto record = [pictures, sizes, textRecords, barcodes](qsizetype begin, qsizetype end) {
        BarcodeRenderer::Options options;
        options.drawForExport = true;
        for (qsizetype index = begin; index < end; ++index) {
            std::vector<TextRecord>& records = textRecords[index];
            options.glyphRunRecorder = [&records](const QGlyphRun& run, const QString& characters, const QFont& font,
                                                  const QTransform& transform, const QPen& pen) {
                records.push_back(
                    TextRecord{characters, font, run.rawFont().familyName(), run.positions(), transform, pen});
            };
            QPainter painter(&pictures[index]);
            BarcodeRenderer::draw(painter, barcodes[index].get(), options);
            painter.end();
            sizes[index] = BarcodeRenderer::frameForBarcode(barcodes[index].get()).size();
        }
    };
    const qsizetype chunks =
        std::min<qsizetype>(barcodeCount / picturesPerTask, qsizetype(QThread::idealThreadCount()) * 4);
    if (chunks <= 1) {
        record(0, barcodeCount);
    } else {
        OperationQueue queue;
        for (qsizetype chunk = 0; chunk < chunks; ++chunk)
            queue.addOperation([&record, chunk, chunks, barcodeCount] {
                record(barcodeCount * chunk / chunks, barcodeCount * (chunk + 1) / chunks);
            });
        queue.waitUntilAllOperationsAreFinished();
    }
    QHash<QString, QRawFont> fonts;
    for (qsizetype index = 0; index < barcodeCount; ++index) {
        QList<RecordedGlyphRun>& runs = m_glyphRuns[index];
        for (const TextRecord& text : texts[size_t(index)]) {
            const QGlyphRun run = rebuiltGlyphRun(text, fonts);
            if (run.glyphIndexes().isEmpty()) {
                // Text whose font this thread cannot find again is recorded here as outlines.
                runs.clear();
                m_pictures[index] = pictureWithOutlinedText(barcodes[index].get());
                break;
            }
            runs.append(RecordedGlyphRun{run, text.transform, text.pen});
        }
    }
    m_largestSize = QSizeF(0, 0);
    for (const QSizeF& size : std::as_const(m_pictureSizes))
        m_largestSize = m_largestSize.expandedTo(size);

    m_layout = Layout();
    const quint64 count = quint64(m_barcodesArray.size());
    if (!m_label) {
        m_pages = count;
        m_sizePerSheet = m_largestSize;
    } else {
        m_sizePerSheet = QSizeF(0, 0);
        m_layout.hasLabel = true;
        m_layout.oneBarcodePerSheet = m_oneBarcodePerSheet;
        m_layout.adjustSizeToFit = m_shouldAdjustSizeToFit;
        // A sheet nothing can be printed on (paper no printer takes, no room for cells) lays out
        // no pages on no paper: the accessory says why, and its paper reaches no printer.
        const quint64 columns = m_label->columns();
        const quint64 rows = m_label->rows();
        if (m_label->isUsable()) {
            m_layout.paper = m_label->pageFormat();
            m_layout.border = STVLabel::effectiveBorderRect(m_label->borderRect(), m_layout.paper);
            m_sizePerSheet = m_layout.paper;
            m_layout.columns = columns;
            m_layout.cells = columns * rows;
            const QRectF& border = m_layout.border;
            m_layout.cellSize = QSizeF((m_layout.paper.width() - border.x() - border.width()) / double(columns),
                                       (m_layout.paper.height() - border.y() - border.height()) / double(rows));
        }
        if (m_layout.cells == 0)
            m_pages = 0;
        else if (m_layout.oneBarcodePerSheet)
            m_pages = count;
        else
            m_pages = count / m_layout.cells + (count % m_layout.cells ? 1 : 0);
    }
    m_frame = QRectF(0, 0, m_sizePerSheet.width(), m_sizePerSheet.height() * double(m_pages));
}

bool STVBarcodePrintView::knowsPageRange(TRVRange* range) const
{
    if (range)
        *range = TRVRange{1, qsizetype(m_pages)};
    return true;
}

QRectF STVBarcodePrintView::rectForPage(quint64 page) const
{
    const double height = m_sizePerSheet.height();
    return QRectF(0, double(page - 1) * height, m_sizePerSheet.width(), height);
}

qsizetype STVBarcodePrintView::barcodeIndexForCell(quint64 pageIndex, quint64 cell) const
{
    const quint64 count = quint64(m_barcodesArray.size());
    const quint64 index = m_layout.oneBarcodePerSheet ? pageIndex : pageIndex * m_layout.cells + cell;
    return index < count ? qsizetype(index) : -1;
}

STVBarcodePrintView::Placement STVBarcodePrintView::placementForCell(quint64 pageIndex, quint64 cell,
                                                                     qsizetype barcodeIndex) const
{
    const QSizeF size = m_pictureSizes.at(barcodeIndex);
    const QSizeF cellSize = m_layout.cellSize;
    const QRectF& border = m_layout.border;
    const quint64 column = cell % m_layout.columns;
    const quint64 row = cell / m_layout.columns;
    Placement placement;
    placement.barcodeIndex = barcodeIndex;
    placement.rect = QRectF(double(column) * cellSize.width() + border.x() + (cellSize.width() - size.width()) / 2,
                            m_layout.paper.height() * double(pageIndex + 1) - border.height()
                                - double(row + 1) * cellSize.height() + (cellSize.height() - size.height()) / 2,
                            size.width(), size.height());
    if (m_layout.adjustSizeToFit) {
        const double scale =
            std::min((cellSize.width() - fitInset) / size.width(), (cellSize.height() - fitInset) / size.height());
        // A cell too small to leave anything after the inset would mirror or hide the barcode:
        // it is drawn at its own size instead.
        if (std::isfinite(scale) && scale > 0)
            placement.scale = scale;
    }
    return placement;
}

quint64 STVBarcodePrintView::neighbourPagesReached() const
{
    const double pageHeight = m_sizePerSheet.height();
    const double overhang = (m_largestSize.height() - m_layout.cellSize.height()) / 2;
    if (!(pageHeight > 0) || !(overhang > 0))
        return 0;
    return quint64(std::min(std::ceil(overhang / pageHeight), double(m_pages)));
}

QList<STVBarcodePrintView::Placement> STVBarcodePrintView::placementsOnPage(quint64 page) const
{
    QList<Placement> placements;
    if (page < 1 || page > m_pages)
        return placements;
    const quint64 pageIndex = page - 1;
    if (!m_layout.hasLabel) {
        const QSizeF size = m_pictureSizes.at(qsizetype(pageIndex));
        const double sheetHeight = m_sizePerSheet.height();
        Placement placement;
        placement.barcodeIndex = qsizetype(pageIndex);
        placement.rect =
            QRectF((m_sizePerSheet.width() - size.width()) / 2,
                   double(pageIndex) * sheetHeight + (sheetHeight - size.height()) / 2, size.width(), size.height());
        placements.append(placement);
        return placements;
    }

    const QRectF pageRect = rectForPage(page);
    const quint64 reach = neighbourPagesReached();
    const quint64 first = pageIndex > reach ? pageIndex - reach : 0;
    const quint64 last = std::min(pageIndex + reach, m_pages - 1);
    for (quint64 index = first; index <= last; ++index) {
        for (quint64 cell = 0; cell < m_layout.cells; ++cell) {
            const qsizetype barcodeIndex = barcodeIndexForCell(index, cell);
            if (barcodeIndex < 0)
                break;
            const Placement placement = placementForCell(index, cell, barcodeIndex);
            if (index == pageIndex || placement.drawnRect().intersects(pageRect))
                placements.append(placement);
        }
    }
    return placements;
}

void STVBarcodePrintView::drawPage(QPainter& painter, quint64 page) const
{
    const QRectF pageRect = rectForPage(page);
    // A picture plays scaled by the device's resolution over the one it was recorded at; the
    // painter here already maps points to the device.
    const QPaintDevice* device = painter.device();
    const QPicture resolutionProbe;
    const double pictureScaleX = double(resolutionProbe.logicalDpiX()) / device->logicalDpiX();
    const double pictureScaleY = double(resolutionProbe.logicalDpiY()) / device->logicalDpiY();
    painter.save();
    painter.setClipRect(QRectF(QPointF(0, 0), pageRect.size()), Qt::IntersectClip);
    for (const Placement& placement : placementsOnPage(page)) {
        const QRectF& rect = placement.rect;
        // y-up view coordinates to the page's own, y down from its top edge.
        const QPointF centre(rect.center().x(), pageRect.bottom() - rect.center().y());
        painter.save();
        painter.translate(centre);
        painter.scale(placement.scale, placement.scale);
        painter.translate(-rect.width() / 2, -rect.height() / 2);
        // The picture's own resolution scaling undoes the one below, so its recorded transforms
        // and those of its glyphs apply to this one.
        const QTransform pictureTransform = painter.worldTransform();
        painter.scale(pictureScaleX, pictureScaleY);
        painter.drawPicture(QPointF(0, 0), m_pictures.at(placement.barcodeIndex));
        for (const RecordedGlyphRun& glyphs : m_glyphRuns.at(placement.barcodeIndex)) {
            painter.setWorldTransform(glyphs.transform * pictureTransform);
            painter.setPen(glyphs.pen);
            if (!PdfDevice::drawGlyphRun(painter, QPointF(0, 0), glyphs.run))
                painter.drawGlyphRun(QPointF(0, 0), glyphs.run);
        }
        painter.restore();
    }
    painter.restore();
}
