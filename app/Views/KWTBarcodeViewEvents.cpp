// How a barcode leaves the canvas: copied to the clipboard or dragged out of the view.
#include "Views/KWTBarcodeView.h"

#include "Barcodes/Canvas/BarcodeExport.h"
#include "Barcodes/Model/KWTGenericBarcode.h"
#include "KeyedArchiver/KeyedArchiver.h"
#include "LiveLink/LinkBackData.h"
#include "PropertyList/PropertyList.h"

#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace {

const QString pdfPasteboardType = QStringLiteral("application/pdf");
const QString pngPasteboardType = QStringLiteral("image/png");
constexpr uint clipboardImageDotsPerInch = 300;
const QString serverName = QStringLiteral("Stavelo");

// The drag image shows the barcode half transparent, so the drop target stays visible beneath it.
constexpr double dragImageOpacity = 0.5;

} // namespace

Qt::DropActions KWTBarcodeView::draggingSourceOperationMaskForLocal(bool)
{
    return Qt::CopyAction;
}

void KWTBarcodeView::copy()
{
    if (!m_barcode)
        return;
    auto pasteboard = std::make_unique<QMimeData>();
    if (!copyBarcodeToPasteboard(m_barcode, *pasteboard))
        return;
    // Few programs of the desktop paste a PDF; they paste a picture as PNG, so the export's PNG
    // goes beside it. A barcode too large for a bitmap travels without it.
    const QByteArray png = BarcodeExport::imageDataForBarcodeOfTypeWithResolutionAndColorSpaceName(
        m_barcode.get(), BarcodeExport::PNG, clipboardImageDotsPerInch, BarcodeExport::calibratedRGBColorSpaceName());
    if (!png.isEmpty())
        pasteboard->setData(pngPasteboardType, png);
    QApplication::clipboard()->setMimeData(pasteboard.release());
}

bool KWTBarcodeView::copyBarcodeToPasteboard(const std::shared_ptr<KWTGenericBarcode>& barcode, QMimeData& pasteboard)
{
    if (!barcode)
        return false;
    setDrawForExport(true);
    const QByteArray pdf = dataWithPDFInsideRect(bounds());
    setDrawForExport(false);

    const QByteArray archive = KeyedArchiver::archivedDataWithRootObject(barcode);
    // Property lists travel on the clipboard in their XML form.
    const QByteArray linkBackData =
        writeXmlPropertyList(LinkBackData::linkBackDataWithServerName(serverName, archive));
    if (pdf.isEmpty() || archive.isEmpty() || linkBackData.isEmpty())
        return false;

    pasteboard.clear();
    pasteboard.setData(pdfPasteboardType, pdf);
    pasteboard.setData(LinkBackData::pasteboardType, linkBackData);
    return true;
}

QImage KWTBarcodeView::dragImage() const
{
    const double pixelRatio = devicePixelRatioF();
    const std::optional<QSize> imageSize = BarcodeRenderer::bitmapSize(m_frame.size(), 72.0 * pixelRatio);
    if (!imageSize)
        return {};
    QImage image(*imageSize, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    image.setDevicePixelRatio(pixelRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setOpacity(dragImageOpacity);
    // As the view draws now, outside export mode: a barcode without background shows its checkerboard.
    BarcodeRenderer::draw(painter, m_barcode.get(), m_options);
    return image;
}

std::unique_ptr<QDrag> KWTBarcodeView::dragOfBarcode()
{
    if (!m_barcode)
        return nullptr;
    auto pasteboard = std::make_unique<QMimeData>();
    if (!copyBarcodeToPasteboard(m_barcode, *pasteboard))
        return nullptr;
    auto drag = std::make_unique<QDrag>(this);
    drag->setMimeData(pasteboard.release());
    // A barcode too large for a bitmap is dragged without its image.
    const QImage image = dragImage();
    if (image.isNull())
        return drag;
    drag->setPixmap(QPixmap::fromImage(image));
    // The pointer holds the image at its centre.
    const QSizeF logicalSize = image.deviceIndependentSize();
    drag->setHotSpot(QPoint(int(logicalSize.width() / 2), int(logicalSize.height() / 2)));
    return drag;
}

void KWTBarcodeView::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Copy) && m_barcode) {
        copy();
        return;
    }
    QWidget::keyPressEvent(event);
}

void KWTBarcodeView::mousePressEvent(QMouseEvent* event)
{
    m_dragStartPosition.reset();
    if (event->button() == Qt::LeftButton && m_barcode)
        m_dragStartPosition = event->position().toPoint();
    QWidget::mousePressEvent(event);
}

void KWTBarcodeView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_barcode || !m_dragStartPosition || !(event->buttons() & Qt::LeftButton)) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    if ((event->position().toPoint() - *m_dragStartPosition).manhattanLength() < QApplication::startDragDistance())
        return;
    m_dragStartPosition.reset();
    if (std::unique_ptr<QDrag> drag = dragOfBarcode()) {
        // QDrag deletes itself when the drag ends; exec() runs the drag to its end.
        drag.release()->exec(draggingSourceOperationMaskForLocal(false), Qt::CopyAction);
    }
}
